// SPDX-License-Identifier: MIT
#include "kelvra/trafo/trafo_window.h"

#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Each test starts from the default globals, an empty network and a cleared channel, with
// LanguageIndex 1, the language of the expected message texts. The sink, a member, is installed
// before SetUp and records every box of the test.
class TrafoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalSettings();
        NetworkInit();
        ChannelInit();
        LanguageIndex = 1;
    }
    void TearDown() override { ResetGlobalSettings(); }
    test::RecordingSink sink;
};

// With the default step of 1 %, 3 taps give 103 %. A new step of 2 % gives 1.5 taps, kept as tap 1
// (102 %), and -3 gives -1 (98 %): the tap keeps the whole number of new steps toward zero. 5 taps
// at 0.5 % make 10 taps, still 105 %.
TEST_F(TrafoTest, ChangingTheTapStepReDerivesTheTap) {
    struct Case {
        int taps;
        double newStep;
        int expectedTap;
        double expectedPercentage;
    } cases[] = {
        {3, 2.0, 1, 102.0},
        {-3, 2.0, -1, 98.0},
        {5, 0.5, 10, 105.0},
    };
    for (const Case& c : cases) {
        clTrafo trafo(0);
        for (int i = 0; i < std::abs(c.taps); ++i) {
            c.taps > 0 ? trafo.TapUp() : trafo.TapDown();
        }
        trafo.SetVar(kVarStufensprung, c.newStep);
        EXPECT_EQ(trafo.tapPosition(), c.expectedTap) << c.taps;
        EXPECT_DOUBLE_EQ(trafo.voltagePercentage(), c.expectedPercentage) << c.taps;
        // The source voltage is the default nominal voltage of 20000 scaled by the percentage,
        // here 20000 × 102 / 100 = 20400.
        EXPECT_DOUBLE_EQ(trafo.sourceVoltage(), 20000 * c.expectedPercentage / 100) << c.taps;
    }
}

TEST_F(TrafoTest, RequestsFromTheChannelMoveTheTapOncePerTick) {
    clTrafo trafo(2);
    // A decrement and an increment pending on one slot cancel in one tick, so the tap stays at 0
    // and HasChanged is false.
    DEC_REQ(2);
    INC_REQ(2);
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 0);
    EXPECT_NEAR(trafo.voltagePercentage(), 100.0, 1e-12);
    EXPECT_FALSE(trafo.HasChanged());

    INC_REQ(2);
    INC_REQ(2);
    // Two pending increments move the tap by one step only.
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 1);
    EXPECT_TRUE(trafo.HasChanged());
    // The requests were consumed by the previous tick, so this tick moves nothing and HasChanged
    // falls back to false.
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 1);
    EXPECT_FALSE(trafo.HasChanged());
}

TEST_F(TrafoTest, ExportPublishesScaledMeasurementsAndTapPosition) {
    clTrafo trafo(1);
    trafo.SetVar(kVarStufensprung, 1.5);
    // At a step of 1.5 %, two taps down publish 100 − 3 = 97 as the tap position.
    trafo.TapDown();
    trafo.TapDown();
    trafo.ExportMeasurements();
    double position = 0;
    GET_TAP_POS(1, position);
    EXPECT_DOUBLE_EQ(position, 97.0);

    SET_ZV(0, 115.47, 0);
    NetworkSolve();
    trafo.ExportMeasurements();
    double u = 0, i = 0, phi = 0;
    GET_VOLTAGE(1, u);
    GET_CURRENT(1, i, phi);
    double ure = 0, uim = 0, ire = 0, iim = 0;
    GET_UT(0, 1, ure, uim);
    GET_IT(0, 1, ire, iim);
    // The published voltage is the network's terminal magnitude over 200 (the default nominal
    // voltage over 100), and the current is its magnitude over 1000.
    EXPECT_NEAR(u, Magnitude({ure, uim}) / 200, 1e-9);
    EXPECT_NEAR(i, Magnitude({ire, iim}) / 1000, 1e-12);
}

