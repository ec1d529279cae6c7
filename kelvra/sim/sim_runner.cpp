// SPDX-License-Identifier: MIT
#include "kelvra/sim/sim_runner.h"

#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/engine/virtual_clock.h"
#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/shared_utils.h"
#include "kelvra/params/strings.h"
#include "kelvra/sim/exercise.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace kelvra::sim {

namespace {

// A dialog field: the typed text is read like an edit field, checked with a message and stored.
template <typename Set>
void setFromDialogText(Set& set, std::uint32_t id, const std::string& text) {
    double value = 0.0;
    ReadNumberField(nullptr, text, value);
    set.VarCheck(id, value, 1);
    set.SetVar(id, value);
}

void typeIntoPanel(NetPanel& panel, const std::string& first, const std::string& second) {
    panel.editField(NetPanel::Value1, first);
    panel.editField(NetPanel::Value2, second);
    panel.model().Apply();
}

// --config and open= alike: the file into every unit, noted when it was read, and an exercise's
// section with its timeline started.
void openConfiguration(const std::string& path, Simulation& simulation, Recorder* recorder,
                       TimelinePlayer* timeline) {
    if (recorder != nullptr) {
        recorder->beginOpening();
    }
    const bool read = simulation.mainWindow().open(path);
    if (recorder != nullptr) {
        recorder->endOpening(path, read);
    }
    if (!read) {
        return; // its box said why, and nothing changed: an exercise's section is not read either
    }
    OpenExercise(path, simulation, timeline);
}

} // namespace

void AppendCsvRow(std::string& out, std::int64_t tMs, Simulation& simulation) {
    CsvRowWriter().append(out, tMs, simulation);
}

int PerformAction(const Action& action, Simulation& simulation, Recorder* recorder,
                  TimelinePlayer* timeline) {
    MainWindowModel& main = simulation.mainWindow();
    switch (action.kind) {
    case Action::Kind::Load:
        typeIntoPanel(simulation.loadPanel(), action.first, action.second);
        break;
    case Action::Kind::Line:
        typeIntoPanel(simulation.linePanel(), action.first, action.second);
        break;
    case Action::Kind::Nominal: {
        double volts = action.number;
        if (Globals().CheckVar(kVarNennspannung, volts, 1) == 0) {
            Globals().SetVar(kVarNennspannung, volts);
        }
        main.nominalVoltageChanged();
        break;
    }
    case Action::Kind::Trafo:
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
            simulation.kernel().post(*vantor, code);
        }
        break;
    case Action::Kind::Add:
        main.addUnit();
        break;
    case Action::Kind::Remove:
        main.removeUnit();
        break;
    case Action::Kind::Open:
        openConfiguration(action.first, simulation, recorder, timeline);
        break;
    case Action::Kind::Save: {
        const int status = main.save(action.first);
        if (recorder != nullptr) {
            recorder->note(RecorderEvent::Kind::Saved, action.first);
        }
        return status;
    }
    }
    return 0;
}

RunReport Run(const Options& options, std::FILE* out, std::string* eventsCsv) {
    LanguageIndex = options.language;
    Simulation simulation(options.units);
    EventKernel& kernel = simulation.kernel();

    std::string buffer = CsvHeader();
    buffer += '\n';
    const auto flushIfFull = [&](bool force) {
        if (force || buffer.size() > (1u << 16)) {
            std::fwrite(buffer.data(), 1, buffer.size(), out);
            buffer.clear();
        }
    };

    // Watching from the start, so that what the command line sets is logged as it happens.
    std::optional<Recorder> recorder;
    if (options.events && eventsCsv != nullptr) {
        recorder.emplace(simulation);
    }
    Recorder* const notes = recorder ? &*recorder : nullptr;

    // An exercise's timeline starts as it is opened, here or by open= later.
    TimelinePlayer timeline(simulation, notes);
    if (options.config) {
        openConfiguration(*options.config, simulation, notes, &timeline);
        kernel.drainPosted();
    }
    if (options.load) {
        typeIntoPanel(simulation.loadPanel(), options.load->first, options.load->second);
        kernel.drainPosted();
    }
    if (options.line) {
        typeIntoPanel(simulation.linePanel(), options.line->first, options.line->second);
        kernel.drainPosted();
    }

    RunReport report;
    // Actions in time order, keeping the command-line order within one instant.
    class Script final : public ActionScript {
    public:
        Script(std::vector<Action> actions, Simulation& simulation, Recorder* recorder,
               RunReport& report, TimelinePlayer& timeline)
            : m_actions(std::move(actions)), m_simulation(simulation), m_recorder(recorder),
              m_report(report), m_timeline(timeline) {
            std::stable_sort(m_actions.begin(), m_actions.end(),
                             [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });
        }
        std::optional<EventKernel::Ms> nextActionAt() const override {
            if (m_next < m_actions.size()) {
                return m_actions[m_next].timeMs;
            }
            return std::nullopt;
        }
        bool performActionsAt(EventKernel::Ms at) override {
            bool performed = false;
            while (m_next < m_actions.size() && m_actions[m_next].timeMs == at) {
                if (PerformAction(m_actions[m_next], m_simulation, m_recorder, &m_timeline) != 0) {
                    m_report.failedSaves.push_back(m_actions[m_next]);
                }
                m_simulation.kernel().drainPosted();
                ++m_next;
                performed = true;
            }
            return performed;
        }

    private:
        std::vector<Action> m_actions;
        Simulation& m_simulation;
        Recorder* m_recorder;
        RunReport& m_report;
        TimelinePlayer& m_timeline;
        std::size_t m_next = 0;
    } script(options.actions, simulation, notes, report, timeline);

    CsvRowWriter rows;
    simulation.setInstantObserver([&](EventKernel::Ms at, bool tickRan) {
        if (tickRan) {
            rows.append(buffer, at, simulation);
            flushIfFull(false);
        }
    });
    // Instants are whole milliseconds: the last one delivered is the last at or before the limit.
    const double limitMs = std::floor(options.seconds * 1000.0);
    const EventKernel::Ms until = limitMs >= 9.2e18 ? std::numeric_limits<EventKernel::Ms>::max()
                                                    : static_cast<EventKernel::Ms>(limitMs);
    VirtualClock(simulation).runUntil(until, &script);
    simulation.setInstantObserver({});
    flushIfFull(true);
    std::fflush(out);
    if (recorder) {
        *eventsCsv = recorder->eventsCsv();
        report.droppedEvents = recorder->dropped();
    }
    return report;
}

} // namespace kelvra::sim
