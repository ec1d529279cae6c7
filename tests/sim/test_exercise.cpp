// SPDX-License-Identifier: MIT
// Exercise files: the section that carries load, line, a text and a timeline, read and written
// by the desktop and kelvra-sim alike, and the lessons shipped in examples/.
#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/parameter_file.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/sim/sim_runner.h"
#include "platform/core/profile_file.h"

#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kelvra {
namespace {

struct RunResult {
    int status = -1;
    std::string csv;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs kelvra-sim with the given arguments (already shell-safe).
RunResult runSim(const test::TempDir& dir, const std::string& args) {
    const std::string csv = dir.file("run.csv");
    const std::string err = dir.file("run.err");
    const std::string command =
        std::string(KELVRA_SIM_PATH) + " " + args + " --csv " + csv + " 2>" + err;
    RunResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.csv = slurp(csv);
    result.err = slurp(err);
    return result;
}

void appendText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

// One CSV row as numbers; an empty field (a unit that does not exist) reads as NaN.
using Row = std::vector<double>;

std::vector<Row> rows(const std::string& csv) {
    std::vector<Row> out;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        Row row;
        std::string field;
        std::istringstream fields(line);
        while (std::getline(fields, field, ',')) {
            row.push_back(field.empty() ? NAN : std::stod(field));
        }
        out.push_back(row);
    }
    return out;
}

// Columns of the CSV: t_ms, units, unetz, uv, iv, sv_state, sv_code, then per unit k tap, pct,
// u, i, phi, state, prog.
constexpr std::size_t kUnetz = 2, kUv = 3, kSvState = 5, kSvCode = 6;
std::size_t tapOf(int k) {
    return 7 + 7 * static_cast<std::size_t>(k);
}
std::size_t currentOf(int k) {
    return 7 + 7 * static_cast<std::size_t>(k) + 3;
}

// The last row at or before t seconds.
const Row& at(const std::vector<Row>& table, double seconds) {
    const Row* found = &table.front();
    for (const Row& row : table) {
        if (row[0] <= seconds * 1000.0) {
            found = &row;
        }
    }
    return *found;
}

// When unit k's tap first moved (seconds), or a negative number when it never did.
double firstTapMove(const std::vector<Row>& table, int k) {
    for (const Row& row : table) {
        if (row[tapOf(k)] != table.front()[tapOf(k)]) {
            return row[0] / 1000.0;
        }
    }
    return -1.0;
}

// How often unit k's tap moved after the given time (seconds).
int tapMovesAfter(const std::vector<Row>& table, int k, double seconds) {
    int moves = 0;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i][0] > seconds * 1000.0 && table[i][tapOf(k)] != table[i - 1][tapOf(k)]) {
            ++moves;
        }
    }
    return moves;
}

// The share of the rows after the given time (seconds) whose busbar voltage lies more than
// band % away from 100 %, in %.
double shareOutside(const std::vector<Row>& table, double band, double seconds);

// Voltages in the CSV are in V of the 20 kV network; the regulators' setpoint is 100 % with a
// permissible deviation of 0.6 %.
double percent(double volts) {
    return volts / 200.0;
}

double shareOutside(const std::vector<Row>& table, double band, double seconds) {
    int rowsAfter = 0;
    int outside = 0;
    for (const Row& row : table) {
        if (row[0] > seconds * 1000.0) {
            ++rowsAfter;
            outside += std::abs(percent(row[kUnetz]) - 100.0) > band ? 1 : 0;
        }
    }
    return rowsAfter == 0 ? 0.0 : 100.0 * outside / rowsAfter;
}

// --- The shipped lessons -----------------------------------------------------------------

struct Lesson {
    const char* file;
    double seconds;
    // Checks on the CSV what the lesson's text promises.
    std::function<void(const std::vector<Row>&)> promise;
};

