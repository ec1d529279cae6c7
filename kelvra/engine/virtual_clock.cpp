// SPDX-License-Identifier: MIT
#include "kelvra/engine/virtual_clock.h"

#include "kelvra/engine/simulation.h"

#include <algorithm>

namespace kelvra {

void VirtualClock::runUntil(EventKernel::Ms until, ActionScript* script) {
    EventKernel& kernel = m_simulation.kernel();
    for (;;) {
        std::optional<EventKernel::Ms> next = m_simulation.nextInstant();
        const std::optional<EventKernel::Ms> action =
            script != nullptr ? script->nextActionAt() : std::nullopt;
        if (action && !m_simulation.creationPending() && (!next || *action < *next)) {
            next = action;
        }
        if (!next || *next > until) {
            break;
        }
        const EventKernel::Ms at = *next;
        // Most instants are a timer's alone: the script is asked only when an action is due.
        if (action && *action <= at) {
            m_simulation.deliverInstant(at, [script, at] { return script->performActionsAt(at); });
        } else {
            m_simulation.deliverInstant(at);
        }
    }
    kernel.setNow(std::max(kernel.now(), until));
}

} // namespace kelvra
