// The platform objects answer as Windows does: the endpoint volume model, part controls that
// keep exactly what they are given, the codes for missing controls and connections, argument
// checks that write nothing, QueryInterface, topology navigation and loops in links, and the
// methods beyond those the library calls.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "sim_test_util.h"

namespace simtest {
namespace {

// The card every test starts from. Endpoint "out" renders on two channels at -20 and -10 dB within
// -65.25..0 in steps of 0.75. "bare" has no name, no volume and no connector. "closed" names the
// same connector "c-out" but is loaded with "topology": false. The adapter's link list sets the
// order of each part's lists, builds a two-part loop (loop-a, loop-b) and a self-link, and leaves
// "c-in" and "nameless" with no incoming link.
constexpr const char* kCard = R"({
  "endpoints": [
    {"id": "out", "name": "Out", "flow": "render", "default": true,
     "volume": {"min": -65.25, "max": 0, "step": 0.75, "levels": [-20, -10], "mute": false},
     "connector": "c-out"},
    {"id": "bare", "name": null, "flow": "capture"},
    {"id": "closed", "name": "Closed", "flow": "capture", "topology": false, "connector": "c-out"}
  ],
  "adapters": [{
    "name": "A",
    "connectors": [{"id": "c-in", "name": "In"}, {"id": "c-out", "name": "Out Jack"}],
    "parts": [
      {"id": "vol", "name": "Vol", "volume": {"min": -10, "max": 10, "step": 0.5, "levels": [0, 1]}},
      {"id": "tone", "name": "Tone",
       "bass": {"min": -12, "max": 12, "step": 1, "levels": [1, 2]},
       "treble": {"min": -6, "max": 6, "step": 1, "levels": [3]},
       "midrange": {"min": -12, "max": 12, "step": 1, "levels": []}},
      {"id": "sw", "name": "Switches", "mute": false, "agc": true, "loudness": -1},
      {"id": "nameless", "name": null},
      {"id": "loop-a", "name": "Loop A"}, {"id": "loop-b", "name": "Loop B"},
      {"id": "self", "name": "Self"}
    ],
    "links": [["c-in", "vol"], ["vol", "tone"], ["c-in", "tone"], ["tone", "sw"], ["sw", "c-out"],
              ["nameless", "sw"], ["loop-a", "loop-b"], ["loop-b", "loop-a"], ["self", "self"],
              ["sw", "loop-a"], ["loop-b", "self"]]
  }]
})";

// A level that no range check can admit, since every comparison with NaN is false; the tests
// expect it refused like any out-of-range value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every test starts with kCard loaded, an enumerator, and the "out" endpoint held in out_.
class Objects : public BalancedTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first. The card is loaded before the enumerator is created, and "out" is
    // then looked up by its card id through that enumerator.
    BalancedTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadCardText(kCard));
    ASSERT_EQ(CreateEnumerator(enumerator_.Receive()), S_OK);
    ASSERT_EQ(GetDevice(enumerator_.Get(), "out", out_.Receive()), S_OK);
  }
  void TearDown() override {
    // Releases in the reverse of SetUp's order, device before enumerator, and both before the base
    // TearDown runs.
    out_.Reset();
    enumerator_.Reset();
    BalancedTest::TearDown();
  }
  // Finds a part by its display name (not its card id), starting from out_, and activates one
  // control interface on it. The asserts sit inside a void helper, so a failure only returns from
  // here; callers wrap each call in ASSERT_NO_FATAL_FAILURE so that the test stops too.
  template <class T>
  void Activate(const std::string& part, const IID& iid, ComPtr<T>* control) {
    ComPtr<IPart> found;
    ASSERT_EQ(FindPart(out_.Get(), part, found.Receive()), S_OK) << part;
    ASSERT_EQ(found->Activate(CLSCTX_ALL, iid, ReceiveUntyped(*control)), S_OK) << part;
  }
  // Collects the names of the parts in a part's incoming or outgoing list, in the list's own
  // order, so tests can compare that order with the card's link order.
  std::vector<std::string> Names(IPart* part, bool incoming) {
    ComPtr<IPartsList> list;
    EXPECT_EQ(incoming ? part->EnumPartsIncoming(list.Receive())
                       : part->EnumPartsOutgoing(list.Receive()),
              S_OK);
    std::vector<std::string> names;
    UINT count = 0;
    // A failed enumeration was already recorded by the EXPECT_EQ above. Returning an empty vector
    // then makes the caller's comparison fail instead of using a null list.
    if (!list || list->GetCount(&count) != S_OK) return names;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IPart> item;
      EXPECT_EQ(list->GetPart(i, item.Receive()), S_OK);
      names.push_back(PartName(item.Get()));
    }
    return names;
  }

  // Declared first, so it is destroyed after enumerator_ and out_, because members are destroyed
  // in reverse order of declaration.
  ScopedComInit com_;
  ComPtr<IMMDeviceEnumerator> enumerator_;
  ComPtr<IMMDevice> out_;
};

