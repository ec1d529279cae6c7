// SPDX-License-Identifier: MIT
// The global dialogs' behaviour and the help addresses, without any window.
#include "kelvra/engine/global_dialogs.h"
#include "kelvra/help/help_topics.h"
#include "kelvra/params/program_locations.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantor.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Fixture for every global dialog test: each test starts in language 0, and TearDown resets the
// global settings and the language so a changed nominal voltage or LanguageIndex does not carry
// over into the next test. The sink records every message the code under test raises and supplies
// the answer to any question it asks.
class GlobalDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 0; }
    void TearDown() override {
        ResetGlobalSettings();
        LanguageIndex = 0;
    }
    // Reads one transformer variable of a unit through the main window. v starts at 0 so the
    // result is defined even if GetVar writes nothing.
    static double trafoVar(Simulation& s, int unit, std::uint32_t id) {
        double v = 0;
        s.mainWindow().trafoWindow(unit)->trafo().GetVar(id, v);
        return v;
    }
    // The same read as trafoVar, but for the unit's regulator.
    static double vantorVar(Simulation& s, int unit, std::uint32_t id) {
        double v = 0;
        s.mainWindow().vantorWindow(unit)->vantor().GetVar(id, v);
        return v;
    }
    test::RecordingSink sink;
};

// Each case starts from 20000 V and passes its text to the accept step. It then checks whether the
// dialog may close, which voltage is stored and how many messages were raised. For example,
// lower-case "15 kv" is not taken as kilovolts, so 15 V is too small: the dialog stays open, 20000
// V is kept and one message appears. A text without digits closes the dialog and changes nothing.
TEST_F(GlobalDialogsTest, NominalVoltageTexts) {
    struct Case {
        const char* name;
        const char* text;
        bool closes;
        double volts; // stored afterwards
        std::size_t messages;
    };
    const Case cases[] = {
        {"list entry in kV", "20 kV", true, 20000, 0},
        {"typed kV", "15 kV", true, 15000, 0},
        {"plain volts", "15000", true, 15000, 0},
        {"lower-case kv is volts, too small", "15 kv", false, 20000, 1},
        {"leading text skipped", "U = 110 kV", true, 110000, 0},
        {"no digits changes nothing", "kV", true, 20000, 0},
        {"above the maximum", "800 kV", false, 20000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting inside the loop keeps the cases independent. Clearing the sink makes the
        // message count cover only this case.
        ResetGlobalSettings();
        Globals().SetVar(kVarNennspannung, 20000);
        sink.clear();
        EXPECT_EQ(NominalVoltageDialogAccept(c.text, nullptr), c.closes);
        EXPECT_DOUBLE_EQ(Globals().nominalVoltage(), c.volts);
        EXPECT_EQ(sink.messages.size(), c.messages);
    }
}

// When the voltage matches a list entry, the start state selects it: 400 gives entry 0, and
// 20000.005 still gives entry 3. Any other voltage gives selection -1 and puts the formatted
// value, such as " 15000 V", into the edit field.
TEST_F(GlobalDialogsTest, NominalVoltageStartSelectsEntryOrFormats) {
    EXPECT_EQ(NominalVoltageDialogStart(400).selection, 0);
    EXPECT_EQ(NominalVoltageDialogStart(20000.005).selection, 3);
    const auto other = NominalVoltageDialogStart(15000);
    EXPECT_EQ(other.selection, -1);
    EXPECT_EQ(other.editText, " 15000 V");
}

// The dialog for unit 1 is captioned with "B:". Only the rated power is typed, as "630" kVA, and
// it is stored as 630000 VA while unit 0 keeps 1000000. The single Yes/No question names the unit,
// and answering Yes copies the power into unit 1's regulator only.
TEST_F(GlobalDialogsTest, TrafoDialogStoresRatedPowerAndAsksForOneUnit) {
    Simulation sim(3);
    TrafoDialogModel dialog(1);
    EXPECT_EQ(dialog.caption(), "B:> Trafo Parameter:");
    // The four texts stand for fields 11 to 14 in order; the untyped ones keep the dialog's own
    // initial texts.
    std::array<std::string, 4> texts{dialog.initialText(11), "630", dialog.initialText(13),
                                     dialog.initialText(14)};
    sink.answer = MessageAnswer::Yes;
    EXPECT_TRUE(dialog.accept(texts, nullptr));
    EXPECT_DOUBLE_EQ(trafoVar(sim, 1, 12), 630000);
    EXPECT_DOUBLE_EQ(trafoVar(sim, 0, 12), 1000000);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("B:"), std::string::npos);
    EXPECT_EQ(sink.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_DOUBLE_EQ(vantorVar(sim, 1, kVarRegPNenn), 630000);
    EXPECT_NE(vantorVar(sim, 0, kVarRegPNenn), 630000);
}

// With kAllUnits, every unit receives all the values. Answering No to the question leaves the
// regulator's rated power as it was, checked here on unit 2.
TEST_F(GlobalDialogsTest, TrafoDialogAllUnitsWritesEveryUnitAndNoKeepsRegulators) {
    Simulation sim(3);
    TrafoDialogModel dialog(kAllUnits);
    EXPECT_TRUE(dialog.allUnits());
    std::array<std::string, 4> texts{"1.5", "800", "0.7", "6"};
    sink.answer = MessageAnswer::No;
    const double regulatorPower = vantorVar(sim, 2, kVarRegPNenn);
    EXPECT_TRUE(dialog.accept(texts, nullptr));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_DOUBLE_EQ(trafoVar(sim, i, 11), 1.5);
        EXPECT_DOUBLE_EQ(trafoVar(sim, i, 12), 800000);
        EXPECT_DOUBLE_EQ(trafoVar(sim, i, 14), 6);
    }
    EXPECT_DOUBLE_EQ(vantorVar(sim, 2, kVarRegPNenn), regulatorPower);
}

