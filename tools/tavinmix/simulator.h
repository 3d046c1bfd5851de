// What tavinmix uses of the simulated sound system on Linux beyond the card files: the
// reference card and the simulator's accounting of what the library left open. On Windows,
// where the library runs on the real sound system, none of it is there.
#pragma once

#include <string>

namespace tavinmix {

bool SimulatorAvailable();

// Puts the built-in reference card back (the card the system holds before any load).
void LoadReferenceCard();

// One line on what the library left behind ("0 references and 0 strings still held, ...");
// empty where there is no simulator.
std::string AccountingSummary();

}  // namespace tavinmix
