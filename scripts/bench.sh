#!/usr/bin/env bash
# Builds the benchmarks (Release, build/bench), runs them once with JSON output and prints the
# report: every accessor against its bare platform calls, allocations per accessor call, open
# and restoring close on generated topologies of 100 to 10,000 parts, the device listing, and
# the size of each TavinSound.dll (x86 and x64) that has been built. Extra arguments go to the
# benchmark binary.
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
python3 bench/report.py "$out" "$PWD"
