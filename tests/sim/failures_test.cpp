// Failure injection: every key form of a fail map, which object's map a call reads, which key
// wins, and TavinSim_FailNthCall's counting.
#include <deque>
#include <functional>
#include <vector>

#include "sim_test_util.h"

namespace simtest {
namespace {

// Three distinct failure codes: the code a call returns shows which key matched it. The casts are
// there because the unsigned literals lie above the positive range of HRESULT.
constexpr HRESULT kA = static_cast<HRESULT>(0x80070001u);
constexpr HRESULT kB = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT kC = static_cast<HRESULT>(0x80004005u);

// Each endpoint, connector, part and adapter carries its own fail map, and so does the top level.
// "out" holds the endpoint rules and "in" holds the rules for its endpoint connector. "plain" has
// no map, so it reaches the adapter objects without bringing in any endpoint rule. "tone" mixes
// key forms of different strength on one object. The links make "x" and "y" the two incoming parts
// of "tone", which is what gives GetPart@1 an entry to hit.
constexpr const char* kCard = R"({
  "endpoints": [
    {"id": "out", "name": "Out", "flow": "render",
     "volume": {"min": -10, "max": 0, "step": 1, "levels": [-1, -2], "mute": false},
     "connector": "jack",
     "fail": {"IMMDevice.Activate:IDeviceTopology": "0x8000FFFF", "GetId": "0x80070001",
              "IAudioEndpointVolume.SetMute": "0x80004005", "GetChannelVolumeLevel@1": "0x80070001",
              "GetConnector@0": "0x80004005"}},
    {"id": "in", "name": "In", "flow": "capture", "connector": "rec",
     "fail": {"IConnector.GetConnectedTo": "0x80070001", "GetName": "0x80004005"}},
    {"id": "plain", "name": "Plain", "flow": "capture", "connector": "rec"}
  ],
  "adapters": [{
    "name": "A",
    "connectors": [{"id": "jack", "name": "Jack", "fail": {"QueryInterface:IPart": "0x80004005"}},
                   {"id": "rec", "name": "Rec"}],
    "parts": [
      {"id": "tone", "name": "Tone",
       "volume": {"min": -10, "max": 10, "step": 1, "levels": [0, 0]},
       "bass": {"min": -10, "max": 10, "step": 1, "levels": [0, 0]},
       "treble": {"min": -10, "max": 10, "step": 1, "levels": [0, 0]},
       "mute": false,
       "fail": {"GetLevel": "0x80070001", "IAudioBass.GetLevel": "0x8000FFFF",
                "GetLevel@1": "0x80004005", "IAudioTreble.SetLevel@0": "0x80004005",
                "Activate:IAudioMute": "0x8000FFFF", "IPartsList.GetPart@1": "0x80070001"}},
      {"id": "x", "name": "X"}, {"id": "y", "name": "Y"}
    ],
    "links": [["x", "tone"], ["y", "tone"], ["tone", "jack"], ["rec", "x"]],
    "fail": {"GetConnectorCount": "0x80070001"}
  }],
  "fail": {"GetDefaultAudioEndpoint": "0x80004005", "IMMDeviceCollection.Item@1": "0x80070001",
           "PropVariantToBSTR": "0x8000FFFF"}
})";

using Failures = BalancedTest;

