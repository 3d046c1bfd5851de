// Finding an endpoint by a text within its identifier, and activating its topology and
// endpoint volume: FindEndpointByName and ActivateEndpoint called directly.
#include <gtest/gtest.h>
#include <tavinsound.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devices/lookup.h"
#include "library_fixture.h"
#include "sim_fixture.h"

namespace tavintest {
namespace {

using tavin::ComPtr;

constexpr const char* kLookupCard = R"card({
  "endpoints": [
    { "id": "{0.0.0.00000000}.{AAAA-shared-0001}", "name": "Speakers (Desk)", "flow": "render",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6, -6], "mute": false } },
    { "id": "{0.0.0.00000000}.{bbbb-SHARED-0002}", "name": "Headphones", "flow": "render",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6, -6], "mute": false } },
    { "id": "{0.0.0.00000000}.{cccc-only-0003}", "name": "Old Speakers", "flow": "render",
      "state": "disabled",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6, -6], "mute": false } },
    { "id": "{0.0.0.00000000}.{dddd-no-volume}", "name": "Monitor Speakers", "flow": "render" },
    { "id": "{0.0.0.00000000}.{eeee-no-topology}", "name": "Desk Speakers", "flow": "render",
      "topology": false,
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6, -6], "mute": false } },
    { "id": "{0.0.1.00000000}.{ffff-mic-0004}", "name": "Microphone", "flow": "capture",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6, -6], "mute": false } }
  ]
})card";

// The identifier the last lookup recorded, narrowed (the cards' identifiers are ASCII).
std::string FoundId() {
  if (!tavin::card.foundDeviceId) return "(none)";
  const std::u16string wide(tavin::card.foundDeviceId.Get());
  return std::string(wide.begin(), wide.end());
}

std::string FoundName() {
  return tavin::card.foundDeviceName ? tavin::card.foundDeviceName.Get() : "(none)";
}

class LookupTest : public LibraryTest {};

struct LookupCase {
  const char* text;
  EDataFlow flow;
  const char* id;  // null: not found
  const char* name;
};

const LookupCase kLookupCases[] = {
    // The empty text occurs in every identifier: the first active endpoint.
    {"", eRender, "{0.0.0.00000000}.{AAAA-shared-0001}", "Speakers (Desk)"},
    {"", eCapture, "{0.0.1.00000000}.{ffff-mic-0004}", "Microphone"},
    // Both render identifiers contain "shared" in some case: the first wins.
    {"shared", eRender, "{0.0.0.00000000}.{AAAA-shared-0001}", "Speakers (Desk)"},
    // Letter case is ignored on both sides, and kept in what is recorded.
    {"SHARED-0002", eRender, "{0.0.0.00000000}.{bbbb-SHARED-0002}", "Headphones"},
    {"aaaa-SHARED", eRender, "{0.0.0.00000000}.{AAAA-shared-0001}", "Speakers (Desk)"},
    {"{0.0.0.00000000}.{bbbb-shared-0002}", eRender, "{0.0.0.00000000}.{bbbb-SHARED-0002}",
     "Headphones"},
    {"ffff", eCapture, "{0.0.1.00000000}.{ffff-mic-0004}", "Microphone"},
    // Friendly names are never searched.
    {"Headphones", eRender, nullptr, nullptr},
    // Only active endpoints are searched.
    {"cccc-only-0003", eRender, nullptr, nullptr},
    // Only endpoints of the direction asked for.
    {"ffff", eRender, nullptr, nullptr},
    {"0002}x", eRender, nullptr, nullptr},
};

// Every row starts from a recorded microphone, so that a failed lookup can be seen to leave
// the record as it was.
TEST_F(LookupTest, FindsTheFirstActiveEndpointWhoseIdentifierHoldsTheText) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kLookupCard));
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" "
                                      << (c.flow == eRender ? "render" : "capture"));
    ResetLibrary();
    ASSERT_EQ(tavin::FindEndpointByName("ffff", eCapture), 0);
    const char* const previousName = tavin::card.foundDeviceName.Get();
    const LPCWSTR previousId = tavin::card.foundDeviceId.Get();

    const int result = tavin::FindEndpointByName(c.text, c.flow);
    EXPECT_TRUE(tavin::card.deviceOpen);
    if (c.id == nullptr) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(tavin::card.foundDeviceName.Get(), previousName);
      EXPECT_EQ(tavin::card.foundDeviceId.Get(), previousId);
      EXPECT_EQ(FoundName(), "Microphone");
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(FoundId(), c.id);
      EXPECT_EQ(FoundName(), c.name);
    }
    ExpectOpenBalanced();  // one identifier string held, no reference
  }
}

