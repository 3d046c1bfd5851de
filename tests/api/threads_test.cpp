// A host that refreshes its device list on a timer thread while the user works the mixer: one
// thread lists the endpoints in a loop, another opens, calls every accessor and closes, a third
// plugs an endpoint in and out. The listing functions touch no state of the library, so this is
// allowed; under ThreadSanitizer (the tsan preset) it must give no report, and in every build
// each answer must be one the interface allows and the accounting must balance at the end.
#include "api_support.h"

#include <atomic>
#include <thread>

namespace apitest {
namespace {

class ThreadsTest : public tavintest::LibraryTest {};

// Lists both directions until told to stop; returns what went wrong, "" when nothing did.
std::string ListUntil(const std::atomic<bool>& stop, std::atomic<long>* rounds) {
  char name[4 * TAVIN_NAME_BUFFER_SIZE];
  char id[TAVIN_NAME_BUFFER_SIZE];
  while (!stop.load()) {
    int play = -1;
    int record = -1;
    if (GetNumberPlayDevices(&play) != 0 || play < 0) return "GetNumberPlayDevices";
    if (GetNumberRecordDevices(&record) != 0 || record < 0) return "GetNumberRecordDevices";
    for (unsigned i = 0; i < 4; ++i) {
      const int p = GetPlayBackDevice(i, name, id);
      if (p != 0 && p != -1) return "GetPlayBackDevice gave " + std::to_string(p);
      const int r = GetRecordDevice(i, name, id);
      if (r < -1 || r > 16) return "GetRecordDevice gave " + std::to_string(r);
    }
    ++*rounds;
  }
  return "";
}

TEST_F(ThreadsTest, ListingOnOneThreadWhileAnotherOpensCallsEveryAccessorAndCloses) {
  LoadFull();
  constexpr int kSessions = 40;
  std::atomic<bool> stop{false};
  std::atomic<long> listed{0};
  std::string listingFault;
  std::thread lister([&] { listingFault = ListUntil(stop, &listed); });
  std::thread plugger([&] {
    for (int i = 0; !stop.load(); ++i) {
      (void)TavinSim_SetEndpointState(kVirtualCable, i % 2 == 0 ? "unplugged" : "active");
      std::this_thread::yield();
    }
  });
  // At least kSessions, and on until the lister has been through a few rounds beside them.
  for (int session = 0; session < kSessions || listed.load() < 5; ++session) {
    (void)OpenSoundCard(kSpeakers, session % 2 == 0 ? kMicrophone : kUsbMicrophone, kLineIn);
    (void)OpenVirtual_1(kVirtualCable);
    for (const Accessor& a : AllAccessors()) {
      SCOPED_TRACE(a.name);
      const CallResult r = tavinsupport::Call(a, tavinsupport::UsualArguments(a));
      ExpectAllowed(a, a.usualArgument, r);
    }
    EXPECT_EQ(CloseSoundCard(session % 3 == 0 ? 0 : 1), 0);
    EXPECT_EQ(CloseVirtual_1(), 0);
  }
  stop = true;
  lister.join();
  plugger.join();
  EXPECT_EQ(listingFault, "");
  EXPECT_GE(listed.load(), 5);
  tavintest::ExpectClosedBalanced();
}

}  // namespace
}  // namespace apitest
