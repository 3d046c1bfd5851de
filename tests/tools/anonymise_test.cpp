// An anonymised capture: no identifier of the machine left, the same made-up ones for the same
// card, every connection and link kept (the card has the same shape), names kept unless asked.
#include <gtest/gtest.h>
#include <tavinsim.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "capture/anonymise.h"
#include "capture/capture.h"
#include "card/card_writer.h"
#include "sim_fixture.h"

namespace {

using json = nlohmann::json;
using tavinmix::Anonymise;

// The card with each id replaced by where it stands (endpoint 2, node 5), everywhere it is
// named: two cards of the same shape give the same.
json Shape(json card) {
  std::map<std::string, std::string> place;
  for (std::size_t i = 0; i < card["endpoints"].size(); ++i) {
    place[card["endpoints"][i]["id"]] = "endpoint " + std::to_string(i);
  }
  int nodes = 0;
  for (const json& adapter : card["adapters"]) {
    for (const char* kind : {"connectors", "parts"}) {
      for (const json& node : adapter[kind]) place[node["id"]] = "node " + std::to_string(nodes++);
    }
  }
  for (json& e : card["endpoints"]) {
    e["id"] = place.at(e["id"]);
    if (e.contains("connector")) e["connector"] = place.at(e["connector"]);
  }
  for (json& adapter : card["adapters"]) {
    for (const char* kind : {"connectors", "parts"}) {
      for (json& node : adapter[kind]) node["id"] = place.at(node["id"]);
    }
    for (json& link : adapter["links"]) link = {place.at(link[0]), place.at(link[1])};
  }
  return card;
}

std::string Captured(Anonymise what) {
  auto result = tavinmix::CaptureSystem();
  EXPECT_TRUE(result.card.has_value());
  if (!result.card) return "";
  tavinmix::AnonymiseCard(*result.card, what);
  return tavinmix::CardDocument(*result.card);
}

class AnonymisedCapture : public simtest::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    std::ifstream file(std::string(TAVIN_TOOL_CARDS_DIR) + "/capture_edges.json");
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(text.str()));
    original_ = json::parse(Captured(Anonymise::Nothing));
  }
  json original_;
};

TEST_F(AnonymisedCapture, MakesUpEveryIdentifierTheSameWayAndKeepsTheShape) {
  const std::string text = Captured(Anonymise::Identifiers);
  EXPECT_EQ(Captured(Anonymise::Identifiers), text) << "the same card, the same identifiers";
  for (const char* id :
       {"rec-usb", "spk-off", "spk", "rec-gone", "hdmi", "rec-line", "out", "line-in", "spare",
        "everything", "sum", "loop", "unnamed", "alone", "capsule", "usb-capture", "gain"}) {
    EXPECT_EQ(text.find("\"" + std::string(id) + "\""), std::string::npos) << id;
  }
  const json card = json::parse(text);
  EXPECT_EQ(card["endpoints"][0]["id"], "{0.0.0.00000000}.{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(card["endpoints"][3]["id"], "{0.0.1.00000000}.{00000000-0000-0000-0000-000000000004}");
  EXPECT_EQ(Shape(card), Shape(original_)) << "names, levels, connections and links kept";
  ASSERT_EQ(TavinSim_Load(text.c_str()), 0) << TavinSim_LastError();
}

TEST_F(AnonymisedCapture, WithNamesReplacesTheDevicesAndAdaptersNamesOnly) {
  const json card = json::parse(Captured(Anonymise::IdentifiersAndNames));
  std::vector<json> names;
  for (const json& e : card["endpoints"]) names.push_back(e["name"]);
  // A recording endpoint keeps the word it is picked by: "mic" for the microphone, "line".
  EXPECT_EQ(names, (std::vector<json>{"Playback 1", "Playback 2", "Playback 3", "Microphone 1",
                                      nullptr, "Line In 3"}));
  EXPECT_EQ(card["adapters"][0]["name"], "Adapter 1");
  EXPECT_EQ(card["adapters"][1]["name"], "Adapter 2");
  json unnamed = original_;
  for (std::size_t i = 0; i < names.size(); ++i) unnamed["endpoints"][i]["name"] = names[i];
  for (int a = 0; a < 2; ++a) unnamed["adapters"][a]["name"] = card["adapters"][a]["name"];
  EXPECT_EQ(Shape(card), Shape(unnamed)) << "the parts' names are kept: the library reads them";
}

}  // namespace
