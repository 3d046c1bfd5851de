#!/usr/bin/env python3
"""Runs tavinmix as a person or a script would and checks what it prints, its exit code and the
card it keeps.

usage: tavinmix_test.py GROUP PATH/TO/tavinmix    (one group of checks, one CTest test each)
       tavinmix_test.py --groups                  (the groups, for CMake)

Every run gets a state folder (XDG_STATE_HOME) and a HOME of its own in a temporary folder, so
no run touches the user's saved card or depends on another run; runs that must share a saved
card share a State. Most checks are tables of (command line, exit code, what stdout shows,
what stderr shows), where "shows" is the exact text, a compiled regular expression that must
match it, or None for anything.
"""

import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

CARDS = Path(__file__).resolve().parent / "cards"
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import export_table  # noqa: E402

# The controls of the library's table of exports: one name for each getter and setter pair.
TABLE_CONTROLS = {row.control for row in export_table.rows() if row.accessor}
# The controls the reference card is known by here. A control added to the table since is one
# the reference card does not hold (it joins the card, and this list, when the demo should show
# it): tavinmix shows it as not found and, until it is given the rule's words, says it does not
# know where the library looks. They come after the others, in the table's order.
REFERENCE_CARD_CONTROLS = {
    "master", "master-mute", "line-monitor", "line-monitor-mute", "mic-monitor",
    "mic-monitor-mute", "mic-record", "line-record", "mic-boost", "no-monitor", "bass", "treble",
    "midrange", "mic-boost-level", "virtual", "virtual-mute"}
ADDED_CONTROLS = [c.name for c in export_table.controls(export_table.rows())
                  if c.name not in REFERENCE_CARD_CONTROLS]
NOT_PLACED = "tavinmix does not know where the library looks for this control"
# What the line input's topology lists as not found on the reference card: nothing but the
# controls added since (those of the other devices are not listed there).
_ADDED = "|".join(map(re.escape, ADDED_CONTROLS)) or "(?!)"
NOT_FOUND_ON_REFERENCE_LINE_IN = rf"^Controls not found: (none|({_ADDED})(, ({_ADDED}))*)$"
SPEAKERS = "{0.0.0.00000000}.{72b63504-7dba-4276-8d2e-17b435c58f90}"
HEADPHONES = "{0.0.0.00000000}.{9114aa4a-02f1-4704-8f79-55af089a6e9d}"
DIGITAL_OUT = "{0.0.0.00000000}.{5a7f9b6f-0b3d-4ca6-91d3-ffc4e879c32e}"
LINE_IN = "{0.0.1.00000000}.{17f24025-e420-49c7-849f-26f4813c966c}"
USB_MIC = "{0.0.1.00000000}.{2c5032ef-2f20-4f14-8f65-a29e85506d51}"

ONE_ERROR_LINE = re.compile(r"\Atavinmix: [^\n]+\n\Z")


class Failures:
    def __init__(self):
        self.checks = 0
        self.failed = []

    def check(self, ok, what):
        self.checks += 1
        if not ok:
            self.failed.append(what)
            print("FAIL:", what)
        return ok


class Result:
    def __init__(self, args, code, out, err):
        self.args, self.code, self.out, self.err = args, code, out, err

    def json(self):
        return json.loads(self.out)

    def __str__(self):
        return "tavinmix " + " ".join(self.args)


class State:
    """A user's state folder and home: runs given the same State share the saved card."""

    def __init__(self, root):
        self.root = Path(tempfile.mkdtemp(dir=root))
        self.xdg = self.root / "state"
        self.home = self.root / "home"
        self.home.mkdir()

    @property
    def card(self):
        return self.xdg / "tavinmix" / "card.json"


class Mix:
    def __init__(self, binary, failures):
        self.binary = binary
        self.f = failures
        self.tmp = tempfile.mkdtemp(prefix="tavinmix-test-")

    def state(self):
        return State(self.tmp)

    def run(self, *args, state=None, env=None, stdout=subprocess.PIPE):
        state = state or self.state()
        environment = {k: v for k, v in os.environ.items() if k not in ("XDG_STATE_HOME", "HOME")}
        environment.update({"XDG_STATE_HOME": str(state.xdg), "HOME": str(state.home)})
        environment.update(env or {})
        for key, value in (env or {}).items():
            if value is None:
                del environment[key]
        p = subprocess.run([self.binary, *args], stdout=stdout, stderr=subprocess.PIPE,
                           env=environment, timeout=60)
        out = p.stdout.decode("utf-8", "replace") if p.stdout is not None else ""
        return Result(list(args), p.returncode, out, p.stderr.decode("utf-8", "replace"))

    def expect(self, result, code=0, out=None, err=""):
        """code, and stdout and stderr as the exact text, a regex that must match, or None."""
        ok = self.f.check(result.code == code,
                          f"{result}: exit {result.code}, expected {code}; stderr: {result.err!r}")
        for name, got, wanted in (("stdout", result.out, out), ("stderr", result.err, err)):
            if wanted is None:
                continue
            if isinstance(wanted, re.Pattern):
                good = wanted.search(got) is not None
            else:
                good = got == wanted
            ok &= self.f.check(good, f"{result}: {name} is {got!r}, expected {wanted!r}")
        return ok

    def table(self, rows, state=None):
        """Rows of (args, code, stdout, stderr); a string of args is split on blanks."""
        for args, code, out, err in rows:
            if isinstance(args, str):
                args = args.split()
            self.expect(self.run(*args, state=state), code, out, err)

    def has_lines(self, result, *patterns):
        for pattern in patterns:
            self.f.check(re.search(pattern, result.out, re.M) is not None,
                         f"{result}: no line matches /{pattern}/ in:\n{result.out}")


def lines(*texts):
    return "".join(t + "\n" for t in texts)


def rx(pattern):
    return re.compile(pattern, re.M)


# ---------------------------------------------------------------------------------------------
# list: indexes, defaults and states; the JSON document; card load errors.

