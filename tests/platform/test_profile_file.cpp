// SPDX-License-Identifier: MIT
#include "platform/core/profile_file.h"

#include "tests/support/folder_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvra::getProfileString;
using kelvra::ProfileDocument;
using kelvra::utf8ToWindows1252;
using kelvra::windows1252ToUtf8;
using kelvra::writeProfileString;

// Opening at the end makes tellg the file's size; a failed open gives -1, which the max turns into
// 0, so a missing or unreadable file reads as an empty string.
std::string readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    // The read starts after seeking back to the first byte; every byte, NUL included, lands in the
    // string.
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void writeFileBytes(const fs::path& path, std::string_view bytes) {
    // trunc replaces any earlier content, and binary keeps the line breaks exactly as the test
    // gives them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion in this void helper returns from the helper only; the calling test goes on
    // with the failure recorded.
    ASSERT_TRUE(out.good()) << path;
}

// An effective user id of 0 is not stopped by permission bits, so the tests that rely on them skip
// those checks for root.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Everything below a directory: file contents by relative path, anything else as a marker. Two
// equal snapshots mean a failed write neither touched a file nor left a temporary one behind.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    // The error_code forms end the walk at an entry that cannot be read instead of throwing; the
    // iterator does not descend through links to folders.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().lexically_relative(root).string();
        std::error_code linkError;
        // Links are checked first because is_regular_file follows them; recording the link's
        // target text keeps the snapshot from reading through it, and a dangling or looping link
        // still gets an entry.
        if (it->is_symlink(linkError)) {
            entries[name] = "<link to " + fs::read_symlink(it->path(), linkError).string() + ">";
        } else if (it->is_regular_file()) {
            entries[name] = readFileBytes(it->path());
        } else {
            // A FIFO lands here as "<other>"; reading it like a file would wait for a writer.
            entries[name] = it->is_directory() ? "<directory>" : "<other>";
        }
    }
    // Folders, files and links count alike, so a size of 1 means the directory holds nothing but
    // the one profile file.
    return entries;
}

