#!/usr/bin/env python3
"""Reads the table of TavinSound's exports (include/tavinsound_tables.h) for scripts.

  export_table.py json              every export as JSON, in the table's order
  export_table.py def [--x64]       the DLL's module definition, as the build makes it
  export_table.py names [--accessors]

As a module: rows() gives one Export per row, controls() the accessor rows paired into the
controls a user reaches by name (one Control each). An export's parameters are (type, name)
pairs in C spelling ("int *", "status"); each type is one of TYPES, whose value says what it is:
  int, unsigned int        32-bit integers, passed by value
  double                   a 64-bit float, passed by value
  int *, double *          an output (or, for GetMicSliderDetails' range, outputs) of that type
  const char *             a NUL-terminated text the library reads
  char *                   a buffer the library writes a NUL-terminated text into
                           (TAVIN_NAME_BUFFER_SIZE bytes, GetPlayBackDevice's name 1024)
The 32-bit DLL's functions are __stdcall, the 64-bit DLL's the platform's one convention.
"""
import argparse
import json
import os
import re
import sys
from dataclasses import asdict, dataclass, field
from typing import Optional

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TABLE = os.path.join(ROOT, "include", "tavinsound_tables.h")

# What each parameter type takes on the 32-bit stack.
TYPES = {"int": 4, "unsigned int": 4, "double": 8, "int *": 4, "double *": 4,
         "const char *": 4, "char *": 4}

ACCESSOR_KINDS = ("VOLUME_GET", "VOLUME_SET", "SWITCH_GET", "SWITCH_SET", "TONE_GET", "TONE_SET",
                  "MIDRANGE_GET", "MIDRANGE_SET", "EQ_RANGE", "BOOST_GET", "BOOST_DETAILS",
                  "BOOST_SET")
OTHER_KINDS = ("OPEN", "CLOSE", "LISTING", "NAMES")

ROW = re.compile(r'^  X\((\w+), (\d+), (int|void), (\w+), (\w+), (\w+), "([^"]*)"\)')
PARAMETERS = re.compile(r"^#define TAVINSOUND_PARAMETERS_(\w+) \((.*)\)\s*$")
BYTES = re.compile(r"^#define TAVINSOUND_X86_BYTES_(\w+) (\d+)\s*$")
TABLE_START = re.compile(r"^#define (TAVINSOUND_ACCESSORS|TAVINSOUND_DEVICE_EXPORTS)\(X\)")

# The accessors of this slot belong to the virtual device, every other slot's to the sound card.
VIRTUAL_SLOT = "virtualEndpointVolume"


@dataclass
class Export:
    name: str
    ordinal: int
    returns: str
    shape: str
    kind: str
    slot: str  # "none" for the exports that are not accessors
    control: str  # "" for the exports that are not accessors
    accessor: bool
    parameters: list = field(default_factory=list)  # [(type, name)]
    x86_bytes: int = 0  # the __stdcall decoration's number

    def decorated(self):
        return f"{self.name}@{self.x86_bytes}"


@dataclass
class Control:
    """A control as a user reaches it by name: its accessor rows' family (their kind without
    _GET / _SET: VOLUME, SWITCH, TONE, MIDRANGE, BOOST), its device ("card" or "virtual"), and
    its getter and setter rows (None where the table has none)."""
    name: str
    family: str
    device: str
    getter: Optional[Export] = None
    setter: Optional[Export] = None


class TableError(Exception):
    pass


def parse_parameters(text):
    """'int value, int *status' -> [('int', 'value'), ('int *', 'status')]; 'void' -> []."""
    if text.strip() == "void":
        return []
    out = []
    for part in text.split(","):
        m = re.fullmatch(r"\s*((?:const )?(?:unsigned )?\w+)\s*(\*?)\s*(\w+)\s*", part)
        if not m:
            raise TableError(f"a parameter not read: {part.strip()!r}")
        ctype = m.group(1) + (" *" if m.group(2) else "")
        if ctype not in TYPES:
            raise TableError(f"a parameter type this reader does not know: {ctype!r}")
        out.append((ctype, m.group(3)))
    return out


