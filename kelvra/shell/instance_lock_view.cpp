// SPDX-License-Identifier: MIT
#include "kelvra/shell/instance_lock_view.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <unistd.h>

namespace kelvra {

QString InstanceLockPath() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        return runtime + QStringLiteral("/kelvra.lock");
    }
    return QDir::tempPath() + QStringLiteral("/kelvra-%1.lock").arg(::getuid());
}

LockContext QtLockContext() {
    LockContext here = CurrentLockContext();
    here.hostName = QSysInfo::machineHostName().toStdString();
    here.bootId = QString::fromLatin1(QSysInfo::bootUniqueId()).toStdString();
    return here;
}

InstanceLockResult TakeInstanceLock(QLockFile& lock, const LockContext& here,
                                    const ProcessProbe& probe) {
    // A lock file does not grow stale with age: Kelvra runs for days. Its owner decides.
    lock.setStaleLockTime(0);
    const std::string path = QFile::encodeName(lock.fileName()).toStdString();
    // Each round either takes the lock or removes one stale file; another start that slips
    // in between wins fairly, and a few rounds are plenty.
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        if (lock.tryLock(0)) {
            return InstanceLockResult::Taken;
        }
        if (lock.error() != QLockFile::LockFailedError) {
            return InstanceLockResult::Unavailable;
        }
        switch (TakeOverStaleLock(path, here, probe)) {
        case TakeOverResult::Removed:
        case TakeOverResult::Vanished:
            break;
        case TakeOverResult::Held:
            return InstanceLockResult::Running;
        case TakeOverResult::Failed:
            return InstanceLockResult::Unavailable;
        }
    }
    return InstanceLockResult::Running;
}

} // namespace kelvra
