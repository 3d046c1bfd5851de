/*
 * Loads cards into the simulator and reads its state back for tests, each reader parsing a fresh
 * JSON snapshot on every call. Parts and connectors are found by id across every adapter,
 * endpoints by id in the snapshot's endpoint list. A missing id, control or channel adds a
 * non-fatal failure and returns a sentinel the caller can still compare against. The fixture
 * resets the simulator to the reference card before each test and clears any injected failure.
 */
#include "sim_fixture.h"

#include <limits>

#ifndef TAVIN_TEST_CARDS_DIR
#error "TAVIN_TEST_CARDS_DIR must name tests/cards"
#endif

namespace simtest {

namespace {

// The pointer points into `snapshot`, so the snapshot must outlive it; callers keep theirs in a
// local. The first match wins, with each adapter's connectors searched before its parts.
const nlohmann::json* FindNode(const nlohmann::json& snapshot, const std::string& id) {
  for (const auto& adapter : snapshot.at("adapters")) {
    for (const char* group : {"connectors", "parts"}) {
      for (const auto& node : adapter.at(group)) {
        if (node.at("id") == id) return &node;
      }
    }
  }
  return nullptr;
}

const nlohmann::json* FindEndpoint(const nlohmann::json& snapshot, const std::string& id) {
  for (const auto& endpoint : snapshot.at("endpoints")) {
    if (endpoint.at("id") == id) return &endpoint;
  }
  return nullptr;
}

// A switch may be stored as a JSON boolean or as an integer; true gives 1 and false gives 0, so
// both forms compare the same.
long long SwitchValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return value.get<long long>();
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// The ASSERT returns only from this function, which is why callers wrap it.
void LoadCardFile(const std::string& nameInTestsCards) {
  const std::string path = std::string(TAVIN_TEST_CARDS_DIR) + "/" + nameInTestsCards;
  ASSERT_EQ(TavinSim_LoadFile(path.c_str()), 0) << path << ": " << TavinSim_LastError();
}

void LoadCardText(const std::string& json) {
  ASSERT_EQ(TavinSim_Load(json.c_str()), 0) << TavinSim_LastError();
}

nlohmann::json Snapshot() { return nlohmann::json::parse(TavinSim_Snapshot()); }

Accounting ReadAccounting() {
  const Accounting a = tavinsupport::ReadAccounting();
  EXPECT_TRUE(a.ok) << tavinsupport::Describe(a);
  return a;
}

float PartLevel(const std::string& partId, const std::string& control, std::size_t channel) {
  const nlohmann::json snapshot = Snapshot();
  const nlohmann::json* node = FindNode(snapshot, partId);
  // The channel is checked against the size of `levels` first, so a channel past the end reports a
  // failure and returns NaN instead of throwing from `at`.
  if (node == nullptr || !node->contains(control) ||
      channel >= node->at(control).at("levels").size()) {
    ADD_FAILURE() << "no " << control << " channel " << channel << " on part " << partId;
    return kNaN;
  }
  return node->at(control).at("levels").at(channel).get<float>();
}

long long PartSwitch(const std::string& partId, const std::string& control) {
  const nlohmann::json snapshot = Snapshot();
  const nlohmann::json* node = FindNode(snapshot, partId);
  if (node == nullptr || !node->contains(control)) {
    ADD_FAILURE() << "no " << control << " on part " << partId;
    return -1;
  }
  return SwitchValue(node->at(control));
}

float EndpointLevel(const std::string& endpointId, std::size_t channel) {
  const nlohmann::json snapshot = Snapshot();
  const nlohmann::json* endpoint = FindEndpoint(snapshot, endpointId);
  if (endpoint == nullptr || !endpoint->contains("volume") ||
      channel >= endpoint->at("volume").at("levels").size()) {
    ADD_FAILURE() << "no volume channel " << channel << " on endpoint " << endpointId;
    return kNaN;
  }
  return endpoint->at("volume").at("levels").at(channel).get<float>();
}

long long EndpointMute(const std::string& endpointId) {
  const nlohmann::json snapshot = Snapshot();
  const nlohmann::json* endpoint = FindEndpoint(snapshot, endpointId);
  if (endpoint == nullptr || !endpoint->contains("volume")) {
    ADD_FAILURE() << "no volume on endpoint " << endpointId;
    return -1;
  }
  // Mute is read from the endpoint's `volume` object, so an endpoint without volume has no mute to
  // read.
  return SwitchValue(endpoint->at("volume").at("mute"));
}

void SimTest::SetUp() {
  TavinSim_LoadDefault();
  // Called with 0, it turns off any pending failure left by an earlier test, after the default
  // card is loaded.
  TavinSim_FailNthCall(0, 0);
}

void SimTest::TearDown() {}

}  // namespace simtest
