// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/subscription.h"
#include "platform/core/atomic_file.h"

#include <cstdio>
#include <functional>
#include <string>

namespace kelvra {

class Simulation;

// How a recording's file is replaced (AtomicFile): its temporary file is
// "<chosen file>.rec<pid>-<n>", locked while it is written, so that FindAbandonedRecordings
// (kelvra/shell/recording_leftovers.h) can tell what a Kelvra that ended left behind. A symbolic
// link is written through to the file it names (a dangling one to where that file is to be
// created).
AtomicFileOptions RecordingFileOptions();

// A recording of a running simulation to a CSV file: the header, then one row per 800 ms tick
// from the start of the recording on, in exactly kelvra-sim's columns and number texts.
//
// The rows go to a temporary file beside the chosen one and are flushed after every tick; stop()
// syncs it to the disk and renames it over the chosen name. So the chosen file holds either what
// it held before or the whole recording, never a part of one (a user who picks an existing CSV
// keeps it intact until the new one is complete), and a crash loses at most the tick being
// written: the temporary file keeps the rest. Writing straight into the chosen file with an
// fsync per row would give the same safety only at the price of one disk flush per tick, which
// at fifty times real time is the disk's pace rather than the simulation's.
class CsvRecording {
public:
    enum class Status {
        Ok,
        CannotCreate, // no temporary file could be made in the folder of the chosen file
        WriteFailed,  // a row could not be written: the recording stopped, the file is unchanged
        CannotFinish, // the finished recording could not be put in place: the file is unchanged
    };

    explicit CsvRecording(Simulation& simulation);
    // Finishes a running recording (its outcome is lost with the object: stop() first to see it).
    ~CsvRecording();
    CsvRecording(const CsvRecording&) = delete;
    CsvRecording& operator=(const CsvRecording&) = delete;

    // Starts recording into `path`; a recording already running is finished first.
    Status start(const std::string& path);
    // Finishes the recording: the chosen file now holds it. Ok if none was running.
    Status stop();

    bool active() const { return m_file != nullptr; }
    const std::string& path() const { return m_path; }

    // Called, once, when writing a row failed while the simulation ran; the recording has
    // stopped by then. The desktop shows its message after the instant, not inside it.
    void setFailureHandler(std::function<void(Status)> handler) {
        m_onFailure = std::move(handler);
    }

    // The message for a failure, in the current language.
    static std::string failureText(Status status, const std::string& path);

private:
    void writeRow(long long at);
    void abandon();

    Simulation& m_simulation;
    CsvRowWriter m_rows;
    std::string m_buffer;
    std::string m_path;
    AtomicFile m_output;
    std::FILE* m_file = nullptr; // m_output's stream while recording
    InstantSubscription m_observer;
    std::function<void(Status)> m_onFailure;
};

} // namespace kelvra
