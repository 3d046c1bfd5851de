#!/usr/bin/env bash
# Cross-builds the 32-bit Windows side with mingw-w64 into build/windows (or $1):
#   bin/TavinSound.dll (stripped) and bin/TavinSound.debug.dll (the same image with its symbols
#   and debug information), lib/libTavinSound.dll.a, include/tavinsound.h, bin/tavinmix.exe,
#   and the Windows test hosts under tests/windows.
# Needs the Debian packages g++-mingw-w64-i686, cmake and ninja-build
# (scripts/install-windows-tools.sh installs the cross tools). With Ninja it configures through
# the `windows` preset of CMakePresets.json (cmake --preset windows; cmake --build --preset
# windows does the same build by hand).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/windows}

if command -v ninja >/dev/null 2>&1; then
  cmake -S "$root" --preset windows -B "$build" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
else
  cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" -j2
