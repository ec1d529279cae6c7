// SPDX-License-Identifier: MIT
// The regulator dialogs' behaviour without a window: targets, texts, the reformat on leaving a
// field, OK with its order and stops, "all regulators", the steepness and the page loop.
#include "kelvra/regulator/regulator_dialogs.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantor.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvra {
namespace {

// Each test owns a three-unit Simulation. The sink is declared first, so it is built before the
// simulation and destroyed after it. TearDown restores the settings and the default language for
// the next test.
class RegulatorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageIndex = 1;
        WindowTitle = "Kelvra";
    }
    void TearDown() override {
        ResetGlobalSettings();
        LanguageIndex = 0;
    }
    // The regulator of a unit is reached through the main window's regulator window for that unit.
    clVantor& vantor(int unit) { return sim.mainWindow().vantorWindow(unit)->vantor(); }
    // v starts at 0, and that is what comes back if GetVar does not write it.
    double var(int unit, std::uint32_t id) {
        double v = 0;
        vantor(unit).GetVar(id, v);
        return v;
    }
    // Every text the dialog would show at opening, keyed like OK wants them.
    static FieldTexts openingTexts(const RegulatorDialogModel& dialog) {
        FieldTexts texts;
        for (std::uint32_t id : dialog.storeOrder()) {
            texts[id] = dialog.initialText(id);
        }
        return texts;
    }
    // The format text comes from table 2 and the field name from table 3. The field name is placed
    // into the message, for example "setpoint" for 101. Text 1000 is used below the minimum and
    // 1001 above the maximum.
    static std::string rangeMessage(std::uint32_t text, std::uint32_t name) {
        return FormatText(GetString(text, 2), {GetString(name, 3)});
    }

    test::RecordingSink sink;
    Simulation sim{3};
};

