// SPDX-License-Identifier: MIT
#include "kelvra/scenario/timeline.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/trafo/trafo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kelvra::scenario {

namespace {

// The largest Ms value is used as the due time of an action whose time would overflow when added
// to the start.
constexpr EventKernel::Ms kClockEnd = std::numeric_limits<EventKernel::Ms>::max();

// A setting as a timeline writes it: digits without an exponent, as a dialog's field takes them,
// and the shortest that reads back to the same value.
std::string settingText(double value) {
    // 0.0 and -0.0 compare equal, so both are written as plain "0".
    if (value == 0.0) {
        return "0";
    }
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // Without a precision, to_chars gives the shortest fixed digits that read back exactly. For
    // example, 1e20 becomes "100000000000000000000" and 0.1 becomes "0.1". ShortestNumberText is
    // used only when to_chars reports an error.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : ShortestNumberText(value);
}

// Reads the values of a set's table into values, resized to the table; true when any differs
// from what values held.
template <typename Set>
bool readSettings(Set& set, std::vector<double>& values, std::vector<double>& previous) {
    // The table's order fixes each variable's position in values, and every call reads every
    // entry.
    const auto table = Set::varTable();
    // previous receives the old values, so the caller can compare them by position after the call.
    previous = values;
    values.resize(table.size());
    // A change in size, such as the first read into an empty vector, counts as changed.
    bool changed = previous.size() != values.size();
    for (std::size_t i = 0; i < table.size(); ++i) {
        double value = 0.0;
        set.GetVar(table[i].id, value);
        changed = changed || value != values[i];
        values[i] = value;
    }
    return changed;
}

} // namespace

// --- TimelinePlayer ----------------------------------------------------------------------

TimelinePlayer::TimelinePlayer(Simulation& simulation, Perform perform)
    : m_simulation(simulation), m_perform(std::move(perform)) {}

TimelinePlayer::~TimelinePlayer() {
    m_simulation.kernel().forgetTimers(*this);
}

void TimelinePlayer::start(std::vector<Action> actions) {
    // The stable sort keeps the given order among actions at one instant, and timer() carries them
    // out in that order.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });
    m_actions = std::move(actions);
    m_next = 0;
    m_start = m_simulation.kernel().now();
    arm();
}

void TimelinePlayer::stop() {
    // Clearing the list makes running() false and remaining() 0.
    m_simulation.kernel().killTimer(*this, kTimerId);
    m_actions.clear();
    m_next = 0;
}

void TimelinePlayer::arm() {
    EventKernel& kernel = m_simulation.kernel();
    // With no action left, the timer is killed instead of armed.
    if (!running()) {
        kernel.killTimer(*this, kTimerId);
        return;
    }
    // The test runs before the sum so the sum cannot overflow. With m_start at 1000, an action at
    // the largest Ms minus 500 would overflow, so it becomes due at kClockEnd instead.
    const EventKernel::Ms at = m_actions[m_next].timeMs > kClockEnd - m_start
                                   ? kClockEnd
                                   : m_start + m_actions[m_next].timeMs;
    // An overdue action gets delay 0, while the interval argument before false is kept at 1 or
    // more.
    const EventKernel::Ms delay = std::max<EventKernel::Ms>(0, at - kernel.now());
    kernel.setTimer(*this, kTimerId, std::max<EventKernel::Ms>(1, delay), false, kTimerPriority,
                    delay);
}

void TimelinePlayer::timer(int id) {
    // Timer ids other than kTimerId are ignored.
    if (id != kTimerId) {
        return;
    }
    EventKernel& kernel = m_simulation.kernel();
    // Measured from the start, so that an action at the end of the clock does not overflow.
    while (running() && m_actions[m_next].timeMs <= kernel.now() - m_start) {
        // The action is copied and m_next advanced before m_perform runs, because performing an
        // open= can call start() and replace m_actions.
        const Action action = m_actions[m_next++];
        m_perform(action);
        // Each action's posted commands are carried out before the next action at the same instant
        // is performed.
        kernel.drainPosted();
    }
    arm();
}

// --- TimelineRecorder --------------------------------------------------------------------

TimelineRecorder::TimelineRecorder(Simulation& simulation)
    : m_simulation(simulation), m_watch(simulation.plant()) {
    // The lambda captures this, and every observed instant comes back to observe; the second
    // argument is ignored.
    m_subscription =
        m_simulation.observeInstants([this](EventKernel::Ms at, bool) { observe(at); });
    // restart sets the start time and absorbs the present state, so nothing that already exists is
    // written down.
    restart();
}

TimelineRecorder::~TimelineRecorder() = default;

void TimelineRecorder::restart() {
    m_lines.clear();
    m_start = m_simulation.kernel().now();
    absorb();
}

