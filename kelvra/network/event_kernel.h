// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/command_target.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kelvra {

// Something that owns timers of the event kernel (a window with SetTimer ids).
class TimerTarget {
public:
    virtual ~TimerTarget() = default;
    virtual void timer(int id) = 0;
};

// Order of timers that fall due at the same instant: lower goes first. These follow the
// timer ids of the windows so that one instant is processed the same way by every driver.
namespace TimerPriority {
inline constexpr int MainTick = 1;
inline constexpr int RegulatorTick = 10;    // + unit index
inline constexpr int RegulatorCommand = 30; // + unit index
inline constexpr int SupervisorFlash = 100;
} // namespace TimerPriority

// Stands in for the window system's timers and posted messages. Time is in milliseconds on
// the kernel's own clock, which a driver advances: the GUI in real time, kelvra-sim and the
// tests virtually, jumping from one expiry to the next.
class EventKernel final : public CommandQueue {
public:
    using Ms = std::int64_t;

    Ms now() const { return m_now; }
    void setNow(Ms now) { m_now = now; }

    // Starts (or restarts) timer id of owner. A periodic timer keeps its phase; a one-shot
    // timer is removed when it fires. The first expiry is now + firstDelay (default: the
    // period). Returns false if the timer could not be set (never, with this kernel).
    bool setTimer(TimerTarget& owner, int id, Ms period, bool periodic, int priority,
                  std::optional<Ms> firstDelay = std::nullopt);
    void killTimer(const TimerTarget& owner, int id);
    bool hasTimer(const TimerTarget& owner, int id) const;
    // When timer id of owner falls due next; none if it is not set.
    std::optional<Ms> dueOf(const TimerTarget& owner, int id) const;

    void post(CommandTarget& target, int code) override;
    // Delivers posted commands in FIFO order, including those posted meanwhile. Returns
    // whether anything was delivered.
    bool drainPosted();
    bool hasPosted() const { return !m_posted.empty(); }

    // Drops every timer and posted command of an object that is going away.
    void forgetTimers(const TimerTarget& owner);
    void forgetPosted(const CommandTarget& target);

    // Drops every timer and posted command and puts the clock back to 0, as a new kernel is:
    // the owners arm their timers again as they did when they were created.
    void reset();

    // The earliest expiry of any timer.
    std::optional<Ms> nextDue() const;

    // Delivers, one at a time, every timer due at or before now, lowest (due, priority)
    // first, choosing afresh after each handler and draining posted commands after each.
    // Returns how many timer handlers ran.
    int runDueTimers();

private:
    struct Timer {
        Ms due;
        int priority;
        bool periodic;
        // Among timers of the same due time and priority, the one set first goes first; a
        // timer set again keeps its place.
        std::uint64_t order;
        TimerTarget* owner;
        Ms period;
        int id;
    };
    struct Posted {
        CommandTarget* target;
        int code;
    };

    // The timers are kept sorted, next to fall due first, in a ring: the one to deliver is
    // always at the head, and it leaves by moving the head on. A periodic timer that fired goes
    // back one period later, which is after every other timer or nearly so (they run with
    // periods of about a second), so it is placed at the tail with no or few moves. The kernel
    // holds a handful of timers (the tick, a regulator's two per unit, the supervisor's flash,
    // a timeline's), so a timer that must move further costs less than sifting through a heap.
    static bool before(const Timer& a, const Timer& b) {
        if (a.due != b.due) {
            return a.due < b.due;
        }
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    }
    // The k-th timer to fall due.
    Timer& at(std::size_t k) { return m_ring[(m_head + k) & m_mask]; }
    const Timer& at(std::size_t k) const { return m_ring[(m_head + k) & m_mask]; }
    std::size_t find(const TimerTarget& owner, int id) const; // k, or m_count
    void insert(const Timer& timer);
    void erase(std::size_t k);

    std::vector<Timer> m_ring; // a power of two long, or empty
    std::size_t m_mask = 0;    // m_ring.size() - 1 while it has any; kept, as every step uses it
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::uint64_t m_nextOrder = 0;
    std::deque<Posted> m_posted;
    Ms m_now = 0;
};

} // namespace kelvra
