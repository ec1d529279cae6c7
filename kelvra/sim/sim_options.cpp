// SPDX-License-Identifier: MIT
#include "kelvra/sim/sim_options.h"

#include "kelvra/params/parameter_file.h"
#include "kelvra/params/version.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace kelvra::sim {

using scenario::ParseAction;
using scenario::ParseIntInRange;
using scenario::ParseSeconds;
using scenario::SplitPair;

// Reads arguments left to right. A value option takes its value after '=' or from the next
// argument, whatever that argument looks like. Later occurrences replace earlier ones, except
// --at, which appends. The first bad argument sets error and returns false at once; the
// combination rules are checked after the loop.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        // --option=value is --option value; only a long option of two dashes is split.
        const auto equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string option = argument.substr(0, equals);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt
                                        : std::optional<std::string>(argument.substr(equals + 1));
        const bool flag = option == "--strings" || option == "--strict" || option == "--help" ||
                          option == "-h" || option == "--version";
        if (flag) {
            if (attached) {
                error = option + " takes no value";
                return false;
            }
            // Help and version return true at once, without looking at the arguments after them or
            // the combination checks below.
            if (option == "--help" || option == "-h" || option == "--version") {
                (option == "--version" ? options.printVersion : options.printHelp) = true;
                return true;
            }
            (option == "--strings" ? options.printStrings : options.strict) = true;
            continue;
        }
        // The only option with two values: the two files it compares.
        if (option == "--compare") {
            // An attached value cannot carry both files, so it is refused; otherwise the next two
            // arguments are taken as the files, even if they start with dashes.
            if (attached || i + 2 >= args.size()) {
                error = "--compare: needs two configuration files, as --compare A.cfg B.cfg";
                return false;
            }
            options.compare = {args[i + 1], args[i + 2]};
            i += 2;
            // The loop skips both files, and each must be non-empty.
            if (options.compare[0].empty() || options.compare[1].empty()) {
                error = "--compare: file name must not be empty";
                return false;
            }
            continue;
        }
        const bool known = option == "--units" || option == "--config" || option == "--seconds" ||
                           option == "--sweep" || option == "--report" || option == "--jobs" ||
                           option == "--load" || option == "--line" || option == "--lang" ||
                           option == "--at" || option == "--csv" || option == "--events" ||
                           option == "--summary" || option == "--profile";
        if (!known) {
            error = "unknown option: " + argument;
            return false;
        }
        // An attached value, even an empty one, counts as given.
        if (!attached && i + 1 >= args.size()) {
            error = option + ": missing value";
            return false;
        }
        // ++i consumes the value, so the loop continues after it.
        const std::string& value = attached ? *attached : args[++i];
        std::string why;
        if (option == "--units") {
            if (!ParseIntInRange(value, 1, 10, options.units)) {
                why = "must be an integer 1..10";
            }
        } else if (option == "--config" || option == "--csv" || option == "--events" ||
                   option == "--summary" || option == "--profile") {
            (option == "--config"    ? options.config
             : option == "--csv"     ? options.csv
             : option == "--summary" ? options.summary
             : option == "--profile" ? options.profile
                                     : options.events) = value;
            // The path is stored before the check, but an empty one still ends parsing with an
            // error.
            if (value.empty()) {
                why = "file name must not be empty";
            }
        } else if (option == "--seconds") {
            // ParseSeconds returns its reason as text, empty when the value was accepted.
            why = ParseSeconds(value, options.seconds);
        } else if (option == "--load" || option == "--line") {
            std::pair<std::string, std::string> pair;
            // The pair is stored even when splitting fails, but why then ends parsing.
            if (!SplitPair(value, pair)) {
                why = option == "--load" ? "must be IW,IB: two values separated by one comma"
                                         : "must be R,X: two values separated by one comma";
            }
            (option == "--load" ? options.load : options.line) = pair;
        } else if (option == "--lang") {
            if (value != "de" && value != "en" && value != "es") {
                why = "must be de, en or es";
            }
            // Maps de, en and es to 0, 1 and 2; an invalid value is rejected through why.
            options.language = value == "de" ? 0 : value == "en" ? 1 : 2;
        } else if (option == "--sweep") {
            Sweep sweep;
            // ParseSweep leaves its reason in why; options.sweep is set only on success.
            if (ParseSweep(value, sweep, why)) {
                options.sweep = std::move(sweep);
            }
        } else if (option == "--report") {
            options.report = value;
            if (value.empty()) {
                why = "file name must not be empty";
            }
        } else if (option == "--jobs") {
            if (!ParseIntInRange(value, 1, 256, options.jobs)) {
                why = "must be an integer 1..256";
            }
        } else if (option == "--at") {
            Action action;
            // ParseAction reports through why. The action is appended either way, and a non-empty
            // why ends parsing below.
            ParseAction(value, action, why);
            options.actions.push_back(action);
        }
        if (!why.empty()) {
            error = option + ": invalid value '" + value + "': " + why;
            return false;
        }
    }
    // many means several configurations are run, which write only --report and --summary.
    const bool many = !options.compare.empty() || options.sweep.has_value();
    if (!options.compare.empty() && options.sweep) {
        error = "--compare and --sweep cannot be combined";
        return false;
    }
    // --compare already names both configurations, so --config is refused alongside it.
    if (!options.compare.empty() && options.config) {
        error = "--compare names both configurations; --config cannot be combined with it";
        return false;
    }
    // The message names --csv if both --csv and --events were given.
    if (many && (options.csv || options.events)) {
        error = std::string(options.csv ? "--csv" : "--events") + " cannot be combined with " +
                (options.sweep ? "--sweep" : "--compare") +
                ": its runs write only --report and --summary";
        return false;
    }
    if (many && !options.report && !options.summary) {
        error = std::string(options.sweep ? "--sweep" : "--compare") +
                ": nothing to write; give --report FILE, --summary FILE or both";
        return false;
    }
    // Any parsed --jobs value is 1..256, so a non-zero jobs here is read as --jobs having been
    // given.
    if (!many && (options.report || options.jobs != 0)) {
        error = std::string(options.report ? "--report" : "--jobs") +
                ": only with --compare or --sweep";
        return false;
    }
    return true;
}

