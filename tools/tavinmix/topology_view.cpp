// tavinmix topology: the adapter topology seen from one endpoint, as the library's scans walk
// it, with the part that fills each slot of the library's state marked: upstream of the output
// connector for playback (where the tone chain and the monitor branches are), and for capture
// every connector of the adapter with what lies downstream of it (where the boost and the
// line-input switch are). --dot writes the same as a Graphviz graph.
#include <tavinsim.h>
#include <tavinsound.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "card_graph.h"
#include "commands.h"
#include "endpoints.h"
#include "slot_probe.h"
#include "text.h"

namespace tavinmix {
namespace {

constexpr Control kPlaybackControls[] = {
    Control::Master,          Control::Bass,       Control::Treble,
    Control::Midrange,        Control::LineMonitor, Control::LineMonitorMute,
    Control::MicMonitor,      Control::MicMonitorMute};
constexpr Control kCaptureControls[] = {Control::MicRecord, Control::LineRecord,
                                        Control::MicBoost, Control::MicBoostLevel,
                                        Control::NoMonitor};

// Card object key -> the slots found on it.
using Marks = std::map<std::string, std::vector<std::string>>;

std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

std::string ControlText(const PartControl& control) {
  if (!control.level) {
    const long long s = control.state;
    return control.kind + " " + (s == 0 ? "off" : s == 1 ? "on" : std::to_string(s));
  }
  const LevelControl& level = *control.level;
  std::vector<std::string> channels;
  bool same = true;
  for (double l : level.levels) {
    channels.push_back(FormatSigned(l));
    same = same && l == level.levels.front();
  }
  std::string value = channels.empty() ? "(no channels)"
                      : same          ? channels.front() + " dB"
                                      : Join(channels, "/") + " dB";
  return control.kind + " " + value + " (" + FormatLevel(level.min) + " .. " +
         FormatDb(level.max) + ", step " + FormatLevel(level.step) + ")";
}

std::vector<std::string> ControlTexts(const std::vector<PartControl>& controls) {
  std::vector<std::string> texts;
  for (const auto& control : controls) texts.push_back(ControlText(control));
  return texts;
}

const std::vector<std::string>* SlotsOf(const Marks& marks, const std::string& key) {
  const auto it = marks.find(key);
  return it == marks.end() ? nullptr : &it->second;
}

// A node's line in the tree: its name, what it is, its slots, and its controls when they are
// short; otherwise the controls go on lines of their own below, each starting with `below`.
std::string NodeLines(const std::string& name, const std::string& what, const Marks& marks,
                      const std::string& key, const std::vector<PartControl>& controls,
                      const std::string& below) {
  constexpr std::size_t kInlineControls = 60;
  std::string line = name;
  if (!what.empty()) line += "  (" + what + ")";
  if (const auto* slots = SlotsOf(marks, key)) line += "  [" + Join(*slots, ", ") + "]";
  const auto texts = ControlTexts(controls);
  const std::string inlined = Join(texts, ", ");
  if (inlined.size() <= kInlineControls) {
    if (!inlined.empty()) line += "  " + inlined;
    return line + "\n";
  }
  line += "\n";
  for (const auto& text : texts) line += below + text + "\n";
  return line;
}

// Walks the card from the endpoint and writes the tree; remembers what it showed for the graph.
class TreeWriter {
 public:
  TreeWriter(const CardGraph& graph, const Marks& marks) : graph_(graph), marks_(marks) {}

  void Endpoint(const CardEndpoint& endpoint, bool upstream) {
    out_ += NodeLines(DisplayName(endpoint.name), "endpoint", marks_, EndpointKey(endpoint.id),
                      endpoint.controls, "│  ");
    if (!endpoint.connector) {
      out_ += "└─ not connected to an adapter: the library finds no part controls here\n";
      return;
    }
    const Node* peer = graph_.Find(*endpoint.connector);
    if (!peer) {
      out_ += "└─ connected to \"" + *endpoint.connector + "\", which no adapter has\n";
      return;
    }
    connection_ = peer->id;
    out_ += "└─ ";
    Show(*peer, "   ", upstream, "connector of " + graph_.adapters[peer->adapter].name);
  }

