// Events during a session: an endpoint's state changing (a jack plugged or pulled, a device
// disabled) and an adapter removed (a USB sound device pulled out). Objects handed out before
// an event keep their memory and their reference counts but answer as a removed device's;
// the endpoint goes on with new objects, which a host gets by opening it again.
#include <tavin_device_states.h>

#include <unordered_set>

#include "objects.h"

namespace tavinsim {

namespace {

void MarkGone(Object& o) { o.gone = true; }

// A part or connector of a removed adapter, and everything it hands out.
void MarkNodeGone(Node& node) {
  MarkGone(node.o);
  if (node.incoming) MarkGone(node.incoming->o);
  if (node.outgoing) MarkGone(node.outgoing->o);
  if (node.volume) MarkGone(node.volume->o);
  if (node.bass) MarkGone(node.bass->o);
  if (node.treble) MarkGone(node.treble->o);
  if (node.midrange) MarkGone(node.midrange->o);
  if (node.mute) MarkGone(node.mute->o);
  if (node.agc) MarkGone(node.agc->o);
  if (node.loudness) MarkGone(node.loudness->o);
  for (const auto& entry : node.controlInterfaces) MarkGone(entry->o);
}

// References a caller holds to any object of one endpoint.
std::uint64_t Held(const Device& d) {
  std::uint64_t held = d.o.handed;
  held += d.store.o.handed;
  held += d.topology.o.handed;
  held += d.connector.o.handed;
  if (d.volume) held += d.volume->o.handed;
  return held;
}

// Frees what earlier events left behind once no caller holds any of it. An old collection
// keeps the endpoints it lists.
void FreeUnheld(Card& card) {
  std::erase_if(card.oldCollections, [](const auto& c) { return c->o.handed == 0; });
  std::unordered_set<const Device*> listed;
  for (const auto& collection : card.oldCollections) {
    listed.insert(collection->devices.begin(), collection->devices.end());
  }
  std::erase_if(card.goneEndpoints,
                [&](const auto& d) { return Held(*d) == 0 && !listed.contains(d.get()); });
}

// Enumeration after an event sees the endpoints as they are now: the collections made before
// are kept for whoever holds them, and the next request makes new ones.
void ForgetCollections(Card& card) {
  for (auto& byFlow : card.collections) {
    for (auto& slot : byFlow) {
      if (slot) card.oldCollections.push_back(std::move(slot));
    }
  }
}

// Gives the endpoint at `index` a new state and new objects; the old ones answer as gone from
// now on (GetId and GetState excepted, which tell what it is and what became of it). Levels,
// mutes and fail rules go on as they were. `unplugged` cuts the endpoint from its adapter.
void Renew(Card& card, std::size_t index, DWORD state, bool disconnect) {
  std::unique_ptr<Device>& slot = card.endpoints[index];
  Device& old = *slot;
  auto d = std::make_unique<Device>();
  d->id = old.id;
  d->wideId = old.wideId;
  d->name = old.name;
  d->wideName = old.wideName;
  d->flow = old.flow;
  d->state = state;
  d->isDefault = old.isDefault;
  d->hasTopology = old.hasTopology;
  if (!disconnect) d->connectorId = old.connectorId;
  d->fail.entries = old.fail.entries;
  if (old.fail.table) d->fail.table = std::make_unique<FailTable>(*old.fail.table);
  const FailTable* fail = d->fail.table.get();
  d->o = Object{&card, fail, 0};
  if (old.volume) {
    d->volume = std::make_unique<EndpointVolume>();
    d->volume->o = Object{&card, fail, 0};
    d->volume->range = old.volume->range;
    d->volume->levels = old.volume->levels;
    d->volume->mute = old.volume->mute;
  }
  WireEndpoint(card, *d, fail);
  Node* adapterSide = old.connector.connectedTo;
  if (!disconnect) d->connector.connectedTo = adapterSide;
  if (adapterSide != nullptr && adapterSide->connectedTo == &old.connector) {
    adapterSide->connectedTo = disconnect ? nullptr : &d->connector;
  }

  MarkGone(old.o);
  MarkGone(old.store.o);
  MarkGone(old.topology.o);
  MarkGone(old.connector.o);
  if (old.volume) MarkGone(old.volume->o);
  old.state = state;
  for (const auto& earlier : card.goneEndpoints) {
    if (earlier->id == old.id) earlier->state = state;
  }
  card.byId[d->wideId] = d.get();
  card.goneEndpoints.push_back(std::exchange(slot, std::move(d)));
}

void AfterEvent(Card& card) {
  ForgetCollections(card);
  ChooseDefaults(card);
  FreeUnheld(card);
}

}  // namespace

void WireEndpoint(Card& card, Device& d, const FailTable* fail) {
  d.store.o = Object{&card, fail, 0};
  d.store.device = &d;
  d.topology.o = Object{&card, fail, 0};
  d.topology.connectors.assign(1, &d.connector);
  d.topology.deviceId = d.wideId;
  d.connector.o = Object{&card, fail, 0};
  d.connector.kind = NodeKind::EndpointConnector;
  d.connector.globalId = d.wideId;
  d.connector.name = d.name;
  d.connector.wideName = d.wideName;
  d.connector.topology = &d.topology;
}

void ChooseDefaults(Card& card) {
  for (int flow = 0; flow < 2; ++flow) {
    Device* marked = nullptr;
    Device* first = nullptr;
    for (const auto& device : card.endpoints) {
      if (static_cast<int>(device->flow) != flow || device->state != DEVICE_STATE_ACTIVE) {
        continue;
      }
      if (first == nullptr) first = device.get();
      if (device->isDefault && marked == nullptr) marked = device.get();
    }
    card.defaults[flow] = marked != nullptr ? marked : first;
  }
}

std::string SetEndpointState(Card& card, const char* endpointId, const char* stateName) {
  if (endpointId == nullptr) return "endpoint: no identifier (null pointer)";
  if (stateName == nullptr) return "state: no state (null pointer)";
  DWORD state = 0;
  if (!tavin::DeviceStateOfWord(stateName, &state)) {
    return "state: unknown state " + Quote(stateName) +
           " (known states: active, disabled, notpresent, unplugged)";
  }
  for (std::size_t i = 0; i < card.endpoints.size(); ++i) {
    if (card.endpoints[i]->id != endpointId) continue;
    // The same state again is no event: nothing is invalidated.
    if (card.endpoints[i]->state == state) return {};
    Renew(card, i, state, /*disconnect=*/false);
    AfterEvent(card);
    return {};
  }
  return "endpoint: no endpoint has the identifier " + Quote(endpointId);
}

std::string RemoveAdapter(Card& card, const char* adapterName) {
  if (adapterName == nullptr) return "adapter: no name (null pointer)";
  for (const auto& entry : card.adapters) {
    Adapter& adapter = *entry;
    if (adapter.removed || adapter.name != adapterName) continue;
    adapter.removed = true;
    MarkGone(adapter.topology.o);
    for (const auto& node : adapter.connectors) MarkNodeGone(*node);
    for (const auto& node : adapter.parts) MarkNodeGone(*node);
    for (std::size_t i = 0; i < card.endpoints.size(); ++i) {
      const Node* adapterSide = card.endpoints[i]->connector.connectedTo;
      if (adapterSide != nullptr && adapterSide->topology == &adapter.topology) {
        Renew(card, i, DEVICE_STATE_NOTPRESENT, /*disconnect=*/true);
      }
    }
    AfterEvent(card);
    return {};
  }
  return "adapter: no adapter present is named " + Quote(adapterName);
}

}  // namespace tavinsim
