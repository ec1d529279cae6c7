// SPDX-License-Identifier: MIT
#include "kelvra/params/number_field.h"

#include "kelvra/params/message_boxes.h"
#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvra {
namespace {

// Status 0 means a number was read; status 1 means none was, and value is then 0. A failure shows
// one Exclamation box, in English, with WindowTitle and the given owner.
TEST(NumberFields, ReadTakesNineteenCharactersAndWarnsOnText) {
    test::RecordingSink sink;
    LanguageIndex = 1;
    // Only its address matters: the box must carry it as its owner.
    int owner = 0;
    struct Case {
        const char* text;
        int status;
        double value;
    } cases[] = {
        {"12.5 kV", 0, 12.5},
        {"", 1, 0},
        {"kV", 1, 0},
        {"1234567890123456789999", 0, 1234567890123456789.0}, // only 19 characters are read
        // Too large for a double is still a number; the range check makes it its maximum.
        {"1e999", 0, std::numeric_limits<double>::infinity()},
        {"-1e999 kV", 0, -std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sink.clear();
        double value = -1;
        EXPECT_EQ(ReadNumberField(&owner, c.text, value), c.status);
        EXPECT_EQ(value, c.value);
        if (c.status == 0) {
            EXPECT_TRUE(sink.messages.empty());
            continue;
        }
        EXPECT_EQ(sink.messages.size(), 1u);
        if (sink.messages.size() != 1u) {
            continue;
        }
        EXPECT_EQ(sink.messages[0].text, "The entered value should be a number");
        EXPECT_EQ(sink.messages[0].caption, WindowTitle);
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(sink.messages[0].owner, &owner);
    }
}

// 1000000 still prints but 1000000.5 gives dashes. Rounding follows printf, so 12.7 gives 13.
// -1e300 gets dashes because its fixed text is too long.
TEST(NumberFields, WriteShowsDashesAboveOneMillion) {
    EXPECT_EQ(WriteNumberField(1000000, 0), "1000000");
    EXPECT_EQ(WriteNumberField(1000000.5, 0), "-----");
    EXPECT_EQ(WriteNumberField(2.5, 2), "2.50");
    EXPECT_EQ(WriteNumberField(12.7, 0), "13");
    EXPECT_EQ(WriteNumberField(-1e300, 2), "-----"); // would not fit 19 characters
}

} // namespace
} // namespace kelvra
