// SPDX-License-Identifier: MIT
#include "kelvra/engine/plant_sample.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/model_generation.h"

#include <array>

namespace kelvra {

namespace {

// The programs whose last parallel correction ReadPlantMeasurements reports as the unit's share;
// under any other program the share is 0.
bool isCirculatingProgram(int program) {
    return program == kProgramDI || program == kProgramDICapacitive || program == kProgramDIsinS ||
           program == kProgramDIsin || program == kProgramDcos;
}

// Mask bit for unit k in the PlantChanges masks and PlantWatch's outside masks; k stays within
// 0..9 here, so it fits the 16 bits.
std::uint16_t bit(int k) {
    return static_cast<std::uint16_t>(1u << k);
}

// The magnitudes a row takes from the network's results. Most instants solve nothing, so they
// are kept with the result generation they came from (the network is one for the program).
struct NetworkMagnitudes {
    std::uint64_t results = 0; // 0: never read
    double busbar = 0.0;
    double load = 0.0;
    double lineCurrent = 0.0;
    std::array<double, kTransformerSlots> primaryCurrent{};
};

// Reads the busbar, load and line magnitudes and every transformer slot's primary current only
// when NetworkResultGeneration() differs from the generation kept; otherwise it returns the values
// of the last read. The function-static copy is shared by all callers, and its starting generation
// of 0 forces the first read.
const NetworkMagnitudes& networkMagnitudes() {
    static NetworkMagnitudes kept;
    const std::uint64_t results = NetworkResultGeneration();
    if (kept.results != results) {
        kept.busbar = MagnitudeOf(GET_UNETZ);
        kept.load = MagnitudeOf(GET_UV);
        kept.lineCurrent = MagnitudeOf(GET_IV);
        for (int k = 0; k < kTransformerSlots; ++k) {
            double re = 0.0;
            double im = 0.0;
            // The primary current comes as a rectangular pair and is reduced to its magnitude like
            // the other quantities.
            GET_IT(0, k, re, im);
            kept.primaryCurrent[static_cast<std::size_t>(k)] = Magnitude({re, im});
        }
        // Stamped last, so the kept values count as current only after every field has been
        // filled.
        kept.results = results;
    }
    return kept;
}

} // namespace

// Asks the getter for index 0 and turns the pair it fills into a single magnitude through
// Magnitude.
double MagnitudeOf(void (*getter)(int, double&, double&)) {
    double re = 0.0;
    double im = 0.0;
    getter(0, re, im);
    return Magnitude({re, im});
}

// Fills only the status half of the sample. A unit counts as present only when both its
// transformer window and its regulator window exist. An absent slot has its status zeroed, so
// values left from an earlier unit in that slot do not linger.
void ReadPlantStatus(Simulation& simulation, PlantSample& s) {
    MainWindowModel& main = simulation.mainWindow();
    s.units = Globals().trafoCount();
    const clSuperVisor& supervisor = main.supervisorWindow().supervisor();
    s.supervisorState = supervisor.state();
    s.supervisorCode = supervisor.resultCode();
    s.iw = simulation.loadPanel().model().value(1);
    s.ib = simulation.loadPanel().model().value(2);
    s.r = simulation.linePanel().model().value(1);
    s.x = simulation.linePanel().model().value(2);
    s.nominal = Globals().nominalVoltage();
    // Every one of the ten slots is read, whatever the unit count says, and a slot counts by
    // whether its windows exist.
    for (int k = 0; k < 10; ++k) {
        PlantUnitSample& u = s.unit[static_cast<std::size_t>(k)];
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        u.present = trafo != nullptr && vantor != nullptr;
        if (!u.present) {
            u.automatic = u.outside = false;
            u.tap = u.state = u.program = 0;
            u.blockedRaises = u.blockedLowers = 0;
            continue;
        }
        const clVantor& regulator = vantor->vantor();
        u.automatic = regulator.isAutomatic();
        u.outside = regulator.outsideBand();
        u.tap = trafo->trafo().tapPosition();
        u.state = regulator.displayState();
        u.program = regulator.parallelProgram();
        u.blockedRaises = regulator.blockedRaises();
        u.blockedLowers = regulator.blockedLowers();
    }
}

// Fills only the measurement half. The network-wide values come through networkMagnitudes, so
// repeated calls between two network solves read the network once. The per-unit voltage and
// current are read through GET_VOLTAGE and GET_CURRENT on every call.
void ReadPlantMeasurements(Simulation& simulation, PlantSample& s) {
    MainWindowModel& main = simulation.mainWindow();
    const NetworkMagnitudes& network = networkMagnitudes();
    s.busbar = network.busbar;
    s.load = network.load;
    s.lineCurrent = network.lineCurrent;
    for (int k = 0; k < 10; ++k) {
        PlantUnitSample& u = s.unit[static_cast<std::size_t>(k)];
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            u.voltagePercentage = u.voltage = u.current = u.phase = 0.0;
            u.primaryCurrent = u.share = u.setpoint = u.band = 0.0;
            continue;
        }
        const clVantor& regulator = vantor->vantor();
        u.voltagePercentage = trafo->trafo().voltagePercentage();
        GET_VOLTAGE(k, u.voltage);
        GET_CURRENT(k, u.current, u.phase);
        u.primaryCurrent = network.primaryCurrent[static_cast<std::size_t>(k)];
        // A unit whose program is not one of isCirculatingProgram's reports a share of 0, even if
        // its regulator kept a last correction.
        u.share = isCirculatingProgram(regulator.parallelProgram())
                      ? regulator.lastParallelCorrection()
                      : 0.0;
        u.setpoint = regulator.setpoint();
        u.band = regulator.permissibleDeviation();
    }
}

