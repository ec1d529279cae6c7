// SPDX-License-Identifier: MIT
// A whole installation of Kelvra from a medium laid out by the test, as the built-in script
// runs it, with the user's menu folders in temporary folders.
#include "setup/script_interpreter.h"
#include "setup/scripts.h"
#include "setup/setup.h"

#include "copy_helpers.h"
#include "desktop_validate.h"
#include "fake_frame.h"
#include "scoped_env.h"
#include "setup/messages.h"
#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace setup {
namespace {

namespace fs = std::filesystem;
using kelvra::test::readBytes;
using kelvra::test::RecordingSink;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;
using test::FakeFrame;
using test::ScopedEnv;

// One parameter set of the installation suite: name labels the test, language goes into setup.ini,
// item is the Name= expected in the menu entry, and finished is the only text a successful run may
// show.
struct InstallCase {
    const char* name;
    const char* language;
    const char* destinationName; // below the test folder
    const char* item;
    const char* finished;
};

// Lets googletest print a parameter in failure messages as its name alone instead of the struct's
// raw bytes.
void PrintTo(const InstallCase& c, std::ostream* os) {
    *os << c.name;
}

// Each test gets a fresh temporary folder holding a medium built in SetUp. dir is declared before
// the ScopedEnv members because their initialisers call dir.file, and members are constructed in
// declaration order.
class KelvraInstallation : public ::testing::TestWithParam<InstallCase> {
protected:
    // A minimal SVG placed on the medium; the tests compare the installed icon with it byte for
    // byte, so they can tell it apart from a stock icon.
    static constexpr const char* kIcon =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect width=\"8\" "
        "height=\"8\"/></svg>\n";
    // The lesson files under examples, also used as the list of files expected in the destination;
    // the second name contains a space.
    static constexpr const char* kLessons[] = {"examples/lesson1_load_step.cfg",
                                               "examples/lesson6 supervisor.cfg"};
    void SetUp() override {
        // A program of several blocks, so that the copy takes more than one step.
        std::string program(7321, '\0');
        // Bytes follow i * 31 % 251, so they stay below 251 and change from byte to byte. For
        // example, i = 9 gives 279 % 251 = 28. A copy that drops, repeats or reorders a block of
        // the 7321 bytes therefore fails the byte comparison.
        for (std::size_t i = 0; i < program.size(); ++i) {
            program[i] = static_cast<char>(i * 31 % 251);
        }
        medium = dir.path() / "medium";
        fs::create_directories(medium / "HTMLHelp/de/img");
        fs::create_directories(medium / "HTMLHelp/uk");
        fs::create_directories(medium / "examples");
        writeBytes((medium / "kelvra").string(), program);
        // Mode 0755 gives the program an execute bit; the first test checks that the installed
        // copy keeps owner_exec.
        fs::permissions(medium / "kelvra", fs::perms(0755), fs::perm_options::replace);
        // 21 bytes with CRLF line ends; together with the program's 7321 bytes they make the 7328
        // bytes the first test expects the progress to count.
        writeBytes((medium / "KELVRA.INI").string(), "[Inits]\r\nLanguage=0\r\n");
        writeBytes((medium / "HTMLHelp/de/index.htm").string(), "<html>de</html>");
        writeBytes((medium / "HTMLHelp/de/img/a.png").string(), "png");
        writeBytes((medium / "HTMLHelp/uk/index.htm").string(), "<html>uk</html>");
        for (const char* lesson : kLessons) {
            writeBytes((medium / lesson).string(),
                       std::string("[Exercise]\r\nTitle=") + lesson + "\r\n");
        }
        // The path later handed to locateInstaller; the first test checks that this file is not
        // copied into the destination.
        writeBytes((medium / "setup").string(), "installer");
        writeBytes((medium / "kelvra.svg").string(), kIcon);
        // The startup reads ProgName and Language from here; the first test asserts that the
        // product comes out as Kelvra.
        writeBytes((medium / "setup.ini").string(), std::string("[Inits]\r\nProgName=KELVRA\r\n"
                                                                "Language=") +
                                                        GetParam().language + "\r\n");
    }
    // Resets the text language and product to 0, so the next test does not start with whatever
    // this run's startup selected.
    void TearDown() override {
        setTextLanguage(0);
        setTextProduct(0);
    }

