// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// One Kelvra per user is kept by a lock file that names its owner in the lines a QLockFile
// writes: process id, program name, host name, machine id, boot id (older files end after the
// host name). A file left behind by a crash, cut short, filled with rubbish or written on
// another host must never keep the user out; only a running Kelvra of the same user holds it.

struct LockFileOwner {
    std::int64_t pid = 0;
    std::string programName;
    std::string hostName;
    std::string machineId;
    std::string bootId;
};

// The owner a lock file names; nothing when its first line is not a process id (an empty,
// cut-off or garbled file).
std::optional<LockFileOwner> ParseLockFile(std::string_view contents);

// What the system tells about a process id.
struct ProcessFacts {
    bool exists = false;              // a process (not a thread of another one) with that id
    bool zombie = false;              // ended, not yet reaped: it holds no lock any more
    std::optional<std::uint32_t> uid; // its real user id, when readable
    std::string executableName;       // the file name of its program, when readable
    std::string commandName;          // the kernel's short name of it (at most 15 bytes)
};

using ProcessProbe = std::function<ProcessFacts(std::int64_t pid)>;

// The facts of a process from /proc; a pid outside the range of process ids does not exist.
ProcessFacts ProbeProcess(std::int64_t pid);

// Who is asking: this process, this user, this host and boot, this program.
struct LockContext {
    std::int64_t ownPid = 0;
    std::uint32_t ownUid = 0;
    std::string hostName;
    std::string bootId;
    std::string programName; // the file name of our program, as ProbeProcess reports it
};

// The context of the running process; host name and boot id as the system reports them.
LockContext CurrentLockContext();

// The file name of the running program ("kelvra"), read from /proc/self/exe.
std::string OwnProgramName();

enum class LockVerdict {
    HeldByKelvra, // a running Kelvra of this user owns it: do not start
    Unreadable,   // no process id in it
    OtherHost,    // written on another host
    OtherBoot,    // written before the last reboot: its process id means nothing now
    OwnProcessId, // names this very process, which has not taken it
    NotRunning,   // no such process, or one that has ended
    OtherUser,    // the process belongs to someone else
    OtherProgram, // the process id has been reused by another program
};

// Whether a lock file with these contents may be taken over: every verdict but HeldByKelvra.
LockVerdict JudgeLockFile(std::string_view contents, const LockContext& here,
                          const ProcessProbe& probe);

inline bool IsStale(LockVerdict verdict) {
    return verdict != LockVerdict::HeldByKelvra;
}

enum class TakeOverResult {
    Removed,  // the file was stale and is gone: lock again
    Vanished, // there was no file, or it was replaced meanwhile: lock again
    Held,     // a running Kelvra owns it, or a live process holds it open locked
    Failed,   // stale, but it could not be opened or removed
};

// Removes the lock file at path when JudgeLockFile finds it stale. The file is judged and
// removed while holding the same advisory lock (flock) that QLockFile keeps on a lock it
// owns, so a file whose owner is alive is never removed, and of two starts that both find a
// stale file only one removes it; a file replaced between opening and locking is left alone.
TakeOverResult TakeOverStaleLock(const std::string& path, const LockContext& here,
                                 const ProcessProbe& probe, LockVerdict* verdict = nullptr);

} // namespace kelvra
