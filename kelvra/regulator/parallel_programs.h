// SPDX-License-Identifier: MIT
#pragma once

#include <array>

namespace kelvra {

// Values of the parallel program (variable 306). The capacitive state of "d I" is never chosen
// by the user: it is "d I" with bit 128 set, entered and left by the sign of the own phase.
inline constexpr int kProgramNone = 0;
inline constexpr int kProgramSlave = 1;
inline constexpr int kProgramMaster = 2;
inline constexpr int kProgramDI = 3;
inline constexpr int kProgramDIsinS = 4;
inline constexpr int kProgramDIsin = 5;
inline constexpr int kProgramDcos = 6;
inline constexpr int kProgramCapacitiveFlag = 128;
inline constexpr int kProgramDICapacitive = kProgramDI | kProgramCapacitiveFlag;

// -3 degrees in rad: the capacitive "d I" state is left only below it, which keeps a small
// leading current from switching the state at every step.
inline constexpr double kDICapacitiveReturnPhase = -0.05235987755982988;

// The four circulating-current methods, in the order of their coefficient and limit pairs.
enum class CirculatingMethod { DI = 0, DIsinS = 1, DIsin = 2, Dcos = 3 };
inline constexpr int kCirculatingMethods = 4;

// Sums over the present regulators of what they published at their last tick. Every sum
// starts at 0 and adds the records 0..9 in ascending order, the regulator itself included,
// so that every regulator of a group computes bit-identical sums.
double SumPrimaryCurrents(); // Σ Ip(j), A
double SumRatedPowers();     // Σ Pn(j), VA
struct CurrentComponents {
    double active = 0.0;   // Σ Ip(j)·cos φ(j), A
    double reactive = 0.0; // Σ Ip(j)·sin φ(j), A (negative when lagging)
};
CurrentComponents SumCurrentComponents();
int CountPresent();

// |xp| above the limit becomes the limit with the sign of xp (0 counts as positive).
double LimitCorrection(double xp, double limit);

// Posts code to the window of every present regulator but ownIndex, in ascending order.
void PostToOtherPresent(int ownIndex, int code);

// What one regulator needs to know about itself for the correction.
struct ParallelSettings {
    int program = kProgramNone;
    std::array<double, kCirculatingMethods> coefficient{}; // 100 / permissible Ikr, per A
    std::array<double, kCirculatingMethods> limit{};       // limit of the correction
    double networkAngle = 0.0;          // rad, arc cosine of the network power factor
    double knI = 1000.0;                // primary A per secondary A
    double ratedSecondaryCurrent = 1.0; // A
};

struct ParallelOutcome {
    // The step ends without a decision: "d I" switched state, or the program is unknown.
    bool endsStep = false;
    // The program in force afterwards (differs from the input only for the "d I" switch).
    int program = kProgramNone;
    // Correction in bands, added to the normalised deviation; positive leads towards lower.
    double xp = 0.0;
};

// The parallel correction of regulator ownIndex, whose own secondary current and phase
// (rad, relative to its voltage) were just read from the channel. Slave is not handled here:
// a Slave's step ends before it gets this far, so it counts as unknown.
ParallelOutcome ParallelCorrection(int ownIndex, double ownCurrent, double ownPhase,
                                   const ParallelSettings& settings);

} // namespace kelvra
