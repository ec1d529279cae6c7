// SPDX-License-Identifier: MIT
#include "kelvra/sim/report_trace.h"

#include "kelvra/engine/plant_sample.h"
#include "kelvra/engine/simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvra::sim {

// The bucket is rounded to whole milliseconds and is at least 1 ms, so 60 s gives 60 000 and
// 0.0001 s gives 1. The first bucket ends one bucket after time 0. m_subscription is declared
// last, so it subscribes only after every member its callback uses is initialized. Instants where
// no tick ran are ignored.
TraceCollector::TraceCollector(Simulation& simulation, double bucketSeconds)
    : m_simulation(simulation),
      m_bucketMs(std::max<std::int64_t>(1, std::llround(bucketSeconds * 1000))),
      m_bucketEnd(m_bucketMs),
      m_subscription(simulation.observeInstants([this](EventKernel::Ms at, bool tickRan) {
          if (tickRan) {
              observe(at);
          }
      })) {}

void TraceCollector::observe(std::int64_t at) {
    // An instant exactly at a bucket's end still belongs to that bucket. A later one closes
    // buckets until it fits, and buckets that saw no instant add no point.
    while (at > m_bucketEnd) {
        closeBucket();
        m_bucketEnd += m_bucketMs;
    }
    const PlantSample& sample = m_simulation.plant().sample();
    // A nominal of zero or less is treated as 1, avoiding a division by zero.
    const double nominal = sample.nominal > 0 ? sample.nominal : 1.0;
    m_busbarSum += sample.busbar / nominal * 100.0;
    m_loadSum += sample.load / nominal * 100.0;
    ++m_count;
    double setpoints = 0;
    double bands = 0;
    int present = 0;
    for (std::size_t k = 0; k < sample.unit.size(); ++k) {
        const PlantUnitSample& unit = sample.unit[k];
        // Presence and tap keep their value from the bucket's last instant, which closeBucket
        // records.
        m_present[k] = unit.present;
        if (unit.present) {
            m_everPresent[k] = true;
            m_taps[k] = unit.tap;
            setpoints += unit.setpoint;
            bands += unit.band;
            ++present;
        }
    }
    // The band the busbar and load are judged by: the units' mean, as the figures take it.
    if (present > 0) {
        // With no unit present, the previous setpoint and band stay.
        m_setpoint = setpoints / present;
        m_band = bands / present;
    }
    m_lastAt = at;
}

void TraceCollector::closeBucket() {
    if (m_count == 0) {
        return;
    }
    // The point's time is the bucket's last instant, not the bucket's end.
    m_trace.seconds.push_back(static_cast<double>(m_lastAt) / 1000.0);
    m_trace.busbar.push_back(m_busbarSum / static_cast<double>(m_count));
    m_trace.load.push_back(m_loadSum / static_cast<double>(m_count));
    for (std::size_t k = 0; k < m_taps.size(); ++k) {
        // A unit out of service at the bucket's last instant gets nan, which breaks its line in
        // the chart.
        m_tapLines[k].push_back(m_present[k] ? m_taps[k]
                                             : std::numeric_limits<double>::quiet_NaN());
    }
    m_busbarSum = 0;
    m_loadSum = 0;
    m_count = 0;
}

ReportTrace TraceCollector::take(std::string label) {
    // Closes the partial last bucket so the run's tail is kept.
    closeBucket();
    m_trace.label = std::move(label);
    m_trace.setpoint = m_setpoint;
    m_trace.band = m_band;
    // Lines of units never in service are dropped, so the remaining tap lines follow unit order
    // but no longer match unit numbers.
    m_trace.taps.clear();
    for (std::size_t k = 0; k < m_tapLines.size(); ++k) {
        if (m_everPresent[k]) {
            m_trace.taps.push_back(m_tapLines[k]);
        }
    }
    return m_trace;
}

} // namespace kelvra::sim
