// A card as the simulator's snapshot describes it: endpoints, and each adapter's connectors
// and parts with their links, controls and current values. The topology view walks it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tavinmix {

struct LevelControl {
  double min = 0, max = 0, step = 0;
  std::vector<double> levels;  // one per channel, channel 0 first
};

// One control of a part or connector, or an endpoint's volume: "volume", "bass", "treble" and
// "midrange" carry levels; "mute", "agc" and "loudness" carry a state.
struct PartControl {
  std::string kind;
  std::optional<LevelControl> level;
  long long state = 0;
};

struct Node {
  std::string id;
  std::optional<std::string> name;  // null in the card: the name cannot be read
  bool connector = false;
  std::size_t adapter = 0;
  std::vector<PartControl> controls;
  std::vector<std::string> incoming;  // ids, in the order of the adapter's links
  std::vector<std::string> outgoing;
};

struct CardEndpoint {
  std::string id;
  std::optional<std::string> name;
  bool render = true;
  bool active = true;
  bool isDefault = false;
  std::vector<PartControl> controls;  // its endpoint volume and mute, when it has one
  std::optional<std::string> connector;
};

struct Adapter {
  std::string name;
  std::vector<std::string> connectors;  // ids, in connector index order
};

struct CardGraph {
  std::vector<CardEndpoint> endpoints;
  std::vector<Adapter> adapters;
  std::map<std::string, Node> nodes;  // connectors and parts by id

  const Node* Find(const std::string& id) const;
  const CardEndpoint* FindEndpoint(const std::string& id) const;
};

// Reads a card (a snapshot, so already checked by the simulator); a key of the wrong kind
// throws nlohmann::json's type_error.
CardGraph ParseCard(const nlohmann::json& card);

// Every endpoint, connector and part of the card with its current values, as text to compare:
// keys are EndpointKey(id) or the connector's or part's id.
std::map<std::string, std::string> CardValues(const nlohmann::json& card);
std::string EndpointKey(const std::string& id);

// The name for a tree or a graph, its control characters escaped so that it keeps to its line.
std::string DisplayName(const std::optional<std::string>& name);

}  // namespace tavinmix
