#!/usr/bin/env bash
# Runs the host-level tests (tavin_host_tests), the demo (tavinmix, no arguments) and a capture
# (tavinmix capture) of the default build (build/default) under valgrind: any memory error, or
# memory lost for good (definitely or indirectly), fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
valgrind=(valgrind --quiet --error-exitcode=1 --leak-check=full
          --errors-for-leak-kinds=definite,indirect)

targets=(tavinmix)
# grep reads the whole list: one that stopped at the first match would break the pipe, which
# pipefail would count as a failure, and the host tests would be skipped.
if cmake --build build/default --target help | grep "^tavin_host_tests:" >/dev/null; then
  targets+=(tavin_host_tests)
fi
cmake --build build/default -j2 --target "${targets[@]}"

echo "== tavinmix under valgrind"
"${valgrind[@]}" build/default/tools/tavinmix/tavinmix >/dev/null
echo "tavinmix: no memory errors, nothing lost"
"${valgrind[@]}" build/default/tools/tavinmix/tavinmix capture \
  --card tests/tools/cards/capture_edges.json >/dev/null  # says its one unnamed part
echo "tavinmix capture: no memory errors, nothing lost"

if [[ " ${targets[*]} " == *" tavin_host_tests "* ]]; then
  host_tests="$(find build/default -type f -name tavin_host_tests -perm -u+x | head -n 1)"
  echo "== tavin_host_tests under valgrind"
  "${valgrind[@]}" "$host_tests" --gtest_brief=1
  echo "tavin_host_tests: no memory errors, nothing lost"
else
  echo "tavin_host_tests: not in this tree yet, skipped"
fi
