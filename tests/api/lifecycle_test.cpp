// Opening by texts and from the defaults, the virtual device, the device names, and closing.
#include "api_support.h"

#include <cstring>

namespace apitest {
namespace {

using tavin::card;

constexpr const char* kUntouchedName = "(untouched)";
constexpr const char* kNoSuchEndpoint = "no-such-endpoint";

struct Names {
  std::string playback, line, mic;
};

Names DeviceNames() {
  char playback[TAVIN_NAME_BUFFER_SIZE], line[TAVIN_NAME_BUFFER_SIZE], mic[TAVIN_NAME_BUFFER_SIZE];
  for (char* buffer : {playback, line, mic}) std::strcpy(buffer, kUntouchedName);
  GetDeviceNames(playback, line, mic);
  return {playback, line, mic};
}

void ExpectNames(const std::string& playback, const std::string& line, const std::string& mic) {
  const Names names = DeviceNames();
  EXPECT_EQ(names.playback, playback);
  EXPECT_EQ(names.line, line);
  EXPECT_EQ(names.mic, mic);
}

class LifecycleTest : public tavintest::LibraryTest {};

// ---- OpenSoundCard --------------------------------------------------------------------------

// Each device fails by a text that no identifier contains, or by its card: the speakers'
// connector leads nowhere, the microphone has no device topology, the line input has no
// endpoint volume.
TEST_F(LifecycleTest, OpenSoundCardReportsEachFailedScanByItsOwnCode) {
  enum How { kOpens, kByText, kByCard };
  struct Case {
    How playback, mic, line;
    int expected;
  };
  const Case cases[] = {
      {kOpens, kOpens, kOpens, 0},   {kByText, kOpens, kOpens, 1},
      {kByCard, kByText, kOpens, 2}, {kOpens, kByCard, kOpens, 3},
      {kByText, kByCard, kByCard, 4}, {kOpens, kByText, kByCard, 5},
      {kOpens, kOpens, kByText, 6},  {kByCard, kOpens, kByCard, 7},
      {kByCard, kByCard, kByText, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "playback " << c.playback << ", mic " << c.mic
                                      << ", line " << c.line);
    tavintest::ResetLibrary();
    LoadFull([&](json& j) {
      if (c.playback == kByCard) Node(j, kSpeakers).erase("connector");
      if (c.mic == kByCard) Node(j, kMicrophone)["topology"] = false;
      if (c.line == kByCard) Node(j, kLineIn).erase("volume");
    });
    EXPECT_EQ(OpenSoundCard(c.playback == kByText ? kNoSuchEndpoint : kSpeakers,
                            c.mic == kByText ? kNoSuchEndpoint : kMicrophone,
                            c.line == kByText ? kNoSuchEndpoint : kLineIn),
              c.expected);
    // A device gets its name only when its scan succeeded.
    ExpectNames(c.playback == kOpens ? kSpeakersName : kUntouchedName,
                c.line == kOpens ? kLineInName : kUntouchedName,
                c.mic == kOpens ? kMicrophoneName : kUntouchedName);
    tavintest::ExpectOpenBalanced();
  }
}

TEST_F(LifecycleTest, ThreeEmptyTextsEmptyEverySlotAndKeepNamesAndDeviceOpen) {
  LoadFull();
  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  // Every slot but the boost level, which the USB microphone has.
  ASSERT_EQ(tavintest::FilledSlots(), tavinsupport::kSlotCount - 1);
  EXPECT_EQ(OpenSoundCard("", "", ""), 0);
  EXPECT_TRUE(card.deviceOpen);
  EXPECT_EQ(tavintest::FilledSlots(), 1) << "only the virtual device is left";
  EXPECT_TRUE(card.virtualEndpointVolume);
  ExpectNames(kSpeakersName, kLineInName, kMicrophoneName);
  tavintest::ExpectOpenBalanced();
  int status = kUntouchedStatus;
  EXPECT_EQ(GetMasterVolume(&status), 0);
  EXPECT_EQ(status, 1);
}

TEST_F(LifecycleTest, ThreeEmptyTextsOnAClosedCardOpenNothing) {
  LoadFull();
  const long long before = Calls();
  EXPECT_EQ(OpenSoundCard("", "", ""), 0);
  EXPECT_EQ(Calls(), before);
  EXPECT_FALSE(card.deviceOpen);
  int status = kUntouchedStatus;
  GetMasterVolume(&status);
  EXPECT_EQ(status, 3);
}

TEST_F(LifecycleTest, TheSameCaptureEndpointCanBeMicrophoneAndLineInput) {
  LoadFull();
  EXPECT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kMicrophone), 0);
  ExpectNames(kSpeakersName, kMicrophoneName, kMicrophoneName);
  EXPECT_TRUE(card.micEndpointVolume);
  EXPECT_TRUE(card.lineEndpointVolume);
  EXPECT_TRUE(card.micBoostSwitch);
  EXPECT_TRUE(card.lineNoMonitorSwitch) << "the line scan walks the same adapter";
  tavintest::ExpectOpenBalanced();
}

