// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/simulation.h"

#include <functional>
#include <optional>
#include <string>

namespace kelvra {

// Milliseconds of wall-clock time since some fixed origin. The desktop reads a monotonic clock;
// tests set it by hand, so the driver can be tested without sleeping.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual EventKernel::Ms elapsedMs() const = 0;
};

// Drives a simulation in real time: simulated time runs `speed` times as fast as wall-clock
// time, from an anchor that is set again at every change of speed, pause or step, so the
// simulated clock never jumps; while paused it stands still. Every instant is delivered at its
// exact due time, however late the wake-up comes and whatever the speed, so a run gives the same
// events in the same order as the virtual clock for the same actions at the same instants. The
// driver owns no timer: its host (a QTimer in the desktop) calls wake() after msUntilNextDue(),
// catchUp() before it lets the user's input through and inputHandled() after.
class RealTimeDriver {
public:
    // The shortest wall-clock time between two wake-ups, a frame: at most 30 a second. Every
    // open window repaints once a frame, and a frame of 60 Hz cost twice as much (x50 with the
    // trend, events and reasoning windows: about 24 % of a core against 14 %) for motion that
    // is fluid either way: the trend moves about 1.3 pixels a frame at x50.
    static constexpr EventKernel::Ms kFrameMs = 33;

    RealTimeDriver(Simulation& simulation, const TimeSource& clock);

    void start();
    bool started() const { return m_started; }

    // While this answers false (a modal window is open), idle supervisor steps are held.
    void setIdleGate(std::function<bool()> idleAllowed) { m_idleAllowed = std::move(idleAllowed); }

    // The present instant on the simulated clock.
    EventKernel::Ms now() const;

    // Simulated milliseconds per wall-clock millisecond (1 and more); the simulated clock goes on
    // from the present instant at the new pace.
    void setSpeed(int factor);
    int speed() const { return m_speed; }
    // Delivers every instant before the present one and stops the simulated clock there. Input
    // is still handled, at the instant the clock stands at; what it changes takes effect when
    // the timers run again.
    void pause();
    // The simulated clock goes on from where it stands.
    void run();
    bool paused() const { return m_paused; }
    // Pauses, then delivers every instant up to and including the next 800 ms tick and stands
    // at that tick.
    void step();

    // The simulation was put back to the start (its clock is 0 again): the simulated clock
    // goes on from there, paused or running as it was.
    void clockReset();

    // Delivers every instant due at or before the present.
    void wake();
    // Delivers every instant due strictly before the present, so that input handled next acts
    // at the present instant, after all that came before it.
    void catchUp();
    // Input was handled at the present instant: deliver that instant (posted commands, due
    // timers, idle steps).
    void inputHandled();

    // How long until the next timer is due, in wall-clock ms at the present speed (0 when
    // overdue); none if no timer is set or the clock is paused.
    std::optional<EventKernel::Ms> msUntilNextDue() const;
    // How long the host waits before it calls wake(), in wall-clock ms: until the next timer is
    // due, but no sooner than a frame after the last wake-up; none when msUntilNextDue() is none.
    std::optional<EventKernel::Ms> msUntilNextWake() const;

private:
    void deliverDueBefore(EventKernel::Ms limit, bool inclusive);
    Simulation::IdleSteps idleSteps() const;

    Simulation& m_simulation;
    const TimeSource& m_clock;
    std::function<bool()> m_idleAllowed;
    // Simulated time is m_anchorSim + m_speed * (wall-clock time - m_anchorWall), or m_anchorSim
    // while paused.
    EventKernel::Ms m_anchorWall = 0;
    EventKernel::Ms m_anchorSim = 0;
    int m_speed = 1;
    // Wall-clock time of the last wake(); a frame after it is the earliest next one.
    std::optional<EventKernel::Ms> m_lastWakeWall;
    bool m_paused = false;
    bool m_started = false;
};

// A simulated instant as the desktop shows it: hours, minutes, seconds and tenths,
// "1:02:03.4".
std::string SimulatedTimeText(EventKernel::Ms ms);

} // namespace kelvra