// Every object the table needs is fetched first and checked for S_OK, so a setup call that strays
// into a rule fails here and not inside a case.
TEST_F(Failures, EachKeyFormFailsExactlyTheCallsItNames) {
  ASSERT_NO_FATAL_FAILURE(LoadCardText(kCard));
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> out, in, plain;
  ASSERT_EQ(GetDevice(enumerator.Get(), "out", out.Receive()), S_OK);
  ASSERT_EQ(GetDevice(enumerator.Get(), "in", in.Receive()), S_OK);
  ASSERT_EQ(GetDevice(enumerator.Get(), "plain", plain.Receive()), S_OK);
  ComPtr<IConnector> rec;
  // The adapter connector of "plain" is "rec". Its part's GetName is expected to succeed later,
  // even though "in" fails GetName on its own endpoint connector.
  ASSERT_EQ(AdapterConnectorOf(plain.Get(), rec.Receive()), S_OK);
  ComPtr<IPart> recPart, tone;
  ASSERT_EQ(rec->QueryInterface(IID_IPart, ReceiveUntyped(recPart)), S_OK);
  // "tone" is found through "plain", whose map is empty. Activating its volume, bass and treble
  // controls succeeds because tone's only Activate rule names IAudioMute.
  ASSERT_EQ(FindPart(plain.Get(), "Tone", tone.Receive()), S_OK);
  ComPtr<IAudioVolumeLevel> volume;
  ComPtr<IAudioBass> bass;
  ComPtr<IAudioTreble> treble;
  ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioVolumeLevel, ReceiveUntyped(volume)), S_OK);
  ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioBass, ReceiveUntyped(bass)), S_OK);
  ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioTreble, ReceiveUntyped(treble)), S_OK);
  ComPtr<IAudioEndpointVolume> endpointVolume;
  // The map of "out" fails Activate only for IDeviceTopology, so this Activate for
  // IAudioEndpointVolume succeeds.
  ASSERT_EQ(
      out->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(endpointVolume)),
      S_OK);
  ComPtr<IPartsList> incoming;
  // The incoming list of "tone" holds "x" and "y", the sources of its two links, so indexes 0 and
  // 1 both exist.
  ASSERT_EQ(tone->EnumPartsIncoming(incoming.Receive()), S_OK);
  ComPtr<IDeviceTopology> adapter;
  // The topology of "tone" is its adapter's topology, so calls on it read the adapter's map.
  ASSERT_EQ(tone->GetTopologyObject(adapter.Receive()), S_OK);

  float level = 0;
  // A deque keeps the address of each element stable as it grows. A pointer that keep() handed out
  // earlier therefore stays valid when later cases add more slots.
  std::deque<ComPtr<IUnknown>> kept;  // whatever a succeeding call hands out
  // Each call gets a fresh empty slot, so whatever a succeeding call returns is held and released
  // when kept is destroyed.
  auto keep = [&]() { return ReceiveUntyped(kept.emplace_back()); };
  // what labels a failing expectation, and expected is the exact HRESULT the call must return.
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  // The first six rows trace the precedence among keys on "tone". volume GetLevel(0) matches only
  // "GetLevel" and gets kA. bass GetLevel(0) also matches "IAudioBass.GetLevel" and gets kB. bass
  // GetLevel(1) adds "GetLevel@1" and gets kC. treble SetLevel(1) and volume SetLevel(0) succeed
  // because "IAudioTreble.SetLevel@0" names both the interface and channel 0.
  const std::vector<Case> cases = {
      // "Method" covers every control of the part ...
      {"volume GetLevel(0)", [&] { return volume->GetLevel(0, &level); }, kA},
      {"treble GetLevel(0)", [&] { return treble->GetLevel(0, &level); }, kA},
      // ... "Interface.Method" wins over it on that control ...
      {"bass GetLevel(0)", [&] { return bass->GetLevel(0, &level); }, kB},
      // ... and "@N" wins over both where the channel matches.
      {"bass GetLevel(1)", [&] { return bass->GetLevel(1, &level); }, kC},
      {"volume GetLevel(1)", [&] { return volume->GetLevel(1, &level); }, kC},
      {"treble SetLevel(0)", [&] { return treble->SetLevel(0, 1.0f, nullptr); }, kC},
      {"treble SetLevel(1)", [&] { return treble->SetLevel(1, 1.0f, nullptr); }, S_OK},
      {"volume SetLevel(0)", [&] { return volume->SetLevel(0, 1.0f, nullptr); }, S_OK},
      {"Activate:IAudioMute", [&] { return tone->Activate(CLSCTX_ALL, IID_IAudioMute, keep()); }, kB},
      {"Activate:IAudioBass", [&] { return tone->Activate(CLSCTX_ALL, IID_IAudioBass, keep()); }, S_OK},
      // A part's lists read the part's map.
      {"GetPart(1)", [&] { return incoming->GetPart(1, reinterpret_cast<IPart**>(keep())); }, kA},
      {"GetPart(0)", [&] { return incoming->GetPart(0, reinterpret_cast<IPart**>(keep())); }, S_OK},
      // An adapter's topology reads the adapter's map.
      {"adapter GetConnectorCount", [&] { UINT n; return adapter->GetConnectorCount(&n); }, kA},
      // A connector's own map.
      {"QueryInterface:IPart on the jack",
       [&] {
         ComPtr<IConnector> jack;
         // The adapter map fails only GetConnectorCount, so fetching connector 0 ("jack")
         // succeeds. Its failure must come from the connector's own map.
         EXPECT_EQ(adapter->GetConnector(0, jack.Receive()), S_OK);
         return jack->QueryInterface(IID_IPart, keep());
       },
       kC},
      {"QueryInterface:IConnector on the jack",
       [&] {
         ComPtr<IConnector> jack;
         EXPECT_EQ(adapter->GetConnector(0, jack.Receive()), S_OK);
         // The jack's rule is "QueryInterface:IPart", so asking it for IConnector is not matched.
         return jack->QueryInterface(IID_IConnector, keep());
       },
       S_OK},
      // The endpoint's "GetConnector@0" is about its own topology, not the adapter's.
      {"adapter GetConnector(0)",
       [&] { return adapter->GetConnector(0, reinterpret_cast<IConnector**>(keep())); }, S_OK},
      {"endpoint topology GetConnector(0)",
       [&] {
         // out's own topology must read out's map, where "GetConnector@0" answers kC, while the
         // adapter's GetConnector(0) in the row above succeeds.
         ComPtr<IDeviceTopology> topology;
         ComPtr<IMMDevice> device;
         EXPECT_EQ(GetDevice(enumerator.Get(), "out", device.Receive()), S_OK);
         // Activate:IDeviceTopology fails on "out": reach its topology through its connector.
         ComPtr<IConnector> jack, endpointConnector;
         EXPECT_EQ(adapter->GetConnector(0, jack.Receive()), S_OK);
         // "jack" is the connector of "out", so the other side of its link is out's endpoint
         // connector.
         EXPECT_EQ(jack->GetConnectedTo(endpointConnector.Receive()), S_OK);
         ComPtr<IPart> part;
         EXPECT_EQ(endpointConnector->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
         // The topology reached through the endpoint connector's part is out's topology, the same
         // one its failing Activate would have given.
         EXPECT_EQ(part->GetTopologyObject(topology.Receive()), S_OK);
         return topology->GetConnector(0, reinterpret_cast<IConnector**>(keep()));
       },
       kC},
      // Endpoint: device, endpoint volume, endpoint topology, endpoint connector.
      {"IMMDevice.Activate:IDeviceTopology",
       [&] { return out->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, keep()); }, kB},
      {"IMMDevice.Activate:IAudioEndpointVolume",
       [&] { return out->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, keep()); }, S_OK},
      {"GetId", [&] { LPWSTR id; return out->GetId(&id); }, kA},
      {"IAudioEndpointVolume.SetMute", [&] { return endpointVolume->SetMute(1, nullptr); }, kC},
      {"GetChannelVolumeLevel(1)", [&] { return endpointVolume->GetChannelVolumeLevel(1, &level); }, kA},
      {"GetChannelVolumeLevel(0)", [&] { return endpointVolume->GetChannelVolumeLevel(0, &level); }, S_OK},
      {"IConnector.GetConnectedTo of the endpoint connector",
       [&] {
         ComPtr<IDeviceTopology> topology;
         ComPtr<IConnector> connector;
         // The map of "in" has no Activate rule, so its topology is reached directly.
         EXPECT_EQ(in->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(topology)),
                   S_OK);
         // Connector 0 of an endpoint's topology is that endpoint's connector, the object that
         // reads the "IConnector.GetConnectedTo" rule of "in".
         EXPECT_EQ(topology->GetConnector(0, connector.Receive()), S_OK);
         return connector->GetConnectedTo(reinterpret_cast<IConnector**>(keep()));
       },
       kA},
      {"GetName of the endpoint connector's part",
       [&] {
         ComPtr<IDeviceTopology> topology;
         ComPtr<IConnector> connector;
         ComPtr<IPart> part;
         EXPECT_EQ(in->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(topology)),
                   S_OK);
         EXPECT_EQ(topology->GetConnector(0, connector.Receive()), S_OK);
         // GetName on this part reads the map of "in" and gets kC from its bare "GetName" key.
         EXPECT_EQ(connector->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
         LPWSTR name;
         return part->GetName(&name);
       },
       kC},
      {"GetName of an adapter connector (not in the endpoint's map)",
       [&] { LPWSTR name; HRESULT hr = recPart->GetName(&name); if (hr == S_OK) CoTaskMemFree(name); return hr; },
       S_OK},
      // Top level: enumerator, collections, system routines.
      {"GetDefaultAudioEndpoint",
       [&] { return enumerator->GetDefaultAudioEndpoint(eRender, eConsole, reinterpret_cast<IMMDevice**>(keep())); },
       kC},
      {"IMMDeviceCollection.Item@1",
       [&] {
         // Item(0) is called first to show that only index 1, the index named by "@1", fails in
         // the collection.
         ComPtr<IMMDeviceCollection> all;
         EXPECT_EQ(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, all.Receive()), S_OK);
         ComPtr<IMMDevice> first;
         EXPECT_EQ(all->Item(0, first.Receive()), S_OK);
         return all->Item(1, reinterpret_cast<IMMDevice**>(keep()));
       },
       kA},
      {"PropVariantToBSTR",
       [&] { PROPVARIANT v; PropVariantInit(&v); BSTR b = nullptr; return PropVariantToBSTR(v, &b); },
       kB},
  };
  // The cases run in table order and share the objects above, so a row that changes state, such as
  // a successful SetLevel, is seen by the rows after it.
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

