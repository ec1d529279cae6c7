// SPDX-License-Identifier: MIT
#include "kelvra/regulator/parallel_programs.h"

#include "kelvra/network/channel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kelvra {

namespace {

bool isPresent(int j) {
    return GET_PRESENT(j) != 0;
}

struct OwnPublished {
    double current = 0.0; // primary A
    double phase = 0.0;   // rad
    double ratedPower = 0.0;
};

// The regulator's own values come from the channel like everybody else's, so that its share
// is judged on the same tick's data as the sums it is compared with.
OwnPublished ownPublished(int ownIndex) {
    OwnPublished own;
    GET_CURRENT_PRIMARY(ownIndex, own.current, own.phase);
    GET_NOM_POWER(ownIndex, own.ratedPower);
    return own;
}

double coefficientOf(const ParallelSettings& s, CirculatingMethod method) {
    return s.coefficient[static_cast<std::size_t>(method)];
}

double limitOf(const ParallelSettings& s, CirculatingMethod method) {
    return s.limit[static_cast<std::size_t>(method)];
}

ParallelOutcome correction(int program, double xp) {
    return {false, program, xp};
}

ParallelOutcome endStep(int program) {
    return {true, program, 0.0};
}

ParallelOutcome deltaI(int ownIndex, double ownPhase, const ParallelSettings& s) {
    // A leading current would make the share by magnitude steer the wrong way: switch over.
    if (ownPhase > 0.0) {
        return endStep(kProgramDICapacitive);
    }
    const OwnPublished own = ownPublished(ownIndex);
    const double isum = SumPrimaryCurrents();
    const double psum = SumRatedPowers();
    const double c = coefficientOf(s, CirculatingMethod::DI);
    const double xp = (own.current - isum * own.ratedPower / psum) * c / 100.0;
    return correction(kProgramDI, LimitCorrection(xp, limitOf(s, CirculatingMethod::DI)));
}

ParallelOutcome deltaICapacitive(int ownIndex, double ownPhase, const ParallelSettings& s) {
    if (ownPhase < kDICapacitiveReturnPhase) {
        return endStep(kProgramDI);
    }
    const OwnPublished own = ownPublished(ownIndex);
    const CurrentComponents sums = SumCurrentComponents();
    const double psum = SumRatedPowers();
    const double ia = own.current * std::cos(own.phase);
    const double ir = own.current * std::sin(own.phase);
    const double dIa = ia - sums.active * own.ratedPower / psum;
    const double dIr = -(ir - sums.reactive * own.ratedPower / psum);
    // Mostly the active share, with an eighth of the reactive share to keep the taps together.
    const double c = coefficientOf(s, CirculatingMethod::DI);
    const double xp = (7.0 * dIa + dIr) / 8.0 * c / 100.0;
    return correction(kProgramDICapacitive, LimitCorrection(xp, limitOf(s, CirculatingMethod::DI)));
}

ParallelOutcome deltaIsinShared(int ownIndex, const ParallelSettings& s) {
    const OwnPublished own = ownPublished(ownIndex);
    const double q = SumCurrentComponents().reactive;
    const double psum = SumRatedPowers();
    const double ir = own.current * std::sin(own.phase);
    const double c = coefficientOf(s, CirculatingMethod::DIsinS);
    const double xp = -(ir - q * own.ratedPower / psum) * c / 100.0;
    return correction(kProgramDIsinS, LimitCorrection(xp, limitOf(s, CirculatingMethod::DIsinS)));
}

ParallelOutcome deltaIsin(int ownIndex, const ParallelSettings& s) {
    const OwnPublished own = ownPublished(ownIndex);
    const double q = SumCurrentComponents().reactive;
    const int n = CountPresent();
    const double ir = own.current * std::sin(own.phase);
    const double c = coefficientOf(s, CirculatingMethod::DIsin);
    const double xp = -(ir - q / n) * c / 100.0;
    return correction(kProgramDIsin, LimitCorrection(xp, limitOf(s, CirculatingMethod::DIsin)));
}

ParallelOutcome deltaCos(double ownCurrent, double ownPhase, const ParallelSettings& s) {
    // Compares the own reactive current (secondary A, scaled to primary) with what the
    // network's power factor asks for; needs nobody else's values.
    const double c = coefficientOf(s, CirculatingMethod::Dcos);
    const double xp = (ownCurrent * std::sin(-s.networkAngle) - ownCurrent * std::sin(ownPhase)) *
                      s.knI * s.ratedSecondaryCurrent * c / 100.0;
    return correction(kProgramDcos, LimitCorrection(xp, limitOf(s, CirculatingMethod::Dcos)));
}

} // namespace

