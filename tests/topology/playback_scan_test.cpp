// The playback scan on small cards: the tone chain up to the junction part, the monitors
// among the junction's inputs, and what the scan leaves when it fails early.
#include <gtest/gtest.h>

#include "scan_support.h"
#include "sim_fixture.h"

namespace tavintest {
namespace {

class PlaybackScanTest : public LibraryTest {};

struct PlaybackCase {
  const char* card;
  int result;
  const char* record;  // RecordSummary() after the scan
};

// Every card has one render endpoint (master levels -10 and -12, not muted), so "" finds it.
const PlaybackCase kPlaybackCases[] = {
    // Bass and treble on both tone parts: the one nearer the output wins for each tone; the
    // junction part (Sum) is on the chain too and gives the mid-range.
    {"tone-chain-two-bass.json", 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-6 lineMonitorMute=0 bassControl=3 "
     "trebleControl=1 midrangeControl=2"},
    // The peer part is the junction: no tone control is sought, not even on its inputs, and
    // the monitors are its inputs.
    {"peer-fed-by-several.json", 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-6 lineMonitorMute=1 micMonitorLevel=-12 "
     "micMonitorMute=0"},
    // A chain of single parts ending at a connector: failure, but the master values and the
    // tone controls met on the way stay.
    {"plain-chain-no-junction.json", 1, "masterEndpointVolume=-10/0 bassControl=-4 trebleControl=6"},
    // Line: the level (Input 1 Volume) lies below the matching name (Line In). Microphone: the
    // matching part (Mic Select) has no level; the level lies above it (Input 2 Volume).
    {"monitor-level-above-and-below-name.json", 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-4 lineMonitorMute=3 micMonitorLevel=-8 "
     "micMonitorMute=5"},
    // The first line branch matches by name but has no level anywhere above: the next line
    // branch gives the monitor, with its own mute (7, not 3).
    {"monitor-no-level-then-next-branch.json", 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-2 lineMonitorMute=7"},
    // The part whose name cannot be read does not match; the walk goes past it to Line In,
    // and the level is found from the branch's inputs, on that nameless part.
    {"unreadable-part-name.json", 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-11 lineMonitorMute=1"},
    // One branch named Line/Mic In serves both monitors; the later Mic In branch is not used.
    {"both-monitors-one-branch.json", 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-6 lineMonitorMute=5 micMonitorLevel=-6 "
     "micMonitorMute=5"},
};

TEST_F(PlaybackScanTest, StoresWhatEachCardOffers) {
  for (const PlaybackCase& c : kPlaybackCases) {
    SCOPED_TRACE(c.card);
    ResetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadCard(c.card));
    EXPECT_EQ(RunScan(ScanKind::kPlayback, ""), c.result);
    EXPECT_EQ(RecordSummary(), c.record);
    EXPECT_TRUE(tavin::card.deviceOpen);
  }
}

TEST_F(PlaybackScanTest, OneBranchServingBothMonitorsGivesThemTheSameControls) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("both-monitors-one-branch.json"));
  ASSERT_EQ(RunScan(ScanKind::kPlayback, ""), 0);
  ASSERT_TRUE(tavin::card.micMonitorLevel && tavin::card.micMonitorMute);

  // A write through the line monitor's controls is read back through the microphone's, and
  // lands on the Line/Mic In branch.
  ASSERT_EQ(tavin::card.lineMonitorLevel->SetLevel(0, -3.0f, nullptr), S_OK);
  float level = 0;
  ASSERT_EQ(tavin::card.micMonitorLevel->GetLevel(0, &level), S_OK);
  EXPECT_EQ(level, -3.0f);
  EXPECT_EQ(simtest::PartLevel("combo-vol"), -3.0f);
  EXPECT_EQ(simtest::PartLevel("mic-vol"), -20.0f);

  ASSERT_EQ(tavin::card.lineMonitorMute->SetMute(8, nullptr), S_OK);
  BOOL mute = 0;
  ASSERT_EQ(tavin::card.micMonitorMute->GetMute(&mute), S_OK);
  EXPECT_EQ(mute, 8);
  EXPECT_EQ(simtest::PartSwitch("combo-mute", "mute"), 8);
  EXPECT_EQ(simtest::PartSwitch("mic-mute", "mute"), 9);
  ExpectOpenBalanced();
}

// Branches in order: Line Volume 1 (level unreadable), Mic Volume 1 (channel 0 unreadable),
// Line Volume 2 on a branch part without a mute, Mic Volume 2.
TEST_F(PlaybackScanTest, UnreadableMonitorLevelCountsForTheMicrophoneButNotForTheLine) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("monitor-level-read-fails.json"));
  auto& c = tavin::card;
  c.savedMicMonitorLevel = 99.0f;  // the failed read must leave it as it was
  ASSERT_EQ(RunScan(ScanKind::kPlayback, ""), 0);

  // Line: the first branch's level was stored but, unreadable, did not count: its mute was
  // not sought (the second line branch has none, so the slot stays empty), and the second
  // branch's level replaced the first.
  ASSERT_TRUE(c.lineMonitorLevel);
  float level = 0;
  ASSERT_EQ(c.lineMonitorLevel->GetLevel(0, &level), S_OK);
  EXPECT_EQ(level, -7.0f);
  EXPECT_EQ(c.savedLineMonitorLevel, -7.0f);
  EXPECT_FALSE(c.lineMonitorMute);

  // Microphone: found on the first microphone branch all the same (channel 1 tells it apart),
  // and its mute was sought.
  ASSERT_TRUE(c.micMonitorLevel);
  EXPECT_NE(c.micMonitorLevel->GetLevel(0, &level), S_OK);
  ASSERT_EQ(c.micMonitorLevel->GetLevel(1, &level), S_OK);
  EXPECT_EQ(level, -2.0f);
  EXPECT_EQ(c.savedMicMonitorLevel, 99.0f);
  ASSERT_TRUE(c.micMonitorMute);
  EXPECT_EQ(c.savedMicMonitorMute, 5);
  ExpectOpenBalanced();  // the first line level was released when the second replaced it
}

