// The topology as text: a header saying which endpoint and how it was opened, the tree, and
// the summary of the controls the opening left empty and of those the tree cannot place, and
// why the endpoint did not open and those controls were not found.
#include <tavinsound.h>

#include "mixer/devices.h"
#include "text/text.h"
#include "views/topology_view.h"

namespace tavinmix {
namespace {

// The summary of controls the open left empty, and of those found that the view cannot place.
std::string RenderSummary(const std::vector<SlotFinding>& findings,
                          const std::set<std::string>& shownKeys, const CardGraph& graph) {
  std::vector<std::string> empty, other;
  // The first pass records which boost controls read OK, so the empty one of the pair can say the
  // microphone has the other.
  bool boostSwitch = false, boostLevel = false;
  for (const auto& f : findings) {
    if (f.status == TAVIN_STATUS_OK && f.control == Control::MicBoost) boostSwitch = true;
    if (f.status == TAVIN_STATUS_OK && f.control == Control::MicBoostLevel) boostLevel = true;
  }
  for (const auto& f : findings) {
    const std::string name(Info(f.control).name);
    // Both "no control" and "not open" count as not found; any other failing status is listed as
    // found but unreadable.
    if (f.status == TAVIN_STATUS_NO_CONTROL || f.status == TAVIN_STATUS_NOT_OPEN) {
      std::string entry = name;
      if (f.status == TAVIN_STATUS_NOT_OPEN) entry += " (no device open)";
      if (f.control == Control::MicBoostLevel && boostSwitch) {
        entry += " (the microphone has the boost switch: the library keeps one of the two)";
      }
      if (f.control == Control::MicBoost && boostLevel) {
        entry += " (the microphone has the boost level: the library keeps one of the two)";
      }
      empty.push_back(entry);
    } else if (f.status != TAVIN_STATUS_OK) {
      other.push_back(name + ": found, but reading it " + StatusName(f.status));
    } else if (!f.key) {
      other.push_back(name + ": found, part not located (" + f.note + ")");
    } else if (!shownKeys.count(*f.key)) {
      const GraphNode* node = graph.Find(*f.key);
      // An endpoint key such as "endpoint <id>" or an id the graph lacks finds no node, so the raw
      // key is printed, escaped.
      other.push_back(name + ": on " +
                      (node ? DisplayName(node->model->name) : EscapeControls(*f.key)) +
                      ", outside this view");
    }
  }
  // With empty {"bass", "treble"} this gives "Controls not found: bass, treble"; with nothing
  // empty, "none".
  std::string out = "\nControls not found: " +
                    (empty.empty() ? std::string("none") : Join(empty, ", ")) + "\n";
  for (const auto& line : other) out += line + "\n";
  return out;
}

}  // namespace

std::string RenderText(const TopologyView& view, const std::string& open) {
  const bool capture = view.role != Role::Playback;
  std::string header = std::string(capture ? "Recording" : "Playback") + " topology of " +
                       DisplayName(view.endpoint.name) + "\n";
  header += "  identifier  " + EscapeControls(view.endpoint.id) + "\n";
  header += "  opened as   the " + std::string(RoleName(view.role)) + ": " + open + " = " +
            std::to_string(view.openResult);
  // Any nonzero open result marks the endpoint as not opened.
  if (view.openResult != 0) header += " (not opened)";
  header += "\n  [control]: the library found that control (its get/set name) on that part\n";
  header += capture ? "  The connector feeds the endpoint; below it, each connector of the adapter "
                      "and the parts it feeds (the signal flows down the tree).\n\n"
                    : "  Each part is fed by the parts below it (the signal flows up the tree, "
                      "towards the endpoint).\n\n";
  // The endpoint is not among the shown nodes, yet findings key it with EndpointKey, so its key is
  // added to count it as shown.
  std::set<std::string> shownKeys(view.tree.Shown().begin(), view.tree.Shown().end());
  shownKeys.insert(EndpointKey(view.endpoint.id));
  std::string why;
  if (!view.reasons.empty()) {
    why = "\nWhy\n";
    const std::string reasons = RenderReasons(MergeAlike(view.reasons));
    // Splits the reasons at each newline and indents every line by two spaces; end lies just past
    // the newline, so each piece keeps it.
    for (std::size_t at = 0; at < reasons.size();) {
      const std::size_t end = reasons.find('\n', at) + 1;
      why += "  " + reasons.substr(at, end - at);
      at = end;
    }
  }
  // The parts follow a fixed order: header, tree, summary, then the reasons when there are any.
  return header + view.tree.Text() + RenderSummary(view.findings, shownKeys, view.graph) + why;
}

}  // namespace tavinmix
