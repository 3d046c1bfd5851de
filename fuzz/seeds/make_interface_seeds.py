#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz_interface, byte for byte as its decoder reads them.

Run from the repository root: python3 fuzz/seeds/make_interface_seeds.py
"""
import json
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import export_table  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "fuzz_interface")

# Operations (the first byte of each call, read modulo 16).
OPEN, OPEN_DEFAULTS, CLOSE, OPEN_VIRTUAL, CLOSE_VIRTUAL, FAIL_NTH, NAMES, LISTING, RELOAD, \
    ACCESSOR = range(10)
# The accessors as the target numbers them: in the order of the table of the exports.
ACCESSORS = [e for e in export_table.rows() if e.accessor]
INDEX = {e.name: k for k, e in enumerate(ACCESSORS)}
INT_SETTERS = {k for k, e in enumerate(ACCESSORS) if e.shape == "VALUE_STATUS"}
DOUBLE_SETTERS = {k for k, e in enumerate(ACCESSORS) if e.shape == "LEVEL_STATUS"}

with open(os.path.join(os.path.dirname(__file__), "..", "..", "cards", "reference.json")) as f:
    REFERENCE = json.load(f)
# The open texts, as the target collects them: each endpoint's id, then its name.
TEXTS = []
for e in REFERENCE["endpoints"]:
    TEXTS.append(e["id"])
    if e["name"] is not None:
        TEXTS.append(e["name"])


def small_int(value):
    return [2, value]  # mode 2 of Input::Int: a value below 102


def accessor(name_or_index, value=50):
    k = INDEX.get(name_or_index, name_or_index)
    out = [ACCESSOR, k]
    if k in INT_SETTERS:
        out += small_int(value)
    elif k in DOUBLE_SETTERS:
        out += [2, 128 + 4]  # 1.0 dB
    return out


def text(name_part):
    """A whole identifier of the endpoint whose name holds name_part."""
    for i, e in enumerate(REFERENCE["endpoints"]):
        if e["name"] and name_part in e["name"]:
            index = TEXTS.index(e["id"])
            return [2, index, 0, len(e["id"])]
    raise KeyError(name_part)


def every_accessor():
    out = []
    for k in range(len(ACCESSORS)):
        out += accessor(k)
    return out


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(data))


REF = [0]  # Below(4) == 0: the reference card

write("reference-defaults-every-accessor",
      REF + [OPEN_DEFAULTS] + every_accessor() + [CLOSE] + small_int(1) + every_accessor() + [1])

write("reference-open-by-ids-failure-reload",
      REF + [OPEN] + text("Speakers") + text("Microphone (Reference") + text("Line")
      + [FAIL_NTH, 3, 1, 0] + every_accessor()
      + [OPEN_VIRTUAL] + text("Headphones") + accessor("GetVirtualVolume") + accessor("SetVirtualVolume", 80)
      + accessor("GetVirtualMute") + accessor("SetVirtualMute", 1) + [RELOAD, 0] + every_accessor() + [NAMES, LISTING, 1, 0, LISTING, 0, 1, 3]
      + [CLOSE_VIRTUAL, CLOSE] + small_int(1) + [0])

write("reference-usb-microphone-boost-level",
      REF + [OPEN] + [0] + text("USB") + [0] + accessor("GetMicSliderBoost") + accessor("GetMicSliderDetails")
      + accessor("SetMicSliderBoost", 10)
      + [OPEN] + text("Speakers") + text("USB") + text("Line") + [FAIL_NTH, 20, 1, 4]
      + [CLOSE] + small_int(1) + [NAMES, 1])

# Generated cards: bytes that the card decoder reads as it will; the fuzzer takes it from there.
for seed in (1, 2, 3):
    rng = random.Random(seed)
    data = [1 + rng.randrange(3)] + [rng.randrange(256) for _ in range(400)]
    data += [OPEN_DEFAULTS] + every_accessor() + [OPEN, 2, 0, 0, 40, 2, 2, 0, 40, 2, 4, 0, 40]
    data += every_accessor() + [CLOSE] + small_int(1) + [1]
    write(f"generated-{seed}", data)
