// The percent scale of the volume accessors, per-channel writes and their outcome, the tone
// and boost levels in decibels, and switch states handed through unchanged.
#include "api_support.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace apitest {
namespace {

// Each volume control of the api-full card with its getter and setter, and the facts of its
// scale (tests/support/full_card_controls.h).
using VolumeControl = tavinsupport::VolumeOnFullCard;
const auto& kVolumes = tavinsupport::kVolumesOnFullCard;

// The volume control of this name.
const VolumeControl& Volume(const std::string& name) {
  for (const VolumeControl& v : kVolumes) {
    if (v.name == name) return v;
  }
  ADD_FAILURE() << "no volume " << name;
  return *std::begin(kVolumes);
}

// Loads api-full with the control's range and levels replaced, and opens every device.
void OpenWithRange(const VolumeControl& v, double minimum, double maximum,
                   std::vector<double> levels) {
  tavintest::ResetLibrary();
  LoadFull([&](json& c) {
    json& volume = Node(c, v.node())["volume"];
    volume["min"] = minimum;
    volume["max"] = maximum;
    volume["levels"] = levels;
  });
  OpenSoundCard(kSpeakers, kMicrophone, kLineIn);
  OpenVirtual_1(kVirtualCable);
}

// The level the setter wrote: every channel must hold the same one.
double WrittenLevel(const VolumeControl& v) {
  const std::vector<double> levels = Levels(v.node());
  EXPECT_FALSE(levels.empty());
  for (double level : levels) EXPECT_EQ(level, levels.front()) << "channels differ";
  return levels.empty() ? NAN : levels.front();
}

class LevelScaleTest : public tavintest::LibraryTest {};

// The volume controls are those of every volume setter of the table of the exports: one added
// to the table without its row in full_card_controls.h fails.
TEST_F(LevelScaleTest, EveryVolumeSetterOfTheTableHasAControl) {
  std::set<SlotId> here;
  for (const VolumeControl& v : kVolumes) EXPECT_TRUE(here.insert(v.slot).second) << v.name;
  std::set<SlotId> table;
  for (const Accessor& a : AllAccessors()) {
    if (a.kind == Kind::kVolumeSet) table.insert(a.slot);
  }
  EXPECT_EQ(here, table);
}

TEST_F(LevelScaleTest, PercentFiguresOnARangeWhoseMaximumIsZero) {
  struct Figure {
    int percent;
    double written;    // dB
    double tolerance;  // 0: exact
    int readBack;
  };
  const Figure figures[] = {
      {100, 0.0, 0, 100},
      {50, -6.0206, 1e-4, 50},
      {51, -5.8486, 1e-4, 50},  // the two mappings are not exact inverses
      {2, -33.9794, 1e-4, 1},
      {99, -0.0873, 1e-4, 99},
      {10, -20.0, 1e-5, 10},
      {1, -40.0, 1e-5, 1},
      {0, -96.0, 0, 0},  // the range minimum (the line record volume differs: below)
  };
  for (const VolumeControl& v : kVolumes) {
    for (const Figure& f : figures) {
      if (f.percent == 0 && std::string(v.name) == "line record") continue;
      SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(f.percent) + "%");
      OpenWithRange(v, -96.0, 0.0, v.everyChannel ? std::vector<double>{-50.0, -50.0}
                                                  : std::vector<double>{-50.0});
      int status = kUntouchedStatus;
      EXPECT_EQ(v.set(f.percent, &status), f.percent);
      EXPECT_EQ(status, 0);
      if (f.tolerance == 0) {
        EXPECT_EQ(WrittenLevel(v), f.written);
      } else {
        EXPECT_NEAR(WrittenLevel(v), f.written, f.tolerance);
      }
      status = kUntouchedStatus;
      EXPECT_EQ(v.get(&status), f.readBack);
      EXPECT_EQ(status, 0);
    }
  }
}

