// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/quality_figures.h"
#include "kelvra/sim/report_html.h"
#include "kelvra/sim/sim_options.h"
#include "platform/core/message_sink.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kelvra {
class Recorder;
class Simulation;
} // namespace kelvra

namespace kelvra::sim {

using kelvra::CsvHeader;

// What a run leaves to be reported after it.
struct RunReport {
    std::vector<Action> failedSaves; // save= actions whose file could not be written
    std::size_t droppedEvents = 0;   // oldest entries the event log dropped to keep its cap
};

// What a report keeps of a run besides the files of the options: the voltage-quality figures
// (a recorder then watches the run) and the trend it draws.
struct RunExtras {
    std::vector<QualityRow>* figures = nullptr;
    ReportTrace* trace = nullptr;
    double traceBucketSeconds = 60;
};

// Prints every message box as the standard-error sink does, but to err, answering as a user
// who agrees, and counts them (for --strict, and for a report's runs in their own processes).
class CountingSink final : public MessageSink {
public:
    explicit CountingSink(std::FILE* err) : m_err(err) {}
    MessageAnswer show(const Message& message) override;
    long count() const { return m_count; }

private:
    std::FILE* m_err;
    long m_count = 0;
};

// Runs the simulation of the options on the virtual clock, writing rows to out. With
// options.events, a recorder watches the run and its counters and event log are left in
// eventsCsv; with options.summary, its voltage-quality figures are left in summaryCsv (the CSV
// is the same either way).
// Without out, no CSV rows are made at all.
RunReport Run(const Options& options, std::FILE* out, std::string* eventsCsv = nullptr,
              std::string* summaryCsv = nullptr, RunExtras* extras = nullptr);

} // namespace kelvra::sim
