// Task-memory strings in tavinsim.dll. The strings GetId and GetName hand out come from the
// system's task allocator (CoTaskMemAlloc), and the caller frees them with the system's
// CoTaskMemFree, which the simulator does not implement here. It sees those frees through the
// COM runtime's allocator spy: registered before the first counted string, it is told of every
// free in the process and counts off the strings that are the simulator's. Where the spy cannot
// be registered (another spy holds the process), the figure is not observed and the snapshot
// says null.
//
// The BSTRs a caller makes (SysAllocStringLen, PropVariantToBSTR) are the system's own here and
// not among the simulator's strings.
#include <cstring>
#include <new>
#include <unordered_set>

#include "../sim.h"

namespace tavinsim {

namespace {

// The allocator spy: every method passes the request through unchanged; PreFree and PreRealloc
// count off a string of the simulator's. The spy is registered once and never revoked (the
// module is pinned by the first class-object request and never unloaded, so the COM runtime
// may keep calling it for the life of the process). It may be called from any thread.
class StringSpy final : public IMallocSpy {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
      *out = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // A static object: its references are not counted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T request) override { return request; }
  void* STDMETHODCALLTYPE PostAlloc(void* actual) override { return actual; }
  void* STDMETHODCALLTYPE PreFree(void* request, BOOL) override {
    Forget(request);
    return request;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  // A string the caller moves is the caller's from then on.
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* request, SIZE_T size, void** newRequest,
                                      BOOL) override {
    Forget(request);
    *newRequest = request;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* actual, BOOL) override { return actual; }
  void* STDMETHODCALLTYPE PreGetSize(void* request, BOOL) override { return request; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T actual, BOOL) override { return actual; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* request, BOOL) override { return request; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  static void Forget(void* request);
};

enum class SpyState : std::uint8_t { NotYet, Registered, Refused };

// Plain data, zero-initialised: the lock, the spy's state, and the strings handed out and not
// yet freed (made with the first of them and kept for the life of the process).
struct Strings {
  SRWLOCK lock;
  SpyState spy;
  std::unordered_set<void*>* handed;
};
constinit Strings g_strings{SRWLOCK_INIT, SpyState::NotYet, nullptr};
constinit StringSpy g_spy;

void StringSpy::Forget(void* request) {
  if (request == nullptr) return;
  AcquireSRWLockExclusive(&g_strings.lock);
  if (g_strings.handed != nullptr && g_strings.handed->erase(request) != 0) {
    --g_rt.acc.outstandingStrings;
  }
  ReleaseSRWLockExclusive(&g_strings.lock);
}

// A DLL that may be unloaded registers no spy: the COM runtime would call it after the unload.
bool SpyRegistered() {
  if (g_strings.spy == SpyState::NotYet && UnloadWhenIdle()) g_strings.spy = SpyState::Refused;
  if (g_strings.spy == SpyState::NotYet) {
    g_strings.handed = new (std::nothrow) std::unordered_set<void*>;
    const bool registered = g_strings.handed != nullptr && CoRegisterMallocSpy(&g_spy) == S_OK;
    g_strings.spy = registered ? SpyState::Registered : SpyState::Refused;
  }
  return g_strings.spy == SpyState::Registered;
}

}  // namespace

LPWSTR AllocTaskString(const std::u16string& text, bool counted) {
  const bool watched = counted && SpyRegistered();
  auto* chars = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (chars == nullptr) return nullptr;
  std::memcpy(chars, text.data(), text.size() * sizeof(WCHAR));
  chars[text.size()] = 0;
  if (watched) {
    AcquireSRWLockExclusive(&g_strings.lock);
    bool noted = false;
    try {
      noted = g_strings.handed->insert(chars).second;
    } catch (...) {
      // Out of memory: the string is handed out unwatched, so the figure no longer holds.
      g_strings.spy = SpyState::Refused;
    }
    if (noted) ++g_rt.acc.outstandingStrings;
    ReleaseSRWLockExclusive(&g_strings.lock);
  }
  return chars;
}

std::int64_t OutstandingStrings() {
  // The spy counts strings off on whichever thread frees them, under the strings' own lock
  // (never the simulator's: the COM runtime holds its allocator's lock while it calls the spy).
  AcquireSRWLockExclusive(&g_strings.lock);
  const std::int64_t outstanding = g_rt.acc.outstandingStrings;
  ReleaseSRWLockExclusive(&g_strings.lock);
  return outstanding;
}

Observed ObservedFigures() {
  // COM initialisation belongs to the system's runtime, whose depth no one outside it sees.
  return {.outstandingStrings = g_strings.spy != SpyState::Refused, .comInitDepth = false};
}

}  // namespace tavinsim
