#include "kelvra/sim/sim_options.h"

#include "kelvra/params/number_text.h"

#include <charconv>
#include <cmath>

namespace kelvra::sim {

namespace {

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

bool splitPair(const std::string& text, std::pair<std::string, std::string>& pair) {
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        return false;
    }
    pair = {text.substr(0, comma), text.substr(comma + 1)};
    return true;
}

bool parseAction(const std::string& text, Action& action) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    double seconds = 0;
    if (!parseNumber(text.substr(0, colon), seconds) || seconds < 0 || seconds > 1e12) {
        return false;
    }
    action.timeMs = static_cast<std::int64_t>(std::floor(seconds * 1000.0 + 0.5));
    const std::string body = text.substr(colon + 1);
    if (body == "add" || body == "remove") {
        action.kind = body == "add" ? Action::Kind::Add : Action::Kind::Remove;
        return true;
    }
    const auto equals = body.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    const std::string name = body.substr(0, equals);
    const std::string value = body.substr(equals + 1);
    if (name == "load" || name == "line") {
        std::pair<std::string, std::string> pair;
        if (!splitPair(value, pair)) {
            return false;
        }
        action.kind = name == "load" ? Action::Kind::Load : Action::Kind::Line;
        action.first = pair.first;
        action.second = pair.second;
        return true;
    }
    if (name == "nominal") {
        action.kind = Action::Kind::Nominal;
        return parseNumber(value, action.number);
    }
    if (name == "trafo" || name == "reg") {
        action.kind = name == "trafo" ? Action::Kind::Trafo : Action::Kind::Reg;
        const auto unitEnd = value.find(':');
        if (unitEnd == std::string::npos) {
            return false;
        }
        const auto idEnd = value.find('=', unitEnd + 1);
        if (idEnd == std::string::npos) {
            return false;
        }
        action.first = value.substr(idEnd + 1);
        return parseInt(value.substr(0, unitEnd), 0, 9, action.unit) &&
               parseUnsigned(value.substr(unitEnd + 1, idEnd - unitEnd - 1), action.varId);
    }
    if (name == "raise" || name == "lower" || name == "manual" || name == "auto") {
        action.kind = name == "raise"    ? Action::Kind::Raise
                      : name == "lower"  ? Action::Kind::Lower
                      : name == "manual" ? Action::Kind::Manual
                                         : Action::Kind::Auto;
        return parseInt(value, 0, 9, action.unit);
    }
    if (name == "open" || name == "save") {
        action.kind = name == "open" ? Action::Kind::Open : Action::Kind::Save;
        action.first = value;
        return !value.empty();
    }
    return false;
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
                           option == "--at" || option == "--csv";
        if (!known) {
            error = "unknown option: " + option;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = option + ": missing value";
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (option == "--units") {
            ok = parseInt(value, 1, 10, options.units);
        } else if (option == "--config") {
            options.config = value;
            ok = !value.empty();
        } else if (option == "--seconds") {
            ok = parseNumber(value, options.seconds) && options.seconds >= 0 &&
                 options.seconds <= 1e9;
        } else if (option == "--load" || option == "--line") {
            std::pair<std::string, std::string> pair;
            ok = splitPair(value, pair);
            (option == "--load" ? options.load : options.line) = pair;
        } else if (option == "--lang") {
            ok = value == "de" || value == "en" || value == "es";
            options.language = value == "de" ? 0 : value == "en" ? 1 : 2;
        } else if (option == "--at") {
            Action action;
            ok = parseAction(value, action);
            options.actions.push_back(action);
        } else if (option == "--csv") {
            options.csv = value;
            ok = !value.empty();
        }
        if (!ok) {
            error = option + ": malformed value '" + value + "'";
            return false;
        }
    }
    return true;
}

} // namespace kelvra::sim
