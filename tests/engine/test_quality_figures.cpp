// SPDX-License-Identifier: MIT
// The voltage-quality figures against hand calculations: samples of known voltages and
// durations, tap moves at known times.
#include "kelvra/engine/quality_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kelvra {
namespace {

constexpr double kTolerance = 1e-9; // %, the figures are exact ratios of whole milliseconds

struct UnitLevel {
    double voltage = 0.0; // % (V of the 100 V secondary)
    double setpoint = 100.0;
    double band = 1.5; // % of the setpoint
};

PlantSample plantOf(const std::vector<UnitLevel>& units, double busbar = 20000.0,
                    double load = 20000.0, double nominal = 20000.0) {
    PlantSample s;
    s.units = static_cast<int>(units.size());
    s.nominal = nominal;
    s.busbar = busbar;
    s.load = load;
    for (std::size_t k = 0; k < units.size(); ++k) {
        PlantUnitSample& u = s.unit[k];
        u.present = units[k].voltage > 0.0;
        u.voltage = units[k].voltage;
        u.setpoint = units[k].setpoint;
        u.band = units[k].band;
    }
    return s;
}

const QualityRow* rowOf(const std::vector<QualityRow>& rows, const std::string& name) {
    for (const QualityRow& row : rows) {
        if (row.name() == name) {
            return &row;
        }
    }
    return nullptr;
}

// One unit (setpoint 100 %, band 1.5 %) held at each voltage for a duration; the shares are the
// durations inside each limit over the whole, reckoned by hand.
struct ShareCase {
    const char* name;
    std::vector<std::pair<EventKernel::Ms, double>> held; // (ms, voltage %)
    double inBand, within2, within5, within10;
};

TEST(QualityFigures, SharesOfTimeWithinTheLimits) {
    const ShareCase cases[] = {
        {"all inside the band", {{800, 100.0}, {800, 101.0}}, 100.0, 100.0, 100.0, 100.0},
        // 1000 ms in the band, 2000 within 2 %, 3000 within 5 %, 4000 within 10 %, 2000 beyond.
        {"one span in each limit",
         {{1000, 100.5}, {2000, 101.8}, {3000, 104.0}, {4000, 92.0}, {2000, 85.0}},
         100.0 * 1000 / 12000,
         100.0 * 3000 / 12000,
         100.0 * 6000 / 12000,
         100.0 * 10000 / 12000},
        // The regulator's band ends where the deviation is one band; the ±p % limits include
        // their edge.
        {"on the edges",
         {{1000, 101.5}, {1000, 98.0}, {1000, 105.0}, {1000, 90.0}},
         0.0,
         50.0,
         75.0,
         100.0},
        {"just beyond the edges",
         {{1000, 102.000001}, {1000, 94.999999}, {1000, 110.000001}},
         0.0,
         0.0,
         100.0 / 3,
         200.0 / 3},
        {"weighted by time, not by sample", {{100, 100.0}, {9900, 103.0}}, 1.0, 1.0, 100.0, 100.0},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        QualityAccumulator q;
        EventKernel::Ms at = 0;
        for (const auto& [ms, voltage] : c.held) {
            at += ms;
            q.addSample(plantOf({{voltage}}), at);
        }
        const auto rows = q.figures();
        const QualityRow* unit = rowOf(rows, "0");
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->observedMs, at);
        EXPECT_NEAR(unit->inBand, c.inBand, kTolerance);
        EXPECT_NEAR(unit->within2, c.within2, kTolerance);
        EXPECT_NEAR(unit->within5, c.within5, kTolerance);
        EXPECT_NEAR(unit->within10, c.within10, kTolerance);
    }
}

