// SPDX-License-Identifier: MIT
#include "kelvra/network/channel.h"

#include "kelvra/network/complex.h"
#include "platform/core/message_sink.h"

#include <array>
#include <string>

namespace kelvra {

namespace {

using detail::ChannelRecord;
auto& g_records = detail::g_channelRecords;
CommandQueue* g_queue = nullptr;

ChannelRecord* record(const char* function, int RegID) {
    return detail::channelRecord(function, RegID);
}

} // namespace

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

void ChannelInit() {
    g_records.fill(ChannelRecord{});
}

void SET_VOLTAGE(int RegID, double re, double im) {
    if (auto* r = record("SET_VOLTAGE", RegID)) {
        r->voltageMagnitude = Magnitude({re, im});
        r->voltageAngle = Angle(re, im);
    }
}

void SET_CURRENT(int RegID, double re, double im) {
    if (auto* r = record("SET_CURRENT", RegID)) {
        r->currentMagnitude = Magnitude({re, im});
        r->currentAngle = Angle(re, im);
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

void SET_PRESENT(int RegID, CommandTarget* window, std::int32_t flag) {
    if (auto* r = record("SET_PRESENT", RegID)) {
        r->present = flag;
        r->window = flag == 1 ? window : nullptr;
    }
}

void QUEUE_COMMAND(int RegID, int code) {
    if (auto* r = record("QUEUE_COMMAND", RegID)) {
        if (r->window != nullptr && g_queue != nullptr) {
            g_queue->post(*r->window, code);
        }
    }
}

void ClearRegulatorRecord(int RegID) {
    if (auto* r = record("ClearRegulatorRecord", RegID)) {
        r->raiseRequest = 0;
        r->lowerRequest = 0;
        r->primaryCurrentMagnitude = 0.0;
        r->nominalPower = 0.0;
    }
}

} // namespace kelvra