// The export keeps the scaled phasors of its last read of the network; whatever happens between
// two exports, the second must publish exactly what a fresh read of the network gives.
TEST_F(TrafoTest, ExportAfterAChangeMatchesAFreshRead) {
    // Each case runs something between two exports of the same unit; the second export must match
    // a fresh read however the network, channel or globals changed.
    struct Case {
        const char* name;
        void (*between)(clTrafo&);
    } cases[] = {
        {"nothing", [](clTrafo&) {}},
        {"a skipped solve", [](clTrafo&) { NetworkSolve(); }},
        {"a new load, solved",
         [](clTrafo&) {
             SET_ZV(0, 60.0, 20.0);
             NetworkSolve();
         }},
        {"a tap, not yet solved", [](clTrafo& trafo) { trafo.TapDown(); }},
        {"a tap, solved",
         [](clTrafo& trafo) {
             trafo.TapUp();
             NetworkSolve();
         }},
        {"the network cleared", [](clTrafo&) { NetworkInit(); }},
        {"a new nominal voltage",
         [](clTrafo& trafo) {
             Globals().SetVar(kVarNennspannung, 10000);
             trafo.Reinit();
             NetworkSolve();
         }},
        {"the channel cleared", [](clTrafo&) { ChannelInit(); }},
        {"the angle rewritten by a regulator",
         [](clTrafo&) {
             double current = 0, phase = 0;
             GET_CURRENT(3, current, phase);
             // Overwrites the published angle on the channel; the next export must replace it with
             // the angle read from the network.
             SET_CURRENT_PRIMARY(3, current, phase + 0.25);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from scratch, so a changed nominal voltage or a cleared network does
        // not carry into the next case.
        ResetGlobalSettings();
        NetworkInit();
        ChannelInit();
        clTrafo trafo(3);
        clTrafo other(5);
        SET_ZV(0, 115.47, 0);
        NetworkSolve();
        trafo.ExportMeasurements();
        c.between(trafo);
        trafo.ExportMeasurements();

        // Read after the case, because "a new nominal voltage" changes the divisor.
        const double divisor = trafo.voltageDivisor();
        double ure = 0, uim = 0, ire = 0, iim = 0;
        GET_UT(0, 3, ure, uim);
        GET_IT(0, 3, ire, iim);
        double u = -1, i = -1, phi = -1, position = -1;
        GET_VOLTAGE(3, u);
        GET_CURRENT(3, i, phi);
        GET_TAP_POS(3, position);
        // Exact equality: the export must compute the same doubles as this fresh read, with the
        // angle taken as current angle minus voltage angle.
        EXPECT_EQ(u, Magnitude({ure / divisor, uim / divisor}));
        EXPECT_EQ(i, Magnitude({ire / 1000, iim / 1000}));
        EXPECT_EQ(phi, Angle(ire / 1000, iim / 1000) - Angle(ure / divisor, uim / divisor));
        EXPECT_EQ(position, trafo.voltagePercentage());
    }
}

TEST_F(TrafoTest, ReinitFollowsTheNominalVoltageAndDropsRequests) {
    clTrafo trafo(0);
    for (int k = 0; k < 3; ++k) {
        trafo.TapUp();
    }
    // Three taps up at 1 % with a new nominal of 10000 give 10300 V after Reinit and a divisor of
    // 100.
    Globals().SetVar(kVarNennspannung, 10000);
    INC_REQ(0);
    trafo.Reinit();
    EXPECT_DOUBLE_EQ(trafo.sourceVoltage(), 10300);
    EXPECT_EQ(trafo.voltageDivisor(), 100);
    // Reinit drops the increment requested before it.
    EXPECT_EQ(IS_INC(0), 0);
    // Reset returns the tap to 0 while keeping the nominal voltage taken by Reinit.
    trafo.Reset();
    EXPECT_EQ(trafo.tapPosition(), 0);
    EXPECT_DOUBLE_EQ(trafo.voltagePercentage(), 100);
    EXPECT_DOUBLE_EQ(trafo.sourceVoltage(), 10000);
}

TEST_F(TrafoTest, DestructionOpensTheSlot) {
    {
        clTrafo trafo(4);
        double re = 0, im = 0;
        SET_ZV(0, 100, 0);
        NetworkSolve();
        GET_IT(0, 4, re, im);
        // A live unit on slot 4 carries current once the network is solved.
        EXPECT_GT(Magnitude({re, im}), 1.0);
    }
    NetworkSolve();
    double re = 0, im = 0;
    GET_IT(0, 4, re, im);
    // After destruction and a new solve the slot carries next to no current.
    EXPECT_LT(Magnitude({re, im}), 1e-3);
}

TEST_F(TrafoTest, CheckClampsRatedPowerWithItsName) {
    clTrafo trafo(0);
    double value = 500;
    // Result 2 means too small: 500 is clamped up to 1000, and the box names the value in the
    // language of LanguageIndex.
    EXPECT_EQ(trafo.VarCheck(kVarTrafoNennleistung, value, 1), 2);
    EXPECT_EQ(value, 1000);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Value for \"nominal power\" is too small");
}

TEST_F(TrafoTest, UnknownIdsUseTheTrafoCaptions) {
    clTrafo trafo(0);
    double value = 3;
    // Each of the five calls with the unknown id 99 shows one box; the expectations below compare
    // the boxes by index, so they follow this order of calls.
    trafo.VarCheck(99, value, 1);
    trafo.GetVarName(99);
    trafo.SetVar(99, 1);
    trafo.GetVar(99, value);
    trafo.SetDefault(99);
    const std::pair<const char*, const char*> expected[] = {
        {"clTrafo::VarCheck:", "ValID not defined"},
        {"clTrafo::GetVarName:", "VarID not defined"},
        {"clTrafo::SetVar:", "NameID not defined"},
        {"clTrafo::GetVar:", "NameID not defined"},
        {"clTrafo::SetDefault:", "ValID not defined"},
    };
    ASSERT_EQ(sink.messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sink.messages[i].caption, expected[i].first);
        EXPECT_EQ(sink.messages[i].text, expected[i].second);
    }
    EXPECT_EQ(value, 0.0);
}

