// A card model walked as a graph: each connector and part found by its id, with the adapter
// it belongs to and its links both ways in the order of the adapter's links. The topology view
// walks it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "card/card_model.h"

namespace tavinmix {

struct GraphNode {
  const NodeModel* model = nullptr;
  bool connector = false;
  std::size_t adapter = 0;
  std::vector<std::string> incoming;  // ids, in the order of the adapter's links
  std::vector<std::string> outgoing;
};

class CardGraph {
 public:
  // The graph keeps `card`, which must outlive it.
  explicit CardGraph(const CardModel& card);
  CardGraph(const CardGraph&) = delete;
  CardGraph& operator=(const CardGraph&) = delete;

  const CardModel& Card() const { return card_; }
  const GraphNode* Find(const std::string& id) const;
  const EndpointModel* FindEndpoint(const std::string& id) const;

 private:
  const CardModel& card_;
  std::map<std::string, GraphNode> nodes_;  // connectors and parts by id
};

}  // namespace tavinmix
