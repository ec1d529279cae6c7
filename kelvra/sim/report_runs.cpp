// SPDX-License-Identifier: MIT
#include "kelvra/sim/report_runs.h"

#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/sim/parallel_runs.h"
#include "kelvra/sim/sim_runner.h"
#include "platform/core/message_sink.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace kelvra::sim {

namespace {

// The quality figures' captions live with the events window's table.
constexpr std::uint32_t kQualityGroup = 29;

// Seventeen significant digits let a printed double read back as the same double, so a run's
// values cross between processes unchanged; nan and infinity print as words.
std::string exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Only the first "%1" is replaced. A text without it comes back unchanged, so a translation that
// leaves out the placeholder just loses the argument.
std::string withArgument(std::string text, const std::string& argument) {
    const auto at = text.find("%1");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

// Busbar and load get fixed captions. A unit's caption numbers it from one, so unit 0 appears as
// "1" in the %1 of kUnitRow.
std::string rowCaption(const QualityRow& row) {
    switch (row.kind) {
    case QualityRow::Kind::Busbar:
        return ReportString(kBusbarRow);
    case QualityRow::Kind::Load:
        return ReportString(kLoadRow);
    case QualityRow::Kind::Unit:
        break;
    }
    return withArgument(ReportString(kUnitRow), std::to_string(row.unit + 1));
}

// Gives six decimals in fixed notation. The string takes the length WriteFixed returns rather than
// relying on a terminator.
std::string csvNumber(double value) {
    char text[kFixedTextMax + 1];
    return std::string(text, WriteFixed(text, value, 6));
}

} // namespace

// Writes line-based text in the order ParseReportRun reads it: a version line, the message count,
// setpoint and band, a "trace" line with point and unit counts, one line per point (seconds,
// busbar, load, then one tap per unit), a "figures" line with its count, one line per row, and
// "end". For example, two points and one unit give "trace 2 1" followed by two lines of four
// numbers each.
std::string SerializeReportRun(const ReportRun& run) {
    std::ostringstream out;
    const ReportTrace& trace = run.trace;
    out << "kelvra-report-run 1\n";
    out << "messages " << run.messages << '\n';
    out << "band " << exact(trace.setpoint) << ' ' << exact(trace.band) << '\n';
    out << "trace " << trace.seconds.size() << ' ' << trace.taps.size() << '\n';
    // Busbar, load and every tap line are indexed by the seconds index, so each must hold at least
    // as many entries as seconds.
    for (std::size_t i = 0; i < trace.seconds.size(); ++i) {
        out << exact(trace.seconds[i]) << ' ' << exact(trace.busbar[i]) << ' '
            << exact(trace.load[i]);
        for (const auto& taps : trace.taps) {
            out << ' ' << exact(taps[i]);
        }
        out << '\n';
    }
    out << "figures " << run.figures.size() << '\n';
    for (const QualityRow& row : run.figures) {
        // The kind is written as its integer value. ParseReportRun checks it against 0..2 before
        // casting it back.
        out << static_cast<int>(row.kind) << ' ' << row.unit << ' ' << row.observedMs << ' '
            << exact(row.inBand) << ' ' << exact(row.within2) << ' ' << exact(row.within5) << ' '
            << exact(row.within10) << ' ' << row.tenMinuteMeans << ' ' << exact(row.tenMinuteMin)
            << ' ' << exact(row.tenMinuteMax) << ' ' << exact(row.tenMinuteWithin10) << ' '
            << row.tapOperations << ' ' << row.blockedCommands << ' ' << row.hunting << '\n';
    }
    out << "end\n";
    return out.str();
}

// The run is reset first, so a false return leaves a partly filled run whose ok stays false;
// callers only need the return value or ok to tell failure.
bool ParseReportRun(const std::string& text, ReportRun& run) {
    run = ReportRun{};
    std::istringstream in(text);
    std::string word;
    int version = 0;
    // A different header word or version rejects the text before anything else is read.
    if (!(in >> word >> version) || word != "kelvra-report-run" || version != 1) {
        return false;
    }
    ReportTrace& trace = run.trace;
    std::size_t points = 0;
    std::size_t units = 0;
    if (!(in >> word >> run.messages) || word != "messages" ||
        !(in >> word >> trace.setpoint >> trace.band) || word != "band" ||
        !(in >> word >> points >> units) || word != "trace" || units > 10 || points > 10000000) {
        return false;
    }
    // Creates one empty line per unit, filled point by point in the order the serializer wrote the
    // taps.
    trace.taps.assign(units, {});
    for (std::size_t i = 0; i < points; ++i) {
        double seconds = 0, busbar = 0, load = 0;
        if (!(in >> seconds >> busbar >> load)) {
            return false;
        }
        trace.seconds.push_back(seconds);
        trace.busbar.push_back(busbar);
        trace.load.push_back(load);
        for (auto& taps : trace.taps) {
            // A unit out of service writes nan, which a stream does not read back.
            std::string tap;
            if (!(in >> tap)) {
                return false;
            }
            // strtod gives 0 for a word it cannot read, so only these two spellings become nan.
            taps.push_back(tap == "nan" || tap == "-nan" ? std::nan("")
                                                         : std::strtod(tap.c_str(), nullptr));
        }
    }
    std::size_t rows = 0;
    // Twelve rows at most: ten units, as --units allows, plus busbar and load.
    if (!(in >> word >> rows) || word != "figures" || rows > 12) {
        return false;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        QualityRow row;
        int kind = 0;
        // The fields are read in the exact order SerializeReportRun writes them; one missing or
        // unreadable field fails the whole run.
        if (!(in >> kind >> row.unit >> row.observedMs >> row.inBand >> row.within2 >>
              row.within5 >> row.within10 >> row.tenMinuteMeans >> row.tenMinuteMin >>
              row.tenMinuteMax >> row.tenMinuteWithin10 >> row.tapOperations >>
              row.blockedCommands >> row.hunting) ||
            kind < 0 || kind > 2) {
            return false;
        }
        row.kind = static_cast<QualityRow::Kind>(kind);
        run.figures.push_back(row);
    }
    // A missing or different last word fails the run even when every point and row was read, so a
    // truncated text is never taken as complete.
    run.ok = static_cast<bool>(in >> word) && word == "end";
    return run.ok;
}

// Each run executes in its own process through RunInProcesses. The lambda routes message boxes to
// a counting sink on err, lets Run fill the run's figures and trace through RunExtras, and hands
// the result back as text. An index whose process returned nothing keeps a default ReportRun,
// which is !ok; parsed texts set ok themselves.
std::vector<ReportRun> RunForReport(const std::vector<Options>& runs, int jobs, std::FILE* err) {
    const auto results =
        RunInProcesses(static_cast<int>(runs.size()), jobs, [&runs, err](int index) {
            CountingSink sink(err);
            setMessageSink(&sink);
            ReportRun run;
            RunExtras extras;
            extras.figures = &run.figures;
            extras.trace = &run.trace;
            Run(runs[static_cast<std::size_t>(index)], nullptr, nullptr, nullptr, &extras);
            // The sink is unset before it goes out of scope at the end of the lambda, so no later
            // message reaches a destroyed sink.
            setMessageSink(nullptr);
            run.messages = sink.count();
            // ok is written only after Run returns, but what the parent sees is decided by
            // ParseReportRun finding the "end" line.
            run.ok = true;
            return SerializeReportRun(run);
        });
    std::vector<ReportRun> gathered(runs.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i]) {
            ParseReportRun(*results[i], gathered[i]);
        }
    }
    return gathered;
}

