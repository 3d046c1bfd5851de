// The topology objects: an adapter's or an endpoint's topology, its parts and connectors, their
// lists and control interfaces.
#pragma once

#include "controls.h"

namespace tavinsim {

class Node;
class Topology;

// One entry of a part's list of control interfaces: the identifier of one control the part
// answers in Activate, and a name for it.
class ControlInterface final : public IControlInterface {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetIID(GUID* iid) override;

  Object o;
  Itf control = Itf::Count;  // one of the seven control interfaces
};

class PartsList final : public IPartsList {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetPart(UINT index, IPart** part) override;

  Object o;
  std::vector<Node*> parts;  // never empty
};

enum class NodeKind : std::uint8_t { Part, Connector, EndpointConnector };

// A part, an adapter connector, or an endpoint's own connector. Connectors answer IConnector
// and IPart; parts IPart and ISubunit (which has no methods of its own).
class Node final : public IPart, public IConnector, public ISubunit {
 public:
  TAVINSIM_IUNKNOWN
  // IPart
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override;
  TAVINSIM_NOT_MODELLED(IPart, GetLocalId, UINT*)
  HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR* globalId) override;
  HRESULT STDMETHODCALLTYPE GetPartType(PartType* type) override;
  TAVINSIM_NOT_MODELLED(IPart, GetSubType, GUID*)
  HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetControlInterface(UINT index, IControlInterface** control) override;
  HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList** parts) override;
  HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList** parts) override;
  HRESULT STDMETHODCALLTYPE GetTopologyObject(IDeviceTopology** topology) override;
  HRESULT STDMETHODCALLTYPE Activate(DWORD clsContext, REFIID iid, void** object) override;
  TAVINSIM_NOT_MODELLED(IPart, RegisterControlChangeCallback, REFGUID, IControlChangeNotify*)
  TAVINSIM_NOT_MODELLED(IPart, UnregisterControlChangeCallback, IControlChangeNotify*)
  // IConnector
  TAVINSIM_NOT_MODELLED(IConnector, GetType, ConnectorType*)
  TAVINSIM_NOT_MODELLED(IConnector, GetDataFlow, DataFlow*)
  TAVINSIM_NOT_MODELLED(IConnector, ConnectTo, IConnector*)
  TAVINSIM_NOT_MODELLED(IConnector, Disconnect)
  HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) override;
  HRESULT STDMETHODCALLTYPE GetConnectedTo(IConnector** connectedTo) override;
  HRESULT STDMETHODCALLTYPE GetConnectorIdConnectedTo(LPWSTR* connectorId) override;
  HRESULT STDMETHODCALLTYPE GetDeviceIdConnectedTo(LPWSTR* deviceId) override;

  Object o;
  NodeKind kind = NodeKind::Part;
  std::string id;
  std::u16string globalId;  // the id; an endpoint's connector: the endpoint's id
  std::optional<std::string> name;  // as written in the card; nullopt: GetName fails
  std::u16string wideName;
  Topology* topology = nullptr;
  Node* connectedTo = nullptr;
  std::unique_ptr<PartsList> incoming;
  std::unique_ptr<PartsList> outgoing;
  std::unique_ptr<VolumeControl> volume;
  std::unique_ptr<BassControl> bass;
  std::unique_ptr<TrebleControl> treble;
  std::unique_ptr<MidrangeControl> midrange;
  std::unique_ptr<MuteControl> mute;
  std::unique_ptr<AgcControl> agc;
  std::unique_ptr<LoudnessControl> loudness;
  // The controls above that the part has, in that order.
  std::vector<std::unique_ptr<ControlInterface>> controlInterfaces;
  FailMap fail;
};

// An adapter's topology, or an endpoint's own (which has exactly one connector).
class Topology final : public IDeviceTopology {
 public:
  using I = IDeviceTopology;
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetConnectorCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetConnector(UINT index, IConnector** connector) override;
  HRESULT STDMETHODCALLTYPE GetSubunitCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetSubunit(UINT index, ISubunit** subunit) override;
  TAVINSIM_NOT_MODELLED(I, GetPartById, UINT, IPart**)
  HRESULT STDMETHODCALLTYPE GetDeviceId(LPWSTR* deviceId) override;
  TAVINSIM_NOT_MODELLED(I, GetSignalPath, IPart*, IPart*, BOOL, IPartsList**)

  Object o;
  std::vector<Node*> connectors;
  std::vector<Node*> subunits;  // the parts; an endpoint's topology has none
  std::u16string deviceId;      // the endpoint's id, or the adapter's made-up one
  std::u16string adapterName;   // an adapter's name (the interface name of its endpoints)
};

struct Adapter {
  std::string name;
  Topology topology;
  std::vector<std::unique_ptr<Node>> connectors;
  std::vector<std::unique_ptr<Node>> parts;
  std::vector<std::pair<Node*, Node*>> links;
  FailMap fail;  // applies to the topology object
  bool removed = false;  // unplugged: every object of it is gone, snapshots leave it out
};

}  // namespace tavinsim