  // Every connector of the peer's adapter, each with what lies downstream of it.
  void Connectors() {
    const Node* peer = connection_.empty() ? nullptr : graph_.Find(connection_);
    if (!peer) return;
    const Adapter& adapter = graph_.adapters[peer->adapter];
    out_ += "\nConnectors of " + adapter.name + ", each with what lies downstream of it\n";
    for (std::size_t i = 0; i < adapter.connectors.size(); ++i) {
      const Node* connector = graph_.Find(adapter.connectors[i]);
      if (!connector) continue;
      out_ += std::to_string(i) + " ";
      if (shown_.count(connector->id)) {
        out_ += DisplayName(connector->name) + "  (see above)\n";
        continue;
      }
      Show(*connector, "  ", false, "");
    }
  }

  const std::string& Text() const { return out_; }
  const std::vector<std::string>& Shown() const { return order_; }
  const std::string& Connection() const { return connection_; }

 private:
  // Writes the node's line (the caller has written the branch before it) and, below it, the
  // tree of what feeds it (upstream) or what it feeds; `prefix` starts every line below.
  void Show(const Node& node, const std::string& prefix, bool upstream, const std::string& what) {
    shown_.insert(node.id);
    order_.push_back(node.id);
    const auto& next = upstream ? node.incoming : node.outgoing;
    out_ += NodeLines(DisplayName(node.name), what, marks_, node.id, node.controls,
                      prefix + (next.empty() ? "   " : "│  "));
    for (std::size_t i = 0; i < next.size(); ++i) {
      const bool last = i + 1 == next.size();
      out_ += prefix + (last ? "└─ " : "├─ ");
      const Node* child = graph_.Find(next[i]);
      if (!child) {
        out_ += next[i] + "  (not in the card)\n";
      } else if (shown_.count(child->id)) {
        // Links may loop, and branches may meet: each part is shown once.
        out_ += DisplayName(child->name) + "  (see above)\n";
      } else {
        Show(*child, prefix + (last ? "   " : "│  "), upstream,
             child->connector ? "connector" : "");
      }
    }
  }

