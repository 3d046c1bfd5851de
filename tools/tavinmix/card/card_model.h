// A sound card as plain data, in the terms of the card format (docs/card-format.md): what a
// capture reads from the platform and card_writer.h writes out, and what card_reader.h reads
// from the simulator's snapshot for the views. Text is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavinmix {

// A level control or an endpoint volume: one range for every channel, and each channel's level
// in dB.
struct LevelModel {
  float min = 0;
  float max = 0;
  float step = 0;
  std::vector<float> levels;
};

// A part or a connector of an adapter. Switches keep the exact 32-bit value the platform gave.
struct NodeModel {
  std::string id;
  std::optional<std::string> name;  // nothing: GetName fails
  std::optional<LevelModel> volume, bass, treble, midrange;
  std::optional<std::int32_t> mute, agc, loudness;
};

struct AdapterModel {
  std::string name;
  std::vector<NodeModel> connectors;  // in connector index order
  std::vector<NodeModel> parts;
  std::vector<std::pair<std::string, std::string>> links;  // [from, to] in signal-flow order
};

struct EndpointVolumeModel {
  LevelModel levels;
  std::int32_t mute = 0;
};

struct EndpointModel {
  std::string id;
  std::optional<std::string> name;  // nothing: the friendly name is absent
  bool playback = true;
  std::string state = "active";  // "active", "disabled", "notpresent", "unplugged"
  bool isDefault = false;
  std::optional<EndpointVolumeModel> volume;
  std::optional<std::string> connector;  // the id of the adapter connector it is connected to
  bool topology = true;                  // false: it has no device topology
};

struct CardModel {
  std::vector<EndpointModel> endpoints;  // playback first, each direction in the system's order
  std::vector<AdapterModel> adapters;    // in the order the endpoints reach them
};

}  // namespace tavinmix
