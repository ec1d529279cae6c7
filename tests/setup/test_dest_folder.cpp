// SPDX-License-Identifier: MIT
// The destination as setup treats it: links planted in it are replaced, never followed, as root
// and as an ordinary user; run as root, setup refuses folders that other users control; a
// re-installed settings file keeps the user's keys.
#include "setup/copydir.h"
#include "setup/copyexe.h"
#include "setup/dest_folder.h"

#include "copy_helpers.h"
#include "setup/messages.h"
#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace setup {
namespace {

namespace fs = std::filesystem;
using kelvra::test::readBytes;
using kelvra::test::RecordingSink;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;
using test::runJob;

// nullptr means the system has no such account, and the root-only tests then skip.
const passwd* nobodyUser() {
    return ::getpwnam("nobody");
}

// lchown changes the owner of a link itself, not of its target, so a planted link can belong to
// nobody while the file it points to keeps its owner.
void chownTo(const fs::path& path, const passwd* user) {
    ASSERT_EQ(::lchown(path.c_str(), user->pw_uid, user->pw_gid), 0) << path;
}

// Runs body in a child process that has given up root for the user nobody; body's result
// (0 for success) or 100 and above when the child could not become nobody or died.
int runAsNobody(const std::function<int()>& body) {
    const passwd* nobody = nobodyUser();
    if (nobody == nullptr) {
        return 100;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        // Supplementary groups and the group are dropped before the user id, because once setuid
        // has given up root the process can no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(101);
        }
        ::_exit(body());
    }
    int status = 0;
    // A failed fork, a failed wait or a child killed by a signal all map to 102. This keeps them
    // apart from body's own codes and from 101 for a failed switch of user.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return 102;
    }
    return WEXITSTATUS(status);
}

