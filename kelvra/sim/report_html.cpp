// SPDX-License-Identifier: MIT
#include "kelvra/sim/report_html.h"

#include "kelvra/params/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kelvra::sim {

namespace {

std::string text(ReportText id) {
    return ReportString(id);
}

std::string number(double value, int decimals) {
    // Non-finite values are shown as a dash, never as "nan" or "inf".
    if (!std::isfinite(value)) {
        return "–";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    // No "-0.0" in a table meant to be read.
    std::string result = buffer;
    // The sign is dropped only when nothing but '-', '0' and '.' remains. For example, -0.04 at
    // one decimal prints "-0.0" and becomes "0.0", while "-10.0" keeps its sign.
    if (result.front() == '-' && result.find_first_not_of("-0.") == std::string::npos) {
        result.erase(0, 1);
    }
    return result;
}

// Coordinates are written with one decimal: finer than a pixel, short enough for a day.
std::string coordinate(double value) {
    return number(value, 1);
}

std::string clockText(double seconds) {
    char buffer[48];
    // Seconds are rounded to whole seconds. Seconds are shown only when they are not zero: 5430
    // gives "1:30:30" and 5400 gives "1:30". Hours do not wrap, so 86400 gives "24:00".
    const long whole = std::lround(seconds);
    if (whole % 60 != 0) {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", whole / 3600, whole / 60 % 60);
    }
    return buffer;
}

constexpr const char* kColourA = "#1f5fbf";
constexpr const char* kColourB = "#c8480f";

// Where a chart's plot area lies in its SVG and which values it spans.
struct Frame {
    // Sizes and margins are in SVG user units. x0..x1 and y0..y1 are the data values at the edges
    // of the plot area.
    double width = 900, height = 240;
    double left = 64, right = 16, top = 28, bottom = 36;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;

    // The mapping is linear. With the defaults the plot is 900-64-16 = 820 wide, so a value
    // halfway between x0 and x1 lands at 64+410 = 474.
    double px(double x) const { return left + (x - x0) / (x1 - x0) * (width - left - right); }
    double py(double y) const {
        // Flipped, because SVG y grows downward: y0 maps to height-bottom (204 by default) and y1
        // maps to top (28).
        return height - bottom - (y - y0) / (y1 - y0) * (height - top - bottom);
    }
};

struct Span {
    // Starts inverted so that empty() holds until a finite value arrives. NaN and infinities are
    // ignored, so gaps in a series do not stretch the axes.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void take(double value) {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    void take(const std::vector<double>& values) {
        for (const double value : values) {
            take(value);
        }
    }
    bool empty() const { return low > high; }
};

// The axes widened to round ticks, and the ticks.
void fitAxis(const Span& span, double& low, double& high, std::vector<double>& ticks) {
    // An empty span falls back to 0..1. The axis range is then set to the outer ticks, so the plot
    // ends on round values that enclose the data.
    const double from = span.empty() ? 0.0 : span.low;
    const double to = span.empty() ? 1.0 : span.high;
    ticks = AxisTicks(from, to, 5);
    low = ticks.front();
    high = ticks.back();
}

// A time axis ticks at round hours, or round minutes for a run of less than four hours, which
// read better as a clock than round seconds.
void timeAxis(const Span& span, Frame& frame, std::vector<double>& ticks) {
    const double from = span.empty() ? 0.0 : span.low;
    const double to = span.empty() ? 60.0 : span.high;
    // Runs of four hours or more tick in hours and runs of 240 s or more tick in minutes. A 3 h
    // run (10800 s) therefore ticks in minutes.
    const double unit = to - from >= 4 * 3600 ? 3600.0 : to - from >= 240 ? 60.0 : 1.0;
    if (unit == 3600.0) {
        // Hours in steps that divide a day, so that a day's axis ends at 24:00, not 25:00.
        const double hours = (to - from) / 3600.0;
        double step = 24.0;
        // The smallest candidate step that gives at most 8 intervals is chosen. For 24 h, a step
        // of 1 gives 24 and 2 gives 12, but 3 gives 8, so the ticks are 0, 3, ..., 24.
        for (const double candidate : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0}) {
            if (hours / candidate <= 8.0) {
                step = candidate;
                break;
            }
        }
        ticks.clear();
        // The 1e-9 nudges keep a value that already lies on a step from being pushed one step
        // outward by rounding. The loop bound of last plus half a step tolerates drift in the
        // sums.
        const double last = std::ceil(to / 3600.0 / step - 1e-9) * step;
        for (double tick = std::floor(from / 3600.0 / step + 1e-9) * step; tick <= last + step / 2;
             tick += step) {
            ticks.push_back(tick * 3600.0);
        }
        frame.x0 = ticks.front();
        frame.x1 = ticks.back();
        return;
    }
    // Ticks are computed in minutes and scaled back to seconds. A 600 s run gives a rough step of
    // 1.25 min, so the step is 2 and the ticks are 0, 120, ..., 600 s.
    ticks = AxisTicks(from / unit, to / unit, 8);
    for (double& tick : ticks) {
        tick *= unit;
    }
    frame.x0 = ticks.front();
    frame.x1 = ticks.back();
}

