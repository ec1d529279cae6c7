// SPDX-License-Identifier: MIT
#include "kelvra/shell/command_line.h"

#include "kelvra/params/version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// One command line to try, with the expected exit status and the start of the expected output.
struct InfoCase {
    const char* name;
    std::vector<const char*> args; // after the program's name
    // A status below zero means the function returns no value and writes nothing, so the program
    // goes on to start.
    int status;                    // -1: the program starts
    const char* startsWith;        // of the output
};

class InfoOptionTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoOptionTest, AnswersOrLetsTheProgramStart) {
    const InfoCase& c = GetParam();
    // The program name is put first because `AnswerInfoOption` sees a full argv.
    std::vector<const char*> argv{"kelvra"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ostringstream out;
    const std::optional<int> status =
        AnswerInfoOption(static_cast<int>(argv.size()), argv.data(), out);
    if (c.status < 0) {
        EXPECT_FALSE(status.has_value());
        EXPECT_EQ(out.str(), "");
        return;
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.status);
    // `rfind(prefix, 0)` can only match at position 0, so this checks that the output starts with
    // the prefix.
    EXPECT_EQ(out.str().rfind(c.startsWith, 0), 0u) << out.str();
}

// The static string keeps the `c_str()` pointer valid for the whole run of the parameterized cases
// that store it.
const char* versionLine() {
    static const std::string line = std::string("kelvra ") + kVersion + "\n";
    return line.c_str();
}

// The first info option wins, and options after Qt's "-platform offscreen" are still read. The
// words after "--screenshot" and "--record" are file names, and nothing after "--" is an option.
// Unknown options let the program start.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoOptionTest,
    ::testing::Values(
        InfoCase{"NoOptions", {}, -1, ""},
        InfoCase{"Help", {"--help"}, 0, "Usage: kelvra [OPTION]...\n"},
        InfoCase{"ShortHelp", {"-h"}, 0, "Usage: kelvra [OPTION]...\n"},
        InfoCase{"Version", {"--version"}, 0, versionLine()},
        InfoCase{"FirstOneWins", {"--version", "--help"}, 0, versionLine()},
        InfoCase{"AfterQtsOptions", {"-platform", "offscreen", "--help"}, 0, "Usage:"},
        InfoCase{"ScreenshotFileNamedLikeAnOption", {"--screenshot", "--help"}, -1, ""},
        InfoCase{"RecordingFileNamedLikeAnOption", {"--record", "--version"}, -1, ""},
        InfoCase{"AfterTheEndOfOptions", {"--", "--version"}, -1, ""},
        InfoCase{"OtherOptions", {"--report-first-frame"}, -1, ""}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

// The help text must mention every option of the program, the INI file and "kelvra-sim".
TEST(InfoOptionTest, HelpNamesEveryOptionOfTheProgram) {
    const char* argv[] = {"kelvra", "--help"};
    std::ostringstream out;
    ASSERT_EQ(AnswerInfoOption(2, argv, out), 0);
    for (const char* option : {"--help", "--version", "--screenshot FILE", "--record FILE",
                               "--report-first-frame", "-platform", "KELVRA.INI", "kelvra-sim"}) {
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    }
}

// When writing the answer fails, the status is 1.
TEST(InfoOptionTest, UnwritableOutputIsAFailure) {
    const char* argv[] = {"kelvra", "--version"};
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(AnswerInfoOption(2, argv, out), 1);
}

} // namespace
} // namespace kelvra
