#!/usr/bin/env python3
"""Writes the Python binding's module of the exports, tavinsound/_exports.py, from the table of
TavinSound's exports (read with scripts/export_table.py):

  make_exports.py OUTPUT_FILE

The module holds EXPORTS, each export's ctypes result and argument types (what flat.py binds),
and CONTROLS, each control's family, getter, setter and device (what the controls mappings of
SoundCard and VirtualDevice reach by name). The build writes it into its copy of the package;
the file is rewritten only when its text changes. Exit status 1 when the table cannot be read,
its accessor rows do not pair into controls, or a control lacks its getter or setter.
"""
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import export_table  # noqa: E402

# The C parameter types of the table (export_table.TYPES) as ctypes types.
CTYPES = {"int": "c_int", "unsigned int": "c_uint", "double": "c_double", "int *": "_int_out",
          "double *": "_double_out", "const char *": "c_char_p", "char *": "_text_out"}
RESULTS = {"int": "c_int", "void": "None"}

HEAD = '''"""TavinSound's exports and controls, made from the table of the exports by
bindings/python/make_exports.py when the build is configured: not to be edited."""
from ctypes import POINTER, c_char, c_char_p, c_double, c_int, c_uint  # noqa: F401

_int_out = POINTER(c_int)
_double_out = POINTER(c_double)
_text_out = POINTER(c_char)  # a buffer the library writes a NUL-terminated text into

'''


class MakeError(Exception):
    pass


def controls(exports):
    """[(control, family, getter, setter, device)] in the table's order (export_table.controls()
    pairs the rows); the binding holds a control only with both its getter and its setter."""
    out = []
    for c in export_table.controls(exports):
        if c.getter is None or c.setter is None:
            missing = "getter" if c.getter is None else "setter"
            raise MakeError(f"the control {c.name!r} has no {missing} in the table")
        out.append((c.name, c.family, c.getter.name, c.setter.name, c.device))
    return out


def module_text(exports):
    text = HEAD + "# name: (result, argument types); c_char_p is a text the library reads.\n"
    text += "EXPORTS = {\n"
    for e in exports:
        unknown = [t for t, _ in e.parameters if t not in CTYPES]
        if unknown or e.returns not in RESULTS:
            raise MakeError(f"{e.name}: no ctypes type for {(unknown or [e.returns])[0]!r}")
        arguments = ", ".join(CTYPES[t] for t, _ in e.parameters)
        if len(e.parameters) == 1:
            arguments += ","  # a tuple of one
        text += f'    "{e.name}": ({RESULTS[e.returns]}, ({arguments})),\n'
    text += "}\n\n"
    text += ("# control: (family, getter, setter, device); the family is the accessors' (VOLUME,\n"
             "# SWITCH, TONE, MIDRANGE, BOOST), the device \"card\" (the sound card) or \"virtual\".\n")
    text += "CONTROLS = {\n"
    for control, family, get, set_, device in controls(exports):
        text += f'    "{control}": ("{family}", "{get}", "{set_}", "{device}"),\n'
    text += "}\n"
    return text


def main(argv):
    if len(argv) != 2:
        print("usage: make_exports.py OUTPUT_FILE", file=sys.stderr)
        return 2
    output = argv[1]
    try:
        text = module_text(export_table.rows())
    except (OSError, export_table.TableError, MakeError) as error:
        print(f"make_exports.py: {error}", file=sys.stderr)
        return 1
    export_table.write_if_changed(output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
