// SPDX-License-Identifier: MIT
#include "setup/copydir.h"
#include "setup/copyexe.h"

#include "copy_helpers.h"
#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace setup {
namespace {

namespace fs = std::filesystem;
using kelvra::test::readBytes;
using kelvra::test::RecordingSink;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;
using test::FileSizeLimit;
using test::namesIn;
using test::pattern;
using test::runJob;
using test::RunningProgram;

// The block size as a signed 64-bit count, so expected totals such as 2 * kBlock + 1 can be
// written in the same type as the case vectors that hold them.
constexpr std::int64_t kBlock = static_cast<std::int64_t>(CCopyExe::kBlockSize);

// Every test gets a fresh temporary folder, a sink whose recorded messages the tests compare with
// the expected ones, and one exe copy job that may be started several times.
class CopyExeJob : public ::testing::Test {
protected:
    TempDir dir;
    RecordingSink sink;
    CCopyExe job;
};

TEST_F(CopyExeJob, CopiesOneBlockPerStep) {
    struct Case {
        const char* name;
        std::size_t size;
        // The vector's length is also the number of steps the job needs, because the loop below
        // checks that the job is not yet done before each of them.
        std::vector<std::int64_t> copiedAfterEachStep; // the last step finds the end
    };
    // Worked case: for 2 * kBlock + 1 bytes, steps one to three copy kBlock, kBlock and one byte,
    // and the fourth copies nothing but sees the end. An empty file needs just that one closing
    // step.
    const Case cases[] = {
        {"empty file", 0, {0}},
        {"one byte", 1, {1, 1}},
        {"exactly one block", CCopyExe::kBlockSize, {kBlock, kBlock}},
        {"two blocks and a byte",
         2 * CCopyExe::kBlockSize + 1,
         {kBlock, 2 * kBlock, 2 * kBlock + 1, 2 * kBlock + 1}},
    };
    // One job object runs all cases, so start must reset whatever a finished copy left in it.
    for (const Case& c : cases) {
        const std::string bytes = pattern(c.size);
        writeBytes(dir.file("source"), bytes);
        // start answers 1 when the copy can begin; the failure tests below expect 0 otherwise.
        if (job.start(dir.file("source"), dir.file("target")) != 1) {
            ADD_FAILURE() << c.name << ": the job did not start";
            continue;
        }
        EXPECT_EQ(job.status(), CCopyExe::Status::Copying);
        EXPECT_EQ(job.copiedBytes(), 0);
        for (std::size_t i = 0; i < c.copiedAfterEachStep.size(); ++i) {
            // Checking before each step proves that no smaller number of steps finishes the copy.
            EXPECT_FALSE(job.isDone()) << c.name << " step " << i;
            job.step();
            EXPECT_EQ(job.copiedBytes(), c.copiedAfterEachStep[i]) << c.name << " step " << i;
        }
        EXPECT_TRUE(job.isDone()) << c.name;
        EXPECT_EQ(readBytes(dir.file("target")), bytes) << c.name;
        // Only source and target remain, so no temporary file survives a finished copy.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"source", "target"})) << c.name;
        job.step(); // a done job stays done
        EXPECT_TRUE(job.isDone());
    }
    // No case, not even the empty file, may report anything.
    EXPECT_TRUE(sink.messages.empty());
}

// The older file stays in place, whole, until the new one is complete: a user who cancels, a
// disk that fills up or a program that is running never leaves the installation without it.
TEST_F(CopyExeJob, ReplacesTheTargetOnlyWhenTheCopyIsComplete) {
    // Three blocks, so the job is still in the middle of the copy after its first step.
    const std::string bytes = pattern(3 * CCopyExe::kBlockSize);
    writeBytes(dir.file("source"), bytes);
    writeBytes(dir.file("target"), "the installed version");
    ASSERT_EQ(job.start(dir.file("source"), dir.file("target")), 1);
    job.step();
    EXPECT_EQ(readBytes(dir.file("target")), "the installed version");
    // Source, target and the growing copy: three names while the older target is still untouched.
    EXPECT_EQ(namesIn(dir.path()).size(), 3U) << "the copy grows in a file of its own";
    // Worked count: the first step already copied block one, so the rest takes blocks two and
    // three plus the step that finds the end, 3 steps.
    EXPECT_EQ(runJob(job), 3);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(readBytes(dir.file("target")), bytes);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"source", "target"}));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyExeJob, CancelAndFailureKeepTheOlderFile) {
    struct Case {
        const char* name;
        bool olderFile;
        bool fullDisk; // else the user cancels
        std::vector<std::string> messages;
    };
    // The full-disk message names the target and adds the reason for EFBIG, which the file-size
    // limit below causes.
    const std::string fullDisk = "Zieldatei \"" + dir.file("target") +
                                 "\" kann nicht erstellt werden\nDie Datei ist zu groß";
    const Case cases[] = {
        {"cancel, new file", false, false, {}},
        {"cancel, re-install", true, false, {}},
        {"full disk, new file", false, true, {fullDisk}},
        {"full disk, re-install", true, true, {fullDisk}},
    };
    const std::string bytes = pattern(3 * CCopyExe::kBlockSize);
    for (const Case& c : cases) {
        // Each case starts from a clean sink and a target that exists only in the re-install
        // cases.
        sink.clear();
        fs::remove(dir.file("target"));
        writeBytes(dir.file("source"), bytes);
        if (c.olderFile) {
            writeBytes(dir.file("target"), "the installed version");
        }
        if (job.start(dir.file("source"), dir.file("target")) != 1) {
            ADD_FAILURE() << c.name << ": the job did not start";
            continue;
        }
        if (c.fullDisk) {
            // One block plus 100 bytes: the first block fits and the second write crosses the
            // limit. The limit and the SIGXFSZ handler are restored when this branch ends, before
            // the checks read any files.
            const FileSizeLimit limit(CCopyExe::kBlockSize + 100);
            runJob(job);
        } else {
            // One block is copied, then the cancel; the following step must copy nothing more,
            // which the byte count shows.
            job.step();
            job.cancel();
            job.step();
            EXPECT_EQ(job.copiedBytes(), kBlock) << c.name << ": a cancelled job stays still";
        }
        EXPECT_TRUE(job.hasFailed()) << c.name;
        EXPECT_FALSE(job.isDone()) << c.name;
        EXPECT_EQ(sink.texts(), c.messages) << c.name;
        if (c.olderFile) {
            EXPECT_EQ(readBytes(dir.file("target")), "the installed version") << c.name;
        } else {
            EXPECT_FALSE(fs::exists(dir.file("target"))) << c.name;
        }
        // Only the source, plus the older target when there was one, may remain after a cancel or
        // a failed write.
        EXPECT_EQ(namesIn(dir.path()).size(), c.olderFile ? 2U : 1U)
            << c.name << ": no temporary file is left";
        EXPECT_EQ(readBytes(dir.file("source")), bytes) << c.name;
        // The failure names the path and reason of a real error; a cancel leaves both empty.
        const CopyFailure failure = job.failure();
        if (c.fullDisk) {
            EXPECT_EQ(failure.path, dir.file("target")) << c.name;
            EXPECT_EQ(failure.reason, "Die Datei ist zu groß") << c.name;
        } else {
            EXPECT_EQ(failure.path, "") << c.name << ": a cancel is no failure to report";
        }
    }
}

