// The 34 accessors, each timed through its export against the bare platform work it has to do:
// the same interface calls with the same arguments, made directly on the interfaces the record
// holds after an open of the card with every control, with the same arithmetic (a local copy of the
// percent scale, not the library's) and the same result check. Both sides are out-of-line
// functions called from the same loop, so the figure is what the export adds (its state tests,
// its status write, its call into the percent code) over doing the platform work by hand.
// Before it is timed, each pair is checked against drift: the bare side must make as many
// platform calls as the export, and with each of them failing in turn give the same result,
// status and outputs. The accessors come from the shared table, so none goes unmeasured.
// A second set counts the heap allocations of each export call.
#include <benchmark/benchmark.h>
#include <tavinsim.h>
#include <tavinsound.h>
#include <tavinsound_tables.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "accessor_calls.h"
#include "accessor_table.h"
#include "alloc_counter.h"
#include "bench_setup.h"
#include "state/sound_card_state.h"

namespace tavinbench {
namespace {

using tavin::card;

constexpr int kFailed = TAVIN_STATUS_FAILED;
constexpr int kOk = TAVIN_STATUS_OK;
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80070001u);

// ---- The arithmetic, copied ------------------------------------------------------------------

int Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

int ToPercent(float level, float maximum) {
  const float quotient = (level - maximum) / 20.0f;
  return Truncate(std::pow(10.0, static_cast<double>(quotient)) * 100.0);
}

float ToLevel(int percentage, float minimum, float maximum) {
  if (percentage <= 0) return minimum;
  const float ratio = static_cast<float>(percentage) / 100.0f;
  const double decibels = std::log(static_cast<double>(ratio)) / std::log(10.0) * 20.0;
  return static_cast<float>(decibels) + maximum;
}

float ToFloat(double value) {
  constexpr double kRoundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
  if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// ---- The bare platform work of each accessor ------------------------------------------------

// Out of line and opaque to interprocedural constant propagation, as the exports are to the
// host (clang has no noipa; the values passed come from volatile reads there anyway).
#if defined(__clang__)
#define BARE [[gnu::noinline]]
#else
#define BARE [[gnu::noipa]]
#endif

BARE int EndpointChannelGet(IAudioEndpointVolume* v, int* status) {
  float minimum = 0, maximum = 0, increment = 0;
  (void)v->GetVolumeRange(&minimum, &maximum, &increment);
  float level = 0;
  if (v->GetChannelVolumeLevel(0, &level) != S_OK) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return ToPercent(level, maximum);
}

BARE int EndpointChannelsSet(IAudioEndpointVolume* v, int percent, int* status) {
  float minimum = 0, maximum = 0, increment = 0;
  (void)v->GetVolumeRange(&minimum, &maximum, &increment);
  UINT channels = 0;
  (void)v->GetChannelCount(&channels);
  const float level = ToLevel(percent, minimum, maximum);
  HRESULT last = E_FAIL;
  for (UINT c = 0; c < channels; ++c) last = v->SetChannelVolumeLevel(c, level, nullptr);
  *status = last == S_OK ? kOk : kFailed;
  return percent;
}

BARE int EndpointMasterGet(IAudioEndpointVolume* v, int* status) {
  float minimum = 0, maximum = 0, increment = 0;
  (void)v->GetVolumeRange(&minimum, &maximum, &increment);
  float level = 0;
  if (v->GetMasterVolumeLevel(&level) != S_OK) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return ToPercent(level, maximum);
}

BARE int EndpointMasterSet(IAudioEndpointVolume* v, int percent, int zeroAs, int* status) {
  float minimum = 0, maximum = 0, increment = 0;
  (void)v->GetVolumeRange(&minimum, &maximum, &increment);
  const float level = ToLevel(percent <= 0 ? zeroAs : percent, minimum, maximum);
  *status = v->SetMasterVolumeLevel(level, nullptr) == S_OK ? kOk : kFailed;
  return percent;
}

BARE int PartGet(IAudioVolumeLevel* c, int* status) {
  float minimum = 0, maximum = 0, step = 0;
  (void)c->GetLevelRange(0, &minimum, &maximum, &step);
  float level = 0;
  if (c->GetLevel(0, &level) != S_OK) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return ToPercent(level, maximum);
}

BARE int PartSet(IAudioVolumeLevel* c, int percent, HRESULT alsoOk, int* status) {
  float minimum = 0, maximum = 0, step = 0;
  (void)c->GetLevelRange(0, &minimum, &maximum, &step);
  UINT channels = 0;
  (void)c->GetChannelCount(&channels);
  const float level = ToLevel(percent, minimum, maximum);
  HRESULT last = E_FAIL;
  for (UINT ch = 0; ch < channels; ++ch) last = c->SetLevel(ch, level, nullptr);
  if (last != S_OK && last != alsoOk) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return percent;
}

template <class Control>
BARE int MuteGet(Control* c, int* status) {
  BOOL state = 0;
  if (c->GetMute(&state) != S_OK) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return state;
}

BARE int EndpointMuteSet(IAudioEndpointVolume* v, BOOL state, int* status) {
  *status = v->SetMute(state, nullptr) == S_OK ? kOk : TAVIN_STATUS_NO_CONTROL;
  return 0;
}

BARE int PartMuteSet(IAudioMute* c, BOOL state, HRESULT alsoOk, int* status) {
  const HRESULT hr = c->SetMute(state, nullptr);
  *status = hr == S_OK || hr == alsoOk ? kOk : kFailed;
  return 0;
}

// The boost switch is held behind the record's switch slot, which calls the one interface it
// holds; the slot's own test of which one that is counts as platform work here.
template <class Switch>
BARE int SwitchGet(Switch& s, int* status) {
  BOOL state = 0;
  if (s.GetEnabled(&state) != S_OK) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return state;
}

template <class Switch>
BARE int SwitchSet(Switch& s, BOOL state, int* status) {
  *status = s.SetEnabled(state, nullptr) == S_OK ? kOk : kFailed;
  return 0;
}

BARE int ToneGet(IPerChannelDbLevel* c, double* level, int* status) {
  *level = 0.0;
  float value = 0;
  if (c->GetLevel(0, &value) != S_OK) {
    *status = kFailed;
    return 1;
  }
  *level = value;
  *status = kOk;
  return 0;
}

BARE int ToneSet(IPerChannelDbLevel* c, double level, int* status) {
  UINT channels = 0;
  HRESULT last = c->GetChannelCount(&channels);
  const float rounded = ToFloat(level);
  for (UINT ch = 0; ch < channels; ++ch) last = c->SetLevel(ch, rounded, nullptr);
  *status = last == S_OK ? kOk : kFailed;
  return last == S_OK ? 0 : 1;
}

BARE int ToneRange(IPerChannelDbLevel* c, double* minimum, double* maximum, double* step) {
  float low = 0, high = 0, stepping = 0;
  (void)c->GetLevelRange(0, &low, &high, &stepping);
  *minimum = low;
  *maximum = high;
  *step = stepping;
  return kOk;
}

BARE int BoostLevelGet(IAudioVolumeLevel* c, int* status) {
  float level = 0;
  if (c->GetLevel(0, &level) != S_OK) {
    *status = kFailed;
    return 0;
  }
  *status = kOk;
  return Truncate(level);
}

BARE int BoostDetails(IAudioVolumeLevel* c, int* status, int* minimum, int* maximum,
                      int* step) {
  float low = 0, high = 0, stepping = 0;
  if (c->GetLevelRange(0, &low, &high, &stepping) != S_OK) {
    *status = kFailed;
    *minimum = *maximum = *step = 0;
    return 1;
  }
  *status = kOk;
  *minimum = Truncate(low);
  *maximum = Truncate(high);
  *step = Truncate(stepping);
  return 0;
}

BARE int BoostLevelSet(IAudioVolumeLevel* c, int level, int* status) {
  if (c->SetLevel(0, static_cast<float>(level), nullptr) != S_OK) {
    *status = kFailed;
    return 1;
  }
  *status = kOk;
  return 0;
}

#undef BARE

// ---- The check against drift ----------------------------------------------------------------

// The outputs an export or bare call may write besides its status, with the members the
// calls of tests/support/accessor_calls.h write.
struct Outputs {
  double level = 0;     // GetBass, ...
  double range[3] = {};  // GetEQRange
  int details[3] = {};   // GetMicSliderDetails
  bool operator==(const Outputs&) const = default;
};

// What one call of either side leaves: its result, status and outputs.
struct Outcome {
  int result = 0;
  int status = 0;
  Outputs out;
  bool operator==(const Outcome&) const = default;
};
using Side = Outcome (*)();

struct Pair {
  const tavinsupport::Accessor* accessor;
  Devices devices;
  Side exportSide;
  Side bareSide;
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

std::string Describe(const Outcome& o) {
  return "result " + std::to_string(o.result) + ", status " + std::to_string(o.status);
}

// One call of `side` with the platform's k-th call failing with `failure` (k = 0: none), and
// the platform calls it made.
Outcome RunSide(Side side, unsigned failing, HRESULT failure, long long* calls) {
  if (failing != 0) TavinSim_FailNthCall(failing, failure);
  const long long before = PlatformCalls();
  const Outcome outcome = side();
  *calls = PlatformCalls() - before;
  TavinSim_FailNthCall(0, 0);
  return outcome;
}

// "" when the bare side makes the same platform calls as the export: as many, and with each of
// them answering a failure in turn (E_FAIL, S_FALSE, and ERROR_INVALID_FUNCTION, which two
// setters take as success) the same result, status and outputs. The sides write the same
// values, so one unmeasured export call first puts the card where both then start.
std::string CompareWithExport(const Pair& pair) {
  const std::string opened = OpenFullCardDevices(pair.devices);
  if (!opened.empty()) return opened;
  long long exportCalls = 0;
  long long bareCalls = 0;
  (void)RunSide(pair.exportSide, 0, S_OK, &exportCalls);  // only puts the card in place
  const Outcome exported = RunSide(pair.exportSide, 0, S_OK, &exportCalls);
  const Outcome bare = RunSide(pair.bareSide, 0, S_OK, &bareCalls);
  if (exportCalls != bareCalls) {
    return "the export makes " + std::to_string(exportCalls) + " platform calls, the bare side " +
           std::to_string(bareCalls);
  }
  if (!(exported == bare)) {
    return "the export gives " + Describe(exported) + ", the bare side " + Describe(bare);
  }
  for (HRESULT failure : {E_FAIL, S_FALSE, kInvalidFunction}) {
    for (unsigned k = 1; k <= static_cast<unsigned>(exportCalls); ++k) {
      long long exportMade = 0;
      long long bareMade = 0;
      const Outcome e = RunSide(pair.exportSide, k, failure, &exportMade);
      const Outcome b = RunSide(pair.bareSide, k, failure, &bareMade);
      if (!(e == b) || exportMade != bareMade) {
        return "with platform call " + std::to_string(k) + " failing the export gives " +
               Describe(e) + " after " + std::to_string(exportMade) + " calls, the bare side " +
               Describe(b) + " after " + std::to_string(bareMade);
      }
    }
  }
  return {};
}

// ---- The registration -----------------------------------------------------------------------

// The values written by the setters, inside every range of the card; read through
// volatile so that neither side can fold them into its arithmetic at compile time.
volatile int g_percent = 50;
volatile double g_tone = 1.0;
volatile int g_boostLevel = 20;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both sides in alternating batches, so that whatever else runs on the machine meets both
// alike: a batch lasts about 50 microseconds, short next to a scheduling slice, so most batches
// run undisturbed and the median of each side is the undisturbed time. The order within each
// round alternates too. One iteration of the benchmark is the whole measurement.
template <class ExportCall, class BareCall>
void TimeInterleaved(benchmark::State& state, const Pair& pair, ExportCall exportCall,
                     BareCall bareCall) {
  const std::string drift = CompareWithExport(pair);
  if (!drift.empty()) {
    state.SkipWithError(("the bare side does not match the export: " + drift).c_str());
    return;
  }
  if (!OpenFullCardDevices(pair.devices, state)) return;
  constexpr int kRounds = 400;
  constexpr double kBatchNs = 50'000;
  int batch = 1000;
  auto timeBatch = [&batch](auto call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) call();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / batch;
  };
  const double estimate = std::min(timeBatch(exportCall), timeBatch(bareCall));
  batch = std::max(1000, static_cast<int>(kBatchNs / std::max(estimate, 0.1)));
  std::vector<double> exportTimes(kRounds);
  std::vector<double> bareTimes(kRounds);
  for (auto _ : state) {
    timeBatch(exportCall);  // warm both paths up
    timeBatch(bareCall);
    for (int r = 0; r < kRounds; ++r) {
      if (r % 2 == 0) {
        exportTimes[r] = timeBatch(exportCall);
        bareTimes[r] = timeBatch(bareCall);
      } else {
        bareTimes[r] = timeBatch(bareCall);
        exportTimes[r] = timeBatch(exportCall);
      }
    }
  }
  const double exportNs = Median(exportTimes);
  const double bareNs = Median(bareTimes);
  state.counters["export_ns"] = exportNs;
  state.counters["bare_ns"] = bareNs;
  state.counters["ratio"] = exportNs / bareNs;
}

template <class Call>
void CountAllocations(benchmark::State& state, Devices devices, Call call) {
  if (!OpenFullCardDevices(devices, state)) return;
  constexpr int kCalls = 1000;
  unsigned long long allocations = 0;
  for (auto _ : state) {
    TavinBench_StartCounting();
    for (int i = 0; i < kCalls; ++i) call();
    TavinBench_StopCounting();
    allocations += TavinBench_Allocations();
  }
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kCalls);
}

// The row of the accessor table, its place in it (the report's order), and the devices it
// needs: the USB microphone for the boost level, the default one otherwise.
const tavinsupport::Accessor* TableRow(const char* name) {
  return tavinsupport::FindAccessor(name);
}
double TableOrder(const tavinsupport::Accessor* accessor) {
  return static_cast<double>(accessor - tavinsupport::AllAccessors().data());
}
Devices DevicesFor(const tavinsupport::Accessor* accessor) {
  return accessor->slot == tavinsupport::SlotId::micBoostLevel ? Devices::kUsbMicrophone
                                                               : Devices::kDefaultMicrophone;
}

// A benchmark that only reports why it cannot run.
void RegisterError(const std::string& name, const std::string& why) {
  benchmark::RegisterBenchmark(name.c_str(), [why](benchmark::State& state) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
  })->Iterations(1);
}

