// SPDX-License-Identifier: MIT
// Two settings side by side and a setting swept: the runs in processes of their own, what they
// hand back, and the page and CSV made of it.
#include "kelvra/params/strings.h"
#include "kelvra/sim/parallel_runs.h"
#include "kelvra/sim/report_html.h"
#include "kelvra/sim/report_runs.h"
#include "kelvra/sim/sim_program.h"
#include "kelvra/sim/sweep.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvra::sim {
namespace {

// Reads the whole file as bytes, so line ends stay as written and two outputs can be compared
// exactly.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on commas with no quoting; because of how getline ends, a trailing comma adds no empty
// last field.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

// The exit status RunProgram returns and all it wrote to its error stream. Its normal output is
// thrown away.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs kelvra-sim's program in this process rather than as a child, with temporary files standing
// in for its output and error streams, so exit codes and messages can be checked without a shell.
Outcome runSim(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Outcome outcome;
    outcome.status = RunProgram(args, out, err);
    // RunProgram writes through the FILE's buffer and leaves the position at the end, so the
    // buffer is flushed and the file rewound before reading back what it wrote.
    std::fflush(err);
    std::rewind(err);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, err)) > 0) {
        outcome.err.append(buffer, n);
    }
    std::fclose(out);
    std::fclose(err);
    return outcome;
}

// --- The sweep's range -------------------------------------------------------------------

struct SweepCase {
    // One sweep text and what it must give: every value in the order typed, or, when values is
    // empty, a refusal whose message holds why.
    const char* name;
    const char* text;
    std::vector<std::string> values; // empty: refused
    const char* why = "";            // part of the refusal
};

class SweepParsing : public ::testing::TestWithParam<SweepCase> {};

