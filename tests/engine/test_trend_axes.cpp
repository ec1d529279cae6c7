// SPDX-License-Identifier: MIT
// The trend chart's axes: round steps, taps on integers, the setpoint a tick, labels apart.
#include "kelvra/engine/trend_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kelvra {
namespace {

// Whether x is mantissa × 10^n with mantissa 1, 2 or 5.
bool isNice(double x) {
    const double decade = std::pow(10.0, std::floor(std::log10(x) + 1e-9));
    const double mantissa = x / decade;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (std::fabs(mantissa - m) < 1e-6) {
            return true;
        }
    }
    return false;
}

// What every axis owes its reader: ascending ticks inside its ends, one step apart, each
// written exactly with the decimals given, and labels at least the gap apart.
void expectReadable(const AxisTicks& axis, double lengthPx, double gapPx) {
    ASSERT_FALSE(axis.values.empty());
    EXPECT_TRUE(isNice(axis.step)) << axis.step;
    EXPECT_LT(axis.lo, axis.hi);
    EXPECT_GE(axis.step / (axis.hi - axis.lo) * lengthPx, gapPx * (1.0 - 1e-9));
    const double scale = std::pow(10.0, axis.decimals);
    for (std::size_t i = 0; i < axis.values.size(); ++i) {
        const double v = axis.values[i];
        EXPECT_GE(v, axis.lo - 1e-9);
        EXPECT_LE(v, axis.hi + 1e-9);
        EXPECT_NEAR(v * scale, std::round(v * scale), 1e-6) << v;
        if (i > 0) {
            EXPECT_NEAR(v - axis.values[i - 1], axis.step, 1e-9);
        }
    }
}

struct VoltageCase {
    const char* name;
    double lo, hi, setpoint; // %
    double lengthPx, gapPx;
    bool widen;
    double step, first, last; // what the axis must show
    int decimals;
};

const VoltageCase kVoltageCases[] = {
    // The band of 100 % ± 0.6 %: labels at 0.2 % on a tall chart, 0.5 % on a short one.
    {"BandOnTallChart", 98.9, 101.1, 100.0, 300, 20, true, 0.2, 98.8, 101.2, 1},
    {"BandOnShortChart", 98.9, 101.1, 100.0, 150, 20, true, 0.5, 98.5, 101.5, 1},
    // Lesson 3: the busbar goes up to 107 % while the load comes back near 100 %.
    {"LineDropCompensation", 92.4, 107.6, 100.0, 200, 20, true, 2.0, 92.0, 108.0, 0},
    {"LoadStepDip", 94.2, 101.1, 100.0, 250, 20, true, 1.0, 94.0, 102.0, 0},
    // A setpoint that is no multiple of the step is still a tick: steps count from it.
    {"SetpointOffTheGrid", 101.0, 104.0, 102.5, 300, 20, true, 0.5, 101.0, 104.0, 1},
    {"SetpointBelowTheData", 101.0, 103.0, 100.0, 300, 20, true, 0.2, 100.0, 103.0, 1},
    // Ranges the user fixed are kept as they are.
    {"FixedFivePercent", 95.0, 105.0, 100.0, 300, 20, false, 1.0, 95.0, 105.0, 0},
    {"FixedOnePercent", 99.0, 101.0, 100.0, 300, 20, false, 0.2, 99.0, 101.0, 1},
    {"FixedFifteenOnSmallChart", 85.0, 115.0, 100.0, 100, 20, false, 10.0, 90.0, 110.0, 0},
    // A flat line still gets an axis around it.
    {"Flat", 100.0, 100.0, 100.0, 300, 20, true, 0.1, 99.9, 100.1, 1},
    // A chart too small for two labels shows one.
    {"NoRoom", 98.0, 102.0, 100.0, 10, 20, false, 10.0, 100.0, 100.0, 0},
};

class VoltageAxis : public ::testing::TestWithParam<VoltageCase> {};

