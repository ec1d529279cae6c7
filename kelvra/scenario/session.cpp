// SPDX-License-Identifier: MIT
#include "kelvra/scenario/session.h"

#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/number_field.h"
#include "kelvra/params/number_text.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/trafo/trafo.h"

#include <algorithm>
#include <filesystem>

namespace kelvra::scenario {

namespace {

// The name of the in-memory copy a start state is written into; no file is ever read or written
// under it.
constexpr const char* kStartSnapshotName = "\x01kelvra start state";

// A dialog field: the typed text is read like an edit field, checked with a message and stored.
template <typename Set>
void setFromDialogText(Set& set, std::uint32_t id, const std::string& text) {
    // value starts at 0.0, so it holds a defined number before ReadNumberField fills it from the
    // typed text.
    double value = 0.0;
    ReadNumberField(nullptr, text, value);
    set.VarCheck(id, value, 1);
    set.SetVar(id, value);
}

// A timeline line split into its time and what follows the colon; false for a line that is no
// action (a timeline read from a file holds none such).
bool splitLine(const std::string& line, EventKernel::Ms& at, std::string& body) {
    Action action;
    std::string why;
    // The colon is looked up apart from ParseAction because the caller needs the text after it
    // unchanged, so that it can put a shifted time in front of that text.
    const auto colon = line.find(':');
    if (colon == std::string::npos || !ParseAction(line, action, why)) {
        return false;
    }
    at = action.timeMs;
    // Only the first colon splits the line. In a recorded line such as "3.2:trafo=1:key=0.5", body
    // is "trafo=1:key=0.5", and the unit's own colon stays in the body.
    body = line.substr(colon + 1);
    return true;
}

} // namespace

bool IsLessonFile(const std::string& path) {
    // ParseExercise is given the path and reads the file itself; only whether a section is present
    // is kept.
    return ParseExercise(path).present;
}

std::vector<LessonEntry> ListLessons(const std::string& folder) {
    std::vector<LessonEntry> lessons;
    std::error_code error;
    // The error_code form of the iterator lets a missing or unreadable folder give an empty list
    // instead of throwing.
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return lessons;
    }
    for (const auto& entry : it) {
        if (entry.path().extension() != ".cfg") {
            continue;
        }
        // Every .cfg file is parsed in full. A plain configuration without an exercise section is
        // left out.
        ExerciseRead read = ParseExercise(entry.path().string());
        if (!read.present) {
            continue;
        }
        LessonEntry lesson;
        lesson.path = entry.path().string();
        // An exercise without a title is listed under its file name without the extension. For
        // example, lessons/taps.cfg is listed as "taps".
        lesson.titles.title =
            read.exercise.title.empty() ? entry.path().stem().string() : read.exercise.title;
        lesson.titles.titles = read.exercise.titles;
        lessons.push_back(std::move(lesson));
    }
    // A directory iterator yields entries in no set order, so the list is sorted by full path.
    // Since every entry shares the folder prefix, this sorts by file name.
    std::sort(lessons.begin(), lessons.end(),
              [](const LessonEntry& a, const LessonEntry& b) { return a.path < b.path; });
    return lessons;
}

StartState CaptureStartState(Simulation& simulation) {
    StartState start;
    MainWindowModel& main = simulation.mainWindow();
    {
        // The snapshot exists under the reserved name before writeSets writes under that name, so
        // the sets land in memory. The braces end the snapshot's life once its entries are copied
        // out.
        ParameterSnapshot snapshot(kStartSnapshotName);
        main.writeSets(kStartSnapshotName);
        start.configuration = snapshot.entries();
    }
    // The nominal voltage is kept as a number beside the text entries, so that saveExercise can
    // write it again in the format Globals uses.
    start.nominal = Globals().nominalVoltage();
    start.units = main.unitCount();
    const NetPanelModel& load = simulation.loadPanel().model();
    const NetPanelModel& line = simulation.linePanel().model();
    // Panel values 1 and 2 are stored as text, the form in which an exercise section holds a load
    // or a line.
    start.exercise.load =
        std::make_pair(ShortestNumberText(load.value(1)), ShortestNumberText(load.value(2)));
    start.exercise.line =
        std::make_pair(ShortestNumberText(line.value(1)), ShortestNumberText(line.value(2)));
    // Only units 0 to units-1 are visited. A unit lacking either window leaves its taps and manual
    // slots as the Exercise default.
    for (int k = 0; k < start.units; ++k) {
        const auto i = static_cast<std::size_t>(k);
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            continue;
        }
        start.exercise.taps[i] = trafo->trafo().tapPosition();
        // manual is the inverse of the regulator's automatic mode.
        start.exercise.manual[i] = !vantor->vantor().isAutomatic();
    }
    return start;
}

