// The mixer's rows: one per control the library serves, with the exports that read and set it,
// and what a reading looks like as text. Plain data and the library's exports only, so that the
// same rows run in the window on Windows and in the tests on the simulated sound system.
#pragma once

#include <tavinsound.h>
#include <tavinsound_tables.h>

#include <array>
#include <string>
#include <string_view>

namespace tavinmixer {

// The four devices a host picks; every control belongs to one of them (the monitors are found in
// the playback device's topology, so they belong to it).
enum class Device { kPlayback, kMicrophone, kLineInput, kVirtual };
inline constexpr int kDeviceCount = 4;

enum class Kind {
  kVolume,      // percent on the library's scale, 0 to 100 by 1
  kSwitch,      // on or off
  kTone,        // dB, in the range the tone controls report
  kBoostLevel,  // whole dB, in the microphone boost's range
};

// The accessors as the header declares them (__stdcall on 32-bit Windows).
using GetIntFn = int(TAVINSOUND_CALL*)(int* status);
using SetIntFn = int(TAVINSOUND_CALL*)(int value, int* status);
using GetToneFn = int(TAVINSOUND_CALL*)(double* level, int* status);
using SetToneFn = int(TAVINSOUND_CALL*)(double level, int* status);

struct Control {
  const char* name;  // the table's name for it ("master", "master-mute", "bass")
  Device device;
  Kind kind;
  const char* label;  // what a person reads on the row
  const char* hint;   // one sentence more, shown over the row
  GetIntFn getInt = nullptr;  // volumes, switches, the boost level
  SetIntFn setInt = nullptr;
  GetToneFn getTone = nullptr;  // tones
  SetToneFn setTone = nullptr;
};

// How many controls the library serves: one per getter of its table of exports.
inline constexpr std::size_t kControlCount = 0
#define TAVINMIXER_COUNT_GETTER(name, ordinal, returns, shape, kind, slot, control) \
  +(std::string_view(#kind).ends_with("_GET") ? 1 : 0)
    TAVINSOUND_ACCESSORS(TAVINMIXER_COUNT_GETTER);
#undef TAVINMIXER_COUNT_GETTER

// Every control, grouped by device in the order the window shows them.
extern const std::array<Control, kControlCount> kControls;

struct Range {
  double minimum = 0;
  double maximum = 0;
  double step = 0;
};

struct Reading {
  int status = TAVIN_STATUS_NOT_OPEN;
  double value = 0;  // percent, dB, or 0 and 1 for a switch; 0 unless the status is ok
  Range range;       // where the value can go; valid when hasRange
  bool hasRange = false;
};

// Reads the control and its range through the exports. A switch's value is 0 or 1.
Reading Read(const Control& control);

// Sets the control (a percent, dB, or 0 and 1) and returns the status the setter wrote.
int Write(const Control& control, double value);

// A slider over a range: positions 0 .. Positions(range), left to right.
int Positions(const Range& range);
int PositionOf(const Range& range, double value);
double ValueAt(const Range& range, int position);

// "10 % (-20.0 dB)", "+2.0 dB", "+20 dB", "on"; for a reading without a value, why
// ("no control on this device").
std::string ValueText(const Control& control, const Reading& reading);
std::string StatusText(int status);

// The level a volume percentage stands for, in dB below the top of its range (100 % is 0, 10 %
// is -20); below 1 % it stands for no level (the library writes the range minimum).
std::string VolumeDecibels(int percent);

}  // namespace tavinmixer