// The fields are taken in order. "2000000" kVA would be 2e9 VA, so field 12 is stored clamped to
// 1e9 and its text is rewritten in kVA. accept then returns false: field 11 has already been
// stored and field 13 never is.
TEST_F(GlobalDialogsTest, TrafoDialogStopsAtLimitedFieldKeepingEarlierOnes) {
    Simulation sim(3);
    TrafoDialogModel dialog(0);
    std::array<std::string, 4> texts{"1.5", "2000000", "0.9", "9"}; // kVA, above 1e9 VA
    EXPECT_FALSE(dialog.accept(texts, nullptr));
    EXPECT_DOUBLE_EQ(trafoVar(sim, 0, 11), 1.5);
    EXPECT_DOUBLE_EQ(trafoVar(sim, 0, 12), 1e9); // limited to the maximum and stored
    EXPECT_NE(trafoVar(sim, 0, 13), 0.9);        // never reached
    EXPECT_EQ(texts[1], "1000000");              // shown in kVA again
    EXPECT_FALSE(sink.messages.empty());
}

// Each case puts texts in the lowest and highest tap fields. Spaces are trimmed, an empty field
// means no end position, and values must be whole numbers from -9999 to 9999 with lowest not above
// highest. The message comes in the case's language. Only accepted texts are stored, and they then
// come back as the initial texts of fields 15 and 16.
TEST_F(GlobalDialogsTest, TrafoDialogEndPositions) {
    struct Case {
        const char* name;
        const char* lowest;
        const char* highest;
        int language;
        bool accepted;
        const char* shownLowest; // the texts as they will be stored
        const char* shownHighest;
        const char* message;
    };
    const Case cases[] = {
        {"both empty: none", "", "", 0, true, "", "", nullptr},
        {"both set", "-16", "16", 0, true, "-16", "16", nullptr},
        {"spaces around", " -3 ", "  ", 0, true, "-3", "", nullptr},
        {"equal", "4", "4", 0, true, "4", "4", nullptr},
        {"a fraction", "1.5", "", 1, false, "1.5", "",
         "\"1.5\" is not a whole number from -9999 to 9999. An empty field means no end position."},
        {"not a number", "", "hoch", 0, false, "", "hoch",
         "\"hoch\" ist keine ganze Zahl von -9999 bis 9999. Ein leeres Feld heißt: keine "
         "Endstellung."},
        {"beyond the range", "-10000", "", 2, false, "-10000", "",
         "\"-10000\" no es un número entero de -9999 a 9999. Un campo vacío significa sin "
         "posición final."},
        {"lowest above highest", "5", "3", 0, false, "5", "3",
         "Die niedrigste Stufe (5) liegt über der höchsten (3)."},
        {"lowest above highest, in English", "2", "-2", 1, false, "2", "-2",
         "The lowest tap (2) lies above the highest tap (-2)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation sim(2);
        sink.clear();
        // Sets the language of this case's message; TearDown restores language 0.
        LanguageIndex = c.language;
        TrafoDialogModel dialog(1);
        std::array<std::string, 2> texts{c.lowest, c.highest};
        EXPECT_EQ(dialog.checkLimits(texts, nullptr), c.accepted);
        EXPECT_EQ(texts[0], c.shownLowest);
        EXPECT_EQ(texts[1], c.shownHighest);
        if (c.message == nullptr) {
            EXPECT_TRUE(sink.messages.empty());
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].text, c.message);
        }
        if (c.accepted) {
            dialog.storeLimits(texts);
            const clTrafo& unit = sim.mainWindow().trafoWindow(1)->trafo();
            EXPECT_EQ(dialog.initialLimitText(15), c.shownLowest);
            EXPECT_EQ(dialog.initialLimitText(16), c.shownHighest);
            // A lowest tap exists exactly when the stored text is not empty, and unit 0 is never
            // touched by the dialog for unit 1.
            EXPECT_EQ(unit.hasLowestTap(), *c.shownLowest != '\0');
            EXPECT_FALSE(sim.mainWindow().trafoWindow(0)->trafo().hasHighestTap());
        }
    }
}

