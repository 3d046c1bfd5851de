#include "controls.h"

#include <tavinsound.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "text.h"

namespace tavinmix {
namespace {

constexpr std::array<ControlInfo, 16> kControls{{
    {Control::Master, "master", Unit::Percent, "masterEndpointVolume"},
    {Control::MasterMute, "master-mute", Unit::Switch, "masterEndpointVolume"},
    {Control::LineMonitor, "line-monitor", Unit::Percent, "lineMonitorLevel"},
    {Control::LineMonitorMute, "line-monitor-mute", Unit::Switch, "lineMonitorMute"},
    {Control::MicMonitor, "mic-monitor", Unit::Percent, "micMonitorLevel"},
    {Control::MicMonitorMute, "mic-monitor-mute", Unit::Switch, "micMonitorMute"},
    {Control::MicRecord, "mic-record", Unit::Percent, "micEndpointVolume"},
    {Control::LineRecord, "line-record", Unit::Percent, "lineEndpointVolume"},
    {Control::MicBoost, "mic-boost", Unit::Switch, "micBoostSwitch"},
    {Control::NoMonitor, "no-monitor", Unit::Switch, "lineNoMonitorSwitch"},
    {Control::Bass, "bass", Unit::Decibel, "bassControl"},
    {Control::Treble, "treble", Unit::Decibel, "trebleControl"},
    {Control::Midrange, "midrange", Unit::Decibel, "midrangeControl"},
    {Control::MicBoostLevel, "mic-boost-level", Unit::WholeDecibel, "micBoostLevel"},
    {Control::Virtual, "virtual", Unit::Percent, "virtualEndpointVolume"},
    {Control::VirtualMute, "virtual-mute", Unit::Switch, "virtualEndpointVolume"},
}};

// Strips a unit suffix ("%", "dB") and the blanks before it.
std::string_view StripSuffix(std::string_view text, std::string_view suffix) {
  if (text.size() >= suffix.size()) {
    const std::string tail = LowerAscii(text.substr(text.size() - suffix.size()));
    if (tail == LowerAscii(suffix)) {
      text.remove_suffix(suffix.size());
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    }
  }
  return text;
}

std::optional<double> ParseNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> ParseWhole(std::string_view text) {
  const auto value = ParseNumber(text);
  if (!value || *value != std::trunc(*value) || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

}  // namespace

std::span<const ControlInfo> AllControls() { return kControls; }

const ControlInfo& Info(Control control) { return kControls[static_cast<std::size_t>(control)]; }

std::optional<Control> ControlByName(std::string_view name) {
  for (const auto& info : kControls) {
    if (info.name == name) return info.control;
  }
  return std::nullopt;
}

bool IsVirtual(Control control) {
  return control == Control::Virtual || control == Control::VirtualMute;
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

Reading ReadControl(Control control) {
  Reading r;
  int* s = &r.status;
  switch (control) {
    case Control::Master: r.value = GetMasterVolume(s); break;
    case Control::MasterMute: r.value = GetMasterMute(s); break;
    case Control::LineMonitor: r.value = GetLinePlayBack(s); break;
    case Control::LineMonitorMute: r.value = GetLinePlayBackMute(s); break;
    case Control::MicMonitor: r.value = GetMicPlayBack(s); break;
    case Control::MicMonitorMute: r.value = GetMicPlayBackMute(s); break;
    case Control::MicRecord: r.value = GetMicRecordVolume(s); break;
    case Control::LineRecord: r.value = GetLineRecordVolume(s); break;
    case Control::MicBoost: r.value = GetMicBoost(s); break;
    case Control::NoMonitor: r.value = GetNoMonitor(s); break;
    // The tone getters' results differ (GetMidRange answers 1 on success too): only the
    // status tells whether the level is real.
    case Control::Bass: (void)GetBass(&r.value, s); break;
    case Control::Treble: (void)GetTreble(&r.value, s); break;
    case Control::Midrange: (void)GetMidRange(&r.value, s); break;
    case Control::MicBoostLevel: r.value = GetMicSliderBoost(s); break;
    case Control::Virtual: r.value = GetVirtualVolume(s); break;
    case Control::VirtualMute: r.value = GetVirtualMute(s); break;
  }
  return r;
}

int WriteControl(Control control, double value) {
  int status = TAVIN_STATUS_FAILED;
  int* s = &status;
  const int whole = static_cast<int>(std::lround(value));
  // Setter results are not read: several answer 0 or 1 on every path; the status decides.
  switch (control) {
    case Control::Master: (void)SetMasterVolume(whole, s); break;
    case Control::MasterMute: (void)SetMasterMute(whole, s); break;
    case Control::LineMonitor: (void)SetLinePlayBack(whole, s); break;
    case Control::LineMonitorMute: (void)SetLinePlayBackMute(whole, s); break;
    case Control::MicMonitor: (void)SetMicPlayBack(whole, s); break;
    case Control::MicMonitorMute: (void)SetMicPlayBackMute(whole, s); break;
    case Control::MicRecord: (void)SetMicRecordVolume(whole, s); break;
    case Control::LineRecord: (void)SetLineRecordVolume(whole, s); break;
    case Control::MicBoost: (void)SetMicBoost(whole, s); break;
    case Control::NoMonitor: (void)SetNoMonitor(whole, s); break;
    case Control::Bass: (void)SetBass(value, s); break;
    case Control::Treble: (void)SetTreble(value, s); break;
    case Control::Midrange: (void)SetMidRange(value, s); break;
    case Control::MicBoostLevel: (void)SetMicSliderBoost(whole, s); break;
    case Control::Virtual: (void)SetVirtualVolume(whole, s); break;
    case Control::VirtualMute: (void)SetVirtualMute(whole, s); break;
  }
  return status;
}

std::string FormatValue(Unit unit, double value) {
  switch (unit) {
    case Unit::Percent: return std::to_string(static_cast<int>(value)) + " %";
    case Unit::Decibel:
    case Unit::WholeDecibel: return FormatDb(value);
    case Unit::Switch: break;
  }
  return FormatPlain(unit, value);
}

std::string FormatPlain(Unit unit, double value) {
  switch (unit) {
    case Unit::Percent:
    case Unit::WholeDecibel: return std::to_string(static_cast<int>(value));
    case Unit::Decibel: return FormatLevel(value);
    case Unit::Switch: break;
  }
  // A switch keeps whatever 32-bit value it was given; any non-zero one is on.
  const int state = static_cast<int>(value);
  if (state == 0) return "off";
  if (state == 1) return "on";
  return "on (" + std::to_string(state) + ")";
}

std::optional<double> ParseValue(Unit unit, std::string_view text, std::string& error) {
  switch (unit) {
    case Unit::Percent: {
      const auto value = ParseWhole(StripSuffix(text, "%"));
      if (value && *value >= 0 && *value <= 100) return *value;
      error = "a volume is a whole percent from 0 to 100, not \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    case Unit::Decibel: {
      const auto value = ParseNumber(StripSuffix(text, "dB"));
      if (value) return *value;
      error = "a tone level is a number of dB, such as 6 or -3.5, not \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    case Unit::WholeDecibel: {
      const auto value = ParseWhole(StripSuffix(text, "dB"));
      if (value) return *value;
      error = "the boost level is a whole number of dB, not \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    case Unit::Switch: break;
  }
  const std::string word = LowerAscii(text);
  if (word == "on" || word == "true" || word == "yes") return 1;
  if (word == "off" || word == "false" || word == "no") return 0;
  if (const auto value = ParseWhole(text)) return *value;
  error = "a switch is on or off (or a whole number), not \"" + std::string(text) + "\"";
  return std::nullopt;
}

std::optional<std::string> RangeText(Control control) {
  if (control == Control::Bass || control == Control::Treble || control == Control::Midrange) {
    double minimum = 0, maximum = 0, step = 0;
    if (GetEQRange(&minimum, &maximum, &step) != TAVIN_STATUS_OK) return std::nullopt;
    return FormatLevel(minimum) + " .. " + FormatDb(maximum) + ", step " + FormatLevel(step);
  }
  if (control == Control::MicBoostLevel) {
    int status = TAVIN_STATUS_FAILED, minimum = 0, maximum = 0, step = 0;
    (void)GetMicSliderDetails(&status, &minimum, &maximum, &step);
    if (status != TAVIN_STATUS_OK) return std::nullopt;
    return std::to_string(minimum) + " .. " + FormatDb(maximum) + ", step " +
           std::to_string(step);
  }
  return std::nullopt;
}

}  // namespace tavinmix