// Setting the master level moves every channel by the same amount, so the 10 dB gap between the
// two channels is kept; the master level read back is the highest channel.
TEST_F(Objects, EndpointVolumeMovesAllChannelsKeepingTheBalance) {
  ComPtr<IAudioEndpointVolume> volume;
  ASSERT_EQ(out_->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            S_OK);
  float level = 0;
  ASSERT_EQ(volume->GetMasterVolumeLevel(&level), S_OK);
  EXPECT_EQ(level, -10.0f);  // the highest channel

  // -4.5 is 5.5 above the current master level of -10, so each channel rises by 5.5: -20 becomes
  // -14.5 and -10 becomes -4.5.
  ASSERT_EQ(volume->SetMasterVolumeLevel(-4.5f, nullptr), S_OK);
  EXPECT_EQ(EndpointLevel("out", 0), -14.5f);
  EXPECT_EQ(EndpointLevel("out", 1), -4.5f);

  // The move would take channel 0 below the minimum: it stops there, channel 1 lands exactly.
  ASSERT_EQ(volume->SetMasterVolumeLevel(-60.0f, nullptr), S_OK);
  // The shift is -55.5, which would take channel 0 from -14.5 to -70. It stops at -65.25, and the
  // master still reads -60 from channel 1, the highest.
  EXPECT_EQ(EndpointLevel("out", 0), -65.25f);
  EXPECT_EQ(EndpointLevel("out", 1), -60.0f);
  ASSERT_EQ(volume->GetMasterVolumeLevel(&level), S_OK);
  EXPECT_EQ(level, -60.0f);

  // Refused levels change nothing; a set level is stored as given, not snapped to the step.
  for (float bad : {0.5f, -65.5f, kNaN, std::numeric_limits<float>::infinity()}) {
    // 0.5 is above the 0 dB maximum and -65.5 is below -65.25. NaN and infinity are refused as
    // well, and the per-channel setter applies the same range.
    EXPECT_EQ(volume->SetMasterVolumeLevel(bad, nullptr), E_INVALIDARG) << bad;
    EXPECT_EQ(volume->SetChannelVolumeLevel(0, bad, nullptr), E_INVALIDARG) << bad;
  }
  // The endpoint has two channels, so index 2 is one past the end.
  EXPECT_EQ(volume->SetChannelVolumeLevel(2, -1.0f, nullptr), E_INVALIDARG);
  // -1.1 is not on the 0.75 grid, yet it is stored unchanged, and channel 1 keeps its -60.
  ASSERT_EQ(volume->SetChannelVolumeLevel(0, -1.1f, nullptr), S_OK);
  EXPECT_EQ(EndpointLevel("out", 0), -1.1f);
  EXPECT_EQ(EndpointLevel("out", 1), -60.0f);

  UINT channels = 0;
  ASSERT_EQ(volume->GetChannelCount(&channels), S_OK);
  // Two channels, one for each level the card lists.
  EXPECT_EQ(channels, 2u);
  float minDB = 0, maxDB = 0, step = 0;
  ASSERT_EQ(volume->GetVolumeRange(&minDB, &maxDB, &step), S_OK);
  EXPECT_EQ(minDB, -65.25f);
  EXPECT_EQ(maxDB, 0.0f);
  EXPECT_EQ(step, 0.75f);
}

// The HRESULT depends only on whether the on/off state changes (zero versus nonzero), while the
// BOOL is stored exactly as passed.
TEST_F(Objects, EndpointMuteAnswersSFalseWhenOnOffDoesNotChange) {
  ComPtr<IAudioEndpointVolume> volume;
  ASSERT_EQ(out_->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            S_OK);
  struct Step {
    BOOL set;
    HRESULT expected;
  };
  // Trace from the card's mute false: 0 keeps it off (S_FALSE); 5 turns it on (S_OK); 1 and -1
  // keep it on (S_FALSE), though each is still stored; 0 turns it off (S_OK); 7 turns it on
  // (S_OK).
  const Step steps[] = {{0, S_FALSE}, {5, S_OK}, {1, S_FALSE}, {-1, S_FALSE}, {0, S_OK}, {7, S_OK}};
  for (const Step& step : steps) {
    EXPECT_EQ(volume->SetMute(step.set, nullptr), step.expected) << step.set;
    // Preset so that the check proves GetMute wrote the stored value.
    BOOL mute = 1234;
    ASSERT_EQ(volume->GetMute(&mute), S_OK);
    EXPECT_EQ(mute, step.set);  // the exact value is kept
  }
  // The card state holds the last value, 7, not a normalized 1.
  EXPECT_EQ(EndpointMute("out"), 7);
}

// The Vol part has the range -10..10 in steps of 0.5, with channels at 0 and 1. Tone's bass has
// two channels and its midrange has none.
TEST_F(Objects, PartControlsKeepExactlyWhatTheyAreGiven) {
  ComPtr<IAudioVolumeLevel> vol;
  ComPtr<IAudioBass> bass;
  ComPtr<IAudioMidrange> midrange;
  ComPtr<IAudioMute> mute;
  ComPtr<IAudioAutoGainControl> agc;
  ComPtr<IAudioLoudness> loudness;
  ASSERT_NO_FATAL_FAILURE(Activate("Vol", IID_IAudioVolumeLevel, &vol));
  ASSERT_NO_FATAL_FAILURE(Activate("Tone", IID_IAudioBass, &bass));
  ASSERT_NO_FATAL_FAILURE(Activate("Tone", IID_IAudioMidrange, &midrange));
  ASSERT_NO_FATAL_FAILURE(Activate("Switches", IID_IAudioMute, &mute));
  ASSERT_NO_FATAL_FAILURE(Activate("Switches", IID_IAudioAutoGainControl, &agc));
  ASSERT_NO_FATAL_FAILURE(Activate("Switches", IID_IAudioLoudness, &loudness));

  // 0.3 is not on the 0.5 grid, and it is still kept as given.
  ASSERT_EQ(vol->SetLevel(1, 0.3f, nullptr), S_OK);
  EXPECT_EQ(PartLevel("vol", "volume", 1), 0.3f);
  // 10.5 and -10.01 lie just outside the ±10 limits, so both are refused along with NaN.
  for (float bad : {10.5f, -10.01f, kNaN}) {
    EXPECT_EQ(vol->SetLevel(0, bad, nullptr), E_INVALIDARG) << bad;
  }
  // Two levels mean two channels, so index 2 is refused.
  EXPECT_EQ(vol->SetLevel(2, 0.0f, nullptr), E_INVALIDARG);
  // None of the refused sets touched channel 0, which keeps the card's 0.
  EXPECT_EQ(PartLevel("vol", "volume", 0), 0.0f);
  // -12 is the bass minimum itself, so the limit is inclusive. Only channel 0 moves; channel 1
  // keeps the card's 2.
  ASSERT_EQ(bass->SetLevel(0, -12.0f, nullptr), S_OK);
  EXPECT_EQ(PartLevel("tone", "bass", 0), -12.0f);
  EXPECT_EQ(PartLevel("tone", "bass", 1), 2.0f);

  float minDB = 0, maxDB = 0, step = 0;
  // Asked through channel 1, the range is the bass control's own -12..12 in steps of 1.
  ASSERT_EQ(bass->GetLevelRange(1, &minDB, &maxDB, &step), S_OK);
  EXPECT_EQ(minDB, -12.0f);
  EXPECT_EQ(maxDB, 12.0f);
  EXPECT_EQ(step, 1.0f);

  // A control with no channel at all.
  UINT channels = 9;
  // Midrange's levels list in the card is empty, so it reports zero channels and refuses index 0
  // on both getters.
  ASSERT_EQ(midrange->GetChannelCount(&channels), S_OK);
  EXPECT_EQ(channels, 0u);
  float level = 42;
  EXPECT_EQ(midrange->GetLevel(0, &level), E_INVALIDARG);
  EXPECT_EQ(midrange->GetLevelRange(0, &minDB, &maxDB, &step), E_INVALIDARG);
  // Still 42, so the failed GetLevel wrote nothing.
  EXPECT_EQ(level, 42.0f);

  // A part's mute and switches answer S_OK whether or not the state changes.
  for (BOOL value : {5, 5, 0, 0, -1}) {
    // The values repeat so that unchanged sets are exercised. Unlike the endpoint's SetMute, these
    // still answer S_OK.
    EXPECT_EQ(mute->SetMute(value, nullptr), S_OK);
    EXPECT_EQ(agc->SetEnabled(value, nullptr), S_OK);
  }
  BOOL got = 0;
  ASSERT_EQ(mute->GetMute(&got), S_OK);
  // Both switches end on the last value given, -1, kept exactly.
  EXPECT_EQ(got, -1);
  ASSERT_EQ(loudness->GetEnabled(&got), S_OK);
  // Loudness was never set here; the -1 is the card's own value.
  EXPECT_EQ(got, -1);  // as the card gave it
  EXPECT_EQ(PartSwitch("sw", "mute"), -1);
  EXPECT_EQ(PartSwitch("sw", "agc"), -1);
}

