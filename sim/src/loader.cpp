// The card loader: JSON text -> Card. Every refusal is one line naming the place in the
// document ("endpoints[2].volume.levels: expected an array of numbers"). The loader builds a
// complete new card and touches nothing global, so a refused document changes nothing.
#include <tavin_device_states.h>

#include <unordered_map>
#include <unordered_set>

#include "card_json.h"

namespace tavinsim {
namespace {

using namespace cardjson;

// Builds the card from the parsed document, section by section, refusing at the first value
// the card format does not allow.
class CardBuilder {
 public:
  // The builder keeps a reference to the parsed document, so the document must outlive it. It
  // starts from an empty card of its own and fills only that card.
  explicit CardBuilder(const json& doc) : doc_(doc), card_(std::make_unique<Card>()) {}

  // The steps run in a fixed order. Adapters come after endpoints, and ConnectEndpoints comes
  // after both, because an endpoint's "connector" may name an adapter connector that is claimed
  // later in the document. A refusal leaves through the LoadError that ParseCard catches, so a
  // half-built card is never returned.
  std::unique_ptr<Card> Build() {
    ExpectObject(doc_, "");
    CheckKeys(doc_, "", {"codepage", "endpoints", "adapters", "fail", "accounting"});
    Card& card = *card_;
    // The card lives on the heap behind card_. This back pointer therefore stays valid when the
    // unique_ptr is moved out at the end.
    card.enumerator.o.card = &card;
    if (const json* cp = Optional(doc_, "codepage")) {
      if (!cp->is_number_integer()) Refuse("codepage", "expected a code page number");
      const auto n = cp->get<std::int64_t>();
      // The range test runs before the cast to unsigned. Without it, -1 would reach
      // IsSupportedCodePage as 4294967295.
      if (n < 0 || n > 0xFFFF || !IsSupportedCodePage(static_cast<unsigned>(n))) {
        Refuse("codepage", "code page " + std::to_string(n) +
                               " is not supported (supported: 1252, 28591, 65001)");
      }
      card.codePage = static_cast<unsigned>(n);
    }
    // The top-level fail map is read before any endpoint, so the enumerator can be given its table
    // at once.
    ReadFailMap(Optional(doc_, "fail"), "fail", kScopeTop, &card.fail);
    card.enumerator.o.fail = card.fail.table.get();

    const json* endpoints = Optional(doc_, "endpoints");
    if (endpoints != nullptr) {
      ExpectArray(*endpoints, "endpoints");
      // Each element is read with its own place, built by Index as "endpoints[i]". A message can
      // then name, for example, "endpoints[2].flow".
      for (std::size_t i = 0; i < endpoints->size(); ++i) {
        ReadEndpoint((*endpoints)[i], Index("endpoints", i));
      }
    }
    if (const json* adapters = Optional(doc_, "adapters")) {
      ExpectArray(*adapters, "adapters");
      for (std::size_t i = 0; i < adapters->size(); ++i) {
        ReadAdapter((*adapters)[i], Index("adapters", i));
      }
    }
    // ConnectEndpoints needs every id in ids_, including those of adapters listed after the
    // endpoints.
    ConnectEndpoints();
    ChooseDefaults(*card_);
    return std::move(card_);
  }

 private:
  // An IdPlace records where an id was first claimed. The path feeds duplicate messages. The node
  // is null for endpoints, and the adapter lets LinkEnd keep links inside one adapter.
  struct IdPlace {
    std::string path;
    Node* node = nullptr;  // null for an endpoint
    const Adapter* adapter = nullptr;
  };

  // Endpoints, connectors and parts share one id namespace. Example: if a connector reuses "spk"
  // from the first endpoint, the refusal reads: duplicate id "spk" (first at endpoints[0].id).
  void ClaimId(const std::string& id, const std::string& path, Node* node,
               const Adapter* adapter) {
    if (id.empty()) Refuse(path, "expected a non-empty id");
    auto [it, inserted] = ids_.try_emplace(id, IdPlace{path, node, adapter});
    if (!inserted) Refuse(path, "duplicate id " + Quote(id) + " (first at " + it->second.path + ")");
  }

