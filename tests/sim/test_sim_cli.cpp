// SPDX-License-Identifier: MIT
// kelvra-sim as its users run it: options, errors and the CSV it writes.
#include "kelvra/sim/sim_options.h"

#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/engine/virtual_clock.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/session.h"
#include "kelvra/sim/sim_runner.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kelvra {
namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

// Runs kelvra-sim with the given arguments (already shell-safe), standard error to errFile.
RunResult runSim(const std::string& args, const std::string& errFile) {
    // Builds a shell command line from the program path macro, the arguments and a redirection of
    // standard error into errFile. Standard error therefore never mixes into result.out, and each
    // test can read errFile on its own afterwards.
    const std::string command = std::string(KELVRA_SIM_PATH) + " " + args + " 2>" + errFile;
    RunResult result;
    // popen starts the command through the shell and hands back a stream of its standard output.
    // Only standard output can be read here, which is why standard error goes to a file instead.
    std::FILE* pipe = popen(command.c_str(), "r");
    // If the command cannot be started, status keeps its -1 and out stays empty, so every status
    // check in the tests fails.
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads in 4096-byte chunks until fread returns 0, at end of file or on an error. Each chunk
    // is appended with its exact count n, because the buffer is not zero-terminated and may hold
    // NUL bytes.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    // pclose waits for the child to end and returns its raw wait status, not its exit code.
    const int raw = pclose(pipe);
    // A child ended by a signal has no exit code; it is reported as -1, which never equals an
    // expected status of 0, 1, 2 or 3.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Splits text at '\n'. getline drops each newline and makes no empty line after a final one, so
// "a\nb\n" gives {"a", "b"}, and an empty text gives no lines at all.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Splits one CSV line at commas, without any quoting. getline makes no field after a trailing
// comma, so one is added: "a,,b," gives "a", "", "b" from the loop and then a fourth, empty field.
// An empty line gives no fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        out.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        out.emplace_back();
    }
    return out;
}

