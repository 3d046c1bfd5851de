// What tavinmix uses of the simulated sound system: loading a card, saving the card as it
// stands, and the simulator's accounting of what the library left open. On Linux it is always
// there; on Windows when tavinsim.dll is registered as the device enumerator's server (else the
// library runs on the real sound system and none of it is there).
#pragma once

#include <optional>
#include <string>

namespace tavinmix {

// Finds the simulated sound system, once, before the first command runs.
void ConnectSimulator();
bool SimulatorAvailable();

// Loads a card file. Returns nothing on success, else the simulator's one-line reason.
std::optional<std::string> LoadCard(const std::string& path);

// Puts the built-in reference card back (the card the system holds before any load).
void LoadReferenceCard();

// Writes the card as it stands now, without the accounting, so that it loads back.
// Returns nothing on success, else why not.
std::optional<std::string> SaveCard(const std::string& path);

// One line on what the library left behind ("0 references and 0 strings still held, ...");
// empty where there is no simulator.
std::string AccountingSummary();

}  // namespace tavinmix
