// SPDX-License-Identifier: MIT
// How fast the installer copies a large file through its timer-driven copy job, against cp and
// a plain read/write loop on the same file. Every benchmark reports bytes_per_second; the copy
// job also reports its share of cp's rate from the same run: the median rate of its copies over
// the median rate of all of cp's copies.
//
// The job is driven as the window drives it: a tick every 30 ms, each tick stepping the job for
// the interpreter's time budget, the rest of the 30 ms left to the window.
#include "setup/script_interpreter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = std::size_t{200} << 20;
constexpr auto kTick = std::chrono::milliseconds(30);

// A folder under the system's temporary folder holding the large file, removed at exit.
class Workspace {
public:
    Workspace() {
        std::random_device random;
        do {
            m_folder =
                fs::temp_directory_path() / ("kelvra-copy-bench-" + std::to_string(random()));
        } while (!fs::create_directory(m_folder));
        fs::create_directory(m_folder / "medium");
        fs::create_directory(m_folder / "dest");
        // Not all zeros, so that no file system can store it as a hole.
        std::vector<char> block(std::size_t{1} << 20);
        std::mt19937 bytes(42);
        for (char& byte : block) {
            byte = static_cast<char>(bytes());
        }
        const int fd = ::open(source().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t written = 0; fd >= 0 && written < kFileBytes; written += block.size()) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                break;
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    fs::path medium() const { return m_folder / "medium"; }
    fs::path dest() const { return m_folder / "dest"; }
    std::string source() const { return (medium() / "big").string(); }
    std::string target() const { return (dest() / "big").string(); }
    bool ready() const {
        std::error_code error;
        return fs::file_size(source(), error) == kFileBytes;
    }
    // Removes the last copy and lets the disk catch up, so that no copy pays for the dirty
    // pages of the one before it.
    void clearTarget() const {
        std::error_code ignored;
        fs::remove(target(), ignored);
        ::sync();
    }

private:
    fs::path m_folder;
};

Workspace& workspace() {
    static Workspace instance;
    return instance;
}

// The middle of the rates (the mean of the two middle ones for an even count); 0 for none.
double medianOf(std::vector<double> rates) {
    if (rates.empty()) {
        return 0.0;
    }
    std::sort(rates.begin(), rates.end());
    const std::size_t middle = rates.size() / 2;
    return rates.size() % 2 == 1 ? rates[middle] : (rates[middle - 1] + rates[middle]) / 2.0;
}

// The rate of every copy cp made in this run, over all repetitions, for the copy job's share
// of it: one slow or fast repetition of cp must not decide the share.
std::vector<double> g_cpRates;

// Copies the large file once per iteration into a fresh target: prepare(space) untimed, then
// copy(space) timed, false when it failed. Reports the rate and returns the median rate of the
// iterations in bytes per second, empty after a failure.
template <typename Prepare, typename Copy>
std::vector<double> timeCopies(benchmark::State& state, const char* failure, Prepare prepare,
                               Copy copy) {
    Workspace& space = workspace();
    if (!space.ready()) {
        state.SkipWithError("the large file could not be written");
        return {};
    }
    double seconds = 0.0;
    std::vector<double> rates;
    for (auto _ : state) {
        state.PauseTiming();
        space.clearTarget();
        prepare(space);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        if (!copy(space)) {
            state.SkipWithError(failure);
            return {};
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(took.count());
        seconds += took.count();
        rates.push_back(static_cast<double>(kFileBytes) / took.count());
    }
    space.clearTarget();
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(kFileBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB/s"] = bytes / 1e6 / seconds;
    return rates;
}

void noPreparation(const Workspace&) {}

void BM_Cp(benchmark::State& state) {
    const std::vector<double> rates =
        timeCopies(state, "cp failed", noPreparation, [](const Workspace& space) {
            std::string cp = "cp";
            std::string from = space.source();
            std::string to = space.target();
            char* argv[] = {cp.data(), from.data(), to.data(), nullptr};
            pid_t pid = -1;
            int status = -1;
            return posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) == 0 &&
                   waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        });
    g_cpRates.insert(g_cpRates.end(), rates.begin(), rates.end());
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ReadWriteLoop1MiB(benchmark::State& state) {
    std::vector<char> buffer(std::size_t{1} << 20);
    timeCopies(
        state, "the read/write loop failed", noPreparation, [&buffer](const Workspace& space) {
            const int in = ::open(space.source().c_str(), O_RDONLY | O_CLOEXEC);
            const int out =
                ::open(space.target().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ssize_t got = 0;
            bool ok = in >= 0 && out >= 0;
            while (ok && (got = ::read(in, buffer.data(), buffer.size())) > 0) {
                ok = ::write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
            }
            ok = ok && got == 0;
            ok = (out < 0 || ::close(out) == 0) && ok;
            if (in >= 0) {
                ::close(in);
            }
            return ok;
        });
}
BENCHMARK(BM_ReadWriteLoop1MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

class NoWindow final : public setup::InstallerFrame {
public:
    bool askDestPath(std::string&) override { return true; }
    void showCopyProgress() override {}
    void hideCopyProgress() override {}
    bool isCopyProgressShown() const override { return false; }
    void setCopyProgress(int) override {}
    void quitApplication() override {}
};

// From the tick that starts the copy to the tick that finishes it, ticking every 30 ms.
void BM_CopyJobInTicks(benchmark::State& state) {
    NoWindow window;
    std::vector<std::string> script;
    std::unique_ptr<setup::ScriptInterpreter> interpreter;
    std::int64_t ticks = 0;
    const auto prepare = [&](const Workspace& space) {
        script = {"SetDestPath|" + space.dest().string(), "CopyFile|big|big", "end"};
        interpreter = std::make_unique<setup::ScriptInterpreter>(
            window,
            [&script](std::size_t n) { return n < script.size() ? script[n].c_str() : nullptr; },
            space.medium().string());
        interpreter->begin();
        interpreter->tick(); // the destination line
    };
    const auto copy = [&](const Workspace&) {
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            interpreter->tick();
            ++ticks;
            if (interpreter->state() == setup::InterpreterState::Idle) {
                break;
            }
            next += kTick;
            std::this_thread::sleep_until(next);
        }
        return interpreter->currentBytes() == static_cast<std::int64_t>(kFileBytes);
    };
    const double rate =
        medianOf(timeCopies(state, "the copy job did not copy the whole file", prepare, copy));
    state.counters["ticks"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
    // Medians against medians: this repetition's copies against every copy cp made.
    const double cpRate = medianOf(g_cpRates);
    if (rate > 0.0 && cpRate > 0.0) {
        state.counters["share_of_cp"] = rate / cpRate;
    }
}
BENCHMARK(BM_CopyJobInTicks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