// Every argument list here must be refused, and the error must name the option given first, so a
// user can tell which argument was wrong.
TEST(SimOptions, BadArgumentsAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--units"},
        {"--units", "0"},
        {"--units", "11"},
        {"--units", "2.5"},
        {"--seconds", "-1"},
        {"--seconds", "abc"},
        {"--load", "100"},
        {"--load", "1,2,3"},
        {"--lang", "fr"},
        {"--at", "5"},
        {"--at", "x:add"},
        {"--at", "1:jump"},
        {"--at", "1:raise=10"},
        {"--at", "1:trafo=10:11=2"},
        {"--at", "1:trafo=1:abc=2"},
        {"--at", "1:nominal=20kV"},
        {"--at", "-1:add"},
        {"--frobnicate"},
    };
    for (const auto& args : bad) {
        // Labels each failure with the option and its first value, or with the option alone when
        // it came without one, as with "--units" or "--frobnicate".
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        sim::Options options;
        std::string error;
        EXPECT_FALSE(sim::ParseOptions(args, options, error));
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

// Every refusal names the option and the value and says why, on one line.
TEST(SimOptions, RefusalsSayWhy) {
    // Pairs an option and its value with the exact reason the parser must give for refusing it.
    const struct {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"--units", "0"}, "must be an integer 1..10"},
        {{"--units", "2.5"}, "must be an integer 1..10"},
        {{"--config", ""}, "file name must not be empty"},
        {{"--csv", ""}, "file name must not be empty"},
        {{"--events", ""}, "file name must not be empty"},
        {{"--seconds", "-1"}, "time must not be negative"},
        {{"--seconds", "abc"}, "time 'abc' is not a number"},
        {{"--seconds", "1e999"}, "time must be finite"},
        {{"--seconds", "-1e999"}, "time must not be negative"},
        {{"--load", "100"}, "must be IW,IB: two values separated by one comma"},
        {{"--line", "1,2,3"}, "must be R,X: two values separated by one comma"},
        {{"--lang", "fr"}, "must be de, en or es"},
        {{"--at", "5"}, "must be TIME:ACTION"},
        {{"--at", "x:add"}, "time 'x' is not a number"},
        {{"--at", "-1:add"}, "time must not be negative"},
        {{"--at", "1e999:add"}, "time must be finite"},
        {{"--at", "1:jump"}, "unknown action 'jump'"},
        {{"--at", "1:add=2"}, "add takes no value"},
        {{"--at", "1:raise"}, "raise needs a value after '='"},
        {{"--at", "1:raise=10"}, "unit must be an integer 0..9"},
        {{"--at", "1:auto=-1"}, "unit must be an integer 0..9"},
        {{"--at", "1:load=5"}, "load must be IW,IB: two values separated by one comma"},
        {{"--at", "1:line=1;2"}, "line must be R,X: two values separated by one comma"},
        {{"--at", "1:nominal=20kV"}, "nominal voltage '20kV' is not a number"},
        {{"--at", "1:trafo=1"}, "trafo must be trafo=U:ID=VALUE"},
        {{"--at", "1:reg=1:301"}, "reg must be reg=U:ID=VALUE"},
        {{"--at", "1:trafo=10:11=2"}, "unit must be an integer 0..9"},
        {{"--at", "1:trafo=1:99999999999=2"}, "variable id must be an integer 0..4294967295"},
        {{"--at", "1:trafo=1:abc=2"},
         "unknown variable 'abc' of trafo (a number or one of Stufensprung, Nennleistung, Ri, "
         "Xi, StufeMin, StufeMax)"},
        {{"--at", "1:save="}, "file name must not be empty"},
    };
    for (const auto& c : cases) {
        sim::Options options;
        std::string error;
        EXPECT_FALSE(sim::ParseOptions(c.args, options, error)) << c.args[1];
        // The message has a fixed shape: "OPTION: invalid value 'VALUE': REASON", for example
        // "--units: invalid value '0': must be an integer 1..10". The cases show that -1e999 is
        // refused as negative, not as infinite.
        EXPECT_EQ(error, c.args[0] + ": invalid value '" + c.args[1] + "': " + c.why);
    }
}

// A time is kept twice: as seconds in a double, and as whole milliseconds in an int64 for actions.
// 1e9 s becomes 1e12 ms. 9e15 s gives 9e18 ms, still below the int64 maximum of about 9.22e18.
// Anything larger, up to the largest finite double, is clamped to that maximum instead of being
// refused.
TEST(SimOptions, TimesAreAnyFiniteNumberFromZero) {
    const struct {
        const char* text;
        std::int64_t ms;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"1e9", 1000000000000},
        {"2e9", 2000000000000},
        {"1e12", 1000000000000000},
        {"9e15", 9000000000000000000},
        {"1e300", std::numeric_limits<std::int64_t>::max()}, // beyond the clock: never reached
        {"1.7976931348623157e308", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sim::Options options;
        std::string error;
        // The same text is used as the run length and as an action time, so one case checks both
        // conversions.
        EXPECT_TRUE(sim::ParseOptions({"--seconds", c.text, "--at", std::string(c.text) + ":add"},
                                      options, error))
            << error;
        // seconds must equal exactly what std::stod makes of the same text, so "-0" and the
        // largest double pass through unchanged.
        EXPECT_EQ(options.seconds, std::stod(c.text));
        EXPECT_EQ(options.actions.size(), 1u);
        // The index is read only when exactly one action was parsed, so a wrong count cannot read
        // out of range.
        if (options.actions.size() == 1u) {
            EXPECT_EQ(options.actions[0].timeMs, c.ms);
        }
    }
}

