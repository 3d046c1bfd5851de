// The mixer window's rows and devices on the simulated sound system: what each row shows, the
// device choices, a failed call, a change made elsewhere, and closing with or without restore.
#include <gtest/gtest.h>
#include <tavinsim.h>
#include <tavinsound.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "mixer.h"
#include "sim_fixture.h"
#include "ui_text.h"

namespace tavinmixer {
namespace {

using simtest::reference::kHeadphones;
using simtest::reference::kSpeakers;

int RowIndex(const std::string& name) {
  for (int i = 0; i < int(kControls.size()); ++i) {
    if (name == kControls[i].name) return i;
  }
  ADD_FAILURE() << "no row " << name;
  return 0;
}

nlohmann::json ReferenceCard() {
  std::ifstream file(std::string(TAVIN_CARDS_DIR) + "/reference.json");
  std::stringstream text;
  text << file.rdbuf();
  return nlohmann::json::parse(text.str());
}

// The part of the reference card that holds `control` ("bass", "agc").
nlohmann::json& PartWith(nlohmann::json& card, const std::string& control) {
  for (auto& adapter : card["adapters"]) {
    for (auto& part : adapter["parts"]) {
      if (part.contains(control)) return part;
    }
  }
  ADD_FAILURE() << "no part with " << control;
  return card;
}

class MixerTest : public simtest::SimTest {
 protected:
  void TearDown() override {
    mixer.Close(false);
    const auto accounting = simtest::ReadAccounting();
    EXPECT_EQ(accounting.outstandingRefs, 0);
    EXPECT_EQ(accounting.outstandingStrings, 0);
    simtest::SimTest::TearDown();
  }
  std::string Text(const char* row) { return mixer.RowText(RowIndex(row)); }
  bool Enabled(const char* row) { return mixer.RowEnabled(RowIndex(row)); }

  Mixer mixer;
};

// The rows the reference card gives, as the window test under Wine reads them too. A control
// of the table that the file does not list is one the reference card does not hold: its row
// shows that.
TEST_F(MixerTest, ShowsEveryControlOfTheReferenceCardWithItsValue) {
  mixer.Start();
  std::ifstream file(TAVIN_MIXER_REFERENCE_ROWS);
  const nlohmann::json rows = nlohmann::json::parse(file);
  std::set<std::string> listed;
  for (const nlohmann::json& row : rows) {
    const std::string name = row["control"];
    listed.insert(name);
    EXPECT_EQ(Text(name.c_str()), row["text"].get<std::string>()) << name;
    EXPECT_EQ(Enabled(name.c_str()), row["enabled"].get<bool>()) << name;
  }
  for (const auto& control : kControls) {
    if (listed.count(control.name) != 0) continue;
    EXPECT_EQ(Text(control.name), text::kNoControl) << control.name;
    EXPECT_FALSE(Enabled(control.name)) << control.name;
  }
  EXPECT_EQ(mixer.GroupCaption(Device::kPlayback), "Playback: Speakers (Reference Audio)");
  EXPECT_EQ(mixer.GroupCaption(Device::kVirtual), "Virtual device: Headphones (Reference Audio)");
  EXPECT_EQ(mixer.StatusLine(), "Opened: Playback, Microphone, Line input, Virtual device.");
}

TEST_F(MixerTest, OffersTheDefaultsFirstAndNoneLast) {
  const Endpoints endpoints = ListEndpoints();
  ASSERT_EQ(endpoints.result, 0);
  ASSERT_EQ(endpoints.playback.size(), 2u);  // the disabled digital output is not listed
  ASSERT_EQ(endpoints.recording.size(), 3u);
  EXPECT_EQ(endpoints.playback[0].id, kSpeakers);
  EXPECT_TRUE(endpoints.playback[0].isDefault);
  EXPECT_FALSE(endpoints.playback[1].isDefault);
  EXPECT_TRUE(endpoints.recording[0].isDefault);  // Microphone (Reference Audio)
  // Playback and microphone: the default first; line input: the one named "line" first, the
  // default last; virtual: another than the default first.
  EXPECT_EQ(ChoiceOrder(endpoints, Device::kPlayback), (std::vector<int>{0, 1, kNone}));
  EXPECT_EQ(ChoiceOrder(endpoints, Device::kMicrophone), (std::vector<int>{0, 1, 2, kNone}));
  EXPECT_EQ(ChoiceOrder(endpoints, Device::kLineInput), (std::vector<int>{1, 2, 0, kNone}));
  EXPECT_EQ(ChoiceOrder(endpoints, Device::kVirtual), (std::vector<int>{1, 0, kNone}));
  // Finding the defaults opened them; it wrote nothing to the card and left nothing open.
  int status = -1;
  EXPECT_EQ(GetMasterVolume(&status), 0);
  EXPECT_EQ(status, TAVIN_STATUS_NOT_OPEN);
  EXPECT_FLOAT_EQ(simtest::EndpointLevel(kSpeakers), -20.0f);
}

TEST_F(MixerTest, ARowWhoseControlIsMissingIsDisabledWithTheReason) {
  mixer.Start();
  // The USB microphone has a boost level and no boost switch.
  mixer.Pick(Device::kMicrophone, 2, false);
  EXPECT_EQ(Text("mic-boost"), text::kNoControl);
  EXPECT_FALSE(Enabled("mic-boost"));
  EXPECT_TRUE(Enabled("mic-boost-level"));
  EXPECT_EQ(Text("mic-boost-level"), "+20 dB (0 to +30 dB, step 10)");
  // No device at all: its rows say so.
  mixer.Pick(Device::kLineInput, kNone, false);
  EXPECT_EQ(mixer.GroupCaption(Device::kLineInput), "Line input: no device chosen");
  EXPECT_EQ(Text("line-record"), text::kGroupNotChosen);
  EXPECT_FALSE(Enabled("line-record"));
}

TEST_F(MixerTest, AFailedCallShowsItsStatusNeverAValue) {
  nlohmann::json card = ReferenceCard();
  nlohmann::json& tone = PartWith(card, "bass");
  tone["fail"] = {{"IAudioTreble.GetLevel", "0x80004005"}, {"IAudioBass.SetLevel", "0x80004005"}};
  ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(card.dump()));
  mixer.Start();

