// The accounting a host's tests rely on: references handed out and released, releases beyond
// them, calls through released objects, strings, COM initialisation; and what happens to the
// objects of a card that a load replaces.
#include "sim_test_util.h"

namespace simtest {
namespace {

using AccountingTest = SimTest;

// Each of the six counts now, minus the same count in before, so a test reads only what happened
// after it took before. A count goes negative once less is outstanding than at that point, as
// outstandingRefs does after an extra release.
Accounting Delta(const Accounting& before) {
  const Accounting now = ReadAccounting();
  return {now.calls - before.calls,
          now.outstandingRefs - before.outstandingRefs,
          now.overReleases - before.overReleases,
          now.callsOnReleased - before.callsOnReleased,
          now.outstandingStrings - before.outstandingStrings,
          now.comInitDepth - before.comInitDepth};
}

TEST_F(AccountingTest, EveryHandedOutReferenceIsCountedUntilReleased) {
  ScopedComInit com;
  const Accounting start = ReadAccounting();
  IMMDeviceEnumerator* enumerator = nullptr;
  ASSERT_EQ(CreateEnumerator(&enumerator), S_OK);
  IMMDevice* device = nullptr;
  ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device), S_OK);
  // Both GetDefaultAudioEndpoint calls hand out one device object, so device and same share one
  // reference count rather than being two objects.
  IMMDevice* same = nullptr;
  ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &same), S_OK);
  IDeviceTopology* topology = nullptr;
  ASSERT_EQ(device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr,
                             reinterpret_cast<void**>(&topology)), S_OK);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(topology->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(device->AddRef(), 3u);  // the device object was handed out twice before
  // Six since start: the enumerator, the device twice, the topology, the IUnknown from
  // QueryInterface and the AddRef just made.
  EXPECT_EQ(Delta(start).outstandingRefs, 6);

  // One count serves both pointers: 3 falls to 2 through device, to 1 through same and to 0
  // through device again. With the other three released, the six references balance.
  EXPECT_EQ(device->Release(), 2u);
  EXPECT_EQ(same->Release(), 1u);
  EXPECT_EQ(device->Release(), 0u);
  unknown->Release();
  topology->Release();
  enumerator->Release();
  const Accounting delta = Delta(start);
  EXPECT_EQ(delta.outstandingRefs, 0);
  EXPECT_EQ(delta.overReleases, 0);
  EXPECT_EQ(delta.callsOnReleased, 0);
}

TEST_F(AccountingTest, OverReleasesAndCallsThroughReleasedObjectsAreCountedAndSurvived) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> holder;
  ASSERT_EQ(GetDevice(enumerator.Get(), reference::kSpeakers, holder.Receive()), S_OK);
  ComPtr<IPart> masterMute;
  ASSERT_EQ(FindPart(holder.Get(), "Master Mute", masterMute.Receive()), S_OK);
  IPart* part = masterMute.Detach();
  // Taken after FindPart and Detach, so start already counts the one reference to the part that
  // the three Releases below act on.
  const Accounting start = ReadAccounting();

  EXPECT_EQ(part->Release(), 0u);
  EXPECT_EQ(part->Release(), 0u);  // one too many
  EXPECT_EQ(part->Release(), 0u);  // and another
  Accounting delta = Delta(start);
  // Only the first Release lowers the outstanding count, to -1 against start. The two after it
  // each return 0, are counted as over-releases and leave the outstanding count alone.
  EXPECT_EQ(delta.outstandingRefs, -1);
  EXPECT_EQ(delta.overReleases, 2);

  // A call through the released part is counted and still answered.
  LPWSTR name = nullptr;
  // GetName through the released part succeeds with the real name; the call is counted in
  // callsOnReleased, not refused.
  EXPECT_EQ(part->GetName(&name), S_OK);
  EXPECT_EQ(Narrow(name), "Master Mute");
  CoTaskMemFree(name);
  ComPtr<IAudioMute> mute;
  EXPECT_EQ(part->Activate(CLSCTX_ALL, IID_IAudioMute, ReceiveUntyped(mute)), S_OK);
  // Two calls through the released part so far, GetName and Activate. The mute control's new
  // reference offsets the -1 the part left, which brings outstanding to 0.
  delta = Delta(start);
  EXPECT_EQ(delta.callsOnReleased, 2);
  EXPECT_EQ(delta.outstandingRefs, 0);  // the mute control was handed out
  mute.Reset();

  // AddRef through a released object is a use after release too; its Release balances it.
  part->AddRef();
  part->Release();
  delta = Delta(start);
  // AddRef is the third call on a released object. It and the Release after it cancel, so
  // outstanding is back at -1, and that Release is no over-release because overReleases stays at
  // 2.
  EXPECT_EQ(delta.callsOnReleased, 3);
  EXPECT_EQ(delta.outstandingRefs, -1);
  EXPECT_EQ(delta.overReleases, 2);
}

