// Devices that come and go while a caller holds their objects: an endpoint's state changing,
// an adapter pulled out. What a caller held before answers as a removed device's; what it
// gets afterwards works; enumeration, defaults and the snapshot follow; the accounting holds.
#include <string>
#include <vector>

#include "sim_test_util.h"

namespace simtest {
namespace {

// What each call through the objects of a removed endpoint or adapter answers, apart from the
// identity, state and reference-counting calls.
constexpr HRESULT kGone = AUDCLNT_E_DEVICE_INVALIDATED;

// Two render endpoints on the adapter Main, both fed by its part vol, and one capture endpoint on
// the adapter USB through boost and u-mute. spk and usb-mic are marked default, and usb-mic
// carries a fail rule on GetVolumeRange that the plug-back test reads as E_FAIL.
constexpr const char* kCard = R"({
  "endpoints": [
    {"id": "spk", "name": "Speakers", "flow": "render", "default": true,
     "volume": {"min": -60, "max": 0, "step": 1, "levels": [-20, -10], "mute": false},
     "connector": "c-out"},
    {"id": "hp", "name": "Headphones", "flow": "render",
     "volume": {"min": -60, "max": 0, "step": 1, "levels": [-30], "mute": false},
     "connector": "c-hp"},
    {"id": "usb-mic", "name": "USB Mic", "flow": "capture", "default": true,
     "volume": {"min": -60, "max": 0, "step": 1, "levels": [-5], "mute": false},
     "connector": "u-in", "fail": {"GetVolumeRange": "0x80004005"}}
  ],
  "adapters": [
    {"name": "Main",
     "connectors": [{"id": "c-out", "name": "Out"}, {"id": "c-hp", "name": "Phones"}],
     "parts": [{"id": "vol", "name": "Vol",
                "volume": {"min": -30, "max": 10, "step": 1, "levels": [0]}}],
     "links": [["vol", "c-out"], ["vol", "c-hp"]]},
    {"name": "USB",
     "connectors": [{"id": "u-in", "name": "In"}],
     "parts": [{"id": "boost", "name": "Boost",
                "volume": {"min": 0, "max": 20, "step": 10, "levels": [10]}},
               {"id": "u-mute", "name": "Mute", "mute": false}],
     "links": [["u-in", "boost"], ["boost", "u-mute"]]}
  ]
})";

// Everything a caller can hold of one endpoint.
struct EndpointObjects {
  ComPtr<IMMDevice> device;
  ComPtr<IPropertyStore> store;
  ComPtr<IAudioEndpointVolume> volume;
  ComPtr<IDeviceTopology> topology;
  ComPtr<IConnector> connector;

  // Each object comes from the one before; the connector is the topology's connector 0. ASSERT_EQ
  // returns only from this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
  // on a failed step.
  void Obtain(IMMDeviceEnumerator* enumerator, const std::string& id) {
    ASSERT_EQ(GetDevice(enumerator, id, device.Receive()), S_OK);
    ASSERT_EQ(device->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
    ASSERT_EQ(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
              S_OK);
    ASSERT_EQ(device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(topology)),
              S_OK);
    ASSERT_EQ(topology->GetConnector(0, connector.Receive()), S_OK);
  }
  // Releases in the reverse of the order Obtain took them.
  void Reset() {
    connector.Reset();
    topology.Reset();
    volume.Reset();
    store.Reset();
    device.Reset();
  }
};

// Names the state as TavinSim_SetEndpointState spells it, so a test can compare it with the state
// it set. The angle-bracket markers, for a failed GetState or an unknown value, match no state
// name.
std::string StateOf(IMMDevice* device) {
  DWORD state = 0;
  if (device->GetState(&state) != S_OK) return "<failed>";
  switch (state) {
    case DEVICE_STATE_ACTIVE:
      return "active";
    case DEVICE_STATE_DISABLED:
      return "disabled";
    case DEVICE_STATE_NOTPRESENT:
      return "notpresent";
    case DEVICE_STATE_UNPLUGGED:
      return "unplugged";
    default:
      return "<unknown>";
  }
}

