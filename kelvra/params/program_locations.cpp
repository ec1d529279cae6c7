// SPDX-License-Identifier: MIT
#include "kelvra/params/program_locations.h"

#include "kelvra/params/parameter_set.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIniName = "KELVRA.INI";

std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Creates folder and whatever is missing above it. The folders above are the user's own
// configuration home and get 0700; the folder itself gets mode (less the umask).
bool makeFolders(const fs::path& folder, mode_t mode) {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !makeFolders(parent, 0700)) {
        return false;
    }
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

} // namespace

std::string ProgramDir;
std::string IniPath;
std::string DefaultIniPath;

void SetProgramDir(const std::string& dir) {
    ProgramDir = withoutTrailingSeparators(dir);
    IniPath = ProgramDir + "/" + kIniName;
    DefaultIniPath = IniPath;
}

LocationFacts MachineFacts() {
    LocationFacts facts;
    facts.xdgConfigHome = environment("XDG_CONFIG_HOME");
    facts.home = environment("HOME");
    facts.mayWrite = [](const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return false;
        }
        // A folder must also be searchable for a file to be made in it.
        const int wanted = S_ISDIR(info.st_mode) ? (W_OK | X_OK) : W_OK;
        return ::access(path.c_str(), wanted) == 0;
    };
    return facts;
}

std::string ProgramDataDir(const std::string& executableDir) {
    const std::string beside = withoutTrailingSeparators(executableDir);
    const fs::path dir(beside);
    if (present(dir / "HTMLHelp") || present(dir / kIniName)) {
        return beside;
    }
    const fs::path shared = (dir / ".." / "share" / "kelvra").lexically_normal();
    std::error_code error;
    if (fs::is_directory(shared, error)) {
        return withoutTrailingSeparators(shared.string());
    }
    return beside;
}

std::string UserConfigHome(const LocationFacts& facts) {
    // The XDG rules ignore a relative value: it would depend on the working folder.
    if (!facts.xdgConfigHome.empty() && facts.xdgConfigHome.front() == '/') {
        return withoutTrailingSeparators(facts.xdgConfigHome);
    }
    if (!facts.home.empty()) {
        return withoutTrailingSeparators(facts.home) + "/.config";
    }
    return {};
}

ProgramLocations ResolveProgramLocations(const std::string& executableDir,
                                         const LocationFacts& facts) {
    ProgramLocations locations;
    locations.programDir = ProgramDataDir(executableDir);
    const std::string folder = locations.programDir == "/" ? "" : locations.programDir;
    locations.defaultIni = folder + "/" + kIniName;
    locations.iniPath = locations.defaultIni;

    const bool beside = locations.programDir == withoutTrailingSeparators(executableDir);
    // A profile file that exists must itself be writable: the writer keeps a read-only one as
    // it is, and the folder's permission alone would let the rename through.
    const bool writable = beside && facts.mayWrite && facts.mayWrite(locations.programDir) &&
                          (!present(locations.defaultIni) || facts.mayWrite(locations.defaultIni));
    const std::string configHome = UserConfigHome(facts);
    if (!writable && !configHome.empty()) {
        locations.iniPath = configHome + "/kelvra/" + kIniName;
    }
    return locations;
}

void SetProgramLocations(const ProgramLocations& locations) {
    ProgramDir = locations.programDir;
    IniPath = locations.iniPath;
    DefaultIniPath = locations.defaultIni;
}

std::string SettingsReadPath() {
    if (DefaultIniPath.empty() || present(IniPath)) {
        return IniPath;
    }
    return DefaultIniPath;
}

int ReadSettings(ParameterSet& set, MessageOwner owner) {
    return set.ReadAll(owner, SettingsReadPath());
}

int WriteSettings(ParameterSet& set, MessageOwner owner) {
    if (IniPath != DefaultIniPath) {
        // A folder that cannot be made shows up as the write's own failure just below.
        makeFolders(fs::path(IniPath).parent_path(), 0755);
    }
    return set.WriteAll(owner, IniPath);
}

} // namespace kelvra
