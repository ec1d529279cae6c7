// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/command_target.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kelvra {

inline constexpr int kRegulatorSlots = 10;

// The exchange channel between the plant and the regulators: one record per RegID. Every
// function checks 0 <= RegID <= 9 and otherwise shows the "Vantor Pipe" box and does nothing.
void ChannelInit(); // all records zero, as at program start

// A count of changes to what the records publish (presence, voltage and current angles,
// magnitudes, rated powers): equal means that every sum over the records is still the same,
// bit for bit. Requests and windows do not count.
std::uint64_t ChannelGeneration();

namespace detail {
struct ChannelRecord {
    double voltageMagnitude = 0.0;
    double voltageAngle = 0.0;
    double currentMagnitude = 0.0;
    double primaryCurrentMagnitude = 0.0;
    double currentAngle = 0.0;
    double nominalPower = 0.0;
    double tapPosition = 0.0;
    std::int32_t lowerRequest = 0;
    std::int32_t raiseRequest = 0;
    std::int32_t present = 0;
    std::int32_t endPosition = 0; // kEndPositionHigh | kEndPositionLow, as the plant sets it
    CommandTarget* window = nullptr;
};
inline std::array<ChannelRecord, kRegulatorSlots> g_channelRecords;
inline std::uint64_t g_channelGeneration = 1;

// Stores a published value; a value that differs in any bit counts as a change of the channel.
inline void publish(double& field, double value) {
    if (std::bit_cast<std::uint64_t>(field) != std::bit_cast<std::uint64_t>(value)) {
        field = value;
        ++g_channelGeneration;
    }
}

// The regulators read the channel hundreds of times a simulated second: the accessors below
// are inline, and only the report of a bad index is out of line.
[[gnu::cold]] void ReportChannelIndex(const char* function);
inline ChannelRecord* channelRecord(const char* function, int RegID) {
    if (static_cast<unsigned>(RegID) >= static_cast<unsigned>(kRegulatorSlots)) [[unlikely]] {
        ReportChannelIndex(function);
        return nullptr;
    }
    return &g_channelRecords[static_cast<std::size_t>(RegID)];
}
} // namespace detail

void SET_VOLTAGE(int RegID, double re, double im);
inline void GET_VOLTAGE(int RegID, double& magnitude) {
    if (auto* r = detail::channelRecord("GET_VOLTAGE", RegID)) {
        magnitude = r->voltageMagnitude;
    }
}
void SET_CURRENT(int RegID, double re, double im);
inline void GET_CURRENT(int RegID, double& magnitude, double& phase) {
    if (auto* r = detail::channelRecord("GET_CURRENT", RegID)) {
        magnitude = r->currentMagnitude;
        phase = r->currentAngle - r->voltageAngle;
    }
}
// The primary forms: magnitude in primary amperes, phase relative to the voltage.
inline void SET_CURRENT_PRIMARY(int RegID, double magnitude, double phase) {
    if (auto* r = detail::channelRecord("SET_CURRENT", RegID)) {
        detail::publish(r->primaryCurrentMagnitude, magnitude);
        detail::publish(r->currentAngle, phase + r->voltageAngle);
    }
}
inline void GET_CURRENT_PRIMARY(int RegID, double& magnitude, double& phase) {
    if (auto* r = detail::channelRecord("GET_CURRENT", RegID)) {
        magnitude = r->primaryCurrentMagnitude;
        phase = r->currentAngle - r->voltageAngle;
    }
}
inline void SET_NOM_POWER(int RegID, double value) {
    if (auto* r = detail::channelRecord("SET_NOM_POWER", RegID)) {
        detail::publish(r->nominalPower, value);
    }
}
inline void GET_NOM_POWER(int RegID, double& value) {
    if (auto* r = detail::channelRecord("GET_NOM_POWER", RegID)) {
        value = r->nominalPower;
    }
}
inline void SET_TAP_POS(int RegID, double value) {
    if (auto* r = detail::channelRecord("SET_TAP_POS", RegID)) {
        detail::publish(r->tapPosition, value);
    }
}
inline void GET_TAP_POS(int RegID, double& value) {
    if (auto* r = detail::channelRecord("GET_TAP_POS", RegID)) {
        value = r->tapPosition;
    }
}
// Which moves the tap changer refuses at its present tap: bit kEndPositionHigh when it stands at
// (or beyond) its highest tap, kEndPositionLow at (or below) its lowest. The transformer sets
// it whenever its tap or its limits change; a regulator looks before it asks for a move.
inline constexpr std::int32_t kEndPositionHigh = 1;
inline constexpr std::int32_t kEndPositionLow = 2;
inline void SET_END_POSITION(int RegID, std::int32_t ends) {
    if (auto* r = detail::channelRecord("SET_END_POSITION", RegID)) {
        r->endPosition = ends;
    }
}
inline std::int32_t GET_END_POSITION(int RegID) {
    if (auto* r = detail::channelRecord("GET_END_POSITION", RegID)) {
        return r->endPosition;
    }
    return 0;
}
void INC_REQ(int RegID);
void DEC_REQ(int RegID);
inline std::int32_t IS_INC(int RegID) {
    if (auto* r = detail::channelRecord("IS_INC", RegID)) {
        const std::int32_t pending = r->raiseRequest;
        r->raiseRequest = 0;
        return pending;
    }
    return 0;
}
inline std::int32_t IS_DEC(int RegID) {
    if (auto* r = detail::channelRecord("IS_DEC", RegID)) {
        const std::int32_t pending = r->lowerRequest;
        r->lowerRequest = 0;
        return pending;
    }
    return 0;
}
void SET_PRESENT(int RegID, CommandTarget* window, std::int32_t flag);
inline std::int32_t GET_PRESENT(int RegID) {
    if (auto* r = detail::channelRecord("GET_PRESENT", RegID)) {
        return r->present;
    }
    return 0;
}
void QUEUE_COMMAND(int RegID, int code);

// A regulator leaving its slot also withdraws what it published, so that a unit added at
// that index later starts from a clean record.
void ClearRegulatorRecord(int RegID);

} // namespace kelvra