    TempDir dir;
    fs::path medium;
    // The user's menu entry and directory file are looked up under this folder, whose name
    // contains a space.
    ScopedEnv data{"XDG_DATA_HOME", dir.file("xdg data")};
    // The merged menu file is expected under this folder, and the all-users test expects it never
    // to be created.
    ScopedEnv config{"XDG_CONFIG_HOME", dir.file("xdg config")};
    // The lower-case variable the script's default destination is built from; the first test
    // expects the dialog to offer dir/programs/Kelvra.
    ScopedEnv programFiles{"programfiles", dir.file("programs")};
    // Records every message box, and answers questions with its answer field.
    RecordingSink sink;
    // Answers the destination dialog with pathAnswer and counts quits, progress showings and
    // offered paths.
    FakeFrame frame;
};

TEST_P(KelvraInstallation, InstallsFilesAndMenuEntry) {
    const InstallCase& c = GetParam();
    // locateInstaller is given the installer file on the medium, so installerFolder becomes the
    // medium and the script copies from there.
    StartupState state = locateInstaller((medium / "setup").string(), "/");
    ASSERT_TRUE(runStartup(state));
    ASSERT_EQ(state.product, Kelvra);

    const std::string destination = dir.file(c.destinationName);
    frame.pathAnswer = destination;
    // The interpreter pulls script lines one index at a time from the built-in script of the
    // product and language that the startup found.
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    interpreter.begin();
    // runToIdle returns the number of ticks it took; this is used to check that the script really
    // advanced one line per tick.
    const int ticks = test::runToIdle(interpreter);
    ASSERT_EQ(interpreter.state(), InterpreterState::Idle);

    // The dialog is offered exactly one path, the programfiles folder plus Kelvra, before the
    // test's answer replaces it.
    EXPECT_EQ(frame.offeredPaths, std::vector<std::string>{dir.file("programs/Kelvra")});
    // Because the destination is new, no question about an existing folder appears; the only text
    // is the finished message.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{c.finished});
    // The script ends with exit, which asks the frame to quit exactly once.
    EXPECT_EQ(frame.quitCount, 1);
    // The progress bar is shown once during the copies and hidden again before the end.
    EXPECT_EQ(frame.progressShownCount, 1);
    EXPECT_FALSE(frame.progressShown);
    EXPECT_GE(ticks, 12) << "one line per tick at least";

    std::vector<std::string> files = {"kelvra", "KELVRA.INI", "HTMLHelp/de/index.htm",
                                      "HTMLHelp/de/img/a.png", "HTMLHelp/uk/index.htm"};
    files.insert(files.end(), std::begin(kLessons), std::end(kLessons));
    for (const std::string& file : files) {
        ASSERT_TRUE(fs::is_regular_file(destination + "/" + file)) << file;
        EXPECT_EQ(readBytes(destination + "/" + file), readBytes((medium / file).string())) << file;
    }
    // The installer program itself stays on the medium.
    EXPECT_FALSE(fs::exists(destination + "/setup"));
    // The menu entry starts the installed program, so it must stay executable.
    EXPECT_NE(fs::status(destination + "/kelvra").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    // Folder copies (help, lessons) move no bar: the announced figure is the single files.
    EXPECT_EQ(interpreter.finishedBytes() + interpreter.currentBytes(),
              static_cast<std::int64_t>(fs::file_size(medium / "kelvra") +
                                        fs::file_size(medium / "KELVRA.INI")));

    const std::string entry = dir.file("xdg data/applications/Kelvra-kelvra.desktop");
    const std::string text = readBytes(entry);
    // The Name= line must hold the parameter's item and end with a newline, so a longer value with
    // the same prefix would not match.
    EXPECT_NE(text.find(std::string("Name=") + c.item + "\n"), std::string::npos);
    // DesktopMenu::execKeys yields the exact Exec text expected for the installed program's path,
    // including the awkward characters of the second case.
    EXPECT_NE(text.find(DesktopMenu::execKeys(destination + "/kelvra")), std::string::npos);
    // Kelvra's own icon, beside the installed program, not a stock one.
    EXPECT_EQ(readBytes(destination + "/kelvra.svg"), kIcon);
    // The Icon line is matched with newlines on both sides, so it must be a line of its own naming
    // the installed SVG.
    EXPECT_NE(text.find("\nIcon=" + destination + "/kelvra.svg\n"), std::string::npos) << text;
    EXPECT_NE(readBytes(dir.file("xdg data/desktop-directories/Kelvra.directory"))
                  .find("\nIcon=" + destination + "/kelvra.svg\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("xdg data/desktop-directories/Kelvra.directory")));
    EXPECT_TRUE(fs::exists(dir.file("xdg config/menus/applications-merged/Kelvra.menu")));
    // The external validator runs only where it is installed; an empty string means it found
    // nothing to complain about.
    if (test::desktopValidatorAvailable()) {
        EXPECT_EQ(test::desktopValidatorComplaints(entry), "");
        EXPECT_EQ(test::desktopValidatorComplaints(
                      dir.file("xdg data/desktop-directories/Kelvra.directory")),
                  "");
    }
}

// Choosing the medium itself (here through a link to it) as destination must not empty the
// medium's files and then claim that setup finished: it is refused before anything is copied.
TEST_P(KelvraInstallation, TheMediumAsDestinationIsRefused) {
    StartupState state = locateInstaller((medium / "setup").string(), "/");
    ASSERT_TRUE(runStartup(state));
    // Records every regular file on the medium with its content, before anything runs, to prove
    // afterwards that none was changed.
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(medium)) {
        if (entry.is_regular_file()) {
            before[entry.path().string()] = readBytes(entry.path().string());
        }
    }
    // The destination is a link, so its text differs from the medium's path; the refusal must see
    // through the link.
    fs::create_directory_symlink(medium, dir.file("medium link"));
    frame.pathAnswer = dir.file("medium link");
    sink.answer = kelvra::MessageAnswer::Yes; // go on into the existing folder
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    interpreter.begin();
    test::runToIdle(interpreter);
    ASSERT_EQ(interpreter.state(), InterpreterState::Idle);

    const auto texts = sink.texts();
    ASSERT_FALSE(texts.empty());
    // The run ends with GetString(6003, 9) as its last text.
    EXPECT_EQ(texts.back(), GetString(6003, 9));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(GetParam().finished)), 0);
    // The first text names the path as the user typed it, the link, not the folder it resolves to.
    EXPECT_EQ(texts.front(), formatText(GetString(8102, 12), dir.file("medium link")));
    // A refused destination leaves the window open; exit is never reached.
    EXPECT_EQ(frame.quitCount, 0);
    for (const auto& [path, bytes] : before) {
        EXPECT_EQ(readBytes(path), bytes) << path;
    }
    // No menu entry is written when the installation is refused.
    EXPECT_FALSE(fs::exists(dir.file("xdg data/applications/Kelvra-kelvra.desktop")));
}

// Run by root, setup installs for every user of the machine: its menu entry goes into the
// system's folders and everything it creates can be read (and the program run) by all, even
// under a umask that would keep them private.
TEST_P(KelvraInstallation, ForAllUsersWithExplicitModes) {
    const InstallCase& c = GetParam();
    // Sources whose own modes must not leak into the installation.
    fs::permissions(medium / "kelvra", fs::perms(0700), fs::perm_options::replace);
    fs::permissions(medium / "KELVRA.INI", fs::perms(0600), fs::perm_options::replace);
    fs::permissions(medium / "kelvra.svg", fs::perms(0600), fs::perm_options::replace);
    fs::permissions(medium / "HTMLHelp/de/index.htm", fs::perms(0664), fs::perm_options::replace);
    fs::permissions(medium / kLessons[0], fs::perms(0600), fs::perm_options::replace);
    // A folder standing in for the filesystem root, so the all-users paths land inside the
    // temporary folder.
    const fs::path root = dir.path() / "system root";
    // Redirects the system menu folders (usr/local/share, etc/xdg) below root.
    ScopedEnv systemRoot(DesktopMenu::kSystemRootVariable, root.string());
    // The default destination becomes root/opt, which the expected table requires to be created
    // with mode 0755.
    ScopedEnv opt("programfiles", (root / "opt").string());
    StartupState state = locateInstaller((medium / "setup").string(), "/");
    ASSERT_TRUE(runStartup(state));

    // Mask 077 would leave new files at 0600 and folders at 0700; the expected 0644 and 0755 prove
    // that the installer sets the modes explicitly. The old mask is restored right after the run.
    const mode_t previousMask = umask(077);
    const fs::path destination = root / "opt" / c.destinationName;
    frame.pathAnswer = destination.string();
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    // Asks for the all-users installation that the setup chooses when run by root, without the
    // test having to run as root.
    interpreter.setForAllUsers(true);
    interpreter.begin();
    test::runToIdle(interpreter);
    umask(previousMask);
    ASSERT_EQ(interpreter.state(), InterpreterState::Idle);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{c.finished});

