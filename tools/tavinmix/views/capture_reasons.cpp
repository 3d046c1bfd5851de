// Where the microphone and line scans went: the adapter's connectors they tested, and the walks
// below those named for their input, read from the calls they made.
#include <cstdint>
#include <set>

#include "views/scan_stops.h"

namespace tavinmix::scanread {
namespace {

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
  if (const GraphNode* connector = card.Node(scan.Connector())) {
    adapter = card.AdapterName(connector->adapter);
  }
  return std::string("no connector of ") + (adapter.empty() ? "the adapter" : adapter) +
         " is named like \"" + keyword + "\"" +
         (loop.tested.empty() ? std::string()
                              : " (the scan read " + Join(Names(card, loop.tested)) + ")");
}

}  // namespace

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
    // The scan goes down through the first outgoing part at each step; the second part is the
    // card's (a connector, where the first part feeds one), and only the activation of that
    // part says the scan asked it for the switch (other rules may ask other parts on the way).
    const auto& below = card.Outgoing(connector);
    if (below.empty()) continue;
    const auto& belowFirst = card.Outgoing(below.front());
    if (belowFirst.empty()) {
      lines.push_back("line scan: the first part below " + card.Name(connector) + ", " +
                      card.Name(below.front()) +
                      ", feeds nothing, so there is no second part to hold the switch");
      continue;
    }
    const std::string& second = belowFirst.front();
    const std::size_t asked = scan.Find(
        [&](const Call& c) {
          return IsNode(c) && c.method == "IPart.Activate" && c.id == second;
        },
        from);
    const std::size_t next = scan.Find(
        [&](const Call& c) {
          return c.object == "connector" && c.method == "IPart.EnumPartsOutgoing" &&
                 c.id != connector;
        },
        from + 1);
    if (scan.Reached(asked) && asked < next) {
      lines.push_back("line switch: the second part below " + card.Name(connector) + ", " +
                      card.Name(second) + ", has no automatic gain control");
    }
  }
  return lines;
}

}  // namespace tavinmix::scanread
