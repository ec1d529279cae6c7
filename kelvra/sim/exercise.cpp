// SPDX-License-Identifier: MIT
#include "kelvra/sim/exercise.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/parameter_file.h"
#include "kelvra/params/shared_utils.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/sim/sim_runner.h"
#include "platform/core/profile_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace kelvra::sim {

namespace {

// The largest time the kernel can hold; arm() aims an action at it instead of adding an offset
// that would overflow.
constexpr EventKernel::Ms kClockEnd = std::numeric_limits<EventKernel::Ms>::max();

// No lesson needs more; a larger count is a damaged file, not a longer lesson.
constexpr int kMaxActions = 999;
// The text may fill a dialog; the other values are short.
constexpr std::size_t kMaxTextChars = 4000;
// The limit handed to getString for every key but the texts.
constexpr std::size_t kMaxValueChars = 400;

// The text keeps its line breaks on the one line a profile value has: "\n" stands for a break
// and "\\" for a backslash.
std::string escapeText(const std::string& text) {
    // The backslash is doubled before anything else, so a text that already holds a backslash
    // followed by n comes back as those two characters and not as a break. Carriage returns are
    // dropped, so a CR LF break is written as one "\n". Example: a, break, b, backslash becomes
    // a\nb\\.
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Only the two sequences escapeText writes are read back; any other backslash stays as it stands.
std::string unescapeText(const std::string& text) {
    std::string out;
    // Scanning left to right, a doubled backslash is taken as a pair first, so "\\n" read from the
    // file gives a backslash and an n, not a break.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A network value counts as a number only when ParseNumber answers 0 and the text has no space in
// it.
bool isNumberText(const std::string& text) {
    double value = 0.0;
    return text.find(' ') == std::string::npos && ParseNumber(text, value) == 0;
}

// Profile values come back trimmed; a missing key answers with a text no value can have.
constexpr const char* kMissing = "\n";

// Every key of the exercise section is read here, so comparing with kMissing tells an absent key
// from an empty value.
std::string read(const ProfileDocument& file, const char* key, std::size_t maxChars) {
    return file.getString(kExerciseSection, key, kMissing, maxChars);
}

// Keys count from 1: index 0 gives "Action1".
std::string actionKey(std::size_t i) {
    return "Action" + std::to_string(i + 1);
}

// The same numbering: ("Tap", 2) gives "Tap3".
std::string unitKey(const char* name, std::size_t i) {
    return name + std::to_string(i + 1);
}

// The whole text must be one int in [low, high]: "3x", " 3", "+3", an empty text or a number out
// of range return false and leave value untouched.
bool readInteger(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || parsed < low ||
        parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

// Opening or saving a file is refused in a timeline. parsed may be null and is written only when
// the line is accepted.
TimelineProblem CheckTimelineLine(const std::string& text, Action* parsed) {
    Action action;
    std::string why;
    if (!ParseAction(text, action, why)) {
        return TimelineProblem::NotAnAction;
    }
    if (action.kind == Action::Kind::Open || action.kind == Action::Kind::Save) {
        return TimelineProblem::FileAction;
    }
    if (parsed != nullptr) {
        *parsed = action;
    }
    return TimelineProblem::None;
}

// A file that does not load gives the default result. Otherwise a value that cannot be used is
// listed in skipped with its text, the rest is still taken, and all the skipped entries are shown
// together in one warning.
ExerciseRead ReadExercise(const std::string& path, MessageOwner owner) {
    ExerciseRead result;
    ProfileDocument file;
    if (file.load(path, kMaxParameterFileBytes) != ProfileDocument::LoadStatus::Loaded) {
        return result;
    }
    // Every key is read up front: whether the file holds an exercise at all is decided from all of
    // them together.
    const std::string count = read(file, "Actions", kMaxValueChars);
    const std::string title = read(file, "Title", kMaxValueChars);
    const std::string text = read(file, "Text", kMaxTextChars);
    const std::array<std::string, 4> network{
        read(file, "Iw", kMaxValueChars), read(file, "Ib", kMaxValueChars),
        read(file, "R", kMaxValueChars), read(file, "X", kMaxValueChars)};
    const bool anyNetwork = std::any_of(network.begin(), network.end(),
                                        [](const std::string& v) { return v != kMissing; });
    Exercise& exercise = result.exercise;
    bool anyLanguage = false;
    // A language's own title and text are optional and are kept only where the file has them;
    // either one alone marks the file as holding an exercise.
    for (std::size_t l = 0; l < kExerciseLanguageKeys.size(); ++l) {
        const std::string suffix = kExerciseLanguageKeys[l];
        const std::string localTitle = read(file, ("Title" + suffix).c_str(), kMaxValueChars);
        const std::string localText = read(file, ("Text" + suffix).c_str(), kMaxTextChars);
        if (localTitle != kMissing) {
            exercise.titles[l] = localTitle;
            anyLanguage = true;
        }
        if (localText != kMissing) {
            exercise.texts[l] = unescapeText(localText);
            anyLanguage = true;
        }
    }
    std::array<std::string, 10> taps;
    std::array<std::string, 10> manual;
    bool anyUnit = false;
    // Ten unit slots, each with an optional Tap and Manual key.
    for (std::size_t i = 0; i < taps.size(); ++i) {
        taps[i] = read(file, unitKey("Tap", i).c_str(), kMaxValueChars);
        manual[i] = read(file, unitKey("Manual", i).c_str(), kMaxValueChars);
        anyUnit = anyUnit || taps[i] != kMissing || manual[i] != kMissing;
    }
    // A file without any exercise key, such as a plain parameter file, returns here with nothing
    // filled in and no warning.
    result.present = count != kMissing || title != kMissing || text != kMissing || anyNetwork ||
                     anyLanguage || anyUnit;
    if (!result.present) {
        return result;
    }
    // A missing title or text becomes empty; the text is unescaped as it was escaped on writing.
    exercise.title = title != kMissing ? title : std::string();
    exercise.text = text != kMissing ? unescapeText(text) : std::string();
    for (std::size_t i = 0; i < taps.size(); ++i) {
        int tap = 0;
        if (taps[i] != kMissing) {
            // A tap outside ±kMaxExerciseTap, or a Manual value other than 0 or 1, is skipped and
            // leaves that unit's entry unset.
            if (readInteger(taps[i], -kMaxExerciseTap, kMaxExerciseTap, tap)) {
                exercise.taps[i] = tap;
            } else {
                result.skipped.push_back(unitKey("Tap", i) + "=" + taps[i]);
            }
        }
        int isManual = 0;
        if (manual[i] != kMissing) {
            if (readInteger(manual[i], 0, 1, isManual)) {
                exercise.manual[i] = isManual == 1;
            } else {
                result.skipped.push_back(unitKey("Manual", i) + "=" + manual[i]);
            }
        }
    }

    // A pair is restored only whole: half a load is not the load the trainer saved.
    constexpr std::array<const char*, 4> kNetworkKeys{"Iw", "Ib", "R", "X"};
    // Pair 0 is Iw and Ib, the load; pair 1 is R and X, the line. A pair with neither key is
    // passed over in silence; one with a missing or non-numeric half lists each bad half and is
    // not kept. The values are kept as text.
    for (std::size_t pair = 0; pair < 2; ++pair) {
        const std::string& first = network[2 * pair];
        const std::string& second = network[2 * pair + 1];
        if (first == kMissing && second == kMissing) {
            continue;
        }
        bool whole = true;
        for (std::size_t k = 2 * pair; k < 2 * pair + 2; ++k) {
            if (network[k] == kMissing || !isNumberText(network[k])) {
                const std::string shown =
                    network[k] == kMissing ? std::string(GetString(8015, 17)) : network[k];
                result.skipped.push_back(std::string(kNetworkKeys[k]) + "=" + shown);
                whole = false;
            }
        }
        if (whole) {
            (pair == 0 ? exercise.load : exercise.line) = std::make_pair(first, second);
        }
    }

    // The count must be a whole int from 0 to kMaxActions; any other value is listed and taken as
    // 0, so no action key is read.
    if (count != kMissing) {
        int actions = -1;
        const auto parsed = std::from_chars(count.data(), count.data() + count.size(), actions);
        if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || actions < 0 ||
            actions > kMaxActions) {
            result.skipped.push_back("Actions=" + count);
            actions = 0;
        }
        // Each of Action1 to ActionN is read: a missing, unparsable or file action line is listed,
        // a good one is kept both as its text and as the parsed action.
        for (std::size_t i = 0; i < static_cast<std::size_t>(actions); ++i) {
            const std::string key = actionKey(i);
            const std::string line = read(file, key.c_str(), kMaxValueChars);
            Action action;
            if (line == kMissing) {
                result.skipped.push_back(key + "=" + GetString(8015, 17));
            } else if (CheckTimelineLine(line, &action) != TimelineProblem::None) {
                result.skipped.push_back(key + "=" + line);
            } else {
                exercise.timeline.push_back(line);
                result.actions.push_back(action);
            }
        }
    }
    // Stable, so actions at the same time keep the file's order. Only the parsed list is sorted:
    // with Action1 at 20 s and Action2 at 5 s the actions run Action2 first while timeline keeps
    // the file order for writing back.
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });

    // The skipped entries, one per line, go into one warning with the path.
    if (!result.skipped.empty()) {
        std::string list;
        for (const std::string& entry : result.skipped) {
            list += (list.empty() ? "" : "\n") + entry;
        }
        ShowWarning(owner, FormatText(GetString(8009, 17), {path, list}));
    }
    return result;
}

// A language out of range, negative ones included since the cast makes them large, or without a
// title of its own falls back to the common title.
const std::string& Exercise::titleIn(int language) const {
    const auto l = static_cast<std::size_t>(language);
    return l < titles.size() && titles[l] ? *titles[l] : title;
}

// The same fallback for the text.
const std::string& Exercise::textIn(int language) const {
    const auto l = static_cast<std::size_t>(language);
    return l < texts.size() && texts[l] ? *texts[l] : text;
}

// Writes the keys ReadExercise reads back; the texts are escaped, the optional entries are written
// only when set, and the network values are written as the text they were read as.
void WriteExercise(ParameterFileWriter& file, const Exercise& exercise) {
    file.writeString(kExerciseSection, "Title", exercise.title);
    file.writeString(kExerciseSection, "Text", escapeText(exercise.text));
    for (std::size_t l = 0; l < kExerciseLanguageKeys.size(); ++l) {
        const std::string suffix = kExerciseLanguageKeys[l];
        if (exercise.titles[l]) {
            file.writeString(kExerciseSection, "Title" + suffix, *exercise.titles[l]);
        }
        if (exercise.texts[l]) {
            file.writeString(kExerciseSection, "Text" + suffix, escapeText(*exercise.texts[l]));
        }
    }
    for (std::size_t i = 0; i < exercise.taps.size(); ++i) {
        if (exercise.taps[i]) {
            file.writeString(kExerciseSection, unitKey("Tap", i),
                             std::to_string(*exercise.taps[i]));
        }
        if (exercise.manual[i]) {
            file.writeString(kExerciseSection, unitKey("Manual", i), "1");
        }
    }
    if (exercise.load) {
        file.writeString(kExerciseSection, "Iw", exercise.load->first);
        file.writeString(kExerciseSection, "Ib", exercise.load->second);
    }
    if (exercise.line) {
        file.writeString(kExerciseSection, "R", exercise.line->first);
        file.writeString(kExerciseSection, "X", exercise.line->second);
    }
    // The count says how many follow, so that the surplus keys of a longer timeline saved into
    // the same file before are not read as part of this one.
    file.writeString(kExerciseSection, "Actions", std::to_string(exercise.timeline.size()));
    for (std::size_t i = 0; i < exercise.timeline.size(); ++i) {
        file.writeString(kExerciseSection, actionKey(i), exercise.timeline[i]);
    }
}

// Types the saved texts into the panel's two fields and applies them as a user would, the load
// before the line.
void ApplyExerciseNetwork(const Exercise& exercise, Simulation& simulation) {
    // Both values are entered before Apply, so the model takes the pair together.
    const auto type = [](NetPanel& panel, const std::pair<std::string, std::string>& values) {
        panel.editField(NetPanel::Value1, values.first);
        panel.editField(NetPanel::Value2, values.second);
        panel.model().Apply();
    };
    if (exercise.load) {
        type(simulation.loadPanel(), *exercise.load);
    }
    if (exercise.line) {
        type(simulation.linePanel(), *exercise.line);
    }
}

// Only units the main window has, each with both its transformer and regulator window, are set; a
// unit with no saved tap keeps its position.
void ApplyExerciseUnits(const Exercise& exercise, Simulation& simulation) {
    MainWindowModel& main = simulation.mainWindow();
    for (int k = 0; k < main.unitCount(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            continue;
        }
        // Step by step, so that the voltage follows the tap as a tap change moves it.
        clTrafo& plant = trafo->trafo();
        while (exercise.taps[i] && plant.tapPosition() < *exercise.taps[i]) {
            plant.TapUp();
        }
        while (exercise.taps[i] && plant.tapPosition() > *exercise.taps[i]) {
            plant.TapDown();
        }
        if (exercise.manual[i]) {
            // Manual is posted to the regulator as a command through the kernel rather than set on
            // it directly.
            simulation.kernel().post(*vantor, Cmd::Manual);
        }
    }
}

// The network is applied before the units, and the timeline starts only after both, so its times
// count from an exercise already in place. Nothing is applied from a file without exercise keys.
ExerciseRead OpenExercise(const std::string& path, Simulation& simulation,
                          TimelinePlayer* timeline) {
    ExerciseRead read = ReadExercise(path, &simulation.mainWindow());
    if (read.present) {
        ApplyExerciseNetwork(read.exercise, simulation);
        ApplyExerciseUnits(read.exercise, simulation);
        if (timeline != nullptr) {
            timeline->start(read.actions);
        }
    }
    return read;
}

std::string ShortestNumberText(double value) {
    if (value == 0.0) {
        return "0"; // also for -0.0, which a panel shows as 0
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// --- TimelinePlayer ----------------------------------------------------------------------

TimelinePlayer::TimelinePlayer(Simulation& simulation, Recorder* recorder)
    : m_simulation(simulation), m_recorder(recorder) {}

// No timer of the kernel may still point at a destroyed player.
TimelinePlayer::~TimelinePlayer() {
    m_simulation.kernel().forgetTimers(*this);
}

// Sorted again since callers may pass any order; action times count from the kernel's time now,
// e.g. started at 60000 ms, an action at 5000 ms is due at 65000 ms.
void TimelinePlayer::start(std::vector<Action> actions) {
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });
    m_actions = std::move(actions);
    m_next = 0;
    m_start = m_simulation.kernel().now();
    arm();
}

// The timer is killed and the list cleared, so a later arm() finds nothing to run.
void TimelinePlayer::stop() {
    m_simulation.kernel().killTimer(*this, kTimerId);
    m_actions.clear();
    m_next = 0;
}

// One timer under kTimerId, set for the next action only; when none is left it is killed.
void TimelinePlayer::arm() {
    EventKernel& kernel = m_simulation.kernel();
    if (!running()) {
        kernel.killTimer(*this, kTimerId);
        return;
    }
    // When timeMs exceeds kClockEnd - m_start the sum would overflow, so the action is set at
    // kClockEnd instead.
    const EventKernel::Ms at = m_actions[m_next].timeMs > kClockEnd - m_start
                                   ? kClockEnd
                                   : m_start + m_actions[m_next].timeMs;
    // An action already due gets a delay of 0; the other duration passed to setTimer is held at 1
    // or more.
    const EventKernel::Ms delay = std::max<EventKernel::Ms>(0, at - kernel.now());
    kernel.setTimer(*this, kTimerId, std::max<EventKernel::Ms>(1, delay), false, kTimerPriority,
                    delay);
}

// Every action due by now runs in this one call, in sorted order, and the timer is then set for
// the next.
void TimelinePlayer::timer(int id) {
    if (id != kTimerId) {
        return;
    }
    EventKernel& kernel = m_simulation.kernel();
    while (running() && m_start + m_actions[m_next].timeMs <= kernel.now()) {
        const Action action = m_actions[m_next++];
        PerformAction(action, m_simulation, m_recorder);
        // Commands the action posted are carried out before the next action runs, so a later
        // action sees their effect.
        kernel.drainPosted();
    }
    arm();
}

// --- ActionTimeline ----------------------------------------------------------------------

ActionTimeline::ActionTimeline(Simulation& simulation) : m_simulation(simulation) {
    // The observer is called at each instant of the simulation; restart() then takes the snapshot
    // the first changes are measured from.
    m_observerId =
        m_simulation.addInstantObserver([this](EventKernel::Ms at, bool) { observe(at); });
    restart();
}

// The lambda captures this, so it must be removed before the timeline goes.
ActionTimeline::~ActionTimeline() {
    m_simulation.removeInstantObserver(m_observerId);
}

// The snapshot taken here is the baseline: changes before a restart are never recorded.
void ActionTimeline::restart() {
    m_lines.clear();
    m_start = m_simulation.kernel().now();
    m_seen = look();
}

// Reads the load and line panels, the nominal voltage, the unit count and, for each of the ten
// slots that has a regulator window, whether it runs automatic and its display state; the other
// slots stay not present.
ActionTimeline::Seen ActionTimeline::look() const {
    Seen now;
    Simulation& simulation = m_simulation;
    now.iw = simulation.loadPanel().model().value(1);
    now.ib = simulation.loadPanel().model().value(2);
    now.r = simulation.linePanel().model().value(1);
    now.x = simulation.linePanel().model().value(2);
    now.nominal = Globals().nominalVoltage();
    now.units = Globals().trafoCount();
    MainWindowModel& main = simulation.mainWindow();
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (vantor == nullptr) {
            continue;
        }
        now.present[i] = true;
        now.automatic[i] = vantor->vantor().isAutomatic();
        now.state[i] = vantor->vantor().displayState();
    }
    return now;
}