std::string openChart(const Frame& frame, const std::string& title, const std::string& yLabel) {
    // The svg element is left open: callers append their drawing and then "</svg>".
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      number(frame.width, 0) + "\" height=\"" + number(frame.height, 0) +
                      "\" viewBox=\"0 0 " + number(frame.width, 0) + " " + number(frame.height, 0) +
                      "\" role=\"img\">\n";
    svg += "<title>" + EscapeHtml(title) + "</title>\n";
    svg += "<text x=\"" + coordinate(frame.left) + "\" y=\"18\" class=\"caption\">" +
           EscapeHtml(title) + "</text>\n";
    // The y label is rotated -90 degrees about the point (12, vertical middle of the plot area),
    // so it reads upward along the left edge.
    svg += "<text x=\"12\" y=\"" + coordinate((frame.top + frame.height - frame.bottom) / 2) +
           "\" class=\"axis\" transform=\"rotate(-90 12 " +
           coordinate((frame.top + frame.height - frame.bottom) / 2) +
           ")\" text-anchor=\"middle\">" + EscapeHtml(yLabel) + "</text>\n";
    return svg;
}

// Grid lines and tick labels of both axes.
std::string grid(const Frame& frame, const std::vector<double>& xTicks,
                 const std::vector<double>& yTicks, bool clockX, int yDecimals) {
    // Everything in the group takes its stroke and fill from the .grid rules of the page
    // stylesheet. The frame rectangle comes last, so it lies over the grid lines.
    std::string svg = "<g class=\"grid\">\n";
    for (const double x : xTicks) {
        const std::string at = coordinate(frame.px(x));
        svg += "<line x1=\"" + at + "\" y1=\"" + coordinate(frame.top) + "\" x2=\"" + at +
               "\" y2=\"" + coordinate(frame.height - frame.bottom) + "\"/>\n";
        // x labels sit 16 units below the plot. They are clock times for time axes and one-decimal
        // numbers otherwise.
        svg += "<text x=\"" + at + "\" y=\"" + coordinate(frame.height - frame.bottom + 16) +
               "\" text-anchor=\"middle\">" + (clockX ? clockText(x) : number(x, 1)) + "</text>\n";
    }
    for (const double y : yTicks) {
        const std::string at = coordinate(frame.py(y));
        svg += "<line x1=\"" + coordinate(frame.left) + "\" y1=\"" + at + "\" x2=\"" +
               coordinate(frame.width - frame.right) + "\" y2=\"" + at + "\"/>\n";
        // y labels are right-aligned 6 units left of the plot and lowered by 4 units so that they
        // sit roughly centred on their line.
        svg += "<text x=\"" + coordinate(frame.left - 6) + "\" y=\"" + coordinate(frame.py(y) + 4) +
               "\" text-anchor=\"end\">" + number(y, yDecimals) + "</text>\n";
    }
    svg += "<rect x=\"" + coordinate(frame.left) + "\" y=\"" + coordinate(frame.top) +
           "\" width=\"" + coordinate(frame.width - frame.left - frame.right) + "\" height=\"" +
           coordinate(frame.height - frame.top - frame.bottom) + "\" class=\"frame\"/>\n";
    return svg + "</g>\n";
}

