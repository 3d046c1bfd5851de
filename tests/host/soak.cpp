// A soak of the library on the simulated sound system: a seeded, reproducible random mix of
// every export, card loads, injected failures, endpoints unplugged and plugged back and
// adapters removed.
//
//   tavin_soak [SEED [CALLS [CARD...]]]        (defaults: 1, 20000, the reference card)
//
// CALLS counts the calls of the exports; loads, events and injected failures come between.
//
// After every call the accounting must balance: every outstanding reference is one the
// library holds in a slot, COM is not left initialised, nothing was released twice or used
// after release; every accessor's result, status and outputs must be ones the interface
// allows. The process's resident memory is taken after the first tenth of the calls (the
// warm-up) and at the end: it may grow by at most 512 KB. Output: the seed, the first failures,
// the figures (calls, events, loads, failures injected, memory) and "passed" or "failed"; the
// exit code is 1 on any failure.
#include <tavinsim.h>
#include <tavinsound.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "accessor_table.h"
#include "accounting.h"
#include "slots.h"

// AddressSanitizer keeps freed memory in quarantine (up to 256 MB), so under it resident memory
// says nothing about leaks: the figures are printed, the bound is not applied.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryIsMeasured = false;
#else
constexpr bool kMemoryIsMeasured = true;
#endif
#else
constexpr bool kMemoryIsMeasured = true;
#endif

namespace {

constexpr long kMemoryBoundKb = 512;
constexpr int kFailuresShown = 20;

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * 4;  // 4 KB pages
}

struct Endpoint {
  std::string id;
  std::string name;
};

// What the loaded card offers to pick from: endpoints of every state and adapter names.
struct CardView {
  std::vector<Endpoint> endpoints;
  std::vector<std::string> adapters;
};

CardView ReadCardView(const char* cardJson) {
  CardView view;
  const nlohmann::json card = nlohmann::json::parse(cardJson, nullptr, false);
  if (card.is_discarded()) return view;
  for (const auto& e : card["endpoints"]) {
    view.endpoints.push_back({e["id"].get<std::string>(),
                              e["name"].is_string() ? e["name"].get<std::string>() : ""});
  }
  for (const auto& a : card["adapters"]) view.adapters.push_back(a["name"].get<std::string>());
  return view;
}

class Soak {
 public:
  Soak(unsigned seed, std::vector<std::string> cards) : random_(seed), cards_(std::move(cards)) {}

  int Run(long calls) {
    Load();
    long warmedKb = 0;
    while (exports_ < calls) {
      Step();
      Check();
      if (warmedKb == 0 && exports_ >= calls / 10) warmedKb = ResidentKb();
    }
    CloseSoundCard(static_cast<int>(Pick(2)));
    CloseVirtual_1();
    ++exports_;
    const tavinsupport::Accounting end = tavinsupport::ReadAccounting();
    if (end.outstandingRefs != 0 || end.outstandingStrings != 0 || end.comInitDepth != 0 ||
        end.overReleases != 0 || end.callsOnReleased != 0) {
      Fail("after the final closes: " + tavinsupport::Describe(end));
    }
    const long endKb = ResidentKb();
    std::printf("%ld calls of the exports, %ld events, %ld loads, %ld failures injected\n",
                exports_, events_, loads_, injected_);
    std::printf("resident memory: %ld KB after warm-up, %ld KB at the end (%+ld KB)\n", warmedKb,
                endKb, endKb - warmedKb);
    if (!kMemoryIsMeasured) {
      std::printf("(built with AddressSanitizer: its quarantine keeps freed memory, so the bound is not applied)\n");
    } else if (warmedKb != 0 && endKb - warmedKb > kMemoryBoundKb) {
      Fail("memory grew by " + std::to_string(endKb - warmedKb) + " KB after warm-up");
    }
    std::printf("%s (%ld failures)\n", failures_ == 0 ? "passed" : "failed", failures_);
    return failures_ == 0 ? 0 : 1;
  }

 private:
  unsigned Pick(unsigned n) { return static_cast<unsigned>(random_() % n); }

  void Fail(const std::string& what) {
    if (failures_++ < kFailuresShown) std::printf("FAIL after call %ld: %s\n", exports_, what.c_str());
  }

  void Load() {
    const std::string& card = cards_[Pick(static_cast<unsigned>(cards_.size()))];
    if (card.empty()) {
      TavinSim_LoadDefault();
    } else if (TavinSim_LoadFile(card.c_str()) != 0) {
      Fail("the card " + card + " was refused: " + TavinSim_LastError());
    }
    view_ = ReadCardView(TavinSim_Snapshot());
    ++loads_;
  }

  // A text that may pick an endpoint: an identifier whole or in part, a name, or nothing.
  std::string DeviceText() {
    if (view_.endpoints.empty() || Pick(8) == 0) return Pick(2) == 0 ? "" : "no such device";
    const Endpoint& e = view_.endpoints[Pick(static_cast<unsigned>(view_.endpoints.size()))];
    switch (Pick(3)) {
      case 0:
        return e.id;
      case 1:
        return e.id.substr(e.id.size() / 2);
      default:
        return e.name;
    }
  }

