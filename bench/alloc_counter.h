/* The allocation counter of the benchmark binary: every malloc, calloc, realloc and operator
 * new made between Start and Stop is counted (frees and deletes apart). */
#ifndef TAVIN_BENCH_ALLOC_COUNTER_H
#define TAVIN_BENCH_ALLOC_COUNTER_H

#ifdef __cplusplus
extern "C" {
#endif

void TavinBench_StartCounting(void);
void TavinBench_StopCounting(void);
unsigned long long TavinBench_Allocations(void);
unsigned long long TavinBench_Releases(void);
void TavinBench_CountAllocation(void);
void TavinBench_CountRelease(void);

#ifdef __cplusplus
}
#endif

#endif
