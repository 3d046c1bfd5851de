/* The control slots of TavinSound's record: where each control found at open is held, as a
 * table that code expands instead of listing the slots by hand. No code and no types: each
 * table is a macro that applies X to its rows, and a user of the header expands the columns
 * it needs (the library builds its record and its release from it; a mixer takes the names
 * and the devices).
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
 * ..._SLOT_ROWS macros, which hand each row to ROW with X; ROW picks the columns. */
#ifndef TAVINSOUND_SLOTS_H
#define TAVINSOUND_SLOTS_H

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

#endif /* TAVINSOUND_SLOTS_H */