TEST_P(VoltageAxis, NiceStepsThroughTheSetpoint) {
    const VoltageCase& c = GetParam();
    const AxisTicks axis = VoltageTicks(c.lo, c.hi, c.setpoint, c.lengthPx, c.gapPx, c.widen);
    expectReadable(axis, c.lengthPx, c.gapPx);
    EXPECT_NEAR(axis.step, c.step, 1e-9);
    EXPECT_NEAR(axis.values.front(), c.first, 1e-9);
    EXPECT_NEAR(axis.values.back(), c.last, 1e-9);
    EXPECT_EQ(axis.decimals, c.decimals);
    bool hasSetpoint = false;
    for (double v : axis.values) {
        hasSetpoint = hasSetpoint || std::fabs(v - c.setpoint) < 1e-9;
    }
    EXPECT_TRUE(hasSetpoint);
    // Nothing the data holds falls off the axis.
    if (c.widen) {
        EXPECT_LE(axis.lo, std::min(c.lo, c.setpoint) + 1e-9);
        EXPECT_GE(axis.hi, std::max(c.hi, c.setpoint) - 1e-9);
    } else {
        EXPECT_DOUBLE_EQ(axis.lo, c.lo);
        EXPECT_DOUBLE_EQ(axis.hi, c.hi);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VoltageAxis, ::testing::ValuesIn(kVoltageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TapCase {
    const char* name;
    double lowest, highest; // taps seen (automatic) or the fixed ends
    double lengthPx, gapPx;
    bool widen;
    double step, first, last;
};

const TapCase kTapCases[] = {
    // Taps -1 to 4 had fractional labels "4, 3, 2, 1, -1": now every tap, a tap of room
    // beyond each end.
    {"EveryTap", -1, 4, 150, 20, true, 1, -2, 5},
    // "-1, 2, 4, 7, 9" becomes every second tap.
    {"EverySecondTap", -1, 9, 150, 20, true, 2, -2, 10},
    {"LargeRange", -15, 30, 200, 20, true, 10, -20, 40},
    {"OneTapOnly", 0, 0, 150, 20, true, 1, -1, 1},
    {"HighPositions", 37, 41, 100, 20, true, 2, 36, 42},
    {"FixedFive", -5, 5, 200, 20, false, 1, -5, 5},
    {"FixedTwentyOnSmallChart", -20, 20, 120, 20, false, 10, -20, 20},
};

class TapAxis : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapAxis, IntegerTicks) {
    const TapCase& c = GetParam();
    const AxisTicks axis = TapTicks(c.lowest, c.highest, c.lengthPx, c.gapPx, c.widen);
    expectReadable(axis, c.lengthPx, c.gapPx);
    EXPECT_EQ(axis.decimals, 0);
    EXPECT_EQ(axis.step, c.step);
    EXPECT_EQ(axis.values.front(), c.first);
    EXPECT_EQ(axis.values.back(), c.last);
    for (double v : axis.values) {
        EXPECT_EQ(v, std::round(v));
    }
    // The ends are integer lines too, so that a tap sits on a tick line, never between two.
    EXPECT_EQ(axis.lo, std::round(axis.lo));
    EXPECT_EQ(axis.hi, std::round(axis.hi));
    if (c.widen) {
        EXPECT_LT(axis.lo, c.lowest);
        EXPECT_GT(axis.hi, c.highest);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TapAxis, ::testing::ValuesIn(kTapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentAxis, FromZeroInRoundAmperes) {
    struct Case {
        double highest, lengthPx;
        double step, last;
        int decimals;
    } cases[] = {
        {319.0, 100, 100.0, 400.0, 0}, // primary amperes of a loaded unit
        {0.3, 100, 0.1, 0.3, 1},
        {0.0, 100, 0.2, 1.0, 1}, // nothing flows: still an axis
        {1234.0, 40, 1000.0, 2000.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        const AxisTicks axis = CurrentTicks(c.highest, c.lengthPx, 20);
        expectReadable(axis, c.lengthPx, 20);
        EXPECT_EQ(axis.values.front(), 0.0);
        EXPECT_EQ(axis.lo, 0.0);
        EXPECT_GE(axis.hi, c.highest);
        EXPECT_NEAR(axis.step, c.step, 1e-9);
        EXPECT_NEAR(axis.values.back(), c.last, 1e-9);
        EXPECT_EQ(axis.decimals, c.decimals);
    }
}

TEST(NiceStep, RoundsUpToOneTwoFive) {
    struct Case {
        double rough, smallest, step;
    } cases[] = {
        {0.147, 0.1, 0.2}, {0.1, 0.1, 0.1}, {0.3, 0.1, 0.5}, {0.01, 0.1, 0.1},
        {1.6, 1, 2},       {4.7, 1, 5},     {7.5, 1, 10},    {0.4, 1, 1},
        {-3, 1, 1},        {NAN, 0.1, 0.1}, {21, 0.001, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rough);
        EXPECT_NEAR(NiceStep(c.rough, c.smallest), c.step, 1e-12);
    }
}

} // namespace
} // namespace kelvra