TEST_F(RegulatorDialogsTest, CaptionsFromUnitLabelOrAllUnits) {
    struct Case {
        const char* name;
        int dialog;
        std::uint16_t parameter;
        std::int32_t language;
        const char* caption;
    };
    const Case cases[] = {
        {"setup, first unit, German", RegDlg::Setup, 0, 0, "A:> Grundkonfiguration:"},
        {"setup, all, English", RegDlg::Setup, kAllUnits, 1, "All VANTORs:> Basic Configuration:"},
        {"page, eighth unit has no H", RegDlg::PageDI, 7, 1, "I:> Parameters:"},
        {"page, all, Spanish", RegDlg::PageLdc, kAllUnits, 2, "Todos los VANTORs:> Parámetros:"},
        {"current transformer, German", RegDlg::CurrentTransformer, 2, 0, "C:> Stromwandler:"},
        {"current transformer, Spanish", RegDlg::CurrentTransformer, 9, 2,
         "K:> Trafo de corriente:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        RegulatorDialogModel dialog(c.dialog, c.parameter);
        EXPECT_EQ(dialog.caption(), c.caption);
    }
}

// Decimals depend on the field and on knI. Ikr 20 A shows as "20" at knI 1000 and as "20.000" at
// knI 1. The rated power of 1e6 VA shows in kVA as "1000".
TEST_F(RegulatorDialogsTest, OpeningTextsFollowDecimalsAndKva) {
    struct Case {
        const char* name;
        int dialog;
        std::uint32_t field;
        double knI;
        const char* text;
    };
    const Case cases[] = {
        {"setpoint, one decimal", RegDlg::Setup, kVarRegSollwert, 1000, "100.0"},
        {"deviation", RegDlg::Setup, kVarRegRegelabw, 1000, "0.6"},
        {"time factor", RegDlg::Setup, kVarRegZeitfaktor, 1000, "1.0"},
        {"rated power in kVA", RegDlg::PageDI, kVarRegPNenn, 1000, "1000"},
        {"Ikr whole amperes at knI 1000", RegDlg::PageDI, kVarRegIkrDI, 1000, "20"},
        {"Ikr milliamperes at knI 1", RegDlg::PageDISin, kVarRegIkrDIsin, 1, "20.000"},
        {"power factor", RegDlg::PageDCos, kVarRegNetzCos, 1000, "1.00"},
        {"limit of 704 shown disabled", RegDlg::PageLdc, kVarRegILimit, 1000, "10"},
        {"knI", RegDlg::CurrentTransformer, kVarRegknI, 1000, "1000"},
        {"steepness display", RegDlg::PageDI, RegCtl::SteepnessDisplay, 1000, "3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets knI, so no case depends on the one run before it.
        vantor(0).SetVar(kVarRegknI, c.knI);
        RegulatorDialogModel dialog(c.dialog, 0);
        EXPECT_EQ(dialog.initialText(c.field), c.text);
    }
}

// Leaving a field parses its leading number, clamps it and formats it with the field's decimals.
// "200" becomes the maximum "150.0". "abc" becomes 0 and is raised to "50.0". "105.26 %" rounds to
// "105.3". Rated power is handled in kVA, so 5000000 is cut to "1000000".
TEST_F(RegulatorDialogsTest, LeavingAFieldReformatsWithoutMessageOrStore) {
    struct Case {
        const char* name;
        int dialog;
        std::uint32_t field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"above the maximum", RegDlg::Setup, kVarRegSollwert, "200", "150.0"},
        {"not a number counts as 0, raised to the minimum", RegDlg::Setup, kVarRegSollwert, "abc",
         "50.0"},
        {"text after the number ignored", RegDlg::Setup, kVarRegSollwert, "105.26 %", "105.3"},
        {"rated power typed in kVA", RegDlg::PageDI, kVarRegPNenn, "630", "630"},
        {"rated power above the maximum", RegDlg::PageDISinS, kVarRegPNenn, "5000000", "1000000"},
        {"ohms with two decimals", RegDlg::PageLdc, kVarRegLDC_R, "1.234", "1.23"},
        {"power factor above 1", RegDlg::PageDCos, kVarRegNetzCos, "1.5", "1.00"},
        {"knI below 1", RegDlg::CurrentTransformer, kVarRegknI, "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegulatorDialogModel dialog(c.dialog, 0);
        const double before = var(0, c.field);
        EXPECT_EQ(dialog.fieldLeft(c.field, c.typed), c.shown);
        // Leaving a field never stores anything; only OK does.
        EXPECT_DOUBLE_EQ(var(0, c.field), before);
    }
    EXPECT_TRUE(sink.messages.empty());
}

// OK walks the fields in store order and stops at the first value out of range. It stores the
// clamped 150 and writes "150.0" back into the texts. The time factor comes after the setpoint, so
// it keeps 1.0. The dialog stays open, and the second OK stores the rest and releases the dialog
// kind.
TEST_F(RegulatorDialogsTest, SetpointTooLargeIsStoredClampedAndSecondOkCloses) {
    RegulatorDialogModel dialog(RegDlg::Setup, 0);
    FieldTexts texts = openingTexts(dialog);
    texts[kVarRegSollwert] = "200";
    texts[kVarRegZeitfaktor] = "2.5";
    EXPECT_FALSE(dialog.accept(texts, {}, nullptr));
    ASSERT_EQ(sink.texts(), std::vector<std::string>{rangeMessage(1001, 101)});
    EXPECT_NE(sink.messages[0].text.find("\"setpoint\""), std::string::npos);
    EXPECT_EQ(texts[kVarRegSollwert], "150.0");
    EXPECT_DOUBLE_EQ(var(0, kVarRegSollwert), 150.0);
    EXPECT_DOUBLE_EQ(var(0, kVarRegZeitfaktor), 1.0); // after the stop: not stored
    EXPECT_TRUE(dialog.available());
    EXPECT_TRUE(dialog.accept(texts, {}, nullptr));
    EXPECT_DOUBLE_EQ(var(0, kVarRegZeitfaktor), 2.5);
    EXPECT_FALSE(dialog.available()); // the kind is free again
}

// A number beyond the range of a double is too large (or too small), not text: it is clamped to
// the limit with the range message alone, as any other value beyond the limit would be.
TEST_F(RegulatorDialogsTest, OverflowingNumbersAreClampedToTheirLimit) {
    const struct {
        const char* typed;
        double stored;
        const char* shown;
        std::uint32_t message;
    } cases[] = {
        {"1e999", 150.0, "150.0", 1001},
        {"-1e999", 50.0, "50.0", 1000},
        {"1e999999999", 150.0, "150.0", 1001},
    };
    for (const auto& c : cases) {
        RegulatorDialogModel dialog(RegDlg::Setup, 0);
        FieldTexts texts = openingTexts(dialog);
        // Leaving the field already shows the limit, which the clamped store below must match.
        EXPECT_EQ(dialog.fieldLeft(kVarRegSollwert, c.typed), c.shown) << c.typed;
        texts[kVarRegSollwert] = c.typed;
        // Earlier loop cases left messages, so only this OK's messages are counted.
        sink.clear();
        EXPECT_FALSE(dialog.accept(texts, {}, nullptr)) << c.typed;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{rangeMessage(c.message, 101)}) << c.typed;
        EXPECT_DOUBLE_EQ(var(0, kVarRegSollwert), c.stored) << c.typed;
        EXPECT_EQ(texts[kVarRegSollwert], c.shown) << c.typed;
    }
}

// The deviation comes before the setpoint in store order. A deviation of 0.1 is raised to 0.4 with
// message 1000, and OK stops before the setpoint. The setpoint keeps 100, and its text "abc" is
// left as typed.
TEST_F(RegulatorDialogsTest, DeviationIsStoredFirstSoOnlyItsMessageShows) {
    RegulatorDialogModel dialog(RegDlg::Setup, 0);
    FieldTexts texts = openingTexts(dialog);
    texts[kVarRegRegelabw] = "0.1";
    texts[kVarRegSollwert] = "abc";
    EXPECT_FALSE(dialog.accept(texts, {}, nullptr));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{rangeMessage(1000, 102)});
    EXPECT_DOUBLE_EQ(var(0, kVarRegRegelabw), 0.4);
    EXPECT_DOUBLE_EQ(var(0, kVarRegSollwert), 100.0);
    EXPECT_EQ(texts[kVarRegSollwert], "abc"); // never reached
}