TEST_F(LevelScaleTest, TheMinimumReadsAsTheFloorOfItsRange) {
  struct Case {
    double minimum, maximum;
    int reads;
  };
  for (const Case& c : {Case{-96.0, 0.0, 0}, Case{-12.0, 12.0, 6}}) {
    for (const VolumeControl& v : kVolumes) {
      if (std::string(v.name) == "line record") continue;
      SCOPED_TRACE(std::string(v.name) + " on " + std::to_string(c.minimum) + ".." +
                   std::to_string(c.maximum));
      OpenWithRange(v, c.minimum, c.maximum, {c.maximum});
      int status = kUntouchedStatus;
      EXPECT_EQ(v.set(0, &status), 0);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(Levels(v.node()).front(), c.minimum);
      EXPECT_EQ(v.get(&status), c.reads);
      EXPECT_EQ(status, 0);
    }
  }
}

// The line input stays audible at 0: it is computed as 1, the maximum - 40 dB. The result is
// still the percentage passed. A negative percentage is treated as 0.
TEST_F(LevelScaleTest, LineRecordVolumeZeroWritesFortyDecibelsBelowTheMaximum) {
  const VolumeControl& line = Volume("line record");
  struct Case {
    double maximum;
    int percent;
    double written;
  };
  for (const Case& c : {Case{0.0, 0, -40.0}, Case{12.0, 0, -28.0}, Case{0.0, -5, -40.0},
                        Case{12.0, 1, -28.0}}) {
    SCOPED_TRACE(std::to_string(c.percent) + "% on a maximum of " + std::to_string(c.maximum));
    OpenWithRange(line, -60.0, c.maximum, {c.maximum});
    int status = kUntouchedStatus;
    EXPECT_EQ(SetLineRecordVolume(c.percent, &status), c.percent);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(Levels(kLineIn).front(), c.written, 1e-5);
  }
  // The microphone's record volume has no such exception.
  OpenWithRange(Volume("mic record"), -60.0, 12.0, {12.0});
  int status = kUntouchedStatus;
  EXPECT_EQ(SetMicRecordVolume(0, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Levels(kMicrophone).front(), -60.0);
}

// 150 asks for the maximum + 3.52 dB; the platform refuses a level above the range.
TEST_F(LevelScaleTest, AboveOneHundredAsksAboveTheMaximumAndThePlatformDecides) {
  for (const VolumeControl& v : kVolumes) {
    SCOPED_TRACE(v.name);
    const std::vector<double> before =
        v.everyChannel ? std::vector<double>{-7.0, -7.0} : std::vector<double>{-7.0};
    OpenWithRange(v, -96.0, 0.0, before);
    int status = kUntouchedStatus;
    EXPECT_EQ(v.set(150, &status), v.failedReturnsPercent ? 150 : 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Levels(v.node()), before);
  }
}

TEST_F(LevelScaleTest, EveryChannelReceivesTheSameLevelAndChannelZeroIsRead) {
  LoadFull();  // speakers: -10 and -20 dB on -96..0
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
  int status = kUntouchedStatus;
  EXPECT_EQ(GetMasterVolume(&status), 31);  // channel 0 alone: trunc(100 * 10^(-0.5))
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SetMasterVolume(50, &status), 50);
  EXPECT_EQ(status, 0);
  const std::vector<double> levels = Levels(kSpeakers);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], -6.0206, 1e-4);
  EXPECT_EQ(levels[1], levels[0]) << "the balance is replaced";
}