// Gives each test a fresh folder and removes it with everything in it when it goes out of scope.
class RestoringTempDir {
public:
    RestoringTempDir() {
        // The process id, this counter shared by every instance in the process and a random number
        // keep folders apart between parallel test processes and within one.
        static std::atomic<unsigned> counter{0};
        m_path = fs::temp_directory_path() /
                 ("kelvra-profile-test-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_path);
    }
    // Copying is deleted, since two owners would each remove the same folder.
    RestoringTempDir(const RestoringTempDir&) = delete;
    RestoringTempDir& operator=(const RestoringTempDir&) = delete;
    ~RestoringTempDir() {
        std::error_code ec;
        // A test may have left a directory read-only; remove_all needs it writable again.
        for (auto it = fs::recursive_directory_iterator(m_path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code typeError;
            // Links are skipped so permissions are never changed through one; fixing a folder as
            // it is visited lets the iterator descend into it next.
            if (!it->is_symlink(typeError) && it->is_directory(typeError)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        // The iterator never visits the root itself, so it is made writable here; every call takes
        // an error_code, so failures are not reported by exceptions from the destructor.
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
    // 119 is the limit getProfileString uses when none is passed, as OverlongLines shows; every
    // read case passes its limit explicitly.
    std::size_t maxChars = 119;
};

// GoogleTest prints a parameter through PrintTo when a test fails; printing the name keeps the
// multi-line file contents out of the message.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsValueLikeWindows) {
    const ReadCase& c = GetParam();
    RestoringTempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    writeFileBytes(file, c.file);
    // The default "Error" differs from every expected value, so a missing key cannot pass for an
    // empty value.
    EXPECT_EQ(getProfileString(file.string(), c.section, c.key, "Error", c.maxChars), c.expected);
}

// The s suffix on the last two files keeps their embedded NUL; a plain literal would end the
// std::string at it. In LimitCountsCharactersNotUtf8Bytes four one-byte characters become eight
// UTF-8 bytes, and the limit of 3 keeps three characters, six bytes.
// OnlyFirstDuplicateSectionCounts gives the default because only the first section of a name is
// searched, not a later one spelled the same.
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

// The same cases read through ProfileDocument: a load and then getString with the same limit must
// give what getProfileString gives.
TEST_P(ProfileRead, BatchReaderFindsTheSameValue) {
    const ReadCase& c = GetParam();
    RestoringTempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    writeFileBytes(file, c.file);
    ProfileDocument document;
    ASSERT_EQ(document.load(file.string()), ProfileDocument::LoadStatus::Loaded);
    EXPECT_EQ(document.getString(c.section, c.key, "Error", c.maxChars), c.expected);
}

// Each instance is named after its case; GoogleTest accepts only letters, digits and underscores
// there, so case names are written as single words.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReadFailure, UnreadablePathsGiveTheDefault) {
    RestoringTempDir dir;
    // A missing file, a folder, an empty path and a FIFO each give the default; the FIFO has no
    // writer, so that check also relies on the read not waiting for one.
    EXPECT_EQ(getProfileString((dir.path() / "absent.ini").string(), "A", "b", "dflt"), "dflt");
    EXPECT_EQ(getProfileString(dir.path().string(), "A", "b", "dflt"), "dflt");
    EXPECT_EQ(getProfileString("", "A", "b", "dflt"), "dflt");
    const fs::path fifo = dir.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(getProfileString(fifo.string(), "A", "b", "dflt"), "dflt");
    // The default is handed back as given, not cut to the limit.
    EXPECT_EQ(getProfileString(dir.path().string(), "A", "b", "default", 3), "default");

    // Root reads through a mode of none, so this check runs only for other users.
    if (!runningAsRoot()) {
        const fs::path locked = dir.path() / "locked.ini";
        writeFileBytes(locked, "[A]\r\nb=1\r\n");
        // With every permission bit cleared the file exists but cannot be opened; its folder stays
        // writable, so RestoringTempDir can still remove it.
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

// Each case must convert both ways to exactly the given bytes, so every pair is a one-to-one
// mapping.
TEST_P(CharsetBothWays, ConvertsExactly) {
    const CharsetCase& c = GetParam();
    EXPECT_EQ(utf8ToWindows1252(c.utf8), c.cp1252);
    EXPECT_EQ(windows1252ToUtf8(c.cp1252), c.utf8);
}

// The s suffix keeps the NUL of NulKept inside both strings; bytes that name no character in the
// code page convert to the C1 control of the same number and back, as UndefinedBytesAsC1Controls
// shows.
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
    // Only the direction into Windows-1252 is checked, since these inputs cannot come back as they
    // were.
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

// Every byte, NUL and the undefined ones included, must come back unchanged from UTF-8; from 0x80
// up the UTF-8 form must be at least two bytes, so no high byte passes through unconverted.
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
    RestoringTempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    writeFileBytes(file, c.before);
    ASSERT_TRUE(writeProfileString(file.string(), c.section, c.key, c.value));
    EXPECT_EQ(readFileBytes(file), c.after);
    // A size of 1 means the folder holds only profile.ini, so no temporary file stays beside it.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

// A replaced line is rewritten as key=value in the caller's spelling, losing its blanks and
// trailing comment, and keeps its own LF or CRLF; a last line without a break gets CRLF. A new key
// goes after the section's last non-blank line, so blank lines stay below it, and every new line
// ends in CRLF even in an LF file. Only the first duplicate key or section changes, and the value
// is written as given, quotes and blanks included.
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
    RestoringTempDir dir;
    const std::string file = (dir.path() / "KELVRA.INI").string();
    // A missing file is created with the section and key.
    ASSERT_TRUE(writeProfileString(file, "Internals", "Language", "1"));
    EXPECT_EQ(readFileBytes(file), "[Internals]\r\nLanguage=1\r\n");

    ASSERT_TRUE(writeProfileString(file, "Internals", "HelpSystem", "0"));
    ASSERT_TRUE(writeProfileString(file, "Global Settings", "TrafoAnz", "3"));
    ASSERT_TRUE(writeProfileString(file, "Internals", "Language", "2"));
    // The later Language write replaces its line in place while HelpSystem stays after it and the
    // new section follows at the end.
    EXPECT_EQ(readFileBytes(file),
              "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\n[Global Settings]\r\nTrafoAnz=3\r\n");
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

TEST(ProfileWriteFile, ReadsBackWhatWasWritten) {
    RestoringTempDir dir;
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
        EXPECT_TRUE(writeProfileString(file, e.section, e.key, e.value)) << e.key;
    }
    for (const auto& e : entries) {
        // Reading back must give the UTF-8 values that were written, though the file holds
        // Windows-1252.
        EXPECT_EQ(getProfileString(file, e.section, e.key, "Error"), e.value) << e.key;
    }
    const std::string bytes = readFileBytes(file);
    // The literal is split because d is a hex digit and would otherwise join the \xFC escape.
    EXPECT_NE(bytes.find("S\xFC"
                         "d \x96 Trafo \xE4\r\n"),
              std::string::npos)
        << "expected Windows-1252 bytes on disk";
    // The UTF-8 forms of ü and ä in these values begin with the byte 0xC3, so finding none shows
    // they were not written as UTF-8.
    EXPECT_EQ(bytes.find("\xC3"), std::string::npos) << "UTF-8 leaked into the file";
}

TEST(ProfileWriteFile, KeepsPermissionBits) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    // Both modes, 0600 and 0644, are set before a write and must be found unchanged after it,
    // along with the new content.
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read}) {
        writeFileBytes(file, "[A]\r\nb=0\r\n");
        fs::permissions(file, mode);
        ASSERT_TRUE(writeProfileString(file.string(), "A", "b", "1"));
        EXPECT_EQ(fs::status(file).permissions(), mode);
        EXPECT_EQ(readFileBytes(file), "[A]\r\nb=1\r\n");
    }
}

TEST(ProfileWriteFile, WritesThroughSymbolicLink) {
    RestoringTempDir dir;
    const fs::path real = dir.path() / "real.ini";
    const fs::path link = dir.path() / "link.ini";
    writeFileBytes(real, "[A]\r\nb=0\r\n");
    // The link's target is relative, resolved from the link's own folder.
    fs::create_symlink(real.filename(), link);
    ASSERT_TRUE(writeProfileString(link.string(), "A", "b", "1"));
    // After the write the link must still be a link and the change must be in the file it points
    // to; replacing the path itself would turn the link into a plain file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(readFileBytes(real), "[A]\r\nb=1\r\n");
}

// ---------------------------------------------------------------------------------------------
// Failed writes leave everything as it was

struct FailureCase {
    const char* name;
    // Prepares the directory and gives the path to write to.
    std::function<fs::path(const fs::path& dir)> arrange;
    // These defaults are valid, so the rows that keep them fail only because of what arrange
    // prepared.
    std::string section = "Internals";
    std::string key = "Language";
    std::string value = "1";
};

// The leading comment line makes any rewrite of the file show in the comparison, not only a change
// of the key.
const std::string kOriginal = "; keep me\r\n[Internals]\r\nLanguage=0\r\n";

// Serves as arrange for the rows that fail on their names or value: a valid profile lies at the
// path, so the refusal must come from the input alone.
fs::path existingProfile(const fs::path& dir) {
    const fs::path file = dir / "profile.ini";
    writeFileBytes(file, kOriginal);
    return file;
}

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ProfileWriteFailure, ReturnsFalseAndChangesNothing) {
    const FailureCase& c = GetParam();
    RestoringTempDir dir;
    const fs::path target = c.arrange(dir.path());
    // Taken after arrange, so only what writeProfileString does is compared.
    const auto before = snapshot(dir.path());
    EXPECT_FALSE(writeProfileString(target.string(), c.section, c.key, c.value));
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The first four rows make the path itself unwritable. The others would break the file's line
// structure: a line break in the value would start an [Evil] section of its own, and a bracket in
// the section, an equals sign in the key or a header-like key would change how the line reads
// back. All must be refused before anything is written.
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
         writeFileBytes(dir / "plain", "x");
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
    // A fresh folder for each case; SCOPED_TRACE names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestoringTempDir dir;
        const fs::path file = existingProfile(dir.path());
        fs::permissions(file, c.fileMode);
        // The third case leaves the folder readable and searchable only, so the file is writable
        // but no new file can be created beside it.
        fs::permissions(dir.path(), c.dirMode);
        EXPECT_FALSE(writeProfileString(file.string(), "Internals", "Language", "1"));
        // Permissions are restored before reading so that readFileBytes and the snapshot can see
        // the file and folder at all.
        fs::permissions(dir.path(), fs::perms::owner_all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readFileBytes(file), kOriginal);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
    }
}

