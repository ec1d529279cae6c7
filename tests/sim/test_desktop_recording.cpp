// SPDX-License-Identifier: MIT
// A session recorded from the desktop: the bytes kelvra-sim writes for the same run, and a
// chosen file that is never left half written.
#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/session.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace kelvra {
namespace {

// Splits on whitespace only, the way the shell splits these unquoted arguments for kelvra-sim, so
// both runs parse the same words.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// kelvra-sim itself, writing its CSV to a file.
std::string simCsv(const std::string& args, const test::TempDir& dir) {
    // stderr goes to sim.err so kelvra-sim's messages stay out of the returned bytes, which are
    // the CSV only.
    const std::string csv = dir.file("sim.csv");
    const std::string command =
        std::string(KELVRA_SIM_PATH) + " " + args + " --csv " + csv + " 2>" + dir.file("sim.err");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return test::readBytes(csv);
}

// Time moves only when advanceTo adds to now, so the real-time driver runs wholly under the test's
// control.
class FakeClock final : public TimeSource {
public:
    EventKernel::Ms elapsedMs() const override { return now; }
    EventKernel::Ms now = 12345;
};

// The same run as the desktop makes it: the real-time driver at `speed` on a fake clock, the
// command line's actions done as the user's input at their instants, recorded from the start.
std::string desktopCsv(const std::string& args, int speed, const test::TempDir& dir) {
    sim::Options options;
    std::string error;
    EXPECT_TRUE(sim::ParseOptions(words(args), options, error)) << error;
    // The run's language goes into the global LanguageIndex, which ResetGlobalSettings undoes
    // below.
    LanguageIndex = options.language;
    std::vector<sim::Action> actions = options.actions;
    // stable_sort keeps actions of the same instant in command-line order, so raise=0 still comes
    // before add at 20 s.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    const std::string path = dir.file("desktop.csv");
    {
        Simulation simulation(options.units);
        scenario::Session session(simulation, nullptr);
        CsvRecording recording(simulation);
        EXPECT_EQ(recording.start(path), CsvRecording::Status::Ok);
        FakeClock clock;
        RealTimeDriver driver(simulation, clock);
        driver.setSpeed(speed);
        driver.start();
        const auto advanceTo = [&](EventKernel::Ms at) {
            while (driver.now() < at) {
                // Each step moves the fake clock by the simulated time still to go divided by the
                // speed, kept between 1 and 37 ms. At x10 with 500 ms to go, 500 / 10 = 50 becomes
                // 37. With 5 ms to go, 0 becomes 1.
                clock.now += std::max<EventKernel::Ms>(
                    1, std::min<EventKernel::Ms>(37, (at - driver.now()) / speed));
                // wake runs only while the driver is short of at, and the check below requires it
                // to land exactly on at, not past it.
                if (driver.now() < at) {
                    driver.wake();
                }
            }
            EXPECT_EQ(driver.now(), at) << "an instant the run at x" << speed << " passes by";
        };
        // Each action follows the same order: reach its instant, catch up, perform it as input,
        // then drain what it posted.
        for (std::size_t i = 0; i < actions.size(); ++i) {
            advanceTo(actions[i].timeMs);
            driver.catchUp();
            session.perform(actions[i]);
            simulation.kernel().drainPosted();
            // inputHandled comes once, after the last action of an instant, so the two actions at
            // 20 s in LessonAtX10 count as one burst of input.
            if (i + 1 == actions.size() || actions[i + 1].timeMs != actions[i].timeMs) {
                driver.inputHandled();
            }
        }
        // The end is the last whole millisecond of the run: 60 s gives 60000.
        advanceTo(static_cast<EventKernel::Ms>(std::floor(options.seconds * 1000.0)));
        driver.wake();
        EXPECT_EQ(recording.stop(), CsvRecording::Status::Ok);
    }
    // Restores the globals, LanguageIndex among them, so the next test starts from the defaults.
    ResetGlobalSettings();
    return test::readBytes(path);
}

struct SameRun {
    const char* name;
    const char* args;
    int speed;
};

class DesktopRecordingTest : public ::testing::TestWithParam<SameRun> {};

TEST_P(DesktopRecordingTest, GivesKelvraSimsBytes) {
    test::TempDir dir;
    const std::string expected = simCsv(GetParam().args, dir);
    // More than 1000 bytes means kelvra-sim really wrote rows, so two empty outputs cannot compare
    // equal.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(desktopCsv(GetParam().args, GetParam().speed, dir), expected);
}

// Speeds of 1, 10 and 50 are each checked against kelvra-sim's bytes: the recorded rows must not
// depend on how fast the desktop runs.
const SameRun kRuns[] = {
    {"LoadStepAtX1", "--units 2 --seconds 60 --at 4.3:load=300,-150 --at 30:load=50,-20", 1},
    {"LessonAtX10",
     "--units 2 --seconds 90 --at 4.3:load=300,-150 --at 20:raise=0 --at 20:add --at 31:manual=1 "
     "--at 33:lower=1 --at 47.5:auto=1 --at 60:load=50,-20 --at 72:remove",
     10},
    {"TenUnitsAtX50", "--units 10 --seconds 120 --lang de --at 10:load=450,-250 --at 60:line=2,3",
     50},
};

INSTANTIATE_TEST_SUITE_P(Runs, DesktopRecordingTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Sorted names, so the lists compare the same whatever order the folder lists its entries in.
std::vector<std::string> filesIn(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RecordingFileTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }
};

// The chosen file keeps what it held until the recording is whole; the rows so far are on the
// disk beside it all along.
TEST_F(RecordingFileTest, ReplacesTheChosenFileOnlyWhenStopped) {
    test::TempDir dir;
    const std::string path = dir.file("session.csv");
    test::writeBytes(path, "an older recording\n");
    Simulation simulation(1);
    CsvRecording recording(simulation);
    ASSERT_EQ(recording.start(path), CsvRecording::Status::Ok);
    EXPECT_TRUE(recording.active());
    // Ten rows come from 8000 ms at one row per 800 ms.
    simulation.runUntil(8000);
    EXPECT_EQ(test::readBytes(path), "an older recording\n");
    const std::vector<std::string> during = filesIn(dir);
    ASSERT_EQ(during.size(), 2u);
    // While recording, the folder holds session.csv and the temporary file; whichever is not
    // session.csv is read.
    const std::string partial =
        test::readBytes(dir.file(during[0] == "session.csv" ? during[1] : during[0]));
    EXPECT_EQ(std::count(partial.begin(), partial.end(), '\n'), 1 + 10) << "header and ten ticks";

    ASSERT_EQ(recording.stop(), CsvRecording::Status::Ok);
    EXPECT_FALSE(recording.active());
    // Stopping puts exactly the rows written so far in place; stop adds no row.
    EXPECT_EQ(test::readBytes(path), partial);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"session.csv"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The group read bit on the result shows it is not left readable by its owner alone.
    EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "a recording is as readable as any new file";
    // 16000 ms would give ten more rows if the recording were still attached.
    simulation.runUntil(16000); // no longer watched
    EXPECT_EQ(test::readBytes(path), partial);
}

TEST_F(RecordingFileTest, FailuresLeaveNothingBehindAndSaySoInTheLanguage) {
    test::TempDir dir;
    Simulation simulation(1);
    CsvRecording recording(simulation);
    // A missing folder fails at start, before any file exists.
    const std::string nowhere = dir.file("missing/session.csv");
    EXPECT_EQ(recording.start(nowhere), CsvRecording::Status::CannotCreate);
    EXPECT_FALSE(recording.active());

    // A folder of that name where the recording should go: refused before anything is
    // recorded; one that appears there while it records: it cannot be put in place.
    const std::string blocked = dir.file("blocked.csv");
    std::filesystem::create_directory(blocked);
    test::writeBytes(blocked + "/keep", "x");
    EXPECT_EQ(recording.start(blocked), CsvRecording::Status::CannotCreate);
    EXPECT_FALSE(recording.active());
    // The refused start left no temporary file beside the folder.
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"blocked.csv"});
    std::filesystem::remove_all(blocked);
    ASSERT_EQ(recording.start(blocked), CsvRecording::Status::Ok);
    simulation.runUntil(4000);
    // The folder appears during recording, so only the final step fails. stop reports
    // CannotFinish, the temporary file is gone, and the folder and its content are untouched.
    std::filesystem::create_directory(blocked);
    test::writeBytes(blocked + "/keep", "x");
    EXPECT_EQ(recording.stop(), CsvRecording::Status::CannotFinish);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"blocked.csv"});
    EXPECT_EQ(test::readBytes(blocked + "/keep"), "x");

    // In each of the three languages, every failure text must name the path in double quotes and a
    // word for recording. Ok has no text.
    for (const auto& [language, words] : std::vector<std::pair<int, const char*>>{
             {0, "Aufzeichnung"}, {1, "recording"}, {2, "grabación"}}) {
        LanguageIndex = language;
        for (const auto status :
             {CsvRecording::Status::CannotCreate, CsvRecording::Status::WriteFailed,
              CsvRecording::Status::CannotFinish}) {
            const std::string text = CsvRecording::failureText(status, nowhere);
            EXPECT_NE(text.find('"' + nowhere + '"'), std::string::npos) << text;
            EXPECT_NE(text.find(words), std::string::npos) << text;
        }
    }
    EXPECT_EQ(CsvRecording::failureText(CsvRecording::Status::Ok, nowhere), "");
}

} // namespace
} // namespace kelvra
