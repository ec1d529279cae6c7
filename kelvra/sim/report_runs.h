// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/quality_figures.h"
#include "kelvra/sim/report_html.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sweep.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kelvra::sim {

// What one run of a comparison or a sweep gives the report.
struct ReportRun {
    bool ok = false;   // the run went to its end and handed its results over
    long messages = 0; // message boxes it showed
    ReportTrace trace; // without its label
    std::vector<QualityRow> figures;
};

// The runs' results cross from the process that ran them as text.
std::string SerializeReportRun(const ReportRun& run);
bool ParseReportRun(const std::string& text, ReportRun& run);

// Runs each set of options without CSV rows, in processes side by side (at most `jobs`), and
// gives back what each run gave, in their order. A run whose process failed is !ok. The runs'
// message boxes are printed to err as they come.
std::vector<ReportRun> RunForReport(const std::vector<Options>& runs, int jobs, std::FILE* err);

// The share of time the units were outside their band, weighted by how long each was seen (%):
// with the tap operations of SumOfUnits, the two figures a setting is chosen by.
double OutsideBandShare(const std::vector<QualityRow>& figures);

// What the units did, summed over all of them: the counts a sweep's row shows beside its share.
struct UnitCounts {
    long tapOperations = 0;
    long hunting = 0;
    long blockedCommands = 0;
};
UnitCounts SumOfUnits(const std::vector<QualityRow>& figures);

CompareReport BuildCompareReport(const ReportRun& a, const std::string& labelA, const ReportRun& b,
                                 const std::string& labelB);
SweepReport BuildSweepReport(const Sweep& sweep, const std::vector<ReportRun>& runs);

// The figures per value of a sweep as CSV (documented in docs/kelvra-sim-csv.md).
std::string SweepCsv(const Sweep& sweep, const std::vector<ReportRun>& runs);
// The figures of both runs of a comparison: QualityCsv's rows, each led by its run, a or b.
std::string CompareCsv(const ReportRun& a, const ReportRun& b);

} // namespace kelvra::sim