// The identifiers of the endpoints of a flow in a state, in collection order.
std::vector<std::string> Listed(IMMDeviceEnumerator* enumerator, EDataFlow flow, DWORD mask) {
  ComPtr<IMMDeviceCollection> collection;
  // A failed enumeration lists the single marker, so a comparison with any expected list fails and
  // shows why.
  if (enumerator->EnumAudioEndpoints(flow, mask, collection.Receive()) != S_OK) return {"<failed>"};
  UINT count = 0;
  (void)collection->GetCount(&count);
  std::vector<std::string> ids;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMMDevice> device;
    LPWSTR id = nullptr;
    // A failing item keeps its place as a marker, so positions still follow the collection order.
    if (collection->Item(i, device.Receive()) != S_OK || device->GetId(&id) != S_OK) {
      ids.push_back("<failed>");
      continue;
    }
    ids.push_back(Narrow(id));
    CoTaskMemFree(id);
  }
  return ids;
}

std::string DefaultOf(IMMDeviceEnumerator* enumerator, EDataFlow flow) {
  ComPtr<IMMDevice> device;
  const HRESULT hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, device.Receive());
  if (hr == E_NOTFOUND) return "<none>";
  if (hr != S_OK) return "<failed>";
  LPWSTR id = nullptr;
  if (device->GetId(&id) != S_OK) return "<failed>";
  std::string text = Narrow(id);
  CoTaskMemFree(id);
  return text;
}

// Each test gets the card above loaded and one enumerator. com_ is built with the fixture before
// SetUp and destroyed after TearDown, and TearDown drops the enumerator before
// BalancedTest::TearDown runs.
class Events : public BalancedTest {
 protected:
  void SetUp() override {
    BalancedTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadCardText(kCard));
    ASSERT_EQ(CreateEnumerator(enumerator_.Receive()), S_OK);
  }
  void TearDown() override {
    enumerator_.Reset();
    BalancedTest::TearDown();
  }
  ScopedComInit com_;
  ComPtr<IMMDeviceEnumerator> enumerator_;
};

