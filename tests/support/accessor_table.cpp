/*
 * Builds one constant table of accessors by expanding the exports' row macro, each row holding a
 * lambda that calls the export directly with the arguments its shape takes. Row works out each
 * accessor's flags and usual setter argument from its kind and slot. Call notes whether a device
 * was open, then runs the row's lambda into sentinel outputs. Disallowed then checks the status
 * and result against the rules of the accessor's family and gathers every broken rule into one
 * message.
 */
#include "accessor_table.h"

#include <tavinsound.h>
#include <tavinsound_tables.h>

#include <string_view>

#include "accessor_calls.h"

namespace tavinsupport {
namespace {

using A = const Arguments&;
using O = Outputs&;

// The family of each kind of the table of the exports, and what each shape of argument list
// gives a setter.
constexpr Kind kKind_VOLUME_GET = Kind::kVolumeGet;
// The row macro pastes the table's kind and shape tokens onto these prefixes, so every token the
// exports' table uses needs its constant here or the table does not compile.
constexpr Kind kKind_VOLUME_SET = Kind::kVolumeSet;
constexpr Kind kKind_SWITCH_GET = Kind::kSwitchGet;
constexpr Kind kKind_SWITCH_SET = Kind::kSwitchSet;
constexpr Kind kKind_TONE_GET = Kind::kToneGet;
constexpr Kind kKind_TONE_SET = Kind::kToneSet;
constexpr Kind kKind_MIDRANGE_GET = Kind::kMidRangeGet;
constexpr Kind kKind_MIDRANGE_SET = Kind::kMidRangeSet;
constexpr Kind kKind_EQ_RANGE = Kind::kEqRange;
constexpr Kind kKind_BOOST_GET = Kind::kBoostGet;
constexpr Kind kKind_BOOST_DETAILS = Kind::kBoostDetails;
constexpr Kind kKind_BOOST_SET = Kind::kBoostSet;
// The shapes that pass only the status or output pointers are getters, so they take nothing.
constexpr Takes kTakes_STATUS = Takes::kNothing;
constexpr Takes kTakes_VALUE_STATUS = Takes::kWhole;
constexpr Takes kTakes_LEVEL_STATUS = Takes::kLevel;
constexpr Takes kTakes_LEVEL_OUT_STATUS = Takes::kNothing;
constexpr Takes kTakes_LEVEL_RANGE_OUT = Takes::kNothing;
constexpr Takes kTakes_STATUS_RANGE_OUT = Takes::kNothing;

// A row of the table of the exports, with what follows from its family and slot: an endpoint
// volume's setters give the percentage back on failure too, and its mute setter reports a
// failure as a missing control; the microphone monitor's setters take 0x80070001 from the
// platform as success.
constexpr Accessor Row(const char* name, int ordinal, const char* control, Kind kind, SlotId slot,
                       Takes takes, int (*call)(A, int*, O)) {
  // The slot indexes kSlotInterfaces by its enum value; whether it names the endpoint volume
  // interface decides two of the flags below.
  const bool endpointVolume = kSlotInterfaces[static_cast<int>(slot)] == "IAudioEndpointVolume";
  Accessor a;
  a.name = name;
  a.ordinal = ordinal;
  a.control = control;
  a.kind = kind;
  a.slot = slot;
  a.takes = takes;
  a.virtualDevice = slot == SlotId::virtualEndpointVolume;
  // For example, SetMasterVolume (an endpoint volume) gets true, while SetLinePlayBack, a volume
  // setter on another interface, stays false, so a failed call to it must return 0.
  a.failedReturnsArgument = kind == Kind::kVolumeSet && endpointVolume;
  a.failedIsNoControl = kind == Kind::kSwitchSet && endpointVolume;
  // Only setters get this flag: GetMicPlayBack reads a microphone monitor slot too, but it takes
  // nothing, so the flag stays false.
  a.invalidFunctionIsSuccess = takes != Takes::kNothing && SetterTakesInvalidFunction(slot);
  // Getters and GetEQRange keep 0. UsualArguments hands the value out both as a whole number and
  // as a level, so SetBass is given 3 and 3.0.
  switch (kind) {
    case Kind::kVolumeSet: a.usualArgument = 50; break;
    case Kind::kSwitchSet: a.usualArgument = 1; break;
    case Kind::kToneSet:
    case Kind::kMidRangeSet: a.usualArgument = 3; break;
    case Kind::kBoostSet: a.usualArgument = 20; break;
    default: break;
  }
  a.call = call;
  return a;
}

#define TAVIN_DIRECT(name, ...) name(__VA_ARGS__)
// The lambda ignores the arguments its shape does not pass, and the trailing comma lets the
// expansions form the array's initialiser list.
#define TAVIN_ACCESSOR_ROW(name, ordinal, returns, shape, kind, slot, control)            \
  Row(#name, ordinal, control, kKind_##kind, SlotId::slot, kTakes_##shape,              \
      []([[maybe_unused]] A a, int* s, [[maybe_unused]] O o) -> int {                    \
        return TAVIN_CALL_ROW(TAVIN_DIRECT, name, shape, a.whole, a.level, s, o);         \
      }),

constexpr Accessor kAccessors[] = {TAVINSOUND_ACCESSORS(TAVIN_ACCESSOR_ROW)};

#undef TAVIN_ACCESSOR_ROW
#undef TAVIN_DIRECT

// Appends `what` to `why` unless `holds`.
void Require(bool holds, const std::string& what, std::string& why) {
  // Every rule that fails is collected, joined by "; ", so a single call can report several
  // faults.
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
  // GetEQRange's status is its own result copied through `status`, so it can only be 0, 1 or 3.
  // Any other accessor must write a status in the range from OK to NOT_OPEN, so the sentinel -555
  // left by an unwritten status fails here.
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
    // A real device reports NOT_OPEN exactly when no device was open before the call, and only
    // then.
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
      // If SetMasterVolume is given 50 and fails, the result must be 50. If SetLinePlayBack fails,
      // it must be 0.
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
      // On a failure the three details must be zeroed. With no control or no device they must
      // still hold the sentinel -777, which shows the export never wrote them.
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
    // This compares the string contents of the two names, not their pointers, and returns the
    // first matching row.
    if (name == a.name) return &a;
  }
  return nullptr;
}

CallResult Call(const Accessor& accessor, const Arguments& arguments) {
  CallResult c;
  // The open state is taken before the call, because that is the state CheckStatus compares the
  // status against.
  c.wasOpen = tavin::card.deviceOpen;
  c.result = accessor.call(arguments, &c.status, c.out);
  return c;
}

std::string Disallowed(const Accessor& accessor, const Arguments& arguments,
                       const CallResult& call) {
  std::string why;
  CheckStatus(accessor, call, why);
  CheckResult(accessor, arguments, call, why);
  // An empty string means the combination is allowed. Otherwise the accessor's name and what it
  // returned come first in the message.
  return why.empty() ? why : std::string(accessor.name) + ": " + Show(call) + ": " + why;
}

}  // namespace tavinsupport
