// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/scenario/action.h"

#include <string>
#include <vector>

namespace kelvra::sim {

// A setting swept over values: reg=0:RegRegelabw=0.4:2.0:0.2 sets the key of regulator 0 to
// 0.4, 0.6, ... 2.0, one run each. The part before the last '=' is a trafo= or reg= action
// without its value, so anything an --at action may set can be swept, by number or by key.
struct Sweep {
    std::string target;              // "reg=0:RegRegelabw", as written
    std::vector<std::string> values; // as the action is given them, shortest form
    std::vector<double> numbers;     // the same values
    // The action of each value, at 0 s.
    std::vector<scenario::Action> actions;
};

// The most runs one sweep makes: more is a typing error, not a study.
inline constexpr int kMaxSweepValues = 1000;

// False, with why set, for a malformed text, a step that is not positive, an end below the
// start, more than kMaxSweepValues values, or an action the timeline would refuse.
bool ParseSweep(const std::string& text, Sweep& sweep, std::string& why);

} // namespace kelvra::sim
