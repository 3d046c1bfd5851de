// What the window shows, apart from the window: the endpoints and the picked devices, one row
// per control with its last reading, and the texts of rows, groups and the status line. The
// window reads it and calls it when a person acts; the tests drive it the same way.
#pragma once

#include <array>
#include <string>

#include "controls.h"
#include "devices.h"

namespace tavinmixer {

struct Row {
  Reading reading;
  int setStatus = TAVIN_STATUS_OK;  // of the last set made here, until the next reading changes
  // A volume reads back one lower about half the time (the percent scale), and a level may read
  // back rounded: the slider stays where it was put while the control reads what that set gave,
  // so that the next step of a slider moves on from there.
  bool placed = false;
  double placedValue = 0;
  double placedReading = 0;
};

class Mixer {
 public:
  // Lists the endpoints and opens the first choice of each device.
  void Start();
  // Closes (writing back the saved settings when restore: see Close), lists the endpoints again
  // and opens the same endpoints where they are still there, else the first choices.
  void RefreshDevices(bool restore);
  // Closes and opens with another pick for one device.
  void Pick(Device device, int endpoint, bool restore);
  // Closes the sound card and the virtual device. With restore, and only when a row was set
  // here since they were opened, writes back what they held then: the sound card's saved
  // settings (the library's restoring close) and the virtual device's volume and mute, which
  // the library does not keep. A volume written back goes through the percent scale and may
  // come back one percent lower, so a close after no change writes nothing.
  void Close(bool restore);

  // Reads every row again; true when anything shown changed.
  bool ReadAll();
  // Sets a row's control from the window (a percent, dB, or 0 and 1), then reads it back.
  void Set(int row, double value);

  const Endpoints& endpoints() const { return endpoints_; }
  const Picks& picks() const { return picks_; }
  const OpenOutcome& outcome() const { return outcome_; }
  const Row& row(int index) const { return rows_[index]; }

  // The value or, without one, why ("no control on this device").
  std::string RowText(int index) const;
  // Whether the row's control can be used: it reads, and a slider has a range.
  bool RowEnabled(int index) const;
  // Where the row's slider or check box stands.
  double RowValue(int index) const;
  // "Playback: Speakers (Reference Audio)", "Line input: did not open".
  std::string GroupCaption(Device device) const;
  // One line on what is open and what did not open.
  std::string StatusLine() const;

 private:
  void Open(const Picks& picks);
  void RestoreVirtualDevice();

  Endpoints endpoints_;
  Picks picks_{kNone, kNone, kNone, kNone};
  OpenOutcome outcome_;
  std::array<Row, kControls.size()> rows_{};
  std::array<Reading, kControls.size()> atOpen_{};  // what each row read when opened
  bool changed_ = false;  // a row was set here since the devices were opened
  bool open_ = false;
};

const char* DeviceCaption(Device device);

}  // namespace tavinmixer
