// SPDX-License-Identifier: MIT
#pragma once

namespace kelvra {

// Start-up, the event loop and the end of the program `kelvra`. Options:
//   --screenshot PATH       renders the main window offscreen into PATH after the first ticks
//                           and exits.
//   --record PATH           starts recording into PATH once the windows are up, as Simulation >
//                           Start recording... does.
//   --report-first-frame    prints the milliseconds from the start of the process to the end of
//                           the main window's first paint on standard output and exits
//                           (bench/gui_figures.sh takes the median of several runs).
// Neither waits for a running Kelvra nor writes KELVRA.INI.
int RunKelvra(int argc, char** argv);

// Makes the images of the static view library available (tests call it too).
void InitKelvraResources();

} // namespace kelvra
