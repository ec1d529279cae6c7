// SPDX-License-Identifier: MIT
#include "kelvra/engine/csv_recording.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/strings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only durable once the folder's entry is on the disk too.
void syncFolder(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

bool ReplacingFile::open(const std::string& path) {
    abandon();
    // The file a link names is replaced, not the link.
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::is_symlink(path, error) && std::filesystem::exists(path, error)
            ? std::filesystem::canonical(path, error)
            : std::filesystem::path(path);
    m_path = error ? path : target.string();
    // Beside the chosen file, so that the final rename stays on one file system. Created with
    // O_EXCL and the usual 0666 less the umask, the mode any new file gets.
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        m_temporary = m_path + ".rec" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return false;
    }
    // Held while the file is open: a Kelvra looking for recordings left behind by one that
    // ended leaves a locked file alone, wherever its writer runs. A file system without locks
    // only loses that check.
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
        ::close(fd);
        std::remove(m_temporary.c_str());
        return false;
    }
    return true;
}

bool ReplacingFile::commit() {
    if (m_file == nullptr) {
        return false;
    }
    const bool synced = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!synced || !closed || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        std::remove(m_temporary.c_str());
        return false;
    }
    syncFolder(m_path);
    return true;
}

void ReplacingFile::abandon() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
        std::remove(m_temporary.c_str());
    }
}

CsvRecording::CsvRecording(Simulation& simulation) : m_simulation(simulation) {}

CsvRecording::~CsvRecording() {
    stop();
}

CsvRecording::Status CsvRecording::start(const std::string& path) {
    stop();
    if (!m_output.open(path)) {
        return Status::CannotCreate;
    }
    m_file = m_output.stream();
    m_path = path;
    m_rows = CsvRowWriter();
    m_buffer = CsvHeader();
    m_buffer += '\n';
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size() ||
        std::fflush(m_file) != 0) {
        abandon();
        return Status::CannotCreate;
    }
    m_observer = m_simulation.addInstantObserver([this](EventKernel::Ms at, bool tickRan) {
        if (tickRan) {
            writeRow(at);
        }
    });
    return Status::Ok;
}

void CsvRecording::writeRow(long long at) {
    m_buffer.clear();
    m_rows.append(m_buffer, at, m_simulation);
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) == m_buffer.size() &&
        std::fflush(m_file) == 0) {
        return;
    }
    abandon();
    if (m_onFailure) {
        m_onFailure(Status::WriteFailed);
    }
}

void CsvRecording::abandon() {
    if (m_observer != 0) {
        m_simulation.removeInstantObserver(m_observer);
        m_observer = 0;
    }
    m_output.abandon();
    m_file = nullptr;
}

CsvRecording::Status CsvRecording::stop() {
    if (m_file == nullptr) {
        return Status::Ok;
    }
    m_simulation.removeInstantObserver(m_observer);
    m_observer = 0;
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
    return FormatText(GetString(id, 16), {path});
}

} // namespace kelvra
