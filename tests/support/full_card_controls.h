// What each control is on the api-full card (tests/cards/api-full.json), and what the tests
// expect of it there, in one place: a new control takes its facts here.
//
//  - Where it sits: the endpoint or part, the key of its level and of its switch, and the
//    adapter a part belongs to. One row per slot of the slot table, in the table's order: a
//    slot without its row here does not compile, so a test that walks the accessors finds
//    every control on the card.
//  - What each accessor gives on each path of the status order (the status walk,
//    tests/api/accessor_status_test.cpp, fails on an accessor without its row).
//  - The order in which a restoring close writes the setters, and the levels the volumes come
//    back at (tests/api/restore_test.cpp fails on a setter missing from either).
//  - For a volume, the facts of its percent scale (tests/api/level_scale_test.cpp fails on a
//    volume setter without its row).
//
// The restore's order is written out here, not taken from the library's table of steps: it is
// what the tests expect of the library.
#pragma once

#include <tavinsound.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "slots.h"

namespace tavinsupport {

// ---- Where each control sits -----------------------------------------------------------------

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
              "one row per slot of the slot table, in its order, on the api-full card");

inline const SlotOnCard& OnFullCard(SlotId slot) {
  return kSlotsOnFullCard[static_cast<int>(slot)];
}

// ---- What each accessor gives on each path ---------------------------------------------------
//
// The accessor's slot (from the accessor table) must be filled on the api-full card; the fail
// key goes on the slot's node there.
struct AccessorOnFullCard {
  const char* accessor;
  const char* failKey;  // the call the accessor examines
  int okResult;         // on the api-full card
  int failedResult;
  int emptyResult;      // on StatusNotOpen and StatusNoControl
  double okLevel = 0;   // GetBass, GetTreble, GetMidRange on the api-full card
};

inline constexpr AccessorOnFullCard kAccessorsOnFullCard[] = {
    // Volumes: 31 = trunc(100 * 10^(-10/20)), 3 for -30 dB, 10 for -20 dB, 25 for 0 dB on a
    // maximum of +12, 31 for +2 on +12, 12 for -6 on +12.
    {"GetMasterVolume", "GetChannelVolumeLevel", 31, 0, 0},
    {"SetMasterVolume", "SetChannelVolumeLevel", 50, 50, 0},
    {"GetVirtualVolume", "GetChannelVolumeLevel", 3, 0, 0},
    {"SetVirtualVolume", "SetChannelVolumeLevel", 50, 50, 0},
    {"GetMicRecordVolume", "GetMasterVolumeLevel", 10, 0, 0},
    {"SetMicRecordVolume", "SetMasterVolumeLevel", 50, 50, 0},
    {"GetLineRecordVolume", "GetMasterVolumeLevel", 25, 0, 0},
    {"SetLineRecordVolume", "SetMasterVolumeLevel", 50, 50, 0},
    // A failing read of the line monitor's level at open leaves the level control stored
    // (only its mute is not sought), so the getter still meets the failure.
    {"GetLinePlayBack", "IAudioVolumeLevel.GetLevel", 31, 0, 0},
    {"SetLinePlayBack", "IAudioVolumeLevel.SetLevel", 50, 0, 0},
    {"GetMicPlayBack", "IAudioVolumeLevel.GetLevel", 12, 0, 0},
    {"SetMicPlayBack", "IAudioVolumeLevel.SetLevel", 50, 0, 0},
    // Switches: the card holds master, virtual, line monitor and line switch off, the
    // microphone monitor mute and the boost switch on.
    {"GetMasterMute", "GetMute", 0, 0, 0},
    {"SetMasterMute", "SetMute", 0, 0, 0},
    {"GetVirtualMute", "GetMute", 0, 0, 0},
    {"SetVirtualMute", "SetMute", 0, 0, 0},
    {"GetLinePlayBackMute", "GetMute", 0, 0, 0},
    {"SetLinePlayBackMute", "SetMute", 0, 0, 0},
    {"GetMicPlayBackMute", "GetMute", 1, 0, 0},
    {"SetMicPlayBackMute", "SetMute", 0, 0, 0},
    {"GetMicBoost", "GetEnabled", 1, 0, 0},
    {"SetMicBoost", "SetEnabled", 0, 0, 0},
    {"GetNoMonitor", "GetEnabled", 0, 0, 0},
    {"SetNoMonitor", "SetEnabled", 0, 0, 0},
    // Tone and boost levels.
    {"GetBass", "IAudioBass.GetLevel", 0, 1, 1, 2.0},
    {"SetBass", "IAudioBass.SetLevel", 0, 1, 1},
    {"GetTreble", "IAudioTreble.GetLevel", 0, 1, 1, -3.0},
    {"SetTreble", "IAudioTreble.SetLevel", 0, 1, 1},
    {"GetMidRange", "IAudioMidrange.GetLevel", 1, 1, 1, 1.0},
    {"SetMidRange", "IAudioMidrange.SetLevel", 1, 1, 1},
    // A failed range query is not examined: 0 with the outputs at 0.0.
    {"GetEQRange", "IAudioBass.GetLevelRange", 0, 0, -1 /* the code */},
    {"GetMicSliderBoost", "GetLevel", 10, 0, 0},
    {"GetMicSliderDetails", "GetLevelRange", 0, 1, 1},
    {"SetMicSliderBoost", "SetLevel", 0, 1, 1},
};

