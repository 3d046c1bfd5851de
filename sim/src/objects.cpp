// The platform's COM objects. Every method checks, in this order: the call's opening (Call),
// the output pointers (E_POINTER), the arguments (E_INVALIDARG), and only then works. A call
// that fails writes nothing to its outputs.
#include "objects.h"

#include <new>

namespace tavinsim {

// Handout counts one more reference to the object, to the whole process (outstandingRefs) and to
// the card. It also records that the card has handed something out. Every method that returns an
// object pointer calls it.
void Handout(Object& o) {
  ++o.handed;
  ++g_rt.acc.outstandingRefs;
  o.card->handedEver = true;
  ++o.card->outstanding;
}

// The result is the object's new count. An AddRef after the count reached zero is also recorded in
// callsOnReleased.
ULONG DoAddRef(Object& o) {
  const SimLock lock;
  // An AddRef through a fully released object is a use after release; it still counts, so
  // the matching Release balances.
  if (o.handed == 0) ++g_rt.acc.callsOnReleased;
  Handout(o);
  return o.handed;
}

// Release never frees anything here. At zero the call only counts an over-release and answers 0.
// Otherwise all three counters that Handout raised go down by one.
ULONG DoRelease(Object& o) {
  const SimLock lock;
  if (o.handed == 0) {
    ++g_rt.acc.overReleases;
    return 0;
  }
  --o.handed;
  --g_rt.acc.outstandingRefs;
  --o.card->outstanding;
  return o.handed;
}

// Call comes first, with the interface as its argument, then the output check. Only a listed face
// is written and handed out. An unknown iid answers E_NOINTERFACE and leaves *out untouched.
HRESULT DoQueryInterface(Object& o, REFIID iid, void** out, std::initializer_list<Face> faces) {
  const Itf itf = InterfaceOf(iid);
  const Call call(o, MethodOf<IUnknown>("QueryInterface"), static_cast<std::uint32_t>(itf));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  for (const Face& face : faces) {
    if (face.itf == itf) {
      *out = face.pointer;
      Handout(o);
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

namespace {

bool InRange(const LevelRange& range, float level) {
  // NaN fails both comparisons.
  return level >= range.min && level <= range.max;
}

// Task-memory copies are made with counted set to true. On allocation failure *out stays as it
// was.
HRESULT HandTaskString(const std::u16string& text, LPWSTR* out) {
  LPWSTR copy = AllocTaskString(text, /*counted=*/true);
  if (copy == nullptr) return E_OUTOFMEMORY;
  *out = copy;
  return S_OK;
}

}  // namespace

// ---- Level controls -------------------------------------------------------------------------

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::QueryInterface(REFIID iid, void** out) {
  // A level control answers IUnknown, IPerChannelDbLevel and its own interface I, all with one
  // Object.
  return DoQueryInterface(o, iid, out,
                          {FaceOf<IUnknown>(this), FaceOf<IPerChannelDbLevel>(this),
                           FaceOf<I>(this)});
}

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::GetChannelCount(UINT* channels) {
  const Call call(o, MethodOf<I>("GetChannelCount"));
  if (call.Stops()) return call.Answer();
  if (channels == nullptr) return E_POINTER;
  *channels = static_cast<UINT>(levels.size());
  return S_OK;
}

template <class I>
HRESULT STDMETHODCALLTYPE LevelControl<I>::GetLevelRange(UINT channel, float* minLevelDB, float* maxLevelDB,
                                          float* stepping) {
  // The channel travels with the call as its argument. Every channel shares one range, so the
  // channel is only checked against the channel count.
  const Call call(o, MethodOf<I>("GetLevelRange"), channel);
  if (call.Stops()) return call.Answer();
  if (minLevelDB == nullptr || maxLevelDB == nullptr || stepping == nullptr) return E_POINTER;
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
HRESULT STDMETHODCALLTYPE LevelControl<I>::SetLevel(UINT channel, float levelDB, LPCGUID /*eventContext*/) {
  const Call call(o, MethodOf<I>("SetLevel"), channel);
  if (call.Stops()) return call.Answer();
  // No rounding to the step is done. With a range of -96 to 0, SetLevel(0, 3.0) and any NaN are
  // refused with E_INVALIDARG, and the level is left unchanged.
  if (channel >= levels.size() || !InRange(range, levelDB)) return E_INVALIDARG;
  levels[channel] = levelDB;
  return S_OK;
}

// The template methods are defined in this file, so each interface the loader uses is instantiated
// here.
template class LevelControl<IAudioVolumeLevel>;
template class LevelControl<IAudioBass>;
template class LevelControl<IAudioTreble>;
template class LevelControl<IAudioMidrange>;

// ---- Mute and switches ----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE MuteControl::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IAudioMute>(this)});
}

// The BOOL is stored as given, so 2 reads back as 2.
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
  // Like MuteControl, this stores any BOOL and answers S_OK whether or not the state changed.
  value = enable;
  return S_OK;
}

template class SwitchControl<IAudioAutoGainControl>;
template class SwitchControl<IAudioLoudness>;

// ---- Endpoint volume ------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE EndpointVolume::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IAudioEndpointVolume>(this)});
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetChannelCount(UINT* count) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetChannelCount"));
  if (call.Stops()) return call.Answer();
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(levels.size());
  return S_OK;
}

// Moves every channel by the same amount so that the highest lands exactly on the level; a
// channel the move would take below the minimum stays at the minimum.
HRESULT STDMETHODCALLTYPE EndpointVolume::SetMasterVolumeLevel(float levelDB, LPCGUID /*eventContext*/) {
  // Example: levels {-10, -20}, range -96 to 0. A call with -5 moves by +5 and gives {-5, -15}. A
  // call with -90 moves by -80; the second channel would reach -100 and stays at -96.
  const Call call(o, MethodOf<IAudioEndpointVolume>("SetMasterVolumeLevel"));
  if (call.Stops()) return call.Answer();
  if (!InRange(range, levelDB)) return E_INVALIDARG;
  // With no channels, an in-range level is accepted and changes nothing.
  if (levels.empty()) return S_OK;
  float highest = levels[0];
  for (float level : levels) highest = level > highest ? level : highest;
  // The shift is computed in double. The highest channels take levelDB directly, so they land on
  // it exactly.
  const double move = static_cast<double>(levelDB) - static_cast<double>(highest);
  for (float& level : levels) {
    if (level == highest) {
      level = levelDB;
    } else {
      const float moved = static_cast<float>(static_cast<double>(level) + move);
      level = moved < range.min ? range.min : moved;
    }
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EndpointVolume::GetMasterVolumeLevel(float* levelDB) {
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
  // Unlike the master setter, this moves one channel alone, with no clamping. An out-of-range
  // level is refused instead.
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
  // The comparison is by truth value. Mute 1 followed by SetMute(2) counts as unchanged: it
  // answers S_FALSE yet still stores 2.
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

HRESULT STDMETHODCALLTYPE EndpointVolume::GetVolumeRange(float* minDB, float* maxDB, float* incrementDB) {
  const Call call(o, MethodOf<IAudioEndpointVolume>("GetVolumeRange"));
  if (call.Stops()) return call.Answer();
  if (minDB == nullptr || maxDB == nullptr || incrementDB == nullptr) return E_POINTER;
  *minDB = range.min;
  *maxDB = range.max;
  *incrementDB = range.step;
  return S_OK;
}

// ---- Parts lists, parts, connectors, topologies ---------------------------------------------

HRESULT STDMETHODCALLTYPE PartsList::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IPartsList>(this)});
}

HRESULT STDMETHODCALLTYPE PartsList::GetCount(UINT* count) {
  const Call call(o, MethodOf<IPartsList>("GetCount"));
  if (call.Stops()) return call.Answer();
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(parts.size());
  return S_OK;
}

// The node goes out as its IPart face, and its own Object is counted, not the list's.
HRESULT STDMETHODCALLTYPE PartsList::GetPart(UINT index, IPart** part) {
  const Call call(o, MethodOf<IPartsList>("GetPart"), index);
  if (call.Stops()) return call.Answer();
  if (part == nullptr) return E_POINTER;
  if (index >= parts.size()) return E_INVALIDARG;
  Node* node = parts[index];
  *part = static_cast<IPart*>(node);
  Handout(node->o);
  return S_OK;
}

// The IUnknown face is taken through IPart, so both kinds answer the same IUnknown pointer. Parts
// add ISubunit and connectors add IConnector.
HRESULT STDMETHODCALLTYPE Node::QueryInterface(REFIID iid, void** out) {
  IUnknown* self = static_cast<IPart*>(this);
  if (kind == NodeKind::Part) {
    return DoQueryInterface(o, iid, out,
                            {FaceOf<IUnknown>(self), FaceOf<IPart>(this), FaceOf<ISubunit>(this)});
  }
  return DoQueryInterface(o, iid, out,
                          {FaceOf<IUnknown>(self), FaceOf<IPart>(this), FaceOf<IConnector>(this)});
}

HRESULT STDMETHODCALLTYPE Node::GetName(LPWSTR* out) {
  const Call call(o, MethodOf<IPart>("GetName"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  // A card name given as null reads as E_FAIL, with nothing written.
  if (!name) return E_FAIL;
  return HandTaskString(wideName, out);
}

HRESULT STDMETHODCALLTYPE Node::GetGlobalId(LPWSTR* out) {
  const Call call(o, MethodOf<IPart>("GetGlobalId"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  return HandTaskString(globalId, out);
}

HRESULT STDMETHODCALLTYPE Node::GetControlInterfaceCount(UINT* count) {
  const Call call(o, MethodOf<IPart>("GetControlInterfaceCount"));
  if (call.Stops()) return call.Answer();
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(controlInterfaces.size());
  return S_OK;
}

// The entries were built at load, one for each control the node has, in the loader's fixed order.
HRESULT STDMETHODCALLTYPE Node::GetControlInterface(UINT index, IControlInterface** control) {
  const Call call(o, MethodOf<IPart>("GetControlInterface"), index);
  if (call.Stops()) return call.Answer();
  if (control == nullptr) return E_POINTER;
  if (index >= controlInterfaces.size()) return E_INVALIDARG;
  ControlInterface* entry = controlInterfaces[index].get();
  *control = entry;
  Handout(entry->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Node::GetPartType(PartType* type) {
  const Call call(o, MethodOf<IPart>("GetPartType"));
  if (call.Stops()) return call.Answer();
  if (type == nullptr) return E_POINTER;
  *type = kind == NodeKind::Part ? Subunit : Connector;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Node::EnumPartsIncoming(IPartsList** parts) {
  const Call call(o, MethodOf<IPart>("EnumPartsIncoming"));
  if (call.Stops()) return call.Answer();
  if (parts == nullptr) return E_POINTER;
  // The list exists only when at least one link ends at this node.
  if (!incoming) return E_NOTFOUND;
  *parts = incoming.get();
  Handout(incoming->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Node::EnumPartsOutgoing(IPartsList** parts) {
  const Call call(o, MethodOf<IPart>("EnumPartsOutgoing"));
  if (call.Stops()) return call.Answer();
  if (parts == nullptr) return E_POINTER;
  if (!outgoing) return E_NOTFOUND;
  *parts = outgoing.get();
  Handout(outgoing->o);
  return S_OK;
}

// Every node of an adapter points to that adapter's single topology.
HRESULT STDMETHODCALLTYPE Node::GetTopologyObject(IDeviceTopology** out) {
  const Call call(o, MethodOf<IPart>("GetTopologyObject"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  *out = topology;
  Handout(topology->o);
  return S_OK;
}

namespace {

// A control the card did not define answers E_NOINTERFACE, and *out is left unwritten.
template <class I, class T>
HRESULT HandControl(T* control, void** out) {
  if (control == nullptr) return E_NOINTERFACE;
  *out = static_cast<I*>(control);
  Handout(control->o);
  return S_OK;
}

}  // namespace

// clsContext is ignored. The interface goes to Call before the output check, as in QueryInterface.
HRESULT STDMETHODCALLTYPE Node::Activate(DWORD /*clsContext*/, REFIID iid, void** object) {
  const Itf itf = InterfaceOf(iid);
  const Call call(o, MethodOf<IPart>("Activate"), static_cast<std::uint32_t>(itf));
  if (call.Stops()) return call.Answer();
  if (object == nullptr) return E_POINTER;
  switch (itf) {
    case Itf::IAudioVolumeLevel:
      return HandControl<IAudioVolumeLevel>(volume.get(), object);
    case Itf::IAudioBass:
      return HandControl<IAudioBass>(bass.get(), object);
    case Itf::IAudioTreble:
      return HandControl<IAudioTreble>(treble.get(), object);
    case Itf::IAudioMidrange:
      return HandControl<IAudioMidrange>(midrange.get(), object);
    case Itf::IAudioMute:
      return HandControl<IAudioMute>(mute.get(), object);
    case Itf::IAudioAutoGainControl:
      return HandControl<IAudioAutoGainControl>(agc.get(), object);
    case Itf::IAudioLoudness:
      return HandControl<IAudioLoudness>(loudness.get(), object);
    default:
      return E_NOINTERFACE;
  }
}

HRESULT STDMETHODCALLTYPE Node::IsConnected(BOOL* connected) {
  const Call call(o, MethodOf<IConnector>("IsConnected"));
  if (call.Stops()) return call.Answer();
  if (connected == nullptr) return E_POINTER;
  *connected = connectedTo != nullptr ? 1 : 0;
  return S_OK;
}

// An endpoint's connector points at the adapter connector it names. The adapter connector points
// back only at the first endpoint that named it.
HRESULT STDMETHODCALLTYPE Node::GetConnectedTo(IConnector** out) {
  const Call call(o, MethodOf<IConnector>("GetConnectedTo"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  if (connectedTo == nullptr) return E_NOTFOUND;
  *out = static_cast<IConnector*>(connectedTo);
  Handout(connectedTo->o);
  return S_OK;
}

namespace {

// The name a part's list of control interfaces gives each control.
std::u16string ControlInterfaceName(Itf control) {
  // Any Itf outside the seven controls yields an empty name.
  switch (control) {
    case Itf::IAudioVolumeLevel:
      return u"Volume";
    case Itf::IAudioBass:
      return u"Bass";
    case Itf::IAudioTreble:
      return u"Treble";
    case Itf::IAudioMidrange:
      return u"Midrange";
    case Itf::IAudioMute:
      return u"Mute";
    case Itf::IAudioAutoGainControl:
      return u"Automatic Gain Control";
    case Itf::IAudioLoudness:
      return u"Loudness";
    default:
      return u"";
  }
}

// What a connector's connection is named by: the other connector's global id, or the id of the
// device whose topology holds it.
HRESULT ConnectedToText(Object& o, Method m, const Node* connectedTo, bool device, LPWSTR* out) {
  // Call, the output check and the not-connected case come before any copy is made. Only the text
  // chosen by the device flag is copied out.
  const Call call(o, m);
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  if (connectedTo == nullptr) return E_NOTFOUND;
  return HandTaskString(device ? connectedTo->topology->deviceId : connectedTo->globalId, out);
}

}  // namespace

HRESULT STDMETHODCALLTYPE Node::GetConnectorIdConnectedTo(LPWSTR* out) {
  return ConnectedToText(o, MethodOf<IConnector>("GetConnectorIdConnectedTo"), connectedTo,
                         /*device=*/false, out);
}

HRESULT STDMETHODCALLTYPE Node::GetDeviceIdConnectedTo(LPWSTR* out) {
  return ConnectedToText(o, MethodOf<IConnector>("GetDeviceIdConnectedTo"), connectedTo,
                         /*device=*/true, out);
}

HRESULT STDMETHODCALLTYPE ControlInterface::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IControlInterface>(this)});
}

HRESULT STDMETHODCALLTYPE ControlInterface::GetName(LPWSTR* out) {
  const Call call(o, MethodOf<IControlInterface>("GetName"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  return HandTaskString(ControlInterfaceName(control), out);
}

HRESULT STDMETHODCALLTYPE ControlInterface::GetIID(GUID* iid) {
  const Call call(o, MethodOf<IControlInterface>("GetIID"));
  if (call.Stops()) return call.Answer();
  if (iid == nullptr) return E_POINTER;
  *iid = *kInterfaces[static_cast<int>(control)].iid;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Topology::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IDeviceTopology>(this)});
}

HRESULT STDMETHODCALLTYPE Topology::GetConnectorCount(UINT* count) {
  const Call call(o, MethodOf<IDeviceTopology>("GetConnectorCount"));
  if (call.Stops()) return call.Answer();
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(connectors.size());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Topology::GetConnector(UINT index, IConnector** connector) {
  const Call call(o, MethodOf<IDeviceTopology>("GetConnector"), index);
  if (call.Stops()) return call.Answer();
  if (connector == nullptr) return E_POINTER;
  if (index >= connectors.size()) return E_INVALIDARG;
  Node* node = connectors[index];
  *connector = static_cast<IConnector*>(node);
  Handout(node->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Topology::GetSubunitCount(UINT* count) {
  const Call call(o, MethodOf<IDeviceTopology>("GetSubunitCount"));
  if (call.Stops()) return call.Answer();
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(subunits.size());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Topology::GetSubunit(UINT index, ISubunit** subunit) {
  const Call call(o, MethodOf<IDeviceTopology>("GetSubunit"), index);
  if (call.Stops()) return call.Answer();
  if (subunit == nullptr) return E_POINTER;
  if (index >= subunits.size()) return E_INVALIDARG;
  Node* node = subunits[index];
  *subunit = static_cast<ISubunit*>(node);
  Handout(node->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Topology::GetDeviceId(LPWSTR* out) {
  const Call call(o, MethodOf<IDeviceTopology>("GetDeviceId"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  return HandTaskString(deviceId, out);
}

// ---- Endpoints ------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE PropertyStore::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IPropertyStore>(this)});
}

HRESULT STDMETHODCALLTYPE PropertyStore::GetValue(REFPROPERTYKEY key, PROPVARIANT* value) {
  const Call call(o, MethodOf<IPropertyStore>("GetValue"));
  if (call.Stops()) return call.Answer();
  if (value == nullptr) return E_POINTER;
  // A property the endpoint lacks reads as an empty value, as on Windows. The string belongs
  // to the value (PropVariantClear frees it) and is not a handed-out string. The interface's
  // friendly name is the name of the adapter the endpoint is connected to.
  const std::u16string* text = nullptr;
  // Both key fields must match. The device name applies only if the card gave one, and the
  // interface name only if the endpoint is connected to an adapter. A key matching neither falls
  // through to an empty PROPVARIANT.
  if (key.pid == PKEY_Device_FriendlyName.pid && key.fmtid == PKEY_Device_FriendlyName.fmtid &&
      device->name) {
    text = &device->wideName;
  }
  const Node* adapterConnector = device->connector.connectedTo;
  if (key.pid == PKEY_DeviceInterface_FriendlyName.pid &&
      key.fmtid == PKEY_DeviceInterface_FriendlyName.fmtid && adapterConnector != nullptr) {
    text = &adapterConnector->topology->adapterName;
  }
  if (text != nullptr) {
    // The copy is made before PropVariantInit. An allocation failure therefore leaves *value
    // untouched.
    LPWSTR copy = AllocTaskString(*text, /*counted=*/false);
    if (copy == nullptr) return E_OUTOFMEMORY;
    PropVariantInit(value);
    value->vt = VT_LPWSTR;
    value->pwszVal = copy;
    return S_OK;
  }
  PropVariantInit(value);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Device::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IMMDevice>(this)});
}

HRESULT STDMETHODCALLTYPE Device::Activate(REFIID iid, DWORD /*clsCtx*/, PROPVARIANT* /*activationParams*/,
                         void** object) {
  const Itf itf = InterfaceOf(iid);
  const Call call(o, MethodOf<IMMDevice>("Activate"), static_cast<std::uint32_t>(itf));
  if (call.Stops()) return call.Answer();
  if (object == nullptr) return E_POINTER;
  // The volume is offered only if the card defined one, and the topology only if "topology" was
  // true. Every other interface answers E_NOINTERFACE.
  if (itf == Itf::IAudioEndpointVolume && volume) {
    *object = static_cast<IAudioEndpointVolume*>(volume.get());
    Handout(volume->o);
    return S_OK;
  }
  if (itf == Itf::IDeviceTopology && hasTopology) {
    *object = static_cast<IDeviceTopology*>(&topology);
    Handout(topology.o);
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE Device::OpenPropertyStore(DWORD access, IPropertyStore** out) {
  const Call call(o, MethodOf<IMMDevice>("OpenPropertyStore"));
  if (call.Stops()) return call.Answer();
  // Only exactly STGM_READ opens the store. STGM_READWRITE and any added flags are denied. The
  // same member store is handed out on every call.
  if (out == nullptr) return E_POINTER;
  // Writing endpoint properties takes rights an application does not have.
  if (access != STGM_READ) return kAccessDenied;
  *out = &store;
  Handout(store.o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetId(LPWSTR* out) {
  const Call call(o, MethodOf<IMMDevice>("GetId"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  return HandTaskString(wideId, out);
}

HRESULT STDMETHODCALLTYPE Device::GetState(DWORD* out) {
  const Call call(o, MethodOf<IMMDevice>("GetState"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  *out = state;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Collection::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IMMDeviceCollection>(this)});
}

HRESULT STDMETHODCALLTYPE Collection::GetCount(UINT* count) {
  const Call call(o, MethodOf<IMMDeviceCollection>("GetCount"));
  if (call.Stops()) return call.Answer();
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(devices.size());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Collection::Item(UINT index, IMMDevice** device) {
  const Call call(o, MethodOf<IMMDeviceCollection>("Item"), index);
  if (call.Stops()) return call.Answer();
  if (device == nullptr) return E_POINTER;
  if (index >= devices.size()) return E_INVALIDARG;
  *device = devices[index];
  Handout(devices[index]->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Enumerator::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IMMDeviceEnumerator>(this)});
}

HRESULT STDMETHODCALLTYPE Enumerator::EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                                       IMMDeviceCollection** devices) {
  const Call call(o, MethodOf<IMMDeviceEnumerator>("EnumAudioEndpoints"));
  if (call.Stops()) return call.Answer();
  if (devices == nullptr) return E_POINTER;
  // A mask with bits outside DEVICE_STATEMASK_ALL is refused. A mask of 0 passes and gives an
  // empty collection.
  if (flow < eRender || flow > eAll || (stateMask & ~DEVICE_STATEMASK_ALL) != 0) {
    return E_INVALIDARG;
  }
  Card& card = *o.card;
  // One collection is kept per flow and mask and reused. Repeated calls return the same object
  // with its count raised.
  std::unique_ptr<Collection>& slot = card.collections[flow][stateMask];
  if (!slot) {
    // Made once per flow and mask, on first request.
    auto made = std::unique_ptr<Collection>(new (std::nothrow) Collection);
    // A failed build leaves the slot empty, so the next call tries again.
    if (!made) return E_OUTOFMEMORY;
    made->o.card = &card;
    made->o.fail = card.fail.table.get();
    try {
      for (const auto& device : card.endpoints) {
        const bool flowMatches =
            flow == eAll || (flow == eRender) == (device->flow == Flow::Render);
        // A state matches when it shares any bit with the mask. For example, an active render
        // endpoint appears for eRender with DEVICE_STATE_ACTIVE, but not for DEVICE_STATE_DISABLED
        // alone.
        if (flowMatches && (device->state & stateMask) != 0) {
          made->devices.push_back(device.get());
        }
      }
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    slot = std::move(made);
  }
  *devices = slot.get();
  Handout(slot->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Enumerator::GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** endpoint) {
  const Call call(o, MethodOf<IMMDeviceEnumerator>("GetDefaultAudioEndpoint"));
  if (call.Stops()) return call.Answer();
  if (endpoint == nullptr) return E_POINTER;
  // The role is checked for range but does not pick the device. All three roles give the same
  // default for a flow.
  if ((flow != eRender && flow != eCapture) || role < eConsole || role > eCommunications) {
    return E_INVALIDARG;
  }
  Device* device = o.card->defaults[flow];
  // A flow with no default endpoint answers E_NOTFOUND, and *endpoint is left unwritten.
  if (device == nullptr) return E_NOTFOUND;
  *endpoint = device;
  Handout(device->o);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Enumerator::GetDevice(LPCWSTR id, IMMDevice** device) {
  const Call call(o, MethodOf<IMMDeviceEnumerator>("GetDevice"));
  if (call.Stops()) return call.Answer();
  if (id == nullptr || device == nullptr) return E_POINTER;
  // The id is measured up to its terminating zero and matched exactly against byId.
  std::size_t length = 0;
  while (id[length] != 0) ++length;
  Device* found = nullptr;
  try {
    auto it = o.card->byId.find(std::u16string(AsUtf16(id), length));
    if (it != o.card->byId.end()) found = it->second;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (found == nullptr) return E_NOTFOUND;
  *device = found;
  Handout(found->o);
  return S_OK;
}

}  // namespace tavinsim
