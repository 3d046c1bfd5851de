#include "capture/capture.h"

#include <unordered_set>
#include <utility>

#include <tavin_com.h>

#include "capture/capture_links.h"
#include "capture/capture_problems.h"

namespace tavinmix {
namespace {

using tavin::ComPtr;
using tavin::PropVariant;
using tavin::QueryInterfaceInto;
using tavin::ReceiveUntyped;
using tavin::ScopedComInit;
using tavin::TaskString;

// One adapter connector that an endpoint or another adapter's connector leads to, with what is
// known of the adapter's name.
struct Pending {
  ComPtr<IPart> connector;
  std::string id;
  std::optional<std::string> adapterName;
};

class Capture {
 public:
  explicit Capture(CaptureResult& result) : result_(result) {}

  void Run() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    const HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IMMDeviceEnumerator, ReceiveUntyped(enumerator));
    if (hr != S_OK || !enumerator) {
      Failed(result_, "the device enumerator", "CoCreateInstance", hr,
             "there is nothing to capture");
      return;
    }
    for (const bool playback : {true, false}) ReadDirection(enumerator.Get(), playback);
    // Each adapter may lead to more: the list grows while it is read.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      Pending pending = std::move(pending_[i]);
      ReadAdapterOf(pending);
    }
    pending_.clear();
    KeepResolvedConnections();
    result_.card = std::move(card_);
  }

 private:
  // Takes `id` for one endpoint, part or connector; false when it is empty or taken already.
  bool Claim(const std::string& id, const std::string& what) {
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

  // The identifier of the default endpoint of a direction in one role; nothing where there is
  // none or it cannot be read.
  std::optional<std::string> DefaultId(IMMDeviceEnumerator* enumerator, EDataFlow flow, ERole role,
                                       const std::string& what) {
    ComPtr<IMMDevice> device;
    HRESULT hr = enumerator->GetDefaultAudioEndpoint(flow, role, device.Receive());
    if (hr == E_NOTFOUND) return std::nullopt;
    if (hr != S_OK) {
      Failed(result_, what, "IMMDeviceEnumerator::GetDefaultAudioEndpoint", hr, "not known");
      return std::nullopt;
    }
    TaskString id;
    hr = device->GetId(id.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IMMDevice::GetId", hr, "not known");
      return std::nullopt;
    }
    return Utf8Of(id.Get());
  }

  void ReadDirection(IMMDeviceEnumerator* enumerator, bool playback) {
    const EDataFlow flow = playback ? eRender : eCapture;
    const std::string direction = playback ? "playback" : "recording";
    // A card keeps one default per direction: the console role's, which the library asks for.
    const auto console =
        DefaultId(enumerator, flow, eConsole, "the default " + direction + " endpoint");
    for (const auto& [role, name] :
         {std::pair{eMultimedia, "multimedia"}, std::pair{eCommunications, "communications"}}) {
      const std::string what = "the default " + direction + " endpoint for " + name;
      const auto other = DefaultId(enumerator, flow, role, what);
      if (other && other != console) {
        Problem(result_, what,
                "is " + *other + ", not the console default " + console.value_or("(none)") +
                    ": a card keeps the console default only");
      }
    }
    const std::string endpoints = "the " + direction + " endpoints";
    ComPtr<IMMDeviceCollection> collection;
    HRESULT hr = enumerator->EnumAudioEndpoints(flow, DEVICE_STATEMASK_ALL, collection.Receive());
    if (hr != S_OK) {
      Failed(result_, endpoints, "IMMDeviceEnumerator::EnumAudioEndpoints", hr, "left out");
      return;
    }
    UINT count = 0;
    hr = collection->GetCount(&count);
    if (hr != S_OK) {
      Failed(result_, endpoints, "IMMDeviceCollection::GetCount", hr, "left out");
      return;
    }
    for (UINT i = 0; i < count; ++i) {
      const std::string what = direction + " endpoint " + std::to_string(i);
      ComPtr<IMMDevice> device;
      hr = collection->Item(i, device.Receive());
      if (hr != S_OK) {
        Failed(result_, what, "IMMDeviceCollection::Item", hr, "left out");
        continue;
      }
      ReadEndpoint(device.Get(), playback, what, console);
    }
  }

  static const char* StateName(DWORD state) {
    switch (state) {
      case DEVICE_STATE_ACTIVE:
        return "active";
      case DEVICE_STATE_DISABLED:
        return "disabled";
      case DEVICE_STATE_NOTPRESENT:
        return "notpresent";
      case DEVICE_STATE_UNPLUGGED:
        return "unplugged";
    }
    return nullptr;
  }

  // A text property: nothing where the endpoint has none (VT_EMPTY) or it cannot be read.
  std::optional<std::string> ReadText(IPropertyStore* store, REFPROPERTYKEY key,
                                      const std::string& what, const char* name) {
    PropVariant value;
    const HRESULT hr = store->GetValue(key, value.Receive());
    const std::string call = std::string("IPropertyStore::GetValue(") + name + ")";
    if (hr != S_OK) {
      Failed(result_, what, call, hr, "not known");
      return std::nullopt;
    }
    if (value.Get().vt == VT_LPWSTR) return Utf8Of(value.Get().pwszVal);
    if (value.Get().vt != VT_EMPTY) {
      Problem(result_, what,
              call + " answered a value of type " + std::to_string(value.Get().vt) +
                  ", not text: not known");
    }
    return std::nullopt;
  }

  void ReadEndpoint(IMMDevice* device, bool playback, std::string what,
                    const std::optional<std::string>& defaultId) {
    EndpointModel endpoint;
    endpoint.playback = playback;
    TaskString id;
    HRESULT hr = device->GetId(id.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IMMDevice::GetId", hr, "left out");
      return;
    }
    endpoint.id = Utf8Of(id.Get());
    if (!Claim(endpoint.id, what)) return;
    endpointIds_.insert(endpoint.id);
    what = "endpoint " + endpoint.id;
    DWORD state = 0;
    hr = device->GetState(&state);
    if (hr != S_OK) {
      Failed(result_, what, "IMMDevice::GetState", hr, "left out");
      return;
    }
    endpoint.state = StateName(state);
    if (endpoint.state == nullptr) {
      Problem(result_, what,
              "IMMDevice::GetState answered " + Hex(static_cast<HRESULT>(state)) +
                  ", not a state a card holds: left out");
      return;
    }
    endpoint.isDefault = defaultId == endpoint.id;

    std::optional<std::string> adapterName;
    ComPtr<IPropertyStore> store;
    hr = device->OpenPropertyStore(STGM_READ, store.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IMMDevice::OpenPropertyStore", hr, "written without a name");
    } else {
      endpoint.name = ReadText(store.Get(), PKEY_Device_FriendlyName, what, "friendly name");
      adapterName =
          ReadText(store.Get(), PKEY_DeviceInterface_FriendlyName, what, "interface friendly name");
    }
    if (endpoint.name) what += " (" + Quoted(*endpoint.name) + ")";

    ReadEndpointVolume(device, what, endpoint);

    ComPtr<IDeviceTopology> topology;
    hr = tavin::ActivateOnEndpoint(device, CLSCTX_ALL, topology);
    if (hr == E_NOINTERFACE) {
      endpoint.topology = false;
    } else if (hr != S_OK) {
      Failed(result_, what, "IMMDevice::Activate(IDeviceTopology)", hr, "written as not connected");
    } else {
      ReadConnection(topology.Get(), what, endpoint, std::move(adapterName));
    }
    card_.endpoints.push_back(std::move(endpoint));
  }

  void ReadEndpointVolume(IMMDevice* device, const std::string& what, EndpointModel& endpoint) {
    ComPtr<IAudioEndpointVolume> volume;
    HRESULT hr = tavin::ActivateOnEndpoint(device, CLSCTX_ALL, volume);
    if (hr == E_NOINTERFACE) return;
    const char* leftOut = "its endpoint volume is left out";
    if (hr != S_OK) {
      Failed(result_, what, "IMMDevice::Activate(IAudioEndpointVolume)", hr, leftOut);
      return;
    }
    EndpointVolumeModel model;
    LevelModel& level = model.levels;
    hr = volume->GetVolumeRange(&level.min, &level.max, &level.step);
    if (hr != S_OK) {
      Failed(result_, what, "IAudioEndpointVolume::GetVolumeRange", hr, leftOut);
      return;
    }
    UINT channels = 0;
    hr = volume->GetChannelCount(&channels);
    if (hr != S_OK) {
      // Some systems do not give their channels (Wine answers E_NOTIMPL) while the master
      // level, which is what a host reads, works: one channel at that level stands for them.
      float master = 0;
      const HRESULT read = volume->GetMasterVolumeLevel(&master);
      if (read != S_OK) {
        Failed(result_, what, "IAudioEndpointVolume::GetChannelCount", hr, leftOut);
        Failed(result_, what, "IAudioEndpointVolume::GetMasterVolumeLevel", read, leftOut);
        return;
      }
      Failed(result_, what, "IAudioEndpointVolume::GetChannelCount", hr,
             "written as one channel at the master level");
      level.levels.push_back(master);
    } else if (channels > kMaxChannels) {
      Problem(result_, what,
              "its endpoint volume has " + std::to_string(channels) +
                  " channels, more than a card holds: left out");
      return;
    }
    for (UINT channel = 0; channel < channels; ++channel) {
      float value = 0;
      hr = volume->GetChannelVolumeLevel(channel, &value);
      if (hr != S_OK) {
        Failed(result_, what,
               "IAudioEndpointVolume::GetChannelVolumeLevel(" + std::to_string(channel) + ")", hr,
               leftOut);
        return;
      }
      level.levels.push_back(value);
    }
    BOOL mute = 0;
    hr = volume->GetMute(&mute);
    if (hr != S_OK) {
      Failed(result_, what, "IAudioEndpointVolume::GetMute", hr, leftOut);
      return;
    }
    model.mute = static_cast<std::int32_t>(mute);
    if (!Holdable(level)) {
      Problem(result_, what,
              "its endpoint volume answered what a card cannot hold (" + LevelsText(level) +
                  "): left out");
      return;
    }
    endpoint.volume = std::move(model);
  }

  // The adapter connector the endpoint's connector is connected to: its id, and the adapter to
  // read.
  void ReadConnection(IDeviceTopology* topology, const std::string& what, EndpointModel& endpoint,
                      std::optional<std::string> adapterName) {
    const char* notConnected = "written as not connected";
    ComPtr<IConnector> own;
    HRESULT hr = topology->GetConnector(0, own.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IDeviceTopology::GetConnector(0)", hr, notConnected);
      return;
    }
    ComPtr<IConnector> other;
    hr = own->GetConnectedTo(other.Receive());
    if (hr == E_NOTFOUND) return;
    if (hr != S_OK) {
      Failed(result_, what, "IConnector::GetConnectedTo", hr, notConnected);
      return;
    }
    Pending pending;
    pending.adapterName = std::move(adapterName);
    if (!ReadFarConnector(other.Get(), what, pending)) return;
    endpoint.connector = pending.id;
    pending_.push_back(std::move(pending));
  }

  // The IPart and the global id of a connector at the other end of a connection.
  bool ReadFarConnector(IConnector* connector, const std::string& what, Pending& pending) {
    const char* notFollowed = "the connection is not followed";
    HRESULT hr = QueryInterfaceInto(connector, pending.connector);
    if (hr != S_OK) {
      Failed(result_, what, "IConnector::QueryInterface(IPart) of the connector at the other end",
             hr, notFollowed);
      return false;
    }
    TaskString id;
    hr = pending.connector->GetGlobalId(id.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IPart::GetGlobalId of the connector at the other end", hr,
             notFollowed);
      return false;
    }
    pending.id = Utf8Of(id.Get());
    return true;
  }

  void ReadAdapterOf(const Pending& pending) {
    if (nodeIds_.count(pending.id) != 0) return;  // its adapter is read already
    const std::string via = "connector " + pending.id;
    ComPtr<IDeviceTopology> topology;
    HRESULT hr = pending.connector->GetTopologyObject(topology.Receive());
    if (hr != S_OK) {
      Failed(result_, via, "IPart::GetTopologyObject", hr, "its adapter is left out");
      return;
    }
    AdapterModel adapter;
    if (pending.adapterName) {
      adapter.name = *pending.adapterName;
    } else {
      Problem(result_, via, "the name of its adapter is not known: written as \"\"");
    }
    const std::string what = "adapter " + Quoted(adapter.name);
    std::vector<PartLinks> links;

    UINT count = 0;
    hr = topology->GetConnectorCount(&count);
    if (hr != S_OK)
      Failed(result_, what, "IDeviceTopology::GetConnectorCount", hr,
             "its connectors are left out");
    for (UINT i = 0; hr == S_OK && i < count; ++i) {
      const std::string which = "connector " + std::to_string(i) + " of " + what;
      ComPtr<IConnector> connector;
      ComPtr<IPart> part;
      HRESULT got = topology->GetConnector(i, connector.Receive());
      if (got != S_OK) {
        Failed(result_, which, "IDeviceTopology::GetConnector", got, "left out");
        continue;
      }
      got = QueryInterfaceInto(connector.Get(), part);
      if (got != S_OK) {
        Failed(result_, which, "IConnector::QueryInterface(IPart)", got, "left out");
        continue;
      }
      ReadNode(part.Get(), connector.Get(), which, adapter.connectors, links, pending.adapterName);
    }

    hr = topology->GetSubunitCount(&count);
    if (hr != S_OK)
      Failed(result_, what, "IDeviceTopology::GetSubunitCount", hr, "its parts are left out");
    for (UINT i = 0; hr == S_OK && i < count; ++i) {
      const std::string which = "part " + std::to_string(i) + " of " + what;
      ComPtr<ISubunit> subunit;
      ComPtr<IPart> part;
      HRESULT got = topology->GetSubunit(i, subunit.Receive());
      if (got != S_OK) {
        Failed(result_, which, "IDeviceTopology::GetSubunit", got, "left out");
        continue;
      }
      got = QueryInterfaceInto(subunit.Get(), part);
      if (got != S_OK) {
        Failed(result_, which, "ISubunit::QueryInterface(IPart)", got, "left out");
        continue;
      }
      ReadNode(part.Get(), nullptr, which, adapter.parts, links, pending.adapterName);
    }

    OrderedLinks ordered = OrderLinks(links);
    for (const std::string& problem : ordered.problems) Problem(result_, what, problem);
    adapter.links = std::move(ordered.links);
    for (const NodeModel& connector : adapter.connectors) connectorIds_.insert(connector.id);
    card_.adapters.push_back(std::move(adapter));
  }

  // One part or connector: its id, name, controls and lists, and for a connector where its
  // connection leads.
  void ReadNode(IPart* part, IConnector* connector, const std::string& which,
                std::vector<NodeModel>& nodes, std::vector<PartLinks>& links,
                const std::optional<std::string>& adapterName) {
    TaskString id;
    HRESULT hr = part->GetGlobalId(id.Receive());
    if (hr != S_OK) {
      Failed(result_, which, "IPart::GetGlobalId", hr, "left out, with its links");
      return;
    }
    NodeModel node;
    node.id = Utf8Of(id.Get());
    if (!Claim(node.id, which)) return;
    nodeIds_.insert(node.id);
    const std::string what = std::string(connector ? "connector " : "part ") + node.id;
    TaskString name;
    hr = part->GetName(name.Receive());
    if (hr == S_OK) {
      node.name = Utf8Of(name.Get());
    } else {
      Failed(result_, what, "IPart::GetName", hr, "written without a name");
    }
    ReadControls(part, what, node, result_);
    PartLinks& lists = links.emplace_back();
    lists.id = node.id;
    lists.incomingRead = ReadList(part, /*incoming=*/true, what, lists.incoming);
    lists.outgoingRead = ReadList(part, /*incoming=*/false, what, lists.outgoing);
    if (connector != nullptr) FollowConnection(connector, what, adapterName);
    nodes.push_back(std::move(node));
  }

  // The ids of the parts in one of a part's lists; false where the list cannot be read.
  bool ReadList(IPart* part, bool incoming, const std::string& what,
                std::vector<std::optional<std::string>>& ids) {
    const std::string listName = incoming ? "incoming" : "outgoing";
    ComPtr<IPartsList> list;
    HRESULT hr = incoming ? part->EnumPartsIncoming(list.Receive())
                          : part->EnumPartsOutgoing(list.Receive());
    if (hr == E_NOTFOUND) return true;  // no such link: no list
    const char* fromOtherEnds = "its links are taken from their other ends";
    if (hr != S_OK) {
      Failed(result_, what, incoming ? "IPart::EnumPartsIncoming" : "IPart::EnumPartsOutgoing", hr,
             fromOtherEnds);
      return false;
    }
    UINT count = 0;
    hr = list->GetCount(&count);
    if (hr != S_OK) {
      Failed(result_, what, "IPartsList::GetCount of its " + listName + " list", hr, fromOtherEnds);
      return false;
    }
    for (UINT i = 0; i < count; ++i) {
      const std::string entry = std::to_string(i) + " of its " + listName + " list";
      const char* fromOtherEnd = "that link is taken from its other end";
      ComPtr<IPart> other;
      TaskString id;
      hr = list->GetPart(i, other.Receive());
      if (hr != S_OK) {
        Failed(result_, what, "IPartsList::GetPart of entry " + entry, hr, fromOtherEnd);
        ids.emplace_back();
        continue;
      }
      hr = other->GetGlobalId(id.Receive());
      if (hr != S_OK) {
        Failed(result_, what, "IPart::GetGlobalId of entry " + entry, hr, fromOtherEnd);
        ids.emplace_back();
        continue;
      }
      ids.emplace_back(Utf8Of(id.Get()));
    }
    return true;
  }

  // Where an adapter connector leads: nowhere, back to an endpoint (read from the endpoint's
  // side), or to a connector of another adapter, which is read too. A card cannot hold the
  // connection itself.
  void FollowConnection(IConnector* connector, const std::string& what,
                        const std::optional<std::string>& adapterName) {
    TaskString device;
    HRESULT hr = connector->GetDeviceIdConnectedTo(device.Receive());
    if (hr == E_NOTFOUND) return;
    if (hr != S_OK) {
      Failed(result_, what, "IConnector::GetDeviceIdConnectedTo", hr,
             "the connection is not followed");
      return;
    }
    if (endpointIds_.count(Utf8Of(device.Get())) != 0) return;
    ComPtr<IConnector> other;
    hr = connector->GetConnectedTo(other.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IConnector::GetConnectedTo", hr, "the connection is not followed");
      return;
    }
    Pending pending;
    pending.adapterName = adapterName;
    if (!ReadFarConnector(other.Get(), what, pending)) return;
    Problem(result_, what,
            "is connected to connector " + pending.id +
                " of another adapter, which is read too; a card cannot hold "
                "the connection");
    pending_.push_back(std::move(pending));
  }

  // An endpoint keeps its connection only to a connector the card holds.
  void KeepResolvedConnections() {
    for (EndpointModel& endpoint : card_.endpoints) {
      if (!endpoint.connector || connectorIds_.count(*endpoint.connector) != 0) continue;
      Problem(result_, "endpoint " + endpoint.id,
              "its connector " + *endpoint.connector +
                  " is not among the adapters' connectors read: written as not connected");
      endpoint.connector.reset();
    }
  }

  CaptureResult& result_;
  CardModel card_;
  std::vector<Pending> pending_;
  std::unordered_set<std::string> ids_;  // every id taken in the card
  std::unordered_set<std::string> endpointIds_;
  std::unordered_set<std::string> nodeIds_;       // parts and connectors of adapters read
  std::unordered_set<std::string> connectorIds_;  // connectors of adapters read
};

}  // namespace

CaptureResult CaptureSystem() {
  CaptureResult result;
  ScopedComInit com;
  Capture(result).Run();
  return result;
}

}  // namespace tavinmix