// Every unit starts with taps 5 to 8, and the new pair 10 to 12 is checked against itself, not
// against the old highest tap. Storing it therefore sets both ends on all units without any
// message.
TEST_F(GlobalDialogsTest, TrafoDialogEndPositionsForAllUnitsMoveBothAtOnce) {
    Simulation sim(3);
    for (int i = 0; i < 3; ++i) {
        sim.mainWindow().trafoWindow(i)->trafo().SetTapLimits(5, 8);
    }
    // Taken one after the other, 10 would lie above the old highest tap 8.
    TrafoDialogModel dialog(kAllUnits);
    std::array<std::string, 2> texts{"10", "12"};
    ASSERT_TRUE(dialog.checkLimits(texts, nullptr));
    dialog.storeLimits(texts);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_EQ(trafoVar(sim, i, kVarStufeMin), 10);
        EXPECT_EQ(trafoVar(sim, i, kVarStufeMax), 12);
    }
    EXPECT_TRUE(sink.messages.empty());
}

// "1e999" overflows a double. Field 13 is clamped to 50.0, its text reads "50.00", and the one
// German message names the field. When the field is left holding "-1e999", field 14 shows its
// lowest value "0.01" instead.
TEST_F(GlobalDialogsTest, TrafoFieldTooLargeForADoubleIsClampedWithItsMessage) {
    Simulation sim(3);
    TrafoDialogModel dialog(0);
    std::array<std::string, 4> texts{"1.5", "1000", "1e999", "9"};
    EXPECT_FALSE(dialog.accept(texts, nullptr));
    EXPECT_DOUBLE_EQ(trafoVar(sim, 0, 13), 50.0);
    EXPECT_EQ(texts[2], "50.00");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Wert für \"ohmscher Widerstand\" ist zu groß");
    EXPECT_EQ(dialog.fieldLeft(14, "-1e999"), "0.01");
}

// Leaving a field holding "abc" only corrects the shown text. It raises no message and leaves the
// stored rated power at 1000000.
TEST_F(GlobalDialogsTest, TrafoFieldLeftLimitsWithoutMessageOrStore) {
    Simulation sim(3);
    TrafoDialogModel dialog(0);
    const std::string shown = dialog.fieldLeft(12, "abc");
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_DOUBLE_EQ(trafoVar(sim, 0, 12), 1000000);
    EXPECT_NE(shown, "abc");
}

// Only one dialog of a kind can be open at a time: a second tryOpen fails and keeps the first
// parameter, 3. After close, the kind can be opened again, even for all units.
TEST_F(GlobalDialogsTest, DialogKindAllowsOneAtATime) {
    DialogKind kind;
    EXPECT_TRUE(kind.tryOpen(3));
    EXPECT_FALSE(kind.tryOpen(4));
    EXPECT_EQ(kind.parameter(), 3);
    kind.close();
    EXPECT_TRUE(kind.tryOpen(kAllUnits));
}

// Language index 2 maps to button 33 and index 7 to button 31; button 32 maps back to language 1.
TEST_F(GlobalDialogsTest, LanguageButtons) {
    EXPECT_EQ(LanguageButton(2), 33);
    EXPECT_EQ(LanguageButton(7), 31);
    EXPECT_EQ(LanguageOfButton(32), 1);
}

