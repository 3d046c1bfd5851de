/* The 44 exports of TavinSound as a table that C, C++ and scripts read: no code and no types,
 * only macros. Each table applies X to its rows, one row a line:
 *
 *   X(name, ordinal, returns, shape, kind, slot, control)
 *
 *   name     the export, as tavinsound.h declares it and the DLL exports it
 *   ordinal  its fixed ordinal in TavinSound.dll
 *   returns  its return type (int or void)
 *   shape    its argument list: TAVINSOUND_PARAMETERS_<shape> is the list as C parameters,
 *            TAVINSOUND_X86_BYTES_<shape> what the arguments take on the 32-bit stack (the
 *            number in the __stdcall decoration, name@bytes)
 *   kind     an accessor's family (VOLUME_GET ... BOOST_SET), which says what it returns on
 *            each path; or what else the export does (OPEN, CLOSE, LISTING, NAMES)
 *   slot     the record's slot an accessor reads (tavinsound_slots.h; GetEQRange reads the
 *            first of the three tone slots), none for the other exports
 *   control  the name a user sees for an accessor's control ("master", "master-mute"), "" for
 *            the other exports
 *
 * TAVINSOUND_ACCESSORS lists the 34 accessors, in the order of their families (volumes,
 * switches, tone, boost level); TAVINSOUND_DEVICE_EXPORTS the 10 that list, open, close and
 * name devices; TAVINSOUND_EXPORTS all 44. The library checks its header against this table
 * when it compiles; the module definition of the DLL is made from it; scripts read it with
 * scripts/export_table.py. */
#ifndef TAVINSOUND_EXPORTS_H
#define TAVINSOUND_EXPORTS_H

/* The argument lists. */
#define TAVINSOUND_PARAMETERS_NOTHING (void)
#define TAVINSOUND_X86_BYTES_NOTHING 0
#define TAVINSOUND_PARAMETERS_FLAG (int restore)
#define TAVINSOUND_X86_BYTES_FLAG 4
#define TAVINSOUND_PARAMETERS_STATUS (int *status)
#define TAVINSOUND_X86_BYTES_STATUS 4
#define TAVINSOUND_PARAMETERS_VALUE_STATUS (int value, int *status)
#define TAVINSOUND_X86_BYTES_VALUE_STATUS 8
#define TAVINSOUND_PARAMETERS_LEVEL_STATUS (double level, int *status)
#define TAVINSOUND_X86_BYTES_LEVEL_STATUS 12
#define TAVINSOUND_PARAMETERS_LEVEL_OUT_STATUS (double *level, int *status)
#define TAVINSOUND_X86_BYTES_LEVEL_OUT_STATUS 8
#define TAVINSOUND_PARAMETERS_LEVEL_RANGE_OUT (double *minimum, double *maximum, double *step)
#define TAVINSOUND_X86_BYTES_LEVEL_RANGE_OUT 12
#define TAVINSOUND_PARAMETERS_STATUS_RANGE_OUT (int *status, int *minimum, int *maximum, int *step)
#define TAVINSOUND_X86_BYTES_STATUS_RANGE_OUT 16
#define TAVINSOUND_PARAMETERS_TEXT (const char *text)
#define TAVINSOUND_X86_BYTES_TEXT 4
#define TAVINSOUND_PARAMETERS_THREE_TEXTS (const char *playbackText, const char *micText, const char *lineText)
#define TAVINSOUND_X86_BYTES_THREE_TEXTS 12
#define TAVINSOUND_PARAMETERS_THREE_NAMES_OUT (char *playbackName, char *lineName, char *micName)
#define TAVINSOUND_X86_BYTES_THREE_NAMES_OUT 12
#define TAVINSOUND_PARAMETERS_COUNT_OUT (int *count)
#define TAVINSOUND_X86_BYTES_COUNT_OUT 4
#define TAVINSOUND_PARAMETERS_INDEX_NAME_OUT (unsigned int index, char *name, char *identifier)
#define TAVINSOUND_X86_BYTES_INDEX_NAME_OUT 12

