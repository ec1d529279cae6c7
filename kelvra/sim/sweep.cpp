// SPDX-License-Identifier: MIT
#include "kelvra/sim/sweep.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelvra::sim {

namespace {

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// The shortest text that reads back as the value, so that 0.6 is "0.6" and not the sum's
// 0.6000000000000001.
std::string shortest(double value) {
    char buffer[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        double back = 0;
        if (std::sscanf(buffer, "%lf", &back) == 1 && back == value) {
            break;
        }
    }
    return buffer;
}

} // namespace

bool ParseSweep(const std::string& text, Sweep& sweep, std::string& why) {
    sweep = Sweep{};
    const auto equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) {
        why = "must be TARGET=FROM:TO:STEP, as reg=0:RegRegelabw=0.4:2.0:0.2";
        return false;
    }
    sweep.target = text.substr(0, equals);
    const std::string range = text.substr(equals + 1);
    const auto firstColon = range.find(':');
    const auto secondColon =
        firstColon == std::string::npos ? std::string::npos : range.find(':', firstColon + 1);
    double from = 0;
    double to = 0;
    double step = 0;
    if (secondColon == std::string::npos || range.find(':', secondColon + 1) != std::string::npos ||
        !parseNumber(range.substr(0, firstColon), from) ||
        !parseNumber(range.substr(firstColon + 1, secondColon - firstColon - 1), to) ||
        !parseNumber(range.substr(secondColon + 1), step)) {
        why = "the range must be FROM:TO:STEP, three numbers";
        return false;
    }
    if (step <= 0) {
        why = "the step must be greater than 0";
        return false;
    }
    if (to < from) {
        why = "TO must not be less than FROM";
        return false;
    }
    // A hair of tolerance, so that 0.4:2.0:0.2 ends at 2.0 despite the sums' rounding.
    const double count = std::floor((to - from) / step * (1 + 1e-12) + 1e-9) + 1;
    if (count > kMaxSweepValues) {
        why = "more than " + std::to_string(kMaxSweepValues) + " values";
        return false;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        const double value = from + i * step;
        const std::string valueText = shortest(value);
        scenario::Action action;
        std::string refused;
        if (!scenario::ParseAction("0:" + sweep.target + "=" + valueText, action, refused)) {
            why = refused;
            return false;
        }
        if (action.kind != scenario::Action::Kind::Reg &&
            action.kind != scenario::Action::Kind::Trafo) {
            why = "only a reg= or trafo= setting can be swept";
            return false;
        }
        sweep.values.push_back(valueText);
        sweep.numbers.push_back(value);
        sweep.actions.push_back(action);
    }
    return true;
}

} // namespace kelvra::sim