// Both players call back into this session through lambdas that capture this. Copying is deleted,
// and the user-declared destructor stops a move from being generated, so the captured pointer
// always refers to this object.
Session::Session(Simulation& simulation, Recorder* recorder, Recording recording)
    : m_simulation(simulation), m_recorder(recorder),
      m_player(simulation, [this](const Action& action) { performFromTimeline(action); }),
      m_profile(simulation,
                [this](const Action& action, bool glide) { performFromProfile(action, glide); }) {
    if (recording == Recording::On) {
        m_recording = std::make_unique<TimelineRecorder>(simulation);
        // The start state is taken right after the recorder is made, so its lines and the start
        // state count from the same instant.
        m_recordingStart = captureStart();
    }
}

Session::~Session() = default;

Session::Opened Session::open(const std::string& path, Opening opening) {
    MainWindowModel& main = m_simulation.mainWindow();
    // The one reading of the file: the settings, the units and the exercise all come from it.
    const ParameterFileReader file(path, ParameterFile::Configuration);
    ExerciseRead read = ParseExercise(file.contents());
    const bool asLesson = opening == Opening::AsLesson && read.present;
    if (asLesson) {
        // Exactly the start of kelvra-sim --config: a new simulation of the default three
        // units with a recorder watching from before the file is read.
        end();
        m_simulation.restart();
        if (m_recorder != nullptr) {
            m_recorder->restart();
        }
    }
    // Noted as kelvra-sim notes an opened file, so that both logs agree.
    if (m_recorder != nullptr) {
        // beginOpening and endOpening bracket main.open, so the recorder knows which notes belong
        // to the opening.
        m_recorder->beginOpening();
    }
    const bool opened = main.open(file);
    if (m_recorder != nullptr) {
        m_recorder->endOpening(path, opened);
    }
    if (!opened) {
        return {}; // its box said why, and nothing changed: the section is not read either
    }
    // The section's network and units are applied after main.open, so an exercise's values
    // override what the settings of the same file set.
    if (read.present) {
        ReportSkippedEntries(read, path, &main);
        ApplyExerciseNetwork(read.exercise, m_simulation);
        ApplyExerciseUnits(read.exercise, m_simulation);
        // A profile that cannot be read is named in its box; the exercise runs without it.
        std::optional<LoadProfile> profile;
        if (read.exercise.profile) {
            profile.emplace();
            // A profile that fails to load is dropped, so neither a lesson nor in-place play gets
            // a half-filled one.
            if (!LoadLoadProfile(ExerciseProfilePath(path, *read.exercise.profile), *profile,
                                 &main)) {
                profile.reset();
            }
        }
        if (asLesson) {
            // Commands posted by the opening are carried out now, so the state that a later
            // start() begins from already includes them.
            m_simulation.kernel().drainPosted();
            // m_lesson keeps the actions and texts until the next lesson opening. start() plays
            // its actions, and actionsDone and nextAction index into them.
            m_lesson = std::move(read);
            m_lessonPath = path;
            m_lessonActive = true;
            m_lessonProfile = std::move(profile);
        } else {
            // In place, the timeline starts at once and its times count from the present instant.
            m_player.start(read.actions);
            if (profile) {
                m_profile.start(std::move(*profile));
            }
        }
    }
    if (m_recording) {
        // What the opening posted belongs to the start, not to the recording.
        m_simulation.kernel().drainPosted();
        restartRecording();
    }
    // asLesson is tested first because read may have been moved into m_lesson above. asLesson
    // already implies that the section was present.
    return {true, asLesson || read.present};
}

int Session::save(const std::string& path, const Exercise* exercise) {
    // Without an exercise, only the configuration is written. With one, the writer gets a callback
    // that appends the section, and the pointer it captures must stay valid through the call.
    const int status =
        exercise == nullptr
            ? m_simulation.mainWindow().save(path)
            : m_simulation.mainWindow().save(path, [exercise](ParameterFileWriter& writer) {
                  WriteExercise(writer, *exercise);
              });
    if (status == 0 && m_recorder != nullptr) {
        m_recorder->note(RecorderEvent::Kind::Saved, path);
    }
    return status;
}