// The out-parameters start at a sentinel that is not null, so a failing call that wrote anything,
// even nullptr, would be caught.
TEST_F(Failures, AFailedCallWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(LoadCardText(kCard));
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> out;
  ASSERT_EQ(GetDevice(enumerator.Get(), "out", out.Receive()), S_OK);
  // The snapshot is taken after "out" is held, so only what the two failing calls might allocate
  // or reference shows up in the difference.
  const Accounting before = ReadAccounting();
  LPWSTR id = reinterpret_cast<LPWSTR>(0x1);
  EXPECT_EQ(out->GetId(&id), kA);
  EXPECT_EQ(id, reinterpret_cast<LPWSTR>(0x1));
  void* topology = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(out->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, &topology), kB);
  EXPECT_EQ(topology, reinterpret_cast<void*>(0x1));
  const Accounting after = ReadAccounting();
  // Equal outstanding strings and references mean that neither failing call left an allocation or
  // a reference behind.
  EXPECT_EQ(after.outstandingStrings, before.outstandingStrings);
  EXPECT_EQ(after.outstandingRefs, before.outstandingRefs);
}

// No card is loaded, so the enumerator and default endpoint come from whatever card the fixture
// leaves in place.
TEST_F(Failures, FailNthCallCountsEveryPlatformCallButAddRefAndRelease) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> device;
  ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.Receive()), S_OK);
  // The baseline is read after setup, so only the calls below are measured against it.
  const long long start = ReadAccounting().calls;

  // AddRef, Release, COM initialisation and the string routines are not counted.
  device->AddRef();
  device->Release();
  ScopedComInit nested;
  BSTR text = SysAllocStringLen(u"x", 1);
  SysFreeString(text);
  char narrow[4];
  // With a length of -1 the terminator is converted too, which is why "ab" gives 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", -1, narrow, 4, nullptr, nullptr), 3);
  // An unchanged count shows that none of the calls since the baseline were counted.
  EXPECT_EQ(ReadAccounting().calls, start);

  // n = 1: the very next counted call fails, once; the failed call is counted.
  TavinSim_FailNthCall(1, static_cast<int>(kA));
  ComPtr<IMMDevice> again;
  EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, again.Receive()), kA);
  // The failed call left the out-pointer empty.
  EXPECT_FALSE(again);
  // The failing call itself adds one to the count.
  EXPECT_EQ(ReadAccounting().calls, start + 1);
  // The rule fires only once, so the same call succeeds straight after.
  EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, again.Receive()), S_OK);
  again.Reset();

  // n = 3 skips two counted calls of any kind: QueryInterface, CoCreateInstance,
  // PropVariantToBSTR all count.
  TavinSim_FailNthCall(3, static_cast<int>(kB));
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(device->QueryInterface(IID_IUnknown, ReceiveUntyped(unknown)), S_OK);
  ComPtr<IMMDeviceEnumerator> second;
  EXPECT_EQ(CreateEnumerator(second.Receive()), S_OK);
  PROPVARIANT value;
  PropVariantInit(&value);
  BSTR converted = reinterpret_cast<BSTR>(0x1);
  EXPECT_EQ(PropVariantToBSTR(value, &converted), kB);
  // The failing conversion left the sentinel in place.
  EXPECT_EQ(converted, reinterpret_cast<BSTR>(0x1));
  // The rule is spent after it fires, so the same conversion succeeds and returns a BSTR that must
  // be freed.
  EXPECT_EQ(PropVariantToBSTR(value, &converted), S_OK);
  SysFreeString(converted);

  // n = 0 turns a pending failure off.
  TavinSim_FailNthCall(1, static_cast<int>(kA));
  // Passing 0 for n disarms the failure armed on the line above, so the next counted call, GetId,
  // succeeds.
  TavinSim_FailNthCall(0, 0);
  LPWSTR id = nullptr;
  EXPECT_EQ(device->GetId(&id), S_OK);
  // A successful GetId hands out a string that the caller frees with CoTaskMemFree.
  CoTaskMemFree(id);
}

