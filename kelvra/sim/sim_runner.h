#pragma once

#include "kelvra/engine/csv_rows.h"
#include "kelvra/sim/sim_options.h"

#include <cstdio>
#include <string>

namespace kelvra {
class Simulation;
}

namespace kelvra::sim {

using kelvra::CsvHeader;
// Appends one row (with line break) describing the simulation at time tMs.
void AppendCsvRow(std::string& out, std::int64_t tMs, Simulation& simulation);

// Runs the simulation of the options on the virtual clock, writing rows to out.
void Run(const Options& options, std::FILE* out);

// Carries out one --at action on the running simulation, as the user would through the
// windows (without draining the posted commands).
void PerformAction(const Action& action, Simulation& simulation);

} // namespace kelvra::sim
