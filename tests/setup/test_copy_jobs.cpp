#include "setup/copydir.h"
#include "setup/copyexe.h"

#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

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
        std::vector<std::int64_t> copiedAfterEachStep; // the last step finds the end
    };
    const Case cases[] = {
        {"empty file", 0, {0}},
        {"one byte", 1, {1, 1}},
        {"exactly one block", 2000, {2000, 2000}},
        {"4001 bytes", 4001, {2000, 4000, 4001, 4001}},
    };
    for (const Case& c : cases) {
        const std::string bytes = pattern(c.size);
        writeBytes(dir.file("source"), bytes);
        ASSERT_EQ(job.start(dir.file("source"), dir.file("target")), 1) << c.name;
        EXPECT_EQ(job.status(), CCopyExe::Status::Copying);
        EXPECT_EQ(job.copiedBytes(), 0);
        for (std::size_t i = 0; i < c.copiedAfterEachStep.size(); ++i) {
            EXPECT_FALSE(job.isDone()) << c.name << " step " << i;
            job.step();
            EXPECT_EQ(job.copiedBytes(), c.copiedAfterEachStep[i]) << c.name << " step " << i;
        }
        EXPECT_TRUE(job.isDone()) << c.name;
        EXPECT_EQ(readBytes(dir.file("target")), bytes) << c.name;
        job.step(); // a done job stays done
        EXPECT_TRUE(job.isDone());
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyExeJob, OverwritesAnExistingTarget) {
    writeBytes(dir.file("source"), "new");
    writeBytes(dir.file("target"), "an older and longer content");
    ASSERT_EQ(job.start(dir.file("source"), dir.file("target")), 1);
    job.step();
    job.step();
    EXPECT_EQ(readBytes(dir.file("target")), "new");
}

// A script may name one file as source and target, also under two spellings of its path;
// opening the target for writing first would empty the file before a block of it was read.
TEST_F(CopyExeJob, CopyOntoItselfKeepsTheFile) {
    const std::string bytes = pattern(4001);
    const std::string source = dir.file("source");
    for (const std::string& target : {source, (dir.path() / "." / "source").string()}) {
        writeBytes(source, bytes);
        ASSERT_EQ(job.start(source, target), 1) << target;
        for (int step = 0; step < 10 && !job.isDone(); ++step) {
            job.step();
        }
        EXPECT_TRUE(job.isDone()) << target;
        EXPECT_EQ(job.copiedBytes(), 4001) << target;
        EXPECT_EQ(readBytes(source), bytes) << target;
    }
    EXPECT_TRUE(sink.messages.empty());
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
    const mode_t previousMask = umask(022);
    for (const Case& c : cases) {
        fs::remove(dir.file("target"));
        writeBytes(dir.file("source"), "#!/bin/sh\n");
        fs::permissions(dir.file("source"), c.source, fs::perm_options::replace);
        if (c.targetExists) {
            writeBytes(dir.file("target"), "older");
            fs::permissions(dir.file("target"), c.source == P(0644) ? P(0755) : P(0644),
                            fs::perm_options::replace);
        }
        ASSERT_EQ(job.start(dir.file("source"), dir.file("target")), 1) << c.name;
        while (!job.isDone() && !job.hasFailed()) {
            job.step();
        }
        EXPECT_TRUE(job.isDone()) << c.name;
        EXPECT_EQ(fs::status(dir.file("target")).permissions() & fs::perms::mask, c.expected)
            << c.name;
    }
    umask(previousMask);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyExeJob, StartFailuresReportWhichFile) {
    writeBytes(dir.file("source"), "x");
    fs::create_directory(dir.file("folder"));
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        std::string message;
    };
    const Case cases[] = {
        {"source missing", dir.file("missing"), dir.file("t1"),
         "Quelldatei \"" + dir.file("missing") + "\" kann nicht geöffnet werden"},
        {"source is a folder", dir.file("folder"), dir.file("t2"),
         "Quelldatei \"" + dir.file("folder") + "\" kann nicht geöffnet werden"},
        {"target folder missing", dir.file("source"), dir.file("sub/target"),
         "Zieldatei \"" + dir.file("sub/target") + "\" kann nicht erstellt werden"},
        {"target is a folder", dir.file("source"), dir.file("folder"),
         "Zieldatei \"" + dir.file("folder") + "\" kann nicht erstellt werden"},
    };
    for (const Case& c : cases) {
        sink.clear();
        EXPECT_EQ(job.start(c.source, c.target), 0) << c.name;
        EXPECT_EQ(job.status(), CCopyExe::Status::NotStarted) << c.name;
        EXPECT_FALSE(job.isDone());
        ASSERT_EQ(sink.messages.size(), 1U) << c.name;
        EXPECT_EQ(sink.messages[0].text, c.message);
        EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Information);
    }
    EXPECT_FALSE(fs::exists(dir.file("t1")));
    EXPECT_FALSE(fs::exists(dir.file("t2")));
}

