// SPDX-License-Identifier: MIT
#include "kelvra/engine/csv_rows.h"

#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/number_text.h"

#include <bit>
#include <charconv>

namespace kelvra {

std::string CsvHeader() {
    std::string header = "t_ms,units,unetz,uv,iv,sv_state,sv_code";
    // Ten units of seven columns follow the seven fixed ones, giving 77 columns, the same count as
    // kFields in RowText.
    for (int k = 0; k < 10; ++k) {
        const std::string n = std::to_string(k);
        for (const char* column : {"tap_", "pct_", "u_", "i_", "phi_", "state_", "prog_"}) {
            header += ',';
            header += column;
            header += n;
        }
    }
    return header;
}

namespace {

// Values are compared as bit patterns: -0.0 and 0.0 print differently, and NaN equals nothing.
std::uint64_t word(double value) {
    // bit_cast keeps every bit, so a change from 0.0 to -0.0 counts as a change, and a NaN with
    // the same bits counts as unchanged.
    return std::bit_cast<std::uint64_t>(value);
}
// A negative integer is stored in two's complement, and integer() restores it exactly.
std::uint64_t word(long long value) {
    return static_cast<std::uint64_t>(value);
}
double real(std::uint64_t w) {
    return std::bit_cast<double>(w);
}
long long integer(std::uint64_t w) {
    return static_cast<long long>(w);
}

// Builds text in place: every field has room for the longest number text.
class RowText {
public:
    void separator() { *m_end++ = ','; }
    // Twenty-four characters hold any long long, whose longest text is 20 characters with the
    // sign.
    void integer(long long value) { m_end = std::to_chars(m_end, m_end + 24, value).ptr; }
    void real(double value) { m_end = WriteFixed(m_end, value, 6); }
    void text(const char* value) {
        while (*value != '\0') {
            *m_end++ = *value++;
        }
    }
    void assignTo(std::string& out) const {
        out.assign(m_buffer.data(), static_cast<std::size_t>(m_end - m_buffer.data()));
    }

private:
    static constexpr std::size_t kFields = 7 + 7 * 10;
    // Each of the 77 fields has room for its longest text and its comma, and two more characters
    // are added for the line break.
    std::array<char, kFields*(kFixedTextMax + 1) + 2> m_buffer;
    char* m_end = m_buffer.data();
};

} // namespace

template <typename Sample> CsvRowWriter::Values CsvRowWriter::collect(const Sample& sample) {
    Values v{};
    std::size_t n = 0;
    // The words are the six plant values, then eight per unit: a present flag, tap, percentage,
    // voltage, current, phase, state and program. That gives 6 + 80 = 86 words, which is kWords.
    v[n++] = word(static_cast<long long>(sample.units));
    v[n++] = word(sample.busbar);
    v[n++] = word(sample.load);
    v[n++] = word(sample.lineCurrent);
    v[n++] = word(static_cast<long long>(sample.supervisorState));
    v[n++] = word(static_cast<long long>(sample.supervisorCode));
    for (const auto& u : sample.unit) {
        if (!u.present) {
            // An absent unit keeps the zeros of v{}, and its flag word 0 is what formatTail()
            // tests.
            n += 8; // absent: all zero
            continue;
        }
        v[n++] = 1;
        v[n++] = word(static_cast<long long>(u.tap));
        v[n++] = word(u.voltagePercentage);
        v[n++] = word(u.voltage);
        v[n++] = word(u.current);
        v[n++] = word(u.phase);
        v[n++] = word(static_cast<long long>(u.state));
        v[n++] = word(static_cast<long long>(u.program));
    }
    return v;
}

void CsvRowWriter::formatTail(const Values& v) {
    RowText row;
    std::size_t n = 0;
    // The tail starts with a comma because the time field is written before it.
    row.separator();
    row.integer(integer(v[n++]));
    for (int k = 0; k < 3; ++k) {
        row.separator();
        row.real(real(v[n++]));
    }
    row.separator();
    row.integer(integer(v[n++]));
    row.separator();
    row.integer(integer(v[n++]));
    for (int k = 0; k < 10; ++k) {
        if (v[n] == 0) {
            // Seven commas leave an absent unit's seven columns empty.
            row.text(",,,,,,,");
            n += 8;
            continue;
        }
        // This skips the present flag, which has no column of its own.
        ++n;
        row.separator();
        row.integer(integer(v[n++]));
        for (int f = 0; f < 4; ++f) {
            row.separator();
            row.real(real(v[n++]));
        }
        row.separator();
        row.integer(integer(v[n++]));
        row.separator();
        row.integer(integer(v[n++]));
    }
    row.text("\n");
    row.assignTo(m_tail);
}

void CsvRowWriter::append(std::string& out, std::int64_t tMs, Simulation& simulation) {
    PlantSampler& plant = simulation.plant();
    const Sources sources{&plant, plant.statusSerial(), NetworkResultGeneration(),
                          ChannelGeneration()};
    // The cached tail is reused only when it came from this same sampler and the status serial,
    // network results and channel generation are all unchanged. In that case only the time is
    // formatted.
    if (m_valid && m_fromSources && sources == m_sources) {
        appendTime(out, tMs);
        out += m_tail;
        return;
    }
    // If the sources moved, appendRow() still compares the words, so a tail whose values came out
    // the same is not formatted again.
    appendRow(out, tMs, collect(plant.sample()));
    m_sources = sources;
    m_fromSources = true;
}

void CsvRowWriter::append(std::string& out, const TickSample& sample) {
    // A kept sample has no sources, so the next append() from a simulation must collect its words
    // rather than trust a source match.
    m_fromSources = false;
    appendRow(out, sample.at, collect(sample));
}

void CsvRowWriter::appendTime(std::string& out, std::int64_t tMs) {
    char time[24];
    out.append(time, std::to_chars(time, time + sizeof time, tMs).ptr);
}

void CsvRowWriter::appendRow(std::string& out, std::int64_t tMs, const Values& values) {
    // The tail is rebuilt only when a word differs from the previous row, so most rows cost just
    // the time field.
    if (!m_valid || values != m_values) {
        formatTail(values);
        m_values = values;
        m_valid = true;
    }
    appendTime(out, tMs);
    out += m_tail;
}

std::string RecordedCsv(const Recorder& recorder) {
    std::string out = CsvHeader();
    out += '\n';
    CsvRowWriter rows;
    // Index 0 is taken first, and each row goes through the same writer, so unchanged ticks reuse
    // the tail just as the live writer did.
    for (std::size_t i = 0; i < recorder.size(); ++i) {
        rows.append(out, recorder.at(i));
    }
    return out;
}

} // namespace kelvra
