// SPDX-License-Identifier: MIT
// The event kernel's order of delivery: lowest (due, priority) first, and among equals the
// timer set first, whatever was set, set again or killed in between.
#include "kelvra/network/event_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// Writes down every delivery as "owner:id@time".
class Trace final : public TimerTarget {
public:
    // Keeps references to the kernel and the log, so both must outlive it. The time logged is
    // kernel.now() at delivery, not the due time: a timer due at 10 and run at 100 logs "@100".
    Trace(EventKernel& kernel, std::vector<std::string>& log, char name)
        : m_kernel(kernel), m_log(log), m_name(name) {}
    void timer(int id) override {
        m_log.push_back(std::string(1, m_name) + ":" + std::to_string(id) + "@" +
                        std::to_string(m_kernel.now()));
    }

private:
    EventKernel& m_kernel;
    std::vector<std::string>& m_log;
    char m_name;
};

// The order as the kernel has always stated it, by looking at every timer: the reference
// for the kernel's heap.
class ReferenceKernel {
public:
    // One timer as the reference keeps it. Its place in the vector is its setting order, and that
    // place breaks ties.
    struct Timer {
        TimerTarget* owner;
        int id;
        EventKernel::Ms period;
        EventKernel::Ms due;
        int priority;
        bool periodic;
    };
    // The due time counts from the current now. Setting an (owner, id) pair that already exists
    // overwrites it in place, so it keeps its position among equals; a new pair is appended.
    void setTimer(TimerTarget& owner, int id, EventKernel::Ms period, bool periodic, int priority,
                  EventKernel::Ms firstDelay) {
        const EventKernel::Ms due = now + firstDelay;
        for (Timer& t : timers) {
            if (t.owner == &owner && t.id == id) {
                t = Timer{&owner, id, period, due, priority, periodic};
                return;
            }
        }
        timers.push_back(Timer{&owner, id, period, due, priority, periodic});
    }
    // Removing the entry means a later set appends it at the end, behind every timer set in the
    // meantime.
    void killTimer(TimerTarget& owner, int id) {
        std::erase_if(timers, [&](const Timer& t) { return t.owner == &owner && t.id == id; });
    }
    // Each round scans every timer and picks the due one with the lowest due time, then the lowest
    // priority. The strict comparisons keep the earliest vector entry among equals. The loop ends
    // when no timer has due <= now.
    void runDueTimers() {
        for (;;) {
            std::size_t next = timers.size();
            for (std::size_t i = 0; i < timers.size(); ++i) {
                const Timer& t = timers[i];
                if (t.due <= now &&
                    (next == timers.size() || t.due < timers[next].due ||
                     (t.due == timers[next].due && t.priority < timers[next].priority))) {
                    next = i;
                }
            }
            if (next == timers.size()) {
                return;
            }
            Timer& t = timers[next];
            // Owner and id are copied first because erasing a one-shot timer invalidates t.
            TimerTarget* owner = t.owner;
            const int id = t.id;
            // A periodic timer moves on by one period before its callback and can be picked again
            // in the same run if it is still due. A one-shot timer is removed before its callback.
            if (t.periodic) {
                t.due += t.period;
            } else {
                timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(next));
            }
            owner->timer(id);
        }
    }
    // Set directly by the property test, in step with the kernel's setNow.
    EventKernel::Ms now = 0;
    std::vector<Timer> timers;
};

// One ordering scenario: the steps run at time 0, then the clock jumps to until, and a single run
// must log exactly the expected entries.
struct OrderCase {
    const char* name;
    // Set in this order at time 0: owner a or b, id, first delay, priority; then "kill" and
    // "again" rows act on a timer already set.
    struct Step {
        // Any value other than "kill" sets a timer; kill rows ignore delay and priority.
        const char* what; // "set", "kill"
        char owner;
        int id;
        EventKernel::Ms delay;
        int priority;
    };
    std::vector<Step> steps;
    EventKernel::Ms until;
    std::vector<std::string> expected;
};

class EventKernelOrder : public ::testing::TestWithParam<OrderCase> {};

// Every timer here is a one-shot with period 1000, and all are delivered in one run at until.
// Every log entry therefore carries the until time, and only the order tells the cases apart.
TEST_P(EventKernelOrder, DeliversInDuePriorityAndSettingOrder) {
    const OrderCase& c = GetParam();
    EventKernel kernel;
    std::vector<std::string> log;
    Trace a(kernel, log, 'a');
    Trace b(kernel, log, 'b');
    for (const OrderCase::Step& s : c.steps) {
        Trace& owner = s.owner == 'a' ? a : b;
        if (std::string(s.what) == "kill") {
            kernel.killTimer(owner, s.id);
        } else {
            kernel.setTimer(owner, s.id, 1000, false, s.priority, s.delay);
        }
    }
    kernel.setNow(c.until);
    kernel.runDueTimers();
    EXPECT_EQ(log, c.expected);
}

