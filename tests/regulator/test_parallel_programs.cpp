// SPDX-License-Identifier: MIT
#include "kelvra/regulator/parallel_programs.h"

#include "tests/regulator/regulator_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// This tolerance is also used for the summed currents in amperes, not only for band values.
constexpr double kBandTolerance = 1e-9; // bands

// Ikr 20 A (coefficient 100 / 20) and the given limit for the method of the program; the other
// methods' pairs are far off, so that using the wrong pair shows.
ParallelSettings settingsFor(int program, double limit = 20.0) {
    ParallelSettings s;
    s.program = program;
    s.coefficient = {1000.0, 1000.0, 1000.0, 1000.0};
    s.limit = {0.001, 0.001, 0.001, 0.001};
    std::size_t slot = 0;
    // Programs other than the three named ones fall through to the DI pair. These include DI
    // capacitive, none, master, slave and unknown codes.
    switch (program) {
    case kProgramDIsinS:
        slot = static_cast<std::size_t>(CirculatingMethod::DIsinS);
        break;
    case kProgramDIsin:
        slot = static_cast<std::size_t>(CirculatingMethod::DIsin);
        break;
    case kProgramDcos:
        slot = static_cast<std::size_t>(CirculatingMethod::Dcos);
        break;
    default:
        slot = static_cast<std::size_t>(CirculatingMethod::DI);
        break;
    }
    s.coefficient[slot] = 5.0;
    s.limit[slot] = limit;
    return s;
}

// One regulator's published values, as publishOther writes them to the channel.
struct Published {
    int index;
    double primaryCurrent; // A
    double phase;          // rad
    double ratedPower;     // VA
};

class ParallelProgramsTest : public test::RegulatorFixture {
protected:
    // Each entry is also marked present, which the sums and corrections below depend on.
    void publishAll(const std::vector<Published>& regulators) {
        for (const Published& r : regulators) {
            publishOther(r.index, r.primaryCurrent, r.phase, r.ratedPower);
        }
    }
};

// Unit 0 publishes 100 A at -60° and unit 4 publishes 50 A at 0°. The magnitudes add to 150 A. The
// active parts are 100·cos(-60°) + 50 = 100. The reactive part is 100·sin(-60°) ≈ -86.6.
TEST_F(ParallelProgramsTest, SumsCoverPresentRegulatorsOnly) {
    publishAll({{0, 100, -std::numbers::pi / 3, 1e6}, {4, 50, 0.0, 2e6}});
    // Published values of a regulator that has left (flag 0) must not count.
    SET_CURRENT_PRIMARY(7, 1000, 0.0);
    SET_NOM_POWER(7, 5e6);

    EXPECT_NEAR(SumPrimaryCurrents(), 150.0, kBandTolerance);
    EXPECT_NEAR(SumRatedPowers(), 3e6, 1e-3);
    const CurrentComponents sums = SumCurrentComponents();
    EXPECT_NEAR(sums.active, 100.0, kBandTolerance);
    EXPECT_NEAR(sums.reactive, -100.0 * std::sqrt(3.0) / 2.0, kBandTolerance);
    EXPECT_EQ(CountPresent(), 2);
}

// The correction is clamped into [-limit, limit] with its sign kept, so a zero limit always gives
// 0.
TEST_F(ParallelProgramsTest, LimitKeepsTheSign) {
    struct Case {
        const char* name;
        double xp;
        double limit;
        double expected;
    } cases[] = {
        {"inside", 1.5, 2.0, 1.5},
        {"at the limit", 2.0, 2.0, 2.0},
        {"above", 3.0, 2.0, 2.0},
        {"below minus limit", -3.0, 2.0, -2.0},
        {"zero limit, positive", 0.3, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitCorrection(c.xp, c.limit), c.expected) << c.name;
    }
}

