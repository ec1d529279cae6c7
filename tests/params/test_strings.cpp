// SPDX-License-Identifier: MIT
#include "kelvra/params/string_catalogue.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "platform/core/message_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {
namespace {

// GetString gives this text for any group, id or language it has no row for. Missing rows give it
// silently; a bad language also raises a box.
constexpr std::string_view kError = "** Error **";

// Keeps every message in order and answers Ok, so code waiting for an answer carries on.
class RecordingSink final : public MessageSink {
public:
    MessageAnswer show(const Message& message) override {
        messages.push_back(message);
        return MessageAnswer::Ok;
    }
    std::vector<Message> messages;
};

// Every test starts in German with a recording sink, and leaves both as it found them.
class StringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // LanguageIndex is a global shared by all tests, so it is saved here and restored in
        // TearDown.
        m_savedLanguage = LanguageIndex;
        LanguageIndex = 0;
        setMessageSink(&m_sink);
    }
    void TearDown() override {
        // The sink is detached before the fixture, and m_sink with it, is destroyed.
        setMessageSink(nullptr);
        LanguageIndex = m_savedLanguage;
    }

    std::string text(std::int32_t language, std::uint32_t id, std::uint32_t group) {
        // This leaves LanguageIndex at the given language, so later calls in the same test use it
        // until it is changed again.
        LanguageIndex = language;
        return GetString(id, group);
    }

    RecordingSink m_sink;

private:
    std::int32_t m_savedLanguage = 0;
};

// Group, id range and row width (0 for the group without fixed rows) of the text tables.
struct GroupShape {
    std::uint32_t group;
    // firstId and lastId are inclusive, so group 0 covers ids 0 to 4, five rows.
    std::uint32_t firstId;
    std::uint32_t lastId;
    // width counts the terminating byte, so a text must be strictly shorter. Group 0's width 10
    // holds at most nine characters, such as "Inicio...".
    std::size_t width;
};

// 461 ids across the 31 groups times three languages gives the 1383 catalogue lines checked below.
// Groups 11 onward all start at 8000, so only the group number tells those ids apart.
constexpr GroupShape kGroups[] = {
    {0, 0, 4, 10},         {1, 0, 0, 30},         {2, 1000, 1012, 100},  {3, 100, 123, 30},
    {4, 2000, 2004, 100},  {5, 0, 6, 0},          {6, 3000, 3053, 30},   {7, 4000, 4013, 30},
    {8, 5000, 5008, 100},  {9, 6000, 6010, 255},  {10, 7000, 7009, 100}, {11, 8000, 8006, 255},
    {12, 8000, 8010, 100}, {13, 8000, 8001, 160}, {14, 8000, 8042, 60},  {15, 8000, 8040, 60},
    {16, 8000, 8018, 160}, {17, 8000, 8015, 220}, {18, 8000, 8004, 60},  {19, 8000, 8007, 160},
    {20, 8000, 8002, 260}, {21, 8000, 8015, 60},  {22, 8000, 8015, 100}, {23, 8000, 8004, 200},
    {24, 8000, 8018, 100}, {25, 8000, 8013, 100}, {26, 8000, 8024, 200}, {27, 8000, 8011, 200},
    {28, 8000, 8009, 160}, {29, 8000, 8015, 260}, {30, 8000, 8019, 120},
};

// Decodes UTF-8 and accepts only characters that Windows-1252 can hold; returns the number of
// characters, which is the text's length in Windows-1252 bytes.
std::optional<std::size_t> windows1252Length(std::string_view text) {
    // The characters outside Latin-1 that Windows-1252 can still hold, given by their code points.
    static const std::set<char32_t> kHighCharacters = {
        0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    std::size_t count = 0;
    // count grows once per character, not per byte: "höher" is six UTF-8 bytes but five
    // characters.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        // Only one- to three-byte sequences are accepted. A four-byte lead or a stray continuation
        // byte lands in the final else and gives nullopt.
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text gives nullopt.
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            // For "ö", bytes C3 B6: the lead gives 0x03, then (0x03 << 6) | 0x36 gives 0xF6, which
            // lies in the 0xA0 to 0xFF range below.
            code = (code << 6) | (next & 0x3F);
        }
        const bool representable =
            code < 0x80 || (code >= 0xA0 && code <= 0xFF) || kHighCharacters.count(code) != 0;
        if (!representable) {
            return std::nullopt;
        }
        i += length;
    }
    return count;
}

