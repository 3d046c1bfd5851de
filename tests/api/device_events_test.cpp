// Devices that go away while a host works: an endpoint unplugged, disabled or gone, an adapter
// pulled out, at each moment of a session. Every accessor answers as the interface allows: a
// control whose device went away says "failed" (2), the others answer as they would without
// the event; a restoring close returns and releases everything; a device plugged back is found
// again by the next open.
#include "api_support.h"

#include <functional>
#include <set>

namespace apitest {
namespace {

using tavinsupport::SlotId;

// When the event happens.
enum class Moment {
  kBeforeOpen,
  kBetweenOpenAndAccessors,
  kBetweenTwoAccessors,
  kBeforeRestoringClose,
  kDuringVirtualDevice,  // only the virtual device is open
};

const char* MomentName(Moment m) {
  switch (m) {
    case Moment::kBeforeOpen:
      return "before open";
    case Moment::kBetweenOpenAndAccessors:
      return "between open and the accessors";
    case Moment::kBetweenTwoAccessors:
      return "between two accessors";
    case Moment::kBeforeRestoringClose:
      return "before a restoring close";
    case Moment::kDuringVirtualDevice:
      return "during the virtual device's life";
  }
  return "";
}

constexpr const char* kMainAdapter = tavinsupport::kFullMainAdapter;
constexpr const char* kUsbAdapter = tavinsupport::kFullUsbAdapter;

// The slots of the controls found on one adapter's topology (its parts).
std::set<SlotId> PartsOf(const std::string& adapter) {
  std::set<SlotId> parts;
  for (const tavinsupport::SlotOnCard& s : tavinsupport::kSlotsOnFullCard) {
    if (s.adapter != nullptr && s.adapter == adapter) parts.insert(s.slot);
  }
  return parts;
}

struct Event {
  const char* what;
  std::function<int()> happen;
  std::set<SlotId> gone;  // the slots whose objects it takes away
  const char* microphone = kMicrophone;
};

std::set<SlotId> With(std::set<SlotId> slots, std::initializer_list<SlotId> more) {
  slots.insert(more);
  return slots;
}

const std::vector<Event>& Events() {
  static const std::vector<Event> events = {
      {"speakers disabled", [] { return TavinSim_SetEndpointState(kSpeakers, "disabled"); },
       {SlotId::masterEndpointVolume}},
      {"speakers not present", [] { return TavinSim_SetEndpointState(kSpeakers, "notpresent"); },
       {SlotId::masterEndpointVolume}},
      {"speakers unplugged", [] { return TavinSim_SetEndpointState(kSpeakers, "unplugged"); },
       {SlotId::masterEndpointVolume}},
      {"microphone unplugged",
       [] { return TavinSim_SetEndpointState(kMicrophone, "unplugged"); },
       {SlotId::micEndpointVolume}},
      {"line input disabled", [] { return TavinSim_SetEndpointState(kLineIn, "disabled"); },
       {SlotId::lineEndpointVolume}},
      {"virtual device unplugged",
       [] { return TavinSim_SetEndpointState(kVirtualCable, "unplugged"); },
       {SlotId::virtualEndpointVolume}},
      {"main adapter removed", [] { return TavinSim_RemoveAdapter(kMainAdapter); },
       With(PartsOf(kMainAdapter), {SlotId::masterEndpointVolume, SlotId::micEndpointVolume,
                                SlotId::lineEndpointVolume})},
      {"USB microphone adapter removed", [] { return TavinSim_RemoveAdapter(kUsbAdapter); },
       With(PartsOf(kUsbAdapter), {SlotId::micEndpointVolume}), kUsbMicrophone},
  };
  return events;
}

// The status each accessor gave, in table order; kUntouchedStatus for one not called.
using Statuses = std::vector<int>;

// One session with the event at `moment` (none when `event` is null). Each accessor's call is
// checked against what the interface allows; the session ends with a restoring close and the
// virtual device closed, after which nothing may be left outstanding.
Statuses Session(Moment moment, const Event* event, const char* microphone) {
  LoadFull();
  const auto accessors = AllAccessors();
  Statuses statuses(accessors.size(), kUntouchedStatus);
  const auto happen = [&] {
    if (event != nullptr) {
      EXPECT_EQ(event->happen(), 0) << TavinSim_LastError();
    }
  };
  const auto call = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Accessor& a = accessors[i];
      SCOPED_TRACE(a.name);
      const CallResult r = tavinsupport::Call(a, tavinsupport::UsualArguments(a));
      ExpectAllowed(a, a.usualArgument, r);
      statuses[i] = r.status;
    }
  };
  if (moment == Moment::kBeforeOpen) happen();
  if (moment != Moment::kDuringVirtualDevice) (void)OpenSoundCard(kSpeakers, microphone, kLineIn);
  (void)OpenVirtual_1(kVirtualCable);
  if (moment == Moment::kBetweenOpenAndAccessors || moment == Moment::kDuringVirtualDevice) {
    happen();
  }
  const std::size_t half = accessors.size() / 2;
  call(0, half);
  if (moment == Moment::kBetweenTwoAccessors) happen();
  call(half, accessors.size());
  if (moment == Moment::kBeforeRestoringClose) happen();
  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(CloseVirtual_1(), 0);
  tavintest::ExpectClosedBalanced();
  return statuses;
}