// The DI cases fit xp = (own − share) · 0.05 bands, where the share is the summed current split by
// rated power. For example, 110 A against a share of 100 A gives 0.5. Likewise, 600 A against a
// share of 300 A gives 15, which a limit of 5 cuts to 5. For the sin methods the sign is reversed
// on the reactive parts. With 180 A at -30°, 60 A at -30° and 60 A at -90°, the parts are -90, -30
// and -60, for a share of -60. The unit at -30 then gets -1.5. With rated powers, unit 0's share
// is -250·2/3, so its -150 gives -0.833.
TEST_F(ParallelProgramsTest, CirculatingCurrentCorrections) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        int program;
        double limit;
        std::vector<Published> regulators;
        int own;
        double expected;
    } cases[] = {
        {"d I, more than the share",
         kProgramDI,
         20,
         {{0, 110, -0.1, 1e6}, {1, 90, -0.1, 1e6}},
         0,
         0.5},
        {"d I, less than the share",
         kProgramDI,
         20,
         {{0, 110, -0.1, 1e6}, {1, 90, -0.1, 1e6}},
         1,
         -0.5},
        {"d I, below its limit", kProgramDI, 20, {{0, 600, -0.1, 1e6}, {1, 0, -0.1, 1e6}}, 0, 15},
        {"d I, limited", kProgramDI, 5, {{0, 600, -0.1, 1e6}, {1, 0, -0.1, 1e6}}, 0, 5},
        {"d I, limited negative", kProgramDI, 5, {{0, 600, -0.1, 1e6}, {1, 0, -0.1, 1e6}}, 1, -5},
        {"d I, shares by rated power",
         kProgramDI,
         20,
         {{2, 200, -0.1, 2e6}, {5, 100, -0.1, 1e6}},
         5,
         0},
        {"d I capacitive, active share",
         kProgramDICapacitive,
         20,
         {{0, 120, 0.0, 1e6}, {1, 80, 0.0, 1e6}},
         0,
         0.875},
        {"d I capacitive, reactive share",
         kProgramDICapacitive,
         20,
         {{0, 100, pi / 6, 1e6}, {1, 100, 0.0, 1e6}},
         0,
         -0.4493194292215402},
        {"d Isin(p) [S], shares by rated power",
         kProgramDIsinS,
         20,
         {{0, 300, -pi / 6, 2e6}, {1, 100, -pi / 2, 1e6}},
         0,
         -0.8333333333333343},
        {"d Isin(p), equal shares",
         kProgramDIsin,
         20,
         {{0, 300, -pi / 6, 2e6}, {1, 100, -pi / 2, 1e6}},
         0,
         1.25},
        {"d Isin(p), least reactive",
         kProgramDIsin,
         20,
         {{0, 60, -pi / 6, 1e6}, {1, 60, -pi / 2, 1e6}, {2, 180, -pi / 6, 1e6}},
         0,
         -1.5},
        {"d Isin(p), middle",
         kProgramDIsin,
         20,
         {{0, 60, -pi / 6, 1e6}, {1, 60, -pi / 2, 1e6}, {2, 180, -pi / 6, 1e6}},
         1,
         0},
        {"d Isin(p), most reactive",
         kProgramDIsin,
         20,
         {{0, 60, -pi / 6, 1e6}, {1, 60, -pi / 2, 1e6}, {2, 180, -pi / 6, 1e6}},
         2,
         1.5},
    };
    for (const Case& c : cases) {
        ChannelInit();
        publishAll(c.regulators);
        // The own phase is read back from what was published for c.own, so it matches the sums
        // exactly.
        double ownPhase = 0.0;
        double ignored = 0.0;
        GET_CURRENT_PRIMARY(c.own, ignored, ownPhase);
        const ParallelOutcome out =
            ParallelCorrection(c.own, 0.0, ownPhase, settingsFor(c.program, c.limit));
        EXPECT_FALSE(out.endsStep) << c.name;
        EXPECT_EQ(out.program, c.program) << c.name;
        EXPECT_NEAR(out.xp, c.expected, kBandTolerance) << c.name;
    }
}