TEST_F(TrafoTest, FileRoundTripUsesTheUnitSection) {
    test::TempDir dir;
    const std::string path = dir.file("t.cfg");
    {
        clTrafo trafo(9);
        // Slot 0 writes the section "Trafo 1" (see the end-position tests); slot 9 writes "Trafo
        // :".
        EXPECT_EQ(trafo.section(), "Trafo :");
        trafo.SetVar(kVarStufensprung, 1.25);
        trafo.SetVar(kVarXi, 6.5);
        EXPECT_EQ(trafo.WriteAll(nullptr, path), 0);
    }
    EXPECT_EQ(test::readBytes(path),
              "[Trafo :]\r\nStufensprung=1.25\r\nNennleistung=1000000\r\nRi=0.50\r\nXi=6.50\r\n");
    // A second unit on the same slot reads back the section the first one wrote.
    clTrafo other(9);
    EXPECT_EQ(other.ReadAll(nullptr, path), 0);
    double xi = 0;
    other.GetVar(kVarXi, xi);
    EXPECT_EQ(xi, 6.5);
}

// --- End positions ---------------------------------------------------------------------------

// Moves the tap as a file places it (no command).
void placeTap(clTrafo& trafo, int tap) {
    // TapUp and TapDown bypass the channel, so no limit stops this; the tests set limits
    // afterwards and may leave the start outside them.
    while (trafo.tapPosition() < tap) {
        trafo.TapUp();
    }
    while (trafo.tapPosition() > tap) {
        trafo.TapDown();
    }
}

