// The simulator's lock: a process-wide mutex that its holder may take again, ready before any
// code runs (no initialisation order to get wrong, nothing to free at unload).
#include "lock.h"

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#else
#include <pthread.h>
#endif

namespace tavinsim {

namespace {

#if defined(_WIN32)

// A slim lock does not nest: the owner and its depth make it so. Only the owner writes them
// while it holds the lock; another thread reads `owner` only to learn it is not itself.
struct NestingLock {
  SRWLOCK lock;
  std::atomic<DWORD> owner;
  unsigned depth;
};
constinit NestingLock g_lock{SRWLOCK_INIT, 0, 0};

void Acquire() {
  const DWORD self = GetCurrentThreadId();
  if (g_lock.owner.load(std::memory_order_relaxed) == self) {
    ++g_lock.depth;
    return;
  }
  AcquireSRWLockExclusive(&g_lock.lock);
  g_lock.owner.store(self, std::memory_order_relaxed);
  g_lock.depth = 1;
}

void Release() {
  if (--g_lock.depth != 0) return;
  g_lock.owner.store(0, std::memory_order_relaxed);
  ReleaseSRWLockExclusive(&g_lock.lock);
}

#else

pthread_mutex_t g_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void Acquire() { pthread_mutex_lock(&g_lock); }
void Release() { pthread_mutex_unlock(&g_lock); }

#endif

}  // namespace

SimLock::SimLock() { Acquire(); }
SimLock::~SimLock() { Release(); }

}  // namespace tavinsim
