/*
 * Answers tavinmix's simulator queries: on Linux from the linked-in simulated sound system,
 * reloading its reference card and summing up its JSON snapshot's accounting; elsewhere each query
 * reports no simulator.
 */
#include "simulator.h"

#ifndef _WIN32
#include <tavinsim.h>

#include <nlohmann/json.hpp>
#endif

namespace tavinmix {

#ifndef _WIN32

bool SimulatorAvailable() { return true; }

void LoadReferenceCard() { TavinSim_LoadDefault(); }

std::string AccountingSummary() {
  const auto snapshot = nlohmann::json::parse(TavinSim_Snapshot(), nullptr, false);
  // A snapshot that does not parse, or has no accounting, gives the same empty line as no
  // simulator.
  if (snapshot.is_discarded() || !snapshot.contains("accounting")) return "";
  const auto& a = snapshot["accounting"];
  // A figure missing from the accounting reads as 0.
  auto field = [&](const char* key) { return std::to_string(a.value(key, 0LL)); };
  return field("outstandingRefs") + " references and " + field("outstandingStrings") +
         " strings still held, COM initialisation depth " + field("comInitDepth") + ", " +
         field("overReleases") + " released twice, " + field("callsOnReleased") +
         " calls after release";
}

#else

bool SimulatorAvailable() { return false; }
void LoadReferenceCard() {}
std::string AccountingSummary() { return ""; }

#endif

}  // namespace tavinmix
