// SPDX-License-Identifier: MIT
#include "kelvra/trafo/trafo.h"

#include "kelvra/params/model_generation.h"

#include "kelvra/network/channel.h"
#include "kelvra/network/complex.h"
#include "kelvra/network/network.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"

#include <bit>
#include <cmath>
#include <string>

namespace kelvra {

namespace {

constexpr VarDef kTrafoTable[] = {
    {kVarStufensprung, 0.1, 1.0, 10.0, 2, 115, "Stufensprung"},
    {kVarTrafoNennleistung, 1000, 1000000, 1000000000, 0, 116, "Nennleistung"},
    {kVarRi, 0.01, 0.5, 50.0, 2, 117, "Ri"},
    {kVarXi, 0.01, 5.0, 50.0, 2, 118, "Xi"},
    // Named by texts of their own (see GetVarName): the fixed table of names has no row free.
    {kVarStufeMin, -kTapUnlimited, -kTapUnlimited, kTapLimitRange, 0, kNoNameText, "StufeMin"},
    {kVarStufeMax, -kTapLimitRange, kTapUnlimited, kTapUnlimited, 0, kNoNameText, "StufeMax"},
};

// Text ids in kEndPositionGroup that GetVarName gives for the two tap limits.
constexpr std::uint32_t kLowestTapName = 8000;
constexpr std::uint32_t kHighestTapName = 8001;

bool isTapLimit(std::uint32_t id) {
    return id == kVarStufeMin || id == kVarStufeMax;
}

// A limit as stored: whole taps, and anything at or beyond the sentinel is none.
std::int32_t limitTaps(double value, std::int32_t unlimited) {
    // Truncates toward zero, then clamps at the sentinel on the side its sign picks. Example: with
    // -kTapUnlimited, -2.7 becomes -2, and anything at or below the sentinel becomes the sentinel.
    const double taps = std::trunc(value);
    if (unlimited < 0) {
        return taps <= unlimited ? unlimited : TruncateToInt32(taps);
    }
    return taps >= unlimited ? unlimited : TruncateToInt32(taps);
}

} // namespace

std::span<const VarDef> clTrafo::varTable() {
    return kTrafoTable;
}

std::int32_t clTrafo::voltageDivisorFor(double nominalVoltage) {
    // Truncated: a nominal 400 gives 4 and 230 gives 2. Voltages read from the network are divided
    // by this.
    return TruncateToInt32(nominalVoltage / 100.0);
}

// The unit is registered with the network at once: its impedance, a source voltage at nominal, and
// its end-position flags.
clTrafo::clTrafo(int index)
    : ParameterSet(kTrafoTable, ParameterFile::Configuration), m_index(index) {
    // Index 9 gets ':' (the character after '9'), not "10".
    setSection(std::string("Trafo ") + static_cast<char>('1' + index));
    ModelChanged();
    const double nominal = Globals().nominalVoltage();
    m_sourceVoltage = nominal;
    m_voltageDivisor = voltageDivisorFor(nominal);
    updateShortCircuitFigures();
    SET_TRAFO_RES(0, m_index, m_ri, m_xi);
    SET_TRAFO_EMK(0, m_index, m_sourceVoltage);
    publishEndPosition();
}

clTrafo::~clTrafo() {
    ModelChanged();
    // The slot becomes an open branch without a source, as if the transformer never existed.
    SET_TRAFO_RES(0, m_index, 1e9, 1e9);
    SET_TRAFO_EMK(0, m_index, 0.0);
    SET_END_POSITION(m_index, 0);
}

// Only the caption and the text change with the operation; both are shown as an internal error.
void clTrafo::reportUnknownId(Operation operation) {
    const char* caption = "";
    const char* text = "VarID not defined";
    switch (operation) {
    case Operation::CheckVar:
        caption = "clTrafo::VarCheck:";
        text = "ValID not defined";
        break;
    case Operation::GetVarName:
        caption = "clTrafo::GetVarName:";
        break;
    case Operation::GetIniName:
        caption = "clTrafo::GetIniName:";
        break;
    case Operation::GetVarFrac:
        caption = "clTrafo::GetVarFrac:";
        break;
    case Operation::SetVar:
        caption = "clTrafo::SetVar:";
        text = "NameID not defined";
        break;
    case Operation::GetVar:
        caption = "clTrafo::GetVar:";
        text = "NameID not defined";
        break;
    case Operation::SetDefault:
        caption = "clTrafo::SetDefault:";
        text = "ValID not defined";
        break;
    }
    showInternalError(caption, text);
}

// Tap limits are checked here against their own row. The value is clamped; the result is 0 in
// range, 2 at the minimum and 3 at the maximum. A warning shows only when showMessage is 1. Every
// other id goes to the shared CheckVar.
int clTrafo::VarCheck(std::uint32_t id, double& value, int showMessage) {
    if (!isTapLimit(id)) {
        return CheckVar(id, value, showMessage);
    }
    // The shared check would name the variable from the fixed table of names.
    const VarDef* row = find(id);
    const bool low = value < row->minimum;
    if (!low && value <= row->maximum) {
        return 0;
    }
    value = low ? row->minimum : row->maximum;
    if (showMessage == 1) {
        // The fixed names carry their quotation marks; these are plain for the dialog's labels.
        const std::string name = std::string("\"") + GetVarName(id) + "\"";
        ShowWarning(nullptr, FormatText(GetString(low ? 1000 : 1001, 2), {name}));
    }
    return low ? 2 : 3;
}

const char* clTrafo::GetVarName(std::uint32_t id) {
    if (isTapLimit(id)) {
        return GetString(id == kVarStufeMin ? kLowestTapName : kHighestTapName, kEndPositionGroup);
    }
    return ParameterSet::GetVarName(id);
}

// Both limits are normalised first. A reversed pair returns 2 and leaves the stored limits as they
// were (lowest -3 with highest -5, for example). Only a real change marks the model changed and
// publishes the end position again.
int clTrafo::SetTapLimits(std::int32_t lowest, std::int32_t highest) {
    lowest = limitTaps(lowest, -kTapUnlimited);
    highest = limitTaps(highest, kTapUnlimited);
    if (lowest > highest) {
        return 2;
    }
    if (lowest != m_stufeMin || highest != m_stufeMax) {
        ModelChanged();
        m_stufeMin = lowest;
        m_stufeMax = highest;
        publishEndPosition();
    }
    return 0;
}

void clTrafo::showReversedLimits(MessageOwner owner, std::int32_t lowest, std::int32_t highest) {
    ShowWarning(owner, FormatText(GetString(kReversedTapLimitsText, kEndPositionGroup),
                                  {FormatFixed(lowest, 0), FormatFixed(highest, 0)}));
}

void clTrafo::publishEndPosition() {
    // One flag for the highest tap and one for the lowest; 0 when the tap is at neither end.
    SET_END_POSITION(m_index, (atHighestTap() ? kEndPositionHigh : 0) |
                                  (atLowestTap() ? kEndPositionLow : 0));
}

// A tap limit changes its own side and keeps the other one; a reversed pair shows a warning and
// returns 2. Other ids store the value, then update the short-circuit figures, the network and the
// exported measurements.
int clTrafo::SetVar(std::uint32_t id, double value) {
    if (isTapLimit(id)) {
        const bool lowest = id == kVarStufeMin;
        const std::int32_t min = lowest ? limitTaps(value, -kTapUnlimited) : m_stufeMin;
        const std::int32_t max = lowest ? m_stufeMax : limitTaps(value, kTapUnlimited);
        if (SetTapLimits(min, max) != 0) {
            showReversedLimits(nullptr, min, max);
            return 2;
        }
        return 0;
    }
    ModelChanged();
    switch (id) {
    case kVarStufensprung: {
        m_stufensprung = value;
        // Re-derive the tap from the percentage so the voltage moves as little as possible.
        m_tapPosition = TruncateToInt32((m_voltagePercentage - 100.0) / m_stufensprung);
        // Example: 103 % with a step of 1.5 gives 2 taps and stays at 103; with a step of 2 it
        // gives trunc(1.5) = 1 tap, so the percentage becomes 102.
        m_voltagePercentage = m_tapPosition * m_stufensprung + 100.0;
        m_sourceVoltage = Globals().nominalVoltage() * m_voltagePercentage / 100.0;
        publishEndPosition();
        break;
    }
    case kVarTrafoNennleistung:
        m_nennleistung = value;
        break;
    case kVarRi:
        m_ri = value;
        break;
    case kVarXi:
        m_xi = value;
        break;
    default:
        // An unknown id returns 1 before the network is updated.
        reportUnknownId(Operation::SetVar);
        return 1;
    }
    updateShortCircuitFigures();
    PushToNetwork();
    ExportMeasurements();
    return 0;
}

void clTrafo::updateShortCircuitFigures() {
    // The magnitude of Ri + jXi times the rated power: Ri 0.5 and Xi 5 give about 5.025 times the
    // rated power.
    m_shortCircuitSize = std::sqrt(m_ri * m_ri + m_xi * m_xi) * m_nennleistung;
    m_shortCircuitAngle = Angle(m_ri, m_xi);
}

// Tap limits are returned as stored, whole taps, with the sentinel when there is none. An unknown
// id gives 0 and returns 1.
int clTrafo::GetVar(std::uint32_t id, double& value) {
    switch (id) {
    case kVarStufensprung:
        value = m_stufensprung;
        return 0;
    case kVarTrafoNennleistung:
        value = m_nennleistung;
        return 0;
    case kVarRi:
        value = m_ri;
        return 0;
    case kVarXi:
        value = m_xi;
        return 0;
    case kVarStufeMin:
        value = m_stufeMin;
        return 0;
    case kVarStufeMax:
        value = m_stufeMax;
        return 0;
    default:
        reportUnknownId(Operation::GetVar);
        value = 0.0;
        return 1;
    }
}

void clTrafo::PushToNetwork() {
    SET_TRAFO_RES(0, m_index, m_ri, m_xi);
    SET_TRAFO_EMK(0, m_index, m_sourceVoltage);
}

void clTrafo::ExportMeasurements() {
    // Most ticks solve nothing and move no tap. With the network's results, the divisors, the
    // tap and the channel (which the regulators also write to) all as they were after the last
    // export, this one would store the same bits again: nothing to do.
    Exported& e = m_exported;
    const std::uint64_t results = NetworkResultGeneration();
    const bool sameScale =
        e.voltageDivisor == m_voltageDivisor && e.currentDivisor == m_currentDivisor;
    if (e.results == results && sameScale && e.channel == ChannelGeneration() &&
        std::bit_cast<std::uint64_t>(e.voltagePercentage) ==
            std::bit_cast<std::uint64_t>(m_voltagePercentage)) {
        return;
    }
    // The network is read again only when its results or the divisors changed. Otherwise the
    // cached quotients are sent again, because only the channel or the tap moved.
    if (e.results != results || !sameScale) {
        double re = 0.0;
        double im = 0.0;
        GET_UT(0, m_index, re, im);
        e.voltageRe = re / m_voltageDivisor;
        e.voltageIm = im / m_voltageDivisor;
        GET_IT(0, m_index, re, im);
        e.currentRe = re / m_currentDivisor;
        e.currentIm = im / m_currentDivisor;
        e.results = results;
        e.voltageDivisor = m_voltageDivisor;
        e.currentDivisor = m_currentDivisor;
    }
    SET_VOLTAGE(m_index, e.voltageRe, e.voltageIm);
    SET_CURRENT(m_index, e.currentRe, e.currentIm);
    SET_TAP_POS(m_index, m_voltagePercentage);
    e.voltagePercentage = m_voltagePercentage;
    e.channel = ChannelGeneration();
}

void clTrafo::TickStep() {
    // The previous tap and percentage are saved first, so HasChanged compares the end of this tick
    // with its start. A pending decrease is applied before a pending increase, each only away from
    // its own end.
    m_previousVoltagePercentage = m_voltagePercentage;
    m_previousTapPosition = m_tapPosition;
    // The regulator looks at the end position before it asks; this is the limit switch behind
    // it, for a request that was pending when the limits changed. A tap placed by a file
    // (TapUp, TapDown) is no command and passes.
    if (IS_DEC(m_index) != 0 && !atLowestTap()) {
        TapDown();
    }
    if (IS_INC(m_index) != 0 && !atHighestTap()) {
        TapUp();
    }
}

// One step is added to the percentage, and the source voltage is computed from the present nominal
// and sent to the network at once. Example: nominal 400, step 1.5: 100 % becomes 101.5 % and 406.
void clTrafo::TapUp() {
    ++m_tapPosition;
    m_voltagePercentage += m_stufensprung;
    m_sourceVoltage = Globals().nominalVoltage() * m_voltagePercentage / 100.0;
    SET_TRAFO_EMK(0, m_index, m_sourceVoltage);
    publishEndPosition();
}

void clTrafo::TapDown() {
    --m_tapPosition;
    m_voltagePercentage -= m_stufensprung;
    m_sourceVoltage = Globals().nominalVoltage() * m_voltagePercentage / 100.0;
    SET_TRAFO_EMK(0, m_index, m_sourceVoltage);
    publishEndPosition();
}

void clTrafo::Reset() {
    // The tap limits stay as they are. The previous values are set too, so HasChanged is false
    // afterward.
    m_voltagePercentage = m_previousVoltagePercentage = 100.0;
    m_tapPosition = m_previousTapPosition = 0;
    m_sourceVoltage = Globals().nominalVoltage();
    SET_TRAFO_EMK(0, m_index, m_sourceVoltage);
    publishEndPosition();
}

void clTrafo::Reinit() {
    ModelChanged();
    // Requests made for the old voltage would be meaningless now.
    IS_DEC(m_index);
    IS_INC(m_index);
    const double nominal = Globals().nominalVoltage();
    // The tap and the percentage are kept; only the voltage and the divisor follow the new
    // nominal.
    m_sourceVoltage = nominal * m_voltagePercentage / 100.0;
    m_voltageDivisor = voltageDivisorFor(nominal);
    PushToNetwork();
}

// The first failed write returns 1. A limit is written only when it is set. A missing limit whose
// key is already in the file gets an empty value; without that key nothing is written.
int clTrafo::WriteAll(MessageOwner owner, const std::string& path) {
    return writeOnce(owner, path, [&] {
        for (const VarDef& row : table()) {
            if (!isTapLimit(row.id)) {
                if (WriteVar(owner, row.id, path) != 0) {
                    return 1;
                }
                continue;
            }
            const bool limits = row.id == kVarStufeMin ? hasLowestTap() : hasHighestTap();
            if (limits) {
                if (WriteVar(owner, row.id, path) != 0) {
                    return 1;
                }
            } else if (hasKey(path, row.key)) {
                // A file that had a limit keeps no stale one: an empty value is none.
                if (writeKeyText(owner, path, row.key, "") != 0) {
                    return 1;
                }
            }
        }
        return 0;
    });
}

int clTrafo::ReadAll(MessageOwner owner, const std::string& path) {
    return readOnce(owner, path, [&] {
        // The limits are collected first and set as a pair, so a file's pair is judged on its own,
        // not against the limits held now.
        std::int32_t limits[2] = {-kTapUnlimited, kTapUnlimited};
        for (const VarDef& row : table()) {
            if (!isTapLimit(row.id)) {
                if (ReadVar(owner, row.id, path) != 0) {
                    return 1;
                }
                continue;
            }
            std::int32_t& limit = limits[row.id == kVarStufeMin ? 0 : 1];
            const std::string text = hasKey(path, row.key) ? readKeyText(path, row.key) : "";
            if (text.empty()) {
                continue; // absent or empty: no end position
            }
            double value = 0.0;
            if (ParseNumber(text, value) != 0) {
                // A bad number is reported and read as no limit; a value out of range is clamped
                // without a message.
                showBadValue(owner, row.key, text);
                continue;
            }
            VarCheck(row.id, value, 0);
            limit = limitTaps(value, limit);
        }
        if (SetTapLimits(limits[0], limits[1]) != 0) {
            // A reversed pair is reported, and the unit is left with no limits at all.
            showReversedLimits(owner, limits[0], limits[1]);
            SetTapLimits(-kTapUnlimited, kTapUnlimited);
        }
        return 0;
    });
}

bool clTrafo::HasChanged() const {
    // True when the tap moved since the start of the last TickStep or the last Reset, through
    // TickStep or through TapUp or TapDown.
    return m_voltagePercentage != m_previousVoltagePercentage ||
           m_tapPosition != m_previousTapPosition;
}

} // namespace kelvra
