// SPDX-License-Identifier: MIT
// Kelvra ended by a signal of the system (a logout, a shutdown, `kill`) ends as File > Exit
// ends it: the running recording is finished under its chosen name and KELVRA.INI is written.
// The program runs for real, without a window system, from a program folder of its own.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SignalCase {
    const char* name;
    int signal;
};

class TerminationSignal : public testing::TestWithParam<SignalCase> {};

// The temporary file of the running recording to `path`, once it holds `rows` complete rows.
bool recordingHasRows(const std::string& path, long rows) {
    const fs::path chosen(path);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(chosen.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(chosen.filename().string() + ".rec")) {
            const std::string bytes = kelvra::test::readBytes(entry.path().string());
            return std::count(bytes.begin(), bytes.end(), '\n') >= 1 + rows;
        }
    }
    return false;
}

TEST_P(TerminationSignal, FinishesTheRecordingAndWritesTheSettings) {
    const kelvra::test::TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    // Private, or Qt falls back to a runtime folder shared with every other Kelvra.
    fs::create_directories(dir.path() / "runtime");
    fs::permissions(dir.path() / "runtime", fs::perms::owner_all);
    fs::copy_file(KELVRA_PATH, program / "kelvra");
    const std::string ini = (program / "KELVRA.INI").string();
    kelvra::test::writeBytes(ini, "[Internals]\nLanguage=1\nHelpSystem=0\n");
    const std::string csv = dir.file("session.csv");

    const std::string executable = (program / "kelvra").string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + (dir.path() / "runtime").string();
    const std::string config = "XDG_CONFIG_HOME=" + (dir.path() / "config").string();
    const std::string home = "HOME=" + dir.path().string();
    std::vector<const char*> argv{executable.c_str(), "--record", csv.c_str(), nullptr};
    std::vector<const char*> envp{"QT_QPA_PLATFORM=offscreen", runtime.c_str(), config.c_str(),
                                  home.c_str(), nullptr};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execve(argv[0], const_cast<char* const*>(argv.data()),
                 const_cast<char* const*>(envp.data()));
        ::_exit(127);
    }

    // Two rows (1.6 s of simulated time at x1), then the signal.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!recordingHasRows(csv, 2) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    const bool recording = recordingHasRows(csv, 2);
    EXPECT_TRUE(recording) << "kelvra --record wrote no rows";
    ASSERT_EQ(::kill(child, GetParam().signal), 0);
    int status = 0;
    pid_t ended = 0;
    const auto exitDeadline = std::chrono::steady_clock::now() + 30s;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < exitDeadline) {
        std::this_thread::sleep_for(50ms);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "kelvra did not end after the signal";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string rows = kelvra::test::readBytes(csv);
    EXPECT_TRUE(rows.starts_with("t_ms,units,")) << rows.substr(0, 80);
    EXPECT_GE(std::count(rows.begin(), rows.end(), '\n'), 3) << "header and two rows";
    EXPECT_TRUE(rows.ends_with("\n"));
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("session.csv.rec"))
            << "left behind: " << entry.path();
    }
    const std::string settings = kelvra::test::readBytes(ini);
    EXPECT_NE(settings.find("Zoom="), std::string::npos) << settings;
    EXPECT_NE(settings.find("Language=1"), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Kelvra, TerminationSignal,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
