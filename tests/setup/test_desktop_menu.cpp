// SPDX-License-Identifier: MIT
#include "setup/desktop_menu.h"

#include "desktop_validate.h"
#include "scoped_env.h"
#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace setup {
namespace {

namespace fs = std::filesystem;
using kelvra::test::readBytes;
using kelvra::test::RecordingSink;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;
using test::ScopedEnv;

// Each case opens a fresh menu with its own system-root value, where nullopt stands for no root.
// The user's XDG folders set above may show only for FileModes::User. For example, AllUsers below
// "/tmp/root" gives "/tmp/root/usr/local/share" and "/tmp/root/etc/xdg". The relative "root" is
// ignored, so the plain system folders come back.
TEST(DesktopMenuFolders, ForAllUsersTheSystemsOwnWhateverTheUsersAre) {
    // These values differ from every system folder, so a case that wrongly used the user's folders
    // could not pass.
    ScopedEnv data("XDG_DATA_HOME", "/home/tester/data");
    ScopedEnv config("XDG_CONFIG_HOME", "/home/tester/config");
    RecordingSink sink;
    struct Case {
        const char* name;
        std::optional<std::string> systemRoot;
        FileModes modes;
        const char* dataHome;
        const char* configHome;
    };
    const Case cases[] = {
        {"the user's", std::nullopt, FileModes::User, "/home/tester/data", "/home/tester/config"},
        {"all users'", std::nullopt, FileModes::AllUsers, "/usr/local/share", "/etc/xdg"},
        {"all users' below a test root", "/tmp/root", FileModes::AllUsers,
         "/tmp/root/usr/local/share", "/tmp/root/etc/xdg"},
        {"a relative test root counts for nothing", "root", FileModes::AllUsers, "/usr/local/share",
         "/etc/xdg"},
    };
    for (const Case& c : cases) {
        // This is declared inside the loop so that each case's root value is in place before that
        // case's menu is opened.
        ScopedEnv root(DesktopMenu::kSystemRootVariable, c.systemRoot);
        DesktopMenu menu;
        menu.open(c.modes);
        EXPECT_TRUE(menu.isOpen()) << c.name;
        EXPECT_EQ(menu.dataHome(), c.dataHome) << c.name;
        EXPECT_EQ(menu.configHome(), c.configHome) << c.name;
    }
    // Folders that resolve produce no message in any of the four cases.
    EXPECT_TRUE(sink.messages.empty());
}

TEST(DesktopEntryEscaping, ExecQuotesEveryPathAsOneArgument) {
    struct Case {
        const char* name;
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"plain", "/opt/Kelvra/kelvra", "\"/opt/Kelvra/kelvra\""},
        {"blanks", "/opt/My Apps/kelvra", "\"/opt/My Apps/kelvra\""},
        {"comma and brackets", "/opt/a,b (c) [d]/kelvra", "\"/opt/a,b (c) [d]/kelvra\""},
        {"double quote", "/opt/say \"hi\"/kelvra", "\"/opt/say \\\\\"hi\\\\\"/kelvra\""},
        {"dollar and backtick", "/opt/$HOME`x`/k", "\"/opt/\\\\$HOME\\\\`x\\\\`/k\""},
        {"backslash", "/opt/a\\b/k", "\"/opt/a\\\\\\\\b/k\""},
        {"percent is no field code", "/opt/100%/k", "\"/opt/100%%/k\""},
        {"single quote and semicolon", "/opt/it's;x/k", "\"/opt/it's;x/k\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopMenu::execValue(c.path), c.exec) << c.name;
    }
}

// Unsafe characters are replaced one for one. "../a b/c" has 8 characters, and the two dots, two
// slashes and the blank each become '_', giving "___a_b_c". An empty name still yields "_", so a
// file name part is never empty.
TEST(DesktopEntryEscaping, FileNamesKeepToSafeCharacters) {
    EXPECT_EQ(DesktopMenu::fileNamePart("Kelvra"), "Kelvra");
    EXPECT_EQ(DesktopMenu::fileNamePart("../a b/c"), "___a_b_c");
    EXPECT_EQ(DesktopMenu::fileNamePart(""), "_");
}

// The first argument becomes the menu's Name with &, < and > written as entities. The second check
// proves that no raw "A&B" is left anywhere in the file.
TEST(DesktopEntryEscaping, MergeFileEscapesXml) {
    const std::string merge = DesktopMenu::mergeFile("A&B <x>", "A_B__x_.directory", "f.desktop");
    EXPECT_NE(merge.find("<Name>A&amp;B &lt;x&gt;</Name>"), std::string::npos);
    EXPECT_EQ(merge.find("A&B"), std::string::npos);
}

// A path without '%' gives a single Exec key. With a '%', the folder moves into a Path key, which
// has no field codes, and Exec starts the file name from there through /bin/sh. The file name is
// single-quoted for the shell, with ' written as '\''. That backslash is doubled by both escape
// layers, giving four in the value and eight in this literal. Path keeps the '%' and the quotes as
// they are.
TEST(DesktopEntryEscaping, APercentInThePathMovesTheFolderIntoPath) {
    EXPECT_EQ(DesktopMenu::execKeys("/opt/My Apps/kelvra"), "Exec=\"/opt/My Apps/kelvra\"\n");
    EXPECT_EQ(DesktopMenu::execKeys("/opt/100% \"sure\"/kelvra"),
              "Path=/opt/100% \"sure\"\nExec=/bin/sh -c \"exec ./'kelvra'\"\n");
    EXPECT_EQ(DesktopMenu::execKeys("/opt/100%/it's"),
              "Path=/opt/100%\nExec=/bin/sh -c \"exec ./'it'\\\\\\\\''s'\"\n");
}

// Members are built in declaration order, so dir exists before data and config point the XDG
// folders into it. Each test writes only below its own temporary folder.
class DesktopMenuFiles : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv data{"XDG_DATA_HOME", dir.file("data")};
    ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config")};
    RecordingSink sink;
    DesktopMenu menu;
};