  int Whole() {
    static constexpr int kWholes[] = {0, 1, 50, 100, 101, -1, 2, 20, -12,
                                      std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()};
    return kWholes[Pick(std::size(kWholes))];
  }
  double Level() {
    static constexpr double kLevels[] = {0, 3, -6, 12, -12.5, 40, -1e9,
                                         std::numeric_limits<double>::quiet_NaN()};
    return kLevels[Pick(std::size(kLevels))];
  }

  void Event() {
    ++events_;
    if (Pick(4) == 0 && !view_.adapters.empty()) {
      (void)TavinSim_RemoveAdapter(view_.adapters[Pick(static_cast<unsigned>(view_.adapters.size()))].c_str());
      return;
    }
    if (view_.endpoints.empty()) return;
    static constexpr const char* kStates[] = {"active", "active", "disabled", "notpresent",
                                              "unplugged"};
    const Endpoint& e = view_.endpoints[Pick(static_cast<unsigned>(view_.endpoints.size()))];
    if (TavinSim_SetEndpointState(e.id.c_str(), kStates[Pick(std::size(kStates))]) != 0) {
      Fail(std::string("an event was refused: ") + TavinSim_LastError());
    }
  }

  void Step() {
    const unsigned what = Pick(100);
    if (what < 2) {
      Load();
      return;
    }
    if (what < 8) {
      Event();
      return;
    }
    if (what < 11) {
      static constexpr HRESULT kResults[] = {static_cast<HRESULT>(0x80004005u),
                                             static_cast<HRESULT>(0x80070001u), 1,
                                             static_cast<HRESULT>(0x88890004u)};
      TavinSim_FailNthCall(1 + Pick(40), kResults[Pick(std::size(kResults))]);
      ++injected_;
      return;
    }
    ++exports_;
    char name[TAVIN_NAME_BUFFER_SIZE * 4];
    char id[TAVIN_NAME_BUFFER_SIZE];
    char names[3][TAVIN_NAME_BUFFER_SIZE * 4];
    int count = 0;
    switch (what) {
      case 11:
      case 12:
      case 13: {
        const int opened = OpenSoundCard(DeviceText().c_str(), DeviceText().c_str(),
                                         DeviceText().c_str());
        if (opened < 0 || opened > 7) Fail("OpenSoundCard gave " + std::to_string(opened));
        return;
      }
      case 14: {
        const int opened = OpenDefaultDevices();
        if (opened != 0 && opened != 1) Fail("OpenDefaultDevices gave " + std::to_string(opened));
        return;
      }
      case 15:
      case 16:
        if (CloseSoundCard(static_cast<int>(Pick(2))) != 0) Fail("CloseSoundCard gave non-zero");
        return;
      case 17: {
        const int opened = OpenVirtual_1(DeviceText().c_str());
        if (opened != 0 && opened != 1) Fail("OpenVirtual_1 gave " + std::to_string(opened));
        return;
      }
      case 18:
        if (CloseVirtual_1() != 0) Fail("CloseVirtual_1 gave non-zero");
        return;
      case 19:
      case 20: {
        // 0 and the count, or 1 (no count) where the platform fails.
        const int r = what == 19 ? GetNumberPlayDevices(&count) : GetNumberRecordDevices(&count);
        if (r != 0 && r != 1) Fail("a device count gave " + std::to_string(r));
        if (r == 0 && count < 0) Fail("a device count of " + std::to_string(count));
        return;
      }
      case 21: {
        const int r = GetPlayBackDevice(Pick(8), name, id);
        if (r != 0 && r != -1) Fail("GetPlayBackDevice gave " + std::to_string(r));
        return;
      }
      case 22: {
        const int r = GetRecordDevice(Pick(8), name, id);
        if (r < -1 || r > 64) Fail("GetRecordDevice gave " + std::to_string(r));
        return;
      }
      case 23:
        GetDeviceNames(names[0], names[1], names[2]);
        return;
      default:
        break;
    }
    const auto accessors = tavinsupport::AllAccessors();
    const tavinsupport::Accessor& a = accessors[Pick(static_cast<unsigned>(accessors.size()))];
    const tavinsupport::Arguments arguments{Whole(), Level()};
    const tavinsupport::CallResult r = tavinsupport::Call(a, arguments);
    const std::string wrong = tavinsupport::Disallowed(a, arguments, r);
    if (!wrong.empty()) Fail(std::string(a.name) + ": " + wrong);
  }

  // Balanced throughout: the references outstanding are those in the slots.
  void Check() {
    const tavinsupport::Accounting a = tavinsupport::ReadAccounting();
    if (!a.ok || a.outstandingRefs != tavinsupport::FilledSlots() || a.comInitDepth != 0 ||
        a.overReleases != 0 || a.callsOnReleased != 0 || a.outstandingStrings > 1) {
      Fail("the accounting does not balance: " + tavinsupport::Describe(a) + ", slots filled " +
           std::to_string(tavinsupport::FilledSlots()));
    }
  }

  std::mt19937 random_;
  std::vector<std::string> cards_;
  CardView view_;
  long exports_ = 0;
  long events_ = 0;
  long loads_ = 0;
  long injected_ = 0;
  long failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const unsigned seed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
  const long calls = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
  std::vector<std::string> cards = {""};  // "" stands for the built-in reference card
  for (int i = 3; i < argc; ++i) cards.emplace_back(argv[i]);
  std::printf("seed %u, %ld calls\n", seed, calls);
  return Soak(seed, std::move(cards)).Run(calls);
}
