// SPDX-License-Identifier: MIT
#include "setup/setup.h"

#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace setup {
namespace {

using kelvra::test::RecordingSink;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;

// locateInstaller keeps the executable's folder and base name and replaces any extension with
// ".ini". When the path has no folder part, it falls back to the second argument: "setup" with
// "/home/u" gives "/home/u/setup.ini".
TEST(LocateInstaller, IniBesideTheExecutableWithItsBaseName) {
    struct Case {
        const char* name;
        const char* executable;
        const char* folder;
        const char* ini;
    };
    const Case cases[] = {
        {"plain", "/media/cd/setup", "/media/cd", "/media/cd/setup.ini"},
        {"capitals kept", "/media/cd/SETUP", "/media/cd", "/media/cd/SETUP.ini"},
        {"extension replaced", "/media/cd/setup.bin", "/media/cd", "/media/cd/setup.ini"},
        {"blanks in the folder", "/media/My CD/setup", "/media/My CD", "/media/My CD/setup.ini"},
        {"no folder part", "setup", "/home/u", "/home/u/setup.ini"},
    };
    for (const Case& c : cases) {
        const StartupState state = locateInstaller(c.executable, "/home/u");
        EXPECT_EQ(state.installerFolder, c.folder) << c.name;
        EXPECT_EQ(state.iniPath, c.ini) << c.name;
    }
}

TEST(LocateInstaller, RunningExecutableIsKnown) {
    // Only asks for a non-empty path, since the value depends on where the test binary runs.
    EXPECT_FALSE(runningExecutablePath().empty());
}

class Startup : public ::testing::Test {
protected:
    // runStartup sets the process-wide text product and language, so each test resets both to 0.
    // Otherwise later tests would read another product's texts.
    void TearDown() override {
        setTextLanguage(0);
        setTextProduct(0);
    }
    // Writes the given contents to setup.ini in the temporary folder and points a fresh state at
    // it and at that folder.
    StartupState stateFor(const std::string& ini) {
        StartupState state;
        state.installerFolder = dir.path().string();
        state.iniPath = dir.file("setup.ini");
        writeBytes(state.iniPath, ini);
        return state;
    }
    TempDir dir;
    RecordingSink sink;
};

TEST_F(Startup, MissingIniShowsTextAndRefusesToStart) {
    // No file is written, so iniPath names a file that does not exist. With the text language at
    // 0, the refusal comes in German with a Stop icon.
    StartupState state;
    state.iniPath = dir.file("setup.ini");
    EXPECT_FALSE(runStartup(state));
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(sink.messages[0].text, "Ini-File nicht gefunden, Programm kann nicht starten!");
    EXPECT_EQ(sink.messages[0].caption, "Setup");
    EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Stop);
}

TEST_F(Startup, ReadsProductAndLanguage) {
    struct Case {
        const char* name;
        const char* ini;
        int product;
        int language;
    };
    // Section names, keys and values are matched regardless of case, and CRLF line ends are
    // accepted. An unknown or missing ProgName gives product 0, and spanish reads as German.
    const Case cases[] = {
        {"Kelvra German", "[Inits]\r\nProgName=KELVRA\r\nLanguage=german\r\n", 3, 0},
        {"case ignored", "[inits]\nprogname = kelvra\nlanguage = ENGLISH\n", 3, 1},
        {"Ardmo", "[Inits]\nProgName=Ardmo\nLanguage=english\n", 1, 1},
        {"Belcor", "[Inits]\nProgName=belcor\nLanguage=german\n", 2, 0},
        {"Cydra", "[Inits]\nProgName=CYDRA\nLanguage=german\n", 4, 0},
        {"Dolvin", "[Inits]\nProgName=Dolvin\nLanguage=german\n", 5, 0},
        {"unknown product", "[Inits]\nProgName=Vantor\nLanguage=english\n", 0, 1},
        {"product missing", "[Inits]\nLanguage=english\n", 0, 1},
        {"Spanish reads as German", "[Inits]\nProgName=KELVRA\nLanguage=spanish\n", 3, 0},
    };
    for (const Case& c : cases) {
        // The sink is cleared on each round, so the empty-messages check covers this case alone.
        sink.clear();
        StartupState state = stateFor(c.ini);
        EXPECT_TRUE(runStartup(state)) << c.name;
        EXPECT_EQ(state.product, c.product) << c.name;
        EXPECT_EQ(state.language, c.language) << c.name;
        EXPECT_EQ(textProduct(), c.product) << c.name;
        EXPECT_EQ(textLanguage(), c.language) << c.name;
        EXPECT_TRUE(sink.messages.empty()) << c.name;
    }
}

TEST_F(Startup, MissingLanguageWarnsInGermanAndGoesOn) {
    // Without a Language key, the "%s" of text 1008 is filled with "Language". Setup still returns
    // true and goes on in German, under the caption "Setup:" with an Exclamation icon.
    StartupState state = stateFor("[Inits]\nProgName=KELVRA\n");
    ASSERT_TRUE(runStartup(state));
    EXPECT_EQ(state.language, 0);
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(sink.messages[0].caption, "Setup:");
    EXPECT_EQ(sink.messages[0].text, "Fehler in INI-Datei: Eintrag \"Language= \"nicht "
                                     "gefunden\nes werden Standardwerte verwendet");
    EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Exclamation);
}

TEST_F(Startup, DolvinTextsNameArdmo) {
    StartupState state = stateFor("[Inits]\nProgName=Dolvin\nLanguage=english\n");
    // Checks that runStartup switched the texts to Dolvin in English, whose copy-error text 6006
    // names Ardmo.
    ASSERT_TRUE(runStartup(state));
    EXPECT_EQ(std::string(GetString(6006, 9)),
              "Error during filecopy\nArdmo maybe installed uncompletely !");
}

} // namespace
} // namespace setup