// Example: a unit 90 % in band over 1 000 ms and one 50 % in band over 3 000 ms are outside for
// 100 + 1 500 ms of 4 000 ms, which is 40 %. Busbar and load rows and unobserved units are left
// out; with none left the share is 0.
double OutsideBandShare(const std::vector<QualityRow>& figures) {
    double outsideMs = 0;
    double observedMs = 0;
    for (const QualityRow& row : figures) {
        if (row.kind == QualityRow::Kind::Unit && row.observedMs > 0) {
            outsideMs += (100.0 - row.inBand) / 100.0 * static_cast<double>(row.observedMs);
            observedMs += static_cast<double>(row.observedMs);
        }
    }
    return observedMs > 0 ? 100.0 * outsideMs / observedMs : 0.0;
}

// Only unit rows are summed; busbar and load rows add nothing to the counts.
UnitCounts SumOfUnits(const std::vector<QualityRow>& figures) {
    UnitCounts sum;
    for (const QualityRow& row : figures) {
        if (row.kind == QualityRow::Kind::Unit) {
            sum.tapOperations += row.tapOperations;
            sum.hunting += row.hunting;
            sum.blockedCommands += row.blockedCommands;
        }
    }
    return sum;
}

CompareReport BuildCompareReport(const ReportRun& a, const std::string& labelA, const ReportRun& b,
                                 const std::string& labelB) {
    CompareReport report;
    report.title = ReportString(kTitleCompare);
    // Labels are set after copying the traces, because a serialized trace carries none.
    report.a = a.trace;
    report.a.label = labelA;
    report.b = b.trace;
    report.b.label = labelB;
    struct FigureOf {
        std::uint32_t caption;
        int decimals;
        Better better;
        double (*of)(const QualityRow&);
    };
    // Caption 0 stands for the tap operations text of the report's own group; the other captions
    // are ids in kQualityGroup. Each entry's decimals and better carry over to its ReportFigure
    // unchanged, except for the band case below.
    static const FigureOf kFigures[] = {
        {8005, 2, Better::Higher, [](const QualityRow& r) { return r.inBand; }},
        {8006, 2, Better::Higher, [](const QualityRow& r) { return r.within2; }},
        {8007, 2, Better::Higher, [](const QualityRow& r) { return r.within5; }},
        {8008, 2, Better::Higher, [](const QualityRow& r) { return r.within10; }},
        {8010, 2, Better::None, [](const QualityRow& r) { return r.tenMinuteMin; }},
        {8011, 2, Better::None, [](const QualityRow& r) { return r.tenMinuteMax; }},
        {8012, 1, Better::Higher, [](const QualityRow& r) { return r.tenMinuteWithin10; }},
        {0, 0, Better::Lower,
         [](const QualityRow& r) { return static_cast<double>(r.tapOperations); }},
        {8013, 0, Better::Lower,
         [](const QualityRow& r) { return static_cast<double>(r.blockedCommands); }},
        {8014, 0, Better::Lower,
         [](const QualityRow& r) { return static_cast<double>(r.hunting); }},
    };
    // The rows both runs have, busbar and load first: they are what the comparison is about.
    std::vector<QualityRow> order;
    // Follows a's rows kind by kind; within a kind they keep a's order.
    for (const auto kind :
         {QualityRow::Kind::Busbar, QualityRow::Kind::Load, QualityRow::Kind::Unit}) {
        for (const QualityRow& row : a.figures) {
            if (row.kind == kind) {
                order.push_back(row);
            }
        }
    }
    // A row is matched in b by kind and unit. If b has several matches the last one wins, and a
    // row that b lacks, or that only b has, produces no lines.
    for (const QualityRow& rowA : order) {
        const QualityRow* rowB = nullptr;
        for (const QualityRow& candidate : b.figures) {
            if (candidate.kind == rowA.kind && candidate.unit == rowA.unit) {
                rowB = &candidate;
            }
        }
        if (rowB == nullptr) {
            continue;
        }
        // Time in the band is each run's own band: a better share of a wider band is no
        // better voltage, so it is marked only when both runs keep the same band.
        const bool sameBand = a.trace.setpoint == b.trace.setpoint && a.trace.band == b.trace.band;
        for (const FigureOf& figure : kFigures) {
            // Means of no complete interval are no figures.
            const bool means =
                figure.caption == 8010 || figure.caption == 8011 || figure.caption == 8012;
            // Both runs need at least one complete interval; otherwise that row's three mean
            // figures are left out entirely rather than shown as zero.
            if (means && (rowA.tenMinuteMeans == 0 || rowB->tenMinuteMeans == 0)) {
                continue;
            }
            ReportFigure line;
            line.row = rowCaption(rowA);
            line.figure = figure.caption == 0 ? ReportString(kTapOperations)
                                              : GetString(figure.caption, kQualityGroup);
            line.a = figure.of(rowA);
            line.b = figure.of(*rowB);
            line.decimals = figure.decimals;
            // sameBand compares the doubles exactly, so any difference in setpoint or band,
            // however small, drops the marking of this figure.
            line.better = figure.caption == 8005 && !sameBand ? Better::None : figure.better;
            report.figures.push_back(line);
        }
    }
    return report;
}