// Every call the objects of an endpoint answer, but AddRef, Release, QueryInterface, GetId and
// GetState: all answer 0x88890004 once the endpoint is gone, and write nothing.
void ExpectEveryCallGone(EndpointObjects& e) {
  // Sentinel values that no gone call may overwrite; each one is checked after the calls.
  float level = 1.5f;
  float range[3] = {1.5f, 1.5f, 1.5f};
  UINT count = 77;
  BOOL mute = 77;
  PROPVARIANT value;
  // PropVariantInit leaves the value VT_EMPTY, which the gone GetValue must not change.
  PropVariantInit(&value);
  ComPtr<IAudioEndpointVolume> volume;
  ComPtr<IPropertyStore> store;
  ComPtr<IConnector> connector;
  ComPtr<IPart> part;
  LPWSTR text = nullptr;
  EXPECT_EQ(e.device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            kGone);
  EXPECT_EQ(e.device->OpenPropertyStore(STGM_READ, store.Receive()), kGone);
  EXPECT_EQ(e.store->GetValue(PKEY_Device_FriendlyName, &value), kGone);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(e.volume->GetMasterVolumeLevel(&level), kGone);
  EXPECT_EQ(e.volume->SetMasterVolumeLevel(-3, nullptr), kGone);
  EXPECT_EQ(e.volume->GetChannelVolumeLevel(0, &level), kGone);
  EXPECT_EQ(e.volume->SetChannelVolumeLevel(0, -3, nullptr), kGone);
  EXPECT_EQ(e.volume->GetChannelCount(&count), kGone);
  EXPECT_EQ(e.volume->GetMute(&mute), kGone);
  EXPECT_EQ(e.volume->SetMute(1, nullptr), kGone);
  EXPECT_EQ(e.volume->GetVolumeRange(&range[0], &range[1], &range[2]), kGone);
  EXPECT_EQ(e.volume->VolumeStepUp(nullptr), kGone);
  EXPECT_EQ(e.topology->GetConnectorCount(&count), kGone);
  EXPECT_EQ(e.topology->GetConnector(0, connector.Receive()), kGone);
  EXPECT_EQ(e.topology->GetDeviceId(&text), kGone);
  EXPECT_EQ(e.connector->GetConnectedTo(connector.Receive()), kGone);
  EXPECT_EQ(e.connector->GetDeviceIdConnectedTo(&text), kGone);
  EXPECT_EQ(e.connector->IsConnected(&mute), kGone);
  EXPECT_EQ(level, 1.5f);
  EXPECT_EQ(range[0], 1.5f);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(mute, 77);
  EXPECT_EQ(text, nullptr);
  // None of the gone calls that return an object through an out parameter filled its ComPtr.
  EXPECT_FALSE(volume || store || connector);
  // What still answers: the identity, the new state, and QueryInterface (whose result is as
  // gone as the object it came from).
  ASSERT_EQ(e.connector->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
  // The part queried from the gone connector is gone too. It answers kGone even with a null
  // argument, so being gone is reported ahead of any check of the argument.
  EXPECT_EQ(part->EnumPartsIncoming(nullptr), kGone);
  // GetId still succeeds; its string is freed at once so no handed-out string is left.
  ASSERT_EQ(e.device->GetId(&text), S_OK);
  CoTaskMemFree(text);
}

TEST_F(Events, AnEndpointThatLeavesActiveInvalidatesEverythingObtainedThroughIt) {
  EndpointObjects e;
  ASSERT_NO_FATAL_FAILURE(e.Obtain(enumerator_.Get(), "spk"));
  ComPtr<IConnector> adapterSide;
  // Taken while spk is active: the adapter's connector on the far side, which the events below do
  // not make gone.
  ASSERT_EQ(e.connector->GetConnectedTo(adapterSide.Receive()), S_OK);
  const Accounting before = ReadAccounting();

  // Each pass moves spk from one non-active state to another (the first pass from active), and
  // every pass must still answer gone.
  for (const char* state : {"unplugged", "disabled", "notpresent"}) {
    SCOPED_TRACE(state);
    ASSERT_EQ(TavinSim_SetEndpointState("spk", state), 0) << TavinSim_LastError();
    // A successful event leaves the last error empty.
    EXPECT_STREQ(TavinSim_LastError(), "");
    EXPECT_EQ(StateOf(e.device.Get()), state);
    ExpectEveryCallGone(e);
  }
  // References are counted as before, and calls on the gone objects are counted calls.
  const Accounting after = ReadAccounting();
  // State changes neither add nor drop references: each object keeps the reference it held, and
  // the part queried in each pass is released within that pass.
  EXPECT_EQ(after.outstandingRefs, before.outstandingRefs);
  // Each pass makes 22 calls through ExpectEveryCallGone and StateOf, 19 of them answered gone, so
  // 66 in all. More than 60 holds only if the gone calls are counted.
  EXPECT_GT(after.calls, before.calls + 3 * 20);
  // The adapter's own connector is not the endpoint's: it goes on working.
  ComPtr<IPart> part;
  ASSERT_EQ(adapterSide->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
  EXPECT_EQ(PartName(part.Get()), "Out");
  e.Reset();
}

TEST_F(Events, EnumerationAndDefaultsFollowTheStates) {
  const DWORD all = DEVICE_STATEMASK_ALL;
  using Ids = std::vector<std::string>;
  // Active render endpoints come in card order, spk then hp.
  EXPECT_EQ(Listed(enumerator_.Get(), eRender, DEVICE_STATE_ACTIVE), (Ids{"spk", "hp"}));

  ASSERT_EQ(TavinSim_SetEndpointState("spk", "unplugged"), 0);
  EXPECT_EQ(Listed(enumerator_.Get(), eRender, DEVICE_STATE_ACTIVE), (Ids{"hp"}));
  EXPECT_EQ(Listed(enumerator_.Get(), eRender, DEVICE_STATE_UNPLUGGED), (Ids{"spk"}));
  // With DEVICE_STATEMASK_ALL, spk is still listed and keeps its place in front of hp.
  EXPECT_EQ(Listed(enumerator_.Get(), eRender, all), (Ids{"spk", "hp"}));
  // The marked default is not active: the first active endpoint of the flow answers.
  EXPECT_EQ(DefaultOf(enumerator_.Get(), eRender), "hp");

  ASSERT_EQ(TavinSim_SetEndpointState("hp", "disabled"), 0);
  // With spk unplugged and hp disabled, no render endpoint is active, so there is no default
  // either.
  EXPECT_EQ(Listed(enumerator_.Get(), eRender, DEVICE_STATE_ACTIVE), Ids{});
  EXPECT_EQ(DefaultOf(enumerator_.Get(), eRender), "<none>");

  ASSERT_EQ(TavinSim_SetEndpointState("spk", "active"), 0);
  EXPECT_EQ(Listed(enumerator_.Get(), eRender, DEVICE_STATE_ACTIVE), Ids{"spk"});
  // spk, now the only active render endpoint and the marked default, is the default again.
  EXPECT_EQ(DefaultOf(enumerator_.Get(), eRender), "spk");
  const nlohmann::json snapshot = Snapshot();
  // The snapshot keeps card order and records each endpoint's current state.
  EXPECT_EQ(snapshot["endpoints"][0]["state"], "active");
  EXPECT_EQ(snapshot["endpoints"][1]["state"], "disabled");
}

TEST_F(Events, ACollectionHeldAcrossAnEventKeepsWhatItListed) {
  ComPtr<IMMDeviceCollection> before;
  // Listed while both render endpoints were active; the event does not rebuild this collection.
  ASSERT_EQ(enumerator_->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, before.Receive()), S_OK);
  ASSERT_EQ(TavinSim_SetEndpointState("spk", "unplugged"), 0);
  UINT count = 0;
  ASSERT_EQ(before->GetCount(&count), S_OK);
  // Still two entries, and entry 0 reads unplugged, so it is spk. The collection hands back the
  // listed object with its current state, and that object's activation is gone.
  EXPECT_EQ(count, 2u);
  ComPtr<IMMDevice> device;
  ASSERT_EQ(before->Item(0, device.Receive()), S_OK);
  EXPECT_EQ(StateOf(device.Get()), "unplugged");
  ComPtr<IAudioEndpointVolume> volume;
  EXPECT_EQ(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            kGone);
}

TEST_F(Events, PluggedBackTheEndpointWorksAgainWithItsLevelsButOldObjectsStayGone) {
  EndpointObjects old;
  ASSERT_NO_FATAL_FAILURE(old.Obtain(enumerator_.Get(), "spk"));
  // Changes made through the old objects: mute is set to 7, which is kept as given and read back
  // as 7 below, and channel 0 goes to -25.
  ASSERT_EQ(old.volume->SetMute(7, nullptr), S_OK);
  ASSERT_EQ(old.volume->SetChannelVolumeLevel(0, -25, nullptr), S_OK);

  ASSERT_EQ(TavinSim_SetEndpointState("spk", "unplugged"), 0);
  // After being unplugged and plugged back, the old device reads active again, yet every old
  // object stays gone.
  ASSERT_EQ(TavinSim_SetEndpointState("spk", "active"), 0);
  EXPECT_EQ(StateOf(old.device.Get()), "active");
  ExpectEveryCallGone(old);

  EndpointObjects now;
  ASSERT_NO_FATAL_FAILURE(now.Obtain(enumerator_.Get(), "spk"));
  // The endpoint hands out a new device object after coming back.
  EXPECT_NE(now.device.Get(), old.device.Get());
  float level = 0;
  BOOL mute = 0;
  ASSERT_EQ(now.volume->GetChannelVolumeLevel(0, &level), S_OK);
  // The level and mute set before the cycle carry over to the new objects.
  EXPECT_EQ(level, -25.0f);
  ASSERT_EQ(now.volume->GetMute(&mute), S_OK);
  EXPECT_EQ(mute, 7);
  // Its connector leads to the adapter as before, and the adapter leads back to it.
  ComPtr<IConnector> adapterSide;
  ASSERT_EQ(now.connector->GetConnectedTo(adapterSide.Receive()), S_OK);
  ComPtr<IConnector> back;
  ASSERT_EQ(adapterSide->GetConnectedTo(back.Receive()), S_OK);
  // The round trip through the adapter's connector leads to the new connector object, not the old
  // one.
  EXPECT_EQ(back.Get(), now.connector.Get());
  // The endpoint's fail rules go on too.
  ASSERT_EQ(TavinSim_SetEndpointState("usb-mic", "unplugged"), 0);
  ASSERT_EQ(TavinSim_SetEndpointState("usb-mic", "active"), 0);
  EndpointObjects mic;
  ASSERT_NO_FATAL_FAILURE(mic.Obtain(enumerator_.Get(), "usb-mic"));
  float range[3];
  EXPECT_EQ(mic.volume->GetVolumeRange(&range[0], &range[1], &range[2]), E_FAIL);
  mic.Reset();
  now.Reset();
  old.Reset();
}

TEST_F(Events, TheSameStateAgainIsNoEvent) {
  EndpointObjects e;
  ASSERT_NO_FATAL_FAILURE(e.Obtain(enumerator_.Get(), "spk"));
  // Setting the state it already has makes no event, so the objects taken before keep answering.
  ASSERT_EQ(TavinSim_SetEndpointState("spk", "active"), 0);
  float level = 0;
  EXPECT_EQ(e.volume->GetMasterVolumeLevel(&level), S_OK);
  e.Reset();
}

TEST_F(Events, ARemovedAdapterTakesItsPartsControlsAndEndpointsWithIt) {
  EndpointObjects mic;
  ASSERT_NO_FATAL_FAILURE(mic.Obtain(enumerator_.Get(), "usb-mic"));
  ComPtr<IPart> boost;
  // boost is reached from the mic endpoint on USB, vol from spk on Main; only the objects of USB
  // may go.
  ASSERT_EQ(FindPart(mic.device.Get(), "Boost", boost.Receive()), S_OK);
  ComPtr<IAudioVolumeLevel> level;
  ASSERT_EQ(boost->Activate(CLSCTX_ALL, IID_IAudioVolumeLevel, ReceiveUntyped(level)), S_OK);
  ComPtr<IConnector> jack;
  ASSERT_EQ(mic.connector->GetConnectedTo(jack.Receive()), S_OK);
  ComPtr<IDeviceTopology> adapterTopology;
  ASSERT_EQ(boost->GetTopologyObject(adapterTopology.Receive()), S_OK);
  ComPtr<IPart> vol;
  EndpointObjects spk;
  ASSERT_NO_FATAL_FAILURE(spk.Obtain(enumerator_.Get(), "spk"));
  ASSERT_EQ(FindPart(spk.device.Get(), "Vol", vol.Receive()), S_OK);

  // Removing USB makes gone every object above that hangs on it: boost, its level control, the
  // jack, the adapter's topology and all of usb-mic's objects.
  ASSERT_EQ(TavinSim_RemoveAdapter("USB"), 0) << TavinSim_LastError();

  float dB = 1.5f;
  UINT count = 0;
  ComPtr<IPartsList> list;
  EXPECT_EQ(level->GetLevel(0, &dB), kGone);
  EXPECT_EQ(level->SetLevel(0, 0, nullptr), kGone);
  EXPECT_EQ(boost->GetControlInterfaceCount(&count), kGone);
  EXPECT_EQ(boost->EnumPartsOutgoing(list.Receive()), kGone);
  // A null output still answers gone, as EnumPartsIncoming does in ExpectEveryCallGone.
  EXPECT_EQ(jack->GetConnectedTo(nullptr), kGone);
  EXPECT_EQ(adapterTopology->GetSubunitCount(&count), kGone);
  EXPECT_EQ(dB, 1.5f);
  ExpectEveryCallGone(mic);
  // The removal leaves usb-mic notpresent, and GetState still answers.
  EXPECT_EQ(StateOf(mic.device.Get()), "notpresent");
  // The other adapter and its endpoints stay.
  EXPECT_EQ(PartName(vol.Get()), "Vol");
  float master = 0;
  EXPECT_EQ(spk.volume->GetMasterVolumeLevel(&master), S_OK);

  // The endpoint comes back only cut from the adapter; the snapshot leaves the adapter out and
  // loads back; a second removal finds no such adapter.
  EXPECT_EQ(Listed(enumerator_.Get(), eCapture, DEVICE_STATE_NOTPRESENT),
            std::vector<std::string>{"usb-mic"});
  // usb-mic was the only capture endpoint, so with it notpresent there is no capture default.
  EXPECT_EQ(DefaultOf(enumerator_.Get(), eCapture), "<none>");
  const nlohmann::json snapshot = Snapshot();
  ASSERT_EQ(snapshot["adapters"].size(), 1u);
  EXPECT_EQ(snapshot["adapters"][0]["name"], "Main");
  // Endpoint 2 is usb-mic. Its connector belonged to the removed adapter, so the snapshot drops
  // it.
  EXPECT_FALSE(snapshot["endpoints"][2].contains("connector"));
  // A second removal is refused with 1, and the error names the adapter in quotes.
  EXPECT_EQ(TavinSim_RemoveAdapter("USB"), 1);
  EXPECT_NE(std::string(TavinSim_LastError()).find("\"USB\""), std::string::npos);
  ASSERT_EQ(TavinSim_SetEndpointState("usb-mic", "active"), 0);
  EndpointObjects back;
  ASSERT_NO_FATAL_FAILURE(back.Obtain(enumerator_.Get(), "usb-mic"));
  ComPtr<IConnector> none;
  // Back without its adapter, the mic's connector leads nowhere and answers E_NOTFOUND.
  EXPECT_EQ(back.connector->GetConnectedTo(none.Receive()), E_NOTFOUND);
  back.Reset();
  // The snapshot without the adapter is accepted as a card. Loading it replaces the card while the
  // objects below are still held; they are released only afterwards.
  EXPECT_EQ(TavinSim_Load(TavinSim_Snapshot()), 0) << TavinSim_LastError();

  level.Reset();
  boost.Reset();
  adapterTopology.Reset();
  jack.Reset();
  vol.Reset();
  spk.Reset();
  mic.Reset();
}

TEST_F(Events, ALoadBringsARemovedAdapterBack) {
  ASSERT_EQ(TavinSim_RemoveAdapter("USB"), 0);
  ASSERT_NO_FATAL_FAILURE(LoadCardText(kCard));
  // Loading the card again restores both adapters, so USB can be removed once more.
  EXPECT_EQ(Snapshot()["adapters"].size(), 2u);
  EXPECT_EQ(TavinSim_RemoveAdapter("USB"), 0);
}

TEST_F(Events, RefusedEventsChangeNothingAndSayWhy) {
  // Each case: a label for the trace, an event that must be refused, and text its error must
  // contain.
  struct Case {
    const char* what;
    int (*event)();
    const char* says;
  };
  const Case cases[] = {
      {"unknown endpoint", [] { return TavinSim_SetEndpointState("nope", "active"); },
       "no endpoint has the identifier \"nope\""},
      {"unknown state", [] { return TavinSim_SetEndpointState("spk", "Active"); },
       "unknown state \"Active\""},
      {"no endpoint", [] { return TavinSim_SetEndpointState(nullptr, "active"); },
       "null pointer"},
      {"no state", [] { return TavinSim_SetEndpointState("spk", nullptr); }, "null pointer"},
      {"unknown adapter", [] { return TavinSim_RemoveAdapter("usb"); },
       "no adapter present is named \"usb\""},
      {"no adapter", [] { return TavinSim_RemoveAdapter(nullptr); }, "null pointer"},
  };
  EndpointObjects e;
  ASSERT_NO_FATAL_FAILURE(e.Obtain(enumerator_.Get(), "spk"));
  // A failure is pending on the third counted call. The last of the three reads at the end hits it
  // only if the snapshot reads and the refused events count no calls and leave it pending.
  TavinSim_FailNthCall(3, static_cast<int>(E_FAIL));
  // Dumped before the events, to show afterwards that none of them changed anything.
  const std::string before = Snapshot().dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every refusal returns 1, and the last error says why.
    EXPECT_EQ(c.event(), 1);
    EXPECT_NE(std::string(TavinSim_LastError()).find(c.says), std::string::npos)
        << TavinSim_LastError();
  }
  // The snapshot is read once more (a counted call neither): only the text of the accounting
  // may differ, and it does not.
  EXPECT_EQ(Snapshot().dump(), before);
  float level = 0;
  EXPECT_EQ(e.volume->GetMasterVolumeLevel(&level), S_OK);
  EXPECT_EQ(e.volume->GetMasterVolumeLevel(&level), S_OK);
  EXPECT_EQ(e.volume->GetMasterVolumeLevel(&level), E_FAIL) << "the pending failure was kept";
  e.Reset();
}

