/* The control slots of TavinSound's record: where each control found at open is held, as a
 * table that code expands instead of listing the slots by hand. No code and no types: each
 * table is a macro that applies X to its rows, and a user of the header expands the columns
 * it needs (the library builds its record and its release from it; a mixer takes the names).
 *
 *   X(slot, interface, control)
 *
 *   slot       the record's member, an identifier (masterEndpointVolume)
 *   interface  the platform interface held there; BoostSwitch holds an automatic gain
 *              control where the part has one, else a loudness control
 *   control    the name a user sees for the control, a string ("master"); an endpoint
 *              volume's mute, where a host has one, is that name with "-mute" after it
 *
 * TAVINSOUND_SOUND_CARD_SLOTS lists the slots that opening the sound card fills, in the order
 * in which they are released; TAVINSOUND_VIRTUAL_DEVICE_SLOTS the virtual device's slot,
 * which only OpenVirtual_1 and CloseVirtual_1 touch. */
#ifndef TAVINSOUND_SLOTS_H
#define TAVINSOUND_SLOTS_H

#define TAVINSOUND_SOUND_CARD_SLOTS(X)                                  \
  X(masterEndpointVolume, IAudioEndpointVolume, "master")               \
  X(micEndpointVolume, IAudioEndpointVolume, "mic-record")              \
  X(lineEndpointVolume, IAudioEndpointVolume, "line-record")            \
  X(lineMonitorLevel, IAudioVolumeLevel, "line-monitor")                \
  X(lineMonitorMute, IAudioMute, "line-monitor-mute")                   \
  X(micMonitorLevel, IAudioVolumeLevel, "mic-monitor")                  \
  X(micMonitorMute, IAudioMute, "mic-monitor-mute")                     \
  X(micBoostSwitch, BoostSwitch, "mic-boost")                           \
  X(lineNoMonitorSwitch, IAudioAutoGainControl, "no-monitor")           \
  X(bassControl, IAudioBass, "bass")                                    \
  X(trebleControl, IAudioTreble, "treble")                              \
  X(midrangeControl, IAudioMidrange, "midrange")                        \
  X(micBoostLevel, IAudioVolumeLevel, "mic-boost-level")

#define TAVINSOUND_VIRTUAL_DEVICE_SLOTS(X) \
  X(virtualEndpointVolume, IAudioEndpointVolume, "virtual")

#endif /* TAVINSOUND_SLOTS_H */
