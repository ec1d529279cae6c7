// SPDX-License-Identifier: MIT
#include "kelvra/engine/reasoning.h"

#include "kelvra/engine/simulation.h"

#include <algorithm>
#include <cmath>

namespace kelvra {

namespace {

// A step adds so little near the band's edge under a large time factor that a command would
// need thousands of steps; the count stops there as "not in sight".
constexpr int kMostStepsCounted = 100000;
constexpr EventKernel::Ms kStepPeriod = 1000; // ms, the regulator's step timer

} // namespace

RegulatorReasoning ExplainRegulator(Simulation& simulation, int unit) {
    using Outcome = ControlStepTerms::Outcome;
    RegulatorReasoning r;
    MainWindowModel& main = simulation.mainWindow();
    if (unit < 0 || unit >= 10 || main.vantorWindow(unit) == nullptr) {
        return r;
    }
    EventKernel& kernel = simulation.kernel();
    const EventKernel::Ms now = kernel.now();
    VantorWindowModel& window = *main.vantorWindow(unit);
    const clVantor& v = window.vantor();
    const ControlStepTerms& step = v.lastStep();
    r.present = true;
    r.automatic = v.isAutomatic();
    r.program = v.parallelProgram();
    r.step = step;
    r.deviation = step.voltage - step.setpoint;
    if (step.influenceKind == kInfluenceLdc) {
        r.lineDropCompensation = step.influence;
    } else {
        r.currentInfluence = step.influence;
    }
    r.parallelProgram = step.parallel * step.band;
    r.commandLatch = v.commandLatch();
    r.requestPending = v.raiseRequestPending() || v.lowerRequestPending();

    // The integrator as the step left it, before a command emptied it: at the requesting step
    // it stands at 1 or beyond.
    const double direction = step.x > 0.0 ? -1.0 : 1.0;
    if (step.outcome == Outcome::Integrating || step.outcome == Outcome::Request) {
        r.progress = direction * std::min(step.integrator, 1.0);
    }

    // The pause ends when the first command timer expires (whichever unit started it).
    EventKernel::Ms pauseEnd = now;
    if (CommandPause()) {
        std::optional<EventKernel::Ms> first;
        for (int k = 0; k < 10; ++k) {
            if (VantorWindowModel* other = main.vantorWindow(k)) {
                if (const auto due = kernel.dueOf(*other, other->commandTimerId())) {
                    first = first ? std::min(*first, *due) : *due;
                }
            }
        }
        if (first) {
            r.commandPause = true;
            pauseEnd = *first;
            r.commandPauseLeft = std::max<EventKernel::Ms>(0, *first - now);
        }
    }
    const std::optional<EventKernel::Ms> nextStep = kernel.dueOf(window, window.tickTimerId());
    if (!nextStep) {
        return r;
    }
    r.nextStepIn = *nextStep - now;

    if ((step.outcome != Outcome::Integrating && step.outcome != Outcome::Request) ||
        !r.automatic) {
        return r;
    }
    // The steps to come add the same increment to what the integrator holds now, in the same
    // arithmetic as the step itself, until it reaches 1. Steps due while the pause lasts are
    // skipped (at the pause's last instant the step timers run before the command timer that
    // ends it); a unit whose own command timer runs steps once more when it expires, which
    // may request a command but never gives one, and ends the latch.
    const double increment = step.increment;
    const std::optional<EventKernel::Ms> ownCommand = kernel.dueOf(window, window.commandTimerId());
    bool requested = r.requestPending;
    bool latch = r.commandLatch;
    bool afterCommandPending = ownCommand.has_value();
    double integrator = v.delayIntegrator();
    EventKernel::Ms tick = *nextStep;
    while (r.commandPause && tick <= pauseEnd) {
        tick += kStepPeriod;
    }
    if (!requested && !(increment > 0.0)) {
        return r;
    }
    int steps = 0;
    EventKernel::Ms due = 0;
    bool found = false;
    while (!found && steps < kMostStepsCounted) {
        const bool cycle = !(afterCommandPending && *ownCommand < tick);
        due = cycle ? tick : *ownCommand;
        ++steps;
        if (!requested) {
            integrator += increment;
            if (integrator >= 1.0) {
                requested = true;
                integrator = 0.0;
            }
        }
        if (!cycle) {
            afterCommandPending = false;
            latch = false;
            continue;
        }
        tick += kStepPeriod;
        found = requested && !latch;
        latch = false;
    }
    if (!found) {
        return r;
    }
    r.stepsLeft = steps;
    r.msLeft = due - now;
    r.raise = direction > 0.0;
    return r;
}

ScalePlace PlaceOnDeviationScale(double bands) {
    ScalePlace place;
    if (!std::isfinite(bands)) {
        place.beyond = std::signbit(bands) ? -1 : 1;
        place.at = place.beyond * kDeviationScaleBands;
        return place;
    }
    place.beyond = bands > kDeviationScaleBands ? 1 : bands < -kDeviationScaleBands ? -1 : 0;
    place.at = std::clamp(bands, -kDeviationScaleBands, kDeviationScaleBands);
    return place;
}

} // namespace kelvra