TEST_F(Failures, ALoadTurnsAPendingFailureOffAndRestartsTheCount) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  // CreateEnumerator is counted, so the count is already above zero before the load.
  EXPECT_GT(ReadAccounting().calls, 0);
  TavinSim_FailNthCall(1, static_cast<int>(kA));
  // Loading resets the count to 0 and drops the armed failure.
  TavinSim_LoadDefault();
  EXPECT_EQ(ReadAccounting().calls, 0);
  enumerator.Reset();
  EXPECT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  // The enumerator is created without failing and becomes call 1 of the new count, which shows the
  // n = 1 failure was dropped.
  EXPECT_EQ(ReadAccounting().calls, 1);

  // Fail a call far ahead: the count is the same however the calls are spread over objects.
  TavinSim_FailNthCall(4, static_cast<int>(kC));
  ComPtr<IMMDevice> device;
  ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, device.Receive()), S_OK);  // 1
  ComPtr<IDeviceTopology> topology;
  ASSERT_EQ(device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, ReceiveUntyped(topology)),
            S_OK);
  UINT count = 0;
  ASSERT_EQ(topology->GetConnectorCount(&count), S_OK);                                   // 3
  ComPtr<IConnector> connector;
  // The failed call leaves connector empty, so the same ComPtr can receive again on the next line.
  EXPECT_EQ(topology->GetConnector(0, connector.Receive()), kC);                              // 4
  EXPECT_EQ(topology->GetConnector(0, connector.Receive()), S_OK);
  // Six calls in all: CreateEnumerator, the four after arming, and the retried GetConnector.
  EXPECT_EQ(ReadAccounting().calls, 6);
}

