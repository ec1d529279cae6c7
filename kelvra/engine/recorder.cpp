// SPDX-License-Identifier: MIT
#include "kelvra/engine/recorder.h"

#include "kelvra/engine/event_words.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kelvra {

namespace {

double magnitudeOf(void (*getter)(int, double&, double&)) {
    double re = 0.0;
    double im = 0.0;
    getter(0, re, im);
    return Magnitude({re, im});
}

bool isCirculatingProgram(int program) {
    return program == kProgramDI || program == kProgramDICapacitive || program == kProgramDIsinS ||
           program == kProgramDIsin || program == kProgramDcos;
}

// A command shows as its display state; a command under the voltage latches shows the
// latched variant straight away.
bool showsRaise(int state) {
    return state == kDisplayRaise || state == kDisplayRaiseUnderVoltage;
}
bool showsLower(int state) {
    return state == kDisplayLower || state == kDisplayLowerOverVoltage;
}

void appendNumber(std::string& out, double value) {
    char text[kFixedTextMax + 1];
    out.append(text, WriteFixed(text, value, 6));
}

void appendInteger(std::string& out, long long value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Quotes a field that would otherwise break the row.
void appendText(std::string& out, const std::string& text) {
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

double UnitSample::activeCurrent() const {
    return current * std::cos(phase);
}

double UnitSample::reactiveCurrent() const {
    return current * std::sin(phase);
}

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
    }
    return "";
}

Recorder::Recorder(Simulation& simulation, std::size_t capacity, std::size_t maxEvents)
    : m_simulation(simulation), m_ring(capacity == 0 ? 1 : capacity),
      m_maxEvents(maxEvents == 0 ? 1 : maxEvents) {
    // What the models show now is the starting point: whatever the first instant changes
    // (a script's actions at time 0) is logged.
    compare(simulation.kernel().now());
    m_subscription = simulation.observeInstants(
        [this](EventKernel::Ms at, bool tickRan) { observe(at, tickRan); });
}

Recorder::~Recorder() = default;

void Recorder::observe(EventKernel::Ms at, bool tickRan) {
    compare(at);
    if (tickRan) {
        sample(at);
    }
}

void Recorder::sample(EventKernel::Ms at) {
    MainWindowModel& main = m_simulation.mainWindow();
    TickSample& s = m_ring[m_head];
    s.at = at;
    s.busbar = magnitudeOf(GET_UNETZ);
    s.load = magnitudeOf(GET_UV);
    s.lineCurrent = magnitudeOf(GET_IV);
    const clSuperVisor& supervisor = main.supervisorWindow().supervisor();
    s.supervisorState = static_cast<std::int16_t>(supervisor.state());
    s.supervisorCode = static_cast<std::int16_t>(supervisor.resultCode());
    s.units = static_cast<std::int8_t>(Globals().trafoCount());
    for (int k = 0; k < 10; ++k) {
        UnitSample& u = s.unit[static_cast<std::size_t>(k)];
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            u = UnitSample{};
            continue;
        }
        const clVantor& regulator = vantor->vantor();
        u.present = 1;
        GET_VOLTAGE(k, u.voltage);
        u.voltagePercentage = trafo->trafo().voltagePercentage();
        GET_CURRENT(k, u.current, u.phase);
        double re = 0.0;
        double im = 0.0;
        GET_IT(0, k, re, im);
        u.primaryCurrent = Magnitude({re, im});
        u.program = static_cast<std::int16_t>(regulator.parallelProgram());
        u.share = isCirculatingProgram(u.program) ? regulator.lastParallelCorrection() : 0.0;
        u.setpoint = static_cast<float>(regulator.setpoint());
        u.band = static_cast<float>(regulator.permissibleDeviation());
        u.tap = static_cast<std::int16_t>(trafo->trafo().tapPosition());
        u.state = static_cast<std::int8_t>(regulator.displayState());
        u.automatic = regulator.isAutomatic() ? 1 : 0;
    }
    m_head = (m_head + 1) % m_ring.size();
    if (m_count < m_ring.size()) {
        ++m_count;
    }
}

const TickSample& Recorder::at(std::size_t i) const {
    const std::size_t oldest = (m_head + m_ring.size() - m_count) % m_ring.size();
    return m_ring[(oldest + i) % m_ring.size()];
}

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

void Recorder::note(RecorderEvent::Kind kind, const std::string& text) {
    log(m_simulation.kernel().now(), kind, -1);
    m_events.back().text = text;
}

void Recorder::beginOpening() {
    // What the plant did up to now is the plant's.
    compare(m_simulation.kernel().now());
    m_opening = true;
}

void Recorder::endOpening(const std::string& file, bool read) {
    if (read) {
        note(RecorderEvent::Kind::Opened, file);
    }
    compare(m_simulation.kernel().now());
    m_opening = false;
}