// The busbar and the load are judged in % of the nominal voltage against the mean setpoint and
// band of the units present: units at 100 % (band 1 %) and 104 % (band 3 %) give 102 % ± 2 %.
TEST(QualityFigures, BusbarAndLoadAgainstTheUnitsMeanSetpoint) {
    QualityAccumulator q(1000); // counting starts at 1 s
    // 20400 V = 102 %: on the mean setpoint. 19584 V = 97.92 %: 4.08 below 102, outside the
    // band (2.04) and ±2 % (2.04), inside ±5 % (5.1).
    q.addSample(plantOf({{100.0, 100.0, 1.0}, {104.0, 104.0, 3.0}}, 20400.0, 19584.0), 3000);
    // At another nominal voltage the same percentages are other volts.
    q.addSample(plantOf({{100.0, 100.0, 1.0}, {104.0, 104.0, 3.0}}, 10200.0, 9792.0, 10000.0),
                5000);
    // Unit 1 gone: the reference is unit 0's alone, 100 % ± 1 %, and the busbar at 102 % is
    // outside the band and on the ±2 % edge; the load at 97.92 % is beyond ±2 % too.
    q.addSample(plantOf({{100.0, 100.0, 1.0}, {0.0}}, 20400.0, 19584.0), 9000);
    const auto rows = q.figures();
    const QualityRow* busbar = rowOf(rows, "busbar");
    const QualityRow* load = rowOf(rows, "load");
    const QualityRow* unit1 = rowOf(rows, "1");
    ASSERT_TRUE(busbar && load && unit1);
    EXPECT_EQ(busbar->observedMs, 8000);
    EXPECT_EQ(unit1->observedMs, 4000);
    EXPECT_NEAR(busbar->inBand, 50.0, kTolerance);
    EXPECT_NEAR(busbar->within2, 100.0, kTolerance);
    EXPECT_NEAR(load->inBand, 0.0, kTolerance);
    EXPECT_NEAR(load->within2, 0.0, kTolerance);
    EXPECT_NEAR(load->within5, 100.0, kTolerance);
    EXPECT_EQ(rows.size(), 4u); // units 0 and 1, busbar, load
}

// 10-minute means from the start of counting; the incomplete last interval is left out.
// Interval 1 (0, 600 s]: 100 % for 300 s, 103 % for 300 s: mean 101.5 %. Interval 2
// (600, 1200 s]: 111 %, beyond ±10 % of 100 %; the sample at 1300 s spans the boundary. The rest,
// (1200, 1500 s], would be the lowest mean (50 %) if it counted.
TEST(QualityFigures, TenMinuteMeansLeaveOutTheIncompleteInterval) {
    QualityAccumulator q;
    q.addSample(plantOf({{100.0}}), 300000);
    q.addSample(plantOf({{103.0}}), 600000);
    q.addSample(plantOf({{111.0}}), 900000);
    q.addSample(plantOf({{111.0}}), 1300000);
    q.addSample(plantOf({{50.0}}), 1500000);
    const std::vector<QualityRow> ended = q.figures(); // the pointers below point into it
    const QualityRow* unit = rowOf(ended, "0");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->tenMinuteMeans, 2);
    EXPECT_NEAR(unit->tenMinuteMin, 101.5, kTolerance);
    EXPECT_NEAR(unit->tenMinuteMax, 111.0, kTolerance);
    EXPECT_NEAR(unit->tenMinuteWithin10, 50.0, kTolerance);

    // Counting that ends on a boundary has the interval complete.
    QualityAccumulator exact;
    for (EventKernel::Ms at = 800; at <= 600000; at += 800) {
        exact.addSample(plantOf({{at <= 300000 ? 99.0 : 101.0}}), at);
    }
    const std::vector<QualityRow> wholeRows = exact.figures();
    const QualityRow* whole = rowOf(wholeRows, "0");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->tenMinuteMeans, 1);
    EXPECT_NEAR(whole->tenMinuteMin, 100.0, 1e-9);

    // A unit that came in the middle of an interval has no mean for it; the busbar has.
    QualityAccumulator late;
    late.addSample(plantOf({{100.0}, {0.0}}), 300000);
    late.addSample(plantOf({{100.0}, {100.0}}), 600000);
    const auto rows = late.figures();
    EXPECT_EQ(rowOf(rows, "1")->tenMinuteMeans, 0);
    EXPECT_EQ(rowOf(rows, "busbar")->tenMinuteMeans, 1);
    // The intervals follow the start of counting, not the clock's zero.
    QualityAccumulator shifted(100000);
    shifted.addSample(plantOf({{100.0}}), 650000);
    EXPECT_EQ(rowOf(shifted.figures(), "0")->tenMinuteMeans, 0);
    shifted.addSample(plantOf({{100.0}}), 700000);
    EXPECT_EQ(rowOf(shifted.figures(), "0")->tenMinuteMeans, 1);
}

// Hunting: a tap move against the unit's previous move within 60 s of it; each reversal counts.
struct HuntingCase {
    const char* name;
    std::vector<std::array<EventKernel::Ms, 3>> moves; // at ms, from, to
    long operations;
    long hunting;
};