TEST_F(TrafoTest, RequestsBeyondAnEndPositionAreNotCarriedOut) {
    // A limit equal to the sentinel means none, so a tap can pass it: at kNone a raise reaches
    // kNone + 1.
    constexpr int kNone = kTapUnlimited;
    const struct Case {
        const char* name;
        int lowest, highest, start;
        bool raise;
        int expectedTap;
    } cases[] = {
        {"raise inside", -2, 2, 1, true, 2},
        {"raise at the highest tap", -2, 2, 2, true, 2},
        {"lower inside", -2, 2, -1, false, -2},
        {"lower at the lowest tap", -2, 2, -2, false, -2},
        {"lower at the highest tap", -2, 2, 2, false, 1},
        {"raise at the lowest tap", -2, 2, -2, true, -1},
        {"one tap only: raise", 3, 3, 3, true, 3},
        {"one tap only: lower", 3, 3, 3, false, 3},
        {"unlimited", -kNone, kNone, 6495, true, 6496},
        {"unlimited downwards", -kNone, kNone, -3236, false, -3237},
        // A tap may run away further than any limit can be set: none is no limit at all.
        {"unlimited at the sentinel", -kNone, kNone, kNone, true, kNone + 1},
        {"unlimited at the sentinel downwards", -kNone, kNone, -kNone, false, -kNone - 1},
        {"highest only, lower far below", -kNone, 0, -40, false, -41},
        {"beyond the highest: raise", -2, 2, 5, true, 5},
        {"beyond the highest: lower", -2, 2, 5, false, 4},
        {"beyond the lowest: lower", -2, 2, -5, false, -5},
        {"beyond the lowest: raise", -2, 2, -5, true, -4},
    };
    for (const Case& c : cases) {
        // A fresh channel per case clears the requests and end-position flags left by the previous
        // case on slot 1.
        ChannelInit();
        clTrafo trafo(1);
        placeTap(trafo, c.start);
        ASSERT_EQ(trafo.SetTapLimits(c.lowest, c.highest), 0) << c.name;
        // One request and one tick: a request that would leave the range is dropped, while one
        // that leads back toward it is carried out even from outside (5 lowered to 4, -5 raised to
        // -4).
        c.raise ? INC_REQ(1) : DEC_REQ(1);
        trafo.TickStep();
        EXPECT_EQ(trafo.tapPosition(), c.expectedTap) << c.name;
        // At the default step of 1 % the percentage is 100 plus the tap.
        EXPECT_NEAR(trafo.voltagePercentage(), 100.0 + c.expectedTap, 1e-9) << c.name;
        // The channel tells the regulator what the next command would meet.
        const std::int32_t ends = GET_END_POSITION(1);
        // The high flag is set only while a highest tap exists and the tap is at or above it, so
        // it stays set at 5 beyond a highest of 2; the low flag mirrors this.
        EXPECT_EQ((ends & kEndPositionHigh) != 0, c.highest != kNone && c.expectedTap >= c.highest)
            << c.name;
        EXPECT_EQ((ends & kEndPositionLow) != 0, c.lowest != -kNone && c.expectedTap <= c.lowest)
            << c.name;
    }
}

