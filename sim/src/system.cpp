// The process-wide runtime: which card is loaded, the accounting, the pending injected
// failure; loading cards; the simulator's C interface. The same in both builds. No exception
// leaves an exported function.
#include <tavinsim.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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
  g_rt.startRefused = false;
  ClearCallRecord();
}

void SetLoadError(const std::string& whole) {
  const std::string message = OneLine(whole);
  char* copy = static_cast<char*>(std::malloc(message.size() + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, message.c_str(), message.size() + 1);
  std::free(g_rt.lastError);
  g_rt.lastError = copy;
}

}  // namespace

// The text that TavinSim_Snapshot / TavinSim_LastError hand out, valid until the next one.
const char* Publish(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return "";
  std::memcpy(copy, text.c_str(), text.size() + 1);
  std::free(g_rt.text);
  g_rt.text = copy;
  return copy;
}

namespace {

int LoadText(const char* text, std::size_t length) {
  try {
    std::string error;
    std::unique_ptr<Card> card = ParseCard(text, length, &error);
    if (!card) {
      SetLoadError(error);
      return 1;
    }
    Install(std::move(card));
    SetLoadError("");
    return 0;
  } catch (...) {
    SetLoadError("document: out of memory");
    return 1;
  }
}

int LoadFile(const char* path) {
  try {
    if (path == nullptr) {
      SetLoadError("document: no file name (null pointer)");
      return 1;
    }
    // A folder opens on some systems and fails at the first read: both are "cannot read".
    std::FILE* file = std::fopen(path, "rb");
    std::string content;
    int failure = file == nullptr ? errno : 0;
    if (file != nullptr) {
      char block[1 << 16];
      std::size_t got = 0;
      while ((got = std::fread(block, 1, sizeof block, file)) > 0) content.append(block, got);
      if (std::ferror(file)) failure = errno != 0 ? errno : EIO;
      std::fclose(file);
    }
    if (failure != 0) {
      SetLoadError(std::string("document: cannot read the file: ") + std::strerror(failure) +
                   " (" + TextForMessage(path) + ")");
      return 1;
    }
    return LoadText(content.data(), content.size());
  } catch (...) {
    SetLoadError("document: out of memory");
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
  SetLoadError("");
}

// The card the system starts with: the file the platform names, else the built-in reference
// card. Loaded on first use, which must not change what TavinSim_LastError says, unless the
// file is refused: the system is then left empty (no endpoints, no adapters) and refuses class
// objects until a card is loaded, and TavinSim_LastError says why.
void LoadStartCard() {
  char* kept = std::exchange(g_rt.lastError, nullptr);
  const std::optional<std::string> file = StartCardFile();
  if (!file) {
    LoadReference();
  } else if (LoadFile(file->c_str()) != 0) {
    std::free(kept);
    std::string error;
    std::unique_ptr<Card> empty = ParseCard("{}", 2, &error);
    if (!empty) std::abort();  // the empty document always loads
    Install(std::move(empty));
    g_rt.startRefused = true;
    return;
  }
  std::free(g_rt.lastError);
  g_rt.lastError = kept;
}

}  // namespace

Card& CurrentCard() {
  if (g_rt.current == nullptr) LoadStartCard();
  return *g_rt.current;
}

}  // namespace tavinsim

using namespace tavinsim;

extern "C" {

// ---- The simulator's interface --------------------------------------------------------------

int TavinSim_Load(const char* cardJson) {
  const SimLock lock;
  if (cardJson == nullptr) {
    try {
      SetLoadError("document: no document (null pointer)");
    } catch (...) {
    }
    return 1;
  }
  return LoadText(cardJson, std::strlen(cardJson));
}

int TavinSim_LoadFile(const char* path) {
  const SimLock lock;
  return LoadFile(path);
}

void TavinSim_LoadDefault(void) {
  const SimLock lock;
  try {
    LoadReference();
  } catch (...) {
    // Out of memory: the system keeps the card it has.
  }
}

const char* TavinSim_Snapshot(void) {
  const SimLock lock;
  try {
    return Publish(SnapshotCard(CurrentCard()));
  } catch (...) {
    return "";
  }
}

const char* TavinSim_LastError(void) {
  const SimLock lock;
  try {
    (void)CurrentCard();  // a refused start card leaves its reason here
    return Publish(g_rt.lastError != nullptr ? g_rt.lastError : "");
  } catch (...) {
    return "";
  }
}

void TavinSim_FailNthCall(unsigned n, int hresult) {
  const SimLock lock;
  // The first use loads the card the system starts with, which must not drop what is set here.
  try {
    (void)CurrentCard();
  } catch (...) {
    return;
  }
  g_rt.failAt = n == 0 ? 0 : g_rt.acc.calls + n;
  g_rt.failHr = static_cast<HRESULT>(hresult);
}

// ---- Events during a session ----------------------------------------------------------------

namespace {

// An event's outcome, as a load's: "" after one that was done, else why nothing changed.
int EventResult(const std::string& refused) {
  SetLoadError(refused);
  return refused.empty() ? 0 : 1;
}

}  // namespace

int TavinSim_SetEndpointState(const char* endpointId, const char* state) {
  const SimLock lock;
  try {
    return EventResult(SetEndpointState(CurrentCard(), endpointId, state));
  } catch (...) {
    return EventResult("document: out of memory");
  }
}

int TavinSim_RemoveAdapter(const char* adapterName) {
  const SimLock lock;
  try {
    return EventResult(RemoveAdapter(CurrentCard(), adapterName));
  } catch (...) {
    return EventResult("document: out of memory");
  }
}

}  // extern "C"