// Each missing control, link, connection, name, volume, topology or default answers its own
// HRESULT and leaves the output alone.
TEST_F(Objects, MissingControlsAndConnectionsAnswerAsWindows) {
  // FindPart is given display names, and "<no name>" is how this test reaches the part whose name
  // is null.
  ComPtr<IPart> vol, cIn, nameless;
  ASSERT_EQ(FindPart(out_.Get(), "Vol", vol.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "In", cIn.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "<no name>", nameless.Receive()), S_OK);
  ComPtr<IUnknown> none;
  for (const IID* iid : {&IID_IAudioMute, &IID_IAudioBass, &IID_IAudioLoudness,
                         &IID_IPerChannelDbLevel, &IID_IPart, &IID_IMMDevice}) {
    // Vol carries only a volume control. Other controls, the shared per-channel base interface,
    // and non-control interfaces are all refused by Activate.
    EXPECT_EQ(vol->Activate(CLSCTX_ALL, *iid, ReceiveUntyped(none)), E_NOINTERFACE);
  }
  ComPtr<IPartsList> list;
  // c-in and nameless appear only as link sources, so neither has incoming parts. The call answers
  // E_NOTFOUND rather than an empty list.
  EXPECT_EQ(cIn->EnumPartsIncoming(list.Receive()), E_NOTFOUND);
  EXPECT_EQ(nameless->EnumPartsIncoming(list.Receive()), E_NOTFOUND);
  ComPtr<IConnector> inConnector, connected;
  ASSERT_EQ(cIn->QueryInterface(IID_IConnector, ReceiveUntyped(inConnector)), S_OK);
  // c-in answers IConnector because it is a connector, but no endpoint names it, so nothing is
  // connected to it.
  EXPECT_EQ(inConnector->GetConnectedTo(connected.Receive()), E_NOTFOUND);
  LPWSTR name = nullptr;
  // A null name answers E_FAIL and leaves the pointer null.
  EXPECT_EQ(nameless->GetName(&name), E_FAIL);
  EXPECT_EQ(name, nullptr);

  ComPtr<IMMDevice> bare, closed;
  ASSERT_EQ(GetDevice(enumerator_.Get(), "bare", bare.Receive()), S_OK);
  ASSERT_EQ(GetDevice(enumerator_.Get(), "closed", closed.Receive()), S_OK);
  // bare has no volume block. closed was loaded with topology false. IAudioMute is a part control
  // and is refused on a device. bare names no connector.
  EXPECT_EQ(bare->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(none)),
            E_NOINTERFACE);
  EXPECT_EQ(closed->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(none)),
            E_NOINTERFACE);
  EXPECT_EQ(bare->Activate(IID_IAudioMute, CLSCTX_ALL, nullptr, ReceiveUntyped(none)),
            E_NOINTERFACE);
  EXPECT_EQ(AdapterConnectorOf(bare.Get(), connected.Receive()), E_NOTFOUND);
  // Both pointers are still null after all these refusals, so no failed call wrote its output.
  EXPECT_FALSE(none);
  EXPECT_FALSE(connected);

  // No friendly name: the property reads as an empty value.
  ComPtr<IPropertyStore> store;
  ASSERT_EQ(bare->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
  PROPVARIANT value;
  PropVariantInit(&value);
  // A preset tag, so that reading VT_EMPTY proves GetValue overwrote it.
  value.vt = 0x4242;
  ASSERT_EQ(store->GetValue(PKEY_Device_FriendlyName, &value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  ComPtr<IPropertyStore> writable;
  // The store opens only with STGM_READ; any other mode is refused with the HRESULT checked here.
  EXPECT_EQ(bare->OpenPropertyStore(2, writable.Receive()), static_cast<HRESULT>(0x80070005u));

  // No active endpoint of a flow: no default.
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({"endpoints": [
      {"id": "d", "name": "D", "flow": "capture", "state": "disabled", "default": true}]})"));
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> device;
  // The only endpoint is marked default but is disabled, so capture has no default. Render has no
  // endpoint at all. Both answer E_NOTFOUND.
  EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, device.Receive()), E_NOTFOUND);
  EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.Receive()), E_NOTFOUND);
}

