// SPDX-License-Identifier: MIT
// Load profiles: the file format with its refusals, the values at and between rows, the player
// on a running simulation (typed values holding until the next row, a log that names rows, not
// steps), and kelvra-sim playing the shipped days.
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/load_profile.h"
#include "kelvra/scenario/session.h"

#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kelvra {
namespace {

using scenario::LoadProfile;
using scenario::ParseLoadProfile;
using scenario::ProfileError;
using scenario::ProfileStep;
using scenario::ProfileValuesAt;

// --- The file format -----------------------------------------------------------------------

struct GoodCase {
    // Each case pairs a text for ParseLoadProfile with what the parsed profile must hold. The name
    // becomes the test's suffix through the lambda in INSTANTIATE_TEST_SUITE_P, so it must be
    // unique and valid as an identifier.
    const char* name;
    const char* text;
    std::size_t rows;
    // The LineAndNominal case is the only one whose header has R, X and U columns, and the only
    // one that expects both flags true.
    bool hasLine;
    bool hasNominal;
    // The last row as read.
    std::int64_t lastMs;
    // r, x and nominal are expected to be 0 wherever the text has no R, X or U column.
    double iw, ib, r, x, nominal;
    // firstStep is checked on rows.front() and lastStep on rows.back(). In
    // StepColumnOverridesOption the first row's own "hold" beats step=linear, while the second
    // row's empty step field falls back to the option.
    ProfileStep firstStep;
    ProfileStep lastStep;
};

// Times become milliseconds: "12.5" gives 12500, "23:59:59" gives 86399000, and "24:00" gives
// 86400000, so hours past 23 are allowed. "0.0005" s is half a millisecond and is expected to come
// out as 1 ms.
const GoodCase kGoodCases[] = {
    {"SecondsHoldByDefault", "time,Iw,Ib\n0,100,-20\n12.5,200,-40\n", 2, false, false, 12500, 200,
     -40, 0, 0, 0, ProfileStep::Hold, ProfileStep::Hold},
    {"ClockTimesWithAndWithoutSeconds", "time,Iw,Ib\n00:00,1,0\n06:30,2,0\n23:59:59,3,0\n", 3,
     false, false, 86399000, 3, 0, 0, 0, 0, ProfileStep::Hold, ProfileStep::Hold},
    {"HoursBeyondADay", "time,Iw,Ib\n0,1,0\n24:00,2,0\n", 2, false, false, 86400000, 2, 0, 0, 0, 0,
     ProfileStep::Hold, ProfileStep::Hold},
    {"LinearByOption", "# a comment\nstep=linear\n\ntime,Iw,Ib\n0,1,0\n60,2,0\n", 2, false, false,
     60000, 2, 0, 0, 0, 0, ProfileStep::Linear, ProfileStep::Linear},
    {"StepColumnOverridesOption", "step=linear\ntime,Iw,Ib,step\n0,1,0,hold\n1,2,0,\n", 2, false,
     false, 1000, 2, 0, 0, 0, 0, ProfileStep::Hold, ProfileStep::Linear},
    {"LineAndNominalInAnyOrderAnyCase",
     "U, x ,r,IB,iw,TIME\r\n20000,2,1,-5,50,0\r\n10000,4,0.5,-6,60,00:01\r\n", 2, true, true, 60000,
     60, -6, 0.5, 4, 10000, ProfileStep::Hold, ProfileStep::Hold},
    {"ByteOrderMarkAndBlanks", "\xEF\xBB\xBF time , Iw , Ib \n 5 , 7 , -1 \n", 1, false, false,
     5000, 7, -1, 0, 0, 0, ProfileStep::Hold, ProfileStep::Hold},
    {"ExponentAndHalfMillisecond", "time,Iw,Ib\n0.0005,0.5,1e2\n", 1, false, false, 1, 0.5, 100, 0,
     0, 0, ProfileStep::Hold, ProfileStep::Hold},
};

// An empty fixture that only carries the GoodCase parameter.
class ProfileGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ProfileGood, ReadsRows) {
    const GoodCase& c = GetParam();
    LoadProfile profile;
    ProfileError error;
    // ASSERT, with the error streamed, so a refused case stops here and reports the line and
    // reason it was refused for.
    ASSERT_TRUE(ParseLoadProfile(c.text, profile, error))
        << "line " << error.line << " reason " << error.reason << " " << error.first;
    // ASSERT rather than EXPECT: rows.back() below would be undefined on an empty vector, so a
    // count mismatch must stop the test first.
    ASSERT_EQ(profile.rows.size(), c.rows);
    EXPECT_EQ(profile.hasLine, c.hasLine);
    EXPECT_EQ(profile.hasNominal, c.hasNominal);
    const scenario::ProfileRow& last = profile.rows.back();
    EXPECT_EQ(last.timeMs, c.lastMs);
    EXPECT_DOUBLE_EQ(last.iw, c.iw);
    EXPECT_DOUBLE_EQ(last.ib, c.ib);
    EXPECT_DOUBLE_EQ(last.r, c.r);
    EXPECT_DOUBLE_EQ(last.x, c.x);
    EXPECT_DOUBLE_EQ(last.nominal, c.nominal);
    EXPECT_EQ(profile.rows.front().step, c.firstStep);
    EXPECT_EQ(last.step, c.lastStep);
}