void TimelineRecorder::absorb() {
    const EventKernel::Ms now = m_simulation.kernel().now();
    // The watch is restarted and looks at the present, so the next observe compares against now.
    // The serial is taken so observe sees no pending settings change.
    m_watch.restart();
    m_watch.look(now);
    m_settingsSerial = m_simulation.plant().statusSerial();
    compareSettings(now, false);
}

std::string TimelineRecorder::timeText(EventKernel::Ms sinceStart) {
    // Times are rounded to whole tenths, with halves rounded away from zero. For example, 12345 ms
    // gives 12.3, and 12350 ms gives 12.4.
    const double tenths = std::round(static_cast<double>(sinceStart) / 100.0);
    return ShortestNumberText(tenths / 10.0);
}

void TimelineRecorder::compareSettings(EventKernel::Ms at, bool write) {
    MainWindowModel& main = m_simulation.mainWindow();
    std::vector<double> previous;
    // All 10 slots are scanned. A slot without both windows is reset, so a unit that later appears
    // there starts as unknown.
    for (int k = 0; k < 10; ++k) {
        UnitSettings& seen = m_settings[static_cast<std::size_t>(k)];
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            seen = UnitSettings{};
            continue;
        }
        // A unit just added has nothing to compare with: it starts as addUnit makes it.
        const bool known = !seen.trafo.empty();
        const auto writeChanges = [&](const char* name, auto table,
                                      const std::vector<double>& values) {
            if (!write || !known) {
                return;
            }
            // r is bounded by previous, which readSettings has just filled with this set's old
            // values, so new slots are never compared.
            for (std::size_t r = 0; r < table.size() && r < previous.size(); ++r) {
                if (values[r] != previous[r]) {
                    // A line reads, for example, "trafo=2:<key>=1.5" for unit 2, and the reader
                    // takes the text after the first colon as the action.
                    add(at, std::string(name) + "=" + std::to_string(k) + ":" + table[r].key + "=" +
                                settingText(values[r]));
                }
            }
        };
        if (readSettings(trafo->trafo(), seen.trafo, previous)) {
            writeChanges("trafo", clTrafo::varTable(), seen.trafo);
        }
        if (readSettings(vantor->vantor(), seen.regulator, previous)) {
            writeChanges("reg", clVantor::varTable(), seen.regulator);
        }
    }
}

void TimelineRecorder::add(EventKernel::Ms at, const std::string& action) {
    // Times are written relative to the last restart, not to the clock's zero.
    m_lines.push_back(timeText(at - m_start) + ":" + action);
}

void TimelineRecorder::observe(EventKernel::Ms at) {
    const PlantChanges& changes = m_watch.look(at);
    const std::uint64_t serial = m_simulation.plant().statusSerial();
    // A new status serial means settings may have changed, even if the watched plant values did
    // not.
    const bool settingsMayDiffer = serial != m_settingsSerial;
    m_settingsSerial = serial;
    if (!changes.any() && !settingsMayDiffer) {
        return;
    }
    const PlantSample& now = m_watch.now();
    const PlantSample& was = m_watch.was();
    if (changes.any()) {
        // Units are compared only by count, so going from 2 units to 4 writes two "add" lines.
        for (int n = was.units; n < now.units; ++n) {
            add(at, "add");
        }
        for (int n = now.units; n < was.units; ++n) {
            add(at, "remove");
        }
        if (changes.nominal) {
            add(at, "nominal=" + ShortestNumberText(now.nominal));
        }
        if (changes.load) {
            add(at, "load=" + ShortestNumberText(now.iw) + "," + ShortestNumberText(now.ib));
        }
        if (changes.line) {
            add(at, "line=" + ShortestNumberText(now.r) + "," + ShortestNumberText(now.x));
        }
    }
    if (settingsMayDiffer) {
        compareSettings(at, true);
    }
    if (!changes.any()) {
        return;
    }
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Bit k of the automatic and state masks belongs to unit k.
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << k);
        // Only units present in both samples are compared; a unit just added or removed is covered
        // by the add and remove lines.
        if (!now.unit[i].present || !was.unit[i].present) {
            continue;
        }
        const std::string unit = std::to_string(k);
        if ((changes.automatic & bit) != 0) {
            add(at, (now.unit[i].automatic ? "auto=" : "manual=") + unit);
        }
        // By hand means in manual operation: a tap that the regulator or its Master moves is
        // the simulation's doing, and replaying the timeline does it again by itself.
        const int state = now.unit[i].state;
        if (!now.unit[i].automatic && (changes.state & bit) != 0) {
            // Both raise display states write raise=, and both lower states write lower=; any
            // other state writes nothing.
            if (state == kDisplayRaise || state == kDisplayRaiseUnderVoltage) {
                add(at, "raise=" + unit);
            } else if (state == kDisplayLower || state == kDisplayLowerOverVoltage) {
                add(at, "lower=" + unit);
            }
        }
    }
}

} // namespace kelvra::scenario
