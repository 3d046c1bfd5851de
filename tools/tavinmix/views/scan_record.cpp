/*
 * Parses the recorded calls from JSON into Call values, and builds a CardView that walks a card
 * model read from a snapshot text. Text that does not parse gives no calls or an empty model.
 * CardView's lookups fall back to a shared empty link list, or to the id itself for a name, so
 * callers can ask about any id. Join and Names turn lists of ids into readable prose.
 */
#include "views/scan_record.h"

#include "card/card_reader.h"

#include <set>

namespace tavinmix::scanread {

std::vector<Call> ReadCalls(const std::string& text) {
  std::vector<Call> calls;
  // Parsing with exceptions off gives a discarded value on bad syntax instead of throwing.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.contains("calls")) return calls;
  for (const json& entry : document["calls"]) {
    Call call;
    call.object = entry.value("object", "");
    call.id = entry.value("id", "");
    call.detail = entry.value("detail", "");
    call.method = entry.value("call", "");
    if (entry.contains("arg")) {
      // An argument that is not a string is kept as its JSON text, so the number 3 becomes "3".
      call.arg = entry["arg"].is_string() ? entry["arg"].get<std::string>() : entry["arg"].dump();
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

namespace {

CardModel ModelOf(const std::string& snapshot) {
  const json card = json::parse(snapshot, nullptr, false);
  if (card.is_discarded() || !card.is_object()) return {};
  // CardFromSnapshot can throw on fields of the wrong type; any such error gives an empty model,
  // as unparsable text does.
  try {
    return CardFromSnapshot(card);
  } catch (const json::exception&) {
    return {};
  }
}

// A lasting empty list, so Incoming and Outgoing can return a reference for an unknown id.
const std::vector<std::string> kNoLinks;

}  // namespace

// model_ is declared before graph_, so it is built first and graph_ is then built over it.
CardView::CardView(const std::string& snapshot) : model_(ModelOf(snapshot)) {}

const std::vector<std::string>& CardView::Incoming(const std::string& id) const {
  const GraphNode* node = Node(id);
  return node != nullptr ? node->incoming : kNoLinks;
}

const std::vector<std::string>& CardView::Outgoing(const std::string& id) const {
  const GraphNode* node = Node(id);
  return node != nullptr ? node->outgoing : kNoLinks;
}

std::string CardView::Name(const std::string& id) const {
  const GraphNode* node = Node(id);
  // The id stands in when the node is unknown or its name is absent or empty.
  if (node == nullptr || !node->model->name || node->model->name->empty()) return id;
  return *node->model->name;
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // For {"A", "B", "C"}, i=1 adds ", " and i=2 is the last item, so it adds " and ", giving "A,
    // B and C".
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::vector<std::string> Names(const CardView& card, const std::vector<std::string>& ids) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& id : ids) {
    // insert reports true only the first time an id is seen, so repeats are dropped and the
    // first-seen order is kept.
    if (seen.insert(id).second) names.push_back(card.Name(id));
  }
  return names;
}

}  // namespace tavinmix::scanread