TEST_F(DesktopMenuFiles, WritesValidEntryDirectoryAndMergeFile) {
    if (!test::desktopValidatorAvailable()) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    menu.open();
    ASSERT_TRUE(menu.isOpen());
    // One name combines a quote, brackets, a comma, '$', '&' and '%', so all three written files
    // must escape each of them.
    const std::string destination = dir.file("Program \"Files\" (x86), $5 & 100%");
    // The arguments are the group, the program's file name, the entry title and the folder. The
    // files are named "<group>-<program>.desktop", "<group>.directory" and "<group>.menu". A
    // return of 1 means success.
    ASSERT_EQ(menu.createGroup("Kelvra", "kelvra", "Vantor Simulationsprogramm", destination), 1);
    EXPECT_TRUE(sink.messages.empty());

    const std::string entry = dir.file("data/applications/Kelvra-kelvra.desktop");
    const std::string directory = dir.file("data/desktop-directories/Kelvra.directory");
    const std::string merge = dir.file("config/menus/applications-merged/Kelvra.menu");
    EXPECT_EQ(test::desktopValidatorComplaints(entry), "");
    EXPECT_EQ(test::desktopValidatorComplaints(directory), "");

    const std::string text = readBytes(entry);
    EXPECT_NE(text.find("Name=Vantor Simulationsprogramm\n"), std::string::npos);
    // The expectation is built with execKeys itself, and because this destination holds a '%', the
    // entry must carry the Path form.
    EXPECT_NE(text.find(DesktopMenu::execKeys(destination + "/kelvra")), std::string::npos);
    EXPECT_NE(text.find("Categories=Education;Science;\n"), std::string::npos);
    EXPECT_NE(readBytes(directory).find("Name=Kelvra\n"), std::string::npos);
    const std::string menuText = readBytes(merge);
    // The merge file names the entry and the directory file only by file name, not by full path.
    EXPECT_NE(menuText.find("<Filename>Kelvra-kelvra.desktop</Filename>"), std::string::npos);
    EXPECT_NE(menuText.find("<Directory>Kelvra.directory</Directory>"), std::string::npos);
}

// Other products bring no icon of their own: their entries keep the desktop's science icon, and
// nothing is put beside their program.
TEST_F(DesktopMenuFiles, IconOfTheProgramOrTheStockOne) {
    const std::string picture = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
    fs::create_directories(dir.file("medium"));
    writeBytes(dir.file("medium/kelvra.svg"), picture);
    // copied says whether the icon must end up beside the program as destination/kelvra.svg. An
    // empty or missing icon file leads to the stock name instead.
    const struct {
        const char* name;
        std::string iconFile;
        bool copied;
    } cases[] = {
        {"own icon", dir.file("medium/kelvra.svg"), true},
        {"none given", "", false},
        {"missing on the medium", dir.file("medium/absent.svg"), false},
    };
    menu.open();
    for (const auto& c : cases) {
        // Each case gets its own destination, so an icon copied in an earlier round cannot satisfy
        // a later one. The entry and directory files share one path and are rewritten each round.
        const std::string destination = dir.file(std::string("programs/") + c.name);
        fs::create_directories(destination);
        ASSERT_EQ(menu.createGroup("Kelvra", "kelvra", "Vantor", destination, c.iconFile), 1)
            << c.name;
        // A copied icon is referred to by its absolute path. The search includes both newlines, so
        // it matches only a whole Icon line.
        const std::string icon = c.copied ? destination + "/kelvra.svg" : "applications-science";
        EXPECT_NE(readBytes(dir.file("data/applications/Kelvra-kelvra.desktop"))
                      .find("\nIcon=" + icon + "\n"),
                  std::string::npos)
            << c.name;
        EXPECT_NE(readBytes(dir.file("data/desktop-directories/Kelvra.directory"))
                      .find("\nIcon=" + icon + "\n"),
                  std::string::npos)
            << c.name;
        // A missing icon source is skipped without a message, as the empty sink below shows, and
        // nothing is copied.
        EXPECT_EQ(fs::exists(destination + "/kelvra.svg"), c.copied) << c.name;
        if (c.copied) {
            EXPECT_EQ(readBytes(destination + "/kelvra.svg"), picture);
        }
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DesktopMenuFiles, FailedWriteShowsTextAndLeavesNoFile) {
    // Texts come from set 3 for this test and are switched back to 0 at its end, so later tests
    // see the default texts.
    setTextProduct(3);
    // open only works out the paths, so it still succeeds. Creating config/menus below this plain
    // file is what fails later.
    writeBytes(dir.file("config"), "a file where the configuration folder should be");
    menu.open();
    ASSERT_TRUE(menu.isOpen());
    fs::create_directories(dir.file("medium"));
    fs::create_directories(dir.file("Kelvra"));
    writeBytes(dir.file("medium/kelvra.svg"), "<svg/>");
    // The failing write reports one Stop message with the text checked below. None of the group's
    // files are left afterwards, the copied icon included.
    EXPECT_EQ(menu.createGroup("Kelvra", "kelvra", "Vantor Simulation", dir.file("Kelvra"),
                               dir.file("medium/kelvra.svg")),
              0);
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(sink.messages[0].text, GetString(6001, 9));
    EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Stop);
    EXPECT_FALSE(fs::exists(dir.file("Kelvra/kelvra.svg")));
    EXPECT_FALSE(fs::exists(dir.file("data/applications/Kelvra-kelvra.desktop")));
    EXPECT_FALSE(fs::exists(dir.file("data/desktop-directories/Kelvra.directory")));
    setTextProduct(0);
}