// Describes the options ParseOptions accepts, their ranges and the exit statuses. The text is
// fixed and does not follow --lang.
std::string HelpText() {
    return R"(Usage: kelvra-sim [OPTION]...
Runs Kelvra's simulation without windows on a virtual clock, as fast as it computes, and writes
one CSV row per 800 ms tick. Message boxes become lines "[CAPTION] TEXT" on standard error.

Options (an option's value may follow as the next argument or after '=': --units=4):
  --units N          start with N units, 1..10 (default 3)
  --config FILE      open a configuration file (*.cfg) before the run; a file that cannot be
                     read is a usage error
  --seconds T        simulated time in seconds, any finite number from 0 (default 60)
  --load IW,IB       active and reactive load current in A, typed as into the load panel
  --line R,X         line resistance and reactance in ohms, typed as into the line panel
  --profile FILE     play a load profile (CSV of time, Iw, Ib and optionally R, X, U) from
                     the start; a file that cannot be read or a malformed row is a usage error
  --lang de|en|es    language of the messages (default en)
  --at TIME:ACTION   carry out ACTION at TIME seconds; repeatable, actions of one instant run
                     in the order given
  --csv FILE         write the CSV to FILE instead of standard output (replaced only when
                     the run is complete)
  --events FILE      write the counters per unit and the event log as CSV to FILE at the end
                     (the log keeps the newest 100000 entries and says when it dropped any)
  --summary FILE     write the voltage-quality figures as CSV to FILE at the end: one row per
                     unit, then busbar and load (time within the band and within 2, 5 and
                     10 % of the setpoint, 10-minute means, tap operations, hunting);
                     busbar and load in % of the nominal voltage, against the mean
                     setpoint and band of the units present; only complete 10-minute
                     intervals count
  --compare A B      run configuration files A and B side by side, each with the other
                     options of the command line (--profile, --seconds, --at, ...), and write
                     their figures: --summary as one CSV with a run column (a, b), --report
                     as an HTML page of both trends and both runs' figures
  --sweep T=F:L:S    run one day per value of a setting: T is a trafo= or reg= action
                     without its value (reg=0:RegRegelabw), F:L:S the first and last value
                     and the step; --config is the plant each run starts from. --summary is
                     the CSV of the figures per value, --report an HTML page with the tap
                     operations against the time outside the band
  --report FILE      with --compare or --sweep: write the HTML page to FILE
  --jobs N           with --compare or --sweep: runs side by side, 1..256 (default: one per
                     processor)
  --strict           exit with status 3 when the run showed any message box; the run still
                     goes to its end and writes everything
  --strings          print every text of the string tables (group, id, language, text)
  -h, --help         print this help and exit
  --version          print the program's name and version and exit

Actions of --at:
  load=IW,IB         set the load current (A)
  line=R,X           set the line impedance (ohm)
  nominal=V          set the nominal voltage (V)
  trafo=U:VAR=VALUE  set variable VAR of transformer U (0..9), by number or key:
                     11 Stufensprung, 12 Nennleistung, 13 Ri, 14 Xi, 15 StufeMin and
                     16 StufeMax (the end positions in taps; -10000 and 10000: none)
  reg=U:VAR=VALUE    set variable VAR of regulator U (0..9), by number or key, for example
                     301 RegSollwert, 302 RegRegelabw, 306 RegParaPrg (keys without regard
                     to case; every key of the [Regler n] section of a configuration file)
  raise=U, lower=U   give regulator U a raise or lower command, as its manual buttons do
  manual=U, auto=U   switch regulator U to manual or automatic
  add, remove        add a unit, remove the last one
  open=FILE          open a configuration file
  save=FILE          save the configuration to FILE

Exit status:
  0  the run completed and every file was written
  1  a file could not be written: the CSV, the events file, the summary, the report or a
     save= (the run still completes and writes what it can); or a run of --compare or
     --sweep did not come to its end (the others are still written)
  2  usage error: a bad option or value, a --config or --compare file that cannot be read,
     a --profile (or an exercise's Profile=) that cannot be read or has a malformed row, a
     --csv file that cannot be created, or an output (--csv, --events, --summary, --report)
     that is the file of
     --config, open=, save= or the other output; nothing was run
  3  with --strict: the run showed at least one message box (1 takes precedence)

Example:
  kelvra-sim --units=2 --seconds 600 --load 300,-150 --at 60:reg=0:RegSollwert=104 \
             --at 300:raise=1 --csv run.csv --events events.csv

Two settings side by side over a day, and a band swept over the same day:
  kelvra-sim --compare a.cfg b.cfg --seconds 86400 --report compare.html

  kelvra-sim --config a.cfg --seconds 86400 --sweep reg=0:RegRegelabw=0.4:2.0:0.2 \
             --summary sweep.csv --report sweep.html

The columns of the CSV files are described in docs/kelvra-sim-csv.md of Kelvra's sources.
)";
}

// Appends kVersion from version.h and ends the line with a newline.
std::string VersionText() {
    return std::string("kelvra-sim (Kelvra) ") + kVersion + "\n";
}

// Loads the file in full with kMaxParameterFileBytes as its limit and then drops it; only whether
// it loads is checked. Error numbers the switch does not name fall back to the system's text for
// them.
bool CheckConfigReadable(const std::string& path, std::string& error) {
    // Read as the run will read it: only a regular file, opened without waiting, so that a pipe
    // neither blocks the program nor a device feeds it endless bytes.
    ProfileDocument file;
    // Any status other than Loaded counts as unreadable, and the reason is taken from
    // file.error().
    if (file.load(path, kMaxParameterFileBytes) == ProfileDocument::LoadStatus::Loaded) {
        return true;
    }
    std::string why;
    switch (file.error()) {
    case EISDIR:
        why = "it is a folder";
        break;
    case ENODEV:
    case ENXIO:
        why = "it is not a regular file";
        break;
    case EFBIG:
        why = "larger than any configuration file (" + std::to_string(kMaxParameterFileBytes) +
              " bytes)";
        break;
    default:
        why = std::strerror(file.error());
        break;
    }
    error = "--config: cannot read '" + path + "': " + why;
    return false;
}

} // namespace kelvra::sim
