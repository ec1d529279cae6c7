// SPDX-License-Identifier: MIT
#include "kelvra/network/net_panel.h"

#include "kelvra/controls/display.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvra {
namespace {

class NetPanelTest : public ::testing::Test {
protected:
    // Every panel test starts from default globals and a fresh network, with LanguageIndex 1, the
    // setting whose texts the expected messages use.
    void SetUp() override {
        ResetGlobalSettings();
        NetworkInit();
        LanguageIndex = 1;
    }
    // Warnings are recorded here. The limit tests expect it empty, so out-of-range input is
    // clamped without a message.
    test::RecordingSink sink;
};

// On the load template the cases show Iw limited to 0..1000 and Ib to -1000..1000. A leading
// number is read and the text after it ignored, and a number too large for a double is clamped
// like any other out-of-range value.
TEST_F(NetPanelTest, TypedValuesAreLimitedByTheirScales) {
    struct Case {
        const char* name;
        int field;
        const char* text;
        double value1;
        double value2;
    } cases[] = {
        {"Iw above its upper end", NetPanel::Value1, "1500", 1000, 0},
        {"Iw below zero", NetPanel::Value1, "-5", 0, 0},
        {"Ib below its lower end", NetPanel::Value2, "-1200", 0, -1000},
        {"number followed by text", NetPanel::Value1, "12 A", 12, 0},
        {"Iw too large for a double", NetPanel::Value1, "1e999", 1000, 0},
        {"Ib too small for a double", NetPanel::Value2, "-1e999", 0, -1000},
    };
    for (const Case& c : cases) {
        // A fresh panel per case, so values from one case do not limit the next. Model value 1
        // holds Iw and value 2 holds Ib.
        NetPanel panel(NetPanel::kLoadTemplate);
        panel.editField(c.field, c.text);
        EXPECT_EQ(panel.model().value(1), c.value1) << c.name;
        EXPECT_EQ(panel.model().value(2), c.value2) << c.name;
    }
    EXPECT_TRUE(sink.messages.empty());
}

// Moving a scale end pulls the value inside it. An Upper2 of 300 brings Ib from 500 down to 300
// and rewrites its field, and a Lower1 of 100 raises Iw from 50 to 100.
TEST_F(NetPanelTest, ScaleEndsMoveTheValues) {
    NetPanel panel(NetPanel::kLoadTemplate);
    panel.editField(NetPanel::Value2, "500");
    panel.editField(NetPanel::Upper2, "300");
    EXPECT_EQ(panel.model().value(2), 300);
    EXPECT_EQ(panel.fieldText(NetPanel::Value2), "300");

    panel.editField(NetPanel::Value1, "50");
    panel.editField(NetPanel::Lower1, "100");
    EXPECT_EQ(panel.model().value(1), 100);
    // A typed first value is limited by 0 and its upper end only.
    panel.editField(NetPanel::Value1, "20");
    EXPECT_EQ(panel.model().value(1), 20);
    // A lower end above the upper end is limited to it.
    panel.editField(NetPanel::Lower2, "400");
    EXPECT_EQ(panel.model().lower(2), 300);
}

// The scale ends have no limits of their own: a number beyond the range of a double stands for the
// largest one, so that the scale and its scroll position stay finite.
TEST_F(NetPanelTest, OverflowingScaleEndsStayFinite) {
    NetPanel panel(NetPanel::kLoadTemplate);
    // An Ib of -100 lies inside the widened ends and is left as typed.
    panel.editField(NetPanel::Value2, "-100");
    panel.editField(NetPanel::Upper2, "1e999");
    panel.editField(NetPanel::Lower2, "-1e999");
    EXPECT_EQ(panel.model().upper(2), std::numeric_limits<double>::max());
    EXPECT_EQ(panel.model().lower(2), -std::numeric_limits<double>::max());
    EXPECT_EQ(panel.model().value(2), -100);
    panel.editField(NetPanel::Value1, "10");
    // The first scale's lower end is held at 0, the same floor its values have, while its upper
    // end takes the largest double.
    panel.editField(NetPanel::Lower1, "-1e999");
    panel.editField(NetPanel::Upper1, "1e999");
    EXPECT_EQ(panel.model().lower(1), 0);
    EXPECT_EQ(panel.model().upper(1), std::numeric_limits<double>::max());
    EXPECT_EQ(panel.model().value(1), 10);
    // Even across a span near the largest double, the scroll position stays within 0..1000.
    const int position = panel.scrollPosition(NetPanel::Bar1);
    EXPECT_GE(position, 0);
    EXPECT_LE(position, 1000);
    EXPECT_TRUE(sink.messages.empty());
}

// A non-number warns once, with the panel as owner, and replaces the earlier 100 with 0.
TEST_F(NetPanelTest, NonNumbersWarnAndCountAsZero) {
    NetPanel panel(NetPanel::kLoadTemplate);
    panel.editField(NetPanel::Value1, "100");
    panel.editField(NetPanel::Value1, "abc");
    EXPECT_EQ(panel.model().value(1), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "The entered value should be a number");
    EXPECT_EQ(sink.messages[0].owner, &panel);
}

// Position p maps to upper - p/1000 * (upper - lower), so position 0 is the top. ThumbTrack 250 on
// 0..1000 gives 750, and 500 on -1000..1000 gives 0. PageDown moves Iw by 10, from 999.5 to 989.5.
TEST_F(NetPanelTest, ScrollRequests) {
    NetPanel panel(NetPanel::kLoadTemplate);
    panel.editField(NetPanel::Value1, "999.5");
    panel.scroll(NetPanel::Bar1, NetPanel::LineUp);
    EXPECT_EQ(panel.model().value(1), 999.5); // would exceed the upper end: unchanged
    panel.scroll(NetPanel::Bar1, NetPanel::PageDown);
    EXPECT_EQ(panel.model().value(1), 989.5);
    panel.scroll(NetPanel::Bar1, NetPanel::Bottom);
    EXPECT_EQ(panel.model().value(1), 0);
    EXPECT_EQ(panel.scrollPosition(NetPanel::Bar1), 1000);
    panel.scroll(NetPanel::Bar1, NetPanel::ThumbTrack, 250);
    EXPECT_EQ(panel.model().value(1), 750);
    EXPECT_EQ(panel.scrollPosition(NetPanel::Bar1), 250);
    panel.scroll(NetPanel::Bar2, NetPanel::Top);
    EXPECT_EQ(panel.model().value(2), 1000);
    EXPECT_EQ(panel.scrollPosition(NetPanel::Bar2), 0);
    panel.scroll(NetPanel::Bar2, NetPanel::ThumbTrack, 500); // middle of -1000..1000
    EXPECT_EQ(panel.model().value(2), 0);
    const int repaints = panel.repaintCount();
    // A request the panel does not handle causes no repaint.
    panel.scroll(NetPanel::Bar2, NetPanel::Other);
    EXPECT_EQ(panel.repaintCount(), repaints);
}

// Setting the upper end to 0 leaves this scale with no span. The position reads 1000 instead of
// coming from a division by zero.
TEST_F(NetPanelTest, ZeroSpanScaleDoesNotDivideByZero) {
    NetPanel panel(NetPanel::kLineTemplate);
    panel.editField(NetPanel::Upper1, "0");
    EXPECT_EQ(panel.scrollPosition(NetPanel::Bar1), 1000);
}

TEST_F(NetPanelTest, ApplySetsTheLoadAndLineImpedances) {
    NetPanel load(NetPanel::kLoadTemplate);
    double re = 0, im = 0;
    GET_ZV(0, re, im);
    // Iw below 0.1 A is applied as 0.001 A.
    EXPECT_NEAR(re, 20000 / 1.732 / 0.001 * 1.732, 1e-3);
    load.editField(NetPanel::Value1, "100");
    GET_ZV(0, re, im);
    EXPECT_NEAR(re / 1.732, 20000 / 1.732 / 100, 1e-9); // about 115.47 ohm
    EXPECT_NEAR(im, 0, 1e-12);

    // A new nominal voltage takes effect on CMD_REINIT, so re becomes 10000 / 100 = 100.
    Globals().SetVar(kVarNennspannung, 10000);
    load.command(CMD_REINIT);
    GET_ZV(0, re, im);
    EXPECT_NEAR(re / 1.732, 10000 / 1.732 / 100, 1e-9);

    NetPanel line(NetPanel::kLineTemplate);
    // Field texts use a fixed number of decimals per field: the line value shows two, and the load
    // values show whole numbers, with 12.7 rounding to 13.
    line.editField(NetPanel::Value1, "2.5");
    EXPECT_EQ(line.fieldText(NetPanel::Value1), "2.50");
    EXPECT_EQ(load.fieldText(NetPanel::Value2), "0");
    load.editField(NetPanel::Value1, "12.7");
    EXPECT_EQ(load.fieldText(NetPanel::Value1), "13");
}

// Mode 0 shows the real part and the j-part, and mode 2 shows the magnitude alone. Mode 1 shows
// magnitude @ angle in degrees, so -0.5236 rad reads -30.0°. The number of decimals varies with
// the value.
TEST(DisplayText, FollowsTheDecimalsAndSignRules) {
    struct Case {
        int mode;
        Complex value;
        double magnitude, angle;
        const char* expected;
    } cases[] = {
        {0, {100, 1000}, 0, 0, "100.00 j1000.0"},       {0, {100.5, -0.25}, 0, 0, "100.5 -j0.25"},
        {0, {1000.5, 0}, 0, 0, "1000 j0.00"}, // 1000.5 rounds to even
        {1, {0, 0}, 12.346, -0.5236, "12.35 @ -30.0°"}, {2, {0, 0}, 20000, 0, "20000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDisplayValue(c.mode, c.value, c.magnitude, c.angle), c.expected);
    }
}

// A number that rounds to zero at its decimals reads as zero: no "-0.00", no "-j0.00", no
// "-0.0°". The text stops at the shown decimals only; anything that shows a digit keeps its sign.
TEST(DisplayText, NumbersThatRoundToZeroHaveNoMinusSign) {
    const double tinyAngle = -0.0001; // rad, -0.0057°
    struct Case {
        const char* name;
        int mode;
        Complex value;
        double magnitude, angle;
        const char* expected;
    } cases[] = {
        {"both parts just below zero", 0, {-0.001, -0.004}, 0, 0, "0.00 j0.00"},
        {"negative zeros", 0, {-0.0, -0.0}, 0, 0, "0.00 j0.00"},
        {"below the last decimal of 1", 0, {-100.04, -0.0049}, 0, 0, "-100.0 j0.00"},
        {"below the last decimal of 0", 0, {-1000.4, -1000.4}, 0, 0, "-1000 -j1000"},
        {"parts that show a digit", 0, {-0.006, -0.006}, 0, 0, "-0.01 -j0.01"},
        {"a real part that rounds to zero", 0, {-0.004, 2.5}, 0, 0, "0.00 j2.50"},
        {"a polar angle just below zero", 1, {0, 0}, 0.001, tinyAngle, "0.00 @ 0.0°"},
        {"a polar magnitude of negative zero", 1, {0, 0}, -0.0, -0.0, "0.00 @ 0.0°"},
        {"a polar angle that shows a digit", 1, {0, 0}, 5, -0.0018, "5.00 @ -0.1°"},
        {"half a turn", 1, {0, 0}, 5, -kPi, "5.00 @ -180.0°"},
        {"a magnitude of negative zero", 2, {0, 0}, -0.0, 0, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDisplayValue(c.mode, c.value, c.magnitude, c.angle), c.expected) << c.name;
    }
}

// Three equal units at start share no current between them: their displays show zeros, in
// every form, however the solve's rounding noise falls.
TEST(DisplayText, IdleUnitsShowPlainZeros) {
    test::RecordingSink sink;
    Simulation simulation(3);
    simulation.runUntil(2000);
    for (int mode : {clDisplay::Regular, clDisplay::Polar, clDisplay::MagnitudeOnly}) {
        for (int unit = 0; unit < 3; ++unit) {
            clDisplay& display = simulation.mainWindow().unitDisplay(unit)->display();
            display.SetMode(mode);
            const std::string text = display.valueText();
            EXPECT_EQ(text.find("-0.0"), std::string::npos) << unit << ": " << text;
            EXPECT_EQ(text.find("-j0.00"), std::string::npos) << unit << ": " << text;
        }
    }
    // This plain TEST has no fixture, so it resets the global settings itself for the tests that
    // follow.
    ResetGlobalSettings();
}

// Unit display 2 is captioned "I3 [A]:", and display 10's caption follows LanguageIndex. A tick
// repaints only when the solved value changes: none before any solve, one after it, and none for a
// repeated tick.
TEST(DisplayModel, RepaintsOnlyOnChangeAndNamesByLanguage) {
    test::RecordingSink sink;
    NetworkInit();
    DisplayWindowModel unit(2);
    EXPECT_EQ(unit.display().captionText(), "I3 [A]:");
    DisplayWindowModel busbar(10);
    LanguageIndex = 0;
    EXPECT_EQ(busbar.display().captionText(), "Unetz [V]:");
    LanguageIndex = 1;
    EXPECT_EQ(busbar.display().captionText(), "U(net) [V]:");

    unit.timer(1);
    EXPECT_EQ(unit.repaintCount(), 0);
    // A source on unit 2 and a load, followed by a solve, give unit 2's display a new value to
    // show.
    SET_TRAFO_RES(0, 2, 0.5, 5);
    SET_TRAFO_EMK(0, 2, 20000);
    SET_ZV(0, 100, 0);
    NetworkSolve();
    unit.timer(1);
    EXPECT_EQ(unit.repaintCount(), 1);
    unit.timer(1);
    EXPECT_EQ(unit.repaintCount(), 1);

    // A unit text of twenty characters is refused: the unit stays "A" and one "Debug:" message is
    // recorded.
    unit.display().SetUnit("12345678901234567890");
    EXPECT_EQ(unit.display().GetUnit(), "A");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, "Debug:");
}

// A display skips its read while the network's results stay the same; every change of them, a
// solve after new inputs or the network cleared, must show at the next tick.
TEST(DisplayModel, ShowsEveryNewResultAfterSkippedReads) {
    test::RecordingSink sink;
    NetworkInit();
    DisplayWindowModel unit(4);
    DisplayWindowModel load(11);
    SET_TRAFO_RES(0, 4, 0.5, 5);
    SET_TRAFO_EMK(0, 4, 20000);
    // Exact equality: the display must hold the very values the network reports, not a rounded
    // copy.
    const auto expectFresh = [&](const char* step) {
        double re = 0, im = 0;
        GET_IT(0, 4, re, im);
        EXPECT_EQ(unit.display().value().real(), re) << step;
        EXPECT_EQ(unit.display().value().imag(), im) << step;
        GET_UV(0, re, im);
        EXPECT_EQ(load.display().value().real(), re) << step;
        EXPECT_EQ(load.display().value().imag(), im) << step;
    };
    struct Step {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*change)();
        bool repaints;
    } steps[] = {
        {"first solve",
         [] {
             SET_ZV(0, 100, 0);
             NetworkSolve();
         },
         true},
        {"skipped solve", [] { NetworkSolve(); }, false},
        {"new load, not yet solved", [] { SET_ZV(0, 50, 10); }, false},
        {"new load, solved", [] { NetworkSolve(); }, true},
        {"network cleared", [] { NetworkInit(); }, true},
    };
    // Each step records the repaint counts, applies the change, ticks both displays, and checks
    // the shown values. Only steps marked repaints may add a repaint, exactly one to each display.
    // A solve with unchanged inputs, or new inputs not yet solved, must not repaint; NetworkInit
    // must.
    for (const Step& step : steps) {
        const int unitBefore = unit.repaintCount();
        const int loadBefore = load.repaintCount();
        step.change();
        unit.timer(1);
        load.timer(1);
        expectFresh(step.name);
        EXPECT_EQ(unit.repaintCount() - unitBefore, step.repaints ? 1 : 0) << step.name;
        EXPECT_EQ(load.repaintCount() - loadBefore, step.repaints ? 1 : 0) << step.name;
    }
}

