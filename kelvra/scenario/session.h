// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/event_kernel.h"
#include "kelvra/params/parameter_file.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/load_profile.h"
#include "kelvra/scenario/timeline.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvra {
class Recorder;
class Simulation;
} // namespace kelvra

namespace kelvra::scenario {

// Whether the file at path has an exercise section worth a lesson (any of the keys a lesson
// reads); says nothing about a file that cannot be read.
bool IsLessonFile(const std::string& path);

// A lesson file of a folder and its titles (plain, then _de, _en, _es).
struct LessonEntry {
    std::string path;
    Exercise titles; // title and titles only
};
// The lesson files (*.cfg with an exercise section) of folder, by file name; none when the
// folder cannot be read.
std::vector<LessonEntry> ListLessons(const std::string& folder);

// Where a recording of the user's actions starts from: the settings and units as a Save would
// write them, and the load, line, taps and modes that an exercise section restores.
struct StartState {
    std::vector<ParameterSnapshot::Entry> configuration;
    double nominal = 0.0;
    int units = 0;
    Exercise exercise; // load, line, taps and manual
};

// What one run of the simulator does with files and timelines, the same for the desktop, the
// command line and the tests: opening a configuration or exercise file (read once, noted in the
// recorder as what happened), saving one (noted only when it was written), carrying out the
// actions of a timeline, a lesson's start and restart, and the recording of what the user does
// from which "Save as exercise" writes a new exercise.
class Session {
public:
    // With recording, a TimelineRecorder writes down the user's actions from the start on (the
    // desktop); without, nothing watches the run for it (kelvra-sim).
    enum class Recording { Off, On };
    Session(Simulation& simulation, Recorder* recorder, Recording recording = Recording::Off);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // How an exercise file is opened. InPlace, as kelvra-sim opens --config and open=: the file
    // goes into the running simulation and its timeline plays at once. AsLesson, as the desktop
    // opens one: the simulation first goes back to where a fresh start has it (taps, modes,
    // pauses, integrators, the recorder's counters, log and ring, the clock at 0), and the
    // timeline waits for start(). A file without the section opens in place either way.
    enum class Opening { InPlace, AsLesson };
    struct Opened {
        bool read = false;     // false: the box said why, and nothing changed
        bool exercise = false; // the file has an exercise section
    };
    Opened open(const std::string& path, Opening opening);
    // Writes the simulation's configuration to path, with an exercise's section when one is
    // given. 0, or 1 after the box that says the file could not be written; only a written file
    // is noted in the recorder.
    int save(const std::string& path, const Exercise* exercise = nullptr);
    // Writes an exercise from the start state of the recording (not the state of now): its
    // settings and units, with the exercise's load, line, taps, modes and timeline.
    int saveExercise(const std::string& path, const StartState& start, const Exercise& exercise);
    // Carries out one action as the user would through the windows, without draining the
    // commands it posted; 0, or 1 for a save= whose file could not be written. A load, line or
    // nominal voltage typed so holds against a playing profile until its next row.
    int perform(const Action& action);

    // Reads the load profile at path and plays it from the present instant, replacing one that
    // plays; false after the box that says why it was refused (the one playing goes on).
    bool playProfile(const std::string& path);
    void stopProfile();
    ProfilePlayer& profile() { return m_profile; }
    const ProfilePlayer& profile() const { return m_profile; }

    // The lesson: the exercise opened AsLesson, until end().
    bool lessonActive() const { return m_lessonActive; }
    bool lessonStarted() const { return m_lessonStarted; }
    const std::string& lessonPath() const { return m_lessonPath; }
    const ExerciseRead& lesson() const { return m_lesson; }
    // Starts the lesson's timeline from the present instant.
    void start();
    // Opens the lesson's file again: the state of its opening, waiting for start().
    bool restart();
    // Stops the timeline; the simulation goes on as it is.
    void end();
    // The lesson's next action and when (ms after the start); none when its timeline is over.
    const Action* nextAction() const;
    std::optional<EventKernel::Ms> nextActionAt() const;
    std::size_t actionsDone() const;

    // The recording (Recording::On only; nullptr else). It starts anew at every opening and at
    // restartRecording().
    const TimelineRecorder* recording() const { return m_recording.get(); }
    void restartRecording();
    // Where the recording started from.
    const StartState& recordingStart() const { return m_recordingStart; }
    // The exercise "Save as exercise" offers: the start state's load, line, taps and modes, the
    // lesson's texts (if one is open), and a timeline of the lesson's actions (as played, or as
    // they would play from the start) merged with what the user did, in the order of their times.
    Exercise recordedExercise() const;

    TimelinePlayer& player() { return m_player; }
    Simulation& simulation() { return m_simulation; }

private:
    void performFromTimeline(const Action& action);
    void performFromProfile(const Action& action, bool glide);
    int carryOut(const Action& action);
    StartState captureStart() const;

    Simulation& m_simulation;
    Recorder* m_recorder;
    TimelinePlayer m_player;
    ProfilePlayer m_profile;
    // The profile of the lesson opened, played from its start.
    std::optional<LoadProfile> m_lessonProfile;
    std::unique_ptr<TimelineRecorder> m_recording;
    StartState m_recordingStart;
    ExerciseRead m_lesson;
    std::string m_lessonPath;
    bool m_lessonActive = false;
    bool m_lessonStarted = false;
};

// A start state as it stands now: what "Save as exercise" would keep of it.
StartState CaptureStartState(Simulation& simulation);

} // namespace kelvra::scenario