def group_list(mix):
    r = mix.run("list")
    mix.expect(r, 0, None, "")
    mix.has_lines(r,
                  r"^Playback endpoints$", r"^Recording endpoints$",
                  r"^  0  Speakers \(Reference Audio\) +\{\S+\}  active \(default\)$",
                  r"^  1  Headphones \(Reference Audio\) +\{\S+\}  active$",
                  r"^  -  Digital Output \(Reference Audio\) +\{\S+\}  disabled$",
                  r"^  0  Microphone \(Reference Audio\) +\{\S+\}  active \(default\)$",
                  r"^  2  Microphone \(USB Reference Mic\) +\{\S+\}  active$")
    # The Windows test matches this shape: two headings, identifiers in braces.
    mix.f.check(re.search(r"Playback endpoints.*[{].*Recording endpoints.*[{]", r.out, re.S),
                "list no longer matches the Windows test's pattern")
    columns = {line.index("{") for line in r.out.splitlines() if "{" in line}
    mix.f.check(len(columns) == 2, f"identifier columns not aligned per section: {columns}")

    r = mix.run("list", "--json")
    mix.expect(r, 0, None, "")
    endpoints = r.json()["endpoints"]
    keys = {"index", "name", "identifier", "direction", "default", "state"}
    mix.f.check(all(set(e) == keys for e in endpoints), f"list --json keys: {endpoints}")
    got = [(e["index"], e["name"], e["direction"], e["default"], e["state"]) for e in endpoints]
    mix.f.check(got == [
        (0, "Speakers (Reference Audio)", "playback", True, "active"),
        (1, "Headphones (Reference Audio)", "playback", False, "active"),
        (None, "Digital Output (Reference Audio)", "playback", False, "disabled"),
        (0, "Microphone (Reference Audio)", "recording", True, "active"),
        (1, "Line In (Reference Audio)", "recording", False, "active"),
        (2, "Microphone (USB Reference Mic)", "recording", False, "active"),
    ], f"list --json: {got}")

    # Names arrive as one byte per UTF-16 unit and are printed as UTF-8; in JSON as escapes.
    r = mix.run("list", "--card", str(CARDS / "accented_names.json"))
    mix.has_lines(r, r"Haut-parleurs \(Carte intégrée\)", r"Micrófono \(Carte intégrée\)")
    r = mix.run("list", "--json", "--card", str(CARDS / "accented_names.json"))
    mix.f.check("\\u00e9" in r.out and r.json()["endpoints"][0]["name"] ==
                "Haut-parleurs (Carte intégrée)", f"accented name in JSON: {r.out}")
    # A name holding a newline stays on its line; unplugged and absent endpoints are shown.
    r = mix.run("list", "--card", str(CARDS / "capture_only_newlines.json"))
    mix.has_lines(r, r"^  0  Headset\\nMicrophone  \S+  active \(default\)$")
    r = mix.run("list", "--card", str(CARDS / "same_names_nested_ids.json"))
    mix.has_lines(r, r"^  -  Rear Speakers +\S+ +unplugged$", r"^  -  Old Mic +\S+ +not present$")

    # Load errors: one line, the file and the place; syntax errors by line and column.
    tmp = Path(mix.tmp)
    (tmp / "syntax.json").write_text('{\n  "endpoints": [\n    x ]\n}\n')
    (tmp / "unknown.json").write_text('{ "endpoints": [], "colour": 1 }')
    mix.table([
        (["list", "--card", str(tmp / "missing.json")], 1, "",
         f"tavinmix: cannot read the card file {tmp / 'missing.json'}: No such file or "
         "directory\n"),
        # An empty file name is a wrong command line, refused before anything runs.
        (["list", "--card", ""], 2, "", "tavinmix: --card needs a file name, not an empty text\n"),
        (["mixer", "--card="], 2, "", "tavinmix: --card needs a file name, not an empty text\n"),
        (["capture", "--out", ""], 2, "", "tavinmix: --out needs a file name, not an empty text\n"),
        (["list", "--card", str(tmp / "unknown.json")], 1, "",
         rx(r"\Atavinmix: .*colour[^\n]*\n\Z")),
        (["list", "--card", str(tmp / "syntax.json")], 1, "",
         rx(r"\Atavinmix: \S*syntax\.json: JSON syntax error at line 3, column 5: [^\n]*\n\Z")),
    ])


# ---------------------------------------------------------------------------------------------
# demo: the host's day on the reference card, unchanged, and it leaves the saved card alone.

def demo_value(demo, table, control):
    """The value column of a control in mixer table number `table` (1-based) of the demo."""
    n = 0
    for line in demo.splitlines():
        if re.match(r"^  control +value +status", line):
            n += 1
        fields = line.split()
        if n == table and fields and fields[0] == control:
            unit = fields[2] if len(fields) > 2 and fields[2] in ("%", "dB") else ""
            return fields[1] + (" " + unit if unit else "")
    return None


def group_demo(mix):
    state = mix.state()
    mix.expect(mix.run("set", "bass", "4", state=state), 0, "+4\n", "")
    saved = state.card.read_bytes()
    r = mix.run(state=state)
    mix.expect(r, 0, None, "")
    demo = r.out
    mix.has_lines(r, r"^  playback +Speakers \(Reference Audio\)$",
                  r"^  microphone +Microphone \(Reference Audio\)$",
                  r"OpenVirtual_1\(.*\) = 0: the virtual device is Headphones",
                  r"^  bass +0 dB +ok +-12 \.\. \+12 dB, step 1$",
                  r"^  master +50 % +ok +\* was ", r"^  bass +\+6 dB +ok +\* was ",
                  r"^  mic-boost-level +\+?[0-9]+ dB +ok +-?[0-9]+ \.\. \+?[0-9]+ dB, step [0-9]+$",
                  r"0 references and 0 strings still held, COM initialisation depth 0, "
                  r"0 released twice, 0 calls after release")
    # The demo runs on the reference card (bass at 0 dB), not on the saved one (+4 dB).
    mix.f.check(demo_value(demo, 1, "bass") == "0 dB",
                "the demo did not start from the reference card")
    for control, value in (("master", "50 %"), ("bass", "+6 dB"), ("line-monitor-mute", "on"),
                           ("mic-boost", "off")):
        mix.f.check(demo_value(demo, 2, control) == value, f"{control} after the demo's changes")
    for control in ("master", "bass", "line-monitor-mute", "mic-boost", "mic-monitor", "treble"):
        mix.f.check(demo_value(demo, 1, control) is not None and
                    demo_value(demo, 3, control) == demo_value(demo, 1, control),
                    f"{control} after the restore")
    mix.f.check(state.card.read_bytes() == saved, "the demo changed the saved card")
    mix.expect(mix.run("demo", state=state), 0, demo, "")


# ---------------------------------------------------------------------------------------------
# set: relative steps, toggles, ranges; a set that finds the control as asked succeeds.

def group_set(mix):
    state = mix.state()
    # Each row runs on the card the rows before it left; set prints what it reads back.
    mix.table([
        # A level in dB: the percent whose level is nearest, and what it reads back.
        ("set master -- -6dB", 0, "50\n", ""),
        ("set master -20dB", 0, "10\n", ""),
        ("set master 0dB", 0, "100\n", ""),
        ("set master -60dB", 0, "0\n", ""),
        ("set master +3dB", 2, "", rx(r"\Atavinmix: master: a volume is a whole percent .* such "
                                      r'as -6dB, not "\+3dB"\n\Z')),
        ("set master 50", 0, "50\n", ""),
        ("set master +1%", 0, "51\n", ""),  # 51 itself reads back 50: the step asks for 52
        ("set master +1%", 0, "52\n", ""),
        ("set master +5%", 0, "57\n", ""),
        ("set master -5%", 0, "52\n", ""),
        ("set master 5%+", 0, "57\n", ""),
        ("set master 5%-", 0, "52\n", ""),
        ("set master +100", 0, "100\n", ""),
        ("set master +5%", 0, "100\n", ""),  # the top: the range ends first
        ("set master -100%", 0, "0\n", ""),
        ("set master -- -1", 0, "0\n", ""),
        ("set MASTER 51", 0, "50\n", ""),  # an absolute volume reads back as the scale gives it
        ("get master", 0, "50\n", ""),
        # The largest steps that can be written end at the range's ends too.
        ("set master 2147483647%+", 0, "100\n", ""),
        ("set master 2147483647%-", 0, "0\n", ""),
        ("set master 51", 0, "50\n", ""),
        ("set bass -3.5", 0, "-3.5\n", ""),
        ("set bass 2dB+", 0, "-1.5\n", ""),
        ("set bass 2-", 0, "-3.5\n", ""),
        ("set bass +10%", 0, "-1.5\n", ""),  # 10 % of 24 dB, in whole steps of 1 dB: 2 dB
        ("set bass 5%-", 0, "-2.5\n", ""),  # 1.2 dB: one step
        ("set bass +12", 0, "+12\n", ""),
        ("set bass 1dB+", 0, "+12\n", ""),  # stops at the top of the range
        ("set treble 6dB", 0, "+6\n", ""),
        ("set bass 20", 1, "",
         "tavinmix: bass: +20 dB is outside the range -12 .. +12 dB, step 1\n"),
        ("set master-mute toggle", 0, "on\n", ""),
        ("set master-mute toggle", 0, "off\n", ""),
        ("set line-monitor-mute yes", 0, "on\n", ""),
        ("set mic-boost off", 0, "off\n", ""),
        ("--mic #2 set mic-boost-level 10", 0, "+10\n", ""),
        ("--mic #2 set mic-boost-level 10dB+", 0, "+20\n", ""),
        ("--mic #2 set mic-boost-level -10%", 0, "+10\n", ""),  # 3 dB: one step of 10 dB
        ("--mic #2 set mic-boost-level 1dB-", 0, "+9\n", ""),
        ("--mic #2 set mic-boost-level 40", 1, "",
         "tavinmix: mic-boost-level: +40 dB is outside the range 0 .. +30 dB, step 10\n"),
    ], state=state)
    r = mix.run("mixer", "--json", state=state)
    values = {c["control"]: c["value"] for c in r.json()["controls"]}
    mix.f.check((values["master"], values["bass"], values["treble"], values["master-mute"]) ==
                (50, 12, 6, False), f"the card after the sets: {values}")

    # A script's loop of +1 steps climbs; so does one of get, +1, set.
    state = mix.state()
    readings = [int(mix.run("set", "master", "+1%", state=state).out) for _ in range(12)]
    mix.f.check(all(b > a for a, b in zip(readings, readings[1:])), f"+1% steps: {readings}")
    readings = []
    for _ in range(6):
        value = int(mix.run("get", "master", state=state).out)
        readings.append(int(mix.run("set", "master", str(value + 1), state=state).out))
    mix.f.check(len(set(readings)) == 1,
                f"get, +1, set stays where the scale truncates: {readings}")

    # A range narrower than 40 dB: small percentages have no level, a step down goes to its
    # bottom (which reads 6 % here) and stays there.
    card = Path(mix.tmp) / "narrow.json"
    card.write_bytes((CARDS / "narrow_line_monitor.json").read_bytes())
    mix.table([
        (["--card", str(card), "get", "line-monitor"], 0, "7\n", ""),
        (["--card", str(card), "set", "line-monitor", "5%-"], 0, "6\n", ""),
        (["--card", str(card), "set", "line-monitor", "5%-"], 0, "6\n", ""),
        (["--card", str(card), "set", "line-monitor", "3"], 1, "",
         "tavinmix: line-monitor: failed (it reads 6 %)\n"),
    ])


