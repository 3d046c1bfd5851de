#include "mixer/controls.h"

#include <tavinsound.h>
#include <tavinsound_slots.h>

#include <array>
#include <cmath>

#include "text/text.h"

namespace tavinmix {
namespace {

// The library's accessor shapes (stdcall on 32-bit Windows), and one adapter per shape that
// makes every control read and write alike.
using IntGetter = int(TAVINSOUND_CALL*)(int* status);
using IntSetter = int(TAVINSOUND_CALL*)(int value, int* status);
using LevelGetter = int(TAVINSOUND_CALL*)(double* level, int* status);
using LevelSetter = int(TAVINSOUND_CALL*)(double level, int* status);

template <IntGetter Get>
Reading ReadInt() {
  Reading r;
  r.value = Get(&r.status);
  return r;
}

// The tone getters' results differ (GetMidRange answers 1 on success too): only the status
// tells whether the level is real.
template <LevelGetter Get>
Reading ReadLevel() {
  Reading r;
  (void)Get(&r.value, &r.status);
  return r;
}

// Setter results are not read: several answer 0 or 1 on every path; the status decides.
template <IntSetter Set>
int WriteInt(double value) {
  int status = TAVIN_STATUS_FAILED;
  (void)Set(static_cast<int>(std::lround(value)), &status);
  return status;
}

template <LevelSetter Set>
int WriteLevel(double value) {
  int status = TAVIN_STATUS_FAILED;
  (void)Set(value, &status);
  return status;
}

// The names a user sees, from the library's slot table: for each slot the name of its control
// (kName_bassControl is "bass") and, for an endpoint volume that has a mute, the mute's name
// (kMuteName_masterEndpointVolume is "master-mute").
#define TAVINMIX_SLOT_NAMES(slot, Interface, control)                      \
  [[maybe_unused]] constexpr std::string_view kName_##slot = control;      \
  [[maybe_unused]] constexpr std::string_view kMuteName_##slot = control "-mute";
TAVINSOUND_SOUND_CARD_SLOTS(TAVINMIX_SLOT_NAMES)
TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVINMIX_SLOT_NAMES)
#undef TAVINMIX_SLOT_NAMES

// A control's name and the slot behind it; a slot that is not in the table does not compile.
#define TAVINMIX_CONTROL(slot) kName_##slot, #slot
#define TAVINMIX_MUTE(slot) kMuteName_##slot, #slot
#define TAVINMIX_INT(get, set) #get, #set, ReadInt<get>, WriteInt<set>
#define TAVINMIX_LEVEL(get, set) #get, #set, ReadLevel<get>, WriteLevel<set>

constexpr std::array<ControlInfo, 16> kControls{{
    {Control::Master, TAVINMIX_CONTROL(masterEndpointVolume), Kind::Volume, Role::Playback,
     TAVINMIX_INT(GetMasterVolume, SetMasterVolume)},
    {Control::MasterMute, TAVINMIX_MUTE(masterEndpointVolume), Kind::Switch, Role::Playback,
     TAVINMIX_INT(GetMasterMute, SetMasterMute)},
    {Control::LineMonitor, TAVINMIX_CONTROL(lineMonitorLevel), Kind::Volume, Role::Playback,
     TAVINMIX_INT(GetLinePlayBack, SetLinePlayBack)},
    {Control::LineMonitorMute, TAVINMIX_CONTROL(lineMonitorMute), Kind::Switch, Role::Playback,
     TAVINMIX_INT(GetLinePlayBackMute, SetLinePlayBackMute)},
    {Control::MicMonitor, TAVINMIX_CONTROL(micMonitorLevel), Kind::Volume, Role::Playback,
     TAVINMIX_INT(GetMicPlayBack, SetMicPlayBack)},
    {Control::MicMonitorMute, TAVINMIX_CONTROL(micMonitorMute), Kind::Switch, Role::Playback,
     TAVINMIX_INT(GetMicPlayBackMute, SetMicPlayBackMute)},
    {Control::MicRecord, TAVINMIX_CONTROL(micEndpointVolume), Kind::Volume, Role::Microphone,
     TAVINMIX_INT(GetMicRecordVolume, SetMicRecordVolume)},
    {Control::LineRecord, TAVINMIX_CONTROL(lineEndpointVolume), Kind::Volume, Role::Line,
     TAVINMIX_INT(GetLineRecordVolume, SetLineRecordVolume)},
    {Control::MicBoost, TAVINMIX_CONTROL(micBoostSwitch), Kind::Switch, Role::Microphone,
     TAVINMIX_INT(GetMicBoost, SetMicBoost)},
    {Control::NoMonitor, TAVINMIX_CONTROL(lineNoMonitorSwitch), Kind::Switch, Role::Line,
     TAVINMIX_INT(GetNoMonitor, SetNoMonitor)},
    {Control::Bass, TAVINMIX_CONTROL(bassControl), Kind::Tone, Role::Playback,
     TAVINMIX_LEVEL(GetBass, SetBass)},
    {Control::Treble, TAVINMIX_CONTROL(trebleControl), Kind::Tone, Role::Playback,
     TAVINMIX_LEVEL(GetTreble, SetTreble)},
    {Control::Midrange, TAVINMIX_CONTROL(midrangeControl), Kind::Tone, Role::Playback,
     TAVINMIX_LEVEL(GetMidRange, SetMidRange)},
    {Control::MicBoostLevel, TAVINMIX_CONTROL(micBoostLevel), Kind::BoostLevel, Role::Microphone,
     TAVINMIX_INT(GetMicSliderBoost, SetMicSliderBoost)},
    {Control::Virtual, TAVINMIX_CONTROL(virtualEndpointVolume), Kind::Volume, Role::Virtual,
     TAVINMIX_INT(GetVirtualVolume, SetVirtualVolume)},
    {Control::VirtualMute, TAVINMIX_MUTE(virtualEndpointVolume), Kind::Switch, Role::Virtual,
     TAVINMIX_INT(GetVirtualMute, SetVirtualMute)},
}};

#undef TAVINMIX_CONTROL
#undef TAVINMIX_MUTE
#undef TAVINMIX_INT
#undef TAVINMIX_LEVEL

// The table is indexed by Control.
constexpr bool InControlOrder() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (static_cast<std::size_t>(kControls[i].control) != i) return false;
  }
  return true;
}
static_assert(InControlOrder());

