// SPDX-License-Identifier: MIT
#include "kelvra/regulator/regulator_dialogs.h"

#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_field.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/regulator/vantor_window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvra {

namespace {

// Each family's pages in selector order. FamilyPages, selectorIndex, PageForProgram and the
// selector's entries all index these arrays.
constexpr std::array<int, 2> kInfluencePages{RegDlg::PageCurrent, RegDlg::PageLdc};
constexpr std::array<int, 4> kProgramPages{RegDlg::PageDI, RegDlg::PageDISinS, RegDlg::PageDISin,
                                           RegDlg::PageDCos};

// Each dialog's fields in the order accept stores them. accept stops at the first field whose
// value VarCheck had to limit, so the fields after it stay unstored.
constexpr std::array<std::uint32_t, 3> kSetupFields{kVarRegRegelabw, kVarRegSollwert,
                                                    kVarRegZeitfaktor};
constexpr std::array<std::uint32_t, 2> kPageCurrentFields{kVarRegISteilheit, kVarRegILimit};
constexpr std::array<std::uint32_t, 2> kPageLdcFields{kVarRegLDC_R, kVarRegLDC_X};
// Both "d I" pages store the same rated-power variable, so a value entered on one shows on the
// other.
constexpr std::array<std::uint32_t, 3> kPageDIFields{kVarRegIkrDI, kVarRegBgDI, kVarRegPNenn};
constexpr std::array<std::uint32_t, 3> kPageDISinSFields{kVarRegIkrDS, kVarRegBgDS, kVarRegPNenn};
constexpr std::array<std::uint32_t, 2> kPageDISinFields{kVarRegIkrDIsin, kVarRegBgDIsin};
constexpr std::array<std::uint32_t, 3> kPageDCosFields{kVarRegNetzCos, kVarRegStDcos,
                                                       kVarRegBgDcos};
constexpr std::array<std::uint32_t, 1> kCurrentTransformerFields{kVarRegknI};

// The steepness is shown only while it means something on the panel's scale.
constexpr double kLargestShownSteepness = 50.0;              // %
// The floor for the circulating current in steepnessFor, so a zero or negative value never divides
// by zero.
constexpr double kSmallestShownCirculatingCurrent = 0.00001; // A

// The rated power is stored in VA but typed and shown in kVA.
double regulatorFieldScale(std::uint32_t fieldId) {
    // A typed 250 kVA becomes 250000 VA when stored, and showText divides it by 1000 again for
    // display.
    return fieldId == kVarRegPNenn ? 1000.0 : 1.0;
}

clVantor* vantorOf(int unit) {
    // Only units 0..9 have a regulator; for any other unit this returns null, and every caller has
    // to allow for that.
    if (unit < 0 || unit > 9) {
        return nullptr;
    }
    return VantorTable()[static_cast<std::size_t>(unit)];
}

// The regulators that "all" reaches: those of the transformers in use.
int regulatorsInUse() {
    // The clamp keeps the "all units" loops within 0..9, the range that vantorOf accepts.
    return std::clamp(Globals().trafoCount(), 0, 10);
}

} // namespace

std::span<const int> FamilyPages(PageFamily family) {
    if (family == PageFamily::CurrentInfluence) {
        return kInfluencePages;
    }
    return kProgramPages;
}

int FamilyDefaultPage(PageFamily family) {
    // This page stands in when a requested page is not in the family: the current page for the
    // influence, and "d Isin(p)" for the programs.
    return family == PageFamily::CurrentInfluence ? RegDlg::PageCurrent : RegDlg::PageDISin;
}

// Apparent through reactive current all share the current page, LDC has its own page, and any
// other selection, such as none, gives 0, which means no page.
int PageForInfluence(int selection) {
    if (selection >= kInfluenceApparent && selection <= kInfluenceReactive) {
        return RegDlg::PageCurrent;
    }
    return selection == kInfluenceLdc ? RegDlg::PageLdc : 0;
}

// Program values 3..6 index kProgramPages directly: kProgramDIsin (5) gives kProgramPages[2], the
// "d Isin(p)" page. None, Slave, Master and the capacitive state 131 give 0.
int PageForProgram(int selection) {
    if (selection >= kProgramDI && selection <= kProgramDcos) {
        return kProgramPages[static_cast<std::size_t>(selection - kProgramDI)];
    }
    return 0;
}