// ---- The restoring close ----------------------------------------------------------------------

// The setters a restoring close writes through, in the order it must call them: every setter
// of the sound card's controls.
inline constexpr const char* kRestoreOrder[] = {
    "SetMasterVolume",     "SetMasterMute",      "SetLinePlayBack", "SetLinePlayBackMute",
    "SetMicPlayBack",      "SetMicPlayBackMute", "SetNoMonitor",    "SetMicBoost",
    "SetBass",             "SetMidRange",        "SetTreble",       "SetMicRecordVolume",
    "SetLineRecordVolume", "SetMicSliderBoost"};

// The levels (per channel) each volume comes back at when a restoring close follows a change
// of every control on the api-full card, by the setter that writes it back: quantised to a
// whole percentage of the range the control reports at close.
inline const std::map<std::string, std::vector<double>>& RestoredVolumesOnFullCard() {
  static const std::map<std::string, std::vector<double>> volumes = {
      {"SetMasterVolume", {-10.1721, -10.1721}},  // saved -10 (the highest channel): 31 %
      {"SetLinePlayBack", {1.8279, 1.8279}},      // saved +2 on +12: 31 %
      {"SetMicPlayBack", {-6.4164, -6.4164}},     // saved -6 on +12: 12 %
      {"SetMicRecordVolume", {-20.0}},            // saved -20 on 0: 10 %
      {"SetLineRecordVolume", {-0.0412}},         // saved 0 on +12: 25 %
  };
  return volumes;
}

// ---- The volumes' percent scale ---------------------------------------------------------------
//
// A volume control of the api-full card with its getter and setter; where it sits on the card
// follows from its slot.
struct VolumeOnFullCard {
  const char* name;
  SlotId slot;
  bool everyChannel;  // the setter writes each channel (else the endpoint's master level)
  bool failedReturnsPercent;
  int(TAVINSOUND_CALL* get)(int*);
  int(TAVINSOUND_CALL* set)(int, int*);
  const char* node() const { return OnFullCard(slot).node; }
};

inline constexpr VolumeOnFullCard kVolumesOnFullCard[] = {
    {"master", SlotId::masterEndpointVolume, true, true, GetMasterVolume, SetMasterVolume},
    {"virtual", SlotId::virtualEndpointVolume, true, true, GetVirtualVolume, SetVirtualVolume},
    {"mic record", SlotId::micEndpointVolume, false, true, GetMicRecordVolume,
     SetMicRecordVolume},
    {"line record", SlotId::lineEndpointVolume, false, true, GetLineRecordVolume,
     SetLineRecordVolume},
    {"line monitor", SlotId::lineMonitorLevel, true, false, GetLinePlayBack, SetLinePlayBack},
    {"mic monitor", SlotId::micMonitorLevel, true, false, GetMicPlayBack, SetMicPlayBack},
};

}  // namespace tavinsupport
