#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; build/fuzz) and runs each for a bounded time:
#   bash scripts/fuzz.sh [seconds per target]     (default 60)
# The loader starts from the project's cards, the interface target from its hand-made seeds;
# what the fuzzer finds interesting is kept under build/fuzz/corpus/ for the next run. A finding
# stops the run with a non-zero exit and leaves its input under build/fuzz/artifacts/: turn it
# into a regression input under fuzz/regressions/<target>/ before fixing it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
root="$PWD"

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j2 --target fuzz_card_loader fuzz_interface

mkdir -p build/fuzz/artifacts build/fuzz/corpus/fuzz_card_loader build/fuzz/corpus/fuzz_interface \
  fuzz/regressions/fuzz_card_loader fuzz/regressions/fuzz_interface
# -entropic=0: the inputs reach a great deal of JSON code, and the entropic scheduler's
# bookkeeping over so many features would take most of the time.
common=(-entropic=0 -timeout=10 -rss_limit_mb=4096 -max_total_time="$seconds"
        -print_final_stats=1)

run() {
  local target="$1"
  shift
  echo "== $target: ${seconds} s"
  local log="build/fuzz/$target.log"
  if ! build/fuzz/fuzz/"$target" "${common[@]}" \
      -artifact_prefix="$root/build/fuzz/artifacts/$target-" "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target: finding; the input is under build/fuzz/artifacts/" >&2
    return 1
  fi
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)" "$log" ||
    true
}

status=0
run fuzz_card_loader -max_len=16384 -dict=fuzz/card_loader.dict \
  build/fuzz/corpus/fuzz_card_loader cards tests/cards fuzz/regressions/fuzz_card_loader ||
  status=1
run fuzz_interface build/fuzz/corpus/fuzz_interface fuzz/seeds/fuzz_interface \
  fuzz/regressions/fuzz_interface || status=1
exit "$status"
