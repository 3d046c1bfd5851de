// How the mixer words its controls' kinds, statuses, values and ranges (mixer/controls.h).
#include <tavinsound.h>

#include <cmath>

#include "mixer/controls.h"
#include "text/text.h"

namespace tavinmix {

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Volume: return "volume";
    case Kind::Switch: return "switch";
    case Kind::Tone: return "tone";
    case Kind::BoostLevel: return "boost level";
  }
  // A value outside the enumeration gives an empty name, as UnitName does below.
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
  // Unknown codes are shown by number: 7 becomes "status 7".
  return "status " + std::to_string(status);
}

std::string FormatValue(Kind kind, double value) {
  switch (kind) {
    // The cast truncates toward zero, so 75.9 prints as "75 %".
    case Kind::Volume: return std::to_string(static_cast<int>(value)) + " %";
    case Kind::Tone:
    case Kind::BoostLevel: return FormatDb(value);
    case Kind::Switch: break;
  }
  // A switch keeps whatever 32-bit value it was given; any non-zero one is on.
  const int state = static_cast<int>(value);
  // 0 and 1 print as "off" and "on", while 5 prints as "on (5)".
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
  // A volume's range is always shown as the fixed percent scale, whatever range is passed.
  if (kind == Kind::Volume) return "0 .. 100 %";
  return FormatLevel(range.min) + " .. " + FormatDb(range.max) + ", step " +
         FormatLevel(range.step);
}

std::optional<std::string> RangeText(Control control) {
  const Kind kind = Info(control).kind;
  // Volumes and switches get no range text. A tone or boost control whose range the devices do not
  // report gets none either.
  if (kind != Kind::Tone && kind != Kind::BoostLevel) return std::nullopt;
  const auto range = ControlRange(control);
  if (!range) return std::nullopt;
  return FormatRange(kind, *range);
}

std::optional<double> VolumeDb(double percent) {
  // 0 % or below has no level, which also keeps log10 away from zero.
  if (percent <= 0) return std::nullopt;
  // For example, 50 % gives 20 · log10(0.5) ≈ -6.02 dB, 10 % gives -20 dB, and 100 % gives 0 dB.
  return 20 * std::log10(percent / 100);
}

}  // namespace tavinmix
