// The snapshot: the card as it stands now, in the card format. Snapshot -> Load -> Snapshot
// gives the same document, with values set through the platform and every odd value kept.
#include <string>

#include "sim_test_util.h"

namespace simtest {
namespace {

using SnapshotTest = SimTest;

// Parsing and dumping again gives one text for equal documents, and erasing "accounting" leaves
// only the card content to compare.
std::string CardPart(const std::string& snapshot) {
  nlohmann::json doc = nlohmann::json::parse(snapshot);
  doc.erase("accounting");
  return doc.dump();
}

// A round trip snapshots the card, loads that text back and snapshots again, and both must agree.
void ExpectRoundTrip() {
  const std::string first = TavinSim_Snapshot();
  // The first snapshot is copied into a string before Load, because the returned pointer holds its
  // text only until the next Snapshot or LastError.
  ASSERT_EQ(TavinSim_Load(first.c_str()), 0) << TavinSim_LastError();
  const std::string second = TavinSim_Snapshot();
  EXPECT_EQ(CardPart(second), CardPart(first));
  // Only the accounting may differ, and as text the rest is the same too.
  EXPECT_EQ(second.substr(0, second.find("\"accounting\"")),
            first.substr(0, first.find("\"accounting\"")));
}

TEST_F(SnapshotTest, ReferenceCardRoundTripsAfterChanges) {
  {
    ScopedComInit com;
    ComPtr<IMMDeviceEnumerator> enumerator;
    ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
    ComPtr<IMMDevice> speakers;
    ASSERT_EQ(GetDevice(enumerator.Get(), reference::kSpeakers, speakers.Receive()), S_OK);
    ComPtr<IAudioEndpointVolume> volume;
    ASSERT_EQ(
        speakers->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
        S_OK);
    // A level of -0.1 on channel 1 and a mute value of -5 are odd values the snapshot must keep.
    // The mute reads back as -5 later, so it is stored as given rather than reduced to 0 or 1.
    ASSERT_EQ(volume->SetChannelVolumeLevel(1, -0.1f, nullptr), S_OK);
    ASSERT_EQ(volume->SetMute(-5, nullptr), S_OK);
    ComPtr<IPart> tone;
    ASSERT_EQ(FindPart(speakers.Get(), "Tone", tone.Receive()), S_OK);
    ComPtr<IAudioTreble> treble;
    ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioTreble, ReceiveUntyped(treble)), S_OK);
    // One third has no short exact decimal, so the round trip must still bring back the same
    // float.
    ASSERT_EQ(treble->SetLevel(0, 1.0f / 3.0f, nullptr), S_OK);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip());
  EXPECT_EQ(EndpointLevel(reference::kSpeakers, 1), -0.1f);
  EXPECT_EQ(EndpointMute(reference::kSpeakers), -5);
  EXPECT_EQ(PartLevel("tone", "treble", 0), 1.0f / 3.0f);
  // Setting treble channel 0 leaves channel 1 at its card value of 2.0.
  EXPECT_EQ(PartLevel("tone", "treble", 1), 2.0f);
  // Levels print as the shortest decimal that reads back to the same float.
  const std::string text = TavinSim_Snapshot();
  // The level appears in its shortest form, ending its line, and the fixed six-digit form does not
  // appear anywhere.
  EXPECT_NE(text.find("-0.1\n"), std::string::npos);
  EXPECT_EQ(text.find("-0.100000"), std::string::npos);
}

// The card packs edge values into one load: a null name, empty levels, float limits, int32 limits,
// escaped quotes and a backslash, a self-link, and fail entries given both as numbers and as hex
// strings.
TEST_F(SnapshotTest, SmallCardWithEveryFeatureRoundTrips) {
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({
    "codepage": 28591,
    "endpoints": [
      {"id": "a", "name": null, "flow": "capture", "state": "notpresent", "default": true,
       "volume": {"min": -1e-3, "max": 3.4e38, "step": 0, "levels": [], "mute": 2147483647},
       "topology": false, "fail": {"GetId": 1, "IAudioEndpointVolume.GetMute": "0x80070057"}},
      {"id": "b", "name": "B \"quoted\" \\ \u00e9", "flow": "render", "connector": "c"}
    ],
    "adapters": [{"name": "Only", "fail": {"GetConnector@0": "0x80004005"},
      "connectors": [{"id": "c", "name": "C", "mute": 3, "fail": {"QueryInterface:IPart": 5}}],
      "parts": [{"id": "p", "name": null, "loudness": true, "agc": -2147483648,
                 "midrange": {"min": 0.1, "max": 0.7, "step": 0.2, "levels": [0.3, 0.1]},
                 "fail": {"IAudioMidrange.SetLevel@1": "0x80070001", "Activate:IAudioLoudness": 2}}],
      "links": [["p", "c"], ["p", "p"], ["c", "p"]]}],
    "fail": {"GetDevice": "0x80070490"}
  })"));
  const nlohmann::json snapshot = Snapshot();
  EXPECT_EQ(snapshot["endpoints"][0]["volume"]["mute"], 2147483647);
  // A fail code given as the number 1 is written back as an eight-digit hex string.
  EXPECT_EQ(snapshot["endpoints"][0]["fail"]["GetId"], "0x00000001");
  EXPECT_EQ(snapshot["adapters"][0]["parts"][0]["agc"], -2147483648LL);
  // Links keep their listed order, including the self-link ["p","p"].
  EXPECT_EQ(snapshot["adapters"][0]["links"], nlohmann::json::parse(R"([["p","c"],["p","p"],["c","p"]])"));
  EXPECT_TRUE(snapshot["adapters"][0]["connectors"][0]["name"] == "C");
  ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip());
  // Levels keep their listed order: channel 0 is the first entry, 0.3.
  EXPECT_EQ(PartLevel("p", "midrange", 0), 0.3f);
}

// Every named accounting counter must be present under "accounting".
TEST_F(SnapshotTest, CarriesTheAccountingAndStaysValidUntilTheNextCall) {
  const char* snapshot = TavinSim_Snapshot();
  const std::string copy = snapshot;
  const nlohmann::json doc = nlohmann::json::parse(copy);
  for (const char* field : {"calls", "outstandingRefs", "overReleases", "callsOnReleased",
                            "outstandingStrings", "comInitDepth"}) {
    EXPECT_TRUE(doc["accounting"].contains(field)) << field;
  }
  // The pointer is unchanged text until the next Snapshot or LastError.
  EXPECT_EQ(std::string(snapshot), copy);
  // Load is neither Snapshot nor LastError, so the earlier pointer must still show the same text
  // after the empty card loads.
  EXPECT_EQ(TavinSim_Load("{}"), 0);
  EXPECT_EQ(std::string(snapshot), copy);
}

}  // namespace
}  // namespace simtest
