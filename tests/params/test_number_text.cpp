// SPDX-License-Identifier: MIT
#include "kelvra/params/number_text.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// Leading spaces are skipped and the first space ends the token, so "20 000" gives 20. A tab stays
// inside the token, so "12\t" fails. A point needs digits after it, a comma is never a decimal
// mark, and inf, nan and hex are refused. Overflow gives infinity with its sign, underflow gives a
// signed zero, and a 30-digit token fails while 29 digits are read. Failure sets value to 0.
TEST(ParseNumber, AcceptsTheFirstTokenWhenItIsAWholeNumber) {
    struct Case {
        const char* text;
        int status;
        double value;
    } cases[] = {
        {"20000", 0, 20000},
        {"20000 V", 0, 20000},
        {"20 000", 0, 20},
        {"2e4", 0, 20000},
        {"  -1.5e-1 junk", 0, -0.15},
        {"+.5", 0, 0.5},
        {"12 abc", 0, 12},
        {"1E+2", 0, 100},
        {"1e-400", 0, 0},
        {"1,5", 1, 0},
        {"", 1, 0},
        {"   ", 1, 0},
        {"12.", 1, 0},
        {".", 1, 0},
        {"-", 1, 0},
        {"1e", 1, 0},
        {"inf", 1, 0},
        {"nan", 1, 0},
        {"0x10", 1, 0},
        {"12\t", 1, 0},
        {"abc 12", 1, 0},
        {"1e400", 0, std::numeric_limits<double>::infinity()},
        {"-1e999", 0, -std::numeric_limits<double>::infinity()},
        {"1e999 V", 0, std::numeric_limits<double>::infinity()},
        {"+0.001e312", 0, std::numeric_limits<double>::infinity()},
        {"1.8e308", 0, std::numeric_limits<double>::infinity()},
        {"1.7976931348623157e308", 0, std::numeric_limits<double>::max()},
        {"-1e-999", 0, -0.0},
        {"1e999x", 1, 0},
        {"Infinity", 1, 0},
        {"-nan", 1, 0},
        {"123456789012345678901234567890", 1, 0},
        {"12345678901234567890123456789", 0, 12345678901234567890123456789.0},
        {"Error", 1, 0},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that every result writes the value, failures included.
        double value = 99;
        EXPECT_EQ(ParseNumber(c.text, value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Switches LC_NUMERIC to a German locale (decimal comma), building one into a temporary folder
// with localedef when the system has none installed. Returns false if neither works.
bool useGermanNumbers(const test::TempDir& dir) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        return true;
    }
    const std::string target = dir.file("de_DE.UTF-8");
    // localedef compiles the locale into the temporary folder, and its output is discarded.
    // LOCPATH then makes setlocale search there.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    setenv("LOCPATH", dir.path().c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(ParseNumber, IgnoresTheLocale) {
    // The locale name is copied into a string because a later setlocale call may overwrite the
    // returned text. It and LOCPATH are restored at the end.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    test::TempDir dir;
    if (!useGermanNumbers(dir)) {
        GTEST_SKIP() << "no German locale available on this machine";
    }
    // Confirms that the comma really is in effect, so the results below do show that the locale is
    // ignored.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    double value = 0;
    EXPECT_EQ(ParseNumber("2.5", value), 0);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(ParseNumber("2,5", value), 1);
    EXPECT_EQ(FormatFixed(2.5, 2), "2.50");
    EXPECT_EQ(FormatFixed(1234.5678, 6), "1234.567800");
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
}

// The rules of printf's "%.*f": exact binary ties round to even, a negative decimal count means
// six digits, and NaN prints "nan". 0.451 lies above 0.45 and so rounds up.
TEST(FormatFixed, FollowsTheFixedNotationRule) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {3.0, 0, "3"},
        {20000, 0, "20000"},
        {0.451, 1, "0.5"},
        {2.5, 2, "2.50"},
        {12.7, 0, "13"},
        {-0.25, 1, "-0.2"}, // exact tie rounds to even, as printf does
        {0.000001, 0, "0"},
        {0.000001, -1, "0.000001"},
        {1.0 / 3.0, 6, "0.333333"},
        {1e9, 0, "1000000000"},
        {std::nan(""), 2, "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value;
    }
}

// The formatter takes a shortcut for moderate values; it must agree with printf everywhere,
// ties and values just beside them included.
TEST(FormatFixed, AgreesWithPrintfOnManyValues) {
    // The fixed seed draws the same 200000 values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // Magnitudes reach from about 1e-12 to just under 1e16.
    std::uniform_int_distribution<int> exponent(-12, 16);
    std::vector<double> values = {0.0,       -0.0, 0.5,   1.5,    2.5,  -2.5,           0.125,
                                  0.0000005, 1e-7, -1e-9, 99.995, 1e15, 123456.7890125, 0.1 + 0.2,
                                  1e9 - 0.5};
    for (int i = 0; i < 200000; ++i) {
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    }
    // (2i + 1) / 128 has seven binary fraction bits, so many of these land exactly on a half. For
    // example, 1/128 = 0.0078125 at six decimals is a tie and gives 0.007812.
    for (int i = 0; i < 2000; ++i) { // exact ties at several decimals
        values.push_back((2 * i + 1) / 128.0);
    }
    // Every disagreement is counted; the first few are named, so that a fault in the shortcut
    // shows its pattern without burying the output under hundreds of thousands of lines.
    const std::size_t named = 20;
    std::size_t disagreements = 0;
    std::ostringstream first;
    // Values stay below 1e16, so at most 17 integer digits plus 6 decimals fit easily in 512
    // bytes.
    char expected[512];
    for (double v : values) {
        for (int decimals : {0, 1, 2, 6}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            const std::string formatted = FormatFixed(v, decimals);
            if (formatted != expected) {
                // The post-increment compares the old count, so exactly the first 20 disagreements
                // are named.
                if (disagreements++ < named) {
                    first << "\n  " << std::setprecision(17) << v << " with " << decimals << ": "
                          << formatted << " instead of " << expected;
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0u) << "values formatted unlike printf, the first of them:"
                                 << first.str();
}

// Counts characters, not bytes: "Größe" is 7 bytes in UTF-8 but 5 characters. A prefix longer than
// the text returns the whole text.
TEST(Utf8Text, LengthAndPrefixCountCharacters) {
    EXPECT_EQ(Utf8Length("Größe"), 5u);
    EXPECT_EQ(Utf8Prefix("Größe", 3), "Grö");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

// NaN gives 0, and values outside the int32 range stop at its limits, where a plain cast would be
// undefined.
TEST(TruncateToInt32, StaysDefinedEverywhere) {
    EXPECT_EQ(TruncateToInt32(1.7), 1);
    EXPECT_EQ(TruncateToInt32(-1.7), -1);
    EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
    EXPECT_EQ(TruncateToInt32(1e300), 2147483647);
    EXPECT_EQ(TruncateToInt32(-1e300), -2147483647 - 1);
}

} // namespace
} // namespace kelvra
