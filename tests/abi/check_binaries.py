#!/usr/bin/env python3
"""The Windows build's audio declarations and identifiers, read from the built files.

  check_binaries.py slots --table windows_audio_abi.h PROGRAM.exe
      the method records that windows_audio_abi_checks.h leaves in the check program: every
      method of the table, at the SDK's vtable slot (for the 32-bit program, which cannot run
      where the machine has no 32-bit support; the records are the same in the 64-bit one)

  check_binaries.py identifiers --table windows_audio_abi.h [--require NAMES | --require-all] DLL
      every identifier of the table that the DLL carries has the SDK's bytes: a GUID whose first
      eight bytes are those of a table identifier must have its last eight too (the loudness
      identifier of mingw-w64 10 differs only there); --require names those that must be there,
      comma-separated, --require-all all of them

Only the file's data sections are read: not its code, nor its debug information. One line per failure, then
"N passed, N failed"; exit status 1 on any failure.
"""

import argparse
import re
import struct
import sys

ROW_IDENTIFIER = re.compile(
    r'^TAVIN_ABI_(?:INTERFACE\((\w+),\s*\w+,|IDENTIFIER\((\w+),|PROPERTY_KEY\((\w+),)\s*"([0-9A-Fa-f-]{36})"',
    re.M)
ROW_METHOD = re.compile(r'^TAVIN_ABI_METHOD\((\w+),\s*(\d+),\s*(\w+)', re.M)


def read_table(path):
    """The identifiers (name -> 16 bytes as laid out in memory) and methods (name -> slot)."""
    text = open(path, encoding="utf-8").read()
    identifiers = {}
    for match in ROW_IDENTIFIER.finditer(text):
        interface, identifier, key, guid = match.groups()
        name = f"IID_{interface}" if interface else identifier or f"{key}.fmtid"
        identifiers[name] = guid_bytes(guid)
    methods = {f"{m[1]}::{m[3]}": int(m[2]) for m in ROW_METHOD.finditer(text)}
    return identifiers, methods


def guid_bytes(text):
    parts = text.split("-")
    return (struct.pack("<IHH", int(parts[0], 16), int(parts[1], 16), int(parts[2], 16)) +
            bytes.fromhex(parts[3] + parts[4]))


def guid_text(data):
    d1, d2, d3 = struct.unpack_from("<IHH", data)
    return f"{d1:08X}-{d2:04X}-{d3:04X}-{data[8:10].hex().upper()}-{data[10:16].hex().upper()}"


def sections(path):
    """The raw bytes of each data section of a PE image or COFF object. Code is left out (x64
    code loads a constant identifier's halves as immediates, whose next bytes are instructions),
    and so is the debug information."""
    data = open(path, "rb").read()
    if data[:2] == b"MZ":
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit(f"{path}: not a PE image")
        header = pe + 4
    else:
        header = 0
    count, = struct.unpack_from("<H", data, header + 2)
    optional, = struct.unpack_from("<H", data, header + 16)
    table = header + 20 + optional
    out = []
    for i in range(count):
        entry = table + 40 * i
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        size, offset = struct.unpack_from("<II", data, entry + 16)
        characteristics, = struct.unpack_from("<I", data, entry + 36)
        code = characteristics & (0x20 | 0x20000000)  # IMAGE_SCN_CNT_CODE, IMAGE_SCN_MEM_EXECUTE
        # Long names (/N) are the debug sections' in mingw-w64's images.
        if code or name.startswith(".debug") or name.startswith("/"):
            continue
        out.append((name, data[offset:offset + size]))
    return out


def check_slots(args, identifiers, methods):
    failed = []
    seen = {}
    for _, data in sections(args.file):
        at = data.find(b"TAVSLOT\0")
        while at >= 0:
            name = data[at + 8:at + 80].split(b"\0")[0].decode("ascii")
            slot, pointer_size = struct.unpack_from("<II", data, at + 80)
            if pointer_size not in (4, 8):
                failed.append(f"{name}: a record with pointer size {pointer_size}")
            else:
                fmt = "<I" if pointer_size == 4 else "<Q"
                pointer, = struct.unpack_from(fmt, data, at + 88)
                adjustment, = struct.unpack_from(fmt, data, at + 88 + pointer_size)
                compiled = (pointer - 1) // pointer_size if pointer & 1 and adjustment == 0 else -1
                seen[name] = (slot, compiled)
            at = data.find(b"TAVSLOT\0", at + 8)
    for name, sdk in methods.items():
        if name not in seen:
            failed.append(f"{name}: no record in {args.file}")
            continue
        recorded, compiled = seen[name]
        if recorded != sdk:
            failed.append(f"{name}: the record says slot {recorded}, the table {sdk}")
        if compiled != sdk:
            where = f"at slot {compiled}" if compiled >= 0 else "not a virtual method"
            failed.append(f"{name} is {where}, the SDK's slot is {sdk}")
    for failure in failed:
        print(f"FAIL - {failure}")
    print(f"{len(methods)} methods read from {args.file}")
    return failed


def check_identifiers(args, identifiers, methods):
    failed = []
    required = set(identifiers) if args.require_all else set(
        filter(None, (args.require or "").split(",")))
    unknown = required - set(identifiers)
    if unknown:
        raise SystemExit(f"not in the table: {', '.join(sorted(unknown))}")
    data = b"".join(section for _, section in sections(args.file))
    carried = 0
    for name, sdk in identifiers.items():
        found = False
        at = data.find(sdk[:8])
        while at >= 0:
            actual = data[at:at + 16]
            if actual == sdk:
                found = True
            else:
                failed.append(f"{args.file} carries {name} as {guid_text(actual)}; the SDK's is "
                              f"{guid_text(sdk)}")
            at = data.find(sdk[:8], at + 1)
        if found:
            carried += 1
        elif name in required:
            failed.append(f"{args.file} does not carry {name} ({guid_text(sdk)})")
    for failure in failed:
        print(f"FAIL - {failure}")
    print(f"{args.file}: {carried} of the table's {len(identifiers)} identifiers carried")
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["slots", "identifiers"])
    parser.add_argument("--table", required=True)
    parser.add_argument("--require")
    parser.add_argument("--require-all", action="store_true")
    parser.add_argument("file")
    args = parser.parse_args()
    identifiers, methods = read_table(args.table)
    check = check_slots if args.what == "slots" else check_identifiers
    failed = check(args, identifiers, methods)
    print(f"{0 if failed else 1} passed, {1 if failed else 0} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
