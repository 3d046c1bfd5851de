// Closing with restore: every saved setting written back through the setters, in a fixed
// order, with the setters' own rules (percent quantising, the line record floor, whole-dB
// boost), and only for the controls the last open found.
#include "api_support.h"

#include <iterator>
#include <map>
#include <string>

namespace apitest {
namespace {

using tavin::card;

// Every one of the sound-card slots: the USB microphone's boost level by the open by texts,
// then the default devices (speakers, and the default microphone with its boost switch), which
// keep what they do not replace.
void OpenEveryControl() {
  ASSERT_EQ(OpenSoundCard(kSpeakers, kUsbMicrophone, kLineIn), 0);
  ASSERT_EQ(OpenDefaultDevices(), 0);
  ASSERT_EQ(tavintest::FilledSlots(), tavinsupport::kSoundCardSlotCount);
}

// The setters a restoring close writes through: every setter of the table but the virtual
// device's.
std::vector<const Accessor*> SoundCardSetters() {
  std::vector<const Accessor*> setters;
  for (const Accessor& a : AllAccessors()) {
    if (a.takes != tavinsupport::Takes::kNothing && !a.virtualDevice) setters.push_back(&a);
  }
  return setters;
}

// Moves every control away from the value saved at open: a switch to the other state, a
// level to the setter's usual argument, which no control of api-full holds.
void ChangeEveryControl() {
  for (const Accessor* a : SoundCardSetters()) {
    int argument = a->usualArgument;
    if (HandlesState(a->kind)) {
      json snapshot = Snapshot();
      argument = StateValue(ControlValue(snapshot, a->slot, a->kind)) == 0 ? 1 : 0;
    }
    (void)Call(*a, argument);
  }
}

// The value of each control the restore writes, labelled with the setter the restore writes
// it through.
struct Observed {
  std::string setter;
  json value;
};

std::vector<Observed> ObserveControls() {
  json snapshot = Snapshot();
  std::vector<Observed> observed;
  for (const Accessor* a : SoundCardSetters()) {
    observed.push_back({a->name, ControlValue(snapshot, a->slot, a->kind)});
  }
  return observed;
}

const Observed& ObservedOf(const std::vector<Observed>& observed, const std::string& setter) {
  for (const Observed& o : observed) {
    if (o.setter == setter) return o;
  }
  ADD_FAILURE() << "no control observed for " << setter;
  return observed.front();
}

class RestoreTest : public tavintest::LibraryTest {};

TEST_F(RestoreTest, EverySavedSettingIsWrittenBack) {
  LoadFull();
  ASSERT_NO_FATAL_FAILURE(OpenEveryControl());
  const std::vector<Observed> atOpen = ObserveControls();
  ChangeEveryControl();
  const std::vector<Observed> changed = ObserveControls();
  for (size_t i = 0; i < atOpen.size(); ++i) {
    EXPECT_NE(changed[i].value, atOpen[i].value) << atOpen[i].setter << " was not changed";
  }
  EXPECT_EQ(CloseSoundCard(1), 0);
  const std::vector<Observed> restored = ObserveControls();
  // Switches and tone levels come back exactly; volumes come back quantised to a whole
  // percentage of the range each control reports at close (their figures:
  // tests/support/full_card_controls.h).
  const std::map<std::string, std::vector<double>>& volumes =
      tavinsupport::RestoredVolumesOnFullCard();
  for (size_t i = 0; i < restored.size(); ++i) {
    SCOPED_TRACE(restored[i].setter);
    const auto volume = volumes.find(restored[i].setter);
    if (volume == volumes.end()) {
      EXPECT_NE(FindAccessor(restored[i].setter).kind, Kind::kVolumeSet)
          << "a volume setter without its restored figure here";
      EXPECT_EQ(restored[i].value, atOpen[i].value);
      continue;
    }
    const std::vector<double> levels = restored[i].value.get<std::vector<double>>();
    ASSERT_EQ(levels.size(), volume->second.size());
    for (size_t c = 0; c < levels.size(); ++c) EXPECT_NEAR(levels[c], volume->second[c], 1e-3);
  }
}

// The figures of the restore, on controls whose saved values sit where the setters' rules
// show: 50 % on a maximum of 0, 31 % on +12, the record volumes more than 40 dB down, and a
// boost level between whole decibels.
TEST_F(RestoreTest, RestoredFiguresFollowTheSettersRules) {
  for (double boost : {19.5, -3.5}) {
    SCOPED_TRACE(boost);
    tavintest::ResetLibrary();
    LoadFull([&](json& j) {
      Node(j, kSpeakers)["volume"]["levels"] = {-6.0, -6.0};         // -96..0
      Node(j, kMicrophone)["volume"]["levels"] = {-45.0};            // -60..0
      Node(j, kLineIn)["volume"]["max"] = 0.0;                       // -60..0
      Node(j, kLineIn)["volume"]["levels"] = {-50.0};
      Node(j, "usb-boost")["volume"]["levels"] = {boost, boost};     // -12..30
    });
    ASSERT_NO_FATAL_FAILURE(OpenEveryControl());
    ChangeEveryControl();
    EXPECT_EQ(CloseSoundCard(1), 0);

    for (double level : Levels(kSpeakers)) EXPECT_NEAR(level, -6.0206, 1e-4);  // 50 %
    for (double level : Levels("line-vol")) EXPECT_NEAR(level, 1.8278, 1e-3);   // 31 %
    EXPECT_EQ(Levels(kMicrophone), (std::vector<double>{-60.0})) << "0 %: the minimum";
    EXPECT_NEAR(Levels(kLineIn).front(), -40.0, 1e-5) << "0 % is computed as 1 %";
    EXPECT_EQ(Levels("usb-boost"), (std::vector<double>{boost > 0 ? 19.0 : -3.0, boost}))
        << "truncated toward zero, channel 0 only";
  }
}

// Fail the k-th call of the restore for every k: the control left unrestored tells which step
// made that call, so the steps show up in the order they ran.
TEST_F(RestoreTest, StepsRunInTheirFixedOrder) {
  auto prepare = [] {
    tavintest::ResetLibrary();
    LoadFull();
    ASSERT_NO_FATAL_FAILURE(OpenEveryControl());
    ChangeEveryControl();
  };
  ASSERT_NO_FATAL_FAILURE(prepare());
  long long before = Calls();
  ASSERT_EQ(CloseSoundCard(1), 0);
  const long long total = Calls() - before;
  const std::vector<Observed> restored = ObserveControls();

  std::vector<std::string> order;
  for (unsigned k = 1; k <= static_cast<unsigned>(total); ++k) {
    SCOPED_TRACE(k);
    ASSERT_NO_FATAL_FAILURE(prepare());
    TavinSim_FailNthCall(k, kFail);
    EXPECT_EQ(CloseSoundCard(1), 0);
    TavinSim_FailNthCall(0, 0);
    const std::vector<Observed> now = ObserveControls();
    std::vector<std::string> missed;
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i].value != restored[i].value) missed.push_back(now[i].setter);
    }
    EXPECT_LE(missed.size(), 1u) << "one failed call spoils one step";
    if (missed.size() == 1 && (order.empty() || order.back() != missed[0])) {
      order.push_back(missed[0]);
    }
    tavintest::ExpectClosedBalanced();
  }
  const std::vector<std::string> expected(std::begin(tavinsupport::kRestoreOrder),
                                          std::end(tavinsupport::kRestoreOrder));
  EXPECT_EQ(order, expected);
}