// symlink_status reads the mode of a link itself, not of its target, and the mask keeps only the
// permission bits.
fs::perms modeOf(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

// Root runs install in the test process, while User runs it in a forked child that has become
// nobody.
enum class Runner { Root, User };

struct PlantCase {
    const char* name;
    // Where the link stands inside the destination and what it points to ("@secret" and
    // "@secret/file" name the other owner's folder and file).
    const char* link;
    const char* pointsTo;
};

void PrintTo(const PlantCase& c, std::ostream* os) {
    *os << c.name;
}

// A leading '@' is replaced in SetUp by the path inside the temporary folder, and ".." points at
// the folder holding dest. The "help" cases put the link where the second copy must first create
// help and help/de.
const PlantCase kPlantCases[] = {
    {"LinkToAFile", "index.htm", "@secret/file"},
    {"LinkToASettingsFile", "KELVRA.INI", "@secret/file"},
    {"LinkToAFolder", "pics", "@secret"},
    {"LinkToTheParent", "pics", ".."},
    {"LinkOnTheWayToTheTarget", "help", "@secret"},
    {"LinkToTheParentOnTheWay", "help", ".."},
};

// A destination with a link planted in it, filled as the installation fills it: the folder
// copy into a folder on the way, a subfolder and files, and a single file.
class PlantedLinks : public ::testing::TestWithParam<std::tuple<PlantCase, Runner>> {
protected:
    void SetUp() override {
        // Both planting links for another user and dropping to nobody need root.
        if (::geteuid() != 0 || nobodyUser() == nullptr) {
            GTEST_SKIP() << "needs root to plant links for, and drop to, the user nobody";
        }
        const auto& [c, runner] = GetParam();
        // The temporary folder is made 0755 so that nobody, after dropping root, can still reach
        // dest.
        fs::permissions(dir.path(), fs::perms(0755), fs::perm_options::replace);
        fs::create_directories(dir.file("src/pics"));
        writeBytes(dir.file("src/index.htm"), "index");
        writeBytes(dir.file("src/pics/a.png"), "png");
        writeBytes(dir.file("src/KELVRA.INI"), "[Internals]\r\nLanguage=1\r\n");
        fs::create_directories(dir.file("dest"));
        fs::create_directories(dir.file("secret"));
        writeBytes(dir.file("secret/file"), "secret");
        // secret is left readable only by its owner. The test checks afterwards that both modes
        // are unchanged.
        fs::permissions(dir.file("secret"), fs::perms(0700), fs::perm_options::replace);
        fs::permissions(dir.file("secret/file"), fs::perms(0600), fs::perm_options::replace);
        std::string pointsTo = c.pointsTo;
        if (pointsTo.starts_with("@")) {
            pointsTo = dir.file(pointsTo.substr(1));
        }
        fs::create_symlink(pointsTo, dir.file(std::string("dest/") + c.link));
        if (runner == Runner::User) {
            // The user's own destination, and a folder of theirs the link points into.
            for (const char* path : {"dest", "secret", "secret/file"}) {
                chownTo(dir.file(path), nobodyUser());
            }
            chownTo(dir.file(std::string("dest/") + c.link), nobodyUser());
        }
    }

    // 0 when the three copies succeeded.
    int install() const {
        RecordingSink sink;
        const std::string dest = dir.file("dest");
        // There are three steps: every file of src into dest, the pictures into dest/help/de, and
        // the settings file as a single file. The codes 1, 2 and 3 tell which step failed.
        CCopyDir folder;
        folder.setFileModes(FileModes::AllUsers);
        folder.setDestinationRoot(dest);
        // start returns 1 when the job is accepted, and isDone confirms that runJob carried it
        // through to the end.
        if (folder.start(dir.file("src/*.*"), dest) != 1 || runJob(folder) < 0 ||
            !folder.isDone()) {
            return 1;
        }
        // This job gets no setFileModes call, so it runs with the default modes.
        CCopyDir help;
        help.setDestinationRoot(dest);
        if (help.start(dir.file("src/pics/*.*"), dest + "/help/de") != 1 || runJob(help) < 0 ||
            !help.isDone()) {
            return 2;
        }
        CCopyExe file;
        file.setFileModes(FileModes::AllUsers);
        file.setDestinationRoot(dest);
        if (file.start(dir.file("src/KELVRA.INI"), dest + "/KELVRA.INI") != 1 || runJob(file) < 0 ||
            !file.isDone()) {
            return 3;
        }
        return 0;
    }

    TempDir dir;
};

TEST_P(PlantedLinks, AreReplacedAndNeverFollowed) {
    const auto& [c, runner] = GetParam();
    // For the user run, install executes in the child, and its return value travels back as the
    // child's exit status.
    const int result =
        runner == Runner::Root ? install() : runAsNobody([this] { return install(); });
    EXPECT_EQ(result, 0);

    // The installation is complete, of real files and folders.
    for (const char* file : {"index.htm", "pics/a.png", "help/de/a.png", "KELVRA.INI"}) {
        const fs::path path = dir.file(std::string("dest/") + file);
        // symlink_status keeps a link that merely carries the expected name from passing as a
        // regular file, so every planted link must have been replaced.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << file;
    }
    for (const char* folder : {"pics", "help", "help/de"}) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.file(std::string("dest/") + folder))))
            << folder;
    }
    EXPECT_EQ(readBytes(dir.file("dest/index.htm")), "index");
    EXPECT_EQ(readBytes(dir.file("dest/KELVRA.INI")), "[Internals]\r\nLanguage=1\r\n");
    // Under FileModes::AllUsers the copied settings file is made readable by everybody.
    EXPECT_EQ(modeOf(dir.file("dest/KELVRA.INI")), fs::perms(0644));
    // Nothing reached what the link pointed at.
    EXPECT_EQ(readBytes(dir.file("secret/file")), "secret");
    EXPECT_EQ(modeOf(dir.file("secret/file")), fs::perms(0600));
    EXPECT_EQ(modeOf(dir.file("secret")), fs::perms(0700));
    // secret must hold only its one file, and the temporary folder only its three entries. This
    // catches anything a ".." link let the jobs create beside dest.
    EXPECT_EQ(test::namesIn(dir.file("secret")), std::set<std::string>{"file"});
    EXPECT_EQ(test::namesIn(dir.path().string()), (std::set<std::string>{"src", "dest", "secret"}));
}

