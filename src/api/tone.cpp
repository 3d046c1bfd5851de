// The tone and boost-level accessors, in decibels. Levels are held by the platform as floats
// per channel. The results are part of the interface as hosts know it: GetMidRange and
// SetMidRange return 1 on every path, and GetEQRange returns a status code.
#include <tavinsound.h>

#include "api/accessor.h"
#include "api/percent.h"

namespace tavin {
namespace {

// Channel 0 of a tone control into `level` (0.0 unless the read succeeds). 0 on success, 1
// otherwise.
int GetToneLevel(IPerChannelDbLevel* control, double* level, int* status) {
  float value = 0;
  if (control->GetLevel(0, &value) != S_OK) {
    *status = StatusFailed;
    return 1;
  }
  *level = value;
  *status = StatusOk;
  return 0;
}

// The same level on every channel, in ascending order, without stopping at a failure. The
// outcome is that of the last call made: the last channel's write, or the channel-count query
// itself when there are no channels. 0 on success, 1 otherwise.
int SetToneLevel(IPerChannelDbLevel* control, double level, int* status) {
  UINT channels = 0;
  HRESULT last = control->GetChannelCount(&channels);
  const float rounded = RoundToFloat(level);
  for (UINT channel = 0; channel < channels; ++channel) {
    last = control->SetLevel(channel, rounded, nullptr);
  }
  if (last != S_OK) {
    *status = StatusFailed;
    return 1;
  }
  *status = StatusOk;
  return 0;
}

// The first filled tone slot in the order bass, mid-range, treble; null when all are empty.
IPerChannelDbLevel* FirstToneControl() {
  if (card.bassControl) return card.bassControl.Get();
  if (card.midrangeControl) return card.midrangeControl.Get();
  if (card.trebleControl) return card.trebleControl.Get();
  return nullptr;
}

}  // namespace
}  // namespace tavin

using namespace tavin;

extern "C" {

int TAVINSOUND_CALL GetBass(double* level, int* status) {
  *level = 0.0;
  if (!ReadyToCall(kTestsDeviceOpen, card.bassControl, status)) return 1;
  return GetToneLevel(card.bassControl.Get(), level, status);
}

int TAVINSOUND_CALL SetBass(double level, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.bassControl, status)) return 1;
  return SetToneLevel(card.bassControl.Get(), level, status);
}

int TAVINSOUND_CALL GetTreble(double* level, int* status) {
  *level = 0.0;
  if (!ReadyToCall(kTestsDeviceOpen, card.trebleControl, status)) return 1;
  return GetToneLevel(card.trebleControl.Get(), level, status);
}

int TAVINSOUND_CALL SetTreble(double level, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.trebleControl, status)) return 1;
  return SetToneLevel(card.trebleControl.Get(), level, status);
}

int TAVINSOUND_CALL GetMidRange(double* level, int* status) {
  *level = 0.0;
  if (ReadyToCall(kTestsDeviceOpen, card.midrangeControl, status)) {
    (void)GetToneLevel(card.midrangeControl.Get(), level, status);  // the status tells
  }
  return 1;
}

int TAVINSOUND_CALL SetMidRange(double level, int* status) {
  if (ReadyToCall(kTestsDeviceOpen, card.midrangeControl, status)) {
    (void)SetToneLevel(card.midrangeControl.Get(), level, status);  // the status tells
  }
  return 1;
}

// One range, read from channel 0 of the first tone control found (bass, mid-range, treble),
// stands for all three. The range query is not examined: the result only tells whether a tone
// control was found, and a failed query gives the range 0.0 to 0.0.
int TAVINSOUND_CALL GetEQRange(double* minimum, double* maximum, double* step) {
  *minimum = 0.0;
  *maximum = 0.0;
  *step = 0.0;
  if (!card.deviceOpen) return StatusNotOpen;
  IPerChannelDbLevel* control = FirstToneControl();
  if (control == nullptr) return StatusNoControl;
  float low = 0;
  float high = 0;
  float stepping = 0;
  (void)control->GetLevelRange(0, &low, &high, &stepping);
  *minimum = low;
  *maximum = high;
  *step = stepping;
  return StatusOk;
}

int TAVINSOUND_CALL GetMicSliderBoost(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micBoostLevel, status)) return 0;
  float level = 0;
  if (card.micBoostLevel->GetLevel(0, &level) != S_OK) {
    *status = StatusFailed;
    return 0;
  }
  *status = StatusOk;
  return TruncateToInt(level);
}

// The status comes first here. The outputs are left untouched unless a range query is made.
int TAVINSOUND_CALL GetMicSliderDetails(int* status, int* minimum, int* maximum, int* step) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micBoostLevel, status)) return 1;
  float low = 0;
  float high = 0;
  float stepping = 0;
  if (card.micBoostLevel->GetLevelRange(0, &low, &high, &stepping) != S_OK) {
    *status = StatusFailed;
    *minimum = *maximum = *step = 0;
    return 1;
  }
  *status = StatusOk;
  *minimum = TruncateToInt(low);
  *maximum = TruncateToInt(high);
  *step = TruncateToInt(stepping);
  return 0;
}

// Channel 0 only; no channel count is asked for.
int TAVINSOUND_CALL SetMicSliderBoost(int level, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micBoostLevel, status)) return 1;
  if (card.micBoostLevel->SetLevel(0, static_cast<float>(level), nullptr) != S_OK) {
    *status = StatusFailed;
    return 1;
  }
  *status = StatusOk;
  return 0;
}

}  // extern "C"
