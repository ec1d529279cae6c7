// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace setup {

// What start-up learns from the installer's own location and INI file.
struct StartupState {
    std::string installerFolder; // the folder of the running executable; the first source path
    std::string iniPath;         // installerFolder + the executable's base name + ".ini"
    int product = 0;             // 1 Ardmo ... 5 Dolvin, 0 when ProgName names none
    int language = 0;            // 0 German, 1 English
};

// The path of the running executable (the resolved /proc/self/exe), empty when unknown.
std::string runningExecutablePath();

// Folder and INI path for an executable path; a path without a folder part uses currentFolder.
StartupState locateInstaller(const std::string& executablePath, const std::string& currentFolder);

// ProgName and Language values, compared without regard to case.
int productFromName(const std::string& name);
int languageFromName(const std::string& name);

// Reads the INI file, sets product and language and passes them to the text table. A missing
// INI file shows text 1005 and returns false: the installer must not start. A missing Language
// key shows text 1008 in a warning captioned "Setup:" and continues in German.
bool runStartup(StartupState& state);

} // namespace setup
