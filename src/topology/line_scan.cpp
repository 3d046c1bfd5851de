#include "topology/scans.h"

namespace tavin {

int ScanLineTopology(const char* text, EDataFlow flow) {
  ScanEnding ending;
  // A recording level that cannot be read does not stop the scan: the volume is kept, and a
  // restoring close writes back what was saved before (0 until a read succeeds).
  ComPtr<IPart> peer =
      OpenEndpoint(text, flow, card.lineEndpointVolume, [](IAudioEndpointVolume* volume) {
        (void)volume->GetMasterVolumeLevel(&card.savedLineRecordLevel);
        return true;
      });
  if (!peer) return 1;

  // Only the second part below a line connector, through the first outgoing part at each
  // step, is tried. Every line connector is handled: the last switch found wins, and a switch
  // whose state cannot be read is kept, as the recording volume is.
  const KeywordSet lineInput("line");
  return ForEachMatchingConnector(std::move(peer), lineInput, [](IPartsList* downstream) {
    ComPtr<IPart> second;
    if (downstream->GetPart(0, second.Receive()) != S_OK || !StepDownstream(second)) {
      return LoopStep::kScanFailed;
    }
    if (ActivateInto(second.Get(), card.lineNoMonitorSwitch)) {
      (void)card.lineNoMonitorSwitch->GetEnabled(&card.savedLineNoMonitor);
    }
    return LoopStep::kNextConnector;
  });
}

}  // namespace tavin
