// The mixer controls a host sees, one per accessor pair of the library, made from the library's
// tables of the exports and the slots: their names, kinds, the state slot behind each, the
// device that holds it and the exports that read and set it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavinmix {

// The controls the mixer knows by name, in the order it prints them. A control the library's
// table adds and the mixer does not yet place has a value after these, given in the table's
// order (mixer/controls.cpp); AllControls lists it with the rest.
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

// The device whose opening fills a control's slot.
enum class Role { Playback, Microphone, Line, Virtual };

enum class Kind {
  Volume,      // whole percent on the library's logarithmic scale
  Switch,      // mutes and switches: the platform's BOOL
  Tone,        // tone levels: any level, in dB
  BoostLevel,  // the microphone boost level: whole dB
};

struct Reading {
  int status = 0;
  double value = 0;  // percent, dB, or the switch's BOOL
};

struct ControlInfo {
  Control control;
  std::string_view name;  // the command-line name (matched in any letter case), the one the
                          // library's table of the exports gives (tavinsound_tables.h)
  std::string_view slot;  // the library's state slot behind it
  Kind kind;
  Role role;              // the device that holds it
  std::string_view getter;  // the library's exports for it
  std::string_view setter;
  Reading (*read)();
  int (*write)(double value);  // returns the status the setter wrote
};

// Every control, in the order the mixer prints them.
std::span<const ControlInfo> AllControls();
const ControlInfo& Info(Control control);
std::optional<Control> ControlByName(std::string_view name);
bool IsVirtual(Control control);
// Whether the mixer knows the control by name (a value of Control), rather than from the
// library's table alone.
bool IsPlaced(Control control);
// "master, master-mute, ...": every name, for messages.
std::string ControlNames();

// "volume", "switch", "tone", "boost level"; and the unit: "%", "dB", or "" for a switch.
std::string_view KindName(Kind kind);
std::string_view UnitName(Kind kind);

// The library's status codes by name: ok, no control, failed, not open.
std::string StatusName(int status);

Reading ReadControl(Control control);
int WriteControl(Control control, double value);

// The values a control can take where the open devices tell: 0 .. 100 % for a volume, the
// tone range (GetEQRange) and the boost range (GetMicSliderDetails); none for a switch.
struct Range {
  double min = 0, max = 0, step = 0;
};
std::optional<Range> ControlRange(Control control);

// "75 %", "+6 dB", "on" (a switch with another non-zero value: "on (5)").
std::string FormatValue(Kind kind, double value);
// What `get` prints and `set` takes back: "75", "+6", "on".
std::string FormatPlain(Kind kind, double value);
// The tone and boost ranges as the mixer shows them: "-12 .. +12 dB, step 1".
std::optional<std::string> RangeText(Control control);
std::string FormatRange(Kind kind, const Range& range);

// A volume's percent as the level below the top of its range that it stands for (the percent
// scale: 100 % is the top, every tenfold drop is 20 dB lower). The reading is truncated, so
// the level lies between this and the next percent's. Nothing for 0 % (more than 40 dB below).
std::optional<double> VolumeDb(double percent);

}  // namespace tavinmix