// An empty why is found in any message, so such a case checks only that the text is refused. A
// parsed sweep must give one action per value, each at time 0 with the value's own text, and
// numbers must hold that text read as a double.
TEST_P(SweepParsing, GivesTheValuesAsTypedOrRefuses) {
    const SweepCase& c = GetParam();
    Sweep sweep;
    std::string why;
    const bool parsed = ParseSweep(c.text, sweep, why);
    if (c.values.empty()) {
        EXPECT_FALSE(parsed);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        return;
    }
    ASSERT_TRUE(parsed) << why;
    EXPECT_EQ(sweep.values, c.values);
    ASSERT_EQ(sweep.actions.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_EQ(sweep.actions[i].timeMs, 0);
        EXPECT_EQ(sweep.actions[i].first, c.values[i]);
        EXPECT_DOUBLE_EQ(sweep.numbers[i], std::strtod(c.values[i].c_str(), nullptr));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepParsing,
    ::testing::Values(SweepCase{"BandInTenths",
                                "reg=0:RegRegelabw=0.4:1.2:0.2",
                                {"0.4", "0.6", "0.8", "1", "1.2"}},
                      SweepCase{"EndNotOnAStep", "reg=1:302=1:2:0.3", {"1", "1.3", "1.6", "1.9"}},
                      SweepCase{"OneValue", "reg=0:RegZeitfaktor=2:2:1", {"2"}},
                      SweepCase{"TransformerByKey", "trafo=0:Xi=4:6:1", {"4", "5", "6"}},
                      SweepCase{"NegativeStart",
                                "trafo=0:Ri=-0.5:0.5:0.25",
                                {"-0.5", "-0.25", "0", "0.25", "0.5"}},
                      SweepCase{"NoRange", "reg=0:RegRegelabw", {}, "FROM:TO:STEP"},
                      SweepCase{"TwoNumbers", "reg=0:RegRegelabw=0.4:2.0", {}, "three numbers"},
                      SweepCase{"NotANumber", "reg=0:RegRegelabw=0.4:x:0.2", {}, "three numbers"},
                      SweepCase{"ZeroStep", "reg=0:RegRegelabw=0.4:2:0", {}, "greater than 0"},
                      SweepCase{"Backwards", "reg=0:RegRegelabw=2:0.4:0.2", {}, "less than FROM"},
                      SweepCase{"TooMany", "reg=0:RegRegelabw=0:1000:0.5", {}, "more than 1000"},
                      SweepCase{"UnknownKey", "reg=0:NoSuchKey=1:2:1", {}, "NoSuchKey"},
                      SweepCase{"NotASetting", "load=1:2:1", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The page -----------------------------------------------------------------------------

TEST(ReportPage, EscapesWhatComesFromOutside) {
    // All five characters that can break out of HTML text or an attribute must be escaped.
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    CompareReport report;
    report.title = "t";
    report.a.label = "<script>alert(1)</script>.cfg";
    report.b.label = "b&b.cfg";
    // The file labels come from the command line, so they must show up escaped, with no live tag
    // left in the page.
    const std::string page = CompareReportHtml(report);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;.cfg"), std::string::npos);
    EXPECT_NE(page.find("b&amp;b.cfg"), std::string::npos);
    // Self-contained: nothing is fetched from elsewhere.
    EXPECT_EQ(page.find("src="), std::string::npos);
    // No stylesheet link either, for the same reason: the page must open with nothing beside it.
    EXPECT_EQ(page.find("<link"), std::string::npos);
}

// A single figure row and which side the page should mark as better. The test's own 3, for both
// sides marked, matches no case.
struct MarkCase {
    const char* name;
    double a, b;
    int decimals;
    Better better;
    int marked; // 0 none, 1 a, 2 b
};

class BetterValue : public ::testing::TestWithParam<MarkCase> {};

// The classification reads only the Busbar row up to its </tr>. No "better" means 0, two of them
// mean 3. With one, it is side a (1) when the better cell comes before the row's last numeric
// cell, which is b's, and side b (2) otherwise.
TEST_P(BetterValue, IsMarkedOnlyWhereTheTableShowsADifference) {
    const MarkCase& c = GetParam();
    CompareReport report;
    report.figures.push_back({"Busbar", "F", c.a, c.b, c.decimals, c.better});
    const std::string page = CompareReportHtml(report);
    const auto row = page.find("<tr><td>Busbar</td>");
    ASSERT_NE(row, std::string::npos);
    const std::string line = page.substr(row, page.find("</tr>", row) - row);
    const auto first = line.find("better");
    const int marked = first == std::string::npos                                           ? 0
                       : line.find("better", first + 1) != std::string::npos                ? 3
                       : line.find("<td class=\"n better\">") < line.rfind("<td class=\"n") ? 1
                                                                                            : 2;
    EXPECT_EQ(marked, c.marked) << line;
}

// In EqualAsShown both values show as 99.00 at two decimals, so neither is marked. With
// Better::None no side is ever marked. In FewerOperationsWin, Lower makes b's 12 beat a's 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, BetterValue,
    ::testing::Values(MarkCase{"HigherShareWins", 99.5, 98.0, 2, Better::Higher, 1},
                      MarkCase{"FewerOperationsWin", 40, 12, 0, Better::Lower, 2},
                      MarkCase{"EqualAsShown", 99.001, 99.004, 2, Better::Higher, 0},
                      MarkCase{"NoBetterForMeans", 104, 101, 2, Better::None, 0},
                      MarkCase{"Equal", 3, 3, 0, Better::Lower, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Time in the band is measured against each run's own band: a share of a wider band is no
// better voltage, so it is marked only between runs that keep the same band.
TEST(ReportPage, TimeInBandIsComparedOnlyWithinTheSameBand) {
    // A keeps a band of 0.6 with 90 % in the band, B has 99 %. With B's band also 0.6, B is marked
    // higher. With B at 1.5 the value is still reported, but nothing is marked.
    for (const double bandB : {0.6, 1.5}) {
        ReportRun a;
        ReportRun b;
        a.trace.band = 0.6;
        b.trace.band = bandB;
        QualityRow row;
        row.kind = QualityRow::Kind::Busbar;
        row.observedMs = 1000;
        row.inBand = 90;
        a.figures = {row};
        row.inBand = 99;
        b.figures = {row};
        const CompareReport report = BuildCompareReport(a, "a.cfg", b, "b.cfg");
        ASSERT_FALSE(report.figures.empty());
        EXPECT_EQ(report.figures.front().b, 99);
        EXPECT_EQ(report.figures.front().better, bandB == 0.6 ? Better::Higher : Better::None)
            << "band of B " << bandB;
    }
}

// Between 95.3 and 110.2 the ticks must run evenly 5 apart, starting no higher than 95.3 and
// ending no lower than 110.2.
TEST(ReportPage, AxisTicksAreRoundAndCoverTheRange) {
    const std::vector<double> ticks = AxisTicks(95.3, 110.2, 5);
    ASSERT_GE(ticks.size(), 3U);
    EXPECT_LE(ticks.front(), 95.3);
    EXPECT_GE(ticks.back(), 110.2);
    const double step = ticks[1] - ticks[0];
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_DOUBLE_EQ(ticks[i] - ticks[i - 1], step);
    }
    EXPECT_DOUBLE_EQ(step, 5.0);
    // A range of one value still gets an axis.
    EXPECT_GE(AxisTicks(100, 100, 5).size(), 2U);
}

// --- Runs in processes --------------------------------------------------------------------

TEST(RunInProcesses, GivesEachResultInItsPlaceAndSurvivesALostOne) {
    // Work item 2 aborts its process. The others return their index squared as text, so each
    // result shows which index made it.
    const auto work = [](int index) {
        if (index == 2) {
            std::abort(); // a run that dies takes only its own result with it
        }
        return std::to_string(index * index);
    };
    // Six work items: the result vector is indexed by item, and the aborted item's slot is left
    // empty while the other five keep their values.
    const auto results = RunInProcesses(6, 3, work);
    ASSERT_EQ(results.size(), 6U);
    for (int i = 0; i < 6; ++i) {
        if (i == 2) {
            EXPECT_FALSE(results[2].has_value());
        } else {
            ASSERT_TRUE(results[static_cast<std::size_t>(i)].has_value());
            EXPECT_EQ(*results[static_cast<std::size_t>(i)], std::to_string(i * i));
        }
    }
}

// The run goes through its text form and back. The long busbar value must compare exactly equal,
// so the text keeps full double precision. A NaN tap position must survive as NaN.
TEST(ReportRunText, ReadsBackWhatWasWritten) {
    ReportRun run;
    run.ok = true;
    run.messages = 2;
    run.trace.setpoint = 100.5;
    run.trace.band = 0.6;
    run.trace.seconds = {60, 120};
    run.trace.busbar = {99.123456789012345, 100.25};
    run.trace.load = {97.5, 98.0};
    run.trace.taps = {{1, 2}, {std::nan(""), 3}};
    QualityRow row;
    row.kind = QualityRow::Kind::Load;
    row.observedMs = 120000;
    row.inBand = 12.345678901234;
    row.tapOperations = 7;
    row.hunting = 1;
    run.figures = {row};
    ReportRun back;
    ASSERT_TRUE(ParseReportRun(SerializeReportRun(run), back));
    EXPECT_EQ(back.messages, 2);
    EXPECT_EQ(back.trace.busbar, run.trace.busbar);
    EXPECT_TRUE(std::isnan(back.trace.taps[1][0]));
    EXPECT_EQ(back.trace.taps[1][1], 3);
    ASSERT_EQ(back.figures.size(), 1U);
    EXPECT_EQ(back.figures[0].kind, QualityRow::Kind::Load);
    EXPECT_EQ(back.figures[0].inBand, row.inBand);
    EXPECT_EQ(back.figures[0].hunting, 1);
    // Cut short, it is no result.
    const std::string text = SerializeReportRun(run);
    // Dropping the last four characters must make the parse fail rather than yield a partial run.
    EXPECT_FALSE(ParseReportRun(text.substr(0, text.size() - 4), back));
}

// --- kelvra-sim ---------------------------------------------------------------------------

class CompareAndSweep : public ::testing::Test {
protected:
    // a.cfg is the golden two-unit plant as it stands. b.cfg is the same plant with the band
    // raised from 0.6 to 1.8 and the time factor from 1.0 to 3.0.
    void SetUp() override {
        m_a = m_dir.file("a.cfg");
        m_b = m_dir.file("b.cfg");
        // The two-unit plant of the golden runs; B keeps a wider band and a longer time.
        const std::string plant = readFile(KELVRA_GOLDEN_DIR "/two_units.cfg");
        // Without this check a changed golden file would leave the band replace matching nothing,
        // and b.cfg would silently equal a.cfg.
        ASSERT_NE(plant.find("RegRegelabw=0.6"), std::string::npos);
        std::ofstream(m_a, std::ios::binary) << plant;
        std::string wide = plant;
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"RegRegelabw=0.6", "RegRegelabw=1.8"},
              {"RegZeitfaktor=1.0", "RegZeitfaktor=3.0"}}) {
            // Every occurrence is replaced. The search goes on from the replaced spot, which is
            // safe because no replacement text contains the text it replaces.
            for (auto at = wide.find(from); at != std::string::npos; at = wide.find(from, at)) {
                wide.replace(at, from.size(), to);
            }
        }
        std::ofstream(m_b, std::ios::binary) << wide;
    }
    // Appends the arguments every run here shares: 3600 simulated seconds, a starting load, and
    // load changes at 900 s and 2400 s. Compare and sweep runs thus see the same day as the single
    // runs they are checked against.
    std::vector<std::string> day(std::vector<std::string> args) const {
        for (const char* common : {"--seconds", "3600", "--load", "250,-120", "--at",
                                   "900:load=420,-200", "--at", "2400:load=150,-50"}) {
            args.emplace_back(common);
        }
        return args;
    }
    // Owns the temporary directory that holds both configuration files and every output these
    // tests write.
    test::TempDir m_dir;
    std::string m_a;
    std::string m_b;
};

// The figures of a comparison are those of each file's own run, whatever runs beside it.
TEST_F(CompareAndSweep, ComparisonGivesEachRunsOwnFigures) {
    // The single run of a.cfg gives the reference summary. In the paired summary, the header must
    // gain a leading "run" column and each of a's lines must equal the single run's line prefixed
    // with "a,". B's lines follow.
    const std::string alone = m_dir.file("alone.csv");
    ASSERT_EQ(runSim(day({"--config", m_a, "--summary", alone})).status, 0);
    const std::string pair = m_dir.file("pair.csv");
    const std::string page = m_dir.file("pair.html");
    const Outcome both = runSim(day({"--compare", m_a, m_b, "--summary", pair, "--report", page}));
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.err, "");
    std::istringstream single(readFile(alone));
    std::istringstream compared(readFile(pair));
    std::string header;
    std::getline(single, header);
    std::string pairHeader;
    std::getline(compared, pairHeader);
    EXPECT_EQ(pairHeader, "run," + header);
    std::string line;
    std::string pairLine;
    while (std::getline(single, line)) {
        ASSERT_TRUE(std::getline(compared, pairLine));
        EXPECT_EQ(pairLine, "a," + line);
    }
    ASSERT_TRUE(std::getline(compared, pairLine));
    // The first line after a's must be B's first row, with a second field of 0.
    EXPECT_EQ(pairLine.rfind("b,0,", 0), 0U) << pairLine;
    const std::string html = readFile(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0U);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("a.cfg"), std::string::npos);
    EXPECT_NE(html.find("b.cfg"), std::string::npos);
    // The same, one run after the other.
    const std::string serial = m_dir.file("serial.csv");
    // With one job at a time the summary must match the parallel one byte for byte, so running
    // side by side changes no figure.
    ASSERT_EQ(runSim(day({"--compare", m_a, m_b, "--summary", serial, "--jobs", "1"})).status, 0);
    EXPECT_EQ(readFile(serial), readFile(pair));
}