TEST_F(CopyExeJob, FailedWriteIsReportedAndNotDone) {
    // /dev/full accepts the open and fails every write that reaches it.
    writeBytes(dir.file("source"), pattern(5000));
    ASSERT_EQ(job.start(dir.file("source"), "/dev/full"), 1);
    for (int i = 0; i < 10 && !job.isDone() && !job.hasFailed(); ++i) {
        job.step();
    }
    EXPECT_TRUE(job.hasFailed());
    EXPECT_FALSE(job.isDone());
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(sink.messages[0].text, "Zieldatei \"/dev/full\" kann nicht erstellt werden");
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(CopyExeJob, CancelRemovesTheUnfinishedTarget) {
    writeBytes(dir.file("source"), pattern(10000));
    ASSERT_EQ(job.start(dir.file("source"), dir.file("target")), 1);
    job.step();
    job.cancel();
    EXPECT_FALSE(job.isDone());
    EXPECT_FALSE(fs::exists(dir.file("target")));
    EXPECT_TRUE(sink.messages.empty());
    job.step();
    EXPECT_EQ(job.copiedBytes(), 2000);
}

TEST(Wildcards, MatchLikeTheShell) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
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
    ASSERT_EQ(job.start(dir.file("src/*.*"), dir.file("dest/HTMLHelp/de")), 1);
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(job.copiedBytes(), 0);
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/index.htm")), "index");
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/notes.txt")), "notes");
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/pics/deep/a.png")), "png");
    // A second run overwrites without asking.
    writeBytes(dir.file("src/index.htm"), "changed");
    ASSERT_EQ(job.start(dir.file("src/*.*"), dir.file("dest/HTMLHelp/de")), 1);
    EXPECT_EQ(readBytes(dir.file("dest/HTMLHelp/de/index.htm")), "changed");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CopyDirJob, PatternSelectsEntries) {
    ASSERT_EQ(job.start(dir.file("src/*.htm"), dir.file("dest")), 1);
    EXPECT_TRUE(fs::exists(dir.file("dest/index.htm")));
    EXPECT_TRUE(fs::exists(dir.file("dest/page.htm")));
    EXPECT_FALSE(fs::exists(dir.file("dest/notes.txt")));
    EXPECT_FALSE(fs::exists(dir.file("dest/pics")));
}

TEST_F(CopyDirJob, FailsWithoutMessageOfItsOwn) {
    writeBytes(dir.file("blocker"), "a file where a folder should be");
    struct Case {
        const char* name;
        std::string source;
        std::string target;
    };
    const Case cases[] = {
        {"source folder missing", dir.file("nothing/*.*"), dir.file("d1")},
        {"nothing matches", dir.file("src/*.pdf"), dir.file("d2")},
        {"target cannot be created", dir.file("src/*.*"), dir.file("blocker/sub")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(job.start(c.source, c.target), 0) << c.name;
        EXPECT_TRUE(job.isDone()) << c.name;
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST(Folders, CreatePathAndExistence) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    EXPECT_EQ(createFolderPath(dir.file("a/b/c")), 0);
    EXPECT_TRUE(folderExists(dir.file("a/b/c")));
    EXPECT_EQ(createFolderPath(dir.file("a/b/c")), 0) << "an existing path is fine";
    EXPECT_EQ(createFolderPath(dir.file("a/x/")), 0) << "a trailing slash is fine";
    EXPECT_TRUE(folderExists(dir.file("a/x")));
    EXPECT_EQ(createFolderPath(dir.file("file/sub")), 1);
    EXPECT_FALSE(fs::exists(dir.file("file/sub")));
    EXPECT_EQ(createFolderPath(""), 1);

    const auto current = fs::current_path();
    EXPECT_TRUE(folderExists(dir.path().string()));
    EXPECT_TRUE(folderExists("/"));
    EXPECT_FALSE(folderExists(""));
    EXPECT_FALSE(folderExists(dir.file("file")));
    EXPECT_FALSE(folderExists(dir.file("missing")));
    EXPECT_EQ(fs::current_path(), current);
}

} // namespace
} // namespace setup
