// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/instance_lock.h"

#include <string>
#include <vector>

namespace kelvra {

// A recording writes into "<chosen file>.rec<pid>-<n>" beside the chosen file and renames it
// over that name when it stops; a Kelvra that was killed or crashed meanwhile leaves it behind.
// These find and settle such files. A file counts as left behind only when its name is exactly
// of that form, it belongs to this user, the process its name gives is no running Kelvra of this
// user, and nobody holds the lock a recording keeps on it (a Kelvra on another host writing into
// a shared folder does). Another Kelvra of the same user may be recording to the same name
// right now: its file is never touched.

// The temporary files left behind by recordings to `path`, sorted by name.
std::vector<std::string> FindAbandonedRecordings(const std::string& path, const LockContext& here,
                                                 const ProcessProbe& probe);

// The name a left-behind recording to `path` is kept under: "<stem>-interrupted<ext>", or with
// "-2", "-3", ... after "interrupted" when that name is taken.
std::string InterruptedRecordingName(const std::string& path, int number);

enum class LeftoverResult {
    Done,
    InUse,  // the lock is held after all: someone is writing it
    Failed, // it could not be opened, cut, renamed or removed
};

// Keeps a left-behind recording beside `path` under the first free InterruptedRecordingName,
// cut after its last complete row. `kept` receives that name.
LeftoverResult KeepAbandonedRecording(const std::string& temporary, const std::string& path,
                                      std::string& kept);

// Removes a left-behind recording.
LeftoverResult RemoveAbandonedRecording(const std::string& temporary);

} // namespace kelvra
