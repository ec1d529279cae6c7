// SPDX-License-Identifier: MIT
#include "kelvra/network/channel.h"

#include "kelvra/network/complex.h"
#include "platform/core/message_sink.h"

#include <array>
#include <bit>
#include <string>

namespace kelvra {

namespace {

using detail::ChannelRecord;
// g_records is another name for the header's inline array, which the inline accessors also read.
auto& g_records = detail::g_channelRecords;
// This stays null until setCommandQueue is called. Until then, QUEUE_COMMAND drops what it is
// given.
CommandQueue* g_queue = nullptr;

// The polar form of the last value each record was given, with the rectangular value it came
// from: the tick exports the same measurements as long as the network was not solved anew,
// and the two arc tangents are then not worth repeating.
struct PolarMemo {
    // The inputs are kept as bit patterns, so -0.0 and 0.0 count as different inputs and a NaN
    // matches its own bits, which a comparison with == would not do.
    std::uint64_t re = 0;
    std::uint64_t im = 0;
    double magnitude = 0.0;
    double angle = 0.0;
    // valid is false after ChannelInit, so the first value is always converted, even one whose
    // bits equal the zeroed fields.
    bool valid = false;
};
std::array<PolarMemo, kRegulatorSlots> g_voltageMemo;
std::array<PolarMemo, kRegulatorSlots> g_currentMemo;

// The magnitude and angle are recomputed only when either input differs in any bit from the last
// call for this slot.
const PolarMemo& polar(PolarMemo& memo, double re, double im) {
    const auto reBits = std::bit_cast<std::uint64_t>(re);
    const auto imBits = std::bit_cast<std::uint64_t>(im);
    if (!memo.valid || memo.re != reBits || memo.im != imBits) {
        memo = PolarMemo{reBits, imBits, Magnitude({re, im}), Angle(re, im), true};
    }
    return memo;
}

ChannelRecord* record(const char* function, int RegID) {
    return detail::channelRecord(function, RegID);
}

} // namespace

// The message box is titled "Vantor Pipe" and has a Stop icon and an OK button; its text reads,
// for example, "GET_VOLTAGE: RegID out of range".
void detail::ReportChannelIndex(const char* function) {
    showMessage({"Vantor Pipe", std::string(function) + ": RegID out of range", MessageIcon::Stop,
                 MessageButtons::Ok, nullptr});
}

void setCommandQueue(CommandQueue* queue) {
    g_queue = queue;
}
CommandQueue* commandQueue() {
    return g_queue;
}

// The memos are cleared together with the records. The generation is raised so that sums taken
// before the reset count as stale, even though all fields are now zero.
void ChannelInit() {
    g_records.fill(ChannelRecord{});
    g_voltageMemo.fill(PolarMemo{});
    g_currentMemo.fill(PolarMemo{});
    ++detail::g_channelGeneration;
}

std::uint64_t ChannelGeneration() {
    return detail::g_channelGeneration;
}

void SET_VOLTAGE(int RegID, double re, double im) {
    if (auto* r = record("SET_VOLTAGE", RegID)) {
        // record has already confirmed that RegID is in 0..9, so the index stays within the memo
        // array.
        const PolarMemo& p = polar(g_voltageMemo[static_cast<std::size_t>(RegID)], re, im);
        detail::publish(r->voltageMagnitude, p.magnitude);
        detail::publish(r->voltageAngle, p.angle);
    }
}

void SET_CURRENT(int RegID, double re, double im) {
    if (auto* r = record("SET_CURRENT", RegID)) {
        const PolarMemo& p = polar(g_currentMemo[static_cast<std::size_t>(RegID)], re, im);
        detail::publish(r->currentMagnitude, p.magnitude);
        detail::publish(r->currentAngle, p.angle);
    }
}

void INC_REQ(int RegID) {
    if (auto* r = record("INC_REQ", RegID)) {
        r->raiseRequest = 1;
    }
}

void DEC_REQ(int RegID) {
    if (auto* r = record("DEC_REQ", RegID)) {
        r->lowerRequest = 1;
    }
}

// The generation changes only when presence changes. The window is kept only for a flag of 1; any
// other flag clears it, and QUEUE_COMMAND then drops commands for this slot.
void SET_PRESENT(int RegID, CommandTarget* window, std::int32_t flag) {
    if (auto* r = record("SET_PRESENT", RegID)) {
        if (r->present != flag) {
            ++detail::g_channelGeneration;
        }
        r->present = flag;
        r->window = flag == 1 ? window : nullptr;
    }
}

void QUEUE_COMMAND(int RegID, int code) {
    if (auto* r = record("QUEUE_COMMAND", RegID)) {
        if (r->window != nullptr && g_queue != nullptr) {
            // The command is only queued here; the target's command runs when the queue is
            // drained.
            g_queue->post(*r->window, code);
        }
    }
}

// Voltage, current angle and presence are left as they are.
void ClearRegulatorRecord(int RegID) {
    if (auto* r = record("ClearRegulatorRecord", RegID)) {
        r->raiseRequest = 0;
        r->lowerRequest = 0;
        detail::publish(r->primaryCurrentMagnitude, 0.0);
        detail::publish(r->nominalPower, 0.0);
    }
}

} // namespace kelvra
