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
        EXPECT_DOUBLE_EQ(trafo.sourceVoltage(), 20000 * c.expectedPercentage / 100) << c.taps;
    }
}

TEST_F(TrafoTest, RequestsFromTheChannelMoveTheTapOncePerTick) {
    clTrafo trafo(2);
    DEC_REQ(2);
    INC_REQ(2);
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 0);
    EXPECT_NEAR(trafo.voltagePercentage(), 100.0, 1e-12);
    EXPECT_FALSE(trafo.HasChanged());

    INC_REQ(2);
    INC_REQ(2);
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 1);
    EXPECT_TRUE(trafo.HasChanged());
    trafo.TickStep();
    EXPECT_EQ(trafo.tapPosition(), 1);
    EXPECT_FALSE(trafo.HasChanged());
}

TEST_F(TrafoTest, ExportPublishesScaledMeasurementsAndTapPosition) {
    clTrafo trafo(1);
    trafo.SetVar(kVarStufensprung, 1.5);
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
    EXPECT_NEAR(u, Magnitude({ure, uim}) / 200, 1e-9);
    EXPECT_NEAR(i, Magnitude({ire, iim}) / 1000, 1e-12);
}

// The export keeps the scaled phasors of its last read of the network; whatever happens between
// two exports, the second must publish exactly what a fresh read of the network gives.
TEST_F(TrafoTest, ExportAfterAChangeMatchesAFreshRead) {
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
             SET_CURRENT_PRIMARY(3, current, phase + 0.25);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

        const double divisor = trafo.voltageDivisor();
        double ure = 0, uim = 0, ire = 0, iim = 0;
        GET_UT(0, 3, ure, uim);
        GET_IT(0, 3, ire, iim);
        double u = -1, i = -1, phi = -1, position = -1;
        GET_VOLTAGE(3, u);
        GET_CURRENT(3, i, phi);
        GET_TAP_POS(3, position);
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
    Globals().SetVar(kVarNennspannung, 10000);
    INC_REQ(0);
    trafo.Reinit();
    EXPECT_DOUBLE_EQ(trafo.sourceVoltage(), 10300);
    EXPECT_EQ(trafo.voltageDivisor(), 100);
    EXPECT_EQ(IS_INC(0), 0);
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
        EXPECT_GT(Magnitude({re, im}), 1.0);
    }
    NetworkSolve();
    double re = 0, im = 0;
    GET_IT(0, 4, re, im);
    EXPECT_LT(Magnitude({re, im}), 1e-3);
}

TEST_F(TrafoTest, CheckClampsRatedPowerWithItsName) {
    clTrafo trafo(0);
    double value = 500;
    EXPECT_EQ(trafo.VarCheck(kVarTrafoNennleistung, value, 1), 2);
    EXPECT_EQ(value, 1000);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Value for \"nominal power\" is too small");
}

TEST_F(TrafoTest, UnknownIdsUseTheTrafoCaptions) {
    clTrafo trafo(0);
    double value = 3;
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
        EXPECT_EQ(trafo.section(), "Trafo :");
        trafo.SetVar(kVarStufensprung, 1.25);
        trafo.SetVar(kVarXi, 6.5);
        EXPECT_EQ(trafo.WriteAll(nullptr, path), 0);
    }
    EXPECT_EQ(test::readBytes(path),
              "[Trafo :]\r\nStufensprung=1.25\r\nNennleistung=1000000\r\nRi=0.50\r\nXi=6.50\r\n");
    clTrafo other(9);
    EXPECT_EQ(other.ReadAll(nullptr, path), 0);
    double xi = 0;
    other.GetVar(kVarXi, xi);
    EXPECT_EQ(xi, 6.5);
}

TEST_F(TrafoTest, WindowRepaintsOnlyWhenTheTapMoved) {
    TrafoWindowModel window(0);
    const int before = window.repaintCount();
    INC_REQ(0);
    window.timer(1);
    window.command(CMD_REFRESH);
    EXPECT_EQ(window.repaintCount(), before + 1);
    window.timer(1);
    window.command(CMD_REFRESH);
    EXPECT_EQ(window.repaintCount(), before + 1);
    window.dialogClosed();
    EXPECT_EQ(window.repaintCount(), before + 2);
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
        EXPECT_EQ(FormatTapText(c.tap, 100 + c.tap * c.step), c.expected);
    }
}

} // namespace
} // namespace kelvra
