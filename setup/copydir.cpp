#include "setup/copydir.h"

#include <filesystem>
#include <system_error>

namespace setup {

namespace fs = std::filesystem;

namespace {

bool matchFrom(const char* pattern, const char* name) {
    for (;; ++pattern, ++name) {
        if (*pattern == '*') {
            // Any run of characters, tried shortest first.
            for (const char* rest = name;; ++rest) {
                if (matchFrom(pattern + 1, rest)) {
                    return true;
                }
                if (*rest == '\0') {
                    return false;
                }
            }
        }
        if (*pattern == '\0' || *name == '\0') {
            return *pattern == *name;
        }
        if (*pattern != '?' && *pattern != *name) {
            return false;
        }
    }
}

} // namespace

bool matchesWildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") {
        return true;
    }
    return matchFrom(pattern.c_str(), name.c_str());
}

int CCopyDir::start(const std::string& sourcePattern, const std::string& targetFolder) {
    m_done = true;
    const fs::path pattern(sourcePattern);
    const fs::path sourceFolder = pattern.parent_path();
    const std::string wildcard = pattern.filename().string();

    std::error_code error;
    if (!fs::is_directory(sourceFolder, error) || createFolderPath(targetFolder) != 0) {
        return 0;
    }
    bool copiedAny = false;
    fs::directory_iterator entries(sourceFolder, error);
    if (error) {
        return 0;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!matchesWildcard(wildcard, name)) {
            continue;
        }
        fs::copy(entry.path(), fs::path(targetFolder) / name,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) {
            return 0;
        }
        copiedAny = true;
    }
    // A pattern that matches nothing means the medium lacks what the script expects.
    return copiedAny ? 1 : 0;
}

bool folderExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

int createFolderPath(const std::string& path) {
    if (path.empty()) {
        return 1;
    }
    fs::path partial;
    for (const fs::path& part : fs::path(path)) {
        if (part.empty()) {
            continue; // the empty element a trailing '/' leaves
        }
        partial /= part;
        if (folderExists(partial.string())) {
            continue;
        }
        std::error_code error;
        if (!fs::create_directory(partial, error) || error) {
            return 1;
        }
    }
    return 0;
}

} // namespace setup
