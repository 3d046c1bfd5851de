#!/usr/bin/env python3
"""TavinMixer.exe on a real display: Wine on an X server of its own (Xvfb), tavinsim.dll
registered in the prefix, on the reference card.

The window is started with --save, so that it writes the simulated card (TavinSim_Snapshot in
its own process, where the simulator lives) after every change it makes and after it closes the
sound card. The test reads every row as the window shows it, moves the master slider, ticks the
master mute with the mouse, drags the bass with the mouse, steps it and the next slider with the
keyboard, and after each move checks that the card changed accordingly; then closes the window
with "restore the settings on close" ticked and checks that the card is as it was, nothing held.
Screenshots (PNG) go into the output folder: the window as it opened, and after the moves.

    mixer_window_test.py --arch x64 --wine DIR --bin DIR --out DIR

DIR of --wine is the prefix folder of tests/windows/run_wine.sh (with tavinsim.dll registered).
Exit status 0 passed, 1 failed, 77 skipped (no display could start, or this machine cannot run
the architecture's Wine), with the reason.
"""
import argparse
import json
import math
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77

# The reference card as the window must show it: each row's label, whether it is enabled and
# its value text, as the mixer's own test reads them too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "tavinmixer",
                       "reference_rows.json"), encoding="utf-8") as _rows:
    REFERENCE_ROWS = [(row["label"], row["enabled"], row["text"]) for row in json.load(_rows)]
# What a row says for a control the card does not hold.
NO_CONTROL = "no control on this device"
# Where Wine keeps the system's DPI (LogPixels).
DESKTOP = "HKCU\\Control Panel\\Desktop"
SPEAKERS = "{0.0.0.00000000}.{72b63504-7dba-4276-8d2e-17b435c58f90}"


class Failure(Exception):
    pass


def skip(reason):
    print(reason)
    sys.exit(SKIP)


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Display:
    """An X server of its own, on a display number it picks itself."""

    def __init__(self):
        for tool, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("import", "imagemagick")):
            if shutil.which(tool) is None:
                skip(f"the display test is skipped: no {tool} (install the Debian package "
                     f"{package}: scripts/install-windows-tools.sh)")
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1400x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(write)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            # Wait no longer than the deadline for a server that neither writes nor exits.
            if not select.select([read], [], [], max(0, deadline - time.time()))[0]:
                break
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            self.server.kill()
            error = self.server.communicate()[1].decode(errors="replace").strip().splitlines()
            skip("the display test is skipped: Xvfb did not start (" +
                 (error[-1] if error else "no reason given") + ")")
        self.name = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()