// An empty setpoint first gets message 1010, which carries the given owner. It then counts as 0,
// and because 0 is below the minimum of 50 a second, ownerless range message follows. The value 50
// is stored.
TEST_F(RegulatorDialogsTest, TextThatIsNoNumberWarnsTwiceForPositiveMinimum) {
    RegulatorDialogModel dialog(RegDlg::Setup, 0);
    FieldTexts texts = openingTexts(dialog);
    texts[kVarRegSollwert] = "";
    int owner = 0;
    EXPECT_FALSE(dialog.accept(texts, {}, &owner));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, GetString(1010, 2));
    EXPECT_EQ(sink.messages[0].owner, &owner); // the dialog's own message
    EXPECT_EQ(sink.messages[1].text, rangeMessage(1000, 101));
    EXPECT_EQ(sink.messages[1].owner, nullptr); // the range check's has none
    EXPECT_DOUBLE_EQ(var(0, kVarRegSollwert), 50.0);
}

// Ikr is stored before the band, which is clamped from 30 to 20 and stored. OK then stops, so the
// rated power keeps 1e6 VA. Cancel through finish does not undo either store.
TEST_F(RegulatorDialogsTest, StoppedOkKeepsWhatItStoredAfterCancel) {
    {
        RegulatorDialogModel page(RegDlg::PageDI, 1);
        FieldTexts texts = openingTexts(page);
        texts[kVarRegIkrDI] = "35";
        texts[kVarRegBgDI] = "30"; // above 20 %
        texts[kVarRegPNenn] = "630";
        EXPECT_FALSE(page.accept(texts, {}, nullptr));
        EXPECT_EQ(texts[kVarRegBgDI], "20");
        page.finish(); // Cancel
    }
    EXPECT_DOUBLE_EQ(var(1, kVarRegIkrDI), 35.0);
    EXPECT_DOUBLE_EQ(var(1, kVarRegBgDI), 20.0);
    EXPECT_DOUBLE_EQ(var(1, kVarRegPNenn), 1000000.0);
    EXPECT_DOUBLE_EQ(var(0, kVarRegIkrDI), 20.0); // another regulator untouched
}

