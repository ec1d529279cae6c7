// SPDX-License-Identifier: MIT
// kelvra-sim's option parser on any command line. The input is the argument list, one argument
// per NUL- or newline-separated piece. Only the parser runs, never the simulation.
//
// What must hold: a refused command line comes with a one-line message; an accepted one gives
// options inside the ranges the runner relies on; and every option takes its value as the next
// argument or after '=' alike, with the same outcome.

#include "kelvra/sim/sim_options.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace kelvra;
using namespace kelvra::fuzz;

namespace {

// Everything the parser decides, as one text to compare.
std::string describe(const sim::Options& o) {
    std::string text =
        std::to_string(o.units) + '|' + o.config.value_or("-") + '|' + std::to_string(o.seconds) +
        '|' + (o.load ? o.load->first + ',' + o.load->second : "-") + '|' +
        (o.line ? o.line->first + ',' + o.line->second : "-") + '|' + std::to_string(o.language) +
        '|' + o.csv.value_or("-") + '|' + o.events.value_or("-") + '|' +
        std::to_string(o.printStrings) + std::to_string(o.printHelp) +
        std::to_string(o.printVersion) + std::to_string(o.strict) + '|' + o.summary.value_or("-") +
        '|' + o.profile.value_or("-") + '|' + o.report.value_or("-") + '|' +
        std::to_string(o.jobs) + '|' + (o.sweep ? o.sweep->target : "-");
    for (const std::string& file : o.compare) {
        text += '|' + file;
    }
    if (o.sweep) {
        for (const std::string& value : o.sweep->values) {
            text += ',' + value;
        }
    }
    for (const sim::Action& a : o.actions) {
        text += '|' + std::to_string(a.timeMs) + ':' + std::to_string(static_cast<int>(a.kind)) +
                ':' + std::to_string(a.unit) + ':' + std::to_string(a.varId) + ':' + a.first + ',' +
                a.second + ':' + std::to_string(a.number);
    }
    return text;
}

// The same command line with every option and its separate value joined by '='.
std::vector<std::string> joined(const std::vector<std::string>& args) {
    static const std::vector<std::string> withValue = {
        "--units", "--config", "--seconds", "--load",    "--line",  "--lang",   "--at",
        "--csv",   "--events", "--summary", "--profile", "--sweep", "--report", "--jobs"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The one option of two values has no '=' form: both stay as they are.
        if (args[i] == "--compare") {
            for (std::size_t k = i; k < std::min(args.size(), i + 3); ++k) {
                out.push_back(args[k]);
            }
            i += 2;
            continue;
        }
        const bool takesValue =
            std::find(withValue.begin(), withValue.end(), args[i]) != withValue.end();
        if (takesValue && i + 1 < args.size()) {
            out.push_back(args[i] + '=' + args[i + 1]);
            ++i;
        } else {
            out.push_back(args[i]);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = splitAt(asText(data, size), std::string_view("\0\n", 2));
    if (!args.empty() && args.back().empty()) {
        args.pop_back(); // the line break that ends the last argument
    }

    sim::Options options;
    std::string error;
    const bool accepted = sim::ParseOptions(args, options, error);
    sim::Options joinedOptions;
    std::string joinedError;
    const bool joinedAccepted = sim::ParseOptions(joined(args), joinedOptions, joinedError);
    require(joinedAccepted == accepted, "'--option value' and '--option=value' disagree");
    if (!accepted) {
        require(!error.empty(), "refused without a message");
        require(error.find('\n') == std::string::npos, "a message of more than one line");
        require(joinedError == error, "another message for '--option=value': " + joinedError);
        return 0;
    }
    require(describe(joinedOptions) == describe(options),
            "'--option=value' gives other options than '--option value'");
    require(error.empty(), "accepted with a message: " + error);
    require(!(options.printHelp && options.printVersion), "both --help and --version");
    require(options.units >= 1 && options.units <= 10, "units " + std::to_string(options.units));
    require(std::isfinite(options.seconds) && options.seconds >= 0,
            "seconds " + std::to_string(options.seconds));
    require(options.language >= 0 && options.language <= 2, "language");
    require(!options.config || !options.config->empty(), "an empty configuration path");
    require(!options.csv || !options.csv->empty(), "an empty CSV path");
    require(!options.events || !options.events->empty(), "an empty events path");
    for (const sim::Action& action : options.actions) {
        require(action.timeMs >= 0, "an action before the start");
        require(action.unit >= 0 && action.unit <= 9,
                "an action on unit " + std::to_string(action.unit));
        if (action.kind == sim::Action::Kind::Open || action.kind == sim::Action::Kind::Save) {
            require(!action.first.empty(), "an action on an empty path");
        }
    }
    return 0;
}