int Session::saveExercise(const std::string& path, const StartState& start,
                          const Exercise& exercise) {
    // Unlike save, the settings come from the start state's snapshot entries and not from the live
    // sets, so the file holds the settings as they were when the recording began.
    ParameterFileWriter file(path, ParameterFile::Configuration);
    const std::string globals = Globals().section();
    // When GetIniName gives nullptr, no entry counts as the nominal voltage, and every value is
    // copied as captured.
    const char* nominalKey = Globals().GetIniName(kVarNennspannung);
    for (const ParameterSnapshot::Entry& entry : start.configuration) {
        std::string value = entry.value;
        // The nominal voltage is part of the start the dialog lets the trainer change.
        if (nominalKey != nullptr && entry.key == nominalKey && entry.section == globals) {
            double nominal = start.nominal;
            // The captured text is replaced only when CheckVar returns 0 for the start state's
            // nominal voltage. The new text has GetVarFrac's digit count; for example, 2 digits
            // turn 110 into "110.00".
            if (Globals().CheckVar(kVarNennspannung, nominal, 0) == 0) {
                value =
                    FormatFixed(nominal, static_cast<int>(Globals().GetVarFrac(kVarNennspannung)));
            }
        }
        file.writeString(entry.section, entry.key, value);
    }
    // The exercise section is written after all the settings, into the same file, before the
    // single commit.
    WriteExercise(file, exercise);
    const int status = file.commit(&m_simulation.mainWindow());
    if (status == 0 && m_recorder != nullptr) {
        m_recorder->note(RecorderEvent::Kind::Saved, path);
    }
    return status;
}

// Only a typed load, line or nominal voltage marks the profile's input. carryOut, which the
// profile itself uses, does not mark it, so a profile's own steps never hold the profile.
int Session::perform(const Action& action) {
    switch (action.kind) {
    case Action::Kind::Load:
        m_profile.typed(ProfileInput::Load);
        break;
    case Action::Kind::Line:
        m_profile.typed(ProfileInput::Line);
        break;
    case Action::Kind::Nominal:
        m_profile.typed(ProfileInput::Nominal);
        break;
    default:
        break;
    }
    return carryOut(action);
}

int Session::carryOut(const Action& action) {
    MainWindowModel& main = m_simulation.mainWindow();
    switch (action.kind) {
    case Action::Kind::Load:
        TypeIntoPanel(m_simulation.loadPanel(), {action.first, action.second});
        break;
    case Action::Kind::Line:
        TypeIntoPanel(m_simulation.linePanel(), {action.first, action.second});
        break;
    case Action::Kind::Nominal: {
        // The voltage is set only when the check returns 0, but nominalVoltageChanged is called in
        // both cases.
        double volts = action.number;
        if (Globals().CheckVar(kVarNennspannung, volts, 1) == 0) {
            Globals().SetVar(kVarNennspannung, volts);
        }
        main.nominalVoltageChanged();
        break;
    }
    case Action::Kind::Trafo:
        // Trafo and Reg act only when the unit's window exists. An action for a missing unit does
        // nothing and returns 0.
        if (TrafoWindowModel* trafo = main.trafoWindow(action.unit)) {
            setFromDialogText(trafo->trafo(), action.varId, action.first);
        }
        break;
    case Action::Kind::Reg:
        if (VantorWindowModel* vantor = main.vantorWindow(action.unit)) {
            setFromDialogText(vantor->vantor(), action.varId, action.first);
        }
        break;
    case Action::Kind::Raise:
    case Action::Kind::Lower:
    case Action::Kind::Manual:
    case Action::Kind::Auto:
        if (VantorWindowModel* vantor = main.vantorWindow(action.unit)) {
            const int code = action.kind == Action::Kind::Raise    ? Cmd::Raise
                             : action.kind == Action::Kind::Lower  ? Cmd::Lower
                             : action.kind == Action::Kind::Manual ? Cmd::Manual
                                                                   : Cmd::Auto;
            // The command is posted, not run. It waits in the kernel until the caller drains it,
            // as performFromTimeline, performFromProfile and the player do.
            m_simulation.kernel().post(*vantor, code);
        }
        break;
    case Action::Kind::Add:
        main.addUnit();
        break;
    case Action::Kind::Remove:
        main.removeUnit();
        break;
    case Action::Kind::Open:
        // A nested open is always in place, so a timeline's open= never starts a lesson. Its
        // Opened result is dropped and 0 is returned.
        open(action.first, Opening::InPlace);
        break;
    case Action::Kind::Save:
        // Save is the only kind whose status is passed on; every other kind returns 0.
        return save(action.first);
    }
    return 0;
}

void Session::performFromTimeline(const Action& action) {
    // perform is used here, not carryOut, so a timeline's typed load holds a playing profile just
    // as the user's typing would.
    perform(action);
    m_simulation.kernel().drainPosted();
    if (m_recording) {
        // absorb takes the timeline's result as already seen, so the recorder does not write it
        // down as the user's doing.
        m_recording->absorb();
    }
}