// Each page stores only unit 2. Rated power typed in kVA is stored in VA, so 630 becomes 630000.
// Each successful OK releases the kind, so the next case can open its own dialog. Only the fields
// given are needed.
TEST_F(RegulatorDialogsTest, PagesStoreTheirFieldsForOneRegulator) {
    struct Case {
        const char* name;
        int dialog;
        FieldTexts typed;
        std::vector<std::pair<std::uint32_t, double>> stored;
    };
    const Case cases[] = {
        {"701", RegDlg::PageCurrent, {{1001, "7"}, {1002, "12"}}, {{1001, 7}, {1002, 12}}},
        {"704", RegDlg::PageLdc, {{1005, "1.5"}, {1006, "2.25"}}, {{1005, 1.5}, {1006, 2.25}}},
        {"801",
         RegDlg::PageDI,
         {{2001, "40"}, {2003, "8"}, {309, "630"}},
         {{2001, 40}, {2003, 8}, {309, 630000}}},
        {"802",
         RegDlg::PageDISinS,
         {{2021, "45"}, {2023, "9"}, {309, "400"}},
         {{2021, 45}, {2023, 9}, {309, 400000}}},
        {"803", RegDlg::PageDISin, {{2031, "50"}, {2033, "11"}}, {{2031, 50}, {2033, 11}}},
        {"804",
         RegDlg::PageDCos,
         {{2044, "0.9"}, {2041, "60"}, {2043, "4"}},
         {{2044, 0.9}, {2041, 60}, {2043, 4}}},
        {"current transformer", RegDlg::CurrentTransformer, {{401, "600"}}, {{401, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegulatorDialogModel dialog(c.dialog, 2);
        FieldTexts texts = c.typed;
        EXPECT_TRUE(dialog.accept(texts, {}, nullptr));
        for (const auto& [id, value] : c.stored) {
            EXPECT_NEAR(var(2, id), value, 1e-9) << id;
            // Unit 1 must not hold the value, which shows the store went to unit 2 only.
            EXPECT_NE(var(1, id), value) << id;
        }
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(RegulatorDialogsTest, AllRegulatorsStoreIntoEveryUnitInUse) {
    // With two units in use, "all" stops at unit 1. Unit 2 keeps its start steepness of 5.
    Globals().SetVar(kVarTrafoAnz, 2); // the third regulator is not reached
    RegulatorDialogModel page(RegDlg::PageCurrent, kAllUnits);
    FieldTexts texts{{kVarRegISteilheit, "9"}, {kVarRegILimit, "15"}};
    EXPECT_TRUE(page.accept(texts, {}, nullptr));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_DOUBLE_EQ(var(i, kVarRegISteilheit), 9.0);
        EXPECT_DOUBLE_EQ(var(i, kVarRegILimit), 15.0);
    }
    EXPECT_DOUBLE_EQ(var(2, kVarRegISteilheit), 5.0);
}

TEST_F(RegulatorDialogsTest, AllRegulatorsCheckAgainstTheRegulatorOfTheLowBits) {
    vantor(1).SetVar(kVarRegknI, 1);
    // The low bits of the parameter choose whose settings the fields are formatted and checked
    // against. Here that is unit 1 (B), with knI 1, hence three decimals.
    RegulatorDialogModel page(RegDlg::PageDI, kAllUnits | 1);
    EXPECT_EQ(page.initialText(kVarRegIkrDI), "20.000"); // decimals of regulator B
}

TEST_F(RegulatorDialogsTest, SetupSelectionsForOneRegulatorAndMasterNotifies) {
    RegulatorDialogModel dialog(RegDlg::Setup, 1);
    FieldTexts texts = openingTexts(dialog);
    // The three selections are the time behaviour, the current influence and the parallel program,
    // in that order.
    EXPECT_TRUE(dialog.accept(texts, {kTimeLinear, kInfluenceLdc, kProgramMaster}, nullptr));
    EXPECT_DOUBLE_EQ(var(1, kVarRegZeitverhalten), kTimeLinear);
    EXPECT_DOUBLE_EQ(var(1, kVarRegStromPrg), kInfluenceLdc);
    // The other units become slaves only through posted commands, so the queue must be drained
    // before checking them.
    sim.kernel().drainPosted();
    EXPECT_EQ(vantor(1).parallelProgram(), kProgramMaster);
    EXPECT_EQ(vantor(0).parallelProgram(), kProgramSlave);
    EXPECT_EQ(vantor(2).parallelProgram(), kProgramSlave);
}

TEST_F(RegulatorDialogsTest, SetupForAllStoresEverySelection) {
    RegulatorDialogModel dialog(RegDlg::Setup, kAllUnits);
    FieldTexts texts{{kVarRegRegelabw, "1.2"}, {kVarRegSollwert, "102"}, {kVarRegZeitfaktor, "3"}};
    EXPECT_TRUE(dialog.accept(texts, {kTimeDutKonst, kInfluenceActive, kProgramDIsin}, nullptr));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(var(i, kVarRegRegelabw), 1.2);
        EXPECT_DOUBLE_EQ(var(i, kVarRegSollwert), 102);
        EXPECT_DOUBLE_EQ(var(i, kVarRegZeitfaktor), 3);
        EXPECT_DOUBLE_EQ(var(i, kVarRegZeitverhalten), kTimeDutKonst);
        EXPECT_DOUBLE_EQ(var(i, kVarRegStromPrg), kInfluenceActive);
        EXPECT_DOUBLE_EQ(var(i, kVarRegParaPrg), kProgramDIsin);
    }
    EXPECT_TRUE(sink.messages.empty());
}

// With "all" and master chosen, OK warns once with an exclamation owned by the caller. It stores
// unit 0's time behaviour and influence and then stops, though it still returns true. Units 1 and
// 2 keep Lintor and no influence, no unit becomes master and nothing is posted.
TEST_F(RegulatorDialogsTest, MasterForAllWarnsAndStopsAfterTheFirstRegulator) {
    RegulatorDialogModel dialog(RegDlg::Setup, kAllUnits);
    FieldTexts texts = openingTexts(dialog);
    int owner = 0;
    EXPECT_TRUE(dialog.accept(texts, {kTimeLinear, kInfluenceReactive, kProgramMaster}, &owner));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, GetString(5008, 8));
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(sink.messages[0].owner, &owner);
    EXPECT_DOUBLE_EQ(var(0, kVarRegZeitverhalten), kTimeLinear);
    EXPECT_DOUBLE_EQ(var(0, kVarRegStromPrg), kInfluenceReactive);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_EQ(vantor(i).parallelProgram(), kProgramNone);
    }
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_DOUBLE_EQ(var(i, kVarRegZeitverhalten), kTimeLintor);
        EXPECT_DOUBLE_EQ(var(i, kVarRegStromPrg), kInfluenceNone);
    }
    EXPECT_FALSE(sim.kernel().hasPosted());
}

