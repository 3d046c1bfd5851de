// Every accessor along the status order: not open (3), no control (1), failed (2), ok (0), with
// the results each export gives on each path. Failures come from the card's fail keys on the
// call the accessor examines.
#include "api_support.h"

#include <functional>
#include <set>
#include <string>

namespace apitest {
namespace {

using tavin::card;
using tavinsupport::Filled;
using tavinsupport::SlotId;

// Each accessor with what it gives on each path on the api-full card
// (tests/support/full_card_controls.h).
using Row = tavinsupport::AccessorOnFullCard;
const auto& Rows() { return tavinsupport::kAccessorsOnFullCard; }

bool NeedsUsbMicrophone(const Accessor& a) { return a.slot == SlotId::micBoostLevel; }

// Opens every device the accessor could need: the speakers, the microphone (the USB one for
// the boost level), the line input and the virtual device. Results are not checked here: a
// card with a fail key may make a scan report failure after the slot was filled.
void OpenEverything(const Accessor& a) {
  OpenSoundCard(kSpeakers, NeedsUsbMicrophone(a) ? kUsbMicrophone : kMicrophone, kLineIn);
  OpenVirtual_1(kVirtualCable);
}

// Outputs that every path writes the same way when the accessor stops before the platform.
void ExpectOutputsOnEarlyStop(const Accessor& a, const CallResult& r) {
  switch (a.kind) {
    case Kind::kToneGet:
    case Kind::kMidRangeGet:
      EXPECT_EQ(r.out.level, 0.0);
      break;
    case Kind::kEqRange:
      for (double v : r.out.range) EXPECT_EQ(v, 0.0);
      break;
    case Kind::kBoostDetails:
      for (int v : r.out.details) EXPECT_EQ(v, kUntouchedInt) << "outputs must stay untouched";
      break;
    default:
      break;
  }
}

class AccessorStatusTest : public tavintest::LibraryTest {};

// The rows are the accessors of the table of the exports, each once: an accessor added to the
// table without its row in full_card_controls.h, or a row left behind, fails.
TEST_F(AccessorStatusTest, EveryAccessorOfTheTableHasOneRow) {
  std::set<std::string> rows;
  for (const Row& row : Rows()) EXPECT_TRUE(rows.insert(row.accessor).second) << row.accessor;
  std::set<std::string> table;
  for (const Accessor& a : AllAccessors()) table.insert(a.name);
  EXPECT_EQ(rows, table);
}

TEST_F(AccessorStatusTest, NothingOpenGivesNotOpenAndVirtualPairNoControlWithoutPlatformCalls) {
  LoadFull();
  for (const Row& row : Rows()) {
    const Accessor& a = FindAccessor(row.accessor);
    SCOPED_TRACE(row.accessor);
    const long long before = Calls();
    const CallResult r = Call(a);
    EXPECT_EQ(Calls(), before) << "no platform call while nothing is open";
    const int expected = a.virtualDevice ? 1 : 3;
    EXPECT_EQ(r.status, expected);
    EXPECT_EQ(r.result, a.kind == Kind::kEqRange ? expected : row.emptyResult);
    ExpectOutputsOnEarlyStop(a, r);
    ExpectAllowed(a, a.usualArgument, r);
  }
}

TEST_F(AccessorStatusTest, EmptySlotsGiveNoControlWithoutPlatformCalls) {
  LoadFull();
  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
  // Three empty texts empty every slot while the card stays open.
  ASSERT_EQ(OpenSoundCard("", "", ""), 0);
  ASSERT_TRUE(card.deviceOpen);
  ASSERT_EQ(tavintest::FilledSlots(), 0);
  for (const Row& row : Rows()) {
    const Accessor& a = FindAccessor(row.accessor);
    SCOPED_TRACE(row.accessor);
    const long long before = Calls();
    const CallResult r = Call(a);
    EXPECT_EQ(Calls(), before) << "an empty slot leads to no platform call";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, a.kind == Kind::kEqRange ? 1 : row.emptyResult);
    ExpectOutputsOnEarlyStop(a, r);
    ExpectAllowed(a, a.usualArgument, r);
  }
  tavintest::ExpectOpenBalanced();
}

TEST_F(AccessorStatusTest, VirtualPairWorksWithoutSoundCardAndAfterItsClose) {
  LoadFull();
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  // The lookup of OpenVirtual_1 counts as a found device: the card's accessors now say 1.
  int status = kUntouchedStatus;
  EXPECT_EQ(GetMasterVolume(&status), 0);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(GetMasterVolume(&status), 0);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(GetVirtualVolume(&status), 3);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SetVirtualVolume(100, &status), 100);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Levels(kVirtualCable), (std::vector<double>{0.0, 0.0}));
  ASSERT_EQ(CloseVirtual_1(), 0);
  EXPECT_EQ(GetVirtualVolume(&status), 0);
  EXPECT_EQ(status, 1);
}