const Lesson kLessons[] = {
    {"lesson1_load_step.cfg", 90,
     [](const std::vector<Row>& t) {
         // The step takes the voltage far out of the band ...
         EXPECT_LT(percent(at(t, 11)[kUnetz]), 94.0);
         // ... the tap goes up, and the voltage comes back within the band.
         EXPECT_GT(at(t, 90)[tapOf(0)], 5.0);
         EXPECT_NEAR(percent(at(t, 60)[kUnetz]), 100.0, 0.6);
         EXPECT_NEAR(percent(at(t, 90)[kUnetz]), 100.0, 0.6);
     }},
    {"lesson2_time_behaviours.cfg", 90,
     [](const std::vector<Row>& t) {
         const double dut = firstTapMove(t, 0);
         const double lintor = firstTapMove(t, 1);
         const double linear = firstTapMove(t, 2);
         // Lintor first, dU*t = konst next, linear last, each at the time the text names.
         EXPECT_NEAR(lintor, 20.0, 2.0);
         EXPECT_NEAR(dut, 26.0, 2.0);
         EXPECT_NEAR(linear, 35.0, 2.0);
         for (int k = 0; k < 3; ++k) {
             EXPECT_EQ(at(t, 90)[tapOf(k)], 1.0) << "unit " << k;
         }
         EXPECT_NEAR(percent(at(t, 90)[kUnetz]), 100.0, 0.6);
     }},
    {"lesson3_ldc.cfg", 130,
     [](const std::vector<Row>& t) {
         // Without LDC the busbar is held, the load sags.
         EXPECT_NEAR(percent(at(t, 59)[kUnetz]), 100.0, 0.6);
         EXPECT_LT(percent(at(t, 59)[kUv]), 94.0);
         // With LDC the load voltage comes back, the busbar goes well above 100 %.
         EXPECT_NEAR(percent(at(t, 130)[kUv]), 100.0, 0.6);
         EXPECT_GT(percent(at(t, 130)[kUnetz]), 106.0);
     }},
    {"lesson4_parallel_di.cfg", 150,
     [](const std::vector<Row>& t) {
         const Row& apart = at(t, 14);
         const Row& end = at(t, 150);
         EXPECT_EQ(apart[tapOf(0)] - apart[tapOf(1)], 4.0);
         EXPECT_LE(std::abs(end[tapOf(0)] - end[tapOf(1)]), 1.0);
         // A carried about twice B's current; the difference shrinks to less than half.
         const double before = apart[currentOf(0)] - apart[currentOf(1)];
         const double after = std::abs(end[currentOf(0)] - end[currentOf(1)]);
         EXPECT_GT(apart[currentOf(0)], 1.8 * apart[currentOf(1)]);
         EXPECT_LT(after, 0.5 * before);
     }},
    {"lesson5_master_slave.cfg", 90,
     [](const std::vector<Row>& t) {
         // Tap for tap, at every tick (the Slave's tap follows within one tick).
         for (const Row& row : t) {
             EXPECT_LE(std::abs(row[tapOf(0)] - row[tapOf(1)]), 1.0) << "t " << row[0];
         }
         EXPECT_GT(at(t, 90)[tapOf(0)], 0.0);
         EXPECT_EQ(at(t, 90)[tapOf(0)], at(t, 90)[tapOf(1)]);
         EXPECT_NEAR(percent(at(t, 90)[kUnetz]), 100.0, 0.6);
     }},
    {"lesson6_supervisor.cfg", 60,
     [](const std::vector<Row>& t) {
         // Rejected for the short-circuit voltages (code 2), until the repair at 30 s.
         EXPECT_EQ(at(t, 29)[kSvState], 3.0);
         EXPECT_EQ(at(t, 29)[kSvCode], 2.0);
         EXPECT_NE(at(t, 60)[kSvState], 3.0);
         EXPECT_EQ(at(t, 60)[kSvCode], 0.0);
     }},
    {"lesson7_winter_day.cfg", 86400,
     [](const std::vector<Row>& t) {
         // The narrow band: eleven tap operations per unit over the day, the Slave with its
         // Master, the highest tap for the evening peak ...
         EXPECT_EQ(tapMovesAfter(t, 0, 0), 11);
         EXPECT_EQ(tapMovesAfter(t, 1, 0), 11);
         EXPECT_EQ(at(t, 68400)[tapOf(0)], 4.0);
         // ... the storage heaters at 22:00 answered with a raise within a minute ...
         EXPECT_EQ(at(t, 79260)[tapOf(0)], at(t, 79199)[tapOf(0)] + 1);
         // ... and the voltage held within +/- 0.6 % for all but a few minutes of the day.
         EXPECT_LT(shareOutside(t, 0.6, 60), 1.0);
     }},
    {"lesson7b_winter_day_wide.cfg", 86400,
     [](const std::vector<Row>& t) {
         // The wide band: four tap operations per unit, the heaters ridden out without one ...
         EXPECT_EQ(tapMovesAfter(t, 0, 0), 4);
         EXPECT_EQ(tapMovesAfter(t, 1, 0), 4);
         EXPECT_EQ(at(t, 79260)[tapOf(0)], at(t, 79199)[tapOf(0)]);
         // ... and the voltage outside lesson 7's +/- 0.6 % for much of the day, yet within
         // its own +/- 1.5 % but for the short overshoots of a tap step.
         EXPECT_GT(shareOutside(t, 0.6, 60), 40.0);
         EXPECT_LT(shareOutside(t, 1.5, 60), 1.0);
     }},
};

