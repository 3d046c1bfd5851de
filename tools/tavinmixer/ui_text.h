// Every text the mixer window shows, in one place: the window's and the devices' captions, the
// rows' names and hints, the values' units and the status of each call. ASCII only: the window
// uses the system's 8-bit functions, as the library's names are 8-bit.
#pragma once

namespace tavinmixer::text {

inline constexpr const char* kWindowTitle = "TavinMixer";
// Registered by CreateMixerWindow and then named again to make the window, both from this one
// constant.
inline constexpr const char* kWindowClass = "TavinMixerWindow";

// The device choices at the top.
inline constexpr const char* kPlaybackDevice = "Playback";
inline constexpr const char* kMicrophoneDevice = "Microphone";
inline constexpr const char* kLineInputDevice = "Line input";
inline constexpr const char* kVirtualDevice = "Virtual device";
// Starts with a space, so it can follow an endpoint's name directly.
inline constexpr const char* kSystemDefault = " (default)";
inline constexpr const char* kNoDevice = "(none)";
// window.cpp makes this box checked; its state is read as the restore flag at close and on a
// refresh.
inline constexpr const char* kRestoreOnClose = "Restore the settings on close";
// The button whose click makes the Mixer list the endpoints again and the drop-downs refill.
inline constexpr const char* kRefreshDevices = "Refresh devices";

// The groups of rows, one per device: "Playback: Speakers (...)".
inline constexpr const char* kGroupSeparator = ": ";
// These follow kGroupSeparator where a group has no endpoint to name, as in "Line input: did not
// open".
inline constexpr const char* kGroupNotChosen = "no device chosen";
inline constexpr const char* kGroupNotOpened = "did not open";

// Row names (what the control does) and the hints shown over them.
inline constexpr const char* kMasterVolume = "Master volume";
// Every hint here is non-empty, since AddHint in rows_view.cpp adds no tip for an empty one; each
// hint shows over both its row's label and its control.
inline constexpr const char* kMasterVolumeHint = "How loud everything on the playback device plays";
inline constexpr const char* kMasterMute = "Master mute";
inline constexpr const char* kMasterMuteHint = "Silences the playback device";
inline constexpr const char* kBass = "Bass";
inline constexpr const char* kBassHint = "Low tones of the playback device, in dB";
inline constexpr const char* kTreble = "Treble";
inline constexpr const char* kTrebleHint = "High tones of the playback device, in dB";
inline constexpr const char* kMidrange = "Mid-range";
inline constexpr const char* kMidrangeHint = "Middle tones of the playback device, in dB";
inline constexpr const char* kLineMonitor = "Line-in heard on speakers";
inline constexpr const char* kLineMonitorHint =
    "How loud the line input is passed through to the playback device (monitor)";
inline constexpr const char* kLineMonitorMute = "Line-in monitor mute";
inline constexpr const char* kLineMonitorMuteHint =
    "Stops passing the line input through to the playback device";
inline constexpr const char* kMicMonitor = "Mic heard on speakers";
inline constexpr const char* kMicMonitorHint =
    "How loud the microphone is passed through to the playback device (monitor)";
inline constexpr const char* kMicMonitorMute = "Mic monitor mute";
inline constexpr const char* kMicMonitorMuteHint =
    "Stops passing the microphone through to the playback device";
inline constexpr const char* kMicRecord = "Mic recording volume";
inline constexpr const char* kMicRecordHint = "How loud the microphone records";
inline constexpr const char* kMicBoost = "Mic boost";
inline constexpr const char* kMicBoostHint = "Switches the microphone's extra amplification on";
inline constexpr const char* kMicBoostLevel = "Mic boost level";
inline constexpr const char* kMicBoostLevelHint = "The microphone's extra amplification, in dB";
inline constexpr const char* kLineRecord = "Line-in recording volume";
inline constexpr const char* kLineRecordHint = "How loud the line input records";
inline constexpr const char* kLineSwitch = "Line-in switch (no monitor)";
inline constexpr const char* kLineSwitchHint =
    "The on/off switch on the line input's path (no monitor)";
inline constexpr const char* kVirtualVolume = "Virtual volume";
inline constexpr const char* kVirtualVolumeHint = "How loud the virtual playback device plays";
inline constexpr const char* kVirtualMute = "Virtual mute";
inline constexpr const char* kVirtualMuteHint = "Silences the virtual playback device";

// Values.
inline constexpr const char* kPercent = " %";
// Like kPercent above, it starts with a space so that it follows a number: -6 reads "-6 dB".
inline constexpr const char* kDecibel = " dB";
inline constexpr const char* kVolumeOff = " (40 dB or more below full)";
// Separators that carry their own spaces and comma, to go between numbers.
inline constexpr const char* kRangeTo = " to ";
inline constexpr const char* kRangeStep = ", step ";
// Words for a switch's value; kSwitchBox is the caption rows_view.cpp gives each switch's check
// box.
inline constexpr const char* kSwitchOn = "on";
inline constexpr const char* kSwitchOff = "off";
inline constexpr const char* kSwitchBox = "On";

// A row without a value says why.
inline constexpr const char* kNoControl = "no control on this device";
// Texts of the kind RowText shows in place of a value.
inline constexpr const char* kNotOpen = "sound card not open";
inline constexpr const char* kFailed = "the call on the control failed";
inline constexpr const char* kUnknownStatus = "unknown status";
// Ends inside an open parenthesis, as kListFailed does, so the text built on it has to close it.
inline constexpr const char* kStatusPrefix = " (status ";
// Ends with ": " so the reason the set failed can follow.
inline constexpr const char* kSetFailed = "setting it failed: ";
inline constexpr const char* kNoRange = "its range does not read";

// The status line at the bottom.
inline constexpr const char* kOpened = "Opened: ";
inline constexpr const char* kNothingOpened = "No device is open.";
inline constexpr const char* kDidNotOpen = " did not open";
inline constexpr const char* kListFailed = "The devices could not be listed (result ";
// One for a close that wrote the saved settings back and one for a close that did not.
inline constexpr const char* kClosedRestored = "Closed the sound card, settings restored.";
inline constexpr const char* kClosedKept = "Closed the sound card, settings kept.";

// Command line and the simulated sound system.
inline constexpr const char* kUsage =
    "usage: TavinMixer.exe [--card FILE] [--save FILE]\n"
    "  --card FILE  load this card first (tavinsim.dll registered as the audio device enumerator)\n"
    "  --save FILE  write the simulated card to FILE after each change made in the window and\n"
    "               after the window closes the sound card";
// Its own words say when it applies: --card or --save given without the simulator registered.
inline constexpr const char* kNeedsSimulator =
    "--card and --save need the simulated sound system: tavinsim.dll registered as the audio "
    "device enumerator";
// Ends with ": " so the reason LoadCard gives can follow.
inline constexpr const char* kCardRefused = "The card was refused: ";
// AfterChange appends the --save path to it and shows the line on the status bar.
inline constexpr const char* kSaveFailed = "The card could not be written to ";

}  // namespace tavinmixer::text
