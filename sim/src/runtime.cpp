// The process-wide runtime: which card is loaded, the accounting, the pending injected
// failure; the COM library entry points; the simulator's C interface. No exception leaves an
// exported function.
#include <tavinsim.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "objects.h"

namespace tavinsim {

constinit Runtime g_rt{};

namespace {

// Makes `card` the system; the previous card is retired (kept while anything of it may be
// held). The call count starts again and a pending injected failure is dropped.
void Install(std::unique_ptr<Card> card) {
  if (Card* old = g_rt.current) {
    old->retired = true;
    if (old->handedEver) {
      old->nextRetired = g_rt.retired;
      g_rt.retired = old;
    } else {
      delete old;  // nothing of it ever reached a caller
    }
  }
  // A replaced card into which no reference is outstanding any more can no longer be reached
  // by a well-behaved caller: free it, so that a process that loads many cards (a failure
  // sweep, a fuzzer) does not keep every one of them.
  for (Card** link = &g_rt.retired; *link != nullptr;) {
    Card* retired = *link;
    if (retired->outstanding == 0) {
      *link = retired->nextRetired;
      delete retired;
    } else {
      link = &retired->nextRetired;
    }
  }
  g_rt.current = card.release();
  g_rt.acc.calls = 0;
  g_rt.failAt = 0;
}

void SetLastError(const std::string& message) {
  char* copy = static_cast<char*>(std::malloc(message.size() + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, message.c_str(), message.size() + 1);
  std::free(g_rt.lastError);
  g_rt.lastError = copy;
}

// The text that TavinSim_Snapshot / TavinSim_LastError hand out, valid until the next one.
const char* Publish(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return "";
  std::memcpy(copy, text.c_str(), text.size() + 1);
  std::free(g_rt.text);
  g_rt.text = copy;
  return copy;
}

int LoadText(const char* text, std::size_t length) {
  try {
    std::string error;
    std::unique_ptr<Card> card = ParseCard(text, length, &error);
    if (!card) {
      SetLastError(error);
      return 1;
    }
    Install(std::move(card));
    SetLastError("");
    return 0;
  } catch (...) {
    SetLastError("document: out of memory");
    return 1;
  }
}

void LoadReference() {
  std::string error;
  std::unique_ptr<Card> card = ParseCard(kReferenceCard, std::strlen(kReferenceCard), &error);
  if (!card) {
    // The built-in card is checked by the tests; reaching this is a build fault.
    std::fprintf(stderr, "tavinsim: the built-in reference card does not load: %s\n",
                 error.c_str());
    std::abort();
  }
  Install(std::move(card));
  SetLastError("");
}

}  // namespace

Card& CurrentCard() {
  if (g_rt.current == nullptr) LoadReference();
  return *g_rt.current;
}

}  // namespace tavinsim

using namespace tavinsim;

extern "C" {

// ---- COM library ----------------------------------------------------------------------------

// One apartment for the process: the depth counts initialisations not yet undone. A rule on
// CoInitialize stands for a thread that its host holds in another apartment model: a failure
// (such a thread answers 0x80010106, RPC_E_CHANGED_MODE) leaves the depth as it is; a success
// code is answered and counts like any initialisation.
HRESULT CoInitialize(LPVOID /*reserved*/) {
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

void CoUninitialize() { --g_rt.acc.comInitDepth; }

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*clsContext*/, REFIID iid,
                         void** object) {
  Card* card;
  try {
    card = &CurrentCard();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (++g_rt.acc.calls == g_rt.failAt) {
    g_rt.failAt = 0;
    return g_rt.failHr;
  }
  HRESULT hr;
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

// ---- The simulator's interface --------------------------------------------------------------

int TavinSim_Load(const char* cardJson) {
  if (cardJson == nullptr) {
    try {
      SetLastError("document: no document (null pointer)");
    } catch (...) {
    }
    return 1;
  }
  return LoadText(cardJson, std::strlen(cardJson));
}

int TavinSim_LoadFile(const char* path) {
  try {
    if (path == nullptr) {
      SetLastError("document: no file name (null pointer)");
      return 1;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
      SetLastError("document: cannot read the file " + TextForMessage(path) + ": " +
                   std::strerror(errno));
      return 1;
    }
    const std::string content = text.str();
    return LoadText(content.data(), content.size());
  } catch (...) {
    SetLastError("document: out of memory");
    return 1;
  }
}

void TavinSim_LoadDefault(void) {
  try {
    LoadReference();
  } catch (...) {
    // Out of memory: the system keeps the card it has.
  }
}

const char* TavinSim_Snapshot(void) {
  try {
    return Publish(SnapshotCard(CurrentCard()));
  } catch (...) {
    return "";
  }
}

const char* TavinSim_LastError(void) {
  try {
    return Publish(g_rt.lastError != nullptr ? g_rt.lastError : "");
  } catch (...) {
    return "";
  }
}

void TavinSim_FailNthCall(unsigned n, int hresult) {
  // The first use loads the reference card, which must not drop what is set here.
  try {
    (void)CurrentCard();
  } catch (...) {
    return;
  }
  g_rt.failAt = n == 0 ? 0 : g_rt.acc.calls + n;
  g_rt.failHr = static_cast<HRESULT>(hresult);
}

}  // extern "C"
