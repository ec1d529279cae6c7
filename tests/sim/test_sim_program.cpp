// SPDX-License-Identifier: MIT
// kelvra-sim in this process: the command line's conventions, its exit statuses and what the
// program says on standard output and standard error.
#include "kelvra/params/version.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_program.h"
#include "kelvra/trafo/trafo.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvra {
namespace {

// Reads back what was written to a temporary stream.
std::string contents(std::FILE* file) {
    // Writes out anything still buffered, then goes back to the start, so the read below sees
    // everything RunProgram wrote.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    return text;
}

// Status stays -1, with empty texts, when a temporary stream could not be made.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program in this process, with its standard output and standard error going to two
// temporary files, and returns what they hold. If either file cannot be made, the program is not
// run. Each file that was opened is closed again.
Outcome run(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Outcome outcome;
    if (out != nullptr && err != nullptr) {
        outcome.status = sim::RunProgram(args, out, err);
        outcome.out = contents(out);
        outcome.err = contents(err);
    }
    if (out != nullptr) {
        std::fclose(out);
    }
    if (err != nullptr) {
        std::fclose(err);
    }
    return outcome;
}

// Counts '\n' characters only, so a last line without a newline is not counted.
std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        n += c == '\n' ? 1u : 0u;
    }
    return n;
}

// Joins the arguments with single spaces and no leading space; it is used to label failures.
std::string join(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += (text.empty() ? "" : " ") + arg;
    }
    return text;
}

// @DIR@ in an argument stands for a fresh temporary folder.
std::vector<std::string> inDir(std::vector<std::string> args, const std::string& dir) {
    // Replaces each "@DIR@", which is 5 characters long, with the folder: "@DIR@/a.cfg" with
    // folder "/tmp/x" becomes "/tmp/x/a.cfg". The search starts from the beginning each time.
    for (std::string& arg : args) {
        for (auto at = arg.find("@DIR@"); at != std::string::npos; at = arg.find("@DIR@")) {
            arg.replace(at, 5, dir);
        }
    }
    return args;
}

