// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/event_kernel.h"
#include "kelvra/params/model_generation.h"

#include <array>
#include <cstdint>

namespace kelvra {

class Simulation;

// What one unit shows: first what changes by steps (its status), then what it measures.
struct PlantUnitSample {
    bool present = false; // the transformer and its regulator exist
    bool automatic = false;
    bool outside = false; // the last regulator step found the voltage outside the band
    std::int32_t tap = 0;
    std::int32_t state = 0;   // display state
    std::int32_t program = 0; // parallel program (131 for the capacitive d I state)
    long blockedRaises = 0;   // commands refused at an end position, since the unit was made
    long blockedLowers = 0;

    double voltagePercentage = 0.0; // the transformer's voltage percentage at its tap, %
    double voltage = 0.0;           // measured voltage, % (V of the 100 V secondary)
    double current = 0.0;           // secondary current magnitude, A
    double phase = 0.0;             // its angle against the voltage, rad
    double primaryCurrent = 0.0;    // |IT|, primary A, as the unit's display shows it
    double share = 0.0;             // parallel correction of the last step, bands
    double setpoint = 0.0;          // %
    double band = 0.0;              // permissible deviation, % of the setpoint
};

// What the whole plant shows at one instant. The status (units, supervisor, load and line
// panels, nominal voltage and each unit's status) is what observers watch for changes; the
// measurements are what a CSV row and the trend keep.
struct PlantSample {
    EventKernel::Ms at = 0;
    int units = 0; // TrafoAnz
    int supervisorState = 0;
    int supervisorCode = 0;
    double iw = 0.0, ib = 0.0; // the load panel, A
    double r = 0.0, x = 0.0;   // the line panel, Ω
    double nominal = 0.0;      // Nennspannung, V
    std::array<PlantUnitSample, 10> unit{};

    double busbar = 0.0;      // |UNETZ|, V
    double load = 0.0;        // |UV|, the load's voltage, V
    double lineCurrent = 0.0; // |IV|, the load's current, primary A
};

// The magnitude of a network quantity of busbar 0, as its polar getter would give it.
double MagnitudeOf(void (*getter)(int, double&, double&));

// Reads the status of every part of the plant into `sample` (measurements untouched).
void ReadPlantStatus(Simulation& simulation, PlantSample& sample);
// Reads the measurements (the status untouched).
void ReadPlantMeasurements(Simulation& simulation, PlantSample& sample);

// The one reader of the plant for the observers of a simulation (the CSV rows, the recorder,
// the exercise timeline), owned by the Simulation.
//
// The status is read anew only when something it depends on may have changed, as
// StatusInputsGeneration() counts it: the model (parameter sets, units, display states,
// programs), the network's inputs (taps move the sources), the regulators' mode and band
// flags, the supervisor's verdict and the panel values. While all of these are the same, the
// status read before is still exact, and statusSerial() stays the same, so a watcher knows without
// comparing anything that nothing changed.
//
// The measurements are read once per instant: within the observers of one instant every call
// gives the sample read at the first; elsewhere each call reads anew.
class PlantSampler {
public:
    explicit PlantSampler(Simulation& simulation) : m_simulation(simulation) {}

    // The status of the plant now (only the status fields are meant).
    const PlantSample& status();
    // Status and measurements now.
    const PlantSample& sample();
    // Grows whenever the status was read anew after a change of what it depends on. Asked at
    // every instant by a watcher: the look that finds nothing changed stays inline.
    std::uint64_t statusSerial() {
        if (!m_inObservers || !m_statusCheckedInInstant) {
            m_statusCheckedInInstant = m_inObservers;
            if (!keyUnchanged()) {
                readStatus();
            }
        }
        return m_statusSerial;
    }

    // Simulation::deliverInstant brackets its observers with these.
    void beginObservers(EventKernel::Ms at);
    void endObservers();

    // Forgets everything read (a restarted simulation).
    void invalidate();

private:
    // StatusInputsGeneration() starts at 1: a key of 0 was never read.
    bool keyUnchanged() const { return m_key == StatusInputsGeneration(); }
    void refreshStatus();
    [[gnu::noinline]] void readStatus();

    Simulation& m_simulation;
    PlantSample m_sample;
    std::uint64_t m_key = 0; // StatusInputsGeneration() when the status was read
    std::uint64_t m_statusSerial = 0;
    bool m_inObservers = false;
    bool m_measuredInInstant = false;
    bool m_statusCheckedInInstant = false;
};

// What changed between two looks at the plant's status. Unit masks have bit k for unit k.
struct PlantChanges {
    bool units = false; // TrafoAnz
    bool supervisor = false;
    bool load = false;
    bool line = false;
    bool nominal = false;
    std::uint16_t present = 0; // a unit came or went
    // Among the units present at both looks:
    std::uint16_t automatic = 0;
    std::uint16_t state = 0;
    std::uint16_t tap = 0;
    std::uint16_t program = 0;
    std::uint16_t outside = 0;
    std::uint16_t blocked = 0; // a command was refused at an end position

    bool any() const {
        return units || supervisor || load || line || nominal ||
               (present | automatic | state | tap | program | outside | blocked) != 0;
    }
};

PlantChanges ComparePlantStatus(const PlantSample& was, const PlantSample& now);

// Watches the plant's status from one look to the next: what changed, and the status before
// and now. Cheap while nothing changed: it asks the sampler's serial, not every unit.
class PlantWatch {
public:
    explicit PlantWatch(PlantSampler& sampler) : m_sampler(sampler) {}

    // Looks at the plant now. The first look (and the first after restart()) only takes the
    // starting point and reports no change. Nearly every look finds the sampler's serial as it
    // was: that part stays inline.
    const PlantChanges& look(EventKernel::Ms at) {
        const std::uint64_t serial = m_sampler.statusSerial();
        if (serial == m_serial) { // never before a first look: a serial is at least 1
            m_wasAt = m_at;
            m_wasOutside = m_outside;
            m_at = at;
            // The changes of the last look are cleared only if it found any.
            if (m_changed) {
                m_changes = PlantChanges{};
                m_changed = false;
            }
            return m_changes;
        }
        return lookAnew(at, serial);
    }
    // Forgets the last look: the next look is a starting point.
    void restart() {
        m_valid = false;
        m_serial = 0;
    }

    bool valid() const { return m_valid; }
    // Whether the last look found any change (the same as its changes' any()).
    bool changed() const { return m_changed; }
    // The status at the last look, and at the one before it when the last look found changes.
    const PlantSample& now() const { return m_now; }
    const PlantSample& was() const { return m_was; }
    // When the look before the last one was taken, and the units present and outside their
    // band then (bit k for unit k): the time in between counts as outside the band.
    EventKernel::Ms wasAt() const { return m_wasAt; }
    std::uint16_t wasOutside() const { return m_wasOutside; }

private:
    [[gnu::noinline]] const PlantChanges& lookAnew(EventKernel::Ms at, std::uint64_t serial);

    PlantSampler& m_sampler;
    bool m_valid = false;
    std::uint64_t m_serial = 0; // 0 while there is no valid look
    PlantSample m_was;
    PlantSample m_now;
    PlantChanges m_changes;
    bool m_changed = false; // m_changes.any()
    EventKernel::Ms m_wasAt = 0;
    EventKernel::Ms m_at = 0;
    std::uint16_t m_wasOutside = 0;
    std::uint16_t m_outside = 0;
};

} // namespace kelvra
