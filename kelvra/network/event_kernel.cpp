// SPDX-License-Identifier: MIT
#include "kelvra/network/event_kernel.h"

#include <algorithm>

namespace kelvra {

bool EventKernel::setTimer(TimerTarget& owner, int id, Ms period, bool periodic, int priority,
                           std::optional<Ms> firstDelay) {
    // A period below 1 ms would make a periodic timer fire forever within one instant.
    period = std::max<Ms>(period, 1);
    const Ms due = m_now + firstDelay.value_or(period);
    for (Timer& t : m_timers) {
        if (t.owner == &owner && t.id == id) {
            t = Timer{&owner, id, period, due, priority, periodic};
            return true;
        }
    }
    m_timers.push_back(Timer{&owner, id, period, due, priority, periodic});
    return true;
}

void EventKernel::killTimer(const TimerTarget& owner, int id) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.owner == &owner && t.id == id; });
}

bool EventKernel::hasTimer(const TimerTarget& owner, int id) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.owner == &owner && t.id == id; });
}

std::optional<EventKernel::Ms> EventKernel::dueOf(const TimerTarget& owner, int id) const {
    const auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
        return t.owner == &owner && t.id == id;
    });
    return found != m_timers.end() ? std::optional<Ms>(found->due) : std::nullopt;
}

void EventKernel::post(CommandTarget& target, int code) {
    m_posted.push_back({&target, code});
}

bool EventKernel::drainPosted() {
    bool delivered = false;
    while (!m_posted.empty()) {
        const Posted next = m_posted.front();
        m_posted.pop_front();
        next.target->command(next.code);
        delivered = true;
    }
    return delivered;
}

void EventKernel::forgetTimers(const TimerTarget& owner) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.owner == &owner; });
}

void EventKernel::forgetPosted(const CommandTarget& target) {
    std::erase_if(m_posted, [&](const Posted& p) { return p.target == &target; });
}

void EventKernel::reset() {
    m_timers.clear();
    m_posted.clear();
    m_now = 0;
}

std::optional<EventKernel::Ms> EventKernel::nextDue() const {
    std::optional<Ms> earliest;
    for (const Timer& t : m_timers) {
        if (!earliest || t.due < *earliest) {
            earliest = t.due;
        }
    }
    return earliest;
}

int EventKernel::runDueTimers() {
    int handled = 0;
    for (;;) {
        std::size_t next = m_timers.size();
        for (std::size_t i = 0; i < m_timers.size(); ++i) {
            const Timer& t = m_timers[i];
            if (t.due > m_now) {
                continue;
            }
            if (next == m_timers.size() || t.due < m_timers[next].due ||
                (t.due == m_timers[next].due && t.priority < m_timers[next].priority)) {
                next = i;
            }
        }
        if (next == m_timers.size()) {
            return handled;
        }
        Timer& timer = m_timers[next];
        TimerTarget* owner = timer.owner;
        const int id = timer.id;
        if (timer.periodic) {
            // Keep the phase: the next expiry follows from the due time, not from now.
            timer.due += timer.period;
        } else {
            m_timers.erase(m_timers.begin() + static_cast<std::ptrdiff_t>(next));
        }
        owner->timer(id);
        ++handled;
        drainPosted();
    }
}

} // namespace kelvra
