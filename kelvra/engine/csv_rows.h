#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kelvra {

class Simulation;

// The simulator's state as one CSV row per tick: time, unit count, busbar, load, supervisor, and
// per unit tap, voltage percentage, measured voltage, current, phase, display state and parallel
// program. kelvra-sim writes it; a recording from the desktop writes the same.
std::string CsvHeader();

// Formats rows. Most ticks change nothing but the time, so the text after the time is kept and
// reused while every value is the same, bit for bit, as in the row before.
class CsvRowWriter {
public:
    // Appends the row (with its line break) describing the simulation at time tMs.
    void append(std::string& out, std::int64_t tMs, Simulation& simulation);

private:
    static constexpr std::size_t kWords = 6 + 8 * 10;
    using Values = std::array<std::uint64_t, kWords>;

    static Values collect(Simulation& simulation);
    void formatTail(const Values& values);

    Values m_values{};
    std::string m_tail; // everything after the time field, line break included
    bool m_valid = false;
};

} // namespace kelvra