// Any result other than refused, OK or cancel is taken as the next page to run. An id outside the
// family, the first one included, is swapped for the family default, so runPage only ever gets
// this family's pages.
int RunPageLoop(PageFamily family, int firstPage, const std::function<int(int page)>& runPage) {
    const std::span<const int> pages = FamilyPages(family);
    int page = firstPage;
    for (;;) {
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) {
            page = FamilyDefaultPage(family);
        }
        const int result = runPage(page);
        // A refused page ends the loop too: opening it again would be refused forever.
        if (result == kDialogRefused || result == kDialogOk || result == kDialogCancel) {
            return result;
        }
        page = result;
    }
}

// Each dialog kind is a single static, so two models for the same id share it. Program pages are
// indexed by dialogId - PageDI, which requires the four ids to follow each other from PageDI. Any
// unlisted id, Setup included, shares the setup kind.
DialogKind& RegulatorDialogKind(int dialogId) {
    static DialogKind setup;
    static DialogKind currentTransformer;
    static std::array<DialogKind, 2> influencePages;
    static std::array<DialogKind, 4> programPages;
    switch (dialogId) {
    case RegDlg::PageCurrent:
        return influencePages[0];
    case RegDlg::PageLdc:
        return influencePages[1];
    case RegDlg::PageDI:
    case RegDlg::PageDISinS:
    case RegDlg::PageDISin:
    case RegDlg::PageDCos:
        return programPages[static_cast<std::size_t>(dialogId - RegDlg::PageDI)];
    case RegDlg::CurrentTransformer:
        return currentTransformer;
    default:
        return setup;
    }
}

// The kind is claimed at construction. m_holdsKind records whether tryOpen succeeded, and only
// then does finish close the kind.
RegulatorDialogModel::RegulatorDialogModel(int dialogId, std::uint16_t parameter)
    : m_dialogId(dialogId), m_parameter(parameter),
      m_holdsKind(RegulatorDialogKind(dialogId).tryOpen(parameter)) {}

RegulatorDialogModel::~RegulatorDialogModel() {
    finish();
}

// Clearing the flag means the kind is closed once only, however often finish runs (after accept,
// on a page change, and again in the destructor).
void RegulatorDialogModel::finish() {
    if (m_holdsKind) {
        RegulatorDialogKind(m_dialogId).close();
        m_holdsKind = false;
    }
}

std::string RegulatorDialogModel::caption() const {
    // 4011 titles the setup dialog, 4013 the current transformer, and 4012 every parameter page.
    std::uint32_t title = 4012; // the six parameter pages
    if (m_dialogId == RegDlg::Setup) {
        title = 4011;
    } else if (m_dialogId == RegDlg::CurrentTransformer) {
        title = 4013;
    }
    // In "all units" mode the caption names the group with string 4000 instead of one unit.
    const char* who =
        allUnits() ? GetString(4000, 7) : UnitNames[static_cast<std::size_t>(unit() % 10)];
    return FormatText("%s> %s", {who, GetString(title, 7)});
}

int RegulatorDialogModel::helpTopic() const {
    switch (m_dialogId) {
    case RegDlg::Setup:
        return 1;
    case RegDlg::CurrentTransformer:
        return 37;
    case RegDlg::PageCurrent:
    case RegDlg::PageLdc:
        return 6;
    default:
        return 31;
    }
}

std::span<const std::uint32_t> RegulatorDialogModel::storeOrder() const {
    switch (m_dialogId) {
    case RegDlg::PageCurrent:
        return kPageCurrentFields;
    case RegDlg::PageLdc:
        return kPageLdcFields;
    case RegDlg::PageDI:
        return kPageDIFields;
    case RegDlg::PageDISinS:
        return kPageDISinSFields;
    case RegDlg::PageDISin:
        return kPageDISinFields;
    case RegDlg::PageDCos:
        return kPageDCosFields;
    case RegDlg::CurrentTransformer:
        return kCurrentTransformerFields;
    default:
        return kSetupFields;
    }
}

int RegulatorDialogModel::selectorIndex() const {
    for (PageFamily f : {PageFamily::CurrentInfluence, PageFamily::ParallelProgram}) {
        const std::span<const int> pages = FamilyPages(f);
        // Searches both families in turn; -1 means the dialog is not a parameter page.
        if (const auto it = std::find(pages.begin(), pages.end(), m_dialogId); it != pages.end()) {
            return static_cast<int>(it - pages.begin());
        }
    }
    return -1;
}

PageFamily RegulatorDialogModel::family() const {
    return (m_dialogId == RegDlg::PageCurrent || m_dialogId == RegDlg::PageLdc)
               ? PageFamily::CurrentInfluence
               : PageFamily::ParallelProgram;
}

