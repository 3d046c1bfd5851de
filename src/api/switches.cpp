// The twelve switch accessors. States cross unchanged as the platform's BOOL: a getter returns
// whatever non-zero value the platform wrote, and a setter hands the caller's value on. Every
// setter returns 0; only the status tells the outcome.
#include <tavinsound.h>

#include "api/accessor.h"

namespace tavin {
namespace {

// The state that `read` gives, as the platform wrote it: 0 with StatusFailed when the read
// fails.
template <class Read>
BOOL ReadState(Read read, int* status) {
  BOOL state = 0;
  if (read(&state) != S_OK) {
    *status = StatusFailed;
    return 0;
  }
  *status = StatusOk;
  return state;
}

template <class Control>
BOOL GetMuteState(Control& control, int* status) {
  return ReadState([&control](BOOL* state) { return control.GetMute(state); }, status);
}

template <class Control>
BOOL GetEnabledState(Control& control, int* status) {
  return ReadState([&control](BOOL* state) { return control.GetEnabled(state); }, status);
}

// The endpoint mutes of the master and virtual devices report a failed write as
// StatusNoControl, the same code as an empty slot; hosts have always seen it so. The endpoint
// answers S_FALSE when the state does not change, which counts as a failure here too.
int SetEndpointMute(IAudioEndpointVolume* volume, BOOL state, int* status) {
  *status = volume->SetMute(state, nullptr) == S_OK ? StatusOk : StatusNoControl;
  return 0;
}

}  // namespace
}  // namespace tavin

using namespace tavin;

extern "C" {

int TAVINSOUND_CALL GetMasterMute(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.masterEndpointVolume, status)) return 0;
  return GetMuteState(*card.masterEndpointVolume.Get(), status);
}

// Only the low 8 bits of the state are used: 256 unmutes.
int TAVINSOUND_CALL SetMasterMute(int mute, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.masterEndpointVolume, status)) return 0;
  return SetEndpointMute(card.masterEndpointVolume.Get(), mute & 0xFF, status);
}

int TAVINSOUND_CALL GetVirtualMute(int* status) {
  if (!ReadyToCall(kVirtualDevice, card.virtualEndpointVolume, status)) return 0;
  return GetMuteState(*card.virtualEndpointVolume.Get(), status);
}

int TAVINSOUND_CALL SetVirtualMute(int mute, int* status) {
  if (!ReadyToCall(kVirtualDevice, card.virtualEndpointVolume, status)) return 0;
  return SetEndpointMute(card.virtualEndpointVolume.Get(), mute, status);
}

int TAVINSOUND_CALL GetLinePlayBackMute(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineMonitorMute, status)) return 0;
  return GetMuteState(*card.lineMonitorMute.Get(), status);
}

int TAVINSOUND_CALL SetLinePlayBackMute(int mute, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineMonitorMute, status)) return 0;
  *status = card.lineMonitorMute->SetMute(mute, nullptr) == S_OK ? StatusOk : StatusFailed;
  return 0;
}

int TAVINSOUND_CALL GetMicPlayBackMute(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micMonitorMute, status)) return 0;
  return GetMuteState(*card.micMonitorMute.Get(), status);
}

// As for the microphone monitor's level, ERROR_INVALID_FUNCTION counts as success.
int TAVINSOUND_CALL SetMicPlayBackMute(int mute, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micMonitorMute, status)) return 0;
  const HRESULT hr = card.micMonitorMute->SetMute(mute, nullptr);
  *status = hr == S_OK || hr == kInvalidFunction ? StatusOk : StatusFailed;
  return 0;
}

int TAVINSOUND_CALL GetMicBoost(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micBoostSwitch, status)) return 0;
  return GetEnabledState(card.micBoostSwitch, status);
}

int TAVINSOUND_CALL SetMicBoost(int on, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.micBoostSwitch, status)) return 0;
  *status = card.micBoostSwitch.SetEnabled(on, nullptr) == S_OK ? StatusOk : StatusFailed;
  return 0;
}

int TAVINSOUND_CALL GetNoMonitor(int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineNoMonitorSwitch, status)) return 0;
  return GetEnabledState(*card.lineNoMonitorSwitch.Get(), status);
}

int TAVINSOUND_CALL SetNoMonitor(int on, int* status) {
  if (!ReadyToCall(kTestsDeviceOpen, card.lineNoMonitorSwitch, status)) return 0;
  *status = card.lineNoMonitorSwitch->SetEnabled(on, nullptr) == S_OK ? StatusOk : StatusFailed;
  return 0;
}

}  // extern "C"