// A phase at the network angle gives 0, and a leading phase flips the sign. A 5 A rated secondary
// gives five times the 1 A result: 24.83 against 4.97.
TEST_F(ParallelProgramsTest, CosPhiComparesWithTheNetworkAngle) {
    struct Case {
        const char* name;
        double networkAngle;
        double phase;
        double ratedSecondaryCurrent;
        double limit;
        double expected;
    } cases[] = {
        {"lagging more than a unity network", 0.0, -0.2, 1.0, 20, 4.9667332698765305},
        {"limited", 0.0, -0.2, 1.0, 2, 2},
        {"5 A secondary", 0.0, -0.2, 5.0, 30, 24.833666349382653},
        {"as the network asks", std::acos(0.8), -std::acos(0.8), 1.0, 20, 0},
        {"leading in a unity network", 0.0, 0.2, 1.0, 20, -4.9667332698765305},
    };
    for (const Case& c : cases) {
        ParallelSettings s = settingsFor(kProgramDcos, c.limit);
        s.networkAngle = c.networkAngle;
        s.knI = 1000;
        s.ratedSecondaryCurrent = c.ratedSecondaryCurrent;
        // Nobody is present: the method must not need anyone else's values.
        const ParallelOutcome out = ParallelCorrection(0, 0.5, c.phase, s);
        EXPECT_FALSE(out.endsStep) << c.name;
        EXPECT_NEAR(out.xp, c.expected, kBandTolerance) << c.name;
    }
}

// DI switches to capacitive only once the phase is above 0, with 0 itself staying. The capacitive
// program returns to DI only below kDICapacitiveReturnPhase: -0.02 rad stays and -0.06 rad
// returns. A switch is reported through endsStep.
TEST_F(ParallelProgramsTest, DeltaISwitchesStateByTheOwnPhaseWithHysteresis) {
    struct Case {
        const char* name;
        int program;
        double phase;
        bool endsStep;
        int programAfter;
    } cases[] = {
        {"lagging stays", kProgramDI, -0.02, false, kProgramDI},
        {"in phase stays", kProgramDI, 0.0, false, kProgramDI},
        {"leading switches", kProgramDI, 0.01, true, kProgramDICapacitive},
        {"capacitive, slightly lagging stays", kProgramDICapacitive, -0.02, false,
         kProgramDICapacitive},
        {"capacitive, exactly -3 degrees stays", kProgramDICapacitive, kDICapacitiveReturnPhase,
         false, kProgramDICapacitive},
        {"capacitive, below -3 degrees returns", kProgramDICapacitive, -0.06, true, kProgramDI},
    };
    for (const Case& c : cases) {
        ChannelInit();
        // Both units publish the same current, so no circulating difference adds to the switch
        // decision.
        publishOther(0, 100, c.phase);
        publishOther(1, 100, c.phase);
        const ParallelOutcome out = ParallelCorrection(0, 0.1, c.phase, settingsFor(c.program));
        EXPECT_EQ(out.endsStep, c.endsStep) << c.name;
        EXPECT_EQ(out.program, c.programAfter) << c.name;
    }
}

// None and master give no correction and go on with the step. Slave and any unknown code end the
// step and keep the program as given.
TEST_F(ParallelProgramsTest, ProgramsWithoutCorrectionAndUnknownPrograms) {
    publishOther(0, 500, -0.3);
    publishOther(1, 0, -0.3);
    for (int program : {kProgramNone, kProgramMaster}) {
        const ParallelOutcome out = ParallelCorrection(0, 0.5, -0.3, settingsFor(program));
        EXPECT_FALSE(out.endsStep) << program;
        EXPECT_EQ(out.program, program);
        EXPECT_EQ(out.xp, 0.0) << program;
    }
    for (int program : {kProgramSlave, 7, 10, 130}) {
        const ParallelOutcome out = ParallelCorrection(0, 0.5, -0.3, settingsFor(program));
        EXPECT_TRUE(out.endsStep) << program;
        EXPECT_EQ(out.program, program);
    }
}

TEST_F(ParallelProgramsTest, PostingSkipsTheSenderAndAbsentRegulators) {
    // The units are marked present out of order, yet the posts must come in ascending index. The
    // sender (2) is skipped, and every absent slot is skipped too.
    for (int j : {4, 0, 9, 2}) {
        SET_PRESENT(j, window(j), 1);
    }
    PostToOtherPresent(2, 211);
    const std::vector<test::PostedCommand> expected = {
        {window(0), 211}, {window(4), 211}, {window(9), 211}};
    EXPECT_EQ(queue.posted, expected);
}

} // namespace
} // namespace kelvra