// The selector offers DI for both DI and DI capacitive, since capacitive is a state the parallel
// programs switch into by themselves.
TEST_F(RegulatorDialogsTest, OpeningSelectionsShowCapacitiveDIAsDI) {
    vantor(0).SetVar(kVarRegParaPrg, kProgramDICapacitive);
    vantor(0).SetVar(kVarRegStromPrg, kInfluenceReactive);
    RegulatorDialogModel dialog(RegDlg::Setup, 0);
    EXPECT_EQ(dialog.initialSelection(kVarRegParaPrg), kProgramDI);
    EXPECT_EQ(dialog.initialSelection(kVarRegStromPrg), kInfluenceReactive);
    EXPECT_EQ(dialog.initialSelection(kVarRegZeitverhalten), kTimeLintor);
}

// The cases match deviation · knI · rated secondary / (10 · Ikr). For example, 0.6 · 1000 · 1 /
// (10 · 20) = 3.0, and 1.5 · 200 / 70 ≈ 4.3. Anything above 50 shows "---": Ikr 1.2 gives exactly
// 50.0, and Ikr 1 gives 60. Ikr 0 and non-numbers become 0.00001 A and so show "---". Every
// parallel page must give the same text.
TEST_F(RegulatorDialogsTest, SteepnessDisplay) {
    struct Case {
        const char* name;
        double deviation;
        double knI;
        bool fiveAmperes;
        const char* ikr; // typed into the circulating-current field
        const char* shown;
    };
    const Case cases[] = {
        {"0.6 %, 1000, 1 A, 20 A", 0.6, 1000, false, "20", "3.0"},
        {"Ikr 0 is raised to 0.00001 A", 0.6, 1000, false, "0", "---"},
        {"not a number counts as 0", 0.6, 1000, false, "x", "---"},
        {"exactly 50 still shown", 0.6, 1000, false, "1.2", "50.0"},
        {"above 50", 0.6, 1000, false, "1", "---"},
        {"5 A rated secondary", 0.6, 1000, true, "100", "3.0"},
        {"other deviation and ratio", 1.5, 200, false, "7", "4.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantor(0).SetVar(kVarRegRegelabw, c.deviation);
        vantor(0).SetVar(kVarRegknI, c.knI);
        vantor(0).SetVar(kVarRegIRange, c.fiveAmperes ? 1 : 0);
        for (int page : {RegDlg::PageDI, RegDlg::PageDISinS, RegDlg::PageDISin, RegDlg::PageDCos}) {
            RegulatorDialogModel dialog(page, 0);
            EXPECT_EQ(dialog.steepnessText(c.ikr), c.shown) << page;
        }
    }
}

// At opening, each page uses its own stored Ikr. The current page has no circulating-current
// field, so it returns 0.
TEST_F(RegulatorDialogsTest, SteepnessOnOpeningUsesTheStoredCurrentOfThePage) {
    vantor(0).SetVar(kVarRegIkrDI, 20);
    vantor(0).SetVar(kVarRegIkrDIsin, 0);
    EXPECT_EQ(RegulatorDialogModel(RegDlg::PageDI, 0).steepnessText(), "3.0");
    EXPECT_EQ(RegulatorDialogModel(RegDlg::PageDISin, 0).steepnessText(), "---");
    EXPECT_EQ(RegulatorDialogModel(RegDlg::PageCurrent, 0).circulatingCurrentField(), 0u);
}

// The stored angle is acos(power factor), made negative for capacitive, so 0.8 gives ±0.6435 rad.
// Reopening reads capacitive back from the sign. A factor of 1 therefore reopens as not
// capacitive.
TEST_F(RegulatorDialogsTest, NetworkCurrentAngleFromPowerFactor) {
    struct Case {
        const char* name;
        const char* powerFactor;
        bool capacitive;
        double angle; // rad
    };
    const Case cases[] = {
        {"0.8 capacitive", "0.8", true, -0.6435011087932844},
        {"0.8 inductive", "0.8", false, 0.6435011087932844},
        {"1 capacitive is 0", "1", true, 0.0},
        {"0 inductive", "0", false, 1.5707963267948966},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegulatorDialogModel dialog(RegDlg::PageDCos, kAllUnits);
        FieldTexts texts = openingTexts(dialog);
        texts[kVarRegNetzCos] = c.powerFactor;
        RegulatorChoices choices;
        choices.capacitive = c.capacitive;
        EXPECT_TRUE(dialog.accept(texts, choices, nullptr));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("unit " + std::to_string(i));
            EXPECT_NEAR(var(i, kVarRegIAngle), c.angle, 1e-12);
        }
        EXPECT_EQ(RegulatorDialogModel(RegDlg::PageDCos, 0).initialCapacitive(), c.angle < 0);
    }
}

