// SPDX-License-Identifier: MIT
#include "kelvra/engine/quality_figures.h"

#include "kelvra/params/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kelvra {

namespace {

// Positions of the busbar and load rows after the ten unit rows, in m_tracks and in the levels
// array.
constexpr std::size_t kBusbar = 10;
constexpr std::size_t kLoad = 11;

// A share in percent. A zero whole gives 0 instead of dividing by zero. For example, 300 of 1200
// gives 25.
double percentOf(EventKernel::Ms part, EventKernel::Ms whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

} // namespace

// A unit row is named by its slot, so unit 4 gives "4".
std::string QualityRow::name() const {
    switch (kind) {
    case Kind::Busbar:
        return "busbar";
    case Kind::Load:
        return "load";
    case Kind::Unit:
        break;
    }
    return std::to_string(unit);
}

// Clears all counting. m_lastAt starts at the origin, so the first sample weighs its time since
// the origin. Interval boundaries lie at the origin plus multiples of kIntervalMs.
void QualityAccumulator::restart(EventKernel::Ms origin) {
    m_origin = origin;
    m_lastAt = origin;
    m_tracks = {};
    m_taps = {};
}

// The span since the last sample goes whole to each seen row's time shares, and is also cut at
// interval boundaries for the 10-minute means. A sample at or before the last one is dropped
// without moving m_lastAt.
void QualityAccumulator::addSample(const PlantSample& sample, EventKernel::Ms at) {
    const EventKernel::Ms from = m_lastAt;
    const EventKernel::Ms to = at;
    if (to <= from) {
        return;
    }
    m_lastAt = to;

    // Rows left unseen (absent units, or the busbar and load without units or without a nominal
    // voltage) receive no time at all.
    std::array<Level, kRows> levels{};
    int present = 0;
    double setpoints = 0.0;
    double bands = 0.0;
    for (std::size_t k = 0; k < 10; ++k) {
        const PlantUnitSample& u = sample.unit[k];
        if (!u.present) {
            continue;
        }
        levels[k] = {true, u.voltage, u.setpoint, u.band};
        ++present;
        setpoints += u.setpoint;
        bands += u.band;
    }
    // For example, two units with setpoints 100 and 104 and bands 1 and 2 give a setpoint of 102
    // and a band of 1.5. A busbar at 10500 V on a nominal 10000 V is at 105 %.
    if (present > 0 && sample.nominal > 0.0) {
        const double setpoint = setpoints / present;
        const double band = bands / present;
        levels[kBusbar] = {true, 100.0 * sample.busbar / sample.nominal, setpoint, band};
        levels[kLoad] = {true, 100.0 * sample.load / sample.nominal, setpoint, band};
    }

    const EventKernel::Ms span = to - from;
    for (std::size_t row = 0; row < kRows; ++row) {
        const Level& level = levels[row];
        if (!level.seen) {
            continue;
        }
        Track& track = m_tracks[row];
        const double deviation = std::fabs(level.voltage - level.setpoint);
        track.observed += span;
        // The band is a percentage of the setpoint, and its edge counts as outside, while the ±2,
        // ±5 and ±10 % checks include their edges. With setpoint 100 and band 2, a deviation of
        // exactly 2 is out of band but within 2 %.
        if (deviation < level.setpoint * level.band / 100.0) {
            track.inBand += span;
        }
        if (deviation <= level.setpoint * 0.02) {
            track.within2 += span;
        }
        if (deviation <= level.setpoint * 0.05) {
            track.within5 += span;
        }
        if (deviation <= level.setpoint * 0.10) {
            track.within10 += span;
        }
    }

    // The span in pieces that each lie in one 10-minute interval.
    for (EventKernel::Ms start = from; start < to;) {
        // The next boundary after start. With origin 0, start 590000 and to 610000, the boundary
        // is 600000. The first piece of 10000 ms closes that interval, and the next piece,
        // 600000..610000, aims at 1200000.
        const EventKernel::Ms boundary =
            m_origin + ((start - m_origin) / kIntervalMs + 1) * kIntervalMs;
        const EventKernel::Ms end = std::min(to, boundary);
        const auto piece = static_cast<double>(end - start);
        for (std::size_t row = 0; row < kRows; ++row) {
            const Level& level = levels[row];
            if (!level.seen) {
                continue;
            }
            Track& track = m_tracks[row];
            track.intervalMs += end - start;
            track.voltageMs += level.voltage * piece;
            track.setpointMs += level.setpoint * piece;
        }
        // Reaching the boundary closes the interval for every row at once. A piece ending short of
        // it leaves the interval open for the next sample.
        if (end == boundary) {
            closeInterval();
        }
        start = end;
    }
}

// Only a row that gathered the full kIntervalMs yields a mean, so a unit absent for part of the
// interval adds none. Every row's running sums are cleared either way. The first mean sets both
// min and max.
void QualityAccumulator::closeInterval() {
    for (Track& track : m_tracks) {
        if (track.intervalMs == kIntervalMs) {
            const double ms = static_cast<double>(kIntervalMs);
            const double mean = track.voltageMs / ms;
            const double setpoint = track.setpointMs / ms;
            track.meanMin = track.means == 0 ? mean : std::min(track.meanMin, mean);
            track.meanMax = track.means == 0 ? mean : std::max(track.meanMax, mean);
            ++track.means;
            // The mean voltage is judged against the interval's time-weighted mean setpoint, with
            // the 10 % edge included.
            if (std::fabs(mean - setpoint) <= setpoint * 0.10) {
                ++track.meansWithin10;
            }
        }
        track.intervalMs = 0;
        track.voltageMs = 0.0;
        track.setpointMs = 0.0;
    }
}

// Counts steps by the size of the move, so 5 to 8 adds 3. A reversal within kHuntingMs of the
// previous move is hunting. The first move finds lastDirection 0 and never counts. Out-of-range
// units and moves to the same tap are ignored.
void QualityAccumulator::noteTap(int unit, EventKernel::Ms at, int from, int to) {
    if (unit < 0 || unit >= 10 || from == to) {
        return;
    }
    Taps& taps = m_taps[static_cast<std::size_t>(unit)];
    taps.operations += std::abs(to - from);
    const int direction = to > from ? 1 : -1;
    if (taps.lastDirection == -direction && at - taps.lastAt <= kHuntingMs) {
        ++taps.hunting;
    }
    taps.lastDirection = direction;
    taps.lastAt = at;
}

void QualityAccumulator::noteBlockedCommand(int unit) {
    if (unit >= 0 && unit < 10) {
        ++m_taps[static_cast<std::size_t>(unit)].blocked;
    }
}

// A unit gets a row only when it was observed or had tap activity, but every unit's tap counts go
// into total. The busbar and load rows both start from that total, so each carries the plant-wide
// tap figures beside its own voltage track.
std::vector<QualityRow> QualityAccumulator::figures() const {
    std::vector<QualityRow> rows;
    const auto fill = [this](QualityRow& row, std::size_t index) {
        const Track& track = m_tracks[index];
        row.observedMs = track.observed;
        row.inBand = percentOf(track.inBand, track.observed);
        row.within2 = percentOf(track.within2, track.observed);
        row.within5 = percentOf(track.within5, track.observed);
        row.within10 = percentOf(track.within10, track.observed);
        row.tenMinuteMeans = track.means;
        row.tenMinuteMin = track.meanMin;
        row.tenMinuteMax = track.meanMax;
        row.tenMinuteWithin10 = percentOf(track.meansWithin10, track.means);
    };
    QualityRow total;
    for (std::size_t k = 0; k < 10; ++k) {
        const Taps& taps = m_taps[k];
        total.tapOperations += taps.operations;
        total.blockedCommands += taps.blocked;
        total.hunting += taps.hunting;
        if (m_tracks[k].observed == 0 && taps.operations == 0 && taps.blocked == 0) {
            continue;
        }
        QualityRow row;
        row.unit = static_cast<int>(k);
        fill(row, k);
        row.tapOperations = taps.operations;
        row.blockedCommands = taps.blocked;
        row.hunting = taps.hunting;
        rows.push_back(row);
    }
    for (const auto kind : {QualityRow::Kind::Busbar, QualityRow::Kind::Load}) {
        QualityRow row = total;
        row.kind = kind;
        fill(row, kind == QualityRow::Kind::Busbar ? kBusbar : kLoad);
        rows.push_back(row);
    }
    return rows;
}

// Columns follow the header's order: names and counts through name() and AppendInteger, fractions
// through AppendFixed with six decimals.
std::string QualityCsv(const std::vector<QualityRow>& rows) {
    std::string out = "row,observed_ms,in_band_pct,within_2_pct,within_5_pct,within_10_pct,"
                      "means_10min,mean_10min_min,mean_10min_max,means_10min_within_10_pct,"
                      "tap_operations,blocked_commands,hunting\n";
    for (const QualityRow& row : rows) {
        out += row.name();
        out += ',';
        AppendInteger(out, row.observedMs);
        // Shares of no time and figures of no interval are not zero: they are left empty.
        for (double share : {row.inBand, row.within2, row.within5, row.within10}) {
            out += ',';
            if (row.observedMs > 0) {
                AppendFixed(out, share, 6);
            }
        }
        out += ',';
        AppendInteger(out, row.tenMinuteMeans);
        for (double figure : {row.tenMinuteMin, row.tenMinuteMax, row.tenMinuteWithin10}) {
            out += ',';
            if (row.tenMinuteMeans > 0) {
                AppendFixed(out, figure, 6);
            }
        }
        for (long count : {row.tapOperations, row.blockedCommands, row.hunting}) {
            out += ',';
            AppendInteger(out, count);
        }
        out += '\n';
    }
    return out;
}

} // namespace kelvra
