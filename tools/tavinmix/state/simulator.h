// What tavinmix uses of the simulated sound system: its C interface, and beyond the card files
// the reference card and the simulator's accounting of what the library left open. On Linux the
// simulator is always there; on Windows when tavinsim.dll is registered as the audio device
// enumerator (else the library runs on the real sound system and none of it is there).
#pragma once

#include <optional>
#include <string>

namespace tavinmix {

// Finds the simulated sound system, once, before a command runs.
void ConnectSimulator();
bool SimulatorAvailable();

// The simulator's C interface (include/tavinsim.h) as far as tavinmix uses it: linked in on
// Linux, found in the registered tavinsim.dll on Windows. Null without a simulator.
struct SimulatorFunctions {
  int (*load)(const char*);
  int (*loadFile)(const char*);
  void (*loadDefault)();
  const char* (*snapshot)();
  const char* (*lastError)();
  // The call record; null where the simulator has none (an older tavinsim.dll).
  void (*recordCalls)(int);
  const char* (*callRecord)();
};
const SimulatorFunctions* Simulator();

// Puts the built-in reference card back (the card the system holds before any load).
void LoadReferenceCard();

// The card as it stands, in the card format, without the accounting (so that it loads back);
// nothing without a simulator or when its snapshot does not read.
std::optional<std::string> CardText();

// Starts recording the library's calls into the simulator (from an empty record), and stops
// (keeping it). The record as JSON, or nothing where the simulator keeps none.
void RecordCalls(bool on);
std::optional<std::string> CallRecord();

// One line on what the library left behind ("0 references and 0 strings still held, ...");
// empty where there is no simulator.
std::string AccountingSummary();

}  // namespace tavinmix
