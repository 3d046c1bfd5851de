#!/usr/bin/env bash
# Builds the Windows side into build/windows (or $1) and checks it: the DLL as a file
# (tests/windows/check_dll.py), then the test hosts and tavinmix.exe under Wine, in a private
# prefix kept in build/windows/wine. The Linux build's CTest runs the same checks
# (cmake/windows-tests.cmake); this is the stand-alone way.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/windows}

"$root/scripts/windows-build.sh" "$build"

failures=0
step() {
  echo "== $1"
  shift
  if "$@"; then echo "== passed"; else echo "== FAILED"; failures=$((failures + 1)); fi
}

run=$root/tests/windows/run_wine.sh
step "the DLL as a file" python3 "$root/tests/windows/check_dll.py" \
  --dll "$build/bin/TavinSound.dll" --def "$root/src/api/tavinsound.def" \
  --objects "$build/tavinsound-objects.txt" \
  --symbols "$build/bin/TavinSound.debug.dll" --max-size 153600
step "Wine prefix" sh "$run" setup "$build/wine"
step "wine_host.exe" sh "$run" run "$build/wine" "$build/bin/wine_host.exe" TavinSound.dll
step "import_host.exe" sh "$run" run "$build/wine" "$build/bin/import_host.exe"
step "wine_soak.exe (seed 1, 10,000 calls)" \
  sh "$run" run "$build/wine" "$build/bin/wine_soak.exe" 1 10000 TavinSound.dll
step "tavinmix.exe list" sh "$run" run "$build/wine" "$build/bin/tavinmix.exe" list

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "all Windows checks passed"
