#!/usr/bin/env bash
# Runs Windows test programs under Wine in a private prefix, one prefix per architecture.
#
#   run_wine.sh probe ARCH                can this machine run that Wine? (see below)
#   run_wine.sh setup ARCH DIR            create the prefix in DIR once (kept for later runs)
#   run_wine.sh run ARCH DIR PROGRAM.exe [ARGS...]
#                                         run one program there; its exit status is the result
#
# ARCH is x86 (32-bit programs, Wine's 32-bit loader, a win32 prefix) or x64 (64-bit programs,
# the loader of Debian's wine64, a win64 prefix). TAVIN_WINE32_LOADER and TAVIN_WINE64_LOADER
# name another loader (a test points one at a file that cannot run, to take the skip path).
#
# The probe asks the loader for its version and prints one line. Exit status 0: it runs.
# 77: the kernel cannot execute it at all ("Exec format error", a machine without 32-bit
# support), so that architecture's Wine tests are to be skipped, and the line says so. 3: the
# loader is not installed; the line names the Debian package. 1: it is there but failed.
# cmake/windows-tests.cmake probes each architecture once, when the build is configured, and
# where the status is 77 writes the line into DIR/cannot-run: setup and run in that DIR then
# print it and exit 77, which CTest reports as skipped.
#
# DIR holds the prefix (DIR/prefix) and the HOME Wine sees (DIR/home), whose .asoundrc sends
# the default ALSA device to a null sink: Wine then shows one render and one capture endpoint
# whose endpoint volume works and which have no device topology. Nothing is taken from the
# user's own Wine setup, and no Wine process of the prefix is left running afterwards.
set -eu

usage="usage: run_wine.sh probe x86|x64 | setup x86|x64 DIR | run x86|x64 DIR PROGRAM.exe [ARGS...]"
mode=${1:?$usage}
arch=${2:?$usage}
shift 2

case $arch in
  x86)
    loader=${TAVIN_WINE32_LOADER:-/usr/lib/wine/wine}
    WINEARCH=win32
    bits=32
    package="wine32:i386 (after dpkg --add-architecture i386)"
    ;;
  x64)
    loader=${TAVIN_WINE64_LOADER:-/usr/lib/wine/wine64}
    WINEARCH=win64
    bits=64
    package=wine64
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac

# Can this machine execute the loader? Run by bash itself (not through execvp, which hands a
# file the kernel refuses to /bin/sh as a script), so that the kernel's refusal shows as
# "Exec format error".
probe() {
  if [ ! -e "$loader" ]; then
    echo "Wine's $bits-bit loader $loader is not installed: install the Debian package $package" \
         "(scripts/install-windows-tools.sh)"
    exit 3
  fi
  local output status=0
  # The shell's and the C library's messages in English, whatever the user's language: the
  # refusal is recognised by its words.
  output=$(export LC_ALL=C; unset LANGUAGE; "$loader" --version 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "Wine's $bits-bit loader $loader runs: $output"
    exit 0
  fi
  if [ "$status" -eq 126 ] && printf '%s' "$output" | grep -q "Exec format error"; then
    local other=64
    [ "$bits" -eq 64 ] && other=32
    echo "this machine cannot run $bits-bit programs ($loader: Exec format error): the" \
         "$bits-bit Wine tests are skipped; the $other-bit ones run"
    exit 77
  fi
  echo "Wine's $bits-bit loader $loader failed (status $status): $(printf '%s' "$output" | head -n 1)"
  exit 1
}
[ "$mode" = probe ] && probe

dir=${1:?$usage}
shift
if [ -f "$dir/cannot-run" ]; then
  cat "$dir/cannot-run"
  exit 77
fi
mkdir -p "$dir/home"
dir=$(cd "$dir" && pwd)
HOME=$dir/home
WINEPREFIX=$dir/prefix
WINEDEBUG=-all
# Wine starts its own helper processes with WINELOADER.
WINELOADER=$loader
# No prompts for the .NET and HTML runtimes, which are neither present nor needed.
WINEDLLOVERRIDES="mscoree,mshtml="
export HOME WINEPREFIX WINEARCH WINEDEBUG WINELOADER WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"

# Ends this prefix's wineserver, and with it every Wine process of the prefix (and only those).
stop_wine() {
  timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}

case $mode in
  setup)
    if [ -f "$dir/prefix-ready" ] && [ -f "$WINEPREFIX/system.reg" ]; then
      echo "Wine prefix ($WINEARCH) ready in $WINEPREFIX"
      exit 0
    fi
    rm -rf "$WINEPREFIX" "$dir/prefix-ready"
    echo "creating the $WINEARCH Wine prefix in $WINEPREFIX (wineboot, once)"
    status=0
    timeout 540 "$loader" wineboot --init || status=$?
    stop_wine
    if [ "$status" -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wineboot failed (status $status)"
      exit 1
    fi
    touch "$dir/prefix-ready"
    echo "Wine prefix ($WINEARCH) ready in $WINEPREFIX"
    ;;
  run)
    program=${1:?missing PROGRAM.exe}
    shift
    if [ ! -f "$dir/prefix-ready" ]; then
      echo "no Wine prefix in $dir: run 'run_wine.sh setup $arch $dir' first"
      exit 1
    fi
    # Run from the program's folder, where the DLL is found.
    cd "$(dirname "$program")"
    status=0
    timeout 240 "$loader" "$(basename "$program")" "$@" || status=$?
    stop_wine
    exit "$status"
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
