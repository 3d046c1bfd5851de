// operator new and delete of the benchmark binary, counted like malloc and free. They go to the
// C library's allocator directly so that one new is counted once.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "alloc_counter.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Counts before allocating, so a failed attempt still counts while counting is on; a size of 0 is
// requested as 1 byte.
void* Allocate(std::size_t size) {
  TavinBench_CountAllocation();
  return __libc_malloc(size == 0 ? 1 : size);
}

// memalign takes the alignment first, so new of 10 bytes at std::align_val_t(64) becomes
// __libc_memalign(64, 10).
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  TavinBench_CountAllocation();
  return __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
}

// A null block returns before counting, like free's null test, so releases count only real blocks.
void Release(void* block) {
  if (block == nullptr) return;
  TavinBench_CountRelease();
  __libc_free(block);
}

// The throwing forms turn a null from the C library into std::bad_alloc; the nothrow forms return
// that null as is.
void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAlignedOrThrow(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAlignedOrThrow(size, a);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

// Each delete form ignores any size or alignment it is given, because __libc_free needs only the
// pointer.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