class Wine:
    """Runs programs in the prefix of run_wine.sh, on the display."""

    def __init__(self, arch, folder, bin_dir, display):
        if arch == "x86":
            loader = os.environ.get("TAVIN_WINE32_LOADER", "/usr/lib/wine/wine")
            wine_arch = "win32"
        else:
            loader = os.environ.get("TAVIN_WINE64_LOADER", "/usr/lib/wine/wine64")
            wine_arch = "win64"
        folder = os.path.abspath(folder)
        if not os.path.isfile(os.path.join(folder, "prefix-ready")):
            raise Failure(f"no Wine prefix in {folder}: run 'run_wine.sh setup {arch} {folder}'")
        self.loader = loader
        self.bin = bin_dir
        self.env = dict(os.environ)
        self.env.update(HOME=os.path.join(folder, "home"), WINEPREFIX=os.path.join(folder, "prefix"),
                        WINEARCH=wine_arch, WINEDEBUG="-all", WINELOADER=loader,
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("TAVINSIM_CARD", None)  # the built-in reference card
        os.makedirs(self.env["HOME"], exist_ok=True)
        with open(os.path.join(self.env["HOME"], ".asoundrc"), "w") as asoundrc:
            asoundrc.write("pcm.!default { type null }\n")
        self.server = shutil.which("wineserver", path="/usr/lib/wine:" + os.environ["PATH"])
        # No window manager runs here: Wine draws the windows' frames itself.
        self.run("reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N",
                 "/f")

    def start(self, program, log, *args):
        return subprocess.Popen([self.loader, program, *args], cwd=self.bin, env=self.env,
                                stdout=log, stderr=subprocess.STDOUT)

    def run(self, program, *args, check=True):
        # Output through files, not pipes: Wine's helper processes, started by the first program
        # that needs them, inherit the program's output and would hold a pipe open.
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            done = subprocess.run([self.loader, program, *args], cwd=self.bin, env=self.env,
                                  stdout=out, stderr=err, timeout=120)
            out.seek(0)
            err.seek(0)
            stdout, stderr = out.read(), err.read()
        if check and done.returncode != 0:
            raise Failure(f"{program} {' '.join(args)}: exit {done.returncode}: "
                          f"{(stderr or stdout).strip()}")
        return stdout

    def stop(self):
        if self.server:
            subprocess.run([self.server, "-k"], env=self.env, capture_output=True)


class Mixer:
    def __init__(self, wine, display, card_file):
        self.wine = wine
        self.display = display
        self.card_file = card_file
        self.log_file = card_file + ".log"
        self.log = open(self.log_file, "w")
        self.process = wine.start("TavinMixer.exe", self.log, "--save", wine_path(card_file))

    def driver(self, *args):
        return self.wine.run("mixer_driver.exe", *args).strip()

    def rows(self):
        rows = {}
        for line in self.driver("rows").splitlines():
            _, name, enabled, shown, value = line.split("|", 4)
            rows[name] = (enabled == "1", int(shown), value)
        return rows

    def numbers(self, command, *args):
        words = self.driver(command, *args).split()
        return [int(word) for word in words[1:]]

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.display.name},
                       check=True, timeout=30)

    def card(self):
        with open(self.card_file) as file:
            return json.load(file)

    def wait_for_card(self, what, check):
        """Polls the card the window writes until check(card) holds."""
        deadline = time.time() + 30
        card = None
        while time.time() < deadline:
            try:
                card = self.card()
                if check(card):
                    return card
            except (OSError, ValueError):
                pass
            time.sleep(0.2)
        raise Failure(f"the card never showed {what}; last: {json.dumps(summary(card))}")


def endpoint(card, identifier):
    return next(e for e in card["endpoints"] if e["id"] == identifier)


def part_control(card, control):
    for adapter in card["adapters"]:
        for part in adapter["parts"]:
            if control in part:
                return part[control]
    raise Failure(f"the card has no {control}")


def summary(card):
    if card is None:
        return None
    speakers = endpoint(card, SPEAKERS)
    return {"master": speakers["volume"]["levels"], "mute": speakers["volume"]["mute"],
            "bass": part_control(card, "bass")["levels"],
            "treble": part_control(card, "treble")["levels"]}


def without_accounting(card):
    return {key: value for key, value in card.items() if key != "accounting"}


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def percent(level, maximum):
    """The library's reading of a volume level: trunc(100 * 10^((level - max) / 20)), the
    difference and the quotient in single precision."""
    return int(100.0 * 10.0 ** f32(f32(f32(level) - f32(maximum)) / f32(20.0)))


def restored(level, minimum, maximum):
    """What closing with restore writes for a saved volume level: the level of the percentage
    it reads as (0 % is the range minimum, or for the line input's recording volume 1 %)."""
    p = percent(level, maximum)
    if p == 0:
        return {f32(minimum), restored(maximum - 40, minimum, maximum)}
    ratio = f32(f32(p) / f32(100.0))
    return {f32(f32(20.0 * math.log(ratio) / math.log(10.0)) + f32(maximum))}


def differences(first, last, path=""):
    """Where two cards differ, taking a volume's level as restored when it is the level of the
    percentage the first one reads as: closing with restore writes every saved volume back
    through the percent scale."""
    if isinstance(first, dict) and isinstance(last, dict):
        found = []
        for key in sorted(set(first) | set(last)):
            if key == "volume" and isinstance(first.get(key), dict) and isinstance(last.get(key), dict):
                a, b = first[key], last[key]
                same_range = all(a.get(k) == b.get(k) for k in ("min", "max", "step"))
                levels_a, levels_b = a.get("levels", []), b.get("levels", [])
                if same_range and len(levels_a) == len(levels_b) and all(
                        f32(y) in restored(x, a["min"], a["max"])
                        for x, y in zip(levels_a, levels_b)):
                    rest_a = {k: v for k, v in a.items() if k != "levels"}
                    rest_b = {k: v for k, v in b.items() if k != "levels"}
                    found += differences(rest_a, rest_b, f"{path}/{key}")
                    continue
            found += differences(first.get(key), last.get(key), f"{path}/{key}")
        return found
    if isinstance(first, list) and isinstance(last, list) and len(first) == len(last):
        found = []
        for index, (a, b) in enumerate(zip(first, last)):
            found += differences(a, b, f"{path}[{index}]")
        return found
    return [] if first == last else [f"{path}: {json.dumps(first)} then {json.dumps(last)}"]


