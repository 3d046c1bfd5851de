#!/usr/bin/env bash
# The probe of run_wine.sh, on any machine: a Wine loader that the kernel cannot execute (a
# file that only starts like an ELF image) gives exit status 77 and one line that says the
# Wine tests of that architecture are skipped and the other architecture's run; a loader that
# is not there at all is a missing package (status 3, the package named).
#
#   skip_probe_test.sh path/to/run_wine.sh SCRATCH_DIR
set -u

run_wine=${1:?usage: skip_probe_test.sh RUN_WINE SCRATCH_DIR}
scratch=${2:?usage: skip_probe_test.sh RUN_WINE SCRATCH_DIR}
rm -rf "$scratch"
mkdir -p "$scratch"

# An ELF magic number followed by zeros: no binary format handler takes it.
unrunnable=$scratch/unrunnable-loader
printf '\177ELF' > "$unrunnable"
head -c 60 /dev/zero >> "$unrunnable"
chmod +x "$unrunnable"

failures=0
# probe ARCH LOADER EXPECTED_STATUS EXPECTED_TEXT
probe() {
  local variable=TAVIN_WINE64_LOADER status=0 output
  [ "$1" = x86 ] && variable=TAVIN_WINE32_LOADER
  output=$(env "$variable=$2" bash "$run_wine" probe "$1" 2>&1) || status=$?
  if [ "$status" -eq "$3" ] && [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] &&
     printf '%s' "$output" | grep -qF -- "$4"; then
    echo "ok   - probe $1 with $2: exit $status, \"$output\""
  else
    echo "FAIL - probe $1 with $2: exit $status (expected $3), output \"$output\"" \
         "(expected one line holding \"$4\")"
    failures=$((failures + 1))
  fi
}

probe x86 "$unrunnable" 77 \
  "this machine cannot run 32-bit programs ($unrunnable: Exec format error): the 32-bit Wine tests are skipped; the 64-bit ones run"
probe x64 "$unrunnable" 77 \
  "this machine cannot run 64-bit programs ($unrunnable: Exec format error): the 64-bit Wine tests are skipped; the 32-bit ones run"
probe x86 "$scratch/absent" 3 "install the Debian package wine32:i386"
probe x64 "$scratch/absent" 3 "install the Debian package wine64"
# A loader that runs but fails is a failure, not a reason to skip.
probe x64 /bin/false 1 "failed (status 1)"

rm -rf "$scratch"
[ "$failures" -eq 0 ]
