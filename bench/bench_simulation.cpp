// SPDX-License-Identifier: MIT
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/network.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_program.h"
#include "kelvra/sim/sim_runner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

// One 800 ms tick of ten units when nothing changed since the tick before: the solve is
// skipped, the measurements are exported and the displays updated.
static void BM_TickTenUnits(benchmark::State& state) {
    kelvra::Simulation simulation(10);
    simulation.loadPanel().editField(kelvra::NetPanel::Value1, "300");
    simulation.loadPanel().editField(kelvra::NetPanel::Value2, "-150");
    auto& main = simulation.mainWindow();
    for (auto _ : state) {
        main.timer(kelvra::MainWindowModel::kTickTimerId);
    }
}
BENCHMARK(BM_TickTenUnits);

// What the recorder adds to one tick of ten units: comparing every unit with the instant before
// and keeping one sample in the ring.
static void BM_RecordTickTenUnits(benchmark::State& state) {
    kelvra::Simulation simulation(10);
    simulation.loadPanel().editField(kelvra::NetPanel::Value1, "300");
    simulation.loadPanel().editField(kelvra::NetPanel::Value2, "-150");
    simulation.runUntil(60000);
    kelvra::Recorder recorder(simulation);
    kelvra::EventKernel::Ms at = simulation.kernel().now();
    for (auto _ : state) {
        at += 800;
        recorder.observe(at, true);
    }
    benchmark::DoNotOptimize(recorder.latest());
}
BENCHMARK(BM_RecordTickTenUnits);

// One tick of ten units after the load changed: with the solve.
static void BM_TickTenUnitsAfterLoadChange(benchmark::State& state) {
    kelvra::Simulation simulation(10);
    simulation.loadPanel().editField(kelvra::NetPanel::Value1, "300");
    simulation.loadPanel().editField(kelvra::NetPanel::Value2, "-150");
    auto& main = simulation.mainWindow();
    for (auto _ : state) {
        kelvra::SET_ZL(0, 0.0, 0.0); // the same line: only the network's inputs count as changed
        main.timer(kelvra::MainWindowModel::kTickTimerId);
    }
}
BENCHMARK(BM_TickTenUnitsAfterLoadChange);

// The golden day (tests/sim/golden/day_di_10.args): ten units in d I, load and line steps, a
// change of the nominal voltage, the whole virtual-clock run with the CSV written to /dev/null,
// exactly as kelvra-sim does it; with its --events log and with its --summary as further cases.
static bool goldenDayOptions(kelvra::sim::Options& options, std::string& error) {
    std::ifstream file(KELVRA_GOLDEN_DIR "/day_di_10.args");
    std::vector<std::string> args;
    for (std::string line; std::getline(file, line);) {
        args.push_back(line);
    }
    if (args.empty()) {
        error = "cannot read " KELVRA_GOLDEN_DIR "/day_di_10.args";
        return false;
    }
    return kelvra::sim::ParseOptions(args, options, error);
}

static void simulatedDay(benchmark::State& state, bool events, bool summary = false) {
    kelvra::sim::Options options;
    std::string error;
    if (!goldenDayOptions(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Run() keeps the log in memory; the name only says that it is asked for.
    options.events = events ? std::optional<std::string>("/dev/null") : std::nullopt;
    options.summary = summary ? std::optional<std::string>("/dev/null") : std::nullopt;
    std::FILE* sink = std::fopen("/dev/null", "wb");
    std::string eventsCsv;
    std::string summaryCsv;
    for (auto _ : state) {
        kelvra::sim::Run(options, sink, &eventsCsv, &summaryCsv);
    }
    std::fclose(sink);
}

static void BM_SimulatedDayTenUnitsDeltaI(benchmark::State& state) {
    simulatedDay(state, false);
}
BENCHMARK(BM_SimulatedDayTenUnitsDeltaI)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SimulatedDayTenUnitsDeltaIWithEvents(benchmark::State& state) {
    simulatedDay(state, true);
}
BENCHMARK(BM_SimulatedDayTenUnitsDeltaIWithEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SimulatedDayTenUnitsDeltaIWithSummary(benchmark::State& state) {
    simulatedDay(state, false, true);
}
BENCHMARK(BM_SimulatedDayTenUnitsDeltaIWithSummary)->Unit(benchmark::kMillisecond)->Iterations(3);

// A real day: ten units of the default plant on the residential winter profile, with the
// voltage-quality figures kept, as `kelvra-sim --units 10 --seconds 86400 --profile ...
// --summary` runs it.
static void BM_SimulatedDayTenUnitsWithProfileAndSummary(benchmark::State& state) {
    kelvra::sim::Options options;
    std::string error;
    const std::vector<std::string> args = {
        "--units",   "10",        "--seconds",
        "86400",     "--profile", KELVRA_EXAMPLES_DIR "/profiles/residential_winter.csv",
        "--summary", "/dev/null"};
    if (!kelvra::sim::ParseOptions(args, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::FILE* sink = std::fopen("/dev/null", "wb");
    std::string eventsCsv;
    std::string summaryCsv;
    for (auto _ : state) {
        kelvra::sim::Run(options, sink, &eventsCsv, &summaryCsv);
    }
    std::fclose(sink);
}
BENCHMARK(BM_SimulatedDayTenUnitsWithProfileAndSummary)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A sweep of twenty values of a band over the golden day, in processes side by side (one per
// processor), as `kelvra-sim ... --sweep reg=0:RegRegelabw=0.6:2.5:0.1 --summary FILE` runs it.
// Its cost is the wall time: the runs' CPU is spent in the child processes.
static void BM_SweepOfTwentyValuesOverADay(benchmark::State& state) {
    std::ifstream file(KELVRA_GOLDEN_DIR "/day_di_10.args");
    std::vector<std::string> args;
    for (std::string line; std::getline(file, line);) {
        args.push_back(line);
    }
    const std::string summary = "/tmp/kelvra-bench-sweep-" + std::to_string(::getpid()) + ".csv";
    args.insert(args.end(), {"--sweep", "reg=0:RegRegelabw=0.6:2.5:0.1", "--summary", summary});
    std::FILE* out = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        if (kelvra::sim::RunProgram(args, out, stderr) != 0) {
            state.SkipWithError("the sweep failed");
            break;
        }
    }
    std::fclose(out);
    std::remove(summary.c_str());
}
BENCHMARK(BM_SweepOfTwentyValuesOverADay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
