// Where each slot's control sits on the api-full card (tests/cards/api-full.json): the endpoint
// or part, the key of its level and of its switch, and the adapter a part belongs to. One row
// per slot of tavinsound_slots.h, in the table's order: a slot without its row here does not
// compile, so a test that walks the accessors finds every control on the card.
#pragma once

#include <iterator>

#include "slots.h"

namespace tavinsupport {

// The card's endpoints.
inline constexpr const char* kFullSpeakers =
    "{0.0.0.00000000}.{a11ce000-0000-4000-8000-000000000001}";
inline constexpr const char* kFullVirtualCable =
    "{0.0.0.00000000}.{a11ce000-0000-4000-8000-000000000002}";
inline constexpr const char* kFullMicrophone =
    "{0.0.1.00000000}.{a11ce000-0000-4000-8000-000000000003}";
inline constexpr const char* kFullLineIn =
    "{0.0.1.00000000}.{a11ce000-0000-4000-8000-000000000004}";
inline constexpr const char* kFullUsbMicrophone =
    "{0.0.1.00000000}.{a11ce000-0000-4000-8000-000000000005}";

// Its two adapters.
inline constexpr const char* kFullMainAdapter = "API Test Audio";
inline constexpr const char* kFullUsbAdapter = "USB Microphone Adapter";

struct SlotOnCard {
  SlotId slot;
  const char* node;      // the endpoint's or part's id
  const char* level;     // the snapshot's key of its levels ("volume", "bass"), or null
  const char* state;     // the key of its on/off state ("mute", "agc", "endpoint-mute" for an
                         // endpoint volume's mute), or null
  const char* adapter;   // the adapter a part belongs to; null for an endpoint's volume
};

inline constexpr SlotOnCard kSlotsOnFullCard[] = {
    {SlotId::masterEndpointVolume, kFullSpeakers, "volume", "endpoint-mute", nullptr},
    {SlotId::micEndpointVolume, kFullMicrophone, "volume", "endpoint-mute", nullptr},
    {SlotId::lineEndpointVolume, kFullLineIn, "volume", "endpoint-mute", nullptr},
    {SlotId::lineMonitorLevel, "line-vol", "volume", nullptr, kFullMainAdapter},
    {SlotId::lineMonitorMute, "line-mute", nullptr, "mute", kFullMainAdapter},
    {SlotId::micMonitorLevel, "mic-vol", "volume", nullptr, kFullMainAdapter},
    {SlotId::micMonitorMute, "mic-mute", nullptr, "mute", kFullMainAdapter},
    {SlotId::micBoostSwitch, "mic-boost", nullptr, "agc", kFullMainAdapter},
    {SlotId::lineNoMonitorSwitch, "line-switch", nullptr, "agc", kFullMainAdapter},
    {SlotId::bassControl, "tone", "bass", nullptr, kFullMainAdapter},
    {SlotId::trebleControl, "tone", "treble", nullptr, kFullMainAdapter},
    {SlotId::midrangeControl, "tone", "midrange", nullptr, kFullMainAdapter},
    {SlotId::micBoostLevel, "usb-boost", "volume", nullptr, kFullUsbAdapter},
    {SlotId::virtualEndpointVolume, kFullVirtualCable, "volume", "endpoint-mute", nullptr},
};

consteval bool EverySlotOnTheFullCard() {
  if (std::size(kSlotsOnFullCard) != static_cast<std::size_t>(kSlotCount)) return false;
  for (int i = 0; i < kSlotCount; ++i) {
    if (kSlotsOnFullCard[i].slot != static_cast<SlotId>(i)) return false;
  }
  return true;
}
static_assert(EverySlotOnTheFullCard(),
              "one row per slot of tavinsound_slots.h, in its order, on the api-full card");

inline const SlotOnCard& OnFullCard(SlotId slot) {
  return kSlotsOnFullCard[static_cast<int>(slot)];
}

}  // namespace tavinsupport
