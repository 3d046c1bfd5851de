// The benchmark binary: the accessors against the bare platform, their allocations, and the
// scaling of opening and listing. scripts/bench.sh runs it and prints the report.
#include <benchmark/benchmark.h>
#include <tavinsound.h>

#include "bench_setup.h"

int main(int argc, char** argv) {
  tavinbench::RegisterAccessorBenchmarks();
  tavinbench::RegisterScalingBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Leave nothing open in the simulator.
  CloseSoundCard(0);
  CloseVirtual_1();
  return 0;
}
