// SPDX-License-Identifier: MIT
// The drivers of the simulated clock: one per-instant order, and the same events whichever
// clock drives it.
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/engine/virtual_clock.h"

#include "kelvra/network/channel.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/trafo/trafo.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// What a run looked like, instant by instant: enough state to tell any difference in order.
std::vector<std::string> traceOf(Simulation& s, const std::function<void(Simulation&)>& drive) {
    std::vector<std::string> trace;
    InstantSubscription traced = s.observeInstants([&](EventKernel::Ms at, bool tickRan) {
        std::ostringstream line;
        line << at << (tickRan ? " tick" : "") << " sv"
             << s.mainWindow().supervisorWindow().supervisor().state() << '/'
             << s.mainWindow().supervisorWindow().supervisor().nextCheck();
        for (int i = 0; i < s.mainWindow().unitCount(); ++i) {
            if (auto* trafo = s.mainWindow().trafoWindow(i)) {
                line << " t" << trafo->trafo().tapPosition();
            }
            if (auto* vantor = s.mainWindow().vantorWindow(i)) {
                line << " d" << vantor->vantor().displayState();
            }
            double u = 0.0;
            GET_VOLTAGE(i, u);
            line << " u" << u;
        }
        trace.push_back(line.str());
    });
    drive(s);
    traced.reset();
    return trace;
}

struct TimedAction {
    EventKernel::Ms at;
    std::function<void(Simulation&)> perform;
};

// A load step, a manual raise, a unit added while its neighbour's command pause runs, a switch
// to manual and back, a unit removed.
std::vector<TimedAction> lesson() {
    const auto load = [](const char* iw, const char* ib) {
        return [=](Simulation& s) {
            s.loadPanel().editField(NetPanel::Value1, iw);
            s.loadPanel().editField(NetPanel::Value2, ib);
            s.loadPanel().model().Apply();
        };
    };
    const auto post = [](int unit, int code) {
        return [=](Simulation& s) { s.kernel().post(*s.mainWindow().vantorWindow(unit), code); };
    };
    return {
        {4321, load("300", "-150")},
        {20000, post(0, Cmd::Raise)},
        {20000, [](Simulation& s) { s.mainWindow().addUnit(); }},
        {31007, post(1, Cmd::Manual)},
        {33000, post(1, Cmd::Lower)},
        {47500, post(1, Cmd::Auto)},
        {60000, load("50", "-20")},
        {72001, [](Simulation& s) { s.mainWindow().removeUnit(); }},
    };
}

class ScriptOf final : public ActionScript {
public:
    ScriptOf(std::vector<TimedAction> actions, Simulation& s)
        : m_actions(std::move(actions)), m_s(s) {}
    std::optional<EventKernel::Ms> nextActionAt() const override {
        if (m_next < m_actions.size()) {
            return m_actions[m_next].at;
        }
        return std::nullopt;
    }
    bool performActionsAt(EventKernel::Ms at) override {
        bool any = false;
        while (m_next < m_actions.size() && m_actions[m_next].at == at) {
            m_actions[m_next++].perform(m_s);
            m_s.kernel().drainPosted();
            any = true;
        }
        return any;
    }

private:
    std::vector<TimedAction> m_actions;
    Simulation& m_s;
    std::size_t m_next = 0;
};

class FakeClock final : public TimeSource {
public:
    EventKernel::Ms elapsedMs() const override { return now; }
    EventKernel::Ms now = 5000; // the origin of wall-clock time is not the simulation's
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }
    test::RecordingSink sink;
};

constexpr EventKernel::Ms kEnd = 90000;