  EXPECT_EQ(Text("treble"), "the call on the control failed (status 2)");
  EXPECT_FALSE(Enabled("treble"));
  EXPECT_EQ(mixer.RowValue(RowIndex("treble")), 0);

  mixer.Set(RowIndex("bass"), 5);
  EXPECT_EQ(Text("bass"), "0.0 dB (-12 to +12 dB, step 1); setting it failed: the call on the "
                          "control failed (status 2)");
  EXPECT_EQ(mixer.RowValue(RowIndex("bass")), 0) << "the slider shows the control, not the ask";

  // A failure of one reading: the row says so, and shows the value again once it reads.
  TavinSim_FailNthCall(2, int(0x80004005));  // the master's level (after its range)
  EXPECT_TRUE(mixer.ReadAll());
  EXPECT_EQ(Text("master"), "the call on the control failed (status 2)");
  EXPECT_TRUE(mixer.ReadAll());
  EXPECT_EQ(Text("master"), "10 % (-20.0 dB)");
}

TEST_F(MixerTest, ADeviceWhoseCallsFailKeepsTheWindowWorking) {
  // The speakers answer as an endpoint that went away does: every read and write of their
  // volume and mute is refused.
  nlohmann::json card = ReferenceCard();
  for (auto& endpoint : card["endpoints"]) {
    if (endpoint["id"] != kSpeakers) continue;
    const char* gone = "0x88890004";
    endpoint["fail"] = {{"GetChannelVolumeLevel", gone}, {"SetChannelVolumeLevel", gone},
                        {"GetMute", gone}, {"SetMute", gone}};
  }
  ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(card.dump()));
  mixer.Start();
  EXPECT_EQ(Text("master"), "the call on the control failed (status 2)");
  EXPECT_EQ(Text("master-mute"), "the call on the control failed (status 2)");
  EXPECT_FALSE(Enabled("master"));
  mixer.Set(RowIndex("master-mute"), 1);
  // SetMasterMute reports a failed call as no control.
  EXPECT_EQ(Text("master-mute"), "the call on the control failed (status 2); setting it failed: "
                                 "no control on this device");
  // The other devices work on, and so does listing the devices again.
  EXPECT_EQ(Text("mic-record"), "25 % (-12.0 dB)");
  mixer.RefreshDevices(true);
  EXPECT_EQ(mixer.endpoints().result, 0);
  EXPECT_EQ(Text("virtual"), "31 % (-10.2 dB)");
}

TEST_F(MixerTest, AChangeMadeElsewhereShowsOnTheNextReading) {
  mixer.Start();
  EXPECT_FALSE(mixer.ReadAll()) << "nothing changed";
  int status = -1;
  SetMasterVolume(40, &status);
  SetMicBoost(0, &status);
  EXPECT_TRUE(mixer.ReadAll());
  EXPECT_EQ(Text("master"), "40 % (-8.0 dB)");
  EXPECT_EQ(Text("mic-boost"), "off");
}

TEST_F(MixerTest, ASliderStaysWherePutWhileTheControlReadsWhatThatGave) {
  mixer.Start();
  const int master = RowIndex("master");
  mixer.Set(master, 51);  // reads back as 50 on the percent scale
  EXPECT_EQ(Text("master"), "50 % (-6.0 dB)");
  EXPECT_EQ(mixer.RowValue(master), 51);
  mixer.ReadAll();
  EXPECT_EQ(mixer.RowValue(master), 51) << "so that the next step goes on from 51";
  int status = -1;
  SetMasterVolume(40, &status);
  mixer.ReadAll();
  EXPECT_EQ(mixer.RowValue(master), 40) << "changed elsewhere: the slider follows";
}

