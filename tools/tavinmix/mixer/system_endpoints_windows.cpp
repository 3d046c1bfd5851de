// The system's endpoints on Windows, from its device enumerator: every endpoint in any state,
// and the default of each direction (console role, as the library's OpenDefaultDevices asks).
#include "mixer/system_endpoints.h"

#include <tavin_com.h>

#include "text/audio_platform.h"

namespace tavinmix {
namespace {

using tavin::ComPtr;
using tavin::PropVariant;
using tavin::ReceiveUntyped;
using tavin::ScopedComInit;
using tavin::TaskString;

std::string Identifier(IMMDevice* device) {
  TaskString id;
  if (device->GetId(id.Receive()) != S_OK) return "";
  return Utf8Of(id.Get());
}

std::optional<std::string> FriendlyName(IMMDevice* device) {
  ComPtr<IPropertyStore> store;
  // With no property store, or with a friendly name that is not a wide string, the endpoint has no
  // name and AddSystemView keeps the library's name.
  if (device->OpenPropertyStore(STGM_READ, store.Receive()) != S_OK || !store) {
    return std::nullopt;
  }
  PropVariant value;
  if (store->GetValue(PKEY_Device_FriendlyName, value.Receive()) != S_OK ||
      value.Get().vt != VT_LPWSTR) {
    return std::nullopt;
  }
  return Utf8Of(value.Get().pwszVal);
}

const char* StateName(DWORD state) {
  switch (state) {
    case DEVICE_STATE_ACTIVE: return "active";
    case DEVICE_STATE_DISABLED: return "disabled";
    case DEVICE_STATE_NOTPRESENT: return "not present";
    case DEVICE_STATE_UNPLUGGED: return "unplugged";
  }
  // Any state outside the four known ones is "unknown", which matches none of the state texts in
  // Endpoint.
  return "unknown";
}

// One direction's endpoints; false where the enumerator cannot list them.
bool ListFlow(IMMDeviceEnumerator* enumerator, EDataFlow flow,
              std::vector<SystemEndpoint>& endpoints) {
  std::string defaultId;
  {
    ComPtr<IMMDevice> device;
    // If the default cannot be fetched, no endpoint of this direction is marked default, but
    // listing goes on.
    if (enumerator->GetDefaultAudioEndpoint(flow, eConsole, device.Receive()) == S_OK && device) {
      defaultId = Identifier(device.Get());
    }
  }
  ComPtr<IMMDeviceCollection> collection;
  // DEVICE_STATEMASK_ALL also lists disabled, absent and unplugged endpoints.
  if (enumerator->EnumAudioEndpoints(flow, DEVICE_STATEMASK_ALL, collection.Receive()) != S_OK ||
      !collection) {
    return false;
  }
  UINT count = 0;
  if (collection->GetCount(&count) != S_OK) return false;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMMDevice> device;
    // An item that cannot be fetched is skipped and does not fail the whole list.
    if (collection->Item(i, device.Receive()) != S_OK || !device) continue;
    SystemEndpoint endpoint;
    endpoint.identifier = Identifier(device.Get());
    endpoint.name = FriendlyName(device.Get());
    endpoint.playback = flow == eRender;
    DWORD state = 0;
    endpoint.state = device->GetState(&state) == S_OK ? StateName(state) : "unknown";
    endpoint.isDefault = !defaultId.empty() && endpoint.identifier == defaultId;
    endpoints.push_back(std::move(endpoint));
  }
  return true;
}

}  // namespace

std::optional<std::vector<SystemEndpoint>> SystemEndpoints() {
  // The inner block releases the enumerator before `com` is destroyed, so no COM object outlives
  // the COM initialization.
  ScopedComInit com;
  std::optional<std::vector<SystemEndpoint>> result;
  {
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IMMDeviceEnumerator,
                         ReceiveUntyped(enumerator)) == S_OK &&
        enumerator) {
      std::vector<SystemEndpoint> endpoints;
      // Both directions must list; if capture fails after render, nothing is returned and
      // AllEndpoints falls back to the library's lists alone.
      if (ListFlow(enumerator.Get(), eRender, endpoints) &&
          ListFlow(enumerator.Get(), eCapture, endpoints)) {
        result = std::move(endpoints);
      }
    }
  }
  return result;
}

}  // namespace tavinmix