TEST_F(AccessorStatusTest, WorkingControlsGiveOkAndTheirValues) {
  for (const Row& row : Rows()) {
    const Accessor& a = FindAccessor(row.accessor);
    SCOPED_TRACE(row.accessor);
    tavintest::ResetLibrary();
    LoadFull();
    OpenEverything(a);
    ASSERT_TRUE(Filled(a.slot));
    const long long before = Calls();
    const CallResult r = Call(a);
    EXPECT_GT(Calls(), before);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, row.okResult);
    switch (a.kind) {
      case Kind::kToneGet:
        EXPECT_EQ(r.out.level, row.okLevel);
        break;
      case Kind::kMidRangeGet:
        EXPECT_EQ(r.out.level, row.okLevel);
        break;
      case Kind::kEqRange:  // the bass range stands for all three
        EXPECT_EQ(r.out.range[0], -12.0);
        EXPECT_EQ(r.out.range[1], 12.0);
        EXPECT_EQ(r.out.range[2], 1.0);
        break;
      case Kind::kBoostDetails:
        EXPECT_EQ(r.out.details[0], -12);
        EXPECT_EQ(r.out.details[1], 30);
        EXPECT_EQ(r.out.details[2], 10);
        break;
      default:
        break;
    }
    ExpectAllowed(a, a.usualArgument, r);
    tavintest::ExpectOpenBalanced();
  }
}

// S_FALSE is a failure like any non-zero result; 0x80070001 is success only for the
// microphone monitor's two setters.
TEST_F(AccessorStatusTest, FailedCallsGiveFailedAndTheExportsOwnResults) {
  for (HRESULT hr : {kFail, kInvalidFunction, kFalse}) {
    for (const Row& row : Rows()) {
      const Accessor& a = FindAccessor(row.accessor);
      SCOPED_TRACE(std::string(row.accessor) + " answering " + Hex(hr));
      tavintest::ResetLibrary();
      LoadFull([&](json& c) { AddFail(c, OnFullCard(a.slot).node, row.failKey, hr); });
      OpenEverything(a);
      ASSERT_TRUE(Filled(a.slot));
      const CallResult r = Call(a);
      if (hr == kInvalidFunction && a.invalidFunctionIsSuccess) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.result, row.okResult);
      } else {
        const int expected = a.failedIsNoControl ? 1 : a.kind == Kind::kEqRange ? 0 : 2;
        EXPECT_EQ(r.status, expected);
        EXPECT_EQ(r.result, row.failedResult);
        if (a.kind == Kind::kToneGet || a.kind == Kind::kMidRangeGet) {
          EXPECT_EQ(r.out.level, 0.0);
        }
        if (a.kind == Kind::kEqRange) {
          for (double v : r.out.range) EXPECT_EQ(v, 0.0);
        }
        if (a.kind == Kind::kBoostDetails) {
          for (int v : r.out.details) EXPECT_EQ(v, 0) << "a failed range query zeroes them";
        }
      }
      ExpectAllowed(a, a.usualArgument, r);
      // A failure leaves the slot filled: the next call tries the platform again.
      EXPECT_TRUE(Filled(a.slot));
      tavintest::ExpectOpenBalanced();
    }
  }
}

}  // namespace
}  // namespace apitest
