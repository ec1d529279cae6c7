// SPDX-License-Identifier: MIT
#include "setup/scripts.h"

#include "setup/kelvra_copy_size.h"
#include "setup/string_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace setup {
namespace {

std::vector<std::string> script(int product, int language) {
    std::vector<std::string> lines;
    for (std::size_t n = 0; const char* line = GetScriptLine(product, language, n); ++n) {
        lines.emplace_back(line);
    }
    return lines;
}

// Lowers command names so that the lookup in the argument table ignores case. Each char goes
// through unsigned char because std::tolower is undefined for negative values other than EOF, and
// bytes such as umlauts are negative where char is signed.
std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// One row per product and language, holding the exact text expected on the first, second,
// last-but-one and last lines and on the one CreateGroup line.
struct ScriptCase {
    const char* name;
    int product;
    int language;
    // The total line count, with the closing "exit" included.
    std::size_t lines;
    // The text after "SetCompleteCopySize|" on the first line. For Kelvra it comes from
    // SETUP_KELVRA_COPY_SIZE rather than from a literal.
    const char* completeSize;
    const char* destination; // the line setting the destination
    const char* group;       // the CreateGroup line, or empty when the product makes none
    const char* finished;    // the closing message
};

// Lets GoogleTest print a failing parameter by its case name instead of as a byte dump of the
// struct.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class BuiltInScripts : public ::testing::TestWithParam<ScriptCase> {};

// Checks the frame every script shares, then that each line splits into a known command with at
// least its required arguments. For example, "CreateGroup|Kelvra|kelvra|Vantor Simulation" gives
// the command and three arguments, which meets the minimum of 3.
TEST_P(BuiltInScripts, HaveTheirLinesAndParse) {
    const ScriptCase& c = GetParam();
    const auto lines = script(c.product, c.language);
    // ASSERT rather than EXPECT stops the test here, before front(), lines[1] and lines[size - 2]
    // could read past a short or empty vector.
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.front(), std::string("SetCompleteCopySize|") + c.completeSize);
    EXPECT_EQ(lines[1], c.destination);
    EXPECT_EQ(lines.back(), "exit");
    EXPECT_EQ(lines[lines.size() - 2], std::string("ShowInfoMessage|") + c.finished);

    std::vector<std::string> groups;
    // Every line names a command the interpreter knows, with the arguments it needs.
    const std::map<std::string, std::size_t> arguments = {
        {"setcompletecopysize", 1}, {"setdestpath", 1},     {"setprogramdestpath", 1},
        {"setharvexdestpath", 0},   {"askdestpath", 0},     {"showcopyprogress", 0},
        {"hidecopyprogress", 0},    {"copyfile", 2},        {"copydir", 2},
        {"creategroup", 3},         {"showinfomessage", 1}, {"exit", 0},
    };
    for (const std::string& line : lines) {
        // Each line is split in a fresh 256-byte buffer. A line that start() rejects is reported
        // and skipped, so the remaining lines are still checked.
        char buffer[256];
        StringTokenizer tokenizer;
        tokenizer.setBuffer(buffer, sizeof buffer);
        if (!tokenizer.start(line.c_str(), "|")) {
            ADD_FAILURE() << "cannot be split: " << line;
            continue;
        }
        // The first token is the command; the loop below counts the remaining tokens until next()
        // returns null.
        const std::string command = lower(tokenizer.next());
        std::size_t count = 0;
        while (tokenizer.next() != nullptr) {
            ++count;
        }
        EXPECT_TRUE(arguments.contains(command)) << line;
        // at() is called only after contains(), so an unknown command is reported once by the
        // EXPECT above instead of throwing std::out_of_range.
        if (arguments.contains(command)) {
            // GE rather than EQ: extra arguments are accepted, and only too few fail.
            EXPECT_GE(count, arguments.at(command)) << line;
        }
        if (command == "creategroup") {
            groups.push_back(line);
        }
    }
    // An empty group string means the product must make no group. Otherwise exactly one
    // CreateGroup line must appear, and it must equal the expected one.
    if (c.group[0] == '\0') {
        EXPECT_TRUE(groups.empty());
    } else {
        EXPECT_EQ(groups, std::vector<std::string>{c.group});
    }
}

