/* The tables of TavinSound: the slots of its record, its 44 exports and the steps of its
 * restoring close, each control's rows written once, in this one file, and expanded by the
 * code that needs them instead of lists written by hand. No code and no types: each table is a
 * macro that applies X (or ROW, or STEP) to its rows, one row a line. C, C++, CMake and the
 * scripts (scripts/export_table.py) read it.
 *
 * A new control is a row in the slot table, the rows of its accessors in the table of the
 * exports and its step in the restoring close; the record, its release, the module definition
 * of the DLL, the bindings, the mixers and the tests' walks follow from them.
 *
 * ---- The slots ----
 *
 * Where each control found at open is held in the record. A user expands the columns it
 * needs (the library builds its record and its release from them; a mixer takes the names and
 * the devices):
 *
 *   X(slot, interface, control)                 TAVINSOUND_SOUND_CARD_SLOTS and the others
 *   X(slot, interface, control, device)         the tables named ..._WITH_DEVICES
 *   X(slot, interface, control, device, saved)  the tables named ..._WITH_SAVED_SETTINGS
 *
 *   slot       the record's member, an identifier (masterEndpointVolume)
 *   interface  the platform interface held there; BoostSwitch holds an automatic gain
 *              control where the part has one, else a loudness control
 *   control    the name a user sees for the control, a string ("master"); an endpoint
 *              volume's mute, where a host has one, is that name with "-mute" after it
 *   device     the device whose opening fills the slot: PLAYBACK, MICROPHONE, LINE (the three
 *              devices of OpenSoundCard) or VIRTUAL (OpenVirtual_1)
 *   saved      the record's members that keep the control's setting read when it was found,
 *              which a restoring close writes back: LEVEL(member), a level in dB (float);
 *              STATE(member), a switch's or mute's state (BOOL); LEVEL_AND_STATE(level,
 *              state), both; NOTHING for a slot whose setting is not kept. A user pastes its
 *              own prefix to the first word (PREFIX_##saved) to expand it.
 *
 * TAVINSOUND_SOUND_CARD_SLOTS lists the slots that opening the sound card fills, in the order
 * in which they are released; TAVINSOUND_VIRTUAL_DEVICE_SLOTS the virtual device's slot,
 * which only OpenVirtual_1 and CloseVirtual_1 touch. The rows are written once, in the
 * ..._SLOT_ROWS macros, which hand each row to ROW with X; ROW picks the columns.
 *
 * ---- The exports ----
 *
 * Each export, its fixed ordinal and argument list, and for an accessor the slot it reads:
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
 *   slot     the record's slot an accessor reads (above; GetEQRange reads the
 *            first of the three tone slots), none for the other exports
 *   control  the name a user sees for an accessor's control ("master", "master-mute"), "" for
 *            the other exports
 *
 * TAVINSOUND_ACCESSORS lists the 34 accessors, in the order of their families (volumes,
 * switches, tone, boost level); TAVINSOUND_DEVICE_EXPORTS the 10 that list, open, close and
 * name devices; TAVINSOUND_EXPORTS all 44. The library checks its header against this table
 * when it compiles; the module definition of the DLL is made from it; scripts read it with
 * scripts/export_table.py. */
#ifndef TAVINSOUND_TABLES_H
#define TAVINSOUND_TABLES_H

/* clang-format off */
#define TAVINSOUND_SOUND_CARD_SLOT_ROWS(ROW, X)                                                                              \
  ROW(X, masterEndpointVolume, IAudioEndpointVolume, "master", PLAYBACK, LEVEL_AND_STATE(savedMasterLevel, savedMasterMute)) \
  ROW(X, micEndpointVolume, IAudioEndpointVolume, "mic-record", MICROPHONE, LEVEL(savedMicRecordLevel))                      \
  ROW(X, lineEndpointVolume, IAudioEndpointVolume, "line-record", LINE, LEVEL(savedLineRecordLevel))                         \
  ROW(X, lineMonitorLevel, IAudioVolumeLevel, "line-monitor", PLAYBACK, LEVEL(savedLineMonitorLevel))                        \
  ROW(X, lineMonitorMute, IAudioMute, "line-monitor-mute", PLAYBACK, STATE(savedLineMonitorMute))                            \
  ROW(X, micMonitorLevel, IAudioVolumeLevel, "mic-monitor", PLAYBACK, LEVEL(savedMicMonitorLevel))                           \
  ROW(X, micMonitorMute, IAudioMute, "mic-monitor-mute", PLAYBACK, STATE(savedMicMonitorMute))                               \
  ROW(X, micBoostSwitch, BoostSwitch, "mic-boost", MICROPHONE, STATE(savedMicBoost))                                         \
  ROW(X, lineNoMonitorSwitch, IAudioAutoGainControl, "no-monitor", LINE, STATE(savedLineNoMonitor))                          \
  ROW(X, bassControl, IAudioBass, "bass", PLAYBACK, LEVEL(savedBassLevel))                                                   \
  ROW(X, trebleControl, IAudioTreble, "treble", PLAYBACK, LEVEL(savedTrebleLevel))                                           \
  ROW(X, midrangeControl, IAudioMidrange, "midrange", PLAYBACK, LEVEL(savedMidrangeLevel))                                   \
  ROW(X, micBoostLevel, IAudioVolumeLevel, "mic-boost-level", MICROPHONE, LEVEL(savedMicBoostLevel))

