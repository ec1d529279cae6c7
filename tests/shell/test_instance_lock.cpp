// SPDX-License-Identifier: MIT
// The single-instance lock: which lock files keep a second Kelvra out, and which are taken over.
#include "kelvra/shell/instance_lock.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvra {
namespace {

// The process ids are made up; the fake process table reports `kOtherKelvra` as a running Kelvra
// of this user.
constexpr std::int64_t kOwnPid = 4000;
constexpr std::uint32_t kOwnUid = 1000;
constexpr std::int64_t kOtherKelvra = 4242;

// The identity of "this" process that every judgement compares a lock file against.
LockContext here() {
    LockContext context;
    context.ownPid = kOwnPid;
    context.ownUid = kOwnUid;
    context.hostName = "desk";
    context.bootId = "boot-1";
    context.programName = "kelvra";
    return context;
}

// The facts of a live process that is not a zombie, owned by this user, whose executable and
// command names are both "kelvra".
ProcessFacts runningKelvra() {
    ProcessFacts facts;
    facts.exists = true;
    facts.uid = kOwnUid;
    facts.executableName = "kelvra";
    facts.commandName = "kelvra";
    return facts;
}

// A process table of a few made-up processes; every other id is free.
struct FakeProcesses {
    std::map<std::int64_t, ProcessFacts> table;
    // The probe captures `this`, so the `FakeProcesses` must outlive it. An id missing from the
    // table gives default `ProcessFacts`, which the cases treat as a process that is gone (4243
    // judges as `NotRunning`).
    ProcessProbe probe() const {
        return [this](std::int64_t pid) {
            const auto it = table.find(pid);
            return it == table.end() ? ProcessFacts{} : it->second;
        };
    }
};

// The lines QLockFile writes for kOtherKelvra on this host and boot.
std::string lockOf(std::int64_t pid, const std::string& host = "desk",
                   const std::string& boot = "boot-1") {
    // Every file built here gives "machine-9" as the fourth line; only the id, host and boot vary.
    return std::to_string(pid) + "\nkelvra\n" + host + "\nmachine-9\n" + boot + "\n";
}

TEST(InstanceLock, ParsesWhatQLockFileWrites) {
    // The five lines are process id, program name, host name, machine id and boot id, in that
    // order.
    const auto owner = ParseLockFile("4242\nkelvra\ndesk\nmachine-9\nboot-1\n");
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->pid, 4242);
    EXPECT_EQ(owner->programName, "kelvra");
    EXPECT_EQ(owner->hostName, "desk");
    EXPECT_EQ(owner->machineId, "machine-9");
    EXPECT_EQ(owner->bootId, "boot-1");
    // Older writers stop after the host name.
    const auto older = ParseLockFile("17\nkelvra\ndesk\n");
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(older->pid, 17);
    EXPECT_EQ(older->bootId, "");
}