// Forces the failure after the temporary file exists: the file-size limit stops the write
// half-way, for root as well.
TEST(ProfileWriteFailurePermissions, WriteCutShortKeepsOriginalAndRemovesTemporary) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    // The original is over 64 KiB, far above the 4096-byte limit set below, so any rewrite of the
    // whole file is stopped part way.
    const std::string original = "[Internals]\r\nLanguage=0\r\n" + std::string(64 * 1024, ';');
    writeFileBytes(file, original);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Exceeding the file-size limit raises SIGXFSZ, which ends the process by default; ignoring it
    // makes the write fail with EFBIG instead. Only the soft limit is lowered, which needs no
    // privilege.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and the limit and handler restored before any expectation, so the rest
    // of the run is not held to 4096 bytes.
    const bool written = writeProfileString(file.string(), "Internals", "Language", "1");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFileBytes(file), original);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

// ---------------------------------------------------------------------------------------------
// Files that are not what a profile should be

TEST(ProfileRobustness, BinaryGarbage) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "garbage.ini";
    // A fixed seed makes the megabyte of bytes the same on every run, so the checks below,
    // including the default for a section that is never planted, give the same result each time.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(byte(random));
    }
    std::string planted = garbage;
    // The leading line break makes the header start its own line wherever in the random bytes it
    // lands.
    planted.insert(planted.size() / 2, "\n [ Internals ]\nLanguage = 1\n");
    writeFileBytes(file, planted);
    EXPECT_EQ(getProfileString(file.string(), "Internals", "Language", "Error"), "1");

    writeFileBytes(file, garbage);
    EXPECT_EQ(getProfileString(file.string(), "Kelvra Test", "Key", "Error"), "Error");
    // Writing into the unplanted bytes must add the section without disturbing them; the
    // comparison below checks the first megabyte byte for byte.
    ASSERT_TRUE(writeProfileString(file.string(), "Kelvra Test", "Key", "ok"));
    EXPECT_EQ(getProfileString(file.string(), "Kelvra Test", "Key", "Error"), "ok");
    EXPECT_EQ(readFileBytes(file).compare(0, garbage.size(), garbage), 0)
        << "the existing bytes must stay untouched";
}

TEST(ProfileRobustness, OverlongLines) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "long.ini";
    const std::string longValue(100000, 'v');
    // Between the value line and short=1 lies a 100000-byte line without an equals sign, which the
    // reader must pass over.
    writeFileBytes(file, "[A]\r\nlong=" + longValue + "\r\n" + std::string(100000, 'k') +
                             "\r\nshort=1\r\n");
    // Without a limit argument the value is cut to 119 characters; a limit above its length
    // returns it whole.
    EXPECT_EQ(getProfileString(file.string(), "A", "long", "Error"), std::string(119, 'v'));
    EXPECT_EQ(getProfileString(file.string(), "A", "long", "Error", 200000), longValue);
    EXPECT_EQ(getProfileString(file.string(), "A", "short", "Error"), "1");
    // Replacing the long value shrinks its line to long=2, while the overlong line after it is
    // kept untouched.
    ASSERT_TRUE(writeProfileString(file.string(), "A", "long", "2"));
    EXPECT_EQ(readFileBytes(file),
              "[A]\r\nlong=2\r\n" + std::string(100000, 'k') + "\r\nshort=1\r\n");
}

