// SPDX-License-Identifier: MIT
#include "kelvra/params/format_text.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Argument text such as "%s%n" is copied without being read as a format. A lone % stays as it is,
// and %% gives one %.
TEST(FormatText, FillsPlaceholdersWithoutInterpretingArguments) {
    EXPECT_EQ(FormatText("Value for %s is too small", {"\"setpoint\""}),
              "Value for \"setpoint\" is too small");
    EXPECT_EQ(FormatText("(%s=%s)", {"Key", "%s%n"}), "(Key=%s%n)");
    EXPECT_EQ(FormatText("VANTOR %c:> (%s)", {"B", "d I"}), "VANTOR B:> (d I)");
    EXPECT_EQ(FormatText("20%", {}), "20%");
    EXPECT_EQ(FormatText("100%% %s", {}), "100% ");
}

} // namespace
} // namespace kelvra