// Products 1 to 5 are covered in language 0 (German) and 1 (English). Language 2 appears only for
// Kelvra, where it gives the English texts. Cydra and Dolvin set their destination with
// SetHarvexDestPath and make no group.
const ScriptCase kScriptCases[] = {
    {"KelvraGerman", 3, 0, 13, SETUP_KELVRA_COPY_SIZE, "SetProgramDestPath|\\Kelvra",
     "CreateGroup|Kelvra|kelvra|Vantor Simulationsprogramm",
     "Setup beendet, Programm kann verwendet werden"},
    {"KelvraEnglish", 3, 1, 13, SETUP_KELVRA_COPY_SIZE, "SetProgramDestPath|\\Kelvra",
     "CreateGroup|Kelvra|kelvra|Vantor Simulation", "Setup finished, program is ready to use"},
    {"KelvraSpanishUsesEnglish", 3, 2, 13, SETUP_KELVRA_COPY_SIZE, "SetProgramDestPath|\\Kelvra",
     "CreateGroup|Kelvra|kelvra|Vantor Simulation", "Setup finished, program is ready to use"},
    {"ArdmoGerman", 1, 0, 10, "430000", "SetProgramDestPath|\\Ardmo",
     "CreateGroup|Ardmo|ardmo.exe|Ardmo Parametrierprogramm",
     "Setup beendet, Programm kann verwendet werden"},
    {"ArdmoEnglish", 1, 1, 10, "430000", "SetProgramDestPath|\\Ardmo",
     "CreateGroup|Ardmo|ardmo.exe|Ardmo Setup Program", "Setup finished, program is ready to use"},
    {"BelcorGerman", 2, 0, 17, "1559374", "SetProgramDestPath|\\Belcor",
     "CreateGroup|Belcor|Belcor.exe|Belcor Schreibersoftware",
     "Setup beendet, Programm kann verwendet werden"},
    {"BelcorEnglish", 2, 1, 17, "1559374", "SetProgramDestPath|\\Belcor",
     "CreateGroup|Belcor|Belcor.exe|Belcor Writer Software",
     "Setup finished, program is ready to use"},
    {"CydraGerman", 4, 0, 11, "1280000", "SetHarvexDestPath", "",
     "Setup beendet, Programm kann verwendet werden"},
    {"CydraEnglish", 4, 1, 11, "1280000", "SetHarvexDestPath", "",
     "Setup finished, program is ready to use"},
    {"DolvinGerman", 5, 0, 13, "1150000", "SetHarvexDestPath", "",
     "Setup beendet, Programm kann verwendet werden"},
    {"DolvinEnglish", 5, 1, 13, "1150000", "SetHarvexDestPath", "",
     "Setup finished, program is ready to use"},
};

// The generator turns each row's name into the test name, so names must stay unique and be made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Products, BuiltInScripts, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lessons go beside the program, where Kelvra looks for its examples.
TEST(BuiltInScripts, KelvraCopiesTheLinuxFilesAndTheLessonsOnly) {
    // All three languages share the same copy block: AskDestPath and ShowCopyProgress at 2 and 3,
    // five copy commands at 4 to 8, and HideCopyProgress at 9.
    for (int language : {0, 1, 2}) {
        const auto lines = script(3, language);
        const std::vector<std::string> copies(lines.begin() + 4, lines.begin() + 9);
        EXPECT_EQ(copies, (std::vector<std::string>{"CopyDir|HTMLHelp\\de\\*.*|HTMLHelp\\de",
                                                    "CopyDir|HTMLHelp\\uk\\*.*|HTMLHelp\\uk",
                                                    "CopyDir|examples\\*.*|examples",
                                                    "CopyFile|KELVRA.INI|KELVRA.INI",
                                                    "CopyFile|kelvra|kelvra"}));
        EXPECT_EQ(lines[2], "AskDestPath");
        EXPECT_EQ(lines[3], "ShowCopyProgress");
        EXPECT_EQ(lines[9], "HideCopyProgress");
    }
}

#ifdef KELVRA_MEDIUM_PROGRAM
// The figure must be what the medium's program and KELVRA.INI weigh now, not when the figure was
// last thought about: otherwise the bar stops short of 100 % or sits at 100 % too early.
TEST(BuiltInScripts, KelvraAnnouncesTheBytesOfTheFilesItShips) {
    // Adds the sizes of the two shipped files and compares the decimal string with the first
    // script line. Only German and English are checked here.
    const auto total = std::filesystem::file_size(KELVRA_MEDIUM_PROGRAM) +
                       std::filesystem::file_size(KELVRA_MEDIUM_INI);
    for (int language : {0, 1}) {
        EXPECT_EQ(script(3, language).front(), "SetCompleteCopySize|" + std::to_string(total));
    }
}
#endif