// The 5 A range is stored for unit 1 only, and unit 0 keeps 1 A.
TEST_F(RegulatorDialogsTest, CurrentTransformerStoresRatioThenRange) {
    RegulatorDialogModel dialog(RegDlg::CurrentTransformer, 1);
    EXPECT_FALSE(dialog.initialFiveAmperes());
    FieldTexts texts{{kVarRegknI, "400"}};
    RegulatorChoices choices;
    choices.fiveAmperes = true;
    EXPECT_TRUE(dialog.accept(texts, choices, nullptr));
    EXPECT_DOUBLE_EQ(var(1, kVarRegknI), 400);
    EXPECT_DOUBLE_EQ(vantor(1).ratedSecondaryCurrent(), 5.0);
    EXPECT_TRUE(RegulatorDialogModel(RegDlg::CurrentTransformer, 1).initialFiveAmperes());
    EXPECT_DOUBLE_EQ(vantor(0).ratedSecondaryCurrent(), 1.0);
}

// The first dialog of a kind takes that kind with its parameter. Any later one of the same kind is
// refused, whatever unit it names, and takes nothing. Other kinds stay free. finish puts kNoDialog
// back, after which the kind can be opened again.
TEST_F(RegulatorDialogsTest, OneDialogOfAKindAtATime) {
    RegulatorDialogModel first(RegDlg::Setup, 0);
    ASSERT_TRUE(first.available());
    EXPECT_EQ(RegulatorDialogKind(RegDlg::Setup).parameter(), 0);
    EXPECT_FALSE(RegulatorDialogModel(RegDlg::Setup, 1).available());
    EXPECT_FALSE(RegulatorDialogModel(RegDlg::Setup, kAllUnits).available());
    EXPECT_TRUE(RegulatorDialogModel(RegDlg::CurrentTransformer, 1).available());
    EXPECT_TRUE(RegulatorDialogModel(RegDlg::PageDI, 0).available());
    EXPECT_EQ(RegulatorDialogKind(RegDlg::Setup).parameter(), 0); // the refused one took nothing
    first.finish();
    EXPECT_EQ(RegulatorDialogKind(RegDlg::Setup).parameter(), kNoDialog);
    EXPECT_TRUE(RegulatorDialogModel(RegDlg::Setup, 1).available());
}