TEST(SimOptions, GoodArgumentsAreTaken) {
    sim::Options options;
    std::string error;
    ASSERT_TRUE(sim::ParseOptions({"--units", "4", "--units", "5", "--at", "1.0005:add", "--at",
                                   "0.25:reg=3:2044=0.8", "--load", "x,5", "--lang", "es"},
                                  options, error))
        << error;
    // Checks that a repeated option keeps its last value: --units 4 and then --units 5 leave units
    // at 5.
    EXPECT_EQ(options.units, 5); // a repeated option keeps its last value
    // The actions keep command-line order, not time order: the action at 1.0005 s comes before the
    // one at 0.25 s. For the first one, 1000.5 ms becomes 1001 ms.
    ASSERT_EQ(options.actions.size(), 2u);
    EXPECT_EQ(options.actions[0].timeMs, 1001); // rounded half up
    EXPECT_EQ(options.actions[1].timeMs, 250);
    EXPECT_EQ(options.actions[1].unit, 3);
    EXPECT_EQ(options.actions[1].varId, 2044u);
    EXPECT_EQ(options.actions[1].first, "0.8");
    EXPECT_EQ(options.load->first, "x"); // typed text, judged when it is typed
    // --lang es is stored as language index 2.
    EXPECT_EQ(options.language, 2);
}

TEST(SimProgram, WritesOneRowPerTickWithEmptyColumnsForMissingUnits) {
    test::TempDir dir;
    // Without --csv, the CSV goes to standard output, which runSim captures.
    const RunResult run = runSim("--units 2 --seconds 4", dir.file("err"));
    ASSERT_EQ(run.status, 0);
    const auto rows = lines(run.out);
    // Ticks come every 800 ms, so a 4-second run gives 4000 / 800 = 5 rows under the header.
    ASSERT_EQ(rows.size(), 6u); // header and ticks at 800 .. 4000 ms
    const auto header = fields(rows[0]);
    // The width is fixed whatever the unit count: 7 leading columns plus 7 per unit for ten units,
    // which gives 77. tap_0 opens unit 0's block at index 7, and prog_9 closes unit 9's block at
    // index 76.
    ASSERT_EQ(header.size(), 77u);
    EXPECT_EQ(header[0], "t_ms");
    EXPECT_EQ(header[7], "tap_0");
    EXPECT_EQ(header[76], "prog_9");
    const auto last = fields(rows[5]);
    ASSERT_EQ(last.size(), 77u);
    EXPECT_EQ(last[0], "4000");
    // Column 1 holds the number of units in the run.
    EXPECT_EQ(last[1], "2");
    EXPECT_EQ(last[8], "100.000000");
    EXPECT_EQ(last[12], "22");
    // Index 21 = 7 + 2 × 7 is the first column of unit 2's block. It is empty because this run has
    // two units.
    EXPECT_EQ(last[21], ""); // unit 2 does not exist
    EXPECT_EQ(test::readBytes(dir.file("err")), "");
}