// The table holds 5000, a zombie (`NotRunning`); 5001 of another user and 5002 of an unknown user
// (`OtherUser`); and 5003, "vim" (`OtherProgram`). In 5005 only the command name "kelvra" is
// readable (held), and in 5006 only "bash" is (`OtherProgram`). 5007 runs "kelvra-sim" under the
// short name "kelvra": a readable executable name decides over the short name.
TEST(InstanceLock, JudgesEveryKindOfLockFile) {
    FakeProcesses processes;
    processes.table[kOtherKelvra] = runningKelvra();
    ProcessFacts zombie = runningKelvra();
    zombie.zombie = true;
    processes.table[5000] = zombie;
    ProcessFacts stranger = runningKelvra();
    stranger.uid = 1001;
    processes.table[5001] = stranger;
    ProcessFacts unknownUser = runningKelvra();
    unknownUser.uid.reset();
    processes.table[5002] = unknownUser;
    ProcessFacts editor = runningKelvra();
    editor.executableName = "vim";
    editor.commandName = "vim";
    processes.table[5003] = editor;
    ProcessFacts hidden = runningKelvra(); // its program path cannot be read
    hidden.executableName.clear();
    processes.table[5005] = hidden;
    ProcessFacts hiddenOther = hidden;
    hiddenOther.commandName = "bash";
    processes.table[5006] = hiddenOther;
    ProcessFacts renamed = runningKelvra(); // the short name matches, the program does not
    renamed.executableName = "kelvra-sim";
    processes.table[5007] = renamed;

    const struct Case {
        const char* name;
        std::string contents;
        LockVerdict verdict;
    } cases[] = {
        {"a running Kelvra of this user", lockOf(kOtherKelvra), LockVerdict::HeldByKelvra},
        {"an older writer's three lines", "4242\nkelvra\ndesk\n", LockVerdict::HeldByKelvra},
        {"no host and boot lines", "4242\n", LockVerdict::HeldByKelvra},
        {"no line break at all", "4242", LockVerdict::HeldByKelvra},
        {"a Kelvra read through its short name", lockOf(5005), LockVerdict::HeldByKelvra},
        {"an empty file", "", LockVerdict::Unreadable},
        {"only a line break", "\n", LockVerdict::Unreadable},
        {"rubbish", "\x01\xff garbage\n", LockVerdict::Unreadable},
        {"a number followed by rubbish", "4242x\nkelvra\n", LockVerdict::Unreadable},
        {"a signed number", "+4242\n", LockVerdict::Unreadable},
        {"a negative number", "-1\n", LockVerdict::Unreadable},
        {"process id zero", "0\n", LockVerdict::Unreadable},
        {"a number beyond any process id", "99999999999999999999\n", LockVerdict::Unreadable},
        {"blanks before the number", " 4242\n", LockVerdict::Unreadable},
        {"another host", lockOf(kOtherKelvra, "laptop"), LockVerdict::OtherHost},
        {"before the last reboot", lockOf(kOtherKelvra, "desk", "boot-0"), LockVerdict::OtherBoot},
        {"this very process", lockOf(kOwnPid), LockVerdict::OwnProcessId},
        {"a process that is gone", lockOf(4243), LockVerdict::NotRunning},
        {"a process that has ended", lockOf(5000), LockVerdict::NotRunning},
        {"another user's Kelvra", lockOf(5001), LockVerdict::OtherUser},
        {"a process of an unknown user", lockOf(5002), LockVerdict::OtherUser},
        {"a reused process id", lockOf(5003), LockVerdict::OtherProgram},
        {"an unknown program with a readable short name", lockOf(5006), LockVerdict::OtherProgram},
        {"a program whose name starts like ours", lockOf(5007), LockVerdict::OtherProgram},
    };
    for (const Case& c : cases) {
        const LockVerdict verdict = JudgeLockFile(c.contents, here(), processes.probe());
        EXPECT_EQ(verdict, c.verdict) << c.name;
        // Every verdict except `HeldByKelvra` counts as stale.
        EXPECT_EQ(IsStale(verdict), c.verdict != LockVerdict::HeldByKelvra) << c.name;
    }
}

TEST(InstanceLock, ProbesRealProcesses) {
    const ProcessFacts self = ProbeProcess(::getpid());
    EXPECT_TRUE(self.exists);
    EXPECT_FALSE(self.zombie);
    ASSERT_TRUE(self.uid.has_value());
    EXPECT_EQ(*self.uid, ::getuid());
    EXPECT_EQ(self.executableName, OwnProgramName());
    EXPECT_EQ(self.executableName, "kelvra_core_tests");
    // The command name is cut to 15 characters, the Linux limit for a process's short name, so
    // "kelvra_core_tests" reads as "kelvra_core_tes".
    EXPECT_EQ(self.commandName, std::string("kelvra_core_tests").substr(0, 15));

    // A child that has ended but is not reaped yet, then the same id once it is.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    ProcessFacts ended;
    // The test polls up to 200 times at 5 ms, about one second, until the exited child shows as a
    // zombie. After `waitpid` reaps it, the id no longer exists.
    for (int i = 0; i < 200 && !ended.zombie; ++i) {
        ::usleep(5000);
        ended = ProbeProcess(child);
    }
    EXPECT_TRUE(ended.exists);
    EXPECT_TRUE(ended.zombie);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(ProbeProcess(child).exists);

    // A program whose file was replaced while it runs (an update, a rebuild) keeps its name.
    test::TempDir dir;
    const std::string program = dir.file("kelvra");
    // A copy of sleep named "kelvra" is started with the argument 30. Deleting the file while it
    // runs must not change the names the probe reports.
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const pid_t runner = ::fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        ::execl(program.c_str(), "kelvra", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ProcessFacts started;
    // The test polls up to 400 times at 5 ms until the exec has happened and the new name shows.
    for (int i = 0; i < 400 && started.executableName != "kelvra"; ++i) {
        ::usleep(5000);
        started = ProbeProcess(runner);
    }
    std::filesystem::remove(program);
    const ProcessFacts replaced = ProbeProcess(runner);
    ::kill(runner, SIGKILL);
    ASSERT_EQ(::waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(replaced.exists);
    EXPECT_EQ(replaced.executableName, "kelvra");
    EXPECT_EQ(replaced.commandName, "kelvra");

    // Zero, a negative id and 2^40 never name an existing process.
    for (std::int64_t impossible : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1} << 40}) {
        EXPECT_FALSE(ProbeProcess(impossible).exists) << impossible;
    }
}