TEST_F(CopyExeJob, ReplacesAProgramThatIsRunning) {
    // Any program will do that waits; its file is busy for writing while it runs.
    const std::string running = dir.file("target");
    // A copy of /bin/sleep given 60 seconds keeps running for the whole test, so its file is in
    // use.
    fs::copy_file("/bin/sleep", running);
    fs::permissions(running, fs::perms(0755), fs::perm_options::replace);
    const RunningProgram program(running, "60");
    // Without a running program the test would prove nothing, so it stops here if the spawn
    // failed.
    ASSERT_TRUE(program.running());
    const std::string bytes = pattern(5000);
    writeBytes(dir.file("source"), bytes);

    // Writing into the file of a running program fails, so a finished copy shows that the job puts
    // a new file in its place.
    ASSERT_EQ(job.start(dir.file("source"), running), 1);
    runJob(job);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(readBytes(running), bytes);
    // The old program keeps running from the file it was started from, which the replacement did
    // not touch.
    EXPECT_TRUE(program.running()) << "the running program goes on with its old file";
    EXPECT_TRUE(sink.messages.empty());
}

// Whoever put the link there chose where it points: the new file takes the link's place, and
// the file it pointed at stays as it was.
TEST_F(CopyExeJob, ReplacesALinkAtTheTargetInsteadOfWritingThroughIt) {
    fs::create_directory(dir.file("real"));
    writeBytes(dir.file("real/file"), "older");
    // The target name is a link to a file in another folder, which must not receive the new bytes.
    fs::create_symlink(dir.file("real/file"), dir.file("link"));
    writeBytes(dir.file("source"), "newer");
    ASSERT_EQ(job.start(dir.file("source"), dir.file("link")), 1);
    runJob(job);
    EXPECT_TRUE(job.isDone());
    EXPECT_FALSE(fs::is_symlink(dir.file("link")));
    EXPECT_EQ(readBytes(dir.file("link")), "newer");
    EXPECT_EQ(readBytes(dir.file("real/file")), "older");
    // No temporary file was made next to the file the link pointed at either.
    EXPECT_EQ(namesIn(dir.file("real")), std::set<std::string>{"file"});
}

