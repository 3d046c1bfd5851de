#!/usr/bin/env bash
# Builds the benchmarks (Release, build/bench), runs them once with JSON output and prints the
# report: every accessor against its bare platform calls, allocations per accessor call, open
# and restoring close on generated topologies of 100 to 10,000 parts, the device listing, and
# the size of each TavinSound.dll (x86 and x64) that has been built. Extra arguments go to the
# benchmark binary.
#
# Where the Windows tools are installed (scripts/install-windows-tools.sh), the accessor pairs
# are also run in the Windows build of each architecture (presets windows and windows-x64),
# under Wine in a prefix of their own (build/bench/wine-<arch>) where tavinsim.dll is
# registered, and the report gets one row for each.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build/bench
cmake --preset bench >/dev/null
if ! cmake --build build/bench -j2 --target tavin_bench >build/bench/build.log 2>&1; then
  cat build/bench/build.log
  exit 1
fi

out=build/bench/bench.json
# Random interleaving runs the repetitions of all benchmarks in a shuffled order, so that a
# burst of other work on the machine spreads over both sides of every ratio.
build/bench/bench/tavin_bench \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_format=console "$@" >build/bench/bench.log

# The Windows rows: build, register tavinsim.dll in the architecture's prefix, run under Wine.
windows=()
run=tests/windows/run_wine.sh
for arch in x86 x64; do
  preset=windows
  triple=i686-w64-mingw32
  if [ "$arch" = x64 ]; then preset=windows-x64; triple=x86_64-w64-mingw32; fi
  if ! command -v "$triple-g++" >/dev/null || ! bash "$run" probe "$arch" >/dev/null 2>&1; then
    echo "Windows $arch benchmark skipped: no $triple-g++ or no Wine that runs $arch programs"
    continue
  fi
  build=build/$preset
  log=build/bench/windows-$arch.log
  wine=build/bench/wine-$arch
  if ! { cmake --preset "$preset" && cmake --build "$build" -j2 --target tavin_bench tavinsim &&
         bash "$run" setup "$arch" "$wine" &&
         bash "$run" run "$arch" "$wine" regsvr32 /s "Z:$(realpath "$build/bin/tavinsim.dll" | tr / '\\')" &&
         bash "$run" run "$arch" "$wine" "$build/bin/tavin_bench.exe" --benchmark_filter=Accessor/ \
           "--benchmark_out=Z:$(realpath build/bench | tr / '\\')\\windows-$arch.json"
       } >"$log" 2>&1; then
    echo "Windows $arch benchmark failed: see $log"
    continue
  fi
  windows+=("$arch=build/bench/windows-$arch.json")
done

python3 bench/report.py "$out" "$PWD" "${windows[@]}"