std::string polyline(const Frame& frame, const std::vector<double>& xs,
                     const std::vector<double>& ys, const char* colour, double width, bool steps) {
    std::string points;
    bool havePrevious = false;
    double previousY = 0;
    const std::size_t count = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Non-finite samples are skipped rather than breaking the line, so the points on either
        // side are joined directly.
        if (!std::isfinite(ys[i])) {
            continue;
        }
        const std::string x = coordinate(frame.px(xs[i]));
        // In step mode a corner is inserted at the new x with the previous y. For example, (0,1)
        // then (10,2) becomes (0,1) (10,1) (10,2), which holds each value until the next sample.
        if (steps && havePrevious) {
            points += x + "," + coordinate(frame.py(previousY)) + " ";
        }
        points += x + "," + coordinate(frame.py(ys[i])) + " ";
        previousY = ys[i];
        havePrevious = true;
    }
    // When every sample was skipped, the chart gets no element at all. Otherwise pop_back removes
    // the trailing space.
    if (points.empty()) {
        return {};
    }
    points.pop_back();
    return "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
           number(width, 1) + "\" points=\"" + points + "\"/>\n";
}

std::string legend(const Frame& frame,
                   const std::vector<std::pair<std::string, const char*>>& keys) {
    std::string svg;
    // Keys are placed leftward from the right edge of the plot. Text width is estimated at 7 units
    // per byte, so for "A: x" the square sits 14+28 = 42 left of the text's end, and the next key
    // ends 16 further left.
    double x = frame.width - frame.right;
    // Right-aligned, last key first, so long file names push to the left.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        svg += "<text x=\"" + coordinate(x) + "\" y=\"18\" text-anchor=\"end\" fill=\"" +
               key->second + "\">" + EscapeHtml(key->first) + "</text>\n";
        x -= 14.0 + 7.0 * static_cast<double>(key->first.size());
        svg += "<rect x=\"" + coordinate(x) + "\" y=\"10\" width=\"10\" height=\"10\" fill=\"" +
               key->second + "\"/>\n";
        x -= 16.0;
    }
    return svg;
}

// A voltage chart of both runs with the band of the first drawn behind them.
std::string voltageChart(const std::string& title, const ReportTrace& a, const ReportTrace& b,
                         std::vector<double> ReportTrace::*series) {
    Span xs;
    xs.take(a.seconds);
    xs.take(b.seconds);
    Span ys;
    ys.take(a.*series);
    ys.take(b.*series);
    for (const ReportTrace* trace : {&a, &b}) {
        // The band limits enter the y span so that both bands stay in view even when the traces
        // never reach them. For example, a setpoint of 400 with a band of 2.5 gives 390..410.
        ys.take(trace->setpoint * (1 - trace->band / 100));
        ys.take(trace->setpoint * (1 + trace->band / 100));
    }
    Frame frame;
    std::vector<double> xTicks;
    std::vector<double> yTicks;
    timeAxis(xs, frame, xTicks);
    fitAxis(ys, frame.y0, frame.y1, yTicks);
    std::string svg = openChart(frame, title, text(kVoltageAxis));
    // Each run's band in its own colour, so that two different bands tell which is whose.
    for (const ReportTrace* trace : {&a, &b}) {
        const double low = trace->setpoint * (1 - trace->band / 100);
        const double high = trace->setpoint * (1 + trace->band / 100);
        // py decreases as the value grows, so the top edge is py(high) and the height
        // py(low)-py(high) is positive. Band transparency comes from the .band rule of the page.
        svg += "<rect class=\"band\" fill=\"" + std::string(trace == &a ? kColourA : kColourB) +
               "\" x=\"" + coordinate(frame.left) + "\" y=\"" + coordinate(frame.py(high)) +
               "\" width=\"" + coordinate(frame.width - frame.left - frame.right) + "\" height=\"" +
               coordinate(frame.py(low) - frame.py(high)) + "\"><title>" +
               EscapeHtml(text(kBand) + " " + trace->label + ": " + number(low, 2) + " – " +
                          number(high, 2) + " %") +
               "</title></rect>\n";
    }
    // Order sets what lies on top: bands are drawn first, then the grid, then both traces, then
    // the legend.
    svg += grid(frame, xTicks, yTicks, true, 1);
    svg += polyline(frame, a.seconds, a.*series, kColourA, 1.4, false);
    svg += polyline(frame, b.seconds, b.*series, kColourB, 1.4, false);
    svg += legend(frame, {{"A: " + a.label, kColourA}, {"B: " + b.label, kColourB}});
    return svg + "</svg>\n";
}

