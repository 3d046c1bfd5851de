#include "generated_cards.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace tavinbench {
namespace {

using nlohmann::json;

// Parts in each auxiliary branch and each microphone jack's chain.
constexpr int kChainLength = 10;

json Level(double min, double max, double step, double level, int channels) {
  json levels = json::array();
  for (int i = 0; i < channels; ++i) levels.push_back(level);
  return {{"min", min}, {"max", max}, {"step", step}, {"levels", levels}};
}

class AdapterBuilder {
 public:
  json& Connector(const std::string& id, const std::string& name) {
    connectors_.push_back({{"id", id}, {"name", name}});
    ++nodes_;
    return connectors_.back();
  }
  json& Part(const std::string& id, const std::string& name) {
    parts_.push_back({{"id", id}, {"name", name}});
    ++nodes_;
    return parts_.back();
  }
  void Link(const std::string& from, const std::string& to) { links_.push_back({from, to}); }

  // A chain of `length` parts named "<name> <i>" from `top` down, linked into `below`.
  void Chain(const std::string& top, const std::string& idPrefix, const std::string& name,
             int length, const std::string& below) {
    std::string above = top;
    for (int i = 0; i < length; ++i) {
      const std::string id = idPrefix + "-" + std::to_string(i);
      Part(id, name + " " + std::to_string(i));
      Link(above, id);
      above = id;
    }
    Link(above, below);
  }

  int nodes() const { return nodes_; }
  json Build() const {
    return {{"name", "Bench Audio Adapter"},
            {"connectors", connectors_},
            {"parts", parts_},
            {"links", links_}};
  }

 private:
  json connectors_ = json::array();
  json parts_ = json::array();
  json links_ = json::array();
  int nodes_ = 0;
};

json Endpoint(const std::string& id, const std::string& name, const char* flow,
              const std::string& connector) {
  return {{"id", "{0.0.0.00000000}.{" + id + "}"},
          {"name", name},
          {"flow", flow},
          {"default", true},
          {"volume", {{"min", -65.25}, {"max", 0.0}, {"step", 0.75},
                      {"levels", {-20.0, -20.0}}, {"mute", false}}},
          {"connector", connector}};
}

}  // namespace

GeneratedCard MakeTopologyCard(int nodes) {
  // Shares of the nodes: half to auxiliary branches, a quarter to microphone jacks, a
  // twentieth to line jacks, the rest to the tone chain.
  const int branches = std::max(1, nodes / 2 / (kChainLength + 1));
  const int micJacks = std::max(1, nodes / 4 / (kChainLength + 1));
  const int lineJacks = std::max(1, nodes / 20 / 3);
  constexpr int kFixed = 10;  // outputs, junction, monitors, capture selector
  const int toneChain = std::max(
      1, nodes - kFixed - branches * (kChainLength + 1) - micJacks * (kChainLength + 1) -
             lineJacks * 3);

  AdapterBuilder a;
  // Connector order matters to the capture scans: they try the connectors in index order.
  a.Connector("spk-out", "Speaker Out");
  a.Connector("cap-out", "Capture Out");
  for (int b = 0; b < branches; ++b) {
    a.Connector("aux-in-" + std::to_string(b), "Aux In " + std::to_string(b));
  }
  a.Connector("line-in", "Line In");
  a.Connector("mic-in", "Mic In");
  for (int j = 0; j < lineJacks; ++j) {
    a.Connector("line-jack-" + std::to_string(j), "Line Jack " + std::to_string(j));
  }
  for (int j = 0; j < micJacks; ++j) {
    a.Connector("mic-jack-" + std::to_string(j), "Mic Jack " + std::to_string(j));
  }

  // The tone chain: tone-0 feeds the speaker output and holds the tone controls.
  for (int i = 0; i < toneChain; ++i) {
    json& part = a.Part("tone-" + std::to_string(i), "Tone Stage " + std::to_string(i));
    if (i == 0) {
      part["bass"] = Level(-12, 12, 1, 0, 2);
      part["treble"] = Level(-12, 12, 1, 0, 2);
      part["midrange"] = Level(-12, 12, 1, 0, 2);
    }
    a.Link("tone-" + std::to_string(i), i == 0 ? "spk-out" : "tone-" + std::to_string(i - 1));
  }
  a.Part("sum", "Sum");
  a.Link("sum", "tone-" + std::to_string(toneChain - 1));

  // The junction's inputs: every auxiliary branch first, so that both monitor searches walk
  // each one to its connector, then the line and microphone monitors.
  for (int b = 0; b < branches; ++b) {
    const std::string n = std::to_string(b);
    a.Chain("aux-in-" + n, "aux-" + n, "Aux Stage", kChainLength, "sum");
  }
  a.Part("line-vol", "Line Volume")["volume"] = Level(-34.5, 12, 1.5, 0, 2);
  a.Part("line-mute", "Line Mute")["mute"] = false;
  a.Link("line-in", "line-vol");
  a.Link("line-vol", "line-mute");
  a.Link("line-mute", "sum");
  a.Part("mic-vol", "Mic Volume")["volume"] = Level(-34.5, 12, 1.5, 0, 2);
  a.Part("mic-mute", "Mic Mute")["mute"] = false;
  a.Link("mic-in", "mic-vol");
  a.Link("mic-vol", "mic-mute");
  a.Link("mic-mute", "sum");

  // The capture side.
  a.Part("cap-select", "Capture Select");
  a.Link("cap-select", "cap-out");
  for (int j = 0; j < lineJacks; ++j) {
    const std::string n = std::to_string(j);
    a.Part("line-gain-" + n, "Line Gain " + n);
    a.Part("line-switch-" + n, "Line Switch " + n)["agc"] = false;
    a.Link("line-jack-" + n, "line-gain-" + n);
    a.Link("line-gain-" + n, "line-switch-" + n);
    a.Link("line-switch-" + n, "cap-select");
  }
  // Every microphone jack's chain is walked twice (for a switch, then a level) except the
  // last one's, whose last part is the boost switch that ends the scan.
  for (int j = 0; j < micJacks; ++j) {
    const std::string n = std::to_string(j);
    const bool last = j == micJacks - 1;
    a.Chain("mic-jack-" + n, "mic-" + n, "Capture Stage", kChainLength - (last ? 1 : 0),
            last ? "mic-boost" : "cap-select");
  }
  a.Part("mic-boost", "Mic Boost")["agc"] = false;
  a.Link("mic-boost", "cap-select");

  json card = {{"codepage", 1252},
               {"endpoints",
                {Endpoint(kGeneratedPlayback, "Bench Speakers", "render", "spk-out"),
                 Endpoint(kGeneratedCapture, "Bench Capture", "capture", "cap-out")}},
               {"adapters", {a.Build()}}};

  GeneratedCard result;
  result.json = card.dump();
  result.nodes = a.nodes();
  // The tone chain, walked by the playback scan and, through the microphone monitor's
  // connector, by the microphone scan; the chains are much shorter.
  result.longestWalk = std::max(toneChain + 4, kChainLength + 2);
  return result;
}

std::string MakeListingCard(int endpoints) {
  json list = json::array();
  for (const char* flow : {"render", "capture"}) {
    for (int i = 0; i < endpoints; ++i) {
      const std::string n = std::to_string(i);
      list.push_back({{"id", "{0.0.0.00000000}.{bench-" + std::string(flow) + "-" + n + "}"},
                      {"name", std::string("Bench ") + flow + " endpoint " + n},
                      {"flow", flow}});
    }
  }
  return json{{"endpoints", list}}.dump();
}

}  // namespace tavinbench