    // fs::perms::mask keeps all twelve permission bits, so an exact match also rules out set-id
    // and sticky bits.
    const auto modeOf = [](const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    };
    const fs::path applications = root / "usr/local/share/applications";
    const fs::path entry = applications / "Kelvra-kelvra.desktop";
    const fs::path directory = root / "usr/local/share/desktop-directories/Kelvra.directory";
    const fs::path menu = root / "etc/xdg/menus/applications-merged/Kelvra.menu";
    // Folders are expected at 0755 and files at 0644, with the program at 0755. The group-writable
    // 0664 help page and the private 0600 sources must come out as 0644 too.
    const struct {
        fs::path path;
        fs::perms mode;
    } expected[] = {
        {root / "opt", fs::perms(0755)},
        {destination, fs::perms(0755)},
        {destination / "kelvra", fs::perms(0755)},
        {destination / "KELVRA.INI", fs::perms(0644)},
        {destination / "HTMLHelp", fs::perms(0755)},
        {destination / "HTMLHelp/de", fs::perms(0755)},
        {destination / "HTMLHelp/de/img", fs::perms(0755)},
        {destination / "HTMLHelp/de/index.htm", fs::perms(0644)},
        {destination / "HTMLHelp/de/img/a.png", fs::perms(0644)},
        {destination / "HTMLHelp/uk/index.htm", fs::perms(0644)},
        {destination / "examples", fs::perms(0755)},
        {destination / kLessons[0], fs::perms(0644)},
        {destination / kLessons[1], fs::perms(0644)},
        {destination / "kelvra.svg", fs::perms(0644)},
        {root / "usr", fs::perms(0755)},
        {root / "usr/local/share", fs::perms(0755)},
        {applications, fs::perms(0755)},
        {entry, fs::perms(0644)},
        {directory, fs::perms(0644)},
        {root / "etc/xdg/menus/applications-merged", fs::perms(0755)},
        {menu, fs::perms(0644)},
    };
    // A missing path gives one failure and skips the mode check, which would otherwise read the
    // status of a path that does not exist.
    for (const auto& [path, mode] : expected) {
        EXPECT_TRUE(fs::exists(path)) << path;
        if (fs::exists(path)) {
            EXPECT_EQ(modeOf(path), mode) << path;
        }
    }
    EXPECT_EQ(readBytes((destination / "kelvra").string()),
              readBytes((medium / "kelvra").string()));
    EXPECT_NE(
        readBytes(entry.string()).find(DesktopMenu::execKeys((destination / "kelvra").string())),
        std::string::npos);
    // With the all-users choice, the user's own XDG folders are never created, not even empty.
    EXPECT_FALSE(fs::exists(dir.file("xdg data"))) << "nothing in the user's own menu";
    EXPECT_FALSE(fs::exists(dir.file("xdg config")));
    if (test::desktopValidatorAvailable()) {
        EXPECT_EQ(test::desktopValidatorComplaints(entry.string()), "");
    }
}

