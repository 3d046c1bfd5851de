// Small helpers for the simulator's own tests: holders that release what a call handed out,
// and shortcuts to reach endpoints and parts of the loaded card.
#pragma once

#include <tavinsim_platform.h>

#include "sim_fixture.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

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

// A test that must leave the accounting as it found it: no reference, string or COM
// initialisation left over, nothing released twice or used after release.
class BalancedTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    before_ = ReadAccounting();
  }
  void TearDown() override {
    const Accounting after = ReadAccounting();
    EXPECT_EQ(after.outstandingRefs, before_.outstandingRefs);
    EXPECT_EQ(after.outstandingStrings, before_.outstandingStrings);
    EXPECT_EQ(after.comInitDepth, before_.comInitDepth);
    EXPECT_EQ(after.overReleases, before_.overReleases);
    EXPECT_EQ(after.callsOnReleased, before_.callsOnReleased);
    SimTest::TearDown();
  }
  Accounting before_;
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

// Finds the part or connector named `name` in the adapter topology that `device` is connected
// to, walking links both ways from the adapter connector. E_NOTFOUND when there is none.
inline HRESULT FindPart(IMMDevice* device, const std::string& name, IPart** out) {
  Ref<IConnector> connector;
  HRESULT hr = AdapterConnectorOf(device, connector.out());
  if (hr != S_OK) return hr;
  std::vector<IPart*> queue;  // each holds one reference
  hr = connector->QueryInterface(IID_IPart, reinterpret_cast<void**>(&queue.emplace_back()));
  if (hr != S_OK) return hr;
  std::set<std::string> seen;
  IPart* found = nullptr;
  while (!queue.empty()) {
    IPart* part = queue.back();
    queue.pop_back();
    const std::string partName = PartName(part);
    if (found == nullptr && partName == name) {
      found = part;
      continue;
    }
    if (seen.insert(partName).second) {
      for (int direction = 0; direction < 2; ++direction) {
        Ref<IPartsList> list;
        if ((direction == 0 ? part->EnumPartsIncoming(list.out())
                            : part->EnumPartsOutgoing(list.out())) != S_OK) {
          continue;
        }
        UINT count = 0;
        (void)list->GetCount(&count);
        for (UINT i = 0; i < count; ++i) {
          IPart* next = nullptr;
          if (list->GetPart(i, &next) == S_OK) queue.push_back(next);
        }
      }
    }
    part->Release();
  }
  if (found == nullptr) return E_NOTFOUND;
  *out = found;
  return S_OK;
}

}  // namespace simtest
