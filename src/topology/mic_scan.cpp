#include "topology/scans.h"

namespace tavin {
namespace {

// Walks downstream from `start` and calls `tryPart` on every part whose name holds a boost
// keyword, until it stores a control. Each list is tested in index order and the walk goes on
// below the last part of the list. The keywords: "boost" ("Microphone Boost"), "+2" for the
// stages named by their gain ("Mic +20 dB", "+24 dB"), "agc" for automatic gain controls.
template <class TryPart>
int WalkDownstreamForBoost(IPartsList* start, TryPart tryPart) {
  const KeywordSet boostKeywords("boost", "+2", "agc");
  WalkSteps steps;
  IPartsList* current = start;
  ComPtr<IPartsList> owned;  // the lists this walk obtained itself; start stays the caller's
  for (;;) {
    UINT count = 0;
    if (current->GetCount(&count) != S_OK || count == 0) return 1;
    ComPtr<IPart> part;
    for (UINT i = 0; i < count; ++i) {
      if (!steps.Take()) return 1;
      part.Reset();
      if (current->GetPart(i, part.Receive()) != S_OK) return 1;
      if (boostKeywords.Matches(part.Get()) && tryPart(part.Get())) return 0;
    }
    ComPtr<IPartsList> below;
    const HRESULT hr = part->EnumPartsOutgoing(below.Receive());
    part.Reset();
    owned = std::move(below);
    if (hr != S_OK) return 1;
    current = owned.Get();
  }
}

}  // namespace

int FindBoostSwitch(IPartsList* start, BoostSwitch& slot) {
  return WalkDownstreamForBoost(start, [&slot](IPart* part) {
    return ActivateInto<IAudioAutoGainControl>(part, slot) ||
           ActivateInto<IAudioLoudness>(part, slot);
  });
}

int FindBoostLevel(IPartsList* start, Slot<IAudioVolumeLevel>& slot) {
  return WalkDownstreamForBoost(start, [&slot](IPart* part) { return ActivateInto(part, slot); });
}

int ScanMicTopology(const char* text, EDataFlow flow) {
  ScanEnding ending;
  // A recording level that cannot be read does not stop the scan: the volume is kept, and a
  // restoring close writes back what was saved before (0 until a read succeeds).
  ComPtr<IPart> peer =
      OpenEndpoint(text, flow, card.micEndpointVolume, [](IAudioEndpointVolume* volume) {
        (void)volume->GetMasterVolumeLevel(&card.savedMicRecordLevel);
        return true;
      });
  if (!peer) return 1;

  // The first microphone connector below which a boost control is found decides; below it a
  // switch is preferred to a level. A boost whose setting cannot be read is kept, as the
  // recording volume is.
  const KeywordSet micInput("mic");
  return ForEachMatchingConnector(std::move(peer), micInput, [](IPartsList* downstream) {
    if (FindBoostSwitch(downstream, card.micBoostSwitch) == 0) {
      (void)card.micBoostSwitch.GetEnabled(&card.savedMicBoost);
      return LoopStep::kScanDone;
    }
    if (FindBoostLevel(downstream, card.micBoostLevel) == 0) {
      (void)card.micBoostLevel->GetLevel(0, &card.savedMicBoostLevel);
      return LoopStep::kScanDone;
    }
    return LoopStep::kNextConnector;
  });
}

}  // namespace tavin