TEST_F(DriverTest, RealTimeDriverGivesTheVirtualClocksEventsWhateverItsWakeUps) {
    std::vector<std::string> virtualTrace;
    {
        Simulation s(2);
        virtualTrace = traceOf(s, [](Simulation& sim) {
            ScriptOf script(lesson(), sim);
            VirtualClock(sim).runUntil(kEnd, &script);
        });
    }
    ASSERT_GT(virtualTrace.size(), 100u);

    // Wake-ups that come early, late, in bursts and far apart, as a busy desktop's would.
    const std::vector<EventKernel::Ms> wakeSteps = {1, 799, 1700, 3, 0, 4100, 250, 12000, 17};
    for (std::size_t pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE("wake-up pattern " + std::to_string(pattern));
        Simulation s(2);
        FakeClock clock;
        RealTimeDriver driver(s, clock);
        const EventKernel::Ms origin = clock.now;
        const std::vector<std::string> realTrace = traceOf(s, [&](Simulation& sim) {
            driver.start();
            std::size_t step = pattern;
            const std::vector<TimedAction> actions = lesson();
            for (std::size_t a = 0; a < actions.size(); ++a) {
                const TimedAction& action = actions[a];
                while (clock.now - origin < action.at) {
                    clock.now = std::min(clock.now + wakeSteps[step++ % wakeSteps.size()],
                                         origin + action.at);
                    if (clock.now - origin < action.at) {
                        driver.wake();
                    }
                }
                // One input event (actions at one instant arrive as one: a dialog's OK).
                driver.catchUp();
                action.perform(sim);
                sim.kernel().drainPosted();
                if (a + 1 == actions.size() || actions[a + 1].at != action.at) {
                    driver.inputHandled();
                }
            }
            while (clock.now - origin < kEnd) {
                clock.now =
                    std::min(clock.now + wakeSteps[step++ % wakeSteps.size()], origin + kEnd);
                driver.wake();
            }
        });
        const std::size_t common = std::min(realTrace.size(), virtualTrace.size());
        std::size_t first = 0;
        while (first < common && realTrace[first] == virtualTrace[first]) {
            ++first;
        }
        EXPECT_EQ(first, virtualTrace.size())
            << "first difference: real \"" << (first < realTrace.size() ? realTrace[first] : "")
            << "\" virtual \"" << (first < virtualTrace.size() ? virtualTrace[first] : "") << '"';
        EXPECT_EQ(realTrace.size(), virtualTrace.size());
    }
}

TEST_F(DriverTest, HeldIdleStepsLeaveTheSupervisorWhereItWas) {
    Simulation s(2);
    FakeClock clock;
    RealTimeDriver driver(s, clock);
    bool modalOpen = false;
    driver.setIdleGate([&] { return !modalOpen; });
    driver.start();
    clock.now += 3000;
    driver.wake();
    const clSuperVisor& supervisor = s.mainWindow().supervisorWindow().supervisor();
    const int settled = supervisor.state();
    modalOpen = true;
    // A change the supervisor would object to, made while a dialog is open.
    s.mainWindow().trafoWindow(1)->trafo().SetVar(kVarStufensprung, 2.0);
    clock.now += 10000;
    driver.wake();
    EXPECT_EQ(supervisor.state(), settled);
    EXPECT_EQ(s.mainWindow().tickCount(), 16); // the simulation itself went on
    modalOpen = false;
    clock.now += 800;
    driver.wake();
    EXPECT_NE(supervisor.state(), settled);
}

TEST_F(DriverTest, NextWakeUpFollowsTheEarliestTimer) {
    Simulation s(1);
    FakeClock clock;
    RealTimeDriver driver(s, clock);
    EXPECT_FALSE(driver.msUntilNextDue()); // not started
    driver.start();
    EXPECT_EQ(driver.msUntilNextDue(), 800); // the first tick
    clock.now += 500;
    EXPECT_EQ(driver.msUntilNextDue(), 300);
    clock.now += 1000; // overdue
    EXPECT_EQ(driver.msUntilNextDue(), 0);
    driver.wake();
    EXPECT_EQ(s.kernel().now(), 1000); // the last due instant, exactly, not the wake-up time
    EXPECT_EQ(driver.msUntilNextDue(), 100);
}