namespace {

// Every regulator of a group sums the same records at its step, and the records change only
// when a tick exports new measurements: the sums are kept with the channel generation they
// were taken at. Each is computed in the one order the header states, so a kept sum is the
// sum a new loop would give.
template <typename Value> struct KeptSum {
    std::uint64_t generation = 0; // the channel's generation starts at 1
    Value value{};
};

template <typename Value, typename Compute> Value kept(KeptSum<Value>& sum, Compute compute) {
    const std::uint64_t now = ChannelGeneration();
    if (sum.generation != now) {
        sum.value = compute();
        sum.generation = now;
    }
    return sum.value;
}

KeptSum<double> g_primaryCurrents;
KeptSum<double> g_ratedPowers;
KeptSum<CurrentComponents> g_currentComponents;
KeptSum<int> g_present;

} // namespace

double SumPrimaryCurrents() {
    return kept(g_primaryCurrents, [] {
        double sum = 0.0;
        for (int j = 0; j < kRegulatorSlots; ++j) {
            if (isPresent(j)) {
                double current = 0.0;
                double phase = 0.0;
                GET_CURRENT_PRIMARY(j, current, phase);
                sum += current;
            }
        }
        return sum;
    });
}

double SumRatedPowers() {
    return kept(g_ratedPowers, [] {
        double sum = 0.0;
        for (int j = 0; j < kRegulatorSlots; ++j) {
            if (isPresent(j)) {
                double power = 0.0;
                GET_NOM_POWER(j, power);
                sum += power;
            }
        }
        return sum;
    });
}

CurrentComponents SumCurrentComponents() {
    return kept(g_currentComponents, [] {
        CurrentComponents sums;
        for (int j = 0; j < kRegulatorSlots; ++j) {
            if (isPresent(j)) {
                double current = 0.0;
                double phase = 0.0;
                GET_CURRENT_PRIMARY(j, current, phase);
                sums.active += current * std::cos(phase);
                sums.reactive += current * std::sin(phase);
            }
        }
        return sums;
    });
}

int CountPresent() {
    return kept(g_present, [] {
        int count = 0;
        for (int j = 0; j < kRegulatorSlots; ++j) {
            if (isPresent(j)) {
                ++count;
            }
        }
        return count;
    });
}

double LimitCorrection(double xp, double limit) {
    if (std::fabs(xp) > limit) {
        return xp < 0.0 ? -limit : limit;
    }
    return xp;
}

void PostToOtherPresent(int ownIndex, int code) {
    for (int j = 0; j < kRegulatorSlots; ++j) {
        if (j != ownIndex && isPresent(j)) {
            QUEUE_COMMAND(j, code);
        }
    }
}

ParallelOutcome ParallelCorrection(int ownIndex, double ownCurrent, double ownPhase,
                                   const ParallelSettings& settings) {
    switch (settings.program) {
    case kProgramNone:
    case kProgramMaster:
        return correction(settings.program, 0.0);
    case kProgramDI:
        return deltaI(ownIndex, ownPhase, settings);
    case kProgramDICapacitive:
        return deltaICapacitive(ownIndex, ownPhase, settings);
    case kProgramDIsinS:
        return deltaIsinShared(ownIndex, settings);
    case kProgramDIsin:
        return deltaIsin(ownIndex, settings);
    case kProgramDcos:
        return deltaCos(ownCurrent, ownPhase, settings);
    default:
        return endStep(settings.program);
    }
}

} // namespace kelvra
