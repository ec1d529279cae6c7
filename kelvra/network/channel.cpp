#include "kelvra/network/channel.h"

#include "kelvra/network/complex.h"
#include "platform/core/message_sink.h"

#include <array>
#include <string>

namespace kelvra {

namespace {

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
    CommandTarget* window = nullptr;
};

std::array<ChannelRecord, kRegulatorSlots> g_records;
CommandQueue* g_queue = nullptr;

ChannelRecord* record(const char* function, int RegID) {
    if (RegID < 0 || RegID > 9) {
        showMessage({"Vantor Pipe", std::string(function) + ": RegID out of range",
                     MessageIcon::Stop, MessageButtons::Ok, nullptr});
        return nullptr;
    }
    return &g_records[RegID];
}

} // namespace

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

void GET_VOLTAGE(int RegID, double& magnitude) {
    if (auto* r = record("GET_VOLTAGE", RegID)) {
        magnitude = r->voltageMagnitude;
    }
}

void SET_CURRENT(int RegID, double re, double im) {
    if (auto* r = record("SET_CURRENT", RegID)) {
        r->currentMagnitude = Magnitude({re, im});
        r->currentAngle = Angle(re, im);
    }
}

void GET_CURRENT(int RegID, double& magnitude, double& phase) {
    if (auto* r = record("GET_CURRENT", RegID)) {
        magnitude = r->currentMagnitude;
        phase = r->currentAngle - r->voltageAngle;
    }
}

void SET_CURRENT_PRIMARY(int RegID, double magnitude, double phase) {
    if (auto* r = record("SET_CURRENT", RegID)) {
        r->primaryCurrentMagnitude = magnitude;
        r->currentAngle = phase + r->voltageAngle;
    }
}

void GET_CURRENT_PRIMARY(int RegID, double& magnitude, double& phase) {
    if (auto* r = record("GET_CURRENT", RegID)) {
        magnitude = r->primaryCurrentMagnitude;
        phase = r->currentAngle - r->voltageAngle;
    }
}

void SET_NOM_POWER(int RegID, double value) {
    if (auto* r = record("SET_NOM_POWER", RegID)) {
        r->nominalPower = value;
    }
}

void GET_NOM_POWER(int RegID, double& value) {
    if (auto* r = record("GET_NOM_POWER", RegID)) {
        value = r->nominalPower;
    }
}

void SET_TAP_POS(int RegID, double value) {
    if (auto* r = record("SET_TAP_POS", RegID)) {
        r->tapPosition = value;
    }
}

void GET_TAP_POS(int RegID, double& value) {
    if (auto* r = record("GET_TAP_POS", RegID)) {
        value = r->tapPosition;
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

std::int32_t IS_INC(int RegID) {
    if (auto* r = record("IS_INC", RegID)) {
        const std::int32_t pending = r->raiseRequest;
        r->raiseRequest = 0;
        return pending;
    }
    return 0;
}

std::int32_t IS_DEC(int RegID) {
    if (auto* r = record("IS_DEC", RegID)) {
        const std::int32_t pending = r->lowerRequest;
        r->lowerRequest = 0;
        return pending;
    }
    return 0;
}

void SET_PRESENT(int RegID, CommandTarget* window, std::int32_t flag) {
    if (auto* r = record("SET_PRESENT", RegID)) {
        r->present = flag;
        r->window = flag == 1 ? window : nullptr;
    }
}

std::int32_t GET_PRESENT(int RegID) {
    if (auto* r = record("GET_PRESENT", RegID)) {
        return r->present;
    }
    return 0;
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
