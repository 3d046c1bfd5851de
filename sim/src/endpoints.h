// The endpoint objects: the enumerator, its collections, the endpoints and their property
// stores.
#pragma once

#include "topology.h"

namespace tavinsim {

class Device;

// Property store embedded in each Device. Only GetValue answers; every other call goes to
// NotModelled with this store's object.
class PropertyStore final : public IPropertyStore {
 public:
  using I = IPropertyStore;
  TAVINSIM_IUNKNOWN
  TAVINSIM_NOT_MODELLED(I, GetCount, DWORD*)
  HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY*) override {
    return NotModelled(o, MethodOf<I>("GetAt"), index);
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override;
  TAVINSIM_NOT_MODELLED(I, SetValue, REFPROPERTYKEY, REFPROPVARIANT)
  TAVINSIM_NOT_MODELLED(I, Commit)

  Object o;
  // Set by WireEndpoint to the Device that holds this store as a member.
  Device* device = nullptr;
};

// ChooseDefaults walks the flows as the integers 0 and 1 and indexes the card's defaults with
// them, so Render must stay 0 and Capture 1.
enum class Flow : std::uint8_t { Render, Capture };

class Device final : public IMMDevice {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD clsCtx, PROPVARIANT* activationParams,
                                     void** object) override;
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) override;
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override;
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override;

  Object o;
  std::string id;
  // Key in the card's byId map, and also the topology's device id and the connector's global id.
  std::u16string wideId;
  std::optional<std::string> name;
  std::u16string wideName;
  Flow flow = Flow::Render;
  DWORD state = DEVICE_STATE_ACTIVE;
  // ChooseDefaults picks the first active endpoint of a flow that has isDefault set, or else the
  // first active endpoint of that flow.
  bool isDefault = false;
  bool hasTopology = true;
  // Renew drops it when removing an adapter disconnects the endpoint.
  std::optional<std::string> connectorId;
  // Optional. When present, Renew carries its range, levels and mute over to the new object.
  std::unique_ptr<EndpointVolume> volume;
  PropertyStore store;
  Topology topology;
  // The topology lists only this node. Its connectedTo pairs it with an adapter-side node, which
  // Renew re-points to the new Device or clears.
  Node connector;  // the endpoint's connector 0
  // Renew copies both the entries and the table. Every object of the endpoint is built with a
  // pointer to that table.
  FailMap fail;
};

class Collection final : public IMMDeviceCollection {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override;

  Object o;
  // Not owning. FreeUnheld keeps the endpoints that a held old collection lists.
  std::vector<Device*> devices;
};

// Lives inside the card. CoCreateInstance hands out its address rather than making a new
// enumerator.
class Enumerator final : public IMMDeviceEnumerator {
 public:
  using I = IMMDeviceEnumerator;
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                                               IMMDeviceCollection** devices) override;
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                    IMMDevice** endpoint) override;
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** device) override;
  TAVINSIM_NOT_MODELLED(I, RegisterEndpointNotificationCallback, IMMNotificationClient*)
  TAVINSIM_NOT_MODELLED(I, UnregisterEndpointNotificationCallback, IMMNotificationClient*)

  Object o;
};

}  // namespace tavinsim
