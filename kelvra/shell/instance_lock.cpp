// SPDX-License-Identifier: MIT
#include "kelvra/shell/instance_lock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace {

// The largest process id the kernel hands out (pid_max is at most 2^22).
constexpr std::int64_t kPidLimit = INT_MAX;
// A lock file is a few short lines; anything longer is read only this far.
constexpr std::size_t kLockFileLimit = 4096;

// Cuts the text up to the first newline off rest and returns it without the newline; a last line
// without a newline empties rest. For "12\nkelvra" the calls return "12", then "kelvra", then an
// empty view.
std::string_view nextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string baseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Reads in 512-byte chunks until end of file or until kLockFileLimit bytes are in. A file that
// cannot be opened gives an empty string.
std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::array<char, 512> buffer{};
    while (in && text.size() < kLockFileLimit) {
        in.read(buffer.data(), buffer.size());
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// The value of "Key:" in a /proc status text, up to the end of its line.
std::optional<std::string_view> statusField(std::string_view status, std::string_view key) {
    // The key must be followed directly by a colon, so "Uid" does not match a line "Uidx:…". The
    // returned value keeps its leading whitespace.
    std::string_view rest = status;
    while (!rest.empty()) {
        const std::string_view line = nextLine(rest);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// Skips leading blanks and reads a decimal integer: "\t1000\t1000" gives 1000. Text without a
// leading number, or with one beyond int64, gives nothing.
std::optional<std::int64_t> firstNumber(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* begin = text.data() + start;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end == begin) {
        return std::nullopt;
    }
    return value;
}

std::string readLink(const std::string& path) {
    std::array<char, 4096> buffer{};
    // readlink does not terminate the text, so the returned length alone bounds it. An error or an
    // empty link gives an empty string.
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length))
                      : std::string{};
}

// The file name of a program path as /proc/<pid>/exe shows it; a program file replaced or
// removed while it runs (an update, a rebuild) is shown with " (deleted)" behind its path.
std::string programFileName(const std::string& link) {
    constexpr std::string_view kDeleted = " (deleted)";
    std::string_view path = link;
    // The suffix is stripped only when something precedes it: "/usr/bin/kelvra (deleted)" gives
    // "kelvra".
    if (path.size() > kDeleted.size() && path.substr(path.size() - kDeleted.size()) == kDeleted) {
        path.remove_suffix(kDeleted.size());
    }
    return baseName(path);
}

} // namespace