TEST_F(LookupTest, NoEndpointOfTheDirectionLeavesTheRecordAsItWas) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(R"({ "endpoints": [
      { "id": "{0.0.0.00000000}.{only}", "name": "Speakers", "flow": "render" },
      { "id": "{0.0.1.00000000}.{gone}", "name": "Mic", "flow": "capture", "state": "notpresent" }
  ] })"));
  EXPECT_EQ(tavin::FindEndpointByName("", eCapture), -1);
  EXPECT_FALSE(tavin::card.deviceOpen);
  EXPECT_FALSE(tavin::card.foundDeviceName);
  EXPECT_FALSE(tavin::card.foundDeviceId);
  ExpectClosedBalanced();
}

// A text that the code page cannot convert finds nothing, the empty text included: were it
// searched as "", it would find the first endpoint and open a device nobody named.
TEST_F(LookupTest, ATextTheCodePageCannotConvertMatchesNothing) {
  nlohmann::json card = nlohmann::json::parse(kLookupCard);
  card["fail"]["MultiByteToWideChar"] = "0x80004005";
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(card.dump()));
  for (const char* text : {"AAAA", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tavin::FindEndpointByName(text, eRender), -1);
    EXPECT_FALSE(tavin::card.deviceOpen);
    EXPECT_FALSE(tavin::card.foundDeviceName);
    EXPECT_FALSE(tavin::card.foundDeviceId);
  }
  EXPECT_EQ(OpenSoundCard("AAAA", "ffff", ""), 1 ^ 3);
  EXPECT_EQ(OpenVirtual_1("AAAA"), 1);
  EXPECT_FALSE(tavin::card.deviceOpen);
  EXPECT_EQ(FilledSlots(), 0);
  ExpectClosedBalanced();
}

// Every identifier the listing reports finds its own endpoint, whole or by its last eight
// characters in upper case (where no earlier endpoint holds those too).
TEST_F(LookupTest, ListedIdentifiersFindTheirEndpoints) {
  for (const char* card : {"", "desktop-hda-agc.json", "desktop-hda-upper-case.json",
                           "two-codec-front-rear.json"}) {
    SCOPED_TRACE(*card ? card : "reference card");
    if (*card) {
      ASSERT_NO_FATAL_FAILURE(LoadCard(card));
    }
    for (EDataFlow flow : {eRender, eCapture}) {
      int count = 0;
      ASSERT_EQ(flow == eRender ? GetNumberPlayDevices(&count) : GetNumberRecordDevices(&count), 0);
      ASSERT_GT(count, 0);
      std::vector<std::string> earlier;
      for (int i = 0; i < count; ++i) {
        char name[512] = {};
        char id[256] = {};
        ASSERT_EQ(flow == eRender ? GetPlayBackDevice(i, name, id) : GetRecordDevice(i, name, id), 0);
        SCOPED_TRACE(id);
        ResetLibrary();
        ASSERT_EQ(tavin::FindEndpointByName(id, flow), 0);
        EXPECT_EQ(FoundId(), id);
        EXPECT_EQ(FoundName(), name);

        std::string tail = std::string(id).substr(std::strlen(id) - 8);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        const bool earlierHoldsTail = std::any_of(earlier.begin(), earlier.end(), [&](std::string e) {
          std::transform(e.begin(), e.end(), e.begin(),
                         [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
          return e.find(tail) != std::string::npos;
        });
        if (!earlierHoldsTail) {
          ResetLibrary();
          ASSERT_EQ(tavin::FindEndpointByName(tail.c_str(), flow), 0);
          EXPECT_EQ(FoundId(), id);
        }
        earlier.push_back(id);
      }
    }
    ResetLibrary();
  }
}

struct ActivateCase {
  const char* text;
  bool getDeviceFails;  // the enumerator cannot give the endpoint back by its identifier
  int result;
  bool topology;
  bool endpointVolume;
  const char* foundName;  // null: no lookup succeeded, deviceOpen stays false
};

const ActivateCase kActivateCases[] = {
    {"aaaa", false, 0, true, true, "Speakers (Desk)"},
    // Found, but its endpoint volume cannot be activated: 1, and still recorded as found.
    {"dddd", false, 1, true, false, "Monitor Speakers"},
    // The topology alone failing is not examined here (the scans treat it as failure).
    {"eeee", false, 0, false, true, "Desk Speakers"},
    {"matches-nothing", false, 1, false, false, nullptr},
    {"aaaa", true, 1, false, false, "Speakers (Desk)"},
};

TEST_F(LookupTest, ActivationGivesTheTopologyAndTheEndpointVolume) {
  for (const ActivateCase& c : kActivateCases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << '"'
                                      << (c.getDeviceFails ? " with GetDevice failing" : ""));
    ResetLibrary();
    auto card = nlohmann::json::parse(kLookupCard);
    if (c.getDeviceFails) card["fail"] = {{"GetDevice", "0x80070490"}};
    ASSERT_NO_FATAL_FAILURE(LoadCardJson(card.dump()));
    {
      ComPtr<IDeviceTopology> topology;
      EXPECT_EQ(tavin::ActivateEndpoint(c.text, topology, tavin::card.masterEndpointVolume, eRender),
                c.result);
      EXPECT_EQ(bool(topology), c.topology);
      EXPECT_EQ(bool(tavin::card.masterEndpointVolume), c.endpointVolume);
      EXPECT_EQ(tavin::card.deviceOpen, c.foundName != nullptr);
      EXPECT_EQ(FoundName(), c.foundName != nullptr ? c.foundName : "(none)");
    }
    ExpectOpenBalanced();  // the topology the caller held is released
  }
}

TEST_F(LookupTest, FailedLookupLeavesTheSlotWhileFailedActivationEmptiesIt) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kLookupCard));
  auto& slot = tavin::card.masterEndpointVolume;
  {
    ComPtr<IDeviceTopology> topology;
    ASSERT_EQ(tavin::ActivateEndpoint("aaaa", topology, slot, eRender), 0);
  }
  IAudioEndpointVolume* const held = slot.Get();
  {
    ComPtr<IDeviceTopology> topology;
    EXPECT_EQ(tavin::ActivateEndpoint("matches-nothing", topology, slot, eRender), 1);
    EXPECT_FALSE(topology);
    EXPECT_EQ(slot.Get(), held);
  }
  {
    ComPtr<IDeviceTopology> topology;
    EXPECT_EQ(tavin::ActivateEndpoint("dddd", topology, slot, eRender), 1);
    EXPECT_FALSE(slot);
    EXPECT_EQ(FoundName(), "Monitor Speakers");
  }
  ExpectOpenBalanced();  // the first endpoint volume was released when the slot was emptied
}