// However fast the simulated clock runs, the host wakes at most once a frame, and each wake-up
// delivers every instant due by then, each at its own due time: the same events as the virtual
// clock's, with far fewer wake-ups than instants at high speed.
TEST_F(DriverTest, WakeUpsComeAtMostOnceAFrameWhateverTheSpeed) {
    struct Case {
        const char* name;
        int speed;
        bool moreInstantsThanFrames; // at this speed, one wake-up per instant would exceed them
    };
    const Case cases[] = {{"x1", 1, false}, {"x10", 10, true}, {"x50", 50, true}};
    constexpr EventKernel::Ms kWall = 4000;
    constexpr EventKernel::Ms kMaxWakeUps = kWall / RealTimeDriver::kFrameMs + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> virtualTrace;
        {
            Simulation s(10);
            virtualTrace =
                traceOf(s, [&](Simulation& sim) { VirtualClock(sim).runUntil(c.speed * kWall); });
        }
        EXPECT_EQ(static_cast<EventKernel::Ms>(virtualTrace.size()) > kMaxWakeUps,
                  c.moreInstantsThanFrames)
            << virtualTrace.size() << " instants";

        Simulation s(10);
        FakeClock clock;
        RealTimeDriver driver(s, clock);
        const EventKernel::Ms origin = clock.now;
        EventKernel::Ms wakeUps = 0;
        const std::vector<std::string> realTrace = traceOf(s, [&](Simulation& sim) {
            driver.setSpeed(c.speed);
            driver.start();
            std::optional<EventKernel::Ms> lastWake;
            for (;;) {
                const std::optional<EventKernel::Ms> wait = driver.msUntilNextWake();
                ASSERT_TRUE(wait);
                if (clock.now + *wait - origin > kWall) {
                    break;
                }
                clock.now += *wait;
                if (lastWake) {
                    EXPECT_GE(clock.now - *lastWake, RealTimeDriver::kFrameMs);
                }
                lastWake = clock.now;
                driver.wake();
                ++wakeUps;
                // Nothing due by the present is left for a later wake-up.
                ASSERT_TRUE(sim.kernel().nextDue());
                EXPECT_GT(*sim.kernel().nextDue(), driver.now());
            }
            clock.now = origin + kWall;
            driver.wake();
        });
        EXPECT_LE(wakeUps, kMaxWakeUps);
        EXPECT_EQ(realTrace, virtualTrace);
    }
}

// --- Speed, pause and single step ---------------------------------------------------------

// The lesson's actions at instants that every speed reaches exactly from an anchor on a
// multiple of 50 ms (steps stand on ticks, multiples of 800 ms).
std::vector<TimedAction> roundLesson() {
    std::vector<TimedAction> actions = lesson();
    for (TimedAction& action : actions) {
        action.at = (action.at + 25) / 50 * 50;
    }
    return actions;
}

// What the user does to the real-time driver, at a simulated instant or, while the clock
// stands, at once.
struct Move {
    enum Kind { Act, Speed, Pause, Run, Step, Wait } kind;
    EventKernel::Ms at = 0; // Act, Speed, Pause: the simulated instant; Run, Step, Wait: unused
    int value = 0;          // Act: the action's index; Speed: the factor; Wait: wall ms
};

struct Schedule {
    const char* name;
    int startSpeed;
    std::vector<Move> moves; // in time order; the lesson's actions not listed come by themselves
};

// The lesson run through a real-time driver on a fake clock that wakes in irregular steps.
struct RealRun {
    std::vector<std::string> trace;
    std::string events;
    std::vector<std::string> csv;
    int instantsWhilePaused = 0;
};