// A medium laid out without the lessons cannot install Kelvra: setup must say which folder is
// missing and must not claim that it finished.
TEST_P(KelvraInstallation, AMediumWithoutLessonsNamesTheMissingFolder) {
    // Removes the lessons so that the script's folder copy finds no source.
    fs::remove_all(medium / "examples");
    StartupState state = locateInstaller((medium / "setup").string(), "/");
    ASSERT_TRUE(runStartup(state));
    frame.pathAnswer = dir.file(GetParam().destinationName);
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    interpreter.begin();
    test::runToIdle(interpreter);
    ASSERT_EQ(interpreter.state(), InterpreterState::Idle);

    const auto texts = sink.texts();
    ASSERT_FALSE(texts.empty());
    // Any one of the texts must contain the full path of the missing folder on the medium; on
    // failure, all of the texts are printed.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [this](const std::string& text) {
        return text.find((medium / "examples").string()) != std::string::npos;
    })) << ::testing::PrintToString(texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(GetParam().finished)), 0);
    EXPECT_EQ(frame.quitCount, 0);
}

// Runs the Kelvra script of the medium with the answer for the path dialog; the texts shown.
std::vector<std::string> install(const fs::path& medium, FakeFrame& frame, RecordingSink& sink,
                                 const std::string& answer) {
    // Clears the sink first, so the returned texts are only this run's. A failed startup returns
    // the single text "no start", which no expected list contains.
    sink.clear();
    StartupState state = locateInstaller((medium / "setup").string(), "/");
    if (!runStartup(state)) {
        return {"no start"};
    }
    frame.pathAnswer = answer;
    // The lambda captures state by reference; state lives until this function returns, after the
    // run is over.
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    interpreter.begin();
    test::runToIdle(interpreter);
    return sink.texts();
}

