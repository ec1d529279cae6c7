// SPDX-License-Identifier: MIT
// Lessons as the desktop opens them: every lesson starts from the same state whatever ran
// before, and the desktop's run of a lesson on the real-time driver gives the rows and events
// kelvra-sim gives for the same file.
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/session.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"

#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvra {
namespace {

std::string lessonPath(const char* name) {
    return std::string(KELVRA_EXAMPLES_DIR) + "/" + name;
}

class FakeClock final : public TimeSource {
public:
    EventKernel::Ms elapsedMs() const override { return now; }
    EventKernel::Ms now = 5000;
};

// The desktop's objects over one simulation: the recorder, the timeline, the lesson and the
// real-time driver on a clock the test moves.
struct Desktop {
    Simulation simulation;
    Recorder recorder{simulation};
    scenario::Session lesson{simulation, &recorder, scenario::Session::Recording::On};
    FakeClock clock;
    RealTimeDriver driver{simulation, clock};
    std::string rows;

    Desktop() {
        driver.start();
        csvRows = simulation.observeInstants([this](EventKernel::Ms at, bool tickRan) {
            if (tickRan) {
                CsvRowWriter().append(rows, at, simulation);
            }
        });
    }
    InstantSubscription csvRows;

    // Wall-clock time passes in uneven steps, waking the driver as its host timer would.
    void pass(EventKernel::Ms wallMs) {
        const EventKernel::Ms end = clock.now + wallMs;
        while (clock.now < end) {
            clock.now = std::min(end, clock.now + 37);
            driver.wake();
        }
    }
    void userInput(const sim::Action& action) {
        driver.catchUp();
        lesson.perform(action);
        simulation.kernel().drainPosted();
        driver.inputHandled();
    }
    // File > Open or the Lessons menu: the clock stops, the lesson's state is set and its
    // text waits to be read.
    bool openLesson(const std::string& path) {
        driver.catchUp();
        driver.pause();
        const bool opened = lesson.open(path, scenario::Session::Opening::AsLesson).exercise &&
                            lesson.lessonActive();
        driver.clockReset();
        rows = CsvHeader() + "\n";
        driver.inputHandled();
        return opened;
    }
    // The pane's Start: the timeline and the clock start at the same instant.
    void startLesson() {
        driver.catchUp();
        lesson.start();
        driver.run();
        driver.inputHandled();
    }
};

sim::Action action(const std::string& text) {
    sim::Action parsed;
    std::string why;
    EXPECT_TRUE(scenario::ParseAction(text, parsed, why)) << text << ": " << why;
    return parsed;
}

// Lesson 4 runs for a while and its taps are moved by hand; then lesson 5 is opened.
void runLesson4WithTapsMoved(Desktop& desktop) {
    ASSERT_TRUE(desktop.openLesson(lessonPath("lesson4_parallel_di.cfg")));
    desktop.startLesson();
    desktop.pass(25000);
    for (const char* input : {"0:manual=0", "0:manual=1"}) {
        desktop.userInput(action(input));
    }
    for (int i = 0; i < 3; ++i) {
        desktop.userInput(action("0:raise=0"));
        desktop.pass(6000);
    }
    desktop.userInput(action("0:lower=1"));
    desktop.pass(6000);
}

TEST(LessonState, LessonFiveAfterLessonFourStartsFromTheFilesState) {
    test::RecordingSink sink;
    Desktop desktop;
    runLesson4WithTapsMoved(desktop);
    MainWindowModel& main = desktop.simulation.mainWindow();
    ASSERT_NE(main.trafoWindow(0)->trafo().tapPosition(), 0) << "the fixture moved no tap";
    ASSERT_FALSE(main.vantorWindow(0)->vantor().isAutomatic());
    ASSERT_FALSE(desktop.recorder.events().empty());

    ASSERT_TRUE(desktop.openLesson(lessonPath("lesson5_master_slave.cfg")));
    EXPECT_EQ(desktop.simulation.kernel().now(), 0);
    EXPECT_EQ(desktop.driver.now(), 0);
    EXPECT_TRUE(desktop.driver.paused());
    ASSERT_EQ(main.unitCount(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(main.trafoWindow(k)->trafo().tapPosition(), 0) << "unit " << k;
        EXPECT_TRUE(main.vantorWindow(k)->vantor().isAutomatic()) << "unit " << k;
        EXPECT_EQ(desktop.recorder.counters(k).raises, 0) << "unit " << k;
        EXPECT_EQ(desktop.recorder.counters(k).tapOperations, 0) << "unit " << k;
    }
    EXPECT_EQ(desktop.recorder.size(), 0u);
    // The log holds the opening and what it changed at 0:00, as kelvra-sim's does, and
    // nothing of lesson 4.
    ASSERT_FALSE(desktop.recorder.events().empty());
    EXPECT_EQ(desktop.recorder.events().front().kind, RecorderEvent::Kind::Opened);
    for (const RecorderEvent& event : desktop.recorder.events()) {
        EXPECT_EQ(event.at, 0);
        EXPECT_NE(event.kind, RecorderEvent::Kind::Tap);
        EXPECT_NE(event.kind, RecorderEvent::Kind::Raise);
        EXPECT_NE(event.kind, RecorderEvent::Kind::Manual);
    }
    // The timers stand where a fresh start has them.
    EXPECT_EQ(desktop.simulation.nextTickAt(), 800);
    EXPECT_EQ(desktop.simulation.kernel().dueOf(*main.vantorWindow(0), 10), 1000);
    EXPECT_EQ(desktop.simulation.kernel().dueOf(*main.vantorWindow(1), 11), 1300);

    // Reading takes a minute: the clock waits.
    desktop.pass(60000);
    EXPECT_EQ(desktop.driver.now(), 0);
    EXPECT_EQ(desktop.recorder.size(), 0u);
    EXPECT_EQ(desktop.lesson.nextActionAt(), 10000);
}

TEST(LessonState, TapsAndModesTheSectionStatesAreApplied) {
    test::RecordingSink sink;
    test::TempDir dir;
    const std::string path = dir.file("taps.cfg");
    test::writeBytes(path, test::readBytes(lessonPath("lesson4_parallel_di.cfg")) +
                               "Tap1=2\nTap2=-3\nManual2=1\n");
    Desktop desktop;
    runLesson4WithTapsMoved(desktop);
    ASSERT_TRUE(desktop.openLesson(path));
    MainWindowModel& main = desktop.simulation.mainWindow();
    EXPECT_EQ(main.trafoWindow(0)->trafo().tapPosition(), 2);
    EXPECT_EQ(main.trafoWindow(1)->trafo().tapPosition(), -3);
    EXPECT_TRUE(main.vantorWindow(0)->vantor().isAutomatic());
    EXPECT_FALSE(main.vantorWindow(1)->vantor().isAutomatic());
    EXPECT_TRUE(sink.messages.empty());
}

TEST(LessonState, RestartReopensAndWaits) {
    test::RecordingSink sink;
    Desktop desktop;
    ASSERT_TRUE(desktop.openLesson(lessonPath("lesson5_master_slave.cfg")));
    desktop.startLesson();
    desktop.pass(40000);
    EXPECT_EQ(desktop.lesson.actionsDone(), 1u);
    EXPECT_EQ(desktop.lesson.nextAction(), nullptr);
    ASSERT_NE(desktop.simulation.mainWindow().trafoWindow(0)->trafo().tapPosition(), 0);

    desktop.driver.pause();
    ASSERT_TRUE(desktop.lesson.restart());
    desktop.driver.clockReset();
    EXPECT_FALSE(desktop.lesson.lessonStarted());
    EXPECT_EQ(desktop.simulation.kernel().now(), 0);
    EXPECT_EQ(desktop.simulation.mainWindow().trafoWindow(0)->trafo().tapPosition(), 0);
    EXPECT_EQ(desktop.lesson.nextActionAt(), 10000);
    desktop.lesson.end();
    EXPECT_FALSE(desktop.lesson.lessonActive());
    EXPECT_FALSE(desktop.lesson.player().running());
}

// Every shipped lesson, opened in the desktop after another one ran and after a while of
// reading, gives kelvra-sim's rows and events for the same file.
struct SameLesson {
    const char* name;
    const char* file;
    const char* before;
};

class LessonEqualityTest : public ::testing::TestWithParam<SameLesson> {};

TEST_P(LessonEqualityTest, DesktopGivesKelvraSimsRowsAndEvents) {
    test::RecordingSink sink;
    const std::string path = lessonPath(GetParam().file);
    std::vector<sim::Action> actions;
    {
        const scenario::ExerciseRead read = scenario::ReadExercise(path, nullptr);
        ASSERT_TRUE(read.present);
        actions = read.actions;
    }
    const EventKernel::Ms lastAction = actions.empty() ? 0 : actions.back().timeMs;
    const EventKernel::Ms runMs = lastAction + 90000;

    test::TempDir dir;
    sim::Options options;
    options.config = path;
    options.seconds = static_cast<double>(runMs) / 1000.0;
    options.events = dir.file("events.csv");
    std::string simEvents;
    std::string simRows;
    {
        const std::string csv = dir.file("sim.csv");
        std::FILE* out = std::fopen(csv.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        sim::Run(options, out, &simEvents);
        std::fclose(out);
        simRows = test::readBytes(csv);
    }
    ResetGlobalSettings();

    std::string desktopEvents;
    std::string desktopRows;
    {
        Desktop desktop;
        ASSERT_TRUE(desktop.openLesson(lessonPath(GetParam().before)));
        desktop.startLesson();
        desktop.pass(20000);
        desktop.userInput(action("0:manual=0"));
        desktop.userInput(action("0:raise=0"));
        desktop.pass(7000);
        ASSERT_TRUE(desktop.openLesson(path));
        desktop.pass(45000); // reading
        desktop.startLesson();
        desktop.pass(runMs);
        desktopEvents = desktop.recorder.eventsCsv();
        desktopRows = desktop.rows;
    }
    ResetGlobalSettings();
    ASSERT_GT(simRows.size(), 1000u);
    EXPECT_EQ(desktopRows, simRows);
    EXPECT_EQ(desktopEvents, simEvents);
}

const SameLesson kLessons[] = {
    {"Lesson1", "lesson1_load_step.cfg", "lesson6_supervisor.cfg"},
    {"Lesson2", "lesson2_time_behaviours.cfg", "lesson1_load_step.cfg"},
    {"Lesson3", "lesson3_ldc.cfg", "lesson2_time_behaviours.cfg"},
    {"Lesson4", "lesson4_parallel_di.cfg", "lesson3_ldc.cfg"},
    {"Lesson5", "lesson5_master_slave.cfg", "lesson4_parallel_di.cfg"},
    {"Lesson6", "lesson6_supervisor.cfg", "lesson5_master_slave.cfg"},
    {"Lesson7", "lesson7_winter_day.cfg", "lesson6_supervisor.cfg"},
    {"Lesson7b", "lesson7b_winter_day_wide.cfg", "lesson7_winter_day.cfg"},
};
INSTANTIATE_TEST_SUITE_P(ShippedLessons, LessonEqualityTest, ::testing::ValuesIn(kLessons),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvra
