#include "controls.h"

#include <tavinsound_tables.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "ui_text.h"

namespace tavinmixer {
namespace {

// The accessors as the table of exports lists them: for each, the control it serves, its slot,
// whether it reads or sets, how the window shows it (by its family) and the function, typed by
// its argument shape. The ranges' exports (GetEQRange, GetMicSliderDetails) are called by name
// in Read.
struct Accessor {
  std::string_view control;
  std::string_view slot;
  bool getter;
  Kind kind;
  GetIntFn getInt = nullptr;
  SetIntFn setInt = nullptr;
  GetToneFn getTone = nullptr;
  SetToneFn setTone = nullptr;
};
constexpr bool IsGetter(std::string_view family) { return family.ends_with("_GET"); }
constexpr Kind KindOf(std::string_view family) {
  if (family.starts_with("VOLUME_")) return Kind::kVolume;
  if (family.starts_with("SWITCH_")) return Kind::kSwitch;
  if (family.starts_with("BOOST_")) return Kind::kBoostLevel;
  return Kind::kTone;  // TONE_, MIDRANGE_, EQ_RANGE
}
constexpr Accessor Shape_STATUS(std::string_view c, std::string_view s, std::string_view k,
                                GetIntFn f) {
  return {c, s, IsGetter(k), KindOf(k), f};
}
constexpr Accessor Shape_VALUE_STATUS(std::string_view c, std::string_view s, std::string_view k,
                                      SetIntFn f) {
  return {c, s, IsGetter(k), KindOf(k), nullptr, f};
}
constexpr Accessor Shape_LEVEL_OUT_STATUS(std::string_view c, std::string_view s,
                                          std::string_view k, GetToneFn f) {
  return {c, s, IsGetter(k), KindOf(k), nullptr, nullptr, f};
}
constexpr Accessor Shape_LEVEL_STATUS(std::string_view c, std::string_view s, std::string_view k,
                                      SetToneFn f) {
  return {c, s, IsGetter(k), KindOf(k), nullptr, nullptr, nullptr, f};
}
template <typename F>
constexpr Accessor Shape_LEVEL_RANGE_OUT(std::string_view, std::string_view, std::string_view, F) {
  return {"", "", false, Kind::kTone};
}
template <typename F>
constexpr Accessor Shape_STATUS_RANGE_OUT(std::string_view, std::string_view, std::string_view,
                                          F) {
  return {"", "", false, Kind::kBoostLevel};
}
#define TAVINMIXER_ACCESSOR(name, ordinal, returns, shape, kind, slot, control) \
  Shape_##shape(control, #slot, #kind, name),
constexpr Accessor kAccessors[] = {TAVINSOUND_ACCESSORS(TAVINMIXER_ACCESSOR)};
#undef TAVINMIXER_ACCESSOR

// The device whose opening fills each slot.
struct SlotDevice {
  std::string_view slot;
  Device device;
};
#define TAVINMIXER_DEVICE_PLAYBACK Device::kPlayback
#define TAVINMIXER_DEVICE_MICROPHONE Device::kMicrophone
#define TAVINMIXER_DEVICE_LINE Device::kLineInput
#define TAVINMIXER_DEVICE_VIRTUAL Device::kVirtual
#define TAVINMIXER_SLOT(slot, Interface, control, device) {#slot, TAVINMIXER_DEVICE_##device},
constexpr SlotDevice kSlotDevices[] = {
    TAVINSOUND_SOUND_CARD_SLOTS_WITH_DEVICES(TAVINMIXER_SLOT)
        TAVINSOUND_VIRTUAL_DEVICE_SLOTS_WITH_DEVICES(TAVINMIXER_SLOT)};
#undef TAVINMIXER_SLOT

constexpr Device DeviceOf(std::string_view slot) {
  for (const SlotDevice& row : kSlotDevices) {
    if (row.slot == slot) return row.device;
  }
  throw "a slot of the table of exports that the slot table does not list";
}

// What a person reads on a control's row, in the order the rows stand within their device's
// group. A control of the table that has no words here yet stands after them in its group, in
// the table's order, named as the table names it.
struct Words {
  const char* name;
  const char* label;
  const char* hint;
};
constexpr Words kWords[] = {
    {"master", text::kMasterVolume, text::kMasterVolumeHint},
    {"master-mute", text::kMasterMute, text::kMasterMuteHint},
    {"bass", text::kBass, text::kBassHint},
    {"treble", text::kTreble, text::kTrebleHint},
    {"midrange", text::kMidrange, text::kMidrangeHint},
    {"line-monitor", text::kLineMonitor, text::kLineMonitorHint},
    {"line-monitor-mute", text::kLineMonitorMute, text::kLineMonitorMuteHint},
    {"mic-monitor", text::kMicMonitor, text::kMicMonitorHint},
    {"mic-monitor-mute", text::kMicMonitorMute, text::kMicMonitorMuteHint},
    {"mic-record", text::kMicRecord, text::kMicRecordHint},
    {"mic-boost", text::kMicBoost, text::kMicBoostHint},
    {"mic-boost-level", text::kMicBoostLevel, text::kMicBoostLevelHint},
    {"line-record", text::kLineRecord, text::kLineRecordHint},
    {"no-monitor", text::kLineSwitch, text::kLineSwitchHint},
    {"virtual", text::kVirtualVolume, text::kVirtualVolumeHint},
    {"virtual-mute", text::kVirtualMute, text::kVirtualMuteHint},
};

// A row: the control's getter and setter, slot and kind from the table of exports, its device
// from the slot table. A control without a getter and a setter of its kind's shape, on one
// slot, does not build.
constexpr Control Row(const char* name, const char* label, const char* hint) {
  Control row{name, Device::kPlayback, Kind::kVolume, label, hint};
  bool get = false, set = false;
  std::string_view slot;
  for (const Accessor& a : kAccessors) {
    if (a.control != name) continue;
    if (!slot.empty() && a.slot != slot) throw "a control's getter and setter on two slots";
    slot = a.slot;
    row.kind = a.kind;
    if (a.getter) {
      get = true;
      row.getInt = a.getInt;
      row.getTone = a.getTone;
    } else {
      set = true;
      row.setInt = a.setInt;
      row.setTone = a.setTone;
    }
  }
  const bool tone = row.kind == Kind::kTone;
  const bool typed = tone ? row.getTone && row.setTone : row.getInt && row.setInt;
  if (!get || !set || !typed) throw "no getter and setter of this shape for the control";
  row.device = DeviceOf(slot);
  return row;
}

constexpr const Words* WordsFor(std::string_view name) {
  for (const Words& words : kWords) {
    if (name == words.name) return &words;
  }
  return nullptr;
}

// Every name given words is a control of the table, once.
constexpr bool WordsAreForControls() {
  for (std::size_t i = 0; i < std::size(kWords); ++i) {
    bool found = false;
    for (const Accessor& a : kAccessors) found = found || (a.getter && a.control == kWords[i].name);
    if (!found) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(kWords[j].name) == kWords[i].name) return false;
    }
  }
  return true;
}
static_assert(WordsAreForControls(), "words for a control the table of exports does not have");

