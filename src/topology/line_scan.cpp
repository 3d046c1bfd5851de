#include "devices/lookup.h"
#include "topology/scans.h"

namespace tavin {

int ScanLineTopology(const char* text, EDataFlow flow) {
  ScanEnding ending;
  ComPtr<IDeviceTopology> endpointTopology;
  if (ActivateEndpoint(text, endpointTopology, card.lineEndpointVolume, flow) != 0 ||
      !endpointTopology) {
    return 1;
  }
  (void)card.lineEndpointVolume->GetMasterVolumeLevel(&card.savedLineRecordLevel);  // ignored
  ComPtr<IPart> peer = BridgeToPeerPart(std::move(endpointTopology));
  if (!peer) return 1;

  // Only the second part below a line connector, through the first outgoing part at each
  // step, is tried. Every line connector is handled: the last switch found wins.
  const KeywordSet lineInput("line");
  return ForEachMatchingConnector(std::move(peer), lineInput, [](IPartsList* downstream) {
    ComPtr<IPartsList> secondList;
    {
      ComPtr<IPart> first;
      if (downstream->GetPart(0, first.Receive()) != S_OK) return LoopStep::kEndWith1;
      if (first->EnumPartsOutgoing(secondList.Receive()) != S_OK) return LoopStep::kEndWith1;
    }
    ComPtr<IPart> second;
    if (secondList->GetPart(0, second.Receive()) != S_OK) return LoopStep::kEndWith1;
    ComPtr<IAudioAutoGainControl> agc;
    if (second->Activate(CLSCTX_ALL, IID_IAudioAutoGainControl, agc.ReceiveVoid()) == S_OK) {
      card.lineNoMonitorSwitch.Put(agc.Detach());
      (void)card.lineNoMonitorSwitch->GetEnabled(&card.savedLineNoMonitor);  // ignored
    }
    return LoopStep::kNextConnector;
  });
}

}  // namespace tavin