// When no active endpoint of a flow is marked default, the first active one in card order becomes
// the default.
TEST_F(Objects, DefaultFallsBackToTheFirstActiveEndpointOfTheFlow) {
  // r1 is disabled, so render falls to r2 even though r2 says default false; r3 comes later and is
  // not chosen. c1 is marked default but unplugged, so capture falls to c2.
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({"endpoints": [
      {"id": "r1", "name": "R1", "flow": "render", "state": "disabled"},
      {"id": "r2", "name": "R2", "flow": "render", "default": false},
      {"id": "c1", "name": "C1", "flow": "capture", "state": "unplugged", "default": true},
      {"id": "c2", "name": "C2", "flow": "capture"},
      {"id": "r3", "name": "R3", "flow": "render"}]})"));
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  for (auto [flow, id] : {std::pair{eRender, "r2"}, std::pair{eCapture, "c2"}}) {
    ComPtr<IMMDevice> device;
    // The eMultimedia role gets the same fallback.
    ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(flow, eMultimedia, device.Receive()), S_OK);
    LPWSTR got = nullptr;
    ASSERT_EQ(device->GetId(&got), S_OK);
    EXPECT_EQ(Narrow(got), id);
    // GetId's string belongs to the caller and is freed here.
    CoTaskMemFree(got);
  }
}

