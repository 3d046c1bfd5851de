// tavinmix topology: the adapter topology seen from one endpoint, as the library's scans walk
// it, with each part marked with the controls (their get/set names) the library found on it:
// upstream of the output connector for playback (where the tone chain and the monitor branches
// are), and for capture every connector of the adapter with what lies downstream of it (where
// the boost and the line-input switch are). --dot writes the same as a Graphviz graph, --json
// as one JSON document.
#include <tavinsim.h>
#include <tavinsound.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "views/card_graph.h"
#include "state/card_state.h"
#include "cli/commands.h"
#include "mixer/devices.h"
#include "mixer/endpoints.h"
#include "text/json_writer.h"
#include "views/slot_probe.h"
#include "text/text.h"

namespace tavinmix {
namespace {

// Card object key -> the names of the controls found on it.
using Marks = std::map<std::string, std::vector<std::string>>;

// Concatenates the items with `separator` between each pair and none at either end; an empty list
// gives an empty string.
std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

// A control with no level is a state: 0 reads "off", 1 "on", and any other value is printed as its
// number. A level control shows one value followed by " dB" when every channel holds the same
// level. Two channels at -20 and -18 give the two formatted values joined by "/". No channels at
// all gives "(no channels)".
std::string ControlText(const PartControl& control) {
  if (!control.level) {
    // Widened before printing so that to_string prints the state's own number.
    const long long s = control.state;
    return control.kind + " " + (s == 0 ? "off" : s == 1 ? "on" : std::to_string(s));
  }
  const LevelControl& level = *control.level;
  std::vector<std::string> channels;
  bool same = true;
  for (double l : level.levels) {
    channels.push_back(FormatSigned(l));
    // Every channel is compared with the first, so one differing channel is enough to print them
    // all.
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

// Returns a pointer into `marks` rather than a copy; it stays valid only as long as `marks` is
// unchanged. Null means the library found no control on that object.
const std::vector<std::string>* SlotsOf(const Marks& marks, const std::string& key) {
  const auto it = marks.find(key);
  return it == marks.end() ? nullptr : &it->second;
}

// A node's line in the tree: its name, what it is, its slots, and its controls when they are
// short; otherwise the controls go on lines of their own below, each starting with `below`.
std::string NodeLines(const std::string& name, const std::string& what, const Marks& marks,
                      const std::string& key, const std::vector<PartControl>& controls,
                      const std::string& below) {
  // The most characters the joined control texts may take and still stay on the node's own line.
  // No controls give an empty text, which fits and adds nothing.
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
  // Each control line starts with `below`, which the caller builds so that the tree's vertical
  // lines carry on past these lines.
  for (const auto& text : texts) line += below + text + "\n";
  return line;
}

// Walks the card from the endpoint and writes the tree; remembers what it showed for the graph.
class TreeWriter {
 public:
  TreeWriter(const CardGraph& graph, const Marks& marks) : graph_(graph), marks_(marks) {}

  // Always writes a final "└─ " branch below the endpoint, whether or not it is connected, so its
  // control lines continue with "│  ".
  void Endpoint(const CardEndpoint& endpoint, bool upstream) {
    out_ += NodeLines(DisplayName(endpoint.name), "endpoint", marks_, EndpointKey(endpoint.id),
                      endpoint.controls, "│  ");
    if (!endpoint.connector) {
      out_ += "└─ not connected to an adapter: the library finds no part controls here\n";
      return;
    }
    const Node* peer = graph_.Find(*endpoint.connector);
    if (!peer) {
      out_ += "└─ connected to \"" + EscapeControls(*endpoint.connector) +
              "\", which no adapter has\n";
      return;
    }
    // Recorded only when the connector is found in the graph; Connectors and the dashed link in
    // the renderings depend on it being set.
    connection_ = peer->id;
    out_ += "└─ ";
    // The peer is the endpoint's only child, so the lines below it are indented with blanks rather
    // than a vertical line.
    Show(*peer, "   ", upstream, "connector of " + graph_.adapters[peer->adapter].name);
  }

  // Every connector of the peer's adapter, each with what lies downstream of it.
  void Connectors() {
    // Must run after Endpoint: with no recorded connection it writes nothing.
    const Node* peer = connection_.empty() ? nullptr : graph_.Find(connection_);
    if (!peer) return;
    const Adapter& adapter = graph_.adapters[peer->adapter];
    out_ += "\nConnectors of " + adapter.name + ", each with what lies downstream of it\n";
    // The number printed is the connector's index in the adapter's list, so a connector the graph
    // cannot find leaves a gap in the numbering.
    for (std::size_t i = 0; i < adapter.connectors.size(); ++i) {
      const Node* connector = graph_.Find(adapter.connectors[i]);
      if (!connector) continue;
      out_ += std::to_string(i) + " ";
      // The connector the endpoint is linked to, or one reached earlier in a walk, is listed by
      // name only.
      if (shown_.count(connector->id)) {
        out_ += DisplayName(connector->name) + "  (see above)\n";
        continue;
      }
      // Capture walks downstream, so each connector's tree shows what it feeds.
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
    // Marked as shown before its children are visited, so a link back to this node, or to an
    // ancestor, prints "(see above)" instead of recursing without end.
    shown_.insert(node.id);
    // Preorder list of the ids of nodes Find returned, in the order the tree prints them; the
    // graph, JSON and summary use it as the set of parts in view.
    order_.push_back(node.id);
    const auto& next = upstream ? node.incoming : node.outgoing;
    out_ += NodeLines(DisplayName(node.name), what, marks_, node.id, node.controls,
                      prefix + (next.empty() ? "   " : "│  "));
    for (std::size_t i = 0; i < next.size(); ++i) {
      const bool last = i + 1 == next.size();
      // Only the last child gets a closing corner, and its subtree is indented with blanks instead
      // of a vertical line.
      out_ += prefix + (last ? "└─ " : "├─ ");
      const Node* child = graph_.Find(next[i]);
      if (!child) {
        // An id that a node lists as a link but that the graph cannot find is printed as it stands
        // and not walked.
        out_ += EscapeControls(next[i]) + "  (not in the card)\n";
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

// Wraps the text in double quotes for a Graphviz id or label, putting a backslash before each
// quote and backslash. A newline becomes the two characters backslash-n, which Graphviz reads as a
// line break inside a label.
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

// A part the library marked gets its slot list appended to the label and is drawn filled in a
// highlight colour; `rounded` gives the box rounded corners.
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
         DotQuote(std::string(capture ? "Recording" : "Playback") + " topology of " +
                  DisplayName(endpoint.name) + ": filled boxes hold the library's controls") +
         ";\n";
  out += "  graph [fontname=\"sans-serif\", fontsize=11];\n";
  out += "  node [shape=box, fontname=\"sans-serif\", fontsize=10];\n";
  out += "  edge [fontname=\"sans-serif\", fontsize=9];\n";
  const std::string endpointKey = EndpointKey(endpoint.id);
  out += DotNode(endpointKey, DisplayName(endpoint.name) + "\n(endpoint)", "ellipse", false,
                 endpoint.controls, marks);
  // A set copy of the walk's order, for fast membership checks when edges are picked.
  std::set<std::string> shown(tree.Shown().begin(), tree.Shown().end());
  for (const auto& id : tree.Shown()) {
    // Each shown id came from a node that Find returned in the same graph, so this lookup finds it
    // again.
    const Node& node = *graph.Find(id);
    out += DotNode(id, DisplayName(node.name) + (node.connector ? "\n(connector)" : ""), "box",
                   node.connector, node.controls, marks);
  }
  // Edges follow `outgoing` for playback and for capture alike, so arrows always point along the
  // signal. An edge is drawn only when both ends were shown.
  for (const auto& id : tree.Shown()) {
    for (const auto& to : graph.Find(id)->outgoing) {
      if (shown.count(to)) out += "  " + DotQuote(id) + " -> " + DotQuote(to) + ";\n";
    }
  }
  // Drawn with no arrowhead because the endpoint link is not part of the signal-flow edges.
  if (!tree.Connection().empty()) {
    out += "  " + DotQuote(tree.Connection()) + " -> " + DotQuote(endpointKey) +
           " [style=dashed, arrowhead=none, label=\"connected\"];\n";
  }
  return out + "}\n";
}

// The summary of controls the open left empty, and of those found that the view cannot place.
std::string RenderSummary(const std::vector<SlotFinding>& findings,
                          const std::set<std::string>& shownKeys, const CardGraph& graph) {
  // Two passes. The first records whether the boost switch or the boost level was read
  // successfully; the second then explains a missing boost control by its found counterpart.
  std::vector<std::string> empty, other;
  bool boostSwitch = false, boostLevel = false;
  for (const auto& f : findings) {
    if (f.status == TAVIN_STATUS_OK && f.control == Control::MicBoost) boostSwitch = true;
    if (f.status == TAVIN_STATUS_OK && f.control == Control::MicBoostLevel) boostLevel = true;
  }
  // A successful finding on a shown part adds nothing here, since the tree already marks it.
  for (const auto& f : findings) {
    const std::string name(Info(f.control).name);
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
      const Node* node = graph.Find(*f.key);
      other.push_back(name + ": on " + (node ? DisplayName(node->name) : EscapeControls(*f.key)) +
                      ", outside this view");
    }
  }
  std::string out = "\nControls not found: " +
                    (empty.empty() ? std::string("none") : Join(empty, ", ")) + "\n";
  for (const auto& line : other) out += line + "\n";
  return out;
}

// The card object a finding names, as the JSON document names parts: an endpoint by its
// identifier, a connector or part by its id.
std::string PartId(const std::string& key) {
  // Removes the text that EndpointKey puts in front of an identifier, when the key starts with it,
  // so an endpoint's finding names the same id as its entry in "parts".
  const std::string endpointKey = EndpointKey("");
  return key.rfind(endpointKey, 0) == 0 ? key.substr(endpointKey.size()) : key;
}

void WriteControlsJson(JsonWriter& json, const std::vector<PartControl>& controls) {
  json.BeginArray();
  for (const auto& control : controls) {
    json.BeginObject();
    json.Key("kind").String(control.kind);
    // A level control writes its per-channel levels and range; a state control writes only its
    // integer state.
    if (control.level) {
      json.Key("levels").BeginArray();
      for (double level : control.level->levels) json.Level(level);
      json.EndArray();
      json.Key("min").Level(control.level->min);
      json.Key("max").Level(control.level->max);
      json.Key("step").Level(control.level->step);
    } else {
      json.Key("state").Integer(control.state);
    }
    json.EndObject();
  }
  json.EndArray();
}

// Always writes the "fills" array, empty when nothing is marked on the key, so every part has the
// same fields.
void WriteFillsJson(JsonWriter& json, const Marks& marks, const std::string& key) {
  json.Key("fills").BeginArray();
  if (const auto* names = SlotsOf(marks, key)) {
    for (const auto& name : *names) json.String(name);
  }
  json.EndArray();
}

struct View {
  const CardGraph& graph;
  const CardEndpoint& endpoint;
  const Endpoint& listed;
  Role role;
  int openResult;
  const TreeWriter& tree;
  const Marks& marks;
  const std::vector<SlotFinding>& findings;
};

std::string RenderJson(const View& view) {
  JsonWriter json;
  json.BeginObject();
  json.Key("direction").String(view.role == Role::Playback ? "playback" : "recording");
  json.Key("endpoint").BeginObject();
  // -1 stands for an endpoint the listing gives no index.
  json.Key("index").Integer(view.listed.index.value_or(-1));
  json.Key("name").String(view.listed.name);
  json.Key("identifier").String(view.endpoint.id);
  json.EndObject();
  json.Key("openedAs").String(view.role == Role::Playback     ? "playback"
                              : view.role == Role::Microphone ? "microphone"
                                                              : "line");
  json.Key("openResult").Integer(view.openResult);

  json.Key("parts").BeginArray();
  // The endpoint comes first in "parts", with a null adapter, followed by the shown parts in walk
  // order.
  json.BeginObject();
  json.Key("id").String(view.endpoint.id);
  json.Key("name");
  if (view.endpoint.name) {
    json.String(*view.endpoint.name);
  } else {
    json.Null();
  }
  json.Key("type").String("endpoint");
  json.Key("adapter").Null();
  json.Key("controls");
  WriteControlsJson(json, view.endpoint.controls);
  WriteFillsJson(json, view.marks, EndpointKey(view.endpoint.id));
  json.EndObject();
  std::set<std::string> shown(view.tree.Shown().begin(), view.tree.Shown().end());
  for (const auto& id : view.tree.Shown()) {
    const Node& node = *view.graph.Find(id);
    json.BeginObject();
    json.Key("id").String(node.id);
    json.Key("name");
    if (node.name) {
      json.String(*node.name);
    } else {
      json.Null();
    }
    json.Key("type").String(node.connector ? "connector" : "part");
    json.Key("adapter").String(view.graph.adapters[node.adapter].name);
    json.Key("controls");
    WriteControlsJson(json, node.controls);
    WriteFillsJson(json, view.marks, node.id);
    json.EndObject();
  }
  json.EndArray();

  // The links between the parts shown, in signal-flow direction.
  json.Key("links").BeginArray();
  // Same rule as the graph: links follow `outgoing` and only join two shown parts.
  for (const auto& id : view.tree.Shown()) {
    for (const auto& to : view.graph.Find(id)->outgoing) {
      if (!shown.count(to)) continue;
      json.BeginArray().String(id).String(to).EndArray();
    }
  }
  json.EndArray();
  json.Key("connection");
  // Null when the endpoint has no connector or its connector is not in the graph.
  if (view.tree.Connection().empty()) {
    json.Null();
  } else {
    json.BeginObject();
    json.Key("endpoint").String(view.endpoint.id);
    json.Key("connector").String(view.tree.Connection());
    json.EndObject();
  }

  json.Key("controls").BeginArray();
  // Every finding is listed, including those on parts outside the walk and those that failed.
  for (const auto& f : view.findings) {
    json.BeginObject();
    json.Key("control").String(Info(f.control).name);
    json.Key("status").String(StatusName(f.status));
    json.Key("part");
    if (f.key) {
      json.String(PartId(*f.key));
    } else {
      json.Null();
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text();
}

std::string RenderText(const View& view, const std::string& open) {
  // Both microphone and line openings are recording views.
  const bool capture = view.role != Role::Playback;
  std::string header = std::string(capture ? "Recording" : "Playback") + " topology of " +
                       DisplayName(view.endpoint.name) + "\n";
  header += "  identifier  " + EscapeControls(view.endpoint.id) + "\n";
  header += "  opened as   the " + std::string(RoleName(view.role)) + ": " + open + " = " +
            std::to_string(view.openResult);
  // Any non-zero result of the opening call is reported as not opened.
  if (view.openResult != 0) header += " (not opened)";
  header += "\n  [control]: the library found that control (its get/set name) on that part\n";
  header += capture ? "  The connector feeds the endpoint; below it, each connector of the adapter "
                      "and the parts it feeds (the signal flows down the tree).\n\n"
                    : "  Each part is fed by the parts below it (the signal flows up the tree, "
                      "towards the endpoint).\n\n";
  std::set<std::string> shownKeys(view.tree.Shown().begin(), view.tree.Shown().end());
  // Adding the endpoint's key keeps controls found on the endpoint itself out of the "outside this
  // view" lines.
  shownKeys.insert(EndpointKey(view.endpoint.id));
  return header + view.tree.Text() + RenderSummary(view.findings, shownKeys, view.graph);
}

// Which endpoint to show: the default one of the direction, or the one the text picks.
const Endpoint* ChooseEndpoint(const Options& options, const EndpointLists& lists,
                               std::string& error) {
  // An endpoint counts as active only when the listing gives it an index. With none in the asked
  // direction, the error points to the other direction's command if that side has one.
  const bool playback = !options.capture;
  const bool any = std::any_of(lists.Of(playback).begin(), lists.Of(playback).end(),
                               [](const Endpoint& e) { return e.index.has_value(); });
  if (!any) {
    const bool other = std::any_of(lists.Of(!playback).begin(), lists.Of(!playback).end(),
                                   [](const Endpoint& e) { return e.index.has_value(); });
    error = std::string("the card has no active ") + (playback ? "playback" : "recording") +
            " endpoint" +
            (other ? playback ? ": tavinmix topology recording shows its recording side"
                              : ": tavinmix topology playback shows its playback side"
                   : "");
    return nullptr;
  }
  const EndpointChoice choice =
      FindEndpoint(lists.Of(playback), options.endpointText.value_or("default"), playback);
  error = choice.error;
  return choice.endpoint;
}

}  // namespace

int RunTopology(const Options& options) {
  std::string error;
  // The card must load before the listing and the simulator snapshot below can describe it.
  if (!CardFile::Load(options.card, false, error)) {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  const EndpointLists lists = AllEndpoints();
  const Endpoint* listed = ChooseEndpoint(options, lists, error);
  if (!listed) {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  const auto card = nlohmann::json::parse(TavinSim_Snapshot());
  const CardGraph graph = ParseCard(card);
  // The listing and the simulator's card are matched by the endpoint's identifier.
  const CardEndpoint* endpoint = graph.FindEndpoint(listed->identifier);
  if (!endpoint) {
    std::fprintf(stderr, "tavinmix: the endpoint %s is not in the simulator's card\n",
                 EscapeControls(listed->identifier).c_str());
    return 1;
  }

  // Open the endpoint in the one role a host would give it, so that only that role's scan
  // marks parts: a recording endpoint is the microphone when its name says so.
  const Role role = !options.capture          ? Role::Playback
                    : NamedMicrophone(*listed) ? Role::Microphone
                                               : Role::Line;
  std::array<std::string, 3> texts;
  // The opening call takes three texts, indexed by the role's number. Only the chosen role gets
  // the identifier, and the other two stay empty.
  texts[static_cast<std::size_t>(role)] = listed->identifier;
  const int opened = OpenSoundCard(texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
  std::vector<Control> controls;
  for (const auto& info : AllControls()) {
    // Only the controls of the opened role are probed, so the marks come from that role's scan
    // alone.
    if (info.role == role) controls.push_back(info.control);
  }
  const std::vector<SlotFinding> findings = ProbeSlots(controls);
  (void)CloseSoundCard(0);  // always 0

  Marks marks;
  for (const auto& f : findings) {
    // Each key gathers its control names in the order of the findings.
    if (f.key) marks[*f.key].push_back(std::string(Info(f.control).name));
  }
  TreeWriter tree(graph, marks);
  // Playback walks upstream from the output connector. Capture walks downstream and then adds
  // every connector of the adapter.
  tree.Endpoint(*endpoint, role == Role::Playback);
  if (role != Role::Playback) tree.Connectors();

  const View view{graph, *endpoint, *listed, role, opened, tree, marks, findings};
  // When both flags are given, --dot is the one that applies.
  if (options.dot) {
    std::fputs(RenderDot(graph, *endpoint, tree, marks, role != Role::Playback).c_str(), stdout);
  } else if (options.json) {
    std::fputs(RenderJson(view).c_str(), stdout);
  } else {
    // The opening call as text, with its three arguments escaped, so that the header shows what
    // was passed.
    const std::string open = "OpenSoundCard(\"" + EscapeControls(texts[0]) + "\", \"" +
                             EscapeControls(texts[1]) + "\", \"" + EscapeControls(texts[2]) +
                             "\")";
    std::fputs(RenderText(view, open).c_str(), stdout);
  }
  return 0;
}

}  // namespace tavinmix
