#pragma once

#include "kelvra/network/command_target.h"

#include <cstdint>

namespace kelvra {

inline constexpr int kRegulatorSlots = 10;

// The exchange channel between the plant and the regulators: one record per RegID. Every
// function checks 0 <= RegID <= 9 and otherwise shows the "Vantor Pipe" box and does nothing.
void ChannelInit(); // all records zero, as at program start

void SET_VOLTAGE(int RegID, double re, double im);
void GET_VOLTAGE(int RegID, double& magnitude);
void SET_CURRENT(int RegID, double re, double im);
void GET_CURRENT(int RegID, double& magnitude, double& phase);
// The primary forms: magnitude in primary amperes, phase relative to the voltage.
void SET_CURRENT_PRIMARY(int RegID, double magnitude, double phase);
void GET_CURRENT_PRIMARY(int RegID, double& magnitude, double& phase);
void SET_NOM_POWER(int RegID, double value);
void GET_NOM_POWER(int RegID, double& value);
void SET_TAP_POS(int RegID, double value);
void GET_TAP_POS(int RegID, double& value);
void INC_REQ(int RegID);
void DEC_REQ(int RegID);
std::int32_t IS_INC(int RegID);
std::int32_t IS_DEC(int RegID);
void SET_PRESENT(int RegID, CommandTarget* window, std::int32_t flag);
std::int32_t GET_PRESENT(int RegID);
void QUEUE_COMMAND(int RegID, int code);

// A regulator leaving its slot also withdraws what it published, so that a unit added at
// that index later starts from a clean record.
void ClearRegulatorRecord(int RegID);

} // namespace kelvra
