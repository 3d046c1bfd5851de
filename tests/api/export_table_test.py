#!/usr/bin/env python3
"""Holds the table of the exports (include/tavinsound_tables.h) against what follows it and
what it cannot reach from C: the declarations of include/tavinsound.h (an export declared
there without its row fails here; the types of the rows' exports are checked when the library
compiles), the module definition the build made from the table (against scripts/export_table.py's
reading of it), the functions libtavinsound.so exports, and the slots and control names of
tavinsound_tables.h.

  export_table_test.py --def BUILD/src/tavinsound.def --library BUILD/src/libtavinsound.so

One line per check, then "N passed, N failed"; exit status 1 on any failure.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import export_table  # noqa: E402

passed = 0
failed = 0


def check(ok, message, detail=""):
    global passed, failed
    print(("ok   - " if ok else "FAIL - ") + message + (f" ({detail})" if detail and not ok else ""))
    if ok:
        passed += 1
    else:
        failed += 1


def difference(expected, found):
    missing = sorted(set(expected) - set(found))
    extra = sorted(set(found) - set(expected))
    return f"not there: {', '.join(missing) or 'none'}; not in the table: {', '.join(extra) or 'none'}"


def declared_exports(header):
    """name -> ordinal from the declarations `/* 15 */ TAVINSOUND_EXPORT int ... Name(`."""
    text = open(header, encoding="ascii").read()
    found = {}
    for m in re.finditer(r"/\*\s*(\d+)\s*\*/\s*TAVINSOUND_EXPORT\s+[\w ]+?\s+TAVINSOUND_CALL\s+(\w+)\s*\(",
                         text):
        found[m.group(2)] = int(m.group(1))
    # Any declaration at all, with or without its ordinal in front.
    names = set(re.findall(r"TAVINSOUND_EXPORT\s+[\w ]+?\s+TAVINSOUND_CALL\s+(\w+)\s*\(", text))
    return found, names


def slots(path):
    """slot -> (interface, control, device) from tavinsound_tables.h's rows."""
    return {m.group(1): (m.group(2), m.group(3), m.group(4)) for m in
            re.finditer(r'^\s*ROW\(X, (\w+), (\w+), "([^"]*)", (\w+), \w+(?:\([\w, ]*\))?\)',
                        open(path, encoding="ascii").read(), re.MULTILINE)}


def library_functions(library, nm):
    out = subprocess.run([nm, "-D", "--defined-only", library], check=True, text=True,
                         capture_output=True).stdout
    return {line.split()[-1] for line in out.splitlines()
            if len(line.split()) == 3 and line.split()[1] == "T"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--table", default=export_table.TABLE)
    parser.add_argument("--header", default=os.path.join(ROOT, "include", "tavinsound.h"))
    parser.add_argument("--slots", default=os.path.join(ROOT, "include", "tavinsound_tables.h"))
    parser.add_argument("--def", dest="def_file", help="the module definition the build made")
    parser.add_argument("--library", help="libtavinsound.so")
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()

    try:
        rows = export_table.rows(args.table)
    except (OSError, export_table.TableError) as error:
        check(False, "the table of the exports reads", str(error))
        print(f"{passed} passed, {failed} failed")
        return 1
    table = {e.name: e.ordinal for e in rows}
    check(len(table) == len(rows), "no export has two rows")

    with_ordinal, declared = declared_exports(args.header)
    check(declared == set(table), "tavinsound.h declares exactly the exports of the table",
          difference(table, declared))
    moved = sorted(f"{n} /* {o} */ (row: {table[n]})" for n, o in with_ordinal.items()
                   if n in table and table[n] != o)
    unnumbered = sorted(declared - set(with_ordinal))
    check(not moved and not unnumbered,
          "tavinsound.h gives every export the ordinal of its row",
          ", ".join(moved + [f"{n} without one" for n in unnumbered]))

    if args.def_file:
        made = open(args.def_file, encoding="ascii").read()
        check(made == export_table.module_definition(rows),
              "the build's module definition is the table's, as scripts/export_table.py reads it",
              args.def_file)

    if args.library:
        # The simulator's interface comes with the library on Linux; names with a leading
        # underscore are the toolchain's (a sanitiser's), never an export's.
        exported = {n for n in library_functions(args.library, args.nm)
                    if not n.startswith("TavinSim_") and not n.startswith("_")}
        check(exported == set(table), "libtavinsound.so exports exactly the functions of the table",
              difference(table, exported))

    known = slots(args.slots)
    wrong = []
    for e in rows:
        if not e.accessor:
            if e.slot != "none" or e.control:
                wrong.append(f"{e.name} is not an accessor but names a slot or a control")
            continue
        if e.slot not in known:
            wrong.append(f"{e.name} reads {e.slot}, which is no slot")
            continue
        interface, control, _ = known[e.slot]
        allowed = {control}
        if interface == "IAudioEndpointVolume":
            allowed.add(control + "-mute")
        if e.control not in allowed:
            wrong.append(f"{e.name}'s control {e.control!r} is not its slot's ({' or '.join(sorted(allowed))})")
    check(not wrong, "every accessor reads a slot of tavinsound_tables.h under its control's name",
          "; ".join(wrong))

    devices = {"PLAYBACK", "MICROPHONE", "LINE", "VIRTUAL"}
    check(bool(known) and all(device in devices for _, _, device in known.values()),
          "every slot of tavinsound_tables.h names the device whose opening fills it",
          ", ".join(f"{slot}: {device}" for slot, (_, _, device) in known.items()
                    if device not in devices) or "no slots read")

    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
