/*
 * Serialises a CardModel as a card document through JsonWriter, key by key in a fixed order. What
 * it leaves out or writes as null is exactly what CardFromSnapshot fills back in, so a card
 * written here reads back as the same model.
 */
#include "card/card_writer.h"

#include "text/json_writer.h"

namespace tavinmix {
namespace {

// A switch as the snapshot writes it: false for 0, true for 1, any other value as a number.
void Switch(JsonWriter& json, std::int32_t value) {
  // Only 0 and 1 become booleans, so any other 32-bit value survives as a number; SwitchOf reads
  // both forms back.
  if (value == 0 || value == 1) {
    json.Bool(value == 1);
  } else {
    json.Integer(value);
  }
}

// The name key is always written; null stands for no name, which the reader maps back to nothing.
void Name(JsonWriter& json, const std::optional<std::string>& name) {
  if (name) {
    json.String(*name);
  } else {
    json.Null();
  }
}

// min, max, step and levels, inside the object being written.
void LevelKeys(JsonWriter& json, const LevelModel& level) {
  json.Key("min").Level(level.min);
  json.Key("max").Level(level.max);
  json.Key("step").Level(level.step);
  json.Key("levels").BeginArray();
  for (float value : level.levels) json.Level(value);
  json.EndArray();
}

void Levels(JsonWriter& json, const char* key, const std::optional<LevelModel>& level) {
  // An absent control writes no key at all, not a null.
  if (!level) return;
  json.Key(key).BeginObject();
  LevelKeys(json, *level);
  json.EndObject();
}

void Node(JsonWriter& json, const NodeModel& node) {
  json.BeginObject();
  json.Key("id").String(node.id);
  json.Key("name");
  Name(json, node.name);
  Levels(json, "volume", node.volume);
  Levels(json, "bass", node.bass);
  Levels(json, "treble", node.treble);
  Levels(json, "midrange", node.midrange);
  for (const auto& [key, value] : {std::pair{"mute", &node.mute}, std::pair{"agc", &node.agc},
                                   std::pair{"loudness", &node.loudness}}) {
    // Switches the platform did not give are left out rather than written as 0.
    if (!*value) continue;
    json.Key(key);
    Switch(json, **value);
  }
  json.EndObject();
}

void Endpoint(JsonWriter& json, const EndpointModel& endpoint) {
  json.BeginObject();
  json.Key("id").String(endpoint.id);
  json.Key("name");
  Name(json, endpoint.name);
  // A recording endpoint writes "capture", which reads back correctly because the reader treats
  // only "render" as playback.
  json.Key("flow").String(endpoint.playback ? "render" : "capture");
  json.Key("state").String(endpoint.state);
  json.Key("default").Bool(endpoint.isDefault);
  if (endpoint.volume) {
    json.Key("volume").BeginObject();
    LevelKeys(json, endpoint.volume->levels);
    // Unlike a node's switches, an endpoint volume's mute is always written, even when it is 0.
    json.Key("mute");
    Switch(json, endpoint.volume->mute);
    json.EndObject();
  }
  if (endpoint.connector) json.Key("connector").String(*endpoint.connector);
  // The key is written only when false, because true is the reader's default.
  if (!endpoint.topology) json.Key("topology").Bool(false);
  json.EndObject();
}

}  // namespace

std::string CardDocument(const CardModel& card) {
  JsonWriter json;
  json.BeginObject();
  json.Key("endpoints").BeginArray();
  for (const EndpointModel& endpoint : card.endpoints) Endpoint(json, endpoint);
  json.EndArray();
  json.Key("adapters").BeginArray();
  for (const AdapterModel& adapter : card.adapters) {
    json.BeginObject();
    json.Key("name").String(adapter.name);
    json.Key("connectors").BeginArray();
    for (const NodeModel& node : adapter.connectors) Node(json, node);
    json.EndArray();
    json.Key("parts").BeginArray();
    for (const NodeModel& node : adapter.parts) Node(json, node);
    json.EndArray();
    json.Key("links").BeginArray();
    for (const auto& [from, to] : adapter.links) {
      // Each link becomes a two-element array [from, to], the shape the reader's at(0) and at(1)
      // expect.
      json.BeginArray().String(from).String(to).EndArray();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text();
}

}  // namespace tavinmix
