// Closing the sound card, optionally writing every saved setting back first.
#include <tavinsound.h>

#include "api/percent.h"
#include "api/ranges.h"
#include "state/sound_card_state.h"

namespace tavin {
namespace {

// Writes every saved setting back through the exported setters, in a fixed order, discarding
// their results and status: a close reports nothing (it returns 0 on every path). A setter
// whose slot is empty writes nothing; a failure does not stop the rest. The saved levels are
// absolute decibels and the volume setters take percentages of the range each control reports
// now.
void RestoreSavedSettings() {
  int ignored = 0;
  if (card.masterEndpointVolume) {
    SetMasterVolume(LevelToPercent(card.savedMasterLevel,
                                   EndpointRange(card.masterEndpointVolume.Get()).maximum),
                    &ignored);
  }
  SetMasterMute(card.savedMasterMute != 0 ? 1 : 0, &ignored);
  if (card.lineMonitorLevel) {
    SetLinePlayBack(LevelToPercent(card.savedLineMonitorLevel,
                                   PartRange(card.lineMonitorLevel.Get()).maximum),
                    &ignored);
  }
  SetLinePlayBackMute(card.savedLineMonitorMute, &ignored);
  if (card.micMonitorLevel) {
    SetMicPlayBack(LevelToPercent(card.savedMicMonitorLevel,
                                  PartRange(card.micMonitorLevel.Get()).maximum),
                   &ignored);
  }
  SetMicPlayBackMute(card.savedMicMonitorMute, &ignored);
  SetNoMonitor(card.savedLineNoMonitor, &ignored);
  SetMicBoost(card.savedMicBoost, &ignored);
  SetBass(card.savedBassLevel, &ignored);
  SetMidRange(card.savedMidrangeLevel, &ignored);
  SetTreble(card.savedTrebleLevel, &ignored);
  if (card.micEndpointVolume) {
    SetMicRecordVolume(LevelToPercent(card.savedMicRecordLevel,
                                      EndpointRange(card.micEndpointVolume.Get()).maximum),
                       &ignored);
  }
  if (card.lineEndpointVolume) {
    SetLineRecordVolume(LevelToPercent(card.savedLineRecordLevel,
                                       EndpointRange(card.lineEndpointVolume.Get()).maximum),
                        &ignored);
  }
  SetMicSliderBoost(TruncateToInt(card.savedMicBoostLevel), &ignored);
}

}  // namespace
}  // namespace tavin

using namespace tavin;

extern "C" {

int TAVINSOUND_CALL CloseSoundCard(int restore) {
  if (!card.deviceOpen) return 0;
  if ((restore & 0xFF) != 0) RestoreSavedSettings();
  card.foundDeviceName.Reset();
  card.playbackDeviceName.Reset();
  card.lineDeviceName.Reset();
  card.micDeviceName.Reset();
  ReleaseControls();
  card.foundDeviceId.Reset();
  card.deviceOpen = false;
  return 0;
}

}  // extern "C"