// --- GetString ---------------------------------------------------------------------------

struct SpotCheck {
    const char* name;
    std::uint32_t group;
    std::uint32_t id;
    // Indexed by LanguageIndex: 0, 1 and 2.
    const char* texts[3]; // German, English, Spanish
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const SpotCheck& c, std::ostream* os) {
    *os << c.name;
}

// Rows that are empty in every language, such as group 3 id 122 and group 8 id 5006, must give ""
// rather than kError.
const SpotCheck kSpotChecks[] = {
    // "Inicio..." fills its row to the last character: it must not be cut.
    {"Group0Init", 0, 0, {"Init...", "init...", "Inicio..."}},
    {"Group0Raise", 0, 1, {"höher", "increase", "Subir"}},
    {"Group1TapFormat",
     1,
     0,
     {"Stufe: %2d\n(=%3.1lf%)", "Tap Pos.: %2d\n(=%3.1lf%)", "Pos. Conm.: %2d\n(=%3.1lf%)"}},
    {"Group2TooSmall",
     2,
     1000,
     {"Wert für %s ist zu klein", "Value for %s is too small",
      "Valor para %s es demasiado pequeño"}},
    {"Group2KeyMissing",
     2,
     1004,
     {"Fehler in CFG-Datei: Eintrag \"%s= \"nicht gefunden\nes werden Standardwerte verwendet",
      "Error in CFG-file: keyword \"%s= \"not found\ndefault values are used",
      "Error en el fichero CFG: clave\"%s= \"no encontrada se usan valores por defecto"}},
    {"Group2TooManyUnits",
     2,
     1012,
     {"nur maximal 10 Trafos erlaubt !", "only 10 transformers allowed !",
      "Permitidos solo 10 transformadores"}},
    {"Group3Setpoint", 3, 101, {"\"Sollwert\"", "\"setpoint\"", "\"Consigna\""}},
    {"Group3TimeBehaviour",
     3,
     110,
     {"\"Zeitverhalten\"", "\"time behavior\"", "\"Comportamiento del tiempo\""}},
    {"Group3Version", 3, 121, {"\"Version\"", "\"Version\"", "\"Version\""}},
    {"Group3Unused", 3, 122, {"", "", ""}},
    {"Group3Language", 3, 123, {"\"Sprache\"", "\"Language\"", "\"Idioma\""}},
    {"Group4PhaseSpread",
     4,
     2003,
     {"Die Kurzschlußspannunge der Trafos \nunterscheiden sich in der Phase um mehr als 20°",
      "the shortcut voltages of the transformers \ndiffers more than 20° in phase",
      "La tensión en cortocircuito de los transformadores \ndifiere mas de 20° en fase"}},
    {"Group5Filter",
     5,
     0,
     {"Kelvra - Konfigurationdateien", "Kelvra - configuration files",
      "Kelvra - Ficheros de configuración"}},
    {"Group5LastId", 5, 6, {"d I:", "d I:", "d I:"}},
    {"Group6First", 6, 3000, {"none", "none", "Nada"}},
    {"Group6Impedance",
     6,
     3036,
     {"Kurzschlusswiderstand:", "Short circuit impedance:", "Resistencia interna:"}},
    {"Group6Last", 6, 3053, {"Nennspannung:", "Nom. voltage:", "Tensión nominal:"}},
    {"Group7Displays",
     7,
     4002,
     {"Alle IT-Anzeigen:", "All IT-Displays:", "Todos los indicadores IT:"}},
    {"Group7Last", 7, 4013, {"Stromwandler:", "Current Transformer:", "Trafo de corriente:"}},
    {"Group8Stop", 8, 5003, {"Stop:", "Stop:", "Parar"}},
    {"Group8AskAll",
     8,
     5004,
     {"Soll der Parameter \"Trafo-Nennleistung\"\nin alle Regler übernommen werden ?",
      "Is the parameter \"nominal-power\"\nto be tranferred in all VANTORs ?",
      "¿El parámetro \"potencia nominal\"\n es para transferir a todos los VANTORs?"}},
    {"Group8Unused", 8, 5006, {"", "", ""}},
    {"Group9NoGroup",
     9,
     6001,
     {"Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden. (Läuft der "
      "Windows-ProgramManager?)\n\nSie können das Kelvra®-Icon selbst erzeugen (Datei | "
      "Neu)\noder die Installation nochmals starten.",
      "Unfortunately the group can't be created\n(Is the ProgramManager running ?)\n\nYou can "
      "create the Kelvra® icon yourself (File | New)\nor you can start the setup program again.",
      "Desafortunadamente no puede ser creado el grupo(¿Esta ejecutándose el "
      "\"ProgramManager\"?)\n\nPuede crear el icono del Kelvra® usted mismo (Fichero/Nuevo)o "
      "puede arrancar el programa de instalación de nuevo"}},
    {"Group9Last",
     9,
     6010,
     {"Quarin ist nun betriebsbereit!", "Quarin is now ready for use !",
      "El Quarin esta ahora preparando para ser usado"}},
    {"Group10Download",
     10,
     7009,
     {"Download der Firmware... (%s)", "Download of the firmware... (%)",
      "Copiando ficheros... (%s)"}},
    {"Group11PageMissing",
     11,
     8001,
     {"Die Hilfeseite \"%s\" wurde nicht gefunden.\nDie Hilfe ist nicht oder nicht vollständig "
      "installiert.",
      "The help page \"%s\" was not found.\nThe help is not installed, or not completely.",
      "No se ha encontrado la página de ayuda \"%s\".\nLa ayuda no está instalada o no está "
      "completa."}},
    {"Group11Last",
     11,
     8006,
     {"Der Browser konnte nicht gestartet werden, um\n\"%s\"\nanzuzeigen.",
      "The browser could not be started to show\n\"%s\".",
      "No se ha podido arrancar el navegador para mostrar\n\"%s\"."}},
    {"Group12Raise", 12, 8005, {"Stufe höher", "Raise tap", "Subir toma"}},
    {"Group12Regulator", 12, 8007, {"Regler %s", "Regulator %s", "Regulador %s"}},
    {"Group14Tap", 14, 8026, {"Stufe %d -> %d", "Tap %d -> %d", "Toma %d -> %d"}},
    {"Group14Last", 14, 8042, {"Zurückblättern", "Look back", "Mirar atrás"}},
    {"Group15Menu", 15, 8000, {"&Begründung...", "&Reasoning...", "&Razonamiento..."}},
    {"Group15Last",
     15,
     8040,
     {"Nächster Schritt in %.1f s", "Next step in %.1f s", "Próximo paso en %.1f s"}},
    {"Group16Menu", 16, 8000, {"&Simulation", "&Simulation", "&Simulación"}},
    {"Group16Speed", 16, 8004, {"Geschwindigkeit ×%d", "Speed ×%d", "Velocidad ×%d"}},
    {"Group16Recording", 16, 8016, {"Aufzeichnung", "Recording", "Grabación"}},
    {"Group16Last", 16, 8018, {"S&chneller", "&Faster", "Más &rápido"}},
    {"Group19Folder", 19, 8003, {"das ist ein Ordner", "it is a folder", "es una carpeta"}},
    {"Group21Hold", 21, 8000, {"Anzeige anhalten", "Hold chart", "Congelar gráfico"}},
    {"Group21Last",
     21,
     8015,
     {"Band %s: %s % ± %s %", "Band %s: %s % ± %s %", "Banda %s: %s % ± %s %"}},
};

