#include "capture/anonymise.h"

#include <cstdio>
#include <string>
#include <unordered_map>

namespace tavinmix {
namespace {

// An endpoint identifier of the system's form, the direction in its prefix and a counter in
// place of the GUID: {0.0.0.00000000}.{00000000-0000-0000-0000-000000000001}.
std::string EndpointId(bool playback, int number) {
  char text[64];
  std::snprintf(text, sizeof text, "{0.0.%d.00000000}.{00000000-0000-0000-0000-%012d}",
                playback ? 0 : 1, number);
  return text;
}

bool HoldsAscii(const std::string& text, std::string_view word) {
  std::string lowered = text;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered.find(word) != std::string::npos;
}

// A made-up endpoint name that keeps the one word hosts pick a recording endpoint by: the
// library's default devices and the mixers take a recording endpoint whose name holds "mic"
// as the microphone, and the mixer window offers one whose name holds "line" as the line
// input first.
std::string EndpointName(const EndpointModel& endpoint, int number) {
  const char* kind = "Playback ";
  if (!endpoint.playback) {
    kind = HoldsAscii(*endpoint.name, "mic")    ? "Microphone "
           : HoldsAscii(*endpoint.name, "line") ? "Line In "
                                                : "Recording ";
  }
  return kind + std::to_string(number);
}

}  // namespace

void AnonymiseCard(CardModel& card, Anonymise what) {
  if (what == Anonymise::Nothing) return;
  const bool names = what == Anonymise::IdentifiersAndNames;
  int endpoints = 0, playback = 0, recording = 0;
  for (EndpointModel& endpoint : card.endpoints) {
    endpoint.id = EndpointId(endpoint.playback, ++endpoints);
    const int number = endpoint.playback ? ++playback : ++recording;
    if (names && endpoint.name) endpoint.name = EndpointName(endpoint, number);
  }
  // Connectors and parts: numbered across the card, in the order the card lists them.
  std::unordered_map<std::string, std::string> made;
  int connectors = 0, parts = 0, adapters = 0;
  for (AdapterModel& adapter : card.adapters) {
    if (names) adapter.name = "Adapter " + std::to_string(++adapters);
    auto renumber = [&made](NodeModel& node, const char* kind, int number) {
      std::string& replacement = made[node.id];
      replacement = kind + std::to_string(number);
      node.id = replacement;
    };
    for (NodeModel& node : adapter.connectors) renumber(node, "connector-", ++connectors);
    for (NodeModel& node : adapter.parts) renumber(node, "part-", ++parts);
    for (auto& [from, to] : adapter.links) {
      from = made.at(from);
      to = made.at(to);
    }
  }
  for (EndpointModel& endpoint : card.endpoints) {
    if (endpoint.connector) endpoint.connector = made.at(*endpoint.connector);
  }
}

}  // namespace tavinmix
