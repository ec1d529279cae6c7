#include "kelvra/engine/realtime_driver.h"

#include <algorithm>

namespace kelvra {

RealTimeDriver::RealTimeDriver(Simulation& simulation, const TimeSource& clock)
    : m_simulation(simulation), m_clock(clock) {}

void RealTimeDriver::start() {
    m_origin = m_clock.elapsedMs() - m_simulation.kernel().now();
    m_started = true;
    // The creation of the windows is the first instant.
    deliverDueBefore(m_simulation.kernel().now(), true);
}

EventKernel::Ms RealTimeDriver::now() const {
    return m_started ? m_clock.elapsedMs() - m_origin : m_simulation.kernel().now();
}

Simulation::IdleSteps RealTimeDriver::idleSteps() const {
    return !m_idleAllowed || m_idleAllowed() ? Simulation::IdleSteps::Run
                                             : Simulation::IdleSteps::Hold;
}

void RealTimeDriver::deliverDueBefore(EventKernel::Ms limit, bool inclusive) {
    for (;;) {
        const std::optional<EventKernel::Ms> next = m_simulation.nextInstant();
        if (!next || *next > limit || (!inclusive && *next == limit)) {
            return;
        }
        m_simulation.deliverInstant(*next, {}, idleSteps());
    }
}

void RealTimeDriver::wake() {
    if (m_started) {
        deliverDueBefore(now(), true);
    }
}

void RealTimeDriver::catchUp() {
    if (!m_started) {
        return;
    }
    const EventKernel::Ms present = now();
    deliverDueBefore(present, false);
    // The input acts at the present instant: a timer it starts counts from there.
    EventKernel& kernel = m_simulation.kernel();
    kernel.setNow(std::max(kernel.now(), present));
}

void RealTimeDriver::inputHandled() {
    if (!m_started) {
        return;
    }
    const EventKernel::Ms present = now();
    deliverDueBefore(present, false);
    m_simulation.deliverInstant(
        present, [] { return true; }, idleSteps());
}

std::optional<EventKernel::Ms> RealTimeDriver::msUntilNextDue() const {
    const std::optional<EventKernel::Ms> due = m_simulation.kernel().nextDue();
    if (!due || !m_started) {
        return std::nullopt;
    }
    return std::max<EventKernel::Ms>(0, *due - now());
}

} // namespace kelvra
