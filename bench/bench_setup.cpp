/*
 * Keeps the simulator's loaded card and the library's open devices in step across benchmarks, so
 * that a benchmark reloads or reopens only when it needs something other than what is already in
 * place. Two file-scope values record which card is loaded and which device set is open. Every
 * path that loads a card first closes everything and resets the device record, which forces the
 * next OpenFullCardDevices to reopen.
 */
#include "bench_setup.h"

#include <tavinsim.h>
#include <tavinsound.h>

#include <string>

#include "accounting.h"
#include "full_card_controls.h"
#include "slots.h"

namespace tavinbench {

extern const char* const kFullCard;  // tests/cards/api-full.json, built in

namespace {

// What is loaded and open now: "" before the first benchmark, "full" or a generated card's
// key; and which devices of the full card are open.
std::string g_loaded;
// -1 equals no Devices value cast to int, so after a reset the check before opening never skips
// the open.
int g_openDevices = -1;

void CloseAll() {
  CloseSoundCard(0);
  CloseVirtual_1();
}

}  // namespace

std::string OpenFullCardDevices(Devices devices) {
  if (g_loaded != "full") {
    CloseAll();
    g_openDevices = -1;
    if (TavinSim_Load(kFullCard) != 0) {
      g_loaded.clear();
      return std::string("the simulator refused the card with every control: ") +
             TavinSim_LastError();
    }
    g_loaded = "full";
  }
  if (g_openDevices == static_cast<int>(devices)) return {};

  CloseAll();
  const char* mic = devices == Devices::kUsbMicrophone ? tavinsupport::kFullUsbMicrophone
                                                       : tavinsupport::kFullMicrophone;
  const int opened =
      OpenSoundCard(tavinsupport::kFullSpeakers, mic, tavinsupport::kFullLineIn);
  const int virtualOpened = OpenVirtual_1(tavinsupport::kFullVirtualCable);
  // Each microphone fills a different boost slot, so this checks the one the chosen set should
  // have filled, e.g. micBoostLevel for the USB microphone.
  const bool boost = devices == Devices::kUsbMicrophone
                         ? tavinsupport::Filled(tavinsupport::SlotId::micBoostLevel)
                         : tavinsupport::Filled(tavinsupport::SlotId::micBoostSwitch);
  if (opened != 0 || virtualOpened != 0 || !boost ||
      tavinsupport::FilledSlots() != tavinsupport::kSlotCount - 1) {
    // Forgets a partial open so that the next call closes and reopens instead of reusing it.
    g_openDevices = -1;
    return "the open of the card with every control did not fill the slots the benchmark uses";
  }
  g_openDevices = static_cast<int>(devices);
  return {};
}

bool OpenFullCardDevices(Devices devices, benchmark::State& state) {
  const std::string error = OpenFullCardDevices(devices);
  if (error.empty()) return true;
  state.SkipWithError(error.c_str());
  return false;
}

bool LoadGeneratedCard(const std::string& key, const std::string& json, benchmark::State& state) {
  // A matching key skips the reload and leaves whatever is open as it is.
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
