/* The allocation counter of alloc_counter.h is not in the Windows build (the C library's
 * allocator cannot be interposed there the same way): its allocation benchmarks are not run,
 * and one that is run anyway stops here instead of reporting a count it did not make. */
#include <stdio.h>
#include <stdlib.h>

#include "alloc_counter.h"

static void unavailable(void) {
  fputs("the allocation counter is not in the Windows build: run the Alloc/ benchmarks on "
        "Linux\n", stderr);
  abort();
}

void TavinBench_StartCounting(void) { unavailable(); }
void TavinBench_StopCounting(void) { unavailable(); }
unsigned long long TavinBench_Allocations(void) {
  unavailable();
  return 0;
}
unsigned long long TavinBench_Releases(void) {
  unavailable();
  return 0;
}
void TavinBench_CountAllocation(void) { unavailable(); }
void TavinBench_CountRelease(void) { unavailable(); }
