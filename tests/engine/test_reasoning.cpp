// SPDX-License-Identifier: MIT
// The regulator's reasoning on the virtual clock: its terms are the step's own, its progress
// reaches ±1 exactly at the command, and the time it states is when the command comes.
#include "kelvra/engine/reasoning.h"

#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/channel.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kelvra {
namespace {

using Kind = RecorderEvent::Kind;
using Outcome = ControlStepTerms::Outcome;

class ReasoningTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }

    static void setLoad(Simulation& s, const char* iw, const char* ib) {
        s.loadPanel().editField(NetPanel::Value1, iw);
        s.loadPanel().editField(NetPanel::Value2, ib);
    }
    test::RecordingSink sink;
};

struct LoadStepCase {
    const char* name;
    int units;
    int timeBehaviour;
    double timeFactor;
    bool masterSlave; // unit 0 Master, the others Slaves: every command starts the pause
    const char* iw;
    const char* ib;
    bool expectHeldRequests; // the deviation is so large that one step fills the integrator
};

class ReasoningLoadStep : public ReasoningTest,
                          public ::testing::WithParamInterface<LoadStepCase> {};

// What the reasoning said at one instant, and what the models showed then.
struct Seen {
    EventKernel::Ms at = 0;
    RegulatorReasoning why;
    bool stepRan = false;     // the regulator stepped at this instant
    bool tapCaughtUp = false; // the last command's tap moved and a step read the voltage since
};

