// The words a card gives an endpoint's state ("active", "disabled", "notpresent",
// "unplugged"), with the platform's state each stands for. The simulator reads them from a card
// and an event and writes them in its snapshot; tavinmix's capture writes them in the card it
// makes of a machine.
//
// The platform is the Windows SDK on Windows and the simulated sound system's declarations of
// the same names elsewhere.
#ifndef TAVIN_DEVICE_STATES_H
#define TAVIN_DEVICE_STATES_H

#if defined(_WIN32)
#include <tavin_windows_audio.h>
#else
#include <tavinsim_platform.h>
#endif

#include <string_view>

namespace tavin {

struct DeviceStateWord {
  const char* word;
  DWORD state;
};

inline constexpr DeviceStateWord kDeviceStateWords[] = {
    {"active", DEVICE_STATE_ACTIVE},
    {"disabled", DEVICE_STATE_DISABLED},
    {"notpresent", DEVICE_STATE_NOTPRESENT},
    {"unplugged", DEVICE_STATE_UNPLUGGED},
};

// The state `word` stands for; false, with `*state` untouched, for any other word (a word with
// more after it, a NUL included, is another word).
inline bool DeviceStateOfWord(std::string_view word, DWORD* state) {
  for (const DeviceStateWord& known : kDeviceStateWords) {
    if (word == known.word) {
      *state = known.state;
      return true;
    }
  }
  return false;
}

// The word for `state`; nullptr for a state that is not exactly one of the four.
inline const char* WordOfDeviceState(DWORD state) {
  for (const DeviceStateWord& known : kDeviceStateWords) {
    if (state == known.state) return known.word;
  }
  return nullptr;
}

}  // namespace tavin

#endif  // TAVIN_DEVICE_STATES_H
