// SPDX-License-Identifier: MIT
#include "kelvra/sim/lesson.h"

#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"

#include <algorithm>
#include <filesystem>

namespace kelvra::sim {

bool IsLessonFile(const std::string& path) {
    return ParseExercise(path).present;
}

// Each .cfg file is parsed in full here. A file counts only when the parse reports the section as
// present; other extensions are skipped without being read.
std::vector<LessonEntry> ListLessons(const std::string& folder) {
    std::vector<LessonEntry> lessons;
    std::error_code error;
    // The error_code form of the constructor reports a missing or unreadable folder through error
    // instead of throwing, and such a folder gives an empty list.
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return lessons;
    }
    for (const auto& entry : it) {
        if (entry.path().extension() != ".cfg") {
            continue;
        }
        ExerciseRead read = ParseExercise(entry.path().string());
        if (!read.present) {
            continue;
        }
        LessonEntry lesson;
        lesson.path = entry.path().string();
        // An empty exercise title falls back to the file stem, so a lesson file intro.cfg without
        // a title is listed as "intro".
        lesson.titles.title =
            read.exercise.title.empty() ? entry.path().stem().string() : read.exercise.title;
        lesson.titles.titles = read.exercise.titles;
        lessons.push_back(std::move(lesson));
    }
    // Directory iteration has no set order, so sorting by full path keeps the list the same from
    // one call to the next.
    std::sort(lessons.begin(), lessons.end(),
              [](const LessonEntry& a, const LessonEntry& b) { return a.path < b.path; });
    return lessons;
}

Lesson::Lesson(Simulation& simulation, TimelinePlayer& timeline, Recorder* recorder)
    : m_simulation(simulation), m_timeline(timeline), m_recorder(recorder) {}

bool Lesson::open(const std::string& path) {
    // The timeline stops first so that no action left from the previous lesson fires into the
    // simulation that is about to restart.
    m_timeline.stop();
    m_active = false;
    m_started = false;
    m_path = path;
    // Cleared before anything is read, so a failed read leaves no stale actions for nextAction or
    // actionsDone.
    m_read = ExerciseRead{};
    // Exactly the start of kelvra-sim --config: a new simulation of the default three units
    // with a recorder watching from before the file is read.
    m_simulation.restart();
    if (m_recorder != nullptr) {
        m_recorder->restart();
    }
    // Noted as kelvra-sim notes an opened file, so that both logs agree.
    if (m_recorder != nullptr) {
        m_recorder->beginOpening();
    }
    const bool read = m_simulation.mainWindow().open(path);
    if (m_recorder != nullptr) {
        m_recorder->endOpening(path, read);
    }
    if (!read) {
        return false;
    }
    m_read = OpenExercise(path, m_simulation, nullptr);
    m_simulation.kernel().drainPosted();
    m_active = m_read.present;
    return m_active;
}

void Lesson::start() {
    if (!m_active) {
        return;
    }
    m_started = true;
    // The timeline plays the actions read at open, and actionsDone counts against this same list.
    m_timeline.start(m_read.actions);
}

bool Lesson::restart() {
    // A copy, so that open never reads a path that its own assignment to m_path is changing.
    const std::string path = m_path;
    return open(path);
}

void Lesson::end() {
    m_timeline.stop();
    m_active = false;
    m_started = false;
}

std::size_t Lesson::actionsDone() const {
    if (!m_started) {
        return 0;
    }
    // With 5 actions and 2 still remaining on the timeline, 3 are done and nextAction points at
    // index 3.
    return m_read.actions.size() - m_timeline.remaining();
}

const Action* Lesson::nextAction() const {
    const std::size_t done = actionsDone();
    // Before start() done is 0, so an active lesson reports its first action. After end() m_active
    // is false, so nothing is reported.
    return m_active && done < m_read.actions.size() ? &m_read.actions[done] : nullptr;
}

std::optional<EventKernel::Ms> Lesson::nextActionAt() const {
    const Action* next = nextAction();
    return next != nullptr ? std::optional<EventKernel::Ms>(next->timeMs) : std::nullopt;
}

} // namespace kelvra::sim
