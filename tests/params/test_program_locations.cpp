// SPDX-License-Identifier: MIT
#include "kelvra/params/program_locations.h"

#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// A machine with the two layouts side by side under one temporary folder: a program folder
// (medium or build: the executable's folder with the data beside it) and a packaged
// installation (bin/ and share/kelvra/), plus a home folder.
class Layout {
public:
    // Both settings files carry Language=2 with CRLF line ends. A test that reads back 2 therefore
    // proves these defaults were read rather than the table's own value, and written files are
    // compared byte for byte against the same CRLF form.
    Layout() {
        // A HTMLHelp folder is one of the two marks by which ProgramDataDir accepts a folder as
        // the data folder. The settings file is the other, as the "help folder only" and "settings
        // file only" cases show.
        fs::create_directories(medium() + "/HTMLHelp/de");
        test::writeBytes(medium() + "/KELVRA.INI", "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\n");
        fs::create_directories(prefix() + "/bin");
        fs::create_directories(prefix() + "/share/kelvra/HTMLHelp/uk");
        test::writeBytes(prefix() + "/share/kelvra/KELVRA.INI",
                         "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\n");
        fs::create_directories(home());
    }

    // Each accessor joins a name onto the one temporary folder, so medium, usr and home are
    // siblings and a test can add further siblings through file().
    std::string medium() const { return m_dir.file("medium"); }
    std::string prefix() const { return m_dir.file("usr"); }
    std::string home() const { return m_dir.file("home"); }
    std::string file(const std::string& name) const { return m_dir.file(name); }
    const fs::path& root() const { return m_dir.path(); }

private:
    test::TempDir m_dir;
};

// Facts of a machine where exactly the paths in writable may be written.
LocationFacts factsWith(const std::string& xdg, const std::string& home,
                        std::set<std::string> writable) {
    // mayWrite answers true only for a path spelled exactly as listed. Writable {medium} makes the
    // folder writable but not medium + "/KELVRA.INI", which is how the cases tell folder and file
    // apart.
    LocationFacts facts;
    facts.xdgConfigHome = xdg;
    facts.home = home;
    // The set is moved into the lambda's capture, so it lives as long as the LocationFacts holding
    // the lambda, after factsWith returns.
    facts.mayWrite = [writable = std::move(writable)](const std::string& path) {
        return writable.contains(path);
    };
    return facts;
}

TEST(ProgramLocationsTest, DataFolderBesideTheExecutableOrInShare) {
    Layout layout;
    // The fixtures are three folders with one mark each: help only, an empty settings file only
    // (its presence alone counts), and a bin folder with nothing beside it or in a share folder.
    fs::create_directories(layout.file("help-only/HTMLHelp"));
    fs::create_directories(layout.file("ini-only"));
    test::writeBytes(layout.file("ini-only/KELVRA.INI"), "");
    fs::create_directories(layout.file("bare/bin"));
    const std::string packaged = layout.prefix() + "/share/kelvra";
    struct Case {
        const char* name;
        std::string executableDir;
        std::string expected;
    } cases[] = {
        {"medium layout", layout.medium(), layout.medium()},
        {"trailing separator", layout.medium() + "/", layout.medium()},
        {"help folder only", layout.file("help-only"), layout.file("help-only")},
        {"settings file only", layout.file("ini-only"), layout.file("ini-only")},
        {"packaged", layout.prefix() + "/bin", packaged},
        {"packaged, trailing separator", layout.prefix() + "/bin/", packaged},
        {"nothing anywhere", layout.file("bare/bin"), layout.file("bare/bin")},
    };
    // For "packaged" the answer is share/kelvra two levels up, not bin. With no data found
    // anywhere, the executable folder itself comes back, without a trailing separator.
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramDataDir(c.executableDir), c.expected) << c.name;
    }
    // Data beside the executable wins over a share folder that also exists.
    fs::create_directories(layout.prefix() + "/bin/HTMLHelp");
    // bin now has its own HTMLHelp, so it is chosen even though usr/share/kelvra still holds data.
    EXPECT_EQ(ProgramDataDir(layout.prefix() + "/bin"), layout.prefix() + "/bin");
}

