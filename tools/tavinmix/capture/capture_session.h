// One capture while it runs (capture.h says what it reads and how it meets failures): the card
// it builds, the adapter connectors still to read, and the ids taken. Its steps live by what
// they read: the endpoints (capture_endpoints.cpp), the adapters (capture_adapters.cpp), and
// the run that ties them (capture.cpp).
#pragma once

#include <tavin_com.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_links.h"

namespace tavinmix {

// One adapter connector that an endpoint or another adapter's connector leads to, with what is
// known of the adapter's name.
struct PendingConnector {
  tavin::ComPtr<IPart> connector;
  std::string id;
  std::optional<std::string> adapterName;
};

class CaptureSession {
 public:
  explicit CaptureSession(CaptureResult& result) : result_(result) {}

  void Run();

 private:
  // Takes `id` for one endpoint, part or connector; false when it is empty or taken already.
  bool Claim(const std::string& id, const std::string& what);

  // The endpoints (capture_endpoints.cpp).
  std::optional<std::string> DefaultId(IMMDeviceEnumerator* enumerator, EDataFlow flow, ERole role,
                                       const std::string& what);
  void ReadDirection(IMMDeviceEnumerator* enumerator, bool playback);
  std::optional<std::string> ReadText(IPropertyStore* store, REFPROPERTYKEY key,
                                      const std::string& what, const char* name);
  void ReadEndpoint(IMMDevice* device, bool playback, std::string what,
                    const std::optional<std::string>& defaultId);
  void ReadEndpointVolume(IMMDevice* device, const std::string& what, EndpointModel& endpoint);
  void ReadConnection(IDeviceTopology* topology, const std::string& what, EndpointModel& endpoint,
                      std::optional<std::string> adapterName);
  bool ReadFarConnector(IConnector* connector, const std::string& what, PendingConnector& pending);

  // The adapters (capture_adapters.cpp).
  void ReadAdapterOf(const PendingConnector& pending);
  void ReadNode(IPart* part, IConnector* connector, const std::string& which,
                std::vector<NodeModel>& nodes, std::vector<PartLinks>& links,
                const std::optional<std::string>& adapterName);
  bool ReadList(IPart* part, bool incoming, const std::string& what,
                std::vector<std::optional<std::string>>& ids);
  void FollowConnection(IConnector* connector, const std::string& what,
                        const std::optional<std::string>& adapterName);

  // An endpoint keeps its connection only to a connector the card holds.
  void KeepResolvedConnections();

  CaptureResult& result_;
  CardModel card_;
  std::vector<PendingConnector> pending_;
  std::unordered_set<std::string> ids_;  // every id taken in the card
  std::unordered_set<std::string> endpointIds_;
  std::unordered_set<std::string> nodeIds_;       // parts and connectors of adapters read
  std::unordered_set<std::string> connectorIds_;  // connectors of adapters read
};

}  // namespace tavinmix
