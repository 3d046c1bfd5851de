/*
 * Turns a parsed card document into a CardModel, filling each absent optional key with the default
 * that the writer leaves out, so a card written by CardDocument reads back as the same model.
 */
#include "card/card_reader.h"

#include <nlohmann/json.hpp>

namespace tavinmix {
namespace {

using nlohmann::json;

// A switch is true (1), false (0) or its 32-bit value as a number.
std::int32_t SwitchOf(const json& value) {
  // Anything that is neither a boolean nor a number makes get throw type_error; 0 and 1 written as
  // numbers read the same as false and true.
  return value.is_boolean() ? (value.get<bool>() ? 1 : 0) : value.get<std::int32_t>();
}

std::optional<std::string> NameOf(const json& object) {
  // A missing key and an explicit null both give no name, so the writer's null for an absent name
  // reads back as nothing.
  if (!object.contains("name") || object["name"].is_null()) return std::nullopt;
  return object["name"].get<std::string>();
}

LevelModel LevelOf(const json& value) {
  LevelModel level;
  // value() supplies 0 only when the key is missing; a key that is present with a non-number type
  // throws.
  level.min = static_cast<float>(value.value("min", 0.0));
  level.max = static_cast<float>(value.value("max", 0.0));
  level.step = static_cast<float>(value.value("step", 0.0));
  if (value.contains("levels")) {
    for (double l : value["levels"].get<std::vector<double>>()) {
      level.levels.push_back(static_cast<float>(l));
    }
  }
  return level;
}

NodeModel NodeOf(const json& object) {
  NodeModel node;
  // at() makes the id the one key a node cannot do without: a node lacking it throws instead of
  // reading as an empty id.
  node.id = object.at("id").get<std::string>();
  node.name = NameOf(object);
  for (const auto& [key, level] :
       {std::pair{"volume", &node.volume}, std::pair{"bass", &node.bass},
        std::pair{"treble", &node.treble}, std::pair{"midrange", &node.midrange}}) {
    // Presence alone decides: a level object that is present but empty reads as the range 0..0,
    // step 0, with no levels.
    if (object.contains(key)) *level = LevelOf(object[key]);
  }
  for (const auto& [key, value] : {std::pair{"mute", &node.mute}, std::pair{"agc", &node.agc},
                                   std::pair{"loudness", &node.loudness}}) {
    if (object.contains(key)) *value = SwitchOf(object[key]);
  }
  return node;
}

EndpointModel EndpointOf(const json& object) {
  EndpointModel endpoint;
  endpoint.id = object.at("id").get<std::string>();
  endpoint.name = NameOf(object);
  // Any flow other than "render", not only "capture", makes a recording endpoint.
  endpoint.playback = object.value("flow", "render") == "render";
  endpoint.state = object.value("state", "active");
  endpoint.isDefault = object.value("default", false);
  if (object.contains("volume")) {
    const json& volume = object["volume"];
    EndpointVolumeModel model;
    model.levels = LevelOf(volume);
    if (volume.contains("mute")) model.mute = SwitchOf(volume["mute"]);
    endpoint.volume = std::move(model);
  }
  if (object.contains("connector")) endpoint.connector = object["connector"].get<std::string>();
  // Only a false topology is ever written, so a missing key means true.
  endpoint.topology = object.value("topology", true);
  return endpoint;
}

}  // namespace

CardModel CardFromSnapshot(const json& card) {
  CardModel model;
  for (const auto& e : card.value("endpoints", json::array())) {
    model.endpoints.push_back(EndpointOf(e));
  }
  for (const auto& a : card.value("adapters", json::array())) {
    AdapterModel adapter;
    adapter.name = a.value("name", "");
    for (const auto& c : a.value("connectors", json::array())) {
      adapter.connectors.push_back(NodeOf(c));
    }
    for (const auto& p : a.value("parts", json::array())) adapter.parts.push_back(NodeOf(p));
    for (const auto& link : a.value("links", json::array())) {
      // Each link needs at least two entries, which at() checks; any further entries are ignored.
      adapter.links.emplace_back(link.at(0).get<std::string>(), link.at(1).get<std::string>());
    }
    model.adapters.push_back(std::move(adapter));
  }
  return model;
}

}  // namespace tavinmix
