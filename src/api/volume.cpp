// The twelve volume accessors, in percent. The channel-count query is never examined: a failed
// one leaves 0 channels, and a write to no channels fails.
#include <tavinsound.h>

#include "api/accessor.h"
#include "api/percent.h"
#include "api/ranges.h"

namespace tavin {
namespace {

// The level that `read` gives (channel 0, or an endpoint's master level) as a percentage of
// `range`, read before it: 0 with StatusFailed when the read fails.
template <class Read>
int ReadPercent(const LevelRange& range, Read read, int* status) {
  float level = 0;
  if (read(&level) != S_OK) {
    *status = StatusFailed;
    return 0;
  }
  *status = StatusOk;
  return LevelToPercent(level, range.maximum);
}

// Channel 0 of an endpoint volume (master and virtual volumes).
int GetEndpointChannelPercent(IAudioEndpointVolume* volume, int* status) {
  return ReadPercent(
      EndpointRange(volume),
      [volume](float* level) { return volume->GetChannelVolumeLevel(0, level); }, status);
}

// The master level of an endpoint volume (recording volumes).
int GetEndpointMasterPercent(IAudioEndpointVolume* volume, int* status) {
  return ReadPercent(
      EndpointRange(volume), [volume](float* level) { return volume->GetMasterVolumeLevel(level); },
      status);
}

// Channel 0 of a part's volume level (monitor volumes).
int GetPartPercent(IAudioVolumeLevel* control, int* status) {
  return ReadPercent(
      PartRange(control), [control](float* level) { return control->GetLevel(0, level); }, status);
}

// Every channel receives the same level, in ascending order, without stopping at a failure;
// the last channel's result decides. With no channels nothing is written and the write fails.
template <class WriteChannel>
HRESULT WriteEveryChannel(UINT channels, WriteChannel write) {
  HRESULT last = E_FAIL;
  for (UINT channel = 0; channel < channels; ++channel) last = write(channel);
  return last;
}

// Master and virtual volumes: every channel of the endpoint. Returns the percentage on
// success and failure alike.
int SetEndpointChannelsPercent(IAudioEndpointVolume* volume, int percent, int* status) {
  const LevelRange range = EndpointRange(volume);
  UINT channels = 0;
  (void)volume->GetChannelCount(&channels);
  const float level = PercentToLevel(percent, range.minimum, range.maximum);
  const HRESULT hr = WriteEveryChannel(channels, [volume, level](UINT channel) {
    return volume->SetChannelVolumeLevel(channel, level, nullptr);
  });
  *status = hr == S_OK ? StatusOk : StatusFailed;
  return percent;
}

// Recording volumes: the endpoint's master level in one call. `zeroAs` is the percentage
// that 0 is computed as. Returns the percentage passed, on success and failure alike.
int SetEndpointMasterPercent(IAudioEndpointVolume* volume, int percent, int zeroAs,
                             int* status) {
  const LevelRange range = EndpointRange(volume);
  const float level = PercentToLevel(percent <= 0 ? zeroAs : percent, range.minimum, range.maximum);
  *status = volume->SetMasterVolumeLevel(level, nullptr) == S_OK ? StatusOk : StatusFailed;
  return percent;
}

// Monitor volumes: every channel of the part, with the range of channel 0. Returns the
// percentage on success and 0 on failure. `alsoSuccess` is one more result that counts as
// success (S_OK where there is none).
int SetPartChannelsPercent(IAudioVolumeLevel* control, int percent, HRESULT alsoSuccess,
                           int* status) {
  const LevelRange range = PartRange(control);
  UINT channels = 0;
  (void)control->GetChannelCount(&channels);
  const float level = PercentToLevel(percent, range.minimum, range.maximum);
  const HRESULT hr = WriteEveryChannel(channels, [control, level](UINT channel) {
    return control->SetLevel(channel, level, nullptr);
  });
  if (hr != S_OK && hr != alsoSuccess) {
    *status = StatusFailed;
    return 0;
  }
  *status = StatusOk;
  return percent;
}

}  // namespace
}  // namespace tavin

using namespace tavin;

extern "C" {

int TAVINSOUND_CALL GetMasterVolume(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.masterEndpointVolume, status)) return 0;
  return GetEndpointChannelPercent(card.masterEndpointVolume.Get(), status);
}

int TAVINSOUND_CALL SetMasterVolume(int percent, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.masterEndpointVolume, status)) return 0;
  return SetEndpointChannelsPercent(card.masterEndpointVolume.Get(), percent, status);
}

int TAVINSOUND_CALL GetVirtualVolume(int* status) {
  if (!ReadyToCall(kVirtualDevice, card.virtualEndpointVolume, status)) return 0;
  return GetEndpointChannelPercent(card.virtualEndpointVolume.Get(), status);
}

int TAVINSOUND_CALL SetVirtualVolume(int percent, int* status) {
  if (!ReadyToCall(kVirtualDevice, card.virtualEndpointVolume, status)) return 0;
  return SetEndpointChannelsPercent(card.virtualEndpointVolume.Get(), percent, status);
}

int TAVINSOUND_CALL GetMicRecordVolume(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micEndpointVolume, status)) return 0;
  return GetEndpointMasterPercent(card.micEndpointVolume.Get(), status);
}

int TAVINSOUND_CALL SetMicRecordVolume(int percent, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micEndpointVolume, status)) return 0;
  return SetEndpointMasterPercent(card.micEndpointVolume.Get(), percent, 0, status);
}

int TAVINSOUND_CALL GetLineRecordVolume(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineEndpointVolume, status)) return 0;
  return GetEndpointMasterPercent(card.lineEndpointVolume.Get(), status);
}

// Hosts rely on 0 leaving the line input audible: it is computed as 1, the maximum - 40 dB.
int TAVINSOUND_CALL SetLineRecordVolume(int percent, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineEndpointVolume, status)) return 0;
  return SetEndpointMasterPercent(card.lineEndpointVolume.Get(), percent, 1, status);
}

int TAVINSOUND_CALL GetLinePlayBack(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineMonitorLevel, status)) return 0;
  return GetPartPercent(card.lineMonitorLevel.Get(), status);
}

int TAVINSOUND_CALL SetLinePlayBack(int percent, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineMonitorLevel, status)) return 0;
  return SetPartChannelsPercent(card.lineMonitorLevel.Get(), percent, S_OK, status);
}

int TAVINSOUND_CALL GetMicPlayBack(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micMonitorLevel, status)) return 0;
  return GetPartPercent(card.micMonitorLevel.Get(), status);
}

// Some drivers answer the microphone monitor's write with ERROR_INVALID_FUNCTION although the
// level took effect: that result counts as success here.
int TAVINSOUND_CALL SetMicPlayBack(int percent, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micMonitorLevel, status)) return 0;
  return SetPartChannelsPercent(card.micMonitorLevel.Get(), percent, kInvalidFunction, status);
}

}  // extern "C"
