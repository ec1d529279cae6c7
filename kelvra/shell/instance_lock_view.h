// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/instance_lock.h"

#include <QString>

class QLockFile;

namespace kelvra {

enum class InstanceLockResult {
    Taken,       // this run holds the lock
    Running,     // another Kelvra of this user is running
    Unavailable, // no lock can be had here (a folder that cannot be written): run without
};

// kelvra.lock in the user's runtime folder; without one, a file of this user's own in the
// temporary folder, since a shared name there could be held by another user's Kelvra.
QString InstanceLockPath();

// The context of this process with the host name and boot id exactly as QLockFile writes them.
LockContext QtLockContext();

// Takes the single-instance lock. A lock file that JudgeLockFile finds stale (a crashed run,
// an empty or garbled file, another host, a reused process id) is removed and taken over.
InstanceLockResult TakeInstanceLock(QLockFile& lock, const LockContext& here,
                                    const ProcessProbe& probe);

} // namespace kelvra