def rows(path=TABLE):
    """The exports of the table, in its order (the accessors, then the device exports)."""
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    parameters, declared_bytes = {}, {}
    for line in lines:
        if m := PARAMETERS.match(line):
            parameters[m.group(1)] = parse_parameters(m.group(2))
        elif m := BYTES.match(line):
            declared_bytes[m.group(1)] = int(m.group(2))
    out = []
    table = None
    for line in lines:
        if m := TABLE_START.match(line):
            table = m.group(1)
            continue
        if table is None or not line.startswith("  X("):
            if table is not None and not line.rstrip().endswith("\\"):
                table = None
            continue
        m = ROW.match(line)
        if not m:
            raise TableError(f"{path}: a row not read: {line.strip()}")
        name, ordinal, returns, shape, kind, slot, control = m.groups()
        if shape not in parameters or shape not in declared_bytes:
            raise TableError(f"{name}: the shape {shape} has no parameters or no x86 bytes")
        accessor = table == "TAVINSOUND_ACCESSORS"
        if kind not in (ACCESSOR_KINDS if accessor else OTHER_KINDS):
            raise TableError(f"{name}: the kind {kind} does not belong in {table}")
        e = Export(name, int(ordinal), returns, shape, kind, slot, control, accessor,
                   parameters[shape], declared_bytes[shape])
        computed = sum(TYPES[t] for t, _ in e.parameters)
        if computed != e.x86_bytes:
            raise TableError(f"{shape}: the parameters take {computed} bytes, the table says "
                             f"{e.x86_bytes}")
        out.append(e)
    return out


def controls(exports):
    """The controls of the exports, in the table's order of each control's first row: the
    accessor rows whose kind ends in _GET or _SET, grouped by their control name (the range
    queries, EQ_RANGE and BOOST_DETAILS, are not a control's value). A control's rows share one
    family and one device, and it has at most one getter and one setter; whether it may lack
    either is the caller's to say."""
    found = {}
    for e in exports:
        if not e.accessor or not e.kind.endswith(("_GET", "_SET")):
            continue
        family, _, role = e.kind.rpartition("_")
        if not e.control:
            raise TableError(f"{e.name}: a {e.kind} row without a control name")
        device = "virtual" if e.slot == VIRTUAL_SLOT else "card"
        control = found.get(e.control)
        if control is None:
            control = found[e.control] = Control(e.control, family, device)
        field_name = "getter" if role == "GET" else "setter"
        if getattr(control, field_name):
            raise TableError(f"the control {e.control!r} has two {field_name}s: "
                             f"{getattr(control, field_name).name} and {e.name}")
        first = control.getter or control.setter
        if first and family != control.family:
            raise TableError(f"the control {e.control!r} has rows of two families: "
                             f"{first.name} is {first.kind}, {e.name} is {e.kind}")
        if first and device != control.device:
            raise TableError(f"the control {e.control!r} has rows on two devices: "
                             f"{first.name} is on the {device_text(first.slot)}, "
                             f"{e.name} on the {device_text(e.slot)}")
        setattr(control, field_name, e)
    return list(found.values())


def device_text(slot):
    device = "virtual device" if slot == VIRTUAL_SLOT else "sound card"
    return f"{device} (slot {slot})"


def module_definition(exports, decorated=True):
    """The .def text the build makes (cmake/module-definition.cmake), byte for byte."""
    text = ("; TavinSound.dll's exports with their fixed ordinals, made from "
            "include/tavinsound_tables.h.\nLIBRARY \"TavinSound.dll\"\nEXPORTS\n")
    for e in sorted(exports, key=lambda e: e.ordinal):
        entry = e.decorated() if decorated else e.name
        text += f"  {entry}{' ' * max(1, 26 - len(entry))}@{e.ordinal}\n"
    return text


def write_if_changed(path, text, encoding="utf-8"):
    """Writes text to path (its folder made first) unless the file already holds it, so that
    what is made from the table is rebuilt only when it changes."""
    try:
        with open(path, encoding=encoding) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding=encoding, newline="\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--table", default=TABLE)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("json")
    d = sub.add_parser("def")
    d.add_argument("--x64", action="store_true", help="plain names (no decoration)")
    n = sub.add_parser("names")
    n.add_argument("--accessors", action="store_true")
    args = parser.parse_args()
    try:
        exports = rows(args.table)
    except (OSError, TableError) as error:
        print(f"export_table.py: {error}", file=sys.stderr)
        return 1
    if args.command == "json":
        out = []
        for e in exports:
            row = asdict(e)
            row["parameters"] = [{"type": t, "name": n} for t, n in e.parameters]
            out.append(row)
        print(json.dumps(out, indent=1))
    elif args.command == "def":
        sys.stdout.write(module_definition(exports, decorated=not args.x64))
    else:
        for e in exports:
            if e.accessor or not args.accessors:
                print(e.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
