// The controls: a part's levels, mute and switches, and an endpoint's volume.
// Every method checks, in this order: the call's opening (Call), the output pointers
// (E_POINTER), the arguments (E_INVALIDARG), and only then works. A call that fails writes
// nothing to its outputs.
#include "objects.h"

namespace tavinsim {

namespace {

// Both ends are inclusive and step is not enforced, so any value from min to max is accepted.
bool InRange(const LevelRange& range, float level) {
  // NaN fails both comparisons.
  return level >= range.min && level <= range.max;
}

}  // namespace

// ---- Level controls -------------------------------------------------------------------------

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::QueryInterface(REFIID iid, void** out) {
  // Every face points at this object itself, and each successful answer hands out one more
  // reference on o.
  return DoQueryInterface(o, iid, out,
                          {FaceOf<IUnknown>(this), FaceOf<IPerChannelDbLevel>(this),
                           FaceOf<I>(this)});
}

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::GetChannelCount(UINT* channels) {
  const Call call(o, MethodOf<I>("GetChannelCount"));
  if (call.Stops()) return call.Answer();
  // The count is the number of levels; HandCount refuses a null pointer.
  return HandCount(levels, channels);
}

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::GetLevelRange(UINT channel, float* minLevelDB,
                                                         float* maxLevelDB, float* stepping) {
  // The channel is passed to Enter as the call's argument.
  const Call call(o, MethodOf<I>("GetLevelRange"), channel);
  if (call.Stops()) return call.Answer();
  if (minLevelDB == nullptr || maxLevelDB == nullptr || stepping == nullptr) return E_POINTER;
  // All channels share one range, so the channel is only checked for bounds.
  if (channel >= levels.size()) return E_INVALIDARG;
  *minLevelDB = range.min;
  *maxLevelDB = range.max;
  *stepping = range.step;
  return S_OK;
}

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::GetLevel(UINT channel, float* levelDB) {
  const Call call(o, MethodOf<I>("GetLevel"), channel);
  if (call.Stops()) return call.Answer();
  if (levelDB == nullptr) return E_POINTER;
  if (channel >= levels.size()) return E_INVALIDARG;
  *levelDB = levels[channel];
  return S_OK;
}

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::SetLevel(UINT channel, float levelDB,
                                                    LPCGUID /*eventContext*/) {
  const Call call(o, MethodOf<I>("SetLevel"), channel);
  if (call.Stops()) return call.Answer();
  // There is no output, so no E_POINTER check; a bad channel or out-of-range level changes
  // nothing. eventContext is ignored and no notification is made.
  if (channel >= levels.size() || !InRange(range, levelDB)) return E_INVALIDARG;
  levels[channel] = levelDB;
  return S_OK;
}

template class LevelControl<IAudioVolumeLevel>;
template class LevelControl<IAudioBass>;
template class LevelControl<IAudioTreble>;
template class LevelControl<IAudioMidrange>;

// ---- Mute and switches ----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE MuteControl::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IAudioMute>(this)});
}

// Any BOOL is stored as given, 2 included, and GetMute returns it unchanged.
HRESULT STDMETHODCALLTYPE MuteControl::SetMute(BOOL mute, LPCGUID /*eventContext*/) {
  const Call call(o, MethodOf<IAudioMute>("SetMute"));
  if (call.Stops()) return call.Answer();
  value = mute;  // a part's mute answers S_OK whether or not the state changes
  return S_OK;
}

HRESULT STDMETHODCALLTYPE MuteControl::GetMute(BOOL* mute) {
  const Call call(o, MethodOf<IAudioMute>("GetMute"));
  if (call.Stops()) return call.Answer();
  if (mute == nullptr) return E_POINTER;
  *mute = value;
  return S_OK;
}

template <class I>
HRESULT STDMETHODCALLTYPE SwitchControl<I>::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<I>(this)});
}

template <class I>
HRESULT STDMETHODCALLTYPE SwitchControl<I>::GetEnabled(BOOL* enabled) {
  const Call call(o, MethodOf<I>("GetEnabled"));
  if (call.Stops()) return call.Answer();
  if (enabled == nullptr) return E_POINTER;
  *enabled = value;
  return S_OK;
}

