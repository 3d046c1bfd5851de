// Several threads at once: callers that list endpoints, read names and change volumes while
// another plugs an endpoint in and out and reads snapshots. Run under ThreadSanitizer (the tsan
// preset) this shows any race in the simulator; in every build the accounting must add up.
#include <atomic>
#include <thread>
#include <vector>

#include "sim_test_util.h"

namespace simtest {
namespace {

// One caller's session: everything it obtains it releases and frees.
void ListAndTouch(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    ScopedComInit com;
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (CreateEnumerator(enumerator.Receive()) != S_OK) continue;
    ComPtr<IMMDeviceCollection> collection;
    if (enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, collection.Receive()) != S_OK) {
      continue;
    }
    UINT count = 0;
    (void)collection->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IMMDevice> device;
      if (collection->Item(i, device.Receive()) != S_OK) continue;
      LPWSTR id = nullptr;
      if (device->GetId(&id) == S_OK) CoTaskMemFree(id);
      ComPtr<IPropertyStore> store;
      if (device->OpenPropertyStore(STGM_READ, store.Receive()) == S_OK) {
        PROPVARIANT name;
        PropVariantInit(&name);
        BSTR text = nullptr;
        if (store->GetValue(PKEY_Device_FriendlyName, &name) == S_OK &&
            PropVariantToBSTR(name, &text) == S_OK) {
          SysFreeString(text);
        }
        PropVariantClear(&name);
      }
      ComPtr<IAudioEndpointVolume> volume;
      if (device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, ReceiveUntyped(volume)) ==
          S_OK) {
        float level = 0;
        if (volume->GetMasterVolumeLevel(&level) == S_OK) {
          (void)volume->SetMasterVolumeLevel(level, nullptr);
        }
        BOOL mute = 0;
        if (volume->GetMute(&mute) == S_OK) (void)volume->SetMute(mute, nullptr);
      }
    }
  }
}

TEST_F(BalancedTest, ThreadsThatListAndChangeVolumesBesideEventsKeepTheAccounting) {
  constexpr int kRounds = 300;
  std::atomic<bool> done{false};
  std::thread events([&] {
    for (int i = 0; !done.load(); ++i) {
      (void)TavinSim_SetEndpointState(reference::kHeadphones, i % 2 == 0 ? "unplugged" : "active");
      (void)TavinSim_Snapshot();
      std::this_thread::yield();
    }
    (void)TavinSim_SetEndpointState(reference::kHeadphones, "active");
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t) callers.emplace_back(ListAndTouch, kRounds);
  for (std::thread& caller : callers) caller.join();
  done = true;
  events.join();
  EXPECT_GT(ReadAccounting().calls, 3 * kRounds * 10);
  // BalancedTest's end checks that every reference, string and initialisation came back.
}

}  // namespace
}  // namespace simtest