// The saved master mute is written back as 1 when it was any non-zero value; the monitor
// mutes and the switches are written back unchanged.
TEST_F(RestoreTest, SavedSwitchStatesComeBackAsTheSettersHandThem) {
  // Each switch holds a value of its own at open, 5 and up.
  std::map<std::string, long long> saved;
  LoadFull([&](json& j) {
    for (const Accessor* a : SoundCardSetters()) {
      if (!HandlesState(a->kind)) continue;
      const long long value = 5 + static_cast<long long>(saved.size());
      ControlValue(j, a->slot, a->kind) = value;
      saved[a->name] = value;
    }
  });
  ASSERT_NO_FATAL_FAILURE(OpenEveryControl());
  ChangeEveryControl();
  int s = 0;
  SetMasterMute(0, &s);
  EXPECT_EQ(CloseSoundCard(1), 0);
  json snapshot = Snapshot();
  for (const auto& [setter, value] : saved) {
    SCOPED_TRACE(setter);
    const Accessor& a = FindAccessor(setter);
    const long long restored = setter == "SetMasterMute" ? 1 : value;
    EXPECT_EQ(StateValue(ControlValue(snapshot, a.slot, a.kind)), restored);
  }
}

// Only the low byte of the argument asks for the restore; without it nothing is written.
TEST_F(RestoreTest, OnlyTheLowByteAsksForTheRestore) {
  for (const auto& [argument, restores] :
       {std::pair{0, false}, std::pair{256, false}, std::pair{-256, false},
        std::pair{1, true}, std::pair{257, true}, std::pair{0x80, true}}) {
    SCOPED_TRACE(argument);
    tavintest::ResetLibrary();
    LoadFull();
    ASSERT_NO_FATAL_FAILURE(OpenEveryControl());
    const std::vector<Observed> atOpen = ObserveControls();
    ChangeEveryControl();
    const std::vector<Observed> changed = ObserveControls();
    const long long before = Calls();
    EXPECT_EQ(CloseSoundCard(argument), 0);
    if (!restores) {
      EXPECT_EQ(Calls(), before) << "no control is written";
      const std::vector<Observed> after = ObserveControls();
      for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].value, changed[i].value);
    } else {
      EXPECT_GT(Calls(), before);
      EXPECT_EQ(ObservedOf(ObserveControls(), "SetMicBoost").value,
                ObservedOf(atOpen, "SetMicBoost").value);  // the boost switch, for one
    }
    // Either way everything is released and the card is closed.
    EXPECT_FALSE(card.deviceOpen);
    EXPECT_EQ(tavintest::FilledSlots(), 0);
    tavintest::ExpectClosedBalanced();
  }
}