// What the user sees: the exit status, and texts that standard output and standard error must
// contain (an empty expectation for standard error means it stays empty).
TEST(SimProgram_InProcess, ExitStatusesAndWhatIsSaid) {
    // One byte more than kMaxParameterFileBytes, so the size check refuses the file before its
    // content is parsed.
    const std::string tooLarge(kMaxParameterFileBytes + 1, '\n');
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"help", {"--help"}, 0, "Usage: kelvra-sim [OPTION]...", ""},
        {"short help", {"-h"}, 0, "Exit status:", ""},
        {"help ends the parsing", {"--help", "--units", "99"}, 0, "Example:", ""},
        {"version", {"--version"}, 0, "kelvra-sim (Kelvra) ", ""},
        {"a flag takes no value", {"--help=all"}, 2, "", "kelvra-sim: --help takes no value\n"},
        {"strict takes no value", {"--strict=1"}, 2, "", "--strict takes no value"},
        {"an error before help", {"--units", "99", "--help"}, 2, "", "--units: invalid value"},
        {"value after '='", {"--units=2", "--seconds=1"}, 0, "t_ms,units,", ""},
        {"empty value after '='", {"--units="}, 2, "", "--units: invalid value '': must be"},
        {"a short option is never split", {"-h=1"}, 2, "", "unknown option: -h=1\n"},
        {"an unknown option is named whole",
         {"--colour=red"},
         2,
         "",
         "unknown option: --colour=red\n"},
        {"missing configuration",
         {"--config", "@DIR@/absent.cfg"},
         2,
         "",
         "kelvra-sim: --config: cannot read '@DIR@/absent.cfg': No such file or directory\n"},
        {"configuration in a missing folder",
         {"--config=@DIR@/no/such.cfg"},
         2,
         "",
         "--config: cannot read '@DIR@/no/such.cfg': No such file or directory"},
        {"configuration that is a folder",
         {"--config", "@DIR@"},
         2,
         "",
         "--config: cannot read '@DIR@': it is a folder"},
        {"configuration that is a pipe",
         {"--config", "@DIR@/pipe.cfg"},
         2,
         "",
         "--config: cannot read '@DIR@/pipe.cfg': it is not a regular file\n"},
        {"configuration that is a device",
         {"--config", "/dev/zero"},
         2,
         "",
         "--config: cannot read '/dev/zero': it is not a regular file\n"},
        {"configuration too large",
         {"--config", "@DIR@/large.cfg"},
         2,
         "",
         "--config: cannot read '@DIR@/large.cfg': larger than any configuration file"},
        {"an unreadable configuration is refused before the CSV is created",
         {"--config", "@DIR@/absent.cfg", "--csv", "@DIR@/never.csv"},
         2,
         "",
         "--config"},
        {"a readable configuration",
         {"--config", "@DIR@/plant.cfg", "--seconds", "1"},
         0,
         "800,2,",
         ""},
        {"a save that fails",
         {"--units", "1", "--seconds", "2", "--at", "0.5:save=@DIR@/no/plant.cfg"},
         1,
         "1600,1,",
         "kelvra-sim: --at 0.5:save=@DIR@/no/plant.cfg: cannot write '@DIR@/no/plant.cfg'\n"},
        {"a save that fails says so in its box too",
         {"--units", "1", "--seconds", "1", "--at", "1:save=@DIR@"},
         1,
         "800,1,",
         "Error writing the CFG-file"},
        {"a save that works",
         {"--units", "1", "--seconds", "1", "--at", "0:save=@DIR@/again.cfg"},
         0,
         "800,1,",
         ""},
        {"an events file that cannot be written",
         {"--units", "1", "--seconds", "1", "--events", "@DIR@/no/events.csv"},
         1,
         "800,1,",
         "kelvra-sim: --events: cannot write '@DIR@/no/events.csv'\n"},
        {"a summary that cannot be written",
         {"--units", "1", "--seconds", "1", "--summary", "@DIR@/no/summary.csv"},
         1,
         "800,1,",
         "kelvra-sim: --summary: cannot write '@DIR@/no/summary.csv'\n"},
        {"a CSV that cannot be written",
         {"--units", "1", "--seconds", "1", "--csv", "/dev/full"},
         1,
         "",
         "kelvra-sim: error writing the CSV output\n"},
        {"strict and a box",
         {"--strict", "--units", "1", "--seconds", "2", "--at", "1:nominal=1e999"},
         3,
         "1600,1,",
         "[Kelvra® 2.10] Value for \"Nom. Voltage\" is too large\n"
         "kelvra-sim: --strict: the run showed 1 message\n"},
        {"strict counts every box and runs to the end",
         {"--units", "1", "--seconds", "120", "--at", "1:nominal=1e999", "--at", "100:reg=0:301=1",
          "--strict"},
         3,
         "120000,1,",
         "kelvra-sim: --strict: the run showed 2 messages\n"},
        {"strict without a box", {"--strict", "--units", "1", "--seconds", "1"}, 0, "800,1,", ""},
        {"a failed write wins over strict",
         {"--strict", "--units", "1", "--seconds", "1", "--at", "0:save=@DIR@/no/x.cfg"},
         1,
         "800,1,",
         "cannot write '@DIR@/no/x.cfg'"},
        {"a box without strict",
         {"--units", "1", "--seconds", "2", "--at", "1:nominal=0"},
         0,
         "",
         "too small"},
        {"unknown variable name",
         {"--at", "1:reg=0:RegSoll=105"},
         2,
         "",
         "kelvra-sim: --at: invalid value '1:reg=0:RegSoll=105': unknown variable 'RegSoll' of "
         "reg"},
    };

    // Each case gets a fresh folder. It holds an oversized large.cfg, a named pipe pipe.cfg, and a
    // plant.cfg saved by a two-unit run. That two-unit file is why the readable case expects
    // "800,2,".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + join(c.args));
        test::TempDir dir;
        const std::string folder = dir.path().string();
        test::writeBytes(dir.file("large.cfg"), tooLarge);
        // mkfifo makes the named pipe that the "not a regular file" case opens.
        ASSERT_EQ(::mkfifo(dir.file("pipe.cfg").c_str(), 0600), 0);
        // With --seconds 0, the run does no ticks; it only carries out the save at 0 s.
        ASSERT_EQ(run({"--units", "2", "--seconds", "0", "--at", "0:save=" + dir.file("plant.cfg")})
                      .status,
                  0);
        const Outcome outcome = run(inDir(c.args, folder));
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out.substr(0, 200);
        // The expected text goes through the same substitution, so it names the real folder.
        const std::string err = inDir({c.err}, folder)[0];
        if (err.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_NE(outcome.err.find(err), std::string::npos) << outcome.err;
        }
        // No case may leave never.csv behind. This proves that an unreadable configuration is
        // refused before the CSV file is created.
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.csv")));
    }
}