// A run the desktop recorded and exported as a trend is, byte for byte, kelvra-sim's CSV of the
// same run: here the same actions at the same instants, watched by a recorder in-process.
TEST(SimProgram, RecordedTrendIsTheCsvOfTheSameRun) {
    test::TempDir dir;
    const std::vector<std::string> args{"--units",   "3",
                                        "--seconds", "300",
                                        "--at",      "20:load=300,-150",
                                        "--at",      "90:add",
                                        "--at",      "95:reg=3:306=3",
                                        "--at",      "95:reg=0:306=3",
                                        "--at",      "150:lower=1",
                                        "--at",      "220:remove"};
    // Joins the arguments with a trailing space each, so "--csv" can be appended straight after
    // them.
    std::string command;
    for (const std::string& a : args) {
        command += a + ' ';
    }
    const std::string csv = dir.file("run.csv");
    const RunResult run = runSim(command + "--csv " + csv, dir.file("err"));
    ASSERT_EQ(run.status, 0);

    sim::Options options;
    std::string error;
    // The same arguments are parsed in this process, so the in-process run gets exactly the units,
    // language and actions the child got.
    ASSERT_TRUE(sim::ParseOptions(args, options, error)) << error;
    // LanguageIndex is a process-wide setting. It is set to the child's language here, and
    // ResetGlobalSettings puts it back later so other tests in this process are not affected.
    LanguageIndex = options.language;
    std::string recorded;
    {
        // The inner block destroys the simulation, the recorder and the script before the global
        // settings are reset.
        Simulation simulation(options.units);
        // The recorder is attached before the clock runs, so it sees every tick from the start.
        Recorder recorder(simulation);
        // Drives the actions for the virtual clock. nextActionAt tells it when the next action is
        // due, and performActionsAt carries out the actions of that instant. m_next is the index
        // of the first action not yet performed.
        class Script final : public ActionScript {
        public:
            Script(const std::vector<sim::Action>& actions, Simulation& s)
                : m_actions(actions), m_simulation(s), m_session(s, nullptr) {}
            // Returns the time of the first action not yet performed, or nullopt once all of them
            // have run. The actions in this test are in ascending time, so m_next visits them in
            // order.
            std::optional<EventKernel::Ms> nextActionAt() const override {
                if (m_next < m_actions.size()) {
                    return m_actions[m_next].timeMs;
                }
                return std::nullopt;
            }
            bool performActionsAt(EventKernel::Ms at) override {
                bool performed = false;
                // Performs every action due exactly at `at`, such as the two reg actions at 95000
                // ms. After each one, the kernel's posted work is drained so the next action sees
                // its effects.
                while (m_next < m_actions.size() && m_actions[m_next].timeMs == at) {
                    m_session.perform(m_actions[m_next++]);
                    m_simulation.kernel().drainPosted();
                    performed = true;
                }
                // Reports whether anything was done at this instant.
                return performed;
            }

        private:
            // A reference to options.actions, which lives in the enclosing test and outlives the
            // script.
            const std::vector<sim::Action>& m_actions;
            Simulation& m_simulation;
            scenario::Session m_session;
            std::size_t m_next = 0;
        } script(options.actions, simulation);
        // 300000 ms matches the child's --seconds 300.
        VirtualClock(simulation).runUntil(300000, &script);
        recorded = RecordedCsv(recorder);
    }
    ResetGlobalSettings();
    const std::string written = test::readBytes(csv);
    // A lower bound on size: 300000 / 800 = 375 rows at over 100 bytes each, so more than 37500
    // bytes. A header-only file fails it.
    EXPECT_GT(written.size(), 300000u / 800u * 100u);
    // Compares whole strings byte for byte. On a mismatch it prints only the two sizes, not
    // megabytes of CSV.
    EXPECT_TRUE(written == recorded) << "sizes " << written.size() << " and " << recorded.size();
}

TEST(SimProgram, ActionsChangeThePlantAndMessagesGoToStandardError) {
    test::TempDir dir;
    const std::string csv = dir.file("out.csv");
    // With --csv, standard output stays empty. With --lang de, the refusal messages come out in
    // German, one per refused value, in the order of the actions.
    const RunResult run =
        runSim("--units 1 --seconds 120 --lang de --at 5:load=100,-100 --at 6:trafo=0:12=10 "
               "--at 7:add --at 8:nominal=100 --csv " +
                   csv,
               dir.file("err"));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    const auto rows = lines(test::readBytes(csv));
    // 120 s / 800 ms = 150 ticks, plus the header.
    ASSERT_EQ(rows.size(), 151u);
    const auto last = fields(rows.back());
    // The add at 7 s leaves two units.
    EXPECT_EQ(last[1], "2");
    // Index 7 is tap_0.
    EXPECT_GT(std::stoi(last[7]), 0); // the regulator raised against the lagging load
    EXPECT_EQ(test::readBytes(dir.file("err")),
              "[Kelvra® 2.10] Wert für \"Nennleistung\" ist zu klein\n"
              "[Kelvra® 2.10] Wert für \"Nennspannung\" ist zu klein\n");
}

