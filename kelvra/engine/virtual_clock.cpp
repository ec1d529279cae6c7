// SPDX-License-Identifier: MIT
#include "kelvra/engine/virtual_clock.h"

#include "kelvra/engine/simulation.h"

#include <algorithm>

namespace kelvra {

void VirtualClock::runUntil(EventKernel::Ms until, ActionScript* script) {
    EventKernel& kernel = m_simulation.kernel();
    for (;;) {
        std::optional<EventKernel::Ms> next = m_simulation.nextInstant();
        if (script != nullptr && !m_simulation.creationPending()) {
            const std::optional<EventKernel::Ms> action = script->nextActionAt();
            if (action && (!next || *action < *next)) {
                next = action;
            }
        }
        if (!next || *next > until) {
            break;
        }
        const EventKernel::Ms at = *next;
        if (script != nullptr) {
            m_simulation.deliverInstant(at, [script, at] { return script->performActionsAt(at); });
        } else {
            m_simulation.deliverInstant(at);
        }
    }
    kernel.setNow(std::max(kernel.now(), until));
}

} // namespace kelvra