TEST(ProfileRobustness, HugeFile) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "huge.ini";
    std::string keys;
    for (int key = 0; key < 100; ++key) {
        // The key lines are 26 bytes for Key0 to Key9 and 27 for the rest, 2690 bytes a section
        // before its header, so passing 50 MiB takes close to 20,000 sections.
        keys += "Key" + std::to_string(key) + "=some value of a key\r\n";
    }
    std::string content;
    // Reserving 52 MiB up front leaves room for the last section and the target without a
    // reallocation.
    content.reserve(52u << 20);
    for (int section = 0; content.size() < (50u << 20); ++section) {
        content.append("[Section ").append(std::to_string(section)).append("]\r\n").append(keys);
    }
    content += "[Target]\r\nLanguage=1\r\n";
    writeFileBytes(file, content);

    // The target is the file's last section, looked up with section and key in other case.
    EXPECT_EQ(getProfileString(file.string(), "target", "language", "Error"), "1");
    ASSERT_TRUE(writeProfileString(file.string(), "Target", "Language", "2"));
    const std::string after = readFileBytes(file);
    // Replacing 1 by 2 keeps the size, and only the last three bytes, the value and its CRLF, may
    // differ from before.
    ASSERT_EQ(after.size(), content.size());
    EXPECT_EQ(after.compare(0, content.size() - 3, content, 0, content.size() - 3), 0);
    EXPECT_EQ(getProfileString(file.string(), "Target", "Language", "Error"), "2");
}

// ---------------------------------------------------------------------------------------------
// The batch form: one reading, every write in memory, one writing

struct Write {
    std::string section;
    std::string key;
    std::string value;
};

struct BatchCase {
    const char* name;
    std::optional<std::string> before; // no file at all without one
    std::vector<Write> writes;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

// Sections and keys of a configuration of `units` units in the order Save writes them, with
// values that differ with `flavour`.
std::vector<Write> configurationWrites(int units, int flavour) {
    // For each unit 16 Regler keys and 4 Trafo keys follow the 3 global ones, so two units give 3
    // + 2 × 20 = 43 writes.
    const char* regulatorKeys[] = {
        "RegKennung",       "RegSollwert",   "RegRegelabw", "RegZeitfaktor",
        "RegPNenn",         "RegISteilheit", "RegILimit",   "RegLDC_R",
        "RegLDC_X",         "RegIkrDI",      "RegBgDI",     "RegIkrDS",
        "RegZeitverhalten", "RegStromPrg",   "RegParaPrg",  "RegknI"};
    const char* trafoKeys[] = {"Stufensprung", "Nennleistung", "Ri", "Xi"};
    std::vector<Write> writes = {{"Global Settings", "TrafoAnz", std::to_string(units)},
                                 {"Global Settings", "Nennspannung", "20000"},
                                 {"Global Settings", "Version", std::to_string(200 + flavour)}};
    for (int unit = 0; unit < units; ++unit) {
        // The unit's number is one character counted from '1', so unit index 9 gives ':' and ten
        // units end with the sections "Regler :" and "Trafo :".
        const std::string digit(1, static_cast<char>('1' + unit));
        for (const char* key : regulatorKeys) {
            // For unit index 1 with flavour 2 the section is "Regler 2" and its values are "12",
            // the Trafo 2 values are "3.00", and Version is "202".
            writes.push_back({"Regler " + digit, key, std::to_string(unit * 10 + flavour)});
        }
        for (const char* key : trafoKeys) {
            writes.push_back({"Trafo " + digit, key, std::to_string(unit + flavour) + ".00"});
        }
    }
    return writes;
}

// The file those writes make of nothing: each section in the order of its first write.
std::string configurationText(int units, int flavour) {
    std::vector<std::pair<std::string, std::string>> sections; // name, lines
    for (const Write& w : configurationWrites(units, flavour)) {
        // configurationWrites emits each section's keys together, so a new entry starts only where
        // the section changes and every section appears once.
        if (sections.empty() || sections.back().first != w.section) {
            sections.push_back({w.section, ""});
        }
        // Keys within a section are distinct, so one CRLF line each is what writing them into an
        // empty file produces.
        sections.back().second += w.key + "=" + w.value + "\r\n";
    }
    std::string text;
    for (const auto& [name, lines] : sections) {
        text += "[" + name + "]\r\n" + lines;
    }
    return text;
}

class ProfileBatch : public ::testing::TestWithParam<BatchCase> {};

// The same writes, key by key into one file and as one batch into another, must refuse the same
// writes, read back the same after every write, and leave the same bytes.
TEST_P(ProfileBatch, EqualsKeyByKeyWrites) {
    const BatchCase& c = GetParam();
    RestoringTempDir dir;
    const fs::path oneByOne = dir.path() / "keys.ini";
    const fs::path batched = dir.path() / "batch.ini";
    // A case without before writes no file, so both paths start absent.
    if (c.before) {
        writeFileBytes(oneByOne, *c.before);
        writeFileBytes(batched, *c.before);
    }
    ProfileDocument document;
    ASSERT_EQ(document.load(batched.string()),
              c.before ? ProfileDocument::LoadStatus::Loaded : ProfileDocument::LoadStatus::Absent);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        const Write& w = c.writes[i];
        SCOPED_TRACE("write " + std::to_string(i) + ": [" + w.section + "] " + w.key);
        // Both forms must accept or refuse each write alike.
        EXPECT_EQ(document.writeString(w.section, w.key, w.value),
                  writeProfileString(oneByOne.string(), w.section, w.key, w.value));
        // After every write, every key of the case, the refused ones and those not yet written
        // included, must read the same from the document as from the file.
        for (const Write& probe : c.writes) {
            EXPECT_EQ(document.getString(probe.section, probe.key, "<none>"),
                      getProfileString(oneByOne.string(), probe.section, probe.key, "<none>"))
                << "[" << probe.section << "] " << probe.key;
        }
    }
    // Until the commit the batch writes only into memory, so a file that did not exist must not
    // exist yet.
    EXPECT_FALSE(fs::exists(batched) && !c.before) << "written before the commit";
    ASSERT_TRUE(document.commit());
    EXPECT_EQ(readFileBytes(batched),
              fs::exists(oneByOne) ? readFileBytes(oneByOne) : std::string());
    // Two entries, the two profiles, mean no temporary file remains.
    EXPECT_EQ(snapshot(dir.path()).size(), fs::exists(oneByOne) ? 2u : 0u)
        << "temporary file left behind";
}