std::uint32_t RegulatorDialogModel::circulatingCurrentField() const {
    switch (m_dialogId) {
    case RegDlg::PageDI:
        return kVarRegIkrDI;
    case RegDlg::PageDISinS:
        return kVarRegIkrDS;
    case RegDlg::PageDISin:
        return kVarRegIkrDIsin;
    case RegDlg::PageDCos:
        return kVarRegStDcos;
    default:
        return 0;
    }
}

// Decimals come from the unit's regulator, or 0 without one. The stored value is scaled back to
// its display unit before it is written.
std::string RegulatorDialogModel::showText(std::uint32_t fieldId, double storedValue) const {
    clVantor* vantor = vantorOf(unit());
    const std::uint32_t decimals = vantor != nullptr ? vantor->GetVarFrac(fieldId) : 0;
    return WriteNumberField(storedValue / regulatorFieldScale(fieldId), decimals);
}

std::string RegulatorDialogModel::initialText(std::uint32_t fieldId) const {
    if (fieldId == RegCtl::SteepnessDisplay) {
        return steepnessText();
    }
    double value = 0.0;
    if (clVantor* vantor = vantorOf(unit())) {
        vantor->GetVar(fieldId, value);
    }
    return showText(fieldId, value);
}

int RegulatorDialogModel::initialSelection(std::uint32_t comboId) const {
    // Starts at -1, so a unit without a regulator yields no selection.
    double value = -1.0;
    if (clVantor* vantor = vantorOf(unit())) {
        vantor->GetVar(comboId, value);
    }
    int selection = TruncateToInt32(value);
    if (comboId == kVarRegParaPrg && selection >= 0) {
        // A stored 131 (the capacitive "d I" state) becomes 3.
        selection &= ~kProgramCapacitiveFlag; // the capacitive "d I" state shows as "d I"
    }
    return selection;
}

bool RegulatorDialogModel::initialCapacitive() const {
    double angle = 0.0;
    if (clVantor* vantor = vantorOf(unit())) {
        vantor->GetVar(kVarRegIAngle, angle);
    }
    // A negative stored angle means capacitive, the sign that acceptChoices gives it.
    return angle < 0.0;
}

bool RegulatorDialogModel::initialFiveAmperes() const {
    double selector = 0.0;
    if (clVantor* vantor = vantorOf(unit())) {
        vantor->GetVar(kVarRegIRange, selector);
    }
    // acceptChoices stores 0 or 1, and any value above 0.5 counts as 5 A.
    return selector > 0.5;
}

std::string RegulatorDialogModel::fieldLeft(std::uint32_t fieldId, const std::string& text) {
    clVantor* vantor = vantorOf(unit());
    // A call made while another fieldLeft or accept is running, or made without a regulator,
    // returns the text unchanged.
    if (m_busy || vantor == nullptr) {
        return text;
    }
    m_busy = true;
    double value = 0.0;
    ParseNumber(Utf8Prefix(text, 19), value); // not a number: 0, without a message
    value *= regulatorFieldScale(fieldId);
    // The value is checked with mode 0 and only shown again. It is not stored until accept.
    vantor->VarCheck(fieldId, value, 0);
    m_busy = false;
    return showText(fieldId, value);
}

// For example, a deviation of 1 %, knI 1000, a 1 A rated secondary current and a circulating
// current of 50 A give 1 · 1000 · 1 / 500 = 2.0.
double RegulatorDialogModel::steepnessFor(double circulatingCurrent) const {
    clVantor* vantor = vantorOf(unit());
    if (vantor == nullptr) {
        return 0.0;
    }
    double deviation = 0.0;
    double knI = 0.0;
    vantor->GetVar(kVarRegRegelabw, deviation);
    vantor->GetVar(kVarRegknI, knI);
    const double ikr = std::max(circulatingCurrent, kSmallestShownCirculatingCurrent);
    // The deviation that the program adds when the circulating current is a tenth of the
    // rated secondary current, in % of the setpoint.
    return deviation * knI * vantor->ratedSecondaryCurrent() / (10.0 * ikr);
}

std::string RegulatorDialogModel::formatSteepness(double steepness) {
    // The negated test also turns NaN into "---". A steepness of 60 gives "---", and 2 gives
    // "2.0".
    if (!(steepness <= kLargestShownSteepness)) {
        return "---";
    }
    return FormatFixed(steepness, 1);
}

std::string RegulatorDialogModel::steepnessText() const {
    const std::uint32_t field = circulatingCurrentField();
    clVantor* vantor = vantorOf(unit());
    if (field == 0 || vantor == nullptr) {
        // Pages without a circulating-current field, or units without a regulator, show an empty
        // steepness.
        return {};
    }
    double ikr = 0.0;
    vantor->GetVar(field, ikr);
    return formatSteepness(steepnessFor(ikr));
}