TEST(SimProgram, SaveThenOpenThroughTheCommandLine) {
    test::TempDir dir;
    const std::string cfg = dir.file("plant.cfg");
    // Sets variable 301 of unit 2's regulator to 104 at 0 s, then saves the plant halfway through
    // the one-second run.
    RunResult run =
        runSim("--units 4 --seconds 1 --at 0:reg=2:301=104 --at 0.5:save=" + cfg, dir.file("err"));
    ASSERT_EQ(run.status, 0);
    // The second run gets no --units. The unit count and the setpoint must come from the saved
    // file.
    run = runSim("--config " + cfg + " --seconds 60", dir.file("err2"));
    ASSERT_EQ(run.status, 0);
    const auto rows = lines(run.out);
    const auto last = fields(rows.back());
    EXPECT_EQ(last[1], "4");
    // Unit blocks start at 7 and are 7 columns wide, with the voltage at offset 2: 2 + 5 + 2 × 7 +
    // 2 = 23 is unit 2's voltage.
    EXPECT_GT(std::stod(last[2 + 5 + 2 * 7 + 2]), 101.0); // u_2 follows the 104 % setpoint
    EXPECT_EQ(test::readBytes(dir.file("err2")), "");
}

// The recorder only watches: the same run with --events writes the same CSV, and the events file
// tells the run's story in order.
TEST(SimProgram, EventsFileLeavesTheCsvAloneAndLogsTheRun) {
    test::TempDir dir;
    const std::string cfg = dir.file("plant.cfg");
    const std::string events = dir.file("events.csv");
    const std::string args = "--units 2 --seconds 90 --at 5:load=300,-150 --at 40:manual=1 "
                             "--at 41:add --at 60:save=" +
                             cfg;
    // The same run, once without and once with --events. Standard output and standard error must
    // match byte for byte.
    const RunResult plain = runSim(args, dir.file("err"));
    ASSERT_EQ(plain.status, 0);
    const RunResult watched = runSim(args + " --events " + events, dir.file("err2"));
    ASSERT_EQ(watched.status, 0);
    EXPECT_EQ(watched.out, plain.out);
    EXPECT_EQ(test::readBytes(dir.file("err2")), test::readBytes(dir.file("err")));

    // Layout of the events file: a counter header, one row for each of the ten unit slots (rows 1
    // to 10), an empty row 11, the log header in row 12, and log entries from row 13 on.
    const auto rows = lines(test::readBytes(events));
    ASSERT_GE(rows.size(), 13u);
    EXPECT_EQ(rows[0], "unit,raises,lowers,tap_operations,outside_band_ms");
    EXPECT_EQ(rows[11], "");
    EXPECT_EQ(rows[12], "t_ms,event,unit,a,b,text,description");
    // Collects the event column of each log entry, in file order.
    std::vector<std::string> kinds;
    for (std::size_t r = 13; r < rows.size(); ++r) {
        kinds.push_back(fields(rows[r])[1]);
    }
    // Gives the index of the first entry of a kind, or kinds.size() when there is none.
    const auto first = [&](const std::string& kind) {
        return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin();
    };
    // Guards the indexing below, because a missing "load" entry would give kinds.size().
    ASSERT_LT(first("load"), static_cast<long>(kinds.size()));
    // The load change at 5 s is logged at 5000 ms, with its first value, 300, in column a.
    EXPECT_EQ(fields(rows[13 + first("load")])[0], "5000");
    EXPECT_EQ(fields(rows[13 + first("load")])[3], "300.000000");
    // The log must show cause before effect: the load change, then the regulator's raise, then the
    // tap move.
    EXPECT_LT(first("load"), first("raise"));
    EXPECT_LT(first("raise"), first("tap"));
    // The manual switch at 40 s for unit 1 has zero a and b, no text, and the description
    // "Manual".
    EXPECT_EQ(
        fields(rows[13 + first("manual")]),
        (std::vector<std::string>{"40000", "manual", "1", "0.000000", "0.000000", "", "Manual"}));
    // The added unit gets index 2 after units 0 and 1, and its description counts the units that
    // now exist.
    EXPECT_EQ(fields(rows[13 + first("unit_added")])[2], "2");
    EXPECT_EQ(fields(rows[13 + first("unit_added")])[6], "Unit added (3 units)");
    // The save entry carries the saved file's path in its text column.
    EXPECT_EQ(fields(rows[13 + first("save")])[5], cfg);
    // The counters of unit 0 agree with its log.
    const auto unit0 = fields(rows[1]);
    // Unit 0's raises counter, in column 1 of its counter row, must equal the number of "raise"
    // entries for unit 0 in the log.
    EXPECT_EQ(unit0[1], std::to_string(std::count_if(rows.begin() + 13, rows.end(), [](auto& r) {
                  const auto f = fields(r);
                  return f[1] == "raise" && f[2] == "0";
              })));
    // Column 4, outside_band_ms, is positive for unit 0.
    EXPECT_GT(std::stol(unit0[4]), 0);
}

