// SPDX-License-Identifier: MIT
#include "kelvra/engine/recorder.h"

#include "kelvra/engine/event_words.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kelvra {

namespace {

// A command shows as its display state; a command under the voltage latches shows the
// latched variant straight away.
bool showsRaise(int state) {
    // Both raise display states count as showing a raise, so a switch from Raise to
    // RaiseUnderVoltage within an instant is not taken for a second command in logChanges.
    return state == kDisplayRaise || state == kDisplayRaiseUnderVoltage;
}
bool showsLower(int state) {
    return state == kDisplayLower || state == kDisplayLowerOverVoltage;
}

// Quotes a field that would otherwise break the row.
void appendText(std::string& out, const std::string& text) {
    // Text without a comma, double quote, CR or LF is written as it stands; otherwise it is
    // wrapped in double quotes with each inner quote doubled, so a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace

// The part of the current in phase: with current 100 and phase 0 (radians, as std::cos takes) it
// is 100, and the reactive part is 0.
double UnitSample::activeCurrent() const {
    return current * std::cos(phase);
}

double UnitSample::reactiveCurrent() const {
    return current * std::sin(phase);
}

// These names fill the event column of eventsCsv; the empty string is reached only for a value
// outside the listed kinds.
const char* RecorderEventName(RecorderEvent::Kind kind) {
    switch (kind) {
    case RecorderEvent::Kind::Raise:
        return "raise";
    case RecorderEvent::Kind::Lower:
        return "lower";
    case RecorderEvent::Kind::Tap:
        return "tap";
    case RecorderEvent::Kind::Manual:
        return "manual";
    case RecorderEvent::Kind::Automatic:
        return "auto";
    case RecorderEvent::Kind::Program:
        return "program";
    case RecorderEvent::Kind::Supervisor:
        return "supervisor";
    case RecorderEvent::Kind::Load:
        return "load";
    case RecorderEvent::Kind::Line:
        return "line";
    case RecorderEvent::Kind::Nominal:
        return "nominal";
    case RecorderEvent::Kind::UnitAdded:
        return "unit_added";
    case RecorderEvent::Kind::UnitRemoved:
        return "unit_removed";
    case RecorderEvent::Kind::Opened:
        return "open";
    case RecorderEvent::Kind::Saved:
        return "save";
    case RecorderEvent::Kind::FileTap:
        return "file_tap";
    case RecorderEvent::Kind::EndPosition:
        return "end_position";
    }
    return "";
}

// A capacity or event limit of 0 is raised to 1, so the modulo in sample() and at() never divides
// by zero and log() always keeps at least the newest entry.
Recorder::Recorder(Simulation& simulation, std::size_t capacity, std::size_t maxEvents,
                   unsigned keep)
    : m_keep(keep), m_simulation(simulation), m_watch(simulation.plant()),
      m_ring(capacity == 0 ? 1 : capacity), m_maxEvents(maxEvents == 0 ? 1 : maxEvents),
      m_quality(simulation.kernel().now()) {
    // What the models show now is the starting point: whatever the first instant changes
    // (a script's actions at time 0) is logged.
    compare(simulation.kernel().now());
    // From here on, observe() runs for each instant the simulation delivers, told whether the tick
    // ran at that instant.
    m_subscription = simulation.observeInstants(
        [this](EventKernel::Ms at, bool tickRan) { observe(at, tickRan); });
}

Recorder::~Recorder() = default;

// Changes are compared at every delivered instant, but a sample is taken only at instants where
// the tick ran and more than the log is kept.
void Recorder::observe(EventKernel::Ms at, bool tickRan) {
    compare(at);
    if (tickRan && m_keep != kKeepLog) {
        sample(at);
    }
}

// m_keep is a set of bits: quality and samples are kept independently, and kKeepLog keeps neither.
// The ring writes at m_head and then advances it; once full, m_count stays at the capacity and the
// oldest slot is overwritten. With capacity 3, after four samples m_head is 1 and m_count is 3.
void Recorder::sample(EventKernel::Ms at) {
    if (m_keep == kKeepLog) {
        return;
    }
    const PlantSample& plant = m_simulation.plant().sample();
    if ((m_keep & kKeepQuality) != 0) {
        m_quality.addSample(plant, at);
    }
    if ((m_keep & kKeepSamples) == 0) {
        return;
    }
    TickSample& s = m_ring[m_head];
    s.at = at;
    s.busbar = plant.busbar;
    s.load = plant.load;
    s.lineCurrent = plant.lineCurrent;
    s.supervisorState = static_cast<std::int16_t>(plant.supervisorState);
    s.supervisorCode = static_cast<std::int16_t>(plant.supervisorCode);
    s.units = static_cast<std::int8_t>(plant.units);
    for (std::size_t k = 0; k < s.unit.size(); ++k) {
        const PlantUnitSample& p = plant.unit[k];
        UnitSample& u = s.unit[k];
        // An absent unit's slot is reset to defaults, so a slot reused after a unit was removed
        // holds no stale values.
        if (!p.present) {
            u = UnitSample{};
            continue;
        }
        u.present = 1;
        u.voltage = p.voltage;
        u.voltagePercentage = p.voltagePercentage;
        u.current = p.current;
        u.phase = p.phase;
        u.primaryCurrent = p.primaryCurrent;
        u.program = static_cast<std::int16_t>(p.program);
        u.share = p.share;
        u.setpoint = static_cast<float>(p.setpoint);
        u.band = static_cast<float>(p.band);
        u.tap = static_cast<std::int16_t>(p.tap);
        u.state = static_cast<std::int8_t>(p.state);
        u.automatic = p.automatic ? 1 : 0;
    }
    m_head = (m_head + 1) % m_ring.size();
    if (m_count < m_ring.size()) {
        ++m_count;
    }
}

// Index 0 is the oldest sample kept. With capacity 3, m_head 1 and m_count 3, the oldest is (1 + 3
// - 3) % 3 = 1, and i = 2 reads slot 0, the newest. The index wraps modulo the ring rather than
// failing.
const TickSample& Recorder::at(std::size_t i) const {
    const std::size_t oldest = (m_head + m_ring.size() - m_count) % m_ring.size();
    return m_ring[(oldest + i) % m_ring.size()];
}

// The event list is bounded: past m_maxEvents the oldest entry is dropped, its time kept in
// m_droppedUntil and the count in m_dropped. With a limit of 2, a third entry drops the first, and
// m_droppedUntil becomes that first entry's time.
void Recorder::log(EventKernel::Ms at, RecorderEvent::Kind kind, int unit, double a, double b) {
    RecorderEvent event;
    event.at = at;
    event.kind = kind;
    event.unit = unit;
    event.a = a;
    event.b = b;
    m_events.push_back(std::move(event));
    if (m_events.size() > m_maxEvents) {
        m_droppedUntil = m_events.front().at;
        m_events.pop_front();
        ++m_dropped;
    }
}

// The text goes on the entry just logged; back() is always that entry, even when log() dropped the
// front, since at least one entry is kept.
void Recorder::note(RecorderEvent::Kind kind, const std::string& text) {
    log(m_simulation.kernel().now(), kind, -1);
    m_events.back().text = text;
}

// The comparison runs before the flag is set, so changes made before the opening are logged as the
// plant's own; while m_opening holds, display changes are not counted as commands and tap changes
// are logged as FileTap without touching the counters.
void Recorder::beginOpening() {
    // What the plant did up to now is the plant's.
    compare(m_simulation.kernel().now());
    m_opening = true;
}

// The comparison runs while m_opening is still set, so every change the file made is attributed to
// the file before the flag is cleared.
void Recorder::endOpening(const std::string& file, bool read) {
    if (read) {
        note(RecorderEvent::Kind::Opened, file);
    }
    compare(m_simulation.kernel().now());
    m_opening = false;
}

// While gliding, load, line and nominal changes are not logged; the comparisons at both ends
// settle pending changes under the flag in force on each side.
void Recorder::beginGlide() {
    compare(m_simulation.kernel().now());
    m_gliding = true;
}

void Recorder::endGlide() {
    compare(m_simulation.kernel().now());
    m_gliding = false;
}

// Bit k of the mask stands for unit k: countr_zero picks the lowest set bit and outside &= outside
// - 1 clears it. With mask 0b101, units 0 and 2 each gain at - wasAt.
void Recorder::countOutside(EventKernel::Ms at) {
    // Time outside the band counts from the look at which the flag was seen set.
    for (std::uint16_t outside = m_watch.wasOutside(); outside != 0; outside &= outside - 1) {
        m_counters[static_cast<std::size_t>(std::countr_zero(outside))].outsideBandMs +=
            at - m_watch.wasAt();
    }
}

// Each change mask holds one bit per unit. The order of the checks fixes the order of entries
// within an instant: presence, mode, command, tap, program and refusals per unit, then supervisor,
// load, line and nominal.
void Recorder::logChanges(EventKernel::Ms at, const PlantChanges& changed) {
    using Kind = RecorderEvent::Kind;
    const PlantSample& was = m_watch.was();
    const PlantSample& now = m_watch.now();
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const auto unit = static_cast<std::uint16_t>(1u << k);
        const PlantUnitSample& w = was.unit[i];
        const PlantUnitSample& n = now.unit[i];
        if ((changed.present & unit) != 0) {
            // The a value is the number of units after the change.
            log(at, n.present ? Kind::UnitAdded : Kind::UnitRemoved, k, now.units);
        }
        if ((changed.automatic & unit) != 0) {
            log(at, n.automatic ? Kind::Automatic : Kind::Manual, k);
        }
        if ((changed.state & unit) != 0 && !m_opening) {
            // Raise under the voltage latch follows raise within the instant: one command.
            if (showsRaise(n.state) && !showsRaise(w.state)) {
                ++m_counters[i].raises;
                log(at, Kind::Raise, k, n.state);
            } else if (showsLower(n.state) && !showsLower(w.state)) {
                ++m_counters[i].lowers;
                log(at, Kind::Lower, k, n.state);
            }
        }
        if ((changed.tap & unit) != 0) {
            if (m_opening) {
                log(at, Kind::FileTap, k, w.tap, n.tap);
            } else {
                // Tap operations count steps, not entries: tap 3 to 6 adds 3 but logs one Tap
                // entry.
                m_counters[i].tapOperations += std::abs(n.tap - w.tap);
                if ((m_keep & kKeepQuality) != 0) {
                    m_quality.noteTap(k, at, w.tap, n.tap);
                }
                log(at, Kind::Tap, k, w.tap, n.tap);
            }
        }
        if ((changed.program & unit) != 0) {
            log(at, Kind::Program, k, w.program, n.program);
        }
        if ((changed.blocked & unit) != 0) {
            // Each refusal is an entry of its own, even when several fell into one instant.
            for (long r = w.blockedRaises; r < n.blockedRaises; ++r) {
                ++m_counters[i].blocked;
                if ((m_keep & kKeepQuality) != 0) {
                    m_quality.noteBlockedCommand(k);
                }
                log(at, Kind::EndPosition, k, n.tap, 1.0);
            }
            for (long r = w.blockedLowers; r < n.blockedLowers; ++r) {
                ++m_counters[i].blocked;
                if ((m_keep & kKeepQuality) != 0) {
                    m_quality.noteBlockedCommand(k);
                }
                log(at, Kind::EndPosition, k, n.tap, -1.0);
            }
        }
    }
    // The supervisor entry also records the unit and parallel program of the supervisor's verdict,
    // set on the entry just logged.
    if (changed.supervisor) {
        log(at, Kind::Supervisor, -1, now.supervisorState, now.supervisorCode);
        const clSuperVisor& supervisor = m_simulation.mainWindow().supervisorWindow().supervisor();
        m_events.back().verdictUnit = supervisor.unitIndex();
        m_events.back().verdictProgram = supervisor.parallelProgram();
    }
    if (changed.load && !m_gliding) {
        log(at, Kind::Load, -1, now.iw, now.ib);
    }
    if (changed.line && !m_gliding) {
        log(at, Kind::Line, -1, now.r, now.x);
    }
    if (changed.nominal && !m_gliding) {
        log(at, Kind::Nominal, -1, was.nominal, now.nominal);
    }
}

// Counters, events and drop tracking are cleared and quality restarts at the present instant;
// samples and the watch's baseline are kept, which restart() clears as well.
void Recorder::resetCounters() {
    m_counters = {};
    m_events.clear();
    m_dropped = 0;
    m_droppedUntil = 0;
    m_quality.restart(m_simulation.kernel().now());
}

void Recorder::restart() {
    resetCounters();
    clearSamples();
    m_watch.restart();
    // After the watch restarts, this comparison sets a new baseline at the present instant.
    compare(m_simulation.kernel().now());
}

void Recorder::clearSamples() {
    m_head = 0;
    m_count = 0;
}

// The blocked_commands column appears only when some unit had a refusal. The output has per-unit
// counters for all ten units, a blank line, then the events; any dropped entries come first as one
// row at the last dropped time, with the count in a.
std::string Recorder::eventsCsv() const {
    const bool blocked = std::any_of(m_counters.begin(), m_counters.end(),
                                     [](const UnitCounters& c) { return c.blocked != 0; });
    std::string out = "unit,raises,lowers,tap_operations,outside_band_ms";
    out += blocked ? ",blocked_commands\n" : "\n";
    for (int k = 0; k < 10; ++k) {
        const UnitCounters& c = m_counters[static_cast<std::size_t>(k)];
        AppendInteger(out, k);
        for (long long value :
             {static_cast<long long>(c.raises), static_cast<long long>(c.lowers),
              static_cast<long long>(c.tapOperations), static_cast<long long>(c.outsideBandMs)}) {
            out += ',';
            AppendInteger(out, value);
        }
        if (blocked) {
            out += ',';
            AppendInteger(out, c.blocked);
        }
        out += '\n';
    }
    out += "\nt_ms,event,unit,a,b,text,description\n";
    if (m_dropped > 0) {
        AppendInteger(out, m_droppedUntil);
        out += ",dropped,,";
        AppendFixed(out, static_cast<double>(m_dropped), 6);
        out += ",";
        AppendFixed(out, 0.0, 6);
        out += ",,";
        appendText(out, DroppedEntriesWords(m_dropped));
        out += '\n';
    }
    for (const RecorderEvent& e : m_events) {
        AppendInteger(out, e.at);
        out += ',';
        out += RecorderEventName(e.kind);
        out += ',';
        // A unit of -1 marks a plant-wide entry and leaves the field empty.
        if (e.unit >= 0) {
            AppendInteger(out, e.unit);
        }
        out += ',';
        AppendFixed(out, e.a, 6);
        out += ',';
        AppendFixed(out, e.b, 6);
        out += ',';
        appendText(out, e.text);
        out += ',';
        appendText(out, EventWords(e));
        out += '\n';
    }
    return out;
}

} // namespace kelvra
