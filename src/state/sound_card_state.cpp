#include "state/sound_card_state.h"

#include <cstdlib>

namespace tavin {

constinit SoundCardState card;

void NameSlot::Put(char* adopted) {
  char* old = text_;
  text_ = adopted;
  std::free(old);
}

void IdSlot::Put(LPWSTR adopted) {
  LPWSTR old = text_;
  text_ = adopted;
  if (old != nullptr) CoTaskMemFree(old);
}

void ReleaseControls() {
  card.masterEndpointVolume.Reset();
  card.micEndpointVolume.Reset();
  card.lineEndpointVolume.Reset();
  card.lineMonitorLevel.Reset();
  card.lineMonitorMute.Reset();
  card.micMonitorLevel.Reset();
  card.micMonitorMute.Reset();
  card.micBoostSwitch.Reset();
  card.lineNoMonitorSwitch.Reset();
  card.bassControl.Reset();
  card.trebleControl.Reset();
  card.midrangeControl.Reset();
  card.micBoostLevel.Reset();
}

}  // namespace tavin
