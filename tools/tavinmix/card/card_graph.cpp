/*
 * Indexes every connector and part of a card by id and hangs each adapter link on both of its
 * ends, so a view can step along links without searching the model.
 */
#include "card/card_graph.h"

namespace tavinmix {

CardGraph::CardGraph(const CardModel& card) : card_(card) {
  for (std::size_t index = 0; index < card.adapters.size(); ++index) {
    const AdapterModel& adapter = card.adapters[index];
    for (const auto* list : {&adapter.connectors, &adapter.parts}) {
      for (const NodeModel& node : *list) {
        // A later node with the same id replaces an earlier one; the pointer points into the
        // card's vectors, so the card must not change while the graph lives.
        nodes_[node.id] = GraphNode{&node, list == &adapter.connectors, index, {}, {}};
      }
    }
    for (const auto& [from, to] : adapter.links) {
      if (auto it = nodes_.find(from); it != nodes_.end()) it->second.outgoing.push_back(to);
      if (auto it = nodes_.find(to); it != nodes_.end()) it->second.incoming.push_back(from);
    }
  }
}

const GraphNode* CardGraph::Find(const std::string& id) const {
  const auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

const EndpointModel* CardGraph::FindEndpoint(const std::string& id) const {
  // A linear scan where the first endpoint with the id wins.
  for (const auto& endpoint : card_.endpoints) {
    if (endpoint.id == id) return &endpoint;
  }
  return nullptr;
}

}  // namespace tavinmix
