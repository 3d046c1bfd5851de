#include "views/scan_reasons.h"

#include <tavinsound.h>

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "mixer/endpoints.h"
#include "state/simulator.h"
#include "views/mixer_view.h"

namespace tavinmix {
namespace {

using nlohmann::json;

// One call of the record: on which object, which method, with which first argument.
struct Call {
  std::string object;  // "part", "connector", "list", "endpoint", "control", ...
  std::string id;
  std::string detail;  // a list's direction, a control's interface
  std::string method;  // "IPart.EnumPartsIncoming"
  std::string arg;     // an index or an interface, as text; "" for none
};

struct Node {
  std::string name;
  bool connector = false;
  std::size_t adapter = 0;
  std::vector<std::string> incoming, outgoing;
};

struct CardView {
  std::map<std::string, Node> nodes;
  std::map<std::string, json> endpoints;
  std::vector<std::vector<std::string>> adapterConnectors;
  std::vector<std::string> adapterNames;

  std::string Name(const std::string& id) const {
    const auto found = nodes.find(id);
    return found == nodes.end() || found->second.name.empty() ? id : found->second.name;
  }
};

std::vector<Call> ReadCalls(const std::string& text) {
  std::vector<Call> calls;
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.contains("calls")) return calls;
  for (const json& entry : document["calls"]) {
    Call call;
    call.object = entry.value("object", "");
    call.id = entry.value("id", "");
    call.detail = entry.value("detail", "");
    call.method = entry.value("call", "");
    if (entry.contains("arg")) {
      call.arg = entry["arg"].is_string() ? entry["arg"].get<std::string>() : entry["arg"].dump();
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

CardView ReadCard(const std::string& text) {
  CardView view;
  const json card = json::parse(text, nullptr, false);
  if (card.is_discarded()) return view;
  for (const json& endpoint : card.value("endpoints", json::array())) {
    view.endpoints[endpoint.value("id", "")] = endpoint;
  }
  const json adapters = card.value("adapters", json::array());
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    const json& adapter = adapters[a];
    view.adapterNames.push_back(adapter.value("name", ""));
    view.adapterConnectors.emplace_back();
    auto add = [&](const json& item, bool connector) {
      Node node;
      node.name = item["name"].is_string() ? item["name"].get<std::string>() : "";
      node.connector = connector;
      node.adapter = a;
      view.nodes[item.value("id", "")] = node;
      if (connector) view.adapterConnectors.back().push_back(item.value("id", ""));
    };
    for (const json& c : adapter.value("connectors", json::array())) add(c, true);
    for (const json& p : adapter.value("parts", json::array())) add(p, false);
    for (const json& link : adapter.value("links", json::array())) {
      const std::string from = link[0], to = link[1];
      view.nodes[from].outgoing.push_back(to);
      view.nodes[to].incoming.push_back(from);
    }
  }
  return view;
}

// "A", "A and B", "A, B and C".
std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The names of `ids`, each once, in order.
std::vector<std::string> Names(const CardView& card, const std::vector<std::string>& ids) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& id : ids) {
    if (seen.insert(id).second) names.push_back(card.Name(id));
  }
  return names;
}

bool IsNode(const Call& call) { return call.object == "part" || call.object == "connector"; }

// The calls of one scan: from the activation of its endpoint's topology to the next scan's.
struct Segment {
  std::size_t begin = 0, end = 0;
  bool found = false;
};

// What a scan did, read from its calls.
class ScanRead {
 public:
  ScanRead(const std::vector<Call>& calls, Segment segment, const CardView& card,
           std::string endpointId)
      : calls_(calls), segment_(segment), card_(card), endpointId_(std::move(endpointId)) {}

  // The nodes on which `method` was called, in order (each as often as it was).
  std::vector<std::string> NodesCalled(const std::string& method, std::size_t from = 0) const {
    std::vector<std::string> ids;
    for (std::size_t i = std::max(from, segment_.begin); i < segment_.end; ++i) {
      if (IsNode(calls_[i]) && calls_[i].method == method) ids.push_back(calls_[i].id);
    }
    return ids;
  }
  // The first call at or after `from` matching the predicate, or end.
  template <class Pred>
  std::size_t Find(Pred pred, std::size_t from = 0) const {
    for (std::size_t i = std::max(from, segment_.begin); i < segment_.end; ++i) {
      if (pred(calls_[i])) return i;
    }
    return segment_.end;
  }
  bool Reached(std::size_t index) const { return index < segment_.end; }
  const Call& At(std::size_t index) const { return calls_[index]; }