// Maps every entry below folder to its content, or to "folder" for anything else. A comparison of
// two maps therefore also catches folders that were added or removed.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        contents[entry.path().string()] =
            entry.is_regular_file() ? readBytes(entry.path().string()) : std::string("folder");
    }
    return contents;
}

// No folder of the medium, new or existing, may take an installation: it would nest inside the
// medium, and the next installation from there would copy it again.
TEST_P(KelvraInstallation, NoFolderOfTheMediumIsADestination) {
    const auto before = contentsOf(medium);
    // Covers a new subfolder, an existing one, a new nested chain and the medium itself.
    for (const char* folder : {"Kelvra", "HTMLHelp", "HTMLHelp/de/new/deeper", "."}) {
        // For "." the normal form keeps a trailing slash, for example medium/. becomes medium/, so
        // the next line strips it to get the path as the refusal shows it.
        const std::string destination = (medium / folder).lexically_normal().string();
        const std::string shown = destination.ends_with('/')
                                      ? destination.substr(0, destination.size() - 1)
                                      : destination;
        // Says yes to any question about an existing folder, so only the medium check can stop the
        // run.
        sink.answer = kelvra::MessageAnswer::Yes;
        const auto texts = install(medium, frame, sink, destination);
        // Exactly two texts: the refusal naming the folder, then GetString(6003, 9).
        EXPECT_EQ(texts, (std::vector<std::string>{formatText(GetString(8102, 12), shown),
                                                   GetString(6003, 9)}))
            << folder;
        // The medium, its folders included, is unchanged after each attempt.
        EXPECT_EQ(contentsOf(medium), before) << folder;
    }
    EXPECT_FALSE(fs::exists(dir.file("xdg data/applications/Kelvra-kelvra.desktop")));
}

// A name the dialog could only show with U+FFFD in place of its bytes would install into a
// folder nobody named.
TEST_P(KelvraInstallation, ADestinationThatIsNoValidUtf8IsRefused) {
    // Three names, each expected to be refused before any folder is made.
    for (const std::string name : {"Kel\xFFvra", "Kel\xEF\xBF\xBDvra", "\xC3"}) {
        const auto texts = install(medium, frame, sink, dir.file(name));
        // The refusal is GetString(8103, 12) followed by GetString(6003, 9), with nothing copied
        // in between.
        EXPECT_EQ(texts, (std::vector<std::string>{GetString(8103, 12), GetString(6003, 9)}));
        EXPECT_FALSE(fs::exists(dir.file(name)));
    }
    // Only the medium remains in the temporary folder: neither the refused names nor the XDG
    // folders were created.
    EXPECT_EQ(test::namesIn(dir.path()), (std::set<std::string>{"medium"}));
}