  const CardGraph& graph_;
  const Marks& marks_;
  std::set<std::string> shown_;
  std::vector<std::string> order_;
  std::string connection_;
  std::string out_;
};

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

std::string RenderDot(const CardGraph& graph, const CardEndpoint& endpoint,
                      const TreeWriter& tree, const Marks& marks, bool capture) {
  std::string out = "digraph topology {\n  rankdir=LR;\n";
  out += "  label=" +
         DotQuote(std::string(capture ? "Capture" : "Playback") + " topology of " +
                  DisplayName(endpoint.name) + ": filled boxes hold the library's controls") +
         ";\n";
  out += "  graph [fontname=\"sans-serif\", fontsize=11];\n";
  out += "  node [shape=box, fontname=\"sans-serif\", fontsize=10];\n";
  out += "  edge [fontname=\"sans-serif\", fontsize=9];\n";
  const std::string endpointKey = EndpointKey(endpoint.id);
  out += DotNode(endpointKey, DisplayName(endpoint.name) + "\n(endpoint)", "ellipse", false,
                 endpoint.controls, marks);
  std::set<std::string> shown(tree.Shown().begin(), tree.Shown().end());
  for (const auto& id : tree.Shown()) {
    const Node& node = *graph.Find(id);
    out += DotNode(id, DisplayName(node.name) + (node.connector ? "\n(connector)" : ""), "box",
                   node.connector, node.controls, marks);
  }
  for (const auto& id : tree.Shown()) {
    for (const auto& to : graph.Find(id)->outgoing) {
      if (shown.count(to)) out += "  " + DotQuote(id) + " -> " + DotQuote(to) + ";\n";
    }
  }
  if (!tree.Connection().empty()) {
    out += "  " + DotQuote(tree.Connection()) + " -> " + DotQuote(endpointKey) +
           " [style=dashed, arrowhead=none, label=\"connected\"];\n";
  }
  return out + "}\n";
}

// The summary of slots that stayed empty, and of filled slots the probe could not place.
std::string RenderSummary(const std::vector<SlotFinding>& findings,
                          const std::set<std::string>& shownKeys, const CardGraph& graph) {
  std::vector<std::string> empty, other;
  bool boostSwitch = false, boostLevel = false;
  for (const auto& f : findings) {
    if (f.status == TAVIN_STATUS_OK && f.control == Control::MicBoost) boostSwitch = true;
    if (f.status == TAVIN_STATUS_OK && f.control == Control::MicBoostLevel) boostLevel = true;
  }
  for (const auto& f : findings) {
    const std::string slot(Info(f.control).slot);
    if (f.status == TAVIN_STATUS_NO_CONTROL || f.status == TAVIN_STATUS_NOT_OPEN) {
      std::string entry = slot;
      if (f.status == TAVIN_STATUS_NOT_OPEN) entry += " (no device open)";
      if (f.control == Control::MicBoostLevel && boostSwitch) entry += " (a switch was found: the microphone keeps one of the two)";
      if (f.control == Control::MicBoost && boostLevel) entry += " (a level was found: the microphone keeps one of the two)";
      empty.push_back(entry);
    } else if (f.status != TAVIN_STATUS_OK) {
      other.push_back(slot + ": filled, but reading it " + StatusName(f.status));
    } else if (!f.key) {
      other.push_back(slot + ": filled, part not located (" + f.note + ")");
    } else if (!shownKeys.count(*f.key)) {
      const Node* node = graph.Find(*f.key);
      other.push_back(slot + ": on " + (node ? DisplayName(node->name) : *f.key) +
                      ", outside this view");
    }
  }
  std::string out = "\nEmpty slots: " + (empty.empty() ? std::string("none") : Join(empty, ", ")) + "\n";
  for (const auto& line : other) out += line + "\n";
  return out;
}

// A short part of the endpoint's identifier that opens it: what a host would pass.
std::string ShortText(const CardGraph& graph, const CardEndpoint& endpoint) {
  std::vector<Endpoint> active;
  std::size_t index = 0;
  for (const auto& e : graph.endpoints) {
    if (e.render != endpoint.render || !e.active) continue;
    if (&e == &endpoint) index = active.size();
    active.push_back({DisplayName(e.name), e.id});
  }
  return ShortIdentifierText(active, index);
}

}  // namespace

int RunTopology(const Options& options) {
  if (!LoadCardOption(options)) return 1;
  const auto card = nlohmann::json::parse(TavinSim_Snapshot());
  const CardGraph graph = ParseCard(card);
  const bool capture = options.capture;
  const CardEndpoint* endpoint = ResolveEndpoint(graph, !capture, options.endpointText);
  const char* direction = capture ? "capture" : "playback";
  if (!endpoint) {
    if (options.endpointText) {
      std::fprintf(stderr, "tavinmix: no active %s endpoint's identifier contains \"%s\"\n",
                   direction, options.endpointText->c_str());
    } else {
      std::fprintf(stderr, "tavinmix: the card has no active %s endpoint\n", direction);
    }
    return 1;
  }

  // Open the endpoint as the library would for this direction: a capture endpoint both as
  // microphone and as line input, so that both scans walk its adapter.
  const std::string text = options.endpointText.value_or(ShortText(graph, *endpoint));
  const std::string play = capture ? "" : text;
  const std::string rec = capture ? text : "";
  const int opened = OpenSoundCard(play.c_str(), rec.c_str(), rec.c_str());
  const auto controls = capture ? std::span<const Control>(kCaptureControls)
                                : std::span<const Control>(kPlaybackControls);
  const std::vector<SlotFinding> findings = ProbeSlots(controls);
  (void)CloseSoundCard(0);

  Marks marks;
  for (const auto& f : findings) {
    if (f.key) marks[*f.key].push_back(std::string(Info(f.control).slot));
  }
  TreeWriter tree(graph, marks);
  tree.Endpoint(*endpoint, !capture);
  if (capture) tree.Connectors();

  if (options.dot) {
    std::fputs(RenderDot(graph, *endpoint, tree, marks, capture).c_str(), stdout);
    return 0;
  }
  std::string header = std::string(capture ? "Capture" : "Playback") + " topology of " +
                       DisplayName(endpoint->name) + "\n";
  header += "  identifier  " + endpoint->id + "\n";
  header += "  OpenSoundCard(\"" + play + "\", \"" + rec + "\", \"" + rec +
            "\") = " + std::to_string(opened);
  if (opened != 0) header += " (not opened: " + FailedDevices(opened) + ")";
  header += "\n  [slot]: the library's control was found on that part\n\n";

  std::set<std::string> shownKeys(tree.Shown().begin(), tree.Shown().end());
  shownKeys.insert(EndpointKey(endpoint->id));
  std::fputs((header + tree.Text() + RenderSummary(findings, shownKeys, graph)).c_str(),
             stdout);
  return 0;
}

}  // namespace tavinmix
