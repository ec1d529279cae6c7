// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <vector>

namespace kelvra::sim {

// Runs work(0) ... work(count - 1), each in a process of its own, at most `jobs` at a time, and
// gives back what each returned, in the order of the indices. A process that dies, or is
// killed, before it has handed its result over leaves std::nullopt in its place; the others
// are not affected. The simulator's state is global, so separate processes are what lets runs
// of the same program go side by side at all; each starts as a copy of the caller.
//
// With jobs <= 1 the work runs here, one index after the other (and then a crash is the
// caller's crash).
std::vector<std::optional<std::string>> RunInProcesses(int count, int jobs,
                                                       const std::function<std::string(int)>& work);

// How many processes make sense side by side on this machine: its processors, at least 1.
int ProcessorCount();

} // namespace kelvra::sim
