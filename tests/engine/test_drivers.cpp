// The drivers of the simulated clock: one per-instant order, and the same events whichever
// clock drives it.
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/engine/virtual_clock.h"

#include "kelvra/network/channel.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/trafo/trafo.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// What a run looked like, instant by instant: enough state to tell any difference in order.
std::vector<std::string> traceOf(Simulation& s, const std::function<void(Simulation&)>& drive) {
    std::vector<std::string> trace;
    s.setInstantObserver([&](EventKernel::Ms at, bool tickRan) {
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
    s.setInstantObserver({});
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
