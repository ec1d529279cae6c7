// SPDX-License-Identifier: MIT
#include "kelvra/shell/recording_leftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in the name of a recording's temporary file for `base`, or 0 when the name is
// not of that form.
std::int64_t writerOf(std::string_view name, std::string_view base) {
    const std::string prefix = std::string(base) + ".rec";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
        return 0;
    }
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash)) ||
        !allDigits(rest.substr(dash + 1)) || dash > 10) {
        return 0;
    }
    return std::stoll(std::string(rest.substr(0, dash)));
}

// Whether the process is a running Kelvra of this user, judged as the single-instance lock is.
bool runningKelvra(std::int64_t pid, const LockContext& here, const ProcessProbe& probe) {
    if (pid == here.ownPid) {
        return true;
    }
    const ProcessFacts facts = probe(pid);
    if (!facts.exists || facts.zombie || !facts.uid || *facts.uid != here.ownUid) {
        return false;
    }
    return facts.executableName.empty()
               ? !facts.commandName.empty() && facts.commandName == here.programName.substr(0, 15)
               : facts.executableName == here.programName;
}

// The file opened and locked as a recording locks it while writing; -1 with `inUse` set when
// someone holds that lock.
int openUnlocked(const std::string& file, int mode, bool& inUse) {
    inUse = false;
    const int fd = ::open(file.c_str(), mode | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The size of the file up to and including its last line break; rows are written whole, so a
// killed writer can only have left a part of its last one.
off_t completeRows(int fd) {
    struct stat facts {};
    if (::fstat(fd, &facts) != 0) {
        return -1;
    }
    char block[4096];
    off_t end = facts.st_size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof block));
        const ssize_t got = ::pread(fd, block, static_cast<std::size_t>(end - start), start);
        if (got != end - start) {
            return -1;
        }
        for (ssize_t i = got; i > 0; --i) {
            if (block[i - 1] == '\n') {
                return start + i;
            }
        }
        end = start;
    }
    return 0;
}

// Renames without replacing what is there; EEXIST when the name is taken.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without that flag: a link fails on a taken name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::vector<std::string> FindAbandonedRecordings(const std::string& path, const LockContext& here,
                                                 const ProcessProbe& probe) {
    namespace fs = std::filesystem;
    const fs::path chosen(path);
    const std::string base = chosen.filename().string();
    const fs::path folder = chosen.has_parent_path() ? chosen.parent_path() : fs::path(".");
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::int64_t pid = writerOf(name, base);
        if (pid <= 0) {
            continue;
        }
        const std::string file = (folder / name).string();
        struct stat facts {};
        if (::lstat(file.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode) ||
            facts.st_uid != here.ownUid || runningKelvra(pid, here, probe)) {
            continue;
        }
        bool inUse = false;
        const int fd = openUnlocked(file, O_RDONLY, inUse);
        if (fd >= 0) {
            ::close(fd);
            found.push_back(file);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string InterruptedRecordingName(const std::string& path, int number) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart) {
        dot = path.size();
    }
    std::string name = path.substr(0, dot) + "-interrupted";
    if (number > 1) {
        name += "-" + std::to_string(number);
    }
    return name + path.substr(dot);
}

LeftoverResult KeepAbandonedRecording(const std::string& temporary, const std::string& path,
                                      std::string& kept) {
    kept.clear();
    bool inUse = false;
    const int fd = openUnlocked(temporary, O_RDWR, inUse);
    if (fd < 0) {
        return inUse ? LeftoverResult::InUse : LeftoverResult::Failed;
    }
    const off_t rows = completeRows(fd);
    const bool cut = rows >= 0 && ::ftruncate(fd, rows) == 0 && ::fsync(fd) == 0;
    LeftoverResult result = LeftoverResult::Failed;
    if (cut) {
        constexpr int kNames = 1000;
        for (int number = 1; number <= kNames; ++number) {
            const std::string name = InterruptedRecordingName(path, number);
            const int failure = renameNoReplace(temporary, name);
            if (failure == 0) {
                kept = name;
                result = LeftoverResult::Done;
                break;
            }
            if (failure != EEXIST) {
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

LeftoverResult RemoveAbandonedRecording(const std::string& temporary) {
    bool inUse = false;
    const int fd = openUnlocked(temporary, O_RDONLY, inUse);
    if (fd < 0) {
        return inUse ? LeftoverResult::InUse : LeftoverResult::Failed;
    }
    const bool removed = ::unlink(temporary.c_str()) == 0;
    ::close(fd);
    return removed ? LeftoverResult::Done : LeftoverResult::Failed;
}

} // namespace kelvra