// The lookup reads the found endpoint's identifier once more to record it. When that read
// fails, the lookup still counts as a find, but there is nothing to activate by.
TEST_F(LookupTest, FoundEndpointWhoseIdentifierCannotBeReadAgainIsNotActivated) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kLookupCard));
  const long long before = ReadAccounting().calls;
  ASSERT_EQ(tavin::FindEndpointByName("bbbb", eRender), 0);
  const long long lookupCalls = ReadAccounting().calls - before;
  ResetLibrary();

  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kLookupCard));
  TavinSim_FailNthCall(static_cast<unsigned>(lookupCalls), E_FAIL);  // the lookup's last call
  ComPtr<IDeviceTopology> topology;
  EXPECT_EQ(tavin::ActivateEndpoint("bbbb", topology, tavin::card.masterEndpointVolume, eRender), 1);
  EXPECT_TRUE(tavin::card.deviceOpen);
  EXPECT_EQ(FoundName(), "Headphones");
  EXPECT_FALSE(tavin::card.foundDeviceId) << "the failed call was not the identifier re-read";
  EXPECT_FALSE(topology);
  EXPECT_FALSE(tavin::card.masterEndpointVolume);
  ExpectOpenBalanced();
}

// Lookup and activation with every platform call failing in turn, on the reference card.
TEST_F(LookupTest, LookupAndActivationSurviveEveryFailure) {
  int found = 0;
  int activated = 0;
  SweepFailures(
      [] { TavinSim_LoadDefault(); },
      [&] {
        found = tavin::FindEndpointByName(simtest::reference::kHeadphones, eRender);
        ComPtr<IDeviceTopology> topology;
        activated =
            tavin::ActivateEndpoint("17F24025", topology, tavin::card.lineEndpointVolume, eCapture);
      },
      {E_FAIL},
      [&](unsigned, HRESULT) {
        EXPECT_TRUE(found == 0 || found == -1) << found;
        EXPECT_TRUE(activated == 0 || activated == 1) << activated;
        EXPECT_EQ(activated == 0, bool(tavin::card.lineEndpointVolume));
        // Whatever failed, a lookup that reached its endpoint recorded it.
        EXPECT_EQ(tavin::card.deviceOpen, bool(tavin::card.foundDeviceName));
        ExpectOpenBalanced();
      });
}

}  // namespace
}  // namespace tavintest
