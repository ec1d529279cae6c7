// SPDX-License-Identifier: MIT
#include "kelvra/shell/command_line.h"

#include "kelvra/params/version.h"

#include <string_view>

namespace kelvra {

namespace {

// Writes the fixed English usage text, in which the version is the only varying value. When here
// is given, the two installation paths are appended.
void printHelp(std::ostream& out, const ProgramLocations* here) {
    out << "Usage: kelvra [OPTION]...\n"
           "Kelvra "
        << kVersion
        << ", a simulator of on-load tap-changer voltage regulators for\n"
           "training and demonstration.\n"
           "\n"
           "Options:\n"
           "  -h, --help              print this help and exit\n"
           "      --version           print the version and exit\n"
           "      --screenshot FILE   render the main window and the supervisor into the PNG\n"
           "                          file FILE after a few seconds of simulation, then exit;\n"
           "                          writes no settings and does not wait for a running Kelvra\n"
           "      --record FILE       start recording the session into the CSV file FILE, as\n"
           "                          Simulation > Start recording... does\n"
           "      --report-first-frame\n"
           "                          print the milliseconds from the process's start to the\n"
           "                          first painted frame, then exit\n"
           "Qt's own options (-platform NAME, -style NAME, ...) are accepted as well.\n"
           "\n"
           "Files:\n"
           "  KELVRA.INI (language, help system) beside the program where this user may\n"
           "  write it; otherwise $XDG_CONFIG_HOME/kelvra/KELVRA.INI (~/.config/kelvra when\n"
           "  XDG_CONFIG_HOME is unset), with the program's own file as its defaults.\n"
           "  Help pages in HTMLHelp beside the program or in ../share/kelvra.\n"
           "\n"
           "Runs without a window and writing CSV: kelvra-sim (see kelvra-sim --help).\n";
    // The caller passes null when the executable's folder could not be found, so the installation
    // section is left out rather than showing folders that were not resolved.
    if (here != nullptr) {
        out << "\n"
               "This installation:\n"
               "  help, defaults and examples in "
            << here->programDir << "\n  settings in " << here->iniPath << "\n";
    }
}

// A text that could not be written (a full disk, a closed pipe) is a failure, not an answer.
int finished(std::ostream& out) {
    // Flushing first means a write error that would appear only when the buffer drains is seen by
    // good() before the status is chosen.
    out.flush();
    return out.good() ? 0 : 1;
}

} // namespace

std::optional<int> AnswerInfoOption(int argc, const char* const* argv, std::ostream& out,
                                    const ProgramLocations* here) {
    // The scan starts at argv[1] and skips the program name. Options match only as whole words, so
    // "--help=x" or "-hv" are not recognised.
    for (int i = 1; i < argc; ++i) {
        // A null entry is treated as empty text, which matches none of the options.
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        // Everything after "--" is left to the program, so "kelvra -- --help" starts the program
        // instead of printing help.
        if (arg == "--") {
            break;
        }
        if (arg == "--screenshot" || arg == "--record") {
            // Skipping the value means "kelvra --record --help" takes --help as a file name and
            // prints nothing. If the option is the last argument, the skip simply ends the loop.
            ++i; // its file name, whatever it looks like
        } else if (arg == "--help" || arg == "-h") {
            printHelp(out, here);
            // The first info option decides. For example, "kelvra --version --help" prints only
            // the version line.
            return finished(out);
        } else if (arg == "--version") {
            out << "kelvra " << kVersion << '\n';
            return finished(out);
        }
    }
    // No info option was found, so the caller goes on to start the program with argv unchanged,
    // including Qt's own options.
    return std::nullopt;
}

} // namespace kelvra