TEST_F(CopyExeJob, OverwritesAnExistingTarget) {
    writeBytes(dir.file("source"), "new");
    // The older content is longer, so writing over it in place without truncating would leave its
    // tail behind.
    writeBytes(dir.file("target"), "an older and longer content");
    ASSERT_EQ(job.start(dir.file("source"), dir.file("target")), 1);
    // The first step copies the three bytes and the second finds the end.
    job.step();
    job.step();
    EXPECT_EQ(readBytes(dir.file("target")), "new");
}

// A script may name one file as source and target, also under two spellings of its path;
// opening the target for writing first would empty the file before a block of it was read.
TEST_F(CopyExeJob, CopyOntoItselfUnderAnotherSpellingIsRefusedAndKeepsTheFile) {
    // 4001 bytes, so emptying the file before reading it would show at once.
    const std::string bytes = pattern(4001);
    const std::string source = dir.file("source");
    // The same path, and the same path with a "." component, must both be seen as one file.
    for (const std::string& target : {source, (dir.path() / "." / "source").string()}) {
        writeBytes(source, bytes);
        sink.clear();
        EXPECT_EQ(job.start(source, target), 0) << target;
        // Stepping a job that did not start must not write anything, however often it is stepped.
        for (int step = 0; step < 10 && !job.isDone(); ++step) {
            job.step();
        }
        EXPECT_FALSE(job.isDone()) << target;
        EXPECT_EQ(readBytes(source), bytes) << target;
        // Exactly one message, the refusal, and no second one from the steps.
        ASSERT_EQ(sink.messages.size(), 1U) << target;
        EXPECT_NE(sink.messages[0].text.find("Quelle und Ziel sind dieselbe Datei"),
                  std::string::npos)
            << sink.messages[0].text;
    }
}

