// The COM library as the simulator provides it on Linux, where it is the platform's COM runtime
// too: initialisation, which it counts, and the creation of the device enumerator.
#include "../objects.h"

namespace tavinsim {

namespace {
constexpr Method kCoCreateInstance = MethodOf(Itf::System, "CoCreateInstance");
constexpr Method kCoInitialize = MethodOf(Itf::System, "CoInitialize");
}  // namespace

std::optional<std::string> StartCardFile() { return std::nullopt; }

std::int64_t OutstandingStrings() { return g_rt.acc.outstandingStrings; }

Observed ObservedFigures() { return {.outstandingStrings = true, .comInitDepth = true}; }

}  // namespace tavinsim

using namespace tavinsim;

extern "C" {

// ---- COM library ----------------------------------------------------------------------------

// One apartment for the process: the depth counts initialisations not yet undone. A rule on
// CoInitialize stands for a thread that its host holds in another apartment model: a failure
// (such a thread answers 0x80010106, RPC_E_CHANGED_MODE) leaves the depth as it is; a success
// code is answered and counts like any initialisation.
HRESULT CoInitialize(LPVOID /*reserved*/) {
  const SimLock lock;
  HRESULT ruled = S_OK;
  bool hasRule = false;
  try {
    const Card& card = CurrentCard();
    hasRule = card.fail.table && card.fail.table->Check(kCoInitialize, kNoArg, &ruled);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (hasRule && ruled < 0) return ruled;
  const HRESULT initialised = g_rt.acc.comInitDepth++ == 0 ? S_OK : S_FALSE;
  return hasRule ? ruled : initialised;
}

void CoUninitialize() {
  const SimLock lock;
  --g_rt.acc.comInitDepth;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*clsContext*/, REFIID iid,
                         void** object) {
  const SimLock lock;
  Card* card;
  try {
    card = &CurrentCard();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr;
  if (TakeInjectedFailure(&hr)) return hr;
  if (card->fail.table && card->fail.table->Check(kCoCreateInstance, kNoArg, &hr)) return hr;
  if (object == nullptr) return E_POINTER;
  if (g_rt.acc.comInitDepth <= 0) return kNotInitialized;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (clsid != CLSID_MMDeviceEnumerator) return REGDB_E_CLASSNOTREG;
  const Itf itf = InterfaceOf(iid);
  if (itf != Itf::IUnknown && itf != Itf::IMMDeviceEnumerator) return E_NOINTERFACE;
  *object = static_cast<IMMDeviceEnumerator*>(&card->enumerator);
  Handout(card->enumerator.o);
  return S_OK;
}

}  // extern "C"
