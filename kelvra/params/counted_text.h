// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace kelvra {

// The things the windows and files count in words.
enum class CountedNoun { Step, Unit, Action, Entry };

// A count with its noun in the form the current language wants: "1 step" but "2 steps",
// "1 Schritt" but "0 Schritte", "1 paso" but "3 pasos". German, English and Spanish all take
// the singular for exactly one (either sign) and the plural for every other number, zero
// included, so one rule serves the three.
std::string CountedText(long count, CountedNoun noun);

} // namespace kelvra