// A relative XDG_DATA_HOME is not used. With XDG_CONFIG_HOME and HOME both unset, no folder can be
// derived, so open fails with one message.
TEST(DesktopMenuOpen, FailsWithoutResolvableFolders) {
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    RecordingSink sink;
    DesktopMenu menu;
    menu.open();
    EXPECT_FALSE(menu.isOpen());
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(sink.messages[0].text, "Keine Verbindung zu ProgramManager!");
    // Clearing the sink makes the count below cover only createGroup's message. A menu that is not
    // open returns 0 with the same text as a failed write.
    sink.clear();
    EXPECT_EQ(menu.createGroup("Kelvra", "kelvra", "Vantor", "/opt/Kelvra"), 0);
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(sink.messages[0].text, GetString(6001, 9));
}

// An unset variable and an empty one are treated alike: both fall back to $HOME/.local/share and
// $HOME/.config.
TEST(DesktopMenuOpen, FallsBackToHome) {
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", "/home/tester");
    DesktopMenu menu;
    menu.open();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.dataHome(), "/home/tester/.local/share");
    EXPECT_EQ(menu.configHome(), "/home/tester/.config");
}

// The desktop's own loader must take the entry and start the program, also from a folder whose
// name has a '%', which the entry language writes as a field code's escape.
TEST_F(DesktopMenuFiles, GLibStartsTheProgramFromEveryFolder) {
#ifndef GIO_PROGRAM
    GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
#else
    // The two folders with '%' force the Path and shell form of execKeys. The last case also nests
    // a folder holding '$' below quotes and a '%'.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"plain", "Kelvra"},
        {"percent", "100% sure"},
        {"percent and quotes", "My \"Apps\" 50%/Kelvra $x"},
    };
    menu.open();
    for (const auto& c : cases) {
        const std::string destination = dir.file(c.folder);
        // Each case has its own marker, so a marker left by an earlier round cannot pass a later
        // one.
        const std::string marker = dir.file(std::string(c.name) + ".started");
        fs::create_directories(destination);
        // The program says that it ran.
        writeBytes(destination + "/kelvra", "#!/bin/sh\necho started > '" + marker + "'\n");
        // The launcher needs execute bits to run the script, and replace sets exactly 0755.
        fs::permissions(destination + "/kelvra", fs::perms(0755), fs::perm_options::replace);
        ASSERT_EQ(menu.createGroup("Kelvra", "kelvra", "Vantor", destination), 1) << c.name;
        const std::string entry = dir.file("data/applications/Kelvra-kelvra.desktop");
        // Validation is optional here, because the launch below is the real check.
        if (test::desktopValidatorAvailable()) {
            EXPECT_EQ(test::desktopValidatorComplaints(entry), "") << c.name;
        }
        // The entry path is single-quoted for the shell, and 2>&1 brings the launcher's error text
        // into the failure message.
        const std::string command = std::string(GIO_PROGRAM) + " launch '" + entry + "' 2>&1";
        std::string output;
        // status stays -1 when popen fails, so that case fails the check below.
        int status = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                output += buffer;
            }
            // pclose gives the shell's wait status, and 0 means a normal exit with code 0.
            status = pclose(pipe);
        }
        EXPECT_EQ(status, 0) << c.name << ": " << output;
        // gio returns once the program is spawned; it writes its marker a moment later.
        for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
            ::usleep(50000);
        }
        // The loop above waits at most 200 times 50 ms, about ten seconds. If the marker never
        // appeared, this comparison fails for that case.
        EXPECT_EQ(readBytes(marker), "started\n") << c.name;
    }
#endif
}

} // namespace
} // namespace setup