// The rows, grouped by device in the order of Device; in each group the controls with words in
// the order of kWords, then the others in the table's order.
constexpr std::array<Control, kControlCount> kTable = [] {
  std::array<Control, kControlCount> made{};
  std::size_t count = 0;
  for (const Words& words : kWords) made[count++] = Row(words.name, words.label, words.hint);
  for (const Accessor& a : kAccessors) {
    if (a.getter && WordsFor(a.control) == nullptr) {
      made[count++] = Row(a.control.data(), a.control.data(), "");
    }
  }
  if (count != kControlCount) throw "a control counted twice or not at all";
  std::array<Control, kControlCount> rows{};
  std::size_t at = 0;
  for (int d = 0; d < kDeviceCount; ++d) {
    for (const Control& row : made) {
      if (row.device == Device(d)) rows[at++] = row;
    }
  }
  return rows;
}();

constexpr Range kPercentRange{0, 100, 1};

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// "+2.0", "-3.5", "0.0": a level shows its sign, except 0.
std::string Signed(double value, int decimals) {
  if (value == 0) return decimals == 0 ? "0" : "0." + std::string(decimals, '0');
  return Format(decimals == 0 ? "%+.0f" : "%+.1f", value);
}

// " (-12 to +12 dB, step 1)": where a level can go.
std::string RangeText(const Reading& reading) {
  if (!reading.hasRange) return {};
  auto number = [](double value) {
    return value == std::floor(value) ? Signed(value, 0) : Signed(value, 1);
  };
  std::string step = Format(reading.range.step == std::floor(reading.range.step) ? "%.0f" : "%g",
                            reading.range.step);
  return " (" + number(reading.range.minimum) + text::kRangeTo + number(reading.range.maximum) +
         text::kDecibel + text::kRangeStep + step + ")";
}

}  // namespace

