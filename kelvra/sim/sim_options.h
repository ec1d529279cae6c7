// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/scenario/action.h"
#include "kelvra/sim/sweep.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::sim {

using scenario::Action;

struct Options {
    int units = 3;
    std::optional<std::string> config;
    double seconds = 60;
    std::optional<std::pair<std::string, std::string>> load;
    std::optional<std::pair<std::string, std::string>> line;
    int language = 1;
    std::vector<Action> actions;
    std::optional<std::string> csv;
    // Where the counters per unit and the event log go at the end of the run.
    std::optional<std::string> events;
    // A load profile played from the start (after --config, --load and --line).
    std::optional<std::string> profile;
    // Where the voltage-quality figures per unit, busbar and load go at the end of the run.
    std::optional<std::string> summary;
    // Two configurations run side by side, or one setting run at each of a range of values,
    // instead of one run; their figures go to the summary and the HTML page of --report.
    std::vector<std::string> compare;
    std::optional<Sweep> sweep;
    std::optional<std::string> report;
    int jobs = 0; // processes side by side; 0 is one per processor
    bool printStrings = false;
    bool printHelp = false;
    bool printVersion = false;
    // Any message box of the run makes the exit status 3.
    bool strict = false;
};

// Parses the command line (without the program name). On failure returns false and sets
// error to a one-line message naming the option, the value and why it was refused. Times are
// any finite number of seconds from 0 on. An option's value is the next argument or follows
// the option after '=' in the same argument (--units=4). --help and --version end the parsing
// where they stand, as the command-line tools do: what follows them is not looked at.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// What --help and --version print, each ending in a line break.
std::string HelpText();
std::string VersionText();

// False, with error set to a one-line message naming the option and the reason, when the file
// of --config cannot be read: a run from it would be a run from defaults nobody asked for.
bool CheckConfigReadable(const std::string& path, std::string& error);

} // namespace kelvra::sim