TEST_F(AccountingTest, StringsHandedOutAreCountedUntilFreed) {
  ScopedComInit com;
  const Accounting start = ReadAccounting();
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> device;
  ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, device.Receive()), S_OK);
  LPWSTR id = nullptr;
  ASSERT_EQ(device->GetId(&id), S_OK);
  ComPtr<IPart> part;
  ASSERT_EQ(FindPart(device.Get(), "Mic Mute", part.Receive()), S_OK);
  LPWSTR name = nullptr;
  ASSERT_EQ(part->GetName(&name), S_OK);
  BSTR allocated = SysAllocStringLen(u"abc", 3);
  // Three handed-out strings: the identifier from GetId, the part name from GetName and the BSTR
  // from SysAllocStringLen.
  EXPECT_EQ(Delta(start).outstandingStrings, 3);

  // The friendly name's string belongs to the property value: not a handed-out string, and
  // PropVariantClear frees it without touching the count.
  ComPtr<IPropertyStore> store;
  ASSERT_EQ(device->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
  PROPVARIANT value;
  PropVariantInit(&value);
  ASSERT_EQ(store->GetValue(PKEY_Device_FriendlyName, &value), S_OK);
  EXPECT_EQ(Delta(start).outstandingStrings, 3);
  BSTR converted = nullptr;
  ASSERT_EQ(PropVariantToBSTR(value, &converted), S_OK);
  // PropVariantToBSTR makes a new BSTR, counted as the fourth string.
  EXPECT_EQ(Delta(start).outstandingStrings, 4);
  EXPECT_EQ(PropVariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(Delta(start).outstandingStrings, 4);

  CoTaskMemFree(id);
  CoTaskMemFree(name);
  SysFreeString(allocated);
  SysFreeString(converted);
  // Freeing null with either function leaves the count alone, so after the four real frees the
  // delta is 0.
  CoTaskMemFree(nullptr);
  SysFreeString(nullptr);
  EXPECT_EQ(Delta(start).outstandingStrings, 0);
}

TEST_F(AccountingTest, ComDepthCountsInitialisationsNotYetUndone) {
  const Accounting start = ReadAccounting();
  ASSERT_EQ(start.comInitDepth, 0) << "an earlier test left COM initialised";
  // A non-null sentinel, to show that the refused CreateEnumerator writes nothing to its output.
  IMMDeviceEnumerator* enumerator = reinterpret_cast<IMMDeviceEnumerator*>(0x1);
  EXPECT_EQ(CreateEnumerator(&enumerator), static_cast<HRESULT>(0x800401F0u));  // not initialised
  EXPECT_EQ(enumerator, reinterpret_cast<IMMDeviceEnumerator*>(0x1));
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(Delta(start).comInitDepth, 2);
  CoUninitialize();
  EXPECT_EQ(Delta(start).comInitDepth, 1);
  CoUninitialize();
  EXPECT_EQ(Delta(start).comInitDepth, 0);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);  // back at depth 0: S_OK again
  CoUninitialize();
  // Uninitialising more than was initialised shows as a negative depth.
  CoUninitialize();
  EXPECT_EQ(Delta(start).comInitDepth, -1);
  // At depth -1 CoInitialize answers S_FALSE, not S_OK, and brings the depth back to 0. In this
  // test S_OK comes only when the depth was exactly 0 before the call.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(Delta(start).comInitDepth, 0);
}

