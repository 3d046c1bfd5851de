#include "simulator.h"

#include <fstream>
#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <tavinsim.h>
#endif

namespace tavinmix {

namespace {

// The simulator's C interface (include/tavinsim.h), as far as tavinmix uses it.
struct SimulatorFunctions {
  int (*loadFile)(const char*);
  void (*loadDefault)();
  const char* (*snapshot)();
  const char* (*lastError)();
};

// Where the simulator's functions are: set once by ConnectSimulator, null without one.
const SimulatorFunctions* connected = nullptr;

#ifdef _WIN32

SimulatorFunctions registered{};

// The default value of the device enumerator's InprocServer32 key, as the COM runtime reads it.
bool RegisteredServer(char* path, DWORD size) {
  return RegGetValueA(HKEY_CLASSES_ROOT,
                      "CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}\\InprocServer32", nullptr,
                      RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS;
}

#endif

const SimulatorFunctions* Simulator() { return connected; }

}  // namespace

#ifndef _WIN32

// On Linux the simulated sound system is the platform itself, linked in.
void ConnectSimulator() {
  static constexpr SimulatorFunctions kLinked{TavinSim_LoadFile, TavinSim_LoadDefault,
                                              TavinSim_Snapshot, TavinSim_LastError};
  connected = &kLinked;
}

#else

// On Windows it is there when tavinsim.dll is registered as the device enumerator's server: the
// DLL the COM runtime loads for the library is the one loaded here, so both drive the same
// simulated system. Another registered server (the system's own) stays loaded without use, as
// COM would load it anyway.
void ConnectSimulator() {
  char server[MAX_PATH * 2];
  if (!RegisteredServer(server, sizeof server)) return;
  HMODULE module = LoadLibraryA(server);
  if (module == nullptr) return;
  auto find = [module](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
  };
  registered.loadFile = reinterpret_cast<int (*)(const char*)>(find("TavinSim_LoadFile"));
  registered.loadDefault = reinterpret_cast<void (*)()>(find("TavinSim_LoadDefault"));
  registered.snapshot = reinterpret_cast<const char* (*)()>(find("TavinSim_Snapshot"));
  registered.lastError = reinterpret_cast<const char* (*)()>(find("TavinSim_LastError"));
  if (registered.loadFile && registered.loadDefault && registered.snapshot &&
      registered.lastError) {
    connected = &registered;
  }
}

#endif

bool SimulatorAvailable() { return Simulator() != nullptr; }

std::optional<std::string> LoadCard(const std::string& path) {
  const SimulatorFunctions* sim = Simulator();
  if (sim == nullptr) return "no simulated sound system to load a card into";
  if (sim->loadFile(path.c_str()) == 0) return std::nullopt;
  return std::string(sim->lastError());
}

void LoadReferenceCard() {
  if (const SimulatorFunctions* sim = Simulator()) sim->loadDefault();
}

std::optional<std::string> SaveCard(const std::string& path) {
  const SimulatorFunctions* sim = Simulator();
  if (sim == nullptr) return "no simulated sound system to save the card of";
  auto card = nlohmann::ordered_json::parse(sim->snapshot(), nullptr, false);
  if (card.is_discarded() || !card.is_object()) return "the simulator's snapshot is not JSON";
  card.erase("accounting");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << card.dump(2) << '\n';
  file.close();
  if (!file) return "cannot write " + path;
  return std::nullopt;
}

std::string AccountingSummary() {
  const SimulatorFunctions* sim = Simulator();
  if (sim == nullptr) return "";
  const auto snapshot = nlohmann::json::parse(sim->snapshot(), nullptr, false);
  if (snapshot.is_discarded() || !snapshot.contains("accounting")) return "";
  const auto& a = snapshot["accounting"];
  // A figure the platform does not let the simulator see is null (on Windows, the depth of COM
  // initialisation, which only the system's runtime knows).
  auto field = [&](const char* key) -> std::string {
    if (!a.contains(key)) return "0";
    if (a[key].is_null()) return "unknown";
    return std::to_string(a[key].get<long long>());
  };
  return field("outstandingRefs") + " references and " + field("outstandingStrings") +
         " strings still held, COM initialisation depth " + field("comInitDepth") + ", " +
         field("overReleases") + " released twice, " + field("callsOnReleased") +
         " calls after release";
}

}  // namespace tavinmix
