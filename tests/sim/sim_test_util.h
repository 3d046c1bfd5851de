// Small helpers for the simulator's own tests: the holders that release what a call handed
// out, and shortcuts to reach endpoints and parts of the loaded card.
#pragma once

#include <tavin_com.h>

#include "sim_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace simtest {

using tavin::ComPtr;
using tavin::ReceiveUntyped;
using tavin::ScopedComInit;
using tavin::TaskString;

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
  ComPtr<IDeviceTopology> topology;
  HRESULT hr = tavin::ActivateOnEndpoint(device, CLSCTX_ALL, topology);
  if (hr != S_OK) return hr;
  ComPtr<IConnector> own;
  hr = topology->GetConnector(0, own.Receive());
  if (hr != S_OK) return hr;
  return own->GetConnectedTo(out);
}

inline std::string PartName(IPart* part) {
  TaskString name;
  if (part->GetName(name.Receive()) != S_OK) return "<no name>";
  return Narrow(name.Get());
}

// Finds the part or connector named `name` in the adapter topology that `device` is connected
// to, walking links both ways from the adapter connector. E_NOTFOUND when there is none.
inline HRESULT FindPart(IMMDevice* device, const std::string& name, IPart** out) {
  ComPtr<IConnector> connector;
  HRESULT hr = AdapterConnectorOf(device, connector.Receive());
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
        ComPtr<IPartsList> list;
        if ((direction == 0 ? part->EnumPartsIncoming(list.Receive())
                            : part->EnumPartsOutgoing(list.Receive())) != S_OK) {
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
