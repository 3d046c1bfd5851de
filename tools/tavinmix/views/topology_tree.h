// The adapter topology seen from one endpoint, as a tree: the walk the topology view makes
// from the endpoint through its connector (upstream for playback, downstream for capture), each
// part shown once, and the text of that tree. The graph, JSON and text renderings
// (topology_view.h) show what the walk showed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "card/card_graph.h"

namespace tavinmix {

// Card object key (a connector's or part's id, or EndpointKey of an endpoint) -> the names of
// the library's controls found on it.
using Marks = std::map<std::string, std::vector<std::string>>;

// One control of a part, connector or endpoint as the views show it: "volume", "bass",
// "treble" and "midrange" carry levels; "mute", "agc" and "loudness" carry a state.
struct PartControl {
  std::string kind;
  const LevelModel* level = nullptr;
  std::int32_t state = 0;
};

// A part's or connector's controls, levels first, in the order the card writes them; an
// endpoint's volume and mute.
std::vector<PartControl> ControlsOf(const NodeModel& node);
std::vector<PartControl> ControlsOf(const EndpointModel& endpoint);

// "volume -20 dB (-65.25 .. 0 dB, step 0.75)", "mute off".
std::vector<std::string> ControlTexts(const std::vector<PartControl>& controls);

std::string Join(const std::vector<std::string>& items, const char* separator);
const std::vector<std::string>* SlotsOf(const Marks& marks, const std::string& key);

// The name for a tree or a graph, its control characters escaped so that it keeps to its line.
std::string DisplayName(const std::optional<std::string>& name);

// Walks the card from the endpoint and writes the tree; remembers what it showed for the
// other renderings.
class TreeWriter {
 public:
  TreeWriter(const CardGraph& graph, const Marks& marks) : graph_(graph), marks_(marks) {}

  // The endpoint and, through its connector, what feeds it (upstream) or what it feeds.
  void Endpoint(const EndpointModel& endpoint, bool upstream);
  // Every connector of the peer's adapter, each with what lies downstream of it.
  void Connectors();

  const std::string& Text() const { return out_; }
  const std::vector<std::string>& Shown() const { return order_; }
  const std::string& Connection() const { return connection_; }

 private:
  void Show(const GraphNode& node, const std::string& prefix, bool upstream,
            const std::string& what);

  const CardGraph& graph_;
  const Marks& marks_;
  std::set<std::string> shown_;
  std::vector<std::string> order_;
  std::string connection_;
  std::string out_;
};

}  // namespace tavinmix
