#!/bin/sh
# Runs Windows test programs under Wine in a private prefix.
#
#   run_wine.sh setup DIR                 create the prefix in DIR once (kept for later runs)
#   run_wine.sh run DIR PROGRAM.exe [ARGS...]
#                                         run one program there; its exit status is the result
#
# DIR holds the prefix (DIR/prefix) and the HOME Wine sees (DIR/home), whose .asoundrc sends
# the default ALSA device to a null sink: Wine then shows one render and one capture endpoint
# whose endpoint volume works and which have no device topology. Nothing is taken from the
# user's own Wine setup, and no Wine process of the prefix is left running afterwards.
set -eu

mode=${1:?usage: run_wine.sh setup DIR | run DIR PROGRAM.exe [ARGS...]}
dir=${2:?missing DIR}
shift 2

mkdir -p "$dir/home"
dir=$(cd "$dir" && pwd)
HOME=$dir/home
WINEPREFIX=$dir/prefix
WINEARCH=win32
WINEDEBUG=-all
# No prompts for the .NET and HTML runtimes, which are neither present nor needed.
WINEDLLOVERRIDES="mscoree,mshtml="
export HOME WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"

# Ends this prefix's wineserver, and with it every Wine process of the prefix (and only those).
stop_wine() {
  timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}

case $mode in
  setup)
    if [ -f "$dir/prefix-ready" ] && [ -f "$WINEPREFIX/system.reg" ]; then
      echo "Wine prefix ready in $WINEPREFIX"
      exit 0
    fi
    rm -rf "$WINEPREFIX" "$dir/prefix-ready"
    echo "creating the Wine prefix in $WINEPREFIX (wineboot, once)"
    status=0
    timeout 540 wineboot --init || status=$?
    stop_wine
    if [ "$status" -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wineboot failed (status $status)"
      exit 1
    fi
    touch "$dir/prefix-ready"
    echo "Wine prefix ready in $WINEPREFIX"
    ;;
  run)
    program=${1:?missing PROGRAM.exe}
    shift
    if [ ! -f "$dir/prefix-ready" ]; then
      echo "no Wine prefix in $dir: run 'run_wine.sh setup $dir' first"
      exit 1
    fi
    # Run from the program's folder, where the DLL is found.
    cd "$(dirname "$program")"
    status=0
    timeout 240 wine "$(basename "$program")" "$@" || status=$?
    stop_wine
    exit "$status"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
