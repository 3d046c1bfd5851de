#include "controls.h"

#include <tavinsound_slots.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "ui_text.h"

namespace tavinmixer {
namespace {

constexpr Control Volume(const char* name, Device device, const char* label, const char* hint,
                         GetIntFn get, SetIntFn set) {
  return {name, device, Kind::kVolume, label, hint, get, set, nullptr, nullptr};
}
constexpr Control Switch(const char* name, Device device, const char* label, const char* hint,
                         GetIntFn get, SetIntFn set) {
  return {name, device, Kind::kSwitch, label, hint, get, set, nullptr, nullptr};
}
constexpr Control Tone(const char* name, const char* label, const char* hint, GetToneFn get,
                       SetToneFn set) {
  return {name, Device::kPlayback, Kind::kTone, label, hint, nullptr, nullptr, get, set};
}

constexpr std::array<Control, 16> kTable{{
    Volume("master", Device::kPlayback, text::kMasterVolume, text::kMasterVolumeHint,
           GetMasterVolume, SetMasterVolume),
    Switch("master-mute", Device::kPlayback, text::kMasterMute, text::kMasterMuteHint,
           GetMasterMute, SetMasterMute),
    Tone("bass", text::kBass, text::kBassHint, GetBass, SetBass),
    Tone("treble", text::kTreble, text::kTrebleHint, GetTreble, SetTreble),
    Tone("midrange", text::kMidrange, text::kMidrangeHint, GetMidRange, SetMidRange),
    Volume("line-monitor", Device::kPlayback, text::kLineMonitor, text::kLineMonitorHint,
           GetLinePlayBack, SetLinePlayBack),
    Switch("line-monitor-mute", Device::kPlayback, text::kLineMonitorMute,
           text::kLineMonitorMuteHint, GetLinePlayBackMute, SetLinePlayBackMute),
    Volume("mic-monitor", Device::kPlayback, text::kMicMonitor, text::kMicMonitorHint,
           GetMicPlayBack, SetMicPlayBack),
    Switch("mic-monitor-mute", Device::kPlayback, text::kMicMonitorMute,
           text::kMicMonitorMuteHint, GetMicPlayBackMute, SetMicPlayBackMute),
    Volume("mic-record", Device::kMicrophone, text::kMicRecord, text::kMicRecordHint,
           GetMicRecordVolume, SetMicRecordVolume),
    Switch("mic-boost", Device::kMicrophone, text::kMicBoost, text::kMicBoostHint, GetMicBoost,
           SetMicBoost),
    {"mic-boost-level", Device::kMicrophone, Kind::kBoostLevel, text::kMicBoostLevel,
     text::kMicBoostLevelHint, GetMicSliderBoost, SetMicSliderBoost, nullptr, nullptr},
    Volume("line-record", Device::kLineInput, text::kLineRecord, text::kLineRecordHint,
           GetLineRecordVolume, SetLineRecordVolume),
    Switch("no-monitor", Device::kLineInput, text::kLineSwitch, text::kLineSwitchHint,
           GetNoMonitor, SetNoMonitor),
    Volume("virtual", Device::kVirtual, text::kVirtualVolume, text::kVirtualVolumeHint,
           GetVirtualVolume, SetVirtualVolume),
    Switch("virtual-mute", Device::kVirtual, text::kVirtualMute, text::kVirtualMuteHint,
           GetVirtualMute, SetVirtualMute),
}};

// Every slot of the library's record has its row: a control added to the slot table does not
// build here until the window shows it.
constexpr bool HasRow(std::string_view name) {
  for (const Control& control : kTable) {
    if (name == control.name) return true;
  }
  return false;
}
#define TAVINMIXER_CHECK_ROW(slot, interface, control) \
  static_assert(HasRow(control), "no mixer row for the control " control);
TAVINSOUND_SOUND_CARD_SLOTS(TAVINMIXER_CHECK_ROW)
TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVINMIXER_CHECK_ROW)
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
