#!/usr/bin/env bash
# Installs the Debian packages the Linux build, the tests, the benchmarks, the fuzz targets and
# the bindings' tests (Mono, Free Pascal, pytest) need. Idempotent: does nothing when everything
# is there. Uses sudo when not run as root, and waits (bounded) for the package manager's lock
# when another install holds it.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  valgrind python3
  python3-pip python3-pytest mono-mcs mono-runtime fpc
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
. "$(dirname "$0")/apt-lock.sh"
echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
