// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kelvra {

class Recorder;
class Simulation;
struct PlantSample;
struct TickSample;

// The simulator's state as one CSV row per tick: time, unit count, busbar, load, supervisor, and
// per unit tap, voltage percentage, measured voltage, current, phase, display state and parallel
// program. kelvra-sim writes it; a recording from the desktop writes the same.
std::string CsvHeader();

// Formats rows. Most ticks change nothing but the time, so the text after the time is kept and
// reused while every value is the same, bit for bit, as in the row before.
class CsvRowWriter {
public:
    // Appends the row (with its line break) describing the simulation at time tMs, from the
    // simulation's sample of the plant.
    void append(std::string& out, std::int64_t tMs, Simulation& simulation);
    // Appends the row of a tick the recorder kept: the same text as append() gave at that tick.
    void append(std::string& out, const TickSample& sample);

private:
    static constexpr std::size_t kWords = 6 + 8 * 10;
    using Values = std::array<std::uint64_t, kWords>;

    // The words of a row, from the sample of now or one the recorder kept: both keep each value
    // as the models gave it (the recorder's integers in narrower types that hold every value
    // they take), so a kept tick gives the same words as it gave then.
    template <typename Sample> static Values collect(const Sample& sample);
    void appendRow(std::string& out, std::int64_t tMs, const Values& values);
    static void appendTime(std::string& out, std::int64_t tMs);
    void formatTail(const Values& values);

    // What the words of a row are read from: the sampler's status serial (units, supervisor,
    // panels, taps, states and programs, and the model and network inputs behind the tap's
    // voltage percentage), the network's results (busbar, load, line current) and the channel
    // (each unit's voltage and current). While all are as at the last row, so are its words.
    struct Sources {
        const void* sampler = nullptr;
        std::uint64_t status = 0;
        std::uint64_t results = 0;
        std::uint64_t channel = 0;
        bool operator==(const Sources&) const = default;
    };

    Values m_values{};
    std::string m_tail; // everything after the time field, line break included
    bool m_valid = false;
    Sources m_sources; // of m_tail, when it came from a simulation's sample
    bool m_fromSources = false;
};

// The header and one row per tick the recorder keeps, oldest first: for a run it watched from
// the start and that fits its ring, the same bytes as kelvra-sim's CSV of that run.
std::string RecordedCsv(const Recorder& recorder);

} // namespace kelvra