RealRun runSchedule(const Schedule& schedule, const std::vector<TimedAction>& actions) {
    RealRun run;
    Simulation s(2);
    Recorder recorder(s);
    CsvRowWriter rows;
    std::string row;
    InstantSubscription csvObserver = s.observeInstants([&](EventKernel::Ms at, bool tickRan) {
        if (tickRan) {
            row.clear();
            rows.append(row, at, s);
            run.csv.push_back(row);
        }
    });
    FakeClock clock;
    RealTimeDriver driver(s, clock);
    driver.setSpeed(schedule.startSpeed);
    const std::vector<EventKernel::Ms> wakeSteps = {1, 79, 170, 3, 0, 410, 25, 1200, 17};
    std::size_t step = 0;
    // Wall-clock time goes on in irregular wake-ups until the simulated clock stands at `at`.
    const auto advanceTo = [&](EventKernel::Ms at) {
        while (driver.now() < at) {
            ASSERT_FALSE(driver.paused()) << "the schedule waits for " << at << " while paused";
            const EventKernel::Ms left = at - driver.now();
            ASSERT_EQ(left % driver.speed(), 0) << at << " is not reached at x" << driver.speed();
            clock.now += std::min(wakeSteps[step++ % wakeSteps.size()], left / driver.speed());
            if (driver.now() < at) {
                driver.wake();
            }
        }
        ASSERT_EQ(driver.now(), at);
    };
    std::size_t next = 0; // the next action of the lesson
    const auto act = [&](std::size_t index) {
        const TimedAction& action = actions[index];
        driver.catchUp();
        action.perform(s);
        s.kernel().drainPosted();
        if (index + 1 == actions.size() || actions[index + 1].at != action.at) {
            driver.inputHandled();
        }
    };
    // The actions due before `at` that the schedule does not place itself.
    const auto actUntil = [&](EventKernel::Ms at, bool inclusive) {
        while (next < actions.size() &&
               (actions[next].at < at || (inclusive && actions[next].at == at))) {
            advanceTo(actions[next].at);
            act(next++);
        }
    };
    run.trace = traceOf(s, [&](Simulation&) {
        driver.start();
        for (const Move& move : schedule.moves) {
            switch (move.kind) {
            case Move::Act:
                actUntil(move.at, false);
                if (!driver.paused()) {
                    advanceTo(move.at);
                }
                ASSERT_EQ(static_cast<std::size_t>(move.value), next);
                act(next++);
                break;
            case Move::Speed:
                if (!driver.paused()) { // a paused clock changes its pace where it stands
                    actUntil(move.at, false);
                    advanceTo(move.at);
                }
                driver.setSpeed(move.value);
                break;
            case Move::Pause:
                actUntil(move.at, false);
                advanceTo(move.at);
                driver.pause();
                break;
            case Move::Run:
                driver.run();
                break;
            case Move::Step:
                driver.step();
                break;
            case Move::Wait: {
                const std::size_t before = run.trace.size();
                for (EventKernel::Ms waited = 0; waited < move.value; waited += 700) {
                    clock.now += 700;
                    driver.wake();
                    EXPECT_FALSE(driver.msUntilNextDue()) << "a paused clock wakes nobody";
                }
                run.instantsWhilePaused += static_cast<int>(run.trace.size() - before);
                break;
            }
            }
        }
        actUntil(kEnd, true);
        advanceTo(kEnd);
        driver.wake();
    });
    csvObserver.reset();
    run.events = recorder.eventsCsv();
    return run;
}

class TimeControlTest : public DriverTest, public ::testing::WithParamInterface<Schedule> {};

TEST_P(TimeControlTest, GivesTheVirtualClocksEventsAtAnySpeed) {
    const std::vector<TimedAction> actions = roundLesson();
    std::vector<std::string> virtualTrace;
    std::string virtualEvents;
    std::vector<std::string> virtualCsv;
    {
        Simulation s(2);
        Recorder recorder(s);
        CsvRowWriter rows;
        const InstantSubscription csvRows =
            s.observeInstants([&](EventKernel::Ms at, bool tickRan) {
                if (tickRan) {
                    std::string row;
                    rows.append(row, at, s);
                    virtualCsv.push_back(row);
                }
            });
        virtualTrace = traceOf(s, [&](Simulation& sim) {
            ScriptOf script(actions, sim);
            VirtualClock(sim).runUntil(kEnd, &script);
        });
        virtualEvents = recorder.eventsCsv();
    }
    ASSERT_GT(virtualTrace.size(), 100u);

    const RealRun real = runSchedule(GetParam(), actions);
    std::size_t first = 0;
    while (first < std::min(real.trace.size(), virtualTrace.size()) &&
           real.trace[first] == virtualTrace[first]) {
        ++first;
    }
    EXPECT_EQ(first, virtualTrace.size())
        << "first difference: real \"" << (first < real.trace.size() ? real.trace[first] : "")
        << "\" virtual \"" << (first < virtualTrace.size() ? virtualTrace[first] : "") << '"';
    EXPECT_EQ(real.trace.size(), virtualTrace.size());
    EXPECT_EQ(real.events, virtualEvents);
    EXPECT_EQ(real.csv, virtualCsv);
    EXPECT_EQ(real.instantsWhilePaused, 0);
}

