#include "state/simulator.h"

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <tavinsim.h>
#endif

namespace tavinmix {

namespace {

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

}  // namespace

#ifndef _WIN32

// On Linux the simulated sound system is the platform itself, linked in.
void ConnectSimulator() {
  static constexpr SimulatorFunctions kLinked{TavinSim_Load, TavinSim_LoadFile,
                                              TavinSim_LoadDefault, TavinSim_Snapshot,
                                              TavinSim_LastError, TavinSim_RecordCalls,
                                              TavinSim_CallRecord};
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
  registered.load = reinterpret_cast<int (*)(const char*)>(find("TavinSim_Load"));
  registered.loadFile = reinterpret_cast<int (*)(const char*)>(find("TavinSim_LoadFile"));
  registered.loadDefault = reinterpret_cast<void (*)()>(find("TavinSim_LoadDefault"));
  registered.snapshot = reinterpret_cast<const char* (*)()>(find("TavinSim_Snapshot"));
  registered.lastError = reinterpret_cast<const char* (*)()>(find("TavinSim_LastError"));
  registered.recordCalls = reinterpret_cast<void (*)(int)>(find("TavinSim_RecordCalls"));
  registered.callRecord = reinterpret_cast<const char* (*)()>(find("TavinSim_CallRecord"));
  if (registered.load && registered.loadFile && registered.loadDefault && registered.snapshot &&
      registered.lastError) {
    connected = &registered;
  }
}

#endif

const SimulatorFunctions* Simulator() { return connected; }

bool SimulatorAvailable() { return connected != nullptr; }

void LoadReferenceCard() {
  if (connected != nullptr) connected->loadDefault();
}

std::optional<std::string> CardText() {
  if (connected == nullptr) return std::nullopt;
  auto card = nlohmann::ordered_json::parse(connected->snapshot(), nullptr, false);
  if (card.is_discarded() || !card.is_object()) return std::nullopt;
  card.erase("accounting");
  return card.dump(2) + "\n";
}

void RecordCalls(bool on) {
  if (connected != nullptr && connected->recordCalls != nullptr) connected->recordCalls(on);
}

std::optional<std::string> CallRecord() {
  if (connected == nullptr || connected->callRecord == nullptr) return std::nullopt;
  return std::string(connected->callRecord());
}

std::string AccountingSummary() {
  if (connected == nullptr) return "";
  const auto snapshot = nlohmann::json::parse(connected->snapshot(), nullptr, false);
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
