// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kelvra::sim {

// The exit statuses of kelvra-sim.
namespace Exit {
inline constexpr int Ok = 0;
inline constexpr int WriteFailed = 1; // the CSV, the events file or a save= (after the run)
inline constexpr int Usage = 2;       // before the run: nothing was run
inline constexpr int Strict = 3;      // --strict and the run showed a message box
} // namespace Exit

// kelvra-sim as a whole, for the arguments after the program name: the CSV (or the help, the
// version, the text catalogue) goes to out unless --csv names a file, every message and the
// program's own complaints to err. Returns the exit status.
int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace kelvra::sim