// Names are sorted, so comparisons do not depend on the order the directory lists them in.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An output that is an input, or another output, is refused before anything runs: nothing is
// written, and the line names both. Spelt differently, through a link or not yet made, a file
// is still the same file. A save= may write what is opened (that is what it is for).
TEST(SimProgram_InProcess, AnOutputNeverReplacesAnInput) {
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* err; // empty: the run is allowed
    } cases[] = {
        {"CSV onto the configuration",
         {"--config", "@DIR@/plant.cfg", "--csv", "@DIR@/plant.cfg"},
         "kelvra-sim: --csv '@DIR@/plant.cfg' and --config '@DIR@/plant.cfg' are the same file; "
         "nothing was run\n"},
        {"CSV onto a file opened later",
         {"--at", "0.5:open=@DIR@/plant.cfg", "--csv", "@DIR@/./plant.cfg"},
         "--csv '@DIR@/./plant.cfg' and --at 0.5:open=@DIR@/plant.cfg are the same file"},
        {"CSV onto the configuration through a link",
         {"--config", "@DIR@/plant.cfg", "--csv", "@DIR@/link.cfg"},
         "--csv '@DIR@/link.cfg' and --config '@DIR@/plant.cfg' are the same file"},
        {"events onto the configuration",
         {"--config", "@DIR@/plant.cfg", "--events", "@DIR@/sub/../plant.cfg"},
         "--events '@DIR@/sub/../plant.cfg' and --config '@DIR@/plant.cfg' are the same file"},
        {"CSV and events in one new file",
         {"--csv", "@DIR@/run.csv", "--events", "@DIR@/sub/../run.csv"},
         "--csv '@DIR@/run.csv' and --events '@DIR@/sub/../run.csv' are the same file"},
        {"summary onto the events",
         {"--events", "@DIR@/out.csv", "--summary", "@DIR@/out.csv"},
         "--events '@DIR@/out.csv' and --summary '@DIR@/out.csv' are the same file"},
        {"summary onto the configuration",
         {"--config", "@DIR@/plant.cfg", "--summary", "@DIR@/plant.cfg"},
         "--summary '@DIR@/plant.cfg' and --config '@DIR@/plant.cfg' are the same file"},
        {"events onto a saved configuration",
         {"--at", "0:save=@DIR@/new.cfg", "--events", "@DIR@/new.cfg"},
         "--events '@DIR@/new.cfg' and --at 0:save=@DIR@/new.cfg are the same file"},
        {"saving the configuration that was opened",
         {"--config", "@DIR@/plant.cfg", "--at", "0.5:save=@DIR@/plant.cfg"},
         ""},
        {"opening what was saved",
         {"--at", "0.5:save=@DIR@/new.cfg", "--at", "0.8:open=@DIR@/new.cfg", "--csv",
          "@DIR@/run.csv", "--events", "@DIR@/events.csv"},
         ""},
    };
    // Each case starts from a fresh folder with a saved plant.cfg, a relative link link.cfg to it,
    // and an empty "sub" folder for the "sub/.." spellings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string folder = dir.path().string();
        std::filesystem::create_directory(dir.file("sub"));
        ASSERT_EQ(run({"--units", "2", "--seconds", "0", "--at", "0:save=" + dir.file("plant.cfg")})
                      .status,
                  0);
        std::filesystem::create_symlink("plant.cfg", dir.file("link.cfg"));
        // Keeps the configuration's bytes, to prove later that a refused run left them untouched.
        const std::string configuration = test::readBytes(dir.file("plant.cfg"));
        std::vector<std::string> args = inDir(c.args, folder);
        // Every case runs for one second, so the allowed cases finish quickly.
        args.insert(args.end(), {"--seconds", "1"});
        const Outcome outcome = run(args);
        const std::string err = inDir({c.err}, folder)[0];
        if (err.empty()) {
            // For allowed cases only the status matters; what they write is not checked.
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            continue;
        }
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(err), std::string::npos) << outcome.err;
        EXPECT_EQ(test::readBytes(dir.file("plant.cfg")), configuration);
        // The folder must hold exactly what it held before, so a refused run left no CSV, events
        // or temporary file behind.
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"link.cfg", "plant.cfg", "sub"}));
    }
}

