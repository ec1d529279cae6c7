// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/event_kernel.h"
#include "kelvra/sim/exercise.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvra {
class Recorder;
class Simulation;
} // namespace kelvra

namespace kelvra::sim {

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

// A lesson as the desktop runs it: opening the file puts the whole simulation back where a
// fresh start has it (taps, modes, pauses, integrators, the recorder's counters, log and ring,
// the clock at 0) and applies the file and its section, so every lesson starts from the same
// state whatever ran before; the timeline waits for start(), which counts its times from the
// instant it is called, as kelvra-sim counts them from the opening. Nothing here drives the
// clock: the caller pauses and runs it.
class Lesson {
public:
    Lesson(Simulation& simulation, TimelinePlayer& timeline, Recorder* recorder = nullptr);

    // False when the file could not be read at all (the boxes have said why) or has no
    // exercise section; the simulation has been restarted and holds what could be read.
    bool open(const std::string& path);
    // Starts the timeline from the present instant.
    void start();
    // Opens the same file again: the state of its opening, waiting for start().
    bool restart();
    // Stops the timeline; the simulation goes on as it is.
    void end();

    bool active() const { return m_active; }
    bool started() const { return m_started; }
    const std::string& path() const { return m_path; }
    const ExerciseRead& read() const { return m_read; }

    // The action that comes next and when (ms after the start); none when the timeline is
    // over or the lesson has not started and has no action.
    const Action* nextAction() const;
    std::optional<EventKernel::Ms> nextActionAt() const;
    // How many actions were carried out.
    std::size_t actionsDone() const;

private:
    Simulation& m_simulation;
    TimelinePlayer& m_timeline;
    Recorder* m_recorder;
    std::string m_path;
    ExerciseRead m_read;
    bool m_active = false;
    bool m_started = false;
};

} // namespace kelvra::sim
