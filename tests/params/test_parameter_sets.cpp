// SPDX-License-Identifier: MIT
#include "kelvra/params/globals.h"

#include "kelvra/params/strings.h"
#include "tests/support/folder_events.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <span>

#include <sys/resource.h>

namespace kelvra {
namespace {

// Globals() and Inits() are process-wide. Resetting in both SetUp and TearDown keeps values from
// passing between tests, and language 1 makes the messages English.
class ParameterSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalSettings();
        LanguageIndex = 1;
    }
    void TearDown() override {
        ResetGlobalSettings();
        LanguageIndex = 0;
    }
    // The -1 start value shows when GetVar wrote nothing.
    double global(std::uint32_t id) {
        double value = -1;
        Globals().GetVar(id, value);
        return value;
    }
    double init(std::uint32_t id) {
        double value = -1;
        Inits().GetVar(id, value);
        return value;
    }
    test::RecordingSink sink;
    test::TempDir dir;
};

// The defaults after a reset: TrafoAnz 3, Nennspannung 20000, Version 200, Language 1. GetIniName
// gives the file key, GetVarName the quoted name used in messages.
TEST_F(ParameterSetTest, DefaultsAndSections) {
    EXPECT_EQ(global(kVarTrafoAnz), 3);
    EXPECT_EQ(global(kVarNennspannung), 20000);
    EXPECT_EQ(global(kVarVersion), 200);
    EXPECT_EQ(init(kVarLanguage), 1);
    EXPECT_EQ(init(kVarHelpSystem), 0);
    EXPECT_EQ(Globals().section(), "Global Settings");
    EXPECT_EQ(Inits().section(), "Internals");
    EXPECT_STREQ(Globals().GetIniName(kVarNennspannung), "Nennspannung");
    EXPECT_STREQ(Globals().GetVarName(kVarTrafoAnz), "\"Number of Transformers\"");
    EXPECT_EQ(Globals().GetVarFrac(kVarTrafoAnz), 0u);
}

// TrafoAnz accepts 1 to 10. CheckVar returns 2 below and 3 above and clamps the value to the
// bound. It shows one box when the third argument is 1; with 0 it returns the same code and shows
// nothing.
TEST_F(ParameterSetTest, CheckVarClampsAndReports) {
    struct Case {
        double in;
        int result;
        double out;
        const char* message;
    } cases[] = {
        {1, 0, 1, nullptr},
        {10, 0, 10, nullptr},
        {0.5, 2, 1, "Value for \"Number of Transformers\" is too small"},
        {11, 3, 10, "Value for \"Number of Transformers\" is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        sink.clear();
        double value = c.in;
        EXPECT_EQ(Globals().CheckVar(kVarTrafoAnz, value, 1), c.result);
        EXPECT_EQ(value, c.out);
        if (c.message == nullptr) {
            EXPECT_TRUE(sink.messages.empty());
            continue;
        }
        EXPECT_EQ(sink.messages.size(), 1u);
        if (sink.messages.size() != 1u) {
            continue;
        }
        EXPECT_EQ(sink.messages[0].text, c.message);
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(sink.messages[0].owner, nullptr);
    }
    sink.clear();
    double value = 0.5;
    EXPECT_EQ(Globals().CheckVar(kVarTrafoAnz, value, 0), 2);
    EXPECT_TRUE(sink.messages.empty());
}

// Each call with an unknown id fails with 1 and shows one box, in call order, captioned with the
// class and method. The name getters return null, GetVarFrac 0, and GetVar sets the value to 0.
// CheckVar's text says ValID where the others say NameID.
TEST_F(ParameterSetTest, UnknownIdsShowTheClassBox) {
    double value = 5;
    EXPECT_EQ(Globals().CheckVar(99, value, 1), 1);
    EXPECT_EQ(Globals().GetVarName(99), nullptr);
    EXPECT_EQ(Globals().GetIniName(99), nullptr);
    EXPECT_EQ(Globals().GetVarFrac(99), 0u);
    EXPECT_EQ(Globals().SetVar(99, 1), 1);
    EXPECT_EQ(Globals().GetVar(99, value), 1);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(Globals().SetDefault(99), 1);
    EXPECT_EQ(Inits().SetVar(7, 1), 1);
    const std::pair<const char*, const char*> expected[] = {
        {"clGlobals::CheckVar:", "ValID not defined"},
        {"clGlobals::GetVarName:", "NameID not defined"},
        {"clGlobals::GetIniName:", "NameID not defined"},
        {"clGlobals::GetVarFrac:", "NameID not defined"},
        {"clGlobals::SetVar:", "NameID not defined"},
        {"clGlobals::GetVar:", "NameID not defined"},
        {"clGlobals::SetDefault:", "NameID not defined"},
        {"clInits::SetVar:", "NameID not defined"},
    };
    // ASSERT stops the test on a wrong count, so the loop never reads past the recorded messages.
    ASSERT_EQ(sink.messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sink.messages[i].caption, expected[i].first);
        EXPECT_EQ(sink.messages[i].text, expected[i].second);
        EXPECT_EQ(sink.messages[i].icon, MessageIcon::Exclamation);
    }
}

