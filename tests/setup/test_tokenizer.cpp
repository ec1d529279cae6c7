// SPDX-License-Identifier: MIT
#include "setup/string_tokenizer.h"

#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

// Collects every token of `text` into strings, using a local 256-byte buffer. A rejected `start`
// returns an empty vector, so a refused call and a text of delimiters alone (`"|||"`) give the
// same result.
std::vector<std::string> tokens(const char* text, const char* delimiters) {
    char buffer[256];
    StringTokenizer tokenizer;
    // The buffer must be set before `start`. The "no buffer" case below shows that `start` fails
    // without one.
    tokenizer.setBuffer(buffer, sizeof buffer);
    std::vector<std::string> out;
    if (!tokenizer.start(text, delimiters)) {
        return out;
    }
    // `next` returns `nullptr` once the text is used up, and the loop stops at the first null.
    for (const char* t = tokenizer.next(); t != nullptr; t = tokenizer.next()) {
        // Each token is copied into a `std::string` right away, because `buffer` is local and ends
        // when the helper returns.
        out.emplace_back(t);
    }
    return out;
}

// A run of delimiters counts as one separator. Leading and trailing delimiters give no empty
// tokens. Backslashes and newlines are ordinary characters, and any character of `delimiters`
// separates.
TEST(StringTokenizer, SplitsScriptLines) {
    struct Case {
        const char* name;
        const char* text;
        const char* delimiters;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"command only", "exit", "|", {"exit"}},
        {"arguments", "CopyFile|a.exe|b.exe", "|", {"CopyFile", "a.exe", "b.exe"}},
        {"run of bars is one separator", "CopyFile||a|||b", "|", {"CopyFile", "a", "b"}},
        {"leading and trailing bars skipped", "||rem|x|", "|", {"rem", "x"}},
        {"only bars", "|||", "|", {}},
        {"backslashes are ordinary", "SetDestPath|C:\\x\\y", "|", {"SetDestPath", "C:\\x\\y"}},
        {"newline kept inside a field", "ShowInfoMessage|a\nb", "|", {"ShowInfoMessage", "a\nb"}},
        {"several delimiters", "a b|c", " |", {"a", "b", "c"}},
    };
    // The case name is streamed into the failure message so a failing row can be identified.
    for (const Case& c : cases) {
        EXPECT_EQ(tokens(c.text, c.delimiters), c.expected) << c.name;
    }
}

// The expectations fit the text being cut to its first seven characters, `"abc|def"`, plus a
// terminator in the 8 bytes: "abc" and "def" come out, then nothing. The rest, "ghijk", is never
// returned.
TEST(StringTokenizer, LongTextIsCutToTheBuffer) {
    char buffer[8];
    StringTokenizer tokenizer;
    tokenizer.setBuffer(buffer, sizeof buffer);
    ASSERT_TRUE(tokenizer.start("abc|defghijk", "|"));
    EXPECT_STREQ(tokenizer.next(), "abc");
    EXPECT_STREQ(tokenizer.next(), "def");
    EXPECT_EQ(tokenizer.next(), nullptr);
}

// Every bad call must make `start` return false and post exactly one warning with this caption and
// an exclamation icon. A tokenizer that was already started goes on with its old text.
TEST(StringTokenizer, RejectsBadArgumentsWithWarningAndKeepsState) {
    kelvra::test::RecordingSink sink;
    char buffer[64];
    const std::string longDelimiters(200, ',');
    struct Case {
        const char* name;
        bool withBuffer;
        const char* text;
        const char* delimiters;
        const char* message;
    };
    const Case cases[] = {
        {"no buffer", false, "a|b", "|", "'buffer' == NULL"},
        {"no text", true, nullptr, "|", "'str' == NULL"},
        {"empty text", true, "", "|", "'str' empty"},
        {"delimiters too long", true, "a|b", longDelimiters.c_str(), "'delim' too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink is cleared per case so `texts()` holds only this case's warning.
        sink.clear();
        StringTokenizer tokenizer;
        // Consuming "x" first leaves the tokenizer mid-text, so the later "y" proves the failed
        // `start` changed nothing.
        if (c.withBuffer) {
            tokenizer.setBuffer(buffer, sizeof buffer);
            EXPECT_TRUE(tokenizer.start("x|y", "|"));
            EXPECT_STREQ(tokenizer.next(), "x");
        }
        EXPECT_FALSE(tokenizer.start(c.text, c.delimiters));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        // The guard keeps index 0 from being read when the count check above has already failed.
        if (sink.messages.size() == 1U) {
            EXPECT_EQ(sink.messages[0].caption, "StringTokenizer::StringTokenizer:");
            EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Exclamation);
        }
        if (c.withBuffer) {
            EXPECT_STREQ(tokenizer.next(), "y") << "the old text goes on";
        }
    }
    // 199 delimiters are still accepted.
    StringTokenizer tokenizer;
    tokenizer.setBuffer(buffer, sizeof buffer);
    // Together with the 200-comma case, this fixes the limit at 199 delimiter characters.
    EXPECT_TRUE(tokenizer.start("a,b", std::string(199, ',').c_str()));
}

// `readWholeNumber` reads the first blank-separated word. It returns 1 with the number, or -2 with
// `value` set to 0 for a non-number or a value beyond 32 bits. It returns -1 and leaves `value`
// alone for empty text or text of 50 characters or more: "7" plus 48 blanks (49 characters) reads
// 7, and one more blank gives -1.
TEST(WholeNumberReader, ReadsTheFirstWord) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::int32_t value;
    };
    const Case cases[] = {
        {"plain number", "950000", 1, 950000},
        {"negative", "-42", 1, -42},
        {"number then words", "1559374 bytes in total", 1, 1559374},
        {"leading spaces", "   12", 1, 12},
        {"letters after digits", "12x", -2, 0},
        {"word only", "abc", -2, 0},
        {"only spaces", "   ", -2, 0},
        {"beyond 32 bits", "3000000000", -2, 0},
        {"largest 32-bit", "2147483647", 1, 2147483647},
        {"49 characters", "7" + std::string(48, ' '), 1, 7},
        {"empty", "", -1, 99},
        {"50 characters", "7" + std::string(49, ' '), -1, 99},
    };
    for (const Case& c : cases) {
        // Presetting 99 shows whether the call wrote `value`: the -1 rows expect it untouched.
        std::int32_t value = 99;
        EXPECT_EQ(readWholeNumber(c.text.c_str(), value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

} // namespace
} // namespace setup