// Each object answers IUnknown and its own interfaces, and nothing else from the full list. A
// connector also answers IPart, and bass also answers its base IPerChannelDbLevel.
TEST_F(Objects, QueryInterfaceAnswersEachObjectsOwnInterfaces) {
  ComPtr<IPart> tone, cOut;
  ASSERT_EQ(FindPart(out_.Get(), "Tone", tone.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "Out Jack", cOut.Receive()), S_OK);
  ComPtr<IAudioBass> bass;
  ComPtr<IAudioMute> mute;
  ComPtr<IAudioEndpointVolume> volume;
  ComPtr<IDeviceTopology> topology;
  ComPtr<IPartsList> list;
  ComPtr<IPropertyStore> store;
  ComPtr<IMMDeviceCollection> collection;
  ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioBass, ReceiveUntyped(bass)), S_OK);
  ASSERT_NO_FATAL_FAILURE(Activate("Switches", IID_IAudioMute, &mute));
  ASSERT_EQ(out_->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            S_OK);
  ASSERT_EQ(tone->GetTopologyObject(topology.Receive()), S_OK);
  ASSERT_EQ(tone->EnumPartsIncoming(list.Receive()), S_OK);
  ASSERT_EQ(out_->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
  ASSERT_EQ(enumerator_->EnumAudioEndpoints(eAll, DEVICE_STATEMASK_ALL, collection.Receive()),
            S_OK);

  // Every interface these objects implement; each object is asked for each one.
  const IID* all[] = {&IID_IUnknown, &IID_IMMDeviceEnumerator, &IID_IMMDeviceCollection,
                      &IID_IMMDevice, &IID_IPropertyStore, &IID_IDeviceTopology, &IID_IConnector,
                      &IID_IPart, &IID_IPartsList, &IID_IAudioEndpointVolume,
                      &IID_IPerChannelDbLevel, &IID_IAudioVolumeLevel, &IID_IAudioBass,
                      &IID_IAudioTreble, &IID_IAudioMidrange, &IID_IAudioMute,
                      &IID_IAudioAutoGainControl, &IID_IAudioLoudness};
  struct Case {
    const char* what;
    IUnknown* object;
    std::vector<const IID*> answers;
  };
  const Case cases[] = {
      {"enumerator", enumerator_.Get(), {&IID_IUnknown, &IID_IMMDeviceEnumerator}},
      {"collection", collection.Get(), {&IID_IUnknown, &IID_IMMDeviceCollection}},
      {"device", out_.Get(), {&IID_IUnknown, &IID_IMMDevice}},
      {"property store", store.Get(), {&IID_IUnknown, &IID_IPropertyStore}},
      {"topology", topology.Get(), {&IID_IUnknown, &IID_IDeviceTopology}},
      {"part", tone.Get(), {&IID_IUnknown, &IID_IPart}},
      {"connector", cOut.Get(), {&IID_IUnknown, &IID_IPart, &IID_IConnector}},
      {"parts list", list.Get(), {&IID_IUnknown, &IID_IPartsList}},
      {"endpoint volume", volume.Get(), {&IID_IUnknown, &IID_IAudioEndpointVolume}},
      {"bass", bass.Get(), {&IID_IUnknown, &IID_IPerChannelDbLevel, &IID_IAudioBass}},
      {"mute", mute.Get(), {&IID_IUnknown, &IID_IAudioMute}},
  };
  for (const Case& c : cases) {
    for (const IID* iid : all) {
      const bool expected =
          std::find(c.answers.begin(), c.answers.end(), iid) != c.answers.end();
      // A non-null preset, so a failed call that wrote null would also be caught.
      void* got = reinterpret_cast<void*>(0x1);
      const HRESULT hr = c.object->QueryInterface(*iid, &got);
      // Data1 identifies the refused or wrongly granted IID in the failure message.
      EXPECT_EQ(hr, expected ? S_OK : E_NOINTERFACE) << c.what << " iid " << iid->Data1;
      if (hr == S_OK) {
        // A successful QueryInterface adds a reference, and releasing it here returns the count to
        // where it was.
        static_cast<IUnknown*>(got)->Release();
      } else {
        EXPECT_EQ(got, reinterpret_cast<void*>(0x1)) << "a failed call wrote its output";
      }
    }
    // A null output answers E_POINTER for every object.
    EXPECT_EQ(c.object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  }
  // A connector's two faces are one object.
  ComPtr<IConnector> connector;
  // The faces are compared through IUnknown, the pointer that COM keeps the same for every
  // interface of one object.
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(cOut->QueryInterface(IID_IConnector, ReceiveUntyped(connector)), S_OK);
  ASSERT_EQ(cOut->QueryInterface(IID_IUnknown, ReceiveUntyped(a)), S_OK);
  ASSERT_EQ(connector->QueryInterface(IID_IUnknown, ReceiveUntyped(b)), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
}

// Null outputs answer E_POINTER, and indexes past the end answer E_INVALIDARG, with nothing
// written.
TEST_F(Objects, NullOutputsAndBadIndexesWriteNothing) {
  ComPtr<IPart> tone, cOut;
  ASSERT_EQ(FindPart(out_.Get(), "Tone", tone.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "Out Jack", cOut.Receive()), S_OK);
  ComPtr<IAudioBass> bass;
  ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioBass, ReceiveUntyped(bass)), S_OK);
  ComPtr<IAudioEndpointVolume> volume;
  ASSERT_EQ(out_->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            S_OK);
  ComPtr<IDeviceTopology> topology;
  ASSERT_EQ(tone->GetTopologyObject(topology.Receive()), S_OK);
  ComPtr<IPartsList> list;
  ASSERT_EQ(tone->EnumPartsIncoming(list.Receive()), S_OK);
  ComPtr<IConnector> connector;
  ASSERT_EQ(cOut->QueryInterface(IID_IConnector, ReceiveUntyped(connector)), S_OK);
  ComPtr<IMMDeviceCollection> collection;
  ASSERT_EQ(enumerator_->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection.Receive()),
            S_OK);

  ComPtr<IMMDevice> unused;  // GetDevice's output, which a missing identifier leaves alone
  float f = 0;
  struct Case {
    const char* what;
    HRESULT hr;
    HRESULT expected;
  };
  // Each call runs while the array is built, in array order; the loop below only compares the
  // stored results.
  const Case cases[] = {
      {"GetName", tone->GetName(nullptr), E_POINTER},
      {"EnumPartsIncoming", tone->EnumPartsIncoming(nullptr), E_POINTER},
      {"EnumPartsOutgoing", tone->EnumPartsOutgoing(nullptr), E_POINTER},
      {"GetTopologyObject", tone->GetTopologyObject(nullptr), E_POINTER},
      {"part Activate", tone->Activate(CLSCTX_ALL, IID_IAudioBass, nullptr), E_POINTER},
      {"GetConnectedTo", connector->GetConnectedTo(nullptr), E_POINTER},
      {"GetConnectorCount", topology->GetConnectorCount(nullptr), E_POINTER},
      {"GetConnector", topology->GetConnector(0, nullptr), E_POINTER},
      {"list GetCount", list->GetCount(nullptr), E_POINTER},
      {"GetPart", list->GetPart(0, nullptr), E_POINTER},
      {"GetLevel", bass->GetLevel(0, nullptr), E_POINTER},
      {"GetLevelRange", bass->GetLevelRange(0, &f, nullptr, &f), E_POINTER},
      {"level GetChannelCount", bass->GetChannelCount(nullptr), E_POINTER},
      {"GetMasterVolumeLevel", volume->GetMasterVolumeLevel(nullptr), E_POINTER},
      {"GetChannelVolumeLevel", volume->GetChannelVolumeLevel(0, nullptr), E_POINTER},
      {"GetVolumeRange", volume->GetVolumeRange(&f, &f, nullptr), E_POINTER},
      {"endpoint GetMute", volume->GetMute(nullptr), E_POINTER},
      {"GetId", out_->GetId(nullptr), E_POINTER},
      {"OpenPropertyStore", out_->OpenPropertyStore(STGM_READ, nullptr), E_POINTER},
      {"device Activate", out_->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, nullptr),
       E_POINTER},
      {"EnumAudioEndpoints", enumerator_->EnumAudioEndpoints(eAll, 1, nullptr), E_POINTER},
      {"GetDefaultAudioEndpoint", enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, nullptr),
       E_POINTER},
      {"GetDevice id", enumerator_->GetDevice(nullptr, unused.Receive()), E_POINTER},
      {"collection Item", collection->Item(0, nullptr), E_POINTER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hr, c.expected) << c.what;
  // The outstanding-string count matches before_, so none of the failing calls left a string
  // allocated.
  EXPECT_EQ(ReadAccounting().outstandingStrings, before_.outstandingStrings);

  // Bad indexes leave the output alone.
  IConnector* sentinelConnector = reinterpret_cast<IConnector*>(0x1);
  // Index 2 is one past the end of each object used here: the adapter has two connectors, Tone's
  // incoming list has two parts (Vol, In), bass has two channels, and the endpoint has two
  // channels.
  EXPECT_EQ(topology->GetConnector(2, &sentinelConnector), E_INVALIDARG);
  EXPECT_EQ(sentinelConnector, reinterpret_cast<IConnector*>(0x1));
  IPart* sentinelPart = reinterpret_cast<IPart*>(0x1);
  EXPECT_EQ(list->GetPart(2, &sentinelPart), E_INVALIDARG);
  EXPECT_EQ(sentinelPart, reinterpret_cast<IPart*>(0x1));
  // One preset value serves both calls; it survives only if neither call writes.
  f = 77;
  EXPECT_EQ(bass->GetLevel(2, &f), E_INVALIDARG);
  EXPECT_EQ(volume->GetChannelVolumeLevel(2, &f), E_INVALIDARG);
  EXPECT_EQ(f, 77.0f);
}