  // Reads one endpoint. The id is claimed before anything else is read, so a duplicate is refused
  // before other errors in the same object.
  void ReadEndpoint(const json& value, const std::string& path) {
    ExpectObject(value, path);
    CheckKeys(value, path,
              {"id", "name", "flow", "state", "default", "volume", "connector", "topology", "fail"});
    Card& card = *card_;
    auto device = std::make_unique<Device>();
    Device& d = *device;
    d.o.card = &card;
    d.id = GetString(Require(value, path, "id"), Join(path, "id"));
    ClaimId(d.id, Join(path, "id"), nullptr, nullptr);
    d.wideId = Utf8ToUtf16(d.id);
    d.name = GetNameOrNull(Require(value, path, "name"), Join(path, "name"));
    if (d.name) d.wideName = Utf8ToUtf16(*d.name);
    const std::string flow = GetString(Require(value, path, "flow"), Join(path, "flow"));
    if (flow == "render") {
      d.flow = Flow::Render;
    } else if (flow == "capture") {
      d.flow = Flow::Capture;
    } else {
      Refuse(Join(path, "flow"), "expected \"render\" or \"capture\"");
    }
    if (const json* state = Optional(value, "state")) {
      const std::string text = GetString(*state, Join(path, "state"));
      if (!tavin::DeviceStateOfWord(text, &d.state)) {
        Refuse(Join(path, "state"),
               "expected \"active\", \"disabled\", \"notpresent\" or \"unplugged\"");
      }
    }
    // Only one default per flow is allowed. defaultPaths_ holds the path of the first default
    // endpoint seen for each flow. A second default with "default": true is refused, and the
    // message quotes the first one's path.
    if (const json* isDefault = Optional(value, "default")) {
      d.isDefault = GetBool(*isDefault, Join(path, "default"));
      if (d.isDefault) {
        std::string& first = defaultPaths_[static_cast<int>(d.flow)];
        if (!first.empty()) {
          Refuse(Join(path, "default"), "a second default " + flow + " endpoint (the first is " +
                                            first + ")");
        }
        first = path;
      }
    }
    // The endpoint's own fail map is read before its volume, so the volume object can carry the
    // same table.
    ReadFailMap(Optional(value, "fail"), Join(path, "fail"), kScopeEndpoint, &d.fail);
    const FailTable* fail = d.fail.table.get();
    d.o.fail = fail;
    if (const json* volume = Optional(value, "volume")) {
      const std::string place = Join(path, "volume");
      ExpectObject(*volume, place);
      CheckKeys(*volume, place, {"min", "max", "step", "levels", "mute"});
      LevelBlock block = ReadLevels(*volume, place);
      d.volume = std::make_unique<EndpointVolume>();
      d.volume->o = Object{&card, fail, 0};
      d.volume->range = block.range;
      d.volume->levels = std::move(block.levels);
      if (const json* mute = Optional(*volume, "mute")) {
        d.volume->mute = GetSwitch(*mute, Join(place, "mute"));
      }
    }
    // Only the id text is kept here. ConnectEndpoints resolves it once all adapters have been
    // read.
    if (const json* connector = Optional(value, "connector")) {
      d.connectorId = GetString(*connector, Join(path, "connector"));
    }
    if (const json* topology = Optional(value, "topology")) {
      d.hasTopology = GetBool(*topology, Join(path, "topology"));
    }
    WireEndpoint(card, d, fail);
    // ClaimId has already refused duplicate ids, so this emplace always inserts.
    card.byId.emplace(d.wideId, &d);
    // The Device is moved into the card last. The reference d stays valid because the Device
    // itself sits on the heap.
    card.endpoints.push_back(std::move(device));
  }

  // A missing key yields null. Node::Activate then answers E_NOINTERFACE for that control. The
  // control shares the node's Object, including its fail table.
  template <class Control>
  std::unique_ptr<Control> ReadLevelControl(const json& node, const char* key,
                                            const std::string& path, const Object& o) {
    const json* value = Optional(node, key);
    if (value == nullptr) return nullptr;
    const std::string place = Join(path, key);
    ExpectObject(*value, place);
    CheckKeys(*value, place, {"min", "max", "step", "levels"});
    LevelBlock block = ReadLevels(*value, place);
    auto control = std::make_unique<Control>();
    control->o = o;
    control->range = block.range;
    control->levels = std::move(block.levels);
    return control;
  }

  // A switch control takes its starting value from the key's switch value. As with level controls,
  // a missing key yields null.
  template <class Control>
  std::unique_ptr<Control> ReadSwitchControl(const json& node, const char* key,
                                             const std::string& path, const Object& o) {
    const json* value = Optional(node, key);
    if (value == nullptr) return nullptr;
    auto control = std::make_unique<Control>();
    control->o = o;
    control->value = GetSwitch(*value, Join(path, key));
    return control;
  }

