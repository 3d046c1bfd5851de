// The one process-wide record: the controls held between calls, the settings saved when they
// were found, the device names, and whether a device has been found. It is plain data: zero
// at load, no constructor or destructor, so the library runs no code of its own at load or
// unload (and releases nothing then: a host closes the card before it unloads the library).
#pragma once

#include <type_traits>

#include "platform/platform.h"

namespace tavin {

// What the accessors report through their status pointer, tested in the order NotOpen,
// NoControl, Failed.
enum ControlStatus : int {
  StatusOk = 0,         // the platform call on the control succeeded
  StatusNoControl = 1,  // the control's slot is empty
  StatusFailed = 2,     // the platform call on the control failed
  StatusNotOpen = 3,    // no device has been found since load or the last close
};

// One counted reference owned by the record. Put and Reset release what the slot held.
template <class T>
class Slot {
 public:
  constexpr Slot() = default;

  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // Takes over `adopted` (may be null), releasing the reference held before.
  void Put(T* adopted) {
    T* old = ptr_;
    ptr_ = adopted;
    if (old != nullptr) old->Release();
  }
  void Reset() { Put(nullptr); }

 private:
  T* ptr_ = nullptr;
};

// The microphone boost switch: an automatic gain control where the part has one, else a
// loudness control. Both answer GetEnabled and SetEnabled, and the accessors use nothing else.
class SwitchSlot {
 public:
  constexpr SwitchSlot() = default;

  explicit operator bool() const { return agc_ || loudness_; }
  void PutAgc(IAudioAutoGainControl* adopted) {
    Reset();
    agc_.Put(adopted);
  }
  void PutLoudness(IAudioLoudness* adopted) {
    Reset();
    loudness_.Put(adopted);
  }
  void Reset() {
    agc_.Reset();
    loudness_.Reset();
  }
  HRESULT GetEnabled(BOOL* enabled) const {
    return agc_ ? agc_->GetEnabled(enabled) : loudness_->GetEnabled(enabled);
  }
  HRESULT SetEnabled(BOOL enable, LPCGUID context) const {
    return agc_ ? agc_->SetEnabled(enable, context) : loudness_->SetEnabled(enable, context);
  }

 private:
  Slot<IAudioAutoGainControl> agc_;
  Slot<IAudioLoudness> loudness_;
};

// An 8-bit string on the library's heap (malloc/free), owned by the record.
class NameSlot {
 public:
  constexpr NameSlot() = default;

  const char* Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  void Put(char* adopted);
  void Reset() { Put(nullptr); }

 private:
  char* text_ = nullptr;
};

// The identifier string of the endpoint last found, in task memory (CoTaskMemFree).
class IdSlot {
 public:
  constexpr IdSlot() = default;

  LPCWSTR Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  void Put(LPWSTR adopted);
  void Reset() { Put(nullptr); }

 private:
  LPWSTR text_ = nullptr;
};

struct SoundCardState {
  // The sound card's controls, emptied together by ReleaseControls.
  Slot<IAudioEndpointVolume> masterEndpointVolume;
  Slot<IAudioEndpointVolume> micEndpointVolume;
  Slot<IAudioEndpointVolume> lineEndpointVolume;
  Slot<IAudioVolumeLevel> lineMonitorLevel;
  Slot<IAudioMute> lineMonitorMute;
  Slot<IAudioVolumeLevel> micMonitorLevel;
  Slot<IAudioMute> micMonitorMute;
  SwitchSlot micBoostSwitch;
  Slot<IAudioAutoGainControl> lineNoMonitorSwitch;
  Slot<IAudioBass> bassControl;
  Slot<IAudioTreble> trebleControl;
  Slot<IAudioMidrange> midrangeControl;
  Slot<IAudioVolumeLevel> micBoostLevel;

  // The virtual device lives apart: only OpenVirtual_1 and CloseVirtual_1 touch it.
  Slot<IAudioEndpointVolume> virtualEndpointVolume;

  // Settings read when each control was found; written back by a restoring close. A value
  // means something only while its control's slot is filled.
  float savedMasterLevel = 0;
  BOOL savedMasterMute = 0;
  float savedBassLevel = 0;
  float savedTrebleLevel = 0;
  float savedMidrangeLevel = 0;
  float savedLineMonitorLevel = 0;
  BOOL savedLineMonitorMute = 0;
  float savedMicMonitorLevel = 0;
  BOOL savedMicMonitorMute = 0;
  float savedMicRecordLevel = 0;
  BOOL savedMicBoost = 0;
  float savedMicBoostLevel = 0;
  float savedLineRecordLevel = 0;
  BOOL savedLineNoMonitor = 0;

  // The endpoint last found by a lookup, and the names of the opened devices (255-byte
  // buffers: at most 254 characters and a terminator).
  NameSlot foundDeviceName;
  IdSlot foundDeviceId;
  NameSlot playbackDeviceName;
  NameSlot micDeviceName;
  NameSlot lineDeviceName;

  // Set by every successful lookup, cleared only by CloseSoundCard. The accessors test it.
  bool deviceOpen = false;
};

static_assert(std::is_trivially_destructible_v<SoundCardState>,
              "the record must need no code at unload");

extern constinit SoundCardState card;

// Releases and empties the thirteen device slots in their fixed order. The virtual device,
// the names, the saved settings and deviceOpen are left as they are.
void ReleaseControls();

}  // namespace tavin