// Language is held as a whole number: SetVar truncates toward zero, so 1.7 gives 1 and -0.9 gives
// 0.
TEST_F(ParameterSetTest, InitsTruncateTowardZero) {
    Inits().SetVar(kVarLanguage, 1.7);
    EXPECT_EQ(init(kVarLanguage), 1);
    Inits().SetVar(kVarLanguage, -0.9);
    EXPECT_EQ(init(kVarLanguage), 0);
}

// Each case starts from 11000 and reads one key under ParseNumber's rules. "20 000" reads 20 and
// is clamped to 400; 1e999 is infinity and is clamped to 720000. Text that is no number gives the
// default 20000 and a message quoting the line. The value "Error" instead leaves 11000 and reports
// the keyword as not found.
TEST_F(ParameterSetTest, ReadingGlobalValues) {
    struct Case {
        const char* line;
        double expected;
        const char* message;
    } cases[] = {
        {"Nennspannung=20000 V", 20000, nullptr},
        {"Nennspannung=20 000", 400, nullptr},
        {"Nennspannung=2e4", 20000, nullptr},
        {"Nennspannung=1,5", 20000,
         "Error in CFG-file (Nennspannung=1,5)\ndefault values are used"},
        {"Nennspannung=123456789012345678901234567890", 20000,
         "Error in CFG-file (Nennspannung=123456789012345678901234567890)\ndefault values are "
         "used"},
        {"Nennspannung=Error", 11000,
         "Error in CFG-file: keyword \"Nennspannung= \"not found\ndefault values are used"},
        {"Nennspannung=900000", 720000, nullptr},
        // Beyond the range of a double: too large, not text.
        {"Nennspannung=1e999", 720000, nullptr},
        {"Nennspannung=-1e999", 400, nullptr},
    };
    for (const Case& c : cases) {
        sink.clear();
        Globals().SetVar(kVarNennspannung, 11000);
        const std::string path = dir.file("globals.cfg");
        test::writeBytes(path, std::string("[Global Settings]\r\n") + c.line + "\r\n");
        const int result = Globals().ReadVar(nullptr, kVarNennspannung, path);
        // 0 is expected when no message is, 1 otherwise.
        EXPECT_EQ(result, c.message == nullptr ? 0 : 1) << c.line;
        EXPECT_EQ(global(kVarNennspannung), c.expected) << c.line;
        if (c.message == nullptr) {
            EXPECT_TRUE(sink.messages.empty()) << c.line;
        } else {
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.line;
        }
    }
}

// TrafoAnz, the first key, is missing, so ReadAll returns 1 after one message and reads none of
// the later keys. In the second file, section and key names match in any case and spaces are
// trimmed. TrafoAnz 15 is clamped to 10 without a box.
TEST_F(ParameterSetTest, ReadAllStopsAtTheFirstMissingKey) {
    const std::string path = dir.file("partial.cfg");
    test::writeBytes(path, "[Global Settings]\r\nNennspannung=10000\r\nVersion=300\r\n");
    EXPECT_EQ(Globals().ReadAll(nullptr, path), 1);
    EXPECT_EQ(global(kVarTrafoAnz), 3);
    EXPECT_EQ(global(kVarNennspannung), 20000); // not read after the missing TrafoAnz
    EXPECT_EQ(global(kVarVersion), 200);
    ASSERT_EQ(sink.messages.size(), 1u);

    test::writeBytes(path, "[global settings]\r\nTRAFOANZ=15\r\nNennspannung = 10000 \r\n"
                           "Version=204\r\n");
    sink.clear();
    EXPECT_EQ(Globals().ReadAll(nullptr, path), 0);
    EXPECT_EQ(global(kVarTrafoAnz), 10);
    EXPECT_EQ(global(kVarNennspannung), 10000);
    EXPECT_EQ(global(kVarVersion), 204);
    EXPECT_TRUE(sink.messages.empty());
}

