#!/usr/bin/env bash
# Runs tavinmix as a user or a script would, on the built-in reference card and on the small
# cards beside this file, and checks the lines that matter.
# usage: tavinmix_checks.sh CASE PATH/TO/tavinmix
set -uo pipefail

case_name=$1
mix=$2
cards=$(cd "$(dirname "$0")" && pwd)/cards
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

checks=0
failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# run ARGS...: runs tavinmix; leaves out, err, code and last (the command line).
run() {
  last="$*"
  "$mix" "$@" >"$tmp/out" 2>"$tmp/err"
  code=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}
expect_code() {
  checks=$((checks + 1))
  [ "$code" -eq "$1" ] || fail "tavinmix $last: exit $code, expected $1; stderr: $err"
}
# has TEXT / has_re REGEX: a line of the output holds the text / matches the regex.
has() {
  checks=$((checks + 1))
  grep -qF -- "$1" <<<"$out" || fail "tavinmix $last: no line holds '$1'"
}
has_re() {
  checks=$((checks + 1))
  grep -qE -- "$1" <<<"$out" || fail "tavinmix $last: no line matches /$1/"
}
lacks() {
  checks=$((checks + 1))
  ! grep -qF -- "$1" <<<"$out" || fail "tavinmix $last: a line holds '$1'"
}
equal() {
  checks=$((checks + 1))
  [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"
}

# The identifier the list prints for the endpoint whose name is $1.
identifier_of() {
  "$mix" list | awk -v name="$1" 'index($0, name) { print $NF; exit }'
}

# The value column of control $2 in mixer table number $1 of the demo's output.
demo_value() {
  awk -v table="$1" -v control="$2" '
    /^  control +value +status/ { n++ }
    n == table && $1 == control { print $2 ($3 == "%" || $3 == "dB" ? " " $3 : ""); exit }' \
    <<<"$demo"
}

case $case_name in
list)
  run list
  expect_code 0
  has "Playback endpoints"
  has "Recording endpoints"
  has_re "^  0  Speakers \(Reference Audio\) +\{"
  has_re "^  1  Headphones \(Reference Audio\) +\{"
  has "Microphone (USB Reference Mic)"
  lacks "Digital Output"  # disabled: not listed
  # The identifier column is aligned within a section.
  columns=$(awk '/^Playback/ { p = 1 } /^Recording/ { p = 0 } p && /\{/ { print index($0, "{") }' \
    <<<"$out" | sort -u | wc -l)
  equal "$columns" 1 "identifier columns in the playback section"

  # Friendly names arrive as one byte per UTF-16 unit and are printed as UTF-8.
  run list --card "$cards/accented_names.json"
  expect_code 0
  has "Haut-parleurs (Carte intégrée)"
  has "Micrófono (Carte intégrée)"

  run list --card "$tmp/missing.json"
  expect_code 1
  equal "$(wc -l <<<"$err")" 1 "lines on stderr for a missing card"
  printf '{ "endpoints": [], "colour": 1 }' >"$tmp/bad.json"
  run list --card "$tmp/bad.json"
  expect_code 1
  checks=$((checks + 1))
  grep -q "colour" <<<"$err" || fail "the load error does not name the unknown key: $err"
  ;;

demo)
  run
  expect_code 0
  demo=$out
  has "Speakers (Reference Audio)"
  has_re "^  playback +Speakers \(Reference Audio\)$"
  has_re "^  microphone +Microphone \(Reference Audio\)$"
  has_re "OpenVirtual_1\(.*\) = 0: the virtual device is Headphones"
  has_re "^  bass +0 dB +ok +-12 \.\. \+12 dB, step 1$"
  # The changes, marked against the first reading.
  equal "$(demo_value 2 master)" "50 %" "master after the changes"
  equal "$(demo_value 2 bass)" "+6 dB" "bass after the changes"
  equal "$(demo_value 2 line-monitor-mute)" "on" "line monitor mute after the changes"
  equal "$(demo_value 2 mic-boost)" "off" "mic boost after the changes"
  has_re "^  master +50 % +ok +\* was "
  has_re "^  bass +\+6 dB +ok +\* was "
  # Closing with restore brings back what the first reading showed.
  for control in master bass line-monitor-mute mic-boost mic-monitor treble; do
    [ -n "$(demo_value 1 "$control")" ] || fail "no $control row in the first mixer"
    equal "$(demo_value 3 "$control")" "$(demo_value 1 "$control")" "$control after the restore"
  done
  has "come back quantised to whole percent"
  # The second microphone has a boost level where the first has a switch.
  has_re "^  mic-boost-level +\+?[0-9]+ dB +ok +-?[0-9]+ \.\. \+?[0-9]+ dB, step [0-9]+$"
  has "0 references and 0 strings still held, COM initialisation depth 0, 0 released twice, 0 calls after release"

  run demo
  expect_code 0
  equal "$out" "$demo" "tavinmix demo against tavinmix"
  ;;

topology)
  run topology
  expect_code 0
  has "Playback topology of Speakers (Reference Audio)"
  has_re "^Speakers \(Reference Audio\)  \(endpoint\)  \[masterEndpointVolume\]"
  has_re "─ Tone  \[bassControl, trebleControl, midrangeControl\]"
  has_re "─ Line Mute  \[lineMonitorMute\]  mute "
  has_re "─ Line Volume  \[lineMonitorLevel\]  volume "
  has_re "─ Mic Mute  \[micMonitorMute\]  mute "
  has_re "─ Mic Volume  \[micMonitorLevel\]  volume "
  has "Empty slots: none"

  run topology playback "$(identifier_of Headphones)"
  expect_code 0
  has "Playback topology of Headphones (Reference Audio)"

  run topology playback no-such-endpoint
  expect_code 1
  equal "$err" "tavinmix: no active playback endpoint's identifier contains \"no-such-endpoint\"" \
    "stderr for an unknown endpoint"

  # Links that loop: each part is shown once, the walk ends, the slots are still found.
  run topology --card "$cards/loop_above_line_monitor.json"
  expect_code 0
  has "└─ Echo Send  (see above)"
  has_re "─ Line Volume  \[lineMonitorLevel\]"
  has_re "─ Tone  \[bassControl\]  bass "
  has "Empty slots: trebleControl, midrangeControl, micMonitorLevel, micMonitorMute"
  ;;

