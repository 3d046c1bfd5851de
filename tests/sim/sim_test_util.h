// Small helpers for the simulator's own tests: holders that release what a call handed out,
// and shortcuts to reach endpoints and parts of the loaded card.
#pragma once

#include <tavinsim_platform.h>

#include <string>
#include <utility>

namespace simtest {

// One reference, released at the end of the scope. Tests that count references use Reset.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Reset(); }
  T* operator->() const { return ptr_; }
  T* get() const { return ptr_; }
  T** out() { return &ptr_; }
  void** outVoid() { return reinterpret_cast<void**>(&ptr_); }
  explicit operator bool() const { return ptr_ != nullptr; }
  void Reset() {
    if (ptr_ != nullptr) std::exchange(ptr_, nullptr)->Release();
  }
  T* Detach() { return std::exchange(ptr_, nullptr); }

 private:
  T* ptr_ = nullptr;
};

// COM initialised for the test's scope.
class ComScope {
 public:
  ComScope() { (void)CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

inline std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

inline HRESULT CreateEnumerator(IMMDeviceEnumerator** out) {
  return CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IMMDeviceEnumerator, reinterpret_cast<void**>(out));
}

inline HRESULT GetDevice(IMMDeviceEnumerator* enumerator, const std::string& id,
                         IMMDevice** out) {
  const std::u16string wide = Wide(id);
  return enumerator->GetDevice(wide.c_str(), out);
}

// The adapter connector an endpoint's connector 0 is connected to.
inline HRESULT AdapterConnectorOf(IMMDevice* device, IConnector** out) {
  Ref<IDeviceTopology> topology;
  HRESULT hr = device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, topology.outVoid());
  if (hr != S_OK) return hr;
  Ref<IConnector> own;
  hr = topology->GetConnector(0, own.out());
  if (hr != S_OK) return hr;
  return own->GetConnectedTo(out);
}

inline std::string PartName(IPart* part) {
  LPWSTR name = nullptr;
  if (part->GetName(&name) != S_OK) return "<no name>";
  std::string text = Narrow(name);
  CoTaskMemFree(name);
  return text;
}

}  // namespace simtest
