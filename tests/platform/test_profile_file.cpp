#include "platform/core/profile_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvra::getProfileString;
using kelvra::utf8ToWindows1252;
using kelvra::windows1252ToUtf8;
using kelvra::writeProfileString;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Everything below a directory: file contents by relative path, anything else as a marker. Two
// equal snapshots mean a failed write neither touched a file nor left a temporary one behind.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_regular_file()) {
            entries[name] = readBytes(it->path());
        } else {
            entries[name] = it->is_directory() ? "<directory>" : "<other>";
        }
    }
    return entries;
}

class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> counter{0};
        m_path = fs::temp_directory_path() /
                 ("kelvra-profile-test-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        // A test may have left a directory read-only; remove_all needs it writable again.
        for (auto it = fs::recursive_directory_iterator(m_path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory()) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
    std::size_t maxChars = 119;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsValueLikeWindows) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    writeBytes(file, c.file);
    EXPECT_EQ(getProfileString(file.string(), c.section, c.key, "Error", c.maxChars), c.expected);
}

const ReadCase kReadCases[] = {
    {"ExactMatch", "[Internals]\r\nLanguage=1\r\n", "Internals", "Language", "1"},
    {"SectionMatchedWithoutCase", "[INTERNALS]\r\nLanguage=2\r\n", "internals", "Language", "2"},
    {"KeyMatchedWithoutCase", "[Internals]\r\nlAnGuAgE=2\r\n", "Internals", "LANGUAGE", "2"},
    {"BlanksAndTabsTrimmed", "[Internals]\r\n \tLanguage \t= \t1 2 \t\r\n", "Internals", "Language",
     "1 2"},
    {"BlanksInsideHeaderBrackets", "  [ \tInternals  ] trailing text\r\nLanguage=1\r\n",
     "Internals", "Language", "1"},
    {"CallerNamesTrimmed", "[Internals]\r\nLanguage=1\r\n", " Internals ", "\tLanguage ", "1"},
    {"LfEndings", "[A]\nx=1\n[Internals]\nLanguage=3\n", "Internals", "Language", "3"},
    {"NoFinalLineBreak", "[Internals]\r\nLanguage=4", "Internals", "Language", "4"},
    {"StrayCrBeforeLineBreak", "[Internals]\r\r\nHelpSystem=1\r\r\nLanguage=5\r\r\n", "Internals",
     "Language", "5"},
    {"FirstDuplicateKeyWins", "[Internals]\r\nLanguage=1\r\nLanguage=2\r\n", "Internals",
     "Language", "1"},
    {"OnlyFirstDuplicateSectionCounts",
     "[Internals]\r\nHelpSystem=0\r\n[internals]\r\nLanguage=2\r\n", "Internals", "Language",
     "Error"},
    {"LineWithoutEqualsIsNoKey", "[Internals]\r\nLanguage\r\nLanguage = 7\r\n", "Internals",
     "Language", "7"},
    {"MissingSection", "[Other]\r\nLanguage=1\r\n", "Internals", "Language", "Error"},
    {"MissingKey", "[Internals]\r\nHelpSystem=1\r\n", "Internals", "Language", "Error"},
    {"KeyOfLaterSectionNotTaken", "[Internals]\r\nHelpSystem=1\r\n[Other]\r\nLanguage=1\r\n",
     "Internals", "Language", "Error"},
    {"KeyBeforeAnySectionIgnored", "Language=1\r\n[Internals]\r\n", "Internals", "Language",
     "Error"},
    {"EmptyFile", "", "Internals", "Language", "Error"},
    {"EmptyValueIsNotTheDefault", "[Internals]\r\nLanguage=\r\n", "Internals", "Language", ""},
    {"ValueKeepsLaterEquals", "[Internals]\r\nLanguage=a=b\r\n", "Internals", "Language", "a=b"},
    {"DoubleQuotesStripped", "[Internals]\r\nLanguage=  \" 1 \"  \r\n", "Internals", "Language",
     " 1 "},
    {"SingleQuotesStripped", "[Internals]\r\nLanguage='x'\r\n", "Internals", "Language", "x"},
    {"MismatchedQuotesKept", "[Internals]\r\nLanguage=\"x'\r\n", "Internals", "Language", "\"x'"},
    {"LoneQuoteKept", "[Internals]\r\nLanguage=\"\r\n", "Internals", "Language", "\""},
    {"TruncatedToDefaultLimit", "[Internals]\r\nLanguage=" + std::string(200, 'x') + "\r\n",
     "Internals", "Language", std::string(119, 'x')},
    {"TruncatedToGivenLimit", "[Internals]\r\nLanguage=12345\r\n", "Internals", "Language", "123",
     3},
    {"ZeroLimitGivesEmptyText", "[Internals]\r\nLanguage=12345\r\n", "Internals", "Language", "",
     0},
    {"LimitCountsCharactersNotUtf8Bytes", "[Internals]\r\nLanguage=\xE4\xE4\xE4\xE4\r\n",
     "Internals", "Language", "äää", 3},
    {"DecodedFromWindows1252", "[Internals]\r\nLanguage=Gr\xFC\xDF \x80\x81\x9F\r\n", "Internals",
     "Language", "Grüß €\u0081Ÿ"},
    {"NamesWithUmlautsMatch", "[\xC4nderung]\r\nSch\xFCssel=1\r\n", "Änderung", "Schüssel", "1"},
    {"NulEndsTheLine", "[Internals]\r\nLanguage=ab\0cd\r\nHelpSystem=1\r\n"s, "Internals",
     "Language", "ab"},
    {"NulHidesKeyBehindIt", "[Internals]\r\n\0Language=1\r\nLanguage=2\r\n"s, "Internals",
     "Language", "2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReadFailure, UnreadablePathsGiveTheDefault) {
    TempDir dir;
    EXPECT_EQ(getProfileString((dir.path() / "absent.ini").string(), "A", "b", "dflt"), "dflt");
    EXPECT_EQ(getProfileString(dir.path().string(), "A", "b", "dflt"), "dflt");
    EXPECT_EQ(getProfileString("", "A", "b", "dflt"), "dflt");
    const fs::path fifo = dir.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(getProfileString(fifo.string(), "A", "b", "dflt"), "dflt");
    // The default is handed back as given, not cut to the limit.
    EXPECT_EQ(getProfileString(dir.path().string(), "A", "b", "default", 3), "default");

    if (!runningAsRoot()) {
        const fs::path locked = dir.path() / "locked.ini";
        writeBytes(locked, "[A]\r\nb=1\r\n");
        fs::permissions(locked, fs::perms::none);
        EXPECT_EQ(getProfileString(locked.string(), "A", "b", "dflt"), "dflt");
    }
}

// ---------------------------------------------------------------------------------------------
// Character set

struct CharsetCase {
    const char* name;
    std::string utf8;
    std::string cp1252;
};

void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.name;
}

