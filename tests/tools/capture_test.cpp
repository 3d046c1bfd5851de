// The capture of a simulated card gives the card back: for every card of the project, loaded
// into the simulator, the capture equals the simulator's snapshot once both are put in the
// terms a capture can see (below), loads, and leaves nothing held. With any one platform call
// failing, the capture still ends with a card that loads, and says what failed. The views read
// the same card model from the snapshot: read and written again, it gives the snapshot back.
#include <gtest/gtest.h>
#include <tavinsim.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "capture/capture.h"
#include "card/card_reader.h"
#include "card/card_writer.h"
#include "sim_fixture.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

json ReadJson(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return json::parse(text.str());
}

// The card without its fail rules, which describe failures rather than the card.
json WithoutFailRules(json value) {
  if (value.is_object()) {
    value.erase("fail");
    for (auto& [key, item] : value.items()) item = WithoutFailRules(item);
  } else if (value.is_array()) {
    for (auto& item : value) item = WithoutFailRules(item);
  }
  return value;
}

// Levels are single precision: numbers compare as the floats they stand for.
void AsFloats(json& value) {
  if (value.is_number_float()) {
    value = static_cast<double>(static_cast<float>(value.get<double>()));
  } else if (value.is_structured()) {
    for (auto& item : value) AsFloats(item);
  }
}

// A card as a capture can see it, from the snapshot of a loaded card or from a capture:
// - no code page and no accounting (a capture sees neither);
// - the default of each direction on the endpoint the system answers (the active one marked
//   default, else the first active one), whatever the card marked;
// - playback endpoints first, each direction in its own order (a capture lists each in turn);
// - only the adapters an endpoint is connected to, in the order the endpoints reach them;
// - links as each part's incoming and outgoing lists (the order of the card's list of links
//   is not visible, only the lists that follow from it);
// - a level control without channels has no range to read: 0..0, step 0.
json AsCaptured(json card) {
  card.erase("codepage");
  card.erase("accounting");
  json& endpoints = card["endpoints"];
  for (const std::string flow : {"render", "capture"}) {
    json* marked = nullptr;
    json* first = nullptr;
    for (json& e : endpoints) {
      if (e["flow"] != flow) continue;
      const bool active = e.value("state", "active") == "active";
      if (active && !first) first = &e;
      if (active && e.value("default", false) && !marked) marked = &e;
    }
    json* chosen = marked ? marked : first;
    for (json& e : endpoints) {
      if (e["flow"] == flow) e["default"] = &e == chosen;
    }
  }
  std::stable_partition(endpoints.begin(), endpoints.end(),
                        [](const json& e) { return e["flow"] == "render"; });

  json reached = json::array();
  for (const json& e : endpoints) {
    if (!e.contains("connector")) continue;
    for (const json& adapter : card["adapters"]) {
      const bool holds = std::any_of(adapter["connectors"].begin(), adapter["connectors"].end(),
                                     [&](const json& c) { return c["id"] == e["connector"]; });
      if (holds && std::find(reached.begin(), reached.end(), adapter) == reached.end()) {
        reached.push_back(adapter);
      }
    }
  }
  for (json& adapter : reached) {
    json lists = json::object();
    for (const json& link : adapter["links"]) {
      lists[link[0].get<std::string>()]["outgoing"].push_back(link[1]);
      lists[link[1].get<std::string>()]["incoming"].push_back(link[0]);
    }
    adapter["links"] = lists;
    for (const char* kind : {"connectors", "parts"}) {
      for (json& node : adapter[kind]) {
        for (const char* key : {"volume", "bass", "treble", "midrange"}) {
          if (node.contains(key) && node[key]["levels"].empty()) {
            node[key].update(json{{"min", 0}, {"max", 0}, {"step", 0}});
          }
        }
      }
    }
  }
  card["adapters"] = reached;
  AsFloats(card);
  return card;
}

std::vector<fs::path> ProjectCards() {
  std::vector<fs::path> cards;
  for (const char* dir : {TAVIN_CARDS_DIR, TAVIN_TEST_CARDS_DIR, TAVIN_TOOL_CARDS_DIR}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".json") cards.push_back(entry.path());
    }
  }
  std::sort(cards.begin(), cards.end());
  return cards;
}

