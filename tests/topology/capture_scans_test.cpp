// The microphone scan (the boost below the first "mic" connector that has one) and the line
// scan (the automatic gain control on the second part below each "line" connector) on small
// cards. Every card's capture endpoint records at 4.5 dB (channel 0; 3.0 on channel 1).
#include <gtest/gtest.h>

#include "scan_support.h"

namespace tavintest {
namespace {

class CaptureScanTest : public LibraryTest {};

struct CaptureCase {
  const char* card;
  int result;
  const char* record;  // RecordSummary() after the scan
};

// Switch values tell the parts apart: each part's switch has its own value, and where a part
// has both an automatic gain control and a loudness control they differ (11 and 22).
const CaptureCase kMicCases[] = {
    // Below Microphone: Microphone Boost (both switches) and then Boost Level. The automatic
    // gain control is preferred, and the level further down is not sought.
    {"mic-boost-agc-over-level.json", 0, "micEndpointVolume=4.5 micBoostSwitch=11"},
    // The same with loudness only.
    {"mic-boost-loudness.json", 0, "micEndpointVolume=4.5 micBoostSwitch=22"},
    // "+2" names Mic +20 dB; Mic Gain has a switch but no boost keyword.
    {"mic-boost-level-plus-two.json", 0, "micEndpointVolume=4.5 micBoostLevel=20"},
    {"mic-boost-agc-keyword.json", 0, "micEndpointVolume=4.5 micBoostSwitch=4"},
    // Mic Boost has no control: the walk passes it and takes Boost Stage 2.
    {"boost-named-part-without-control.json", 0, "micEndpointVolume=4.5 micBoostSwitch=6"},
    // A nameless part with a switch is passed.
    {"boost-unreadable-name.json", 0, "micEndpointVolume=4.5 micBoostSwitch=2"},
    // A list of two parts: the second is tested too.
    {"boost-second-of-two.json", 0, "micEndpointVolume=4.5 micBoostSwitch=3"},
    // A list of two parts: the walk goes on below the second (switch 2), not the first (1);
    // the level on the second part does not stop the switch search.
    {"boost-walk-below-second.json", 0, "micEndpointVolume=4.5 micBoostSwitch=2"},
    // Mic In 0 has nothing below it, Mic In 1 no boost: Mic In 2 gives the switch.
    {"two-mic-connectors.json", 0, "micEndpointVolume=4.5 micBoostSwitch=8"},
    // Boost parts below Line In and Aux In are never reached.
    {"no-mic-connector.json", 0, "micEndpointVolume=4.5"},
};

TEST_F(CaptureScanTest, MicrophoneScanStoresTheBoostEachCardOffers) {
  for (const CaptureCase& c : kMicCases) {
    SCOPED_TRACE(c.card);
    ResetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadCard(c.card));
    EXPECT_EQ(RunScan(ScanKind::kMic, ""), c.result);
    EXPECT_EQ(RecordSummary(), c.record);
  }
}

const CaptureCase kLineCases[] = {
    // Line In feeds Line Volume, which feeds Line AGC: the second part has the switch.
    {"line-switch-on-second-part.json", 0, "lineEndpointVolume=4.5 lineNoMonitorSwitch=1"},
    // The switch on the first part, and one on the third: neither is tried.
    {"line-switch-on-first-part.json", 0, "lineEndpointVolume=4.5"},
    // Line In 1 stores switch 1; the first part below Line In 2 has no outgoing parts: the
    // scan fails there, keeps switch 1 and never visits Line In 3 (switch 3).
    {"line-first-part-no-outgoing.json", 1, "lineEndpointVolume=4.5 lineNoMonitorSwitch=1"},
    // Line In 1 and MIC/LINE 2 (names are lowered before the test) both have a switch: the
    // later one wins, and Line In 1's is released (the accounting check). Line In 3's second
    // part has no switch and Line Out has nothing below it: neither changes anything.
    {"line-last-connector-wins.json", 0, "lineEndpointVolume=4.5 lineNoMonitorSwitch=2"},
    // No connector named with "line".
    {"no-mic-connector.json", 0, "lineEndpointVolume=4.5"},
};

TEST_F(CaptureScanTest, LineScanStoresTheSwitchOnTheSecondPart) {
  for (const CaptureCase& c : kLineCases) {
    SCOPED_TRACE(c.card);
    ResetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadCard(c.card));
    EXPECT_EQ(RunScan(ScanKind::kLine, ""), c.result);
    EXPECT_EQ(RecordSummary(), c.record);
  }
}

// The boost finders on their own, from a connector's downstream list: 0 with the control
// stored, 1 with the slot untouched. Below Microphone: Mic Gain (a switch, but no boost
// keyword), then Mic +20 dB (a level only).
TEST_F(CaptureScanTest, BoostFindersStoreOnlyWhatTheyFind) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("mic-boost-level-plus-two.json"));
  {
    AdapterWalk walk(u"{0.0.1.00000000}.{mic-boost-level-plus-two}");
    tavin::ComPtr<IPartsList> below = walk.ConnectorOutgoing(0);
    ASSERT_TRUE(below);
    EXPECT_EQ(tavin::FindBoostSwitch(below.Get(), tavin::card.micBoostSwitch), 1);
    EXPECT_FALSE(tavin::card.micBoostSwitch);
    EXPECT_EQ(tavin::FindBoostLevel(below.Get(), tavin::card.micBoostLevel), 0);
    EXPECT_TRUE(tavin::card.micBoostLevel);
  }
  tavin::card.micBoostLevel.Reset();
  ExpectClosedBalanced();
}

}  // namespace
}  // namespace tavintest