// ---- Each row's two sides ---------------------------------------------------------------------

// The families of the table of the exports (its kind column) and the devices of the slot table.
enum class Family {
  kVOLUME_GET, kVOLUME_SET, kSWITCH_GET, kSWITCH_SET, kTONE_GET, kTONE_SET, kMIDRANGE_GET,
  kMIDRANGE_SET, kEQ_RANGE, kBOOST_GET, kBOOST_DETAILS, kBOOST_SET,
};
enum class Device { kPLAYBACK, kMICROPHONE, kLINE, kVIRTUAL };

// The device whose opening fills each slot, by SlotId.
constexpr Device kDeviceOf[] = {
#define TAVIN_SLOT_DEVICE(slot, Interface, control, device) Device::k##device,
    TAVINSOUND_SOUND_CARD_SLOTS_WITH_DEVICES(TAVIN_SLOT_DEVICE)
        TAVINSOUND_VIRTUAL_DEVICE_SLOTS_WITH_DEVICES(TAVIN_SLOT_DEVICE)
#undef TAVIN_SLOT_DEVICE
};

// What each kind of slot holds.
template <class Holder, class Interface>
constexpr bool kHolds = std::is_same_v<Holder, tavin::Slot<Interface>>;

// The value a setter of each family is given. A switch setter writes off: the unmeasured call
// before the timing turns the switch off, so every timed call finds it as it leaves it.
template <Family F>
[[gnu::always_inline]] inline int Whole() {
  if constexpr (F == Family::kVOLUME_SET) return g_percent;
  if constexpr (F == Family::kBOOST_SET) return g_boostLevel;
  return 0;
}