class DeviceEventsTest : public tavintest::LibraryTest {};

TEST_F(DeviceEventsTest, EveryAccessorAnswersAsAllowedWhateverGoesAwayWhenever) {
  const auto accessors = AllAccessors();
  int sessions = 0;
  for (Moment moment : {Moment::kBeforeOpen, Moment::kBetweenOpenAndAccessors,
                        Moment::kBetweenTwoAccessors, Moment::kBeforeRestoringClose,
                        Moment::kDuringVirtualDevice}) {
    for (const Event& event : Events()) {
      SCOPED_TRACE(std::string(event.what) + ", " + MomentName(moment));
      const Statuses quiet = Session(moment, nullptr, event.microphone);
      const Statuses eventful = Session(moment, &event, event.microphone);
      sessions += 2;
      for (std::size_t i = 0; i < accessors.size(); ++i) {
        const Accessor& a = accessors[i];
        SCOPED_TRACE(a.name);
        const bool gone = event.gone.contains(a.slot) && a.kind != Kind::kEqRange;
        if (moment == Moment::kBeforeOpen) {
          // Nothing that went away was ever obtained: no failure, only controls not found.
          EXPECT_NE(eventful[i], tavinsupport::kUntouchedStatus);
          EXPECT_NE(eventful[i], 2);
          if (gone) {
            EXPECT_NE(eventful[i], 0);
          }
          continue;
        }
        const bool after = moment == Moment::kBetweenOpenAndAccessors ||
                           moment == Moment::kDuringVirtualDevice ||
                           (moment == Moment::kBetweenTwoAccessors && i >= accessors.size() / 2);
        // SetMasterMute and SetVirtualMute have always said 1 for a failure.
        const int failedStatus = a.failedIsNoControl ? 1 : 2;
        const int expected = gone && after && quiet[i] == 0 ? failedStatus : quiet[i];
        EXPECT_EQ(eventful[i], expected);
      }
    }
  }
  EXPECT_EQ(sessions, 5 * 8 * 2);
}

// Unplugged, disabled or gone, then back: the host's next open finds every control again and
// they work; what the first open held answered "failed" meanwhile.
TEST_F(DeviceEventsTest, AReopenAfterPluggingBackFindsTheControlsAgain) {
  for (const char* state : {"unplugged", "disabled", "notpresent"}) {
    SCOPED_TRACE(state);
    LoadFull();
    ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
    const int found = tavintest::FilledSlots();
    ASSERT_EQ(TavinSim_SetEndpointState(kSpeakers, state), 0);
    int status = kUntouchedStatus;
    EXPECT_EQ(SetMasterVolume(40, &status), 40);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(TavinSim_SetEndpointState(kSpeakers, "active"), 0);
    EXPECT_EQ(GetMasterVolume(&status), 0);
    EXPECT_EQ(status, 2) << "the objects of the first open stay gone";

    EXPECT_EQ(CloseSoundCard(1), 0);
    tavintest::ExpectClosedBalanced();
    ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
    EXPECT_EQ(tavintest::FilledSlots(), found);
    EXPECT_EQ(SetMasterVolume(40, &status), 40);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(GetMasterVolume(&status), 40, 1);
    EXPECT_EQ(status, 0);
    tavintest::ExpectOpenBalanced();
    tavintest::ResetLibrary();
  }
}

// Listing follows the endpoints as they are now; an open that names an endpoint gone away does
// not find it.
TEST_F(DeviceEventsTest, ListingAndOpeningSeeTheEndpointsAsTheyAreNow) {
  LoadFull();
  int count = 0;
  ASSERT_EQ(GetNumberPlayDevices(&count), 0);
  const int before = count;
  ASSERT_EQ(TavinSim_SetEndpointState(kSpeakers, "unplugged"), 0);
  ASSERT_EQ(GetNumberPlayDevices(&count), 0);
  EXPECT_EQ(count, before - 1);
  EXPECT_EQ(OpenSoundCard(kSpeakers, "", ""), 1) << "playback not found";
  tavintest::ResetLibrary();
  ASSERT_EQ(TavinSim_RemoveAdapter(kUsbAdapter), 0);
  ASSERT_EQ(GetNumberRecordDevices(&count), 0);
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace apitest
