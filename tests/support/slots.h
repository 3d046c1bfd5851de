// The record's slots as the tests, the fuzz target and the benchmarks name and count them, all
// walked from the slot table (tavinsound_tables.h).
#pragma once

#include <string_view>

#include "state/sound_card_state.h"

namespace tavinsupport {

// Every slot by name, in the order of the slot table (tavinsound_tables.h): the sound card's,
// then the virtual device's.
enum class SlotId {
#define TAVIN_SLOT_ID(slot, Interface, control) slot,
  TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_SLOT_ID) TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_SLOT_ID)
#undef TAVIN_SLOT_ID
};

// The platform interface each slot holds, by SlotId ("IAudioBass"; "BoostSwitch").
inline constexpr std::string_view kSlotInterfaces[] = {
#define TAVIN_SLOT_INTERFACE(slot, Interface, control) #Interface,
    TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_SLOT_INTERFACE)
        TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_SLOT_INTERFACE)
#undef TAVIN_SLOT_INTERFACE
};

inline constexpr int kSlotCount = 0
#define TAVIN_COUNT_SLOT(slot, Interface, control) +1
    TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_COUNT_SLOT) TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_COUNT_SLOT);
#undef TAVIN_COUNT_SLOT

// The slots that opening the sound card fills.
inline constexpr int kSoundCardSlotCount = 0
#define TAVIN_COUNT_SLOT(slot, Interface, control) +1
    TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_COUNT_SLOT);
#undef TAVIN_COUNT_SLOT

inline bool Filled(SlotId id) {
  bool filled = false;
  int index = 0;
  tavin::ForEachSlot([&](const auto& slot, const char*, const char*) {
    if (index++ == static_cast<int>(id)) filled = static_cast<bool>(slot);
  });
  return filled;
}

// The filled slots, the virtual device's included.
inline int FilledSlots() {
  int filled = 0;
  tavin::ForEachSlot([&filled](const auto& slot, const char*, const char*) {
    if (slot) ++filled;
  });
  return filled;
}

}  // namespace tavinsupport