TEST_F(LifecycleTest, NamesAreKeptWhenALaterScanFailsOrSkipsTheirDevice) {
  LoadFull();
  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
  EXPECT_EQ(OpenSoundCard(kNoSuchEndpoint, kNoSuchEndpoint, kNoSuchEndpoint), 1 ^ 3 ^ 6);
  ExpectNames(kSpeakersName, kLineInName, kMicrophoneName);
  EXPECT_EQ(tavintest::FilledSlots(), 0);
  EXPECT_TRUE(card.deviceOpen);
  // A new microphone replaces its name; the skipped line input keeps its own.
  EXPECT_EQ(OpenSoundCard(kSpeakers, kUsbMicrophone, ""), 0);
  ExpectNames(kSpeakersName, kLineInName, kUsbMicrophoneName);
  tavintest::ExpectOpenBalanced();
}

// ---- OpenDefaultDevices ---------------------------------------------------------------------

TEST_F(LifecycleTest, OpenDefaultDevicesOpensTheDefaultCaptureByTheMicRuleInAnyCase) {
  struct Case {
    const char* captureName;
    bool asMicrophone;
  };
  for (const Case& c : {Case{"Microphone (API Test Audio)", true}, Case{"Front mIc", true},
                        Case{"HEADSET MIC", true}, Case{"Rear Input", false},
                        Case{"M I C", false}}) {
    SCOPED_TRACE(c.captureName);
    tavintest::ResetLibrary();
    LoadFull([&](json& j) { Node(j, kMicrophone)["name"] = c.captureName; });
    // Names an earlier open left: the default run replaces only the ones it opens.
    ASSERT_EQ(OpenSoundCard("", kUsbMicrophone, kLineIn), 0);
    EXPECT_EQ(OpenDefaultDevices(), 0);
    if (c.asMicrophone) {
      ExpectNames(kSpeakersName, kLineInName, c.captureName);
    } else {
      ExpectNames(kSpeakersName, c.captureName, kUsbMicrophoneName);
    }
    EXPECT_TRUE(card.masterEndpointVolume);
    EXPECT_TRUE(card.bassControl);
    // The microphone scan keeps the switch of the default microphone's adapter; the USB
    // microphone's boost level stays from the earlier open, since nothing empties it.
    EXPECT_TRUE(card.micBoostLevel);
    EXPECT_EQ(bool(card.micBoostSwitch), c.asMicrophone);
    EXPECT_FALSE(card.foundDeviceId) << "every scan and the capture lookup release it";
    tavintest::ExpectOpenBalanced();
  }
}