void Session::performFromProfile(const Action& action, bool glide) {
    // A step between rows is the profile's glide: the log names the rows, not every step.
    if (glide && m_recorder != nullptr) {
        m_recorder->beginGlide();
    }
    // carryOut is used so the profile's own rows do not mark its inputs as typed. Draining inside
    // the glide bracket keeps the posted commands' log inside the glide.
    carryOut(action);
    m_simulation.kernel().drainPosted();
    if (glide && m_recorder != nullptr) {
        m_recorder->endGlide();
    }
    if (m_recording) {
        m_recording->absorb();
    }
}

bool Session::playProfile(const std::string& path) {
    LoadProfile profile;
    // A profile that fails to load never reaches m_profile.start, so the one playing goes on
    // untouched.
    if (!LoadLoadProfile(path, profile, &m_simulation.mainWindow())) {
        return false;
    }
    m_profile.start(std::move(profile));
    return true;
}

void Session::stopProfile() {
    m_profile.stop();
}

void Session::start() {
    // Without a lesson opened AsLesson, start does nothing.
    if (!m_lessonActive) {
        return;
    }
    m_lessonStarted = true;
    m_player.start(m_lesson.actions);
    if (m_lessonProfile) {
        // The profile is copied, not moved, so m_lessonProfile stays available for a later
        // start().
        m_profile.start(*m_lessonProfile);
    }
}

bool Session::restart() {
    // The path is copied because open assigns m_lessonPath itself; the copy keeps open from being
    // handed a reference to the member it rewrites.
    const std::string path = m_lessonPath;
    // The result is true only when a path is known, the file reopens with an exercise section, and
    // open has made the lesson active again.
    return !path.empty() && open(path, Opening::AsLesson).exercise && m_lessonActive;
}

// m_lesson and m_lessonPath are kept, so restart() can still reopen the lesson after end().
void Session::end() {
    m_player.stop();
    m_profile.stop();
    m_lessonProfile.reset();
    m_lessonActive = false;
    m_lessonStarted = false;
}

std::size_t Session::actionsDone() const {
    if (!m_lessonStarted) {
        return 0;
    }
    // remaining counts the player's copy of the lesson's actions. For example, 5 actions with 2
    // remaining gives 3 done.
    return m_lesson.actions.size() - m_player.remaining();
}

const Action* Session::nextAction() const {
    // done is 0 before start(), so the first action is offered as next while the lesson waits.
    const std::size_t done = actionsDone();
    return m_lessonActive && done < m_lesson.actions.size() ? &m_lesson.actions[done] : nullptr;
}

std::optional<EventKernel::Ms> Session::nextActionAt() const {
    const Action* next = nextAction();
    // The time is in milliseconds after the lesson's start, as timeMs holds it.
    return next != nullptr ? std::optional<EventKernel::Ms>(next->timeMs) : std::nullopt;
}

void Session::restartRecording() {
    if (!m_recording) {
        return;
    }
    // The recorder's lines and start time are reset first, then the start state is taken at that
    // same instant.
    m_recording->restart();
    m_recordingStart = captureStart();
}

StartState Session::captureStart() const {
    return CaptureStartState(m_simulation);
}

Exercise Session::recordedExercise() const {
    // The lesson's texts are kept when a lesson is active. The start state's load, line, taps and
    // modes replace the lesson's own, and the timeline is rebuilt below.
    Exercise exercise = m_lessonActive ? m_lesson.exercise : Exercise{};
    exercise.load = m_recordingStart.exercise.load;
    exercise.line = m_recordingStart.exercise.line;
    exercise.taps = m_recordingStart.exercise.taps;
    exercise.manual = m_recordingStart.exercise.manual;
    exercise.timeline.clear();
    if (!m_recording) {
        return exercise;
    }
    struct Timed {
        EventKernel::Ms at;
        std::string line;
    };
    std::vector<Timed> timed;
    if (m_lessonActive) {
        // The lesson's actions count from its start; the recording from its own.
        const EventKernel::Ms offset =
            m_lessonStarted ? m_player.startedAt() - m_recording->startedAt() : 0;
        for (const std::string& line : m_lesson.exercise.timeline) {
            EventKernel::Ms at = 0;
            std::string body;
            // What was played before the recording began is part of its start.
            if (splitLine(line, at, body) && (offset >= 0 || at >= -offset)) {
                timed.push_back(
                    {at + offset,
                     offset == 0 ? line : TimelineRecorder::timeText(at + offset) + ":" + body});
            }
        }
    }
    for (const std::string& line : m_recording->lines()) {
        EventKernel::Ms at = 0;
        std::string body;
        if (splitLine(line, at, body)) {
            timed.push_back({at, line});
        }
    }
    // Sorting by time only, and stably, keeps lesson lines ahead of recorded ones at equal times,
    // and keeps each group in its own order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.at < b.at; });
    for (const Timed& entry : timed) {
        exercise.timeline.push_back(entry.line);
    }
    return exercise;
}

} // namespace kelvra::scenario