// In EarlierDueFirst the due times 10, 20 and 30 decide the order despite a:2's priority of 50. In
// SetAgainKeepsItsPlace a:1, moved from due 50 to 10, still goes first. After a kill a:1 goes
// behind a:2. In NotYetDueStaysSet a:1, due at 11, is not run at 10 even with the better priority.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventKernelOrder,
    ::testing::Values(
        OrderCase{"EarlierDueFirst",
                  {{"set", 'a', 1, 30, 1}, {"set", 'a', 2, 10, 50}, {"set", 'b', 1, 20, 1}},
                  100,
                  {"a:2@100", "b:1@100", "a:1@100"}},
        OrderCase{"LowerPriorityFirstAtOneDue",
                  {{"set", 'a', 1, 10, 30}, {"set", 'b', 1, 10, 10}, {"set", 'a', 2, 10, 20}},
                  10,
                  {"b:1@10", "a:2@10", "a:1@10"}},
        OrderCase{"SetFirstGoesFirstAmongEquals",
                  {{"set", 'b', 3, 10, 5}, {"set", 'a', 1, 10, 5}, {"set", 'a', 2, 10, 5}},
                  10,
                  {"b:3@10", "a:1@10", "a:2@10"}},
        OrderCase{"SetAgainKeepsItsPlace",
                  {{"set", 'a', 1, 50, 5},
                   {"set", 'a', 2, 10, 5},
                   {"set", 'a', 3, 10, 5},
                   {"set", 'a', 1, 10, 5}},
                  10,
                  {"a:1@10", "a:2@10", "a:3@10"}},
        OrderCase{"KilledAndSetAgainGoesLast",
                  {{"set", 'a', 1, 10, 5},
                   {"set", 'a', 2, 10, 5},
                   {"kill", 'a', 1, 0, 0},
                   {"set", 'a', 1, 10, 5}},
                  10,
                  {"a:2@10", "a:1@10"}},
        OrderCase{
            "NotYetDueStaysSet", {{"set", 'a', 1, 11, 1}, {"set", 'a', 2, 10, 9}}, 10, {"a:2@10"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// Six owners setting, killing and re-setting periodic and one-shot timers of mixed priorities
// between instants that jump over several expiries: the kernel delivers exactly what the
// reference does, and names the same next expiry after every step.
TEST(EventKernelOrderProperty, MatchesTheOrderOfLookingAtEveryTimer) {
    // Twenty fixed seeds make each run repeatable, and a failure names its seed and step.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        EventKernel kernel;
        ReferenceKernel reference;
        std::vector<std::string> got;
        std::vector<std::string> expected;
        std::mt19937 random(seed);
        std::vector<Trace> owners;
        // Reserving all six places means emplace_back never reallocates, so the owner addresses
        // the kernel holds stay valid.
        owners.reserve(6);
        for (char name = 'a'; name <= 'f'; ++name) {
            owners.emplace_back(kernel, got, name);
        }
        // Mirror of Trace for the reference: it logs the reference's now into expected.
        struct RefTrace final : TimerTarget {
            ReferenceKernel* kernel;
            std::vector<std::string>* log;
            char name;
            void timer(int id) override {
                log->push_back(std::string(1, name) + ":" + std::to_string(id) + "@" +
                               std::to_string(kernel->now));
            }
        };
        // Created at full size and never resized, so the addresses handed to the reference do not
        // move.
        std::vector<RefTrace> refOwners(6);
        for (std::size_t i = 0; i < refOwners.size(); ++i) {
            refOwners[i].kernel = &reference;
            refOwners[i].log = &expected;
            refOwners[i].name = static_cast<char>('a' + i);
        }
        EventKernel::Ms now = 0;
        for (int step = 0; step < 400; ++step) {
            // Each step draws an owner, an id from 0 to 3 and an action. Values 0 to 5 set a
            // timer, 6 and 7 kill one, and 8 and 9 advance the clock by 0 to 39 and run both
            // kernels. Each value is drawn once and given to both kernels.
            const std::size_t owner = random() % owners.size();
            const int id = static_cast<int>(random() % 4);
            const int what = static_cast<int>(random() % 10);
            if (what < 6) {
                // A period of at least 1 lets a periodic timer fall behind now after some
                // deliveries. A period of 0 would keep it due, and the reference's run loop would
                // never end.
                const EventKernel::Ms period = 1 + static_cast<EventKernel::Ms>(random() % 50);
                const bool periodic = random() % 2 == 0;
                const int priority = static_cast<int>(random() % 4);
                const EventKernel::Ms delay = static_cast<EventKernel::Ms>(random() % 60);
                kernel.setTimer(owners[owner], id, period, periodic, priority, delay);
                reference.setTimer(refOwners[owner], id, period, periodic, priority, delay);
            } else if (what < 8) {
                kernel.killTimer(owners[owner], id);
                reference.killTimer(refOwners[owner], id);
            } else {
                now += static_cast<EventKernel::Ms>(random() % 40);
                kernel.setNow(now);
                reference.now = now;
                kernel.runDueTimers();
                reference.runDueTimers();
            }
            // The earliest due time over every reference timer, due or not; it stays empty when no
            // timer is set. The kernel's nextDue must match it after every step.
            std::optional<EventKernel::Ms> earliest;
            for (const ReferenceKernel::Timer& t : reference.timers) {
                earliest = earliest ? std::min(*earliest, t.due) : t.due;
            }
            ASSERT_EQ(kernel.nextDue(), earliest) << "seed " << seed << ", step " << step;
        }
        EXPECT_EQ(got, expected) << "seed " << seed;
        // A non-empty log keeps the comparison above from passing with nothing delivered.
        EXPECT_FALSE(got.empty());
    }
}

} // namespace
} // namespace kelvra