TEST_F(LevelScaleTest, TheLastChannelDecidesTheOutcome) {
  struct Case {
    const VolumeControl& v;
    const char* failKey;  // without the channel
  };
  const Case cases[] = {{Volume("master"), "SetChannelVolumeLevel"},
                        {Volume("virtual"), "SetChannelVolumeLevel"},
                        {Volume("line monitor"), "SetLevel"},
                        {Volume("mic monitor"), "SetLevel"}};
  for (const Case& c : cases) {
    for (int failing : {0, 1}) {
      SCOPED_TRACE(std::string(c.v.name) + ": channel " + std::to_string(failing) + " fails");
      tavintest::ResetLibrary();
      LoadFull([&](json& card) {
        json& volume = Node(card, c.v.node())["volume"];
        volume["min"] = -96.0;
        volume["max"] = 0.0;
        volume["levels"] = {-30.0, -30.0};
        AddFail(card, c.v.node(), std::string(c.failKey) + "@" + std::to_string(failing), kFail);
      });
      OpenSoundCard(kSpeakers, kMicrophone, kLineIn);
      OpenVirtual_1(kVirtualCable);
      int status = kUntouchedStatus;
      const int result = c.v.set(100, &status);
      const std::vector<double> levels = Levels(c.v.node());
      ASSERT_EQ(levels.size(), 2u);
      if (failing == 1) {
        EXPECT_EQ(status, 2);
        EXPECT_EQ(result, c.v.failedReturnsPercent ? 100 : 0);
        EXPECT_EQ(levels[0], 0.0) << "channel 0 was written before channel 1 failed";
        EXPECT_EQ(levels[1], -30.0);
      } else {
        EXPECT_EQ(status, 0) << "a failure hidden by the last channel's success";
        EXPECT_EQ(result, 100);
        EXPECT_EQ(levels[0], -30.0);
        EXPECT_EQ(levels[1], 0.0);
      }
    }
  }
}

TEST_F(LevelScaleTest, NoChannelsFailsTheLoopingSetters) {
  for (const VolumeControl& v : kVolumes) {
    if (!v.everyChannel) continue;
    SCOPED_TRACE(v.name);
    OpenWithRange(v, -96.0, 0.0, {});
    int status = kUntouchedStatus;
    const long long before = Calls();
    EXPECT_EQ(v.set(50, &status), v.failedReturnsPercent ? 50 : 0);
    EXPECT_EQ(status, 2);
    EXPECT_GT(Calls(), before) << "the slot is filled: the range and count are asked";
  }
}

// ---- Tone levels ----------------------------------------------------------------------------

TEST_F(LevelScaleTest, ToneSettersWriteEveryChannelAndTheLastCallDecides) {
  enum Situation { kChannel0Fails, kChannel1Fails, kNoChannels, kCountFails };
  // Every tone setter of the table, on its control of the card; the mid-range setter answers
  // 1 on every path.
  for (const Accessor& t : AllAccessors()) {
    if (t.kind != Kind::kToneSet && t.kind != Kind::kMidRangeSet) continue;
    const tavinsupport::SlotOnCard& where = OnFullCard(t.slot);
    const std::string itf(tavinsupport::kSlotInterfaces[static_cast<int>(t.slot)]);
    for (Situation s : {kChannel0Fails, kChannel1Fails, kNoChannels, kCountFails}) {
      SCOPED_TRACE(std::string(t.name) + " situation " + std::to_string(s));
      tavintest::ResetLibrary();
      LoadFull([&](json& c) {
        Node(c, where.node)[where.level]["levels"] =
            s == kNoChannels ? json::array() : json{-1.0, -1.0};
        const std::string prefix = itf + ".";
        if (s == kChannel0Fails) AddFail(c, where.node, prefix + "SetLevel@0", kFail);
        if (s == kChannel1Fails) AddFail(c, where.node, prefix + "SetLevel@1", kFail);
        if (s == kCountFails) AddFail(c, where.node, prefix + "GetChannelCount", kFail);
      });
      OpenSoundCard(kSpeakers, "", "");
      const CallResult r = tavinsupport::Call(t, {0, 4.5});
      const bool ok = s == kChannel0Fails || s == kNoChannels;
      EXPECT_EQ(r.status, ok ? 0 : 2);
      EXPECT_EQ(r.result, t.kind == Kind::kMidRangeSet ? 1 : ok ? 0 : 1);
      const std::vector<double> levels = Levels(where.node, where.level);
      switch (s) {
        case kChannel0Fails:
          EXPECT_EQ(levels, (std::vector<double>{-1.0, 4.5}));
          break;
        case kChannel1Fails:
          EXPECT_EQ(levels, (std::vector<double>{4.5, -1.0}));
          break;
        case kNoChannels:
          EXPECT_TRUE(levels.empty());
          break;
        case kCountFails:
          EXPECT_EQ(levels, (std::vector<double>{-1.0, -1.0}));
          break;
      }
    }
  }
}

