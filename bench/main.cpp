// The benchmark binary: the accessors against the bare platform and their allocations, and on
// Linux the scaling of opening and listing. scripts/bench.sh runs it and prints the report.
//
// The Windows build times the accessor pairs alone, under Wine on tavinsim.dll registered as
// the device enumerator's server: each export against the same platform calls made directly,
// through the system's COM vtables, on the same simulated objects. scripts/bench.sh runs it with
// --benchmark_filter=Accessor/ and prints one row per architecture.
#include <benchmark/benchmark.h>
#include <tavinsound.h>

#include <cstring>

#include "bench_setup.h"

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
#if !defined(_WIN32)
  tavinbench::RegisterScalingBenchmarks();
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Leave nothing open in the simulator.
  CloseSoundCard(0);
  CloseVirtual_1();
  return 0;
}