std::optional<LockFileOwner> ParseLockFile(std::string_view contents) {
    std::string_view rest = contents;
    const std::string_view pidLine = nextLine(rest);
    // The first line must hold digits only, so a sign, a blank or a trailing "\r" rejects the
    // whole file.
    if (pidLine.empty() ||
        !std::all_of(pidLine.begin(), pidLine.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    LockFileOwner owner;
    const auto [end, error] =
        std::from_chars(pidLine.data(), pidLine.data() + pidLine.size(), owner.pid);
    if (error != std::errc() || end != pidLine.data() + pidLine.size() || owner.pid <= 0 ||
        owner.pid > kPidLimit) {
        return std::nullopt;
    }
    // Lines missing from an older or cut-off file read as empty strings.
    owner.programName = std::string(nextLine(rest));
    owner.hostName = std::string(nextLine(rest));
    owner.machineId = std::string(nextLine(rest));
    owner.bootId = std::string(nextLine(rest));
    return owner;
}

ProcessFacts ProbeProcess(std::int64_t pid) {
    ProcessFacts facts;
    if (pid <= 0 || pid > kPidLimit) {
        return facts;
    }
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string status = readSmallFile(dir + "/status");
    // A thread's id opens its /proc entry too, but names another process as its group leader.
    const auto group = statusField(status, "Tgid");
    // An unreadable status, a missing Tgid, or a Tgid other than pid all report the process as
    // absent.
    if (status.empty() || !group || firstNumber(*group) != pid) {
        return facts;
    }
    facts.exists = true;
    if (const auto state = statusField(status, "State")) {
        // Takes the first letter of the State value: "\tS (sleeping)" trims to "S (sleeping)" and
        // gives "S". An empty value gives no letter and counts as alive.
        const std::string letter = trimmed(*state).substr(0, 1);
        facts.zombie = letter == "Z" || letter == "X";
    }
    if (const auto uid = statusField(status, "Uid")) {
        // The Uid line lists several ids; only the first, the real one, is taken, and only when it
        // fits in 32 bits.
        if (const auto real = firstNumber(*uid); real && *real >= 0 && *real <= UINT32_MAX) {
            facts.uid = static_cast<std::uint32_t>(*real);
        }
    }
    if (const auto name = statusField(status, "Name")) {
        facts.commandName = trimmed(*name);
    }
    const std::string exe = readLink(dir + "/exe");
    if (!exe.empty()) {
        facts.executableName = programFileName(exe);
    }
    return facts;
}

std::string OwnProgramName() {
    return programFileName(readLink("/proc/self/exe"));
}

LockContext CurrentLockContext() {
    LockContext here;
    here.ownPid = ::getpid();
    here.ownUid = ::getuid();
    std::array<char, 256> host{};
    // One byte is held back and the buffer starts zeroed, so the name stays terminated even if
    // gethostname truncates it. On failure, hostName stays empty.
    if (::gethostname(host.data(), host.size() - 1) == 0) {
        here.hostName = host.data();
    }
    here.bootId = trimmed(readSmallFile("/proc/sys/kernel/random/boot_id"));
    here.programName = OwnProgramName();
    return here;
}

// The file is checked for a readable owner, then the same host, the same boot, another process, a
// live process, the same user and the same program. Only a file that passes every check is
// HeldByKelvra.
LockVerdict JudgeLockFile(std::string_view contents, const LockContext& here,
                          const ProcessProbe& probe) {
    const std::optional<LockFileOwner> owner = ParseLockFile(contents);
    if (!owner) {
        return LockVerdict::Unreadable;
    }
    // An empty host or boot line is an older writer's: judge by the process alone.
    if (!owner->hostName.empty() && owner->hostName != here.hostName) {
        return LockVerdict::OtherHost;
    }
    // Both boot ids must be known for them to differ. If this system's boot id cannot be read, the
    // file is judged by its process alone.
    if (!owner->bootId.empty() && !here.bootId.empty() && owner->bootId != here.bootId) {
        return LockVerdict::OtherBoot;
    }
    // Probing our own pid would find this process alive, ours and of our program, so the file
    // would wrongly look held.
    if (owner->pid == here.ownPid) {
        return LockVerdict::OwnProcessId;
    }
    const ProcessFacts facts = probe(owner->pid);
    if (!facts.exists || facts.zombie) {
        return LockVerdict::NotRunning;
    }
    // An unreadable uid counts as another user's process, so such a file is taken over.
    if (!facts.uid || *facts.uid != here.ownUid) {
        return LockVerdict::OtherUser;
    }
    // The kernel's short name is the program's file name cut to 15 bytes; it only stands in
    // when the program's path cannot be read.
    const bool sameProgram =
        facts.executableName.empty()
            ? !facts.commandName.empty() && facts.commandName == here.programName.substr(0, 15)
            : facts.executableName == here.programName;
    // For example, with programName "kelvra-simulator" (16 bytes) and no readable exe, a kernel
    // name of "kelvra-simulato" matches.
    if (!sameProgram) {
        return LockVerdict::OtherProgram;
    }
    return LockVerdict::HeldByKelvra;
}

TakeOverResult TakeOverStaleLock(const std::string& path, const LockContext& here,
                                 const ProcessProbe& probe, LockVerdict* verdict) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT ? TakeOverResult::Vanished : TakeOverResult::Failed;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // QLockFile keeps this lock for as long as its owner lives.
        return errno == EWOULDBLOCK ? TakeOverResult::Held : TakeOverResult::Failed;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0) {
        return TakeOverResult::Failed;
    }
    // The path may have been unlinked or replaced after open. Comparing the device and inode of
    // the open file with what the path names now keeps a different file from being judged and then
    // removed.
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        return TakeOverResult::Vanished; // removed or replaced by another start meanwhile
    }

    std::string contents;
    std::array<char, 512> buffer{};
    // Reads up to kLockFileLimit bytes and retries a read interrupted by a signal. Any other error
    // ends the loop with what was read so far.
    while (contents.size() < kLockFileLimit) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const LockVerdict judged = JudgeLockFile(contents, here, probe);
    if (verdict != nullptr) {
        *verdict = judged;
    }
    if (!IsStale(judged)) {
        return TakeOverResult::Held;
    }
    // The flock is still held here. ENOENT counts as Vanished, since the file is gone either way.
    if (::unlink(path.c_str()) != 0) {
        return errno == ENOENT ? TakeOverResult::Vanished : TakeOverResult::Failed;
    }
    return TakeOverResult::Removed;
}

} // namespace kelvra
