// A part's controls are found through its list of control interfaces: kinds a card cannot hold
// are counted by name and identifier, a list that cannot be read is made up for by asking for
// each kind, and a listed control that cannot be had is said. The simulated parts list only
// the seven kinds a card holds, so a part here lists what each case needs and passes every
// other call to a simulated part.
#include <gtest/gtest.h>

#include <vector>

#include <tavin_com.h>

#include "capture/capture.h"
#include "sim_fixture.h"

namespace {

using tavin::ComPtr;
using tavin::ReceiveUntyped;

// A peak meter's identifier: a control kind parts have on Windows that a card cannot hold.
constexpr GUID kPeakMeter = {
    0xDD79923C, 0x0599, 0x45E0, {0xB8, 0xB6, 0xC8, 0xDF, 0x7D, 0xB6, 0xE7, 0x96}};

// One entry of the list: its identifier, and its name borrowed from a simulated part (whose
// GetName hands out the platform's task memory, as a name must be).
class Entry final : public IControlInterface {
 public:
  // The name is fetched from the simulated part on every call, so each string handed out goes into
  // the simulator's accounting, and the test can check that all of them were freed.
  Entry(const GUID& iid, IPart* nameFrom) : iid_(iid), nameFrom_(nameFrom) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Reference counts are not tracked: entries live on the test's stack, and `Release` never frees
  // them.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override { return nameFrom_->GetName(name); }
  HRESULT STDMETHODCALLTYPE GetIID(GUID* iid) override {
    *iid = iid_;
    return S_OK;
  }

 private:
  GUID iid_;
  IPart* nameFrom_;
};

// A simulated part with another list of control interfaces; an entry that is null fails.
class ListingPart final : public IPart {
 public:
  // `entries` are not owned. A null entry stands for an entry that cannot be read, and
  // `countFails` makes the list's count unreadable.
  ListingPart(IPart* inner, std::vector<Entry*> entries, bool countFails)
      : inner_(inner), entries_(std::move(entries)), countFails_(countFails) {}
  // Every interface query fails, so `ReadControls` can only reach a control through `Activate`,
  // which goes to the real simulated part.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT* count) override {
    if (countFails_) return E_FAIL;
    *count = static_cast<UINT>(entries_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetControlInterface(UINT index, IControlInterface** entry) override {
    // An index past the list gets E_INVALIDARG, and a null entry gets E_FAIL. The null case gives
    // the 0x80004005 that the lost-entry case expects in its problem line.
    if (index >= entries_.size()) return E_INVALIDARG;
    if (entries_[index] == nullptr) return E_FAIL;
    *entry = entries_[index];
    return S_OK;
  }
  // The listed kinds are activated on the inner part, so a kind the card does not give fails here.
  // That is the bass case's Activate failure.
  HRESULT STDMETHODCALLTYPE Activate(DWORD context, REFIID iid, void** object) override {
    return inner_->Activate(context, iid, object);
  }
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override { return inner_->GetName(name); }
  HRESULT STDMETHODCALLTYPE GetLocalId(UINT* id) override { return inner_->GetLocalId(id); }
  HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR* id) override { return inner_->GetGlobalId(id); }
  HRESULT STDMETHODCALLTYPE GetPartType(PartType* type) override {
    return inner_->GetPartType(type);
  }
  HRESULT STDMETHODCALLTYPE GetSubType(GUID* type) override { return inner_->GetSubType(type); }
  HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList** parts) override {
    return inner_->EnumPartsIncoming(parts);
  }
  HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList** parts) override {
    return inner_->EnumPartsOutgoing(parts);
  }
  HRESULT STDMETHODCALLTYPE GetTopologyObject(IDeviceTopology** topology) override {
    return inner_->GetTopologyObject(topology);
  }
  HRESULT STDMETHODCALLTYPE RegisterControlChangeCallback(REFGUID iid,
                                                          IControlChangeNotify* notify) override {
    return inner_->RegisterControlChangeCallback(iid, notify);
  }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeCallback(IControlChangeNotify* notify) override {
    return inner_->UnregisterControlChangeCallback(notify);
  }

 private:
  IPart* inner_;
  std::vector<Entry*> entries_;
  bool countFails_;
};

