// SPDX-License-Identifier: MIT
#include "kelvra/params/desktop_settings.h"

#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// The results use the levels 100, 150 and 200. Nearest breaks the tie at 125 downward (125 gives
// 100, 126 gives 150), and values outside the range clamp (0 gives 100, 999 gives 200). Steps
// count from the nearest level and stop at the ends.
TEST(ZoomLevels, NearestAndSteps) {
    struct Case {
        int percent;
        int nearest;
        int up;
        int down;
    } cases[] = {
        {100, 100, 150, 100}, {150, 150, 200, 100}, {200, 200, 200, 150},
        {0, 100, 150, 100},   {124, 100, 150, 100}, {125, 100, 150, 100},
        {126, 150, 200, 100}, {180, 200, 200, 150}, {999, 200, 200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(NearestZoomLevel(c.percent), c.nearest);
        EXPECT_EQ(StepZoomLevel(c.percent, 1), c.up);
        EXPECT_EQ(StepZoomLevel(c.percent, -1), c.down);
    }
    // A step of more than one level still stops at the last level.
    EXPECT_EQ(StepZoomLevel(100, 5), 200);
    EXPECT_EQ(StepZoomLevel(200, -5), 100);
}

// The results show voltage spans 0, 1, 2, 5, 10 and 15 and tap spans 0, 5, 10 and 20. A value goes
// to the closest of these, and a tie goes down: tap 15 gives 10, and 16 gives 20. Negative values
// give 0.
TEST(TrendSpans, ValuesFromTheSettingsGoToTheNearestListed) {
    struct Case {
        int read, voltage, tap;
    } cases[] = {
        {0, 0, 0},    {1, 1, 0},    {3, 2, 5},    {7, 5, 5},  {8, 10, 10},
        {15, 15, 10}, {16, 15, 20}, {99, 15, 20}, {-4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(NearestTrendVoltageSpan(c.read), c.voltage);
        EXPECT_EQ(NearestTrendTapSpan(c.read), c.tap);
    }
}

// The window of 704 x 489 px at 100 %: a 1280 x 800 projector holds 150 % of it, not 200 %.
TEST(ZoomLevels, FittingLevelIsTheLargestThatFits) {
    // Takes the largest of the three levels whose scaled size fits in both directions, and 100
    // when none fits. For example, 704 * 2 = 1408 and 489 * 2 = 978, so 1408 x 977 misses 200 and
    // gets 150. Width 1000 is under 704 * 1.5 = 1056, so it gets 100.
    struct Case {
        const char* name;
        int availableWidth;
        int availableHeight;
        int neededWidth;
        int neededHeight;
        int level;
    } cases[] = {
        {"projector", 1280, 800, 704, 489, 150},
        {"full HD", 1920, 1080, 704, 489, 200},
        {"exactly 200 %", 1408, 978, 704, 489, 200},
        {"one pixel short of 200 %", 1408, 977, 704, 489, 150},
        {"width decides", 1000, 2000, 704, 489, 100},
        {"nothing fits", 600, 400, 704, 489, 100},
        {"ten units, tall", 1920, 1080, 760, 1160, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            FittingZoomLevel(c.availableWidth, c.availableHeight, c.neededWidth, c.neededHeight),
            c.level);
    }
}

// Desktop() and Inits() return process-wide sets. SetUp clears the three desktop values and picks
// English. TearDown also resets the global settings and the language, so no test sees another's
// values.
class DesktopSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        LanguageIndex = 1;
    }
    void TearDown() override {
        resetDesktop();
        ResetGlobalSettings();
        LanguageIndex = 0;
    }
    // Restores zoom 100 and spans 0, which means automatic.
    static void resetDesktop() {
        for (std::uint32_t id : {kVarZoom, kVarTrendVoltageSpan, kVarTrendTapSpan}) {
            Desktop().SetDefault(id);
        }
    }
    test::RecordingSink sink;
    test::TempDir dir;
};