// The CSV file goes in place whole at the end: until then the file holds what it held before,
// whether the run is killed or its CSV cannot be written, and no temporary file stays behind a
// run that ends. A link is written through.
TEST(SimProgram_InProcess, TheCsvFileIsReplacedOnlyWhenComplete) {
    test::TempDir dir;
    const std::string csv = dir.file("run.csv");
    const std::string before = "an earlier run\n";
    // Runs the program in a forked child with a file-size limit. SIGXFSZ is ignored, so a write
    // past the limit fails with an error instead of killing the child. Both outputs go to
    // /dev/null. _exit returns RunProgram's status and skips the copied process's exit handlers.
    const auto runChild = [&](const std::vector<std::string>& args, rlim_t fileLimit) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::FILE* quiet = std::fopen("/dev/null", "wb");
            ::_exit(sim::RunProgram(args, quiet, quiet));
        }
        return child;
    };

    // A CSV too large for the disk: the run says so, the file keeps its bytes.
    test::writeBytes(csv, before);
    // 600 s of ten units is 750 rows of 77 columns, expected to outgrow the 100000-byte limit. The
    // run must fail with status 1 and leave run.csv and the folder as they were.
    int status = 0;
    ::waitpid(runChild({"--units", "10", "--seconds", "600", "--csv", csv}, 100000), &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(test::readBytes(csv), before);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"run.csv"});

    // Killed in the middle of a long run: the file keeps its bytes.
    const pid_t child =
        runChild({"--units", "10", "--seconds", "1e7", "--csv", csv}, RLIM_INFINITY);
    // Waits up to 200 × 10 ms = 2 s for a second entry to appear in the folder, a sign that the
    // run is writing. It then waits 100 ms more before killing the child.
    for (int waited = 0; waited < 200 && filesIn(dir.path()).size() < 2; ++waited) {
        ::usleep(10000);
    }
    ::usleep(100000);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    // The killed child never put its output in place, so run.csv still holds the earlier bytes.
    // Leftovers in the folder are not checked here.
    EXPECT_EQ(test::readBytes(csv), before);

    // A run that ends replaces it, through a link, and leaves the folder tidy.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    test::writeBytes(csv, before);
    std::filesystem::create_symlink("run.csv", dir.file("link.csv"));
    const Outcome outcome = run({"--units", "1", "--seconds", "2", "--csv", dir.file("link.csv")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // The file reached through the link must hold exactly the CSV that the same run prints on
    // standard output.
    EXPECT_EQ(test::readBytes(csv), run({"--units", "1", "--seconds", "2"}).out);
    // The link is still a link: the output went to its target and did not replace the link itself.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.csv")));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"link.csv", "run.csv"}));
}

// An event log that reached its cap says so on standard error and in its file; the CSV and the
// messages of the run stay as they are.
TEST(SimProgram_InProcess, ACappedEventLogSaysSo) {
    test::TempDir dir;
    std::vector<std::string> args = {"--units", "1", "--seconds", "150"};
    // One load change per millisecond: one entry each, more than the log keeps.
    const int changes = 100010;
    for (int k = 1; k <= changes; ++k) {
        args.push_back("--at");
        // Writes k milliseconds as seconds with three decimals: 1000 + k % 1000 without its
        // leading digit pads the milliseconds. k = 1 gives "0.001", and k = 1500 gives "1.500".
        // Odd and even k alternate the load, so every action is a real change.
        args.push_back(std::to_string(k / 1000) + "." + std::to_string(1000 + k % 1000).substr(1) +
                       (k % 2 == 0 ? ":load=100,-50" : ":load=200,-50"));
    }
    std::vector<std::string> withEvents = args;
    withEvents.insert(withEvents.end(), {"--events", dir.file("events.csv")});
    // The same run without --events gives the standard output and standard error to compare
    // against.
    const Outcome plain = run(args);
    const Outcome watched = run(withEvents);
    ASSERT_EQ(watched.status, 0) << watched.err;
    EXPECT_EQ(watched.out, plain.out);
    const std::string line = "kelvra-sim: --events: the log keeps the newest 100000 entries; the ";
    // The watched run's standard error starts with the plain run's messages; only the cap line may
    // follow them.
    ASSERT_EQ(watched.err.substr(0, plain.err.size()), plain.err);
    const std::string said = watched.err.substr(plain.err.size());
    // rfind(line, 0) == 0 tests that the text starts with line.
    EXPECT_EQ(said.rfind(line, 0), 0u) << said;
    EXPECT_NE(said.find(" older ones were dropped (the counters count them all)\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(lineCount(said), 1u);
    const std::string events = test::readBytes(dir.file("events.csv"));
    const std::string header = "t_ms,event,unit,a,b,text,description\n";
    // If the header is missing, find returns npos, and npos + 37 wraps around to 36. That is below
    // header.size(), so the assertion that follows catches a missing header.
    const std::size_t log = events.find(header) + header.size();
    ASSERT_GT(log, header.size());
    // The first log entry after the header must be the marker of the dropped entries.
    const std::string first = events.substr(log, events.find('\n', log) - log);
    EXPECT_NE(first.find(",dropped,,"), std::string::npos) << first;
    EXPECT_NE(first.find(",,Older entries dropped from the log: "), std::string::npos) << first;
}

// A failure costs only its own file: the run goes to its end and the other files are written.
TEST(SimProgram_InProcess, AFailedWriteLeavesTheOtherFilesWhole) {
    test::TempDir dir;
    const std::vector<std::string> base = {"--units", "2",    "--seconds",
                                           "30",      "--at", "10:load=300,-150"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--events", dir.file("good.csv")});
    // A reference run with only an events file, for comparison.
    const Outcome good = run(args);
    ASSERT_EQ(good.status, 0) << good.err;

    args = base;
    // The CSV goes to /dev/full and fails. One save aims at a missing folder, and a later save
    // aims at a writable path, so two writes fail and one succeeds in the same run.
    args.insert(args.end(), {"--csv", "/dev/full", "--events", dir.file("events.csv"), "--at",
                             "20:save=" + dir.file("no/plant.cfg"), "--at",
                             "25:save=" + dir.file("plant.cfg")});
    const Outcome failed = run(args);
    EXPECT_EQ(failed.status, 1);
    // Standard output is empty because the CSV was sent to a file.
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("error writing the CSV output"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("--at 20:save="), std::string::npos) << failed.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("plant.cfg")));
    // The events file tells the same run, and besides the one save that wrote its file: the
    // failed one is no event of the plant's.
    std::istringstream events(test::readBytes(dir.file("events.csv")));
    // Splits the events file into its save entries and the rest. Without its one successful save,
    // the file must equal the reference run's events file.
    std::string withoutSaves;
    int saves = 0;
    for (std::string line; std::getline(events, line);) {
        if (line.find(",save,") != std::string::npos) {
            ++saves;
        } else {
            withoutSaves += line + '\n';
        }
    }
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(withoutSaves, test::readBytes(dir.file("good.csv")));
}

// The summary only watches: the CSV and the messages of a run are the same with it and without,
// and a summary that cannot be written costs only itself.
TEST(SimProgram_InProcess, TheSummaryChangesNothingOfTheRun) {
    test::TempDir dir;
    const std::vector<std::string> base = {
        "--units",           "3",    "--seconds",   "700",  "--load",     "300,-150", "--at",
        "200:nominal=1e999", "--at", "300:raise=1", "--at", "301:lower=1"};
    const Outcome without = run(base);
    ASSERT_EQ(without.status, 0) << without.err;
    // Standard error is not empty, so the comparison of messages with and without --summary below
    // checks something.
    ASSERT_NE(without.err, ""); // the box of the refused nominal voltage
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--summary", dir.file("summary.csv")});
    const Outcome with = run(args);
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    // The summary starts with its header.
    EXPECT_EQ(test::readBytes(dir.file("summary.csv")).rfind("row,observed_ms,", 0), 0u);

    args = base;
    args.insert(args.end(), {"--summary", dir.file("no/summary.csv")});
    const Outcome failed = run(args);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, without.out);
    // The failed summary adds exactly one line after the run's own messages, and the status
    // becomes 1.
    EXPECT_EQ(failed.err, without.err + "kelvra-sim: --summary: cannot write '" +
                              dir.file("no/summary.csv") + "'\n");
}

// Splits at every comma and keeps empty fields: "a,b," gives {"a", "b", ""}, and an empty line
// gives one empty field.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The summary of a run reckoned again from the run's own CSV: every row stands for the 800 ms
// up to it; two units with known setpoints and bands, 21 minutes, so two complete 10-minute
// intervals and an incomplete one.
TEST(SimProgram_InProcess, TheSummaryAgreesWithTheRunsCsv) {
    test::TempDir dir;
    const double setpoint[] = {101.0, 99.0};
    const double band[] = {1.2, 2.0};
    // Sets each unit's setpoint and band by key name at 0 s, and lowers the load at 900 s so the
    // later intervals differ from the first.
    const Outcome outcome = run({"--units", "2", "--seconds", "1300", "--load", "300,-150", "--at",
                                 "0:reg=0:RegSollwert=101", "--at", "0:reg=0:RegRegelabw=1.2",
                                 "--at", "0:reg=1:RegSollwert=99", "--at", "0:reg=1:RegRegelabw=2",
                                 "--at", "900:load=100,-50", "--summary", dir.file("summary.csv")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    // One row of the summary, worked out from the CSV: time observed, time in the band, time
    // within 2 %, 5 % and 10 % of the setpoint, the mean of each complete 10-minute interval, the
    // running integral of the open interval, and tap operations counted from lastTap.
    struct Reckoned {
        double observed = 0, inBand = 0, within[3] = {0, 0, 0};
        std::vector<double> means;
        double interval = 0;
        long taps = 0;
        int lastTap = 0;
    };
    Reckoned rows[4]; // units 0 and 1, busbar, load
    std::istringstream csv(outcome.out);
    std::string line;
    // Skips the header line.
    std::getline(csv, line); // the header
    // The busbar row is judged against the mean of the two units: setpoint 100 and band 1.6.
    const double busbarSetpoint = (setpoint[0] + setpoint[1]) / 2;
    const double busbarBand = (band[0] + band[1]) / 2;
    while (std::getline(csv, line)) {
        const std::vector<std::string> f = fieldsOf(line);
        const long t = std::stol(f[0]);
        // Unit voltages are at offset 2 of the unit blocks, in columns 9 and 16. Busbar and load
        // are columns 2 and 3, scaled by 100 / 20000 into percent, so 20000 becomes 100 %.
        const double voltage[4] = {std::stod(f[7 + 2]), std::stod(f[14 + 2]),
                                   100.0 * std::stod(f[2]) / 20000.0,
                                   100.0 * std::stod(f[3]) / 20000.0};
        for (int r = 0; r < 4; ++r) {
            Reckoned& row = rows[r];
            const double us = r < 2 ? setpoint[r] : busbarSetpoint;
            const double b = r < 2 ? band[r] : busbarBand;
            const double deviation = std::fabs(voltage[r] - us);
            row.observed += 800;
            // The band test is strict and uses a percentage of the setpoint: for unit 0 a
            // deviation must stay below 101 × 1.2 / 100 = 1.212.
            row.inBand += deviation < us * b / 100.0 ? 800 : 0;
            const double limits[] = {0.02, 0.05, 0.10};
            for (int i = 0; i < 3; ++i) {
                // These limits are fractions of the setpoint and include the limit itself: 2 % of
                // 101 is 2.02.
                row.within[i] += deviation <= us * limits[i] ? 800 : 0;
            }
            // Each row stands for 800 ms. At each multiple of 600000 ms, the integral divided by
            // 600000 gives that interval's mean, and the integral starts again. The last 100 s
            // after 1200000 ms never complete an interval.
            row.interval += voltage[r] * 800;
            if (t % 600000 == 0) {
                row.means.push_back(row.interval / 600000);
                row.interval = 0;
            }
            if (r < 2) {
                const int tap = std::stoi(f[7 + 7 * r]);
                // Tap operations are the sum of absolute tap changes between rows, starting from
                // tap 0.
                row.taps += std::abs(tap - row.lastTap);
                row.lastTap = tap;
            }
        }
    }
    // 1300000 ms is exactly 1625 ticks of 800 ms, so the whole run is observed.
    ASSERT_EQ(rows[0].observed, 1300000 - 1300000 % 800);
    ASSERT_EQ(rows[0].means.size(), 2u);
    EXPECT_GT(rows[0].taps, 0) << "a run without tap moves tests little";

    std::istringstream summary(test::readBytes(dir.file("summary.csv")));
    std::getline(summary, line);
    EXPECT_EQ(line, "row,observed_ms,in_band_pct,within_2_pct,within_5_pct,within_10_pct,"
                    "means_10min,mean_10min_min,mean_10min_max,means_10min_within_10_pct,"
                    "tap_operations,blocked_commands,hunting");
    const char* names[] = {"0", "1", "busbar", "load"};
    constexpr double kPrinted = 1e-6; // six decimals
    // The summary rows come in the order unit 0, unit 1, busbar, load. &row - rows gives the
    // index.
    for (const Reckoned& row : rows) {
        ASSERT_TRUE(std::getline(summary, line));
        const std::vector<std::string> f = fieldsOf(line);
        SCOPED_TRACE(line);
        ASSERT_EQ(f.size(), 13u);
        EXPECT_EQ(f[0], names[&row - rows]);
        EXPECT_EQ(std::stod(f[1]), row.observed);
        EXPECT_NEAR(std::stod(f[2]), 100 * row.inBand / row.observed, kPrinted);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(std::stod(f[3 + i]), 100 * row.within[i] / row.observed, kPrinted);
        }
        EXPECT_EQ(f[6], "2");
        // Min and max of the two complete interval means.
        EXPECT_NEAR(std::stod(f[7]), std::min(row.means[0], row.means[1]), kPrinted);
        EXPECT_NEAR(std::stod(f[8]), std::max(row.means[0], row.means[1]), kPrinted);
        const double us = &row - rows < 2 ? setpoint[&row - rows] : busbarSetpoint;
        const auto within = std::count_if(row.means.begin(), row.means.end(),
                                          [us](double m) { return std::fabs(m - us) <= us * 0.1; });
        // Each of the two means counts 50 % when it is within 10 % of its setpoint.
        EXPECT_NEAR(std::stod(f[9]), 50.0 * static_cast<double>(within), kPrinted);
        // The busbar and load rows report the tap operations of both units together.
        const long taps = &row - rows < 2 ? row.taps : rows[0].taps + rows[1].taps;
        EXPECT_EQ(std::stol(f[10]), taps);
        EXPECT_EQ(f[11], "0");
    }
    // Exactly four rows follow the header.
    EXPECT_FALSE(std::getline(summary, line));
}

// --strict changes the exit status only: the CSV and the messages are those of the same run
// without it, so that the run can still be inspected.
TEST(SimProgram_InProcess, StrictChangesOnlyTheStatus) {
    const std::vector<std::string> args = {
        "--units",         "3",    "--seconds",       "200",  "--at",
        "5:load=300,-150", "--at", "30:trafo=1:13=0", "--at", "60:reg=2:302=0.1"};
    const Outcome plain = run(args);
    std::vector<std::string> strictArgs = args;
    strictArgs.emplace_back("--strict");
    const Outcome strict = run(strictArgs);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(strict.status, 3);
    EXPECT_EQ(strict.out, plain.out);
    ASSERT_EQ(lineCount(plain.err), 2u) << plain.err;
    // --strict appends exactly one counting line and changes nothing else.
    EXPECT_EQ(strict.err, plain.err + "kelvra-sim: --strict: the run showed 2 messages\n");
}

// A variable named by its key is the variable of that number: the runs are the same.
TEST(SimProgram_InProcess, KeyNamesActLikeTheirNumbers) {
    const struct {
        const char* byName;
        const char* byNumber;
    } cases[] = {
        {"20:reg=0:RegSollwert=105", "20:reg=0:301=105"},
        {"20:reg=1:regparaprg=2", "20:reg=1:306=2"},
        {"20:reg=0:REGREGELABW=2.5", "20:reg=0:302=2.5"},
        {"20:trafo=1:Stufensprung=2", "20:trafo=1:11=2"},
        {"20:trafo=0:xi=9", "20:trafo=0:14=9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byName);
        const Outcome named = run({"--units", "2", "--seconds", "120", "--at", c.byName});
        const Outcome numbered = run({"--units", "2", "--seconds", "120", "--at", c.byNumber});
        ASSERT_EQ(named.status, 0) << named.err;
        EXPECT_EQ(named.out, numbered.out);
        EXPECT_EQ(named.err, numbered.err);
    }
    // And the name changes something: the same run without the action differs.
    EXPECT_NE(run({"--units", "2", "--seconds", "120"}).out,
              run({"--units", "2", "--seconds", "120", "--at", "20:reg=0:RegSollwert=105"}).out);
}

TEST(SimOptions_Conventions, EveryKeyOfTheTablesNamesItsVariable) {
    const struct {
        const char* set;
        // The variable tables of the transformer and the regulator give each key with its id.
        std::span<const VarDef> table;
    } sets[] = {{"trafo", clTrafo::varTable()}, {"reg", clVantor::varTable()}};
    for (const auto& set : sets) {
        ASSERT_FALSE(set.table.empty());
        for (const VarDef& row : set.table) {
            std::string lower = row.key;
            // The char goes through unsigned char because std::tolower takes its argument as
            // unsigned char or EOF.
            for (char& ch : lower) {
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            // Tries each key as written in the table and in lower case. Both must give the table's
            // id, unit 3 and the value text "1".
            for (const std::string& key : {std::string(row.key), lower}) {
                SCOPED_TRACE(std::string(set.set) + " " + key);
                sim::Options options;
                std::string error;
                ASSERT_TRUE(sim::ParseOptions(
                    {"--at", "1:" + std::string(set.set) + "=3:" + key + "=1"}, options, error))
                    << error;
                EXPECT_EQ(options.actions.at(0).varId, row.id);
                EXPECT_EQ(options.actions.at(0).unit, 3);
                EXPECT_EQ(options.actions.at(0).first, "1");
            }
        }
    }
}

TEST(SimOptions_Conventions, UnknownNamesAreRefusedByName) {
    const struct {
        const char* action;
        const char* error;
    } cases[] = {
        {"1:reg=0:RegSoll=105",
         "--at: invalid value '1:reg=0:RegSoll=105': unknown variable 'RegSoll' of reg (a number "
         "or one of RegKennung, RegSollwert, "},
        // A transformer key is no regulator key, and the other way round.
        {"1:reg=0:Ri=1", "unknown variable 'Ri' of reg"},
        {"1:trafo=0:RegSollwert=1",
         "--at: invalid value '1:trafo=0:RegSollwert=1': unknown variable 'RegSollwert' of trafo "
         "(a number or one of Stufensprung, Nennleistung, Ri, Xi, StufeMin, StufeMax)"},
        {"1:trafo=0:Ri =1", "unknown variable 'Ri ' of trafo"},
        {"1:trafo=0:=1", "variable id must be an integer 0..4294967295"},
        {"1:trafo=0:-1=1", "variable id must be an integer 0..4294967295"},
        {"1:trafo=0:12x=1", "variable id must be an integer 0..4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        sim::Options options;
        std::string error;
        EXPECT_FALSE(sim::ParseOptions({"--at", c.action}, options, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // An error is a single line even when it lists the known keys.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Every option with a value takes it either way, with the same result.
TEST(SimOptions_Conventions, AttachedAndSeparateValuesAreTheSame) {
    // The values "a=b.cfg" and "7:save=x=y.cfg" contain '=': the attached form must split only at
    // the first '=' after the option.
    const struct {
        const char* option;
        const char* value;
    } cases[] = {
        {"--units", "4"},
        {"--config", "a=b.cfg"},
        {"--seconds", "12.5"},
        {"--load", "300,-150"},
        {"--line", "0.5,1.2"},
        {"--lang", "de"},
        {"--at", "5:reg=0:RegSollwert=104"},
        {"--csv", "out.csv"},
        {"--events", "e.csv"},
        {"--summary", "s.csv"},
        {"--at", "7:save=x=y.cfg"},
    };
    // Writes every parsed field, actions included, into one string, so two Options can be compared
    // in full.
    const auto describe = [](const sim::Options& o) {
        std::ostringstream text;
        text << o.units << '|' << o.config.value_or("-") << '|' << o.seconds << '|'
             << (o.load ? o.load->first + "," + o.load->second : "-") << '|'
             << (o.line ? o.line->first + "," + o.line->second : "-") << '|' << o.language << '|'
             << o.csv.value_or("-") << '|' << o.events.value_or("-") << '|'
             << o.summary.value_or("-");
        for (const sim::Action& a : o.actions) {
            text << '|' << a.timeMs << ':' << static_cast<int>(a.kind) << ':' << a.unit << ':'
                 << a.varId << ':' << a.first;
        }
        return text.str();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        sim::Options separate;
        sim::Options attached;
        std::string error;
        ASSERT_TRUE(sim::ParseOptions({c.option, c.value}, separate, error)) << error;
        ASSERT_TRUE(sim::ParseOptions({std::string(c.option) + "=" + c.value}, attached, error))
            << error;
        EXPECT_EQ(describe(attached), describe(separate));
        // Each case must differ from the defaults, or its two spellings could agree by both being
        // ignored.
        EXPECT_NE(describe(attached), describe(sim::Options{}));
    }
}

TEST(SimOptions_Conventions, FlagsAreSet) {
    const struct {
        std::vector<std::string> args;
        bool help, version, strict, strings;
    } cases[] = {
        {{"--help"}, true, false, false, false},
        {{"-h"}, true, false, false, false},
        {{"--version"}, false, true, false, false},
        {{"--strict"}, false, false, true, false},
        {{"--strings", "--strict"}, false, false, true, true},
        {{"--strict", "--version", "--bogus"}, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(join(c.args));
        sim::Options options;
        std::string error;
        ASSERT_TRUE(sim::ParseOptions(c.args, options, error)) << error;
        EXPECT_EQ(options.printHelp, c.help);
        EXPECT_EQ(options.printVersion, c.version);
        EXPECT_EQ(options.strict, c.strict);
        EXPECT_EQ(options.printStrings, c.strings);
    }
}

// The help names every option and action the parser takes, and the version is the project's.
TEST(SimOptions_Conventions, HelpAndVersion) {
    const std::string help = sim::HelpText();
    for (const char* word : {"--units N",        "--config FILE",
                             "--seconds T",      "--load IW,IB",
                             "--line R,X",       "--lang de|en|es",
                             "--at TIME:ACTION", "--csv FILE",
                             "--events FILE",    "--summary FILE",
                             "--strict",         "--strings",
                             "-h, --help",       "--version",
                             "load=IW,IB",       "line=R,X",
                             "nominal=V",        "trafo=U:VAR=VALUE",
                             "reg=U:VAR=VALUE",  "raise=U",
                             "lower=U",          "manual=U",
                             "auto=U",           "add, remove",
                             "open=FILE",        "save=FILE",
                             "RegSollwert",      "Stufensprung",
                             "Example:",         "kelvra-sim --units=2",
                             "Exit status:",     "docs/kelvra-sim-csv.md"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    // --profile FILE must be in the help as well.
    EXPECT_NE(help.find("--profile FILE"), std::string::npos);
    // Every example of the help is a valid command line; the first one carries actions.
    std::size_t examples = 0;
    // Each example begins with two spaces and "kelvra-sim " and runs to the next blank line.
    // Backslash-newline continuations are joined, the words are split on whitespace, and the
    // program name is dropped before parsing.
    for (auto example = help.find("  kelvra-sim "); example != std::string::npos;
         example = help.find("  kelvra-sim ", example + 1)) {
        std::string line = help.substr(example, help.find("\n\n", example) - example);
        for (auto at = line.find("\\\n"); at != std::string::npos; at = line.find("\\\n")) {
            line.erase(at, 2);
        }
        std::istringstream words(line);
        std::vector<std::string> args;
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        ASSERT_GT(args.size(), 1u);
        args.erase(args.begin());
        sim::Options options;
        std::string error;
        EXPECT_TRUE(sim::ParseOptions(args, options, error)) << line << ": " << error;
        if (examples++ == 0) {
            EXPECT_FALSE(options.actions.empty());
        }
    }
    // Exactly three examples.
    EXPECT_EQ(examples, 3u);

    // The version line is the program name, the project's kVersion and a newline.
    EXPECT_EQ(sim::VersionText(), std::string("kelvra-sim (Kelvra) ") + kVersion + "\n");
    EXPECT_NE(std::string(kVersion), "");
}

} // namespace
} // namespace kelvra
