// tavinmix list: the endpoints, the indexes and texts that pick them, the defaults and states.
#include <cstdio>

#include "state/card_state.h"
#include "cli/commands.h"
#include "mixer/endpoints.h"
#include "text/json_writer.h"

namespace tavinmix {

// Loads the saved card, or --card FILE, without changes; a failed load prints the error and
// returns 1. Then prints either the text table or one JSON document holding every endpoint.
int RunList(const Options& options) {
  std::string error;
  if (!CardFile::Load(options.card, false, error)) {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  const EndpointLists lists = AllEndpoints();
  if (!options.json) {
    std::fputs(RenderEndpointLists(lists, true).c_str(), stdout);
    return 0;
  }
  JsonWriter json;
  json.BeginObject();
  json.Key("endpoints").BeginArray();
  // Playback endpoints come first, then recording, each in the order AllEndpoints gives them.
  for (const auto* endpoints : {&lists.playback, &lists.recording}) {
    for (const Endpoint& e : *endpoints) {
      json.BeginObject();
      json.Key("index");
      // An endpoint that is not active has no index; it gets null rather than a missing key, so
      // every object carries the same six keys.
      if (e.index) {
        json.Integer(*e.index);
      } else {
        json.Null();
      }
      json.Key("name").String(e.name);
      json.Key("identifier").String(e.identifier);
      json.Key("direction").String(e.playback ? "playback" : "recording");
      json.Key("default").Bool(e.isDefault);
      json.Key("state").String(e.state);
      json.EndObject();
    }
  }
  json.EndArray();
  json.EndObject();
  std::fputs(json.Text().c_str(), stdout);
  return 0;
}

}  // namespace tavinmix