class ShippedLesson : public ::testing::TestWithParam<Lesson> {};

TEST_P(ShippedLesson, RunsWithoutAMessageAndKeepsItsPromise) {
    const Lesson& lesson = GetParam();
    test::TempDir dir;
    const std::string file = std::string(KELVRA_EXAMPLES_DIR) + "/" + lesson.file;
    const RunResult run =
        runSim(dir, "--config " + file + " --seconds " + std::to_string(lesson.seconds));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << "no message box is printed";
    const std::vector<Row> table = rows(run.csv);
    ASSERT_GT(table.size(), 10U);
    lesson.promise(table);
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedLesson, ::testing::ValuesIn(kLessons),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Lesson 7's help page shows this command: both settings through one day, side by side. The
// page's time axis spans the day in hours that divide it, ending at 24:00 rather than at a
// round 25:00 after the day.
TEST(ShippedLessons, WinterDayComparisonSpansTheDay) {
    test::TempDir dir;
    const std::string examples = KELVRA_EXAMPLES_DIR;
    const std::string report = dir.file("winter.html");
    const std::string command = "cd " + examples + " && " + KELVRA_SIM_PATH +
                                " --compare lesson7_winter_day.cfg lesson7b_winter_day_wide.cfg"
                                " --seconds 86400 --report " +
                                report + " 2>" + dir.file("err.txt");
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    ASSERT_EQ(WEXITSTATUS(raw), 0) << slurp(dir.file("err.txt"));
    const std::string html = slurp(report);
    EXPECT_NE(html.find(">24:00<"), std::string::npos);
    EXPECT_NE(html.find(">12:00<"), std::string::npos);
    EXPECT_EQ(html.find(">25:00<"), std::string::npos);
}

// Every lesson has a title, a text and a timeline that the reader takes whole.
TEST(ShippedLessons, HaveTitleTextAndTimeline) {
    for (const Lesson& lesson : kLessons) {
        SCOPED_TRACE(lesson.file);
        test::RecordingSink sink;
        const scenario::ExerciseRead read =
            scenario::ReadExercise(std::string(KELVRA_EXAMPLES_DIR) + "/" + lesson.file, nullptr);
        EXPECT_TRUE(read.present);
        EXPECT_FALSE(read.exercise.title.empty());
        EXPECT_NE(read.exercise.text.find('\n'), std::string::npos);
        EXPECT_FALSE(read.actions.empty());
        EXPECT_TRUE(read.skipped.empty());
        EXPECT_TRUE(sink.messages.empty());
    }
}

// --- Files of today, with and without the section -----------------------------------------

const char* kTodaysFile = "two_units.cfg";

class TodaysFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = m_dir.file("today.cfg");
        std::filesystem::copy_file(std::string(KELVRA_GOLDEN_DIR) + "/" + kTodaysFile, m_file);
    }
    RunResult run(const std::string& args) {
        return runSim(m_dir, "--config " + m_file + " --seconds 120 " + args);
    }
    test::TempDir m_dir;
    std::string m_file;
};