// The bare platform work of an accessor of family F on slot S, chosen by the family, the
// interface the slot holds, and for the endpoint volumes the device: a recording endpoint's
// volume is its master level (the line input's 0 % is computed as 1 %), a playback endpoint's
// every channel. The microphone monitor's setters take 0x80070001 as success, as the export.
template <Family F, tavinsupport::SlotId S, class Holder>
[[gnu::always_inline]] inline int Bare(Holder& slot, int* status, Outputs& out) {
  constexpr Device device = kDeviceOf[static_cast<int>(S)];
  constexpr bool recording = device == Device::kMICROPHONE || device == Device::kLINE;
  constexpr HRESULT alsoOk =
      tavinsupport::SetterTakesInvalidFunction(S) ? kInvalidFunction : S_OK;
  constexpr bool endpoint = kHolds<Holder, IAudioEndpointVolume>;
  constexpr bool part = kHolds<Holder, IAudioVolumeLevel>;
  constexpr bool partMute = kHolds<Holder, IAudioMute>;
  constexpr bool boostSwitch = std::is_same_v<Holder, tavin::BoostSwitch>;
  constexpr bool gainSwitch = kHolds<Holder, IAudioAutoGainControl>;
  if constexpr (F == Family::kVOLUME_GET && endpoint && recording) {
    return EndpointMasterGet(slot.Get(), status);
  } else if constexpr (F == Family::kVOLUME_GET && endpoint) {
    return EndpointChannelGet(slot.Get(), status);
  } else if constexpr (F == Family::kVOLUME_GET && part) {
    return PartGet(slot.Get(), status);
  } else if constexpr (F == Family::kVOLUME_SET && endpoint && recording) {
    return EndpointMasterSet(slot.Get(), Whole<F>(), device == Device::kLINE ? 1 : 0, status);
  } else if constexpr (F == Family::kVOLUME_SET && endpoint) {
    return EndpointChannelsSet(slot.Get(), Whole<F>(), status);
  } else if constexpr (F == Family::kVOLUME_SET && part) {
    return PartSet(slot.Get(), Whole<F>(), alsoOk, status);
  } else if constexpr (F == Family::kSWITCH_GET && (endpoint || partMute)) {
    return MuteGet(slot.Get(), status);
  } else if constexpr (F == Family::kSWITCH_GET && boostSwitch) {
    return SwitchGet(slot, status);
  } else if constexpr (F == Family::kSWITCH_GET && gainSwitch) {
    return SwitchGet(*slot.Get(), status);
  } else if constexpr (F == Family::kSWITCH_SET && endpoint) {
    return EndpointMuteSet(slot.Get(), Whole<F>(), status);
  } else if constexpr (F == Family::kSWITCH_SET && partMute) {
    return PartMuteSet(slot.Get(), Whole<F>(), alsoOk, status);
  } else if constexpr (F == Family::kSWITCH_SET && boostSwitch) {
    return SwitchSet(slot, Whole<F>(), status);
  } else if constexpr (F == Family::kSWITCH_SET && gainSwitch) {
    return SwitchSet(*slot.Get(), Whole<F>(), status);
  } else if constexpr (F == Family::kTONE_GET) {
    return ToneGet(slot.Get(), &out.level, status);
  } else if constexpr (F == Family::kTONE_SET) {
    return ToneSet(slot.Get(), g_tone, status);
  } else if constexpr (F == Family::kMIDRANGE_GET) {
    return (ToneGet(slot.Get(), &out.level, status), 1);
  } else if constexpr (F == Family::kMIDRANGE_SET) {
    return (ToneSet(slot.Get(), g_tone, status), 1);
  } else if constexpr (F == Family::kEQ_RANGE) {
    // The export's result is its status; the call of the row copies it there too.
    return *status = ToneRange(slot.Get(), &out.range[0], &out.range[1], &out.range[2]);
  } else if constexpr (F == Family::kBOOST_GET && part) {
    return BoostLevelGet(slot.Get(), status);
  } else if constexpr (F == Family::kBOOST_DETAILS && part) {
    return BoostDetails(slot.Get(), status, &out.details[0], &out.details[1], &out.details[2]);
  } else if constexpr (F == Family::kBOOST_SET && part) {
    return BoostLevelSet(slot.Get(), Whole<F>(), status);
  } else {
    static_assert(F != F, "no bare side for this family on this slot's interface");
  }
}