// The tick leaves its displays alone while the network's results, the units and the model are
// those of its last round; whatever changes one of them must show at the next tick.
TEST(DisplayModel, TicksShowEveryNewResult) {
    test::RecordingSink sink;
    Simulation s(2);
    s.runUntil(2000);
    MainWindowModel& main = s.mainWindow();
    // Runs the simulation to the instant of the next scheduled tick; dereferencing nextTickAt
    // assumes a tick is scheduled.
    const auto nextTick = [&] { s.runUntil(*s.nextTickAt()); };
    const auto expectFresh = [&](const char* step) {
        // Loops over the current unit count, so after a unit is added or removed only the displays
        // that exist are checked.
        for (int k = 0; k < main.unitCount(); ++k) {
            double re = 0, im = 0;
            GET_IT(0, k, re, im);
            const Complex shown = main.unitDisplay(k)->display().value();
            EXPECT_EQ(shown.real(), re) << step << ", unit " << k;
            EXPECT_EQ(shown.imag(), im) << step << ", unit " << k;
        }
        double re = 0, im = 0;
        GET_UV(0, re, im);
        // Display 11 is the same index the previous test uses for its load display, and here it
        // must match GET_UV.
        EXPECT_EQ(main.networkDisplay(11).display().value().real(), re) << step;
        EXPECT_EQ(main.networkDisplay(11).display().value().imag(), im) << step;
    };
    struct Step {
        const char* name;
        void (*change)(Simulation&);
    } steps[] = {
        {"nothing", [](Simulation&) {}},
        {"a new load", [](Simulation&) { SET_ZV(0, 45.0, 25.0); }},
        {"a tap", [](Simulation& sim) { sim.mainWindow().trafoWindow(1)->trafo().TapUp(); }},
        {"a unit added", [](Simulation& sim) { sim.mainWindow().addUnit(); }},
        {"a unit removed", [](Simulation& sim) { sim.mainWindow().removeUnit(); }},
    };
    for (const Step& step : steps) {
        step.change(s);
        // Runs between the change and the tick, so whatever the change left posted is handled
        // before the tick that must show it.
        s.kernel().drainPosted();
        nextTick();
        expectFresh(step.name);
    }
    // Restores the global settings for later tests, since this TEST has no fixture.
    ResetGlobalSettings();
}

} // namespace
} // namespace kelvra