// From any part of the adapter, GetTopologyObject gives the adapter topology, and connections can
// be followed from either end.
TEST_F(Objects, TopologiesAndConnectionsLeadBothWays) {
  ComPtr<IPart> tone;
  ASSERT_EQ(FindPart(out_.Get(), "Tone", tone.Receive()), S_OK);
  ComPtr<IDeviceTopology> adapter;
  ASSERT_EQ(tone->GetTopologyObject(adapter.Receive()), S_OK);
  UINT count = 0;
  ASSERT_EQ(adapter->GetConnectorCount(&count), S_OK);
  EXPECT_EQ(count, 2u);
  std::vector<std::string> names;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IConnector> connector;
    ASSERT_EQ(adapter->GetConnector(i, connector.Receive()), S_OK);
    ComPtr<IPart> part;
    ASSERT_EQ(connector->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
    names.push_back(PartName(part.Get()));
  }
  // Connector order follows the card's connector list, not the link list.
  EXPECT_EQ(names, (std::vector<std::string>{"In", "Out Jack"}));

  // The endpoint's own topology: one connector, connected to the adapter's "Out Jack", which
  // leads back to the endpoint's connector (of the first endpoint naming it).
  ComPtr<IDeviceTopology> own;
  ASSERT_EQ(out_->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(own)), S_OK);
  ASSERT_EQ(own->GetConnectorCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<IConnector> endpointConnector, jack, back;
  // The endpoint's topology has exactly one connector, so index 1 is refused.
  EXPECT_EQ(own->GetConnector(1, endpointConnector.Receive()), E_INVALIDARG);
  ASSERT_EQ(own->GetConnector(0, endpointConnector.Receive()), S_OK);
  // The chain is endpoint connector, then the adapter's jack, then back again.
  ASSERT_EQ(endpointConnector->GetConnectedTo(jack.Receive()), S_OK);
  ASSERT_EQ(jack->GetConnectedTo(back.Receive()), S_OK);
  // The round trip returns the same object, not a new wrapper.
  EXPECT_EQ(back.Get(), endpointConnector.Get());
  ComPtr<IPart> endpointPart;
  ASSERT_EQ(back->QueryInterface(IID_IPart, ReceiveUntyped(endpointPart)), S_OK);
  // The endpoint-side part carries the endpoint's name, not the connector's.
  EXPECT_EQ(PartName(endpointPart.Get()), "Out");
  ComPtr<IDeviceTopology> ownAgain;
  ASSERT_EQ(endpointPart->GetTopologyObject(ownAgain.Receive()), S_OK);
  // GetTopologyObject on the endpoint part returns the very object that device Activate gave.
  EXPECT_EQ(ownAgain.Get(), own.Get());
  ComPtr<IPartsList> list;
  // The endpoint part appears in no card link, so both of its lists answer E_NOTFOUND.
  EXPECT_EQ(endpointPart->EnumPartsIncoming(list.Receive()), E_NOTFOUND);
  EXPECT_EQ(endpointPart->EnumPartsOutgoing(list.Receive()), E_NOTFOUND);
}

TEST_F(Objects, ListsFollowLinkOrderAndLoopsStayWalkable) {
  ComPtr<IPart> tone, loopA, self;
  ASSERT_EQ(FindPart(out_.Get(), "Tone", tone.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "Loop A", loopA.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "Self", self.Receive()), S_OK);
  // ["vol","tone"] comes before ["c-in","tone"] in the card, so Vol precedes In.
  EXPECT_EQ(Names(tone.Get(), true), (std::vector<std::string>{"Vol", "In"}));
  // Loop A is fed by loop-b (eighth link) and then sw (tenth link), and it feeds only loop-b.
  EXPECT_EQ(Names(loopA.Get(), true), (std::vector<std::string>{"Loop B", "Switches"}));
  EXPECT_EQ(Names(loopA.Get(), false), (std::vector<std::string>{"Loop B"}));
  // The self-link appears in both of Self's lists, ahead of loop-b's link into it.
  EXPECT_EQ(Names(self.Get(), true), (std::vector<std::string>{"Self", "Loop B"}));
  EXPECT_EQ(Names(self.Get(), false), (std::vector<std::string>{"Self"}));

  // Round and round the loop: every step answers the same parts.
  ComPtr<IPart> at;
  ASSERT_EQ(loopA->QueryInterface(IID_IPart, ReceiveUntyped(at)), S_OK);
  // A hundred steps around the loop: even steps land on Loop B and odd steps on Loop A.
  for (int step = 0; step < 100; ++step) {
    ComPtr<IPartsList> outgoing;
    ASSERT_EQ(at->EnumPartsOutgoing(outgoing.Receive()), S_OK);
    ComPtr<IPart> next;
    ASSERT_EQ(outgoing->GetPart(0, next.Receive()), S_OK);
    EXPECT_EQ(PartName(next.Get()), step % 2 == 0 ? "Loop B" : "Loop A");
    // Reset drops the old part. Detach then hands next's reference to at without an extra AddRef,
    // so each step holds one reference.
    at.Reset();
    *at.Receive() = next.Detach();
  }
}