def group_unchanged_is_success(mix):
    # The endpoint mute answers "unchanged" with status 1 (no control): setting what is there
    # already is a success all the same. Each row starts from the reference card (unmuted).
    mix.table([
        ("set master-mute off", 0, "off\n", ""),
        ("set master-mute false", 0, "off\n", ""),
        ("--virtual #1 set virtual-mute off", 0, "off\n", ""),
        ("set mic-monitor-mute on", 0, "on\n", ""),
    ])
    state = mix.state()
    mix.table([
        ("set master-mute on", 0, "on\n", ""),
        ("set master-mute on", 0, "on\n", ""),
        ("get master-mute", 0, "on\n", ""),
    ], state=state)
    # Where the control is missing, it says so and which device lacks it.
    novolume = str(CARDS / "capture_only_newlines.json")
    mix.table([
        (["--card", novolume, "--play", "none", "set", "master-mute", "off"], 1, "",
         "tavinmix: master-mute: no control (no playback device is open)\n"),
        (["get", "mic-boost-level"], 1, "",
         "tavinmix: mic-boost-level: no control (the microphone #0 Microphone (Reference Audio) "
         "has none)\n"),
    ])


# ---------------------------------------------------------------------------------------------
# devices: #N, names, identifier parts and default per role; errors quote the text.

def group_devices(mix):
    # Names match with full Unicode case folding; identifiers as the library matches them.
    accented = str(CARDS / "accented_names.json")
    for text in ("MICRÓFONO", "micrófono (CARTE INTÉGRÉE)", "Carte Intégrée"):
        r = mix.run("--card", accented, "--mic", text, "--json", "mixer")
        if mix.expect(r, 0, None, ""):
            mic = r.json()["devices"]["microphone"]
            mix.f.check(mic["named"] and mic["name"] == "Micrófono (Carte intégrée)",
                        f"--mic {text}: {mic}")
    mix.expect(mix.run("--card", accented, "--mic", "MICROFONO", "mixer"), 1, "",
               rx(r"MICROFONO"))

    mix.table([
        # No device options: the line input is opened too, so line-record reads.
        ("get line-record", 0, "12\n", ""),
        ("get no-monitor", 0, "off\n", ""),
        ("--play #1 get master", 0, "31\n", ""),
        ("--play headphones get master", 0, "31\n", ""),
        ("--play=9114AA4A get master", 0, "31\n", ""),  # identifier parts in any letter case
        ("--play default get master", 0, "10\n", ""),
        (["--play", "Headphones (Reference Audio)", "get", "master"], 0, "31\n", ""),
        ("--mic USB get mic-boost-level", 0, "+20\n", ""),
        ("--mic #2 --line none get line-record", 1, "",
         "tavinmix: line-record: no control (no line input is open)\n"),
        # The old form: identifier texts, an empty one closed.
        ([f"--open", f"{HEADPHONES},,{LINE_IN}", "get", "master"], 0, "31\n", ""),
        (["--open", ",2c5032ef,", "get", "mic-boost-level"], 0, "+20\n", ""),
        (["--open", ",2c5032ef,", "get", "master"], 1, "",
         "tavinmix: master: no control (no playback device is open)\n"),
        # A text that matches nothing, or more than one endpoint, is refused and quoted.
        ("--open 1,, get master", 1, "",
         'tavinmix: playback device: "1" is in the identifiers of 2 active playback endpoints '
         '(#0 Speakers (Reference Audio), #1 Headphones (Reference Audio)): give its #N or more '
         'of its name\n'),
        ("--play #2 get master", 1, "",
         'tavinmix: playback device: "#2": there is no active playback endpoint #2 '
         '(they are #0 to #1)\n'),
        ("--mic microphone get master", 1, "",
         rx(r'\Atavinmix: microphone: "microphone" is in the names of 2 active recording '
            r'endpoints \(#0 Microphone \(Reference Audio\), '
            r'#2 Microphone \(USB Reference Mic\)\)')),
        ("--line nowhere get master", 1, "",
         'tavinmix: line input: no active recording endpoint has the index, name or identifier '
         '"nowhere" (tavinmix list shows them)\n'),
        # A device named that is there but not active says so.
        (["--play", DIGITAL_OUT, "get", "master"], 1, "",
         "tavinmix: Digital Output (Reference Audio) is disabled\n"),
        ("--virtual #5 get virtual", 1, "", rx(r'\Atavinmix: virtual device: "#5": there is no')),
    ])
    r = mix.run("--mic", "#2", "--virtual", "headphones", "mixer")
    mix.expect(r, 0, None, "")
    mix.has_lines(r, r"^  playback device  #0 Speakers \(Reference Audio\)$",
                  r"^  microphone       #2 Microphone \(USB Reference Mic\)$",
                  r"^  line input       #1 Line In \(Reference Audio\)$",
                  r"^  virtual device   #1 Headphones \(Reference Audio\)$",
                  r"^  mic-boost-level +\+20 dB +ok +0 \.\. \+30 dB, step 10$")

    # Headphones pulled out: get and mixer on them say so in one line.
    with tempfile.TemporaryDirectory() as folder:
        unplugged = json.loads((Path(__file__).resolve().parents[2] / "cards" /
                                "reference.json").read_text())
        for endpoint in unplugged["endpoints"]:
            if endpoint["id"] == HEADPHONES:
                endpoint["state"] = "unplugged"
        card = Path(folder) / "unplugged.json"
        card.write_text(json.dumps(unplugged))
        gone = "tavinmix: Headphones (Reference Audio) is no longer present\n"
        mix.table([
            (["--card", str(card), "--play", "headphones", "get", "master"], 1, "", gone),
            (["--card", str(card), "--play", "headphones", "mixer"], 1, "", gone),
            (["--card", str(card), "--virtual", HEADPHONES, "get", "virtual"], 1, "", gone),
            (["--card", str(card), "get", "master"], 0, "10\n", ""),
        ])

    # Same names, and an identifier inside an earlier one's; a default capture endpoint that is
    # not a microphone is the line input.
    card = str(CARDS / "same_names_nested_ids.json")
    mix.table([
        (["--card", card, "get", "master"], 0, "10\n", ""),
        # #1 has no adapter: its scan fails after finding the endpoint volume.
        (["--card", card, "--play", "#1", "get", "master"], 0, "31\n", ""),
        (["--card", card, "--play", "#1", "mixer"], 0,
         rx(r"^  playback device  #1 Speakers \(did not open\)$"), ""),
        (["--card", card, "--play", "#1", "get", "bass"], 1, "",
         "tavinmix: bass: no control (the playback device #1 Speakers did not open)\n"),
        (["--card", card, "--play", "front", "get", "master"], 1, "",
         'tavinmix: the playback device #2 Front Speakers cannot be opened: an endpoint before it '
         'has its whole identifier in its own\n'),
        (["--card", card, "--play", "speakers", "get", "master"], 1, "",
         rx(r'\Atavinmix: playback device: "speakers" is the name of 2 active playback endpoints')),
        (["--card", card, "get", "line-record"], 0, "31\n", ""),
        (["--card", card, "get", "mic-record"], 1, "",
         "tavinmix: mic-record: no control (no microphone is open)\n"),
    ])