  // Where the opening every scan shares stopped, or "" when it reached the adapter.
  std::string OpeningStop() const {
    const auto endpoint = card_.endpoints.find(endpointId_);
    if (!segment_.found || endpoint == card_.endpoints.end()) {
      return "the library did not find the endpoint by its identifier";
    }
    const json& e = endpoint->second;
    if (!e.contains("volume")) {
      return "the endpoint has no endpoint volume (no \"volume\" in the card), which every scan "
             "needs first";
    }
    if (e.contains("topology") && e["topology"] == false) {
      return "the endpoint has no device topology (\"topology\": false), so no scan can reach "
             "an adapter";
    }
    const bool crossed = Reached(Find([&](const Call& c) {
      return c.object == "endpoint connector" && c.method == "IConnector.GetConnectedTo";
    }));
    if (!crossed) return "the scan stopped at the endpoint volume: its settings could not be read";
    if (!e.contains("connector")) {
      return "the endpoint's connector leads to no adapter (no \"connector\" in the card), so "
             "the scan has no topology to walk";
    }
    const bool onAdapter = Reached(Find([](const Call& c) { return IsNode(c); }));
    if (!onAdapter) return "the scan could not cross from the endpoint to the adapter connector";
    return "";
  }

  const CardView& card() const { return card_; }
  std::string Connector() const {
    const auto endpoint = card_.endpoints.find(endpointId_);
    if (endpoint == card_.endpoints.end()) return "";
    return endpoint->second.value("connector", "");
  }

