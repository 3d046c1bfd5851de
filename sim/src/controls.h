// The controls: a part's levels, mute and switches, and an endpoint's volume.
#pragma once

#include "calls.h"

namespace tavinsim {

// One idiom for every control: a class template over the control's interface I, which takes
// its identity (kItfOf<I>) and the methods it counts (MethodOf<I>("GetLevel")) from I.

struct LevelRange {
  // Defaults are zeros; a card read through ReadLevels has min no greater than max and a step of 0
  // or more.
  float min = 0;
  float max = 0;
  float step = 0;
};

// IAudioVolumeLevel, IAudioBass, IAudioTreble, IAudioMidrange.
template <class I>
class LevelControl final : public I {
 public:
  // Declares QueryInterface, defined in controls.cpp, and sends AddRef and Release to the member
  // o, which the class must therefore have.
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* channels) override;
  HRESULT STDMETHODCALLTYPE GetLevelRange(UINT channel, float* minLevelDB, float* maxLevelDB,
                                          float* stepping) override;
  HRESULT STDMETHODCALLTYPE GetLevel(UINT channel, float* levelDB) override;
  HRESULT STDMETHODCALLTYPE SetLevel(UINT channel, float levelDB, LPCGUID eventContext) override;
  // These answer E_NOTIMPL after the usual opening, so injected failures and fail rules still
  // apply to them.
  TAVINSIM_NOT_MODELLED(I, SetLevelUniform, float, LPCGUID)
  TAVINSIM_NOT_MODELLED(I, SetLevelAllChannels, float*, ULONG, LPCGUID)

  Object o;
  // One range for every channel; levels holds one entry per channel, its size is the channel
  // count, and SetLevel keeps each entry within range.
  LevelRange range;
  std::vector<float> levels;
};
using VolumeControl = LevelControl<IAudioVolumeLevel>;
using BassControl = LevelControl<IAudioBass>;
using TrebleControl = LevelControl<IAudioTreble>;
using MidrangeControl = LevelControl<IAudioMidrange>;

// IAudioAutoGainControl and IAudioLoudness: a switch that keeps the exact value it is given.
template <class I>
class SwitchControl final : public I {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) override;

  Object o;
  // Starts at 0 and keeps whatever BOOL SetEnabled is given.
  BOOL value = 0;
};
using AgcControl = SwitchControl<IAudioAutoGainControl>;
using LoudnessControl = SwitchControl<IAudioLoudness>;

// A part's IAudioMute, holding one BOOL; SetMute answers S_OK even when nothing changes.
class MuteControl final : public IAudioMute {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID eventContext) override;
  HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override;

  Object o;
  BOOL value = 0;
};

// Models levels in dB, mute and the range; the scalar, stepping, hardware-support and notification
// methods answer E_NOTIMPL.
class EndpointVolume final : public IAudioEndpointVolume {
 public:
  using I = IAudioEndpointVolume;
  TAVINSIM_IUNKNOWN
  TAVINSIM_NOT_MODELLED(I, RegisterControlChangeNotify, IAudioEndpointVolumeCallback*)
  TAVINSIM_NOT_MODELLED(I, UnregisterControlChangeNotify, IAudioEndpointVolumeCallback*)
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float levelDB, LPCGUID eventContext) override;
  TAVINSIM_NOT_MODELLED(I, SetMasterVolumeLevelScalar, float, LPCGUID)
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float* levelDB) override;
  TAVINSIM_NOT_MODELLED(I, GetMasterVolumeLevelScalar, float*)
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT channel, float levelDB,
                                                  LPCGUID eventContext) override;
  // The _AT form passes the channel index on as the call's argument.
  TAVINSIM_NOT_MODELLED_AT(I, SetChannelVolumeLevelScalar, float, LPCGUID)
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT channel, float* levelDB) override;
  TAVINSIM_NOT_MODELLED_AT(I, GetChannelVolumeLevelScalar, float*)
  HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID eventContext) override;
  HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override;
  TAVINSIM_NOT_MODELLED(I, GetVolumeStepInfo, UINT*, UINT*)
  TAVINSIM_NOT_MODELLED(I, VolumeStepUp, LPCGUID)
  TAVINSIM_NOT_MODELLED(I, VolumeStepDown, LPCGUID)
  TAVINSIM_NOT_MODELLED(I, QueryHardwareSupport, DWORD*)
  HRESULT STDMETHODCALLTYPE GetVolumeRange(float* minDB, float* maxDB,
                                           float* incrementDB) override;

  Object o;
  LevelRange range;
  // One level per channel, all held within range by the setters; the master level is the highest
  // of them.
  std::vector<float> levels;
  BOOL mute = 0;
};

}  // namespace tavinsim
