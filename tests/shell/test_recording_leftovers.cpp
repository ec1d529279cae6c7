// SPDX-License-Identifier: MIT
// Recordings that a Kelvra which ended left behind: which temporary files count as such, and
// keeping or removing them.
#include "kelvra/shell/recording_leftovers.h"

#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/simulation.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelvra {
namespace {

// Names carrying kLeftoverOwnPid belong to the finder's own process. The OwnProcess case shows
// such a file is never reported, even though the probe there says the process is gone.
constexpr std::int64_t kLeftoverOwnPid = 4000;
constexpr std::int64_t kWriter = 4242;

// The probed writer counts as a live recording only when its uid equals ownUid and its executable
// name equals programName. The cases vary each of these in turn against this context.
LockContext leftoverContext() {
    LockContext context;
    context.ownPid = kLeftoverOwnPid;
    context.ownUid = static_cast<std::uint32_t>(::getuid()); // the test's files are its own
    context.programName = "kelvra";
    return context;
}

// Builds the answer the stub probe gives. An all-false answer with an empty name stands for a
// process that no longer exists.
ProcessFacts process(bool exists, bool zombie, std::uint32_t uid, const std::string& program) {
    ProcessFacts facts;
    facts.exists = exists;
    facts.zombie = zombie;
    facts.uid = uid;
    facts.executableName = program;
    return facts;
}

// A header and two rows, each ended by a newline. Tests append a row without a newline to stand
// for a write that was cut off.
const std::string kRows = "Zeit;U\n0.8;100\n1.6;101\n";

// One entry placed beside rec.csv, what the probe says about its writer, and whether
// FindAbandonedRecordings must report it.
struct FindCase {
    const char* name;
    const char* file; // created in the folder of rec.csv
    bool folder;      // a folder of that name instead of a file
    bool link;        // a symbolic link to a file instead of a file
    bool locked;      // a writer holds the recording's lock on it
    ProcessFacts writer;
    bool found;
};

class FindAbandoned : public testing::TestWithParam<FindCase> {};

TEST_P(FindAbandoned, OnlyFilesOfEndedWriters) {
    const FindCase& c = GetParam();
    const test::TempDir dir;
    const std::string file = dir.file(c.file);
    if (c.folder) {
        std::filesystem::create_directory(file);
    } else if (c.link) {
        test::writeBytes(dir.file("elsewhere"), kRows);
        std::filesystem::create_symlink(dir.file("elsewhere"), file);
    } else {
        test::writeBytes(file, kRows);
    }
    // Stays -1 unless the case locks, so the close below runs only for a descriptor that was
    // opened.
    int lock = -1;
    if (c.locked) {
        // A read-only descriptor is enough for flock, and LOCK_EX here stands for a writer still
        // holding the file. The lock lasts until the close after the search.
        lock = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    }
    // The stub ignores the pid it is asked about and answers with the case's facts for every pid.
    const ProcessProbe probe = [&c](std::int64_t) { return c.writer; };
    const std::vector<std::string> found =
        FindAbandonedRecordings(dir.file("rec.csv"), leftoverContext(), probe);
    // A reported file appears as its full path, the same string dir.file built.
    EXPECT_EQ(found, c.found ? std::vector<std::string>{file} : std::vector<std::string>{});
    if (lock >= 0) {
        ::close(lock);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "looking never removes";
}

const std::uint32_t kUid = static_cast<std::uint32_t>(::getuid());

// Only a name of the form "rec.csv.rec<digits>-<digits>" with nothing after it counts, and only as
// a plain file: a folder or a symbolic link of that name is passed over. A writer that exists, is
// no zombie, runs as this user and runs as kelvra keeps its file. A zombie, another program or
// another uid on the same pid does not keep it.
const FindCase kFindCases[] = {
    {"WriterGone", "rec.csv.rec4242-0", false, false, false, process(false, false, 0, ""), true},
    {"WriterZombie", "rec.csv.rec4242-3", false, false, false, process(true, true, kUid, "kelvra"),
     true},
    {"WriterStillRecording", "rec.csv.rec4242-0", false, false, false,
     process(true, false, kUid, "kelvra"), false},
    {"PidReusedByAnotherProgram", "rec.csv.rec4242-0", false, false, false,
     process(true, false, kUid, "bash"), true},
    {"PidReusedByAnotherUser", "rec.csv.rec4242-0", false, false, false,
     process(true, false, kUid + 1, "kelvra"), true},
    {"OwnProcess", "rec.csv.rec4000-0", false, false, false, process(false, false, 0, ""), false},
    {"LockedByAWriterElsewhere", "rec.csv.rec4242-0", false, false, true,
     process(false, false, 0, ""), false},
    {"AnotherChosenName", "other.csv.rec4242-0", false, false, false, process(false, false, 0, ""),
     false},
    {"NameWithoutNumber", "rec.csv.rec4242", false, false, false, process(false, false, 0, ""),
     false},
    {"NameWithLetters", "rec.csv.recabc-0", false, false, false, process(false, false, 0, ""),
     false},
    {"NameWithSuffix", "rec.csv.rec4242-0.bak", false, false, false, process(false, false, 0, ""),
     false},
    {"AFolder", "rec.csv.rec4242-0", true, false, false, process(false, false, 0, ""), false},
    {"ASymbolicLink", "rec.csv.rec4242-0", false, true, false, process(false, false, 0, ""), false},
};

// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Leftovers, FindAbandoned, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The marker goes before the last extension of the file name only. "rec.old.csv" keeps ".old", and
// a dot in the folder "/data.d" is no extension. A name whose only dot is its first character,
// ".csv", gets the marker at its end. Number 1 adds no count, and any other number adds "-number".
TEST(RecordingLeftovers, InterruptedNames) {
    struct Case {
        const char* path;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {"/data/rec.csv", 1, "/data/rec-interrupted.csv"},
        {"/data/rec.csv", 2, "/data/rec-interrupted-2.csv"},
        {"/data.d/rec", 1, "/data.d/rec-interrupted"},
        {"rec.old.csv", 3, "rec.old-interrupted-3.csv"},
        {"/data/.csv", 1, "/data/.csv-interrupted"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterruptedRecordingName(c.path, c.number), c.name) << c.path;
    }
}

// Kept under the first free name, without the part of a row the writer was cut off in.
TEST(RecordingLeftovers, KeptUnderAFreeNameWithCompleteRows) {
    const test::TempDir dir;
    const std::string path = dir.file("rec.csv");
    // The first free name is taken, so the first leftover must go to -2 and the second, with -2
    // then in use, to -3.
    test::writeBytes(dir.file("rec-interrupted.csv"), "earlier");
    const std::string first = dir.file("rec.csv.rec4242-0");
    const std::string second = dir.file("rec.csv.rec4243-0");
    // The trailing "2.4;10" has no newline, so only kRows may come out in the kept file.
    test::writeBytes(first, kRows + "2.4;10");
    test::writeBytes(second, kRows);
    std::string kept;
    ASSERT_EQ(KeepAbandonedRecording(first, path, kept), LeftoverResult::Done);
    EXPECT_EQ(kept, dir.file("rec-interrupted-2.csv"));
    EXPECT_EQ(test::readBytes(kept), kRows);
    ASSERT_EQ(KeepAbandonedRecording(second, path, kept), LeftoverResult::Done);
    EXPECT_EQ(kept, dir.file("rec-interrupted-3.csv"));
    EXPECT_EQ(test::readBytes(kept), kRows);
    // A file already under an interrupted name is never overwritten.
    EXPECT_EQ(test::readBytes(dir.file("rec-interrupted.csv")), "earlier");
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(RecordingLeftovers, RemovedOnlyWhenNobodyWrites) {
    const test::TempDir dir;
    const std::string file = dir.file("rec.csv.rec4242-0");
    test::writeBytes(file, kRows);
    // Holds the lock as a writer would while the two calls below run.
    const int lock = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    std::string kept;
    // With the lock held neither call touches the file: both answer InUse and the bytes stay.
    EXPECT_EQ(RemoveAbandonedRecording(file), LeftoverResult::InUse);
    EXPECT_EQ(KeepAbandonedRecording(file, dir.file("rec.csv"), kept), LeftoverResult::InUse);
    EXPECT_EQ(test::readBytes(file), kRows);
    ::close(lock);
    EXPECT_EQ(RemoveAbandonedRecording(file), LeftoverResult::Done);
    EXPECT_FALSE(std::filesystem::exists(file));
    // Removing again, when the file is already gone, reports Failed rather than Done.
    EXPECT_EQ(RemoveAbandonedRecording(file), LeftoverResult::Failed);
}

// A recording in progress holds its lock: even when its process looked ended (another host's
// Kelvra writing into a shared folder), its file is not taken for a leftover.
TEST(RecordingLeftovers, RunningRecordingIsNeverALeftover) {
    const test::TempDir dir;
    const std::string path = dir.file("rec.csv");
    Simulation simulation(1);
    CsvRecording recording(simulation);
    ASSERT_EQ(recording.start(path), CsvRecording::Status::Ok);
    // A default ProcessFacts answers every pid as a process that has ended.
    const ProcessProbe ended = [](std::int64_t) { return ProcessFacts{}; };
    LockContext elsewhere = leftoverContext();
    // A pid other than this process's, so that the own-process rule cannot keep the recording out
    // and only its lock can.
    elsewhere.ownPid = ::getpid() + 1;
    EXPECT_TRUE(FindAbandonedRecordings(path, elsewhere, ended).empty());
    ASSERT_EQ(recording.stop(), CsvRecording::Status::Ok);
    // After stop the temporary file has been put in place under rec.csv, so nothing beside it is
    // left to find.
    EXPECT_TRUE(FindAbandonedRecordings(path, elsewhere, ended).empty());
}

} // namespace
} // namespace kelvra
