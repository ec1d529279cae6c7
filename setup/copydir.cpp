// SPDX-License-Identifier: MIT
#include "setup/copydir.h"

#include "setup/messages.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace setup {

namespace fs = std::filesystem;

namespace {

// Returns whether all of name matches all of pattern, recursing at each '*'. For "a*c" against
// "abc", '*' first tries "bc", which fails, then "c", which matches.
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
        // Both must end together. A trailing '*' has already been handled above, where it matches
        // the empty rest.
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
    // Through matchFrom, "*.*" would need a dot in the name; this special case lets it match every
    // name.
    if (pattern == "*.*") {
        return true;
    }
    return matchFrom(pattern.c_str(), name.c_str());
}

int CCopyDir::start(const std::string& sourcePattern, const std::string& targetFolder) {
    // A running job is cancelled and all state reset, so start may be called again on the same
    // object.
    cancel();
    m_levels.clear();
    m_fileRunning = false;
    m_failure = {};
    const fs::path pattern(sourcePattern);
    const fs::path sourceFolder = pattern.parent_path();
    m_wildcard = pattern.filename().string();

    // A job that cannot start is done at once, with the failure to report.
    const auto refuse = [this](const fs::path& path, int error) {
        // fail() sets Failed, but the lines below overwrite that with Done, so a refused start
        // reports isDone() while failure() still holds the reason.
        fail(path, error);
        m_status = Status::Done;
        return 0;
    };
    struct stat info {};
    if (::stat(sourceFolder.c_str(), &info) != 0) {
        return refuse(sourceFolder, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return refuse(sourceFolder, ENOTDIR);
    }
    FolderFailure failure;
    FolderHandle target = openFolderBelow(m_root, targetFolder, true, m_modes, failure);
    if (!target) {
        fail(failure);
        m_status = Status::Done;
        return 0;
    }
    if (::fstat(target.get(), &info) != 0) {
        return refuse(targetFolder, errno);
    }
    // The target's identity is kept so that enterFolder can skip the target folder when it lies
    // inside the source, whatever path names it.
    m_targetDevice = info.st_dev;
    m_targetInode = info.st_ino;
    std::error_code error;
    fs::directory_iterator entries(sourceFolder, error);
    if (error) {
        return refuse(sourceFolder, error.value());
    }
    m_levels.push_back({std::move(entries), fs::path(targetFolder), std::move(target)});
    m_status = Status::Copying;
    // Only one level exists here, so skipUnmatched's front() is this level, and it leaves the
    // iterator on the first match.
    if (!skipUnmatched()) {
        m_status = Status::Done;
        return 0;
    }
    if (m_levels.back().entries == fs::directory_iterator()) {
        // A pattern that matches nothing means the medium lacks what the script expects.
        return refuse(pattern, ENOENT);
    }
    return 1;
}

void CCopyDir::step() {
    if (m_status != Status::Copying) {
        return;
    }
    if (m_fileRunning) {
        m_file.step();
        if (m_file.hasFailed()) {
            m_fileRunning = false;
            m_levels.clear();
            m_failure = m_file.failure();
            m_status = Status::Failed;
        } else if (m_file.isDone()) {
            m_fileRunning = false;
        }
        return;
    }
    nextEntry();
}

bool CCopyDir::skipUnmatched() {
    // front() is the pattern's folder. This is only called when that folder is the sole level, so
    // it is also the innermost.
    Level& top = m_levels.front();
    const fs::directory_iterator end;
    while (top.entries != end &&
           !matchesWildcard(m_wildcard, top.entries->path().filename().string())) {
        std::error_code error;
        // The folder is taken before the increment, because after a failed increment the entry can
        // no longer be read.
        const fs::path folder = top.entries->path().parent_path();
        top.entries.increment(error);
        if (error) {
            fail(folder, error.value());
            return false;
        }
    }
    return true;
}

void CCopyDir::nextEntry() {
    if (m_levels.empty()) {
        m_status = Status::Done;
        return;
    }
    Level& level = m_levels.back();
    // An exhausted folder is popped in a step of its own, and the next step continues the parent
    // folder's iteration.
    if (level.entries == fs::directory_iterator()) {
        m_levels.pop_back();
        if (m_levels.empty()) {
            m_status = Status::Done;
        }
        return;
    }
    const fs::path source = level.entries->path();
    const fs::path target = level.target / source.filename();
    std::error_code error;
    // The entry's paths are copied out first because the increment replaces the entry. Advancing
    // before handling it also means a folder pushed below resumes after this entry.
    level.entries.increment(error);
    if (error) {
        fail(source.parent_path(), error.value());
        return;
    }
    // Only the pattern's own folder is filtered; below it everything is copied.
    if (m_levels.size() == 1 && !skipUnmatched()) {
        return;
    }

    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) {
        fail(source, errno);
        return;
    }
    // stat follows the link. A link to a folder is skipped silently, which stops loops of links.
    if (S_ISLNK(info.st_mode)) {
        struct stat pointed {};
        if (::stat(source.c_str(), &pointed) == 0 && S_ISDIR(pointed.st_mode)) {
            return;
        }
        // A link to a file, or to nothing: the file copy opens what it points to, or reports it.
    } else if (S_ISDIR(info.st_mode)) {
        enterFolder(source, target);
        return;
    } else if (!S_ISREG(info.st_mode)) {
        return; // devices, pipes and sockets have no place in an installation
    }
    // The file is created relative to this level's open folder handle; its name, not its path, is
    // passed. If the file cannot start, the whole copy ends as Failed, carrying the file job's
    // failure.
    if (m_file.startIn(source.string(), level.folder.get(), source.filename().string(),
                       target.string()) == 1) {
        m_fileRunning = true;
    } else {
        m_levels.clear();
        m_failure = m_file.failure();
        m_status = Status::Failed;
    }
}