// With no file at all, the missing Language key is reported once, in German, and the default 1
// stays. Files with plain \n endings are read too. Language truncates 1.7 to 1 and 2.9 to 2, and
// -1 ends as 0.
TEST_F(ParameterSetTest, SettingsFileAtFirstStartAndLanguageRules) {
    LanguageIndex = 0; // start-up messages are German
    const std::string path = dir.file("KELVRA.INI");
    EXPECT_EQ(Inits().ReadAll(nullptr, path), 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Fehler in INI-Datei: Eintrag \"Language= \"nicht gefunden\n"
                                     "es werden Standardwerte verwendet");
    EXPECT_EQ(init(kVarLanguage), 1);

    struct Case {
        const char* value;
        double language;
    } cases[] = {{"1.7", 1}, {"2.9", 2}, {"-1", 0}, {"0", 0}};
    for (const Case& c : cases) {
        test::writeBytes(path,
                         std::string("[Internals]\nLanguage=") + c.value + "\nHelpSystem=1\n");
        sink.clear();
        EXPECT_EQ(Inits().ReadAll(nullptr, path), 0);
        EXPECT_EQ(init(kVarLanguage), c.language) << c.value;
        EXPECT_EQ(init(kVarHelpSystem), 1);
        EXPECT_TRUE(sink.messages.empty());
    }
}

// WriteAll writes the section line and then every key in table order with CRLF endings. Reading
// back after a reset restores the values, and Inits writes only its own section.
TEST_F(ParameterSetTest, WriteAllThenReadAllRoundTrips) {
    const std::string path = dir.file("round.cfg");
    Globals().SetVar(kVarTrafoAnz, 7);
    Globals().SetVar(kVarNennspannung, 110000);
    Globals().SetVar(kVarVersion, 204);
    EXPECT_EQ(Globals().WriteAll(nullptr, path), 0);
    EXPECT_EQ(test::readBytes(path),
              "[Global Settings]\r\nTrafoAnz=7\r\nNennspannung=110000\r\nVersion=204\r\n");
    ResetGlobalSettings();
    EXPECT_EQ(Globals().ReadAll(nullptr, path), 0);
    EXPECT_EQ(global(kVarTrafoAnz), 7);
    EXPECT_EQ(global(kVarNennspannung), 110000);

    const std::string ini = dir.file("KELVRA.INI");
    Inits().SetVar(kVarLanguage, 2);
    EXPECT_EQ(Inits().WriteAll(nullptr, ini), 0);
    EXPECT_EQ(test::readBytes(ini), "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\n");
}

