#include "devices/lookup.h"
#include "topology/scans.h"

namespace tavin {
namespace {

// Walks downstream from `start` and calls `tryPart` on every part whose name holds a boost
// keyword, until it stores a control. Each list is tested in index order and the walk goes on
// below the last part of the list.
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

int FindBoostSwitch(IPartsList* start, SwitchSlot& slot) {
  return WalkDownstreamForBoost(start, [&slot](IPart* part) {
    ComPtr<IAudioAutoGainControl> agc;
    if (part->Activate(CLSCTX_ALL, IID_IAudioAutoGainControl, agc.ReceiveVoid()) == S_OK) {
      slot.PutAgc(agc.Detach());
      return true;
    }
    ComPtr<IAudioLoudness> loudness;
    if (part->Activate(CLSCTX_ALL, IID_IAudioLoudness, loudness.ReceiveVoid()) == S_OK) {
      slot.PutLoudness(loudness.Detach());
      return true;
    }
    return false;
  });
}

int FindBoostLevel(IPartsList* start, Slot<IAudioVolumeLevel>& slot) {
  return WalkDownstreamForBoost(start, [&slot](IPart* part) {
    ComPtr<IAudioVolumeLevel> level;
    if (part->Activate(CLSCTX_ALL, IID_IAudioVolumeLevel, level.ReceiveVoid()) != S_OK) {
      return false;
    }
    slot.Put(level.Detach());
    return true;
  });
}

int ScanMicTopology(const char* text, EDataFlow flow) {
  ScanEnding ending;
  ComPtr<IDeviceTopology> endpointTopology;
  if (ActivateEndpoint(text, endpointTopology, card.micEndpointVolume, flow) != 0 ||
      !endpointTopology) {
    return 1;
  }
  (void)card.micEndpointVolume->GetMasterVolumeLevel(&card.savedMicRecordLevel);  // ignored
  ComPtr<IPart> peer = BridgeToPeerPart(std::move(endpointTopology));
  if (!peer) return 1;

  // The first microphone connector below which a boost control is found decides; below it a
  // switch is preferred to a level.
  const KeywordSet micInput("mic");
  return ForEachMatchingConnector(std::move(peer), micInput, [](IPartsList* downstream) {
    if (FindBoostSwitch(downstream, card.micBoostSwitch) == 0) {
      (void)card.micBoostSwitch.GetEnabled(&card.savedMicBoost);  // a failed read is ignored
      return LoopStep::kEndWith0;
    }
    if (FindBoostLevel(downstream, card.micBoostLevel) == 0) {
      (void)card.micBoostLevel->GetLevel(0, &card.savedMicBoostLevel);
      return LoopStep::kEndWith0;
    }
    return LoopStep::kNextConnector;
  });
}

}  // namespace tavin
