// The record of the calls the library's scans made during an open, read against the card it
// opened: the calls, the card's nodes and links, and for one scan the questions of where it went.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "card/card_graph.h"

namespace tavinmix::scanread {

using nlohmann::json;

// One call of the record: on which object, which method, with which first argument.
struct Call {
  std::string object;  // "part", "connector", "list", "endpoint", "control", ...
  std::string id;
  std::string detail;  // a list's direction, a control's interface
  std::string method;  // "IPart.EnumPartsIncoming"
  std::string arg;     // an index or an interface, as text; "" for none
};

// The card the open ran on: the card model read from the simulator's snapshot, walked as its
// graph (card/card_graph.h).
class CardView {
 public:
  // A text that is no card gives an empty one: no reason then names a part.
  explicit CardView(const std::string& snapshot);
  CardView(const CardView&) = delete;
  CardView& operator=(const CardView&) = delete;

  const GraphNode* Node(const std::string& id) const { return graph_.Find(id); }
  const EndpointModel* Endpoint(const std::string& id) const { return graph_.FindEndpoint(id); }
  const std::string& AdapterName(std::size_t index) const { return model_.adapters[index].name; }
  // A connector's or part's links, in the order of its adapter's links; none for an unknown id.
  const std::vector<std::string>& Incoming(const std::string& id) const;
  const std::vector<std::string>& Outgoing(const std::string& id) const;
  // Its name, or its id where it has none.
  std::string Name(const std::string& id) const;

 private:
  CardModel model_;
  CardGraph graph_{model_};
};

std::vector<Call> ReadCalls(const std::string& text);

// "A", "A and B", "A, B and C".
std::string Join(const std::vector<std::string>& items);
// The names of `ids`, each once, in order.
std::vector<std::string> Names(const CardView& card, const std::vector<std::string>& ids);
inline bool IsNode(const Call& call) { return call.object == "part" || call.object == "connector"; }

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
    const EndpointModel* endpoint = card_.Endpoint(endpointId_);
    if (!segment_.found || endpoint == nullptr) {
      return "the library did not find the endpoint by its identifier";
    }
    if (!endpoint->volume) {
      return "the endpoint has no endpoint volume (no \"volume\" in the card), which every scan "
             "needs first";
    }
    if (!endpoint->topology) {
      return "the endpoint has no device topology (\"topology\": false), so no scan can reach "
             "an adapter";
    }
    const bool crossed = Reached(Find([&](const Call& c) {
      return c.object == "endpoint connector" && c.method == "IConnector.GetConnectedTo";
    }));
    if (!crossed) return "the scan stopped at the endpoint volume: its settings could not be read";
    if (!endpoint->connector) {
      return "the endpoint's connector leads to no adapter (no \"connector\" in the card), so "
             "the scan has no topology to walk";
    }
    const bool onAdapter = Reached(Find([](const Call& c) { return IsNode(c); }));
    if (!onAdapter) return "the scan could not cross from the endpoint to the adapter connector";
    return "";
  }

  const CardView& card() const { return card_; }
  std::string Connector() const {
    const EndpointModel* endpoint = card_.Endpoint(endpointId_);
    return endpoint != nullptr ? endpoint->connector.value_or("") : "";
  }

 private:
  const std::vector<Call>& calls_;
  Segment segment_;
  const CardView& card_;
  std::string endpointId_;
};

}  // namespace tavinmix::scanread