std::string tapChart(const ReportTrace& a, const ReportTrace& b) {
    Span xs;
    xs.take(a.seconds);
    xs.take(b.seconds);
    Span ys;
    for (const ReportTrace* trace : {&a, &b}) {
        for (const auto& taps : trace->taps) {
            ys.take(taps);
        }
    }
    // A range narrower than 2 taps is widened by one on each side. A tap constant at 5 gives 4..6,
    // so its line does not lie on the frame.
    if (!ys.empty() && ys.high - ys.low < 2) {
        ys.take(ys.low - 1);
        ys.take(ys.high + 1);
    }
    Frame frame;
    std::vector<double> xTicks;
    std::vector<double> yTicks;
    timeAxis(xs, frame, xTicks);
    fitAxis(ys, frame.y0, frame.y1, yTicks);
    std::string svg = openChart(frame, text(kTaps), text(kTaps));
    svg += grid(frame, xTicks, yTicks, true, 0);
    for (const auto& taps : a.taps) {
        // Each tap series of a run is drawn in its run's colour as steps, because a tap holds its
        // position until it changes.
        svg += polyline(frame, a.seconds, taps, kColourA, 1.0, true);
    }
    for (const auto& taps : b.taps) {
        svg += polyline(frame, b.seconds, taps, kColourB, 1.0, true);
    }
    svg += legend(frame, {{"A: " + a.label, kColourA}, {"B: " + b.label, kColourB}});
    return svg + "</svg>\n";
}

// A swept value as short as it reads: 0.6, not 0.60.
std::string valueLabel(double value) {
    char buffer[40];
    // %.6g drops trailing zeros, so 0.6 prints as "0.6". Very small or large values switch to
    // exponent form.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string tradeOffChart(const SweepReport& report) {
    Span xs;
    Span ys;
    for (const SweepPoint& point : report.points) {
        // Only points marked ok are placed. The same filter is applied again for the line and the
        // dots below.
        if (point.ok) {
            xs.take(point.outsideBand);
            ys.take(point.tapOperations);
        }
    }
    // Room around a single point, and from zero up where that is close.
    if (!xs.empty()) {
        xs.take(std::max(0.0, xs.low - 1));
        xs.take(std::min(100.0, xs.high + 1));
    }
    if (!ys.empty()) {
        ys.take(std::max(0.0, ys.low - 1));
        ys.take(ys.high + 1);
    }
    Frame frame;
    // Taller than the time charts, with a larger bottom margin that leaves room for the x-axis
    // caption drawn 8 units above the bottom.
    frame.height = 420;
    frame.bottom = 48;
    std::vector<double> xTicks;
    std::vector<double> yTicks;
    fitAxis(xs, frame.x0, frame.x1, xTicks);
    fitAxis(ys, frame.y0, frame.y1, yTicks);
    std::string svg = openChart(frame, text(kTradeOff), text(kTapOperations));
    svg += grid(frame, xTicks, yTicks, false, 0);
    svg += "<text x=\"" + coordinate((frame.left + frame.width - frame.right) / 2) + "\" y=\"" +
           coordinate(frame.height - 8) + "\" class=\"axis\" text-anchor=\"middle\">" +
           EscapeHtml(text(kOutsideBand)) + "</text>\n";
    std::vector<double> lineX;
    std::vector<double> lineY;
    for (const SweepPoint& point : report.points) {
        if (point.ok) {
            lineX.push_back(point.outsideBand);
            lineY.push_back(point.tapOperations);
        }
    }
    // The grey line joins the points in the order of report.points, not sorted by x.
    svg += polyline(frame, lineX, lineY, "#9aa4b2", 1.0, false);
    // A label that would cover one already drawn is left to the point's tooltip.
    std::vector<std::pair<double, double>> labelled;
    for (const SweepPoint& point : report.points) {
        if (!point.ok) {
            continue;
        }
        const std::string x = coordinate(frame.px(point.outsideBand));
        const std::string y = coordinate(frame.py(point.tapOperations));
        svg += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"4\" fill=\"" + kColourA +
               "\"><title>" +
               EscapeHtml(report.key + " = " + valueLabel(point.value) + ": " +
                          number(point.outsideBand, 2) + " %, " + number(point.tapOperations, 0)) +
               "</title></circle>\n";
        const double labelX = frame.px(point.outsideBand) + 6;
        const double labelY = frame.py(point.tapOperations) - 6;
        // Labels are placed first come, first served: one is skipped when its anchor lies within
        // 34 units across and 13 units down of an anchor already labelled.
        const bool covers = std::any_of(labelled.begin(), labelled.end(), [&](const auto& other) {
            return std::abs(other.first - labelX) < 34 && std::abs(other.second - labelY) < 13;
        });
        if (!covers) {
            labelled.emplace_back(labelX, labelY);
            svg += "<text x=\"" + coordinate(labelX) + "\" y=\"" + coordinate(labelY) +
                   "\" class=\"point\">" + valueLabel(point.value) + "</text>\n";
        }
    }
    return svg + "</svg>\n";
}

