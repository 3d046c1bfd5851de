/*
 * Turns a card snapshot's JSON into a CardGraph: the endpoints first, then each adapter's
 * connectors and parts as Nodes keyed by id in one map that all adapters share, with the adapter's
 * links filled into their outgoing and incoming lists. Controls are read from two fixed key lists,
 * so a node's level controls always come before its state controls. CardValues reads the same JSON
 * a second way, as dumped text per endpoint, connector and part, so that two snapshots can be
 * compared key by key.
 */
#include "views/card_graph.h"

#include <nlohmann/json.hpp>

#include "text/text.h"

namespace tavinmix {
namespace {

using nlohmann::json;

constexpr const char* kLevelKinds[] = {"volume", "bass", "treble", "midrange"};
constexpr const char* kStateKinds[] = {"mute", "agc", "loudness"};

// A boolean state becomes 1 or 0 and a number is taken as it is; any other JSON kind throws
// nlohmann::json's type_error from get.
long long StateOf(const json& value) {
  return value.is_boolean() ? (value.get<bool>() ? 1 : 0) : value.get<long long>();
}

LevelControl LevelOf(const json& value) {
  LevelControl level;
  // A missing min, max or step reads as 0, and levels stay empty when the key is absent.
  level.min = value.value("min", 0.0);
  level.max = value.value("max", 0.0);
  level.step = value.value("step", 0.0);
  if (value.contains("levels")) level.levels = value["levels"].get<std::vector<double>>();
  return level;
}

std::vector<PartControl> ControlsOf(const json& object) {
  std::vector<PartControl> controls;
  for (const char* kind : kLevelKinds) {
    // Level controls carry state 0 and state controls carry no level, so a reader tells them apart
    // by whether level is set.
    if (object.contains(kind)) controls.push_back({kind, LevelOf(object[kind]), 0});
  }
  for (const char* kind : kStateKinds) {
    if (object.contains(kind)) controls.push_back({kind, std::nullopt, StateOf(object[kind])});
  }
  return controls;
}

std::optional<std::string> NameOf(const json& object) {
  // Both a missing and a null name become nullopt, which DisplayName shows as unreadable.
  if (!object.contains("name") || object["name"].is_null()) return std::nullopt;
  return object["name"].get<std::string>();
}

void AddNode(CardGraph& graph, const json& object, bool connector, std::size_t adapter) {
  Node node;
  node.id = object.at("id").get<std::string>();
  node.name = NameOf(object);
  node.connector = connector;
  node.adapter = adapter;
  node.controls = ControlsOf(object);
  // All adapters share this map, so a later node with the same id replaces the earlier one,
  // adapter index included.
  graph.nodes[node.id] = std::move(node);
}

}  // namespace

const Node* CardGraph::Find(const std::string& id) const {
  const auto it = nodes.find(id);
  return it == nodes.end() ? nullptr : &it->second;
}

CardGraph ParseCard(const json& card) {
  CardGraph graph;
  // Missing lists read as empty arrays, so a card without endpoints or adapters gives an empty
  // graph.
  for (const auto& e : card.value("endpoints", json::array())) {
    CardEndpoint endpoint;
    endpoint.id = e.at("id").get<std::string>();
    endpoint.name = NameOf(e);
    // A missing flow counts as render and a missing state as active; any other text, such as
    // "capture", gives false.
    endpoint.render = e.value("flow", "render") == "render";
    endpoint.active = e.value("state", "active") == "active";
    endpoint.isDefault = e.value("default", false);
    if (e.contains("volume")) {
      const json& volume = e["volume"];
      endpoint.controls.push_back({"volume", LevelOf(volume), 0});
      // Mute is only read inside the volume object, so an endpoint without a volume has no
      // controls at all.
      if (volume.contains("mute")) {
        endpoint.controls.push_back({"mute", std::nullopt, StateOf(volume["mute"])});
      }
    }
    if (e.contains("connector")) endpoint.connector = e["connector"].get<std::string>();
    graph.endpoints.push_back(std::move(endpoint));
  }
  for (const auto& a : card.value("adapters", json::array())) {
    // The index is taken before the push_back at the end, so it is this adapter's position in
    // graph.adapters.
    const std::size_t index = graph.adapters.size();
    Adapter adapter;
    adapter.name = a.value("name", "");
    for (const auto& c : a.value("connectors", json::array())) {
      AddNode(graph, c, true, index);
      adapter.connectors.push_back(c.at("id").get<std::string>());
    }
    for (const auto& p : a.value("parts", json::array())) AddNode(graph, p, false, index);
    // A link end not in the map yet is skipped on that side only; the other end still records it.
    for (const auto& link : a.value("links", json::array())) {
      const auto from = link.at(0).get<std::string>();
      const auto to = link.at(1).get<std::string>();
      if (auto it = graph.nodes.find(from); it != graph.nodes.end()) it->second.outgoing.push_back(to);
      if (auto it = graph.nodes.find(to); it != graph.nodes.end()) it->second.incoming.push_back(from);
    }
    graph.adapters.push_back(std::move(adapter));
  }
  return graph;
}

std::map<std::string, std::string> CardValues(const json& card) {
  std::map<std::string, std::string> values;
  for (const auto& e : card.value("endpoints", json::array())) {
    // The prefix keeps endpoint keys apart from node ids in the same map; an endpoint without
    // volume stores the text "null".
    values[EndpointKey(e.at("id").get<std::string>())] = e.value("volume", json()).dump();
  }
  for (const auto& a : card.value("adapters", json::array())) {
    for (const char* list : {"connectors", "parts"}) {
      for (const auto& node : a.value(list, json::array())) {
        // A node id repeated in a later adapter overwrites the earlier text, as in ParseCard.
        values[node.at("id").get<std::string>()] = node.dump();
      }
    }
  }
  return values;
}

std::string EndpointKey(const std::string& id) { return "endpoint " + id; }

std::string DisplayName(const std::optional<std::string>& name) {
  return name ? EscapeControls(*name) : "(name unreadable)";
}

const CardEndpoint* CardGraph::FindEndpoint(const std::string& id) const {
  // Linear scan in card order; the first endpoint with the id wins.
  for (const auto& endpoint : endpoints) {
    if (endpoint.id == id) return &endpoint;
  }
  return nullptr;
}

}  // namespace tavinmix
