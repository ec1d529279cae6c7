// SPDX-License-Identifier: MIT
#include "kelvra/engine/simulation.h"

#include "kelvra/engine/virtual_clock.h"
#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelvra {

namespace {
// Set by the constructor and cleared by the destructor; while it is not null, constructing another
// Simulation aborts.
const Simulation* g_liveSimulation = nullptr;
} // namespace

Simulation::Simulation(int units) {
    if (g_liveSimulation != nullptr) {
        // Carrying on would re-initialise the network and the channel under the first one.
        std::fputs("Simulation: a second simulation was created while one is live; the network "
                   "model, the channel and the unit tables exist once per program\n",
                   stderr);
        std::abort();
    }
    g_liveSimulation = this;
    // The program-wide state is reset before this simulation's kernel is made the command queue
    // and before the main window model is built.
    resetProgramWideState(units);
    setCommandQueue(&m_kernel);
    m_mainWindow = std::make_unique<MainWindowModel>(m_kernel);
    m_loadPanel = std::make_unique<NetPanel>(NetPanel::kLoadTemplate);
    m_linePanel = std::make_unique<NetPanel>(NetPanel::kLineTemplate);
    // The destructor detaches this panel again before the panels are destroyed, so the main window
    // never holds a pointer to a freed panel.
    m_mainWindow->setLoadPanel(m_loadPanel.get());
}

Simulation::~Simulation() {
    // Teardown runs in reverse of construction: unhook the panel, free the panels and the window,
    // then the command queue, and last free the slot for the next Simulation.
    m_mainWindow->setLoadPanel(nullptr);
    m_linePanel.reset();
    m_loadPanel.reset();
    m_mainWindow.reset();
    setCommandQueue(nullptr);
    g_liveSimulation = nullptr;
}

// What a start sets of the program-wide state: the global settings, the channel and the
// network, the same for a new simulation and a restarted one.
void Simulation::resetProgramWideState(int units) {
    Globals().SetDefault(kVarTrafoAnz);
    Globals().SetDefault(kVarNennspannung);
    Globals().SetDefault(kVarVersion);
    // The unit count is clamped after the defaults are set, so 0 gives 1 unit and 12 gives 10.
    Globals().SetVar(kVarTrafoAnz, std::clamp(units, 1, 10));
    CommandPause() = false;
    ChannelInit();
    NetworkInit();
}

void Simulation::restart(int units) {
    // Resetting the kernel and the program-wide state is handed to the main window's restart as a
    // callback instead of being done here.
    m_mainWindow->restart([this, units] {
        m_kernel.reset();
        resetProgramWideState(units);
    });
    m_loadPanel->restart();
    m_linePanel->restart();
    m_plant.invalidate();
    // The next deliverInstant then counts as something having happened, and nextInstant() returns
    // the present time until it does.
    m_creationPending = true;
}

bool Simulation::deliverInstant(EventKernel::Ms at, const std::function<bool()>& external,
                                IdleSteps idle) {
    // The clock never moves back: an instant earlier than now is delivered at the present time.
    m_kernel.setNow(std::max(m_kernel.now(), at));
    bool happened = m_creationPending;
    m_creationPending = false;
    if (external && external()) {
        happened = true;
    }
    if (m_kernel.drainPosted()) {
        happened = true;
    }
    // This is read before the timers run and compared after the idle steps, so tickRan is true
    // only if the tick ran during this instant.
    const long ticksBefore = m_mainWindow->tickCount();
    if (m_kernel.runDueTimers() > 0) {
        happened = true;
    }
    if (happened && idle == IdleSteps::Run) {
        m_mainWindow->supervisorWindow().idleSteps(kIdleStepsPerInstant);
    }
    const bool tickRan = m_mainWindow->tickCount() != ticksBefore;
    // The observers only read: they share one sample of this instant.
    m_plant.beginObservers(m_kernel.now());
    m_notifying = true;
    // By index: an observer may subscribe another one meanwhile, which joins the round.
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        if (!m_observers[i].ended) {
            // The reference stays valid if the call subscribes another observer, because push_back
            // moves only the unique_ptr and not the heap object it owns.
            InstantObserver& call = *m_observers[i].call;
            call(m_kernel.now(), tickRan);
        }
    }
    m_notifying = false;
    m_plant.endObservers();
    if (m_observerEnded) {
        m_observerEnded = false;
        std::erase_if(m_observers, [](const Observer& entry) { return entry.ended; });
    }
    return happened;
}

// Ids count up from 1 and are not reused, so an old subscription cannot end a newer observer.
InstantSubscription Simulation::observeInstants(InstantObserver observer) {
    const int id = m_nextObserverId++;
    m_observers.push_back({id, std::make_unique<InstantObserver>(std::move(observer)), false});
    return InstantSubscription(this, id);
}

void Simulation::unsubscribe(int id) {
    for (Observer& entry : m_observers) {
        if (entry.id == id) {
            entry.ended = true;
        }
    }
    if (m_notifying) {
        m_observerEnded = true; // left in place until the round is over
    } else {
        std::erase_if(m_observers, [](const Observer& entry) { return entry.ended; });
    }
}

void InstantSubscription::reset() {
    if (m_simulation != nullptr) {
        // The pointer is cleared before unsubscribing, so a second reset, or the destructor after
        // a reset, does nothing.
        std::exchange(m_simulation, nullptr)->unsubscribe(m_id);
    }
}

void Simulation::idleStep() {
    m_mainWindow->supervisorWindow().command(CMD_CHECK);
}

void Simulation::runUntil(EventKernel::Ms until) {
    // Each call builds a fresh VirtualClock with no script, so only timers and pending creation
    // produce instants.
    VirtualClock(*this).runUntil(until);
}

} // namespace kelvra
