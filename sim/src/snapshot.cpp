// The snapshot: the card as it stands now, in the card format, so that it loads back to the
// same state. Keys come in a fixed order; absent optional keys stay absent.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <tavin_device_states.h>

#include "objects.h"

namespace tavinsim {

namespace {

using ojson = nlohmann::ordered_json;

// The shortest decimal that reads back (as a double, then narrowed) to the same float, so the
// snapshot shows -65.25 and 0.1 rather than the float's full binary expansion.
double Decimal(float value) {
  // Tries 1 to 9 significant digits and returns the first text whose value narrows back to the
  // same float. For -65.25f: "%.1g" gives "-7e+01" (no), "-65" (no), "-65.2" (no), then "-65.25"
  // (yes). For 0.1f the first try, "0.1", already matches, so 0.1 is written instead of
  // 0.100000001490116.
  char text[32];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    const double read = std::strtod(text, nullptr);
    if (static_cast<float>(read) == value) return read;
  }
  // Reached when no precision matched, for example NaN, which never compares equal to itself.
  return static_cast<double>(value);
}

// Only 0 and 1 become JSON booleans; any other BOOL stays a number, so a value such as 2 is
// written as 2, not true.
ojson Switch(BOOL value) {
  if (value == 0) return false;
  if (value == 1) return true;
  return value;
}

std::string Hex(HRESULT hr) {
  char text[16];
  // The cast to unsigned prints a negative HRESULT as its bit pattern, zero-padded to eight
  // upper-case digits, so E_FAIL reads 0x80004005. The 16-byte buffer fits the 11 characters this
  // needs.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

ojson Name(const std::optional<std::string>& name) {
  // An absent name is written as null, not left out, so "name" is always present.
  return name ? ojson(*name) : ojson(nullptr);
}

// Bounds, step and every level all pass through Decimal; ordered_json keeps min, max, step, levels
// in insertion order.
ojson Levels(const LevelRange& range, const std::vector<float>& levels) {
  ojson block = ojson::object();
  block["min"] = Decimal(range.min);
  block["max"] = Decimal(range.max);
  block["step"] = Decimal(range.step);
  ojson values = ojson::array();
  for (float level : levels) values.push_back(Decimal(level));
  block["levels"] = std::move(values);
  return block;
}

void PutFail(ojson& object, const FailMap& fail) {
  // An empty map adds no "fail" key at all, so absent failures stay absent.
  if (fail.entries.empty()) return;
  ojson map = ojson::object();
  // Keys follow the iteration order of fail.entries, and each HRESULT is written as a hex string.
  for (const auto& [key, hr] : fail.entries) map[key] = Hex(hr);
  object["fail"] = std::move(map);
}

template <class Control>
void PutLevels(ojson& object, const char* key, const std::unique_ptr<Control>& control) {
  // A control the node lacks leaves its key out.
  if (control) object[key] = Levels(control->range, control->levels);
}

// Keys come out as id, name, volume, bass, treble, midrange, mute, agc, loudness, fail.
ojson NodeJson(const Node& node) {
  ojson out = ojson::object();
  out["id"] = node.id;
  out["name"] = Name(node.name);
  PutLevels(out, "volume", node.volume);
  PutLevels(out, "bass", node.bass);
  PutLevels(out, "treble", node.treble);
  PutLevels(out, "midrange", node.midrange);
  if (node.mute) out["mute"] = Switch(node.mute->value);
  if (node.agc) out["agc"] = Switch(node.agc->value);
  if (node.loudness) out["loudness"] = Switch(node.loudness->value);
  PutFail(out, node.fail);
  return out;
}

// Every state the simulator holds came from one of the card's words (a card or an event);
// anything else would be written as the default state.
const char* StateName(DWORD state) {
  // A state with no word gives null, and falls back to "active".
  const char* word = tavin::WordOfDeviceState(state);
  return word != nullptr ? word : "active";
}

}  // namespace

std::string SnapshotCard(const Card& card) {
  ojson doc = ojson::object();
  doc["codepage"] = card.codePage;
  ojson endpoints = ojson::array();
  for (const auto& device : card.endpoints) {
    const Device& d = *device;
    ojson e = ojson::object();
    e["id"] = d.id;
    e["name"] = Name(d.name);
    // Any flow other than Render is written as "capture".
    e["flow"] = d.flow == Flow::Render ? "render" : "capture";
    e["state"] = StateName(d.state);
    e["default"] = d.isDefault;
    if (d.volume) {
      ojson volume = Levels(d.volume->range, d.volume->levels);
      // The endpoint's volume block carries its own "mute" after the levels.
      volume["mute"] = Switch(d.volume->mute);
      e["volume"] = std::move(volume);
    }
    if (d.connectorId) e["connector"] = *d.connectorId;
    // Written only when false: an endpoint with a topology leaves the key absent.
    if (!d.hasTopology) e["topology"] = false;
    PutFail(e, d.fail);
    endpoints.push_back(std::move(e));
  }
  doc["endpoints"] = std::move(endpoints);
  ojson adapters = ojson::array();
  for (const auto& adapter : card.adapters) {
    // Removed adapters are left out of the snapshot entirely.
    if (adapter->removed) continue;
    ojson a = ojson::object();
    a["name"] = adapter->name;
    ojson connectors = ojson::array();
    for (const auto& node : adapter->connectors) connectors.push_back(NodeJson(*node));
    a["connectors"] = std::move(connectors);
    ojson parts = ojson::array();
    for (const auto& node : adapter->parts) parts.push_back(NodeJson(*node));
    a["parts"] = std::move(parts);
    ojson links = ojson::array();
    // Each link is a two-element array holding the from node's id, then the to node's id.
    for (const auto& [from, to] : adapter->links) links.push_back(ojson::array({from->id, to->id}));
    a["links"] = std::move(links);
    PutFail(a, adapter->fail);
    adapters.push_back(std::move(a));
  }
  doc["adapters"] = std::move(adapters);
  PutFail(doc, card.fail);
  // These figures come from the runtime, not from the card.
  const Accounting& acc = g_rt.acc;
  const Observed observed = ObservedFigures();
  ojson accounting = ojson::object();
  accounting["calls"] = acc.calls;
  accounting["outstandingRefs"] = acc.outstandingRefs;
  accounting["overReleases"] = acc.overReleases;
  accounting["callsOnReleased"] = acc.callsOnReleased;
  // When the figure is not observed the key is written as null, not left out.
  accounting["outstandingStrings"] =
      observed.outstandingStrings ? ojson(OutstandingStrings()) : ojson(nullptr);
  accounting["comInitDepth"] = observed.comInitDepth ? ojson(acc.comInitDepth) : ojson(nullptr);
  doc["accounting"] = std::move(accounting);
  // Indent of two spaces, non-ASCII kept as is, and invalid UTF-8 replaced with U+FFFD instead of
  // throwing.
  return doc.dump(2, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace tavinsim