// A tone slot already filled when the scan starts (an open that did not empty the slots)
// keeps its control and its saved level.
TEST_F(PlaybackScanTest, ToneSlotFilledBeforeTheScanIsKept) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("tone-chain-two-bass.json"));
  ASSERT_EQ(RunScan(ScanKind::kPlayback, ""), 0);
  IAudioBass* const first = tavin::card.bassControl.Get();
  ASSERT_EQ(first->SetLevel(0, 7.0f, nullptr), S_OK);
  tavin::card.trebleControl.Reset();

  ASSERT_EQ(RunScan(ScanKind::kPlayback, ""), 0);
  EXPECT_EQ(tavin::card.bassControl.Get(), first);
  EXPECT_EQ(tavin::card.savedBassLevel, 3.0f);
  EXPECT_EQ(tavin::card.savedTrebleLevel, 1.0f);  // sought again: the slot was empty
  ASSERT_TRUE(tavin::card.trebleControl);
}

// One card with every way a scan can stop before its walk. Render and capture endpoints share
// the same names, each telling what is wrong with it; "fine" works.
constexpr const char* kEarlyEndsCard = R"({
  "endpoints": [
    { "id": "{0.0.0.00000000}.{fine}", "name": "Fine", "flow": "render", "connector": "out",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.0.00000000}.{no-volume}", "name": "No Volume", "flow": "render",
      "connector": "out" },
    { "id": "{0.0.0.00000000}.{no-topology}", "name": "No Topology", "flow": "render",
      "topology": false, "connector": "out",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.0.00000000}.{not-connected}", "name": "Not Connected", "flow": "render",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.0.00000000}.{level-unreadable}", "name": "Level Unreadable", "flow": "render",
      "connector": "out", "fail": { "GetMasterVolumeLevel": "0x80004005" },
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.0.00000000}.{mute-unreadable}", "name": "Mute Unreadable", "flow": "render",
      "connector": "out", "fail": { "IAudioEndpointVolume.GetMute": "0x80004005" },
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.1.00000000}.{fine}", "name": "Fine", "flow": "capture", "connector": "cap",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.1.00000000}.{no-volume}", "name": "No Volume", "flow": "capture",
      "connector": "cap" },
    { "id": "{0.0.1.00000000}.{no-topology}", "name": "No Topology", "flow": "capture",
      "topology": false, "connector": "cap",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.1.00000000}.{not-connected}", "name": "Not Connected", "flow": "capture",
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } },
    { "id": "{0.0.1.00000000}.{level-unreadable}", "name": "Level Unreadable", "flow": "capture",
      "connector": "cap", "fail": { "GetMasterVolumeLevel": "0x80004005" },
      "volume": { "min": -60, "max": 0, "step": 1, "levels": [-6], "mute": false } }
  ],
  "adapters": [ {
    "name": "Adapter",
    "connectors": [ { "id": "out", "name": "Speaker Out" }, { "id": "line-in", "name": "Line In" },
                    { "id": "mic-in", "name": "Mic In" }, { "id": "cap", "name": "Capture Out" } ],
    "parts": [ { "id": "sum", "name": "Sum" } ],
    "links": [ ["line-in", "sum"], ["mic-in", "sum"], ["sum", "out"], ["line-in", "cap"] ]
  } ]
})";

struct EarlyEndCase {
  ScanKind scan;
  const char* text;
  int result;
  bool deviceOpen;  // as the lookup left it
};

const EarlyEndCase kEarlyEndCases[] = {
    {ScanKind::kPlayback, "fine", 0, true},
    {ScanKind::kPlayback, "matches-nothing", 1, false},
    {ScanKind::kPlayback, "no-volume", 1, true},
    {ScanKind::kPlayback, "no-topology", 1, true},
    {ScanKind::kPlayback, "not-connected", 1, true},
    {ScanKind::kPlayback, "level-unreadable", 1, true},
    {ScanKind::kPlayback, "mute-unreadable", 1, true},
    {ScanKind::kMic, "fine", 0, true},
    {ScanKind::kMic, "matches-nothing", 1, false},
    {ScanKind::kMic, "no-volume", 1, true},
    {ScanKind::kMic, "no-topology", 1, true},
    {ScanKind::kMic, "not-connected", 1, true},
    {ScanKind::kMic, "level-unreadable", 0, true},  // the recording level is not examined
    {ScanKind::kLine, "fine", 0, true},
    {ScanKind::kLine, "matches-nothing", 1, false},
    {ScanKind::kLine, "no-volume", 1, true},
    {ScanKind::kLine, "no-topology", 1, true},
    {ScanKind::kLine, "not-connected", 1, true},
    {ScanKind::kLine, "level-unreadable", 0, true},
};

// Whatever its result, every scan releases the identifier string the lookup left (RunScan
// checks it) and leaves deviceOpen as the lookup set it.
TEST_F(PlaybackScanTest, EveryScanEndsTheSameWayWhereverItStops) {
  for (const EarlyEndCase& c : kEarlyEndCases) {
    SCOPED_TRACE(::testing::Message() << ScanName(c.scan) << " scan of \"" << c.text << '"');
    ResetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadCardJson(kEarlyEndsCard));
    EXPECT_EQ(RunScan(c.scan, c.text), c.result);
    EXPECT_EQ(tavin::card.deviceOpen, c.deviceOpen);
  }
}

}  // namespace
}  // namespace tavintest