/* clang-format off */
#define TAVINSOUND_ACCESSORS(X) \
  X(GetMasterVolume, 1, int, STATUS, VOLUME_GET, masterEndpointVolume, "master") \
  X(SetMasterVolume, 2, int, VALUE_STATUS, VOLUME_SET, masterEndpointVolume, "master") \
  X(GetVirtualVolume, 38, int, STATUS, VOLUME_GET, virtualEndpointVolume, "virtual") \
  X(SetVirtualVolume, 39, int, VALUE_STATUS, VOLUME_SET, virtualEndpointVolume, "virtual") \
  X(GetMicRecordVolume, 26, int, STATUS, VOLUME_GET, micEndpointVolume, "mic-record") \
  X(SetMicRecordVolume, 27, int, VALUE_STATUS, VOLUME_SET, micEndpointVolume, "mic-record") \
  X(GetLineRecordVolume, 28, int, STATUS, VOLUME_GET, lineEndpointVolume, "line-record") \
  X(SetLineRecordVolume, 29, int, VALUE_STATUS, VOLUME_SET, lineEndpointVolume, "line-record") \
  X(GetLinePlayBack, 17, int, STATUS, VOLUME_GET, lineMonitorLevel, "line-monitor") \
  X(SetLinePlayBack, 7, int, VALUE_STATUS, VOLUME_SET, lineMonitorLevel, "line-monitor") \
  X(GetMicPlayBack, 18, int, STATUS, VOLUME_GET, micMonitorLevel, "mic-monitor") \
  X(SetMicPlayBack, 10, int, VALUE_STATUS, VOLUME_SET, micMonitorLevel, "mic-monitor") \
  X(GetMasterMute, 3, int, STATUS, SWITCH_GET, masterEndpointVolume, "master-mute") \
  X(SetMasterMute, 4, int, VALUE_STATUS, SWITCH_SET, masterEndpointVolume, "master-mute") \
  X(GetVirtualMute, 41, int, STATUS, SWITCH_GET, virtualEndpointVolume, "virtual-mute") \
  X(SetVirtualMute, 40, int, VALUE_STATUS, SWITCH_SET, virtualEndpointVolume, "virtual-mute") \
  X(GetLinePlayBackMute, 9, int, STATUS, SWITCH_GET, lineMonitorMute, "line-monitor-mute") \
  X(SetLinePlayBackMute, 8, int, VALUE_STATUS, SWITCH_SET, lineMonitorMute, "line-monitor-mute") \
  X(GetMicPlayBackMute, 12, int, STATUS, SWITCH_GET, micMonitorMute, "mic-monitor-mute") \
  X(SetMicPlayBackMute, 11, int, VALUE_STATUS, SWITCH_SET, micMonitorMute, "mic-monitor-mute") \
  X(GetMicBoost, 14, int, STATUS, SWITCH_GET, micBoostSwitch, "mic-boost") \
  X(SetMicBoost, 13, int, VALUE_STATUS, SWITCH_SET, micBoostSwitch, "mic-boost") \
  X(GetNoMonitor, 15, int, STATUS, SWITCH_GET, lineNoMonitorSwitch, "no-monitor") \
  X(SetNoMonitor, 16, int, VALUE_STATUS, SWITCH_SET, lineNoMonitorSwitch, "no-monitor") \
  X(GetBass, 21, int, LEVEL_OUT_STATUS, TONE_GET, bassControl, "bass") \
  X(SetBass, 20, int, LEVEL_STATUS, TONE_SET, bassControl, "bass") \
  X(GetTreble, 23, int, LEVEL_OUT_STATUS, TONE_GET, trebleControl, "treble") \
  X(SetTreble, 22, int, LEVEL_STATUS, TONE_SET, trebleControl, "treble") \
  X(GetMidRange, 25, int, LEVEL_OUT_STATUS, MIDRANGE_GET, midrangeControl, "midrange") \
  X(SetMidRange, 24, int, LEVEL_STATUS, MIDRANGE_SET, midrangeControl, "midrange") \
  X(GetEQRange, 19, int, LEVEL_RANGE_OUT, EQ_RANGE, bassControl, "bass") \
  X(GetMicSliderBoost, 42, int, STATUS, BOOST_GET, micBoostLevel, "mic-boost-level") \
  X(GetMicSliderDetails, 43, int, STATUS_RANGE_OUT, BOOST_DETAILS, micBoostLevel, "mic-boost-level") \
  X(SetMicSliderBoost, 44, int, VALUE_STATUS, BOOST_SET, micBoostLevel, "mic-boost-level")

#define TAVINSOUND_DEVICE_EXPORTS(X) \
  X(OpenSoundCard, 5, int, THREE_TEXTS, OPEN, none, "") \
  X(CloseSoundCard, 6, int, FLAG, CLOSE, none, "") \
  X(OpenDefaultDevices, 30, int, NOTHING, OPEN, none, "") \
  X(GetDeviceNames, 31, void, THREE_NAMES_OUT, NAMES, none, "") \
  X(GetNumberPlayDevices, 32, int, COUNT_OUT, LISTING, none, "") \
  X(GetNumberRecordDevices, 33, int, COUNT_OUT, LISTING, none, "") \
  X(GetPlayBackDevice, 34, int, INDEX_NAME_OUT, LISTING, none, "") \
  X(GetRecordDevice, 35, int, INDEX_NAME_OUT, LISTING, none, "") \
  X(OpenVirtual_1, 36, int, TEXT, OPEN, none, "") \
  X(CloseVirtual_1, 37, int, NOTHING, CLOSE, none, "")
/* clang-format on */

#define TAVINSOUND_EXPORTS(X) TAVINSOUND_ACCESSORS(X) TAVINSOUND_DEVICE_EXPORTS(X)

#endif /* TAVINSOUND_EXPORTS_H */