// An installed program that lost its execute bits could not be started from the menu.
TEST_F(CopyExeJob, TargetTakesTheSourcesPermissionsUnderTheUmask) {
    struct Case {
        const char* name;
        fs::perms source;
        bool targetExists;
        fs::perms expected; // under umask 022
    };
    using P = fs::perms;
    const Case cases[] = {
        {"program", P(0755), false, P(0755)},
        {"program replacing a plain file", P(0755), true, P(0755)},
        {"data file replacing a program", P(0644), true, P(0644)},
        {"group-writable program, umask drops the write bit", P(0775), false, P(0755)},
        {"owner-only file", P(0600), false, P(0600)},
    };
    // A fixed umask makes the expected modes independent of the environment; it is put back after
    // the loop. Worked case: 0775 with umask 022 gives 0775 & ~022 = 0755.
    const mode_t previousMask = umask(022);
    for (const Case& c : cases) {
        fs::remove(dir.file("target"));
        writeBytes(dir.file("source"), "#!/bin/sh\n");
        fs::permissions(dir.file("source"), c.source, fs::perm_options::replace);
        if (c.targetExists) {
            writeBytes(dir.file("target"), "older");
            // The existing target gets the other mode, 0755 for a 0644 source and 0644 otherwise,
            // so keeping the target's old mode would fail the check.
            fs::permissions(dir.file("target"), c.source == P(0644) ? P(0755) : P(0644),
                            fs::perm_options::replace);
        }
        if (job.start(dir.file("source"), dir.file("target")) != 1) {
            ADD_FAILURE() << c.name << ": the job did not start";
            continue;
        }
        // Unlike runJob this loop has no limit, so a job that never finishes hangs the test.
        while (!job.isDone() && !job.hasFailed()) {
            job.step();
        }
        EXPECT_TRUE(job.isDone()) << c.name;
        // Only the permission bits are compared, not the file type.
        EXPECT_EQ(fs::status(dir.file("target")).permissions() & fs::perms::mask, c.expected)
            << c.name;
    }
    umask(previousMask);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyExeJob, StartFailuresReportWhichFileAndWhy) {
    writeBytes(dir.file("source"), "the medium's file");
    fs::create_directory(dir.file("folder"));
    fs::create_directory(dir.file("medium"));
    writeBytes(dir.file("medium/kelvra"), "the medium's program");
    // A folder link to the medium, so the target below reaches the source file by another path.
    fs::create_directory_symlink(dir.file("medium"), dir.file("medium link"));
    fs::create_symlink(dir.file("source"), dir.file("source link"));
    // A hard link is another name for the same file, not a link that can be seen as one.
    fs::create_hard_link(dir.file("source"), dir.file("source hard link"));
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        std::string message;
        std::string failedPath;
        std::string reason;
    };
    // Builds the two-line message every target failure shows: the target path, then the reason.
    const auto targetFailed = [](const std::string& path, const std::string& reason) {
        return "Zieldatei \"" + path + "\" kann nicht erstellt werden\n" + reason;
    };
    const std::string sameFile = "Quelle und Ziel sind dieselbe Datei";
    // The last four cases are all the same file reached in different ways; each one is refused at
    // start with the target's own spelling as the failed path.
    const Case cases[] = {
        {"source missing", dir.file("missing"), dir.file("t1"),
         "Quelldatei \"" + dir.file("missing") + "\" kann nicht geöffnet werden",
         dir.file("missing"), "Datei oder Ordner nicht gefunden"},
        {"source is a folder", dir.file("folder"), dir.file("t2"),
         "Quelldatei \"" + dir.file("folder") + "\" kann nicht geöffnet werden", dir.file("folder"),
         "Das ist ein Ordner"},
        {"target folder missing", dir.file("source"), dir.file("sub/target"),
         targetFailed(dir.file("sub/target"), "Datei oder Ordner nicht gefunden"),
         dir.file("sub/target"), "Datei oder Ordner nicht gefunden"},
        {"target is a folder", dir.file("source"), dir.file("folder"),
         targetFailed(dir.file("folder"), "Das ist ein Ordner"), dir.file("folder"),
         "Das ist ein Ordner"},
        {"target is a device", dir.file("source"), "/dev/full",
         targetFailed("/dev/full", "Das Ziel ist keine gewöhnliche Datei"), "/dev/full",
         "Das Ziel ist keine gewöhnliche Datei"},
        {"target is the source", dir.file("source"), dir.file("source"),
         targetFailed(dir.file("source"), sameFile), dir.file("source"), sameFile},
        {"target is a link to the source", dir.file("source"), dir.file("source link"),
         targetFailed(dir.file("source link"), sameFile), dir.file("source link"), sameFile},
        {"target is a hard link of the source", dir.file("source"), dir.file("source hard link"),
         targetFailed(dir.file("source hard link"), sameFile), dir.file("source hard link"),
         sameFile},
        {"destination folder is a link to the medium", dir.file("medium/kelvra"),
         dir.file("medium link/kelvra"), targetFailed(dir.file("medium link/kelvra"), sameFile),
         dir.file("medium link/kelvra"), sameFile},
    };
    // The folder listing before any start, to prove that the failed starts left nothing behind.
    const auto before = namesIn(dir.path());
    for (const Case& c : cases) {
        sink.clear();
        EXPECT_EQ(job.start(c.source, c.target), 0) << c.name;
        // A failed start leaves the job not started rather than failed or done.
        EXPECT_EQ(job.status(), CCopyExe::Status::NotStarted) << c.name;
        EXPECT_FALSE(job.isDone()) << c.name;
        EXPECT_EQ(job.failure().path, c.failedPath) << c.name;
        EXPECT_EQ(job.failure().reason, c.reason) << c.name;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.name;
        // The icon is only read when exactly one message came, so a wrong count cannot index past
        // the end.
        if (sink.messages.size() == 1U) {
            EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Information) << c.name;
        }
    }
    EXPECT_EQ(namesIn(dir.path()), before) << "nothing created, nothing removed";
    EXPECT_EQ(readBytes(dir.file("source")), "the medium's file");
    EXPECT_EQ(readBytes(dir.file("medium/kelvra")), "the medium's program");
    // A refused device target is left in place.
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST(Wildcards, MatchLikeTheShell) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "*.*" also matches a name without a dot such as README, "*" matches the empty name, and
    // matching is case sensitive, as "exact" and "Exact" show.
    const Case cases[] = {
        {"*.*", "index.htm", true},     {"*.*", "README", true},    {"*.htm", "index.htm", true},
        {"*.htm", "index.html", false}, {"?.txt", "a.txt", true},   {"?.txt", "ab.txt", false},
        {"a*b*c", "aXXbYYc", true},     {"a*b*c", "aXXbYY", false}, {"*", "", true},
        {"exact", "exact", true},       {"exact", "Exact", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

class CopyDirJob : public ::testing::Test {
protected:
    // A source tree of three top-level files and a folder two levels deep, built afresh for each
    // test.
    void SetUp() override {
        fs::create_directories(dir.file("src/pics/deep"));
        writeBytes(dir.file("src/index.htm"), "index");
        writeBytes(dir.file("src/page.htm"), "page");
        writeBytes(dir.file("src/notes.txt"), "notes");
        writeBytes(dir.file("src/pics/deep/a.png"), "png");
    }
    TempDir dir;
    RecordingSink sink;
    CCopyDir job;
};

TEST_F(CopyDirJob, CopiesEverythingMatchingIntoANewFolder) {
    writeBytes(dir.file("existing"), "");
    // A three-level target path that does not exist yet; start creates all of it before the first
    // step.
    ASSERT_EQ(job.start(dir.file("src/*.*"), dir.file("dest/HTMLHelp/de")), 1);
    EXPECT_TRUE(fs::is_directory(dir.file("dest/HTMLHelp/de")));
    runJob(job);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(job.copiedBytes(), 0);
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/index.htm")), "index");
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/notes.txt")), "notes");
    // Subfolders are copied with their contents, down to pics/deep.
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/pics/deep/a.png")), "png");
    // A second run overwrites without asking.
    writeBytes(dir.file("src/index.htm"), "changed");
    ASSERT_EQ(job.start(dir.file("src/*.*"), dir.file("dest/HTMLHelp/de")), 1);
    runJob(job);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/index.htm")), "changed");
    EXPECT_EQ(namesIn(dir.file("dest/HTMLHelp/de")),
              (std::set<std::string>{"index.htm", "page.htm", "notes.txt", "pics"}));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyDirJob, PatternSelectsEntries) {
    // The pattern also filters folders: pics does not match *.htm and is not copied.
    ASSERT_EQ(job.start(dir.file("src/*.htm"), dir.file("dest")), 1);
    runJob(job);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(namesIn(dir.file("dest")), (std::set<std::string>{"index.htm", "page.htm"}));
}

// A folder of many files must not freeze the window for the whole copy: every step does a
// little, and a cancel in the middle stops it with nothing half-written.
TEST_F(CopyDirJob, CopiesFileByFileAndCanBeCancelled) {
    // Forty files of distinct sizes, half in the folder and half in its subfolder.
    constexpr int kFiles = 40;
    fs::create_directories(dir.file("many/sub"));
    for (int i = 0; i < kFiles; ++i) {
        writeBytes(dir.file((i % 2 == 0 ? "many/" : "many/sub/") + std::to_string(i)),
                   pattern(100 + i));
    }
    ASSERT_EQ(job.start(dir.file("many/*.*"), dir.file("dest")), 1);
    // The target folder exists after start but is still empty.
    EXPECT_TRUE(namesIn(dir.file("dest")).empty()) << "start copies nothing yet";
    // More steps than files, since at least one step is spent on each file.
    EXPECT_GT(runJob(job), kFiles);
    EXPECT_TRUE(job.isDone());
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = (i % 2 == 0 ? "/" : "/sub/") + std::to_string(i);
        EXPECT_EQ(readBytes(dir.file("dest") + name), pattern(100 + i)) << name;
    }

    fs::remove_all(dir.file("dest"));
    // Three blocks, so copying this file takes several steps and can be caught in the middle.
    writeBytes(dir.file("many/big"), pattern(3 * CCopyExe::kBlockSize));
    ASSERT_EQ(job.start(dir.file("many/*.*"), dir.file("dest")), 1);
    // Into the big file, wherever the folder lists it.
    for (int i = 0; i < 2 * kFiles && !fs::exists(dir.file("dest/big")); ++i) {
        job.step();
        const auto names = namesIn(dir.file("dest"));
        if (std::any_of(names.begin(), names.end(),
                        [](const std::string& name) { return name.starts_with("big.tmp"); })) {
            break;
        }
    }
    // The cancel takes effect at once, without another step.
    job.cancel();
    EXPECT_TRUE(job.hasFailed());
    EXPECT_EQ(job.failure().path, "");
    const auto names = namesIn(dir.file("dest"));
    EXPECT_FALSE(names.contains("big"));
    // many/ now holds kFiles / 2 + 2 = 22 entries: twenty even-numbered files, sub and big.
    // Without big at most 21 remain.
    EXPECT_LT(names.size(), static_cast<std::size_t>(kFiles / 2 + 2)) << "the copy stopped";
    for (const std::string& name : names) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    // A step after the cancel must leave the target folder as it is.
    job.step();
    EXPECT_EQ(namesIn(dir.file("dest")), names);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyDirJob, FollowsLinksToFilesButNotToFolders) {
    writeBytes(dir.file("outside.txt"), "pointed at");
    // A folder link back to src inside src: following it would recurse without end.
    fs::create_directory_symlink(dir.file("src"), dir.file("src/pics/loop"));
    // A link to a folder, which is not copied at all, as the expected names show.
    fs::create_directory_symlink(dir.file("src/pics"), dir.file("src/pictures"));
    // A file link is copied as an ordinary file with the content it points at.
    fs::create_symlink(dir.file("outside.txt"), dir.file("src/linked.txt"));
    ASSERT_EQ(job.start(dir.file("src/*.*"), dir.file("dest")), 1);
    // Fewer than 100 steps shows that the loop link was not followed.
    EXPECT_LT(runJob(job), 100);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(namesIn(dir.file("dest")),
              (std::set<std::string>{"index.htm", "page.htm", "notes.txt", "pics", "linked.txt"}));
    // pics is copied without its loop link.
    EXPECT_EQ(namesIn(dir.file("dest/pics")), std::set<std::string>{"deep"});
    EXPECT_FALSE(fs::is_symlink(dir.file("dest/linked.txt")));
    EXPECT_EQ(readBytes(dir.file("dest/linked.txt")), "pointed at");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyDirJob, CopyingIntoItselfEnds) {
    // The target folder lies inside the source: it is created by the start, and walking it as
    // part of the source would copy it into itself without end.
    ASSERT_EQ(job.start(dir.file("src/*.*"), dir.file("src/copy")), 1);
    EXPECT_LT(runJob(job), 100);
    EXPECT_TRUE(job.isDone());
    // The new folder holds no copy of itself.
    EXPECT_EQ(namesIn(dir.file("src/copy")),
              (std::set<std::string>{"index.htm", "page.htm", "notes.txt", "pics"}));
}

TEST_F(CopyDirJob, FailuresNameTheFileAndTheReason) {
    // A folder named notes.txt, so copying notes.txt into occupied meets a folder.
    fs::create_directories(dir.file("occupied/notes.txt"));
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        std::string path; // the failure's path starts with it
        std::string reason;
    };
    const Case cases[] = {
        {"folder onto itself", dir.file("src/*.htm"), dir.file("src"), dir.file("src/"),
         "Quelle und Ziel sind dieselbe Datei"},
        {"a folder where a file goes", dir.file("src/*.txt"), dir.file("occupied"),
         dir.file("occupied/notes.txt"), "Das ist ein Ordner"},
    };
    for (const Case& c : cases) {
        sink.clear();
        // These failures come from the steps, not from start, which still returns 1.
        if (job.start(c.source, c.target) != 1) {
            ADD_FAILURE() << c.name << ": the job did not start";
            continue;
        }
        runJob(job);
        EXPECT_TRUE(job.hasFailed()) << c.name;
        EXPECT_EQ(job.failure().reason, c.reason) << c.name;
        EXPECT_TRUE(job.failure().path.starts_with(c.path)) << c.name << ": " << job.failure().path;
        // The message repeats the failed path and the reason in the usual two lines.
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Zieldatei \"" + job.failure().path +
                                           "\" kann nicht erstellt werden\n" + c.reason})
            << c.name;
    }
    // The refused copy onto itself left the source files intact.
    EXPECT_EQ(readBytes(dir.file("src/index.htm")), "index");
    EXPECT_EQ(readBytes(dir.file("src/page.htm")), "page");
}

