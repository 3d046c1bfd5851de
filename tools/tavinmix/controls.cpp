/*
 * Describes each mixer control the tool knows in one table: its command-line name, kind, library
 * state slot, role, the names of its getter and setter, and two adapters that read and write it.
 * Info finds a control's entry by using the Control value as the table index. ReadControl and
 * WriteControl call that entry's adapters, so every accessor shape is read and written alike. The
 * remaining functions give ranges, names and formatted values for those entries; tone and
 * boost-level ranges are asked of the library on each call.
 */
#include "controls.h"

#include <tavinsound.h>

#include <array>
#include <cmath>

#include "text.h"

namespace tavinmix {
namespace {

// The library's accessor shapes (stdcall on 32-bit Windows), and one adapter per shape that
// makes every control read and write alike.
using IntGetter = int(TAVINSOUND_CALL*)(int* status);
using IntSetter = int(TAVINSOUND_CALL*)(int value, int* status);
using LevelGetter = int(TAVINSOUND_CALL*)(double* level, int* status);
using LevelSetter = int(TAVINSOUND_CALL*)(double level, int* status);

// The getter's return value is the reading, and the status comes back through the pointer.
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
  // Value and status both start at zero and are overwritten only by what the getter writes through
  // its two pointers.
  Reading r;
  (void)Get(&r.value, &r.status);
  return r;
}

// Setter results are not read: several answer 0 or 1 on every path; the status decides.
template <IntSetter Set>
int WriteInt(double value) {
  // Starting at FAILED means a setter that leaves the status untouched reports a failure rather
  // than success.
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

// Expands to the last four fields of an entry: the getter's and setter's names as strings, then
// the read and write adapters built on those same functions.
#define TAVINMIX_INT(get, set) #get, #set, ReadInt<get>, WriteInt<set>
#define TAVINMIX_LEVEL(get, set) #get, #set, ReadLevel<get>, WriteLevel<set>

// Entries must stay in Control enum order, because Info indexes by the enum value; the
// static_assert below stops the build otherwise.
constexpr std::array<ControlInfo, 16> kControls{{
    {Control::Master, "master", Kind::Volume, "masterEndpointVolume", Role::Playback,
     TAVINMIX_INT(GetMasterVolume, SetMasterVolume)},
    {Control::MasterMute, "master-mute", Kind::Switch, "masterEndpointVolume", Role::Playback,
     TAVINMIX_INT(GetMasterMute, SetMasterMute)},
    {Control::LineMonitor, "line-monitor", Kind::Volume, "lineMonitorLevel", Role::Playback,
     TAVINMIX_INT(GetLinePlayBack, SetLinePlayBack)},
    {Control::LineMonitorMute, "line-monitor-mute", Kind::Switch, "lineMonitorMute", Role::Playback,
     TAVINMIX_INT(GetLinePlayBackMute, SetLinePlayBackMute)},
    {Control::MicMonitor, "mic-monitor", Kind::Volume, "micMonitorLevel", Role::Playback,
     TAVINMIX_INT(GetMicPlayBack, SetMicPlayBack)},
    {Control::MicMonitorMute, "mic-monitor-mute", Kind::Switch, "micMonitorMute", Role::Playback,
     TAVINMIX_INT(GetMicPlayBackMute, SetMicPlayBackMute)},
    {Control::MicRecord, "mic-record", Kind::Volume, "micEndpointVolume", Role::Microphone,
     TAVINMIX_INT(GetMicRecordVolume, SetMicRecordVolume)},
    {Control::LineRecord, "line-record", Kind::Volume, "lineEndpointVolume", Role::Line,
     TAVINMIX_INT(GetLineRecordVolume, SetLineRecordVolume)},
    {Control::MicBoost, "mic-boost", Kind::Switch, "micBoostSwitch", Role::Microphone,
     TAVINMIX_INT(GetMicBoost, SetMicBoost)},
    {Control::NoMonitor, "no-monitor", Kind::Switch, "lineNoMonitorSwitch", Role::Line,
     TAVINMIX_INT(GetNoMonitor, SetNoMonitor)},
    {Control::Bass, "bass", Kind::Tone, "bassControl", Role::Playback,
     TAVINMIX_LEVEL(GetBass, SetBass)},
    {Control::Treble, "treble", Kind::Tone, "trebleControl", Role::Playback,
     TAVINMIX_LEVEL(GetTreble, SetTreble)},
    {Control::Midrange, "midrange", Kind::Tone, "midrangeControl", Role::Playback,
     TAVINMIX_LEVEL(GetMidRange, SetMidRange)},
    {Control::MicBoostLevel, "mic-boost-level", Kind::BoostLevel, "micBoostLevel", Role::Microphone,
     TAVINMIX_INT(GetMicSliderBoost, SetMicSliderBoost)},
    {Control::Virtual, "virtual", Kind::Volume, "virtualEndpointVolume", Role::Virtual,
     TAVINMIX_INT(GetVirtualVolume, SetVirtualVolume)},
    {Control::VirtualMute, "virtual-mute", Kind::Switch, "virtualEndpointVolume", Role::Virtual,
     TAVINMIX_INT(GetVirtualMute, SetVirtualMute)},
}};

#undef TAVINMIX_INT
#undef TAVINMIX_LEVEL

// The table is indexed by Control.
constexpr bool InControlOrder() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    // Each entry's Control value must equal its position, for example Bass at 10.
    if (static_cast<std::size_t>(kControls[i].control) != i) return false;
  }
  return true;
}
static_assert(InControlOrder());

}  // namespace

