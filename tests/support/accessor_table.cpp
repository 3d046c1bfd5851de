#include "accessor_table.h"

#include <tavinsound.h>

#include <iterator>

namespace tavinsupport {
namespace {

using A = const Arguments&;
using O = Outputs&;

constexpr Accessor kAccessors[] = {
    // Volumes: endpoint channel 0 and every channel (master, virtual), endpoint master level
    // (recording), part levels (monitors).
    {.name = "GetMasterVolume", .kind = Kind::kVolumeGet, .slot = SlotId::masterEndpointVolume,
     .call = [](A, int* s, O) { return GetMasterVolume(s); }},
    {.name = "SetMasterVolume", .kind = Kind::kVolumeSet, .slot = SlotId::masterEndpointVolume,
     .takes = Takes::kWhole, .usualArgument = 50, .failedReturnsArgument = true,
     .call = [](A a, int* s, O) { return SetMasterVolume(a.whole, s); }},
    {.name = "GetVirtualVolume", .kind = Kind::kVolumeGet, .slot = SlotId::virtualEndpointVolume,
     .virtualDevice = true, .call = [](A, int* s, O) { return GetVirtualVolume(s); }},
    {.name = "SetVirtualVolume", .kind = Kind::kVolumeSet, .slot = SlotId::virtualEndpointVolume,
     .takes = Takes::kWhole, .usualArgument = 50, .virtualDevice = true,
     .failedReturnsArgument = true,
     .call = [](A a, int* s, O) { return SetVirtualVolume(a.whole, s); }},
    {.name = "GetMicRecordVolume", .kind = Kind::kVolumeGet, .slot = SlotId::micEndpointVolume,
     .call = [](A, int* s, O) { return GetMicRecordVolume(s); }},
    {.name = "SetMicRecordVolume", .kind = Kind::kVolumeSet, .slot = SlotId::micEndpointVolume,
     .takes = Takes::kWhole, .usualArgument = 50, .failedReturnsArgument = true,
     .call = [](A a, int* s, O) { return SetMicRecordVolume(a.whole, s); }},
    {.name = "GetLineRecordVolume", .kind = Kind::kVolumeGet, .slot = SlotId::lineEndpointVolume,
     .call = [](A, int* s, O) { return GetLineRecordVolume(s); }},
    {.name = "SetLineRecordVolume", .kind = Kind::kVolumeSet, .slot = SlotId::lineEndpointVolume,
     .takes = Takes::kWhole, .usualArgument = 50, .failedReturnsArgument = true,
     .call = [](A a, int* s, O) { return SetLineRecordVolume(a.whole, s); }},
    {.name = "GetLinePlayBack", .kind = Kind::kVolumeGet, .slot = SlotId::lineMonitorLevel,
     .call = [](A, int* s, O) { return GetLinePlayBack(s); }},
    {.name = "SetLinePlayBack", .kind = Kind::kVolumeSet, .slot = SlotId::lineMonitorLevel,
     .takes = Takes::kWhole, .usualArgument = 50,
     .call = [](A a, int* s, O) { return SetLinePlayBack(a.whole, s); }},
    {.name = "GetMicPlayBack", .kind = Kind::kVolumeGet, .slot = SlotId::micMonitorLevel,
     .call = [](A, int* s, O) { return GetMicPlayBack(s); }},
    {.name = "SetMicPlayBack", .kind = Kind::kVolumeSet, .slot = SlotId::micMonitorLevel,
     .takes = Takes::kWhole, .usualArgument = 50, .invalidFunctionIsSuccess = true,
     .call = [](A a, int* s, O) { return SetMicPlayBack(a.whole, s); }},
    // Switches: endpoint mutes, part mutes, the boost switch and the line switch.
    {.name = "GetMasterMute", .kind = Kind::kSwitchGet, .slot = SlotId::masterEndpointVolume,
     .call = [](A, int* s, O) { return GetMasterMute(s); }},
    {.name = "SetMasterMute", .kind = Kind::kSwitchSet, .slot = SlotId::masterEndpointVolume,
     .takes = Takes::kWhole, .usualArgument = 1, .failedIsNoControl = true,
     .call = [](A a, int* s, O) { return SetMasterMute(a.whole, s); }},
    {.name = "GetVirtualMute", .kind = Kind::kSwitchGet, .slot = SlotId::virtualEndpointVolume,
     .virtualDevice = true, .call = [](A, int* s, O) { return GetVirtualMute(s); }},
    {.name = "SetVirtualMute", .kind = Kind::kSwitchSet, .slot = SlotId::virtualEndpointVolume,
     .takes = Takes::kWhole, .usualArgument = 1, .virtualDevice = true,
     .failedIsNoControl = true, .call = [](A a, int* s, O) { return SetVirtualMute(a.whole, s); }},
    {.name = "GetLinePlayBackMute", .kind = Kind::kSwitchGet, .slot = SlotId::lineMonitorMute,
     .call = [](A, int* s, O) { return GetLinePlayBackMute(s); }},
    {.name = "SetLinePlayBackMute", .kind = Kind::kSwitchSet, .slot = SlotId::lineMonitorMute,
     .takes = Takes::kWhole, .usualArgument = 1,
     .call = [](A a, int* s, O) { return SetLinePlayBackMute(a.whole, s); }},
    {.name = "GetMicPlayBackMute", .kind = Kind::kSwitchGet, .slot = SlotId::micMonitorMute,
     .call = [](A, int* s, O) { return GetMicPlayBackMute(s); }},
    {.name = "SetMicPlayBackMute", .kind = Kind::kSwitchSet, .slot = SlotId::micMonitorMute,
     .takes = Takes::kWhole, .usualArgument = 1, .invalidFunctionIsSuccess = true,
     .call = [](A a, int* s, O) { return SetMicPlayBackMute(a.whole, s); }},
    {.name = "GetMicBoost", .kind = Kind::kSwitchGet, .slot = SlotId::micBoostSwitch,
     .call = [](A, int* s, O) { return GetMicBoost(s); }},
    {.name = "SetMicBoost", .kind = Kind::kSwitchSet, .slot = SlotId::micBoostSwitch,
     .takes = Takes::kWhole, .usualArgument = 1,
     .call = [](A a, int* s, O) { return SetMicBoost(a.whole, s); }},
    {.name = "GetNoMonitor", .kind = Kind::kSwitchGet, .slot = SlotId::lineNoMonitorSwitch,
     .call = [](A, int* s, O) { return GetNoMonitor(s); }},
    {.name = "SetNoMonitor", .kind = Kind::kSwitchSet, .slot = SlotId::lineNoMonitorSwitch,
     .takes = Takes::kWhole, .usualArgument = 1,
     .call = [](A a, int* s, O) { return SetNoMonitor(a.whole, s); }},
    // Tone.
    {.name = "GetBass", .kind = Kind::kToneGet, .slot = SlotId::bassControl,
     .call = [](A, int* s, O o) { return GetBass(&o.level, s); }},
    {.name = "SetBass", .kind = Kind::kToneSet, .slot = SlotId::bassControl,
     .takes = Takes::kLevel, .usualArgument = 3,
     .call = [](A a, int* s, O) { return SetBass(a.level, s); }},
    {.name = "GetTreble", .kind = Kind::kToneGet, .slot = SlotId::trebleControl,
     .call = [](A, int* s, O o) { return GetTreble(&o.level, s); }},
    {.name = "SetTreble", .kind = Kind::kToneSet, .slot = SlotId::trebleControl,
     .takes = Takes::kLevel, .usualArgument = 3,
     .call = [](A a, int* s, O) { return SetTreble(a.level, s); }},
    {.name = "GetMidRange", .kind = Kind::kMidRangeGet, .slot = SlotId::midrangeControl,
     .call = [](A, int* s, O o) { return GetMidRange(&o.level, s); }},
    {.name = "SetMidRange", .kind = Kind::kMidRangeSet, .slot = SlotId::midrangeControl,
     .takes = Takes::kLevel, .usualArgument = 3,
     .call = [](A a, int* s, O) { return SetMidRange(a.level, s); }},
    {.name = "GetEQRange", .kind = Kind::kEqRange, .slot = SlotId::bassControl,
     .call = [](A, int* s, O o) {
       const int code = GetEQRange(&o.range[0], &o.range[1], &o.range[2]);
       *s = code;
       return code;
     }},
    // The boost level.
    {.name = "GetMicSliderBoost", .kind = Kind::kBoostGet, .slot = SlotId::micBoostLevel,
     .call = [](A, int* s, O) { return GetMicSliderBoost(s); }},
    {.name = "GetMicSliderDetails", .kind = Kind::kBoostDetails, .slot = SlotId::micBoostLevel,
     .call = [](A, int* s, O o) {
       return GetMicSliderDetails(s, &o.details[0], &o.details[1], &o.details[2]);
     }},
    {.name = "SetMicSliderBoost", .kind = Kind::kBoostSet, .slot = SlotId::micBoostLevel,
     .takes = Takes::kWhole, .usualArgument = 20,
     .call = [](A a, int* s, O) { return SetMicSliderBoost(a.whole, s); }},
};
static_assert(std::size(kAccessors) == 34, "the interface has 34 accessors");

// Appends `what` to `why` unless `holds`.
void Require(bool holds, const std::string& what, std::string& why) {
  if (holds) return;
  if (!why.empty()) why += "; ";
  why += what;
}

std::string Show(const CallResult& c) {
  return "result " + std::to_string(c.result) + " with status " + std::to_string(c.status);
}

// The statuses this accessor may write, given whether a device was open.
void CheckStatus(const Accessor& a, const CallResult& c, std::string& why) {
  const int s = c.status;
  if (a.kind == Kind::kEqRange) {
    Require(s == TAVIN_STATUS_OK || s == TAVIN_STATUS_NO_CONTROL || s == TAVIN_STATUS_NOT_OPEN,
            "a code GetEQRange never returns", why);
  } else {
    Require(s >= TAVIN_STATUS_OK && s <= TAVIN_STATUS_NOT_OPEN, "no status written", why);
    Require(!(s == TAVIN_STATUS_FAILED && a.failedIsNoControl),
            "a failure reported as 2 where hosts see 1", why);
  }
  if (a.virtualDevice) {
    Require(s != TAVIN_STATUS_NOT_OPEN, "not open from the virtual device", why);
  } else {
    Require((s == TAVIN_STATUS_NOT_OPEN) == !c.wasOpen,
            c.wasOpen ? "not open with a device open" : "no not-open with nothing open", why);
  }
}

// Whether the result and outputs go with the status.
void CheckResult(const Accessor& a, const Arguments& arguments, const CallResult& c,
                 std::string& why) {
  const int s = c.status;
  const int r = c.result;
  const bool ok = s == TAVIN_STATUS_OK;
  const bool failed = s == TAVIN_STATUS_FAILED;
  const Outputs& o = c.out;
  switch (a.kind) {
    case Kind::kVolumeGet:
      Require(ok ? r >= 0 : r == 0, "a volume not read as it is", why);
      break;
    case Kind::kVolumeSet: {
      const bool giveArgument = ok || (failed && a.failedReturnsArgument);
      Require(r == (giveArgument ? arguments.whole : 0), "a setter's result", why);
      break;
    }
    case Kind::kSwitchGet:
    case Kind::kBoostGet:
      Require(ok || r == 0, "a state without success", why);
      break;
    case Kind::kSwitchSet:
      Require(r == 0, "a switch setter returns 0", why);
      break;
    case Kind::kToneGet:
      Require(r == (ok ? 0 : 1), "a tone getter's result", why);
      Require(ok || o.level == 0.0, "the level left set", why);
      break;
    case Kind::kToneSet:
    case Kind::kBoostSet:
      Require(r == (ok ? 0 : 1), "a setter's result", why);
      break;
    case Kind::kMidRangeGet:
      Require(r == 1, "the mid-range accessors return 1", why);
      Require(ok || o.level == 0.0, "the level left set", why);
      break;
    case Kind::kMidRangeSet:
      Require(r == 1, "the mid-range accessors return 1", why);
      break;
    case Kind::kEqRange:
      Require(ok || (o.range[0] == 0.0 && o.range[1] == 0.0 && o.range[2] == 0.0),
              "the range left set", why);
      break;
    case Kind::kBoostDetails: {
      Require(r == (ok ? 0 : 1), "GetMicSliderDetails' result", why);
      const int expected = failed ? 0 : kUntouchedInt;
      if (!ok) {
        Require(o.details[0] == expected && o.details[1] == expected && o.details[2] == expected,
                failed ? "the range not cleared on failure" : "the range written without a call",
                why);
      }
      break;
    }
  }
}

}  // namespace

std::span<const Accessor> AllAccessors() { return kAccessors; }

const Accessor* FindAccessor(std::string_view name) {
  for (const Accessor& a : kAccessors) {
    if (name == a.name) return &a;
  }
  return nullptr;
}

CallResult Call(const Accessor& accessor, const Arguments& arguments) {
  CallResult c;
  c.wasOpen = tavin::card.deviceOpen;
  c.result = accessor.call(arguments, &c.status, c.out);
  return c;
}

std::string Disallowed(const Accessor& accessor, const Arguments& arguments,
                       const CallResult& call) {
  std::string why;
  CheckStatus(accessor, call, why);
  CheckResult(accessor, arguments, call, why);
  return why.empty() ? why : std::string(accessor.name) + ": " + Show(call) + ": " + why;
}

}  // namespace tavinsupport
