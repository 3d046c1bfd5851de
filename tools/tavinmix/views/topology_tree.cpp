/*
 * Renders the topology as an indented text tree, and supplies helpers the text, DOT and JSON views
 * share: listing a node's or endpoint's controls, formatting them, joining, slot lookup and
 * display names. TreeWriter starts at the endpoint, follows its connector into the adapter, and
 * recursively shows what feeds each node (upstream) or what each node feeds. Every shown id goes
 * into shown_ and order_, and the connected connector's id goes into connection_. Connectors must
 * run after Endpoint, since it lists the adapter of connection_ and skips connectors already
 * shown.
 */
#include "views/topology_tree.h"

#include "text/text.h"
#include "views/slot_probe.h"

namespace tavinmix {
namespace {

std::string ControlText(const PartControl& control) {
  if (!control.level) {
    // State 0 reads "off", 1 reads "on", and any other value is printed as its number, such as
    // "agc 2".
    const long long s = control.state;
    return control.kind + " " + (s == 0 ? "off" : s == 1 ? "on" : std::to_string(s));
  }
  const LevelModel& level = *control.level;
  std::vector<std::string> channels;
  bool same = true;
  for (double l : level.levels) {
    channels.push_back(FormatSigned(l));
    // same stays true only when every channel equals the first, so two equal channels print one
    // value and unequal ones are joined with "/".
    same = same && l == level.levels.front();
  }
  std::string value = channels.empty() ? "(no channels)"
                      : same          ? channels.front() + " dB"
                                      : Join(channels, "/") + " dB";
  return control.kind + " " + value + " (" + FormatLevel(level.min) + " .. " +
         FormatDb(level.max) + ", step " + FormatLevel(level.step) + ")";
}

// A node's line in the tree: its name, what it is, its slots, and its controls when they are
// short; otherwise the controls go on lines of their own below, each starting with `below`.
std::string NodeLines(const std::string& name, const std::string& what, const Marks& marks,
                      const std::string& key, const std::vector<PartControl>& controls,
                      const std::string& below) {
  // Controls whose joined text is longer than this go on lines of their own.
  constexpr std::size_t kInlineControls = 60;
  std::string line = name;
  if (!what.empty()) line += "  (" + what + ")";
  if (const auto* slots = SlotsOf(marks, key)) line += "  [" + Join(*slots, ", ") + "]";
  const auto texts = ControlTexts(controls);
  const std::string inlined = Join(texts, ", ");
  // A node with no controls gives an empty text, which fits inline and adds nothing.
  if (inlined.size() <= kInlineControls) {
    if (!inlined.empty()) line += "  " + inlined;
    return line + "\n";
  }
  line += "\n";
  for (const auto& text : texts) line += below + text + "\n";
  return line;
}

}  // namespace

std::vector<PartControl> ControlsOf(const NodeModel& node) {
  std::vector<PartControl> controls;
  for (const auto& [kind, level] :
       {std::pair{"volume", &node.volume}, std::pair{"bass", &node.bass},
        std::pair{"treble", &node.treble}, std::pair{"midrange", &node.midrange}}) {
    // Only the levels present are listed, in the order volume, bass, treble, midrange; the pointer
    // points into the node, so the node must outlive the result.
    if (*level) controls.push_back({kind, &**level, 0});
  }
  for (const auto& [kind, state] : {std::pair{"mute", &node.mute}, std::pair{"agc", &node.agc},
                                    std::pair{"loudness", &node.loudness}}) {
    // Switch states are copied, listed after the levels in the order mute, agc, loudness.
    if (*state) controls.push_back({kind, nullptr, **state});
  }
  return controls;
}

std::vector<PartControl> ControlsOf(const EndpointModel& endpoint) {
  // An endpoint without a volume has no controls; with one, it has its volume levels and its mute.
  if (!endpoint.volume) return {};
  return {{"volume", &endpoint.volume->levels, 0}, {"mute", nullptr, endpoint.volume->mute}};
}

std::vector<std::string> ControlTexts(const std::vector<PartControl>& controls) {
  std::vector<std::string> texts;
  for (const auto& control : controls) texts.push_back(ControlText(control));
  return texts;
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

const std::vector<std::string>* SlotsOf(const Marks& marks, const std::string& key) {
  const auto it = marks.find(key);
  // Null when the key holds no slot; otherwise a pointer into marks, valid while marks is
  // unchanged.
  return it == marks.end() ? nullptr : &it->second;
}

std::string DisplayName(const std::optional<std::string>& name) {
  // A name that could not be read is shown as a placeholder.
  return name ? EscapeControls(*name) : "(name unreadable)";
}

void TreeWriter::Endpoint(const EndpointModel& endpoint, bool upstream) {
  out_ += NodeLines(DisplayName(endpoint.name), "endpoint", marks_, EndpointKey(endpoint.id),
                    ControlsOf(endpoint), "│  ");
  // Without a connector the tree ends at the endpoint and connection_ stays empty, so Connectors
  // prints nothing.
  if (!endpoint.connector) {
    out_ += "└─ not connected to an adapter: the library finds no part controls here\n";
    return;
  }
  const GraphNode* peer = graph_.Find(*endpoint.connector);
  if (!peer) {
    out_ += "└─ connected to \"" + EscapeControls(*endpoint.connector) +
            "\", which no adapter has\n";
    return;
  }
  // Recorded only when the connector is in the graph; Connectors and the other views use it for
  // the endpoint's connection.
  connection_ = peer->model->id;
  out_ += "└─ ";
  // The endpoint has this one branch, so lines below it are indented without a bar.
  Show(*peer, "   ", upstream, "connector of " + graph_.Card().adapters[peer->adapter].name);
}

void TreeWriter::Connectors() {
  const GraphNode* peer = connection_.empty() ? nullptr : graph_.Find(connection_);
  if (!peer) return;
  const AdapterModel& adapter = graph_.Card().adapters[peer->adapter];
  out_ += "\nConnectors of " + adapter.name + ", each with what lies downstream of it\n";
  // The number printed is the connector's position in the adapter's list; connectors missing from
  // the graph are skipped but keep their numbers.
  for (std::size_t i = 0; i < adapter.connectors.size(); ++i) {
    const GraphNode* connector = graph_.Find(adapter.connectors[i].id);
    if (!connector) continue;
    out_ += std::to_string(i) + " ";
    // Connectors already drawn under the endpoint are only named here, not drawn again.
    if (shown_.count(connector->model->id)) {
      out_ += DisplayName(connector->model->name) + "  (see above)\n";
      continue;
    }
    // Each remaining connector is shown downstream, with what it feeds.
    Show(*connector, "  ", false, "");
  }
}

// Writes the node's line (the caller has written the branch before it) and, below it, the
// tree of what feeds it (upstream) or what it feeds; `prefix` starts every line below.
void TreeWriter::Show(const GraphNode& node, const std::string& prefix, bool upstream,
                      const std::string& what) {
  const std::string& id = node.model->id;
  // The node is marked before its children are walked, so a link looping back to it prints "(see
  // above)" instead of recursing forever.
  shown_.insert(id);
  order_.push_back(id);
  const auto& next = upstream ? node.incoming : node.outgoing;
  out_ += NodeLines(DisplayName(node.model->name), what, marks_, id, ControlsOf(*node.model),
                    prefix + (next.empty() ? "   " : "│  "));
  for (std::size_t i = 0; i < next.size(); ++i) {
    const bool last = i + 1 == next.size();
    // The last child gets "└─" and the others get "├─", so the bar ends at the last branch.
    out_ += prefix + (last ? "└─ " : "├─ ");
    const GraphNode* child = graph_.Find(next[i]);
    if (!child) {
      out_ += EscapeControls(next[i]) + "  (not in the card)\n";
    } else if (shown_.count(child->model->id)) {
      // Links may loop, and branches may meet: each part is shown once.
      out_ += DisplayName(child->model->name) + "  (see above)\n";
    } else {
      // The child's prefix keeps the bar while siblings remain below, and uses blank space after
      // the last one.
      Show(*child, prefix + (last ? "   " : "│  "), upstream, child->connector ? "connector" : "");
    }
  }
}

}  // namespace tavinmix