// A raise at the transformer's highest tap is refused: the tap stays, the display shows the end
// position (state 23) for a tick, and the events file has its row and its count.
TEST(SimProgram, ACommandAtAnEndPositionIsLoggedAndCounted) {
    test::TempDir dir;
    const std::string events = dir.file("events.csv");
    // StufeMax=0 makes tap 0 the highest tap of transformer 1. The raise at 10 s is therefore
    // refused, and the lower at 12 s may go ahead.
    const RunResult run =
        runSim("--units 2 --seconds 20 --at 0:trafo=1:StufeMax=0 --at 10:raise=1 --at 12:lower=1 "
               "--events " +
                   events,
               dir.file("err"));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(test::readBytes(dir.file("err")), "");
    const auto csv = lines(run.out);
    const auto header = fields(csv[0]);
    // Finds a column by its header name. For an unknown name it returns header.size().
    const auto column = [&](const std::string& name) {
        return std::find(header.begin(), header.end(), name) - header.begin();
    };
    bool shown = false;
    for (std::size_t r = 1; r < csv.size(); ++r) {
        const auto row = fields(csv[r]);
        // Becomes true once any row shows state 23 for unit 1.
        shown = shown || row[static_cast<std::size_t>(column("state_1"))] == "23";
        // Before the lower at 12 s, unit 1's tap must not have moved from 0.
        if (std::stol(row[0]) < 12000) {
            ASSERT_EQ(row[static_cast<std::size_t>(column("tap_1"))], "0") << csv[r];
        }
    }
    EXPECT_TRUE(shown);

    const auto rows = lines(test::readBytes(events));
    ASSERT_GE(rows.size(), 13u);
    EXPECT_EQ(rows[0], "unit,raises,lowers,tap_operations,outside_band_ms,blocked_commands");
    // Unit 1's row: no raises, one lower, one tap operation, no time outside the band, one blocked
    // command. The refused raise is counted only as blocked.
    EXPECT_EQ(fields(rows[2]), (std::vector<std::string>{"1", "0", "1", "1", "0", "1"}));
    // Unit 0 issued nothing, so its blocked_commands is 0.
    EXPECT_EQ(fields(rows[1]).back(), "0");
    // Looks for the refusal's own log entry, from the log header on.
    const auto row = std::find_if(rows.begin() + 13, rows.end(), [](const std::string& r) {
        return fields(r)[1] == "end_position";
    });
    ASSERT_NE(row, rows.end());
    // The refusal is logged at 10000 ms for unit 1, with a, b and a description that names the end
    // tap.
    EXPECT_EQ(fields(*row),
              (std::vector<std::string>{"10000", "end_position", "1", "0.000000", "1.000000", "",
                                        "increase not carried out: end position at tap 0"}));
}

