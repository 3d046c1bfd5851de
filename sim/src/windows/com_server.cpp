// tavinsim.dll as an in-process COM server: the class object of the device enumerator, which
// the COM runtime asks for when a program creates CLSID_MMDeviceEnumerator while the DLL is
// registered as its server, and the card the DLL starts with.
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

namespace {

// The device enumerator's class object. One static object, not reference counted: the module
// is never unloaded once a class object has been handed out (see DllCanUnloadNow).
class EnumeratorFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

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
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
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
  PinModule();
  return g_factory.QueryInterface(iid, out);
}

// Never: the simulated system keeps its state for the life of the process, as the system's
// audio devices do, however often programs release their last reference.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
