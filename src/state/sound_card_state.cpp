/*
 * Defines the single process-wide card record and how its name slots, identifier slot and
 * sound-card control slots release what they hold.
 */
#include "state/sound_card_state.h"

#include <cstdlib>

namespace tavin {

constinit SoundCardState card;

void NameSlot::Put(char* adopted) {
  char* old = text_;
  text_ = adopted;
  // free accepts null, so replacing an empty name slot needs no test here.
  std::free(old);
}

void IdSlot::Put(LPWSTR adopted) {
  LPWSTR old = text_;
  text_ = adopted;
  if (old != nullptr) CoTaskMemFree(old);
}

void ReleaseControls() {
  ForEachSoundCardSlot([](auto& slot, const char*, const char*) { slot.Reset(); });
}

}  // namespace tavin