// Shows a message like the box would and, while it is up, lets the dialog's field lose its
// focus and OK be pressed again, as a user clicking around could.
class ReenteringSink final : public MessageSink {
public:
    // The sink registers itself on construction and unregisters on destruction, so it is only
    // active for the lifetime of this object.
    explicit ReenteringSink(RegulatorDialogModel& dialog) : m_dialog(dialog) {
        setMessageSink(this);
    }
    ~ReenteringSink() override { setMessageSink(nullptr); }
    // While the box is "up", the setpoint field is left and OK is pressed again with a deviation
    // of 2. The results are kept for the test to check.
    MessageAnswer show(const Message&) override {
        reformatted = m_dialog.fieldLeft(kVarRegSollwert, "120");
        FieldTexts texts{{kVarRegRegelabw, "2"}};
        nestedOk = m_dialog.accept(texts, {}, nullptr);
        return MessageAnswer::Ok;
    }
    std::string reformatted;
    bool nestedOk = true;

private:
    RegulatorDialogModel& m_dialog;
};

// The outer OK clamps the deviation from 20 to 10, stores it and shows the message. Inside that
// message, leaving a field gives back "120" without reformatting it to "120.0". The nested OK is
// refused, so 10 stays stored rather than 2.
TEST_F(RegulatorDialogsTest, NoReformatOrStoreInsideAnother) {
    RegulatorDialogModel dialog(RegDlg::Setup, 0);
    ReenteringSink reentering(dialog);
    FieldTexts texts = openingTexts(dialog);
    texts[kVarRegRegelabw] = "20";
    EXPECT_FALSE(dialog.accept(texts, {}, nullptr));
    EXPECT_EQ(reentering.reformatted, "120"); // untouched
    EXPECT_FALSE(reentering.nestedOk);
    EXPECT_DOUBLE_EQ(var(0, kVarRegRegelabw), 10.0); // the outer store, not the nested one
}