// Six cases times two runners make twelve tests, named after the case plus AsRoot or AsUser.
INSTANTIATE_TEST_SUITE_P(Cases, PlantedLinks,
                         ::testing::Combine(::testing::ValuesIn(kPlantCases),
                                            ::testing::Values(Runner::Root, Runner::User)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Runner::Root ? "AsRoot" : "AsUser");
                         });

// Run as root, setup will not work in a folder another user controls, and says whose it is.
TEST(RootDestinations, FoldersOfOtherUsersAreRefusedByName) {
    if (::geteuid() != 0 || nobodyUser() == nullptr) {
        GTEST_SKIP() << "the owner checks apply to root";
    }
    TempDir dir;
    RecordingSink sink;
    fs::permissions(dir.path(), fs::perms(0755), fs::perm_options::replace);
    writeBytes(dir.file("source"), "program");
    fs::create_directories(dir.file("trainee/sub"));
    chownTo(dir.file("trainee"), nobodyUser());
    fs::create_directories(dir.file("shared/own"));
    // shared is writable by everybody without the sticky bit, and open is writable by everybody as
    // well. The sticky folder is writable too but is accepted.
    fs::permissions(dir.file("shared"), fs::perms(0777), fs::perm_options::replace);
    fs::create_directories(dir.file("sticky/own"));
    fs::permissions(dir.file("sticky"), fs::perms(01777), fs::perm_options::replace);
    fs::create_directories(dir.file("open"));
    fs::permissions(dir.file("open"), fs::perms(0757), fs::perm_options::replace);
    fs::create_directories(dir.file("mine"));
    // Both links point at mine and differ only in their owner. The refusal names the link's own
    // path, not its target.
    fs::create_directory_symlink(dir.file("mine"), dir.file("their link"));
    chownTo(dir.file("their link"), nobodyUser());
    fs::create_directory_symlink(dir.file("mine"), dir.file("my link"));

    // formatText fills the path first and the user name second, so each expected refusal names
    // both.
    const auto belongs = [](const std::string& path) {
        return formatText(formatText(GetString(8100, 12), path), "nobody");
    };
    const auto writable = [](const std::string& path) {
        return formatText(formatText(GetString(8101, 12), path), "root");
    };
    const struct {
        const char* name;
        std::string folder;
        std::string refusal; // empty: accepted
    } cases[] = {
        {"the destination belongs to another user", dir.file("trainee"),
         belongs(dir.file("trainee"))},
        {"a folder on the way belongs to another user", dir.file("trainee/sub"),
         belongs(dir.file("trainee"))},
        {"a folder on the way is open to all", dir.file("shared/own"),
         writable(dir.file("shared"))},
        {"the destination is open to all", dir.file("open"), writable(dir.file("open"))},
        {"a sticky folder on the way is fine", dir.file("sticky/own"), ""},
        {"a link of another user on the way", dir.file("their link"),
         belongs(dir.file("their link"))},
        {"a link of root's own", dir.file("my link"), ""},
    };
    // A refused folder must make CCopyExe and CCopyDir fail at start with the same reason and
    // create nothing. An accepted folder must take the copy.
    for (const auto& c : cases) {
        sink.clear();
        CCopyExe job;
        job.setDestinationRoot(c.folder);
        const std::string target = c.folder + "/kelvra";
        if (c.refusal.empty()) {
            EXPECT_EQ(job.start(dir.file("source"), target), 1) << c.name;
            runJob(job);
            EXPECT_TRUE(job.isDone()) << c.name;
            EXPECT_EQ(readBytes(target), "program") << c.name;
            continue;
        }
        EXPECT_EQ(job.start(dir.file("source"), target), 0) << c.name;
        EXPECT_EQ(job.failure().reason, c.refusal) << c.name;
        EXPECT_FALSE(fs::exists(target)) << c.name;
        CCopyDir folder;
        folder.setDestinationRoot(c.folder);
        EXPECT_EQ(folder.start(dir.file("*.*"), c.folder + "/help"), 0) << c.name;
        EXPECT_EQ(folder.failure().reason, c.refusal) << c.name;
        EXPECT_FALSE(fs::exists(c.folder + "/help")) << c.name;
    }
}