// NulBytes has a NUL inside a section header; RefusedWritesChangeNothing puts every refused kind
// before one accepted write; SectionAppendedThenRevisited returns, in other case, to sections the
// writes themselves appended; SmallerConfigurationOverALargerOne never writes the keys of units 3
// and 4, so both forms must keep their old ones.
const BatchCase kBatchCases[] = {
    {"NewFile",
     std::nullopt,
     {{"Global Settings", "TrafoAnz", "3"},
      {"Regler 1", "RegKennung", "A:"},
      {"Global Settings", "Nennspannung", "20000"},
      {"Trafo 1", "Stufensprung", "1.00"},
      {"Regler 1", "RegSollwert", "100.0"}}},
    {"EmptyFile", "", {{"A", "k", "1"}, {"B", "k", "2"}, {"A", "m", "3"}, {"A", "k", "4"}}},
    {"CaseInsensitiveMatches",
     "[GLOBAL SETTINGS]\r\ntrafoanz = 5\r\nNENNSPANNUNG=1\r\n[regler 1]\r\nregkennung=x\r\n",
     {{"Global Settings", "TrafoAnz", "3"},
      {"global settings", "Nennspannung", "20000"},
      {"Regler 1", "RegKennung", "A:"},
      {"GLOBAL settings", "VERSION", "204"},
      {"REGLER 1", "RegSollwert", "100.0"}}},
    {"MissingSectionsAndKeys",
     "[Global Settings]\r\nTrafoAnz=2\r\n[Trafo 1]\r\nRi=0.50\r\n",
     {{"Global Settings", "Version", "204"},
      {"Regler 1", "RegKennung", "A:"},
      {"Trafo 1", "Xi", "5.00"},
      {"Trafo 2", "Ri", "0.50"},
      {"Regler 1", "RegSollwert", "100.0"},
      {"Trafo 1", "Ri", "0.75"}}},
    {"DuplicateKeysAndSections",
     "[A]\r\nk=1\r\nk=2\r\n[B]\r\nx=1\r\n[a]\r\nk=3\r\nm=4\r\n",
     {{"A", "k", "9"}, {"A", "m", "8"}, {"a", "K", "7"}, {"B", "x", "0"}, {"b", "y", "6"}}},
    {"CommentsAndOddLines",
     "; Kelvra configuration\r\n# note\r\n[A]\r\n; comment k=0\r\nline without equals\r\n"
     "\r\n  \t\r\nk = 1 ; trailing\r\n\r\n[B]\r\n; only a comment\r\n\r\n",
     {{"A", "k", "2"}, {"A", "new", "3"}, {"B", "x", "1"}, {"C", "y", "2"}, {"B", "z", "4"}}},
    {"Windows1252",
     "[\xC4nderung]\r\nSchl\xFC"
     "ssel=Gr\xFC\xDF\r\n\x80=\x81\r\n",
     {{"Änderung", "SCHLüSSEL", "Grüße €"},
      {"änderung", "Schlüssel", "neu"},
      {"Änderung", "€", "‚"},
      {"Änderung", "Preis", "中x"},
      {"Ärger", "k", "\u0081\u009d"}}},
    {"LastKeyWithoutLineBreak", "[A]\r\nk=1", {{"A", "k", "2"}, {"A", "m", "3"}, {"B", "x", "1"}}},
    {"AppendAfterMissingBreak", "[A]\r\nx=1", {{"B", "y", "2"}, {"B", "z", "3"}, {"A", "w", "4"}}},
    {"HeaderOnlyWithoutBreak", "[A]", {{"A", "k", "1"}, {"A", "k", "2"}, {"B", "k", "3"}}},
    {"LastLineIsCommentWithoutBreak", "[A]\r\nk=1\r\n; end", {{"B", "x", "1"}, {"A", "m", "2"}}},
    {"PreambleOnlyWithoutBreak", "; just a comment", {{"A", "k", "1"}, {"A", "m", "2"}}},
    {"KeysBeforeAnySection", "k=0\r\n[A]\r\n", {{"A", "k", "1"}, {"A", "k", "2"}}},
    {"LfEndingsAndStrayCr",
     "[A]\nk=1\n[B]\r\r\nx=1\r\r\n\n",
     {{"A", "k", "2"}, {"A", "m", "1"}, {"B", "x", "2"}, {"B", "y", "3"}, {"C", "z", "4"}}},
    {"NulBytes",
     "[A]\r\nk=1\0junk\r\n\0m=2\r\nm=3\r\n[B\0C]\r\nx=1\r\n"s,
     {{"A", "k", "2"}, {"A", "m", "4"}, {"B", "x", "2"}, {"C", "x", "1"}}},
    {"RefusedWritesChangeNothing",
     "[A]\r\nk=1\r\n",
     {{"A", "k", "1\r\n[Evil]"},
      {"Inter]nals", "k", "1"},
      {"A", "k=x", "1"},
      {"A", "[k]", "1"},
      {"A\n", "k", "1"},
      {"A", "k", "nul\0inside"s},
      {"A", "k", "2"}}},
    {"HeaderWithoutClosingBracket",
     "[A\r\nk=1\r\n[B] tail\r\nx=1\r\n",
     {{"A", "k", "2"}, {"B", "x", "2"}, {"B", "y", "3"}}},
    {"BlanksAroundNames",
     "[ A ]\r\n  k  =  1  \r\n",
     {{" A ", "  k", "2"}, {"A", "m ", "3"}, {"\tB ", " n", " v "}}},
    {"EmptySectionName", "[]\r\nk=1\r\n", {{"", "k", "2"}, {"", "m", "3"}, {"A", "", "4"}}},
    {"SectionAppendedThenRevisited",
     "",
     {{"X", "a", "1"}, {"Y", "b", "2"}, {"x", "A", "3"}, {"X", "c", "4"}, {"y", "b", "5"}}},
    {"QuotesAndEmptyValues", "[A]\r\nk=\"1\"\r\n", {{"A", "k", ""}, {"A", "q", "\"x\""}}},
    {"ConfigurationOverAnOlderOne", configurationText(2, 1), configurationWrites(3, 2)},
    {"SmallerConfigurationOverALargerOne", configurationText(4, 1), configurationWrites(2, 2)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileBatch, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file is padded with ';' to exactly the 4096-byte limit, so the first load sits on the
// boundary and the second, one byte longer, is above it.
TEST(ProfileBatchLoad, RefusesAFileAboveTheLimitWithoutReadingIt) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "big.cfg";
    const std::size_t limit = 4096;
    std::string content = "[A]\r\nk=1\r\n";
    content.resize(limit, ';');
    writeFileBytes(file, content);

    ProfileDocument exact;
    EXPECT_EQ(exact.load(file.string(), limit), ProfileDocument::LoadStatus::Loaded);
    EXPECT_EQ(exact.getString("A", "k", "Error"), "1");

    writeFileBytes(file, content + ";");
    ProfileDocument above;
    // A file above the limit loads as TooLarge without being read, so lookups give the default.
    EXPECT_EQ(above.load(file.string(), limit), ProfileDocument::LoadStatus::TooLarge);
    EXPECT_EQ(above.getString("A", "k", "Error"), "Error");
    // What was not read is never written back.
    EXPECT_TRUE(above.writeString("A", "k", "2"));
    EXPECT_FALSE(above.commit());
    EXPECT_EQ(readFileBytes(file), content + ";");

    ProfileDocument unlimited;
    // Without a limit argument the same file loads.
    EXPECT_EQ(unlimited.load(file.string()), ProfileDocument::LoadStatus::Loaded);
}

TEST(ProfileBatchLoad, UnreadablePathsReadAsAbsentAndCannotBeCommitted) {
    RestoringTempDir dir;
    ProfileDocument folder;
    // A folder loads as Unreadable; writes are accepted but, as with key-by-key writes that would
    // fail there, reads still give the default.
    EXPECT_EQ(folder.load(dir.path().string()), ProfileDocument::LoadStatus::Unreadable);
    EXPECT_EQ(folder.getString("A", "b", "dflt"), "dflt");
    EXPECT_TRUE(folder.writeString("A", "b", "1"));
    EXPECT_EQ(folder.getString("A", "b", "dflt"), "dflt"); // as key-by-key reads would have it
    const auto before = snapshot(dir.path());
    // The commit then fails and leaves the folder as it was.
    EXPECT_FALSE(folder.commit());
    EXPECT_EQ(snapshot(dir.path()), before);

    ProfileDocument none;
    // An empty path is Unreadable too, and its commit fails the same way.
    EXPECT_EQ(none.load(""), ProfileDocument::LoadStatus::Unreadable);
    EXPECT_TRUE(none.writeString("A", "b", "1"));
    EXPECT_FALSE(none.commit());
}

TEST(ProfileBatchCommit, WithoutWritesLeavesEverythingAlone) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "never.ini";
    ProfileDocument document;
    // A missing file loads as Absent, and a commit with no writes succeeds without creating it.
    EXPECT_EQ(document.load(file.string()), ProfileDocument::LoadStatus::Absent);
    EXPECT_TRUE(document.commit());
    EXPECT_FALSE(fs::exists(file));
}

