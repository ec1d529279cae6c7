// SPDX-License-Identifier: MIT
#include "kelvra/params/ui_texts.h"

#include "kelvra/params/strings.h"

#include <array>
#include <cstddef>

namespace kelvra {

namespace {

// Menus and lists fall back to German for an unknown language, as the menu resources did.
constexpr std::size_t languageSlot(std::int32_t language) {
    // Any index outside 0..2 goes to slot 0: LanguageIndex 1 gives the English row, while 3 or -1
    // both give the German row.
    return language >= 0 && language < kLanguageCount ? static_cast<std::size_t>(language) : 0;
}

// Characters of a UTF-8 text, which is its length in Windows-1252 bytes.
constexpr std::size_t characterCount(const char* text) {
    std::size_t count = 0;
    for (; *text != '\0'; ++text) {
        // A UTF-8 continuation byte has the form 10xxxxxx, so only lead bytes and ASCII bytes are
        // counted. For "Öffnen", Ö takes two bytes but only its first byte is counted, so the 7
        // bytes give 6 characters.
        if ((static_cast<unsigned char>(*text) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

// True when every text fits a fixed slot of slotWidth bytes with its terminating zero.
template <std::size_t N>
constexpr bool fitSlots(const std::array<const char*, N>& texts, std::size_t slotWidth) {
    for (const char* text : texts) {
        // The comparison uses >= because the terminating zero needs a byte of its own. With a
        // width of 22, a 21-character text fits and a 22-character text fails.
        if (characterCount(text) >= slotWidth) {
            return false;
        }
    }
    return true;
}

// This one separator entry is shared by the File, Network, Help and panel menus; its text is
// empty.
constexpr MenuItem kSeparator{kMenuSeparator, ""};

// Main menu bar --------------------------------------------------------------------------

constexpr MenuItem kFileDe[] = {{301, "&Öffnen..."},
                                {302, "&Speichern"},
                                {303, "Speichern &unter..."},
                                kSeparator,
                                {309, "&Beenden"}};
// Item ids are the same in every language (301, 302, 303, 309), so the command a user picks does
// not depend on the menu's language.
constexpr MenuItem kFileEn[] = {
    {301, "&Open..."}, {302, "&Save"}, {303, "Save &as..."}, kSeparator, {309, "&Exit"}};
constexpr MenuItem kFileEs[] = {{301, "&Cargar..."},
                                {302, "&Guardar"},
                                {303, "Guardar &como..."},
                                kSeparator,
                                {309, "&Terminar"}};

// The Configure menu holds no separator; its two items carry ids from different hundreds, 401 and
// 501.
constexpr MenuItem kConfigureDe[] = {{401, "&Regler"}, {501, "&Trafos"}};
constexpr MenuItem kConfigureEn[] = {{401, "&Regulator"}, {501, "&Transformer"}};
constexpr MenuItem kConfigureEs[] = {{401, "&Reguladores"}, {501, "&Transformadores"}};

// Network ids 701 to 703 match across all three language arrays; only the labels and mnemonics
// differ.
constexpr MenuItem kNetworkDe[] = {
    {701, "Nenn&spannung..."}, kSeparator, {702, "&Trafo hinzufügen"}, {703, "Trafo &entfernen"}};
constexpr MenuItem kNetworkEn[] = {{701, "Nominal &Voltage..."},
                                   kSeparator,
                                   {702, "&Add Transformer"},
                                   {703, "&Delete Transformer"}};
constexpr MenuItem kNetworkEs[] = {
    {701, "&Tensión nominal..."}, kSeparator, {702, "&añadir Trafo"}, {703, "&quitar Trafo"}};

constexpr MenuItem kOptionsDe[] = {{801, "&Sprache..."}};
constexpr MenuItem kOptionsEn[] = {{801, "&Language..."}};
constexpr MenuItem kOptionsEs[] = {{801, "&Idioma..."}};

constexpr MenuItem kHelpDe[] = {{901, "Inde&x"}, kSeparator, {909, "&Info über..."}};
constexpr MenuItem kHelpEn[] = {{901, "Inde&x"}, kSeparator, {909, "&About..."}};
// The Spanish help index replaces "Index" with its own label, but it keeps id 901.
constexpr MenuItem kHelpEs[] = {{901, "Ayuda del &Kelvra®"}, kSeparator, {909, "&Info..."}};

// Each row is one language slot and lists its five top-level menus in the same order. A menu's
// position therefore does not change when the language does.
constexpr Menu kMainMenus[kLanguageCount][5] = {
    {{"&Datei", kFileDe},
     {"&Konfigurieren", kConfigureDe},
     {"&Netz", kNetworkDe},
     {"&Optionen", kOptionsDe},
     {"&Hilfe", kHelpDe}},
    {{"&File", kFileEn},
     {"&Configuration", kConfigureEn},
     {"&Network", kNetworkEn},
     {"&Options", kOptionsEn},
     {"&Help", kHelpEn}},
    {{"&Fichero", kFileEs},
     {"&Configuración", kConfigureEs},
     {"&Red", kNetworkEs},
     {"&Opciones", kOptionsEs},
     {"&Ayuda", kHelpEs}},
};

// Regulator panel pop-up ----------------------------------------------------------------

constexpr MenuItem kPanelMenus[kLanguageCount][4] = {
    {{100, "Setup..."}, {102, "Wandler..."}, kSeparator, {203, "Hand..."}},
    {{100, "Setup..."}, {102, "Transformers..."}, kSeparator, {203, "Manual..."}},
    {{100, "Configuratión..."}, {102, "Transformadores..."}, kSeparator, {203, "Manual..."}},
};

// Drop-down lists: fixed slots of 22 bytes ---------------------------------------------

constexpr std::size_t kComboSlotWidth = 22;

// Each combo list is an array of rows with one row per language, and every row has the same
// length. An entry's index is therefore the same in every language.
constexpr std::array<const char*, 3> kTimeBehaviour[kLanguageCount] = {
    {"dU*t = konst", "Lintor", "linear"},
    {"dU*t = const", "Lintor", "linear"},
    {"dU*t = const", "Lintor", "lineal"},
};

constexpr std::array<const char*, 5> kCurrentInfluence[kLanguageCount] = {
    {"<keiner>", "Scheinstrom", "Wirkstrom", "Blindstrom", "LDC"},
    {"<none>", "App. Curr.", "Act. Curr.", "React. Curr.", "LDC"},
    {"<ninguno>", "Corriente ap.", "Corriente act.", "Corriente react.", "LDC"},
};

constexpr std::array<const char*, 7> kParallelProgram[kLanguageCount] = {
    {"<keines>", "Slave", "Master", "d I", "d Isin(p) [S]", "d Isin(p)", "d cos(p)"},
    {"<none>", "Slave", "Master", "d I", "d Isin(p) [S]", "d Isin(p)", "d cos(p)"},
    {"<ninguno>", "Slave", "Master", "d I", "d Isin(p) [S]", "d Isin(p)", "d cos(p)"},
};

constexpr std::array<const char*, 2> kCurrentInfluencePages[kLanguageCount] = {
    {"(Schein-)Strom:", "LDC:"},
    {"(App.-) Curr.:", "LDC:"},
    {"Corriente:", "LDC:"},
};

constexpr std::array<const char*, 4> kParallelProgramPages[kLanguageCount] = {
    {"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"},
    {"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"},
    {"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"},
};

// The check walks every language row and stops at the first text that does not fit.
template <std::size_t N>
constexpr bool fitComboSlots(const std::array<const char*, N> (&lists)[kLanguageCount]) {
    for (const auto& texts : lists) {
        if (!fitSlots(texts, kComboSlotWidth)) {
            return false;
        }
    }
    return true;
}

// These checks run at compile time, so a translation too long for a 22-byte slot stops the build
// instead of being cut off at run time.
static_assert(fitComboSlots(kTimeBehaviour));
static_assert(fitComboSlots(kCurrentInfluence));
static_assert(fitComboSlots(kParallelProgram));
static_assert(fitComboSlots(kCurrentInfluencePages));
static_assert(fitComboSlots(kParallelProgramPages));

// Mode names: fixed slots of 20 bytes, indexed by the parallel program ------------------

constexpr std::array<const char*, 7> kModeNames = {"Auto",        "Slave",     "Master",  "d I",
                                                   "d Isin(p) S", "d Isin(p)", "d cos(p)"};

// A 20-byte slot allows at most 19 characters. "d Isin(p) S" has 11.
static_assert(fitSlots(kModeNames, 20));

// Nominal voltages ---------------------------------------------------------------------

// " 6 kV" starts with a blank on purpose.
constexpr NominalVoltageChoice kNominalVoltages[] = {
    {"400 V", 400.0},     {" 6 kV", 6000.0},    {"10 kV", 10000.0},
    {"20 kV", 20000.0},   {"30 kV", 30000.0},   {"50 kV", 50000.0},
    {"110 kV", 110000.0}, {"220 kV", 220000.0}, {"380 kV", 380000.0},
};

} // namespace

// The span covers a static row of five menus, so it stays valid for the whole program.
std::span<const Menu> mainMenu(std::int32_t language) {
    return kMainMenus[languageSlot(language)];
}

// LanguageIndex is read on each call, so a call made before start-up sets the language returns
// German.
std::span<const Menu> mainMenu() {
    return mainMenu(LanguageIndex);
}

// Like the main menu, the pop-up falls back to German for an unknown language.
std::span<const MenuItem> panelMenu(std::int32_t language) {
    return kPanelMenus[languageSlot(language)];
}

std::span<const MenuItem> panelMenu() {
    return panelMenu(LanguageIndex);
}

// Every ComboList value has its own case, and each returns the row of the chosen language slot.
std::span<const char* const> comboTexts(ComboList list, std::int32_t language) {
    const std::size_t slot = languageSlot(language);
    switch (list) {
    case ComboList::TimeBehaviour:
        return kTimeBehaviour[slot];
    case ComboList::CurrentInfluence:
        return kCurrentInfluence[slot];
    case ComboList::ParallelProgram:
        return kParallelProgram[slot];
    case ComboList::CurrentInfluencePages:
        return kCurrentInfluencePages[slot];
    case ComboList::ParallelProgramPages:
        return kParallelProgramPages[slot];
    }
    // This line is reached only by a value outside the enumerators; the caller then gets an empty
    // span.
    return {};
}

// The language is taken from LanguageIndex at the moment of the call, as with the menus.
std::span<const char* const> comboTexts(ComboList list) {
    return comboTexts(list, LanguageIndex);
}

const char* modeNameText(int mode) {
    // Negative modes and modes of 7 or more give nullptr, so a caller has to test the result
    // before using it.
    if (mode < 0 || static_cast<std::size_t>(mode) >= kModeNames.size()) {
        return nullptr;
    }
    return kModeNames[static_cast<std::size_t>(mode)];
}

// The nine choices are the same in every language, and each value is given in volts, e.g. "20 kV"
// maps to 20000.0.
std::span<const NominalVoltageChoice> nominalVoltageChoices() {
    return kNominalVoltages;
}

} // namespace kelvra