// The owner checks are root's alone: an ordinary user installs into folders of their own and
// of others they may write, as before.
TEST(RootDestinations, AnOrdinaryUserIsNotAskedForRootsFolders) {
    if (::geteuid() != 0 || nobodyUser() == nullptr) {
        GTEST_SKIP() << "needs root to drop to the user nobody";
    }
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755), fs::perm_options::replace);
    writeBytes(dir.file("source"), "program");
    // The source must be readable by nobody after the drop. The world-writable shared folder would
    // be refused for root.
    fs::permissions(dir.file("source"), fs::perms(0644), fs::perm_options::replace);
    fs::create_directories(dir.file("shared"));
    fs::permissions(dir.file("shared"), fs::perms(0777), fs::perm_options::replace);
    const std::string target = dir.file("shared/kelvra");
    // In the child, 1 means start was refused and 2 means the job did not finish. Either makes the
    // expectation fail.
    EXPECT_EQ(runAsNobody([&] {
                  RecordingSink sink;
                  CCopyExe job;
                  job.setDestinationRoot(dir.file("shared"));
                  if (job.start(dir.file("source"), target) != 1) {
                      return 1;
                  }
                  runJob(job);
                  return job.isDone() ? 0 : 2;
              }),
              0);
    EXPECT_EQ(readBytes(target), "program");
}

