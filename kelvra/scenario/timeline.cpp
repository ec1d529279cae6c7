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

constexpr EventKernel::Ms kClockEnd = std::numeric_limits<EventKernel::Ms>::max();

// A setting as a timeline writes it: digits without an exponent, as a dialog's field takes them,
// and the shortest that reads back to the same value.
std::string settingText(double value) {
    if (value == 0.0) {
        return "0";
    }
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : ShortestNumberText(value);
}

// Reads the values of a set's table into values, resized to the table; true when any differs
// from what values held.
template <typename Set>
bool readSettings(Set& set, std::vector<double>& values, std::vector<double>& previous) {
    const auto table = Set::varTable();
    previous = values;
    values.resize(table.size());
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
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });
    m_actions = std::move(actions);
    m_next = 0;
    m_start = m_simulation.kernel().now();
    arm();
}

void TimelinePlayer::stop() {
    m_simulation.kernel().killTimer(*this, kTimerId);
    m_actions.clear();
    m_next = 0;
}

void TimelinePlayer::arm() {
    EventKernel& kernel = m_simulation.kernel();
    if (!running()) {
        kernel.killTimer(*this, kTimerId);
        return;
    }
    const EventKernel::Ms at = m_actions[m_next].timeMs > kClockEnd - m_start
                                   ? kClockEnd
                                   : m_start + m_actions[m_next].timeMs;
    const EventKernel::Ms delay = std::max<EventKernel::Ms>(0, at - kernel.now());
    kernel.setTimer(*this, kTimerId, std::max<EventKernel::Ms>(1, delay), false, kTimerPriority,
                    delay);
}

void TimelinePlayer::timer(int id) {
    if (id != kTimerId) {
        return;
    }
    EventKernel& kernel = m_simulation.kernel();
    // Measured from the start, so that an action at the end of the clock does not overflow.
    while (running() && m_actions[m_next].timeMs <= kernel.now() - m_start) {
        const Action action = m_actions[m_next++];
        m_perform(action);
        kernel.drainPosted();
    }
    arm();
}

// --- TimelineRecorder --------------------------------------------------------------------

TimelineRecorder::TimelineRecorder(Simulation& simulation) : m_simulation(simulation) {
    m_subscription =
        m_simulation.observeInstants([this](EventKernel::Ms at, bool) { observe(at); });
    restart();
}

TimelineRecorder::~TimelineRecorder() = default;

void TimelineRecorder::restart() {
    m_lines.clear();
    m_start = m_simulation.kernel().now();
    absorb();
}

void TimelineRecorder::absorb() {
    m_seen = look();
    compareSettings(m_start, false);
}

std::string TimelineRecorder::timeText(EventKernel::Ms sinceStart) {
    const double tenths = std::round(static_cast<double>(sinceStart) / 100.0);
    return ShortestNumberText(tenths / 10.0);
}

TimelineRecorder::Seen TimelineRecorder::look() const {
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

void TimelineRecorder::compareSettings(EventKernel::Ms at, bool write) {
    MainWindowModel& main = m_simulation.mainWindow();
    std::vector<double> previous;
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
            for (std::size_t r = 0; r < table.size() && r < previous.size(); ++r) {
                if (values[r] != previous[r]) {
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
    m_lines.push_back(timeText(at - m_start) + ":" + action);
}

void TimelineRecorder::observe(EventKernel::Ms at) {
    const Seen now = look();
    const Seen& was = m_seen;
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
    compareSettings(at, true);
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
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
            if (now.state[i] == kDisplayRaise || now.state[i] == kDisplayRaiseUnderVoltage) {
                add(at, "raise=" + unit);
            } else if (now.state[i] == kDisplayLower || now.state[i] == kDisplayLowerOverVoltage) {
                add(at, "lower=" + unit);
            }
        }
    }
    m_seen = now;
}

} // namespace kelvra::scenario