TEST_F(CopyDirJob, FailsWithoutMessageOfItsOwn) {
    writeBytes(dir.file("blocker"), "a file where a folder should be");
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        std::string path;
        std::string reason;
    };
    // The failed path is the missing folder, the pattern that matched nothing, or the file that
    // stands in the target path.
    const Case cases[] = {
        {"source folder missing", dir.file("nothing/*.*"), dir.file("d1"), dir.file("nothing"),
         "Datei oder Ordner nicht gefunden"},
        {"nothing matches", dir.file("src/*.pdf"), dir.file("d2"), dir.file("src/*.pdf"),
         "Datei oder Ordner nicht gefunden"},
        {"target cannot be created", dir.file("src/*.*"), dir.file("blocker/sub"),
         dir.file("blocker"), "Ein Teil des Pfades ist kein Ordner"},
    };
    for (const Case& c : cases) {
        // Unlike the exe job, the folder job counts as done after a failed start.
        EXPECT_EQ(job.start(c.source, c.target), 0) << c.name;
        EXPECT_TRUE(job.isDone()) << c.name;
        EXPECT_EQ(job.failure().path, c.path) << c.name;
        EXPECT_EQ(job.failure().reason, c.reason) << c.name;
    }
    // None of these start failures puts a message on the sink.
    EXPECT_TRUE(sink.messages.empty());
}

