// The accessor benchmarks in the Windows build, run under Wine on tavinsim.dll registered as
// the device enumerator's server: each export against the same platform calls made directly,
// through the system's COM vtables, on the same simulated objects. scripts/bench.sh runs it
// with --benchmark_filter=Accessor/ and prints one row per architecture; --check-bare-side
// compares every bare side with its export, as on Linux.
#include <benchmark/benchmark.h>
#include <tavinsound.h>

#include <cstring>

#include "bench_setup.h"

int main(int argc, char** argv) {
  tavinbench::RegisterAccessorBenchmarks();
  if (argc == 2 && std::strcmp(argv[1], "--check-bare-side") == 0) {
    const int differing = tavinbench::CheckBareSides();
    CloseSoundCard(0);
    CloseVirtual_1();
    return differing == 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseSoundCard(0);
  CloseVirtual_1();
  return 0;
}