TEST_F(TodaysFile, OpensTheSameWithASectionThatAddsNothing) {
    const RunResult plain = run("--at 10:load=300,-150");
    ASSERT_EQ(plain.status, 0);
    appendText(m_file, "[Exercise]\r\nTitle=Nothing to do\r\nText=Only words\r\n");
    const RunResult withText = run("--at 10:load=300,-150");
    EXPECT_EQ(withText.csv, plain.csv);
    EXPECT_EQ(withText.err, plain.err);
}

// The timeline means what --at means: the same actions at the same times give the same run.
TEST_F(TodaysFile, ATimelinePlaysLikeTheSameActionsOnTheCommandLine) {
    const RunResult byOptions =
        run("--load 100,-20 --at 10:load=300,-150 --at 20.5:manual=1 --at 21:raise=1 "
            "--at 40:auto=1");
    appendText(m_file, "[Exercise]\r\nIw=100\r\nIb=-20\r\nActions=4\r\nAction1=10:load=300,-150"
                       "\r\nAction2=20.5:manual=1\r\nAction3=21:raise=1\r\nAction4=40:auto=1\r\n");
    const RunResult byFile = run("");
    ASSERT_EQ(byFile.status, 0);
    EXPECT_EQ(byFile.csv, byOptions.csv);
    EXPECT_EQ(byFile.err, "");
}

// open= starts a timeline at the moment of opening.
TEST_F(TodaysFile, OpenedLaterItsTimelineCountsFromTheOpening) {
    const RunResult byOptions =
        runSim(m_dir, "--seconds 60 --at 15:open=" + m_file + " --at 25:load=250,-50");
    appendText(m_file, "[Exercise]\r\nActions=1\r\nAction1=10:load=250,-50\r\n");
    const RunResult byFile = runSim(m_dir, "--seconds 60 --at 15:open=" + m_file);
    EXPECT_EQ(byFile.csv, byOptions.csv);
}

// Entries that cannot be read are named in one message in the language of the run; the rest
// of the file opens, and the readable entries of the section take effect.
TEST_F(TodaysFile, MalformedEntriesAreNamedAndSkipped) {
    const RunResult good = run("--lang de --line 1,2 --at 30:raise=0");
    appendText(m_file, "[Exercise]\r\nIw=viel\r\nIb=-20\r\nR=1\r\nX=2\r\nActions=4\r\n"
                       "Action1=5:jump\r\nAction2=30:raise=0\r\nAction4=6:open=x.cfg\r\n");
    const RunResult bad = run("--lang de");
    ASSERT_EQ(bad.status, 0);
    EXPECT_EQ(bad.csv, good.csv);
    EXPECT_EQ(bad.err.find("[Kelvra"), 0U) << bad.err;
    EXPECT_NE(bad.err.find("übergangen"), std::string::npos) << bad.err;
    for (const char* entry :
         {"Iw=viel", "Action1=5:jump", "Action3=(kein Wert)", "Action4=6:open=x.cfg"}) {
        EXPECT_NE(bad.err.find(entry), std::string::npos) << entry;
    }
    EXPECT_EQ(bad.err.find("Ib="), std::string::npos) << "half of a pair is not an error";
}

TEST_F(TodaysFile, ACountThatIsNoCountIsNamed) {
    for (const char* count : {"-1", "two", "100000"}) {
        SCOPED_TRACE(count);
        test::TempDir dir;
        const std::string file = dir.file("c.cfg");
        std::filesystem::copy_file(m_file, file);
        appendText(file, std::string("[Exercise]\r\nActions=") + count + "\r\nAction1=5:add\r\n");
        const RunResult run = runSim(dir, "--config " + file + " --seconds 10");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.err.find(std::string("Actions=") + count), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Action1"), std::string::npos);
    }
}

