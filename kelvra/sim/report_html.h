// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra::sim {

// The report's own texts (string group 30), in the current language.
inline constexpr std::uint32_t kReportTextGroup = 30;
enum ReportText : std::uint32_t {
    kTitleCompare = 8000,
    kBusbarVoltage,
    kLoadVoltage,
    kTaps,
    kBand,
    kFigures,
    kRowHeading,
    kFigureHeading,
    kBetterMarked,
    kTitleSweep, // %1: what is swept
    kTapOperations,
    kOutsideBand,
    kValue,
    kFailed,
    kTradeOff,
    kFiguresPerValue,
    kVoltageAxis,
    kBusbarRow,
    kLoadRow,
    kUnitRow, // %1: the unit's number
};
std::string ReportString(ReportText id);

// One run as the report draws it: a point per bucket of simulated time.
struct ReportTrace {
    std::string label; // the run's name in legends: its file, or the swept value
    std::vector<double> seconds;
    std::vector<double> busbar; // % of the nominal voltage
    std::vector<double> load;   // % of the nominal voltage
    // The taps of each unit in service, a value per point.
    std::vector<std::vector<double>> taps;
    double setpoint = 100.0; // % the band is drawn around
    double band = 0.0;       // half width of the band, % of the setpoint
};

// How a figure's better value is told.
enum class Better { Lower, Higher, None };

// One line of the figures table: one figure of one row (a unit, the busbar or the load).
struct ReportFigure {
    std::string row;    // "1", "busbar", ...
    std::string figure; // the figure's caption
    double a = 0.0;
    double b = 0.0;
    int decimals = 1;
    Better better = Better::None;
};

struct CompareReport {
    std::string title;
    ReportTrace a;
    ReportTrace b;
    std::vector<ReportFigure> figures;
};

// One value of a sweep with the two figures a setting is chosen by.
struct SweepPoint {
    double value = 0.0;
    double outsideBand = 0.0; // % of the time any unit was outside its band
    double tapOperations = 0.0;
    bool ok = true; // false when the run of this value failed
};

struct SweepReport {
    std::string title;
    std::string key; // "reg=0:RegRegelabw"
    std::vector<SweepPoint> points;
    // The whole figures per value, as the CSV of the sweep holds them.
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// Self-contained pages: the charts as inline SVG, no script, no file or address outside them.
// Every text that comes from outside (labels, file names, keys) is escaped.
std::string CompareReportHtml(const CompareReport& report);
std::string SweepReportHtml(const SweepReport& report);

// Text made safe for HTML element content and attribute values.
std::string EscapeHtml(const std::string& text);

// Steps for an axis from low to high: round values (1, 2 or 5 times a power of ten), about
// `wanted` of them. low < high is expected; a degenerate range gets a range around it.
std::vector<double> AxisTicks(double low, double high, int wanted);

} // namespace kelvra::sim