// fresh is the file from the medium, previous the one already installed, and expected the text
// keepSettings must return.
struct SettingsCase {
    const char* name;
    const char* fresh;
    const char* previous;
    const char* expected;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(KeepSettings, WritesTheUsersKeysIntoTheNewFile) {
    const SettingsCase& c = GetParam();
    EXPECT_EQ(keepSettings(c.fresh, c.previous), c.expected);
}

// Previous values replace the fresh ones, and keys found only in the fresh file stay. A key found
// only in the previous file goes after the last key of its section, before the blank line. A whole
// section found only there is appended, with a line end added first if the fresh file lacks one.
// Names match ignoring case and outer blanks, and the previous key's spelling is written trimmed.
// The first of two duplicate keys wins. Keys before any section and lines starting with ';' or '#'
// are not carried over. Line ends follow the fresh file.
const SettingsCase kSettingsCases[] = {
    {"NoOldFile", "[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\n", "",
     "[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\n"},
    {"ValuesReplaced", "[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\n",
     "[Internals]\r\nLanguage=2\r\nHelpSystem=1\r\n",
     "[Internals]\r\nLanguage=2\r\nHelpSystem=1\r\n"},
    {"NewKeysOfTheMediumStay", "[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\nColours=3\r\n",
     "[Internals]\r\nLanguage=2\r\n", "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\nColours=3\r\n"},
    {"KeyTheMediumLacksIsAddedToItsSection", "[Internals]\r\nLanguage=1\r\n\r\n[Other]\r\nA=1\r\n",
     "[Internals]\r\nZoom=150\r\n",
     "[Internals]\r\nLanguage=1\r\nZoom=150\r\n\r\n[Other]\r\nA=1\r\n"},
    {"SectionTheMediumLacksIsAppended", "[Internals]\r\nLanguage=1",
     "[Recent]\r\nFile1=/home/a/b.cfg\r\n",
     "[Internals]\r\nLanguage=1\r\n[Recent]\r\nFile1=/home/a/b.cfg\r\n"},
    {"CaseAndBlanksDoNotMatter", "[Internals]\r\nLanguage = 1\r\n",
     "[ internals ]\r\n  LANGUAGE=0  \r\n", "[Internals]\r\nLANGUAGE=0\r\n"},
    {"FirstOfADuplicateWins", "[Internals]\r\nLanguage=1\r\n",
     "[Internals]\r\nLanguage=2\r\nLanguage=0\r\n", "[Internals]\r\nLanguage=2\r\n"},
    {"CommentsAndKeysBeforeAnySectionStayOut", "[Internals]\nLanguage=1\n",
     "Stray=1\n; Language=0\n[Internals]\n# Zoom=200\n", "[Internals]\nLanguage=1\n"},
    {"TheFreshFilesLineEndsRule", "[Internals]\nLanguage=1\n", "[Internals]\r\nZoom=200\r\n",
     "[Internals]\nLanguage=1\nZoom=200\n"},
};

// The name generator turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Cases, KeepSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file planted as a link to a file the user may not show must not be read into the
// installation's settings, which everybody may read.
TEST(KeepSettingsJob, AnOldFileBehindALinkIsNotRead) {
    TempDir dir;
    RecordingSink sink;
    writeBytes(dir.file("medium.ini"), "[Internals]\r\nLanguage=1\r\n");
    writeBytes(dir.file("private"), "[Internals]\r\nPassword=hunter2\r\n");
    fs::create_directories(dir.file("dest"));
    // The installed settings file is a link to a private file.
    fs::create_symlink(dir.file("private"), dir.file("dest/KELVRA.INI"));
    CCopyExe job;
    job.setDestinationRoot(dir.file("dest"));
    ASSERT_EQ(job.start(dir.file("medium.ini"), dir.file("dest/KELVRA.INI")), 1);
    runJob(job);
    ASSERT_TRUE(job.isDone());
    // The result holds only the medium's keys, so nothing was read through the link.
    EXPECT_EQ(readBytes(dir.file("dest/KELVRA.INI")), "[Internals]\r\nLanguage=1\r\n");
    // The private file is unchanged, so the link was replaced, not written through.
    EXPECT_EQ(readBytes(dir.file("private")), "[Internals]\r\nPassword=hunter2\r\n");
}

TEST(DestinationChecks, CleanUtf8AndTheMedium) {
    // A four-byte sequence passes. A byte that is never UTF-8, a cut-off lead byte, an overlong
    // form and an encoded surrogate fail, and so does U+FFFD although it is valid UTF-8.
    EXPECT_TRUE(isCleanUtf8("/opt/Kelvra"));
    EXPECT_TRUE(isCleanUtf8("/opt/Übung/ñ/€/\xF0\x9F\x98\x80"));
    EXPECT_FALSE(isCleanUtf8("/opt/Kel\xFFvra"));
    EXPECT_FALSE(isCleanUtf8("/opt/\xC3"));
    EXPECT_FALSE(isCleanUtf8("/opt/\xC0\xAF")) << "overlong";
    EXPECT_FALSE(isCleanUtf8("/opt/\xED\xA0\x80")) << "surrogate";
    EXPECT_FALSE(isCleanUtf8("/opt/Kel\xEF\xBF\xBDvra")) << "U+FFFD";

    TempDir dir;
    fs::create_directories(dir.file("medium/HTMLHelp"));
    fs::create_directory_symlink(dir.file("medium"), dir.file("link"));
    const std::string medium = dir.file("medium");
    // A path counts as inside when the medium equals it or is a parent by whole components, also
    // after following a link or collapsing "..". Folders that do not exist yet count too.
    // "mediums" shares only a prefix, so it is outside, and an empty medium holds nothing.
    EXPECT_TRUE(liesInside(medium, medium));
    EXPECT_TRUE(liesInside(dir.file("medium/HTMLHelp"), medium));
    EXPECT_TRUE(liesInside(dir.file("medium/new/deeper"), medium));
    EXPECT_TRUE(liesInside(dir.file("link/new"), medium));
    EXPECT_TRUE(liesInside(dir.file("medium/../medium/x"), medium));
    EXPECT_FALSE(liesInside(dir.file("mediums"), medium));
    EXPECT_FALSE(liesInside(dir.path().string(), medium));
    EXPECT_FALSE(liesInside(dir.file("other/x"), medium));
    EXPECT_FALSE(liesInside(dir.file("x"), ""));
}

} // namespace
} // namespace setup
