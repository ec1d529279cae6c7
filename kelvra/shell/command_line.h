// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/program_locations.h"

#include <optional>
#include <ostream>

namespace kelvra {

// Answers the options that ask about the program instead of running it: --help (or -h) and
// --version. They are answered before the application object exists, so that neither a display
// nor the window system's plug-in is needed and no running Kelvra is waited for. The text is
// English, as command-line tools' usually is. Returns the exit status when one of them was given
// (the first one wins): 0, or 1 when the text could not be written; nothing when the program is
// to start. The values of --screenshot and --record and everything after "--" are not options. With
// here, the help ends with the folders this installation uses, so a user (or a packager's test)
// sees where the help, the defaults and the settings were found.
std::optional<int> AnswerInfoOption(int argc, const char* const* argv, std::ostream& out,
                                    const ProgramLocations* here = nullptr);

} // namespace kelvra