// Produces eleven columns: the value as typed, then ten figures. A failed run keeps its value and
// ten empty fields. A missing or unobserved busbar or load row leaves its two fields empty, as
// does a load without complete 10-minute means, so every line has the same column count.
std::string SweepCsv(const Sweep& sweep, const std::vector<ReportRun>& runs) {
    std::string csv = "value,outside_band_pct,tap_operations,hunting,blocked_commands,"
                      "busbar_in_band_pct,busbar_within_5_pct,load_in_band_pct,"
                      "load_within_5_pct,load_mean_10min_min,load_mean_10min_max\n";
    // Produces rows up to the shorter of the sweep's values and the runs.
    for (std::size_t i = 0; i < sweep.values.size() && i < runs.size(); ++i) {
        const ReportRun& run = runs[i];
        csv += sweep.values[i];
        if (!run.ok) {
            csv += ",,,,,,,,,,\n";
            continue;
        }
        const QualityRow* busbar = nullptr;
        const QualityRow* load = nullptr;
        // If a run has more than one busbar or load row, the last one is used.
        for (const QualityRow& row : run.figures) {
            if (row.kind == QualityRow::Kind::Busbar) {
                busbar = &row;
            } else if (row.kind == QualityRow::Kind::Load) {
                load = &row;
            }
        }
        // The counts are written as whole numbers; only shares and voltages go through csvNumber.
        const UnitCounts counts = SumOfUnits(run.figures);
        csv += ',' + csvNumber(OutsideBandShare(run.figures));
        csv += ',' + std::to_string(counts.tapOperations);
        csv += ',' + std::to_string(counts.hunting) + ',' + std::to_string(counts.blockedCommands);
        for (const QualityRow* row : {busbar, load}) {
            csv += ',';
            if (row != nullptr && row->observedMs > 0) {
                csv += csvNumber(row->inBand) + ',' + csvNumber(row->within5);
            } else {
                csv += ',';
            }
        }
        csv += ',';
        if (load != nullptr && load->tenMinuteMeans > 0) {
            csv += csvNumber(load->tenMinuteMin) + ',' + csvNumber(load->tenMinuteMax);
        } else {
            csv += ',';
        }
        csv += '\n';
    }
    return csv;
}