// Each line is the time since restart in seconds, a colon and the action: at 72500 ms after a
// start at 60000 ms, "12.5:raise=3".
void ActionTimeline::add(EventKernel::Ms at, const std::string& action) {
    m_lines.push_back(ShortestNumberText(static_cast<double>(at - m_start) / 1000.0) + ":" +
                      action);
}

// One line is written for each difference from the last snapshot, then the snapshot is replaced,
// so each change is recorded once.
void ActionTimeline::observe(EventKernel::Ms at) {
    const Seen now = look();
    const Seen& was = m_seen;
    // Going from 2 units to 4 writes two "add" lines; from 3 to 1, two "remove" lines.
    for (int n = was.units; n < now.units; ++n) {
        add(at, "add");
    }
    for (int n = now.units; n < was.units; ++n) {
        add(at, "remove");
    }
    if (now.nominal != was.nominal) {
        add(at, "nominal=" + ShortestNumberText(now.nominal));
    }
    if (now.iw != was.iw || now.ib != was.ib) {
        add(at, "load=" + ShortestNumberText(now.iw) + "," + ShortestNumberText(now.ib));
    }
    if (now.r != was.r || now.x != was.x) {
        add(at, "line=" + ShortestNumberText(now.r) + "," + ShortestNumberText(now.x));
    }
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A unit is compared only when it was there in both snapshots, so a unit just added
        // records no switch or tap.
        if (!now.present[i] || !was.present[i]) {
            continue;
        }
        const std::string unit = std::to_string(k);
        if (now.automatic[i] != was.automatic[i]) {
            add(at, (now.automatic[i] ? "auto=" : "manual=") + unit);
        }
        // By hand means in manual operation: a tap that the regulator or its Master moves is
        // the simulation's doing, and replaying the timeline does it again by itself.
        if (!now.automatic[i] && now.state[i] != was.state[i]) {
            // A raise or lower is recorded when the state turns to it, once, however long it is
            // then held.
            if (now.state[i] == kDisplayRaise || now.state[i] == kDisplayRaiseUnderVoltage) {
                add(at, "raise=" + unit);
            } else if (now.state[i] == kDisplayLower || now.state[i] == kDisplayLowerOverVoltage) {
                add(at, "lower=" + unit);
            }
        }
    }
    m_seen = now;
}

} // namespace kelvra::sim
