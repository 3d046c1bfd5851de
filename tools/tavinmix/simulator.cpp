#include "simulator.h"

#ifndef _WIN32
#include <tavinsim.h>

#include <fstream>
#include <nlohmann/json.hpp>
#endif

namespace tavinmix {

#ifndef _WIN32

bool SimulatorAvailable() { return true; }

std::optional<std::string> LoadCard(const std::string& path) {
  if (TavinSim_LoadFile(path.c_str()) == 0) return std::nullopt;
  return std::string(TavinSim_LastError());
}

void LoadReferenceCard() { TavinSim_LoadDefault(); }

std::optional<std::string> SaveCard(const std::string& path) {
  auto card = nlohmann::ordered_json::parse(TavinSim_Snapshot(), nullptr, false);
  if (card.is_discarded() || !card.is_object()) return "the simulator's snapshot is not JSON";
  card.erase("accounting");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << card.dump(2) << '\n';
  file.close();
  if (!file) return "cannot write " + path;
  return std::nullopt;
}

std::string AccountingSummary() {
  const auto snapshot = nlohmann::json::parse(TavinSim_Snapshot(), nullptr, false);
  if (snapshot.is_discarded() || !snapshot.contains("accounting")) return "";
  const auto& a = snapshot["accounting"];
  auto field = [&](const char* key) { return std::to_string(a.value(key, 0LL)); };
  return field("outstandingRefs") + " references and " + field("outstandingStrings") +
         " strings still held, COM initialisation depth " + field("comInitDepth") + ", " +
         field("overReleases") + " released twice, " + field("callsOnReleased") +
         " calls after release";
}

#else

bool SimulatorAvailable() { return false; }
std::optional<std::string> LoadCard(const std::string&) {
  return "--card needs the simulated sound system (the Linux build)";
}
void LoadReferenceCard() {}
std::optional<std::string> SaveCard(const std::string&) {
  return "--save needs the simulated sound system (the Linux build)";
}
std::string AccountingSummary() { return ""; }

#endif

}  // namespace tavinmix