TEST_F(TrafoTest, LimitsSetLaterLeaveThePresentTapWhereItIs) {
    clTrafo trafo(0);
    placeTap(trafo, 5);
    EXPECT_EQ(GET_END_POSITION(0), 0);
    // Setting a highest tap below the present tap is accepted and leaves the tap at 5, with the
    // high flag raised at once.
    EXPECT_EQ(trafo.SetVar(kVarStufeMax, 3), 0);
    EXPECT_EQ(trafo.tapPosition(), 5);
    EXPECT_EQ(GET_END_POSITION(0), kEndPositionHigh);
    INC_REQ(0);
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 5);
    DEC_REQ(0);
    trafo.TickStep();
    // A raise beyond the highest tap was refused; a lower toward the range is carried out.
    EXPECT_EQ(trafo.tapPosition(), 4);
    // Back to unlimited: the end position is gone at once.
    EXPECT_EQ(trafo.SetVar(kVarStufeMax, kTapUnlimited), 0);
    EXPECT_FALSE(trafo.hasHighestTap());
    EXPECT_EQ(GET_END_POSITION(0), 0);
    // A new tap step re-derives the tap; the end position follows it.
    trafo.SetVar(kVarStufeMin, 8);
    // A lowest tap of 8 lies above the present tap of 4, so the low flag is set without a box.
    EXPECT_EQ(GET_END_POSITION(0), kEndPositionLow);
    trafo.SetVar(kVarStufensprung, 0.25);
    // Tap 4 at 1 % is 104 %, which at 0.25 % steps is tap 16; 16 is above the lowest tap of 8, so
    // the low flag clears.
    EXPECT_EQ(trafo.tapPosition(), 16);
    EXPECT_EQ(GET_END_POSITION(0), 0);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(TrafoTest, ALowestTapAboveTheHighestIsRefused) {
    const struct Case {
        const char* name;
        std::uint32_t id;
        double value;
        int result, lowest, highest;
        const char* message;
    } cases[] = {
        {"lowest above the highest", kVarStufeMin, 6, 2, -3, 4,
         "The lowest tap (6) lies above the highest tap (4)."},
        {"highest below the lowest", kVarStufeMax, -4, 2, -3, 4,
         "The lowest tap (-3) lies above the highest tap (-4)."},
        {"lowest equal to the highest", kVarStufeMin, 4, 0, 4, 4, nullptr},
        {"highest equal to the lowest", kVarStufeMax, -3, 0, -3, -3, nullptr},
        {"a fraction counts whole taps", kVarStufeMax, 2.9, 0, -3, 2, nullptr},
        {"the sentinel is none", kVarStufeMin, -kTapUnlimited, 0, -kTapUnlimited, 4, nullptr},
    };
    for (const Case& c : cases) {
        sink.clear();
        clTrafo trafo(0);
        ASSERT_EQ(trafo.SetTapLimits(-3, 4), 0);
        // A reversed pair returns 2, shows one box and keeps both earlier limits; equal limits
        // pass, 2.9 keeps two whole taps, and the sentinel removes the lowest tap.
        EXPECT_EQ(trafo.SetVar(c.id, c.value), c.result) << c.name;
        EXPECT_EQ(trafo.lowestTap(), c.lowest) << c.name;
        EXPECT_EQ(trafo.highestTap(), c.highest) << c.name;
        if (c.message == nullptr) {
            EXPECT_TRUE(sink.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(sink.messages.size(), 1u) << c.name;
            EXPECT_EQ(sink.messages[0].text, c.message) << c.name;
        }
    }
    clTrafo trafo(0);
    // On a fresh unit a reversed pair returns 2 and leaves both limits unset.
    EXPECT_EQ(trafo.SetTapLimits(2, 1), 2);
    EXPECT_FALSE(trafo.hasLowestTap());
    EXPECT_FALSE(trafo.hasHighestTap());
}

TEST_F(TrafoTest, CheckClampsTheEndPositionsWithTheirOwnNames) {
    clTrafo trafo(0);
    double value = -20000;
    // Below the range the value is clamped to -kTapUnlimited with result 2; above it, to
    // kTapUnlimited with 3; 9999 lies inside and returns 0 without a box.
    EXPECT_EQ(trafo.VarCheck(kVarStufeMin, value, 1), 2);
    EXPECT_EQ(value, -kTapUnlimited);
    value = 20000;
    EXPECT_EQ(trafo.VarCheck(kVarStufeMax, value, 1), 3);
    EXPECT_EQ(value, kTapUnlimited);
    value = 9999;
    EXPECT_EQ(trafo.VarCheck(kVarStufeMin, value, 1), 0);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, "Value for \"Lowest tap\" is too small");
    EXPECT_EQ(sink.messages[1].text, "Value for \"Highest tap\" is too large");
}

