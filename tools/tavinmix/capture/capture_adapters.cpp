// The capture's adapters: each connector and part with its name, controls and lists of links,
// the links put back together, and the connections that lead on to other adapters.
#include <utility>

#include "capture/capture_problems.h"
#include "capture/capture_session.h"

namespace tavinmix {

using tavin::ComPtr;
using tavin::QueryInterfaceInto;
using tavin::TaskString;

// Reads the adapter behind one connector that an endpoint or another adapter leads to. The check
// works because ReadNode adds every connector and part id it claims to nodeIds_, so a connector
// reached a second time finds its own id already there and its adapter is not read twice. The
// pending id comes from ReadFarConnector and the pending name from the endpoint that first led
// here.
void CaptureSession::ReadAdapterOf(const PendingConnector& pending) {
  if (nodeIds_.count(pending.id) != 0) return;  // its adapter is read already
  const std::string via = "connector " + pending.id;
  ComPtr<IDeviceTopology> topology;
  HRESULT hr = pending.connector->GetTopologyObject(topology.Receive());
  if (hr != S_OK) {
    Failed(result_, via, "IPart::GetTopologyObject", hr, "its adapter is left out");
    return;
  }
  // The adapter's name is the endpoint's interface friendly name, carried in the pending entry;
  // where that property could not be read the adapter keeps an empty name and one problem line
  // says so.
  AdapterModel adapter;
  if (pending.adapterName) {
    adapter.name = *pending.adapterName;
  } else {
    Problem(result_, via, "the name of its adapter is not known: written as \"\"");
  }
  const std::string what = "adapter " + Quoted(adapter.name);
  std::vector<PartLinks> links;

  UINT count = 0;
  // The count's result gates the loop below, so a failed count reads no connectors, while a
  // failure on a single connector skips only that one.
  hr = topology->GetConnectorCount(&count);
  if (hr != S_OK)
    Failed(result_, what, "IDeviceTopology::GetConnectorCount", hr, "its connectors are left out");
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
    // Connectors pass their IConnector so that ReadNode follows their connection; the parts below
    // pass null and are never followed.
    ReadNode(part.Get(), connector.Get(), which, adapter.connectors, links, pending.adapterName);
  }

  // The same count and result are reused for the parts; a failed connector count does not stop the
  // parts from being read.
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

  // The lists gathered from every connector and then every part are put in one order; its problems
  // are reported under the adapter, so each line names the adapter it came from.
  OrderedLinks ordered = OrderLinks(links);
  for (const std::string& problem : ordered.problems) Problem(result_, what, problem);
  adapter.links = std::move(ordered.links);
  // The adapter's connector ids are recorded only once the whole adapter has been read.
  for (const NodeModel& connector : adapter.connectors) connectorIds_.insert(connector.id);
  card_.adapters.push_back(std::move(adapter));
}

// One part or connector: its id, name, controls and lists, and for a connector where its
// connection leads.
void CaptureSession::ReadNode(IPart* part, IConnector* connector, const std::string& which,
                              std::vector<NodeModel>& nodes, std::vector<PartLinks>& links,
                              const std::optional<std::string>& adapterName) {
  TaskString id;
  // Without a global id the node cannot be named in any list, so it is dropped and no list entry
  // is made for it.
  HRESULT hr = part->GetGlobalId(id.Receive());
  if (hr != S_OK) {
    Failed(result_, which, "IPart::GetGlobalId", hr, "left out, with its links");
    return;
  }
  NodeModel node;
  node.id = Utf8Of(id.Get());
  // Claim may refuse the id; the node is then left out along with its controls and lists, which
  // keeps the card's ids unique.
  if (!Claim(node.id, which)) return;
  // Recording the id here is what lets ReadAdapterOf skip an adapter whose connector is already
  // part of the model.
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
  // The list entry is made even when both lists fail, so the part still has a place OrderLinks can
  // find; the read flags tell it which lists to take from the other ends instead.
  PartLinks& lists = links.emplace_back();
  lists.id = node.id;
  lists.incomingRead = ReadList(part, /*incoming=*/true, what, lists.incoming);
  lists.outgoingRead = ReadList(part, /*incoming=*/false, what, lists.outgoing);
  // Following the connection can queue another adapter in pending_; it is read later, not from
  // inside this loop.
  if (connector != nullptr) FollowConnection(connector, what, adapterName);
  nodes.push_back(std::move(node));
}

// The ids of the parts in one of a part's lists; false where the list cannot be read.
bool CaptureSession::ReadList(IPart* part, bool incoming, const std::string& what,
                              std::vector<std::optional<std::string>>& ids) {
  const std::string listName = incoming ? "incoming" : "outgoing";
  ComPtr<IPartsList> list;
  HRESULT hr =
      incoming ? part->EnumPartsIncoming(list.Receive()) : part->EnumPartsOutgoing(list.Receive());
  // A missing list counts as read and empty, so in OrderLinks an incoming link that names this
  // part but finds no outgoing match is left out rather than added.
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
      // An empty entry keeps the list's length and order; OrderLinks skips it, and because the
      // list is no longer whole, the other end may supply that link.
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
void CaptureSession::FollowConnection(IConnector* connector, const std::string& what,
                                      const std::optional<std::string>& adapterName) {
  TaskString device;
  HRESULT hr = connector->GetDeviceIdConnectedTo(device.Receive());
  if (hr == E_NOTFOUND) return;
  if (hr != S_OK) {
    Failed(result_, what, "IConnector::GetDeviceIdConnectedTo", hr,
           "the connection is not followed");
    return;
  }
  // A connection that leads back to an endpoint already in endpointIds_ is not followed; that
  // endpoint's side records it.
  if (endpointIds_.count(Utf8Of(device.Get())) != 0) return;
  ComPtr<IConnector> other;
  hr = connector->GetConnectedTo(other.Receive());
  if (hr != S_OK) {
    Failed(result_, what, "IConnector::GetConnectedTo", hr, "the connection is not followed");
    return;
  }
  PendingConnector pending;
  // The far adapter gets this adapter's name, since no other name is known for it here.
  pending.adapterName = adapterName;
  if (!ReadFarConnector(other.Get(), what, pending)) return;
  Problem(result_, what,
          "is connected to connector " + pending.id +
              " of another adapter, which is read too; a card cannot hold "
              "the connection");
  pending_.push_back(std::move(pending));
}

}  // namespace tavinmix