// Two units in "d I", only the first with line-drop compensation and both with a circulating-
// current coefficient of 1: left alone, their taps run away in opposite directions by thousands
// of taps in six hours. With end positions at ±16 every tap stays within them, and the refusals
// are counted and logged one by one.
TEST(SimProgram, EndPositionsHoldARunawayOfDI) {
    test::TempDir dir;
    const std::string events = dir.file("events.csv");
    // The settings shared by both runs: two units for six hours under one load, with regulator
    // variables set at 0 s for each unit.
    const std::string plant =
        "--units 2 --seconds 21600 --load 300,-150 --at 0:reg=0:306=3 --at 0:reg=1:306=3 "
        "--at 0:reg=0:305=4 --at 0:reg=0:1005=5 --at 0:reg=0:1006=10 --at 0:reg=0:2001=1 "
        "--at 0:reg=1:2001=1";
    // Gives the lowest and highest of tap_0 and tap_1 over all rows. Starting from {0, 0}, the
    // range always includes 0.
    const auto tapRange = [](const std::string& out) {
        const auto csv = lines(out);
        const auto header = fields(csv[0]);
        std::pair<int, int> range{0, 0};
        for (std::size_t r = 1; r < csv.size(); ++r) {
            const auto row = fields(csv[r]);
            for (const char* name : {"tap_0", "tap_1"}) {
                const auto c = static_cast<std::size_t>(
                    std::find(header.begin(), header.end(), name) - header.begin());
                range.first = std::min(range.first, std::stoi(row[c]));
                range.second = std::max(range.second, std::stoi(row[c]));
            }
        }
        return range;
    };
    // First run: no tap limits are set.
    const RunResult free = runSim(plant, dir.file("err0"));
    ASSERT_EQ(free.status, 0);
    const auto runaway = tapRange(free.out);
    // Unlimited, the two taps must drift more than 1000 taps apart in opposite directions.
    EXPECT_LT(runaway.first, -1000);
    EXPECT_GT(runaway.second, 1000);

    // The same plant with taps limited to -16..16 on both transformers, and an events file.
    const std::string args = plant +
                             " --at 0:trafo=0:StufeMin=-16 --at 0:trafo=0:StufeMax=16 --at "
                             "0:trafo=1:StufeMin=-16 --at 0:trafo=1:StufeMax=16 --events " +
                             events;
    const RunResult run = runSim(args, dir.file("err"));
    ASSERT_EQ(run.status, 0);
    // Held at its highest tap, the first unit no longer drives the second one down.
    const auto held = tapRange(run.out);
    // The low end only has to stay within its limit. The high end must reach exactly 16.
    EXPECT_GE(held.first, -16);
    EXPECT_EQ(held.second, 16);

    const auto rows = lines(test::readBytes(events));
    ASSERT_GE(rows.size(), 13u);
    EXPECT_EQ(rows[0], "unit,raises,lowers,tap_operations,outside_band_ms,blocked_commands");
    long counted = 0;
    // Adds up blocked_commands over all ten unit rows; rows of units that do not exist take part
    // as well.
    for (std::size_t k = 1; k <= 10; ++k) {
        counted += std::stol(fields(rows[k]).back());
    }
    EXPECT_GT(std::stol(fields(rows[1]).back()), 0);
    // Counts the end_position entries in the log. Each refusal is logged once, so the count must
    // equal the counters' total.
    const long logged = std::count_if(rows.begin() + 13, rows.end(), [](const std::string& r) {
        return fields(r)[1] == "end_position";
    });
    EXPECT_GT(counted, 0);
    EXPECT_EQ(logged, counted);
}