TEST(ProgramLocationsTest, UserConfigHomeByTheXdgRules) {
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"absolute XDG_CONFIG_HOME", "/data/cfg", "/home/u", "/data/cfg"},
        {"its trailing separator dropped", "/data/cfg/", "/home/u", "/data/cfg"},
        {"relative XDG_CONFIG_HOME ignored", "cfg", "/home/u", "/home/u/.config"},
        {"unset XDG_CONFIG_HOME", "", "/home/u/", "/home/u/.config"},
        {"nothing to go by", "", "", ""},
    };
    for (const Case& c : cases) {
        // No folder is writable here; UserConfigHome uses only xdgConfigHome and home. A relative
        // XDG value counts as unset, so "cfg" with home "/home/u" gives "/home/u/.config".
        EXPECT_EQ(UserConfigHome(factsWith(c.xdg, c.home, {})), c.expected) << c.name;
    }
}

TEST(ProgramLocationsTest, SettingsFileByWhatThisUserMayWrite) {
    Layout layout;
    fs::create_directories(layout.file("no-ini/HTMLHelp"));
    const std::string medium = layout.medium();
    const std::string mediumIni = medium + "/KELVRA.INI";
    const std::string share = layout.prefix() + "/share/kelvra";
    const std::string bin = layout.prefix() + "/bin";
    // The expected user file is the configuration home "/cfg" joined with "kelvra/KELVRA.INI".
    const std::string userIni = "/cfg/kelvra/KELVRA.INI";
    struct Case {
        const char* name;
        std::string executableDir;
        std::set<std::string> writable;
        std::string xdg;
        std::string defaultIni;
        std::string iniPath;
    } cases[] = {
        {"writable program folder", medium, {medium, mediumIni}, "/cfg", mediumIni, mediumIni},
        {"read-only program folder", medium, {mediumIni}, "/cfg", mediumIni, userIni},
        {"read-only settings file", medium, {medium}, "/cfg", mediumIni, userIni},
        {"no settings file yet, folder writable",
         layout.file("no-ini"),
         {layout.file("no-ini")},
         "/cfg",
         layout.file("no-ini") + "/KELVRA.INI",
         layout.file("no-ini") + "/KELVRA.INI"},
        {"packaged, shared data never written",
         bin,
         {bin, share, share + "/KELVRA.INI"},
         "/cfg",
         share + "/KELVRA.INI",
         userIni},
        {"read-only and no configuration folder", medium, {}, "", mediumIni, mediumIni},
    };
    for (const Case& c : cases) {
        // home is empty, so only xdg names the user folder. In the last case both are empty,
        // UserConfigHome gives "", and iniPath falls back to the default file even though nothing
        // is writable.
        const ProgramLocations places =
            ResolveProgramLocations(c.executableDir, factsWith(c.xdg, "", c.writable));
        // The first three rows show that the settings stay beside the program only when both the
        // folder and its settings file are writable. Losing either sends them to the user file.
        EXPECT_EQ(places.defaultIni, c.defaultIni) << c.name;
        EXPECT_EQ(places.iniPath, c.iniPath) << c.name;
        // programDir is the folder of defaultIni, so for the packaged case it is share/kelvra, not
        // bin.
        EXPECT_EQ(places.programDir, fs::path(c.defaultIni).parent_path().string()) << c.name;
    }
}

