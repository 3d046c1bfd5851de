// The topology as a Graphviz graph: the endpoint, every part the walk showed with its
// controls, the links between them, and the endpoint's connection; the parts that hold the
// library's controls filled, and the reasons for the controls not found below the title.
#include "views/topology_view.h"

namespace tavinmix {
namespace {

std::string DotQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string DotNode(const std::string& key, const std::string& name, const char* shape,
                    bool rounded, const std::vector<PartControl>& controls, const Marks& marks) {
  std::string label = name;
  for (const auto& text : ControlTexts(controls)) label += "\n" + text;
  std::vector<std::string> style;
  if (rounded) style.push_back("rounded");
  std::string fill;
  if (const auto* slots = SlotsOf(marks, key)) {
    label += "\n[" + Join(*slots, ", ") + "]";
    style.push_back("filled");
    fill = ", fillcolor=\"#ffd27a\"";
  }
  std::string attributes = std::string("shape=") + shape;
  if (!style.empty()) attributes += ", style=\"" + Join(style, ",") + "\"";
  return "  " + DotQuote(key) + " [label=" + DotQuote(label) + ", " + attributes + fill + "];\n";
}

}  // namespace

std::string RenderDot(const TopologyView& view) {
  const bool capture = view.role != Role::Playback;
  const EndpointModel& endpoint = view.endpoint;
  std::string out = "digraph topology {\n  rankdir=LR;\n";
  std::string label = std::string(capture ? "Recording" : "Playback") + " topology of " +
                      DisplayName(endpoint.name) + ": filled boxes hold the library's controls";
  // Why the endpoint did not open and controls were not found, below the title.
  if (!view.reasons.empty()) {
    std::string reasons = RenderReasons(MergeAlike(view.reasons));
    reasons.pop_back();  // its last newline
    label += "\n" + reasons;
  }
  out += "  label=" + DotQuote(label) + ";\n";
  out += "  graph [fontname=\"sans-serif\", fontsize=11];\n";
  out += "  node [shape=box, fontname=\"sans-serif\", fontsize=10];\n";
  out += "  edge [fontname=\"sans-serif\", fontsize=9];\n";
  const std::string endpointKey = EndpointKey(endpoint.id);
  out += DotNode(endpointKey, DisplayName(endpoint.name) + "\n(endpoint)", "ellipse", false,
                 ControlsOf(endpoint), view.marks);
  const std::vector<std::string>& order = view.tree.Shown();
  const std::set<std::string> shown(order.begin(), order.end());
  for (const auto& id : order) {
    const GraphNode& node = *view.graph.Find(id);
    out += DotNode(id, DisplayName(node.model->name) + (node.connector ? "\n(connector)" : ""),
                   "box", node.connector, ControlsOf(*node.model), view.marks);
  }
  for (const auto& id : order) {
    for (const auto& to : view.graph.Find(id)->outgoing) {
      if (shown.count(to)) out += "  " + DotQuote(id) + " -> " + DotQuote(to) + ";\n";
    }
  }
  if (!view.tree.Connection().empty()) {
    out += "  " + DotQuote(view.tree.Connection()) + " -> " + DotQuote(endpointKey) +
           " [style=dashed, arrowhead=none, label=\"connected\"];\n";
  }
  return out + "}\n";
}

}  // namespace tavinmix