// The lambda names each instantiation after its case, e.g.
// Profiles/ProfileGood.ReadsRows/HoursBeyondADay.
INSTANTIATE_TEST_SUITE_P(Profiles, ProfileGood, testing::ValuesIn(kGoodCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* text;
    int line; // 0: the file as a whole
    std::uint32_t reason;
    // Holds the offending text: the column name (UnknownColumn, NegativeActiveCurrent), the field
    // count as text (TooFewFields gives "2") or the literal field value (TimeRepeated gives
    // "00:00").
    const char* first;
};

const BadCase kBadCases[] = {
    {"Empty", "", 0, 8004, ""},
    {"OnlyComments", "# nothing\n\n", 0, 8004, ""},
    {"HeaderWithoutRows", "time,Iw,Ib\n# none\n", 0, 8015, ""},
    {"HeaderLacksIb", "time,Iw\n0,1\n", 1, 8004, ""},
    {"UnknownColumn", "time,Iw,Ib,P\n0,1,2,3\n", 1, 8005, "P"},
    {"ColumnTwice", "time,Iw,Ib,iw\n", 1, 8006, "iw"},
    {"HalfALine", "time,Iw,Ib,R\n0,1,2,3\n", 1, 8007, ""},
    {"UnknownOption", "mode=linear\ntime,Iw,Ib\n", 1, 8017, "mode"},
    {"BadOptionValue", "step=smooth\ntime,Iw,Ib\n", 1, 8014, "smooth"},
    {"TooFewFields", "time,Iw,Ib\n0,1,2\n5,1\n", 3, 8008, "2"},
    {"TooManyFields", "time,Iw,Ib\n\n0,1,2,3\n", 3, 8008, "4"},
    {"TimeNotANumber", "time,Iw,Ib\nnoon,1,2\n", 2, 8009, "noon"},
    {"NegativeTime", "time,Iw,Ib\n-1,1,2\n", 2, 8009, "-1"},
    {"MinutesOf60", "time,Iw,Ib\n01:60,1,2\n", 2, 8009, "01:60"},
    {"SecondsOf60", "time,Iw,Ib\n01:00:60,1,2\n", 2, 8009, "01:00:60"},
    {"FourTimeParts", "time,Iw,Ib\n1:2:3:4,1,2\n", 2, 8009, "1:2:3:4"},
    {"SignedClockTime", "time,Iw,Ib\n-1:00,1,2\n", 2, 8009, "-1:00"},
    {"EmptyTime", "time,Iw,Ib\n,1,2\n", 2, 8009, ""},
    {"TimeRepeated", "time,Iw,Ib\n0,1,2\n00:00,1,2\n", 3, 8010, "00:00"},
    {"TimeGoesBack", "time,Iw,Ib\n10,1,2\n5,1,2\n", 3, 8010, "5"},
    {"CurrentNotANumber", "time,Iw,Ib\n0,1,abc\n", 2, 8011, "abc"},
    {"CurrentEmpty", "time,Iw,Ib\n0,,2\n", 2, 8011, ""},
    {"CurrentInfinite", "time,Iw,Ib\n0,1e999,2\n", 2, 8011, "1e999"},
    {"NegativeActiveCurrent", "time,Iw,Ib\n0,-1,2\n", 2, 8012, "Iw"},
    {"NegativeReactance", "time,Iw,Ib,R,X\n0,1,2,1,-1\n", 2, 8012, "X"},
    {"NominalZero", "time,Iw,Ib,U\n0,1,2,0\n", 2, 8013, ""},
    {"BadStepInRow", "time,Iw,Ib,step\n0,1,2,hold\n9,1,2,smooth\n", 3, 8014, "smooth"},
};

// An empty fixture carrying the BadCase parameter.
class ProfileBad : public testing::TestWithParam<BadCase> {};

TEST_P(ProfileBad, RefusesWithLineAndReason) {
    const BadCase& c = GetParam();
    LoadProfile profile;
    // Seeds one default row so the check at the end can prove that a refused parse keeps the
    // profile as it was.
    profile.rows.push_back({}); // a refused text leaves what was there
    ProfileError error;
    EXPECT_FALSE(ParseLoadProfile(c.text, profile, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.reason, c.reason);
    EXPECT_EQ(error.first, c.first);
    // Exactly the seeded row remains: no row read before the refusal is kept.
    EXPECT_EQ(profile.rows.size(), 1U);
}

// Instantiated under the same Profiles prefix as the good cases, and named the same way.
INSTANTIATE_TEST_SUITE_P(Profiles, ProfileBad, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The message names the file, the line and the reason, in the language of the moment.
TEST(ProfileMessage, NamesFileLineAndReasonInTheLanguage) {
    // LanguageIndex is global state shared by every test; it is saved here and restored at the end
    // so later tests see the language they started with.
    const std::int32_t language = LanguageIndex;
    ProfileError error{4, 8011, "abc", "Ib"};
    // The expected texts show that index 1 gives English, 0 gives German and 2 gives Spanish.
    LanguageIndex = 1;
    EXPECT_EQ(scenario::ProfileErrorText("day.csv", error),
              "Load profile day.csv, line 4: \"abc\" in the column Ib is not a number.");
    LanguageIndex = 0;
    EXPECT_EQ(scenario::ProfileErrorText("day.csv", error),
              "Lastprofil day.csv, Zeile 4: \"abc\" in der Spalte Ib ist keine Zahl.");
    LanguageIndex = 2;
    EXPECT_EQ(scenario::ProfileErrorText("day.csv", {0, 8002, "", ""}),
              "Perfil de carga day.csv: No se puede leer el fichero.");
    LanguageIndex = language;
}

TEST(ProfileFile, FolderAndMissingFileCannotBeRead) {
    test::TempDir dir;
    // Both a directory and a file that does not exist must fail with the same reason code.
    for (const std::string& path : {dir.path().string(), dir.file("none.csv")}) {
        LoadProfile profile;
        ProfileError error;
        EXPECT_FALSE(scenario::ReadLoadProfile(path, profile, error)) << path;
        EXPECT_EQ(error.reason, 8002U) << path;
    }
    // A readable one-row file, to show that a successful read sets the profile's name.
    test::writeBytes(dir.file("day.csv"), "time,Iw,Ib\n0,1,2\n");
    LoadProfile profile;
    ProfileError error;
    ASSERT_TRUE(scenario::ReadLoadProfile(dir.file("day.csv"), profile, error));
    // The name keeps only the file's own name, not the temporary directory it lies in.
    EXPECT_EQ(profile.name, "day.csv");
}

// --- Values at and between rows --------------------------------------------------------------

struct ValueCase {
    const char* name;
    std::int64_t atMs;
    // false means ProfileValuesAt must return an empty optional; iw and r are then ignored.
    bool some;
    double iw;
    double r;
};

// Rows at 10 s (hold), 20 s (linear) and 40 s (last).
const char* const kThreeRows = "time,Iw,Ib,R,X,step\n"
                               "10,100,-10,1,2,hold\n"
                               "20,200,-20,2,4,linear\n"
                               "40,400,-40,4,8,\n";

// With kThreeRows, 19999 still holds the 10 s row's 100. 25000 lies a quarter of the way from the
// linear 20 s row (200) to the 40 s row (400), giving 200 + 0.25 × 200 = 250 and r = 2 + 0.25 × 2
// = 2.5. Any time past 40 s keeps the last row.
const ValueCase kValueCases[] = {
    {"BeforeTheFirstRow", 9999, false, 0, 0}, {"AtTheFirstRow", 10000, true, 100, 1},
    {"HeldBetween", 19999, true, 100, 1},     {"AtTheLinearRow", 20000, true, 200, 2},
    {"QuarterWay", 25000, true, 250, 2.5},    {"HalfWay", 30000, true, 300, 3},
    {"AtTheLastRow", 40000, true, 400, 4},    {"AfterTheLastRow", 100000000, true, 400, 4},
};

class ProfileValues : public testing::TestWithParam<ValueCase> {};

TEST_P(ProfileValues, AtTime) {
    const ValueCase& c = GetParam();
    LoadProfile profile;
    ProfileError error;
    ASSERT_TRUE(ParseLoadProfile(kThreeRows, profile, error));
    // The time is in the profile's own milliseconds, counted from its first possible row at 0, not
    // from any simulation clock.
    const auto values = ProfileValuesAt(profile, c.atMs);
    ASSERT_EQ(values.has_value(), c.some);
    if (c.some) {
        EXPECT_NEAR(values->iw, c.iw, 1e-9);
        // Every row of kThreeRows has ib = −iw/10 and x = 2r, so interpolation must keep those
        // ratios; only iw and r are listed per case.
        EXPECT_NEAR(values->ib, -c.iw / 10, 1e-9);
        EXPECT_NEAR(values->r, c.r, 1e-9);
        EXPECT_NEAR(values->x, 2 * c.r, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileValues, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The player on a running simulation ----------------------------------------------------

LoadProfile parsed(const char* text) {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A failed parse is reported and the partial profile is still returned.
    LoadProfile profile;
    ProfileError error;
    EXPECT_TRUE(ParseLoadProfile(text, profile, error)) << error.line << " " << error.reason;
    // Gives the profile a name, as ReadLoadProfile does from a file's name.
    profile.name = "test.csv";
    return profile;
}

// Members are built in declaration order: sink first, then simulation, recorder (which needs
// simulation) and session (which needs both). Reordering the fields would hand a later member an
// unbuilt one. sink is also the last to be destroyed.
struct Plant {
    Plant() : simulation(1), recorder(simulation), session(simulation, &recorder) {}
    // Reads the load panel's first model value as Iw. ib() reads the second value, and r() reads
    // the line panel's first value.
    double iw() { return simulation.loadPanel().model().value(1); }
    double ib() { return simulation.loadPanel().model().value(2); }
    double r() { return simulation.linePanel().model().value(1); }
    // Performs a Load action as a user's entry would. It then drains the posted work so the panel
    // holds the value before the next check or run.
    void typeLoad(const std::string& iw, const std::string& ib) {
        scenario::Action action;
        action.kind = scenario::Action::Kind::Load;
        action.first = iw;
        action.second = ib;
        session.perform(action);
        simulation.kernel().drainPosted();
    }
    // Keeps only the recorder's load events, in the order they were recorded.
    std::vector<RecorderEvent> loadEvents() const {
        std::vector<RecorderEvent> events;
        for (const RecorderEvent& event : recorder.events()) {
            if (event.kind == RecorderEvent::Kind::Load) {
                events.push_back(event);
            }
        }
        return events;
    }
    test::RecordingSink sink;
    Simulation simulation;
    Recorder recorder;
    scenario::Session session;
};

// The profile starts at clock 0, so its row times are clock times here.
TEST(ProfilePlayer, DrivesThePanelsAtAndBetweenRows) {
    Plant plant;
    plant.session.profile().start(parsed(kThreeRows));
    // 9.6 s is before the first row at 10 s, so the panel still has its initial 0.
    plant.simulation.runUntil(9600);
    EXPECT_EQ(plant.iw(), 0) << "nothing before the first row";
    plant.simulation.runUntil(10000);
    EXPECT_EQ(plant.iw(), 100);
    EXPECT_EQ(plant.r(), 1);
    plant.simulation.runUntil(19999);
    EXPECT_EQ(plant.iw(), 100) << "held";
    plant.simulation.runUntil(20000);
    EXPECT_EQ(plant.iw(), 200);
    // Between linear rows, a step every 800 ms on the start's grid: 30.4 s is the last before 31 s.
    plant.simulation.runUntil(31000);
    // 30.4 s lies 10.4 s into the 20 s glide from 200 to 400: 200 + 10.4/20 × 200 = 304. By the
    // same fraction, ib is −30.4 and r is 2 + 10.4/20 × 2 = 3.04.
    EXPECT_NEAR(plant.iw(), 304, 1e-9);
    EXPECT_NEAR(plant.ib(), -30.4, 1e-9);
    EXPECT_NEAR(plant.r(), 3.04, 1e-9);
    plant.simulation.runUntil(40000);
    EXPECT_EQ(plant.iw(), 400);
    // After the last row has been reached, the player has no next row.
    EXPECT_EQ(plant.session.profile().nextRow(), nullptr);
    plant.simulation.runUntil(60000);
    EXPECT_EQ(plant.iw(), 400) << "the last row holds";
    // A clean play sends no message to the sink.
    EXPECT_TRUE(plant.sink.messages.empty());
}

// A slow glide moves the panel in tenths of an ampere: a step finer than that is not carried
// out, so the plant is not solved anew for a change no display shows.
TEST(ProfilePlayer, GlidesInStepsThePanelResolves) {
    Plant plant;
    // Iw rises by 1 A over 1000 s, 0.001 A per second, while Ib stays at −50 throughout.
    plant.session.profile().start(parsed("step=linear\ntime,Iw,Ib\n0,100,-50\n1000,101,-50\n"));
    plant.simulation.runUntil(4000);
    EXPECT_EQ(plant.iw(), 100) << "4 s of a 1000 s glide are 0.004 A";
    plant.simulation.runUntil(40000);
    EXPECT_EQ(plant.iw(), 100) << "40 s: 0.04 A";
    plant.simulation.runUntil(520000);
    EXPECT_DOUBLE_EQ(plant.iw(), 100.5) << "520 s: 100.52 A, to a tenth";
    EXPECT_EQ(plant.ib(), -50);
    // At 1000 s the row's own value is applied exactly, not a step rounded to tenths.
    plant.simulation.runUntil(1000000);
    EXPECT_EQ(plant.iw(), 101) << "the row itself, exactly";
}

// Row times count from the moment start() is called, not from clock 0.
TEST(ProfilePlayer, StartsItsTimesFromItsOwnStart) {
    Plant plant;
    // The clock is advanced to 5 s before the profile starts, so its row 0 falls at 5000 and its
    // row 10 at 15000.
    plant.simulation.runUntil(5000);
    plant.session.profile().start(parsed("time,Iw,Ib\n0,50,0\n10,60,0\n"));
    // Running to the same 5000 again lets the row due at the start instant take effect.
    plant.simulation.runUntil(5000);
    EXPECT_EQ(plant.iw(), 50);
    plant.simulation.runUntil(14999);
    EXPECT_EQ(plant.iw(), 50);
    plant.simulation.runUntil(15000);
    EXPECT_EQ(plant.iw(), 60);
}

// typedAtMs is when the typed 7 A arrives, nextRowMs is the first row after it, and atNextRow is
// what that row must set.
struct OverrideCase {
    const char* name;
    std::int64_t typedAtMs;
    std::int64_t nextRowMs;
    double atNextRow;
};

// The profile: 100 A at 0 s, linear to 200 A at 10 s, hold, 300 A at 20 s.
const OverrideCase kOverrideCases[] = {
    {"DuringALinearStep", 4000, 10000, 200},
    {"DuringAHold", 12000, 20000, 300},
    {"AtARowsOwnInstant", 10000, 20000, 300},
};

class ProfileOverride : public testing::TestWithParam<OverrideCase> {};

TEST_P(ProfileOverride, TypedValueHoldsUntilTheNextRow) {
    const OverrideCase& c = GetParam();
    Plant plant;
    plant.session.profile().start(
        parsed("time,Iw,Ib,step\n0,100,0,linear\n10,200,0,hold\n20,300,0,hold\n"));
    // A timeline action, as --at and a lesson's timeline carry them out.
    scenario::TimelinePlayer hands(
        plant.simulation, [&](const scenario::Action& action) { plant.session.perform(action); });
    scenario::Action typed;
    typed.kind = scenario::Action::Kind::Load;
    typed.timeMs = c.typedAtMs;
    typed.first = "7";
    typed.second = "0";
    // A single action starts the timeline at the current clock.
    hands.start({typed});
    plant.simulation.runUntil(c.typedAtMs);
    EXPECT_EQ(plant.iw(), 7);
    plant.simulation.runUntil(c.nextRowMs - 1);
    EXPECT_EQ(plant.iw(), 7);
    // The player marks Load as overridden while the typed value holds, and clears the mark once
    // the next row is applied.
    EXPECT_TRUE(plant.session.profile().overridden(scenario::ProfileInput::Load));
    plant.simulation.runUntil(c.nextRowMs);
    EXPECT_EQ(plant.iw(), c.atNextRow);
    EXPECT_FALSE(plant.session.profile().overridden(scenario::ProfileInput::Load));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileOverride, testing::ValuesIn(kOverrideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A value typed straight into the panel, as the desktop's panel does, stops the glide as well.
TEST(ProfilePlayer, PanelEntryStopsTheGlideUntilTheNextRow) {
    Plant plant;
    // The rows are 100 A at 0 s, 200 A at 10 s and 0 A at 20 s, all gliding linearly.
    plant.session.profile().start(parsed("step=linear\ntime,Iw,Ib\n0,100,0\n10,200,0\n20,0,0\n"));
    plant.simulation.runUntil(3200);
    // 3.2 s is four 800 ms steps: 100 + 3.2/10 × 100 = 132.
    EXPECT_NEAR(plant.iw(), 132, 1e-9);
    // The panel is edited directly, not through the session, yet the glide still stops.
    plant.simulation.loadPanel().editField(NetPanel::Value1, "55");
    plant.simulation.runUntil(9999);
    EXPECT_EQ(plant.iw(), 55);
    plant.simulation.runUntil(10000);
    // The 10 s row takes over from the typed 55.
    EXPECT_EQ(plant.iw(), 200);
    plant.simulation.runUntil(15000);
    // 14.4 s, the last step before 15 s: 200 A falling to 0 A over 10 s.
    EXPECT_NEAR(plant.iw(), 112, 1e-9) << "gliding again after the row";
}

// The log names each row reached (its load), not each step between rows.
TEST(ProfilePlayer, EventLogNamesRowsNotSteps) {
    // Many 800 ms steps lie between the rows, yet only the three rows may appear in the log.
    Plant plant;
    plant.session.profile().start(
        parsed("step=linear\ntime,Iw,Ib\n0,100,-10\n60,200,-20\n120,150,-15\n"));
    plant.simulation.runUntil(200000);
    const std::vector<RecorderEvent> events = plant.loadEvents();
    ASSERT_EQ(events.size(), 3U);
    // Each entry lists time, Iw and Ib; event.at is compared with the row time in milliseconds.
    const double expected[3][3] = {{0, 100, -10}, {60000, 200, -20}, {120000, 150, -15}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].at, expected[i][0]);
        EXPECT_EQ(events[i].a, expected[i][1]);
        EXPECT_EQ(events[i].b, expected[i][2]);
    }
    // A hand's value during a glide is logged as ever.
    plant.session.profile().start(parsed("step=linear\ntime,Iw,Ib\n0,100,0\n60,200,0\n"));
    plant.simulation.runUntil(210000);
    plant.typeLoad("33", "0");
    plant.simulation.runUntil(220000);
    // 3 rows + 1 new row + 1 typed value = 5 events.
    ASSERT_EQ(plant.loadEvents().size(), 5U);
    EXPECT_EQ(plant.loadEvents().back().a, 33);
}

TEST(ProfilePlayer, StoppedProfileLeavesThePanelAlone) {
    // Stopped at 5 s, after the 0 s row set 100: the 10 s row is never applied.
    Plant plant;
    plant.session.profile().start(parsed("time,Iw,Ib\n0,100,0\n10,200,0\n"));
    plant.simulation.runUntil(5000);
    plant.session.stopProfile();
    EXPECT_FALSE(plant.session.profile().active());
    plant.simulation.runUntil(20000);
    EXPECT_EQ(plant.iw(), 100);
}

TEST(ProfilePlayer, RefusedFileShowsOneBoxAndKeepsThePlayingProfile) {
    test::TempDir dir;
    test::writeBytes(dir.file("good.csv"), "time,Iw,Ib\n0,100,0\n10,200,0\n");
    test::writeBytes(dir.file("bad.csv"), "time,Iw,Ib\n0,100,0\n5,x,0\n");
    Plant plant;
    ASSERT_TRUE(plant.session.playProfile(dir.file("good.csv")));
    // The refused play reports false and leaves good.csv in place.
    EXPECT_FALSE(plant.session.playProfile(dir.file("bad.csv")));
    ASSERT_EQ(plant.sink.messages.size(), 1U);
    // The box text names the file and then the line, as ProfileErrorText formats it.
    EXPECT_NE(plant.sink.messages[0].text.find("bad.csv, "), std::string::npos);
    EXPECT_NE(plant.sink.messages[0].text.find(" 3: "), std::string::npos)
        << plant.sink.messages[0].text;
    EXPECT_EQ(plant.session.profile().profile().name, "good.csv");
    plant.simulation.runUntil(10000);
    // good.csv keeps playing after the refusal, and its 10 s row arrives on time.
    EXPECT_EQ(plant.iw(), 200);
}

// --- kelvra-sim ------------------------------------------------------------------------------

struct SimRun {
    // Stays −1 when the process did not exit normally.
    int status = -1;
    std::string csv;
    std::string events;
    std::string err;
};

// Runs the built kelvra-sim through the shell with the given arguments. It writes the tick CSV,
// the event log and standard error into dir.
SimRun runProfileSim(const test::TempDir& dir, const std::string& args) {
    const std::string csv = dir.file("run.csv");
    const std::string events = dir.file("events.csv");
    const std::string err = dir.file("run.err");
    // Removes old outputs first, so a run that writes nothing cannot leave an earlier file to be
    // read back.
    std::filesystem::remove(csv);
    std::filesystem::remove(events);
    const std::string command = std::string(KELVRA_SIM_PATH) + " " + args + " --csv " + csv +
                                " --events " + events + " 2>" + err;
    SimRun run;
    // std::system returns a wait status; WIFEXITED and WEXITSTATUS extract the exit code from it.
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.csv = test::readBytes(csv);
    run.events = test::readBytes(events);
    run.err = test::readBytes(err);
    return run;
}

// Splits text into lines and fields on commas, with no quote handling. std::getline drops an empty
// last field, and an empty line yields an empty row.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream split(line);
        while (std::getline(split, field, ',')) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

class ShippedProfile : public testing::TestWithParam<const char*> {};

// The whole day: each row's load is logged at its time with its values, and the CSV's load
// current follows the profile at each row's tick (the load is an impedance: the current the
// panel sets flows at the nominal voltage, so the CSV's current times Un/uv gives it back).
TEST_P(ShippedProfile, CsvFollowsTheProfileRowForRow) {
    // Each parameter names a CSV under the examples' profiles folder.
    const std::string path = std::string(KELVRA_EXAMPLES_DIR) + "/profiles/" + GetParam() + ".csv";
    LoadProfile profile;
    ProfileError error;
    ASSERT_TRUE(scenario::ReadLoadProfile(path, profile, error))
        << "line " << error.line << " reason " << error.reason;
    test::TempDir dir;
    // 86400 s is one full day.
    const SimRun run = runProfileSim(dir, "--seconds 86400 --profile " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    std::map<std::int64_t, std::vector<std::string>> ticks;
    for (const auto& row : csvRows(run.csv)) {
        if (!row.empty() && row[0] != "t_ms") {
            // Keyed by the time in the first column; the "t_ms" header row is skipped.
            ticks[std::stoll(row[0])] = row;
        }
    }
    // 86,400,000 ms / 800 ms per tick = 108,000 rows.
    ASSERT_EQ(ticks.size(), 108000U);
    std::vector<std::vector<std::string>> loads;
    for (const auto& row : csvRows(run.events)) {
        // Load entries list time, kind, an empty field, Iw and Ib, as in
        // "8000,load,,240.000000,-60.000000" below.
        if (row.size() > 4 && row[1] == "load") {
            loads.push_back(row);
        }
    }
    // Only the rows, not the steps between: a row that repeats the previous values is no change.
    std::size_t logged = 0;
    // NaN compares unequal to everything, so the first row always counts as a change.
    double iw = NAN;
    double ib = NAN;
    // Taken as Un in the scaling that the comment above describes.
    const double nominal = 20000;
    for (const scenario::ProfileRow& row : profile.rows) {
        SCOPED_TRACE("row of line " + std::to_string(row.fileLine));
        const bool changes = row.iw != iw || row.ib != ib;
        if (changes) {
            ASSERT_LT(logged, loads.size());
            EXPECT_EQ(std::stoll(loads[logged][0]), row.timeMs);
            // Events print six decimals, so rounding can move a value by at most 5e-7.
            EXPECT_NEAR(std::stod(loads[logged][3]), row.iw, 5e-7);
            EXPECT_NEAR(std::stod(loads[logged][4]), row.ib, 5e-7);
            ++logged;
        }
        iw = row.iw;
        ib = row.ib;
        // Only rows whose time lands exactly on an 800 ms tick are compared with the CSV.
        const auto tick = ticks.find(row.timeMs);
        if (tick == ticks.end()) {
            continue; // between two ticks: seen at the next
        }
        // The fourth and fifth CSV columns are read as the voltage uv and the current iv.
        const double uv = std::stod(tick->second[3]);
        const double iv = std::stod(tick->second[4]);
        // The row's current magnitude is √(Iw² + Ib²), and a 0.1 % relative tolerance is allowed.
        EXPECT_NEAR(iv * nominal / uv, std::hypot(row.iw, row.ib),
                    1e-3 * std::hypot(row.iw, row.ib));
    }
    // Every load entry must have been matched to a row that changed the values.
    EXPECT_EQ(logged, loads.size()) << "a load entry that is no row of the profile";
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedProfile,
                         testing::Values("residential_winter", "commercial_day",
                                         "industrial_shifts", "motor_start"));

// contents is written as day.csv, and lang is passed as --lang.
struct SimRefusal {
    const char* name;
    const char* contents;
    const char* lang;
    const char* expected; // in the box's line on standard error
};

const SimRefusal kSimRefusals[] = {
    {"MalformedRowEnglish", "time,Iw,Ib\n0,1,2\n00:61,1,2\n", "en",
     "day.csv, line 3: The time \"00:61\" is neither seconds nor "
     "hh:mm[:ss]."},
    {"MalformedRowGerman", "time,Iw,Ib\n0,1,2,3\n", "de", "Zeile 2: Die Zeile hat 4 Felder"},
    {"NoRowsSpanish", "time,Iw,Ib\n", "es", "no tiene ninguna fila"},
};

class SimRefusesProfile : public testing::TestWithParam<SimRefusal> {};

// Nothing runs: the usage status, no CSV, and the box in the run's language.
TEST_P(SimRefusesProfile, ExitsWithUsageStatusAndRunsNothing) {
    const SimRefusal& c = GetParam();
    test::TempDir dir;
    test::writeBytes(dir.file("day.csv"), c.contents);
    const SimRun run =
        runProfileSim(dir, std::string("--lang ") + c.lang + " --profile " + dir.file("day.csv"));
    // The test's own comment names 2 as the usage status.
    EXPECT_EQ(run.status, 2);
    // runProfileSim removed run.csv beforehand, so its absence shows that no run took place.
    EXPECT_FALSE(std::filesystem::exists(dir.file("run.csv")));
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SimRefusesProfile, testing::ValuesIn(kSimRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// An exercise names its profile relative to its own folder; the profile plays from its opening.
TEST(ExerciseProfile, PlaysFromTheExercisesFolder) {
    // The exercise and its profile sit together in a subfolder, and Profile= names the file
    // relative to that folder.
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "lesson");
    test::writeBytes(dir.file("lesson/day.csv"), "time,Iw,Ib\n0,120,-30\n8,240,-60\n");
    test::writeBytes(dir.file("lesson/day.cfg"),
                     "[Global Settings]\nTrafoAnz=1\n[Exercise]\nTitle=T\nProfile=day.csv\n");
    const SimRun run = runProfileSim(dir, "--seconds 10 --config " + dir.file("lesson/day.cfg"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The profile starts at the opening, at 0 s, so its 8 s row is logged at 8000 with six-decimal
    // values.
    EXPECT_NE(run.events.find("8000,load,,240.000000,-60.000000"), std::string::npos) << run.events;
    // A Profile= with a malformed row stops the run before it starts, as --profile does.
    test::writeBytes(dir.file("lesson/day.csv"), "time,Iw,Ib\n0,120\n");
    const SimRun refused =
        runProfileSim(dir, "--seconds 10 --config " + dir.file("lesson/day.cfg"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("line 2"), std::string::npos) << refused.err;
}

// An exercise keeps its profile's name through writing and reading, escapes included.
TEST(ExerciseProfile, SurvivesSaveAndOpen) {
    test::TempDir dir;
    test::RecordingSink sink;
    Simulation simulation(1);
    scenario::Session session(simulation, nullptr);
    scenario::Exercise exercise;
    exercise.title = "T";
    // A leading space, a slash, a non-ASCII letter and an inner space must all survive writing and
    // reading unchanged.
    exercise.profile = " days/Ω winter.csv";
    // save returns 0 once the file has been written.
    ASSERT_EQ(session.save(dir.file("x.cfg"), &exercise), 0);
    const scenario::ExerciseRead read = scenario::ParseExercise(dir.file("x.cfg"));
    ASSERT_TRUE(read.present);
    ASSERT_TRUE(read.exercise.profile.has_value());
    EXPECT_EQ(*read.exercise.profile, " days/Ω winter.csv");
    // A relative profile name resolves against the exercise file's folder, while an absolute one
    // is kept as it is.
    EXPECT_EQ(scenario::ExerciseProfilePath("/a/b/x.cfg", "c.csv"), "/a/b/c.csv");
    EXPECT_EQ(scenario::ExerciseProfilePath("/a/b/x.cfg", "/d/c.csv"), "/d/c.csv");
    // No message may be shown anywhere in this round trip.
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
} // namespace kelvra
