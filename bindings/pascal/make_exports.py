#!/usr/bin/env python3
"""Writes the Pascal unit's include file of the exports, made from the table of the exports
(read with scripts/export_table.py):

  make_exports.py OUTPUT_FILE        e.g. TavinSoundExports.inc
  make_exports.py --table TABLE OUTPUT_FILE   from another copy of the table (for tests)

The file holds every export as an external function of TavinSound.dll (libtavinsound.so), and
TavinControls: each control of the table by its name, with its kind of value, the object it
belongs to (the sound card, or the virtual device for the virtual endpoint's slot) and its
getter and setter. TavinSound.pas includes it in its interface ({$I TavinSoundExports.inc}); the
types it names (TTavinName, TTavinControl and its function types) are the unit's.

The output is rewritten only when its text changes, so that a configure leaves the compiled
programs up to date.
"""
import argparse
import os
import sys
import textwrap

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import export_table  # noqa: E402

# Each C parameter type of the table as a Pascal parameter: (modifier, type).
PARAMETER_TYPES = {
    "int": ("", "Integer"),
    "unsigned int": ("", "Cardinal"),
    "double": ("", "Double"),
    "int *": ("out", "Integer"),
    "double *": ("out", "Double"),
    "const char *": ("", "PAnsiChar"),
    "char *": ("var", "TTavinName"),
}
RETURN_TYPES = {"int": "Integer", "void": None}

# A control's family (its kinds without _GET and _SET) -> its TTavinControlKind, the getter's
# and setter's fields in TTavinControl, and the C parameters the getter and setter take.
FAMILIES = {
    "VOLUME": "tckVolume",
    "SWITCH": "tckSwitch",
    "TONE": "tckLevel",
    "MIDRANGE": "tckLevel",
    "BOOST": "tckBoost",
}
ACCESSOR_FIELDS = {
    "tckVolume": ("GetInteger", "SetInteger", ["int *"], ["int", "int *"]),
    "tckSwitch": ("GetInteger", "SetInteger", ["int *"], ["int", "int *"]),
    "tckBoost": ("GetInteger", "SetInteger", ["int *"], ["int", "int *"]),
    "tckLevel": ("GetLevel", "SetLevel", ["double *", "int *"], ["double", "int *"]),
}
FIELDS = ("GetInteger", "SetInteger", "GetLevel", "SetLevel")

# What a reader of a declaration needs to know that its types do not tell, by kind or shape.
NOTES = {
    "MIDRANGE_GET": "The mid-range's getter and setter return 1 on every path: only the status tells.",
    "EQ_RANGE": "Returns a status: StatusOk, StatusNoControl or StatusNotOpen.",
    "STATUS_RANGE_OUT": "The status comes first here.",
    "THREE_TEXTS": "0: every named device opened; else the exclusive-or of 1 (playback), 3 "
                   "(microphone) and 6 (line input) for those that did not. An empty text skips "
                   "its device.",
    "FLAG": "Writes back every saved setting first when the low byte of Restore is not zero.",
    "THREE_NAMES_OUT": "Playback, line input, microphone: a buffer whose device has no name is "
                       "not written.",
}

RESERVED = {"and", "array", "as", "asm", "begin", "case", "class", "const", "constructor",
            "destructor", "div", "do", "downto", "else", "end", "except", "exports", "file",
            "finalization", "finally", "for", "function", "goto", "if", "implementation", "in",
            "inherited", "initialization", "inline", "interface", "is", "label", "library",
            "mod", "nil", "not", "object", "of", "on", "or", "out", "packed", "procedure",
            "program", "property", "raise", "record", "repeat", "resourcestring", "set", "shl",
            "shr", "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses",
            "var", "while", "with", "xor", "result"}


class GenerateError(Exception):
    pass


def pascal_name(c_name):
    """'playbackText' -> 'PlaybackText'; a reserved word gets an A before it ('AType')."""
    name = c_name[:1].upper() + c_name[1:]
    return "A" + name if name.lower() in RESERVED else name