void Recorder::compare(EventKernel::Ms at) {
    using Kind = RecorderEvent::Kind;
    MainWindowModel& main = m_simulation.mainWindow();
    Seen now;
    now.valid = true;
    now.at = at;
    now.units = static_cast<std::int8_t>(Globals().trafoCount());
    const clSuperVisor& supervisor = main.supervisorWindow().supervisor();
    now.supervisorState = supervisor.state();
    now.supervisorCode = supervisor.resultCode();
    now.iw = m_simulation.loadPanel().model().value(1);
    now.ib = m_simulation.loadPanel().model().value(2);
    now.r = m_simulation.linePanel().model().value(1);
    now.x = m_simulation.linePanel().model().value(2);
    now.nominal = Globals().nominalVoltage();
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            continue;
        }
        const clVantor& regulator = vantor->vantor();
        now.present[i] = 1;
        now.tap[i] = trafo->trafo().tapPosition();
        now.state[i] = regulator.displayState();
        now.program[i] = regulator.parallelProgram();
        now.automatic[i] = regulator.isAutomatic();
        now.outside[i] = regulator.outsideBand();
    }

    if (!m_seen.valid) {
        m_seen = now;
        return;
    }
    const Seen& was = m_seen;
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Time outside the band counts from the instant the flag was seen set.
        if (was.present[i] != 0 && was.outside[i]) {
            m_counters[i].outsideBandMs += at - was.at;
        }
        if (was.present[i] != now.present[i]) {
            log(at, now.present[i] != 0 ? Kind::UnitAdded : Kind::UnitRemoved, k, now.units);
        }
        if (now.present[i] == 0 || was.present[i] == 0) {
            continue;
        }
        if (now.automatic[i] != was.automatic[i]) {
            log(at, now.automatic[i] ? Kind::Automatic : Kind::Manual, k);
        }
        if (now.state[i] != was.state[i] && !m_opening) {
            // Raise under the voltage latch follows raise within the instant: one command.
            if (showsRaise(now.state[i]) && !showsRaise(was.state[i])) {
                ++m_counters[i].raises;
                log(at, Kind::Raise, k, now.state[i]);
            } else if (showsLower(now.state[i]) && !showsLower(was.state[i])) {
                ++m_counters[i].lowers;
                log(at, Kind::Lower, k, now.state[i]);
            }
        }
        if (now.tap[i] != was.tap[i]) {
            if (m_opening) {
                log(at, Kind::FileTap, k, was.tap[i], now.tap[i]);
            } else {
                m_counters[i].tapOperations += std::abs(now.tap[i] - was.tap[i]);
                log(at, Kind::Tap, k, was.tap[i], now.tap[i]);
            }
        }
        if (now.program[i] != was.program[i]) {
            log(at, Kind::Program, k, was.program[i], now.program[i]);
        }
    }
    if (now.supervisorState != was.supervisorState || now.supervisorCode != was.supervisorCode) {
        log(at, Kind::Supervisor, -1, now.supervisorState, now.supervisorCode);
        m_events.back().verdictUnit = supervisor.unitIndex();
        m_events.back().verdictProgram = supervisor.parallelProgram();
    }
    if (now.iw != was.iw || now.ib != was.ib) {
        log(at, Kind::Load, -1, now.iw, now.ib);
    }
    if (now.r != was.r || now.x != was.x) {
        log(at, Kind::Line, -1, now.r, now.x);
    }
    if (now.nominal != was.nominal) {
        log(at, Kind::Nominal, -1, was.nominal, now.nominal);
    }
    m_seen = now;
}

void Recorder::resetCounters() {
    m_counters = {};
    m_events.clear();
    m_dropped = 0;
    m_droppedUntil = 0;
}

void Recorder::restart() {
    resetCounters();
    clearSamples();
    m_seen = Seen{};
    compare(m_simulation.kernel().now());
}

void Recorder::clearSamples() {
    m_head = 0;
    m_count = 0;
}

std::string Recorder::eventsCsv() const {
    std::string out = "unit,raises,lowers,tap_operations,outside_band_ms\n";
    for (int k = 0; k < 10; ++k) {
        const UnitCounters& c = m_counters[static_cast<std::size_t>(k)];
        appendInteger(out, k);
        for (long long value :
             {static_cast<long long>(c.raises), static_cast<long long>(c.lowers),
              static_cast<long long>(c.tapOperations), static_cast<long long>(c.outsideBandMs)}) {
            out += ',';
            appendInteger(out, value);
        }
        out += '\n';
    }
    out += "\nt_ms,event,unit,a,b,text,description\n";
    if (m_dropped > 0) {
        appendInteger(out, m_droppedUntil);
        out += ",dropped,,";
        appendNumber(out, static_cast<double>(m_dropped));
        out += ",";
        appendNumber(out, 0.0);
        out += ",,";
        appendText(out, DroppedEntriesWords(m_dropped));
        out += '\n';
    }
    for (const RecorderEvent& e : m_events) {
        appendInteger(out, e.at);
        out += ',';
        out += RecorderEventName(e.kind);
        out += ',';
        if (e.unit >= 0) {
            appendInteger(out, e.unit);
        }
        out += ',';
        appendNumber(out, e.a);
        out += ',';
        appendNumber(out, e.b);
        out += ',';
        appendText(out, e.text);
        out += ',';
        appendText(out, EventWords(e));
        out += '\n';
    }
    return out;
}

} // namespace kelvra
