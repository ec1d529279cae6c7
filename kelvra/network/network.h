// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/complex.h"

#include <cstdint>

namespace kelvra {

inline constexpr int kBusbarCount = 2;
inline constexpr int kTransformerSlots = 10;

// The scaling the setters apply to per-phase ohms, so that line-to-line volts divided by
// the stored impedance give phase amperes. Deliberately 1.732, not sqrt(3).
inline constexpr double kImpedanceScale = 1.732;

// The impedance of a branch that is to carry practically no current.
inline constexpr Complex kOpenImpedance{1e9, 1e9};

// The network model: program-wide tables, reached only through the functions below.
void NetworkInit();
// Solves the network, unless nothing was set since the last solve: then every result would be
// the same, bit for bit, and the tables already hold it.
void NetworkSolve();

// Counts of changes: every input setter (and NetworkInit) bumps the first; a solve records the
// input generation it solved. Derived work may keep these to know that nothing changed.
std::uint64_t NetworkInputGeneration();
std::uint64_t NetworkSolvedGeneration();
// Moves whenever what the getters below return may have changed (NetworkInit, a solve that ran;
// never a skipped solve): equal means every result is still the same, bit for bit.
std::uint64_t NetworkResultGeneration();

// Results, rectangular (re, im) or polar (magnitude, angle in radians). A call with an index
// out of range shows the "network.dll" box and leaves the outputs unchanged.
void GET_IT(int BB, int ID, double& re, double& im);
void GET_IT_POL(int BB, int ID, double& magnitude, double& angle);
void GET_UT(int BB, int ID, double& re, double& im);
void GET_UT_POL(int BB, int ID, double& magnitude, double& angle);
void GET_ZKR(int BB, int ID, double& re, double& im);
void GET_IV(int BB, double& re, double& im);
void GET_IV_POL(int BB, double& magnitude, double& angle);
void GET_UV(int BB, double& re, double& im);
void GET_UV_POL(int BB, double& magnitude, double& angle);
void GET_UNETZ(int BB, double& re, double& im);
void GET_UNETZ_POL(int BB, double& magnitude, double& angle);
void GET_ZV(int BB, double& re, double& im);

// Inputs. Impedances in ohms per phase, stored times kImpedanceScale; E in volts.
void SET_TRAFO_EMK(int BB, int ID, double E);
void SET_TRAFO_RES(int BB, int ID, double R, double X);
void SET_ZT(int BB, int ID, double R, double X);
void SET_ZL(int BB, double R, double X);
void SET_ZV(int BB, double R, double X);

} // namespace kelvra
