// SPDX-License-Identifier: MIT
#include "kelvra/engine/trend_axes.h"

#include <algorithm>
#include <cmath>

namespace kelvra {

namespace {

// Tolerance for a value that lies on a tick but was computed with rounding error, in steps.
constexpr double kOnTick = 1e-9;

// Digits after the point that write x exactly, up to three (the chart shows no finer values).
int decimalsOf(double x) {
    // Tries 0, 1 and 2 digits and returns 3 if none fits. For example, 0.25 fails at 0 and 1 and
    // fits at 2 (25), and 0.125 gives 3.
    for (int d = 0; d < 3; ++d) {
        const double scaled = x * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled))) {
            return d;
        }
    }
    return 3;
}

double roundedTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(x * scale) / scale;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

} // namespace

double NiceStep(double rough, double smallest) {
    const double wanted = std::max(rough, smallest);
    // NaN, infinity, zero or a negative value falls back to `smallest`, or to 1 if that is not
    // positive either.
    if (!std::isfinite(wanted) || wanted <= 0.0) {
        return smallest > 0.0 ? smallest : 1.0;
    }
    // Starts at the decade of the wanted step. With wanted 0.37 the decade is 0.1, and 0.1 and 0.2
    // fall short, so 0.5 is returned. With wanted 7, 1, 2 and 5 all fail and the next decade gives
    // 10.
    double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (;;) {
        for (double mantissa : {1.0, 2.0, 5.0}) {
            const double step = mantissa * decade;
            // A step that equals the wanted one up to rounding is taken: 0.1 must stay 0.1.
            if (step >= wanted * (1.0 - 1e-9) && step >= smallest * (1.0 - 1e-9)) {
                return step;
            }
        }
        decade *= 10.0;
    }
}

AxisTicks ValueTicks(double lo, double hi, double anchor, double smallest, double lengthPx,
                     double gapPx, bool widen) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = anchor - smallest;
        hi = anchor + smallest;
    }
    if (hi < lo) {
        std::swap(lo, hi);
    }
    // A range narrower than `smallest` is widened around its midpoint to exactly `smallest`.
    if (hi - lo < smallest) {
        const double mid = (lo + hi) / 2.0;
        lo = mid - smallest / 2.0;
        hi = mid + smallest / 2.0;
    }
    AxisTicks axis;
    lengthPx = std::max(lengthPx, 1.0);
    // The rough step covers gapPx pixels. For example, a range of 4 on 400 px with a 40 px gap
    // gives 0.4, which rounds up to a step of 0.5.
    double step = NiceStep((hi - lo) * gapPx / lengthPx, smallest);
    for (int attempt = 0; attempt < 64; ++attempt) {
        axis.lo = lo;
        axis.hi = hi;
        if (widen) {
            // The ends snap outward to anchor + k × step, and kOnTick keeps an end that already
            // lies on a tick from moving a whole step.
            axis.lo = anchor + std::floor((lo - anchor) / step + kOnTick) * step;
            axis.hi = anchor + std::ceil((hi - anchor) / step - kOnTick) * step;
        }
        // Widening can shrink the distance between labels below the gap: then the next step.
        if (step / (axis.hi - axis.lo) * lengthPx >= gapPx * (1.0 - 1e-9)) {
            break;
        }
        // Each retry grows the step by at least half and then rounds it to a nice value. After 64
        // attempts the last step is kept even if the labels are closer than the gap.
        step = NiceStep(step * 1.5, smallest);
    }
    axis.step = step;
    // Both the step and the anchor count, so anchor + k × step is written exactly. For example,
    // step 0.5 with anchor 100.25 gives 2 decimals.
    axis.decimals = std::max(decimalsOf(step), decimalsOf(anchor));
    axis.lo = roundedTo(axis.lo, axis.decimals + 3);
    axis.hi = roundedTo(axis.hi, axis.decimals + 3);
    // These are the first and last tick indices inside the rounded ends, so every value lies
    // within [lo, hi].
    const double kLo = std::ceil((axis.lo - anchor) / step - kOnTick);
    const double kHi = std::floor((axis.hi - anchor) / step + kOnTick);
    for (double k = kLo; k <= kHi; k += 1.0) {
        axis.values.push_back(roundedTo(anchor + k * step, axis.decimals));
    }
    return axis;
}

AxisTicks VoltageTicks(double lo, double hi, double setpoint, double lengthPx, double gapPx,
                       bool widen) {
    // The range is stretched to include the setpoint only when both ends are finite. Otherwise
    // ValueTicks centres the axis on the setpoint.
    if (std::isfinite(lo) && std::isfinite(hi)) {
        lo = std::min(lo, setpoint);
        hi = std::max(hi, setpoint);
    }
    return ValueTicks(lo, hi, setpoint, 0.1, lengthPx, gapPx, widen);
}

AxisTicks TapTicks(double lowestTap, double highestTap, double lengthPx, double gapPx, bool widen) {
    if (widen) {
        // For example, taps seen from 3 to 7 give an axis from 2 to 8. With anchor 0 and smallest
        // 1, every tick is an integer.
        lowestTap = std::floor(lowestTap) - 1.0;
        highestTap = std::ceil(highestTap) + 1.0;
    }
    return ValueTicks(lowestTap, highestTap, 0.0, 1.0, lengthPx, gapPx, widen);
}

AxisTicks CurrentTicks(double highest, double lengthPx, double gapPx) {
    // A highest value that is not finite or not positive gives an axis up to 1. The axis always
    // starts at 0 and is always widened.
    const double top = std::isfinite(highest) && highest > 0.0 ? highest : 1.0;
    return ValueTicks(0.0, top, 0.0, 0.001, lengthPx, gapPx, true);
}

} // namespace kelvra