std::string page(const std::string& title, const std::string& body) {
    // The stylesheet defines the classes the charts and tables use: caption, grid, frame, band,
    // point, n, better, failed, a and b.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           EscapeHtml(title) +
           "</title>\n<style>\n"
           "body { font: 14px/1.4 \"DejaVu Sans\", Arial, sans-serif; margin: 24px; "
           "color: #1b1f24; background: #f4f4f4; }\n"
           "h1 { font-size: 20px; margin: 0 0 4px; } h2 { font-size: 16px; margin: 24px 0 8px; }\n"
           "section { background: #fff; border: 1px solid #c9ccd1; padding: 12px; "
           "margin-bottom: 16px; max-width: 930px; }\n"
           "svg { display: block; font-size: 12px; }\n"
           "svg .caption { font-weight: bold; font-size: 13px; }\n"
           "svg .grid line { stroke: #e1e4e8; } svg .grid text { fill: #57606a; }\n"
           "svg .frame { fill: none; stroke: #8c959f; } svg .band { fill-opacity: 0.12; }\n"
           "svg .point { fill: #1b1f24; font-size: 11px; }\n"
           "table { border-collapse: collapse; } th, td { border: 1px solid #d0d7de; "
           "padding: 3px 8px; }\n"
           "th { background: #eaeef2; text-align: left; } td.n { text-align: right; "
           "font-variant-numeric: tabular-nums; }\n"
           "td.better { background: #dafbe1; font-weight: bold; }\n"
           "td.failed { color: #a40e26; }\n"
           ".a { color: " +
           std::string(kColourA) + "; } .b { color: " + kColourB +
           "; }\n"
           "</style>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

} // namespace

std::string ReportString(ReportText id) {
    // Looks the text up in the report's own string group.
    return GetString(id, kReportTextGroup);
}