// A folder that does not exist makes WriteAll fail with 1 and one message for the whole set. The
// given owner becomes the box's owner.
TEST_F(ParameterSetTest, UnwritableFilesGiveTheirMessage) {
    int owner = 0;
    const std::string badPath = dir.file("missing-folder/x.cfg");
    EXPECT_EQ(Globals().WriteAll(&owner, badPath), 1);
    ASSERT_EQ(sink.messages.size(), 1u); // stops after the first failure
    EXPECT_EQ(sink.messages[0].text, "Error writing the CFG-file");
    EXPECT_EQ(sink.messages[0].owner, &owner);
    sink.clear();
    EXPECT_EQ(Inits().WriteAll(nullptr, badPath), 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the INI-file");
}

// A file just above the largest a configuration or settings file can be: valid keys first, so
// that reading them would show.
void writeOversizedFile(const std::string& path, const std::string& keys, std::size_t size) {
    // Pads with ';' after the keys to exactly size bytes.
    std::string content = keys;
    content.resize(size, ';');
    test::writeBytes(path, content);
}

// A file one byte over kMaxParameterFileBytes is refused before any key is read: the result is 1,
// TrafoAnz stays 3 and one message names the path. For Inits the text is German at LanguageIndex
// 0, and Language keeps 1. A file exactly at the limit is read.
TEST_F(ParameterSetTest, ReadAllRefusesAFileTooLargeToBeOne) {
    const std::string cfg = dir.file("huge.cfg");
    writeOversizedFile(cfg, "[Global Settings]\r\nTrafoAnz=7\r\n", kMaxParameterFileBytes + 1);
    int owner = 0;
    EXPECT_EQ(Globals().ReadAll(&owner, cfg), 1);
    EXPECT_EQ(global(kVarTrafoAnz), 3);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "The file \"" + cfg +
                                         "\" is larger than 1 MB and cannot be a configuration "
                                         "file;\nit is not opened.");
    EXPECT_EQ(sink.messages[0].owner, &owner);

    const std::string ini = dir.file("KELVRA.INI");
    writeOversizedFile(ini, "[Internals]\r\nLanguage=2\r\n", kMaxParameterFileBytes + 1);
    sink.clear();
    LanguageIndex = 0; // as at start-up
    EXPECT_EQ(Inits().ReadAll(nullptr, ini), 1);
    EXPECT_EQ(init(kVarLanguage), 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Die INI-Datei \"" + ini +
                                         "\" ist größer als 1 MB und wird nicht gelesen;\nes "
                                         "werden Standardwerte verwendet");

    // Exactly the limit is still read.
    writeOversizedFile(cfg,
                       "[Global Settings]\r\nTrafoAnz=7\r\nNennspannung=10000\r\n"
                       "Version=204\r\n",
                       kMaxParameterFileBytes);
    sink.clear();
    EXPECT_EQ(Globals().ReadAll(nullptr, cfg), 0);
    EXPECT_EQ(global(kVarTrafoAnz), 7);
    EXPECT_TRUE(sink.messages.empty());
}

// FolderEvents counts what happens in the folder. ReadAll opens the file once for all keys.
// WriteAll opens it once more, creates one new file and moves it onto once.cfg, so the file is
// replaced whole.
TEST_F(ParameterSetTest, ReadAllAndWriteAllTouchTheFileOnce) {
    const std::string cfg = dir.file("once.cfg");
    test::writeBytes(cfg, "[Global Settings]\r\nTrafoAnz=4\r\nNennspannung=10000\r\n"
                          "Version=204\r\n");
    test::FolderEvents events(dir.path().string());
    ASSERT_TRUE(events.watching());
    EXPECT_EQ(Globals().ReadAll(nullptr, cfg), 0);
    EXPECT_EQ(events.of("once.cfg").opened, 1);
    EXPECT_EQ(global(kVarNennspannung), 10000);

    EXPECT_EQ(Globals().WriteAll(nullptr, cfg), 0);
    EXPECT_EQ(events.of("once.cfg").opened, 2);
    EXPECT_EQ(events.of("once.cfg").movedIn, 1);
    EXPECT_EQ(events.created(), 1);
}