def screenshot(mixer, path):
    # Painted now, and a moment for Wine to hand it to the X server.
    mixer.driver("paint")
    time.sleep(1)
    window = subprocess.run(["xdotool", "search", "--name", "^TavinMixer$"], capture_output=True,
                            text=True, env={**os.environ, "DISPLAY": mixer.display.name})
    ids = window.stdout.split()
    target = ["-window", ids[0]] if ids else ["-window", "root"]
    subprocess.run(["import", "-display", mixer.display.name, *target, path], check=True,
                   timeout=60)
    print(f"screenshot: {path}")


def check(condition, message):
    if not condition:
        raise Failure(message)


def session(mixer, out, arch):
    mixer.driver("wait")
    first = mixer.wait_for_card("the card as the window opened it", lambda card: True)
    first = without_accounting(first)

    # Every row of the reference card, with its value; the boost level is not on this card,
    # nor any control the rows do not list.
    rows = mixer.rows()
    for name, enabled, value in REFERENCE_ROWS:
        check(name in rows, f"no row {name!r} in the window: {sorted(rows)}")
        shown = rows[name]
        check(shown[0] == enabled and shown[2].startswith(value),
              f"row {name!r}: {'enabled' if shown[0] else 'disabled'}, {shown[2]!r}; expected "
              f"{'enabled' if enabled else 'disabled'}, {value!r}")
    listed = {name for name, _, _ in REFERENCE_ROWS}
    for name, shown in rows.items():
        check(name in listed or (not shown[0] and shown[2].startswith(NO_CONTROL)),
              f"row {name!r}, which the reference card does not hold: {shown[2]!r}")
    print(f"{len(rows)} rows as the reference card has them")
    screenshot(mixer, os.path.join(out, f"tavinmixer-{arch}.png"))

    # The master slider, moved as its thumb moves it: 50 % is 6.02 dB below the top.
    mixer.driver("slide", "Master volume", "50")
    mixer.wait_for_card("the master volume at 50 %", lambda card: all(
        math.isclose(level, -6.0206, abs_tol=0.001)
        for level in endpoint(card, SPEAKERS)["volume"]["levels"]))
    check(mixer.driver("value", "Master volume") == "value 50 % (-6.0 dB)",
          "the master row does not show 50 %: " + mixer.driver("value", "Master volume"))
    print("master volume: 50 % on the card")

    # The master mute, ticked with the mouse on its box.
    x, y, width, height = mixer.numbers("rect", "Master mute")
    mixer.xdotool("mousemove", str(x + 7), str(y + height // 2), "click", "1")
    mixer.wait_for_card("the master muted", lambda card: endpoint(card, SPEAKERS)["volume"]["mute"])
    check(mixer.driver("value", "Master mute") == "value on", "the mute row does not show on")
    print("master mute: on on the card")

    # The bass, dragged to the right with the mouse: the card takes the level the row shows.
    x, y = mixer.numbers("thumb", "Bass")
    _, _, width, _ = mixer.numbers("rect", "Bass")
    mixer.xdotool("mousemove", str(x), str(y), "mousedown", "1")
    for step in range(1, 5):
        mixer.xdotool("mousemove", str(x + step * width // 12), str(y))
        time.sleep(0.1)
    mixer.xdotool("mouseup", "1")
    card = mixer.wait_for_card("the bass raised", lambda card: part_control(card, "bass")["levels"][0] > 0)
    time.sleep(0.5)
    card = mixer.card()
    bass = part_control(card, "bass")["levels"]
    shown = mixer.driver("value", "Bass")
    check(shown.startswith(f"value +{bass[0]:.1f} dB") and bass[0] == bass[1],
          f"the bass on the card is {bass}, the row shows {shown!r}")
    print(f"bass dragged: {bass[0]:+.1f} dB on the card")

    # The keyboard: the dragged slider has the focus, the right arrow steps it, Tab moves on to
    # the next slider, whose right arrow steps that.
    check(mixer.driver("focus") == "focus Bass", "the bass slider does not have the keyboard focus: "
          + mixer.driver("focus"))
    mixer.xdotool("key", "Right")
    mixer.wait_for_card("the bass one step up",
                        lambda card: part_control(card, "bass")["levels"][0] == bass[0] + 1)
    mixer.xdotool("key", "Tab")
    check(mixer.driver("focus") == "focus Treble", "Tab from the bass does not reach the treble: "
          + mixer.driver("focus"))
    mixer.xdotool("key", "Right")
    mixer.wait_for_card("the treble one step up",
                        lambda card: part_control(card, "treble")["levels"][0] == 3)
    print("keyboard: bass and treble one step up each, Tab from one to the next")
    screenshot(mixer, os.path.join(out, f"tavinmixer-{arch}-changed.png"))

    # Closing with restore (ticked from the start) puts the card back, and nothing is held.
    mixer.driver("close")
    try:
        code = mixer.process.wait(60)
    except subprocess.TimeoutExpired:
        raise Failure("TavinMixer.exe did not end after its window closed")
    check(code == 0, f"TavinMixer.exe ended with {code}")
    last = mixer.card()
    accounting = last.get("accounting", {})
    changed = differences(first, without_accounting(last))
    check(not changed, "after closing with restore the card is not as it was: " + "; ".join(changed))
    for key in ("outstandingRefs", "outstandingStrings", "overReleases", "callsOnReleased"):
        check(accounting.get(key) == 0, f"after closing: {key} {accounting.get(key)}")
    print("closed with restore: the card is as it was, nothing held")


def larger_dpi(wine, display, out, arch):
    """At 144 DPI (the system's setting) the window lays itself out half as large again."""
    sizes = {}
    for dpi in (96, 144):
        wine.run("reg", "add", DESKTOP, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
        mixer = Mixer(wine, display, os.path.join(out, f"card-{dpi}.json"))
        try:
            sizes[dpi] = mixer.numbers("wait")[2:]
            rows = mixer.rows()
            missing = sorted({name for name, _, _ in REFERENCE_ROWS} - set(rows))
            check(not missing, f"at {dpi} DPI the window lacks the rows {missing}")
            if dpi != 96:
                screenshot(mixer, os.path.join(out, f"tavinmixer-{arch}-{dpi}dpi.png"))
            mixer.driver("close")
            mixer.process.wait(60)
        finally:
            if mixer.process.poll() is None:
                mixer.process.kill()
                mixer.process.wait()
            mixer.log.close()
    for axis, name in enumerate(("wide", "high")):
        ratio = sizes[144][axis] / sizes[96][axis]
        check(1.35 <= ratio <= 1.6, f"at 144 DPI the window is {ratio:.2f} times as {name} as at 96")
    print(f"at 144 DPI the window is {sizes[144][0]}x{sizes[144][1]}, at 96 {sizes[96][0]}x{sizes[96][1]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=("x86", "x64"), required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)

    cannot_run = os.path.join(options.wine, "cannot-run")
    if os.path.isfile(cannot_run):
        skip(open(cannot_run).read().strip())
    os.makedirs(options.out, exist_ok=True)
    card_file = os.path.join(options.out, "card.json")
    if os.path.exists(card_file):
        os.remove(card_file)

    display = Display()
    wine = None
    mixer = None
    try:
        wine = Wine(options.arch, options.wine, options.bin, display)
        wine.run("reg", "delete", DESKTOP, "/v", "LogPixels", "/f", check=False)
        mixer = Mixer(wine, display, card_file)
        session(mixer, options.out, options.arch)
        larger_dpi(wine, display, options.out, options.arch)
        print("passed")
        return 0
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAILED: {failure}")
        if mixer is not None and mixer.process.poll() is None:
            try:
                screenshot(mixer, os.path.join(options.out, f"tavinmixer-{options.arch}-failed.png"))
            except Exception:
                pass
        return 1
    finally:
        if wine is not None:
            wine.run("reg", "delete", DESKTOP, "/v", "LogPixels", "/f", check=False)
            wine.stop()
        if mixer is not None:
            if mixer.process.poll() is None:
                mixer.process.kill()
                mixer.process.wait()
            mixer.log.close()
            output = open(mixer.log_file, errors="replace").read().strip()
            if output:
                print("TavinMixer.exe said: " + output)
        display.close()


if __name__ == "__main__":
    sys.exit(main())