std::string EscapeHtml(const std::string& raw) {
    std::string escaped;
    escaped.reserve(raw.size());
    // Works byte by byte, so multibyte UTF-8 passes through unchanged. Both quote characters are
    // escaped, which lets the result go inside the double-quoted attributes used here as well as
    // into text.
    for (const char c : raw) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::vector<double> AxisTicks(double low, double high, int wanted) {
    // Non-finite limits fall back to 0..1, and reversed limits are swapped.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    if (high < low) {
        std::swap(low, high);
    }
    // A zero-width range is widened by 1 % of its value, or by at least 0.5. For example, 230..230
    // becomes 227.7..232.3.
    if (high - low < 1e-9) {
        const double around = std::max(std::abs(low) * 0.01, 0.5);
        low -= around;
        high += around;
    }
    wanted = std::max(wanted, 2);
    // The step is the smallest of 1, 2, 5 or 10 times a power of ten that is at least the rough
    // step. For 0..17 with 5 wanted, rough is 3.4, so the step is 5 and the ticks are 0, 5, 10,
    // 15, 20.
    const double rough = (high - low) / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) {
            break;
        }
    }
    std::vector<double> ticks;
    const double first = std::floor(low / step + 1e-9) * step;
    const double last = std::ceil(high / step - 1e-9) * step;
    for (double tick = first; tick <= last + step / 2; tick += step) {
        // Multiples of the step, free of the sums' rounding.
        ticks.push_back(std::round(tick / step) * step);
    }
    return ticks;
}

std::string CompareReportHtml(const CompareReport& report) {
    std::string body = "<h1>" + EscapeHtml(report.title) + "</h1>\n";
    body += "<p><span class=\"a\">A: " + EscapeHtml(report.a.label) + "</span> &nbsp; " +
            "<span class=\"b\">B: " + EscapeHtml(report.b.label) + "</span></p>\n";
    body += "<section>\n" +
            voltageChart(text(kBusbarVoltage), report.a, report.b, &ReportTrace::busbar);
    body += voltageChart(text(kLoadVoltage), report.a, report.b, &ReportTrace::load);
    body += tapChart(report.a, report.b) + "</section>\n";
    body += "<section>\n<h2>" + EscapeHtml(text(kFigures)) + "</h2>\n<p>" +
            EscapeHtml(text(kBetterMarked)) + "</p>\n<table>\n<tr><th>" +
            EscapeHtml(text(kRowHeading)) + "</th><th>" + EscapeHtml(text(kFigureHeading)) +
            "</th><th class=\"a\">A</th><th class=\"b\">B</th></tr>\n";
    for (const ReportFigure& figure : report.figures) {
        const double a = figure.a;
        const double b = figure.b;
        // Equal as shown is equal: no mark for a difference the table does not show.
        const bool differ = number(a, figure.decimals) != number(b, figure.decimals);
        const bool aBetter = differ && ((figure.better == Better::Lower && a < b) ||
                                        (figure.better == Better::Higher && a > b));
        const bool bBetter = differ && ((figure.better == Better::Lower && b < a) ||
                                        (figure.better == Better::Higher && b > a));
        body += "<tr><td>" + EscapeHtml(figure.row) + "</td><td>" + EscapeHtml(figure.figure) +
                "</td><td class=\"n" + (aBetter ? " better" : "") + "\">" +
                number(a, figure.decimals) + "</td><td class=\"n" + (bBetter ? " better" : "") +
                "\">" + number(b, figure.decimals) + "</td></tr>\n";
    }
    body += "</table>\n</section>\n";
    return page(report.title, body);
}

std::string SweepReportHtml(const SweepReport& report) {
    std::string body = "<h1>" + EscapeHtml(report.title) + "</h1>\n";
    body += "<section>\n" + tradeOffChart(report) + "</section>\n";
    body += "<section>\n<h2>" + EscapeHtml(text(kFiguresPerValue)) + "</h2>\n<table>\n<tr>";
    // Sweep cells arrive already formatted and are only escaped; every cell is right-aligned
    // through class n.
    for (const std::string& column : report.columns) {
        body += "<th>" + EscapeHtml(column) + "</th>";
    }
    body += "</tr>\n";
    for (const auto& row : report.rows) {
        body += "<tr>";
        for (const std::string& cell : row) {
            body += "<td class=\"n\">" + EscapeHtml(cell) + "</td>";
        }
        body += "</tr>\n";
    }
    body += "</table>\n</section>\n";
    return page(report.title, body);
}

} // namespace kelvra::sim
