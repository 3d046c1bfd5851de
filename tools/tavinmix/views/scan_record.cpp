#include "views/scan_record.h"

#include <set>

namespace tavinmix::scanread {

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

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::vector<std::string> Names(const CardView& card, const std::vector<std::string>& ids) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& id : ids) {
    if (seen.insert(id).second) names.push_back(card.Name(id));
  }
  return names;
}

}  // namespace tavinmix::scanread
