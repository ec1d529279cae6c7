// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/subscription.h"
#include "kelvra/sim/report_html.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvra {
class Simulation;
}

namespace kelvra::sim {

// Keeps what a report draws of a run: the busbar and load voltage as the mean of each bucket
// of simulated time, and each unit's tap at its end. A day is 1 440 points a line at a minute a
// bucket, which a page draws at once; the instants themselves are 108 000.
class TraceCollector {
public:
    TraceCollector(Simulation& simulation, double bucketSeconds);

    // What was kept, with the mean setpoint and band of the units in service at the end.
    ReportTrace take(std::string label);

private:
    void observe(std::int64_t at);
    void closeBucket();

    Simulation& m_simulation;
    std::int64_t m_bucketMs;
    std::int64_t m_bucketEnd;
    double m_busbarSum = 0, m_loadSum = 0;
    long m_count = 0;
    std::array<double, 10> m_taps{};
    std::array<bool, 10> m_present{};
    std::array<bool, 10> m_everPresent{};
    double m_setpoint = 100, m_band = 0;
    std::int64_t m_lastAt = 0;
    ReportTrace m_trace;
    std::array<std::vector<double>, 10> m_tapLines;
    InstantSubscription m_subscription;
};

} // namespace kelvra::sim
