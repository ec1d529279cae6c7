// SPDX-License-Identifier: MIT
#include "kelvra/engine/csv_recording.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/strings.h"

#include <cstdio>
#include <string>

namespace kelvra {

AtomicFileOptions RecordingFileOptions() {
    AtomicFileOptions options;
    options.links = LinkPolicy::WriteThrough;
    options.infix = ".rec";
    options.numberedByProcess = true;
    options.locked = true;
    return options;
}

CsvRecording::CsvRecording(Simulation& simulation) : m_simulation(simulation) {}

CsvRecording::~CsvRecording() {
    stop();
}

CsvRecording::Status CsvRecording::start(const std::string& path) {
    // A recording in progress is committed before the new file opens, and its outcome is not
    // returned.
    stop();
    if (!m_output.open(path, RecordingFileOptions()) || m_output.stream() == nullptr) {
        // Whatever the failed open left behind is discarded, and m_file stays null, so active() is
        // false.
        m_output.abandon();
        return Status::CannotCreate;
    }
    m_file = m_output.stream();
    m_path = path;
    // A fresh writer drops the text cached from the previous recording, so the first row is
    // formatted in full.
    m_rows = CsvRowWriter();
    m_buffer = CsvHeader();
    m_buffer += '\n';
    // The header is written and flushed before the subscription exists, so no row can come before
    // it. A failure here discards the temporary file.
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size() ||
        std::fflush(m_file) != 0) {
        abandon();
        return Status::CannotCreate;
    }
    // Rows are written only at instants where a tick ran; the subscription is dropped by both
    // abandon() and stop().
    m_observer = m_simulation.observeInstants([this](EventKernel::Ms at, bool tickRan) {
        if (tickRan) {
            writeRow(at);
        }
    });
    return Status::Ok;
}

void CsvRecording::writeRow(long long at) {
    // The buffer is reused for each row, so a row's text does not allocate anew once the buffer
    // has grown.
    m_buffer.clear();
    m_rows.append(m_buffer, at, m_simulation);
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) == m_buffer.size() &&
        std::fflush(m_file) == 0) {
        return;
    }
    // After a failed row, m_file is null, so stop() returns Ok without committing and the chosen
    // file keeps its old content. The handler hears about it only once, because no further rows
    // are written.
    abandon();
    if (m_onFailure) {
        m_onFailure(Status::WriteFailed);
    }
}

void CsvRecording::abandon() {
    m_observer.reset();
    m_output.abandon();
    m_file = nullptr;
}

CsvRecording::Status CsvRecording::stop() {
    if (m_file == nullptr) {
        return Status::Ok;
    }
    // The subscription is dropped before the commit, so no row is written while the file is being
    // put in place.
    m_observer.reset();
    m_file = nullptr;
    return m_output.commit() ? Status::Ok : Status::CannotFinish;
}

std::string CsvRecording::failureText(Status status, const std::string& path) {
    std::uint32_t id = 0;
    switch (status) {
    case Status::Ok:
        return {};
    case Status::CannotCreate:
        id = 8012;
        break;
    case Status::WriteFailed:
        id = 8013;
        break;
    case Status::CannotFinish:
        id = 8014;
        break;
    }
    // The message for each status is looked up by its id, and the path is inserted into it.
    return FormatText(GetString(id, 16), {path});
}

} // namespace kelvra