// Lesson instants (rounded): 4300, 20000, 20000, 31000, 33000, 47500, 60000, 72000.
const Schedule kSchedules[] = {
    {"x1", 1, {}},
    {"x10", 10, {}},
    {"x50", 50, {}},
    {"SpeedChanges",
     2,
     {{Move::Speed, 4000, 50},
      {Move::Speed, 25050, 5},
      {Move::Speed, 40000, 10},
      {Move::Speed, 61000, 1},
      {Move::Speed, 70000, 50}}},
    // Paused in a stretch without actions, waited, stepped tick by tick, run on faster.
    {"PausesAndSteps",
     10,
     {{Move::Pause, 36000, 0},
      {Move::Wait, 0, 30000},
      {Move::Step},
      {Move::Step},
      {Move::Wait, 0, 5000},
      {Move::Step},
      {Move::Run},
      {Move::Speed, 44000, 50},
      {Move::Pause, 52050, 0},
      {Move::Step},
      {Move::Speed, 0, 5},
      {Move::Run}}},
    // Actions made while paused act at the instant the clock stands at.
    {"ActionsWhilePaused",
     50,
     {{Move::Pause, 31000, 0},
      {Move::Wait, 0, 20000},
      {Move::Act, 31000, 3},
      {Move::Wait, 0, 9000},
      {Move::Run},
      {Move::Pause, 60000, 0},
      {Move::Act, 60000, 6},
      {Move::Step},
      {Move::Step},
      {Move::Run}}},
};

INSTANTIATE_TEST_SUITE_P(Schedules, TimeControlTest, ::testing::ValuesIn(kSchedules),
                         [](const auto& info) { return std::string(info.param.name); });

// A panel changed while the clock stands is taken at once, and acts at the next tick: the
// stepped tick is the one a timed action at the paused instant gives on the virtual clock.
TEST_F(DriverTest, ChangesWhilePausedActAtTheNextTick) {
    const auto changeLoad = [](Simulation& s) {
        s.loadPanel().editField(NetPanel::Value1, "450");
        s.loadPanel().editField(NetPanel::Value2, "-250");
        s.loadPanel().model().Apply();
        s.kernel().drainPosted();
    };
    const auto csvOf = [](Simulation& s, std::vector<std::string>& csv) {
        auto rows = std::make_shared<CsvRowWriter>();
        return s.observeInstants([&s, &csv, rows](EventKernel::Ms at, bool tickRan) {
            if (tickRan) {
                std::string row;
                rows->append(row, at, s);
                csv.push_back(row);
            }
        });
    };
    std::vector<std::string> expected;
    {
        Simulation s(2);
        const InstantSubscription rows = csvOf(s, expected);
        ScriptOf script({{5000, changeLoad}}, s);
        VirtualClock(s).runUntil(5600, &script);
    }

    Simulation s(2);
    std::vector<std::string> csv;
    const InstantSubscription rows = csvOf(s, csv);
    FakeClock clock;
    RealTimeDriver driver(s, clock);
    driver.start();
    clock.now += 5000;
    driver.wake();
    driver.pause();
    const std::size_t ticksBefore = csv.size();
    driver.catchUp();
    changeLoad(s);
    driver.inputHandled();
    clock.now += 20000;
    driver.wake();
    EXPECT_EQ(csv.size(), ticksBefore) << "no tick while paused";
    EXPECT_EQ(driver.now(), 5000);

    driver.step();
    EXPECT_EQ(driver.now(), 5600); // the tick after 5000 ms
    EXPECT_TRUE(driver.paused());
    ASSERT_EQ(csv.size(), ticksBefore + 1);
    EXPECT_EQ(csv, expected);
    const std::string& stepped = csv.back();
    const std::string& before = csv[ticksBefore - 1];
    EXPECT_NE(stepped.substr(stepped.find(',')), before.substr(before.find(',')))
        << "the changed load shows in the stepped tick";
}