# ---------------------------------------------------------------------------------------------
# JSON: one document per call, stable keys, parsed by a real JSON parser.

CONTROL_KEYS = {"control", "kind", "unit", "status", "value", "db", "range"}


def group_json(mix):
    r = mix.run("mixer", "--json")
    mix.expect(r, 0, None, "")
    document = r.json()
    controls = {c["control"]: c for c in document["controls"]}
    mix.f.check(all(set(c) == CONTROL_KEYS or
                    (c["control"] in ADDED_CONTROLS and c["reasons"] == [NOT_PLACED] and
                     set(c) == CONTROL_KEYS | {"reasons"}) for c in document["controls"]),
                f"mixer --json control keys: {document['controls']}")
    mix.f.check(list(controls)[:3] == ["master", "master-mute", "line-monitor"] and
                set(controls) == TABLE_CONTROLS and len(controls) == len(document["controls"]),
                f"mixer --json controls: {list(controls)}")
    expected = {
        "master": ("volume", "%", "ok", 10, -20, {"min": 0, "max": 100, "step": 1}),
        "master-mute": ("switch", None, "ok", False, None, None),
        "mic-monitor-mute": ("switch", None, "ok", True, None, None),
        "line-monitor": ("volume", "%", "ok", 25, -12.04, {"min": 0, "max": 100, "step": 1}),
        "treble": ("tone", "dB", "ok", 2, 2, {"min": -12, "max": 12, "step": 1}),
        "mic-boost-level": ("boost level", "dB", "no control", None, None, None),
        "virtual": ("volume", "%", "no control", None, None, None),
    }
    for name, (kind, unit, status, value, db, range_) in expected.items():
        c = controls[name]
        mix.f.check((c["kind"], c["unit"], c["status"], c["value"], c["db"], c["range"]) ==
                    (kind, unit, status, value, db, range_), f"mixer --json {name}: {c}")
    devices = document["devices"]
    mix.f.check(set(devices) == {"playback", "microphone", "line", "virtual"} and
                devices["line"]["name"] == "Line In (Reference Audio)" and
                devices["line"]["identifier"] == LINE_IN and devices["line"]["opened"] and
                not devices["line"]["named"] and devices["virtual"] is None,
                f"mixer --json devices: {devices}")

    # get and set give the same object; get prints what the mixer shows, without the unit.
    state = mix.state()
    r = mix.run("set", "bass", "2", "--json", state=state)
    mix.expect(r, 0, None, "")
    mix.f.check(r.json() == {"control": "bass", "kind": "tone", "unit": "dB", "status": "ok",
                             "value": 2, "db": 2, "range": {"min": -12, "max": 12, "step": 1}},
                f"set --json: {r.out}")
    mix.expect(mix.run("get", "bass", "--json", state=state), 0, r.out, "")
    mix.expect(mix.run("get", "bass", state=state), 0, "+2\n", "")
    mix.has_lines(mix.run("mixer", state=state), r"^  bass +\+2 dB +ok ")
    # A get without a reading still gives its document, and fails.
    r = mix.run("--virtual", "#1", "get", "virtual-mute", "--json")
    mix.f.check(r.json()["value"] is False, f"get virtual-mute --json: {r.out}")
    r = mix.run("get", "mic-boost-level", "--json")
    mix.expect(r, 1, None, rx(r"\Atavinmix: mic-boost-level: no control"))
    mix.f.check(r.json()["status"] == "no control" and r.json()["value"] is None, r.out)

    # Names with control characters and non-ASCII text stay valid JSON.
    r = mix.run("topology", "capture", "--json", "--card",
                str(CARDS / "capture_only_newlines.json"))
    mix.expect(r, 0, None, "")
    names = [p["name"] for p in r.json()["parts"]]
    mix.f.check("Microphone Boost\nStage" in names and "Headset\nMicrophone" in names,
                f"topology --json names: {names}")
    mix.f.check(r.out.isascii(), "the JSON output is not ASCII")


# ---------------------------------------------------------------------------------------------
# The card keeps its state between runs, in the user's state folder.

def group_state(mix):
    state = mix.state()
    mix.f.check(not state.card.exists(), "a state file before any run")
    mix.table([
        ("get master", 0, "10\n", ""),
        ("set master 50", 0, "50\n", ""),
        ("get master", 0, "50\n", ""),
        ("mixer", 0, rx(r"^  master +50 % +-6 dB +ok$"), ""),
    ], state=state)
    mix.f.check(state.card.exists(), "set wrote no state file")
    saved = json.loads(state.card.read_text())
    mix.f.check("accounting" not in saved, "the state file holds the accounting")
    # Reading runs leave the file as it is; reset goes back to the reference card.
    before = state.card.read_bytes()
    for args in (["get", "master"], ["mixer"], ["list"], ["topology"], ["topology", "capture"]):
        mix.run(*args, state=state)
    mix.f.check(state.card.read_bytes() == before, "a reading run changed the saved card")
    mix.table([
        ("reset", 0, rx(r"^the saved card is back to the reference card"), ""),
        ("get master", 0, "10\n", ""),
        ("reset", 0, "the saved card is the reference card already\n", ""),
    ], state=state)

    # Without XDG_STATE_HOME (or with a relative one) the folder is ~/.local/state.
    state = mix.state()
    for xdg in (None, "relative/state"):
        mix.expect(mix.run("set", "bass", "4", state=state, env={"XDG_STATE_HOME": xdg}), 0,
                   "+4\n", "")
        mix.f.check((state.home / ".local/state/tavinmix/card.json").exists(), "no card under HOME")
        mix.expect(mix.run("get", "bass", state=state, env={"XDG_STATE_HOME": xdg}), 0, "+4\n", "")
    r = mix.run("set", "bass", "4", env={"XDG_STATE_HOME": None, "HOME": None})
    mix.expect(r, 1, "", rx(r"\Atavinmix: no state folder to keep the card in"))

    # --card FILE is another card: read and written back there; --save writes a copy.
    state = mix.state()
    card = state.root / "loop.json"
    card.write_bytes((CARDS / "loop_above_line_monitor.json").read_bytes())
    copy = state.root / "copy.json"
    mix.table([
        (["--card", str(card), "set", "bass", "-4"], 0, "-4\n", ""),
        (["--card", str(card), "get", "bass"], 0, "-4\n", ""),
        (["--card", str(card), "--save", str(copy), "get", "master"], 0, "31\n", ""),
        (["--card", str(copy), "get", "bass"], 0, "-4\n", ""),
        ("get bass", 0, "0\n", ""),  # the saved card is another one
        # A copy that cannot be written is named as asked, not by the file written first.
        (["--card", str(card), "--save", str(state.root / "no-folder" / "copy.json"), "get",
          "master"], 1, "31\n",
         f"tavinmix: cannot write {state.root / 'no-folder' / 'copy.json'}: No such file or "
         "directory\n"),
        (["--card", str(card), "--save", "", "set", "master", "50"], 2, "",
         "tavinmix: --save needs a file name, not an empty text\n"),
        (["--card", str(card), "get", "master"], 0, "31\n", ""),  # nothing was set
    ], state=state)
    mix.f.check(not state.card.exists(), "--card wrote the state file")
    mix.expect(mix.run("reset", "--card", str(copy)), 0, rx("now holds the reference card"), "")
    mix.expect(mix.run("--card", str(copy), "get", "master"), 0, "10\n", "")

    # A damaged state file is named, with the way out.
    state = mix.state()
    state.card.parent.mkdir(parents=True)
    state.card.write_text("{\n  oops\n}\n")
    mix.expect(mix.run("get", "master", state=state), 1, "", rx(
        r"\Atavinmix: \S+card\.json: JSON syntax error at line 2, column 3: .*"
        r"\(tavinmix reset goes back to the reference card\)\n\Z"))
    mix.expect(mix.run("reset", state=state), 0, None, "")
    mix.expect(mix.run("get", "master", state=state), 0, "10\n", "")

    # Runs at the same time change the saved card one after the other: none is lost.
    state = mix.state()
    sets = [("bass", "3", 3), ("treble", "-5", -5), ("midrange", "7", 7), ("master", "50", 50),
            ("line-monitor-mute", "on", True), ("mic-boost", "off", False)]
    threads = [threading.Thread(target=mix.run, args=("set", c, v), kwargs={"state": state})
               for c, v, _ in sets]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    document = mix.run("mixer", "--json", state=state).json()
    values = {c["control"]: c["value"] for c in document["controls"]}
    mix.f.check(all(values[c] == want for c, _, want in sets), f"sets at the same time: {values}")

    # And on a card file: runs at the same time on --card FILE lose none of their changes.
    state = mix.state()
    folder = state.root / "cards"
    folder.mkdir()
    card = folder / "shared.json"
    mix.expect(mix.run("reset", "--card", str(card), state=state), 0, None, "")
    threads = [threading.Thread(target=mix.run, args=("--card", str(card), "set", c, v))
               for c, v, _ in sets]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    document = mix.run("--card", str(card), "mixer", "--json").json()
    values = {c["control"]: c["value"] for c in document["controls"]}
    mix.f.check(all(values[c] == want for c, _, want in sets),
                f"sets at the same time on a card file: {values}")

    # Rewriting a card keeps its permissions; a link is followed, also to a file not there yet,
    # and stays a link; nothing is left beside the cards.
    card.chmod(0o600)
    mix.expect(mix.run("--card", str(card), "set", "bass", "1"), 0, "+1\n", "")
    mode = stat.S_IMODE(card.stat().st_mode)
    mix.f.check(mode == 0o600, f"a private card became {oct(mode)}")
    link = folder / "link.json"
    link.symlink_to("made.json")
    mix.expect(mix.run("--card", str(card), "--save", str(link), "get", "bass"), 0, "+1\n", "")
    mix.f.check(link.is_symlink() and (folder / "made.json").is_file(),
                "--save to a link to a new file replaced the link")
    names = sorted(p.name for p in folder.iterdir())
    mix.f.check(names == ["link.json", "made.json", "shared.json"], f"left in the folder: {names}")