// The card's place in the project, as a test name: tests_cards_tone_chain_loop.
std::string TestName(const ::testing::TestParamInfo<fs::path>& info) {
  const fs::path project = fs::path(TAVIN_CARDS_DIR).parent_path();
  std::string name = fs::relative(info.param, project).replace_extension().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class CaptureRoundTrip : public simtest::SimTest, public ::testing::WithParamInterface<fs::path> {};

TEST_P(CaptureRoundTrip, GivesTheCardBackAsItCanSeeIt) {
  const json card = WithoutFailRules(ReadJson(GetParam()));
  ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(card.dump()));
  const json snapshot = simtest::Snapshot();
  const simtest::Accounting before = simtest::ReadAccounting();

  const tavinmix::CaptureResult result = tavinmix::CaptureSystem();
  ASSERT_TRUE(result.card.has_value());
  // The one thing these cards make fail: GetName of a part whose name is null.
  for (const std::string& problem : result.problems) {
    EXPECT_NE(problem.find("IPart::GetName failed (0x80004005): written without a name"),
              std::string::npos)
        << problem;
  }
  EXPECT_TRUE(result.unknownControls.empty());
  const simtest::Accounting after = simtest::ReadAccounting();
  EXPECT_EQ(after.outstandingRefs, before.outstandingRefs);
  EXPECT_EQ(after.outstandingStrings, before.outstandingStrings);
  EXPECT_EQ(after.comInitDepth, before.comInitDepth);
  EXPECT_EQ(after.overReleases, before.overReleases);
  EXPECT_EQ(after.callsOnReleased, before.callsOnReleased);

  const std::string text = tavinmix::CardDocument(*result.card);
  const json captured = json::parse(text);
  EXPECT_EQ(AsCaptured(captured), AsCaptured(snapshot))
      << "captured:\n" << captured.dump(1) << "\nsnapshot:\n" << snapshot.dump(1);
  // The capture loads, as the card it was taken from.
  ASSERT_EQ(TavinSim_Load(text.c_str()), 0) << TavinSim_LastError();
  EXPECT_EQ(AsCaptured(simtest::Snapshot()), AsCaptured(snapshot));
}

INSTANTIATE_TEST_SUITE_P(EveryCard, CaptureRoundTrip, ::testing::ValuesIn(ProjectCards()),
                         TestName);

class SnapshotModel : public simtest::SimTest, public ::testing::WithParamInterface<fs::path> {};

// Whole, but for what the model does not hold: the code page, the accounting, the fail rules.
TEST_P(SnapshotModel, ReadAndWrittenAgainGivesTheSnapshotBack) {
  ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(WithoutFailRules(ReadJson(GetParam())).dump()));
  json snapshot = simtest::Snapshot();
  json written = json::parse(tavinmix::CardDocument(tavinmix::CardFromSnapshot(snapshot)));
  snapshot.erase("codepage");
  snapshot.erase("accounting");
  AsFloats(snapshot);
  AsFloats(written);
  EXPECT_EQ(written, snapshot) << "written:\n" << written.dump(1) << "\nsnapshot:\n"
                               << snapshot.dump(1);
}

INSTANTIATE_TEST_SUITE_P(EveryCard, SnapshotModel, ::testing::ValuesIn(ProjectCards()),
                         TestName);

// The sweep: one capture counted, then the same capture with each of its counted calls failing
// in turn, with an error and with a success code that does no work (S_FALSE). Every run ends,
// says what failed, leaves nothing held, and gives a card that loads (all but the run whose
// device enumerator could not be made, which has nothing to give).
class CaptureFaults : public simtest::SimTest,
                      public ::testing::WithParamInterface<std::pair<const char*, HRESULT>> {};

TEST_P(CaptureFaults, EveryFailedCallLeavesACardThatLoads) {
  const std::string card = GetParam().first;
  const HRESULT injected = GetParam().second;
  const std::string text =
      card.empty() ? "" : WithoutFailRules(ReadJson(fs::path(TAVIN_TOOL_CARDS_DIR) / card)).dump();
  auto load = [&] {
    if (text.empty()) {
      TavinSim_LoadDefault();
    } else {
      ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(text));
    }
  };
  ASSERT_NO_FATAL_FAILURE(load());
  (void)tavinmix::CaptureSystem();
  const long long calls = simtest::ReadAccounting().calls;
  ASSERT_GT(calls, 100);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(injected));

  for (long long k = 1; k <= calls; ++k) {
    ASSERT_NO_FATAL_FAILURE(load());
    const simtest::Accounting before = simtest::ReadAccounting();
    TavinSim_FailNthCall(static_cast<unsigned>(k), injected);
    const tavinmix::CaptureResult result = tavinmix::CaptureSystem();
    const simtest::Accounting after = simtest::ReadAccounting();
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls) + " failing with " +
                 code);
    EXPECT_EQ(after.outstandingRefs, before.outstandingRefs);
    EXPECT_EQ(after.outstandingStrings, before.outstandingStrings);
    EXPECT_EQ(after.overReleases, before.overReleases);
    EXPECT_EQ(after.callsOnReleased, before.callsOnReleased);
    const auto names = [&](const std::string& line) {
      return line.find(code) != std::string::npos;
    };
    EXPECT_TRUE(std::any_of(result.problems.begin(), result.problems.end(), names))
        << "no line says what failed";
    if (!result.card) {
      EXPECT_EQ(k, 1) << "only the enumerator's creation leaves nothing to capture";
      continue;
    }
    const std::string captured = tavinmix::CardDocument(*result.card);
    EXPECT_EQ(TavinSim_Load(captured.c_str()), 0) << TavinSim_LastError() << "\n" << captured;
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    OneCardEachCallInTurn, CaptureFaults,
    ::testing::Values(std::pair{"", E_FAIL}, std::pair{"", S_FALSE},
                      std::pair{"capture_edges.json", E_FAIL}),
    [](const auto& info) {
      return std::string(*info.param.first ? "capture_edges" : "reference") +
             (info.param.second == S_FALSE ? "_s_false" : "_e_fail");
    });

}  // namespace