// The file-size limit stops the write (for root as well): written key by key, the language
// would have replaced its line in place and only the new HelpSystem line would have failed.
TEST_F(ParameterSetTest, SettingsFileIsWrittenWhollyOrNotAtAll) {
    const std::string ini = dir.file("KELVRA.INI");
    const std::string original = "[Internals]\r\nLanguage=0\r\n";
    test::writeBytes(ini, original);
    Inits().SetVar(kVarLanguage, 2);

    // RLIMIT_FSIZE caps file size at the original length plus 4 bytes, which is too small for the
    // new content. SIGXFSZ is ignored so the oversized write fails with an error instead of ending
    // the process. Both are restored before the checks.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = original.size() + 4;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Inits().WriteAll(nullptr, ini);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 1);
    // The original is untouched and only KELVRA.INI remains in the folder, so no partial file is
    // left behind.
    EXPECT_EQ(test::readBytes(ini), original);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the INI-file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A set whose third value cannot go into a line of the file.
constexpr VarDef kBrokenTable[] = {
    {1, 0, 1, 9, 0, kNoNameText, "First"},
    {2, 0, 2, 9, 0, kNoNameText, "Second"},
    {3, 0, 3, 9, 0, kNoNameText, "Broken"},
    {4, 0, 4, 9, 0, kNoNameText, "Fourth"},
};

// A minimal set over kBrokenTable. SetVar ignores its input, GetVar reports each id as its value,
// and formatValue returns a line break for id 3, which the write must refuse.
class BrokenSet final : public ParameterSet {
public:
    BrokenSet() : ParameterSet(kBrokenTable, ParameterFile::Configuration) { setSection("Broken"); }
    int SetVar(std::uint32_t, double) override { return 0; }
    int GetVar(std::uint32_t id, double& value) override {
        value = id;
        return 0;
    }

protected:
    // Left empty, so the sink sees only the messages about writing.
    void reportUnknownId(Operation) override {}
    std::string formatValue(std::uint32_t id, double value) override {
        return id == 3 ? "line\r\nbreak" : ParameterSet::formatValue(id, value);
    }
};

// The refused third value makes WriteAll return 1 and leave the file byte for byte as it was. One
// message carries the given owner.
TEST_F(ParameterSetTest, RefusedValueLeavesTheWholeFileAndSaysSoOnce) {
    const std::string cfg = dir.file("refused.cfg");
    const std::string original = "[Broken]\r\nFirst=0\r\n";
    test::writeBytes(cfg, original);
    BrokenSet broken;
    int owner = 0;
    EXPECT_EQ(broken.WriteAll(&owner, cfg), 1);
    EXPECT_EQ(test::readBytes(cfg), original); // key by key, First and Second were written
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the CFG-file");
    EXPECT_EQ(sink.messages[0].owner, &owner);

    // Within a writer, the refusal shows no message of its own: the commit says it once.
    sink.clear();
    {
        // While a ParameterFileWriter for the path exists, WriteAll writes into it rather than the
        // file, and a refused value shows no box. commit then returns 1 and reports once.
        ParameterFileWriter file(cfg, ParameterFile::Configuration);
        EXPECT_EQ(Globals().WriteAll(&owner, cfg), 0);
        EXPECT_EQ(broken.WriteAll(&owner, cfg), 1);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(file.commit(&owner), 1);
    }
    // Globals' successful part is lost as well: a failed commit writes nothing.
    EXPECT_EQ(test::readBytes(cfg), original);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the CFG-file");
}

// Inside a writer, writes go into a held copy, and ReadVar on the same path reads that copy back
// as 6. After commit the file holds all three Globals keys.
TEST_F(ParameterSetTest, SessionsShareOneCopyOfTheFile) {
    const std::string cfg = dir.file("shared.cfg");
    test::writeBytes(cfg, "[Global Settings]\r\nTrafoAnz=4\r\n");
    Globals().SetVar(kVarTrafoAnz, 6);
    {
        ParameterFileWriter file(cfg, ParameterFile::Configuration);
        EXPECT_EQ(Globals().WriteAll(nullptr, cfg), 0);
        EXPECT_EQ(test::readBytes(cfg), "[Global Settings]\r\nTrafoAnz=4\r\n"); // not yet
        Globals().SetVar(kVarTrafoAnz, 1);
        EXPECT_EQ(Globals().ReadVar(nullptr, kVarTrafoAnz, cfg), 0); // reads the copy
        EXPECT_EQ(global(kVarTrafoAnz), 6);
        EXPECT_EQ(file.commit(nullptr), 0);
    }
    EXPECT_EQ(test::readBytes(cfg),
              "[Global Settings]\r\nTrafoAnz=6\r\nNennspannung=20000\r\nVersion=200\r\n");

    // A writer that is never committed writes nothing; after it, writes go to the file again.
    Globals().SetVar(kVarTrafoAnz, 2);
    {
        // Destroying the writer without commit drops its copy, so the file still holds 6. WriteVar
        // afterwards goes straight to the file.
        ParameterFileWriter abandoned(cfg, ParameterFile::Configuration);
        EXPECT_EQ(Globals().WriteAll(nullptr, cfg), 0);
    }
    EXPECT_EQ(getProfileString(cfg, "Global Settings", "TrafoAnz", "?"), "6");
    EXPECT_EQ(Globals().WriteVar(nullptr, kVarTrafoAnz, cfg), 0);
    EXPECT_EQ(getProfileString(cfg, "Global Settings", "TrafoAnz", "?"), "2");
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
} // namespace kelvra