class SettingsFileTest : public ::testing::Test {
protected:
    // SetUp sets umask 022 so that folders created by WriteSettings get a predictable mode, as
    // checked at 0755 below. The previous mask is kept for TearDown.
    void SetUp() override {
        ResetGlobalSettings();
        LanguageIndex = 1;
        m_umask = ::umask(022);
    }
    void TearDown() override {
        ::umask(m_umask);
        // TearDown clears the program folder and the global settings, so no later test sees this
        // fixture's temporary layout.
        SetProgramDir("");
        ResetGlobalSettings();
        LanguageIndex = 0;
    }
    static double language() {
        // It starts at -1 so that a variable GetVar did not fill cannot pass for a real language.
        double value = -1;
        Inits().GetVar(kVarLanguage, value);
        return value;
    }
    // The program folder read-only for this user; the configuration home not there yet.
    void startReadOnly() {
        // Only the settings file is writable, not its folder, so by the rules tested above iniPath
        // becomes the user file under userConfig().
        SetProgramLocations(
            ResolveProgramLocations(layout.medium(), factsWith(userConfig(), layout.home(),
                                                               {layout.medium() + "/KELVRA.INI"})));
    }
    std::string userConfig() const { return layout.home() + "/cfg"; }
    std::string userIni() const { return userConfig() + "/kelvra/KELVRA.INI"; }

    Layout layout;
    test::RecordingSink sink; // any box fails the check for none below
    // Holds the mask that umask returned in SetUp, so TearDown can put it back.
    mode_t m_umask = 0;
};

TEST_F(SettingsFileTest, DefaultsReadWhileTheUserFileIsMissing) {
    startReadOnly();
    ASSERT_EQ(IniPath, userIni());
    // While the user file does not exist, reading falls back to the program folder's defaults even
    // though iniPath already points at the user file.
    EXPECT_EQ(SettingsReadPath(), layout.medium() + "/KELVRA.INI");
    EXPECT_EQ(ReadSettings(Inits(), nullptr), 0);
    EXPECT_EQ(language(), 2); // the program folder's, not the table's default 1
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SettingsFileTest, TheUserFileWinsOnceItExists) {
    startReadOnly();
    fs::create_directories(userConfig() + "/kelvra");
    test::writeBytes(userIni(), "[Internals]\r\nLanguage=0\r\nHelpSystem=1\r\n");
    // The user file is created after SetProgramLocations, so the choice of read path is made when
    // SettingsReadPath is called.
    EXPECT_EQ(SettingsReadPath(), userIni());
    EXPECT_EQ(ReadSettings(Inits(), nullptr), 0);
    EXPECT_EQ(language(), 0);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SettingsFileTest, ReadOnlyProgramFolderKeepsTheSettingsInTheUsersFile) {
    startReadOnly();
    const std::string defaults = test::readBytes(layout.medium() + "/KELVRA.INI");
    ASSERT_EQ(ReadSettings(Inits(), nullptr), 0);
    Inits().SetVar(kVarLanguage, 0);
    EXPECT_EQ(WriteSettings(Inits(), nullptr), 0);
    EXPECT_TRUE(sink.messages.empty());
    // The written file keeps HelpSystem=0 from the defaults that were read, changing only
    // Language.
    EXPECT_EQ(test::readBytes(userIni()), "[Internals]\r\nLanguage=0\r\nHelpSystem=0\r\n");
    EXPECT_EQ(test::readBytes(layout.medium() + "/KELVRA.INI"), defaults);
    // The configuration home is private; the program's own folder in it is made as usual.
    EXPECT_EQ(fs::status(userConfig()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(userConfig() + "/kelvra").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);

    // The next start reads the choice back from there.
    ResetGlobalSettings();
    startReadOnly();
    EXPECT_EQ(ReadSettings(Inits(), nullptr), 0);
    EXPECT_EQ(language(), 0);
}

TEST_F(SettingsFileTest, WritableProgramFolderKeepsTheSettingsBesideTheProgram) {
    const std::string ini = layout.medium() + "/KELVRA.INI";
    // Both the folder and its settings file are writable, so the write goes beside the program and
    // the configuration home is never created.
    SetProgramLocations(ResolveProgramLocations(
        layout.medium(), factsWith(userConfig(), layout.home(), {layout.medium(), ini})));
    ASSERT_EQ(ReadSettings(Inits(), nullptr), 0);
    Inits().SetVar(kVarLanguage, 0);
    EXPECT_EQ(WriteSettings(Inits(), nullptr), 0);
    EXPECT_EQ(test::readBytes(ini), "[Internals]\r\nLanguage=0\r\nHelpSystem=0\r\n");
    EXPECT_FALSE(fs::exists(userConfig()));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SettingsFileTest, AConfigurationFolderThatCannotBeMadeIsTheWritesFailure) {
    // A file where the configuration home should be.
    test::writeBytes(userConfig(), "");
    startReadOnly();
    EXPECT_EQ(WriteSettings(Inits(), nullptr), 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the INI-file");
}

// What access(2) answers decides for the real program. Root may write anywhere, so as root the
// judgement is checked in a child process that has become an ordinary user (nobody); where
// that is not allowed either, the test is skipped. What it proves: an ordinary user is told a
// folder of mode 0555 is not writable and one of 0777 is, and with those real answers the
// settings go to the user's file and the program's file stays untouched.
int asOrdinaryUser(const std::function<int()>& check) {
    // When not root, the check runs in this process and its return value is the result.
    if (::geteuid() != 0) {
        return check();
    }
    // setgid comes before setuid because after setuid a process without privileges cannot change
    // its group. The child exits with 77 if either call fails, and uses _exit so the parent's
    // atexit handlers and stdio buffers are not run twice.
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(77);
        }
        ::_exit(check());
    }
    int status = 0;
    // 99 covers a failed fork, a failed wait, or a child that did not exit normally. It stays
    // apart from 77 and the check's own codes 0 to 3.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return 99;
    }
    return WEXITSTATUS(status);
}