// The report's label of a row: its family, and for volumes and switches what does the work.
template <Family F, tavinsupport::SlotId S, class Holder>
constexpr const char* Label(const Holder&) {
  constexpr Device device = kDeviceOf[static_cast<int>(S)];
  if constexpr (F == Family::kVOLUME_GET || F == Family::kVOLUME_SET) {
    if constexpr (!kHolds<Holder, IAudioEndpointVolume>) return "volume: part level (monitor)";
    if constexpr (device == Device::kPLAYBACK) return "volume: endpoint (master)";
    if constexpr (device == Device::kVIRTUAL) return "volume: endpoint (virtual)";
    return "volume: endpoint (recording)";
  } else if constexpr (F == Family::kSWITCH_GET || F == Family::kSWITCH_SET) {
    if constexpr (kHolds<Holder, IAudioEndpointVolume>) return "switch: endpoint mute";
    if constexpr (kHolds<Holder, IAudioMute>) return "switch: part mute";
    if constexpr (std::is_same_v<Holder, tavin::BoostSwitch>) return "switch: boost switch";
    return "switch: line switch";
  } else if constexpr (F == Family::kBOOST_GET || F == Family::kBOOST_DETAILS ||
                       F == Family::kBOOST_SET) {
    return "boost level";
  }
  return "tone";
}