// CoInitialize and MultiByteToWideChar are not counted, so a rule is the only way to fail them.
// A failing CoInitialize leaves the depth alone (a thread held in another apartment model); a
// success code counts; a rule on the conversion makes it answer 0 whatever its value.
TEST_F(Failures, UncountedSystemRoutinesFollowTheirRule) {
  ASSERT_NO_FATAL_FAILURE(LoadCardText(
      R"({"fail": {"CoInitialize": "0x80010106", "MultiByteToWideChar": "0x00000000"}})"));
  // Depth is compared against a baseline because the fixture or other setup may already hold COM
  // initialised.
  const long long depth = ReadAccounting().comInitDepth;
  EXPECT_EQ(CoInitialize(nullptr), static_cast<HRESULT>(0x80010106u));
  EXPECT_EQ(ReadAccounting().comInitDepth, depth);
  // wide[0] is set to 'x' beforehand, so any write by the failed conversion would show.
  WCHAR wide[4] = {u'x', 0, 0, 0};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, wide, 4), 0);
  EXPECT_EQ(wide[0], u'x') << "a failed conversion writes nothing";

  // A new card replaces the earlier rules. A success code as a rule is returned as it stands, and
  // 0x00000001 is S_FALSE.
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({"fail": {"CoInitialize": "0x00000001"}})"));
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(ReadAccounting().comInitDepth, depth + 1);
  // Balances the counted initialisation above, which the rule let succeed.
  CoUninitialize();
  // The new card has no rule for the conversion, so "ab" plus its terminator gives 3.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, wide, 4), 3);
  // The load reset the count to 0, and neither routine called since has moved it.
  EXPECT_EQ(ReadAccounting().calls, 0) << "neither routine is counted";

  // An endpoint map may name only calls an endpoint answers, so CoInitialize there is refused at
  // load time.
  EXPECT_NE(TavinSim_Load(R"({"endpoints": [{"id": "e", "name": "E", "flow": "render",
                                              "fail": {"CoInitialize": "0x80004005"}}]})"),
            0);
  EXPECT_STREQ(TavinSim_LastError(),
               R"(endpoints[0].fail["CoInitialize"]: "CoInitialize" is not a call that an endpoint answers)");
}