// Only the side effect of statusSerial is needed here. It rereads the status when the inputs
// generation has moved, and within an observer round it checks at most once.
void PlantSampler::refreshStatus() {
    // The observers only read: within their round, what the first of them saw still holds.
    statusSerial();
}

// Remembers the generation the status was read at and raises the serial, so watchers see the
// change from the serial alone. The first read makes the serial 1.
void PlantSampler::readStatus() {
    ReadPlantStatus(m_simulation, m_sample);
    m_key = StatusInputsGeneration();
    ++m_statusSerial;
}

// The measurement fields of the returned sample are whatever was last read; only the status is
// brought up to date.
const PlantSample& PlantSampler::status() {
    refreshStatus();
    return m_sample;
}

// Outside an observer round, m_inObservers is false, so every call reads and the flag stays false.
// Inside a round, the first call reads and sets m_measuredInInstant to true, so later calls reuse
// that reading.
const PlantSample& PlantSampler::sample() {
    refreshStatus();
    if (!m_inObservers || !m_measuredInInstant) {
        ReadPlantMeasurements(m_simulation, m_sample);
        m_measuredInInstant = m_inObservers;
    }
    return m_sample;
}

// Stamps the sample with the instant. Clearing both flags makes the first sample() and the first
// statusSerial() of this instant read anew.
void PlantSampler::beginObservers(EventKernel::Ms at) {
    m_sample.at = at;
    m_inObservers = true;
    m_measuredInInstant = false;
    m_statusCheckedInInstant = false;
}

// Clearing the flags with the round closed makes calls between instants read every time.
void PlantSampler::endObservers() {
    m_inObservers = false;
    m_measuredInInstant = false;
    m_statusCheckedInInstant = false;
}

// With the key at 0, keyUnchanged fails at the next check, so the status is reread and the serial
// grows even if no input changed.
void PlantSampler::invalidate() {
    m_key = 0;
    m_measuredInInstant = false;
    m_statusCheckedInInstant = false;
}

// Compares only status fields; measurements play no part. Flags other than presence are compared
// only for units present at both looks, so a unit that appears sets only its present bit. For
// example, unit 3 moving from tap 5 to 6 sets tap to 8.
PlantChanges ComparePlantStatus(const PlantSample& was, const PlantSample& now) {
    PlantChanges c;
    c.units = now.units != was.units;
    c.supervisor =
        now.supervisorState != was.supervisorState || now.supervisorCode != was.supervisorCode;
    c.load = now.iw != was.iw || now.ib != was.ib;
    c.line = now.r != was.r || now.x != was.x;
    c.nominal = now.nominal != was.nominal;
    for (int k = 0; k < 10; ++k) {
        const PlantUnitSample& w = was.unit[static_cast<std::size_t>(k)];
        const PlantUnitSample& n = now.unit[static_cast<std::size_t>(k)];
        if (w.present != n.present) {
            c.present |= bit(k);
        }
        if (!w.present || !n.present) {
            continue;
        }
        if (w.automatic != n.automatic) {
            c.automatic |= bit(k);
        }
        if (w.state != n.state) {
            c.state |= bit(k);
        }
        if (w.tap != n.tap) {
            c.tap |= bit(k);
        }
        if (w.program != n.program) {
            c.program |= bit(k);
        }
        if (w.outside != n.outside) {
            c.outside |= bit(k);
        }
        if (w.blockedRaises != n.blockedRaises || w.blockedLowers != n.blockedLowers) {
            c.blocked |= bit(k);
        }
    }
    return c;
}

// Taken when the serial has moved, including the first look after construction or restart
// (m_serial 0). On a first look, was and now both take the current status, no change is reported,
// and wasAt equals at. Otherwise now becomes was and the new status is compared with it. The
// outside mask is then rebuilt from now, so wasOutside, saved above, keeps the mask of the look
// before.
const PlantChanges& PlantWatch::lookAnew(EventKernel::Ms at, std::uint64_t serial) {
    m_wasAt = m_valid ? m_at : at;
    m_wasOutside = m_outside;
    m_at = at;
    m_changes = PlantChanges{};
    m_changed = false;
    const PlantSample& status = m_sampler.status();
    if (m_valid) {
        m_was = m_now;
        m_now = status;
        m_changes = ComparePlantStatus(m_was, m_now);
        m_changed = m_changes.any();
    } else {
        // A starting look has no earlier time to count as outside the band.
        m_now = m_was = status;
        m_wasOutside = 0;
    }
    // Overwritten so that now().at is always this look's instant, whatever time the sampler
    // stamped.
    m_now.at = at;
    m_valid = true;
    m_serial = serial;
    m_outside = 0;
    for (int k = 0; k < 10; ++k) {
        const PlantUnitSample& u = m_now.unit[static_cast<std::size_t>(k)];
        if (u.present && u.outside) {
            m_outside |= bit(k);
        }
    }
    return m_changes;
}

} // namespace kelvra
