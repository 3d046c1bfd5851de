// A host's whole session (list, open, read and set every control, the virtual device, the
// default devices, close with restore) with one platform call failing, for every call of the
// session in turn: nothing crashes or hangs, the host's own closing releases everything, and
// every export answers with a result and status the interface allows.
#include "api_support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace apitest {
namespace {

// The endpoints a host would pick on a card, read from the card itself (not through the
// library, whose listing may be failing during the sweep).
struct Picks {
  int renderCount = 0;
  int captureCount = 0;
  std::string playback, mic, line, virtualDevice;
};

bool NameHas(const json& endpoint, const std::string& word) {
  if (!endpoint["name"].is_string()) return false;
  std::string name = endpoint["name"].get<std::string>();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find(word) != std::string::npos;
}

Picks PickEndpoints() {
  json snapshot = Snapshot();
  std::vector<json> render, capture;
  for (const json& e : snapshot["endpoints"]) {
    if (e.value("state", "active") != "active") continue;
    (e["flow"] == "render" ? render : capture).push_back(e);
  }
  Picks p;
  p.renderCount = static_cast<int>(render.size());
  p.captureCount = static_cast<int>(capture.size());
  if (!render.empty()) {
    p.playback = render.front()["id"];
    p.virtualDevice = render.back()["id"];
  }
  for (const json& e : capture) {
    if (p.mic.empty() && NameHas(e, "mic")) p.mic = e["id"];
    if (p.line.empty() && NameHas(e, "line")) p.line = e["id"];
  }
  if (p.mic.empty() && !capture.empty()) p.mic = capture.front()["id"];
  if (p.line.empty() && !capture.empty()) p.line = capture.back()["id"];
  return p;
}

void CallEveryAccessor(int round) {
  for (const Accessor& a : AllAccessors()) {
    // The second round sets 0: 0 %, off, 0 dB.
    const int argument = round == 0 ? a.usualArgument : 0;
    ExpectAllowed(a, argument, Call(a, argument));
  }
}

// One host session; every result is checked against what the interface allows.
void HostSession(const Picks& p) {
  int count = kUntouchedInt;
  int r = GetNumberPlayDevices(&count);
  EXPECT_TRUE(r == 0 || r == 1) << "GetNumberPlayDevices " << r;
  if (r == 0) {
    // Not examined by the library: a failing count query reads as no endpoint.
    EXPECT_TRUE(count == p.renderCount || count == 0) << count;
  }
  r = GetNumberRecordDevices(&count);
  EXPECT_TRUE(r == 0 || r == 1) << "GetNumberRecordDevices " << r;

  std::vector<char> name(4096), id(TAVIN_NAME_BUFFER_SIZE);
  for (int i = 0; i <= p.renderCount; ++i) {
    r = GetPlayBackDevice(static_cast<unsigned>(i), name.data(), id.data());
    EXPECT_TRUE(r == 0 || r == -1) << "GetPlayBackDevice " << r;
    if (i == p.renderCount) {
      EXPECT_EQ(r, -1);
    }
  }
  for (int i = 0; i <= p.captureCount; ++i) {
    r = GetRecordDevice(static_cast<unsigned>(i), name.data(), id.data());
    EXPECT_TRUE(r == 0 || r == -1 || r == p.captureCount) << "GetRecordDevice " << r;
    if (i == p.captureCount) {
      EXPECT_NE(r, 0);
    }
  }

  r = OpenSoundCard(p.playback.c_str(), p.mic.c_str(), p.line.c_str());
  EXPECT_TRUE(r >= 0 && r <= 7) << "OpenSoundCard " << r;
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  GetDeviceNames(names[0], names[1], names[2]);
  r = OpenVirtual_1(p.virtualDevice.c_str());
  EXPECT_TRUE(r == 0 || r == 1) << "OpenVirtual_1 " << r;
  CallEveryAccessor(0);

  r = OpenDefaultDevices();
  EXPECT_TRUE(r == 0 || r == 1) << "OpenDefaultDevices " << r;
  CallEveryAccessor(1);

  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(CloseVirtual_1(), 0);
}

std::vector<std::string> SweptCards() {
  std::vector<std::string> cards = {"(reference)", kFullCard};
  for (const auto& entry : std::filesystem::directory_iterator(TAVIN_TEST_CARDS_DIR)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("desktop-", 0) == 0 && entry.path().extension() == ".json") {
      cards.push_back(file);
    }
  }
  std::sort(cards.begin() + 2, cards.end());
  return cards;
}

void LoadSweptCard(const std::string& name) {
  if (name == "(reference)") {
    TavinSim_LoadDefault();
  } else {
    tavintest::LoadCard(name);
  }
}

class FailureSweepTest : public tavintest::LibraryTest,
                         public ::testing::WithParamInterface<std::string> {};

TEST_P(FailureSweepTest, EveryFailingCallOfAHostSessionLeavesAnAllowedAndBalancedState) {
  const std::string cardName = GetParam();
  LoadSweptCard(cardName);
  const Picks picks = PickEndpoints();
  ASSERT_GT(picks.renderCount, 0);
  // The session without failures first, which also counts its calls for the sweep.
  HostSession(picks);
  tavintest::ExpectClosedBalanced();
  ASSERT_FALSE(HasFailure());

  // S_FALSE is a failure for the library like any non-zero result; one card is enough for it.
  std::initializer_list<HRESULT> results = {kFail, kInvalidFunction};
  std::initializer_list<HRESULT> withFalse = {kFail, kInvalidFunction, kFalse};
  const int injected = tavintest::SweepFailures(
      [&] { LoadSweptCard(cardName); }, [&] { HostSession(picks); },
      cardName == "(reference)" ? withFalse : results,
      // The host's own closing must already have released everything.
      [](unsigned, HRESULT) { tavintest::ExpectClosedBalanced(); });
  EXPECT_GT(injected, 100);
}

std::string CardTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  const std::string card = info.param.substr(0, info.param.rfind(".json"));
  for (char c : card) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    if (c == '-') name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cards, FailureSweepTest, ::testing::ValuesIn(SweptCards()),
                         CardTestName);

}  // namespace
}  // namespace apitest