TEST_F(LevelScaleTest, ToneLevelsCrossAsFloats) {
  LoadFull();
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
  int status = kUntouchedStatus;
  EXPECT_EQ(SetTreble(0.1, &status), 0);
  EXPECT_EQ(status, 0);
  double level = kUntouchedLevel;
  EXPECT_EQ(GetTreble(&level, &status), 0);
  EXPECT_EQ(level, static_cast<double>(0.1f)) << "rounded to single precision, widened exactly";
  // The library sets no limits: the platform refuses what is out of range.
  EXPECT_EQ(SetBass(12.5, &status), 1);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Levels("tone", "bass"), (std::vector<double>{2.0, 2.0}));
}

// A level beyond the float range is rounded like any other: up to half a step (2^103) above
// the largest float it becomes the largest float, which a control whose range reaches that far
// takes; from the halfway point on it becomes an infinity, which every control refuses.
TEST_F(LevelScaleTest, ToneLevelsBeyondTheFloatRangeRoundToTheNearestFloat) {
  const double largest = std::numeric_limits<float>::max();
  const double halfStep = std::ldexp(1.0, 103);
  LoadFull([&](json& c) {
    json& bass = Node(c, "tone")["bass"];
    bass["min"] = -largest;
    bass["max"] = largest;
  });
  ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
  const struct {
    double given;
    bool taken;
    double written;  // when taken
  } cases[] = {
      {largest + halfStep / 2, true, largest},
      {-(largest + halfStep / 2), true, -largest},
      {largest + halfStep, false, 0},  // the tie goes to the even neighbour, 2^128
      {-(largest + halfStep), false, 0},
      {1e300, false, 0},
      {std::numeric_limits<double>::quiet_NaN(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    int status = kUntouchedStatus;
    ASSERT_EQ(SetBass(0.0, &status), 0);  // a refused level leaves this one
    EXPECT_EQ(SetBass(c.given, &status), c.taken ? 0 : 1);
    EXPECT_EQ(status, c.taken ? 0 : 2);
    // The snapshot writes levels as the shortest text that reads back as the same float.
    const float expected = static_cast<float>(c.taken ? c.written : 0.0);
    for (double level : Levels("tone", "bass")) EXPECT_EQ(static_cast<float>(level), expected);
  }
}

// ---- Boost level ----------------------------------------------------------------------------

TEST_F(LevelScaleTest, BoostLevelsAreTruncatedTowardZero) {
  for (const auto& figure : {std::pair{-7.9, -7}, std::pair{11.99, 11}, std::pair{-0.5, 0},
                             std::pair{29.0, 29}}) {
    const double level = figure.first;
    const int expected = figure.second;
    SCOPED_TRACE(level);
    tavintest::ResetLibrary();
    LoadFull([&](json& c) { Node(c, "usb-boost")["volume"]["levels"] = {level, 0.0}; });
    ASSERT_EQ(OpenSoundCard("", kUsbMicrophone, ""), 0);
    int status = kUntouchedStatus;
    EXPECT_EQ(GetMicSliderBoost(&status), expected);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(LevelScaleTest, BoostDetailsAreTruncatedTowardZero) {
  LoadFull([](json& c) {
    json& volume = Node(c, "usb-boost")["volume"];
    volume["min"] = -11.5;
    volume["max"] = 29.9;
    volume["step"] = 0.5;
  });
  ASSERT_EQ(OpenSoundCard("", kUsbMicrophone, ""), 0);
  int status = kUntouchedStatus;
  int minimum = kUntouchedInt, maximum = kUntouchedInt, step = kUntouchedInt;
  EXPECT_EQ(GetMicSliderDetails(&status, &minimum, &maximum, &step), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(minimum, -11);
  EXPECT_EQ(maximum, 29);
  EXPECT_EQ(step, 0);
}

TEST_F(LevelScaleTest, SetMicSliderBoostWritesChannelZeroOnly) {
  LoadFull();  // the USB boost: two channels at 10 dB
  ASSERT_EQ(OpenSoundCard("", kUsbMicrophone, ""), 0);
  int status = kUntouchedStatus;
  const long long before = Calls();
  EXPECT_EQ(SetMicSliderBoost(20, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Calls() - before, 1) << "no range or channel count is asked for";
  EXPECT_EQ(Levels("usb-boost"), (std::vector<double>{20.0, 10.0}));
  EXPECT_EQ(SetMicSliderBoost(31, &status), 1);  // above the range: refused
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Levels("usb-boost"), (std::vector<double>{20.0, 10.0}));
}

// ---- Switch states --------------------------------------------------------------------------

TEST_F(LevelScaleTest, SetMasterMuteHandsOnlyTheLowByte) {
  for (const auto& [argument, handed] :
       {std::pair{256, 0LL}, std::pair{257, 1LL}, std::pair{0x1FF, 255LL}}) {
    SCOPED_TRACE(argument);
    tavintest::ResetLibrary();
    LoadFull([](json& c) { Node(c, kSpeakers)["volume"]["mute"] = 7; });
    ASSERT_EQ(OpenSoundCard(kSpeakers, "", ""), 0);
    int status = kUntouchedStatus;
    EXPECT_EQ(SetMasterMute(argument, &status), 0);
    // 7 -> 0 changes the state (S_OK); 7 -> 1 and 7 -> 255 do not, and the endpoint answers
    // S_FALSE, which SetMasterMute reports as StatusNoControl. The value is stored either way.
    EXPECT_EQ(status, handed == 0 ? 0 : 1);
    EXPECT_EQ(SwitchValue(kSpeakers, "endpoint-mute"), handed);
  }
}

TEST_F(LevelScaleTest, SetVirtualMuteHandsTheWholeValue) {
  LoadFull();
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  int status = kUntouchedStatus;
  EXPECT_EQ(SetVirtualMute(256, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SwitchValue(kVirtualCable, "endpoint-mute"), 256);
  // Unchanged on/off state: the endpoint answers S_FALSE, reported as StatusNoControl.
  EXPECT_EQ(SetVirtualMute(1, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(GetVirtualMute(&status), 1);
  EXPECT_EQ(status, 0);
}

TEST_F(LevelScaleTest, SwitchStatesCrossUnchanged) {
  LoadFull([](json& c) {
    for (const Accessor& a : AllAccessors()) {
      if (a.kind == Kind::kSwitchGet) ControlValue(c, a.slot, a.kind) = 5;
    }
  });
  ASSERT_EQ(OpenSoundCard(kSpeakers, kMicrophone, kLineIn), 0);
  ASSERT_EQ(OpenVirtual_1(kVirtualCable), 0);
  for (const Accessor& a : AllAccessors()) {
    if (a.kind != Kind::kSwitchGet) continue;
    SCOPED_TRACE(a.name);
    const CallResult r = Call(a);
    EXPECT_EQ(r.result, 5);
    EXPECT_EQ(r.status, 0);
  }
  // The setters of the parts' switches (an endpoint's mute setter hands its own form of the
  // state), each seen on the control it writes.
  for (const Accessor& a : AllAccessors()) {
    if (a.kind != Kind::kSwitchSet || a.failedIsNoControl) continue;
    SCOPED_TRACE(a.name);
    for (int value : {-1, 0, 0x10000}) {
      const CallResult r = Call(a, value);
      EXPECT_EQ(r.result, 0);
      EXPECT_EQ(r.status, 0);
      json snapshot = Snapshot();
      EXPECT_EQ(StateValue(ControlValue(snapshot, a.slot, a.kind)), value);
    }
  }
}

}  // namespace
}  // namespace apitest
