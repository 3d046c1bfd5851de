// The steps the three scans share: the scan opening (endpoint, its volume, the bridge to the
// adapter), the keyword test, a control's activation into its slot, the one-part steps of the
// walks, the adapter connector loop, the scan ending, and the bound on every walk.
#pragma once

#include <utility>

#include <tavin_com.h>

#include "devices/lookup.h"
#include "platform/platform.h"
#include "state/sound_card_state.h"

namespace tavin {

// A walk follows incoming or outgoing lists until a condition holds. A faulty driver can
// report links that loop back, so every walk is bounded: no real adapter topology has more
// than a few hundred parts, and a walk that takes this many steps ends as it ends when it
// finds nothing.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int kWalkStepLimit = 4096;
#else
// The fuzz targets build cards with loops in nearly every run; a lower bound lets them spend
// their time on other inputs. The walks end at it exactly as they end at the real one.
constexpr int kWalkStepLimit = 64;
#endif

class WalkSteps {
 public:
  // Takes one step; false once the limit is reached.
  bool Take() { return taken_++ < kWalkStepLimit; }

 private:
  int taken_ = 0;
};

// Up to three keywords, 8-bit texts widened through the ANSI code page when the set is made.
class KeywordSet {
 public:
  KeywordSet(const char* first, const char* second = nullptr, const char* third = nullptr);

  // Whether the part's name, lower-cased (A to Z), contains one of the keywords. A part whose
  // name cannot be read matches nothing.
  bool Matches(IPart* part) const;

 private:
  static constexpr int kMaxKeywordLength = 8;
  WCHAR keywords_[3][kMaxKeywordLength] = {};
  int count_ = 0;
};

// From the endpoint's device topology (given up here) to the part of the adapter connector
// that the endpoint's connector 0 is connected to. Empty when any step fails.
ComPtr<IPart> BridgeToPeerPart(ComPtr<IDeviceTopology> endpointTopology);

// The opening every scan shares: finds the endpoint by `text`, activates its endpoint volume
// into `volume` and its device topology, lets `saveSettings(volume)` read what a restoring
// close writes back (false ends the scan), then crosses to the adapter: returns the part of
// the adapter connector the endpoint is connected to, or empty when any step failed. What
// was stored in `volume` stays stored.
template <class SaveSettings>
ComPtr<IPart> OpenEndpoint(const char* text, EDataFlow flow, Slot<IAudioEndpointVolume>& volume,
                           SaveSettings saveSettings) {
  ComPtr<IDeviceTopology> topology;
  if (ActivateEndpoint(text, topology, volume, flow) != 0 || !topology) return {};
  if (!saveSettings(volume.Get())) return {};
  return BridgeToPeerPart(std::move(topology));
}

// Activates the control T on `part` into `slot` (a Slot<T>, or a holder that takes a T), which
// releases what it held. False, with the slot unchanged, when the part has no such control.
template <class T, class SlotType>
bool ActivateInto(IPart* part, SlotType& slot) {
  ComPtr<T> control;
  if (ActivateOnPart(part, control) != S_OK) return false;
  slot.Put(control.Detach());
  return true;
}
template <class T>
bool ActivateInto(IPart* part, Slot<T>& slot) {
  return ActivateInto<T, Slot<T>>(part, slot);
}

// One step of a walk through the first part of each list: `part` becomes part 0 of the list
// that feeds it (StepUpstream) or that it feeds (StepDownstream). False when the part has no
// such list or the list gives no part; the walk ends there.
bool StepUpstream(ComPtr<IPart>& part);
bool StepDownstream(ComPtr<IPart>& part);

// What a scan's action on a matching connector tells the connector loop: go on to the next
// connector, or end the scan now as completed (0) or failed (1).
enum class LoopStep { kNextConnector, kScanDone, kScanFailed };

// Walks the connectors of the peer part's adapter topology in index order and runs `action`
// on the downstream list of each connector whose part matches `keywords`. Returns the scan
// result: 1 when the adapter, its connector count, a connector or its part cannot be read,
// else what the action decides, 0 after the last connector.
template <class Action>
int ForEachMatchingConnector(ComPtr<IPart> peer, const KeywordSet& keywords, Action action) {
  ComPtr<IDeviceTopology> adapter;
  const HRESULT got = peer->GetTopologyObject(adapter.Receive());
  peer.Reset();
  if (got != S_OK) return 1;
  UINT connectorCount = 0;
  if (adapter->GetConnectorCount(&connectorCount) != S_OK) return 1;
  for (UINT i = 0; i < connectorCount; ++i) {
    ComPtr<IPart> part;
    {
      ComPtr<IConnector> connector;
      if (adapter->GetConnector(i, connector.Receive()) != S_OK) return 1;
      if (QueryInterfaceInto(connector.Get(), part) != S_OK) return 1;
    }
    if (!keywords.Matches(part.Get())) continue;
    ComPtr<IPartsList> downstream;
    if (part->EnumPartsOutgoing(downstream.Receive()) != S_OK) continue;
    switch (action(downstream.Get())) {
      case LoopStep::kNextConnector:
        break;
      case LoopStep::kScanDone:
        return 0;
      case LoopStep::kScanFailed:
        return 1;
    }
  }
  return 0;
}

// Every exit of a scan ends here: the identifier string the lookup left is released (the
// scan's own interfaces are released by their holders first); deviceOpen stays as it is.
class ScanEnding {
 public:
  ScanEnding() = default;
  ScanEnding(const ScanEnding&) = delete;
  ScanEnding& operator=(const ScanEnding&) = delete;
  ~ScanEnding() { card.foundDeviceId.Reset(); }
};

}  // namespace tavin
