// tavinmix topology's three renderings of one walk (topology_tree.h): the text tree with its
// header and the summary of the controls it could not place, the Graphviz graph (--dot), and
// one JSON document (--json).
#pragma once

#include <string>
#include <vector>

#include "card/card_graph.h"
#include "mixer/controls.h"
#include "mixer/endpoints.h"
#include "views/scan_reasons.h"
#include "views/slot_probe.h"
#include "views/topology_tree.h"

namespace tavinmix {

// What the renderings show: the endpoint as the card and the library's listing have it, the
// role it was opened in and the result of the opening, the walk, the controls found, and the
// reasons for those not found.
struct TopologyView {
  const CardGraph& graph;
  const EndpointModel& endpoint;
  const Endpoint& listed;
  Role role;
  int openResult;
  const TreeWriter& tree;
  const Marks& marks;
  const std::vector<SlotFinding>& findings;
  const std::vector<Reason>& reasons;  // why it did not open, why controls were not found
};

// `open` is the opening call as text.
std::string RenderText(const TopologyView& view, const std::string& open);
std::string RenderDot(const TopologyView& view);
std::string RenderJson(const TopologyView& view);

}  // namespace tavinmix