// The locals an export or bare call may write: the status and the outputs.
#define TAVIN_CALL_LOCALS \
  int status = 0;         \
  Outputs out;            \
  (void)out

// The same call as an Outcome, for the check against drift.
#define TAVIN_OUTCOME(Call)   \
  []() -> Outcome {           \
    TAVIN_CALL_LOCALS;        \
    Outcome o;                \
    o.result = (Call);        \
    o.status = status;        \
    o.out = out;              \
    return o;                 \
  }

// The benchmarks are Accessor/<export> (both sides, timed together) and Alloc/<export>; the
// family goes in the label for the report.
#define TAVIN_PAIR(Name, LabelText, ExportCall, BareCall)                                      \
  do {                                                                                        \
    const tavinsupport::Accessor* row = TableRow(Name);                                       \
    if (row == nullptr) {                                                                     \
      RegisterError("Accessor/" Name, "not an accessor of the table");                        \
      break;                                                                                  \
    }                                                                                         \
    const Pair pair{row, DevicesFor(row), TAVIN_OUTCOME(ExportCall), TAVIN_OUTCOME(BareCall)}; \
    Pairs().push_back(pair);                                                                  \
    auto exportCall = [] {                                                                    \
      TAVIN_CALL_LOCALS;                                                                      \
      benchmark::DoNotOptimize(ExportCall);                                                   \
      benchmark::DoNotOptimize(status);                                                       \
    };                                                                                        \
    auto bareCall = [] {                                                                      \
      TAVIN_CALL_LOCALS;                                                                      \
      benchmark::DoNotOptimize(BareCall);                                                     \
      benchmark::DoNotOptimize(status);                                                       \
    };                                                                                        \
    const char* label = LabelText;                                                            \
    benchmark::RegisterBenchmark("Accessor/" Name, [=](benchmark::State& s) {                 \
      s.SetLabel(label);                                                                      \
      TimeInterleaved(s, pair, exportCall, bareCall);                                         \
      s.counters["order"] = TableOrder(row);                                                  \
    })                                                                                        \
        ->Iterations(1)                                                                       \
        ->Repetitions(kAccessorRepetitions)                                                   \
        ->ReportAggregatesOnly(true);                                                         \
    benchmark::RegisterBenchmark("Alloc/" Name, [=](benchmark::State& s) {                    \
      CountAllocations(s, pair.devices, exportCall);                                          \
    })->Iterations(1);                                                                        \
  } while (0);