// The microphone scan and the line scan visit the same connectors, so only a passing failure
// makes the first fail and the second succeed: inject one at every call of the run and look
// for the runs where the default microphone ended up opened as the line input.
TEST_F(LifecycleTest, OpenDefaultDevicesFallsBackToTheLineScanWhenTheMicScanFails) {
  LoadFull();
  long long before = Calls();
  ASSERT_EQ(OpenDefaultDevices(), 0);
  const long long total = Calls() - before;
  ExpectNames(kSpeakersName, kUntouchedName, kMicrophoneName);
  tavintest::ResetLibrary();

  int fallbacks = 0;
  for (unsigned k = 1; k <= static_cast<unsigned>(total); ++k) {
    SCOPED_TRACE(k);
    LoadFull();
    TavinSim_FailNthCall(k, kFail);
    const int result = OpenDefaultDevices();
    TavinSim_FailNthCall(0, 0);
    EXPECT_TRUE(result == 0 || result == 1);
    const Names names = DeviceNames();
    if (names.mic == kUntouchedName && names.line == kMicrophoneName) {
      ++fallbacks;
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(card.lineEndpointVolume);
      EXPECT_TRUE(card.lineNoMonitorSwitch);
    }
    tavintest::ExpectOpenBalanced();
    tavintest::ResetLibrary();
  }
  EXPECT_GT(fallbacks, 0) << "no failure of the microphone scan led to the line scan";
}

TEST_F(LifecycleTest, OpenDefaultDevicesReportsOnlyAMissingCaptureEndpoint) {
  // No capture endpoint at all: 1, with the playback device opened all the same.
  LoadFull([](json& j) {
    json kept = json::array();
    for (auto& e : j["endpoints"]) {
      if (e["flow"] == "render") kept.push_back(e);
    }
    j["endpoints"] = kept;
  });
  EXPECT_EQ(OpenDefaultDevices(), 1);
  EXPECT_TRUE(card.masterEndpointVolume);
  ExpectNames(kSpeakersName, kUntouchedName, kUntouchedName);
  tavintest::ExpectOpenBalanced();
  tavintest::ResetLibrary();

  // Every scan fails (no endpoint has a device topology): still 0.
  LoadFull([](json& j) {
    for (auto& e : j["endpoints"]) e["topology"] = false;
  });
  EXPECT_EQ(OpenDefaultDevices(), 0);
  EXPECT_TRUE(card.deviceOpen);
  // The playback name is filled whatever its scan did; the capture scans failed.
  ExpectNames(kSpeakersName, kUntouchedName, kUntouchedName);
  tavintest::ExpectOpenBalanced();
}

// Opening by texts after the defaults and back: OpenDefaultDevices keeps what it does not
// replace, OpenSoundCard starts from empty slots.
TEST_F(LifecycleTest, OpenSoundCardAndOpenDefaultDevicesInTurn) {
  // The speakers' tone part has bass only; the virtual cable becomes the default render
  // endpoint, on a headphone chain whose tone part has treble only.
  LoadFull([](json& j) {
    json& tone = Node(j, "tone");
    tone.erase("treble");
    tone.erase("midrange");
    Node(j, kSpeakers)["default"] = false;
    json& cable = Node(j, kVirtualCable);
    cable["default"] = true;
    cable["connector"] = "hp-out";
    json& adapter = j["adapters"][0];
    adapter["connectors"].push_back({{"id", "hp-out"}, {"name", "Headphone Out"}});
    adapter["parts"].push_back(
        {{"id", "hp-tone"},
         {"name", "Headphone Tone"},
         {"treble", {{"min", -6.0}, {"max", 6.0}, {"step", 1.0}, {"levels", {1.0, 1.0}}}}});
    adapter["links"].push_back({"sum", "hp-tone"});
    adapter["links"].push_back({"hp-tone", "hp-out"});
  });
  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
  IAudioBass* const bass = card.bassControl.Get();
  ASSERT_NE(bass, nullptr);
  EXPECT_FALSE(card.trebleControl);

  EXPECT_EQ(OpenDefaultDevices(), 0);
  EXPECT_EQ(card.bassControl.Get(), bass) << "the second playback scan found no bass";
  EXPECT_EQ(card.savedBassLevel, 2.0f);
  ASSERT_TRUE(card.trebleControl);
  EXPECT_EQ(card.savedTrebleLevel, 1.0f);
  EXPECT_TRUE(card.lineNoMonitorSwitch) << "kept from the first open";
  ExpectNames(kVirtualCableName, kLineInName, kMicrophoneName);
  int status = kUntouchedStatus;
  EXPECT_EQ(SetBass(-4.0, &status), 0);
  EXPECT_EQ(SetTreble(-4.0, &status), 0);
  EXPECT_EQ(Levels("tone", "bass"), (std::vector<double>{-4.0, -4.0}));
  EXPECT_EQ(Levels("hp-tone", "treble"), (std::vector<double>{-4.0, -4.0}));
  tavintest::ExpectOpenBalanced();

  EXPECT_EQ(OpenSoundCard(kVirtualCable, "", ""), 0);
  EXPECT_FALSE(card.bassControl) << "OpenSoundCard starts from empty slots";
  EXPECT_TRUE(card.trebleControl);
  EXPECT_FALSE(card.lineNoMonitorSwitch);
  double level = kUntouchedLevel;
  EXPECT_EQ(GetBass(&level, &status), 1);
  EXPECT_EQ(status, 1);
  tavintest::ExpectOpenBalanced();
}

