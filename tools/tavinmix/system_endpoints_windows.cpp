// The system's endpoints on Windows, from its device enumerator: every endpoint in any state,
// and the default of each direction (console role, as the library's OpenDefaultDevices asks).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off: the order matters.
#include <windows.h>
#include <objbase.h>
#include <propidl.h>
#include <propsys.h>

// mingw-w64's import libraries lack the enumerator's identifiers and the friendly-name key:
// the headers read with INITGUID define them (selectany), as the library's own build does.
#include <initguid.h>
#include <propkeydef.h>
#include <mmdeviceapi.h>
#include <functiondiscoverykeys_devpkey.h>
// clang-format on

#include "system_endpoints.h"

namespace tavinmix {
namespace {

// Holds one reference of a local interface and releases it at the end of the scope.
template <typename T>
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p_) p_->Release();
  }
  T** Receive() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::string Utf8(const WCHAR* text) {
  if (!text) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string out(static_cast<std::size_t>(size), '\0');
  (void)WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));  // without the terminator
  return out;
}

std::string Identifier(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (device->GetId(&id) != S_OK) return "";
  std::string text = Utf8(id);
  CoTaskMemFree(id);
  return text;
}

std::optional<std::string> FriendlyName(IMMDevice* device) {
  Held<IPropertyStore> store;
  if (device->OpenPropertyStore(STGM_READ, store.Receive()) != S_OK || !store) {
    return std::nullopt;
  }
  PROPVARIANT value;
  PropVariantInit(&value);
  std::optional<std::string> name;
  if (store->GetValue(PKEY_Device_FriendlyName, &value) == S_OK && value.vt == VT_LPWSTR) {
    name = Utf8(value.pwszVal);
  }
  (void)PropVariantClear(&value);  // frees the string; nothing else to do on failure
  return name;
}

const char* StateName(DWORD state) {
  switch (state) {
    case DEVICE_STATE_ACTIVE: return "active";
    case DEVICE_STATE_DISABLED: return "disabled";
    case DEVICE_STATE_NOTPRESENT: return "not present";
    case DEVICE_STATE_UNPLUGGED: return "unplugged";
  }
  return "unknown";
}

// One direction's endpoints; false where the enumerator cannot list them.
bool ListFlow(IMMDeviceEnumerator* enumerator, EDataFlow flow,
              std::vector<SystemEndpoint>& endpoints) {
  std::string defaultId;
  {
    Held<IMMDevice> device;
    if (enumerator->GetDefaultAudioEndpoint(flow, eConsole, device.Receive()) == S_OK && device) {
      defaultId = Identifier(device.Get());
    }
  }
  Held<IMMDeviceCollection> collection;
  if (enumerator->EnumAudioEndpoints(flow, DEVICE_STATEMASK_ALL, collection.Receive()) != S_OK ||
      !collection) {
    return false;
  }
  UINT count = 0;
  if (collection->GetCount(&count) != S_OK) return false;
  for (UINT i = 0; i < count; ++i) {
    Held<IMMDevice> device;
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
  // S_OK and S_FALSE both take a reference on COM for this thread; another mode already set
  // (RPC_E_CHANGED_MODE) leaves COM usable but takes none.
  const HRESULT initialised = CoInitialize(nullptr);
  std::optional<std::vector<SystemEndpoint>> result;
  {
    Held<IMMDeviceEnumerator> enumerator;
    if (CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IMMDeviceEnumerator,
                         reinterpret_cast<void**>(enumerator.Receive())) == S_OK &&
        enumerator) {
      std::vector<SystemEndpoint> endpoints;
      if (ListFlow(enumerator.Get(), eRender, endpoints) &&
          ListFlow(enumerator.Get(), eCapture, endpoints)) {
        result = std::move(endpoints);
      }
    }
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return result;
}

}  // namespace tavinmix