// Selections without a page map to 0, as do unknown codes such as -1 and 7. selectorIndex gives
// the page's place in its selector, and -1 for the setup dialog.
TEST_F(RegulatorDialogsTest, PagesForSelections) {
    const std::vector<std::pair<int, int>> influence{{kInfluenceNone, 0},
                                                     {kInfluenceApparent, RegDlg::PageCurrent},
                                                     {kInfluenceActive, RegDlg::PageCurrent},
                                                     {kInfluenceReactive, RegDlg::PageCurrent},
                                                     {kInfluenceLdc, RegDlg::PageLdc},
                                                     {-1, 0}};
    for (const auto& [selection, page] : influence) {
        EXPECT_EQ(PageForInfluence(selection), page) << selection;
    }
    const std::vector<std::pair<int, int>> programs{
        {kProgramNone, 0},     {kProgramSlave, 0},
        {kProgramMaster, 0},   {kProgramDI, RegDlg::PageDI},
        {kProgramDIsinS, 802}, {kProgramDIsin, 803},
        {kProgramDcos, 804},   {7, 0}};
    for (const auto& [selection, page] : programs) {
        EXPECT_EQ(PageForProgram(selection), page) << selection;
    }
    EXPECT_EQ(RegulatorDialogModel(RegDlg::PageDCos, 0).selectorIndex(), 3);
    EXPECT_EQ(RegulatorDialogModel(RegDlg::PageLdc, 0).selectorIndex(), 1);
    EXPECT_EQ(RegulatorDialogModel(RegDlg::Setup, 0).selectorIndex(), -1);
}

// A page's result is either another page id or an ending. An id from the same family opens that
// page. A foreign id, or a first page of 0, opens the family's default: 803 for parallel programs,
// 701 for current influence. Results 1 (OK), 2 (Cancel) and 0 (refused) end the loop and are
// returned.
TEST(RegulatorPageLoop, SwitchesUntilOkCancelOrRefused) {
    struct Case {
        const char* name;
        PageFamily family;
        int first;
        std::vector<int> results; // what each opened page ends with, in turn
        std::vector<int> opened;
        int last;
    };
    const Case cases[] = {
        {"801 to 804, Cancel there", PageFamily::ParallelProgram, 801, {804, 2}, {801, 804}, 2},
        {"OK at once", PageFamily::ParallelProgram, 802, {1}, {802}, 1},
        {"foreign id opens the default", PageFamily::ParallelProgram, 801, {701, 1}, {801, 803}, 1},
        {"foreign first page", PageFamily::CurrentInfluence, 0, {704, 701, 1}, {701, 704, 701}, 1},
        {"refused ends the loop", PageFamily::CurrentInfluence, 704, {0}, {704}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> opened;
        std::size_t next = 0;
        const int last = RunPageLoop(c.family, c.first, [&](int page) {
            opened.push_back(page);
            // Once the listed results run out, the page answers 2, so a case that never ends on
            // its own still stops.
            return next < c.results.size() ? c.results[next++] : 2;
        });
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(last, c.last);
    }
}

} // namespace
} // namespace kelvra