// --- Writing and reading back ----------------------------------------------------------------

TEST(ExerciseFile, RoundTripThroughSaveAndRead) {
    test::TempDir dir;
    test::RecordingSink sink;
    Simulation simulation(2);
    const std::string path = dir.file("round.cfg");
    scenario::Exercise written;
    written.title = "Überschrift mit Umlaut";
    written.text = "Line one\nLine two with a back\\slash and \\n typed\n\nafter an empty line";
    written.load = std::make_pair("250.5", "-75");
    written.line = std::make_pair("1.25", "3");
    written.timeline = {"10:load=300,-150", "20.25:manual=1", "21:raise=1", "40:auto=1"};
    simulation.mainWindow().save(
        path, [&](ParameterFileWriter& file) { scenario::WriteExercise(file, written); });
    // Saved once more with a shorter timeline into the same file: the old surplus is not read.
    scenario::Exercise shorter = written;
    shorter.timeline.resize(2);
    shorter.line.reset();
    simulation.mainWindow().save(
        path, [&](ParameterFileWriter& file) { scenario::WriteExercise(file, shorter); });

    const scenario::ExerciseRead read = scenario::ReadExercise(path, nullptr);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_TRUE(read.present);
    EXPECT_EQ(read.exercise.title, shorter.title);
    EXPECT_EQ(read.exercise.text, shorter.text);
    EXPECT_EQ(read.exercise.load, shorter.load);
    EXPECT_EQ(read.exercise.line, written.line) << "a key saved before stays in the file";
    EXPECT_EQ(read.exercise.timeline, shorter.timeline);
    ASSERT_EQ(read.actions.size(), 2U);
    EXPECT_EQ(read.actions[1].timeMs, 20250);

    // The configuration part reads back as today.
    EXPECT_EQ(getProfileString(path, "Global Settings", "TrafoAnz", "x"), "2");
}

// Plain Save writes exactly what it wrote before there were exercises.
TEST(ExerciseFile, PlainSaveWritesNoSection) {
    test::TempDir dir;
    test::RecordingSink sink;
    Simulation simulation(1);
    simulation.mainWindow().save(dir.file("plain.cfg"));
    EXPECT_EQ(slurp(dir.file("plain.cfg")).find("Exercise"), std::string::npos);
    EXPECT_FALSE(scenario::ReadExercise(dir.file("plain.cfg"), nullptr).present);
}

TEST(ExerciseFile, TimelineLinesAreCheckedWithTheActionParser) {
    const struct {
        const char* line;
        scenario::TimelineProblem problem;
    } cases[] = {
        {"10:load=300,-150", scenario::TimelineProblem::None},
        {"0.5:reg=0:302=0.8", scenario::TimelineProblem::None},
        {"3:add", scenario::TimelineProblem::None},
        {"3:jump", scenario::TimelineProblem::NotAnAction},
        {"load=1,2", scenario::TimelineProblem::NotAnAction},
        {"-1:add", scenario::TimelineProblem::NotAnAction},
        {"5:open=lesson.cfg", scenario::TimelineProblem::FileAction},
        {"5:save=x.cfg", scenario::TimelineProblem::FileAction},
        // The number parser stops at the control character; the file could not hold it.
        {"0.5:load=300,-150\r;", scenario::TimelineProblem::NotAnAction},
        {"0.5:load=300,-150\x01", scenario::TimelineProblem::NotAnAction},
        {" 3:add", scenario::TimelineProblem::NotAnAction},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scenario::CheckTimelineLine(c.line), c.problem) << c.line;
    }
}

// --- What the dialog accepts, the file keeps -----------------------------------------------

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

std::vector<std::string> timelineOf(std::size_t actions) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < actions; ++i) {
        lines.push_back(std::to_string(i) + ".5:load=" + std::to_string(i % 400) + ",-20");
    }
    return lines;
}