# ---------------------------------------------------------------------------------------------
# The command line: usage errors, options, help, version, output errors.

BAD_ARGUMENTS = """
get
get nosuch
set master
set master 150
set master +-5
set master 5%%
set master loud
set master toggle
set bass x
set bass -inf
set bass +-5
frobnicate --help
set bass 50%
set mic-boost-level 1.5
set mic-boost maybe
get master extra
--open a,b,c,d get master
--open a --defaults get master
--open a --play b get master
--play a --play b get master
--defaults --mic a get master
get virtual
set virtual-mute on
--card
--bogus
-x list
--json=yes list
frobnicate
list extra
list --save x
list --play a
topology sideways
topology playback a b
topology --virtual x
topology --dot --json
demo --out x
demo --json
capture extra
capture --json
capture --out
capture --anonymise=ids
capture --anonymise names
mixer --dot
reset --json
help nosuch
"""


def group_command_line(mix):
    for line in BAD_ARGUMENTS.strip().splitlines():
        mix.expect(mix.run(*line.split()), 2, "", ONE_ERROR_LINE)
    mix.table([
        ("set bass -inf", 2, "",
         'tavinmix: bass: a tone level is a number of dB such as 6 or -3.5, or a step such as '
         '2dB+, 2dB- or +10% of the range, not "-inf"\n'),
        # `--play #1` unquoted: the shell drops "#1" and the rest of the line.
        ("mixer --play", 2, "", "tavinmix: option --play needs a value (a device number must be "
         "quoted in most shells: --play '#1')\n"),
        ("mixer --card", 2, "", "tavinmix: option --card needs a value\n"),
        ("get Master", 0, "10\n", ""),
        ("get MIC-BOOST", 0, "on\n", ""),
        ("set bass -- -6", 0, "-6\n", ""),
        ("-- get master", 0, "10\n", ""),
        ("--card=" + str(CARDS / "playback_only.json") + " get master", 0, "10\n", ""),
        ("--version", 0, rx(r"\Atavinmix \d+\.\d+ \(TavinSound \d+\.\d+\)\n\Z"), ""),
        ("get --version", 0, rx(r"\Atavinmix "), ""),
    ])
    # A card with no recording endpoint: successful calls print no warning.
    playback_only = str(CARDS / "playback_only.json")
    mix.table([
        (["--card", playback_only, "get", "master"], 0, "10\n", ""),
        (["--card", playback_only, "mixer"], 0, rx(r"^  microphone +\(none\)$"), ""),
    ])

    # Help: general and per command, with examples and the exit codes.
    general = mix.run("--help")
    mix.expect(general, 0, rx(r"^usage: tavinmix"), "")
    for command in ("demo", "list", "get", "set", "mixer", "topology", "why", "reset", "capture",
                    "help"):
        mix.f.check(re.search(r"^  " + command + " ", general.out, re.M), f"--help lacks {command}")
        for args in (["help", command], [command, "--help"], [command, "-h"]):
            r = mix.run(*args)
            usage = r"\Ausage: tavinmix \[demo\]" if command == "demo" else \
                r"\Ausage: tavinmix[^\n]*" + command
            mix.expect(r, 0, rx(usage), "")
            mix.f.check("examples:" in r.out and "exit codes: 0 done; 1" in r.out,
                        f"tavinmix {' '.join(args)}: no examples or exit codes")
    mix.expect(mix.run("help"), 0, general.out, "")
    for command in ("get", "set", "mixer"):
        r = mix.run("help", command)
        mix.f.check("keeps its settings between runs" in r.out and "tavinmix/card.json" in r.out
                    and "--save FILE" in r.out and "--play DEVICE" in r.out,
                    f"help {command} does not say where the card is kept or which devices open")
    mix.f.check("--save" not in mix.run("help", "list").out, "help list offers --save")
    mix.expect(mix.run("set", "master", "--help"), 0, mix.run("help", "set").out, "")

    # Output that cannot be written is a failure.
    with open("/dev/full", "w") as full:
        for args in (["topology", "--dot"], ["list"], ["mixer", "--json"], ["--help"]):
            r = mix.run(*args, stdout=full)
            mix.expect(r, 1, None,
                       rx(r"\Atavinmix: cannot write the output: No space left on device\n\Z"))


# ---------------------------------------------------------------------------------------------
# topology: control names, direction, one role per capture view, odd names, Graphviz, JSON.

