// SPDX-License-Identifier: MIT
// The session: timelines played and recorded, files opened and saved once and noted as they
// went, and "Save as exercise" writing the state its recording started from.
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/scenario/session.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"

#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kelvra {
namespace {

using scenario::Action;
using scenario::Session;

std::vector<Action> actionsOf(const std::vector<std::string>& lines) {
    std::vector<Action> actions;
    for (const std::string& line : lines) {
        Action action;
        std::string why;
        EXPECT_TRUE(scenario::ParseAction(line, action, why)) << line << ": " << why;
        actions.push_back(action);
    }
    return actions;
}

// A user's hands: actions carried out at their times as input is, which a recording must see
// (unlike the timeline a session plays itself).
struct Hands {
    explicit Hands(Simulation& simulation)
        : session(simulation, nullptr), player(simulation, [this, &simulation](const Action& a) {
              session.perform(a);
              simulation.kernel().drainPosted();
          }) {}
    Session session;
    scenario::TimelinePlayer player;
};

// Every tick's CSV row from now on.
struct Rows {
    explicit Rows(Simulation& simulation) : m_simulation(simulation) {
        m_subscription = simulation.observeInstants([this](EventKernel::Ms at, bool tick) {
            if (tick) {
                m_writer.append(text, at, m_simulation);
            }
        });
    }
    std::string text;

private:
    Simulation& m_simulation;
    CsvRowWriter m_writer;
    InstantSubscription m_subscription;
};

// --- Playing and recording timelines -------------------------------------------------------

// An action at the end of the clock waits there, also behind one that falls due now.
TEST(TimelinePlayer, AnActionAtTheEndOfTheClockNeverFallsDue) {
    test::RecordingSink sink;
    Simulation simulation(1);
    simulation.runUntil(5000);
    Hands hands(simulation);
    hands.player.start(actionsOf({"1:add", "1e300:add"}));
    simulation.runUntil(8000);
    EXPECT_EQ(simulation.mainWindow().unitCount(), 2);
    EXPECT_EQ(hands.player.remaining(), 1U);
}

// What the user does, written down, plays back to the same run: the panels, the modes, the
// taps by hand, units, the nominal voltage and what the transformer and regulator dialogs set.
TEST(TimelineRecorder, RecordsWhatIsDoneAndPlaysItBack) {
    const std::vector<std::string> done = {
        "3:load=300,-150",   "5.6:line=1.5,2", "6:reg=1:RegSollwert=104",
        "7:trafo=0:Ri=0.75", "8:manual=1",     "9:raise=1",
        "12:lower=1",        "15:auto=1",      "16:reg=0:RegZeitfaktor=0.5",
        "20:nominal=10000",  "21:add",         "30:remove"};
    std::vector<std::string> recorded;
    std::string firstCsv;
    for (int pass = 0; pass < 2; ++pass) {
        test::RecordingSink sink;
        Simulation simulation(3);
        scenario::TimelineRecorder timeline(simulation);
        Hands hands(simulation);
        simulation.runUntil(1000);
        Rows rows(simulation);
        timeline.restart();
        hands.player.start(actionsOf(pass == 0 ? done : recorded));
        simulation.runUntil(40000);
        if (pass == 0) {
            recorded = timeline.lines();
            firstCsv = rows.text;
        } else {
            EXPECT_EQ(timeline.lines(), recorded);
            EXPECT_EQ(rows.text, firstCsv);
        }
    }
    // Played from 1 s on, every action is written down at its time from the restart.
    EXPECT_EQ(recorded, done);
}

TEST(TimelineRecorder, LeavesOutWhatTheRegulatorsDoByThemselves) {
    test::RecordingSink sink;
    Simulation simulation(2);
    scenario::TimelineRecorder timeline(simulation);
    Hands hands(simulation);
    hands.player.start(actionsOf({"2:load=300,-150"}));
    simulation.runUntil(60000);
    // The regulators raised their taps many times meanwhile; only the step was the user's.
    EXPECT_GT(simulation.mainWindow().trafoWindow(0)->trafo().tapPosition(), 2);
    EXPECT_EQ(timeline.lines(), std::vector<std::string>{"2:load=300,-150"});
}

TEST(TimelineRecorder, WritesTimesInTenthsOfASecond) {
    const struct {
        EventKernel::Ms ms;
        const char* text;
    } cases[] = {{0, "0"},        {49, "0"},     {50, "0.1"},      {12345, "12.3"},
                 {12350, "12.4"}, {62000, "62"}, {3599960, "3600"}};
    for (const auto& c : cases) {
        EXPECT_EQ(scenario::TimelineRecorder::timeText(c.ms), c.text) << c.ms;
    }
}

// --- The session -----------------------------------------------------------------------------

// A lesson with a timeline of its own, written as a trainer would.
std::string writeLesson(const test::TempDir& dir) {
    Simulation simulation(2);
    Session session(simulation, nullptr);
    scenario::Exercise lesson;
    lesson.title = "Two steps";
    lesson.load = std::make_pair("100", "-50");
    lesson.timeline = {"5:load=300,-150", "20:load=100,-50"};
    const std::string path = dir.file("lesson.cfg");
    EXPECT_EQ(session.save(path, &lesson), 0);
    return path;
}

// What a playing lesson does is the lesson's: the recording holds only the user's own actions,
// and the exercise offered for saving holds the lesson's timeline once, with the user's merged
// in at their times, so that saving again does not double it.
TEST(Session, APlayingLessonIsNotRecordedAgain) {
    test::RecordingSink sink;
    test::TempDir dir;
    const std::string path = writeLesson(dir);
    Simulation simulation(3);
    Recorder recorder(simulation);
    Session session(simulation, &recorder, Session::Recording::On);
    simulation.runUntil(7000);
    ASSERT_TRUE(session.open(path, Session::Opening::AsLesson).exercise);
    simulation.runUntil(2000); // read for a while, then Start: the timeline counts from there
    session.start();
    Hands hands(simulation);
    hands.player.start(actionsOf({"28.5:manual=1"}));
    simulation.runUntil(30000);
    ASSERT_EQ(session.actionsDone(), 2U);
    EXPECT_TRUE(session.recording()->lines().empty());
    simulation.runUntil(31000);
    const scenario::Exercise offered = session.recordedExercise();
    EXPECT_EQ(offered.title, "Two steps");
    EXPECT_EQ(offered.timeline,
              (std::vector<std::string>{"7:load=300,-150", "22:load=100,-50", "30.5:manual=1"}));
    EXPECT_EQ(offered.load,
              std::make_optional(std::make_pair(std::string("100"), std::string("-50"))));
}

TEST(Session, OpeningAndRestartingStartTheRecordingAfresh) {
    test::RecordingSink sink;
    test::TempDir dir;
    const std::string path = writeLesson(dir);
    Simulation simulation(3);
    Session session(simulation, nullptr, Session::Recording::On);
    Hands hands(simulation);
    hands.player.start(actionsOf({"1:load=10,-5", "2:manual=0"}));
    simulation.runUntil(3000);
    ASSERT_EQ(session.recording()->lines().size(), 2U);

    ASSERT_TRUE(session.open(path, Session::Opening::AsLesson).exercise);
    EXPECT_TRUE(session.recording()->lines().empty());
    EXPECT_EQ(session.recordingStart().units, 2);
    EXPECT_EQ(session.recordingStart().exercise.load,
              std::make_optional(std::make_pair(std::string("100"), std::string("-50"))));

    hands.player.start(actionsOf({"1:manual=1"}));
    simulation.runUntil(5000);
    ASSERT_EQ(session.recording()->lines(), std::vector<std::string>{"1:manual=1"});
    ASSERT_TRUE(session.restart());
    EXPECT_TRUE(session.recording()->lines().empty());
    EXPECT_FALSE(session.recordingStart().exercise.manual[1]);
}

// Record, save, open, run: the rows of the recorded run, although the settings, load, line,
// taps and modes had been changed before the recording began and changed again afterwards.
TEST(Session, ARecordedExerciseReplaysToTheRecordedRun) {
    test::RecordingSink sink;
    test::TempDir dir;
    const std::string path = dir.file("recorded.cfg");
    constexpr EventKernel::Ms kRun = 90000;
    const std::vector<std::string> done = {"2.5:load=300,-150", "4:reg=1:RegZeitfaktor=0.5",
                                           "6.3:raise=2",       "10:trafo=0:Xi=6",
                                           "15:auto=2",         "40:line=0.5,1"};
    std::string recordedRows;
    {
        Simulation simulation(3);
        Session session(simulation, nullptr, Session::Recording::On);
        for (const Action& before : actionsOf({"0:reg=0:RegSollwert=103", "0:trafo=1:Ri=0.7",
                                               "0:load=200,-80", "0:line=1,2", "0:manual=2"})) {
            session.perform(before);
        }
        simulation.kernel().drainPosted();
        simulation.mainWindow().trafoWindow(2)->trafo().TapUp();
        session.restartRecording();
        Hands hands(simulation);
        Rows rows(simulation);
        hands.player.start(actionsOf(done));
        simulation.runUntil(kRun);
        recordedRows = rows.text;
        scenario::Exercise exercise = session.recordedExercise();
        EXPECT_EQ(exercise.timeline, done);
        EXPECT_EQ(exercise.taps[2], 1);
        EXPECT_TRUE(exercise.manual[2]);
        exercise.title = "Recorded";
        // The state of now is not the start: the exercise must not take it.
        ASSERT_NE(simulation.mainWindow().trafoWindow(2)->trafo().tapPosition(), 1);
        ASSERT_EQ(session.saveExercise(path, session.recordingStart(), exercise), 0);
    }
    Simulation simulation(3);
    Session session(simulation, nullptr);
    ASSERT_TRUE(session.open(path, Session::Opening::AsLesson).exercise);
    Rows rows(simulation);
    session.start();
    simulation.runUntil(kRun);
    EXPECT_EQ(rows.text, recordedRows);
    EXPECT_TRUE(sink.messages.empty());
}

// The start state's nominal voltage is the one the dialog shows; a changed one is written.
TEST(Session, SavesTheNominalVoltageOfTheStartState) {
    test::RecordingSink sink;
    test::TempDir dir;
    const std::string path = dir.file("nominal.cfg");
    Simulation simulation(1);
    Session session(simulation, nullptr, Session::Recording::On);
    scenario::StartState start = session.recordingStart();
    ASSERT_GT(start.nominal, 0.0);
    start.nominal = 2 * start.nominal;
    ASSERT_EQ(session.saveExercise(path, start, session.recordedExercise()), 0);
    const double before = Globals().nominalVoltage();
    ASSERT_TRUE(session.open(path, Session::Opening::InPlace).read);
    EXPECT_EQ(Globals().nominalVoltage(), 2 * before);
}

// kelvra-sim notes a save in the events only when the file was written, as the desktop does.
TEST(Session, OnlyAWrittenFileIsNotedAsSaved) {
    test::TempDir dir;
    sim::Options options;
    std::string error;
    ASSERT_TRUE(
        sim::ParseOptions({"--seconds", "2", "--at", "1:save=" + dir.file("no/x.cfg"), "--at",
                           "1:save=" + dir.file("x.cfg"), "--events", dir.file("ev.csv")},
                          options, error))
        << error;
    std::string events;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    sim::RunReport report;
    {
        test::RecordingSink sink;
        report = sim::Run(options, out, &events);
    }
    std::fclose(out);
    ResetGlobalSettings();
    ASSERT_EQ(report.failedSaves.size(), 1U);
    EXPECT_EQ(events.find("no/x.cfg"), std::string::npos) << events;
    EXPECT_NE(events.find(dir.file("x.cfg")), std::string::npos) << events;
}

} // namespace
} // namespace kelvra
