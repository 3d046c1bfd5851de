// tavinsim.dll as an in-process COM server: the class object of the device enumerator, which
// the COM runtime asks for when a program creates CLSID_MMDeviceEnumerator while the DLL is
// registered as its server, and the card the DLL starts with.
#include <cstring>

#include "../objects.h"

namespace tavinsim {

// TAVINSIM_CARD, read from the process's environment block (which a host may have changed since
// start-up) when set and not empty.
std::optional<std::string> StartCardFile() {
  const DWORD size = GetEnvironmentVariableA("TAVINSIM_CARD", nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::string path(size, '\0');
  const DWORD length = GetEnvironmentVariableA("TAVINSIM_CARD", path.data(), size);
  if (length == 0 || length >= size) return std::nullopt;  // changed meanwhile by another thread
  path.resize(length);
  return path;
}

// TAVINSIM_UNLOAD=when-idle makes the DLL a server that the COM runtime may unload, as the
// system's own are: it does not pin itself, registers no allocator spy (so the snapshot's string
// figure is null), and DllCanUnloadNow answers S_OK exactly when no object of it is alive. The
// simulated card then lives only as long as the DLL: a reload starts again from the card the
// system starts with. This is a setting of tests of a host's COM lifetime; without it the DLL
// keeps its card for the life of the process. Read once, at the first class-object request.
bool UnloadWhenIdle() {
  static const bool unload = [] {
    char value[16];
    const DWORD length = GetEnvironmentVariableA("TAVINSIM_UNLOAD", value, sizeof value);
    return length > 0 && length < sizeof value && std::strcmp(value, "when-idle") == 0;
  }();
  return unload;
}

namespace {

// References to the class object and locks of the server, which keep a DLL that may be
// unloaded (UnloadWhenIdle) loaded. Only the thread that created the objects calls them.
constinit long g_serverReferences = 0;

// The device enumerator's class object: one static object, whose references are counted for
// DllCanUnloadNow.
class EnumeratorFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++g_serverReferences); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--g_serverReferences); }

  // Hands out the current card's enumerator, as CoCreateInstance does on Linux. Not a counted
  // call: creation belongs to the system's COM runtime here.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    const SimLock lock;
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Card* card;
    try {
      card = &CurrentCard();
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    if (g_rt.startRefused) return E_FAIL;
    const Itf itf = InterfaceOf(iid);
    if (itf != Itf::IUnknown && itf != Itf::IMMDeviceEnumerator) return E_NOINTERFACE;
    *out = static_cast<IMMDeviceEnumerator*>(&card->enumerator);
    Handout(card->enumerator.o);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    g_serverReferences += lock ? 1 : -1;
    return S_OK;
  }
};

constinit EnumeratorFactory g_factory;

// Keeps the module loaded for the life of the process: the COM runtime holds the malloc spy and
// callers hold objects of its cards, whose code is here.
void PinModule() {
  HMODULE self;
  const BOOL pinned = GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
      reinterpret_cast<LPCWSTR>(&g_factory), &self);
  (void)pinned;  // cannot fail for an address inside this module
}

}  // namespace

}  // namespace tavinsim

using namespace tavinsim;

// A card that was refused at start makes every request fail with E_FAIL (TavinSim_LastError
// says why) until a card is loaded.
extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const SimLock lock;
  try {
    (void)CurrentCard();  // loads the card the DLL starts with
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (g_rt.startRefused) return E_FAIL;
  if (clsid != CLSID_MMDeviceEnumerator) return CLASS_E_CLASSNOTAVAILABLE;
  if (!UnloadWhenIdle()) PinModule();
  return g_factory.QueryInterface(iid, out);
}

// Never, by default: the simulated system keeps its state for the life of the process, as the
// system's audio devices do, however often programs release their last reference. With
// TAVINSIM_UNLOAD=when-idle, when no object is alive: no reference to any object of the card
// or to the class object is held, and no lock.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  if (!UnloadWhenIdle()) return S_FALSE;
  return g_rt.acc.outstandingRefs == 0 && g_serverReferences == 0 ? S_OK : S_FALSE;
}
