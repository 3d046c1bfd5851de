// The built-in reference card: it is the shipped file, it holds the endpoints and topology a
// newcomer's first run relies on, and walking it through the platform calls finds them.
#include <vector>

#include "sim_fixture.h"
#include "sim_test_util.h"

namespace simtest {
namespace {

using ReferenceCard = SimTest;

nlohmann::json WithoutAccounting(nlohmann::json snapshot) {
  snapshot.erase("accounting");
  return snapshot;
}

// The snapshot taken before any load shows the card the test starts with. Reloading the shipped
// file and getting an equal snapshot shows that both hold the same card, apart from the
// accounting.
TEST_F(ReferenceCard, BuiltInCardIsTheShippedFile) {
  const nlohmann::json builtIn = WithoutAccounting(Snapshot());
  // LastError is streamed only when the load fails, so the failure message carries the loader's
  // reason.
  ASSERT_EQ(TavinSim_LoadFile(TAVIN_CARDS_DIR "/reference.json"), 0) << TavinSim_LastError();
  EXPECT_EQ(WithoutAccounting(Snapshot()), builtIn);
}

// The expected ids are compared as vectors, so the order in which the collection returns endpoints
// is checked as well as which endpoints it holds.
TEST_F(ReferenceCard, ListsEndpointsByFlowAndState) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  struct Case {
    EDataFlow flow;
    DWORD mask;
    std::vector<std::string> ids;
  };
  using namespace reference;
  // The mask selects by state bits. ACTIVE on render leaves out the disabled digital output, and
  // STATEMASK_ALL brings it in after the active ones. eAll lists render endpoints before capture
  // ones. UNPLUGGED|NOTPRESENT matches nothing in this card, so the collection is empty and its
  // count is 0.
  const Case cases[] = {
      {eRender, DEVICE_STATE_ACTIVE, {kSpeakers, kHeadphones}},
      {eCapture, DEVICE_STATE_ACTIVE, {kMicrophone, kLineIn, kUsbMicrophone}},
      {eRender, DEVICE_STATE_DISABLED, {kDigitalOutput}},
      {eRender, DEVICE_STATEMASK_ALL, {kSpeakers, kHeadphones, kDigitalOutput}},
      {eAll, DEVICE_STATE_ACTIVE, {kSpeakers, kHeadphones, kMicrophone, kLineIn, kUsbMicrophone}},
      {eCapture, DEVICE_STATE_UNPLUGGED | DEVICE_STATE_NOTPRESENT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flow " << c.flow << " mask " << c.mask);
    ComPtr<IMMDeviceCollection> collection;
    ASSERT_EQ(enumerator->EnumAudioEndpoints(c.flow, c.mask, collection.Receive()), S_OK);
    // The count starts at 99, so a GetCount that returned S_OK without writing would produce 99
    // items and fail the test.
    UINT count = 99;
    ASSERT_EQ(collection->GetCount(&count), S_OK);
    std::vector<std::string> ids;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IMMDevice> device;
      ASSERT_EQ(collection->Item(i, device.Receive()), S_OK);
      LPWSTR id = nullptr;
      ASSERT_EQ(device->GetId(&id), S_OK);
      ids.push_back(Narrow(id));
      // GetId hands out a CoTaskMem string, so each id is freed right after it is narrowed.
      CoTaskMemFree(id);
    }
    EXPECT_EQ(ids, c.ids);
    ComPtr<IMMDevice> past;
    // An index equal to the count is one past the end and must be refused. For the empty case that
    // is index 0.
    EXPECT_EQ(collection->Item(count, past.Receive()), E_INVALIDARG);
  }
  ComPtr<IMMDeviceCollection> none;
  // 0x10 lies outside DEVICE_STATEMASK_ALL, whose bits are 0x1 to 0x8, so the whole mask is
  // refused. A flow of 3 is one past eAll and is refused too.
  EXPECT_EQ(enumerator->EnumAudioEndpoints(eRender, 0x10, none.Receive()), E_INVALIDARG);
  EXPECT_EQ(enumerator->EnumAudioEndpoints(static_cast<EDataFlow>(3), 1, none.Receive()),
            E_INVALIDARG);
  // Both refused calls leave the out pointer null.
  EXPECT_FALSE(none);
}

// One endpoint per flow must be the default for all three roles, and its friendly name comes back
// from the property store as a wide string.
TEST_F(ReferenceCard, DefaultsAndFriendlyNames) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  struct Case {
    EDataFlow flow;
    const char* id;
    const char* name;
  };
  const Case cases[] = {
      {eRender, reference::kSpeakers, "Speakers (Reference Audio)"},
      {eCapture, reference::kMicrophone, "Microphone (Reference Audio)"},
  };
  for (const Case& c : cases) {
    for (ERole role : {eConsole, eMultimedia, eCommunications}) {
      ComPtr<IMMDevice> device;
      ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(c.flow, role, device.Receive()), S_OK);
      LPWSTR id = nullptr;
      ASSERT_EQ(device->GetId(&id), S_OK);
      EXPECT_EQ(Narrow(id), c.id);
      CoTaskMemFree(id);
      ComPtr<IPropertyStore> store;
      ASSERT_EQ(device->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
      PROPVARIANT value;
      PropVariantInit(&value);
      ASSERT_EQ(store->GetValue(PKEY_Device_FriendlyName, &value), S_OK);
      // The type is checked before pwszVal is read, since that union member means something only
      // for VT_LPWSTR.
      ASSERT_EQ(value.vt, VT_LPWSTR);
      EXPECT_EQ(Narrow(value.pwszVal), c.name);
      // PropVariantClear frees the string the store allocated for the name.
      EXPECT_EQ(PropVariantClear(&value), S_OK);
    }
  }
  ComPtr<IMMDevice> none;
  // eAll names no single flow, so it has no default endpoint.
  EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eAll, eConsole, none.Receive()), E_INVALIDARG);
  // An id that is well formed but not in the card gives E_NOTFOUND and leaves the pointer null.
  EXPECT_EQ(GetDevice(enumerator.Get(), "{0.0.0.00000000}.{nope}", none.Receive()), E_NOTFOUND);
  EXPECT_FALSE(none);
  // A disabled endpoint is found by its identifier all the same.
  ComPtr<IMMDevice> disabled;
  // The digital output was left out of the ACTIVE enumeration, yet GetDevice finds it regardless
  // of state.
  EXPECT_EQ(GetDevice(enumerator.Get(), reference::kDigitalOutput, disabled.Receive()), S_OK);
}