topology_capture)
  run topology capture
  expect_code 0
  has "Capture topology of Microphone (Reference Audio)"
  has_re "\(endpoint\)  \[micEndpointVolume, lineEndpointVolume\]"
  has_re "─ Microphone Boost  \[micBoostSwitch\]"
  has_re "─ Line Direct Switch  \[lineNoMonitorSwitch\]"
  has_re "^Empty slots: micBoostLevel "

  run topology capture "$(identifier_of "USB Reference Mic")"
  expect_code 0
  has "Capture topology of Microphone (USB Reference Mic)"
  has_re "\[micBoostLevel\]  volume "
  has_re "^Empty slots: micBoostSwitch .*, lineNoMonitorSwitch$"
  ;;

topology_dot)
  run topology --dot
  expect_code 0
  equal "$(head -n 1 <<<"$out")" "digraph topology {" "first line of the graph"
  equal "$(tail -n 1 <<<"$out")" "}" "last line of the graph"
  has '[bassControl, trebleControl, midrangeControl]", shape=box, style="filled", fillcolor='
  has '"sum" -> "tone";'
  has '"tone" -> "master-vol";'
  has '[style=dashed, arrowhead=none, label="connected"];'
  has_re '^  "sum" \[label="Sum", shape=box\];$'  # no slot: not filled

  run topology capture --dot
  expect_code 0
  has '[micBoostSwitch]", shape=box, style="filled"'

  run topology --dot --card "$cards/loop_above_line_monitor.json"
  expect_code 0
  has '"echo-send" -> "echo-return";'
  has '"echo-return" -> "echo-send";'
  equal "$(grep -c '^  "echo-send" \[' <<<"$out")" 1 "declarations of a part on a loop"
  if command -v dot >/dev/null; then
    checks=$((checks + 1))
    "$mix" topology capture --dot | dot -Tsvg >/dev/null 2>"$tmp/dot" ||
      fail "Graphviz rejects the graph: $(cat "$tmp/dot")"
  fi
  ;;

script_round_trip)
  card=$tmp/card.json
  run --save "$card" mixer
  expect_code 0
  has_re "^  master +[0-9]+ % +ok"
  checks=$((checks + 1))
  ! grep -q '"accounting"' "$card" || fail "the saved card holds the accounting"

  headphones=$(identifier_of Headphones)
  usb=$(identifier_of "USB Reference Mic")
  mic=$(identifier_of "Microphone (Reference Audio)")
  # control value what get prints, then the open options; each set is a run of its own, and
  # only the card file carries it to the get.
  while read -r control value expected options; do
    read -r -a opts <<<"${options:-}"
    run --card "$card" --save "$card" "${opts[@]}" set "$control" "$value"
    expect_code 0
    equal "$out" "" "stdout of set $control"
    run --card "$card" "${opts[@]}" get "$control"
    expect_code 0
    equal "$out" "$expected" "get $control after set $control $value"
  done <<EOT
master 50 50
master-mute on on
bass -3.5 -3.5
treble 6dB 6
line-monitor-mute on on
mic-boost off off
mic-record 100 100
line-record 100 100 --open ,,$mic
no-monitor on on --open ,,$mic
mic-boost-level 10 10 --open ,$usb,
virtual 100 100 --virtual $headphones
virtual-mute on on --virtual $headphones
EOT

  # Nothing persists between runs without the card file.
  run get master
  expect_code 0
  checks=$((checks + 1))
  [ "$out" != 50 ] || fail "the built-in card kept a change from another run"

  # A control the open did not find: the status on stderr, nothing on stdout, exit 1.
  run --card "$card" get mic-boost-level
  expect_code 1
  equal "$out" "" "stdout of get on a missing control"
  equal "$err" "tavinmix: mic-boost-level: no control" "stderr of get on a missing control"
  run --open no-such-endpoint,, get master
  expect_code 1
  equal "$err" "tavinmix: not opened: playback (OpenSoundCard returned 1)
tavinmix: master: not open" "stderr of get when nothing opened"
  ;;

bad_arguments)
  # Each line: a command line that is wrong; it must exit 2 with one line on stderr.
  while IFS= read -r line; do
    read -r -a args <<<"$line"
    run "${args[@]}"
    expect_code 2
    equal "$out" "" "stdout of tavinmix $line"
    checks=$((checks + 1))
    [ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == "tavinmix: "* ]] ||
      fail "tavinmix $line: stderr is not one 'tavinmix: ...' line: $err"
  done <<'EOT'
get
get nosuch
set master
set master 150
set master -5
set master loud
set bass x
set mic-boost-level 1.5
set mic-boost maybe
get master extra
--open a,b,c,d get master
--open a --defaults get master
get virtual
set virtual-mute on
--card
--bogus
frobnicate
list extra
list --save x
topology sideways
topology playback a b
topology --virtual x
demo --card x
mixer --dot
EOT
  run --help
  expect_code 0
  has "usage:"
  ;;

*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

echo "tavinmix $case_name: $((checks - failures)) of $checks checks passed"
[ "$failures" -eq 0 ]
