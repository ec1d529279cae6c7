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
#include "kelvra/params/strings.h"
#include "kelvra/scenario/session.h"
#include "kelvra/sim/report_trace.h"
#include "platform/core/message_sink.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace kelvra::sim {

MessageAnswer CountingSink::show(const Message& message) {
    ++m_count;
    const std::string line = messageLine(message) + '\n';
    std::fwrite(line.data(), 1, line.size(), m_err);
    std::fflush(m_err);
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

RunReport Run(const Options& options, std::FILE* out, std::string* eventsCsv,
              std::string* summaryCsv, RunExtras* extras) {
    LanguageIndex = options.language;
    Simulation simulation(options.units);
    EventKernel& kernel = simulation.kernel();

    // Rows are handed to the stream a megabyte at a time: the stream copies into its own
    // buffer only what fills that buffer up and what is left over after whole buffers, and
    // passes the rest straight to the file.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::string buffer;
    buffer.reserve(kChunk + (1u << 12));
    buffer += CsvHeader();
    buffer += '\n';
    const auto flushIfFull = [&](bool force) {
        if (force || buffer.size() >= kChunk) {
            std::fwrite(buffer.data(), 1, buffer.size(), out);
            buffer.clear();
        }
    };

    // Watching from the start, so that what the command line sets is logged as it happens.
    std::optional<Recorder> recorder;
    const bool wantsEvents = options.events && eventsCsv != nullptr;
    const bool wantsSummary = options.summary && summaryCsv != nullptr;
    const bool wantsFigures = extras != nullptr && extras->figures != nullptr;
    if (wantsEvents || wantsSummary || wantsFigures) {
        // Nothing here reads the trend's samples; the quality figures only for a summary.
        recorder.emplace(simulation, Recorder::kDefaultCapacity, Recorder::kDefaultMaxEvents,
                         wantsSummary || wantsFigures ? Recorder::kKeepQuality
                                                      : Recorder::kKeepLog);
    }
    Recorder* const notes = recorder ? &*recorder : nullptr;

    // An exercise's timeline starts as it is opened, here or by open= later.
    scenario::Session session(simulation, notes);
    if (options.config) {
        session.open(*options.config, scenario::Session::Opening::InPlace);
        kernel.drainPosted();
    }
    // Typed into the panels, as load= and line= at 0 would be.
    if (options.load) {
        Action load;
        load.kind = Action::Kind::Load;
        load.first = options.load->first;
        load.second = options.load->second;
        session.perform(load);
        kernel.drainPosted();
    }
    if (options.line) {
        Action line;
        line.kind = Action::Kind::Line;
        line.first = options.line->first;
        line.second = options.line->second;
        session.perform(line);
        kernel.drainPosted();
    }

    // From the start, after what the command line typed: its first row wins over --load.
    if (options.profile) {
        session.playProfile(*options.profile);
    }

    RunReport report;
    // Actions in time order, keeping the command-line order within one instant.
    class Script final : public ActionScript {
    public:
        Script(std::vector<Action> actions, scenario::Session& session, RunReport& report)
            : m_actions(std::move(actions)), m_session(session), m_report(report) {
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
                if (m_session.perform(m_actions[m_next]) != 0) {
                    m_report.failedSaves.push_back(m_actions[m_next]);
                }
                m_session.simulation().kernel().drainPosted();
                ++m_next;
                performed = true;
            }
            return performed;
        }

    private:
        std::vector<Action> m_actions;
        scenario::Session& m_session;
        RunReport& m_report;
        std::size_t m_next = 0;
    } script(options.actions, session, report);

    CsvRowWriter rows;
    InstantSubscription csvRows;
    if (out != nullptr) {
        csvRows = simulation.observeInstants([&](EventKernel::Ms at, bool tickRan) {
            if (tickRan) {
                rows.append(buffer, at, simulation);
                flushIfFull(false);
            }
        });
    }
    std::optional<TraceCollector> trace;
    if (extras != nullptr && extras->trace != nullptr) {
        trace.emplace(simulation, extras->traceBucketSeconds);
    }
    // Instants are whole milliseconds: the last one delivered is the last at or before the limit.
    const double limitMs = std::floor(options.seconds * 1000.0);
    const EventKernel::Ms until = limitMs >= 9.2e18 ? std::numeric_limits<EventKernel::Ms>::max()
                                                    : static_cast<EventKernel::Ms>(limitMs);
    VirtualClock(simulation).runUntil(until, &script);
    csvRows.reset();
    if (out != nullptr) {
        flushIfFull(true);
        std::fflush(out);
    }
    if (trace) {
        *extras->trace = trace->take({});
    }
    if (wantsFigures) {
        *extras->figures = recorder->quality().figures();
    }
    if (wantsEvents) {
        *eventsCsv = recorder->eventsCsv();
        report.droppedEvents = recorder->dropped();
    }
    if (wantsSummary) {
        *summaryCsv = QualityCsv(recorder->quality().figures());
    }
    return report;
}

} // namespace kelvra::sim