 private:
  const std::vector<Call>& calls_;
  Segment segment_;
  const CardView& card_;
  std::string endpointId_;
};

// The tone chain as the playback scan walked it: the output connector first, then each part it
// went up to; the junction is the part whose incoming list it read past the first entry.
struct ToneChain {
  std::vector<std::string> nodes;  // each once, in the order walked
  std::string junction;            // "" when the walk found none
  std::string loopsTo;             // the part the walk came back to, where the links loop
};

// Whether the scan read past the first entry of `id`'s incoming list: only the branch loop at
// the junction does (the chain's steps and the monitors' walks read entry 0 alone).
bool ReadSecondInput(const ScanRead& scan, const std::string& id) {
  return scan.Reached(scan.Find([&](const Call& c) {
    return c.object == "list" && c.id == id && c.detail == "incoming" &&
           c.method == "IPartsList.GetPart" && c.arg == "1";
  }));
}

ToneChain ReadToneChain(const ScanRead& scan) {
  ToneChain chain;
  std::set<std::string> seen;
  for (std::size_t at = 0;; ++at) {
    at = scan.Find([](const Call& c) { return IsNode(c) && c.method == "IPart.EnumPartsIncoming"; },
                   at);
    if (!scan.Reached(at)) break;
    const std::string id = scan.At(at).id;
    if (!seen.insert(id).second) {
      chain.loopsTo = id;
      break;
    }
    chain.nodes.push_back(id);
    if (ReadSecondInput(scan, id)) {
      chain.junction = id;
      break;
    }
  }
  return chain;
}

// The parts the chain asked for tone controls: every part after the output connector, but the
// one the walk could not go on from.
std::vector<std::string> ToneParts(const ToneChain& chain) {
  std::vector<std::string> parts(chain.nodes.begin() + 1, chain.nodes.end());
  if (chain.junction.empty() && chain.loopsTo.empty() && !parts.empty()) parts.pop_back();
  return parts;
}

std::string PlaybackStop(const ScanRead& scan, const ToneChain& chain) {
  if (chain.nodes.empty() || !chain.junction.empty()) return "";
  const CardView& card = scan.card();
  const std::string from = card.Name(chain.nodes.front());
  if (chain.nodes.size() == 1 && chain.loopsTo.empty()) {
    return "playback scan: nothing feeds " + from +
           ", so there is no tone chain to walk: the device does not open";
  }
  std::vector<std::string> walked(chain.nodes.begin() + 1, chain.nodes.end());
  std::string text = "playback scan: from " + from + " the tone chain went up";
  if (!chain.loopsTo.empty()) {
    text += " through " + Join(Names(card, walked)) + " and came back to " +
            card.Name(chain.loopsTo) + " (the links loop)";
  } else {
    const std::string last = walked.back();
    walked.pop_back();
    if (!walked.empty()) text += " through " + Join(Names(card, walked));
    if (card.nodes.count(last) && card.nodes.at(last).incoming.empty()) {
      text += " and reached " + card.Name(last) + ", which nothing feeds";
    } else {
      text += " and stopped at " + card.Name(last);
    }
  }
  return text + ", without a part fed by two or more parts (a junction)";
}

bool IsTone(Control c) { return c == Control::Bass || c == Control::Treble || c == Control::Midrange; }
bool IsLineMonitor(Control c) { return c == Control::LineMonitor || c == Control::LineMonitorMute; }
bool IsMicMonitor(Control c) { return c == Control::MicMonitor || c == Control::MicMonitorMute; }
bool IsEndpointVolume(Control c) {
  return c == Control::Master || c == Control::MasterMute || c == Control::MicRecord ||
         c == Control::LineRecord;
}

const char* ToneInterface(Control c) {
  return c == Control::Bass ? "a bass" : c == Control::Treble ? "a treble" : "a mid-range";
}

// "no part on the tone chain from Speaker Out up to the junction Sum has a bass control (the
// scan asked Tone and Sum)".
std::string ToneLine(const ScanRead& scan, const ToneChain& chain, Control control) {
  const CardView& card = scan.card();
  const std::vector<std::string> parts = ToneParts(chain);
  std::string text = "no part on the tone chain from " + card.Name(chain.nodes.front());
  if (!chain.junction.empty()) text += " up to the junction " + card.Name(chain.junction);
  text += std::string(" has ") + ToneInterface(control) + " control";
  return text + (parts.empty() ? " (there is no part on it)"
                               : " (the scan asked " + Join(Names(card, parts)) + ")");
}

// The parts whose names a walk read, from `from` on.
std::vector<std::string> NamesRead(const ScanRead& scan, std::size_t from) {
  return Names(scan.card(), scan.NodesCalled("IPart.GetName", from));
}

// The connectors of the scan's adapter that a connector loop tested and those it went below.
struct ConnectorLoop {
  std::vector<std::string> tested;
  std::vector<std::pair<std::string, std::size_t>> matched;  // id, index of its outgoing call
};

ConnectorLoop ReadConnectorLoop(const ScanRead& scan) {
  ConnectorLoop loop;
  std::set<std::string> seen;
  for (std::size_t at = 0;; ++at) {
    at = scan.Find([](const Call& c) { return c.object == "connector"; }, at);
    if (!scan.Reached(at)) break;
    // The loop asks each connector for its part, then its name, then (when the name matches)
    // what it feeds; a walk meets connectors through lists, without the first call.
    const Call& call = scan.At(at);
    auto is = [&](std::size_t index, const char* method) {
      return scan.Reached(index) && scan.At(index).id == call.id && scan.At(index).method == method;
    };
    if (call.method != "IUnknown.QueryInterface" || !is(at + 1, "IPart.GetName")) continue;
    if (seen.insert(call.id).second) loop.tested.push_back(call.id);
    if (is(at + 2, "IPart.EnumPartsOutgoing")) loop.matched.emplace_back(call.id, at + 2);
  }
  return loop;
}

std::string NoConnector(const ScanRead& scan, const ConnectorLoop& loop, const char* keyword) {
  const CardView& card = scan.card();
  std::string adapter;
  if (card.nodes.count(scan.Connector())) {
    adapter = card.adapterNames[card.nodes.at(scan.Connector()).adapter];
  }
  return std::string("no connector of ") + (adapter.empty() ? "the adapter" : adapter) +
         " is named like \"" + keyword + "\"" +
         (loop.tested.empty() ? std::string()
                              : " (the scan read " + Join(Names(card, loop.tested)) + ")");
}

// The boost walk below each microphone connector: the parts named like a boost that were asked
// for a control, else the names the walk read.
std::vector<std::string> BoostLines(const ScanRead& scan) {
  const CardView& card = scan.card();
  const ConnectorLoop loop = ReadConnectorLoop(scan);
  if (loop.matched.empty()) return {"microphone scan: " + NoConnector(scan, loop, "mic")};
  std::vector<std::string> lines;
  for (std::size_t m = 0; m < loop.matched.size(); ++m) {
    const auto& [connector, from] = loop.matched[m];
    const std::size_t to = m + 1 < loop.matched.size() ? loop.matched[m + 1].second : SIZE_MAX;
    std::vector<std::string> asked, read;
    for (std::size_t at = from;; ++at) {
      at = scan.Find([](const Call& c) { return c.object == "part"; }, at);
      if (!scan.Reached(at) || at >= to) break;
      if (scan.At(at).method == "IPart.Activate") asked.push_back(scan.At(at).id);
      if (scan.At(at).method == "IPart.GetName") read.push_back(scan.At(at).id);
    }
    if (!asked.empty()) {
      lines.push_back("microphone boost: below " + card.Name(connector) + ", " +
                      Join(Names(card, asked)) +
                      " named like a boost but with no automatic gain control, loudness or "
                      "volume level on it");
    } else {
      lines.push_back("microphone boost: no part named like \"boost\", \"+2\" or \"agc\" below " +
                      card.Name(connector) +
                      (read.empty() ? std::string(" (nothing below it)")
                                    : " (the walk read " + Join(Names(card, read)) + ")"));
    }
  }
  return lines;
}

std::vector<std::string> LineSwitchLines(const ScanRead& scan) {
  const CardView& card = scan.card();
  const ConnectorLoop loop = ReadConnectorLoop(scan);
  if (loop.matched.empty()) return {"line scan: " + NoConnector(scan, loop, "line")};
  std::vector<std::string> lines;
  for (const auto& [matched, from] : loop.matched) {
    const auto& connector = matched;  // a lambda below takes it, and clang 14 captures no binding
    const std::size_t asked = scan.Find(
        [](const Call& c) { return c.object == "part" && c.method == "IPart.Activate"; }, from);
    const std::size_t next = scan.Find(
        [&](const Call& c) {
          return c.object == "connector" && c.method == "IPart.EnumPartsOutgoing" &&
                 c.id != connector;
        },
        from + 1);
    const auto& below = card.nodes.count(connector) ? card.nodes.at(connector).outgoing
                                                    : std::vector<std::string>{};
    if (scan.Reached(asked) && asked < next) {
      lines.push_back("line switch: the second part below " + card.Name(connector) + ", " +
                      card.Name(scan.At(asked).id) + ", has no automatic gain control");
    } else if (!below.empty()) {
      lines.push_back("line scan: the first part below " + card.Name(connector) + ", " +
                      card.Name(below.front()) +
                      ", feeds nothing, so there is no second part to hold the switch");
    }
  }
  return lines;
}

// Monitors: the branches of the junction and the names their walks read.
std::string MonitorLine(const ScanRead& scan, const ToneChain& chain, const char* which,
                        const char* keywords) {
  const CardView& card = scan.card();
  const std::vector<std::string>& branches = card.nodes.count(chain.junction)
                                                 ? card.nodes.at(chain.junction).incoming
                                                 : std::vector<std::string>{};
  const std::size_t from = scan.Find([&](const Call& c) {
    return c.object == "list" && c.id == chain.junction && c.method == "IPartsList.GetCount";
  });
  const auto read = NamesRead(scan, from);
  return std::string(which) + ": none of the branches into " + card.Name(chain.junction) + " (" +
         Join(Names(card, branches)) + ") leads up to a part named like " + keywords +
         " with a volume level at or above it" +
         (read.empty() ? std::string() : " (the walks read " + Join(read) + ")");
}

struct RoleScan {
  Role role;
  const DeviceState* device;
  Segment segment;
};

std::vector<RoleScan> Segments(const std::vector<Call>& calls, const Devices& devices) {
  std::vector<RoleScan> scans;
  std::size_t at = 0;
  for (Role role : kRoles) {
    const DeviceState& device = devices.roles[static_cast<std::size_t>(role)];
    RoleScan scan{role, &device, {}};
    if (device.endpoint) {
      for (std::size_t i = at; i < calls.size(); ++i) {
        if (calls[i].object == "endpoint" && calls[i].id == device.endpoint->identifier &&
            calls[i].method == "IMMDevice.Activate" && calls[i].arg == "IDeviceTopology") {
          scan.segment = {i, calls.size(), true};
          if (!scans.empty() && scans.back().segment.found) scans.back().segment.end = i;
          at = i + 1;
          break;
        }
      }
      // A scan whose endpoint was not found leaves the previous scan's calls as they are.
    }
    scans.push_back(scan);
  }
  return scans;
}

}  // namespace

