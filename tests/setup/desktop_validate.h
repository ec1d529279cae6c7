// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

namespace setup::test {

// Runs desktop-file-validate on a file; its errors and warnings, or empty when it accepts the
// file. Hints are advice, not faults (two main categories, as our entries carry, give one).
// Without the tool the check cannot run, which the caller reports as a skip.
inline bool desktopValidatorAvailable() {
#ifdef DESKTOP_FILE_VALIDATE
    return true;
#else
    return false;
#endif
}

inline std::string desktopValidatorComplaints(const std::string& path) {
#ifdef DESKTOP_FILE_VALIDATE
    // The path goes into single quotes with embedded quotes closed and escaped.
    std::string quoted = "'";
    for (char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    quoted += "'";
    const std::string command = std::string(DESKTOP_FILE_VALIDATE) + " " + quoted + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            const std::string line(buffer);
            if (line.find(": error: ") != std::string::npos ||
                line.find(": warning: ") != std::string::npos) {
                output += line;
            }
        }
        if (pclose(pipe) != 0 && output.empty()) {
            output = "desktop-file-validate failed";
        }
    }
    return output;
#else
    return path;
#endif
}

} // namespace setup::test