TEST_F(AccountingTest, CoCreateInstanceRefusesWhatIsNotTheEnumerator) {
  ScopedComInit com;
  // Sentinel checked at the end: none of the four refused calls below writes to object.
  void* object = reinterpret_cast<void*>(0x1);
  // Each call below breaks one rule and gets its own error: a class other than
  // CLSID_MMDeviceEnumerator, a non-null outer object, IID_IMMDevice as the interface, and a null
  // output pointer.
  const CLSID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  IUnknown* outer = reinterpret_cast<IUnknown*>(0x2);
  EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, outer, CLSCTX_ALL, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDevice, &object),
            E_NOINTERFACE);
  EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr),
            E_POINTER);
  EXPECT_EQ(object, reinterpret_cast<void*>(0x1));
}

// After a load, every call through an object of the replaced card answers
// AUDCLNT_E_DEVICE_INVALIDATED; the calls still count, and Release works as usual.
TEST_F(AccountingTest, ObjectsOfAReplacedCardAreInvalidated) {
  ScopedComInit com;
  const Accounting start = ReadAccounting();
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> device;
  ASSERT_EQ(GetDevice(enumerator.Get(), reference::kSpeakers, device.Receive()), S_OK);
  ComPtr<IAudioEndpointVolume> volume;
  ASSERT_EQ(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)),
            S_OK);
  ComPtr<IPart> tone;
  ASSERT_EQ(FindPart(device.Get(), "Tone", tone.Receive()), S_OK);
  ComPtr<IAudioBass> bass;
  ASSERT_EQ(tone->Activate(CLSCTX_ALL, IID_IAudioBass, ReceiveUntyped(bass)), S_OK);
  ComPtr<IPartsList> incoming;
  ASSERT_EQ(tone->EnumPartsIncoming(incoming.Receive()), S_OK);
  ComPtr<IMMDeviceCollection> collection;
  ASSERT_EQ(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, collection.Receive()), S_OK);
  // How many references the objects taken above hold. After the load they must stay outstanding at
  // exactly this count until they are released.
  const long long held = Delta(start).outstandingRefs;

  // Replacing the card leaves every object above as an object of the old card.
  TavinSim_LoadDefault();
  constexpr HRESULT kInvalidated = AUDCLNT_E_DEVICE_INVALIDATED;
  // Sentinels: none of the eight invalidated calls below may write its output, so level, count and
  // id must keep these values.
  float level = 99;
  UINT count = 99;
  LPWSTR id = nullptr;
  ComPtr<IMMDevice> none;
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(device->GetId(&id), kInvalidated);
  EXPECT_EQ(device->QueryInterface(IID_IUnknown, ReceiveUntyped(unknown)), kInvalidated);
  EXPECT_EQ(volume->GetMasterVolumeLevel(&level), kInvalidated);
  EXPECT_EQ(volume->SetMasterVolumeLevel(-1.0f, nullptr), kInvalidated);
  EXPECT_EQ(bass->GetLevel(0, &level), kInvalidated);
  EXPECT_EQ(incoming->GetCount(&count), kInvalidated);
  EXPECT_EQ(collection->GetCount(&count), kInvalidated);
  EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, none.Receive()), kInvalidated);
  EXPECT_EQ(level, 99.0f);
  EXPECT_EQ(count, 99u);
  EXPECT_EQ(id, nullptr);
  // Read as a total, not a delta: after the load the count holds just the eight invalidated calls.
  // So the load starts the call count afresh, and invalidated calls are still counted.
  EXPECT_EQ(ReadAccounting().calls, 8);

  // The old references stay outstanding until released, then balance.
  EXPECT_EQ(Delta(start).outstandingRefs, held);
  // The ComPtrs none and unknown received nothing, so releasing these seven brings the references
  // back to what start recorded.
  collection.Reset();
  incoming.Reset();
  bass.Reset();
  tone.Reset();
  volume.Reset();
  device.Reset();
  enumerator.Reset();
  const Accounting delta = Delta(start);
  EXPECT_EQ(delta.outstandingRefs, 0);
  EXPECT_EQ(delta.overReleases, 0);
  EXPECT_EQ(delta.callsOnReleased, 0);
  EXPECT_EQ(delta.outstandingStrings, 0);

  // The new card answers as usual, and the speakers' volume was never touched.
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ASSERT_EQ(GetDevice(enumerator.Get(), reference::kSpeakers, device.Receive()), S_OK);
  // The invalidated SetMasterVolumeLevel(-1) above changed nothing: the speakers on the new card
  // still read -20.
  EXPECT_EQ(EndpointLevel(reference::kSpeakers), -20.0f);
}

}  // namespace
}  // namespace simtest