int saveExercise(Simulation& simulation, const std::string& path,
                 const scenario::Exercise& exercise) {
    return simulation.mainWindow().save(
        path, [&](ParameterFileWriter& file) { scenario::WriteExercise(file, exercise); });
}

struct KeptCase {
    const char* name;
    std::function<void(scenario::Exercise&)> change;
};

const KeptCase kKeptCases[] = {
    {"GreekAndOhm",
     [](scenario::Exercise& e) {
         e.title = "φ und Ω";
         e.text = "cos φ = 0.8\nR in Ω, X in Ω";
     }},
    {"BeyondTheBasicPlane", [](scenario::Exercise& e) { e.title = "Lesson 🙂 𝑈"; }},
    {"BlanksAtBothEnds",
     [](scenario::Exercise& e) {
         e.title = " spaced ";
         e.text = "  indented\n\tand trailing  \t";
     }},
    {"QuotesAroundTheWhole",
     [](scenario::Exercise& e) {
         e.title = "\"Quoted\"";
         e.text = "'single'";
     }},
    {"OnlyAQuote",
     [](scenario::Exercise& e) {
         e.title = "\"";
         e.text = "''";
     }},
    {"TheEscapesTypedLiterally",
     [](scenario::Exercise& e) {
         e.title = "\\u{41} \\\\u{42} \\n \\";
         e.text = "\\u{41} \\\\u{42} \\n \\u{zz}\\";
     }},
    {"BackslashesOfAPath",
     [](scenario::Exercise& e) {
         e.title = "C:\\temp\\new";
         e.text = "C:\\temp\\new\\";
     }},
    {"ControlCharacters",
     [](scenario::Exercise& e) {
         e.title = std::string("a\tb\x01"
                               "c\rd\ne\0f",
                               11);
         e.text = std::string("a\tb\x01"
                              "c\rd\r\ne\0f\x7f",
                              13);
     }},
    {"EveryWindows1252Character",
     [](scenario::Exercise& e) {
         e.title = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ¡¤ÿ";
         e.text = "Ä Ö Ü ß é ñ ¿ ¡ ° ± µ × ÷ \u0081\u008D\u008F\u0090\u009D";
     }},
    {"TitleAtItsLimit", [](scenario::Exercise& e) { e.title = repeated("Ω", 400); }},
    {"TextAtItsLimit", [](scenario::Exercise& e) { e.text = repeated("φ\n", 5000); }},
    {"TextBeyondTheOldLimit", [](scenario::Exercise& e) { e.text = repeated("abcd", 1001); }},
    {"TitleOfFourHundredPlainCharacters",
     [](scenario::Exercise& e) { e.title = repeated("x", 400); }},
    {"AThousandActions", [](scenario::Exercise& e) { e.timeline = timelineOf(1000); }},
    {"TimelineAtItsLimit", [](scenario::Exercise& e) { e.timeline = timelineOf(2000); }},
};

class ExerciseKept : public ::testing::TestWithParam<KeptCase> {};