// Fail keys may name any method of the interfaces an object answers, the library's or not, and
// "@N" the index of one whose first argument is an index.
TEST_F(Failures, KeysNameMethodsBeyondTheLibrarysToo) {
  // The keys name methods outside the library's own set: GetState, IPropertyStore.GetAt,
  // IsConnected, GetControlInterface and IControlInterface.GetIID. Connector "j" has a mute and an
  // agc switch, which gives it two control-interface entries.
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({
    "endpoints": [{"id": "e", "name": "E", "flow": "render", "connector": "j",
                   "fail": {"GetState": "0x80070001", "IPropertyStore.GetAt@2": "0x80004005"}}],
    "adapters": [{"name": "A", "connectors": [{"id": "j", "name": "J", "mute": false, "agc": true,
                  "fail": {"IsConnected": "0x8000FFFF", "IPart.GetControlInterface@0": "0x80004005",
                           "IControlInterface.GetIID": "0x80070001"}}]}]
  })"));
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> e;
  ASSERT_EQ(GetDevice(enumerator.Get(), "e", e.Receive()), S_OK);
  DWORD state = 0;
  EXPECT_EQ(e->GetState(&state), kA);
  // state keeps its starting 0, because a failed call writes nothing.
  EXPECT_EQ(state, 0u);
  ComPtr<IPropertyStore> store;
  ASSERT_EQ(e->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
  PROPERTYKEY key{};
  EXPECT_EQ(store->GetAt(2, &key), kC);
  // Without a matching rule, GetAt returns the store's own E_NOTIMPL, so only index 2 takes kC
  // from "@2".
  EXPECT_EQ(store->GetAt(1, &key), E_NOTIMPL);
  ComPtr<IConnector> jack;
  ASSERT_EQ(AdapterConnectorOf(e.Get(), jack.Receive()), S_OK);
  BOOL connected = 0;
  EXPECT_EQ(jack->IsConnected(&connected), kB);
  ComPtr<IPart> part;
  ASSERT_EQ(jack->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
  IControlInterface* control = nullptr;
  // "@0" fails only the first control entry, and control is left null.
  EXPECT_EQ(part->GetControlInterface(0, &control), kC);
  EXPECT_EQ(control, nullptr);
  ComPtr<IControlInterface> agc;
  // Entry 1 is the agc switch, as the name it reports below confirms.
  ASSERT_EQ(part->GetControlInterface(1, agc.Receive()), S_OK);
  GUID iid{};
  // The entry is a separate object from the connector, yet a rule in the connector's map still
  // reaches its GetIID.
  EXPECT_EQ(agc->GetIID(&iid), kA) << "the entry answers by its part's map";
  LPWSTR name = nullptr;
  ASSERT_EQ(agc->GetName(&name), S_OK);
  EXPECT_EQ(Narrow(name), "Automatic Gain Control");
  CoTaskMemFree(name);
}

}  // namespace
}  // namespace simtest
