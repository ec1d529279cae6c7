// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kelvra::scenario {

// One action of a timeline: what a user does through the windows, at a time in ms.
struct Action {
    enum class Kind {
        Load,
        Line,
        Nominal,
        Trafo,
        Reg,
        Raise,
        Lower,
        Manual,
        Auto,
        Add,
        Remove,
        Open,
        Save
    };
    std::int64_t timeMs = 0;
    Kind kind = Kind::Add;
    int unit = 0;
    std::uint32_t varId = 0; // trafo/reg: named by its number or its key
    std::string first;       // load/line first value, VALUE of trafo/reg, FILE of open/save
    std::string second;      // load/line second value
    double number = 0;       // nominal voltage in V
};

// Parses one TIME:ACTION text, as --at and an exercise's timeline write it. On failure returns
// false and sets why to the reason, in the words of the command line.
bool ParseAction(const std::string& text, Action& action, std::string& why);

// The pieces of the command line's syntax that the options share with the actions: a time in
// seconds (any finite number from 0 on; the refusal, or an empty text), a whole number within a
// range, and two values separated by one comma.
std::string ParseSeconds(const std::string& text, double& seconds);
bool ParseIntInRange(const std::string& text, int low, int high, int& value);
bool SplitPair(const std::string& text, std::pair<std::string, std::string>& pair);

} // namespace kelvra::scenario