// Saved, then opened: the same title, text and timeline, without a word.
TEST_P(ExerciseKept, ReadsBackAsItWasSaved) {
    test::TempDir dir;
    test::RecordingSink sink;
    Simulation simulation(1);
    scenario::Exercise written;
    written.title = "Title";
    written.text = "Text";
    written.load = std::make_pair("250.5", "-75");
    written.timeline = {"10:add"};
    GetParam().change(written);
    const std::string path = dir.file("kept.cfg");
    ASSERT_EQ(saveExercise(simulation, path, written), 0);
    const scenario::ExerciseRead read = scenario::ReadExercise(path, nullptr);
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_EQ(read.exercise.title, written.title);
    EXPECT_EQ(read.exercise.text, written.text);
    EXPECT_EQ(read.exercise.load, written.load);
    EXPECT_EQ(read.exercise.timeline, written.timeline);
    EXPECT_EQ(read.actions.size(), written.timeline.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExerciseKept, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On disk the file stays Windows-1252 and readable: only what it cannot hold is escaped.
TEST(ExerciseFile, WritesTheEscapesItDocuments) {
    test::TempDir dir;
    test::RecordingSink sink;
    Simulation simulation(1);
    scenario::Exercise written;
    written.title = "φ and \\u{41}, ä";
    written.text = " Ω\n\\u{41} 🙂\""; // U+1F642
    const std::string path = dir.file("escapes.cfg");
    ASSERT_EQ(saveExercise(simulation, path, written), 0);
    const std::string bytes = slurp(path);
    EXPECT_NE(bytes.find("Title=\\u{3C6} and \\u{5C}u{41}, \xE4\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Text=\\u{20}\\u{3A9}\\n\\\\u{41} \\u{1F642}\"\r\n"), std::string::npos)
        << bytes;
}

// A backslash in the files of before keeps its meaning; only "\u{HEX}" is new.
TEST(ExerciseFile, HandWrittenBackslashesKeepTheirMeaning) {
    const struct {
        const char* name;
        const char* stored;
        const char* title;
        const char* text;
    } cases[] = {
        {"path", "C:\\temp\\x", "C:\\temp\\x", "C:\\temp\\x"},
        {"break and backslash", "a\\\\b\\nc", "a\\\\b\\nc", "a\\b\nc"},
        {"escape", "\\u{3C6}=\\u{3a9}", "φ=Ω", "φ=Ω"},
        {"escaped backslash before u", "\\\\u{41}", "\\A", "\\u{41}"},
        {"no digits", "\\u{}", "\\u{}", "\\u{}"},
        {"no hex", "\\u{G1}", "\\u{G1}", "\\u{G1}"},
        {"beyond Unicode", "\\u{110000}", "\\u{110000}", "\\u{110000}"},
        {"surrogate", "\\u{D800}", "\\u{D800}", "\\u{D800}"},
        {"seven digits", "\\u{0000041}", "\\u{0000041}", "\\u{0000041}"},
        {"not closed", "\\u{41", "\\u{41", "\\u{41"},
        {"at the end", "end\\", "end\\", "end\\"},
        {"capital U", "\\U{41}", "\\U{41}", "\\U{41}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::RecordingSink sink;
        const std::string path = dir.file("hand.cfg");
        appendText(path, std::string("[Exercise]\r\nTitle=") + c.stored + "\r\nText=" + c.stored +
                             "\r\n");
        const scenario::ExerciseRead read = scenario::ReadExercise(path, nullptr);
        EXPECT_EQ(read.exercise.title, c.title);
        EXPECT_EQ(read.exercise.text, c.text);
        EXPECT_TRUE(sink.messages.empty());
    }
}

// What is beyond a limit in a file written by hand is named and skipped, never cut short; up
// to the limit it is read whole.
TEST(ExerciseFile, ReadingSkipsWhatIsBeyondALimitInsteadOfCuttingIt) {
    test::TempDir dir;
    test::RecordingSink sink;
    const std::string path = dir.file("long.cfg");
    const std::string longAction = "10:load=300," + repeated("0", 400);
    appendText(path, "[Exercise]\r\nTitle=" + repeated("t", 401) +
                         "\r\nText=" + repeated("\\u{3A9}", 10001) +
                         "\r\nActions=2\r\nAction1=" + longAction + "\r\nAction2=12:add\r\n");
    const scenario::ExerciseRead read = scenario::ReadExercise(path, nullptr);
    EXPECT_EQ(read.exercise.title, "");
    EXPECT_EQ(read.exercise.text, "");
    EXPECT_EQ(read.exercise.timeline, std::vector<std::string>{"12:add"});
    ASSERT_EQ(read.skipped.size(), 3U);
    EXPECT_EQ(read.skipped[0], "Title=" + repeated("t", 60) + "…");
    EXPECT_EQ(read.skipped[1].rfind("Text=\\u{3A9}", 0), 0U) << read.skipped[1];
    EXPECT_EQ(read.skipped[2].rfind("Action1=10:load=300,000", 0), 0U) << read.skipped[2];
    ASSERT_EQ(sink.messages.size(), 1U);

    appendText(dir.file("many.cfg"), "[Exercise]\r\nActions=2000\r\n");
    for (std::size_t i = 0; i < 2000; ++i) {
        appendText(dir.file("many.cfg"),
                   "Action" + std::to_string(i + 1) + "=" + std::to_string(i) + ":add\r\n");
    }
    EXPECT_EQ(scenario::ReadExercise(dir.file("many.cfg"), nullptr).actions.size(), 2000U);
}

struct RefusedCase {
    const char* name;
    std::function<void(scenario::Exercise&)> change;
    std::vector<std::string> named; // what the message must say
};

const RefusedCase kRefusedCases[] = {
    {"TitleTooLong", [](scenario::Exercise& e) { e.title = repeated("Ω", 401); }, {"401", "400"}},
    {"TextTooLong",
     [](scenario::Exercise& e) { e.text = repeated("a", 10001); },
     {"10001", "10000"}},
    {"TooManyActions",
     [](scenario::Exercise& e) { e.timeline = timelineOf(2001); },
     {"2001", "2000"}},
    {"ActionTooLong",
     [](scenario::Exercise& e) {
         e.timeline = {"1:add", "10:load=300," + repeated("0", 389)};
     },
     {"Line 2", "401", "400"}},
    {"NotAnAction", [](scenario::Exercise& e) { e.timeline = {"5:jump"}; }, {"5:jump"}},
    {"FileAction", [](scenario::Exercise& e) { e.timeline = {"5:open=x.cfg"}; }, {"5:open=x.cfg"}},
    {"TitleNotUtf8", [](scenario::Exercise& e) { e.title = "bad \xFF"; }, {"Title=bad ?"}},
    {"TextNotUtf8", [](scenario::Exercise& e) { e.text = "\xC3"; }, {"Text=?"}},
    {"LoadNoNumber",
     [](scenario::Exercise& e) { e.load = std::make_pair("300", "viel"); },
     {"Ib=viel"}},
    {"LineWithBlanks", [](scenario::Exercise& e) { e.line = std::make_pair(" 1", "2"); }, {"R= 1"}},
};

class ExerciseRefused : public ::testing::TestWithParam<RefusedCase> {};

// Saving refuses, with a message that says why, what would not open as it was; the file that
// was there stays as it was.
TEST_P(ExerciseRefused, ThenSavingLeavesTheFileAsItWas) {
    const RefusedCase& c = GetParam();
    LanguageIndex = 1;
    scenario::Exercise exercise;
    exercise.title = "Title";
    exercise.timeline = {"10:add"};
    ASSERT_EQ(scenario::ExerciseStoreProblem(exercise), "");
    c.change(exercise);
    const std::string problem = scenario::ExerciseStoreProblem(exercise);
    for (const std::string& part : c.named) {
        EXPECT_NE(problem.find(part), std::string::npos) << problem;
    }

    test::TempDir dir;
    test::RecordingSink sink;
    Simulation simulation(1);
    const std::string path = dir.file("refused.cfg");
    appendText(path, "[Exercise]\r\nTitle=before\r\n");
    EXPECT_EQ(saveExercise(simulation, path, exercise), 1);
    EXPECT_EQ(slurp(path), "[Exercise]\r\nTitle=before\r\n");
    EXPECT_EQ(sink.messages.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExerciseRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExerciseFile, LimitMessagesInEveryLanguage) {
    scenario::Exercise exercise;
    exercise.title = repeated("x", 401);
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        const std::string problem = scenario::ExerciseStoreProblem(exercise);
        EXPECT_EQ(problem, FormatText(GetString(8000, 23), {"401", "400"}));
        EXPECT_EQ(problem.find("** Error **"), std::string::npos);
    }
    LanguageIndex = 1;
}

} // namespace
} // namespace kelvra
