// Accessors allocate nothing: every one of the 34, on its working path and on every failure
// path, makes no heap allocation, neither in the library nor in the platform under it.
//
// The count comes from this executable's own malloc family (and global operator new routed
// through it), which every shared library of the process then uses. It is only active inside
// a counting scope. Sanitizer runtimes replace malloc themselves, so there the test skips.
#include "api_support.h"
#include "sim_fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVIN_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TAVIN_SANITIZED_HEAP 1
#endif
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

[[maybe_unused]] inline void NoteAllocation() {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  }
}

// Counts the heap allocations made between its construction and Stop.
class AllocationCount {
 public:
  AllocationCount() {
    g_allocations.store(0);
    g_counting.store(true);
  }
  ~AllocationCount() { g_counting.store(false); }
  long Stop() {
    g_counting.store(false);
    return g_allocations.load();
  }
};

}  // namespace

#ifndef TAVIN_SANITIZED_HEAP

// glibc's allocator under its own names; the public names below count and forward to them.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) noexcept {
  NoteAllocation();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  NoteAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) noexcept {
  NoteAllocation();
  return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  NoteAllocation();
  return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
  NoteAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  NoteAllocation();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* pointer) noexcept { __libc_free(pointer); }
}  // extern "C"

// Global operator new goes through the counted malloc, whatever the C++ runtime does inside.
void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

#endif  // TAVIN_SANITIZED_HEAP

namespace apitest {
namespace {

void* volatile g_escape;  // keeps the self-check's allocations from being optimised away

class AccessorAllocationTest : public tavintest::LibraryTest {
 protected:
  void SetUp() override {
    tavintest::LibraryTest::SetUp();
#ifdef TAVIN_SANITIZED_HEAP
    GTEST_SKIP() << "the sanitizer runtime owns malloc in this build; the allocation count "
                    "runs in the plain build";
#endif
  }
};

TEST_F(AccessorAllocationTest, TheCounterSeesMallocAndNew) {
  AllocationCount count;
  void* p = std::malloc(24);
  g_escape = p;
  int* q = new int(7);
  g_escape = q;
  const long seen = count.Stop();
  std::free(p);
  delete q;
  EXPECT_EQ(seen, 2);
}

// The allocations one accessor call makes, with the platform's k-th call failing (k = 0: none).
long AllocationsOfOneCall(const Accessor& a, unsigned failingCall) {
  if (failingCall != 0) TavinSim_FailNthCall(failingCall, kFail);
  AllocationCount count;
  const CallResult r = Call(a);
  const long seen = count.Stop();
  TavinSim_FailNthCall(0, 0);
  ExpectAllowed(a, a.usualArgument, r);
  return seen;
}

TEST_F(AccessorAllocationTest, NoAccessorAllocatesOnAnyPath) {
  // Every slot, on the card that holds every control: the USB microphone's boost level by
  // texts, then the defaults with the default microphone's boost switch, and the virtual cable.
  ASSERT_NO_FATAL_FAILURE(tavintest::LoadCard(kFullCard));
  ASSERT_EQ(OpenSoundCard(tavinsupport::kFullSpeakers, tavinsupport::kFullUsbMicrophone,
                          tavinsupport::kFullLineIn),
            0);
  ASSERT_EQ(OpenDefaultDevices(), 0);
  ASSERT_EQ(OpenVirtual_1(tavinsupport::kFullVirtualCable), 0);
  ASSERT_EQ(tavintest::FilledSlots(), tavinsupport::kSlotCount);

  for (const Accessor& a : AllAccessors()) {
    SCOPED_TRACE(a.name);
    const long long before = Calls();
    EXPECT_EQ(AllocationsOfOneCall(a, 0), 0) << "on the working path";
    const long long calls = Calls() - before;
    EXPECT_GT(calls, 0);
    for (unsigned k = 1; k <= static_cast<unsigned>(calls); ++k) {
      EXPECT_EQ(AllocationsOfOneCall(a, k), 0) << "with platform call " << k << " failing";
    }
  }

  // The paths that stop before the platform: an empty slot, and nothing open.
  ASSERT_EQ(OpenSoundCard("", "", ""), 0);
  ASSERT_EQ(CloseVirtual_1(), 0);
  for (const Accessor& a : AllAccessors()) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(AllocationsOfOneCall(a, 0), 0) << "with an empty slot";
  }
  ASSERT_EQ(CloseSoundCard(0), 0);
  for (const Accessor& a : AllAccessors()) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(AllocationsOfOneCall(a, 0), 0) << "with nothing open";
  }
}

}  // namespace
}  // namespace apitest
