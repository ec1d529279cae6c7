// SPDX-License-Identifier: MIT
#include "kelvra/engine/realtime_driver.h"

#include <algorithm>
#include <cstdio>

namespace kelvra {

RealTimeDriver::RealTimeDriver(Simulation& simulation, const TimeSource& clock)
    : m_simulation(simulation), m_clock(clock) {}

void RealTimeDriver::start() {
    m_anchorWall = m_clock.elapsedMs();
    m_anchorSim = m_simulation.kernel().now();
    m_started = true;
    // The creation of the windows is the first instant.
    deliverDueBefore(m_simulation.kernel().now(), true);
}

EventKernel::Ms RealTimeDriver::now() const {
    if (!m_started) {
        return m_simulation.kernel().now();
    }
    if (m_paused) {
        return m_anchorSim;
    }
    return m_anchorSim + m_speed * (m_clock.elapsedMs() - m_anchorWall);
}

void RealTimeDriver::setSpeed(int factor) {
    factor = std::max(factor, 1);
    if (m_started && !m_paused) {
        m_anchorSim = now();
        m_anchorWall = m_clock.elapsedMs();
    }
    m_speed = factor;
}

void RealTimeDriver::pause() {
    if (m_paused) {
        return;
    }
    if (m_started) {
        // What falls due at the present instant waits for the next run or step, so that input
        // made while paused acts at this instant before its timers, as a timed action would.
        m_anchorSim = now();
        deliverDueBefore(m_anchorSim, false);
    }
    m_paused = true;
}

void RealTimeDriver::run() {
    if (!m_paused) {
        return;
    }
    m_anchorWall = m_clock.elapsedMs();
    m_paused = false;
}

void RealTimeDriver::step() {
    pause();
    if (!m_started) {
        return;
    }
    const std::optional<EventKernel::Ms> tick = m_simulation.nextTickAt();
    if (!tick) {
        return;
    }
    const EventKernel::Ms until = std::max(*tick, m_anchorSim);
    deliverDueBefore(until, true);
    m_anchorSim = until;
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

void RealTimeDriver::clockReset() {
    m_anchorSim = m_simulation.kernel().now();
    m_anchorWall = m_clock.elapsedMs();
}

void RealTimeDriver::wake() {
    // A paused clock keeps the present instant's timers for input to come before them.
    if (m_started && !m_paused) {
        m_lastWakeWall = m_clock.elapsedMs();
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
    if (!due || !m_started || m_paused) {
        return std::nullopt;
    }
    // Rounded up: a wake-up before the due instant would deliver nothing and wake again.
    const EventKernel::Ms ahead = std::max<EventKernel::Ms>(0, *due - now());
    return (ahead + m_speed - 1) / m_speed;
}

std::optional<EventKernel::Ms> RealTimeDriver::msUntilNextWake() const {
    const std::optional<EventKernel::Ms> due = msUntilNextDue();
    if (!due || !m_lastWakeWall) {
        return due;
    }
    const EventKernel::Ms frameEnds = *m_lastWakeWall + kFrameMs - m_clock.elapsedMs();
    return std::max(*due, frameEnds);
}

std::string SimulatedTimeText(EventKernel::Ms ms) {
    const EventKernel::Ms tenths = std::max<EventKernel::Ms>(ms, 0) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld",
                  static_cast<long long>(tenths / 36000), static_cast<long long>(tenths / 600 % 60),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

} // namespace kelvra