// Follows the signal from each endpoint's adapter connector upstream, always taking the first
// incoming part, and names the parts met.
TEST_F(ReferenceCard, SignalPathsUpstreamOfEachEndpoint) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  struct Case {
    const char* endpoint;
    std::vector<std::string> path;
  };
  const Case cases[] = {
      {reference::kSpeakers,
       {"Speaker Out", "Master Mute", "Master Volume", "Tone", "Sum", "Line Mute", "Line Volume",
        "Line In"}},
      {reference::kHeadphones, {"Headphone Out", "Headphone Volume", "Sum", "Line Mute",
                                "Line Volume", "Line In"}},
      {reference::kMicrophone,
       {"Recording 1", "Mic Capture Volume", "Microphone Boost", "Mic In"}},
      {reference::kLineIn,
       {"Recording 2", "Capture Mux", "Line Direct Switch", "Line Input Gain", "Line In"}},
      {reference::kUsbMicrophone,
       {"USB Capture", "Capture Volume", "Mic +20 dB Boost", "Microphone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    ComPtr<IMMDevice> device;
    ASSERT_EQ(GetDevice(enumerator.Get(), c.endpoint, device.Receive()), S_OK);
    ComPtr<IConnector> connector;
    ASSERT_EQ(AdapterConnectorOf(device.Get(), connector.Receive()), S_OK);
    ComPtr<IPart> part;
    // The adapter connector is queried for IPart so that it can be walked like any other part. Its
    // own name, such as "Speaker Out", is the first entry of the path.
    ASSERT_EQ(connector->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
    std::vector<std::string> names;
    while (true) {
      names.push_back(PartName(part.Get()));
      ComPtr<IPartsList> incoming;
      const HRESULT hr = part->EnumPartsIncoming(incoming.Receive());
      // E_NOTFOUND from EnumPartsIncoming marks the upstream end, such as "Line In" for the
      // speakers. Any other failure stops the test.
      if (hr == E_NOTFOUND) break;
      ASSERT_EQ(hr, S_OK);
      ComPtr<IPart> next;
      // Only index 0 is followed. Speakers and headphones both meet "Sum" and then take its first
      // input, the line chain.
      ASSERT_EQ(incoming->GetPart(0, next.Receive()), S_OK);
      // The current part is released before the next one is moved in with Detach, so the walk
      // holds one reference at each step.
      part.Reset();
      *part.Receive() = next.Detach();
    }
    EXPECT_EQ(names, c.path);
  }
  // The disabled endpoint has no connection.
  ComPtr<IMMDevice> digital;
  ASSERT_EQ(GetDevice(enumerator.Get(), reference::kDigitalOutput, digital.Receive()), S_OK);
  ComPtr<IConnector> nothing;
  // AdapterConnectorOf returns the first failing HRESULT unchanged. For the unconnected endpoint
  // that result is E_NOTFOUND.
  EXPECT_EQ(AdapterConnectorOf(digital.Get(), nothing.Receive()), E_NOTFOUND);
}

// These are the starting control values of the reference card. The third argument picks a channel,
// so treble channel 1 reads 2.0. Switches read back as integers, and the speakers start unmuted at
// 0.
TEST_F(ReferenceCard, ControlsOfTheToneAndBoostParts) {
  EXPECT_EQ(PartLevel("tone", "bass"), 0.0f);
  EXPECT_EQ(PartLevel("tone", "treble", 1), 2.0f);
  EXPECT_EQ(PartLevel("tone", "midrange"), 0.0f);
  EXPECT_EQ(PartSwitch("mic-boost", "agc"), 1);
  EXPECT_EQ(PartSwitch("mic-mute", "mute"), 1);
  EXPECT_EQ(PartLevel("usb-boost"), 20.0f);
  EXPECT_EQ(PartLevel("mic-vol", "volume", 1), -12.0f);
  EXPECT_EQ(EndpointLevel(reference::kUsbMicrophone), 10.0f);
  EXPECT_EQ(EndpointMute(reference::kSpeakers), 0);
}

}  // namespace
}  // namespace simtest
