// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/event_kernel.h"

#include <optional>

namespace kelvra {

class Simulation;

// Timed actions that a virtual-clock run carries out (kelvra-sim's --at list, a lesson's
// timeline): when the next one is due, and carrying out all of those due at an instant.
class ActionScript {
public:
    virtual ~ActionScript() = default;
    virtual std::optional<EventKernel::Ms> nextActionAt() const = 0;
    // Carries out every action due at `at`; returns whether there was one.
    virtual bool performActionsAt(EventKernel::Ms at) = 0;
};

// Drives a simulation on a virtual clock: it jumps from one instant at which something is due
// (a timer or a scripted action) to the next, so a simulated day takes as long as its work.
class VirtualClock {
public:
    explicit VirtualClock(Simulation& simulation) : m_simulation(simulation) {}

    // Delivers every instant up to and including `until`, starting with the present one if it
    // has not been delivered yet.
    void runUntil(EventKernel::Ms until, ActionScript* script = nullptr);

private:
    Simulation& m_simulation;
    std::optional<EventKernel::Ms> m_lastDelivered;
};

} // namespace kelvra