// The names of an ELF file's sections; empty when the file is no 64-bit ELF file.
std::vector<std::string> sectionNames(const std::string& path) {
    // Returns empty if the header cannot be read, the magic differs, the class is not 64-bit, or
    // the section-name index is not below the section count.
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shstrndx >= header.e_shnum) {
        return {};
    }
    // Reads all section headers from e_shoff in one block. The header at e_shstrndx then locates
    // the string table that holds every section's name.
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    in.read(reinterpret_cast<char*>(sections.data()),
            static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr)));
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::string table(names.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(names.sh_offset));
    in.read(table.data(), static_cast<std::streamsize>(table.size()));
    // A single check after both reads is enough, because a failed seek or a short read leaves the
    // stream failed for every later step.
    if (!in) {
        return {};
    }
    std::vector<std::string> out;
    for (const Elf64_Shdr& section : sections) {
        // sh_name is an offset into the table, and each name is read as a NUL-terminated string
        // from there. Offsets past the table's end are skipped.
        if (section.sh_name < table.size()) {
            out.emplace_back(table.c_str() + section.sh_name);
        }
    }
    return out;
}

// Debugging information made the medium's program twenty-five times its size; users never need
// it, and the copy took that much longer.
TEST(TheMedium, CarriesProgramsWithoutDebuggingInformation) {
    // Collects whichever medium programs the build defines. With neither macro defined, the test
    // is skipped rather than passing with nothing checked.
    std::vector<std::string> programs;
#ifdef KELVRA_MEDIUM_PROGRAM
    programs.emplace_back(KELVRA_MEDIUM_PROGRAM);
#endif
#ifdef SETUP_MEDIUM_PROGRAM
    programs.emplace_back(SETUP_MEDIUM_PROGRAM);
#endif
    if (programs.empty()) {
        GTEST_SKIP() << "this build lays out no medium";
    }
    for (const std::string& program : programs) {
        const auto sections = sectionNames(program);
        EXPECT_FALSE(sections.empty()) << program << " is no ELF program";
        // Requiring .text makes a file whose names did not come out fail, instead of passing
        // because no forbidden name was found.
        EXPECT_NE(std::find(sections.begin(), sections.end(), ".text"), sections.end()) << program;
        for (const std::string& name : sections) {
            // Any .debug* section or a .symtab fails the program; a stripped program carries
            // neither.
            EXPECT_FALSE(name.starts_with(".debug") || name == ".symtab")
                << program << ": " << name;
        }
    }
}

TEST(BuiltInScripts, BelcorAsksForDatabaseAccessWithARealLineBreak) {
    // The expected text holds a real newline character, not a backslash followed by n. Index 2 is
    // the line right after SetProgramDestPath.
    EXPECT_EQ(script(2, 0)[2], "ShowInfoMessage|Damit Belcor verwendet werden kann, muß "
                               "der\nDatenbankzugriff über ODBC Treiber eingerichtet sein!");
    EXPECT_EQ(script(2, 1)[2],
              "ShowInfoMessage|To use Belcor database access\nvia ODBC driver must be configured");
}

TEST(BuiltInScripts, DolvinCopiesItsBitmapIntoBothLanguageFolders) {
    const auto lines = script(5, 1);
    EXPECT_EQ(lines[6], "CopyFile|Dolvin.bmp|Deutsch\\Dolvin.bmp");
    EXPECT_EQ(lines[7], "CopyFile|Dolvin.bmp|English\\Dolvin.bmp");
}

TEST(BuiltInScripts, OtherProductsAndLanguagesHaveNone) {
    // Products 0, 6 and -1 lie outside 1 to 5. Languages 3 and -1 lie outside 0 to 2 even for
    // Kelvra. Each pair must give null on its very first line.
    for (const auto& [product, language] :
         std::vector<std::pair<int, int>>{{0, 0}, {6, 0}, {-1, 1}, {3, 3}, {3, -1}}) {
        EXPECT_EQ(GetScriptLine(product, language, 0), nullptr) << product << "/" << language;
    }
}

} // namespace
} // namespace setup