TEST(Folders, CreatePathAndExistence) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    // createFolderPath answers 0 on success and creates every missing folder along the path.
    EXPECT_EQ(createFolderPath(dir.file("a/b/c")), 0);
    EXPECT_TRUE(folderExists(dir.file("a/b/c")));
    EXPECT_EQ(createFolderPath(dir.file("a/b/c")), 0) << "an existing path is fine";
    EXPECT_EQ(createFolderPath(dir.file("a/x/")), 0) << "a trailing slash is fine";
    EXPECT_TRUE(folderExists(dir.file("a/x")));
    // A file in the middle of the path makes it fail with 1 and create nothing.
    EXPECT_EQ(createFolderPath(dir.file("file/sub")), 1);
    EXPECT_FALSE(fs::exists(dir.file("file/sub")));
    EXPECT_EQ(createFolderPath(""), 1);

    // The working folder is recorded to check that folderExists leaves it unchanged.
    const auto current = fs::current_path();
    EXPECT_TRUE(folderExists(dir.path().string()));
    EXPECT_TRUE(folderExists("/"));
    // An empty path is no folder, and neither is a file or a missing name.
    EXPECT_FALSE(folderExists(""));
    EXPECT_FALSE(folderExists(dir.file("file")));
    EXPECT_FALSE(folderExists(dir.file("missing")));
    EXPECT_EQ(fs::current_path(), current);
}

} // namespace
} // namespace setup
