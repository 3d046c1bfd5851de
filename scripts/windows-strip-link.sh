#!/bin/sh
# The link step of the shipped Windows DLL, set as its linker launcher by cmake/windows.cmake:
#
#   windows-strip-link.sh STRIP LINKER ARGUMENTS...
#
# Runs the link. When it wrote a .dll (the -o argument), keeps that image, symbols and debug
# information included, as NAME.debug.dll beside it, then strips NAME.dll in place: strip
# removes the symbol table and the debug sections and leaves every loaded section, the image
# base and the entry point as linked.
set -eu

strip=${1:?usage: windows-strip-link.sh STRIP LINKER ARGUMENTS...}
shift
"$@"

output=
previous=
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then output=$argument; fi
  previous=$argument
done
case $output in
  *.dll) ;;
  *) exit 0 ;;
esac

cp -f "$output" "${output%.dll}.debug.dll"
"$strip" --strip-all "$output"