def group_topology(mix):
    r = mix.run("topology")
    mix.expect(r, 0, None, "")
    mix.has_lines(r,
                  r"^Playback topology of Speakers \(Reference Audio\)$",
                  r"^  opened as   the playback device: "
                  r"OpenSoundCard\(\"\{.*\}\", \"\", \"\"\) = 0$",
                  r"the signal flows up the tree, towards the endpoint",
                  r"^Speakers \(Reference Audio\)  \(endpoint\)  \[master, master-mute\]",
                  r"─ Tone  \[bass, treble, midrange\]$",
                  r"─ Line Mute  \[line-monitor-mute\]  mute off$",
                  r"─ Line Volume  \[line-monitor\]  volume ",
                  r"─ Mic Mute  \[mic-monitor-mute\]  mute on$",
                  r"─ Mic Volume  \[mic-monitor\]  volume ",
                  r"^Controls not found: none$")
    mix.f.check("Endpoint" not in r.out and "Control]" not in r.out, "internal slot names shown")

    # Capture: the default microphone is opened as the microphone only, so no line switch is
    # marked on its picture; the line input is opened as the line input.
    r = mix.run("topology", "capture")
    mix.has_lines(r, r"^Recording topology of Microphone \(Reference Audio\)$",
                  r"^  opened as   the microphone: OpenSoundCard\(\"\", \"\{.*\}\", \"\"\) = 0$",
                  r"the signal flows down the tree",
                  r"\(endpoint\)  \[mic-record\]  volume",
                  r"─ Microphone Boost  \[mic-boost\]  agc on$",
                  r"─ Line Direct Switch  agc off$",
                  r"^Controls not found: mic-boost-level \(the microphone has the boost switch")
    r = mix.run("topology", "recording", "Line In")
    mix.has_lines(r, r"^  opened as   the line input: ", r"\(endpoint\)  \[line-record\]",
                  r"─ Line Direct Switch  \[no-monitor\]  agc off$",
                  r"─ Microphone Boost  agc on$",
                  NOT_FOUND_ON_REFERENCE_LINE_IN)
    r = mix.run("topology", "capture", "#2")
    mix.has_lines(r, r"^Recording topology of Microphone \(USB Reference Mic\)$",
                  r"\[mic-boost-level\]  volume ",
                  r"^Controls not found: mic-boost \(the microphone has the boost level")
    mix.table([
        ("topology playback #1", 0,
         rx(r"\APlayback topology of Headphones \(Reference Audio\)\n"), ""),
        ("topology playback headphones", 0, rx(r"\APlayback topology of Headphones"), ""),
        ("topology playback no-such-endpoint", 1, "",
         'tavinmix: no active playback endpoint has the index, name or identifier '
         '"no-such-endpoint" (tavinmix list shows them)\n'),
        (["topology", "--card", str(CARDS / "capture_only_newlines.json")], 1, "",
         "tavinmix: the card has no active playback endpoint: tavinmix topology recording shows "
         "its recording side\n"),
        (["topology", "capture", "--card", str(CARDS / "playback_only.json")], 1, "",
         "tavinmix: the card has no active recording endpoint: tavinmix topology playback shows "
         "its playback side\n"),
    ])

    # Names holding newlines stay on their lines of the tree.
    r = mix.run("topology", "capture", "--card", str(CARDS / "capture_only_newlines.json"))
    mix.expect(r, 0, None, "")
    mix.has_lines(r, r"^Recording topology of Headset\\nMicrophone$",
                  r"^Headset\\nMicrophone  \(endpoint\)  \[mic-record\]",
                  r"^  └─ Microphone Boost\\nStage  \[mic-boost\]  agc on$")

    # Links that loop: each part is shown once, the walk ends, the controls are still found.
    r = mix.run("topology", "--card", str(CARDS / "loop_above_line_monitor.json"))
    mix.has_lines(r, r"└─ Echo Send  \(see above\)$", r"─ Line Volume  \[line-monitor\]",
                  r"─ Tone  \[bass\]  bass ",
                  r"^Controls not found: mic-monitor, mic-monitor-mute, treble, midrange$")

    # Graphviz.
    r = mix.run("topology", "--dot")
    mix.expect(r, 0, rx(r"\Adigraph topology \{\n(.*\n)*\}\n\Z"), "")
    mix.has_lines(r, r'\[bass, treble, midrange\]", shape=box, style="filled", fillcolor=',
                  r'^  "sum" -> "tone";$', r'^  "sum" \[label="Sum", shape=box\];$',
                  r'\[style=dashed, arrowhead=none, label="connected"\];$')
    r = mix.run("topology", "--dot", "--card", str(CARDS / "loop_above_line_monitor.json"))
    mix.has_lines(r, r'^  "echo-send" -> "echo-return";$', r'^  "echo-return" -> "echo-send";$')
    mix.f.check(len(re.findall(r'^  "echo-send" \[', r.out, re.M)) == 1,
                "a looped part declared twice")

    # JSON: the parts, the links among them and the controls each part holds.
    r = mix.run("topology", "--json")
    mix.expect(r, 0, None, "")
    t = r.json()
    parts = {p["id"]: p for p in t["parts"]}
    mix.f.check(set(t) == {"direction", "endpoint", "openedAs", "openResult", "parts", "links",
                           "connection", "controls"}, f"topology --json keys: {list(t)}")
    mix.f.check((t["direction"], t["openedAs"], t["openResult"], t["endpoint"]["identifier"]) ==
                ("playback", "playback", 0, SPEAKERS), f"topology --json header: {t['endpoint']}")
    mix.f.check(parts[SPEAKERS]["type"] == "endpoint" and
                parts[SPEAKERS]["fills"] == ["master", "master-mute"] and
                parts["tone"]["fills"] == ["bass", "treble", "midrange"] and
                parts["sum"]["fills"] == [] and parts["line-vol"]["type"] == "part" and
                parts["line-in"]["type"] == "connector", "topology --json parts")
    mix.f.check(["sum", "tone"] in t["links"] and ["tone", "master-vol"] in t["links"] and
                all(a in parts and b in parts for a, b in t["links"]), "topology --json links")
    mix.f.check(t["connection"] == {"endpoint": SPEAKERS, "connector": "speaker-out"},
                f"topology --json connection: {t['connection']}")
    found = {c["control"]: c["part"] for c in t["controls"]}
    mix.f.check(found == {"master": SPEAKERS, "master-mute": SPEAKERS, "line-monitor": "line-vol",
                          "line-monitor-mute": "line-mute", "mic-monitor": "mic-vol",
                          "mic-monitor-mute": "mic-mute", "bass": "tone", "treble": "tone",
                          "midrange": "tone"}, f"topology --json controls: {found}")
    tone = parts["tone"]["controls"]
    mix.f.check({"kind": "treble", "levels": [2, 2], "min": -12, "max": 12, "step": 1} in tone,
                f"topology --json tone controls: {tone}")
    r = mix.run("topology", "capture", "#2", "--json")
    t = r.json()
    # One word for each direction in every output; both words are taken as input.
    mix.f.check(t["direction"] == "recording", f"topology capture --json: {t['direction']}")
    mix.f.check(mix.run("topology", "recording", "#2", "--json").out == r.out,
                "topology recording and topology capture differ")
    mix.f.check(t["openedAs"] == "microphone" and
                {c["control"]: c["status"] for c in t["controls"]} ==
                {"mic-record": "ok", "mic-boost": "no control", "mic-boost-level": "ok"},
                f"topology capture --json: {t['controls']}")


# ---------------------------------------------------------------------------------------------
# capture: the card written, where it goes, what it leaves out and says; replaying it.