TEST_F(MixerTest, ClosingWritesTheSavedSettingsBackOnlyWhenAsked) {
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "keep");
    TavinSim_LoadDefault();
    mixer.Start();
    mixer.Set(RowIndex("master"), 50);
    mixer.Set(RowIndex("master-mute"), 1);
    mixer.Set(RowIndex("bass"), 5);
    mixer.Set(RowIndex("virtual"), 80);
    mixer.Set(RowIndex("virtual-mute"), 1);
    mixer.Close(restore);
    EXPECT_EQ(Text("master"), text::kNotOpen);
    EXPECT_FLOAT_EQ(simtest::EndpointLevel(kSpeakers), restore ? -20.0f : -6.0206f);
    EXPECT_EQ(simtest::EndpointMute(kSpeakers), restore ? 0 : 1);
    EXPECT_FLOAT_EQ(simtest::PartLevel("tone", "bass"), restore ? 0.0f : 5.0f);
    // The library keeps nothing of the virtual device: the window writes its 31 % back.
    EXPECT_NEAR(simtest::EndpointLevel(kHeadphones), restore ? -10.17 : -1.94, 0.01);
    EXPECT_EQ(simtest::EndpointMute(kHeadphones), restore ? 0 : 1);
    int status = -1;
    GetVirtualVolume(&status);
    EXPECT_EQ(status, TAVIN_STATUS_NO_CONTROL) << "the virtual device is closed too";
  }
}

// Every write-back goes through the percent scale, which may lower a volume by one percent: a
// window opened and closed (or refreshed) without a change leaves every level as it was.
TEST_F(MixerTest, ClosingWithRestoreAfterNoChangeWritesNothing) {
  const nlohmann::json before = simtest::Snapshot()["endpoints"];
  mixer.Start();
  mixer.RefreshDevices(true);
  mixer.Pick(Device::kVirtual, 0, true);
  mixer.Close(true);
  EXPECT_EQ(simtest::Snapshot()["endpoints"], before);
}

TEST_F(MixerTest, RefreshKeepsThePickedEndpoints) {
  mixer.Start();
  mixer.Pick(Device::kVirtual, 0, false);  // the speakers as the virtual device
  mixer.Pick(Device::kLineInput, kNone, false);
  mixer.RefreshDevices(false);
  EXPECT_EQ(mixer.endpoints().playback[mixer.picks()[int(Device::kVirtual)]].id, kSpeakers);
  EXPECT_EQ(mixer.picks()[int(Device::kLineInput)], kNone);
  EXPECT_EQ(mixer.GroupCaption(Device::kVirtual), "Virtual device: Speakers (Reference Audio)");
  (void)kHeadphones;
}

TEST(MixerOpenResult, TellsWhichDevicesFailed) {
  const struct {
    int result;
    std::array<bool, 3> failed;  // playback, microphone, line input
  } cases[] = {
      {0, {false, false, false}}, {1, {true, false, false}}, {3, {false, true, false}},
      {6, {false, false, true}},  {2, {true, true, false}},  {7, {true, false, true}},
      {5, {false, true, true}},   {4, {true, true, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(FailedDevices(c.result), c.failed) << c.result;
}

TEST(MixerValueText, ShowsPercentWithItsDecibelsAndLevelsWithTheirRange) {
  const Control& master = kControls[0];
  Reading reading;
  reading.status = TAVIN_STATUS_OK;
  const struct {
    double percent;
    const char* text;
  } volumes[] = {{100, "100 % (0.0 dB)"}, {50, "50 % (-6.0 dB)"}, {1, "1 % (-40.0 dB)"},
                 {0, "0 % (40 dB or more below full)"}};
  for (const auto& v : volumes) {
    reading.value = v.percent;
    EXPECT_EQ(ValueText(master, reading), v.text);
  }
  const Control& bass = kControls[RowIndex("bass")];
  reading.value = -3.5;
  reading.hasRange = true;
  reading.range = {-10.5, 10.5, 1.5};
  EXPECT_EQ(ValueText(bass, reading), "-3.5 dB (-10.5 to +10.5 dB, step 1.5)");
  EXPECT_EQ(StatusText(TAVIN_STATUS_NOT_OPEN), text::kNotOpen);
  EXPECT_EQ(StatusText(7), "unknown status (status 7)");
}

TEST(MixerSlider, PlacesValuesOnItsSteps) {
  const Range tone{-12, 12, 1};
  EXPECT_EQ(Positions(tone), 24);
  EXPECT_EQ(PositionOf(tone, 2), 14);
  EXPECT_EQ(PositionOf(tone, 40), 24) << "beyond the range: its end";
  EXPECT_EQ(ValueAt(tone, 14), 2);
  const Range none{0, 0, 0};
  EXPECT_EQ(Positions(none), 1) << "a range of nothing still makes a slider";
}

}  // namespace
}  // namespace tavinmixer
