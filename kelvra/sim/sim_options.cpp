#include "kelvra/sim/sim_options.h"

#include "kelvra/params/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kelvra::sim {

namespace {

// Each parser returns why the text was refused, or an empty text when it was taken.
using Refusal = std::string;

constexpr const char* kUnitRange = "unit must be an integer 0..9";

bool parseInt(const std::string& text, int low, int high, int& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(begin, end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= low &&
           value <= high;
}

bool parseUnsigned(const std::string& text, std::uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// A number of the command line: the whole text must be one.
bool parseNumber(const std::string& text, double& value) {
    return text.find(' ') == std::string::npos && ParseNumber(text, value) == 0;
}

// A time in seconds: any finite number from 0 on.
Refusal parseSeconds(const std::string& text, double& seconds) {
    if (!parseNumber(text, seconds)) {
        return "time '" + text + "' is not a number";
    }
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
    const double ms = std::floor(seconds * 1000.0 + 0.5);
    constexpr double kClockEnd = 9223372036854775808.0; // 2^63
    return ms >= kClockEnd ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(ms);
}

bool splitPair(const std::string& text, std::pair<std::string, std::string>& pair) {
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        return false;
    }
    pair = {text.substr(0, comma), text.substr(comma + 1)};
    return true;
}

Refusal parseAction(const std::string& text, Action& action) {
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
    const std::string name = body.substr(0, equals);
    const bool known = name == "add" || name == "remove" || name == "load" || name == "line" ||
                       name == "nominal" || name == "trafo" || name == "reg" || name == "raise" ||
                       name == "lower" || name == "manual" || name == "auto" || name == "open" ||
                       name == "save";
    if (!known) {
        return "unknown action '" + name + "'";
    }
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
        const auto unitEnd = value.find(':');
        const auto idEnd = unitEnd == std::string::npos ? unitEnd : value.find('=', unitEnd + 1);
        if (idEnd == std::string::npos) {
            return name + " must be " + name + "=U:ID=VALUE";
        }
        action.first = value.substr(idEnd + 1);
        if (!parseInt(value.substr(0, unitEnd), 0, 9, action.unit)) {
            return kUnitRange;
        }
        if (!parseUnsigned(value.substr(unitEnd + 1, idEnd - unitEnd - 1), action.varId)) {
            return "variable id must be an integer 0..4294967295";
        }
        return {};
    }
    if (name == "raise" || name == "lower" || name == "manual" || name == "auto") {
        action.kind = name == "raise"    ? Action::Kind::Raise
                      : name == "lower"  ? Action::Kind::Lower
                      : name == "manual" ? Action::Kind::Manual
                                         : Action::Kind::Auto;
        return parseInt(value, 0, 9, action.unit) ? Refusal{} : Refusal{kUnitRange};
    }
    action.kind = name == "open" ? Action::Kind::Open : Action::Kind::Save;
    action.first = value;
    return value.empty() ? Refusal{"file name must not be empty"} : Refusal{};
}

} // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--strings") {
            options.printStrings = true;
            continue;
        }
        const bool known = option == "--units" || option == "--config" || option == "--seconds" ||
                           option == "--load" || option == "--line" || option == "--lang" ||
                           option == "--at" || option == "--csv" || option == "--events";
        if (!known) {
            error = "unknown option: " + option;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = option + ": missing value";
            return false;
        }
        const std::string& value = args[++i];
        Refusal why;
        if (option == "--units") {
            if (!parseInt(value, 1, 10, options.units)) {
                why = "must be an integer 1..10";
            }
        } else if (option == "--config" || option == "--csv" || option == "--events") {
            (option == "--config" ? options.config
             : option == "--csv"  ? options.csv
                                  : options.events) = value;
            if (value.empty()) {
                why = "file name must not be empty";
            }
        } else if (option == "--seconds") {
            why = parseSeconds(value, options.seconds);
        } else if (option == "--load" || option == "--line") {
            std::pair<std::string, std::string> pair;
            if (!splitPair(value, pair)) {
                why = option == "--load" ? "must be IW,IB: two values separated by one comma"
                                         : "must be R,X: two values separated by one comma";
            }
            (option == "--load" ? options.load : options.line) = pair;
        } else if (option == "--lang") {
            if (value != "de" && value != "en" && value != "es") {
                why = "must be de, en or es";
            }
            options.language = value == "de" ? 0 : value == "en" ? 1 : 2;
        } else if (option == "--at") {
            Action action;
            why = parseAction(value, action);
            options.actions.push_back(action);
        }
        if (!why.empty()) {
            error = option + ": invalid value '" + value + "': " + why;
            return false;
        }
    }
    return true;
}

bool ParseAction(const std::string& text, Action& action, std::string& why) {
    why = parseAction(text, action);
    return why.empty();
}

} // namespace kelvra::sim