def group_capture(mix):
    state = mix.state()
    mix.expect(mix.run("set", "bass", "4", state=state), 0, "+4\n", "")
    r = mix.run("capture", state=state)
    mix.expect(r, 0, None, "")
    card = r.json()
    mix.f.check([len(card["endpoints"]), len(card["adapters"])] == [6, 2],
                "capture: not the six endpoints and two adapters of the reference card")
    tone = [p for a in card["adapters"] for p in a["parts"] if p["id"] == "tone"]
    mix.f.check(tone and tone[0]["bass"]["levels"] == [4, 4],
                "capture does not read the saved card (bass +4)")

    out = Path(mix.tmp) / "captured.json"
    mix.expect(mix.run("capture", "--out", str(out), state=state), 0,
               f"{out}: 6 endpoints, 2 adapters with 26 connectors and parts\n", "")
    mix.f.check(out.read_text() == r.out, "capture --out writes what capture prints")

    # Replaying the capture of the reference card: the demo runs on it as on the built-in card.
    reference = Path(mix.tmp) / "reference-captured.json"
    mix.expect(mix.run("capture", "--out", str(reference)), 0, None, "")
    builtin = mix.run()
    replayed = mix.run("--card", str(reference))
    mix.expect(replayed, 0, None, "")
    first, _, rest = replayed.out.partition("\n")
    mix.f.check(first == f"tavinmix demo: TavinSound on the card {reference} (simulated sound "
                         "system)", f"the demo on a card file says: {first}")
    mix.f.check(rest == builtin.out.partition("\n")[2],
                "the demo on the captured reference card differs from the demo on the built-in one")
    mix.expect(mix.run("demo", "--card", str(reference)), 0, replayed.out, "")
    mix.f.check(json.loads(reference.read_text()) == json.loads(mix.run(
        "capture", "--card", str(reference)).out), "a capture of a capture is the capture")

    # What a card cannot hold is said, one line each; the card still loads.
    edges = str(CARDS / "capture_edges.json")
    mix.expect(mix.run("--card", edges, "capture"), 0, None,
               "tavinmix: part unnamed: IPart::GetName failed (0x80004005): written without a "
               "name\n")
    failing = Path(mix.tmp) / "failing.json"
    failing.write_text(json.dumps({
        "endpoints": [{"id": "e", "name": "E", "flow": "render", "connector": "j",
                       "volume": {"min": -1, "max": 0, "step": 1, "levels": [0]},
                       "fail": {"GetChannelVolumeLevel@0": "0x80070001"}}],
        "adapters": [{"name": "A", "connectors": [{"id": "j", "name": "J"}],
                      "parts": [{"id": "p", "name": "P", "fail": {"GetGlobalId": "0x80004005"}}],
                      "links": [["p", "j"]]}]}))
    r = mix.run("--card", str(failing), "capture", "--out", str(out))
    mix.expect(r, 0, None, lines(
        "tavinmix: endpoint e (\"E\"): IAudioEndpointVolume::GetChannelVolumeLevel(0) failed "
        "(0x80070001): its endpoint volume is left out",
        "tavinmix: connector j: IPart::GetGlobalId of entry 0 of its incoming list failed "
        "(0x80004005): that link is taken from its other end",
        "tavinmix: part 0 of adapter \"A\": IPart::GetGlobalId failed (0x80004005): left out, "
        "with its links"))
    mix.expect(mix.run("--card", str(out), "list"), 0, None, "")
    failing.write_text('{"fail": {"CoCreateInstance": "0x80004005"}}')
    mix.expect(mix.run("--card", str(failing), "capture"), 1, "",
               "tavinmix: the device enumerator: CoCreateInstance failed (0x80004005): there is "
               "nothing to capture\n")
    mix.expect(mix.run("capture", "--out", str(Path(mix.tmp) / "no" / "such" / "folder.json")),
               1, "", ONE_ERROR_LINE)
    with open("/dev/full", "w") as full:
        mix.expect(mix.run("capture", stdout=full), 1, None,
                   rx(r"\Atavinmix: cannot write the output: No space left on device\n\Z"))

    # Anonymised: the identifiers made up, the names kept unless asked.
    r = mix.run("--card", edges, "capture", "--anonymise")
    mix.f.check('"rec-usb"' not in r.out and '"everything"' not in r.out and
                '"Speakers (off)"' in r.out and '"Main Adapter"' in r.out,
                "capture --anonymise: identifiers left or names lost")
    r = mix.run("--card", edges, "capture", "--anonymise=names")
    mix.f.check('"Speakers (off)"' not in r.out and '"Main Adapter"' not in r.out and
                '"Playback 1"' in r.out and '"Everything"' in r.out,
                "capture --anonymise=names: device or adapter names left, or part names lost")
    # The made-up names keep the word the microphone is picked by: the mixer of an anonymised
    # reference card opens the same devices and finds the same controls.
    anonymised = Path(mix.tmp) / "anonymised.json"
    mix.expect(mix.run("capture", "--anonymise=names", "--out", str(anonymised)), 0, None, "")
    values = [{c["control"]: c["value"]
               for c in mix.run(*card, "mixer", "--json").json()["controls"]}
              for card in ([], ["--card", str(anonymised)])]
    mix.f.check(values[0] == values[1], f"the anonymised card's mixer differs: {values}")



# ---------------------------------------------------------------------------------------------
# The first cards of the card format's guide: each JSON block there loads and gives the
# controls the text after it names ("Found: ..."), and its "Why: ..." line is what why says.

CARD_FORMAT = Path(__file__).resolve().parents[2] / "docs" / "card-format.md"


def first_cards():
    """(card text, controls found, why text or None) for each card of "Your first card"."""
    text = CARD_FORMAT.read_text(encoding="utf-8")
    guide = text[text.index(". Your first card\n"):]
    cards = []
    for match in re.finditer(r"```json\n(.*?)```\n(.*?)(?=```|\Z)", guide, re.S):
        after = match.group(2)
        found = re.search(r"^Found: (.*)$", after, re.M)
        why = re.search(r"^Why: (.*)$", after, re.M)
        cards.append((match.group(1), found.group(1).split(", ") if found else None,
                      why.group(1) if why else None))
    return cards


def group_first_card(mix):
    cards = first_cards()
    mix.f.check(len(cards) >= 3, f"the guide has {len(cards)} cards")
    for number, (card, found, why) in enumerate(cards, 1):
        mix.f.check(found is not None, f"first card {number} says nothing of what is found")
        path = Path(mix.tmp) / f"first-card-{number}.json"
        path.write_text(card, encoding="utf-8")
        r = mix.run("--card", str(path), "mixer", "--json")
        if not mix.expect(r, 0, None, ""):
            continue
        got = [c["control"] for c in r.json()["controls"]
               if c["status"] == "ok" and not c["control"].startswith("virtual")]
        mix.f.check(sorted(got) == sorted(found or []),
                    f"first card {number}: found {got}, the guide says {found}")
        if why:
            mix.expect(mix.run("--card", str(path), "why"), 0, rx(re.escape(why)), "")


# ---------------------------------------------------------------------------------------------
# why: where each scan stopped, on the cards that show each stopping point.

WHY_CASES = [
    # card, what follows --card CARD, what the reasons say
    ("plain-chain-no-junction.json", "why",
     r"\Aplayback device #0 Speakers: did not open\n  playback scan: from Speaker Out the tone "
     r"chain went up through Master Mute, Tone and Line Volume and reached Line In, which "
     r"nothing feeds, without a part fed by two or more parts \(a junction\)\n"
     r"line-monitor: no control\n  the playback device did not open \(above\)\n(.*\n)*"
     r"midrange: no control\n  the playback device did not open \(above\)\n  no part on the "
     r"tone chain from Speaker Out has a mid-range control \(the scan asked Master Mute, Tone "
     r"and Line Volume\)\n\Z"),
    ("tone-chain-loop.json", "why mic-monitor",
     r"went up through Line Loop A and Mic Loop B and came back to Line Loop A \(the links "
     r"loop\), without a part fed by two or more parts"),
    ("no-mic-connector.json", "why mic-boost",
     r'\Amic-boost: no control\n  microphone scan: no connector of Capture Adapter is named like '
     r'"mic" \(the scan read Line In, Aux In and Capture Out\)\n\Z'),
    ("monitor-no-level-then-next-branch.json", "why mic-monitor",
     r'\Amic-monitor: no control\n  microphone monitor: none of the branches into Sum \(Input 1 '
     r'Mute and Input 2 Mute\) leads up to a part named like "mic" or "pin" with a volume level '
     r'at or above it \(the walks read Line In 1, Line Volume 2 and Line In 2\)\n\Z'),
    ("monitor-no-level-then-next-branch.json", "why treble",
     r"no part on the tone chain from Speaker Out up to the junction Sum has a treble control "
     r"\(the scan asked Sum\)"),
    ("line-first-part-no-outgoing.json", "--line #0 why",
     r"^line input #0 Microphone: did not open\n  line scan: the first part below Line In 2, "
     r"Line 2 Dead End, feeds nothing, so there is no second part to hold the switch$"),
    ("line-switch-on-first-part.json", "--line Microphone why no-monitor",
     r"\Ano-monitor: no control\n  line switch: the second part below Line In, Line Volume, has "
     r"no automatic gain control\n\Z"),
    # The first part feeds the capture connector, which the scan asks as the second.
    ("no-mic-connector.json", "--line #0 why no-monitor",
     r"\Ano-monitor: no control\n  line switch: the second part below Line In, Capture Out, has "
     r"no automatic gain control\n\Z"),
]