std::span<const ControlInfo> AllControls() { return kControls; }

// No bounds check is needed for a real enumerator, since the table holds every Control in order.
const ControlInfo& Info(Control control) { return kControls[static_cast<std::size_t>(control)]; }

std::optional<Control> ControlByName(std::string_view name) {
  // Matching ignores case: "Master-Mute" finds master-mute, because every table name is lower
  // case.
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
  // Joins names in table order with ", ", for example "master, master-mute, line-monitor, ...".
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
  // A status outside the four known codes keeps its number, for example "status 7".
  return "status " + std::to_string(status);
}

Reading ReadControl(Control control) { return Info(control).read(); }

int WriteControl(Control control, double value) { return Info(control).write(value); }

std::optional<Range> ControlRange(Control control) {
  switch (Info(control).kind) {
    // Volumes use a fixed 0 to 100 range in steps of 1, and the library is not asked.
    case Kind::Volume: return Range{0, 100, 1};
    case Kind::Switch: return std::nullopt;
    case Kind::Tone: {
      Range range;
      // The return value of GetEQRange is taken as its status, so any other value gives no range.
      if (GetEQRange(&range.min, &range.max, &range.step) != TAVIN_STATUS_OK) return std::nullopt;
      return range;
    }
    case Kind::BoostLevel: {
      // Only the status written through the pointer decides whether the limits are used; the
      // call's return value is ignored.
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
    // The percent is truncated, not rounded: 75.9 shows as "75 %".
    case Kind::Volume: return std::to_string(static_cast<int>(value)) + " %";
    case Kind::Tone:
    case Kind::BoostLevel: return FormatDb(value);
    case Kind::Switch: break;
  }
  // A switch keeps whatever 32-bit value it was given; any non-zero one is on.
  const int state = static_cast<int>(value);
  // A switch shows 0 as off and 1 as on; any other value, such as 5, shows as "on (5)".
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
  // A plain switch is on for any non-zero value and off only for zero.
  return value != 0 ? "on" : "off";
}

std::string FormatRange(Kind kind, const Range& range) {
  if (kind == Kind::Volume) return "0 .. 100 %";
  return FormatLevel(range.min) + " .. " + FormatDb(range.max) + ", step " +
         FormatLevel(range.step);
}

std::optional<std::string> RangeText(Control control) {
  const Kind kind = Info(control).kind;
  // Volumes and switches have no range text, even though volumes do have a range.
  if (kind != Kind::Tone && kind != Kind::BoostLevel) return std::nullopt;
  const auto range = ControlRange(control);
  if (!range) return std::nullopt;
  return FormatRange(kind, *range);
}

std::optional<double> VolumeDb(double percent) {
  // Converts a percent to decibels: 50 % gives 20·log10(0.5) ≈ -6.02 dB, and 100 % gives 0 dB.
  // Zero and below have no finite decibel value.
  if (percent <= 0) return std::nullopt;
  return 20 * std::log10(percent / 100);
}

}  // namespace tavinmix