TEST(InstanceLock, ContextNamesThisProcess) {
    const LockContext context = CurrentLockContext();
    EXPECT_EQ(context.ownPid, ::getpid());
    EXPECT_EQ(context.ownUid, ::getuid());
    EXPECT_EQ(context.programName, "kelvra_core_tests");
    EXPECT_FALSE(context.hostName.empty());
    // A lock this process could have written is its own, whatever else it says.
    const std::string own = std::to_string(::getpid()) + "\nkelvra_core_tests\n" +
                            context.hostName + "\n\n" + context.bootId + "\n";
    // Passed the real `ProbeProcess`, a file carrying this process's own id is `OwnProcessId` even
    // with an empty machine id line.
    EXPECT_EQ(JudgeLockFile(own, context, ProbeProcess), LockVerdict::OwnProcessId);
}

// Each test gets a fresh temporary folder and a table in which only `kOtherKelvra` runs.
class TakeOver : public ::testing::Test {
protected:
    void SetUp() override { processes.table[kOtherKelvra] = runningKelvra(); }
    TakeOverResult takeOver(LockVerdict* verdict = nullptr) {
        // The verdict pointer is optional and, when given, receives the judgement of the file.
        return TakeOverStaleLock(path, here(), processes.probe(), verdict);
    }
    bool exists() const { return std::filesystem::exists(path); }

    test::TempDir dir;
    std::string path = dir.file("kelvra.lock");
    FakeProcesses processes;
};

TEST_F(TakeOver, RemovesStaleFilesAndKeepsHeldOnes) {
    const struct Case {
        const char* name;
        std::string contents;
        TakeOverResult result;
        LockVerdict verdict;
    } cases[] = {
        {"empty", "", TakeOverResult::Removed, LockVerdict::Unreadable},
        {"garbled", "no process here\n", TakeOverResult::Removed, LockVerdict::Unreadable},
        {"another host", lockOf(kOtherKelvra, "laptop"), TakeOverResult::Removed,
         LockVerdict::OtherHost},
        {"a crashed run", lockOf(4243), TakeOverResult::Removed, LockVerdict::NotRunning},
        {"a running Kelvra", lockOf(kOtherKelvra), TakeOverResult::Held, LockVerdict::HeldByKelvra},
    };
    for (const Case& c : cases) {
        test::writeBytes(path, c.contents);
        // Presetting `HeldByKelvra` shows that the removing cases overwrite the verdict.
        LockVerdict verdict = LockVerdict::HeldByKelvra;
        EXPECT_EQ(takeOver(&verdict), c.result) << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
        // Only a held file is left behind, and its bytes are kept unchanged.
        EXPECT_EQ(exists(), c.result == TakeOverResult::Held) << c.name;
        if (exists()) {
            EXPECT_EQ(test::readBytes(path), c.contents) << c.name;
        }
    }
}

TEST_F(TakeOver, LeavesAFileThatALiveProcessHoldsLocked) {
    // QLockFile keeps an advisory lock on the file it owns: whatever the file says, its owner
    // is alive (here it says nothing, as in the instant after a start created it).
    test::writeBytes(path, "");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The advisory lock is taken on a second descriptor, as another owner would hold it. While the
    // lock is held, even an empty file is left; after `close` the same file is judged `Unreadable`
    // and removed.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(takeOver(), TakeOverResult::Held);
    EXPECT_TRUE(exists());
    ::close(fd);
    EXPECT_EQ(takeOver(), TakeOverResult::Removed);
    EXPECT_FALSE(exists());
}

TEST_F(TakeOver, NoFileOrALinkIsNotRemoved) {
    // With no file, the result is `Vanished`.
    EXPECT_EQ(takeOver(), TakeOverResult::Vanished);
    const std::string target = dir.file("elsewhere");
    test::writeBytes(target, "");
    std::filesystem::create_symlink(target, path);
    // When the lock path is a symbolic link, the result is `Failed`, and the file the link points
    // to stays.
    EXPECT_EQ(takeOver(), TakeOverResult::Failed);
    EXPECT_TRUE(std::filesystem::exists(target));
}

} // namespace
} // namespace kelvra