// Links in the destination, put there by anyone, are replaced by the installation's files and
// folders; nothing is written where they point.
TEST_P(KelvraInstallation, PlantedLinksAreReplacedNotFollowed) {
    const fs::path destination = dir.file(GetParam().destinationName);
    fs::create_directories(destination);
    fs::create_directories(dir.file("secret"));
    writeBytes(dir.file("secret/settings"), "[Internals]\r\nPassword=1\r\n");
    writeBytes(dir.file("secret/picture"), "mine");
    fs::permissions(dir.file("secret/settings"), fs::perms(0600), fs::perm_options::replace);
    fs::permissions(dir.file("secret"), fs::perms(0700), fs::perm_options::replace);
    // Links to two files, a link from examples to the secret folder, and a relative link from
    // HTMLHelp to the destination's parent.
    fs::create_symlink(dir.file("secret/settings"), destination / "KELVRA.INI");
    fs::create_symlink(dir.file("secret/picture"), destination / "kelvra.svg");
    fs::create_directory_symlink(dir.file("secret"), destination / "examples");
    fs::create_directory_symlink("..", destination / "HTMLHelp");
    // Snapshot of the secret folder, compared after the run to prove that nothing was written
    // through the links.
    const auto secret = contentsOf(dir.file("secret"));

    // The destination exists, so the run asks whether to go on; Yes lets it continue.
    sink.answer = kelvra::MessageAnswer::Yes;
    const auto texts = install(medium, frame, sink, destination.string());
    // The only texts are GetString(6004, 9) naming the destination, then the finished message.
    EXPECT_EQ(texts, (std::vector<std::string>{formatText(GetString(6004, 9), destination.string()),
                                               GetParam().finished}));
    // Each link is replaced by a real file or folder of the installation.
    for (const char* file : {"KELVRA.INI", "kelvra.svg", "examples", "HTMLHelp"}) {
        EXPECT_FALSE(fs::is_symlink(destination / file)) << file;
    }
    EXPECT_EQ(readBytes((destination / "KELVRA.INI").string()),
              readBytes((medium / "KELVRA.INI").string()));
    EXPECT_EQ(readBytes((destination / "kelvra.svg").string()), kIcon);
    EXPECT_TRUE(fs::is_regular_file(destination / kLessons[0]));
    EXPECT_TRUE(fs::is_regular_file(destination / "HTMLHelp/de/index.htm"));
    EXPECT_EQ(contentsOf(dir.file("secret")), secret);
    // The link's target keeps its private mode; nothing was copied onto it.
    EXPECT_EQ(fs::status(dir.file("secret/settings")).permissions() & fs::perms::mask,
              fs::perms(0600));
    // The link to ".." would have put the help folders beside the destination.
    for (const char* name : {"de", "uk", "index.htm"}) {
        EXPECT_FALSE(fs::exists(destination.parent_path() / name)) << name;
    }
}

