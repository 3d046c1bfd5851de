// The accessors of the interface as one table, made from the table of the exports
// (tavinsound_tables.h): how to call each one, the slot it reads, and the results, statuses and
// outputs it may give. The tests, the fuzz target and the benchmarks all take the accessors
// from here. No test framework: a call that breaks the interface is
// described in words, and each user reports that its own way.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "slots.h"

namespace tavinsupport {

// What the outputs hold before a call, so that a test can see which ones it wrote.
inline constexpr double kUntouchedLevel = -12345.0;
inline constexpr int kUntouchedInt = -777;
inline constexpr int kUntouchedStatus = -555;

// The outputs besides the status.
struct Outputs {
  double level = kUntouchedLevel;                                         // GetBass, ...
  double range[3] = {kUntouchedLevel, kUntouchedLevel, kUntouchedLevel};  // GetEQRange
  int details[3] = {kUntouchedInt, kUntouchedInt, kUntouchedInt};        // GetMicSliderDetails
};

// The families of accessors, each with its own rule for results and outputs.
enum class Kind {
  kVolumeGet,     // the percentage with StatusOk, else 0
  kVolumeSet,     // the percentage with StatusOk, 0 with no control or no device; on
                  // StatusFailed the percentage or 0 (failedReturnsArgument)
  kSwitchGet,     // the platform's state with StatusOk, else 0
  kSwitchSet,     // 0 on every path
  kToneGet,       // GetBass, GetTreble: 0 with StatusOk, else 1 and the level 0.0
  kToneSet,       // SetBass, SetTreble: 0 with StatusOk, else 1
  kMidRangeGet,   // 1 on every path; the level 0.0 unless StatusOk
  kMidRangeSet,   // 1 on every path
  kEqRange,       // the result is the status (0, 1 or 3); the range 0.0 unless 0
  kBoostGet,      // GetMicSliderBoost: the whole dB with StatusOk, else 0
  kBoostDetails,  // GetMicSliderDetails: 0 with StatusOk, else 1; the range untouched with no
                  // control or no device, 0 on StatusFailed
  kBoostSet,      // SetMicSliderBoost: 0 with StatusOk, else 1
};

// What a setter is given: a whole number (percent, state, whole dB) or a level in dB.
enum class Takes { kNothing, kWhole, kLevel };
struct Arguments {
  int whole = 0;
  double level = 0;
};

struct Accessor {
  const char* name = "";
  int ordinal = 0;
  const char* control = "";  // the name a user sees ("master-mute")
  Kind kind = Kind::kVolumeGet;
  SlotId slot = SlotId::masterEndpointVolume;  // the slot it reads (GetEQRange: the first of
                                               // the three tone slots)
  Takes takes = Takes::kNothing;
  int usualArgument = 0;                  // what tests give a setter: 50 %, on, 3 dB, 20 dB
  bool virtualDevice = false;             // never reports StatusNotOpen
  bool failedReturnsArgument = false;     // volume setters: the percentage on StatusFailed too
  bool failedIsNoControl = false;         // SetMasterMute, SetVirtualMute: a failure gives 1
  bool invalidFunctionIsSuccess = false;  // 0x80070001 from the platform counts as success
  // The export's result; its status goes through `status` (GetEQRange's result is copied there
  // too, so that every row reads alike).
  int (*call)(const Arguments& arguments, int* status, Outputs& out) = nullptr;
};

// The microphone monitor's setters take 0x80070001 from the platform as success.
constexpr bool SetterTakesInvalidFunction(SlotId slot) {
  return slot == SlotId::micMonitorLevel || slot == SlotId::micMonitorMute;
}

// Every accessor, in the order of the table: volumes, switches, tone, boost level.
std::span<const Accessor> AllAccessors();
// The accessor with this export name, or null.
const Accessor* FindAccessor(std::string_view name);

// One call as a host makes it, with sentinel outputs, and whether a device was open before it.
struct CallResult {
  int result = 0;
  int status = kUntouchedStatus;
  Outputs out;
  bool wasOpen = false;
};
CallResult Call(const Accessor& accessor, const Arguments& arguments);

// The arguments a test gives: the usual argument as whole number and as level.
inline Arguments UsualArguments(const Accessor& accessor) {
  return {accessor.usualArgument, static_cast<double>(accessor.usualArgument)};
}

// "" when the result, status and outputs are a combination the interface allows for this
// accessor, given its arguments and whether a device was open; otherwise what is wrong.
std::string Disallowed(const Accessor& accessor, const Arguments& arguments,
                       const CallResult& call);

}  // namespace tavinsupport
