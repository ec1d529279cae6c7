// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/plant_sample.h"
#include "kelvra/network/event_kernel.h"

#include <array>
#include <string>
#include <vector>

namespace kelvra {

// The voltage-quality figures of one row: a unit, the busbar or the load.
//
// Voltages are compared with a setpoint and a band: a unit's own (its regulator's RegSollwert and
// RegRegelabw at that moment); for the busbar and the load, the mean setpoint and the mean band
// of the units present at that moment, the voltage taken in % of the nominal voltage
// (Nennspannung) then in force, which is what a unit's measured voltage is too.
struct QualityRow {
    enum class Kind { Unit, Busbar, Load };
    Kind kind = Kind::Unit;
    int unit = -1; // 0..9 for a unit

    // Simulated time the row's voltage was seen (a unit: while it existed), ms.
    EventKernel::Ms observedMs = 0;
    // Shares of observedMs, %: inside the band (|U - Us| < band, as the regulator judges without
    // its current influence and parallel correction), and within ±2, ±5, ±10 % of the setpoint
    // (|U - Us| <= p % of Us).
    double inBand = 0.0;
    double within2 = 0.0;
    double within5 = 0.0;
    double within10 = 0.0;

    // Complete 10-minute intervals from the start of counting (an incomplete last one is left
    // out, as a power-quality report leaves it out), the least and the greatest of their mean
    // voltages (%), and the share of them (%) whose mean lies within ±10 % of the interval's
    // mean setpoint. A unit's interval counts only when the unit existed all of it.
    int tenMinuteMeans = 0;
    double tenMinuteMin = 0.0;
    double tenMinuteMax = 0.0;
    double tenMinuteWithin10 = 0.0;

    // A unit's own; the busbar and load rows give the sums over all units.
    long tapOperations = 0;   // tap steps moved (a file's taps are no operations)
    long blockedCommands = 0; // commands refused at a tap end position
    long hunting = 0;         // tap moves against the unit's previous one within 60 s

    // "0".."9", "busbar" or "load", as the CSV names the row.
    std::string name() const;
};

// Gathers the figures of QualityRow from the plant's samples, each sample weighted by the
// simulated time since the one before it (a tick's sample stands for the 800 ms that led up to
// it), and from the tap moves and refused commands it is told of. It only reads what it is
// given: feeding it changes nothing of a run.
class QualityAccumulator {
public:
    static constexpr EventKernel::Ms kIntervalMs = 600000; // the 10-minute mean
    static constexpr EventKernel::Ms kHuntingMs = 60000;   // a reversal within this is hunting

    // Starts counting afresh from `origin` (the first sample stands for the time since then;
    // the 10-minute intervals are counted from it).
    explicit QualityAccumulator(EventKernel::Ms origin = 0) { restart(origin); }
    void restart(EventKernel::Ms origin);

    // A sample of the plant taken at `at` (its own time field is not looked at); a sample not
    // later than the one before weighs nothing.
    void addSample(const PlantSample& sample, EventKernel::Ms at);
    // Unit `unit` moved from tap `from` to tap `to` at `at`.
    void noteTap(int unit, EventKernel::Ms at, int from, int to);
    // A command of unit `unit` was refused because its tap stood at an end position.
    void noteBlockedCommand(int unit);

    EventKernel::Ms origin() const { return m_origin; }
    // The figures up to the last sample: the units seen or that moved, in their order, then the
    // busbar and the load.
    std::vector<QualityRow> figures() const;

private:
    struct Track {
        EventKernel::Ms observed = 0, inBand = 0, within2 = 0, within5 = 0, within10 = 0;
        // The 10-minute interval under way.
        EventKernel::Ms intervalMs = 0;
        double voltageMs = 0.0, setpointMs = 0.0;
        int means = 0, meansWithin10 = 0;
        double meanMin = 0.0, meanMax = 0.0;
    };
    struct Level {
        bool seen = false;
        double voltage = 0.0, setpoint = 0.0, band = 0.0; // %, %, % of the setpoint
    };
    struct Taps {
        long operations = 0, blocked = 0, hunting = 0;
        int lastDirection = 0;
        EventKernel::Ms lastAt = 0;
    };
    static constexpr std::size_t kRows = 12; // units 0..9, busbar, load
    void closeInterval();

    EventKernel::Ms m_origin = 0;
    EventKernel::Ms m_lastAt = 0;
    std::array<Track, kRows> m_tracks{};
    std::array<Taps, 10> m_taps{};
};

// The figures as CSV: a header, then one row per QualityRow (see docs/kelvra-sim-csv.md).
std::string QualityCsv(const std::vector<QualityRow>& rows);

} // namespace kelvra