// The simulated clock goes on where it stood at every change of pace; it never jumps.
TEST_F(DriverTest, SpeedAndPauseReanchorTheSimulatedClock) {
    Simulation s(1);
    FakeClock clock;
    RealTimeDriver driver(s, clock);
    driver.start();
    clock.now += 1000;
    EXPECT_EQ(driver.now(), 1000);
    driver.setSpeed(10);
    EXPECT_EQ(driver.now(), 1000);
    clock.now += 100;
    EXPECT_EQ(driver.now(), 2000);
    EXPECT_EQ(driver.msUntilNextDue(), 0); // ticks at 1600 and 2400: the first is overdue
    driver.wake();
    // Wall-clock ms at x10, rounded up so that the wake-up does not come too early.
    const EventKernel::Ms ahead = *s.kernel().nextDue() - 2000;
    ASSERT_GT(ahead, 0);
    EXPECT_EQ(driver.msUntilNextDue(), (ahead + 9) / 10);
    driver.pause();
    clock.now += 5000;
    EXPECT_EQ(driver.now(), 2000);
    EXPECT_FALSE(driver.msUntilNextDue());
    driver.run();
    EXPECT_EQ(driver.now(), 2000);
    clock.now += 40;
    EXPECT_EQ(driver.now(), 2400);
    driver.setSpeed(0); // below 1 is taken as 1
    EXPECT_EQ(driver.speed(), 1);
    EXPECT_EQ(SimulatedTimeText(0), "0:00:00.0");
    EXPECT_EQ(SimulatedTimeText(3723456), "1:02:03.4");
}

// One instant: posted commands, then timers by (due, priority), then the idle steps.
TEST_F(DriverTest, OneInstantDeliversPostedThenTimersThenIdleSteps) {
    Simulation s(2);
    s.runUntil(3000);
    const clSuperVisor& supervisor = s.mainWindow().supervisorWindow().supervisor();
    const int settled = supervisor.state();
    std::vector<std::string> order;
    struct Probe final : CommandTarget, TimerTarget {
        std::vector<std::string>* order;
        Simulation* s;
        int command(int code) override {
            order->push_back("command " + std::to_string(code));
            return 0;
        }
        void timer(int id) override {
            order->push_back("timer " + std::to_string(id));
            if (id == 6) { // the last: a change that only the idle steps will judge
                s->mainWindow().trafoWindow(1)->trafo().SetVar(kVarStufensprung, 2.0);
            }
        }
    } probe;
    probe.order = &order;
    probe.s = &s;
    s.kernel().setTimer(probe, 7, 500, false, 50);
    s.kernel().setTimer(probe, 6, 500, false, 60);
    s.kernel().setTimer(probe, 5, 400, false, 70);
    s.kernel().post(probe, 42);
    s.deliverInstant(3500);
    EXPECT_EQ(order, (std::vector<std::string>{"command 42", "timer 5", "timer 7", "timer 6"}));
    EXPECT_NE(supervisor.state(), settled); // judged in the same instant, after the timers
    s.kernel().forgetTimers(probe);
}

using DriverDeathTest = DriverTest;

TEST_F(DriverDeathTest, ASecondLiveSimulationIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Simulation first(1);
            Simulation second(1);
        },
        "second simulation");
}

} // namespace
} // namespace kelvra