template <class I>
HRESULT STDMETHODCALLTYPE SwitchControl<I>::SetEnabled(BOOL enable, LPCGUID /*eventContext*/) {
  const Call call(o, MethodOf<I>("SetEnabled"));
  if (call.Stops()) return call.Answer();
  // Unlike EndpointVolume::SetMute, this answers S_OK whether or not the value changes.
  value = enable;
  return S_OK;
}

template class SwitchControl<IAudioAutoGainControl>;
template class SwitchControl<IAudioLoudness>;

// ---- Endpoint volume ------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE EndpointVolume::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out,
                          {FaceOf<IUnknown>(this), FaceOf<IAudioEndpointVolume>(this)});
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetChannelCount(UINT* count) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetChannelCount"));
  if (call.Stops()) return call.Answer();
  return HandCount(levels, count);
}

// Moves every channel by the same amount so that the highest lands exactly on the level; a
// channel the move would take below the minimum stays at the minimum.
HRESULT STDMETHODCALLTYPE EndpointVolume::SetMasterVolumeLevel(float levelDB,
                                                               LPCGUID /*eventContext*/) {
  // With range -60..0 and levels [-10, -30], setting -50 gives a move of -40: the highest channel
  // becomes -50 and the other, at -70, stays at -60. With no channels a valid level answers S_OK
  // and stores nothing.
  const Call call(o, MethodOf<IAudioEndpointVolume>("SetMasterVolumeLevel"));
  if (call.Stops()) return call.Answer();
  if (!InRange(range, levelDB)) return E_INVALIDARG;
  if (levels.empty()) return S_OK;
  float highest = levels[0];
  for (float level : levels) highest = level > highest ? level : highest;
  // The move is worked out in double; every channel equal to the highest is assigned levelDB
  // directly, so it lands exactly.
  const double move = static_cast<double>(levelDB) - static_cast<double>(highest);
  for (float& level : levels) {
    if (level == highest) {
      level = levelDB;
    } else {
      const float moved = static_cast<float>(static_cast<double>(level) + move);
      // Only the minimum needs a clamp: the other channels start below the highest and so end
      // below levelDB, which InRange holds to max.
      level = moved < range.min ? range.min : moved;
    }
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetMasterVolumeLevel(float* levelDB) {
  // The master is the highest channel, the same measure SetMasterVolumeLevel moves.
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetMasterVolumeLevel"));
  if (call.Stops()) return call.Answer();
  if (levelDB == nullptr) return E_POINTER;
  // With no channel at all the master stands at the bottom of the range.
  float highest = levels.empty() ? range.min : levels[0];
  for (float level : levels) highest = level > highest ? level : highest;
  *levelDB = highest;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::SetChannelVolumeLevel(UINT channel, float levelDB,
                                                                LPCGUID /*eventContext*/) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("SetChannelVolumeLevel"), channel);
  if (call.Stops()) return call.Answer();
  // Only this channel changes, so the master level can rise or fall with it.
  if (channel >= levels.size() || !InRange(range, levelDB)) return E_INVALIDARG;
  levels[channel] = levelDB;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetChannelVolumeLevel(UINT channel, float* levelDB) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetChannelVolumeLevel"), channel);
  if (call.Stops()) return call.Answer();
  if (levelDB == nullptr) return E_POINTER;
  if (channel >= levels.size()) return E_INVALIDARG;
  *levelDB = levels[channel];
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::SetMute(BOOL newMute, LPCGUID /*eventContext*/) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("SetMute"));
  if (call.Stops()) return call.Answer();
  // The comparison is on truth values, so going from 1 to 2 answers S_FALSE while still storing 2.
  const bool changed = (mute != 0) != (newMute != 0);
  mute = newMute;
  return changed ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetMute(BOOL* out) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetMute"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  *out = mute;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetVolumeRange(float* minDB, float* maxDB,
                                                         float* incrementDB) {
  // The range does not depend on the channels, so it is given even with none.
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetVolumeRange"));
  if (call.Stops()) return call.Answer();
  if (minDB == nullptr || maxDB == nullptr || incrementDB == nullptr) return E_POINTER;
  *minDB = range.min;
  *maxDB = range.max;
  *incrementDB = range.step;
  return S_OK;
}

}  // namespace tavinsim