// Three hundred keys, one file written: a single temporary file renamed once over the target.
TEST(ProfileBatchCommit, ReplacesTheFileOnce) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "plant.cfg";
    writeFileBytes(file, configurationText(10, 1));
    // Events are recorded from here on, so the setup write above is not counted.
    kelvra::test::FolderEvents events(dir.path().string());
    ASSERT_TRUE(events.watching());

    ProfileDocument document;
    ASSERT_EQ(document.load(file.string()), ProfileDocument::LoadStatus::Loaded);
    const std::vector<Write> writes = configurationWrites(10, 2);
    for (const Write& w : writes) {
        ASSERT_TRUE(document.writeString(w.section, w.key, w.value));
    }
    ASSERT_TRUE(document.commit());

    // The counts below are only taken as complete when no overflow is reported.
    EXPECT_FALSE(events.overflowed());
    EXPECT_EQ(events.of("plant.cfg").opened, 1); // the one reading
    // One file moved onto plant.cfg and one created in the folder: the temporary was written once
    // and renamed once.
    EXPECT_EQ(events.of("plant.cfg").movedIn, 1);
    EXPECT_EQ(events.created(), 1);
    EXPECT_EQ(readFileBytes(file), configurationText(10, 2));
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

TEST(ProfileBatchCommit, KeepsPermissionBitsAndCreatesWithTheUmask) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "profile.ini";
    writeFileBytes(file, "[A]\r\nb=0\r\n");
    // This mode, 0640, must survive the commit.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, mode);
    ProfileDocument document;
    document.load(file.string());
    ASSERT_TRUE(document.writeString("A", "b", "1"));
    ASSERT_TRUE(document.commit());
    EXPECT_EQ(fs::status(file).permissions(), mode);

    const fs::path fresh = dir.path() / "fresh.ini";
    // umask is process-wide, so the old one is put back right after the commit and before any
    // fatal assertion could return early.
    const mode_t saved = ::umask(027);
    ProfileDocument created;
    created.load(fresh.string());
    ASSERT_TRUE(created.writeString("A", "b", "1"));
    const bool committed = created.commit();
    ::umask(saved);
    ASSERT_TRUE(committed);
    // Umask 027 clears group write and every bit for others, leaving owner read and write plus
    // group read.
    EXPECT_EQ(fs::status(fresh).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The write fails after the temporary file exists (the file-size limit stops it, for root as
// well): the old file stays exactly as it was and nothing is left beside it.
TEST(ProfileBatchCommit, WriteCutShortKeepsTheOldFile) {
    RestoringTempDir dir;
    const fs::path file = dir.path() / "plant.cfg";
    const std::string original = configurationText(2, 1);
    writeFileBytes(file, original);
    ProfileDocument document;
    ASSERT_EQ(document.load(file.string()), ProfileDocument::LoadStatus::Loaded);
    for (const Write& w : configurationWrites(10, 2)) {
        ASSERT_TRUE(document.writeString(w.section, w.key, w.value));
    }

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The limit lets only 100 bytes more than the old size through, while the ten-unit file is far
    // larger, so the commit is cut short after its temporary file exists.
    small.rlim_cur = original.size() + 100;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool committed = document.commit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The result, stored before the limit was restored, must report the failure.
    EXPECT_FALSE(committed);
    EXPECT_EQ(readFileBytes(file), original);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "temporary file left behind";
}

// ---------------------------------------------------------------------------------------------
// What an interrupted write leaves behind

// The temporary names of profile.ini are profile.ini.tmp and six letters or digits; a program
// killed between creating one and renaming it leaves it there.
TEST(ProfileTemporaries, NextWriteRemovesThoseOfAnInterruptedOne) {
    // Both writers, key by key and batch, must do the same cleanup.
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> write;
    } writers[] = {
        {"key by key",
         [](const fs::path& file) { return writeProfileString(file.string(), "A", "b", "1"); }},
        {"batch",
         [](const fs::path& file) {
             ProfileDocument document;
             document.load(file.string());
             return document.writeString("A", "b", "1") && document.commit();
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        RestoringTempDir dir;
        const fs::path file = dir.path() / "profile.ini";
        writeFileBytes(file, "[A]\r\nb=0\r\n");
        // These two have the form of a temporary name; their content is a write cut off part way.
        const char* stale[] = {"profile.ini.tmpAb12Cd", "profile.ini.tmp000000"};
        for (const char* name : stale) {
            writeFileBytes(dir.path() / name, "[A]\r\nb=");
        }
        // Each of these misses the form in one respect and must keep its content.
        const char* kept[] = {"profile.ini.tmpAb12C",    // five characters
                              "profile.ini.tmpAb12Cde",  // seven
                              "profile.ini.tmp-b12Cd",   // not a letter or digit
                              "profile.ini.bakAb12Cd",   // another infix
                              "other.ini.tmpAb12Cd",     // another file's
                              "xprofile.ini.tmpAb12Cd"}; // a longer name
        for (const char* name : kept) {
            writeFileBytes(dir.path() / name, "keep");
        }
        // Neither a folder nor a link of that form, nor the file behind the link, is touched.
        fs::create_directory(dir.path() / "profile.ini.tmpFOLDER");
        writeFileBytes(dir.path() / "linked", "keep");
        // The link's target is relative, so it points at linked in the same folder.
        fs::create_symlink("linked", dir.path() / "profile.ini.tmpLINKED");

        // The write must succeed alongside all of these and leave the profile with its new
        // content.
        EXPECT_TRUE(writer.write(file));
        for (const char* name : stale) {
            EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
        }
        for (const char* name : kept) {
            EXPECT_EQ(readFileBytes(dir.path() / name), "keep") << name;
        }
        EXPECT_TRUE(fs::is_directory(dir.path() / "profile.ini.tmpFOLDER"));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "profile.ini.tmpLINKED")));
        EXPECT_EQ(readFileBytes(dir.path() / "linked"), "keep");
        EXPECT_EQ(readFileBytes(file), "[A]\r\nb=1\r\n");
    }
}

