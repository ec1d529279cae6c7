// SPDX-License-Identifier: MIT
#include "kelvra/scenario/action.h"

#include "kelvra/params/format_text.h"
#include "kelvra/params/number_text.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/trafo/trafo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

namespace kelvra::scenario {

namespace {

// Each parser returns why the text was refused, or an empty text when it was taken.
using Refusal = std::string;

constexpr const char* kUnitRange = "unit must be an integer 0..9";

// from_chars takes no leading '+' or whitespace, and the ptr check refuses trailing text. For
// example, "07" gives 7, but "+3" and "3x" are both refused.
bool parseInt(const std::string& text, int low, int high, int& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(begin, end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= low &&
           value <= high;
}

bool parseUnsigned(const std::string& text, std::uint32_t& value) {
    const char* end = text.data() + text.size();
    // A '-' or a value above 4294967295, such as "4294967296", makes from_chars fail, so it is
    // refused.
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// A number of the command line: the whole text must be one.
bool parseNumber(const std::string& text, double& value) {
    // The space test comes first, so "1 2" is refused whatever ParseNumber would take from it;
    // ParseNumber returns 0 on success.
    return text.find(' ') == std::string::npos && ParseNumber(text, value) == 0;
}

// A time in seconds: any finite number from 0 on.
Refusal parseSeconds(const std::string& text, double& seconds) {
    if (!parseNumber(text, seconds)) {
        return "time '" + text + "' is not a number";
    }
    // NaN passes the negative test and is caught by the finite test; "-inf" is caught as negative.
    if (seconds < 0) {
        return "time must not be negative";
    }
    if (!std::isfinite(seconds)) {
        return "time must be finite";
    }
    return {};
}

// Whole milliseconds, rounded half up; a time beyond the clock's range is never reached.
std::int64_t toMilliseconds(double seconds) {
    // For example, 1.2345 s gives 1234.5 + 0.5, which floors to 1235 ms, and 0.0004 s gives 0 ms.
    // Converting a double of 2^63 or more to int64 is undefined, so such values are clamped to the
    // maximum.
    const double ms = std::floor(seconds * 1000.0 + 0.5);
    constexpr double kClockEnd = 9223372036854775808.0; // 2^63
    return ms >= kClockEnd ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(ms);
}

bool splitPair(const std::string& text, std::pair<std::string, std::string>& pair) {
    const auto comma = text.find(',');
    // Exactly one comma is required, so "1,2,3" is refused; "," passes with two empty halves,
    // which are not checked here.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        return false;
    }
    pair = {text.substr(0, comma), text.substr(comma + 1)};
    return true;
}

// A variable of trafo= or reg=: its number, or the key it is stored under in a configuration
// file (without regard to case), so that a script need not look up numbers.
Refusal parseVariable(const std::string& set, const std::string& text, std::uint32_t& id) {
    // Only the first character decides the form. An empty text goes to parseUnsigned and is
    // refused, and so are "-1" and "+5", with the number message.
    const bool numeric = text.empty() ||
                         std::isdigit(static_cast<unsigned char>(text.front())) != 0 ||
                         text.front() == '-' || text.front() == '+';
    if (numeric) {
        return parseUnsigned(text, id) ? Refusal{}
                                       : Refusal{"variable id must be an integer 0..4294967295"};
    }
    const std::span<const VarDef> table =
        set == "trafo" ? clTrafo::varTable() : clVantor::varTable();
    std::string keys;
    for (const VarDef& row : table) {
        if (EqualsIgnoringCase(text, row.key)) {
            id = row.id;
            return {};
        }
        // The key list is only returned when nothing matched, so by then it names every row.
        keys += keys.empty() ? "" : ", ";
        keys += row.key;
    }
    return "unknown variable '" + text + "' of " + set + " (a number or one of " + keys + ")";
}

Refusal parseAction(const std::string& text, Action& action) {
    // Only the first colon splits off the time, so "2:open=a:b" opens "a:b". A refusal can come
    // after fields such as timeMs are already written.
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return "must be TIME:ACTION";
    }
    double seconds = 0;
    if (Refusal why = parseSeconds(text.substr(0, colon), seconds); !why.empty()) {
        return why;
    }
    action.timeMs = toMilliseconds(seconds);
    const std::string body = text.substr(colon + 1);
    if (body == "add" || body == "remove") {
        action.kind = body == "add" ? Action::Kind::Add : Action::Kind::Remove;
        return {};
    }
    const auto equals = body.find('=');
    // Without '=', the whole body becomes the name, so a bare "raise" is known and then refused
    // for lacking a value.
    const std::string name = body.substr(0, equals);
    const bool known = name == "add" || name == "remove" || name == "load" || name == "line" ||
                       name == "nominal" || name == "trafo" || name == "reg" || name == "raise" ||
                       name == "lower" || name == "manual" || name == "auto" || name == "open" ||
                       name == "save";
    if (!known) {
        return "unknown action '" + name + "'";
    }
    // A bare "add" or "remove" returned above; "add=x" lands here.
    if (name == "add" || name == "remove") {
        return name + " takes no value";
    }
    if (equals == std::string::npos) {
        return name + " needs a value after '='";
    }
    const std::string value = body.substr(equals + 1);
    if (name == "load" || name == "line") {
        std::pair<std::string, std::string> pair;
        if (!splitPair(value, pair)) {
            return name == "load" ? "load must be IW,IB: two values separated by one comma"
                                  : "line must be R,X: two values separated by one comma";
        }
        action.kind = name == "load" ? Action::Kind::Load : Action::Kind::Line;
        action.first = pair.first;
        action.second = pair.second;
        return {};
    }
    if (name == "nominal") {
        action.kind = Action::Kind::Nominal;
        if (!parseNumber(value, action.number)) {
            return "nominal voltage '" + value + "' is not a number";
        }
        return {};
    }
    if (name == "trafo" || name == "reg") {
        action.kind = name == "trafo" ? Action::Kind::Trafo : Action::Kind::Reg;
        // For example, "2:17=0.5" gives unitEnd 1 and idEnd 4, so the unit is "2", the variable is
        // "17" and the value is "0.5". The value is kept as text unchecked, and without a ':'
        // idEnd stays npos.
        const auto unitEnd = value.find(':');
        const auto idEnd = unitEnd == std::string::npos ? unitEnd : value.find('=', unitEnd + 1);
        if (idEnd == std::string::npos) {
            return name + " must be " + name + "=U:ID=VALUE";
        }
        action.first = value.substr(idEnd + 1);
        if (!parseInt(value.substr(0, unitEnd), 0, 9, action.unit)) {
            return kUnitRange;
        }
        return parseVariable(name, value.substr(unitEnd + 1, idEnd - unitEnd - 1), action.varId);
    }
    if (name == "raise" || name == "lower" || name == "manual" || name == "auto") {
        action.kind = name == "raise"    ? Action::Kind::Raise
                      : name == "lower"  ? Action::Kind::Lower
                      : name == "manual" ? Action::Kind::Manual
                                         : Action::Kind::Auto;
        return parseInt(value, 0, 9, action.unit) ? Refusal{} : Refusal{kUnitRange};
    }
    // Only open and save remain among the known names; the value is the file name taken verbatim.
    action.kind = name == "open" ? Action::Kind::Open : Action::Kind::Save;
    action.first = value;
    return value.empty() ? Refusal{"file name must not be empty"} : Refusal{};
}

} // namespace

std::string ParseSeconds(const std::string& text, double& seconds) {
    return parseSeconds(text, seconds);
}

bool ParseIntInRange(const std::string& text, int low, int high, int& value) {
    return parseInt(text, low, high, value);
}

bool SplitPair(const std::string& text, std::pair<std::string, std::string>& pair) {
    return splitPair(text, pair);
}

// Returns true exactly when no refusal text was produced; why is overwritten either way.
bool ParseAction(const std::string& text, Action& action, std::string& why) {
    why = parseAction(text, action);
    return why.empty();
}

} // namespace kelvra::scenario
