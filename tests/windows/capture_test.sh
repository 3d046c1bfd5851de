#!/usr/bin/env bash
# tavinmix.exe capture under Wine, against the Linux build's tavinmix.
#
#   capture_test.sh cards ARCH DIR TAVINMIX TAVINMIX.EXE OUT CARD...
#       in the prefix DIR, where tavinsim.dll is the registered device enumerator, captures
#       each CARD with tavinmix.exe (all in one Wine session) and with the Linux tavinmix: the
#       card files must be the same bytes, and so must what each says on standard error and
#       its exit code.
#   capture_test.sh system ARCH DIR TAVINMIX TAVINMIX.EXE OUT
#       in the plain prefix DIR, captures Wine's own audio system (its endpoints, no
#       topology): the card must load into the Linux build's simulator and hold endpoints.
#
# ARCH and DIR are run_wine.sh's; OUT is a folder for the files. Exit status 77 (skipped) where
# run_wine.sh says this machine cannot run that Wine.
set -eu

usage="usage: capture_test.sh cards|system ARCH DIR TAVINMIX TAVINMIX.EXE OUT [CARD...]"
mode=${1:?$usage}
arch=${2:?$usage}
dir=${3:?$usage}
linux=${4:?$usage}
exe=${5:?$usage}
out=${6:?$usage}
shift 6
run_wine=$(dirname "$0")/run_wine.sh

# A path of this machine as Wine's programs see it.
wine_path() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$out"
mkdir -p "$out/linux" "$out/wine"

status=0
case $mode in
  cards)
    script=$out/captures.bat
    printf '@echo off\r\n' > "$script"
    for card in "$@"; do
      name=$(basename "$card" .json)
      code=0
      "$linux" --card "$card" capture --out "$out/linux/$name.json" \
        > /dev/null 2> "$out/linux/$name.err" || code=$?
      echo "$code" > "$out/linux/$name.code"
      # Under load Wine's cmd now and then fails to start a program (9009, "Can't recognize
      # ... as an internal or external command"); tavinmix's own codes are 0 to 2, so a 9009 is
      # that, and the command runs once more.
      run=$(printf '"%s" --card "%s" capture --out "%s" > NUL 2> "%s"' \
        "$(wine_path "$exe")" "$(wine_path "$card")" "$(wine_path "$out/wine/$name.json")" \
        "$(wine_path "$out/wine/$name.err")")
      printf '%s\r\nif errorlevel 9009 %s\r\n> "%s" echo %%ERRORLEVEL%%\r\n' \
        "$run" "$run" "$(wine_path "$out/wine/$name.code")" >> "$script"
    done
    bash "$run_wine" run "$arch" "$dir" cmd /c "$(wine_path "$script")" || status=$?
    [ "$status" -eq 77 ] && exit 77
    failed=0
    for card in "$@"; do
      name=$(basename "$card" .json)
      for kind in json err code; do
        linux_file=$out/linux/$name.$kind
        wine_file=$out/wine/$name.$kind
        if [ ! -f "$wine_file" ]; then
          echo "$name: tavinmix.exe wrote no $kind file"
          failed=1
          continue
        fi
        # The card is written as bytes; standard error and echo end their lines with CR LF.
        if [ "$kind" != json ]; then
          tr -d '\r' < "$wine_file" > "$wine_file.lf"
          wine_file=$wine_file.lf
        fi
        if ! cmp -s "$linux_file" "$wine_file"; then
          echo "$name: the $kind differs from the Linux capture's:"
          diff "$linux_file" "$wine_file" | head -n 20 || true
          failed=1
        fi
      done
    done
    [ "$failed" -eq 0 ] || exit 1
    echo "$# cards: tavinmix.exe capture ($arch) gives the Linux capture's files"
    ;;
  system)
    card=$out/wine/system.json
    bash "$run_wine" run "$arch" "$dir" "$exe" capture --out "$(wine_path "$card")" || status=$?
    [ "$status" -eq 77 ] && exit 77
    [ "$status" -eq 0 ] || { echo "tavinmix.exe capture: exit $status"; exit 1; }
    cat "$card"
    "$linux" --card "$card" list
    grep -q '"flow": "render"' "$card" || { echo "no playback endpoint captured"; exit 1; }
    echo "Wine's own audio system ($arch): a card of its endpoints that loads"
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
