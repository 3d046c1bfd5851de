#include "controls.h"

#include <tavinsound_exports.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "ui_text.h"

namespace tavinmixer {
namespace {

// The accessors as the table of exports lists them: for each, the control it serves, whether it
// reads or sets, and the function, typed by its argument shape. The ranges' exports
// (GetEQRange, GetMicSliderDetails) are called by name in Read.
struct Accessor {
  std::string_view control;
  bool getter;
  GetIntFn getInt = nullptr;
  SetIntFn setInt = nullptr;
  GetToneFn getTone = nullptr;
  SetToneFn setTone = nullptr;
};
constexpr bool IsGetter(std::string_view kind) { return kind.ends_with("_GET"); }
constexpr Accessor Shape_STATUS(std::string_view c, std::string_view k, GetIntFn f) {
  return {c, IsGetter(k), f};
}
constexpr Accessor Shape_VALUE_STATUS(std::string_view c, std::string_view k, SetIntFn f) {
  return {c, IsGetter(k), nullptr, f};
}
constexpr Accessor Shape_LEVEL_OUT_STATUS(std::string_view c, std::string_view k, GetToneFn f) {
  return {c, IsGetter(k), nullptr, nullptr, f};
}
constexpr Accessor Shape_LEVEL_STATUS(std::string_view c, std::string_view k, SetToneFn f) {
  return {c, IsGetter(k), nullptr, nullptr, nullptr, f};
}
template <typename F>
constexpr Accessor Shape_LEVEL_RANGE_OUT(std::string_view, std::string_view, F) {
  return {"", false};
}
template <typename F>
constexpr Accessor Shape_STATUS_RANGE_OUT(std::string_view, std::string_view, F) {
  return {"", false};
}
#define TAVINMIXER_ACCESSOR(name, ordinal, returns, shape, kind, slot, control) \
  Shape_##shape(control, #kind, name),
constexpr Accessor kAccessors[] = {TAVINSOUND_ACCESSORS(TAVINMIXER_ACCESSOR)};
#undef TAVINMIXER_ACCESSOR

// A row: its control's name in the table of exports, where it shows and what it says; its getter
// and setter are the table's. A name without both does not build.
constexpr Control Row(const char* name, Device device, Kind kind, const char* label,
                      const char* hint) {
  Control row{name, device, kind, label, hint};
  bool get = false, set = false;
  for (const Accessor& a : kAccessors) {
    if (a.control != name) continue;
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
  const bool typed = kind == Kind::kTone ? row.getTone && row.setTone : row.getInt && row.setInt;
  if (!get || !set || !typed) throw "no getter and setter of this shape for the control";
  return row;
}

constexpr std::array<Control, 16> kTable{{
    Row("master", Device::kPlayback, Kind::kVolume, text::kMasterVolume, text::kMasterVolumeHint),
    Row("master-mute", Device::kPlayback, Kind::kSwitch, text::kMasterMute,
        text::kMasterMuteHint),
    Row("bass", Device::kPlayback, Kind::kTone, text::kBass, text::kBassHint),
    Row("treble", Device::kPlayback, Kind::kTone, text::kTreble, text::kTrebleHint),
    Row("midrange", Device::kPlayback, Kind::kTone, text::kMidrange, text::kMidrangeHint),
    Row("line-monitor", Device::kPlayback, Kind::kVolume, text::kLineMonitor,
        text::kLineMonitorHint),
    Row("line-monitor-mute", Device::kPlayback, Kind::kSwitch, text::kLineMonitorMute,
        text::kLineMonitorMuteHint),
    Row("mic-monitor", Device::kPlayback, Kind::kVolume, text::kMicMonitor,
        text::kMicMonitorHint),
    Row("mic-monitor-mute", Device::kPlayback, Kind::kSwitch, text::kMicMonitorMute,
        text::kMicMonitorMuteHint),
    Row("mic-record", Device::kMicrophone, Kind::kVolume, text::kMicRecord,
        text::kMicRecordHint),
    Row("mic-boost", Device::kMicrophone, Kind::kSwitch, text::kMicBoost, text::kMicBoostHint),
    Row("mic-boost-level", Device::kMicrophone, Kind::kBoostLevel, text::kMicBoostLevel,
        text::kMicBoostLevelHint),
    Row("line-record", Device::kLineInput, Kind::kVolume, text::kLineRecord,
        text::kLineRecordHint),
    Row("no-monitor", Device::kLineInput, Kind::kSwitch, text::kLineSwitch,
        text::kLineSwitchHint),
    Row("virtual", Device::kVirtual, Kind::kVolume, text::kVirtualVolume,
        text::kVirtualVolumeHint),
    Row("virtual-mute", Device::kVirtual, Kind::kSwitch, text::kVirtualMute,
        text::kVirtualMuteHint),
}};

// Every control of the table of exports has its row: an accessor added there does not build
// here until the window shows its control.
constexpr bool HasRow(std::string_view name) {
  for (const Control& control : kTable) {
    if (name == control.name) return true;
  }
  return false;
}
#define TAVINMIXER_CHECK_ROW(name, ordinal, returns, shape, kind, slot, control) \
  static_assert(HasRow(control), "no mixer row for the control " control " of " #name);
TAVINSOUND_ACCESSORS(TAVINMIXER_CHECK_ROW)
#undef TAVINMIXER_CHECK_ROW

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

const std::array<Control, 16> kControls = kTable;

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
