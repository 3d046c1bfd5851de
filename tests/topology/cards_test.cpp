// The three scans on cards modelled on real desktop adapters: the reference card, desktop HD
// audio codecs (automatic gain control or loudness boost, colour-named jacks, upper-case
// names) and a machine with a front-panel and a rear-panel codec. Then every platform call
// of each scan made to fail in turn.
#include <gtest/gtest.h>

#include <string>

#include "scan_support.h"
#include "sim_fixture.h"

namespace tavintest {
namespace {

namespace reference = simtest::reference;

class CardScanTest : public LibraryTest {};

TEST_F(CardScanTest, ReferenceCardOpensTwelveOfThirteenControls) {
  ASSERT_EQ(OpenSoundCard(reference::kSpeakers, reference::kMicrophone, reference::kLineIn), 0);
  ExpectOpenBalanced();
  EXPECT_EQ(RecordSummary(),
            "masterEndpointVolume=-20/0 micEndpointVolume=0 lineEndpointVolume=-6 "
            "lineMonitorLevel=0 lineMonitorMute=0 micMonitorLevel=-12 micMonitorMute=1 "
            "micBoostSwitch=1 lineNoMonitorSwitch=0 bassControl=0 trebleControl=2 "
            "midrangeControl=0");
  EXPECT_EQ(FilledSlots(), 12);
  EXPECT_FALSE(tavin::card.micBoostLevel);
}

TEST_F(CardScanTest, ReferenceUsbMicrophoneHasABoostLevel) {
  EXPECT_EQ(RunScan(ScanKind::kMic, reference::kUsbMicrophone), 0);
  EXPECT_EQ(RecordSummary(), "micEndpointVolume=10 micBoostLevel=20");
}

struct CardCase {
  const char* card;
  const char* playback;  // texts for OpenSoundCard
  const char* mic;
  const char* line;
  int openResult;
  const char* record;  // RecordSummary() after the open
};

const CardCase kCardCases[] = {
    // Microphone Boost has an automatic gain control; Mic +20 dB below it is not sought.
    {"desktop-hda-agc.json", "c001", "c011", "c012", 0,
     "masterEndpointVolume=-10.5/0 micEndpointVolume=6 lineEndpointVolume=-3 "
     "lineMonitorLevel=-7.5 lineMonitorMute=1 micMonitorLevel=-15 micMonitorMute=0 "
     "micBoostSwitch=1 lineNoMonitorSwitch=0 bassControl=2 trebleControl=-3 midrangeControl=1"},
    // Rear jacks named by colour: the monitors are found through Green Jack and Pink Jack
    // (levels below the names); the boost is a loudness control below Front Mic; no connector
    // is named with "line", so the line input has no switch.
    {"desktop-hda-loudness.json", "5101", "5111", "5112", 0,
     "masterEndpointVolume=-20.25/1 micEndpointVolume=0 lineEndpointVolume=-1.5 "
     "lineMonitorLevel=-4.5 lineMonitorMute=0 micMonitorLevel=-22.5 micMonitorMute=1 "
     "micBoostSwitch=1 bassControl=4.5 trebleControl=-1.5"},
    // Every name and identifier upper case, the texts lower case. MICROPHONE BOOST has no
    // control: the boost is the level of MIC +20 DB.
    {"desktop-hda-upper-case.json", "b201", "b211", "b212", 0,
     "masterEndpointVolume=-9.75/0 micEndpointVolume=12 lineEndpointVolume=-6 "
     "lineMonitorLevel=-1.5 lineMonitorMute=0 micMonitorLevel=-12 micMonitorMute=1 "
     "lineNoMonitorSwitch=1 bassControl=-2 trebleControl=5 midrangeControl=-1 "
     "micBoostLevel=20"},
    // The rear codec's devices: everything but the boost level.
    {"two-codec-front-rear.json", "f302", "f312", "f313", 0,
     "masterEndpointVolume=-8.25/0 micEndpointVolume=3 lineEndpointVolume=-4.5 "
     "lineMonitorLevel=-3 lineMonitorMute=0 micMonitorLevel=-24 micMonitorMute=0 "
     "micBoostSwitch=0 lineNoMonitorSwitch=1 bassControl=6 trebleControl=3 midrangeControl=0"},
    // The front codec's devices: no tone and no line input there, and the rear codec's
    // controls are never reached from it.
    {"two-codec-front-rear.json", "f301", "f311", "", 0,
     "masterEndpointVolume=-30/0 micEndpointVolume=9 micMonitorLevel=-18 micMonitorMute=1 "
     "micBoostLevel=10"},
};

TEST_F(CardScanTest, DesktopCardsOpenWhatTheirCodecsOffer) {
  for (const CardCase& c : kCardCases) {
    SCOPED_TRACE(::testing::Message() << c.card << " opened with \"" << c.playback << "\", \""
                                      << c.mic << "\", \"" << c.line << '"');
    ResetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadCard(c.card));
    EXPECT_EQ(OpenSoundCard(c.playback, c.mic, c.line), c.openResult);
    EXPECT_FALSE(tavin::card.foundDeviceId);
    ExpectOpenBalanced();
    EXPECT_EQ(RecordSummary(), c.record);
  }
}

// Fails each platform call of a scan in turn: nothing crashes or hangs, the result is 0 or
// 1, the identifier string is released, and every reference left is held in a slot.
void SweepScan(const std::string& card, ScanKind kind, const char* text,
               std::initializer_list<HRESULT> results) {
  SCOPED_TRACE(::testing::Message() << ScanName(kind) << " scan of \"" << text << "\" on " << card);
  int result = -1;
  const int injected = SweepFailures(
      [&card] {
        if (card.empty()) {
          TavinSim_LoadDefault();
        } else {
          LoadCard(card);
        }
      },
      [&] { result = CallScan(kind, text); },
      results,
      [&](unsigned, HRESULT) {
        EXPECT_TRUE(result == 0 || result == 1) << "result " << result;
        EXPECT_FALSE(tavin::card.foundDeviceId);
        ExpectOpenBalanced();
      });
  EXPECT_GT(injected, 0);
}

TEST_F(CardScanTest, ReferenceScansSurviveEveryFailure) {
  constexpr HRESULT kDeviceInvalidated = static_cast<HRESULT>(0x88890004u);
  SweepScan("", ScanKind::kPlayback, reference::kSpeakers, {E_FAIL, kDeviceInvalidated});
  SweepScan("", ScanKind::kMic, reference::kMicrophone, {E_FAIL, kDeviceInvalidated});
  SweepScan("", ScanKind::kMic, reference::kUsbMicrophone, {E_FAIL});
  SweepScan("", ScanKind::kLine, reference::kLineIn, {E_FAIL, kDeviceInvalidated});
}

TEST_F(CardScanTest, DesktopCardScansSurviveEveryFailure) {
  for (const CardCase& c : kCardCases) {
    SweepScan(c.card, ScanKind::kPlayback, c.playback, {E_FAIL});
    SweepScan(c.card, ScanKind::kMic, c.mic, {E_FAIL});
    if (*c.line != '\0') SweepScan(c.card, ScanKind::kLine, c.line, {E_FAIL});
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tavintest