// Table rows show the value as typed, while the point plots sweep.numbers at the same index. A
// failed run keeps its row with kFailed in the share column and three empty cells, so the table
// stays five columns wide. Its point stays in with ok false and zero figures.
SweepReport BuildSweepReport(const Sweep& sweep, const std::vector<ReportRun>& runs) {
    SweepReport report;
    report.title = withArgument(ReportString(kTitleSweep), sweep.target);
    report.key = sweep.target;
    // These five captions match the five cells each row gets below.
    report.columns = {ReportString(kValue), ReportString(kOutsideBand),
                      ReportString(kTapOperations), GetString(8014, kQualityGroup),
                      GetString(8013, kQualityGroup)};
    for (std::size_t i = 0; i < sweep.values.size() && i < runs.size(); ++i) {
        const ReportRun& run = runs[i];
        SweepPoint point;
        point.value = sweep.numbers[i];
        point.ok = run.ok;
        std::vector<std::string> cells = {sweep.values[i]};
        if (run.ok) {
            const UnitCounts counts = SumOfUnits(run.figures);
            point.outsideBand = OutsideBandShare(run.figures);
            point.tapOperations = static_cast<double>(counts.tapOperations);
            char share[32];
            // Uses two decimals for the table only; the point keeps the full share for the chart.
            std::snprintf(share, sizeof share, "%.2f", point.outsideBand);
            cells.insert(cells.end(),
                         {share, std::to_string(counts.tapOperations),
                          std::to_string(counts.hunting), std::to_string(counts.blockedCommands)});
        } else {
            cells.insert(cells.end(), {ReportString(kFailed), "", "", ""});
        }
        report.points.push_back(point);
        report.rows.push_back(std::move(cells));
    }
    return report;
}

// QualityCsv's header appears once, led by "run"; b's header is dropped. Every other line is led
// by a or b. Lines are split at newlines and written back with one each.
std::string CompareCsv(const ReportRun& a, const ReportRun& b) {
    std::string csv;
    for (const ReportRun* run : {&a, &b}) {
        const std::string rows = QualityCsv(run->figures);
        std::size_t at = 0;
        bool header = true;
        while (at < rows.size()) {
            const std::size_t end = rows.find('\n', at);
            const std::string line = rows.substr(at, end - at);
            if (header) {
                if (run == &a) {
                    csv += "run," + line + '\n';
                }
                header = false;
            } else {
                csv += (run == &a ? "a," : "b,") + line + '\n';
            }
            at = end + 1;
        }
    }
    return csv;
}

} // namespace kelvra::sim