std::vector<Reason> ExplainOpen(const std::string& callText, const std::string& cardText,
                                const Devices& devices, const std::vector<MixerRow>& mixer,
                                std::optional<Control> only) {
  const std::vector<Call> calls = ReadCalls(callText);
  const CardView card = ReadCard(cardText);
  std::vector<Reason> reasons;
  for (const RoleScan& role : Segments(calls, devices)) {
    const DeviceState& device = *role.device;
    if (!device.endpoint) continue;
    const ScanRead scan(calls, role.segment, card, device.endpoint->identifier);
    const std::string opening = scan.OpeningStop();
    const ToneChain chain =
        role.role == Role::Playback && opening.empty() ? ReadToneChain(scan) : ToneChain{};
    std::vector<std::string> deviceLines;
    if (!opening.empty()) {
      deviceLines.push_back(opening);
    } else if (role.role == Role::Playback) {
      if (const std::string stop = PlaybackStop(scan, chain); !stop.empty()) {
        deviceLines.push_back(stop);
      }
    } else if (role.role == Role::Line) {
      for (const auto& line : LineSwitchLines(scan)) {
        if (line.starts_with("line scan:")) deviceLines.push_back(line);
      }
    }
    const bool deviceShown = !device.opened && !only;
    if (deviceShown) {
      if (deviceLines.empty()) deviceLines.push_back("the scan stopped where a call failed");
      reasons.push_back({std::string(RoleName(role.role)) + " " + Describe(*device.endpoint),
                         "did not open", deviceLines, role.role, std::nullopt, false});
    }
    for (const MixerRow& row : mixer) {
      const ControlInfo& info = Info(row.control);
      if (info.role != role.role || row.reading.status != TAVIN_STATUS_NO_CONTROL) continue;
      if (only && *only != row.control) continue;
      std::vector<std::string> lines;
      bool choice = false;
      if (!opening.empty()) {
        lines.push_back(opening);
      } else if (IsEndpointVolume(row.control)) {
        lines.push_back("the endpoint volume's settings could not be read");
      } else if (IsTone(row.control) || IsLineMonitor(row.control) || IsMicMonitor(row.control)) {
        if (chain.nodes.empty()) {
          lines.push_back("playback scan: it did not reach the adapter's output connector");
        } else if (chain.junction.empty()) {
          lines.push_back(PlaybackStop(scan, chain));
          if (IsTone(row.control)) lines.push_back(ToneLine(scan, chain, row.control));
        } else if (IsTone(row.control)) {
          lines.push_back(ToneLine(scan, chain, row.control));
        } else if (IsLineMonitor(row.control)) {
          lines.push_back(MonitorLine(scan, chain, "line monitor", "\"line\" or \"gree\""));
        } else {
          lines.push_back(MonitorLine(scan, chain, "microphone monitor", "\"mic\" or \"pin\""));
        }
      } else if (row.control == Control::MicBoost || row.control == Control::MicBoostLevel) {
        const bool other = std::any_of(mixer.begin(), mixer.end(), [&](const MixerRow& r) {
          return (r.control == Control::MicBoost || r.control == Control::MicBoostLevel) &&
                 r.control != row.control && r.reading.status == TAVIN_STATUS_OK;
        });
        if (other) {
          choice = true;
          lines.push_back(std::string("the microphone scan found a boost ") +
                          (row.control == Control::MicBoost ? "level" : "switch") +
                          " and keeps one of the two, never both");
        } else {
          lines = BoostLines(scan);
        }
      } else if (row.control == Control::NoMonitor) {
        lines = LineSwitchLines(scan);
      }
      if (lines.empty()) lines.push_back("the scan stopped where a call failed");
      // The device's own reason is said once, above its controls.
      for (auto& line : lines) {
        if (deviceShown && std::find(deviceLines.begin(), deviceLines.end(), line) != deviceLines.end()) {
          line = "the " + std::string(RoleName(role.role)) + " did not open (above)";
        }
      }
      reasons.push_back({std::string(info.name), "no control", lines, {}, row.control, choice});
    }
  }
  return reasons;
}

std::optional<std::vector<Reason>> ExplainRecordedOpen(const Devices& devices,
                                                       const std::vector<MixerRow>& mixer,
                                                       std::optional<Control> only) {
  const auto calls = CallRecord();
  const auto card = CardText();
  if (!calls || !card) return std::nullopt;
  return ExplainOpen(*calls, *card, devices, mixer, only);
}

std::vector<Reason> MergeAlike(const std::vector<Reason>& reasons) {
  std::vector<Reason> merged;
  for (const Reason& reason : reasons) {
    const auto alike = std::find_if(merged.begin(), merged.end(), [&](const Reason& m) {
      return m.state == reason.state && m.lines == reason.lines;
    });
    if (alike == merged.end()) {
      merged.push_back(reason);
    } else {
      alike->subject += ", " + reason.subject;
    }
  }
  return merged;
}

std::string RenderReasons(const std::vector<Reason>& reasons) {
  std::string text;
  for (const Reason& reason : reasons) {
    text += reason.subject + ": " + reason.state + "\n";
    for (const auto& line : reason.lines) text += "  " + line + "\n";
  }
  return text;
}

}  // namespace tavinmix
