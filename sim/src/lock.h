// The simulator's one lock. Every platform method and every TavinSim_ function holds it for its
// whole call, so that a host may call from several threads at once and the accounting still
// adds up. The thread that holds it may take it again (PropVariantClear frees its string
// through CoTaskMemFree). Nothing that holds it waits for another thread.
#pragma once

namespace tavinsim {

class [[nodiscard]] SimLock {
 public:
  SimLock();
  ~SimLock();
  SimLock(const SimLock&) = delete;
  SimLock& operator=(const SimLock&) = delete;
};

}  // namespace tavinsim