def group_why(mix):
    for card, args, pattern in WHY_CASES:
        card = str(Path(__file__).resolve().parents[1] / "cards" / card)
        mix.expect(mix.run("--card", card, *args.split()), 0, rx(pattern), "")
    # A call that fails on the walk below Line In stops the scan there: the reason says so,
    # and does not take the first part, which feeds the second, for one that feeds nothing.
    mix.expect(mix.run("--card", str(CARDS / "line-walk-list-fails.json"), "--line", "#0", "why"),
               0, rx(r"\Aline input #0 Line Capture: did not open\n  the scan stopped where a "
                     r"call failed\n"), "")
    # The reference card opens every device; a control found is said to be found.
    mix.expect(mix.run("why"), 0, "mic-boost-level: no control\n  the microphone scan found a "
               "boost switch and keeps one of the two, never both\n" +
               "".join(f"{c}: no control\n  {NOT_PLACED}\n" for c in ADDED_CONTROLS), "")
    mix.expect(mix.run("why", "bass"), 0, "bass: the library found it\n", "")
    r = mix.run("--card", str(Path(__file__).resolve().parents[1] / "cards" /
                              "plain-chain-no-junction.json"), "why", "--json")
    if mix.expect(r, 0, None, ""):
        reasons = r.json()["reasons"]
        mix.f.check(reasons and reasons[0]["state"] == "did not open"
                    and "junction" in reasons[0]["lines"][0], f"why --json: {reasons}")


# The same reasons beside their rows in mixer and topology, as text and JSON: a device that did
# not open (no junction), a control whose connector is missing, one whose walk found no part
# named for it, one on whose matching parts the control is missing.
VIEW_REASON_CASES = [
    # card, device options, the row (a control, or a device's role), the topology command that
    # opens that role (None: topology opens that endpoint in another role), the reason's words
    ("plain-chain-no-junction.json", "", "playback", "topology",
     r"reached Line In, which nothing feeds, without a part fed by two or more parts "
     r"\(a junction\)"),
    ("no-mic-connector.json", "", "mic-boost", "topology recording",
     r'microphone scan: no connector of Capture Adapter is named like "mic"'),
    ("monitor-no-level-then-next-branch.json", "", "mic-monitor", "topology",
     r'none of the branches into Sum \(Input 1 Mute and Input 2 Mute\) leads up to a part named '
     r'like "mic" or "pin"'),
    ("desktop-hda-loudness.json", "", "midrange", "topology",
     r"no part on the tone chain from Speaker Out up to the junction Sum has a mid-range control"),
    ("desktop-hda-loudness.json", "", "no-monitor", "topology recording Rear",
     r'line scan: no connector of Desktop HD Audio Adapter is named like "line"'),
    ("line-switch-on-first-part.json", "--line Microphone", "no-monitor", None,
     r"line switch: the second part below Line In, Line Volume, has no automatic gain control"),
]
DEVICE_ROWS = {"playback": "playback device", "microphone": "microphone", "line": "line input"}
CONTROL_ORDER = ["control", "kind", "unit", "status", "value", "db", "range"]


def reasons_text(item):
    return "\n".join(item.get("reasons", []))


def with_reasons(document):
    """Every object of a JSON document that has a reasons field."""
    if isinstance(document, dict):
        yield from ([document] if "reasons" in document else [])
        for value in document.values():
            yield from with_reasons(value)
    elif isinstance(document, list):
        for value in document:
            yield from with_reasons(value)


def group_view_reasons(mix):
    cards = Path(__file__).resolve().parents[1] / "cards"
    for card, devices, row, topology, words in VIEW_REASON_CASES:
        card = ["--card", str(cards / card), *devices.split()]
        device = row in DEVICE_ROWS
        # Text: the reason is indented under its row, right after it.
        shown = (DEVICE_ROWS[row] + r" +#\d.* \(did not open\)" if device
                 else row + r" +- .*no control")
        r = mix.run(*card, "mixer")
        mix.expect(r, 0, rx(rf"^  {shown}\n(    .*\n)*    .*{words}"), "")
        # JSON: a reasons field after the fields there were, on that object alone.
        r = mix.run(*card, "mixer", "--json")
        if mix.expect(r, 0, None, ""):
            document = r.json()
            if device:
                item = document["devices"][row]
                mix.f.check(list(item)[-2:] == ["opened", "reasons"], f"{r}: {item}")
            else:
                item = next(c for c in document["controls"] if c["control"] == row)
                mix.f.check(list(item) == CONTROL_ORDER + ["reasons"], f"{r}: {item}")
            mix.f.check(re.search(words, reasons_text(item)), f"{r}: {row}: {item}")
            found = [c for c in document["controls"] if c["status"] == "ok"]
            mix.f.check(found and all(list(c) == CONTROL_ORDER for c in found),
                        f"{r}: a control found has other fields: {found}")
        if topology is None:
            continue
        r = mix.run(*card, *topology.split())
        mix.expect(r, 0, rx(r"^Controls not found: .*\n\nWhy\n(  .*\n)*    .*" + words), "")
        r = mix.run(*card, *topology.split(), "--json")
        if mix.expect(r, 0, None, ""):
            document = r.json()
            item = (document["endpoint"] if device else
                    next(c for c in document["controls"] if c["control"] == row))
            mix.f.check(re.search(words, reasons_text(item)), f"{r}: {row}: {item}")

    # The topology lists the controls with the same reason once, together.
    r = mix.run("--card", str(cards / "no-mic-connector.json"), "topology", "recording")
    mix.expect(r, 0, rx(r"^Why\n  mic-boost, mic-boost-level: no control\n    microphone scan: "
                        r"no connector [^\n]*\n\Z"), "")

    # The reference card: every device opens, and the boost level it does not keep (the switch
    # was found) is the library's choice, not a stop: no reason anywhere, the output as before.
    # A control added since it was written says only that tavinmix does not place it.
    for args in (["mixer"], ["topology"], ["topology", "recording"]):
        r = mix.run(*args)
        mix.expect(r, 0, None, "")
        if args == ["mixer"]:  # the tree indents its own lines
            shown = [line for line in r.out.splitlines() if line.startswith("    ")]
            mix.f.check(shown == [f"    {NOT_PLACED}"] * len(ADDED_CONTROLS),
                        f"{r}: a reason shown:\n{r.out}")
        else:
            mix.f.check(not re.search(r"^Why$", r.out, re.M), f"{r}: a reason shown:\n{r.out}")
        r = mix.run(*args, "--json")
        mix.expect(r, 0, None, "")
        mix.f.check(all(o.get("control") in ADDED_CONTROLS and o["reasons"] == [NOT_PLACED]
                        for o in with_reasons(r.json())), f"{r}: a reasons field: {r.out}")


GROUPS = {
    "first_card": group_first_card,
    "why": group_why,
    "view_reasons": group_view_reasons,
    "list": group_list,
    "demo": group_demo,
    "set": group_set,
    "unchanged_is_success": group_unchanged_is_success,
    "devices": group_devices,
    "json": group_json,
    "state": group_state,
    "command_line": group_command_line,
    "topology": group_topology,
    "capture": group_capture,
}


def main(argv):
    if argv[1:] == ["--groups"]:
        print(" ".join(GROUPS))
        return 0
    if len(argv) != 3 or argv[1] not in GROUPS:
        print(__doc__, file=sys.stderr)
        return 2
    failures = Failures()
    mix = Mix(argv[2], failures)
    try:
        GROUPS[argv[1]](mix)
    finally:
        subprocess.run(["rm", "-rf", mix.tmp])
    print(f"tavinmix {argv[1]}: {failures.checks - len(failures.failed)} of {failures.checks} "
          "checks passed")
    return 1 if failures.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