std::string RegulatorDialogModel::steepnessText(const std::string& circulatingCurrentText) const {
    if (circulatingCurrentField() == 0) {
        return {};
    }
    double ikr = 0.0;
    ParseNumber(Utf8Prefix(circulatingCurrentText, 19), ikr);
    return formatSteepness(steepnessFor(ikr));
}

// A single unit stores only its own value. "All units" stores into every regulator 0..trafoCount-1
// that exists.
void RegulatorDialogModel::storeAll(std::uint32_t id, double value) {
    if (!allUnits()) {
        if (clVantor* vantor = vantorOf(unit())) {
            vantor->SetVar(id, value);
        }
        return;
    }
    const int units = regulatorsInUse();
    for (int i = 0; i < units; ++i) {
        if (clVantor* vantor = vantorOf(i)) {
            vantor->SetVar(id, value);
        }
    }
}

// Assumes the unit's regulator exists, which accept checks first. The checked value is written
// back into text and stored even when VarCheck had to limit it, and VarCheck's nonzero result is
// then passed on to accept.
int RegulatorDialogModel::storeField(std::uint32_t fieldId, std::string& text, MessageOwner owner) {
    clVantor* vantor = vantorOf(unit());
    double value = 0.0;
    ReadNumberField(owner, text, value);
    value *= regulatorFieldScale(fieldId);
    const int limited = vantor->VarCheck(fieldId, value, 1);
    text = showText(fieldId, value);
    storeAll(fieldId, value);
    return limited;
}

void RegulatorDialogModel::acceptChoices(const RegulatorChoices& choices, MessageOwner owner) {
    clVantor* range = vantorOf(unit());
    // A negative selection means no choice was made, so the unit's stored value is kept.
    auto chosen = [range](std::uint32_t id, int selection) {
        if (selection >= 0) {
            return static_cast<double>(selection);
        }
        double stored = 0.0;
        range->GetVar(id, stored);
        return stored;
    };
    switch (m_dialogId) {
    case RegDlg::Setup: {
        const double time = chosen(kVarRegZeitverhalten, choices.timeBehaviour);
        const double influence = chosen(kVarRegStromPrg, choices.currentInfluence);
        const double program = chosen(kVarRegParaPrg, choices.parallelProgram);
        if (!allUnits()) {
            range->SetVar(kVarRegZeitverhalten, time);
            range->SetVar(kVarRegStromPrg, influence);
            range->SetVar(kVarRegParaPrg, program); // a Master makes the others Slaves
            return;
        }
        const int units = regulatorsInUse();
        for (int i = 0; i < units; ++i) {
            clVantor* vantor = vantorOf(i);
            if (vantor == nullptr) {
                continue;
            }
            vantor->SetVar(kVarRegZeitverhalten, time);
            vantor->SetVar(kVarRegStromPrg, influence);
            // Master is never given to all units: a warning is shown and the loop ends at the
            // first regulator present.
            if (TruncateToInt32(program) == kProgramMaster) {
                ShowWarning(owner, GetString(5008, 8));
                return;
            }
            vantor->SetVar(kVarRegParaPrg, program);
        }
        return;
    }
    case RegDlg::PageDCos: {
        double powerFactor = 1.0;
        range->GetVar(kVarRegNetzCos, powerFactor);
        // The clamp keeps acos within its domain. A power factor of 0.9 gives about 0.451 rad,
        // which is stored negated for capacitive.
        const double angle = std::acos(std::clamp(powerFactor, -1.0, 1.0)); // rad
        storeAll(kVarRegIAngle, choices.capacitive ? -angle : angle);
        return;
    }
    case RegDlg::CurrentTransformer:
        // Stored as 1 or 0, which initialFiveAmperes reads against 0.5.
        storeAll(kVarRegIRange, choices.fiveAmperes ? 1.0 : 0.0);
        return;
    default:
        return;
    }
}

// Stores the fields in storeOrder, then the choices, then releases the kind. It returns false with
// the kind still held when it is already busy, when the unit has no regulator, or when a value was
// limited.
bool RegulatorDialogModel::accept(FieldTexts& texts, const RegulatorChoices& choices,
                                  MessageOwner owner) {
    if (m_busy || vantorOf(unit()) == nullptr) {
        return false;
    }
    m_busy = true;
    for (std::uint32_t field : storeOrder()) {
        if (storeField(field, texts[field], owner) != 0) {
            m_busy = false;
            return false;
        }
    }
    acceptChoices(choices, owner);
    m_busy = false;
    finish();
    return true;
}

} // namespace kelvra