#define TAVINSOUND_VIRTUAL_DEVICE_SLOT_ROWS(ROW, X)                                                                          \
  ROW(X, virtualEndpointVolume, IAudioEndpointVolume, "virtual", VIRTUAL, NOTHING)
/* clang-format on */

/* The columns a row gives X. */
#define TAVINSOUND_SLOT_COLUMNS(X, slot, Interface, control, device, saved) \
  X(slot, Interface, control)
#define TAVINSOUND_SLOT_COLUMNS_WITH_DEVICE(X, slot, Interface, control, device, saved) \
  X(slot, Interface, control, device)
#define TAVINSOUND_SLOT_COLUMNS_WITH_SAVED_SETTINGS(X, slot, Interface, control, device, saved) \
  X(slot, Interface, control, device, saved)

#define TAVINSOUND_SOUND_CARD_SLOTS(X) TAVINSOUND_SOUND_CARD_SLOT_ROWS(TAVINSOUND_SLOT_COLUMNS, X)
#define TAVINSOUND_VIRTUAL_DEVICE_SLOTS(X) \
  TAVINSOUND_VIRTUAL_DEVICE_SLOT_ROWS(TAVINSOUND_SLOT_COLUMNS, X)
#define TAVINSOUND_SOUND_CARD_SLOTS_WITH_DEVICES(X) \
  TAVINSOUND_SOUND_CARD_SLOT_ROWS(TAVINSOUND_SLOT_COLUMNS_WITH_DEVICE, X)
#define TAVINSOUND_VIRTUAL_DEVICE_SLOTS_WITH_DEVICES(X) \
  TAVINSOUND_VIRTUAL_DEVICE_SLOT_ROWS(TAVINSOUND_SLOT_COLUMNS_WITH_DEVICE, X)
#define TAVINSOUND_SOUND_CARD_SLOTS_WITH_SAVED_SETTINGS(X) \
  TAVINSOUND_SOUND_CARD_SLOT_ROWS(TAVINSOUND_SLOT_COLUMNS_WITH_SAVED_SETTINGS, X)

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

/* ---- The restoring close ----
 *
 * The setters that a close asked to restore calls, in this order (the order is the library's:
 * hosts see these calls, each setter's own steps included), each writing back a setting saved
 * when its control was found:
 *
 *   STEP(setter, slot, saved, how)
 *
 *   setter  an export of the table above
 *   slot    the slot whose control the setter writes
 *   saved   the record's member that holds the saved setting (the slot table's saved column)
 *   how     how the saved value becomes the setter's argument:
 *             PERCENT       a level in dB, as a percent of the range the slot's control
 *                           reports now (endpoint volume or part level); not called while the
 *                           slot is empty, whose range cannot be read
 *             STATE         a switch's or mute's state as it was read
 *             STATE_0_OR_1  the state as 0 or 1 (the setter keeps only the low 8 bits of its
 *                           argument, so a saved 256 would unmute)
 *             LEVEL         the level in dB
 *             WHOLE_DB      the level in whole dB, its fraction dropped
 *
 * A setter whose slot is empty writes nothing, as it does for a host. */
/* clang-format off */
#define TAVINSOUND_RESTORE_STEPS(STEP) \
  STEP(SetMasterVolume, masterEndpointVolume, savedMasterLevel, PERCENT) \
  STEP(SetMasterMute, masterEndpointVolume, savedMasterMute, STATE_0_OR_1) \
  STEP(SetLinePlayBack, lineMonitorLevel, savedLineMonitorLevel, PERCENT) \
  STEP(SetLinePlayBackMute, lineMonitorMute, savedLineMonitorMute, STATE) \
  STEP(SetMicPlayBack, micMonitorLevel, savedMicMonitorLevel, PERCENT) \
  STEP(SetMicPlayBackMute, micMonitorMute, savedMicMonitorMute, STATE) \
  STEP(SetNoMonitor, lineNoMonitorSwitch, savedLineNoMonitor, STATE) \
  STEP(SetMicBoost, micBoostSwitch, savedMicBoost, STATE) \
  STEP(SetBass, bassControl, savedBassLevel, LEVEL) \
  STEP(SetMidRange, midrangeControl, savedMidrangeLevel, LEVEL) \
  STEP(SetTreble, trebleControl, savedTrebleLevel, LEVEL) \
  STEP(SetMicRecordVolume, micEndpointVolume, savedMicRecordLevel, PERCENT) \
  STEP(SetLineRecordVolume, lineEndpointVolume, savedLineRecordLevel, PERCENT) \
  STEP(SetMicSliderBoost, micBoostLevel, savedMicBoostLevel, WHOLE_DB)
/* clang-format on */

#endif /* TAVINSOUND_TABLES_H */