class CharsetBothWays : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetBothWays, ConvertsExactly) {
    const CharsetCase& c = GetParam();
    EXPECT_EQ(utf8ToWindows1252(c.utf8), c.cp1252);
    EXPECT_EQ(windows1252ToUtf8(c.cp1252), c.utf8);
}

const CharsetCase kBothWays[] = {
    {"Ascii", "Nennspannung=20000", "Nennspannung=20000"},
    {"Umlauts", "äöüÄÖÜß", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"},
    {"Euro", "€", "\x80"},
    {"PrintablesOfTheHighControlRange", "‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
     "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A"
     "\x9B\x9C\x9E\x9F"},
    {"UndefinedBytesAsC1Controls", "\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
    {"LatinOneEdges", "\u00A0ÿ", "\xA0\xFF"},
    {"NulKept", "a\0b"s, "a\0b"s},
};

INSTANTIATE_TEST_SUITE_P(Cases, CharsetBothWays, ::testing::ValuesIn(kBothWays),
                         [](const auto& info) { return std::string(info.param.name); });

struct LossyCase {
    const char* name;
    std::string utf8;
    std::string cp1252;
};

void PrintTo(const LossyCase& c, std::ostream* os) {
    *os << c.name;
}

class CharsetToWindows1252 : public ::testing::TestWithParam<LossyCase> {};

TEST_P(CharsetToWindows1252, ReplacesWhatItCannotMap) {
    EXPECT_EQ(utf8ToWindows1252(GetParam().utf8), GetParam().cp1252);
}

const LossyCase kLossy[] = {
    {"CjkCharacter", "a中b", "a?b"},
    {"FourByteCharacterIsOneQuestionMark", "😀", "?"},
    {"C1ControlThatHasNoByte", "\u0080", "?"},
    {"InvalidLeadByte",
     "\xFF"
     "a",
     "?a"},
    {"LoneContinuationByte", "\x80", "?"},
    {"OverlongTwoByteLead", "\xC0\xAF", "??"},
    {"OverlongThreeByteSlash", "\xE0\x80\xAF", "???"},
    {"Surrogate", "\xED\xA0\x80", "???"},
    {"AboveUnicodeRange", "\xF4\x90\x80\x80", "????"},
    {"SequenceCutAtEnd", "a\xC3", "a?"},
    {"SequenceCutBeforeAscii", "\xE2\x82z", "??z"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CharsetToWindows1252, ::testing::ValuesIn(kLossy),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Charset, EveryByteSurvivesTheRoundTripThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = windows1252ToUtf8(byte);
        EXPECT_EQ(utf8ToWindows1252(utf8), byte) << "byte " << b;
        if (b >= 0x80) {
            EXPECT_GE(utf8.size(), 2u) << "byte " << b << " must not stay a raw 8-bit byte";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    writeBytes(file, c.before);
    ASSERT_TRUE(writeProfileString(file.string(), c.section, c.key, c.value));
    EXPECT_EQ(readBytes(file), c.after);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

const WriteCase kWriteCases[] = {
    {"ReplacesOnlyTheKeyLine",
     "; Kelvra settings\r\n[Internals]\r\n  odd line\twithout equals \r\nLanguage = 0 ; old\r\n"
     "HelpSystem=1\r\n\r\n[Other]\r\nLanguage=0\r\n",
     "Internals", "Language", "1",
     "; Kelvra settings\r\n[Internals]\r\n  odd line\twithout equals \r\nLanguage=1\r\n"
     "HelpSystem=1\r\n\r\n[Other]\r\nLanguage=0\r\n"},
    {"ReplacedLfLineKeepsLf", "[Internals]\nLanguage=0\nHelpSystem=1\r\n", "Internals", "Language",
     "1", "[Internals]\nLanguage=1\nHelpSystem=1\r\n"},
    {"ReplacedLastLineGetsCrlf", "[Internals]\r\nLanguage=0", "Internals", "Language", "1",
     "[Internals]\r\nLanguage=1\r\n"},
    {"ReplacedKeyTakesCallersSpelling", "[INTERNALS]\r\n  language = 0\r\n", "Internals",
     "Language", "1", "[INTERNALS]\r\nLanguage=1\r\n"},
    {"ReplacesFirstDuplicateKeyOnly", "[Internals]\r\nLanguage=0\r\nLanguage=9\r\n", "Internals",
     "Language", "1", "[Internals]\r\nLanguage=1\r\nLanguage=9\r\n"},
    {"WritesIntoFirstDuplicateSection",
     "[Internals]\r\nHelpSystem=0\r\n[Internals]\r\nLanguage=9\r\n", "Internals", "Language", "1",
     "[Internals]\r\nHelpSystem=0\r\nLanguage=1\r\n[Internals]\r\nLanguage=9\r\n"},
    {"NewKeyAfterLastFilledLineOfSection",
     "[Internals]\r\nHelpSystem=0\r\n; comment\r\n\r\n \t\r\n[Other]\r\nx=y\r\n", "Internals",
     "Language", "1",
     "[Internals]\r\nHelpSystem=0\r\n; comment\r\nLanguage=1\r\n\r\n \t\r\n[Other]\r\nx=y\r\n"},
    {"NewKeyRightAfterHeaderOfEmptySection", "[Internals]\r\n\r\n[Other]\r\n", "Internals",
     "Language", "1", "[Internals]\r\nLanguage=1\r\n\r\n[Other]\r\n"},
    {"NewKeyBeforeTrailingBlankLines", "[Internals]\nHelpSystem=0\n\n\n", "Internals", "Language",
     "1", "[Internals]\nHelpSystem=0\nLanguage=1\r\n\n\n"},
    {"NewKeyAfterLastLineWithoutBreak", "[Internals]\r\nHelpSystem=0", "Internals", "Language", "1",
     "[Internals]\r\nHelpSystem=0\r\nLanguage=1\r\n"},
    {"NewKeyAfterHeaderWithoutBreak", "[Internals]", "Internals", "Language", "1",
     "[Internals]\r\nLanguage=1\r\n"},
    {"LineWithoutEqualsIsNotReplaced", "[Internals]\r\nLanguage\r\n", "Internals", "Language", "1",
     "[Internals]\r\nLanguage\r\nLanguage=1\r\n"},
    {"NewSectionAppended", "[Other]\r\nx=y\r\n", "Internals", "Language", "1",
     "[Other]\r\nx=y\r\n[Internals]\r\nLanguage=1\r\n"},
    {"NewSectionAfterMissingFinalBreak", "[Other]\r\nx=y", "Internals", "Language", "1",
     "[Other]\r\nx=y\r\n[Internals]\r\nLanguage=1\r\n"},
    {"NewSectionAfterLfFile", "[Other]\nx=y\n", "Internals", "Language", "1",
     "[Other]\nx=y\n[Internals]\r\nLanguage=1\r\n"},
    {"NewSectionIntoEmptyFile", "", "Internals", "Language", "1", "[Internals]\r\nLanguage=1\r\n"},
    {"NamesWrittenTrimmed", "", " Internals ", "\tLanguage ", "1", "[Internals]\r\nLanguage=1\r\n"},
    {"ValueKeptAsGiven", "[Internals]\r\nLanguage=0\r\n", "Internals", "Language", " \"a b\" ",
     "[Internals]\r\nLanguage= \"a b\" \r\n"},
    {"WrittenInWindows1252", "", "Änderung", "Schlüssel", "Grüße €",
     "[\xC4nderung]\r\nSchl\xFCssel=Gr\xFC\xDF"
     "e \x80\r\n"},
    {"UnmappableBecomesQuestionMark", "", "Internals", "Language", "中x",
     "[Internals]\r\nLanguage=?x\r\n"},
    {"BytesBehindNulKept", "[Internals]\r\nHelpSystem=0\0junk\r\nLanguage=0\r\n"s, "Internals",
     "Language", "1", "[Internals]\r\nHelpSystem=0\0junk\r\nLanguage=1\r\n"s},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteFile, IsCreatedAndGrowsKeyByKey) {
    TempDir dir;
    const std::string file = (dir.path() / "KELVRA.INI").string();
    ASSERT_TRUE(writeProfileString(file, "Internals", "Language", "1"));
    EXPECT_EQ(readBytes(file), "[Internals]\r\nLanguage=1\r\n");

    ASSERT_TRUE(writeProfileString(file, "Internals", "HelpSystem", "0"));
    ASSERT_TRUE(writeProfileString(file, "Global Settings", "TrafoAnz", "3"));
    ASSERT_TRUE(writeProfileString(file, "Internals", "Language", "2"));
    EXPECT_EQ(readBytes(file),
              "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\n[Global Settings]\r\nTrafoAnz=3\r\n");
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

TEST(ProfileWriteFile, ReadsBackWhatWasWritten) {
    TempDir dir;
    const std::string file = (dir.path() / "unit.cfg").string();
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } entries[] = {
        {"Global Settings", "Nennspannung", "20000"},
        {"Regler 1", "Name", "Umspannwerk Süd – Trafo ä"},
        {"Regler :", "Sollwert", "100.00"},
        {"Trafo 1", "Bemerkung", "Preis 5 €"},
    };
    for (const auto& e : entries) {
        ASSERT_TRUE(writeProfileString(file, e.section, e.key, e.value)) << e.key;
    }
    for (const auto& e : entries) {
        EXPECT_EQ(getProfileString(file, e.section, e.key, "Error"), e.value) << e.key;
    }
    const std::string bytes = readBytes(file);
    EXPECT_NE(bytes.find("S\xFC"
                         "d \x96 Trafo \xE4\r\n"),
              std::string::npos)
        << "expected Windows-1252 bytes on disk";
    EXPECT_EQ(bytes.find("\xC3"), std::string::npos) << "UTF-8 leaked into the file";
}

TEST(ProfileWriteFile, KeepsPermissionBits) {
    TempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read}) {
        writeBytes(file, "[A]\r\nb=0\r\n");
        fs::permissions(file, mode);
        ASSERT_TRUE(writeProfileString(file.string(), "A", "b", "1"));
        EXPECT_EQ(fs::status(file).permissions(), mode);
        EXPECT_EQ(readBytes(file), "[A]\r\nb=1\r\n");
    }
}

TEST(ProfileWriteFile, WritesThroughSymbolicLink) {
    TempDir dir;
    const fs::path real = dir.path() / "real.ini";
    const fs::path link = dir.path() / "link.ini";
    writeBytes(real, "[A]\r\nb=0\r\n");
    fs::create_symlink(real.filename(), link);
    ASSERT_TRUE(writeProfileString(link.string(), "A", "b", "1"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(readBytes(real), "[A]\r\nb=1\r\n");
}

// ---------------------------------------------------------------------------------------------
// Failed writes leave everything as it was

struct FailureCase {
    const char* name;
    // Prepares the directory and gives the path to write to.
    std::function<fs::path(const fs::path& dir)> arrange;
    std::string section = "Internals";
    std::string key = "Language";
    std::string value = "1";
};

const std::string kOriginal = "; keep me\r\n[Internals]\r\nLanguage=0\r\n";

fs::path existingProfile(const fs::path& dir) {
    const fs::path file = dir / "profile.ini";
    writeBytes(file, kOriginal);
    return file;
}

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ProfileWriteFailure, ReturnsFalseAndChangesNothing) {
    const FailureCase& c = GetParam();
    TempDir dir;
    const fs::path target = c.arrange(dir.path());
    const auto before = snapshot(dir.path());
    EXPECT_FALSE(writeProfileString(target.string(), c.section, c.key, c.value));
    EXPECT_EQ(snapshot(dir.path()), before);
}

const FailureCase kFailureCases[] = {
    {"TargetIsDirectory",
     [](const fs::path& dir) {
         fs::create_directory(dir / "profile.ini");
         return dir / "profile.ini";
     }},
    {"TargetIsFifo",
     [](const fs::path& dir) {
         ::mkfifo((dir / "profile.ini").c_str(), 0600);
         return dir / "profile.ini";
     }},
    {"DirectoryMissing", [](const fs::path& dir) { return dir / "missing" / "profile.ini"; }},
    {"ParentIsAFile",
     [](const fs::path& dir) {
         writeBytes(dir / "plain", "x");
         return dir / "plain" / "profile.ini";
     }},
    {"LineBreakInValue", existingProfile, "Internals", "Language", "1\r\n[Evil]"},
    {"NulInValue", existingProfile, "Internals", "Language", "1\0x"s},
    {"BracketInSection", existingProfile, "Inter]nals", "Language", "1"},
    {"EqualsInKey", existingProfile, "Internals", "Lang=uage", "1"},
    {"KeyLookingLikeHeader", existingProfile, "Internals", "[Language]", "1"},
    {"LineBreakInSection", existingProfile, "Inter\nnals", "Language", "1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteFailurePermissions, ReadOnlyFileOrDirectoryIsLeftAlone) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    const struct {
        const char* name;
        fs::perms fileMode;
        fs::perms dirMode;
    } cases[] = {
        {"ReadOnlyFile", fs::perms::owner_read, fs::perms::owner_all},
        {"UnreadableFile", fs::perms::owner_write, fs::perms::owner_all},
        {"ReadOnlyDirectory", fs::perms::owner_read | fs::perms::owner_write,
         fs::perms::owner_read | fs::perms::owner_exec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = existingProfile(dir.path());
        fs::permissions(file, c.fileMode);
        fs::permissions(dir.path(), c.dirMode);
        EXPECT_FALSE(writeProfileString(file.string(), "Internals", "Language", "1"));
        fs::permissions(dir.path(), fs::perms::owner_all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readBytes(file), kOriginal);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
    }
}

// Forces the failure after the temporary file exists: the file-size limit stops the write
// half-way, for root as well.
TEST(ProfileWriteFailurePermissions, WriteCutShortKeepsOriginalAndRemovesTemporary) {
    TempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    const std::string original = "[Internals]\r\nLanguage=0\r\n" + std::string(64 * 1024, ';');
    writeBytes(file, original);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeProfileString(file.string(), "Internals", "Language", "1");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(file), original);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

// ---------------------------------------------------------------------------------------------
// Files that are not what a profile should be

TEST(ProfileRobustness, BinaryGarbage) {
    TempDir dir;
    const fs::path file = dir.path() / "garbage.ini";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(byte(random));
    }
    std::string planted = garbage;
    planted.insert(planted.size() / 2, "\n [ Internals ]\nLanguage = 1\n");
    writeBytes(file, planted);
    EXPECT_EQ(getProfileString(file.string(), "Internals", "Language", "Error"), "1");

    writeBytes(file, garbage);
    EXPECT_EQ(getProfileString(file.string(), "Kelvra Test", "Key", "Error"), "Error");
    ASSERT_TRUE(writeProfileString(file.string(), "Kelvra Test", "Key", "ok"));
    EXPECT_EQ(getProfileString(file.string(), "Kelvra Test", "Key", "Error"), "ok");
    EXPECT_EQ(readBytes(file).compare(0, garbage.size(), garbage), 0)
        << "the existing bytes must stay untouched";
}

TEST(ProfileRobustness, OverlongLines) {
    TempDir dir;
    const fs::path file = dir.path() / "long.ini";
    const std::string longValue(100000, 'v');
    writeBytes(file,
               "[A]\r\nlong=" + longValue + "\r\n" + std::string(100000, 'k') + "\r\nshort=1\r\n");
    EXPECT_EQ(getProfileString(file.string(), "A", "long", "Error"), std::string(119, 'v'));
    EXPECT_EQ(getProfileString(file.string(), "A", "long", "Error", 200000), longValue);
    EXPECT_EQ(getProfileString(file.string(), "A", "short", "Error"), "1");
    ASSERT_TRUE(writeProfileString(file.string(), "A", "long", "2"));
    EXPECT_EQ(readBytes(file), "[A]\r\nlong=2\r\n" + std::string(100000, 'k') + "\r\nshort=1\r\n");
}

TEST(ProfileRobustness, HugeFile) {
    TempDir dir;
    const fs::path file = dir.path() / "huge.ini";
    std::string keys;
    for (int key = 0; key < 100; ++key) {
        keys += "Key" + std::to_string(key) + "=some value of a key\r\n";
    }
    std::string content;
    content.reserve(52u << 20);
    for (int section = 0; content.size() < (50u << 20); ++section) {
        content.append("[Section ").append(std::to_string(section)).append("]\r\n").append(keys);
    }
    content += "[Target]\r\nLanguage=1\r\n";
    writeBytes(file, content);

    EXPECT_EQ(getProfileString(file.string(), "target", "language", "Error"), "1");
    ASSERT_TRUE(writeProfileString(file.string(), "Target", "Language", "2"));
    const std::string after = readBytes(file);
    ASSERT_EQ(after.size(), content.size());
    EXPECT_EQ(after.compare(0, content.size() - 3, content, 0, content.size() - 3), 0);
    EXPECT_EQ(getProfileString(file.string(), "Target", "Language", "Error"), "2");
}

} // namespace
