// SPDX-License-Identifier: MIT
#include "kelvra/network/event_kernel.h"

#include <algorithm>

namespace kelvra {

// The search is linear from the head and returns m_count when the timer is absent, so callers test
// k < m_count.
std::size_t EventKernel::find(const TimerTarget& owner, int id) const {
    for (std::size_t k = 0; k < m_count; ++k) {
        const Timer& timer = at(k);
        if (timer.owner == &owner && timer.id == id) {
            return k;
        }
    }
    return m_count;
}

void EventKernel::insert(const Timer& timer) {
    // The ring grows when it is full or still unused, doubling with a minimum of 16 so that its
    // length stays a power of two: 16 slots holding 16 timers become 32. The timers are copied in
    // order to slot 0, and the head restarts there.
    if (m_count > m_mask || m_ring.empty()) {
        std::vector<Timer> grown(std::max<std::size_t>(16, 2 * m_ring.size()));
        for (std::size_t k = 0; k < m_count; ++k) {
            grown[k] = at(k);
        }
        m_ring = std::move(grown);
        m_mask = m_ring.size() - 1;
        m_head = 0;
    }
    std::size_t k = m_count;
    // The new timer enters at the tail and moves toward the head while it sorts before its
    // neighbour. Because before is strict, it stops behind any timer with an equal key.
    while (k > 0 && before(timer, at(k - 1))) {
        at(k) = at(k - 1);
        --k;
    }
    at(k) = timer;
    ++m_count;
}

void EventKernel::erase(std::size_t k) {
    for (; k + 1 < m_count; ++k) {
        at(k) = at(k + 1);
    }
    --m_count;
}

bool EventKernel::setTimer(TimerTarget& owner, int id, Ms period, bool periodic, int priority,
                           std::optional<Ms> firstDelay) {
    // A period below 1 ms would make a periodic timer fire forever within one instant.
    period = std::max<Ms>(period, 1);
    // A firstDelay of 0 makes the timer due at the present instant.
    const Ms due = m_now + firstDelay.value_or(period);
    const std::size_t k = find(owner, id);
    // A timer that is set again keeps its original order, and with it its place among timers of
    // the same due time and priority.
    if (k < m_count) {
        const std::uint64_t order = at(k).order;
        erase(k);
        insert(Timer{due, priority, periodic, order, &owner, period, id});
        return true;
    }
    insert(Timer{due, priority, periodic, m_nextOrder++, &owner, period, id});
    return true;
}

void EventKernel::killTimer(const TimerTarget& owner, int id) {
    const std::size_t k = find(owner, id);
    if (k < m_count) {
        erase(k);
    }
}

bool EventKernel::hasTimer(const TimerTarget& owner, int id) const {
    return find(owner, id) < m_count;
}

std::optional<EventKernel::Ms> EventKernel::dueOf(const TimerTarget& owner, int id) const {
    const std::size_t k = find(owner, id);
    return k < m_count ? std::optional<Ms>(at(k).due) : std::nullopt;
}

void EventKernel::post(CommandTarget& target, int code) {
    m_posted.push_back({&target, code});
}

// Each command is removed from the queue before it runs, so commands its handler posts join the
// tail and are delivered within the same loop.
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
    // Those that stay keep their order.
    std::size_t kept = 0;
    // The kept timers are moved toward the head in place, keeping their sorted order.
    for (std::size_t k = 0; k < m_count; ++k) {
        if (at(k).owner != &owner) {
            at(kept++) = at(k);
        }
    }
    m_count = kept;
}

void EventKernel::forgetPosted(const CommandTarget& target) {
    std::erase_if(m_posted, [&](const Posted& p) { return p.target == &target; });
}

// m_nextOrder is not reset, so orders issued after the reset stay above the old ones.
void EventKernel::reset() {
    m_ring.clear();
    m_mask = 0;
    m_head = 0;
    m_count = 0;
    m_posted.clear();
    m_now = 0;
}

std::optional<EventKernel::Ms> EventKernel::nextDue() const {
    return m_count == 0 ? std::nullopt : std::optional<Ms>(at(0).due);
}

int EventKernel::runDueTimers() {
    int handled = 0;
    // A timer due at 5000 with a period of 1000 fires when now is 5300 and is put back at 6000.
    while (m_count > 0 && at(0).due <= m_now) {
        Timer timer = at(0);
        // Advancing the head removes the earliest timer. A periodic timer is put back before its
        // handler runs, so the handler can kill or reset it by id.
        m_head = (m_head + 1) & m_mask;
        --m_count;
        if (timer.periodic) {
            // Keep the phase: the next expiry follows from the due time, not from now.
            timer.due += timer.period;
            insert(timer);
        }
        timer.owner->timer(timer.id);
        ++handled;
        // Commands posted by the handler are delivered before the next due timer is chosen.
        drainPosted();
    }
    return handled;
}

} // namespace kelvra