  // The node kind picks the fail-map scope. The id is claimed together with the node and its
  // adapter, so links and endpoint connectors can find it later.
  std::unique_ptr<Node> ReadNode(const json& value, const std::string& path, NodeKind kind,
                                 Adapter& adapter) {
    ExpectObject(value, path);
    CheckKeys(value, path,
              {"id", "name", "volume", "bass", "treble", "midrange", "mute", "agc", "loudness",
               "fail"});
    auto node = std::make_unique<Node>();
    Node& n = *node;
    n.kind = kind;
    n.id = GetString(Require(value, path, "id"), Join(path, "id"));
    ClaimId(n.id, Join(path, "id"), &n, &adapter);
    n.name = GetNameOrNull(Require(value, path, "name"), Join(path, "name"));
    if (n.name) n.wideName = Utf8ToUtf16(*n.name);
    ReadFailMap(Optional(value, "fail"), Join(path, "fail"),
                kind == NodeKind::Part ? kScopePart : kScopeConnector, &n.fail);
    n.o = Object{card_.get(), n.fail.table.get(), 0};
    n.topology = &adapter.topology;
    n.volume = ReadLevelControl<VolumeControl>(value, "volume", path, n.o);
    n.bass = ReadLevelControl<BassControl>(value, "bass", path, n.o);
    n.treble = ReadLevelControl<TrebleControl>(value, "treble", path, n.o);
    n.midrange = ReadLevelControl<MidrangeControl>(value, "midrange", path, n.o);
    if (const json* mute = Optional(value, "mute")) {
      n.mute = std::make_unique<MuteControl>();
      n.mute->o = n.o;
      n.mute->value = GetSwitch(*mute, Join(path, "mute"));
    }
    n.agc = ReadSwitchControl<AgcControl>(value, "agc", path, n.o);
    n.loudness = ReadSwitchControl<LoudnessControl>(value, "loudness", path, n.o);
    n.globalId = Utf8ToUtf16(n.id);
    // The order of this table fixes the index order of GetControlInterface. Only controls the card
    // defined get an entry. For example, a part with only volume and mute lists Volume at index 0
    // and Mute at index 1.
    const std::pair<Itf, bool> controls[] = {{Itf::IAudioVolumeLevel, n.volume != nullptr},
                                             {Itf::IAudioBass, n.bass != nullptr},
                                             {Itf::IAudioTreble, n.treble != nullptr},
                                             {Itf::IAudioMidrange, n.midrange != nullptr},
                                             {Itf::IAudioMute, n.mute != nullptr},
                                             {Itf::IAudioAutoGainControl, n.agc != nullptr},
                                             {Itf::IAudioLoudness, n.loudness != nullptr}};
    for (const auto& [itf, present] : controls) {
      if (!present) continue;
      auto entry = std::make_unique<ControlInterface>();
      entry->o = n.o;
      entry->control = itf;
      n.controlInterfaces.push_back(std::move(entry));
    }
    return node;
  }

