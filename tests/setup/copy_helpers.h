// SPDX-License-Identifier: MIT
#pragma once

#include "setup/execute.h"

#include <csignal>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace setup::test {

// Steps a job until it is done or has failed, or `limit` steps were taken; the number of steps.
inline int runJob(CExecute& job, int limit = 100000) {
    int steps = 0;
    while (!job.isDone() && !job.hasFailed() && steps < limit) {
        job.step();
        ++steps;
    }
    return steps;
}

// Bytes of a recognisable pattern, so that a shifted or truncated copy shows.
inline std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

// The names in a folder, to see that no temporary file is left over.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Lets no file of this process grow beyond a size while it lives, the way a full disk stops a
// write (with EFBIG instead of ENOSPC), also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A program started from a file, which keeps that file busy for writing until it is stopped.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::string& argument) {
        std::string name = program;
        std::string arg = argument;
        char* argv[] = {name.data(), arg.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            m_pid = -1;
        }
    }
    ~RunningProgram() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

} // namespace setup::test