// ---------------------------------------------------------------------------------------------
// Symbolic links

struct ProfileLinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // link, what it points to
    std::string path;                                       // the path written to
    std::string target;                                     // the file that must hold the key
};

void PrintTo(const ProfileLinkCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileLinks : public ::testing::TestWithParam<ProfileLinkCase> {};

// A link whose file does not exist yet is written through like any other link: the file is
// created where the link points, and the link stays a link.
TEST_P(ProfileLinks, DanglingLinksAreWrittenThrough) {
    const ProfileLinkCase& c = GetParam();
    // Each form gets its own fresh folder with a sub folder, so the two runs cannot see each
    // other's files.
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "key by key");
        RestoringTempDir dir;
        fs::create_directory(dir.path() / "sub");
        for (const auto& [link, pointsTo] : c.links) {
            fs::create_symlink(pointsTo, dir.path() / link);
        }
        const fs::path path = dir.path() / c.path;
        bool written = false;
        if (batch) {
            ProfileDocument document;
            // A link whose target is missing loads as Absent, like a missing file.
            EXPECT_EQ(document.load(path.string()), ProfileDocument::LoadStatus::Absent);
            written = document.writeString("A", "b", "1") && document.commit();
        } else {
            written = writeProfileString(path.string(), "A", "b", "1");
        }
        ASSERT_TRUE(written);
        for (const auto& [link, pointsTo] : c.links) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / link))) << link;
            // Every link keeps its exact target text, not one rewritten to another form.
            EXPECT_EQ(fs::read_symlink(dir.path() / link), fs::path(pointsTo)) << link;
        }
        EXPECT_EQ(readFileBytes(dir.path() / c.target), "[A]\r\nb=1\r\n");
        // Reading through the path written to must find the key.
        EXPECT_EQ(getProfileString(path.string(), "A", "b", "Error"), "1");
    }
}