  void ReadAdapter(const json& value, const std::string& path) {
    ExpectObject(value, path);
    CheckKeys(value, path, {"name", "connectors", "parts", "links", "fail"});
    Card& card = *card_;
    auto adapter = std::make_unique<Adapter>();
    Adapter& a = *adapter;
    a.name = GetString(Require(value, path, "name"), Join(path, "name"));
    ReadFailMap(Optional(value, "fail"), Join(path, "fail"), kScopeAdapter, &a.fail);
    a.topology.o = Object{&card, a.fail.table.get(), 0};
    // A card gives adapters no identifier: the topology's device id is made from its place.
    a.topology.deviceId = u"adapter/" + Utf8ToUtf16(std::to_string(card.adapters.size()));
    a.topology.adapterName = Utf8ToUtf16(a.name);
    if (const json* connectors = Optional(value, "connectors")) {
      const std::string place = Join(path, "connectors");
      ExpectArray(*connectors, place);
      for (std::size_t i = 0; i < connectors->size(); ++i) {
        a.connectors.push_back(
            ReadNode((*connectors)[i], Index(place, i), NodeKind::Connector, a));
        // The topology stores raw pointers. These stay valid when a.connectors grows, because each
        // Node sits on the heap.
        a.topology.connectors.push_back(a.connectors.back().get());
      }
    }
    if (const json* parts = Optional(value, "parts")) {
      const std::string place = Join(path, "parts");
      ExpectArray(*parts, place);
      for (std::size_t i = 0; i < parts->size(); ++i) {
        a.parts.push_back(ReadNode((*parts)[i], Index(place, i), NodeKind::Part, a));
        a.topology.subunits.push_back(a.parts.back().get());
      }
    }
    // Links are read after connectors and parts, so every id in this adapter is already claimed. A
    // repeated pair is kept each time it appears, both in a.links and in the lists.
    if (const json* links = Optional(value, "links")) {
      const std::string place = Join(path, "links");
      ExpectArray(*links, place);
      std::unordered_map<Node*, std::vector<Node*>> incoming;
      std::unordered_map<Node*, std::vector<Node*>> outgoing;
      for (std::size_t i = 0; i < links->size(); ++i) {
        const std::string linkPath = Index(place, i);
        const json& link = (*links)[i];
        // Each link must be exactly a two-element array of strings. Anything else, such as ["a"]
        // or ["a", 3], is refused at the link's place.
        if (!link.is_array() || link.size() != 2 || !link[0].is_string() || !link[1].is_string()) {
          Refuse(linkPath, "expected a [from, to] pair of ids");
        }
        Node* from = LinkEnd(link[0].get<std::string>(), Index(linkPath, 0), a);
        Node* to = LinkEnd(link[1].get<std::string>(), Index(linkPath, 1), a);
        a.links.emplace_back(from, to);
        outgoing[from].push_back(to);
        incoming[to].push_back(from);
      }
      // Lists are indexed once here, so a call answers in time proportional to its length.
      for (auto& [node, list] : incoming) node->incoming = MakeList(*node, std::move(list));
      for (auto& [node, list] : outgoing) node->outgoing = MakeList(*node, std::move(list));
    }
    card.adapters.push_back(std::move(adapter));
  }

  // The list uses its owner node's fail table.
  std::unique_ptr<PartsList> MakeList(const Node& owner, std::vector<Node*> parts) {
    auto list = std::make_unique<PartsList>();
    list->o = Object{card_.get(), owner.o.fail, 0};
    list->parts = std::move(parts);
    return list;
  }

  // Endpoint ids are stored with a null adapter. An endpoint id, or an id from another adapter,
  // therefore fails the adapter test rather than the lookup.
  Node* LinkEnd(const std::string& id, const std::string& path, const Adapter& adapter) {
    auto it = ids_.find(id);
    if (it == ids_.end()) Refuse(path, "unknown id " + Quote(id));
    if (it->second.adapter != &adapter) {
      Refuse(path, Quote(id) + " is not a part or connector of this adapter");
    }
    return it->second.node;
  }

  // The place is rebuilt from the endpoint's index because the original path was not kept. For
  // example, an error reads "endpoints[3].connector".
  void ConnectEndpoints() {
    for (std::size_t i = 0; i < card_->endpoints.size(); ++i) {
      Device& d = *card_->endpoints[i];
      if (!d.connectorId) continue;
      const std::string path = Join(Index("endpoints", i), "connector");
      auto it = ids_.find(*d.connectorId);
      if (it == ids_.end()) Refuse(path, "unknown id " + Quote(*d.connectorId));
      Node* target = it->second.node;
      // A null node means the id belongs to an endpoint. An id of a part is refused by its kind.
      if (target == nullptr || target->kind != NodeKind::Connector) {
        Refuse(path, Quote(*d.connectorId) + " is not an adapter connector");
      }
      d.connector.connectedTo = target;
      // The adapter side answers the first endpoint that names it.
      if (target->connectedTo == nullptr) target->connectedTo = &d.connector;
    }
  }

  // These fields are the document being read and the card under construction. ids_ is every
  // claimed id with its place. defaultPaths_ holds, per flow, the path of the first default
  // endpoint.
  const json& doc_;
  std::unique_ptr<Card> card_;
  std::unordered_map<std::string, IdPlace> ids_;
  std::string defaultPaths_[2];
};

}  // namespace

// Syntax errors come straight from ParseDocument. Content errors come from the LoadError message.
// On either failure the result is null, and *error is written, so error must point to a string.
std::unique_ptr<Card> ParseCard(const char* text, std::size_t length, std::string* error) {
  json document;
  if (!ParseDocument(text, length, &document, error)) return nullptr;
  try {
    return CardBuilder(document).Build();
  } catch (const LoadError& e) {
    *error = e.message;
  }
  return nullptr;
}

}  // namespace tavinsim