// Every interface is implemented whole. The methods beyond the library's that the card
// answers (an endpoint's state, a part's type, whether a connector is connected, and those a
// capture of the card reads, below) do so; every other one is a counted call that answers
// E_NOTIMPL and writes nothing.
TEST_F(Objects, MethodsBeyondTheLibrarysAnswerFromTheCardOrAreNotImplemented) {
  DWORD state = 0;
  ASSERT_EQ(out_->GetState(&state), S_OK);
  // "out" has no state field in the card and reads as active.
  EXPECT_EQ(state, DEVICE_STATE_ACTIVE);
  EXPECT_EQ(out_->GetState(nullptr), E_POINTER);
  ComPtr<IPart> tone, jackPart, inPart;
  ASSERT_EQ(FindPart(out_.Get(), "Tone", tone.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "Out Jack", jackPart.Receive()), S_OK);
  ASSERT_EQ(FindPart(out_.Get(), "In", inPart.Receive()), S_OK);
  // Preset to Connector, so reading Subunit for Tone proves a write; the jack then reads back
  // Connector.
  PartType type = Connector;
  ASSERT_EQ(tone->GetPartType(&type), S_OK);
  EXPECT_EQ(type, Subunit);
  ASSERT_EQ(jackPart->GetPartType(&type), S_OK);
  EXPECT_EQ(type, Connector);
  ComPtr<IConnector> jack, in;
  ASSERT_EQ(jackPart->QueryInterface(IID_IConnector, ReceiveUntyped(jack)), S_OK);
  ASSERT_EQ(inPart->QueryInterface(IID_IConnector, ReceiveUntyped(in)), S_OK);
  BOOL connected = 0;
  ASSERT_EQ(jack->IsConnected(&connected), S_OK);
  // Out Jack is named by the "out" and "closed" endpoints, while In is named by none.
  EXPECT_EQ(connected, 1);
  ASSERT_EQ(in->IsConnected(&connected), S_OK);
  EXPECT_EQ(connected, 0);

  ComPtr<IAudioEndpointVolume> volume;
  ASSERT_EQ(out_->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            S_OK);
  ComPtr<IDeviceTopology> topology;
  ASSERT_EQ(tone->GetTopologyObject(topology.Receive()), S_OK);
  ComPtr<IPropertyStore> store;
  ASSERT_EQ(out_->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
  ComPtr<IAudioBass> bass;
  ASSERT_NO_FATAL_FAILURE(Activate("Tone", IID_IAudioBass, &bass));
  // Preset outputs, checked after the loop to show that no call wrote to them.
  UINT number = 77;
  DWORD dword = 77;
  float level = 77;
  LPWSTR text = nullptr;
  GUID guid{};
  PROPERTYKEY key{};
  PROPVARIANT value;
  PropVariantInit(&value);
  IPart* part = nullptr;
  IPartsList* list = nullptr;
  // Each entry calls one method the card does not answer; the index in the messages below refers
  // to this order.
  const std::vector<std::function<HRESULT()>> notModelled = {
      [&] { return enumerator_->RegisterEndpointNotificationCallback(nullptr); },
      [&] { return enumerator_->UnregisterEndpointNotificationCallback(nullptr); },
      [&] { return store->GetCount(&dword); },
      [&] { return store->GetAt(0, &key); },
      [&] { return store->SetValue(PKEY_Device_FriendlyName, value); },
      [&] { return store->Commit(); },
      [&] { return topology->GetPartById(0, &part); },
      [&] { return topology->GetSignalPath(tone.Get(), jackPart.Get(), 0, &list); },
      [&] { return tone->GetLocalId(&number); },
      [&] { return tone->GetSubType(&guid); },
      [&] { return tone->RegisterControlChangeCallback(IID_IAudioBass, nullptr); },
      [&] { return tone->UnregisterControlChangeCallback(nullptr); },
      [&] {
        ConnectorType connectorType;
        return jack->GetType(&connectorType);
      },
      [&] {
        DataFlow flow;
        return jack->GetDataFlow(&flow);
      },
      [&] { return jack->ConnectTo(in.Get()); },
      [&] { return jack->Disconnect(); },
      [&] { return volume->RegisterControlChangeNotify(nullptr); },
      [&] { return volume->UnregisterControlChangeNotify(nullptr); },
      [&] { return volume->SetMasterVolumeLevelScalar(0.5f, nullptr); },
      [&] { return volume->GetMasterVolumeLevelScalar(&level); },
      [&] { return volume->SetChannelVolumeLevelScalar(0, 0.5f, nullptr); },
      [&] { return volume->GetChannelVolumeLevelScalar(0, &level); },
      [&] { return volume->GetVolumeStepInfo(&number, &number); },
      [&] { return volume->VolumeStepUp(nullptr); },
      [&] { return volume->VolumeStepDown(nullptr); },
      [&] { return volume->QueryHardwareSupport(&dword); },
      [&] { return bass->SetLevelUniform(0.0f, nullptr); },
      [&] {
        float levels[2] = {0, 0};
        return bass->SetLevelAllChannels(levels, 2, nullptr);
      },
  };
  for (std::size_t i = 0; i < notModelled.size(); ++i) {
    // Each call must answer E_NOTIMPL and raise the call count by exactly one.
    const long long calls = ReadAccounting().calls;
    EXPECT_EQ(notModelled[i](), E_NOTIMPL) << "method " << i;
    EXPECT_EQ(ReadAccounting().calls, calls + 1) << "method " << i;
  }
  // No call wrote through the pointers it was given.
  EXPECT_EQ(number, 77u);
  EXPECT_EQ(dword, 77u);
  EXPECT_EQ(level, 77.0f);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(list, nullptr);
  // The scalar setters and step methods left channel 0 at the card's -20.
  EXPECT_EQ(EndpointLevel("out", 0), -20.0f);
}


// Copies a returned wide string and frees it with CoTaskMemFree, so each string the test receives
// is freed once.
std::string TakeText(LPWSTR text) {
  std::string narrow = Narrow(text);
  CoTaskMemFree(text);
  return narrow;
}

// What a capture of the card reads beyond the library's calls: a topology's parts as subunits
// in card order and its device id, each part's global id (the card's id) and its list of
// control interfaces in the snapshot's order, where each connector leads, and the adapter's
// name as the endpoint's interface name.
TEST_F(Objects, ACaptureCanReadTheWholeAdapterBack) {
  // GetSubunit yields only the adapter's parts, not its connectors, in card order.
  ComPtr<IPart> tone;
  ASSERT_EQ(FindPart(out_.Get(), "Tone", tone.Receive()), S_OK);
  ComPtr<IDeviceTopology> adapter;
  ASSERT_EQ(tone->GetTopologyObject(adapter.Receive()), S_OK);
  UINT count = 0;
  ASSERT_EQ(adapter->GetSubunitCount(&count), S_OK);
  std::vector<std::string> ids;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<ISubunit> subunit;
    ASSERT_EQ(adapter->GetSubunit(i, subunit.Receive()), S_OK);
    ComPtr<IPart> part;
    ASSERT_EQ(subunit->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
    LPWSTR id = nullptr;
    ASSERT_EQ(part->GetGlobalId(&id), S_OK);
    ids.push_back(TakeText(id));
  }
  // These are the card's ids, not display names: "nameless" has a global id even though it has no
  // name.
  EXPECT_EQ(ids, (std::vector<std::string>{"vol", "tone", "sw", "nameless", "loop-a", "loop-b",
                                           "self"}));
  ISubunit* subunit = nullptr;
  // count is one past the last subunit; the call is refused and subunit stays null.
  EXPECT_EQ(adapter->GetSubunit(count, &subunit), E_INVALIDARG);
  EXPECT_EQ(subunit, nullptr);
  LPWSTR text = nullptr;
  ASSERT_EQ(adapter->GetDeviceId(&text), S_OK);
  EXPECT_EQ(TakeText(text), "adapter/0");

  // The tone part's controls, each named and identified by the interface Activate takes.
  ASSERT_EQ(tone->GetControlInterfaceCount(&count), S_OK);
  // Tone defines bass, treble and midrange, in that order. Midrange counts even though it has no
  // channels.
  ASSERT_EQ(count, 3u);
  const std::pair<const IID*, const char*> expected[] = {
      {&IID_IAudioBass, "Bass"}, {&IID_IAudioTreble, "Treble"}, {&IID_IAudioMidrange, "Midrange"}};
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IControlInterface> control;
    ASSERT_EQ(tone->GetControlInterface(i, control.Receive()), S_OK);
    GUID iid{};
    ASSERT_EQ(control->GetIID(&iid), S_OK);
    EXPECT_TRUE(iid == *expected[i].first) << i;
    ASSERT_EQ(control->GetName(&text), S_OK);
    EXPECT_EQ(TakeText(text), expected[i].second);
  }
  IControlInterface* control = nullptr;
  // Index 3 is past the end; the call is refused and control stays null.
  EXPECT_EQ(tone->GetControlInterface(count, &control), E_INVALIDARG);
  EXPECT_EQ(control, nullptr);

  // Connectors name what they are connected to, in both directions; an unconnected one
  // answers E_NOTFOUND and writes nothing.
  ComPtr<IConnector> jack;
  // The jack is the adapter's "c-out", reached from out_.
  ASSERT_EQ(AdapterConnectorOf(out_.Get(), jack.Receive()), S_OK);
  ASSERT_EQ(jack->GetDeviceIdConnectedTo(&text), S_OK);
  // The connected device is the endpoint, named by its card id.
  EXPECT_EQ(TakeText(text), "out");
  ASSERT_EQ(jack->GetConnectorIdConnectedTo(&text), S_OK);
  EXPECT_EQ(TakeText(text), "out") << "an endpoint's connector has the endpoint's id";
  ComPtr<IDeviceTopology> own;
  ASSERT_EQ(out_->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(own)), S_OK);
  ASSERT_EQ(own->GetSubunitCount(&count), S_OK);
  // The endpoint's own topology holds a connector but no subunits, and its device id is the
  // endpoint's id.
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(own->GetDeviceId(&text), S_OK);
  EXPECT_EQ(TakeText(text), "out");
  ComPtr<IConnector> endpointSide;
  ASSERT_EQ(own->GetConnector(0, endpointSide.Receive()), S_OK);
  // Seen from the endpoint side, the connector id is the card's "c-out" and the device id is the
  // adapter's.
  ASSERT_EQ(endpointSide->GetConnectorIdConnectedTo(&text), S_OK);
  EXPECT_EQ(TakeText(text), "c-out");
  ASSERT_EQ(endpointSide->GetDeviceIdConnectedTo(&text), S_OK);
  EXPECT_EQ(TakeText(text), "adapter/0");
  ComPtr<IPart> inPart;
  ComPtr<IConnector> in;
  ASSERT_EQ(FindPart(out_.Get(), "In", inPart.Receive()), S_OK);
  ASSERT_EQ(inPart->QueryInterface(IID_IConnector, ReceiveUntyped(in)), S_OK);
  // Reset, so that the two E_NOTFOUND calls are shown to write nothing.
  text = nullptr;
  EXPECT_EQ(in->GetDeviceIdConnectedTo(&text), E_NOTFOUND);
  EXPECT_EQ(in->GetConnectorIdConnectedTo(&text), E_NOTFOUND);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(inPart->QueryInterface(IID_ISubunit, reinterpret_cast<void**>(&subunit)),
            E_NOINTERFACE) << "a connector is not a subunit";

  // The endpoint's interface is the adapter it is connected to; an unconnected one has none.
  for (const auto& [id, name] : {std::pair<std::string, std::string>{"out", "A"}, {"bare", ""}}) {
    // "out" is connected to adapter "A", so its interface name is "A". bare names no connector, so
    // its name reads as VT_EMPTY.
    ComPtr<IMMDevice> device;
    ASSERT_EQ(GetDevice(enumerator_.Get(), id, device.Receive()), S_OK);
    ComPtr<IPropertyStore> store;
    ASSERT_EQ(device->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
    PROPVARIANT value;
    PropVariantInit(&value);
    ASSERT_EQ(store->GetValue(PKEY_DeviceInterface_FriendlyName, &value), S_OK);
    EXPECT_EQ(value.vt, name.empty() ? VT_EMPTY : VT_LPWSTR) << id;
    if (value.vt == VT_LPWSTR) {
      EXPECT_EQ(Narrow(value.pwszVal), name);
    }
    // Frees the string GetValue allocated; for VT_EMPTY there is nothing to free, and the call
    // still answers S_OK.
    EXPECT_EQ(PropVariantClear(&value), S_OK);
  }
}

}  // namespace
}  // namespace simtest