TEST_F(CompareAndSweep, SweepGivesARowPerValueAndTheTradeOff) {
    const std::string csv = m_dir.file("sweep.csv");
    const std::string page = m_dir.file("sweep.html");
    // The range 0.6:1.8:0.6 must give exactly three rows, 0.6, 1.2 and 1.8, in that order.
    const Outcome outcome = runSim(day({"--config", m_a, "--sweep", "reg=0:RegRegelabw=0.6:1.8:0.6",
                                        "--summary", csv, "--report", page, "--lang", "de"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream rows(readFile(csv));
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line.rfind("value,outside_band_pct,tap_operations,", 0), 0U);
    std::vector<std::string> values;
    while (std::getline(rows, line)) {
        values.push_back(line.substr(0, line.find(',')));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"0.6", "1.2", "1.8"}));
    // The value 0.6 is the file's own setting: its run is the file's run.
    const std::string alone = m_dir.file("alone.csv");
    ASSERT_EQ(runSim(day({"--config", m_a, "--summary", alone})).status, 0);
    std::istringstream single(readFile(alone));
    std::getline(single, line);
    // Adds column 10 over every summary row that is neither busbar nor load, the column the test
    // takes as a unit's tap operations. The sum must be above zero so that the equality below
    // proves something.
    long operations = 0;
    while (std::getline(single, line)) {
        const std::vector<std::string> fields = split(line);
        if (fields[0] != "busbar" && fields[0] != "load") {
            operations += std::stol(fields[10]);
        }
    }
    EXPECT_GT(operations, 0);
    std::istringstream sweepRows(readFile(csv));
    std::getline(sweepRows, line);
    // The second line is the sweep's first row, value 0.6, a.cfg's own band. Its tap_operations
    // column must equal the single run's total.
    std::getline(sweepRows, line);
    EXPECT_EQ(std::stol(split(line)[2]), operations) << line;
    const std::string html = readFile(page);
    // Only the German text has this word, so finding it shows --lang reached the page. Circles
    // mark the sweep's points.
    EXPECT_NE(html.find("Stufenschaltungen"), std::string::npos) << "written in --lang";
    EXPECT_NE(html.find("<circle"), std::string::npos);
}

