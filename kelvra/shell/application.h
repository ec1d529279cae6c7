#pragma once

namespace kelvra {

// Start-up, the event loop and the end of the program `kelvra`. Options: --screenshot PATH
// renders the main window offscreen into PATH after the first ticks and exits.
int RunKelvra(int argc, char** argv);

// Makes the images of the static view library available (tests call it too).
void InitKelvraResources();

} // namespace kelvra