// Every slot of the library's table has a control here.
constexpr bool EverySlotHasAControl() {
  constexpr std::string_view slots[] = {
#define TAVINMIX_SLOT(slot, Interface, control) #slot,
      TAVINSOUND_SOUND_CARD_SLOTS(TAVINMIX_SLOT) TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVINMIX_SLOT)
#undef TAVINMIX_SLOT
  };
  for (std::string_view slot : slots) {
    bool found = false;
    for (const ControlInfo& info : kControls) found = found || info.slot == slot;
    if (!found) return false;
  }
  return true;
}
static_assert(EverySlotHasAControl(), "a slot of tavinsound_slots.h has no control in tavinmix");

}  // namespace

std::span<const ControlInfo> AllControls() { return kControls; }

const ControlInfo& Info(Control control) { return kControls[static_cast<std::size_t>(control)]; }

std::optional<Control> ControlByName(std::string_view name) {
  const std::string lowered = LowerAscii(name);
  for (const auto& info : kControls) {
    if (info.name == lowered) return info.control;
  }
  return std::nullopt;
}

bool IsVirtual(Control control) {
  return control == Control::Virtual || control == Control::VirtualMute;
}

std::string ControlNames() {
  std::string names;
  for (const auto& info : kControls) {
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Volume: return "volume";
    case Kind::Switch: return "switch";
    case Kind::Tone: return "tone";
    case Kind::BoostLevel: return "boost level";
  }
  return "";
}

std::string_view UnitName(Kind kind) {
  switch (kind) {
    case Kind::Volume: return "%";
    case Kind::Tone:
    case Kind::BoostLevel: return "dB";
    case Kind::Switch: break;
  }
  return "";
}

std::string StatusName(int status) {
  switch (status) {
    case TAVIN_STATUS_OK: return "ok";
    case TAVIN_STATUS_NO_CONTROL: return "no control";
    case TAVIN_STATUS_FAILED: return "failed";
    case TAVIN_STATUS_NOT_OPEN: return "not open";
  }
  return "status " + std::to_string(status);
}

Reading ReadControl(Control control) { return Info(control).read(); }

int WriteControl(Control control, double value) { return Info(control).write(value); }

std::optional<Range> ControlRange(Control control) {
  switch (Info(control).kind) {
    case Kind::Volume: return Range{0, 100, 1};
    case Kind::Switch: return std::nullopt;
    case Kind::Tone: {
      Range range;
      if (GetEQRange(&range.min, &range.max, &range.step) != TAVIN_STATUS_OK) return std::nullopt;
      return range;
    }
    case Kind::BoostLevel: {
      int status = TAVIN_STATUS_FAILED, minimum = 0, maximum = 0, step = 0;
      (void)GetMicSliderDetails(&status, &minimum, &maximum, &step);
      if (status != TAVIN_STATUS_OK) return std::nullopt;
      return Range{double(minimum), double(maximum), double(step)};
    }
  }
  return std::nullopt;
}

std::string FormatValue(Kind kind, double value) {
  switch (kind) {
    case Kind::Volume: return std::to_string(static_cast<int>(value)) + " %";
    case Kind::Tone:
    case Kind::BoostLevel: return FormatDb(value);
    case Kind::Switch: break;
  }
  // A switch keeps whatever 32-bit value it was given; any non-zero one is on.
  const int state = static_cast<int>(value);
  if (state == 0 || state == 1) return FormatPlain(kind, value);
  return "on (" + std::to_string(state) + ")";
}

std::string FormatPlain(Kind kind, double value) {
  switch (kind) {
    case Kind::Volume: return std::to_string(static_cast<int>(value));
    case Kind::Tone:
    case Kind::BoostLevel: return FormatSigned(value);
    case Kind::Switch: break;
  }
  return value != 0 ? "on" : "off";
}

std::string FormatRange(Kind kind, const Range& range) {
  if (kind == Kind::Volume) return "0 .. 100 %";
  return FormatLevel(range.min) + " .. " + FormatDb(range.max) + ", step " +
         FormatLevel(range.step);
}

std::optional<std::string> RangeText(Control control) {
  const Kind kind = Info(control).kind;
  if (kind != Kind::Tone && kind != Kind::BoostLevel) return std::nullopt;
  const auto range = ControlRange(control);
  if (!range) return std::nullopt;
  return FormatRange(kind, *range);
}

std::optional<double> VolumeDb(double percent) {
  if (percent <= 0) return std::nullopt;
  return 20 * std::log10(percent / 100);
}

}  // namespace tavinmix
