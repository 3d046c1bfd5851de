#include "bench_setup.h"

#include <tavinsim.h>
#include <tavinsound.h>

#include <cstring>

#include "accounting.h"
#include "slots.h"

namespace tavinbench {
namespace {

// What is loaded and open now: "" before the first benchmark, "reference" or a generated
// card's key; and which devices of the reference card are open.
std::string g_loaded;
int g_openDevices = -1;

void CloseAll() {
  CloseSoundCard(0);
  CloseVirtual_1();
}

// The identifier of the first active endpoint of a direction whose friendly name holds `text`.
std::string IdentifierByName(bool render, const char* text) {
  for (unsigned i = 0; i < 64; ++i) {
    char name[1024] = {};
    char id[TAVIN_NAME_BUFFER_SIZE] = {};
    const int got = render ? GetPlayBackDevice(i, name, id) : GetRecordDevice(i, name, id);
    if (got != 0) break;
    if (std::strstr(name, text) != nullptr) return id;
  }
  return {};
}

}  // namespace

std::string OpenReferenceDevices(Devices devices) {
  if (g_loaded != "reference") {
    CloseAll();
    TavinSim_LoadDefault();
    g_loaded = "reference";
    g_openDevices = -1;
  }
  if (g_openDevices == static_cast<int>(devices)) return {};

  const std::string speakers = IdentifierByName(true, "Speakers");
  const std::string headphones = IdentifierByName(true, "Headphones");
  const std::string line = IdentifierByName(false, "Line");
  const std::string mic = IdentifierByName(
      false, devices == Devices::kUsbMicrophone ? "USB" : "Microphone (Reference");
  if (speakers.empty() || headphones.empty() || line.empty() || mic.empty()) {
    return "the reference card lacks an endpoint the benchmarks open";
  }
  CloseAll();
  const int opened = OpenSoundCard(speakers.c_str(), mic.c_str(), line.c_str());
  const int virtualOpened = OpenVirtual_1(headphones.c_str());
  const bool boost = devices == Devices::kUsbMicrophone
                         ? tavinsupport::Filled(tavinsupport::SlotId::micBoostLevel)
                         : tavinsupport::Filled(tavinsupport::SlotId::micBoostSwitch);
  if (opened != 0 || virtualOpened != 0 || !boost ||
      tavinsupport::FilledSlots() != tavinsupport::kSlotCount - 1) {
    g_openDevices = -1;
    return "the reference card's open did not fill the slots the benchmark uses";
  }
  g_openDevices = static_cast<int>(devices);
  return {};
}

bool OpenReferenceDevices(Devices devices, benchmark::State& state) {
  const std::string error = OpenReferenceDevices(devices);
  if (error.empty()) return true;
  state.SkipWithError(error.c_str());
  return false;
}

bool LoadGeneratedCard(const std::string& key, const std::string& json, benchmark::State& state) {
  if (g_loaded == key) return true;
  CloseAll();
  g_openDevices = -1;
  if (TavinSim_Load(json.c_str()) != 0) {
    g_loaded.clear();
    state.SkipWithError(TavinSim_LastError());
    return false;
  }
  g_loaded = key;
  return true;
}

long long PlatformCalls() { return tavinsupport::ReadAccounting().calls; }

}  // namespace tavinbench
