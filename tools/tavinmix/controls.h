// The mixer controls a host sees, one per accessor pair of the library, with the slot of the
// library's state that each one reads and their values in the host's units.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavinmix {

enum class Control {
  Master,
  MasterMute,
  LineMonitor,
  LineMonitorMute,
  MicMonitor,
  MicMonitorMute,
  MicRecord,
  LineRecord,
  MicBoost,
  NoMonitor,
  Bass,
  Treble,
  Midrange,
  MicBoostLevel,
  Virtual,
  VirtualMute,
};

enum class Unit {
  Percent,       // whole percent on the library's logarithmic scale
  Decibel,       // tone levels: any level, in dB
  WholeDecibel,  // the boost level: whole dB
  Switch,        // mutes and switches: the platform's BOOL
};

struct ControlInfo {
  Control control;
  std::string_view name;  // the command-line name
  Unit unit;
  std::string_view slot;  // the library's state slot behind it
};

// Every control, in the order the mixer prints them.
std::span<const ControlInfo> AllControls();
const ControlInfo& Info(Control control);
std::optional<Control> ControlByName(std::string_view name);
bool IsVirtual(Control control);

// The library's status codes by name: ok, no control, failed, not open.
std::string StatusName(int status);

struct Reading {
  int status = 0;
  double value = 0;  // percent, dB, or the switch's BOOL
};

Reading ReadControl(Control control);
// Returns the status the setter wrote.
int WriteControl(Control control, double value);

// "75 %", "+6 dB", "on"; and the plain form that `get` prints and `set` takes: "75", "6", "on".
std::string FormatValue(Unit unit, double value);
std::string FormatPlain(Unit unit, double value);
// Parses a value for `set`; on failure returns nothing and says why in `error`.
std::optional<double> ParseValue(Unit unit, std::string_view text, std::string& error);

// The range of a control where the library reports one (tone levels, the boost level).
std::optional<std::string> RangeText(Control control);

}  // namespace tavinmix
