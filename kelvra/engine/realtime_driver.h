#pragma once

#include "kelvra/engine/simulation.h"

#include <functional>
#include <optional>

namespace kelvra {

// Milliseconds of wall-clock time since some fixed origin. The desktop reads a monotonic clock;
// tests set it by hand, so the driver can be tested without sleeping.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual EventKernel::Ms elapsedMs() const = 0;
};

// Drives a simulation in real time: simulated time is wall-clock time since start(). Every
// instant is delivered at its exact due time, however late the wake-up comes, so a run gives
// the same events in the same order as the virtual clock for the same actions at the same
// instants. The driver owns no timer: its host (a QTimer in the desktop) calls wake() after
// msUntilNextDue(), catchUp() before it lets the user's input through and inputHandled() after.
class RealTimeDriver {
public:
    RealTimeDriver(Simulation& simulation, const TimeSource& clock);

    void start();
    bool started() const { return m_started; }

    // While this answers false (a modal window is open), idle supervisor steps are held.
    void setIdleGate(std::function<bool()> idleAllowed) { m_idleAllowed = std::move(idleAllowed); }

    // The present instant on the simulated clock.
    EventKernel::Ms now() const;

    // Delivers every instant due at or before the present.
    void wake();
    // Delivers every instant due strictly before the present, so that input handled next acts
    // at the present instant, after all that came before it.
    void catchUp();
    // Input was handled at the present instant: deliver that instant (posted commands, due
    // timers, idle steps).
    void inputHandled();

    // How long until the next timer is due, in wall-clock ms (0 when overdue); none if no timer.
    std::optional<EventKernel::Ms> msUntilNextDue() const;

private:
    void deliverDueBefore(EventKernel::Ms limit, bool inclusive);
    Simulation::IdleSteps idleSteps() const;

    Simulation& m_simulation;
    const TimeSource& m_clock;
    std::function<bool()> m_idleAllowed;
    EventKernel::Ms m_origin = 0; // wall-clock ms at simulated 0
    bool m_started = false;
};

} // namespace kelvra
