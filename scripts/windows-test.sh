#!/usr/bin/env bash
# Builds the Windows side for both architectures (build/windows for x86, build/windows-x64 for
# x64) and checks each: the DLL as a file (tests/windows/check_dll.py), then the test hosts and
# tavinmix.exe under Wine, in a private prefix per architecture kept beside its build, and in a
# second prefix where tavinsim.dll is registered, the hosts on the simulated sound system (the
# comparison of their transcripts with the Linux build's runs in the test workflow). An
# architecture whose Wine this machine cannot run (tests/windows/run_wine.sh probe) has its
# Wine checks skipped, with the reason. The Linux build's CTest runs the same checks
# (cmake/windows-tests.cmake); this is the stand-alone way.
#
#   windows-test.sh [x86|x64]     one architecture only
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arches=(x86 x64)
[ $# -gt 0 ] && arches=("$1")

failures=0
step() {
  echo "== $1"
  shift
  if "$@"; then echo "== passed"; else echo "== FAILED"; failures=$((failures + 1)); fi
}

run=$root/tests/windows/run_wine.sh
for arch in "${arches[@]}"; do
  case $arch in
    x86) build=$root/build/windows ;;
    x64) build=$root/build/windows-x64 ;;
    *) echo "usage: windows-test.sh [x86|x64]" >&2; exit 2 ;;
  esac
  "$root/scripts/windows-build.sh" "$arch" "$build"

  step "$arch: the DLL as a file" python3 "$root/tests/windows/check_dll.py" --arch "$arch" \
    --dll "$build/bin/TavinSound.dll" \
    --objects "$build/tavinsound-objects.txt" \
    --symbols "$build/bin/TavinSound.debug.dll" --max-size 153600

  status=0
  reason=$(bash "$run" probe "$arch") || status=$?
  echo "$reason"
  if [ "$status" -eq 77 ]; then
    continue
  elif [ "$status" -ne 0 ]; then
    failures=$((failures + 1))
    continue
  fi
  wine=$build/wine
  step "$arch: Wine prefix" bash "$run" setup "$arch" "$wine"
  step "$arch: wine_host.exe" bash "$run" run "$arch" "$wine" "$build/bin/wine_host.exe" TavinSound.dll
  step "$arch: import_host.exe" bash "$run" run "$arch" "$wine" "$build/bin/import_host.exe"
  step "$arch: wine_soak.exe (seed 1, 10,000 calls)" \
    bash "$run" run "$arch" "$wine" "$build/bin/wine_soak.exe" 1 10000 TavinSound.dll
  step "$arch: tavinmix.exe list" bash "$run" run "$arch" "$wine" "$build/bin/tavinmix.exe" list

  sim=$build/sim-wine
  bin=$build/bin
  winpath() { printf 'Z:%s' "$(realpath "$1")" | tr / '\\'; }
  step "$arch: Wine prefix with tavinsim.dll" bash "$run" setup "$arch" "$sim"
  step "$arch: regsvr32 tavinsim.dll" bash "$run" run "$arch" "$sim" regsvr32 /s "$(winpath "$bin/tavinsim.dll")"
  step "$arch: sim_session.exe --sweep" bash "$run" run "$arch" "$sim" "$bin/sim_session.exe" --sweep
  step "$arch: wine_soak.exe --sim" bash "$run" run "$arch" "$sim" "$bin/wine_soak.exe" --sim 1 10000
  step "$arch: sim_server.exe registration" bash "$run" run "$arch" "$sim" "$bin/sim_server.exe" registration
  step "$arch: sim_server.exe class-objects" bash "$run" run "$arch" "$sim" "$bin/sim_server.exe" class-objects
  step "$arch: sim_events.exe" bash "$run" run "$arch" "$sim" "$bin/sim_events.exe"
  step "$arch: sim_server.exe refused-card" env \
    TAVINSIM_CARD="$(winpath "$root/tests/windows/cards/refused-endpoint-without-name.json")" \
    bash "$run" run "$arch" "$sim" "$bin/sim_server.exe" refused-card
  step "$arch: tavinmix.exe --card desktop-hda-agc.json mixer" bash "$run" run "$arch" "$sim" \
    "$bin/tavinmix.exe" --card "$(winpath "$root/tests/cards/desktop-hda-agc.json")" mixer
done

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "all Windows checks that this machine can run passed"