const std::array<Control, kControlCount> kControls = kTable;

Reading Read(const Control& control) {
  Reading reading;
  int status = TAVIN_STATUS_FAILED;
  switch (control.kind) {
    case Kind::kVolume:
      reading.value = control.getInt(&status);
      reading.range = kPercentRange;
      reading.hasRange = true;
      break;
    case Kind::kSwitch:
      // Any non-zero state is on (the platform's own value is handed through).
      reading.value = control.getInt(&status) != 0 ? 1 : 0;
      reading.range = {0, 1, 1};
      reading.hasRange = true;
      break;
    case Kind::kTone: {
      double level = 0;
      (void)control.getTone(&level, &status);  // the status tells success; the result differs
      reading.value = level;
      Range& r = reading.range;
      reading.hasRange = GetEQRange(&r.minimum, &r.maximum, &r.step) == TAVIN_STATUS_OK;
      break;
    }
    case Kind::kBoostLevel: {
      reading.value = control.getInt(&status);
      int detailsStatus = TAVIN_STATUS_FAILED;
      int minimum = 0, maximum = 0, step = 0;
      GetMicSliderDetails(&detailsStatus, &minimum, &maximum, &step);
      reading.hasRange = detailsStatus == TAVIN_STATUS_OK;
      reading.range = {double(minimum), double(maximum), double(step)};
      break;
    }
  }
  reading.status = status;
  if (status != TAVIN_STATUS_OK) reading.value = 0;
  // A range that cannot place a slider (no span, a step of nothing) is no range.
  if (reading.hasRange && !(reading.range.maximum > reading.range.minimum)) {
    reading.hasRange = false;
  }
  return reading;
}

int Write(const Control& control, double value) {
  int status = TAVIN_STATUS_FAILED;
  switch (control.kind) {
    case Kind::kVolume:
    case Kind::kBoostLevel:
      (void)control.setInt(int(std::lround(value)), &status);  // only the status tells success
      break;
    case Kind::kSwitch:
      (void)control.setInt(value != 0 ? 1 : 0, &status);
      break;
    case Kind::kTone:
      (void)control.setTone(value, &status);
      break;
  }
  return status;
}

int Positions(const Range& range) {
  const double step = range.step > 0 ? range.step : 1;
  const long count = std::lround((range.maximum - range.minimum) / step);
  return count < 1 ? 1 : int(count);
}

int PositionOf(const Range& range, double value) {
  const double step = range.step > 0 ? range.step : 1;
  const long position = std::lround((value - range.minimum) / step);
  const int last = Positions(range);
  return position < 0 ? 0 : position > last ? last : int(position);
}

double ValueAt(const Range& range, int position) {
  const double step = range.step > 0 ? range.step : 1;
  const double value = range.minimum + position * step;
  return value > range.maximum ? range.maximum : value;
}

std::string VolumeDecibels(int percent) {
  if (percent < 1) return text::kVolumeOff;
  return " (" + Signed(20 * std::log10(percent / 100.0), 1) + text::kDecibel + ")";
}

std::string StatusText(int status) {
  switch (status) {
    case TAVIN_STATUS_NO_CONTROL:
      return text::kNoControl;
    case TAVIN_STATUS_FAILED:
      return std::string(text::kFailed) + text::kStatusPrefix + "2)";
    case TAVIN_STATUS_NOT_OPEN:
      return text::kNotOpen;
    default:
      return std::string(text::kUnknownStatus) + text::kStatusPrefix + std::to_string(status) +
             ")";
  }
}

std::string ValueText(const Control& control, const Reading& reading) {
  if (reading.status != TAVIN_STATUS_OK) return StatusText(reading.status);
  switch (control.kind) {
    case Kind::kVolume: {
      const int percent = int(reading.value);
      return std::to_string(percent) + text::kPercent + VolumeDecibels(percent);
    }
    case Kind::kSwitch:
      return reading.value != 0 ? text::kSwitchOn : text::kSwitchOff;
    case Kind::kTone:
      return Signed(reading.value, 1) + text::kDecibel + RangeText(reading);
    case Kind::kBoostLevel:
      return Signed(reading.value, 0) + text::kDecibel + RangeText(reading);
  }
  return {};
}

}  // namespace tavinmixer
