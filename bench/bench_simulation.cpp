// SPDX-License-Identifier: MIT
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/network.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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

// A simulated day of ten units in d I, with the whole virtual-clock run and the CSV written to
// /dev/null, exactly as kelvra-sim does it.
static void BM_SimulatedDayTenUnitsDeltaI(benchmark::State& state) {
    std::vector<std::string> args = {"--units", "10", "--seconds", "86400", "--load", "300,-150"};
    for (int i = 0; i < 10; ++i) {
        args.push_back("--at");
        args.push_back("0:reg=" + std::to_string(i) + ":306=3");
    }
    kelvra::sim::Options options;
    std::string error;
    if (!kelvra::sim::ParseOptions(args, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        kelvra::sim::Run(options, sink);
    }
    std::fclose(sink);
}
BENCHMARK(BM_SimulatedDayTenUnitsDeltaI)->Unit(benchmark::kMillisecond)->Iterations(3);