def declaration(e):
    """One external, with runs of parameters of one modifier and type grouped."""
    groups = []  # [modifier, type, [names]]
    for ctype, c_name in e.parameters:
        if ctype not in PARAMETER_TYPES:
            raise GenerateError(f"{e.name}: no Pascal type for the parameter type {ctype!r}")
        modifier, ptype = PARAMETER_TYPES[ctype]
        if groups and groups[-1][:2] == [modifier, ptype]:
            groups[-1][2].append(pascal_name(c_name))
        else:
            groups.append([modifier, ptype, [pascal_name(c_name)]])
    parameters = "; ".join(f"{modifier + ' ' if modifier else ''}{', '.join(names)}: {ptype}"
                           for modifier, ptype, names in groups)
    if e.returns not in RETURN_TYPES:
        raise GenerateError(f"{e.name}: no Pascal type for the return type {e.returns!r}")
    returns = RETURN_TYPES[e.returns]
    head = f"{'function' if returns else 'procedure'} {e.name}"
    if parameters:
        head += f"({parameters})"
    if returns:
        head += f": {returns}"
    return f"{head}; stdcall; external TavinSoundLibrary name '{e.name}';"


def controls(exports):
    """The controls with a getter or a setter, in the order of the table (export_table.controls()
    pairs the rows): [(name, kind, on the virtual device, {field: export name})]."""
    out = []
    for c in export_table.controls(exports):
        if c.family not in FAMILIES:
            row = c.getter or c.setter
            raise GenerateError(f"{row.name}: no Pascal value for the family {c.family}")
        kind = FAMILIES[c.family]
        get_field, set_field, get_types, set_types = ACCESSOR_FIELDS[kind]
        accessors = {}
        for e, field, wanted in ((c.getter, get_field, get_types),
                                 (c.setter, set_field, set_types)):
            if e is None:
                continue
            if [t for t, _ in e.parameters] != wanted or e.returns != "int":
                raise GenerateError(f"{e.name}: a {e.kind} takes ({', '.join(wanted)}) and "
                                    f"returns int")
            accessors[field] = e.name
        out.append((c.name, kind, c.device == "virtual", accessors))
    return out


def pascal_text(value):
    return "'" + value.replace("'", "''") + "'"


def generate(exports):
    lines = ["{ TavinSound's exports and controls, made by bindings/pascal/make_exports.py from the",
             "  table of the exports when the build is configured: edit the table, not this file.",
             "  TavinSound.pas includes it. }",
             "",
             "{ The functions exactly as exported. }"]
    noted = set()
    for e in exports:
        for key in (e.kind, e.shape):
            if key in NOTES and key not in noted:
                noted.add(key)
                lines += textwrap.wrap("{ " + NOTES[key] + " }", 96, subsequent_indent="  ")
        lines.append(declaration(e))

    found = controls(exports)
    if not found:
        raise GenerateError("the table has no control")
    lines += ["",
              "{ Every control by the name a user sees: its value, the object it belongs to, and its",
              "  getter and setter (nil where it has none). }",
              "const",
              f"  TavinControls: array[0..{len(found) - 1}] of TTavinControl = ("]
    for i, (name, kind, on_virtual, accessors) in enumerate(found):
        fields = "; ".join(f"{f}: {accessors.get(f, 'nil')}" for f in FIELDS)
        lines.append(f"    (Name: {pascal_text(name)}; Kind: {kind}; "
                     f"OnVirtualDevice: {'True' if on_virtual else 'False'};")
        lines.append(f"     {fields}){',' if i < len(found) - 1 else ');'}")
    return "\n".join(lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output", metavar="OUTPUT_FILE")
    parser.add_argument("--table", default=export_table.TABLE)
    args = parser.parse_args(argv[1:])
    try:
        text = generate(export_table.rows(args.table))
    except (OSError, export_table.TableError, GenerateError) as error:
        print(f"make_exports.py: {error}", file=sys.stderr)
        return 1
    export_table.write_if_changed(args.output, text, encoding="ascii")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
