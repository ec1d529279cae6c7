// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace kelvra {

// The labelled values of one axis of the trend chart.
struct AxisTicks {
    double lo = 0.0; // the axis's ends, in the axis's unit
    double hi = 1.0;
    double step = 1.0;          // between neighbouring ticks
    int decimals = 0;           // enough to write every tick exactly
    std::vector<double> values; // ascending, all within [lo, hi]
};

// The smallest step of 1, 2 or 5 × 10^n that is at least `rough` and at least `smallest`.
double NiceStep(double rough, double smallest);

// Ticks at anchor + k × step, with the smallest nice step (at least `smallest`) whose labels lie
// at least gapPx apart on an axis lengthPx long. With `widen` the ends move out to the next
// tick, so that an automatic axis ends on labelled values; a range the user fixed is kept.
AxisTicks ValueTicks(double lo, double hi, double anchor, double smallest, double lengthPx,
                     double gapPx, bool widen);

// The voltage axis, in %: the setpoint is always inside and always a tick, so that the band
// reads as setpoint ± a round number; steps 0.1, 0.2, 0.5, 1, 2 ... %.
AxisTicks VoltageTicks(double lo, double hi, double setpoint, double lengthPx, double gapPx,
                       bool widen);

// The tap axis: taps are integers, so every tick is one (each tap, or every 2, 5, 10 ...), and
// an automatic axis keeps a tap of room beyond the highest and lowest position seen, so that a
// step on the outermost tap is not hidden by the frame.
AxisTicks TapTicks(double lowestTap, double highestTap, double lengthPx, double gapPx, bool widen);

// The current axis, in A, from zero.
AxisTicks CurrentTicks(double highest, double lengthPx, double gapPx);

} // namespace kelvra
