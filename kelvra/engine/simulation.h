// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/plant_sample.h"
#include "kelvra/engine/subscription.h"
#include "kelvra/network/event_kernel.h"
#include "kelvra/network/net_panel.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvra {

// The whole simulator without a window: the network, the channel, the main window's model with
// its units, the supervisor and both panels, on one event kernel. The desktop, kelvra-sim, the
// tests and the benchmarks all build exactly this; only the driver of its clock differs.
//
// There is at most one live Simulation per process: the network model, the exchange channel,
// clGlobals and the unit tables it fills are program-wide. Constructing a second one while the
// first lives is a programming error that would corrupt the first; it stops the program with a
// message on standard error instead.
//
// Every driver delivers simulated time through deliverInstant(), so one instant is processed in
// one order everywhere:
//   1. whatever the caller does at that instant (user input, a script's actions);
//   2. the posted commands, in FIFO order;
//   3. every timer due at or before the instant, in (due, priority) order, the posted commands
//      after each;
//   4. if anything happened, kIdleStepsPerInstant idle supervisor steps (command 284), unless
//      the caller holds them (a modal window is open).
class Simulation {
public:
    // The message loop's idle steps after one batch of events: one per rotating supervisor check.
    static constexpr int kIdleStepsPerInstant = 3;

    enum class IdleSteps { Run, Hold };

    // units: TrafoAnz at start (1..10); the program always starts with the default 3.
    explicit Simulation(int units = 3);
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    EventKernel& kernel() { return m_kernel; }
    MainWindowModel& mainWindow() { return *m_mainWindow; }
    NetPanel& loadPanel() { return *m_loadPanel; }
    NetPanel& linePanel() { return *m_linePanel; }
    // The one reader of what the plant shows, for every observer.
    PlantSampler& plant() { return m_plant; }

    // Delivers one instant of simulated time in the order above. `external` does the caller's
    // part (step 1) and returns whether it did anything; it may be empty. Returns whether
    // anything happened at the instant.
    bool deliverInstant(EventKernel::Ms at, const std::function<bool()>& external = {},
                        IdleSteps idle = IdleSteps::Run);

    // Called after every delivered instant with the instant and whether the 800 ms tick ran in
    // it (kelvra-sim writes its CSV row there; a recorder and the windows listen too), in the
    // order of subscription. None may change the simulation.
    using InstantObserver = std::function<void(EventKernel::Ms at, bool tickRan)>;
    // Subscribes an observer until the returned subscription is dropped or reset.
    [[nodiscard]] InstantSubscription observeInstants(InstantObserver observer);

    // Whether the first instant (the creation of the windows) is still to be delivered.
    bool creationPending() const { return m_creationPending; }
    // The next instant a driver must deliver by itself: the present one while the creation is
    // pending, otherwise the earliest timer; none when no timer is set.
    std::optional<EventKernel::Ms> nextInstant() const {
        return m_creationPending ? std::optional<EventKernel::Ms>(m_kernel.now())
                                 : m_kernel.nextDue();
    }

    // When the main window's 800 ms tick runs next; none before the window exists.
    std::optional<EventKernel::Ms> nextTickAt() const {
        return m_kernel.dueOf(*m_mainWindow, MainWindowModel::kTickTimerId);
    }

    // Puts the whole simulation back where a new Simulation(units) starts: every unit built
    // anew (taps 0, automatic, no pause or integrator left), the supervisor and both panels as
    // created, the network and the channel initialised, no timer or posted command left of
    // before, and the clock at 0 with every timer armed in the phase of a fresh start. The
    // objects stay the same, so views and observers keep their references; an observer that
    // keeps history of its own is restarted by its owner.
    void restart(int units = 3);

    // One idle supervisor step (command 284).
    void idleStep();

    // The virtual clock, for tests: delivers every instant up to and including `until`.
    void runUntil(EventKernel::Ms until);

private:
    static void resetProgramWideState(int units);
    EventKernel m_kernel;
    std::unique_ptr<MainWindowModel> m_mainWindow;
    std::unique_ptr<NetPanel> m_loadPanel;
    std::unique_ptr<NetPanel> m_linePanel;
    friend class InstantSubscription;
    void unsubscribe(int id);
    // Each observer on the heap: one that subscribes another or ends its own subscription
    // while it is being called keeps running in place.
    struct Observer {
        int id = 0;
        std::unique_ptr<InstantObserver> call;
        bool ended = false;
    };
    std::vector<Observer> m_observers;
    int m_nextObserverId = 1;
    // While observers are being called, one that unsubscribes (a window closing) is only
    // marked, and removed after the round.
    bool m_notifying = false;
    bool m_observerEnded = false; // an observer ended during the round: erase it after
    // The creation of the main window is itself something that happened, at the first instant.
    bool m_creationPending = true;
    PlantSampler m_plant{*this};
};

} // namespace kelvra
