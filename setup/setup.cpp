// SPDX-License-Identifier: MIT
#include "setup/setup.h"

#include "platform/core/message_sink.h"
#include "platform/core/profile_file.h"
#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace setup {

namespace {

// The four-iterator std::equal also compares lengths, so "Ardmo" does not match "Ardmos". Casting
// to unsigned char keeps bytes above 127 from reaching tolower as negative values.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A Windows buffer of 79 characters: at most 78 of a value are read.
constexpr std::size_t kValueBuffer = 79;
// getProfileString returns this when a key is absent. A Language value that really reads "Error"
// is therefore treated as missing too.
constexpr const char* kMissing = "Error";

} // namespace

std::string runningExecutablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // On failure the path is empty. locateInstaller then takes currentFolder as the folder and
    // builds an INI name with an empty stem.
    return error ? std::string() : path.string();
}

StartupState locateInstaller(const std::string& executablePath, const std::string& currentFolder) {
    const std::filesystem::path exe(executablePath);
    StartupState state;
    state.installerFolder =
        exe.has_parent_path() ? exe.parent_path().string() : std::string(currentFolder);
    // For example, "/media/cd/setup" gives the folder "/media/cd" and the INI path
    // "/media/cd/setup.ini".
    state.iniPath = (std::filesystem::path(state.installerFolder) / exe.stem()).string() + ".ini";
    return state;
}

int productFromName(const std::string& name) {
    static const char* const kNames[] = {"Ardmo", "Belcor", "KELVRA", "Cydra", "Dolvin"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (equalsIgnoringCase(name, kNames[i])) {
            // The list position plus one gives the Product numbers, so "kelvra" in any case maps
            // to 3.
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

int languageFromName(const std::string& name) {
    return equalsIgnoringCase(name, "english") ? 1 : 0;
}

bool runStartup(StartupState& state) {
    // The texts are German until the INI file says otherwise.
    setTextLanguage(0);
    setTextProduct(0);
    // A directory that carries the INI file's name counts as missing as well.
    if (!std::ifstream(state.iniPath).is_open() || std::filesystem::is_directory(state.iniPath)) {
        showError(GetString(1005, 2));
        return false;
    }

    state.product = productFromName(
        kelvra::getProfileString(state.iniPath, "Inits", "ProgName", kMissing, kValueBuffer));
    setTextProduct(state.product);

    const std::string language =
        kelvra::getProfileString(state.iniPath, "Inits", "Language", kMissing, kValueBuffer);
    if (language == kMissing) {
        // This warning still appears in German, because setTextLanguage(0) runs before the INI
        // file is read.
        kelvra::showMessage({"Setup:", formatText(GetString(1008, 2), "Language"),
                             kelvra::MessageIcon::Exclamation, kelvra::MessageButtons::Ok,
                             nullptr});
    }
    // Any value other than "english", such as "Deutsch", "Spanish" or the kMissing default, gives
    // 0 (German).
    state.language = languageFromName(language);
    setTextLanguage(state.language);
    return true;
}

} // namespace setup
