#!/usr/bin/env bash
# Cross-builds the Windows side with mingw-w64 for one architecture:
#
#   windows-build.sh [x86|x64] [BUILD_DIR]
#
# x86 (the default) builds the 32-bit DLL into build/windows, x64 the 64-bit one into
# build/windows-x64 (or BUILD_DIR): bin/TavinSound.dll (stripped) and bin/TavinSound.debug.dll
# (the same image with its symbols and debug information), lib/libTavinSound.dll.a,
# include/tavinsound.h, bin/tavinmix.exe, and the Windows test hosts under tests/windows.
# `cmake --install BUILD_DIR --prefix DIR` then puts the DLL, the import library and
# tavinmix.exe under DIR/bin/<arch> and DIR/lib/<arch>, the header under DIR/include: both
# architectures can share one DIR.
#
# Needs the Debian packages g++-mingw-w64-i686 (x86) or g++-mingw-w64-x86-64 (x64), cmake and
# ninja-build (scripts/install-windows-tools.sh installs the cross tools). With Ninja it
# configures through the `windows` or `windows-x64` preset of CMakePresets.json
# (cmake --build --preset windows-x64 does the same build by hand).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arch=x86
case ${1:-} in
  x86|x64) arch=$1; shift ;;
esac
case $arch in
  x86) preset=windows; toolchain=mingw-w64-i686.cmake ;;
  x64) preset=windows-x64; toolchain=mingw-w64-x86_64.cmake ;;
esac
build=${1:-$root/build/$preset}

if command -v ninja >/dev/null 2>&1; then
  cmake -S "$root" --preset "$preset" -B "$build" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
else
  cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" -j2
