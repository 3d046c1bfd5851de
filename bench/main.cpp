// The benchmark binary: the accessors against the bare platform, their allocations, and the
// scaling of opening and listing. scripts/bench.sh runs it and prints the report.
#include <benchmark/benchmark.h>
#include <tavinsound.h>

#include "bench_setup.h"

#include <cstring>

// --check-bare-side: only compares every accessor's bare side with its export (the test
// command runs this), and exits with 1 when one differs.
int main(int argc, char** argv) {
  tavinbench::RegisterAccessorBenchmarks();
  if (argc == 2 && std::strcmp(argv[1], "--check-bare-side") == 0) {
    const int differing = tavinbench::CheckBareSides();
    CloseSoundCard(0);
    CloseVirtual_1();
    return differing == 0 ? 0 : 1;
  }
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