TEST(HelpTopicsTest, PagesAndAddresses) {
    struct Case {
        const char* name;
        std::int32_t language;
        int topic;
        const char* browser;
        const char* viewer;
    };
    const Case cases[] = {
        {"Spanish nominal voltage", 2, 2001, "file:///opt/Kelvra/HTMLHelp/uk/HLP_NET_UNOM.htm",
         "/opt/Kelvra/HTMLHelp/uk/HLP_NET_UNOM.htm"},
        {"German contents", 0, 0, "file:///opt/Kelvra/HTMLHelp/de/index.htm",
         "/opt/Kelvra/HTMLHelp/de/index.htm"},
        {"topic without page", 1, 7, "file:///opt/Kelvra/HTMLHelp/uk/index.htm",
         "/opt/Kelvra/HTMLHelp/uk/index.htm"},
        {"unknown language", 5, 1006, "file:///opt/Kelvra/HTMLHelp/uk/HLP_TRAFO.htm",
         "/opt/Kelvra/HTMLHelp/de/HLP_TRAFO.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HelpBrowserAddress("/opt/Kelvra", c.language, c.topic), c.browser);
        EXPECT_EQ("file://" + HelpBrowserPath("/opt/Kelvra", c.language, c.topic), c.browser);
        EXPECT_EQ(HelpViewerPath("/opt/Kelvra", c.language, c.topic), c.viewer);
    }
}

// The table the dispatcher, the page checks and the medium all read: every topic of the help
// with its page, each number and each page once.
TEST(HelpTopicsTest, TableHoldsEveryTopicOnce) {
    // The expected list is compared index by index, so the table's order is checked as well as its
    // contents.
    const HelpTopic expected[] = {
        {1, "HLP_VANTOR_MAIN.htm"},   {2, "HLP_TIME_PRG.htm"},      {3, "HLP_DIA_DUT.htm"},
        {4, "HLP_DIA_LINTOR.htm"},    {5, "HLP_DIA_LIN.htm"},       {6, "HLP_CURR_PRG.htm"},
        {30, "HLP_PARA_PRG.htm"},     {31, "HLP_PARA_PARAM.htm"},   {32, "HLP_SIN_IKR.htm"},
        {33, "HLP_I_IKR.htm"},        {34, "HLP_COS_IKR.htm"},      {35, "HLP_PARA_LIM.htm"},
        {36, "HLP_PARA_PN.htm"},      {37, "HLP_VANTOR_KNI.htm"},   {1001, "HLP_VANTOR.htm"},
        {1003, "HLP_VANTOR_MAN.htm"}, {1004, "HLP_KELVRA.htm"},     {1005, "HLP_SCREEN.htm"},
        {1006, "HLP_TRAFO.htm"},      {1007, "HLP_LINE.htm"},       {1008, "HLP_SINK.htm"},
        {1009, "HLP_DISPLAY.htm"},    {2001, "HLP_NET_UNOM.htm"},   {3001, "HLP_OPT_LANGUAGE.htm"},
        {4001, "HLP_TREND.htm"},      {4002, "HLP_EVENTS.htm"},     {4003, "HLP_REASONING.htm"},
        {4101, "HLP_SIM_TIME.htm"},   {4102, "HLP_SIM_RECORD.htm"}, {4150, "HLP_VIEW_ZOOM.htm"},
        {4201, "HLP_EXERCISE.htm"},   {4301, "HLP_PROFILE.htm"},
    };
    const auto topics = HelpTopics();
    ASSERT_EQ(topics.size(), std::size(expected));
    for (std::size_t i = 0; i < topics.size(); ++i) {
        SCOPED_TRACE(expected[i].page);
        EXPECT_EQ(topics[i].number, expected[i].number);
        EXPECT_STREQ(topics[i].page, expected[i].page);
        EXPECT_STREQ(HelpPage(expected[i].number), expected[i].page);
    }
    // Numbers that are not in the table, including 0 and negative ones, all give the index page.
    for (int other : {0, 7, 29, 1002, 9999, -1}) {
        EXPECT_STREQ(HelpPage(other), kHelpIndexPage) << other;
    }
}

// The trailing slash is dropped from the program directory, and the ini path is built on the
// result. The reset at the end keeps later tests from seeing this directory.
TEST(HelpTopicsTest, ProgramDirGivesIniPath) {
    SetProgramDir("/opt/Kelvra/");
    EXPECT_EQ(ProgramDir, "/opt/Kelvra");
    EXPECT_EQ(IniPath, "/opt/Kelvra/KELVRA.INI");
    SetProgramDir("");
}

} // namespace
} // namespace kelvra
