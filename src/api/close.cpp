// Closing the sound card, optionally writing every saved setting back first.
#include <tavinsound.h>

#include "api/percent.h"
#include "api/ranges.h"
#include "state/sound_card_state.h"

namespace tavin {
namespace {

// The top of the range a volume control reports now.
float MaximumNow(IAudioEndpointVolume* volume) { return EndpointRange(volume).maximum; }
float MaximumNow(IPerChannelDbLevel* level) { return PartRange(level).maximum; }

// Calls a setter with `value`. Results and statuses are discarded: a close reports nothing.
template <class Setter, class Value>
void Write(Setter set, Value value) {
  int ignored = 0;
  set(value, &ignored);
}

// The ways a saved setting becomes its setter's argument, one for each word of the restore
// steps' last column.

// A level in dB, as a percent of the range the control reports now. An empty slot has no range
// to read: its setter is not called.
template <class Setter, class Control>
void RestorePercent(Setter set, const Slot<Control>& slot, float level) {
  if (slot) Write(set, LevelToPercent(level, MaximumNow(slot.Get())));
}

template <class Setter, class Holder>
void RestoreState(Setter set, const Holder&, BOOL state) {
  Write(set, state);
}

template <class Setter, class Holder>
void RestoreStateAs0Or1(Setter set, const Holder&, BOOL state) {
  Write(set, state != 0 ? 1 : 0);
}

template <class Setter, class Holder>
void RestoreLevel(Setter set, const Holder&, float level) {
  Write(set, level);
}

template <class Setter, class Holder>
void RestoreWholeDecibels(Setter set, const Holder&, float level) {
  Write(set, TruncateToInt(level));
}

#define TAVIN_RESTORE_PERCENT RestorePercent
#define TAVIN_RESTORE_STATE RestoreState
#define TAVIN_RESTORE_STATE_0_OR_1 RestoreStateAs0Or1
#define TAVIN_RESTORE_LEVEL RestoreLevel
#define TAVIN_RESTORE_WHOLE_DB RestoreWholeDecibels

// Writes every saved setting back through the exported setters, in the order of the restore
// steps. A setter whose slot is empty writes nothing; a failure does not stop the rest.
void RestoreSavedSettings() {
#define TAVIN_RESTORE_STEP(setter, slot, saved, how) \
  TAVIN_RESTORE_##how(setter, card.slot, card.saved);
  TAVINSOUND_RESTORE_STEPS(TAVIN_RESTORE_STEP)
#undef TAVIN_RESTORE_STEP
}

#undef TAVIN_RESTORE_WHOLE_DB
#undef TAVIN_RESTORE_LEVEL
#undef TAVIN_RESTORE_STATE_0_OR_1
#undef TAVIN_RESTORE_STATE
#undef TAVIN_RESTORE_PERCENT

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