TEST_F(TrafoTest, EndPositionsAreWrittenOnlyWhileTheyLimit) {
    test::TempDir dir;
    const std::string path = dir.file("t.cfg");
    const std::string plain =
        "[Trafo 1]\r\nStufensprung=1.00\r\nNennleistung=1000000\r\nRi=0.50\r\nXi=5.00\r\n";
    clTrafo trafo(0);
    ASSERT_EQ(trafo.WriteAll(nullptr, path), 0);
    EXPECT_EQ(test::readBytes(path), plain);

    // Setting either limit appends StufeMin and StufeMax after the plain keys.
    trafo.SetTapLimits(-8, 12);
    ASSERT_EQ(trafo.WriteAll(nullptr, path), 0);
    EXPECT_EQ(test::readBytes(path), plain + "StufeMin=-8\r\nStufeMax=12\r\n");
    clTrafo other(0);
    ASSERT_EQ(other.ReadAll(nullptr, path), 0);
    EXPECT_EQ(other.lowestTap(), -8);
    EXPECT_EQ(other.highestTap(), 12);

    // Saved over the same file without the highest tap: its key stays, empty, and means none.
    trafo.SetTapLimits(-8, kTapUnlimited);
    ASSERT_EQ(trafo.WriteAll(nullptr, path), 0);
    EXPECT_EQ(test::readBytes(path), plain + "StufeMin=-8\r\nStufeMax=\r\n");
    // Reading the empty key clears the highest tap of 12 that the earlier read gave this unit.
    ASSERT_EQ(other.ReadAll(nullptr, path), 0);
    EXPECT_EQ(other.lowestTap(), -8);
    EXPECT_FALSE(other.hasHighestTap());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(TrafoTest, ReadingTheEndPositions) {
    const std::string head =
        "[Trafo 1]\r\nStufensprung=1.00\r\nNennleistung=1000000\r\nRi=0.50\r\nXi=5.00\r\n";
    const struct Case {
        const char* name;
        const char* keys;
        int lowest, highest;
        const char* message;
    } cases[] = {
        {"absent: none", "", -kTapUnlimited, kTapUnlimited, nullptr},
        {"empty: none", "StufeMin=\r\nStufeMax=\r\n", -kTapUnlimited, kTapUnlimited, nullptr},
        {"both", "StufeMin=-16\r\nStufeMax=16\r\n", -16, 16, nullptr},
        {"highest only", "StufeMax=0\r\n", -kTapUnlimited, 0, nullptr},
        {"whole taps", "StufeMin=-2.7\r\n", -2, kTapUnlimited, nullptr},
        {"beyond the range: clamped to none", "StufeMin=-99999\r\nStufeMax=99999\r\n",
         -kTapUnlimited, kTapUnlimited, nullptr},
        {"not a number", "StufeMin=low\r\nStufeMax=4\r\n", -kTapUnlimited, 4,
         "Error in CFG-file (StufeMin=low)\ndefault values are used"},
        {"reversed: neither", "StufeMin=5\r\nStufeMax=3\r\n", -kTapUnlimited, kTapUnlimited,
         "The lowest tap (5) lies above the highest tap (3)."},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        sink.clear();
        const std::string path = dir.file("r.cfg");
        test::writeBytes(path, head + c.keys);
        clTrafo trafo(0);
        trafo.SetTapLimits(1, 2); // what an earlier file left: a file without keys clears it
        EXPECT_EQ(trafo.ReadAll(nullptr, path), 0) << c.name;
        EXPECT_EQ(trafo.lowestTap(), c.lowest) << c.name;
        EXPECT_EQ(trafo.highestTap(), c.highest) << c.name;
        if (c.message == nullptr) {
            EXPECT_TRUE(sink.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(sink.messages.size(), 1u) << c.name;
            EXPECT_EQ(sink.messages[0].text, c.message) << c.name;
        }
    }
}

TEST_F(TrafoTest, WindowRepaintsOnlyWhenTheTapMoved) {
    TrafoWindowModel window(0);
    const int before = window.repaintCount();
    INC_REQ(0);
    // The tick carries out the pending increment; the refresh after it repaints once.
    window.timer(1);
    window.command(CMD_REFRESH);
    EXPECT_EQ(window.repaintCount(), before + 1);
    window.timer(1);
    window.command(CMD_REFRESH);
    // A tick without a tap move makes the refresh skip the repaint.
    EXPECT_EQ(window.repaintCount(), before + 1);
    // Closing the dialog repaints whether or not the tap moved.
    window.dialogClosed();
    EXPECT_EQ(window.repaintCount(), before + 2);
    // The window registers its unit in the table under its slot.
    EXPECT_EQ(TrafoTable()[0], &window.trafo());
}

TEST_F(TrafoTest, TapTextFollowsTheLanguage) {
    struct Case {
        int language;
        int tap;
        double step;
        const char* expected;
    } cases[] = {
        {0, 0, 1.0, "Stufe:  0\n(=100.0%)"},
        {1, 5, 0.5, "Tap Pos.:  5\n(=102.5%)"},
        {2, -12, 1.25, "Pos. Conm.: -12\n(=85.0%)"},
    };
    for (const Case& c : cases) {
        LanguageIndex = c.language;
        // The label follows LanguageIndex, the tap is padded to two characters after a space, and
        // the percentage has one decimal: 100 − 12 × 1.25 = 85.0.
        EXPECT_EQ(FormatTapText(c.tap, 100 + c.tap * c.step), c.expected);
    }
}

} // namespace
} // namespace kelvra