// One pair per row of the table: the export called as its argument list says, the bare side
// chosen by the row's family and slot.
#define TAVIN_DIRECT(name, ...) name(__VA_ARGS__)
#define TAVIN_BENCH_ROW(name, ordinal, returns, shape, kind, slot, control)                 \
  TAVIN_PAIR(#name, (Label<Family::k##kind, tavinsupport::SlotId::slot>(card.slot)),        \
             TAVIN_CALL_ROW(TAVIN_DIRECT, name, shape, Whole<Family::k##kind>(), g_tone,    \
                            &status, out),                                                  \
             (Bare<Family::k##kind, tavinsupport::SlotId::slot>(card.slot, &status, out)))

}  // namespace

void RegisterAccessorBenchmarks() {
  TAVINSOUND_ACCESSORS(TAVIN_BENCH_ROW)

  // Every accessor of the table has its pair; one without would go unmeasured.
  for (const tavinsupport::Accessor& accessor : tavinsupport::AllAccessors()) {
    bool paired = false;
    for (const Pair& pair : Pairs()) paired = paired || pair.accessor == &accessor;
    if (!paired) {
      RegisterError(std::string("Accessor/") + accessor.name, "no bare side for this accessor");
    }
  }

  // The counter must see what it is meant to count.
  benchmark::RegisterBenchmark("Alloc/counter-self-check", [](benchmark::State& state) {
    unsigned long long allocations = 0;
    for (auto _ : state) {
      TavinBench_StartCounting();
      void* block = std::malloc(16);
      benchmark::DoNotOptimize(block);
      std::free(block);
      int* object = new int(5);
      benchmark::DoNotOptimize(object);
      delete object;
      TavinBench_StopCounting();
      allocations += TavinBench_Allocations();
    }
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / 2.0;
  })->Iterations(1);
}

int CheckBareSides() {
  int failed = 0;
  for (const tavinsupport::Accessor& accessor : tavinsupport::AllAccessors()) {
    const Pair* found = nullptr;
    for (const Pair& pair : Pairs()) {
      if (pair.accessor == &accessor) found = &pair;
    }
    const std::string why = found == nullptr ? "no bare side" : CompareWithExport(*found);
    std::printf("%-20s %s\n", accessor.name, why.empty() ? "same platform calls" : why.c_str());
    if (!why.empty()) ++failed;
  }
  return failed;
}

#undef TAVIN_BENCH_ROW
#undef TAVIN_DIRECT
#undef TAVIN_PAIR
#undef TAVIN_OUTCOME
#undef TAVIN_CALL_LOCALS

}  // namespace tavinbench
