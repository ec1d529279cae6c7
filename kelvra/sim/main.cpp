// SPDX-License-Identifier: MIT
// kelvra-sim: the simulator without windows, on a virtual clock, writing CSV.
#include "kelvra/sim/sim_program.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return kelvra::sim::RunProgram(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
