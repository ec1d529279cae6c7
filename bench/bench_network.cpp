// SPDX-License-Identifier: MIT
#include "kelvra/network/network.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

// Replacing the global allocation functions with malloc/free is exactly what is intended here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations, so the benchmark can show that a solve allocates nothing.
static std::size_t g_allocations = 0;

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

static void setUpTenTransformers() {
    kelvra::NetworkInit();
    for (int k = 0; k < 10; ++k) {
        kelvra::SET_TRAFO_RES(0, k, 0.5 + 0.01 * k, 5.0);
        kelvra::SET_TRAFO_EMK(0, k, 20000 + 100 * (k % 3));
    }
    kelvra::SET_ZV(0, 115.47, 20);
    kelvra::SET_ZL(0, 0.5, 1.0);
}

// A whole solve: one source moves a little every iteration (as a tap does), so that no solve
// can be skipped.
static void BM_NetworkSolveTenTransformers(benchmark::State& state) {
    setUpTenTransformers();
    const std::size_t before = g_allocations;
    int step = 0;
    for (auto _ : state) {
        kelvra::SET_TRAFO_EMK(0, step % 10, 20000 + 10 * (step % 7));
        ++step;
        kelvra::NetworkSolve();
        double re = 0, im = 0;
        kelvra::GET_IV(0, re, im);
        benchmark::DoNotOptimize(re);
    }
    state.counters["allocations"] = static_cast<double>(g_allocations - before);
}
BENCHMARK(BM_NetworkSolveTenTransformers);

// The tick's call when nothing was set since the last solve: the early return.
static void BM_NetworkSolveSkipped(benchmark::State& state) {
    setUpTenTransformers();
    kelvra::NetworkSolve();
    for (auto _ : state) {
        kelvra::NetworkSolve();
        double re = 0, im = 0;
        kelvra::GET_IV(0, re, im);
        benchmark::DoNotOptimize(re);
    }
}
BENCHMARK(BM_NetworkSolveSkipped);