class CaptureControls : public simtest::SimTest {
 protected:
  // Builds a card with one render endpoint whose jack is linked to a single part, "meter". That
  // part has a mute and a one-channel volume at -3, within -10..0.
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(simtest::LoadCardText(R"({
      "endpoints": [{"id": "e", "name": "E", "flow": "render", "connector": "jack"}],
      "adapters": [{"name": "A", "connectors": [{"id": "jack", "name": "Jack"}],
        "parts": [{"id": "meter", "name": "Peak Meter", "mute": true,
                   "volume": {"min": -10, "max": 0, "step": 1, "levels": [-3]}}],
        "links": [["meter", "jack"]]}]})"));
    (void)CoInitialize(nullptr);
    // These pointers exist only to walk from the endpoint to the part and are released when SetUp
    // returns; only `meter_` is kept.
    ComPtr<IMMDeviceEnumerator> enumerator;
    ComPtr<IMMDevice> device;
    ComPtr<IDeviceTopology> own, adapter;
    ComPtr<IConnector> endpointSide, jack;
    ComPtr<IPart> jackPart;
    ComPtr<ISubunit> subunit;
    const char16_t id[] = u"e";
    ASSERT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL,
                               IID_IMMDeviceEnumerator, ReceiveUntyped(enumerator)), S_OK);
    // The walk goes from device "e" to its own topology and its connector 0. From there it crosses
    // to the jack on the adapter, then to the adapter's topology and its subunit 0, the card's
    // only part.
    ASSERT_EQ(enumerator->GetDevice(id, device.Receive()), S_OK);
    ASSERT_EQ(device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(own)),
              S_OK);
    ASSERT_EQ(own->GetConnector(0, endpointSide.Receive()), S_OK);
    ASSERT_EQ(endpointSide->GetConnectedTo(jack.Receive()), S_OK);
    ASSERT_EQ(tavin::QueryInterfaceInto(jack.Get(), jackPart), S_OK);
    ASSERT_EQ(jackPart->GetTopologyObject(adapter.Receive()), S_OK);
    ASSERT_EQ(adapter->GetSubunit(0, subunit.Receive()), S_OK);
    ASSERT_EQ(tavin::QueryInterfaceInto(subunit.Get(), meter_), S_OK);
  }
  void TearDown() override {
    // `meter_` is released before CoUninitialize, so the release happens while COM is still
    // initialised.
    meter_.Reset();
    CoUninitialize();
    SimTest::TearDown();
  }
  ComPtr<IPart> meter_;
};

// Each case wraps `meter_` in a ListingPart and reads its controls. The volume is always found,
// whether it is listed or asked for by kind.
TEST_F(CaptureControls, ListedKindsAreReadAndOthersCountedLostEntriesLookedForOneByOne) {
  Entry volume(IID_IAudioVolumeLevel, meter_.Get());
  Entry mute(IID_IAudioMute, meter_.Get());
  Entry bass(IID_IAudioBass, meter_.Get());
  Entry meter(kPeakMeter, meter_.Get());
  // The key under which `unknownControls` counts an unknown kind: the part's name, then the
  // identifier in braces.
  const std::string peakMeter = "\"Peak Meter\" {DD79923C-0599-45E0-B8B6-C8DF7DB6E796}";
  // The baseline is taken after SetUp, so only strings left by `ReadControls` count against the
  // final check.
  const long long strings = simtest::ReadAccounting().outstandingStrings;
  struct Case {
    const char* what;
    std::vector<Entry*> entries;
    bool countFails;
    bool muteRead;
    int meters;
    std::vector<std::string> problems;
  };
  // In the first case the list reads whole, so mute comes from its entry and the peak meter counts
  // 2. When the count fails, every kind is asked for and no meter is counted. With a lost entry,
  // the remaining entries are read and the missing kinds are asked for, so the meter counts 1.
  // With bass listed but not given, the list was read whole, so the unlisted mute is not looked
  // for.
  const Case cases[] = {
      {"the list whole, a peak meter in it twice", {&volume, &meter, &mute, &meter}, false, true,
       2, {}},
      {"no list: each kind asked for", {}, true, true, 0,
       {"part meter: IPart::GetControlInterfaceCount failed (0x80004005): the kinds not listed "
        "are looked for one at a time"}},
      {"an entry lost: the kinds not listed asked for", {&volume, nullptr, &meter}, false, true, 1,
       {"part meter: IPart::GetControlInterface(1) failed (0x80004005): the kinds not listed are "
        "looked for one at a time"}},
      {"a listed kind the part does not give", {&bass, &volume}, false, false, 0,
       {"part meter: IPart::Activate(IAudioBass) failed (0x80004002): the control is left out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListingPart part(meter_.Get(), c.entries, c.countFails);
    tavinmix::NodeModel node;
    tavinmix::CaptureResult result;
    // "part meter" is the prefix of each problem line, as the expected strings show.
    tavinmix::ReadControls(&part, "part meter", node, result);
    ASSERT_TRUE(node.volume.has_value());
    EXPECT_EQ(node.volume->levels, std::vector<float>{-3.0f});
    EXPECT_EQ(node.volume->min, -10.0f);
    EXPECT_EQ(node.mute.has_value(), c.muteRead);
    if (c.muteRead) {
      EXPECT_EQ(*node.mute, 1);
    }
    // The card gives the part no bass, treble, midrange, AGC or loudness, so none may appear. This
    // holds even where bass was listed.
    EXPECT_FALSE(node.bass || node.treble || node.midrange || node.agc || node.loudness);
    EXPECT_EQ(result.problems, c.problems);
    if (c.meters == 0) {
      EXPECT_TRUE(result.unknownControls.empty());
    } else {
      EXPECT_EQ(result.unknownControls, (std::map<std::string, int>{{peakMeter, c.meters}}));
    }
  }
  // Every name that Entry or the part handed out during the cases must have been freed.
  EXPECT_EQ(simtest::ReadAccounting().outstandingStrings, strings) << "every name given back";
}

}  // namespace
