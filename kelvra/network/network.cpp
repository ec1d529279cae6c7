// SPDX-License-Identifier: MIT
#include "kelvra/network/network.h"

#include "kelvra/params/model_generation.h"

#include "platform/core/message_sink.h"

#include <array>
#include <string>

namespace kelvra {

namespace {

using Row = std::array<Complex, kTransformerSlots>;

// Each Row is indexed by transformer slot. trafoRes plus zt forms a branch's impedance and zl plus
// zv the load path; zkr, it, ut, iv, unetz and uv are written by the solve.
struct Busbar {
    Row trafoEmk;
    Row trafoRes;
    Row zt;
    Row zkr;
    Row it;
    Row ut;
    Complex zl;
    Complex zv;
    Complex iv;
    Complex unetz;
    Complex uv;
};

// NetworkSolve reads and writes only index 0; the other busbar holds what setters and NetworkInit
// left there.
std::array<Busbar, kBusbarCount> g_busbars;
// The input generation starts above the solved generation of 0, so the first NetworkSolve always
// computes.
std::uint64_t g_inputGeneration = 1;

// Every input setter: the solve and the plant's status both depend on the inputs.
void inputChanged() {
    ++g_inputGeneration;
    StatusInputChanged();
}
std::uint64_t g_solvedGeneration = 0;
std::uint64_t g_resultGeneration = 1;

void reportRange(const char* function, const char* what) {
    showMessage({"network.dll", std::string(function) + ": " + what + " out of range",
                 MessageIcon::Stop, MessageButtons::Ok, nullptr});
}

// Checks the transformer index first, then the busbar, as callers' messages rely on.
bool validIndices(const char* function, int BB, int ID) {
    // The transformer index is checked first, so GET_IT(5, 12) reports only "GET_IT: ID out of
    // range".
    if (ID < 0 || ID > 9) {
        reportRange(function, "ID");
        return false;
    }
    if (BB < 0 || BB >= kBusbarCount) {
        reportRange(function, "BB");
        return false;
    }
    return true;
}

bool validBusbar(const char* function, int BB) {
    if (BB < 0 || BB >= kBusbarCount) {
        reportRange(function, "BB");
        return false;
    }
    return true;
}

void rect(const Complex& z, double& re, double& im) {
    re = z.real();
    im = z.imag();
}

void polar(const Complex& z, double& magnitude, double& angle) {
    magnitude = Magnitude(z);
    angle = Angle(z);
}

// SET_ZL(0, 1, 2) stores (1.732, 3.464).
Complex scaled(double R, double X) {
    return {kImpedanceScale * R, kImpedanceScale * X};
}

} // namespace

std::uint64_t NetworkInputGeneration() {
    return g_inputGeneration;
}

std::uint64_t NetworkSolvedGeneration() {
    return g_solvedGeneration;
}

std::uint64_t NetworkResultGeneration() {
    return g_resultGeneration;
}

// Open impedances in trafoRes, zkr and zv make every branch and the load carry practically no
// current until the setters fill them. Both generations move because the inputs and the results
// are reset.
void NetworkInit() {
    inputChanged();
    ++g_resultGeneration;
    for (Busbar& bus : g_busbars) {
        bus.uv = bus.unetz = bus.iv = bus.zl = Complex{};
        bus.zv = kOpenImpedance;
        for (int k = 0; k < kTransformerSlots; ++k) {
            bus.ut[k] = bus.trafoEmk[k] = bus.it[k] = bus.zt[k] = Complex{};
            bus.trafoRes[k] = bus.zkr[k] = kOpenImpedance;
        }
    }
}

void NetworkSolve() {
    if (g_solvedGeneration == g_inputGeneration) {
        return;
    }
    // The generation is recorded before the work; the solve has no path that returns early after
    // this point.
    g_solvedGeneration = g_inputGeneration;
    ++g_resultGeneration;
    Busbar& bus = g_busbars[0];
    constexpr int n = kTransformerSlots;

    Row z;
    for (int k = 0; k < n; ++k) {
        z[k] = bus.trafoRes[k] + bus.zt[k];
    }
    const Complex zlv = bus.zl + bus.zv;
    // Every source divides by the same branch and load impedances: prepare them once.
    const PreparedDivisor byLoad(zlv);
    std::array<PreparedDivisor, n> byBranch{
        PreparedDivisor(z[0]), PreparedDivisor(z[1]), PreparedDivisor(z[2]), PreparedDivisor(z[3]),
        PreparedDivisor(z[4]), PreparedDivisor(z[5]), PreparedDivisor(z[6]), PreparedDivisor(z[7]),
        PreparedDivisor(z[8]), PreparedDivisor(z[9])};

    // Superposition: each source alone, the others short-circuited behind their branches.
    std::array<Row, n> partial; // partial[k][j]: current in branch k caused by source j
    Row loadPartial;
    // The ten parallel combinations are independent chains of divisions; advancing them side
    // by side lets the processor overlap them. Each chain still adds its branches in
    // increasing k, so every value is exactly what one chain after the other would give.
    std::array<Complex, n> seen;
    // Starting from an open impedance, the first Parallel yields practically the first branch.
    // Afterwards seen[j] is every branch except j in parallel.
    seen.fill(kOpenImpedance);
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j) {
            if (k != j) {
                seen[j] = Parallel(seen[j], z[k]);
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        // The remaining branches in parallel with the load path, plus j's own branch, give the
        // impedance that source j sees. This value is kept as zkr[j].
        Complex a = Parallel(seen[j], zlv);
        a = (a + bus.trafoRes[j]) + bus.zt[j];
        bus.zkr[j] = a;

        const Complex& e = bus.trafoEmk[j];
        partial[j][j] = e / a;
        // u is the busbar voltage with source j alone. It drives the load current and the
        // back-currents in every other branch.
        const Complex u = e - partial[j][j] * z[j];
        loadPartial[j] = byLoad.divide(u);
        for (int k = 0; k < n; ++k) {
            if (k != j) {
                partial[k][j] = byBranch[k].divide(u);
            }
        }
    }

    // Branch k carries its own source's current minus the currents that every other source pushes
    // back through it.
    for (int k = 0; k < n; ++k) {
        Complex i = partial[k][k];
        for (int j = 0; j < n; ++j) {
            if (j != k) {
                i -= partial[k][j];
            }
        }
        bus.it[k] = i;
    }

    bus.iv = Complex{};
    for (int j = 0; j < n; ++j) {
        bus.iv += loadPartial[j];
    }
    for (int k = 0; k < n; ++k) {
        bus.ut[k] = bus.trafoEmk[k] - bus.it[k] * z[k];
    }
    bus.unetz = bus.iv * zlv;
    bus.uv = bus.iv * bus.zv;

    // Refer every phasor to the busbar voltage.
    const double phi = Angle(bus.unetz);
    for (int k = 0; k < n; ++k) {
        Rotate(bus.it[k], -phi);
    }
    Rotate(bus.iv, -phi);
    for (int k = 0; k < n; ++k) {
        Rotate(bus.ut[k], -phi);
    }
    Rotate(bus.unetz, -phi);
    Rotate(bus.uv, -phi);
}

void GET_IT(int BB, int ID, double& re, double& im) {
    if (validIndices("GET_IT", BB, ID)) {
        rect(g_busbars[BB].it[ID], re, im);
    }
}

void GET_IT_POL(int BB, int ID, double& magnitude, double& angle) {
    if (validIndices("GET_IT_POL", BB, ID)) {
        polar(g_busbars[BB].it[ID], magnitude, angle);
    }
}

void GET_UT(int BB, int ID, double& re, double& im) {
    if (validIndices("GET_UT", BB, ID)) {
        rect(g_busbars[BB].ut[ID], re, im);
    }
}

void GET_UT_POL(int BB, int ID, double& magnitude, double& angle) {
    if (validIndices("GET_UT_POL", BB, ID)) {
        polar(g_busbars[BB].ut[ID], magnitude, angle);
    }
}

void GET_ZKR(int BB, int ID, double& re, double& im) {
    if (validIndices("GET_ZKR", BB, ID)) {
        rect(g_busbars[BB].zkr[ID], re, im);
    }
}

void GET_IV(int BB, double& re, double& im) {
    if (validBusbar("GET_IV", BB)) {
        rect(g_busbars[BB].iv, re, im);
    }
}

void GET_IV_POL(int BB, double& magnitude, double& angle) {
    if (validBusbar("GET_IV_POL", BB)) {
        polar(g_busbars[BB].iv, magnitude, angle);
    }
}

void GET_UV(int BB, double& re, double& im) {
    if (validBusbar("GET_UV", BB)) {
        rect(g_busbars[BB].uv, re, im);
    }
}

void GET_UV_POL(int BB, double& magnitude, double& angle) {
    if (validBusbar("GET_UV_POL", BB)) {
        polar(g_busbars[BB].uv, magnitude, angle);
    }
}

void GET_UNETZ(int BB, double& re, double& im) {
    if (validBusbar("GET_UNETZ", BB)) {
        rect(g_busbars[BB].unetz, re, im);
    }
}

void GET_UNETZ_POL(int BB, double& magnitude, double& angle) {
    if (validBusbar("GET_UNETZ_POL", BB)) {
        polar(g_busbars[BB].unetz, magnitude, angle);
    }
}

void GET_ZV(int BB, double& re, double& im) {
    if (validBusbar("GET_ZV", BB)) {
        rect(g_busbars[BB].zv, re, im);
    }
}

// Every source is stored as a real phasor, so all sources are in phase. Each setter bumps the
// generation even when the value is unchanged, so the next solve runs again.
void SET_TRAFO_EMK(int BB, int ID, double E) {
    if (validIndices("SET_TRAFO_EMK", BB, ID)) {
        inputChanged();
        g_busbars[BB].trafoEmk[ID] = Complex{E, 0.0};
    }
}

void SET_TRAFO_RES(int BB, int ID, double R, double X) {
    if (validIndices("SET_TRAFO_RES", BB, ID)) {
        inputChanged();
        g_busbars[BB].trafoRes[ID] = scaled(R, X);
    }
}

void SET_ZT(int BB, int ID, double R, double X) {
    if (validIndices("SET_ZT", BB, ID)) {
        inputChanged();
        g_busbars[BB].zt[ID] = scaled(R, X);
    }
}

void SET_ZL(int BB, double R, double X) {
    if (validBusbar("SET_ZL", BB)) {
        inputChanged();
        g_busbars[BB].zl = scaled(R, X);
    }
}

void SET_ZV(int BB, double R, double X) {
    if (validBusbar("SET_ZV", BB)) {
        inputChanged();
        g_busbars[BB].zv = scaled(R, X);
    }
}

} // namespace kelvra