TEST_F(SettingsFileTest, TheMachinesJudgementOfAReadOnlyProgramFolder) {
    const std::string program = layout.medium();
    // The root and home folders are opened to everyone so that nobody can reach the program folder
    // and write under home.
    fs::permissions(layout.root(), fs::perms::all); // reachable for the ordinary user
    fs::permissions(layout.home(), fs::perms::all);
    fs::permissions(program, static_cast<fs::perms>(0555));
    fs::permissions(program + "/KELVRA.INI", static_cast<fs::perms>(0444));
    const std::string defaults = test::readBytes(program + "/KELVRA.INI");
    const std::string xdg = userConfig();
    const std::string home = layout.home();
    // The lambda captures by reference. When run in a forked child it works on the child's copy of
    // these strings, and its return codes 1 to 3 tell which step failed.
    const int result = asOrdinaryUser([&] {
        LocationFacts facts = MachineFacts();
        facts.xdgConfigHome = xdg;
        // MachineFacts must report the 0555 program folder as not writable and the 0777 home as
        // writable; otherwise the later steps prove nothing.
        if (facts.mayWrite(program) || !facts.mayWrite(home)) {
            return 1;
        }
        SetProgramLocations(ResolveProgramLocations(program, facts));
        if (IniPath != xdg + "/kelvra/KELVRA.INI" || ReadSettings(Inits(), nullptr) != 0) {
            return 2;
        }
        Inits().SetVar(kVarLanguage, 0);
        if (WriteSettings(Inits(), nullptr) != 0 || !fs::exists(IniPath)) {
            return 3;
        }
        return 0;
    });
    // Owner access to the program folder is given back before GTEST_SKIP can leave the test.
    fs::permissions(program, fs::perms::owner_all);
    if (result == 77) {
        GTEST_SKIP() << "running as root, and cannot become an ordinary user";
    }
    EXPECT_EQ(result, 0);
    // The program's settings file must be byte-identical to the defaults, because the write went
    // to the user file.
    EXPECT_EQ(test::readBytes(program + "/KELVRA.INI"), defaults);
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
} // namespace kelvra