void CCopyDir::enterFolder(const fs::path& source, const fs::path& target) {
    struct stat info {};
    if (::stat(source.c_str(), &info) == 0 && info.st_dev == m_targetDevice &&
        info.st_ino == m_targetInode) {
        return; // the target folder inside the source: copying it would never end
    }
    FolderFailure failure;
    // The new folder is opened relative to the parent's held handle; m_levels.back() is still the
    // parent because the push_back comes later.
    FolderHandle folder = openSubfolder(m_levels.back().folder.get(), target.filename().string(),
                                        true, m_modes, target.string(), failure);
    if (!folder) {
        fail(failure);
        return;
    }
    std::error_code error;
    fs::directory_iterator entries(source, error);
    if (error) {
        fail(source, error.value());
        return;
    }
    m_levels.push_back({std::move(entries), target, std::move(folder)});
}

void CCopyDir::cancel() {
    // Only a running job changes; Done or Failed jobs keep their state. A cancel leaves no failure
    // text of its own.
    if (m_status == Status::Copying) {
        m_file.cancel();
        m_fileRunning = false;
        m_levels.clear();
        m_status = Status::Failed;
    }
}

void CCopyDir::fail(const fs::path& path, int error) {
    m_file.cancel();
    m_fileRunning = false;
    m_levels.clear();
    m_failure = {path.string(), reasonText(error)};
    m_status = Status::Failed;
}

void CCopyDir::fail(const FolderFailure& failure) {
    fail(failure.path, failure.error);
    // The folder failure's own reason replaces the plain errno text that fail() just set.
    m_failure.reason = failure.reason();
}

bool folderExists(const std::string& path) {
    std::error_code error;
    // An empty path is reported as no folder, rather than being taken as the current folder.
    return !path.empty() && fs::is_directory(path, error);
}

int makeFolder(const std::string& path, FileModes modes) {
    // mode 0777 is reduced by the process umask.
    if (::mkdir(path.c_str(), 0777) != 0) {
        return errno;
    }
    // mkdir applies the umask; a folder for all users must be open to them whatever it is.
    if (modes == FileModes::AllUsers && ::chmod(path.c_str(), 0755) != 0) {
        return errno;
    }
    return 0;
}

int createFolderPath(const std::string& path, FileModes modes) {
    std::error_code error;
    std::string failedFolder;
    return createFolderPath(path, error, failedFolder, modes);
}

int createFolderPath(const std::string& path, std::error_code& error, std::string& failedFolder,
                     FileModes modes) {
    // Cleared first so that a caller sees empty outputs on success.
    error.clear();
    failedFolder.clear();
    if (path.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return 1;
    }
    fs::path partial;
    // An absolute path yields its root first, so partial starts at "/". "/opt/app/" gives "/",
    // "opt", "app" and an empty element.
    for (const fs::path& part : fs::path(path)) {
        if (part.empty()) {
            continue; // the empty element a trailing '/' leaves
        }
        partial /= part;
        if (folderExists(partial.string())) {
            continue;
        }
        const int made = makeFolder(partial.string(), modes);
        // EEXIST with a folder now in place means it was created between the check and mkdir; that
        // counts as success.
        if (made != 0 && !(made == EEXIST && folderExists(partial.string()))) {
            // EEXIST: something that is not a folder stands where the folder should be.
            error = std::make_error_code(made == EEXIST ? std::errc::not_a_directory
                                                        : static_cast<std::errc>(made));
            failedFolder = partial.string();
            return 1;
        }
    }
    return 0;
}

} // namespace setup
