// Topologies whose links loop back: every walk ends at tavin::kWalkStepLimit steps as it ends
// when it finds nothing, and the scan goes on from there.
#include <gtest/gtest.h>

#include "scan_support.h"

namespace tavintest {
namespace {

class LoopTest : public LibraryTest {};

struct LoopCase {
  const char* card;
  ScanKind scan;
  int result;
  const char* record;  // RecordSummary() after the scan
  int walksToLimit;    // how many walks run into the loop until the step limit
};

const LoopCase kLoopCases[] = {
    // The tone chain runs Loop A, Loop B, Loop A, ... and never reaches a junction: result 1
    // as for a chain without one, with the tone controls met on the way kept.
    {"tone-chain-loop.json", ScanKind::kPlayback, 1,
     "masterEndpointVolume=-10/0 bassControl=2 trebleControl=-2", 1},
    // The first branch part is fed by Line Loop A <-> Line Loop B, names matching the line
    // monitor and no level anywhere: the line search (and the level finder it runs, on the
    // same budget) and then the microphone search run to the limit; the next branches still
    // give both monitors.
    {"monitor-search-loop.json", ScanKind::kPlayback, 0,
     "masterEndpointVolume=-10/0 lineMonitorLevel=-2 lineMonitorMute=7 micMonitorLevel=-9 "
     "micMonitorMute=9",
     2},
    // Below Mic In 1, Boost Loop A <-> Boost Loop B, neither with a control: the switch finder
    // and then the level finder run to the limit; Mic In 2 gives the switch.
    {"boost-finder-loop.json", ScanKind::kMic, 0, "micEndpointVolume=4.5 micBoostSwitch=5", 2},
};

TEST_F(LoopTest, EveryWalkEndsAtTheStepLimitAndTheScanGoesOn) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.card);
    ResetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadCard(c.card));
    const long long before = ReadAccounting().calls;
    EXPECT_EQ(RunScan(c.scan, ""), c.result);
    const long long calls = ReadAccounting().calls - before;
    EXPECT_EQ(RecordSummary(), c.record);
    // Each step of a walk makes a few platform calls: the walks really went round the loop
    // up to the limit, and no further.
    EXPECT_GE(calls, static_cast<long long>(c.walksToLimit) * tavin::kWalkStepLimit);
    EXPECT_LE(calls, static_cast<long long>(c.walksToLimit) * tavin::kWalkStepLimit * 10 + 200);
  }
}

TEST_F(LoopTest, UpstreamLevelFinderEndsInALoopWithNothingStored) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("tone-chain-loop.json"));
  {
    AdapterWalk walk(u"{0.0.0.00000000}.{tone-chain-loop}");
    const tavin::ComPtr<IPartsList> loop = walk.PeerIncoming();  // [Loop A]
    ASSERT_TRUE(loop);
    tavin::WalkSteps steps;
    EXPECT_EQ(tavin::FindUpstreamVolumeLevel(loop.Get(), tavin::card.lineMonitorLevel, steps), 1);
    EXPECT_FALSE(tavin::card.lineMonitorLevel);
  }
  ExpectClosedBalanced();
}

// The finder takes its steps from the budget it is given: a monitor search that has used it
// up finds no level, even right above.
TEST_F(LoopTest, UpstreamLevelFinderSharesTheBudgetItIsGiven) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("monitor-search-loop.json"));
  {
    AdapterWalk walk(u"{0.0.0.00000000}.{monitor-search-loop}");
    // Connector 1 is Line In, which feeds Line Volume.
    const tavin::ComPtr<IPartsList> lineVolume = walk.ConnectorOutgoing(1);
    ASSERT_TRUE(lineVolume);
    tavin::WalkSteps spent;
    while (spent.Take()) {
    }
    EXPECT_EQ(tavin::FindUpstreamVolumeLevel(lineVolume.Get(), tavin::card.lineMonitorLevel, spent),
              1);
    EXPECT_FALSE(tavin::card.lineMonitorLevel);
    tavin::WalkSteps fresh;
    EXPECT_EQ(tavin::FindUpstreamVolumeLevel(lineVolume.Get(), tavin::card.lineMonitorLevel, fresh),
              0);
    EXPECT_TRUE(tavin::card.lineMonitorLevel);
  }
  tavin::card.lineMonitorLevel.Reset();
  ExpectClosedBalanced();
}

TEST_F(LoopTest, BoostFindersEndInALoopWithNothingStored) {
  ASSERT_NO_FATAL_FAILURE(LoadCard("boost-finder-loop.json"));
  {
    AdapterWalk walk(u"{0.0.1.00000000}.{boost-finder-loop}");
    const tavin::ComPtr<IPartsList> loop = walk.ConnectorOutgoing(0);  // below Mic In 1
    ASSERT_TRUE(loop);
    EXPECT_EQ(tavin::FindBoostSwitch(loop.Get(), tavin::card.micBoostSwitch), 1);
    EXPECT_FALSE(tavin::card.micBoostSwitch);
    EXPECT_EQ(tavin::FindBoostLevel(loop.Get(), tavin::card.micBoostLevel), 1);
    EXPECT_FALSE(tavin::card.micBoostLevel);
  }
  ExpectClosedBalanced();
}

}  // namespace
}  // namespace tavintest