// Arguments for a refused call. "A", "B" and "OUT" are placeholders for a.cfg, b.cfg and an output
// path in the temporary directory.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

class CompareRefused : public CompareAndSweep, public ::testing::WithParamInterface<RefusedCase> {};

// Every refusal must exit with status 2, name its reason in the error text and leave the output
// path uncreated.
TEST_P(CompareRefused, IsAUsageErrorAndRunsNothing) {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        args.push_back(arg == "A" ? m_a : arg == "B" ? m_b : arg == "OUT" ? m_dir.file("o") : arg);
    }
    const Outcome outcome = runSim(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(GetParam().says), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("o")));
}

// In ReportIsAnInput the report path is a.cfg itself. In MissingFile the second file cannot be
// read. Each case is refused before any run starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareRefused,
    ::testing::Values(
        RefusedCase{"OneFile", {"--compare", "A"}, "two configuration files"},
        RefusedCase{"NothingToWrite", {"--compare", "A", "B"}, "nothing to write"},
        RefusedCase{"WithCsv",
                    {"--compare", "A", "B", "--csv", "x.csv", "--report", "OUT"},
                    "--csv cannot be combined"},
        RefusedCase{"WithConfig",
                    {"--config", "A", "--compare", "A", "B", "--report", "OUT"},
                    "--config cannot be combined"},
        RefusedCase{"BothKinds",
                    {"--compare", "A", "B", "--sweep", "reg=0:302=1:2:1", "--report", "OUT"},
                    "cannot be combined"},
        RefusedCase{"ReportAlone", {"--report", "OUT"}, "only with --compare or --sweep"},
        RefusedCase{"MissingFile",
                    {"--compare", "A", "/nonexistent/b.cfg", "--report", "OUT"},
                    "--compare: cannot read"},
        RefusedCase{
            "ReportIsAnInput", {"--compare", "A", "B", "--report", "A"}, "are the same file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvra::sim
