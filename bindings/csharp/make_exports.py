#!/usr/bin/env python3
"""Writes the C# binding's part that follows the table of the exports, TavinSoundExports.cs:

  make_exports.py OUTPUT_FILE [--table TABLE]

  - NativeMethods' P/Invoke declarations, one per export (the other half of the partial class
    in TavinSound.cs), in the table's order;
  - ControlTable: every control of the table by its name, with its kind (VOLUME, SWITCH, ...),
    the object it belongs to (the virtual device for the slot virtualEndpointVolume, else the
    sound card) and its getter and setter as delegates, which SoundCard.Controls and
    VirtualDevice.Controls look names up in.

The table is read through scripts/export_table.py. The file is rewritten only when its text
changes, so that reconfiguring does not rebuild the programs compiled from it.
"""
import argparse
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import export_table  # noqa: E402

# Each C parameter type of the table as a P/Invoke parameter: the C# type with its modifier or
# its marshalling attribute.
PARAMETER_TYPES = {
    "int": "int",
    "unsigned int": "uint",
    "double": "double",
    "int *": "out int",
    "double *": "out double",
    "const char *": "[MarshalAs(UnmanagedType.LPStr)] string",
    "char *": "[Out] byte[]",
}
RETURN_TYPES = {"int": "int", "void": "void"}

# An accessor family's value, as ControlKind names it, and the C type the value crosses the
# call in (the getter's output, the setter's argument).
FAMILIES = {"VOLUME": ("Volume", "int"), "SWITCH": ("Switch", "int"), "TONE": ("Tone", "double"),
            "MIDRANGE": ("MidRange", "double"), "BOOST": ("Boost", "int")}
# The delegates of TavinSound.cs that a getter and a setter are held as, by the value's C type;
# with the argument lists they take.
GETTERS = {"int": ("IntGetter", ["int *"]), "double": ("LevelGetter", ["double *", "int *"])}
SETTERS = {"int": ("IntSetter", ["int", "int *"]), "double": ("LevelSetter", ["double", "int *"])}

DLL_IMPORT = ("[DllImport(Library, CallingConvention = CallingConvention.StdCall, "
              "ExactSpelling = true)]")


class GeneratorError(Exception):
    pass


def declaration(e):
    parameters = []
    for ctype, name in e.parameters:
        if ctype not in PARAMETER_TYPES:
            raise GeneratorError(f"{e.name}: no C# type for the parameter type {ctype!r}")
        parameters.append(f"{PARAMETER_TYPES[ctype]} {name}")
    if e.returns not in RETURN_TYPES:
        raise GeneratorError(f"{e.name}: no C# type for the return type {e.returns!r}")
    return (f"        {DLL_IMPORT}\n"
            f"        public static extern {RETURN_TYPES[e.returns]} {e.name}"
            f"({', '.join(parameters)});\n")


def controls(exports):
    """[(control, kind, owner, getter, setter, value's C type)] in the table's order
    (export_table.controls() pairs the rows); getter and setter are export names, or None."""
    out = []
    for c in export_table.controls(exports):
        if c.family not in FAMILIES:
            row = c.getter or c.setter
            raise GeneratorError(f"{row.name}: the family {c.family} has no C# value type")
        kind, value = FAMILIES[c.family]
        for e, direction, delegates in ((c.getter, "GET", GETTERS), (c.setter, "SET", SETTERS)):
            if e is None:
                continue
            wanted = delegates[value][1]
            types = [t for t, _ in e.parameters]
            if types != wanted or e.returns != "int":
                raise GeneratorError(f"{e.name}: a {c.family} {direction.lower()}ter takes "
                                     f"({', '.join(wanted)}) and returns int; the table has "
                                     f"({', '.join(types)}) returning {e.returns}")
        owner = "VirtualDevice" if c.device == "virtual" else "SoundCard"
        out.append((c.name, kind, owner, c.getter and c.getter.name,
                    c.setter and c.setter.name, value))
    return out


def accessor(name, delegate):
    """An accessor's name and delegate, or for a control without one, a typed null (which keeps
    ControlEntry's constructor the one of the value's type)."""
    if name is None:
        return f"null, ({delegate})null"
    return f'"{name}", new {delegate}(NativeMethods.{name})'


def generate(exports):
    out = ["// Made from the table of the exports by bindings/csharp/make_exports.py when the\n"
           "// build is configured: edit the table, not this file.\n"
           "using System.Runtime.InteropServices;\n\n"
           "namespace TavinSound\n{\n"
           "    public static partial class NativeMethods\n    {\n"]
    out += [declaration(e) for e in exports]
    out.append("    }\n\n"
               "    static partial class ControlTable\n    {\n"
               "        // name, kind, the object it belongs to, getter, setter\n"
               "        internal static readonly ControlEntry[] Entries =\n        {\n")
    for name, kind, owner, getter, setter, value in controls(exports):
        out.append(f'            new ControlEntry("{name}", ControlKind.{kind}, '
                   f"ControlOwner.{owner},\n"
                   f"                             {accessor(getter, GETTERS[value][0])},\n"
                   f"                             {accessor(setter, SETTERS[value][0])}),\n")
    out.append("        };\n    }\n}\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output")
    parser.add_argument("--table", default=export_table.TABLE)
    args = parser.parse_args()
    try:
        text = generate(export_table.rows(args.table))
    except (OSError, export_table.TableError, GeneratorError) as error:
        print(f"make_exports.py: {error}", file=sys.stderr)
        return 1
    export_table.write_if_changed(args.output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