// In RelativeFromTheLinksOwnFolder, sub/link.ini points to ../made.ini, resolved from sub, so the
// file appears as made.ini at the top; ChainOfLinks follows two links before reaching
// sub/third.ini.
const ProfileLinkCase kProfileLinkCases[] = {
    {"RelativeInTheSameFolder", {{"link.ini", "missing.ini"}}, "link.ini", "missing.ini"},
    {"RelativeFromTheLinksOwnFolder",
     {{"sub/link.ini", "../made.ini"}},
     "sub/link.ini",
     "made.ini"},
    {"IntoAnotherFolder", {{"link.ini", "sub/made.ini"}}, "link.ini", "sub/made.ini"},
    {"ChainOfLinks",
     {{"first.ini", "second.ini"}, {"second.ini", "sub/third.ini"}},
     "first.ini",
     "sub/third.ini"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLinks, ::testing::ValuesIn(kProfileLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileLinksRefused, LoopsAndMissingFoldersChangeNothing) {
    RestoringTempDir dir;
    // The two links point at each other, so following them never ends; the third points into a
    // folder that does not exist.
    fs::create_symlink("loop-b.ini", dir.path() / "loop-a.ini");
    fs::create_symlink("loop-a.ini", dir.path() / "loop-b.ini");
    fs::create_symlink("nowhere/x.ini", dir.path() / "folderless.ini");
    // One snapshot serves both names, since neither may change anything.
    const auto before = snapshot(dir.path());
    for (const char* name : {"loop-a.ini", "folderless.ini"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        EXPECT_FALSE(writeProfileString(path, "A", "b", "1"));
        ProfileDocument document;
        document.load(path);
        // The batch accepts the write in memory and fails only at the commit.
        EXPECT_TRUE(document.writeString("A", "b", "1"));
        EXPECT_FALSE(document.commit());
        EXPECT_EQ(snapshot(dir.path()), before);
        // Each path must still be a link afterwards.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
    }
}

} // namespace