// An events file in a folder that does not exist cannot be created. The run ends with status 1 and
// one line that names the option and the path.
TEST(SimProgram, AnEventsFileThatCannotBeWrittenIsReported) {
    test::TempDir dir;
    const std::string events = dir.file("missing/events.csv");
    const RunResult run = runSim("--units 1 --seconds 2 --events " + events, dir.file("err"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::readBytes(dir.file("err")),
              "kelvra-sim: --events: cannot write '" + events + "'\n");
}

// A number too large for a double is too large, not text: it is clamped with the usual message
// and the run goes on; an action beyond the clock's range never happens.
TEST(SimProgram, OverflowingNumbersAreTooLarge) {
    // The overflowing values reach a setpoint, a transformer variable and the nominal voltage at 1
    // s. The add at 1e300 s lies beyond the clock's range.
    test::TempDir dir;
    const RunResult run = runSim("--units 1 --seconds 2 --at 1:reg=0:301=1e999 --at "
                                 "1:trafo=0:13=-1e999 --at 1:nominal=1e999 --at 1e300:add",
                                 dir.file("err"));
    ASSERT_EQ(run.status, 0);
    const auto rows = lines(run.out);
    // Two ticks for a 2-second run, plus the header. The units column still says 1, so the add
    // never ran.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(fields(rows.back())[1], "1");
    // No --lang is given, so the messages are in English, one per overflowing value, in the order
    // of the actions.
    EXPECT_EQ(test::readBytes(dir.file("err")),
              "[Kelvra® 2.10] Value for \"setpoint\" is too large\n"
              "[Kelvra® 2.10] Value for \"internal resistance (R)\" is too small\n"
              "[Kelvra® 2.10] Value for \"Nom. Voltage\" is too large\n");
}

// Each argument error must exit with status 2 and write a single line on standard error that
// contains the given text.
TEST(SimProgram, ErrorsExitWithStatusTwo) {
    test::TempDir dir;
    struct Case {
        const char* args;
        const char* mentions;
    } cases[] = {
        {"--units 12", "--units"},
        {"--load '1;2'", "--load"},
        {"--csv /nonexistent-folder/x.csv", "--csv"},
        {"--what", "--what"},
        {"--config /nonexistent-folder/x.cfg", "--config: cannot read"},
        {"--config=", "--config"},
        {"--at 1:reg=0:Sollwert=1", "unknown variable 'Sollwert'"},
        {"--version=2", "--version takes no value"},
    };
    // The same error file is reused; the shell's redirection empties it on each run.
    for (const Case& c : cases) {
        const RunResult run = runSim(c.args, dir.file("err"));
        EXPECT_EQ(run.status, 2) << c.args;
        const std::string err = test::readBytes(dir.file("err"));
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
        // Exactly one line, so a refusal never sends a message across several lines.
        EXPECT_EQ(lines(err).size(), 1u) << err;
    }
}

// The conventions of command-line tools, through the program as it is started.
TEST(SimProgram, HelpVersionAndStatusesOfTheProgram) {
    test::TempDir dir;
    const struct {
        std::string args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "Usage: kelvra-sim [OPTION]...\n", ""},
        {"--version", 0, "kelvra-sim (Kelvra) ", ""},
        {"--units=1 --seconds=1 --at=0:reg=0:regsollwert=104", 0, "t_ms,units,", ""},
        {"--units 1 --seconds 1 --at 0:save=" + dir.file("no/x.cfg"), 1, "800,1,",
         "cannot write '"},
        {"--strict --units 1 --seconds 1 --at 0:nominal=1", 3, "800,1,",
         "kelvra-sim: --strict: the run showed 1 message\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = runSim(c.args, dir.file("err"));
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out.substr(0, 200);
        const std::string err = test::readBytes(dir.file("err"));
        // An empty expectation means standard error must be empty.
        if (*c.err == '\0') {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find(c.err), std::string::npos) << err;
        }
    }
}

TEST(SimProgram, PrintsTheTextCatalogue) {
    test::TempDir dir;
    // --strings prints one line per text, with tab-separated fields.
    const RunResult run = runSim("--strings", dir.file("err"));
    ASSERT_EQ(run.status, 0);
    const auto rows = lines(run.out);
    EXPECT_EQ(rows.front(), "0\t0\t0\tInit...");
    // The text's line break is printed as the two characters backslash and n, so each catalogue
    // entry stays on one line.
    EXPECT_NE(run.out.find("2\t1003\t1\tError in CFG-file (%s=%s)\\ndefault values are used\n"),
              std::string::npos);
}

} // namespace
} // namespace kelvra