TEST_F(DesktopSettingsTest, ZoomSitsBesideTheLanguageAndRoundTrips) {
    EXPECT_EQ(Desktop().zoom(), 100);
    EXPECT_EQ(Desktop().section(), Inits().section());
    // Both sets write into the same [Internals] section, because their section() names are equal.
    const std::string ini = dir.file("KELVRA.INI");
    Inits().SetVar(kVarLanguage, 2);
    Desktop().SetVar(kVarZoom, 150);
    EXPECT_EQ(Inits().WriteAll(nullptr, ini), 0);
    EXPECT_EQ(Desktop().WriteAll(nullptr, ini), 0);
    // The Inits keys come first, then the Desktop keys, all in one section with CRLF line endings.
    EXPECT_EQ(test::readBytes(ini), "[Internals]\r\nLanguage=2\r\nHelpSystem=0\r\nZoom=150\r\n"
                                    "TrendVoltageSpan=0\r\nTrendTapSpan=0\r\nFitToScreen=0\r\n");

    // Both sets are reset before reading, so the values read back prove the round trip.
    Desktop().SetDefault(kVarZoom);
    ResetGlobalSettings();
    EXPECT_EQ(Inits().ReadAll(nullptr, ini), 0);
    EXPECT_EQ(Desktop().ReadAll(nullptr, ini), 0);
    EXPECT_EQ(Desktop().zoom(), 150);
    double language = 0;
    Inits().GetVar(kVarLanguage, language);
    EXPECT_EQ(language, 2);
    EXPECT_TRUE(sink.messages.empty());
}

// A settings file of an earlier version has no zoom: no message, and the set keeps what it
// holds (the default, 100 %, at start-up). A value between the levels counts as the nearest
// one; a value that is no number is reported like any other and gives the default.
TEST_F(DesktopSettingsTest, ReadsWhatTheFileHolds) {
    struct Case {
        const char* lines;
        int zoom;
        const char* message;
    } cases[] = {
        {"Language=0\r\n", 150, nullptr},
        {"Zoom=200\r\n", 200, nullptr},
        {"zoom = 100 \r\n", 100, nullptr},
        {"Zoom=180\r\n", 200, nullptr},
        {"Zoom=120\r\n", 100, nullptr},
        {"Zoom=400\r\n", 200, nullptr},
        {"Zoom=big\r\n", 100, "Error in INI-file (Zoom=big)\ndefault values are used"},
    };
    const std::string ini = dir.file("KELVRA.INI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Starting from 150 rather than the default shows whether a file without Zoom keeps the
        // value.
        Desktop().SetVar(kVarZoom, 150);
        test::writeBytes(ini, std::string("[Internals]\r\n") + c.lines);
        sink.clear();
        // Key case and spaces around the key and the value do not matter, as "zoom = 100 " shows.
        // A value that is no number returns 1.
        const int result = Desktop().ReadAll(nullptr, ini);
        EXPECT_EQ(Desktop().zoom(), c.zoom);
        if (c.message == nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(sink.messages.empty());
        } else {
            EXPECT_EQ(result, 1);
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].text, c.message);
        }
    }
}

// The trend's fixed scales are kept beside the zoom; a file without them leaves them automatic,
// and a value between the listed spans counts as the nearest one.
TEST_F(DesktopSettingsTest, TrendSpansRoundTrip) {
    EXPECT_EQ(Desktop().trendVoltageSpan(), 0);
    EXPECT_EQ(Desktop().trendTapSpan(), 0);
    const std::string ini = dir.file("KELVRA.INI");
    Desktop().SetVar(kVarTrendVoltageSpan, 5);
    Desktop().SetVar(kVarTrendTapSpan, 10);
    EXPECT_EQ(Desktop().WriteAll(nullptr, ini), 0);
    resetDesktop();
    EXPECT_EQ(Desktop().ReadAll(nullptr, ini), 0);
    EXPECT_EQ(Desktop().trendVoltageSpan(), 5);
    EXPECT_EQ(Desktop().trendTapSpan(), 10);

    // Each case starts from 5 and 10. A file with only Zoom keeps them, explicit zeros make them
    // automatic, 7 becomes 5 and 16 becomes 20, 99 becomes 15 and -3 becomes 0.
    struct Case {
        const char* lines;
        int voltage;
        int tap;
    } cases[] = {
        {"Zoom=100\r\n", 5, 10},
        {"TrendVoltageSpan=0\r\nTrendTapSpan=0\r\n", 0, 0},
        {"TrendVoltageSpan=7\r\nTrendTapSpan=16\r\n", 5, 20},
        {"TrendVoltageSpan=99\r\nTrendTapSpan=-3\r\n", 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Desktop().SetVar(kVarTrendVoltageSpan, 5);
        Desktop().SetVar(kVarTrendTapSpan, 10);
        test::writeBytes(ini, std::string("[Internals]\r\n") + c.lines);
        EXPECT_EQ(Desktop().ReadAll(nullptr, ini), 0);
        EXPECT_EQ(Desktop().trendVoltageSpan(), c.voltage);
        EXPECT_EQ(Desktop().trendTapSpan(), c.tap);
    }
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
} // namespace kelvra
