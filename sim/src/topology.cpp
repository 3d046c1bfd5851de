// The topology objects: parts lists, parts and connectors, their control interfaces, and
// topologies.
// Every method checks, in this order: the call's opening (Call), the output pointers
// (E_POINTER), the arguments (E_INVALIDARG), and only then works. A call that fails writes
// nothing to its outputs.
#include "objects.h"

namespace tavinsim {

HRESULT STDMETHODCALLTYPE PartsList::QueryInterface(REFIID iid, void** out) {
  // A parts list answers only for IUnknown and IPartsList.
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IPartsList>(this)});
}

HRESULT STDMETHODCALLTYPE PartsList::GetCount(UINT* count) {
  // Call comes first: when it stops the call, its answer is returned before anything else is
  // looked at.
  const Call call(o, MethodOf<IPartsList>("GetCount"));
  if (call.Stops()) return call.Answer();
  return HandCount(parts, count);
}

HRESULT STDMETHODCALLTYPE PartsList::GetPart(UINT index, IPart** part) {
  // The index goes to Call with the method, before HandItem looks at it.
  const Call call(o, MethodOf<IPartsList>("GetPart"), index);
  if (call.Stops()) return call.Answer();
  return HandItem(parts, index, part);
}

HRESULT STDMETHODCALLTYPE Node::QueryInterface(REFIID iid, void** out) {
  // Going through IPart picks a single IUnknown; Node inherits several interfaces, and a direct
  // conversion to IUnknown could be ambiguous.
  IUnknown* self = static_cast<IPart*>(this);
  // Both kinds answer for IPart; a part also answers for ISubunit, a connector for IConnector.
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
  // A node without a name fails with E_FAIL, after the pointer check, so a null output still gets
  // E_POINTER.
  if (!name) return E_FAIL;
  // The name is handed out from wideName, the UTF-16 copy, not from name.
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
  return HandCount(controlInterfaces, count);
}

HRESULT STDMETHODCALLTYPE Node::GetControlInterface(UINT index, IControlInterface** control) {
  const Call call(o, MethodOf<IPart>("GetControlInterface"), index);
  if (call.Stops()) return call.Answer();
  if (control == nullptr) return E_POINTER;
  // The index is checked only after the pointer, keeping the file's order; an index equal to the
  // count is out of range.
  if (index >= controlInterfaces.size()) return E_INVALIDARG;
  return HandObject(controlInterfaces[index].get(), control);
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
  // A node with no incoming list answers E_NOTFOUND and writes nothing to the output.
  if (!incoming) return E_NOTFOUND;
  return HandObject(incoming.get(), parts);
}

HRESULT STDMETHODCALLTYPE Node::EnumPartsOutgoing(IPartsList** parts) {
  const Call call(o, MethodOf<IPart>("EnumPartsOutgoing"));
  if (call.Stops()) return call.Answer();
  if (parts == nullptr) return E_POINTER;
  // Same rule as for the incoming list.
  if (!outgoing) return E_NOTFOUND;
  return HandObject(outgoing.get(), parts);
}

HRESULT STDMETHODCALLTYPE Node::GetTopologyObject(IDeviceTopology** out) {
  const Call call(o, MethodOf<IPart>("GetTopologyObject"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  return HandObject(topology, out);
}

namespace {

template <class I, class T>
HRESULT HandControl(T* control, void** out) {
  // A control the node lacks gives E_NOINTERFACE and leaves *out untouched.
  if (control == nullptr) return E_NOINTERFACE;
  *out = static_cast<I*>(control);
  Handout(control->o);
  return S_OK;
}

}  // namespace

HRESULT STDMETHODCALLTYPE Node::Activate(DWORD /*clsContext*/, REFIID iid, void** object) {
  // The IID is turned into an Itf before Call, so that the interface can go to Call as its
  // argument.
  const Itf itf = InterfaceOf(iid);
  const Call call(o, MethodOf<IPart>("Activate"), static_cast<std::uint32_t>(itf));
  if (call.Stops()) return call.Answer();
  // clsContext plays no part in the result.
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
    // An interface that is not one of the seven controls gives E_NOINTERFACE.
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

HRESULT STDMETHODCALLTYPE Node::GetConnectedTo(IConnector** out) {
  const Call call(o, MethodOf<IConnector>("GetConnectedTo"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  // Unconnected connectors answer E_NOTFOUND, not a null interface.
  if (connectedTo == nullptr) return E_NOTFOUND;
  return HandObject(connectedTo, out);
}

namespace {

// The name a part's list of control interfaces gives each control.
std::u16string ControlInterfaceName(Itf control) {
  // Any other interface gets an empty name.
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
  // Call is opened with the method it is given, so each of the two callers is recorded under its
  // own name.
  const Call call(o, m);
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  if (connectedTo == nullptr) return E_NOTFOUND;
  // For the device id, the text is read through the other connector's topology; otherwise it is
  // that connector's global id.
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
  // The name comes from the control's kind, not from the card.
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
  // The connector and subunit lists are handed out through the same HandCount and HandItem helpers
  // that parts lists use.
  return HandCount(connectors, count);
}

HRESULT STDMETHODCALLTYPE Topology::GetConnector(UINT index, IConnector** connector) {
  const Call call(o, MethodOf<IDeviceTopology>("GetConnector"), index);
  if (call.Stops()) return call.Answer();
  return HandItem(connectors, index, connector);
}

HRESULT STDMETHODCALLTYPE Topology::GetSubunitCount(UINT* count) {
  const Call call(o, MethodOf<IDeviceTopology>("GetSubunitCount"));
  if (call.Stops()) return call.Answer();
  return HandCount(subunits, count);
}

HRESULT STDMETHODCALLTYPE Topology::GetSubunit(UINT index, ISubunit** subunit) {
  const Call call(o, MethodOf<IDeviceTopology>("GetSubunit"), index);
  if (call.Stops()) return call.Answer();
  return HandItem(subunits, index, subunit);
}

HRESULT STDMETHODCALLTYPE Topology::GetDeviceId(LPWSTR* out) {
  const Call call(o, MethodOf<IDeviceTopology>("GetDeviceId"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  // Topology::GetDeviceId hands out the same deviceId that GetDeviceIdConnectedTo reads through a
  // connector.
  return HandTaskString(deviceId, out);
}

}  // namespace tavinsim