class SpotCheckTest : public StringsTest, public ::testing::WithParamInterface<SpotCheck> {};

TEST_P(SpotCheckTest, GivesTheTextOfEachLanguage) {
    const SpotCheck& check = GetParam();
    for (std::int32_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        // text() sets LanguageIndex before each lookup, so the three languages are read in turn.
        EXPECT_EQ(text(language, check.id, check.group), check.texts[language]);
    }
    EXPECT_TRUE(m_sink.messages.empty());
}

// The case name becomes the test's suffix, so every name in kSpotChecks must be unique and a valid
// gtest name.
INSTANTIATE_TEST_SUITE_P(Tables, SpotCheckTest, ::testing::ValuesIn(kSpotChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringsTest, FollowsTheLanguageOfEachCall) {
    LanguageIndex = 1;
    // GetString reads LanguageIndex at every call; switching it between calls switches the text.
    EXPECT_STREQ(GetString(1000, 2), "Value for %s is too small");
    LanguageIndex = 2;
    EXPECT_STREQ(GetString(1000, 2), "Valor para %s es demasiado pequeño");
    LanguageIndex = 0;
    EXPECT_STREQ(GetString(1000, 2), "Wert für %s ist zu klein");
}

TEST_F(StringsTest, TapFormatIgnoresTheId) {
    for (std::int32_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        // EXPECT_EQ on const char* compares pointers, so every id in group 1, up to the largest
        // uint32, must return the very same stored row.
        const char* format = GetString(0, 1);
        EXPECT_EQ(GetString(7, 1), format);
        EXPECT_EQ(GetString(1000, 1), format);
        EXPECT_EQ(GetString(std::numeric_limits<std::uint32_t>::max(), 1), format);
    }
}

TEST_F(StringsTest, DirectionWordsRepeatForDoubleSteps) {
    for (std::int32_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        // In group 0, id 3 repeats id 1 and id 4 repeats id 2, while ids 1 and 2 differ from each
        // other.
        EXPECT_EQ(text(language, 1, 0), text(language, 3, 0));
        EXPECT_EQ(text(language, 2, 0), text(language, 4, 0));
        EXPECT_NE(text(language, 1, 0), text(language, 2, 0));
    }
}

struct MissingText {
    const char* name;
    std::uint32_t id;
    std::uint32_t group;
};

// Each entry sits just outside a table: 1013 is past group 2's 1012, 7 past group 5's 6, 124 past
// group 3's 123, and id 0 below group 12's 8000. The group at uint32 max has no table, and uint32
// max in group 0 is what 0 - 1 wraps to.
const MissingText kMissingTexts[] = {
    {"AfterGeneralMessages", 1013, 2},
    {"AfterSpecialTexts", 7, 5},
    {"GroupAfterLast", 0, 12},
    {"GroupFarAway", 1000, std::numeric_limits<std::uint32_t>::max()},
    {"VariableNameHelpSystem", 124, 3},
    {"BeforeDirectionWordsWrapsAround", std::numeric_limits<std::uint32_t>::max(), 0},
};

TEST_F(StringsTest, MissingTextGivesErrorTextWithoutMessage) {
    for (const MissingText& missing : kMissingTexts) {
        for (std::int32_t language = 0; language < 3; ++language) {
            SCOPED_TRACE(std::string(missing.name) + " language " + std::to_string(language));
            EXPECT_EQ(text(language, missing.id, missing.group), kError);
        }
    }
    // Missing rows in a valid language raise no box at all.
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(StringsTest, IdsJustOutsideEachGroupAreErrors) {
    for (const GroupShape& shape : kGroups) {
        // Group 1 returns its single row for any id, so it has no outside to test.
        if (shape.group == 1) {
            continue; // every id is valid there
        }
        SCOPED_TRACE(shape.group);
        // For groups whose firstId is 0, firstId - 1 wraps to 4294967295. Languages 0 and 2 are
        // used for the two ends so both are exercised.
        EXPECT_EQ(text(0, shape.firstId - 1, shape.group), kError);
        EXPECT_EQ(text(2, shape.lastId + 1, shape.group), kError);
    }
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(StringsTest, BadLanguageShowsBoxAndGivesErrorText) {
    const std::int32_t badLanguages[] = {-1, 3, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
    // The box appears for a valid row, for group 1 that accepts any id, and for a missing group,
    // so the language is judged no matter what id and group ask for.
    const MissingText lookups[] = {{"Valid", 1000, 2}, {"TapFormat", 0, 1}, {"NoGroup", 0, 12}};
    for (std::int32_t language : badLanguages) {
        for (const MissingText& lookup : lookups) {
            SCOPED_TRACE(std::string(lookup.name) + " language " + std::to_string(language));
            // Cleared per lookup, so the count refers to this one call.
            m_sink.messages.clear();
            EXPECT_EQ(text(language, lookup.id, lookup.group), kError);
            EXPECT_EQ(m_sink.messages.size(), 1U);
            // The field checks are skipped on a wrong count so that front() is never taken on an
            // empty vector.
            if (m_sink.messages.size() != 1U) {
                continue;
            }
            const Message& box = m_sink.messages.front();
            EXPECT_EQ(box.caption, "GetString:");
            EXPECT_EQ(box.text, "strID not defined");
            EXPECT_EQ(box.icon, MessageIcon::Exclamation);
            EXPECT_EQ(box.buttons, MessageButtons::Ok);
            EXPECT_EQ(box.owner, nullptr);
        }
    }
}

// Every row of every group: a real text from static storage, Windows-1252 characters only,
// never longer than its row can hold.
TEST_F(StringsTest, EveryTextExistsAndFitsItsRow) {
    for (const GroupShape& shape : kGroups) {
        for (std::uint32_t id = shape.firstId; id <= shape.lastId; ++id) {
            for (std::int32_t language = 0; language < 3; ++language) {
                SCOPED_TRACE("group " + std::to_string(shape.group) + " id " + std::to_string(id) +
                             " language " + std::to_string(language));
                LanguageIndex = language;
                const char* found = GetString(id, shape.group);
                EXPECT_NE(found, nullptr);
                if (found == nullptr) {
                    continue;
                }
                EXPECT_NE(std::string_view(found), kError);
                // A second call must return the same pointer, so the text is kept in storage and
                // not rebuilt per call.
                EXPECT_EQ(GetString(id, shape.group), found) << "not from static storage";
                const auto length = windows1252Length(found);
                EXPECT_TRUE(length.has_value()) << "not Windows-1252 text: " << found;
                if (!length.has_value()) {
                    continue;
                }
                // Group 5 has width 0 and no fixed rows, so only its characters are checked.
                if (shape.width != 0) {
                    EXPECT_LT(*length, shape.width) << found;
                }
            }
        }
    }
    EXPECT_TRUE(m_sink.messages.empty());
}

// --- Catalogue ---------------------------------------------------------------------------

std::vector<std::string> split(const std::string& text, char separator) {
    // Empty parts are kept: split("a\tb\t", '\t') gives {"a", "b", ""}. That trailing "" is how
    // the catalogue test sees the final line break.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string escapeLineBreaks(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

TEST_F(StringsTest, CatalogueListsEveryTextOnceInOrder) {
    // An invalid language must neither disturb the dump nor raise a box, and must come back.
    LanguageIndex = 7;
    std::ostringstream out;
    writeStringCatalogue(out);
    EXPECT_EQ(LanguageIndex, 7);
    EXPECT_TRUE(m_sink.messages.empty());

    std::vector<std::string> lines = split(out.str(), '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "") << "the dump ends with a line break";
    lines.pop_back();

    std::vector<std::string> expected;
    for (const GroupShape& shape : kGroups) {
        for (std::uint32_t id = shape.firstId; id <= shape.lastId; ++id) {
            for (std::int32_t language = 0; language < 3; ++language) {
                // Each expected line is group, id, language and text, separated by tabs, in the
                // order of kGroups, then id, then language.
                expected.push_back(std::to_string(shape.group) + '\t' + std::to_string(id) + '\t' +
                                   std::to_string(language) + '\t' +
                                   escapeLineBreaks(text(language, id, shape.group)));
            }
        }
    }
    EXPECT_EQ(lines.size(), 1383U);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Four fields per line means no text in the tables contains a tab.
        EXPECT_EQ(split(lines[i], '\t').size(), 4U) << lines[i];
        EXPECT_EQ(lines[i], expected[i]);
    }
    EXPECT_EQ(lines.front(), "0\t0\t0\tInit...");
    EXPECT_EQ(lines[15], "1\t0\t0\tStufe: %2d\\n(=%3.1lf%)");
    EXPECT_EQ(lines[458], "10\t7009\t2\tCopiando ficheros... (%s)");
    EXPECT_EQ(lines[518], "13\t8001\t2\tEl fichero INI \"%s\" tiene más de 1 MB y no se lee;\\n "
                          "se usan valores por defecto");
    EXPECT_EQ(lines[647], "14\t8042\t2\tMirar atrás");
    EXPECT_EQ(lines[890], "18\t8004\t2\t&Reducir");
    EXPECT_EQ(lines[1091], "24\t8018\t2\tun ajuste de la unidad %1");
    EXPECT_EQ(lines[1133], "25\t8013\t2\tEntradas antiguas descartadas del registro: %s");
    EXPECT_EQ(lines[1244], "27\t8011\t2\tLa tensión nominal \"%1\" no es un número.");
    EXPECT_EQ(lines[1274], "28\t8009\t2\tBloqueados");
    EXPECT_EQ(lines[1277], "29\t8000\t2\tCalidad de tensión");
    EXPECT_EQ(lines.back(), "30\t8019\t2\tUnidad %1");
}

// --- Menus and lists ---------------------------------------------------------------------

std::vector<int> itemIds(std::span<const MenuItem> items) {
    // Separators are included as kMenuSeparator, so their positions are compared too.
    std::vector<int> ids;
    for (const MenuItem& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

// Returns the first item with that id, or nullptr if none, which EXPECT_STREQ treats as different
// from any text.
const char* itemText(std::span<const MenuItem> items, int id) {
    for (const MenuItem& item : items) {
        if (item.id == id) {
            return item.text;
        }
    }
    return nullptr;
}

struct MainMenuCase {
    const char* name;
    std::int32_t language;
    const char* titles[5];
    const char* open;      // 301
    const char* addUnit;   // 702
    const char* helpIndex; // 901
};

const MainMenuCase kMainMenuCases[] = {
    {"German",
     0,
     {"&Datei", "&Konfigurieren", "&Netz", "&Optionen", "&Hilfe"},
     "&Öffnen...",
     "&Trafo hinzufügen",
     "Inde&x"},
    {"English",
     1,
     {"&File", "&Configuration", "&Network", "&Options", "&Help"},
     "&Open...",
     "&Add Transformer",
     "Inde&x"},
    {"Spanish",
     2,
     {"&Fichero", "&Configuración", "&Red", "&Opciones", "&Ayuda"},
     "&Cargar...",
     "&añadir Trafo",
     "Ayuda del &Kelvra®"},
};

TEST_F(StringsTest, MainMenuHasTheSameCommandsInEveryLanguage) {
    // One list of command ids per menu, in order; every language must give exactly these.
    const std::vector<std::vector<int>> commands = {{301, 302, 303, kMenuSeparator, 309},
                                                    {401, 501},
                                                    {701, kMenuSeparator, 702, 703},
                                                    {801},
                                                    {901, kMenuSeparator, 909}};
    for (const MainMenuCase& testCase : kMainMenuCases) {
        SCOPED_TRACE(testCase.name);
        const std::span<const Menu> menus = mainMenu(testCase.language);
        EXPECT_EQ(menus.size(), commands.size());
        // On a count mismatch the menu is skipped so titles[m] is never read past its five
        // entries.
        if (menus.size() != commands.size()) {
            continue;
        }
        for (std::size_t m = 0; m < menus.size(); ++m) {
            EXPECT_STREQ(menus[m].title, testCase.titles[m]);
            EXPECT_EQ(itemIds(menus[m].items), commands[m]);
            for (const MenuItem& item : menus[m].items) {
                EXPECT_NE(item.text, nullptr) << item.id;
                if (item.text == nullptr) {
                    continue;
                }
                // Commands carry exactly one mnemonic; separators carry no text.
                const std::string_view itemText = item.text;
                // Counts every '&', so a command must hold exactly one and a separator none.
                const auto marks = std::count(itemText.begin(), itemText.end(), '&');
                EXPECT_EQ(marks, item.id == kMenuSeparator ? 0 : 1) << item.text;
            }
        }
        EXPECT_STREQ(itemText(menus[0].items, 301), testCase.open);
        EXPECT_STREQ(itemText(menus[2].items, 702), testCase.addUnit);
        EXPECT_STREQ(itemText(menus[4].items, 901), testCase.helpIndex);
    }
}

TEST_F(StringsTest, MenusFallBackToGermanAndFollowTheLanguage) {
    for (std::int32_t language : {-1, 3, 100}) {
        SCOPED_TRACE(language);
        // Languages outside 0 to 2 give the German arrays themselves: the data pointers are equal,
        // not merely the texts.
        EXPECT_EQ(mainMenu(language).data(), mainMenu(0).data());
        EXPECT_EQ(panelMenu(language).data(), panelMenu(0).data());
    }
    for (std::int32_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        // The overloads without an argument follow LanguageIndex at the time of the call.
        EXPECT_EQ(mainMenu().data(), mainMenu(language).data());
        EXPECT_EQ(panelMenu().data(), panelMenu(language).data());
    }
    // English must have its own array, otherwise the pointer checks above would pass trivially.
    EXPECT_NE(mainMenu(1).data(), mainMenu(0).data());
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(StringsTest, PanelMenuOffersSetupTransformersAndManual) {
    const char* const expected[3][3] = {
        {"Setup...", "Wandler...", "Hand..."},
        {"Setup...", "Transformers...", "Manual..."},
        {"Configuratión...", "Transformadores...", "Manual..."},
    };
    for (std::int32_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const std::span<const MenuItem> items = panelMenu(language);
        // Every language gives the same ids with the separator in the third place.
        EXPECT_EQ(itemIds(items), (std::vector<int>{100, 102, kMenuSeparator, 203}));
        EXPECT_STREQ(itemText(items, 100), expected[language][0]);
        EXPECT_STREQ(itemText(items, 102), expected[language][1]);
        EXPECT_STREQ(itemText(items, 203), expected[language][2]);
    }
}

struct ComboCase {
    const char* name;
    ComboList list;
    std::int32_t language;
    std::vector<std::string> entries;
};

const std::vector<ComboCase>& comboCases() {
    // Built on the first call and kept; std::string and std::vector members rule out a constexpr
    // table like kSpotChecks.
    static const std::vector<ComboCase> cases = {
        {"TimeBehaviourDe", ComboList::TimeBehaviour, 0, {"dU*t = konst", "Lintor", "linear"}},
        {"TimeBehaviourEn", ComboList::TimeBehaviour, 1, {"dU*t = const", "Lintor", "linear"}},
        {"TimeBehaviourEs", ComboList::TimeBehaviour, 2, {"dU*t = const", "Lintor", "lineal"}},
        {"CurrentInfluenceDe",
         ComboList::CurrentInfluence,
         0,
         {"<keiner>", "Scheinstrom", "Wirkstrom", "Blindstrom", "LDC"}},
        {"CurrentInfluenceEn",
         ComboList::CurrentInfluence,
         1,
         {"<none>", "App. Curr.", "Act. Curr.", "React. Curr.", "LDC"}},
        {"CurrentInfluenceEs",
         ComboList::CurrentInfluence,
         2,
         {"<ninguno>", "Corriente ap.", "Corriente act.", "Corriente react.", "LDC"}},
        {"ParallelProgramDe",
         ComboList::ParallelProgram,
         0,
         {"<keines>", "Slave", "Master", "d I", "d Isin(p) [S]", "d Isin(p)", "d cos(p)"}},
        {"ParallelProgramEn",
         ComboList::ParallelProgram,
         1,
         {"<none>", "Slave", "Master", "d I", "d Isin(p) [S]", "d Isin(p)", "d cos(p)"}},
        {"ParallelProgramEs",
         ComboList::ParallelProgram,
         2,
         {"<ninguno>", "Slave", "Master", "d I", "d Isin(p) [S]", "d Isin(p)", "d cos(p)"}},
        {"CurrentPagesDe", ComboList::CurrentInfluencePages, 0, {"(Schein-)Strom:", "LDC:"}},
        {"CurrentPagesEn", ComboList::CurrentInfluencePages, 1, {"(App.-) Curr.:", "LDC:"}},
        {"CurrentPagesEs", ComboList::CurrentInfluencePages, 2, {"Corriente:", "LDC:"}},
        {"ParallelPagesDe",
         ComboList::ParallelProgramPages,
         0,
         {"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"}},
        {"ParallelPagesEn",
         ComboList::ParallelProgramPages,
         1,
         {"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"}},
        {"ParallelPagesEs",
         ComboList::ParallelProgramPages,
         2,
         {"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"}},
    };
    return cases;
}

std::vector<std::string> entries(std::span<const char* const> texts) {
    // Copies the pointed-to texts into strings, so EXPECT_EQ compares contents rather than
    // pointers.
    return {texts.begin(), texts.end()};
}

TEST_F(StringsTest, ComboListsGiveTheirEntriesInValueOrder) {
    for (const ComboCase& testCase : comboCases()) {
        SCOPED_TRACE(testCase.name);
        // The explicit-language overload and the one following LanguageIndex must give the same
        // entries.
        EXPECT_EQ(entries(comboTexts(testCase.list, testCase.language)), testCase.entries);
        LanguageIndex = testCase.language;
        EXPECT_EQ(entries(comboTexts(testCase.list)), testCase.entries);
        for (const std::string& entry : testCase.entries) {
            // Every entry must be under 22 bytes in Windows-1252. value_or(99) makes text that is
            // not Windows-1252 fail this check as well.
            EXPECT_LT(windows1252Length(entry).value_or(99), 22U) << entry;
        }
    }
}

TEST_F(StringsTest, ComboListsFallBackToGerman) {
    const ComboList lists[] = {ComboList::TimeBehaviour, ComboList::CurrentInfluence,
                               ComboList::ParallelProgram, ComboList::CurrentInfluencePages,
                               ComboList::ParallelProgramPages};
    for (ComboList list : lists) {
        SCOPED_TRACE(static_cast<int>(list));
        // Both -1 and 3 must give the German content.
        EXPECT_EQ(entries(comboTexts(list, -1)), entries(comboTexts(list, 0)));
        EXPECT_EQ(entries(comboTexts(list, 3)), entries(comboTexts(list, 0)));
    }
}

// The first entries of the lists and the special texts of group 5 name the same things and
// must not drift apart.
TEST_F(StringsTest, ComboListsAgreeWithSpecialTexts) {
    // Each list's first entry must equal group 5's text at specialId. For example, group 5 id 6 is
    // "d I:", as is the first German entry of ParallelProgramPages.
    const struct {
        ComboList list;
        std::uint32_t specialId;
    } pairs[] = {{ComboList::TimeBehaviour, 2},
                 {ComboList::CurrentInfluence, 3},
                 {ComboList::ParallelProgram, 4},
                 {ComboList::CurrentInfluencePages, 5},
                 {ComboList::ParallelProgramPages, 6}};
    for (std::int32_t language = 0; language < 3; ++language) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE("special " + std::to_string(pair.specialId) + " language " +
                         std::to_string(language));
            EXPECT_EQ(text(language, pair.specialId, 5), comboTexts(pair.list, language).front());
        }
    }
}

TEST_F(StringsTest, ModeNamesCoverTheSevenParallelPrograms) {
    const char* const expected[] = {"Auto",        "Slave",     "Master",  "d I",
                                    "d Isin(p) S", "d Isin(p)", "d cos(p)"};
    for (int mode = 0; mode < 7; ++mode) {
        // Names for modes 0 to 6, in the order of the parallel programs.
        EXPECT_STREQ(modeNameText(mode), expected[mode]) << mode;
    }
    // 131 is the capacitive "d I" state; its name is looked up by the low bits.
    for (int mode : {-1, 7, 15, 131}) {
        // modeNameText does not strip high bits itself: 131 gives nullptr, so the caller must
        // reduce it to 3 before looking up "d I".
        EXPECT_EQ(modeNameText(mode), nullptr) << mode;
    }
}

TEST_F(StringsTest, NominalVoltageChoicesFrom400VTo380kV) {
    const struct {
        const char* text;
        double volts;
    } expected[] = {{"400 V", 400},     {" 6 kV", 6000},    {"10 kV", 10000},
                    {"20 kV", 20000},   {"30 kV", 30000},   {"50 kV", 50000},
                    {"110 kV", 110000}, {"220 kV", 220000}, {"380 kV", 380000}};
    const std::span<const NominalVoltageChoice> choices = nominalVoltageChoices();
    // ASSERT stops the test before expected could be indexed past its nine entries.
    ASSERT_EQ(choices.size(), std::size(expected));
    for (std::size_t i = 0; i < choices.size(); ++i) {
        EXPECT_STREQ(choices[i].text, expected[i].text);
        EXPECT_DOUBLE_EQ(choices[i].volts, expected[i].volts);
    }
}

} // namespace
} // namespace kelvra