// ---- The virtual device ---------------------------------------------------------------------

TEST_F(LifecycleTest, OpenVirtualSearchesRenderEndpointsOnly) {
  LoadFull();
  EXPECT_EQ(OpenVirtual_1(kMicrophone), 1);
  EXPECT_FALSE(card.virtualEndpointVolume);
  EXPECT_FALSE(card.deviceOpen) << "the lookup found nothing";
  int status = kUntouchedStatus;
  EXPECT_EQ(GetVirtualVolume(&status), 0);
  EXPECT_EQ(status, 1);
}

TEST_F(LifecycleTest, OpenVirtualWithAnEmptyTextTakesTheFirstRenderEndpoint) {
  LoadFull();
  EXPECT_EQ(OpenVirtual_1(""), 0);
  int status = kUntouchedStatus;
  EXPECT_EQ(SetVirtualVolume(100, &status), 100);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Levels(kSpeakers), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(Levels(kVirtualCable), (std::vector<double>{-30.0, -30.0}));
}

TEST_F(LifecycleTest, OpenVirtualTwiceReleasesTheFirstEndpointVolume) {
  LoadFull();
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  ASSERT_EQ(OpenVirtual_1(kSpeakers), 0);
  tavintest::ExpectOpenBalanced();
  EXPECT_EQ(tavintest::ReadAccounting().outstandingRefs, 1);
  int status = kUntouchedStatus;
  EXPECT_EQ(SetVirtualVolume(100, &status), 100);
  EXPECT_EQ(Levels(kSpeakers), (std::vector<double>{0.0, 0.0}));
  // A failing second open still lets the first go.
  EXPECT_EQ(OpenVirtual_1(kMicrophone), 1);
  EXPECT_FALSE(card.virtualEndpointVolume);
  EXPECT_EQ(tavintest::ReadAccounting().outstandingRefs, 0);
}

TEST_F(LifecycleTest, OpenVirtualWithoutDeviceTopologyKeepsTheEndpointVolume) {
  LoadFull([](json& j) { Node(j, kVirtualCable)["topology"] = false; });
  EXPECT_EQ(OpenVirtual_1(kVirtualCable), 1);
  EXPECT_TRUE(card.virtualEndpointVolume);
  int status = kUntouchedStatus;
  EXPECT_EQ(GetVirtualVolume(&status), 3);
  EXPECT_EQ(status, 0);
  tavintest::ExpectOpenBalanced();
}

