/* Counts the heap allocations the benchmark binary makes while counting is switched on.
 * malloc, calloc, realloc and free are interposed here (the executable's definitions win over
 * the C library's for every shared library of the process too) and forward to the C library's
 * own entry points. Written in C: the C++ headers declare these functions noexcept, and a C++
 * definition would have to repeat that on each of them. */
#include "alloc_counter.h"

#include <stddef.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *block, size_t size);
extern void __libc_free(void *block);

static int counting;
static unsigned long long allocations;
static unsigned long long releases;

void TavinBench_StartCounting(void) {
  allocations = 0;
  releases = 0;
  counting = 1;
}

void TavinBench_StopCounting(void) { counting = 0; }

unsigned long long TavinBench_Allocations(void) { return allocations; }
unsigned long long TavinBench_Releases(void) { return releases; }

void TavinBench_CountAllocation(void) {
  if (counting) ++allocations;
}

void TavinBench_CountRelease(void) {
  if (counting) ++releases;
}

void *malloc(size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(block, size);
}

void free(void *block) {
  if (counting && block != NULL) ++releases;
  __libc_free(block);
}
