// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/event_kernel.h"
#include "kelvra/regulator/vantor.h"

#include <optional>

namespace kelvra {

class Simulation;

// Why a regulator did or did not tap, at the present instant: the terms of its last step as
// the step computed them (clVantor::lastStep), and what follows from them if nothing changes.
struct RegulatorReasoning {
    bool present = false;
    bool automatic = true;
    int program = 0; // parallel program in force
    ControlStepTerms step;
    // Measured voltage minus setpoint, V (before any correction).
    double deviation = 0.0;
    // The correction terms, each in V of the 100 V secondary; the one of the kind not chosen
    // is 0. The parallel term is the program's correction in bands times the band.
    double currentInfluence = 0.0;
    double lineDropCompensation = 0.0;
    double parallelProgram = 0.0;
    // The integrator's progress towards a command, -1 (lower) .. +1 (raise); it reaches ±1 at
    // the step that requests the command.
    double progress = 0.0;
    // Regulator steps from now until the step that gives the next command, and the time until
    // it, at the present corrected deviation; none inside the band, in manual, for a Slave or
    // while "d I" switches state.
    std::optional<int> stepsLeft;
    std::optional<EventKernel::Ms> msLeft;
    // True for a coming raise, false for a coming lower (valid with stepsLeft).
    bool raise = false;
    // A raise or lower command holds every regulator's step for 1000 ms; ms still to go.
    bool commandPause = false;
    EventKernel::Ms commandPauseLeft = 0;
    // After a command the next step may not give another one: a request it makes waits, with
    // the integrator full, for the step after.
    bool commandLatch = false;
    bool requestPending = false;
    EventKernel::Ms nextStepIn = 0; // ms until the regulator's next step
};

// The reasoning window's scale of bands is fixed at ±kDeviationScaleBands, so that a marker's
// place means the same from one tick to the next and a falling deviation is seen to fall. A
// value beyond the scale stands at the end it passed, marked as beyond.
inline constexpr double kDeviationScaleBands = 3.0;
struct ScalePlace {
    double at = 0.0; // on the scale, -kDeviationScaleBands .. +kDeviationScaleBands
    int beyond = 0;  // -1 past the lower end, +1 past the upper end, 0 on the scale
};
ScalePlace PlaceOnDeviationScale(double bands);

// The reasoning of unit `unit` (0..9) now. Reads the models only.
RegulatorReasoning ExplainRegulator(Simulation& simulation, int unit);

} // namespace kelvra