TEST_F(LifecycleTest, TheVirtualDeviceSurvivesCloseSoundCard) {
  LoadFull();
  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(tavintest::FilledSlots(), 1);
  int status = kUntouchedStatus;
  EXPECT_EQ(SetVirtualMute(1, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SwitchValue(kVirtualCable, "endpoint-mute"), 1);
  EXPECT_EQ(CloseVirtual_1(), 0);
  EXPECT_EQ(CloseVirtual_1(), 0) << "also when nothing is open";
  tavintest::ExpectClosedBalanced();
}

// ---- Closing --------------------------------------------------------------------------------

TEST_F(LifecycleTest, CloseSoundCardWhenNotOpenMakesNoCallAndChangesNothing) {
  LoadFull();
  long long before = Calls();
  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(Calls(), before);

  // A default run on a system with no endpoint finds nothing, yet names the playback device
  // (with an empty name): the card is not open, and a close keeps that name.
  tavintest::LoadCardJson(R"({"endpoints": []})");
  EXPECT_EQ(OpenDefaultDevices(), 1);
  EXPECT_FALSE(card.deviceOpen);
  ExpectNames("", kUntouchedName, kUntouchedName);
  before = Calls();
  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(Calls(), before);
  ExpectNames("", kUntouchedName, kUntouchedName);

  // The next open and close let the name go.
  LoadFull();
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
  EXPECT_EQ(CloseSoundCard(0), 0);
  ExpectNames(kUntouchedName, kUntouchedName, kUntouchedName);
  EXPECT_EQ(CloseSoundCard(0), 0) << "a second close does nothing";
}

TEST_F(LifecycleTest, CloseAfterOnlyOpenVirtualFreesTheLookupsIdentifier) {
  LoadFull();
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  EXPECT_TRUE(card.deviceOpen);
  EXPECT_TRUE(card.foundDeviceId);
  EXPECT_EQ(tavintest::ReadAccounting().outstandingStrings, 1);
  const long long before = Calls();
  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(Calls(), before) << "no control to write back";
  EXPECT_FALSE(card.deviceOpen);
  EXPECT_FALSE(card.foundDeviceId);
  EXPECT_FALSE(card.foundDeviceName);
  EXPECT_EQ(tavintest::ReadAccounting().outstandingStrings, 0);
  int status = kUntouchedStatus;
  EXPECT_EQ(GetVirtualVolume(&status), 3);
  EXPECT_EQ(status, 0);
}

TEST_F(LifecycleTest, GetDeviceNamesFillsPlaybackLineMicAndOnlyNamedDevices) {
  LoadFull();
  ExpectNames(kUntouchedName, kUntouchedName, kUntouchedName);
  ASSERT_EQ(OpenSoundCard("", kMicrophone, ""), 0);
  ExpectNames(kUntouchedName, kUntouchedName, kMicrophoneName);
  ASSERT_EQ(OpenSoundCard(kSpeakers, kUsbMicrophone, kLineIn), 0);
  ExpectNames(kSpeakersName, kLineInName, kUsbMicrophoneName);
  ASSERT_EQ(CloseSoundCard(0), 0);
  ExpectNames(kUntouchedName, kUntouchedName, kUntouchedName);
  tavintest::ExpectClosedBalanced();
}

// Names are kept to 254 characters and a terminator.
TEST_F(LifecycleTest, LongNamesAreCutTo254Characters) {
  const std::string longName(300, 'n');
  LoadFull([&](json& j) { Node(j, kSpeakers)["name"] = longName; });
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
  EXPECT_EQ(DeviceNames().playback, longName.substr(0, 254));
}

// On a multi-byte code page the cut falls on a character boundary: "\u00c3\u00a9" narrows to
// C3 A9, one character on 65001, and 1 + 2 x 127 bytes would end with a lone lead byte.
TEST_F(LifecycleTest, LongNamesAreCutAtACharacterBoundary) {
  std::string name = "x";
  for (int i = 0; i < 127; ++i) name += "\u00c3\u00a9";
  LoadFull([&](json& j) {
    j["codepage"] = 65001;
    Node(j, kSpeakers)["name"] = name;
  });
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
  std::string expected = "x";
  for (int i = 0; i < 126; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(DeviceNames().playback, expected);
}

}  // namespace
}  // namespace apitest
