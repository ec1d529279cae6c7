// SPDX-License-Identifier: MIT
#include "kelvra/sim/sweep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelvra::sim {

namespace {

// Accepts only text that from_chars reads to its very end as a finite number, so "", "1x", a
// leading space, "inf" and "nan" all fail and each part of the range must be a plain number.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// Digits after the point of a number as typed (none for an exponent form: the shortest text
// then serves).
int decimalsOf(const std::string& text) {
    // An exponent form has no fixed count of decimals, so -1 tells valueText to fall back to the
    // %.15g form.
    if (text.find_first_of("eE") != std::string::npos) {
        return -1;
    }
    const auto point = text.find('.');
    // Counts every character after the point, trailing zeros included: "0.40" gives 2, "2" gives
    // 0.
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The value as the range was typed, so that 0.4 + 0.2 is "0.6" and not the sum's
// 0.6000000000000001; with as many digits as the range's numbers have.
std::string valueText(double value, int decimals) {
    char buffer[64];
    // Prints fixed, then drops trailing zeros and a bare point: 0.6000000000000001 with 1 decimal
    // prints "0.6", and 2.0 prints "2.0" and becomes "2"; a negative zero printed as "-0" becomes
    // "0".
    if (decimals >= 0 && decimals <= 15) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        std::string text = buffer;
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') {
                text.pop_back();
            }
            if (text.back() == '.') {
                text.pop_back();
            }
        }
        return text == "-0" ? "0" : text;
    }
    // Used for an exponent form or for more than 15 decimals.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

} // namespace

// Splits at the last '=', so the target may itself hold '=' (reg=0:RegRegelabw). Every value is
// turned into a real action at 0 s and checked, so one refused value fails the whole sweep.
bool ParseSweep(const std::string& text, Sweep& sweep, std::string& why) {
    // Reset first, so that a failed parse leaves no values from an earlier sweep.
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
    // Exactly two colons are needed; a third one, or a part that is not a number, fails here.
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
    // For 0.4:2.0:0.2 count is 9 (eight steps plus the start). It is compared while still a
    // double, so a huge range is refused before the int conversion below.
    if (count > kMaxSweepValues) {
        why = "more than " + std::to_string(kMaxSweepValues) + " values";
        return false;
    }
    const std::string fromText = range.substr(0, firstColon);
    const std::string stepText = range.substr(secondColon + 1);
    // The larger of FROM's and STEP's decimals; TO is not read, since every value is from + i *
    // step. Example: 0.4 and 0.2 give 1.
    const int decimals = decimalsOf(fromText) < 0 || decimalsOf(stepText) < 0
                             ? -1
                             : std::max(decimalsOf(fromText), decimalsOf(stepText));
    for (int i = 0; i < static_cast<int>(count); ++i) {
        // Each value is computed from i instead of by adding the step again and again, so rounding
        // does not build up over the run.
        const std::string text = valueText(from + i * step, decimals);
        double value = 0;
        // The number is read back from the text, so numbers[i] and values[i] agree exactly.
        parseNumber(text, value);
        scenario::Action action;
        std::string refused;
        // The same text an --at action would have, at 0 s, so the action parser decides whether
        // the target and the value are acceptable; its reason is passed on unchanged.
        if (!scenario::ParseAction("0:" + sweep.target + "=" + text, action, refused)) {
            why = refused;
            return false;
        }
        // Any other kind that the action parser accepts is refused here.
        if (action.kind != scenario::Action::Kind::Reg &&
            action.kind != scenario::Action::Kind::Trafo) {
            why = "only a reg= or trafo= setting can be swept";
            return false;
        }
        sweep.values.push_back(text);
        sweep.numbers.push_back(value);
        sweep.actions.push_back(action);
    }
    return true;
}

} // namespace kelvra::sim
