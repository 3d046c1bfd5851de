#include "devices/lookup.h"

#include "devices/narrow.h"

namespace tavin {
namespace {

// Records the matching endpoint: its narrow friendly name from the value already read, and a
// fresh copy of its identifier in the platform's own letter case.
void RecordFoundEndpoint(IMMDevice* endpoint, const PROPVARIANT& friendlyName) {
  {
    Bstr name;
    (void)FriendlyNameToBstr(friendlyName, name.Receive());  // unreadable: recorded as ""
    card.foundDeviceName.Put(NarrowBstr(name.Get()));
  }
  TaskString id;
  (void)endpoint->GetId(id.Receive());  // unreadable: ActivateEndpoint then finds no device
  card.foundDeviceId.Put(id.Detach());
  card.deviceOpen = true;
}

}  // namespace

int FindEndpointByName(const char* text, EDataFlow flow) {
  ScopedComInit com;
  // No result is examined here: a missing enumerator or collection reads as no endpoint, and
  // an endpoint whose store or identifier is missing does not match.
  ComPtr<IMMDeviceEnumerator> enumerator;
  (void)CreateDeviceEnumerator(enumerator.Receive());
  ComPtr<IMMDeviceCollection> collection;
  if (enumerator) {
    (void)enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection.Receive());
  }
  UINT n = 0;
  if (collection) (void)collection->GetCount(&n);

  // A text that cannot be widened matches nothing: searched as "", it would find the first
  // endpoint.
  Bstr wide(WidenText(text));
  if (!wide) return -1;
  LowerAsciiInPlace(wide.Get());

  for (UINT i = 0; i < n; ++i) {
    ComPtr<IMMDevice> endpoint;
    (void)collection->Item(i, endpoint.Receive());
    if (!endpoint) continue;
    ComPtr<IPropertyStore> store;
    (void)endpoint->OpenPropertyStore(STGM_READ, store.Receive());
    if (!store) continue;
    PropVariant friendlyName;
    (void)store->GetValue(PKEY_Device_FriendlyName, friendlyName.Receive());
    TaskString id;
    (void)endpoint->GetId(id.Receive());
    if (!id) continue;
    LowerAsciiInPlace(id.Get());
    if (ContainsText(id.Get(), wide.Get())) {
      RecordFoundEndpoint(endpoint.Get(), friendlyName.Get());
      return 0;
    }
  }
  return -1;
}

int ActivateEndpoint(const char* text, ComPtr<IDeviceTopology>& topology,
                     Slot<IAudioEndpointVolume>& endpointVolume, EDataFlow flow) {
  if (FindEndpointByName(text, flow) != 0) return 1;
  if (!card.foundDeviceId) return 1;  // the found endpoint's identifier could not be read

  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  if (CreateDeviceEnumerator(enumerator.Receive()) != S_OK) return 1;
  ComPtr<IMMDevice> endpoint;
  const HRESULT found = enumerator->GetDevice(card.foundDeviceId.Get(), endpoint.Receive());
  enumerator.Reset();
  if (found != S_OK) return 1;

  // Not examined here: the scans treat an empty topology as failure.
  (void)ActivateOnEndpoint(endpoint.Get(), CLSCTX_ALL, topology);
  ComPtr<IAudioEndpointVolume> volume;
  const HRESULT activated = ActivateOnEndpoint(endpoint.Get(), CLSCTX_INPROC_SERVER, volume);
  endpointVolume.Put(activated == S_OK ? volume.Detach() : nullptr);
  return activated == S_OK ? 0 : 1;
}

}  // namespace tavin