// The saved settings outlive the close; the next restore writes only what the last open found,
// with the values that open read.
TEST_F(RestoreTest, OnlyTheControlsOfTheLastOpenAreWrittenBack) {
  LoadFull();
  ASSERT_NO_FATAL_FAILURE(OpenEveryControl());
  ASSERT_EQ(CloseSoundCard(0), 0);
  EXPECT_EQ(card.savedMasterLevel, -10.0f);
  EXPECT_EQ(card.savedMicRecordLevel, -20.0f);
  EXPECT_EQ(card.savedBassLevel, 2.0f);
  EXPECT_EQ(card.savedMicBoostLevel, 10.0f);
  EXPECT_EQ(card.savedMicBoost, 1);

  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, ""), 0);
  int s = 0;
  SetMasterVolume(10, &s);     // both channels at -20
  SetMicRecordVolume(100, &s);  // 0 dB
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);  // saves the master anew, drops the microphone
  EXPECT_EQ(card.savedMasterLevel, -20.0f);
  SetMasterVolume(100, &s);
  ASSERT_EQ(CloseSoundCard(1), 0);
  for (double level : Levels(kSpeakers)) EXPECT_NEAR(level, -20.0, 1e-4);
  EXPECT_EQ(Levels(kMicrophone), (std::vector<double>{0.0})) << "its slot was empty";
  EXPECT_EQ(card.savedMicRecordLevel, -20.0f) << "kept from the open that found it";
}

}  // namespace
}  // namespace apitest
