// The run of a capture: the endpoints of both directions, then every adapter they lead to
// while more are found, then the connections the card can keep.
#include "capture/capture.h"

#include <utility>

#include "capture/capture_problems.h"
#include "capture/capture_session.h"

namespace tavinmix {

using tavin::ComPtr;
using tavin::ReceiveUntyped;

void CaptureSession::Run() {
  ComPtr<IMMDeviceEnumerator> enumerator;
  const HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IMMDeviceEnumerator, ReceiveUntyped(enumerator));
  if (hr != S_OK || !enumerator) {
    Failed(result_, "the device enumerator", "CoCreateInstance", hr, "there is nothing to capture");
    return;
  }
  for (const bool playback : {true, false}) ReadDirection(enumerator.Get(), playback);
  // Each adapter may lead to more: the list grows while it is read.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    PendingConnector pending = std::move(pending_[i]);
    ReadAdapterOf(pending);
  }
  pending_.clear();
  KeepResolvedConnections();
  result_.card = std::move(card_);
}

bool CaptureSession::Claim(const std::string& id, const std::string& what) {
  if (id.empty()) {
    Problem(result_, what, "its identifier is empty: left out");
    return false;
  }
  if (!ids_.insert(id).second) {
    Problem(result_, what, "its identifier " + id + " is taken already: left out");
    return false;
  }
  return true;
}

void CaptureSession::KeepResolvedConnections() {
  for (EndpointModel& endpoint : card_.endpoints) {
    if (!endpoint.connector || connectorIds_.count(*endpoint.connector) != 0) continue;
    Problem(result_, "endpoint " + endpoint.id,
            "its connector " + *endpoint.connector +
                " is not among the adapters' connectors read: written as not connected");
    endpoint.connector.reset();
  }
}

CaptureResult CaptureSystem() {
  CaptureResult result;
  tavin::ScopedComInit com;
  CaptureSession(result).Run();
  return result;
}

}  // namespace tavinmix
