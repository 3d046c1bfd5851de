#!/usr/bin/env bash
# Installs what the Windows side needs on Debian: the mingw-w64 cross compilers for both
# architectures (i686 for the 32-bit DLL, x86_64 for the 64-bit one), Wine with both
# loaders (wine32:i386, hence the i386 architecture, and wine64), and for the mixer window's
# test on a display an X server of its own (xvfb), the mouse and keyboard (xdotool) and the
# screenshot (imagemagick's import). Idempotent: adds the
# architecture only if it is missing, runs apt-get update only when a package has to be
# installed and the package lists cannot provide it, and does nothing when all is there.
# Uses sudo when not run as root, and waits (bounded) for the package manager's lock when
# another install holds it.
#
# Installing wine32 does not mean this machine can run it: some kernels execute no 32-bit
# programs. The build probes that when it is configured (cmake/windows-tests.cmake) and skips
# the 32-bit Wine tests there, with the reason.
set -euo pipefail

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 xvfb xdotool imagemagick)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
. "$(dirname "$0")/apt-lock.sh"

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "Windows tools already installed: ${packages[*]}"
  exit 0
fi

update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture (for wine32:i386)"
  $sudo dpkg --add-architecture i386
  update=1
fi
for p in "${missing[@]}"; do
  candidate=$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ {print $2}')
  if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then update=1; fi
done
if [ "$update" -eq 1 ]; then
  apt_get update -qq
fi

echo "Installing: ${missing[*]}"
apt_get install -y -qq "${missing[@]}"
