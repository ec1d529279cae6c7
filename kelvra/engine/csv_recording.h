// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/csv_rows.h"

#include <cstdio>
#include <functional>
#include <string>

namespace kelvra {

class Simulation;

// A file written under a temporary name beside the chosen one and renamed over it once it is
// complete, for output that is too large to be held in memory and handed to
// writeFileAtomically. Until commit() the chosen file holds what it held before; a writer that
// is dropped or killed leaves it so (a kill leaves the temporary file beside it as well). A
// symbolic link is written through to the file it names.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { abandon(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; false if none can be made in the chosen file's folder.
    bool open(const std::string& path);
    std::FILE* stream() const { return m_file; }
    // Syncs the temporary file to the disk and renames it over the chosen one; false, with the
    // chosen file as it was and the temporary one removed, if any step fails.
    bool commit();
    // Closes and removes the temporary file: the chosen file stays as it was.
    void abandon();

private:
    std::string m_path;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
};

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
    ReplacingFile m_output;
    std::FILE* m_file = nullptr; // m_output's stream while recording
    int m_observer = 0;
    std::function<void(Status)> m_onFailure;
};

} // namespace kelvra
