// SPDX-License-Identifier: MIT
#include "kelvra/network/event_kernel.h"

#include <algorithm>

namespace kelvra {

std::size_t EventKernel::find(const TimerTarget& owner, int id) const {
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].owner == &owner && m_timers[i].id == id) {
            return i;
        }
    }
    return m_timers.size();
}

void EventKernel::siftUp(std::size_t i) {
    const Timer moving = m_timers[i];
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!before(moving, m_timers[parent])) {
            break;
        }
        m_timers[i] = m_timers[parent];
        i = parent;
    }
    m_timers[i] = moving;
}

void EventKernel::siftDown(std::size_t i) {
    const std::size_t n = m_timers.size();
    const Timer moving = m_timers[i];
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n) {
            break;
        }
        if (child + 1 < n && before(m_timers[child + 1], m_timers[child])) {
            ++child;
        }
        if (!before(m_timers[child], moving)) {
            break;
        }
        m_timers[i] = m_timers[child];
        i = child;
    }
    m_timers[i] = moving;
}

void EventKernel::removeAt(std::size_t i) {
    const std::size_t last = m_timers.size() - 1;
    if (i != last) {
        std::swap(m_timers[i], m_timers[last]);
    }
    m_timers.pop_back();
    if (i < m_timers.size()) {
        siftUp(i);
        siftDown(i);
    }
}

bool EventKernel::setTimer(TimerTarget& owner, int id, Ms period, bool periodic, int priority,
                           std::optional<Ms> firstDelay) {
    // A period below 1 ms would make a periodic timer fire forever within one instant.
    period = std::max<Ms>(period, 1);
    const Ms due = m_now + firstDelay.value_or(period);
    const std::size_t i = find(owner, id);
    if (i < m_timers.size()) {
        m_timers[i] = Timer{due, priority, periodic, m_timers[i].order, &owner, period, id};
        siftUp(i);
        siftDown(i);
        return true;
    }
    m_timers.push_back(Timer{due, priority, periodic, m_nextOrder++, &owner, period, id});
    siftUp(m_timers.size() - 1);
    return true;
}

void EventKernel::killTimer(const TimerTarget& owner, int id) {
    const std::size_t i = find(owner, id);
    if (i < m_timers.size()) {
        removeAt(i);
    }
}

bool EventKernel::hasTimer(const TimerTarget& owner, int id) const {
    return find(owner, id) < m_timers.size();
}

std::optional<EventKernel::Ms> EventKernel::dueOf(const TimerTarget& owner, int id) const {
    const std::size_t i = find(owner, id);
    return i < m_timers.size() ? std::optional<Ms>(m_timers[i].due) : std::nullopt;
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
    if (std::erase_if(m_timers, [&](const Timer& t) { return t.owner == &owner; }) > 0) {
        std::make_heap(m_timers.begin(), m_timers.end(),
                       [](const Timer& a, const Timer& b) { return before(b, a); });
    }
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
    return m_timers.empty() ? std::nullopt : std::optional<Ms>(m_timers.front().due);
}

int EventKernel::runDueTimers() {
    int handled = 0;
    while (!m_timers.empty() && m_timers.front().due <= m_now) {
        Timer& timer = m_timers.front();
        TimerTarget* owner = timer.owner;
        const int id = timer.id;
        if (timer.periodic) {
            // Keep the phase: the next expiry follows from the due time, not from now.
            timer.due += timer.period;
            siftDown(0);
        } else {
            removeAt(0);
        }
        owner->timer(id);
        ++handled;
        drainPosted();
    }
    return handled;
}

} // namespace kelvra
