// The endpoint objects: property stores, endpoints, their collections and the enumerator.
// Every method checks, in this order: the call's opening (Call), the output pointers
// (E_POINTER), the arguments (E_INVALIDARG), and only then works. A call that fails writes
// nothing to its outputs.
#include "objects.h"

#include <new>

namespace tavinsim {

// Answers IUnknown and IPropertyStore, both as this object.
HRESULT STDMETHODCALLTYPE PropertyStore::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IPropertyStore>(this)});
}

// Only two keys give text, each matched on both pid and fmtid: the device's friendly name when it
// has one, and the adapter's name when the device's connector is connected. Every other key
// answers S_OK with an empty value.
HRESULT STDMETHODCALLTYPE PropertyStore::GetValue(REFPROPERTYKEY key, PROPVARIANT* value) {
  const Call call(o, MethodOf<IPropertyStore>("GetValue"));
  if (call.Stops()) return call.Answer();
  if (value == nullptr) return E_POINTER;
  // A property the endpoint lacks reads as an empty value, as on Windows. The string belongs
  // to the value (PropVariantClear frees it) and is not a handed-out string. The interface's
  // friendly name is the name of the adapter the endpoint is connected to.
  const std::u16string* text = nullptr;
  if (key.pid == PKEY_Device_FriendlyName.pid && key.fmtid == PKEY_Device_FriendlyName.fmtid &&
      device->name) {
    text = &device->wideName;
  }
  const Node* adapterConnector = device->connector.connectedTo;
  if (key.pid == PKEY_DeviceInterface_FriendlyName.pid &&
      key.fmtid == PKEY_DeviceInterface_FriendlyName.fmtid && adapterConnector != nullptr) {
    text = &adapterConnector->topology->adapterName;
  }
  // PropVariantInit comes only after the copy succeeds, so E_OUTOFMEMORY leaves *value untouched.
  if (text != nullptr) {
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

// The interface asked for is passed to Enter as the call's argument, as QueryInterface does. The
// objects handed out are members of the device; the reference is counted on their own o, not on
// the device's. clsCtx and activationParams are ignored.
HRESULT STDMETHODCALLTYPE Device::Activate(REFIID iid, DWORD /*clsCtx*/,
                                           PROPVARIANT* /*activationParams*/, void** object) {
  const Itf itf = InterfaceOf(iid);
  const Call call(o, MethodOf<IMMDevice>("Activate"), static_cast<std::uint32_t>(itf));
  if (call.Stops()) return call.Answer();
  if (object == nullptr) return E_POINTER;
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
  if (out == nullptr) return E_POINTER;
  // Writing endpoint properties takes rights an application does not have.
  if (access != STGM_READ) return kAccessDenied;
  return HandObject(&store, out);
}

HRESULT STDMETHODCALLTYPE Device::GetId(LPWSTR* out) {
  const Call call(o, MethodOf<IMMDevice>("GetId"));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  // The copy is counted among handed-out strings, unlike the property-store strings.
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
  return HandCount(devices, count);
}

HRESULT STDMETHODCALLTYPE Collection::Item(UINT index, IMMDevice** device) {
  // The index is passed to Enter; an index past the end answers E_INVALIDARG.
  const Call call(o, MethodOf<IMMDeviceCollection>("Item"), index);
  if (call.Stops()) return call.Answer();
  return HandItem(devices, index, device);
}

HRESULT STDMETHODCALLTYPE Enumerator::QueryInterface(REFIID iid, void** out) {
  return DoQueryInterface(o, iid, out, {FaceOf<IUnknown>(this), FaceOf<IMMDeviceEnumerator>(this)});
}

HRESULT STDMETHODCALLTYPE Enumerator::EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                                                         IMMDeviceCollection** devices) {
  const Call call(o, MethodOf<IMMDeviceEnumerator>("EnumAudioEndpoints"));
  if (call.Stops()) return call.Answer();
  if (devices == nullptr) return E_POINTER;
  // eAll is accepted here, and a mask of 0 is valid, giving a collection with no devices.
  if (flow < eRender || flow > eAll || (stateMask & ~DEVICE_STATEMASK_ALL) != 0) {
    return E_INVALIDARG;
  }
  Card& card = *o.card;
  // The collection is cached on the card per flow and mask: later calls hand out the same object,
  // one more reference each, and its device list is never rebuilt.
  std::unique_ptr<Collection>& slot = card.collections[flow][stateMask];
  if (!slot) {
    // Made once per flow and mask, on first request.
    auto made = std::unique_ptr<Collection>(new (std::nothrow) Collection);
    if (!made) return E_OUTOFMEMORY;
    made->o.card = &card;
    // The collection shares the card's fail table, so its calls follow the card's fail rules.
    made->o.fail = card.fail.table.get();
    try {
      for (const auto& device : card.endpoints) {
        // eAll takes every device, eRender only render devices, and eCapture every device that is
        // not render.
        const bool flowMatches =
            flow == eAll || (flow == eRender) == (device->flow == Flow::Render);
        if (flowMatches && (device->state & stateMask) != 0) {
          made->devices.push_back(device.get());
        }
      }
    } catch (...) {
      // On allocation failure made is freed and slot stays empty, so the next call tries again.
      return E_OUTOFMEMORY;
    }
    slot = std::move(made);
  }
  return HandObject(slot.get(), devices);
}

HRESULT STDMETHODCALLTYPE Enumerator::GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                              IMMDevice** endpoint) {
  const Call call(o, MethodOf<IMMDeviceEnumerator>("GetDefaultAudioEndpoint"));
  if (call.Stops()) return call.Answer();
  if (endpoint == nullptr) return E_POINTER;
  // eAll is refused here, and the role is only checked: every valid role gives the same default
  // for a flow.
  if ((flow != eRender && flow != eCapture) || role < eConsole || role > eCommunications) {
    return E_INVALIDARG;
  }
  Device* device = o.card->defaults[flow];
  // A flow with no default device answers E_NOTFOUND.
  if (device == nullptr) return E_NOTFOUND;
  return HandObject(device, endpoint);
}

HRESULT STDMETHODCALLTYPE Enumerator::GetDevice(LPCWSTR id, IMMDevice** device) {
  const Call call(o, MethodOf<IMMDeviceEnumerator>("GetDevice"));
  if (call.Stops()) return call.Answer();
  if (id == nullptr || device == nullptr) return E_POINTER;
  std::size_t length = 0;
  while (id[length] != 0) ++length;
  Device* found = nullptr;
  try {
    // The id must match exactly, by UTF-16 units; building the lookup string can throw, which
    // answers E_OUTOFMEMORY.
    auto it = o.card->byId.find(std::u16string(AsUtf16(id), length));
    if (it != o.card->byId.end()) found = it->second;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (found == nullptr) return E_NOTFOUND;
  return HandObject(found, device);
}

}  // namespace tavinsim