TEST(QualityFigures, HuntingIsAReversalWithinAMinute) {
    const HuntingCase cases[] = {
        {"raise then lower 60 s later", {{0, 0, 1}, {60000, 1, 0}}, 2, 1},
        {"raise then lower 60.001 s later", {{0, 0, 1}, {60001, 1, 0}}, 2, 0},
        {"lower then raise", {{10000, 0, -1}, {20000, -1, 0}}, 2, 1},
        {"the same way twice", {{0, 0, 1}, {1000, 1, 2}}, 2, 0},
        {"up, down, up: two reversals", {{0, 0, 1}, {30000, 1, 0}, {60000, 0, 1}}, 3, 2},
        {"measured from the last move, not the first",
         {{0, 0, 1}, {50000, 1, 2}, {105000, 2, 1}},
         3,
         1},
        {"a move of several steps counts each step", {{0, 0, 3}, {5000, 3, 1}}, 5, 1},
        {"no move", {{0, 2, 2}}, 0, 0},
    };
    for (const HuntingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QualityAccumulator q;
        for (const auto& [at, from, to] : c.moves) {
            q.noteTap(3, at, static_cast<int>(from), static_cast<int>(to));
        }
        const auto rows = q.figures();
        const QualityRow* unit = rowOf(rows, "3");
        if (c.operations == 0) {
            EXPECT_EQ(unit, nullptr);
            continue;
        }
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->tapOperations, c.operations);
        EXPECT_EQ(unit->hunting, c.hunting);
        EXPECT_EQ(rowOf(rows, "busbar")->hunting, c.hunting);
    }
}

TEST(QualityFigures, BlockedCommandsAndRestart) {
    QualityAccumulator q;
    q.noteBlockedCommand(2);
    q.noteBlockedCommand(2);
    q.noteBlockedCommand(5);
    q.noteBlockedCommand(10); // no such unit
    q.noteTap(5, 0, 0, 1);
    q.addSample(plantOf({{100.0}}), 800);
    auto rows = q.figures();
    EXPECT_EQ(rowOf(rows, "2")->blockedCommands, 2);
    EXPECT_EQ(rowOf(rows, "5")->blockedCommands, 1);
    EXPECT_EQ(rowOf(rows, "busbar")->blockedCommands, 3);
    EXPECT_EQ(rowOf(rows, "load")->tapOperations, 1);

    q.restart(800);
    rows = q.figures();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rowOf(rows, "busbar")->observedMs, 0);
    EXPECT_EQ(rowOf(rows, "busbar")->blockedCommands, 0);
    // The first sample after the restart stands for the time since it.
    q.addSample(plantOf({{100.0}}), 2400);
    EXPECT_EQ(rowOf(q.figures(), "0")->observedMs, 1600);
    // A sample of the same instant again weighs nothing.
    q.addSample(plantOf({{50.0}}), 2400);
    EXPECT_NEAR(rowOf(q.figures(), "0")->within10, 100.0, kTolerance);
}

TEST(QualityFigures, CsvRows) {
    QualityAccumulator q;
    q.addSample(plantOf({{100.0}, {103.0}}, 20000.0, 19000.0), 800);
    q.addSample(plantOf({{101.0}, {103.0}}, 20000.0, 19000.0), 1600);
    q.noteTap(1, 1000, 0, -1);
    EXPECT_EQ(QualityCsv(q.figures()),
              "row,observed_ms,in_band_pct,within_2_pct,within_5_pct,within_10_pct,"
              "means_10min,mean_10min_min,mean_10min_max,means_10min_within_10_pct,"
              "tap_operations,blocked_commands,hunting\n"
              "0,1600,100.000000,100.000000,100.000000,100.000000,0,,,,0,0,0\n"
              "1,1600,0.000000,0.000000,100.000000,100.000000,0,,,,1,0,0\n"
              "busbar,1600,100.000000,100.000000,100.000000,100.000000,0,,,,1,0,0\n"
              "load,1600,0.000000,0.000000,100.000000,100.000000,0,,,,1,0,0\n");
    // Nothing observed: the shares are empty, not zero.
    EXPECT_EQ(QualityCsv(QualityAccumulator().figures()).substr(QualityCsv({}).size()),
              "busbar,0,,,,,0,,,,0,0,0\nload,0,,,,,0,,,,0,0,0\n");
}

} // namespace
} // namespace kelvra