// Run as root, setup refuses a destination that another user controls, and names the folder
// and its owner, before it copies anything.
TEST_P(KelvraInstallation, RootRefusesTheFolderOfAnotherUser) {
    // Skips unless running as root and a user named nobody exists, since the owner checks apply
    // only there.
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "the owner checks apply to root";
    }
    const fs::path trainee = dir.path() / "trainee";
    fs::create_directories(trainee);
    writeBytes(dir.file("root only"), "secret");
    fs::permissions(dir.file("root only"), fs::perms(0600), fs::perm_options::replace);
    // A link, owned by nobody after the next lines, pointing at a file only root may read.
    fs::create_symlink(dir.file("root only"), trainee / "KELVRA.INI");
    // lchown changes the owner of the folder and of the link itself, not of the file the link
    // points to.
    ASSERT_EQ(::lchown(trainee.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::lchown((trainee / "KELVRA.INI").c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    // Both the folder itself and a new folder inside it are refused, and both times the message
    // names trainee, the folder with the foreign owner.
    for (const fs::path& destination : {trainee, trainee / "Kelvra"}) {
        sink.answer = kelvra::MessageAnswer::Yes;
        const auto texts = install(medium, frame, sink, destination.string());
        // The refusal text is filled in twice, first with the folder and then with the owner's
        // name.
        EXPECT_EQ(texts,
                  (std::vector<std::string>{
                      formatText(formatText(GetString(8100, 12), trainee.string()), "nobody"),
                      GetString(6003, 9)}))
            << destination;
        // Nothing is added to trainee; the planted link is still its only entry.
        EXPECT_EQ(test::namesIn(trainee), std::set<std::string>{"KELVRA.INI"});
    }
    // The root-only file keeps its content and its 0600 mode.
    EXPECT_EQ(readBytes(dir.file("root only")), "secret");
    EXPECT_EQ(fs::status(dir.file("root only")).permissions() & fs::perms::mask, fs::perms(0600));
    EXPECT_FALSE(fs::exists(dir.file("xdg data/applications/Kelvra-kelvra.desktop")));
}

// A re-install, finished or cancelled, brings the medium's settings file with the values the
// user had set.
TEST_P(KelvraInstallation, AReinstallKeepsTheUsersSettings) {
    const std::string destination = dir.file(GetParam().destinationName);
    const std::string settings = destination + "/KELVRA.INI";
    // The first run goes into a new folder, so the finished message is the only text.
    ASSERT_EQ(install(medium, frame, sink, destination),
              std::vector<std::string>{GetParam().finished});
    writeBytes(settings, "[Internals]\r\nLanguage=2\r\nHelpSystem=1\r\nZoom=150\r\n");
    writeBytes((medium / "KELVRA.INI").string(),
               "[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\nColours=1\r\n");
    // Worked merge: Language=2 and HelpSystem=1 are the user's values over the medium's 1 and 0,
    // Colours=1 comes new from the medium, and the user's Zoom=150 follows after the medium's
    // keys.
    const std::string kept =
        "[Internals]\r\nLanguage=2\r\nHelpSystem=1\r\nColours=1\r\nZoom=150\r\n";

    // The second run finds the existing folder and asks; Yes continues it.
    sink.answer = kelvra::MessageAnswer::Yes;
    EXPECT_EQ(install(medium, frame, sink, destination).back(), GetParam().finished);
    EXPECT_EQ(readBytes(settings), kept);

    // Cancelled while the program is copied, after the settings file.
    StartupState state = locateInstaller((medium / "setup").string(), "/");
    ASSERT_TRUE(runStartup(state));
    frame.pathAnswer = destination;
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    // A zero budget copies one block per tick, so the 7321-byte program spans several ticks and
    // the cancel can land inside it.
    interpreter.setCopyBudget(std::chrono::nanoseconds(0));
    interpreter.begin();
    // Searches the script for the exact program-copy line. The loop has no bound, so it needs that
    // line to exist in the script.
    const auto lineOfProgram = [&state] {
        for (std::size_t n = 0;; ++n) {
            if (std::string(GetScriptLine(state.product, state.language, n)) ==
                "CopyFile|kelvra|kelvra") {
                return n;
            }
        }
    }();
    // The user's settings change before the script reaches its settings line, so the merge is made
    // with these values.
    writeBytes(settings, "[Internals]\r\nLanguage=0\r\nZoom=200\r\n");
    // Ticks until the interpreter is copying with its index one past the program line, which means
    // inside the program copy; reaching Idle ends the loop as well, and the assertion below
    // catches that case.
    while (!(interpreter.lineIndex() == lineOfProgram + 1 &&
             interpreter.state() == InterpreterState::Copying) &&
           interpreter.state() != InterpreterState::Idle) {
        interpreter.tick();
    }
    ASSERT_EQ(interpreter.state(), InterpreterState::Copying);
    interpreter.cancelInstallation();
    // The merge done before the cancel stays: Language=0 and Zoom=200 from the user, HelpSystem=0
    // and Colours=1 from the medium.
    EXPECT_EQ(readBytes(settings),
              "[Internals]\r\nLanguage=0\r\nHelpSystem=0\r\nColours=1\r\nZoom=200\r\n");
}

// The second case's folder holds commas, quotes, parentheses, brackets, $HOME, a % sign and a
// slash that nests Kelvra one level deeper, all characters that the desktop entry's Exec key and a
// shell treat specially.
const InstallCase kInstallCases[] = {
    {"German", "german", "Kelvra", "Vantor Simulationsprogramm",
     "Setup beendet, Programm kann verwendet werden"},
    {"EnglishIntoAwkwardFolder", "english", "My Apps, \"new\" (test) [x] $HOME 100%/Kelvra",
     "Vantor Simulation", "Setup finished, program is ready to use"},
};

// The test names end in each case's name field.
INSTANTIATE_TEST_SUITE_P(Languages, KelvraInstallation, ::testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown ProgName gets no script. Only setup.ini is written; the installer file need not exist
// for the startup to succeed.
TEST(Installation, NoProductMeansNoScript) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    writeBytes(dir.file("setup.ini"), "[Inits]\nProgName=Nothing\nLanguage=german\n");
    RecordingSink sink;
    StartupState state = locateInstaller(dir.file("setup"), "/");
    ASSERT_TRUE(runStartup(state));
    FakeFrame frame;
    ScriptInterpreter interpreter(
        frame, [&state](std::size_t n) { return GetScriptLine(state.product, state.language, n); },
        state.installerFolder);
    interpreter.begin();
    // Capped at 10 ticks, since an error should stop the run at once.
    test::runToIdle(interpreter, 10);
    EXPECT_EQ(interpreter.state(), InterpreterState::Idle);
    // The first line is already a syntax error, followed by the German cancel text that the
    // setup.ini language selects.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Syntax Error: line 1",
                                                      "Installation wurde abgebrochen!"}));
    EXPECT_EQ(frame.quitCount, 0);
}

} // namespace
} // namespace setup