TEST_F(Events, EventsAreNotCountedCallsAndKeepAPendingFailure) {
  EndpointObjects e;
  ASSERT_NO_FATAL_FAILURE(e.Obtain(enumerator_.Get(), "hp"));
  const long long calls = ReadAccounting().calls;
  // The next counted call is set to fail. The two events below pass it by and leave the call count
  // where it was, so the failure falls on GetMasterVolumeLevel.
  TavinSim_FailNthCall(1, static_cast<int>(E_FAIL));
  ASSERT_EQ(TavinSim_SetEndpointState("spk", "unplugged"), 0);
  ASSERT_EQ(TavinSim_RemoveAdapter("USB"), 0);
  EXPECT_EQ(ReadAccounting().calls, calls);
  float level = 0;
  // hp is on Main and untouched by spk's unplugging or by USB's removal, so this read fails only
  // from the injected failure.
  EXPECT_EQ(e.volume->GetMasterVolumeLevel(&level), E_FAIL);
  e.Reset();
}

// Objects left behind by events are kept exactly as long as a caller holds them: many cycles
// with nothing held leave nothing to account for, and an object held across many cycles still
// answers.
TEST_F(Events, ManyCyclesKeepOnlyWhatIsHeld) {
  EndpointObjects held;
  // Held through all of the cycles below.
  ASSERT_NO_FATAL_FAILURE(held.Obtain(enumerator_.Get(), "hp"));
  // 200 passes: even ones unplug hp and odd ones make it active, so after the last pass, 199, hp
  // is active.
  for (int i = 0; i < 200; ++i) {
    EndpointObjects e;
    ASSERT_NO_FATAL_FAILURE(e.Obtain(enumerator_.Get(), "hp"));
    // Each pass releases what it took before the next event, so only held's objects outlive the
    // cycles.
    e.Reset();
    ASSERT_EQ(TavinSim_SetEndpointState("hp", i % 2 == 0 ? "unplugged" : "active"), 0);
  }
  EXPECT_EQ(StateOf(held.device.Get()), "active");
  float level = 0;
  // held reports active, yet its volume object stays gone after the cycles, as old objects do once
  // their endpoint has left the active state.
  EXPECT_EQ(held.volume->GetMasterVolumeLevel(&level), kGone);
  held.Reset();
}

}  // namespace
}  // namespace simtest