TEST_P(ReasoningLoadStep, ProgressAndTimeLeftMatchTheCommands) {
    const LoadStepCase& c = GetParam();
    Simulation s(c.units);
    for (int k = 0; k < c.units; ++k) {
        clVantor& v = s.mainWindow().vantorWindow(k)->vantor();
        v.SetVar(kVarRegZeitverhalten, c.timeBehaviour);
        v.SetVar(kVarRegZeitfaktor, c.timeFactor);
        if (c.masterSlave) {
            v.SetVar(kVarRegParaPrg, k == 0 ? kProgramMaster : kProgramSlave);
        }
    }
    Recorder recorder(s);
    std::vector<Seen> seen;
    long lastStep = 0;
    InstantSubscription observer = s.observeInstants([&](EventKernel::Ms at, bool) {
        Seen now;
        now.at = at;
        now.why = ExplainRegulator(s, 0);
        now.stepRan = now.why.step.number != lastStep;
        lastStep = now.why.step.number;
        // A command shows until the next step, which reads the voltage after the tap move.
        double u = 0.0;
        GET_VOLTAGE(0, u);
        const int state = s.mainWindow().vantorWindow(0)->vantor().displayState();
        now.tapCaughtUp = now.why.step.voltage == u && state != kDisplayRaise &&
                          state != kDisplayLower && state != kDisplayRaiseUnderVoltage &&
                          state != kDisplayLowerOverVoltage;
        seen.push_back(now);
    });
    s.runUntil(20000);
    s.deliverInstant(20001, [&] {
        setLoad(s, c.iw, c.ib);
        return true;
    });
    s.runUntil(400000);
    observer.reset();

    std::vector<EventKernel::Ms> commands;
    bool raises = false;
    for (const RecorderEvent& e : recorder.events()) {
        if (e.unit == 0 && (e.kind == Kind::Raise || e.kind == Kind::Lower)) {
            commands.push_back(e.at);
            raises = e.kind == Kind::Raise;
        }
    }
    ASSERT_GE(commands.size(), 2u) << "the load step must make the regulator work";
    const auto nextCommandAfter = [&](EventKernel::Ms at) -> std::optional<EventKernel::Ms> {
        for (EventKernel::Ms t : commands) {
            if (t > at) {
                return t;
            }
        }
        return std::nullopt;
    };
    const auto isCommand = [&](EventKernel::Ms at) {
        return std::find(commands.begin(), commands.end(), at) != commands.end();
    };

    // Progress at the steps: from one command to the next it only grows towards the command's
    // side, below 1 until the step that requests it, and exactly 1 there. The step right after
    // a command may request but not give one: its request waits for the next step.
    double previous = 0.0;
    int checkedSteps = 0;
    int checkedPredictions = 0;
    int heldRequests = 0;
    const double side = raises ? 1.0 : -1.0;
    for (const Seen& x : seen) {
        if (x.at <= 20001) {
            continue;
        }
        if (x.stepRan) {
            const double p = x.why.progress * side;
            ASSERT_GE(p, 0.0) << x.at;
            if (isCommand(x.at)) {
                EXPECT_EQ(p, 1.0) << "the command at " << x.at;
                previous = 0.0;
            } else if (p == 1.0) {
                EXPECT_TRUE(x.why.requestPending) << x.at;
                EXPECT_TRUE(isCommand(x.at + 1000)) << "a held request at " << x.at;
                EXPECT_EQ(x.why.msLeft, std::optional<EventKernel::Ms>(1000)) << x.at;
                ++heldRequests;
            } else {
                EXPECT_LT(p, 1.0) << x.at;
                if (p > 0.0) {
                    EXPECT_GT(p, previous) << x.at;
                }
                previous = p;
            }
            ++checkedSteps;
        }
        // Once the step has read the voltage the last tap move left, nothing changes until the
        // command: the time stated is when it comes.
        if (x.tapCaughtUp && !isCommand(x.at) && x.why.msLeft) {
            const std::optional<EventKernel::Ms> next = nextCommandAfter(x.at);
            ASSERT_TRUE(next) << "a command was promised at " << x.at + *x.why.msLeft;
            EXPECT_EQ(x.at + *x.why.msLeft, *next) << "stated at " << x.at;
            EXPECT_EQ(x.why.raise, raises);
            ++checkedPredictions;
        }
    }
    EXPECT_GT(checkedSteps, 10);
    EXPECT_GE(checkedPredictions, 2);
    EXPECT_EQ(heldRequests > 0, c.expectHeldRequests);
    // Settled inside the band, nothing is promised.
    EXPECT_FALSE(seen.back().why.msLeft);
    EXPECT_EQ(seen.back().why.step.outcome, Outcome::InsideBand);
    EXPECT_EQ(seen.back().why.progress, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    TimeBehaviours, ReasoningLoadStep,
    ::testing::Values(LoadStepCase{"lintor", 1, kTimeLintor, 1.0, false, "100", "-40", false},
                      LoadStepCase{"lintor_heavy", 1, kTimeLintor, 1.0, false, "300", "-150", true},
                      LoadStepCase{"dut_konst", 1, kTimeDutKonst, 1.0, false, "300", "-150", false},
                      LoadStepCase{"linear", 1, kTimeLinear, 0.5, false, "300", "-150", false},
                      LoadStepCase{"lintor_fast", 1, kTimeLintor, 0.1, false, "100", "-40", true},
                      LoadStepCase{"master_slave", 3, kTimeLintor, 1.0, true, "600", "-300",
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// The terms add up to the step's corrected deviation: nothing is left out, nothing added.
TEST_F(ReasoningTest, TermsAddUpToTheStepsDeviation) {
    const struct {
        const char* name;
        int influence;
        int program;
        bool ldcExpected;
    } cases[] = {
        {"apparent current, d I", kInfluenceApparent, kProgramDI, false},
        {"reactive current, d Isin", kInfluenceReactive, kProgramDIsin, false},
        {"LDC, d cos", kInfluenceLdc, kProgramDcos, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation s(2);
        s.mainWindow().trafoWindow(1)->trafo().SetVar(kVarXi, 9.0);
        for (int k = 0; k < 2; ++k) {
            clVantor& v = s.mainWindow().vantorWindow(k)->vantor();
            v.SetVar(kVarRegStromPrg, c.influence);
            v.SetVar(kVarRegLDC_R, 2.0);
            v.SetVar(kVarRegLDC_X, 4.0);
            v.SetVar(kVarRegParaPrg, c.program);
        }
        setLoad(s, "250", "-120");
        s.runUntil(30500);
        for (int k = 0; k < 2; ++k) {
            const RegulatorReasoning why = ExplainRegulator(s, k);
            ASSERT_TRUE(why.present);
            const ControlStepTerms& t = why.step;
            ASSERT_NE(t.outcome, Outcome::None);
            ASSERT_NE(t.outcome, Outcome::ProgramSwitched);
            EXPECT_EQ(why.deviation, t.voltage - t.setpoint);
            EXPECT_NE(c.ldcExpected ? why.lineDropCompensation : why.currentInfluence, 0.0);
            EXPECT_EQ(c.ldcExpected ? why.currentInfluence : why.lineDropCompensation, 0.0);
            EXPECT_NE(why.parallelProgram, 0.0);
            EXPECT_EQ(t.parallel,
                      s.mainWindow().vantorWindow(k)->vantor().lastParallelCorrection());
            const double sum = (why.deviation - why.currentInfluence - why.lineDropCompensation +
                                why.parallelProgram) /
                               t.band;
            EXPECT_NEAR(sum, t.x, 1e-9); // bands
        }
    }
}

TEST_F(ReasoningTest, SlaveManualAndAbsentUnitsPromiseNothing) {
    Simulation s(2);
    s.mainWindow().vantorWindow(1)->vantor().SetVar(kVarRegParaPrg, kProgramSlave);
    setLoad(s, "300", "-150");
    s.runUntil(5000);
    s.kernel().post(*s.mainWindow().vantorWindow(0), Cmd::Manual);
    s.runUntil(12000);

    const RegulatorReasoning manual = ExplainRegulator(s, 0);
    EXPECT_FALSE(manual.automatic);
    EXPECT_EQ(manual.step.outcome, Outcome::Manual);
    EXPECT_GE(std::fabs(manual.step.x), 1.0);
    EXPECT_EQ(manual.progress, 0.0);
    EXPECT_FALSE(manual.msLeft);

    const RegulatorReasoning slave = ExplainRegulator(s, 1);
    EXPECT_EQ(slave.step.outcome, Outcome::Slave);
    EXPECT_FALSE(slave.msLeft);

    EXPECT_FALSE(ExplainRegulator(s, 2).present);
    EXPECT_FALSE(ExplainRegulator(s, -1).present);
}

// A window command holds every regulator's step for a second; the reasoning says how long.
TEST_F(ReasoningTest, CommandPauseIsShownWithItsTimeLeft) {
    Simulation s(2);
    s.runUntil(6000);
    s.deliverInstant(6100, [&] {
        s.mainWindow().vantorWindow(1)->command(Cmd::Raise);
        return true;
    });
    RegulatorReasoning why = ExplainRegulator(s, 0);
    EXPECT_TRUE(why.commandPause);
    EXPECT_EQ(why.commandPauseLeft, 1000);
    s.runUntil(6900);
    why = ExplainRegulator(s, 0);
    EXPECT_TRUE(why.commandPause);
    EXPECT_EQ(why.commandPauseLeft, 200);
    s.runUntil(7200);
    EXPECT_FALSE(ExplainRegulator(s, 0).commandPause);
}

// Steps held by a command pause are not counted: with a manual unit's raise and lower cancelling
// out at the next tick (nothing moves), the pause only delays this unit's command, by exactly
// the steps it skips, and the time stated while it lasts is when the command comes.
TEST_F(ReasoningTest, TimeLeftSkipsTheStepsOfTheCommandPause) {
    Simulation s(2);
    Recorder recorder(s);
    s.mainWindow().vantorWindow(1)->command(Cmd::Manual); // it must not tap by itself
    s.runUntil(20000);
    setLoad(s, "100", "-40");
    // Until unit 0 integrates with some steps still to go.
    RegulatorReasoning before;
    EventKernel::Ms t = 20000;
    while (t < 120000) {
        t += 100;
        s.runUntil(t);
        before = ExplainRegulator(s, 0);
        if (before.step.outcome == Outcome::Integrating && before.stepsLeft &&
            *before.stepsLeft >= 3 && !before.commandPause) {
            break;
        }
    }
    ASSERT_TRUE(before.stepsLeft && *before.stepsLeft >= 3);
    const EventKernel::Ms withoutPause = t + *before.msLeft;
    s.deliverInstant(t + 1, [&] {
        VantorWindowModel& other = *s.mainWindow().vantorWindow(1);
        other.command(Cmd::Raise);
        other.command(Cmd::Lower);
        return true;
    });
    const RegulatorReasoning during = ExplainRegulator(s, 0);
    ASSERT_TRUE(during.commandPause);
    ASSERT_TRUE(during.msLeft);
    const EventKernel::Ms stated = t + 1 + *during.msLeft;
    EXPECT_GT(stated, withoutPause);
    EXPECT_EQ((stated - withoutPause) % 1000, 0);
    s.runUntil(stated + 5000);
    EventKernel::Ms came = -1;
    for (const RecorderEvent& e : recorder.events()) {
        if (e.unit == 0 && e.kind == Kind::Raise && e.at > t) {
            came = e.at;
            break;
        }
    }
    EXPECT_EQ(came, stated);
}

// The scale does not move with the value: 8 and 4 bands both stand at its upper end, marked
// as beyond it, and only what is inside ±3 bands has a place of its own.
TEST(DeviationScale, FixedRangeWithValuesBeyondMarked) {
    struct Case {
        const char* name;
        double bands;
        double at;
        int beyond;
    } cases[] = {
        {"centre", 0.0, 0.0, 0},
        {"inside the band", 0.4, 0.4, 0},
        {"one band below", -1.0, -1.0, 0},
        {"at the upper end", 3.0, 3.0, 0},
        {"at the lower end", -3.0, -3.0, 0},
        {"just beyond", 3.01, 3.0, 1},
        {"four bands", 4.0, 3.0, 1},
        {"eight bands", 8.0, 3.0, 1},
        {"far below", -12.5, -3.0, -1},
        {"infinite", std::numeric_limits<double>::infinity(), 3.0, 1},
        {"minus infinite", -std::numeric_limits<double>::infinity(), -3.0, -1},
    };
    EXPECT_EQ(kDeviationScaleBands, 3.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScalePlace place = PlaceOnDeviationScale(c.bands);
        EXPECT_NEAR(place.at, c.at, 1e-12);
        EXPECT_EQ(place.beyond, c.beyond);
    }
}

} // namespace
} // namespace kelvra
