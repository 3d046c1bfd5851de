#!/usr/bin/env python3
"""Checks a built TavinSound.dll (x86 or x64) as a file, with the mingw-w64 binutils:

  exports   exactly the names of the table of the exports (include/tavinsound_tables.h, read
            by scripts/export_table.py), undecorated, each at its ordinal (read from
            `objdump -p`);
  imports   system DLLs only: KERNEL32, msvcrt, ole32, OLEAUT32, PROPSYS (USER32 and ADVAPI32
            allowed); never the GCC, C++ or threading runtimes (libgcc*, libstdc++*,
            libwinpthread*), which are linked in statically;
  load-time code
            the TLS callbacks are the mingw-w64 runtime's own two (__dyn_tls_init and
            __dyn_tls_dtor, from its tlssup), the static constructor list holds only libgcc's
            frame registration (register_frame_ctor) and the destructor list is empty; and
            none of the library's own object files has a constructor, destructor or TLS
            section, thread-local (emutls) data, or a reference to an exit-handler routine
            (atexit, _onexit, __cxa_atexit, __cxa_thread_atexit).
  stripped  with --symbols: the DLL holds no symbol table and no debug sections, and the
            unstripped copy given (TavinSound.debug.dll) is the same image: image base, entry
            point and every loaded section's address, size and contents; the load-time code is
            then named from the copy's symbols. With --max-size: the DLL's size in bytes.

Usage: check_dll.py --dll TavinSound.dll [--table tavinsound_tables.h] [--arch x86|x64]
                    [--objects list.txt] [--symbols TavinSound.debug.dll] [--max-size BYTES]
                    [--objdump i686-w64-mingw32-objdump] [--nm i686-w64-mingw32-nm]

--arch says which image is expected (x86, the default, or x64) and picks the binutils of that
target unless --objdump and --nm name others. The names are the same on both: the x86 module
definition carries the stdcall decoration, which the DLL's export table drops.

One line per check, then "N passed, N failed"; exit status 1 on any failure.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts"))
import export_table  # noqa: E402

ALLOWED_IMPORTS = {"kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "propsys.dll",
                   "user32.dll", "advapi32.dll"}
FORBIDDEN_IMPORTS = re.compile(r"^(libgcc|libstdc\+\+|libwinpthread)", re.IGNORECASE)
# Per architecture: the objdump name of the image format, the binutils' target prefix, the
# size of a pointer, and the symbols of the runtime's load-time code as nm shows them (x86 C
# symbols carry a leading underscore, and the TLS callbacks are __stdcall).
ARCHES = {
    "x86": {"format": "pei-i386", "triple": "i686-w64-mingw32", "pointer": 4,
            "tls": {"___dyn_tls_init@12", "___dyn_tls_dtor@12"},
            "constructors": {"_register_frame_ctor"},
            "ctor_list": "___CTOR_LIST__", "dtor_list": "___DTOR_LIST__"},
    "x64": {"format": "pei-x86-64", "triple": "x86_64-w64-mingw32", "pointer": 8,
            "tls": {"__dyn_tls_init", "__dyn_tls_dtor"},
            "constructors": {"register_frame_ctor"},
            "ctor_list": "__CTOR_LIST__", "dtor_list": "__DTOR_LIST__"},
}
LOAD_TIME_SECTIONS = re.compile(r"^\.(ctors|dtors|init_array|fini_array|tls|CRT\$X[CILPT])")
EXIT_HANDLERS = re.compile(r"^_{0,3}(atexit|_?onexit|cxa_atexit|cxa_thread_atexit\w*)$")

passed = 0
failed = 0


def check(ok, message, detail=""):
    global passed, failed
    print(("ok   - " if ok else "FAIL - ") + message + ("" if ok or not detail else f" ({detail})"))
    if ok:
        passed += 1
    else:
        failed += 1


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def expected_exports(table_path):
    """name -> ordinal, from the table of the exports."""
    return {e.name: e.ordinal for e in export_table.rows(table_path)}


def parse_exports(dump):
    """name -> ordinal from `objdump -p`: the name table gives each name's index into the
    export address table, and the ordinal is that index plus the ordinal base."""
    base_match = re.search(r"^Ordinal Base\s+(\d+)", dump, re.MULTILINE)
    section = dump.split("[Ordinal/Name Pointer] Table", 1)
    if not base_match or len(section) < 2:
        return None
    base = int(base_match.group(1))
    addresses = {int(m.group(1)) for m in
                 re.finditer(r"^\s*\[\s*(\d+)\]\s*\+base\[", dump, re.MULTILINE)}
    exports = {}
    for line in section[1].splitlines()[1:]:
        match = re.match(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", line)
        if not match:
            break
        index = int(match.group(1))
        if index not in addresses:
            return None
        exports[match.group(2)] = index + base
    return exports


class Image:
    """Just enough of a PE file to read the TLS directory and the constructor lists, and to
    compare two links section by section."""

    def __init__(self, path):
        self.data = open(path, "rb").read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        sections = struct.unpack_from("<H", self.data, pe + 6)[0]
        self.symbol_table, self.symbol_count = struct.unpack_from("<II", self.data, pe + 12)
        optional_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        optional = pe + 24
        # PE32 (0x10b) or PE32+ (0x20b): a 64-bit image base, and pointers of 8 bytes.
        self.wide = struct.unpack_from("<H", self.data, optional)[0] == 0x20B
        self.pointer = 8 if self.wide else 4
        self.entry_point = struct.unpack_from("<I", self.data, optional + 16)[0]
        if self.wide:
            self.image_base = struct.unpack_from("<Q", self.data, optional + 24)[0]
            self.directories = optional + 112
        else:
            self.image_base = struct.unpack_from("<I", self.data, optional + 28)[0]
            self.directories = optional + 96
        self.sections = []
        self.headers = []  # (name, rva, virtual size, characteristics, contents)
        for i in range(sections):
            raw_name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", self.data, optional + optional_size + 40 * i)
            characteristics = struct.unpack_from(
                "<I", self.data, optional + optional_size + 40 * i + 36)[0]
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))
            contents = self.data[raw_offset:raw_offset + min(virtual_size, raw_size)]
            self.headers.append((self.section_name(raw_name), rva, virtual_size, characteristics,
                                 contents))

    def section_name(self, raw):
        """Names longer than 8 characters are "/offset" into the string table that follows
        the COFF symbol table."""
        name = raw.rstrip(b"\0").decode("ascii", "replace")
        if name.startswith("/") and name[1:].isdigit():
            table = self.symbol_table + 18 * self.symbol_count
            start = table + int(name[1:])
            end = self.data.find(b"\0", start)
            if self.symbol_table and 0 < start < len(self.data) and end > start:
                return self.data[start:end].decode("ascii", "replace")
        return name

    def debug_sections(self):
        return [h[0] for h in self.headers if h[0].startswith((".debug", ".zdebug", ".stab"))]

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def pointer_at_va(self, va):
        rva = va - self.image_base
        for start, size, offset in self.sections:
            if start <= rva < start + size:
                return struct.unpack_from("<Q" if self.wide else "<I", self.data,
                                          offset + rva - start)[0]
        raise ValueError(f"address {va:#x} is in no section")

    def pointer_list(self, va):
        """The non-zero pointers from va up to the terminating 0."""
        pointers = []
        while True:
            value = self.pointer_at_va(va)
            if value == 0:
                return pointers
            pointers.append(value)
            va += self.pointer


def symbol_table(nm, path):
    by_address = {}
    by_name = {}
    for line in run(nm, path).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "TtDdRrBb":
            address = int(parts[0], 16)
            if parts[2].startswith("."):
                continue
            by_address.setdefault(address, set()).add(parts[2])
            by_name[parts[2]] = address
    return by_address, by_name


def check_stripped(args, image):
    """The shipped DLL is stripped, and the copy that keeps its symbols is the same link."""
    size = len(image.data)
    check(image.symbol_count == 0 and not image.debug_sections(),
          f"the DLL is stripped: no symbol table, no debug sections ({size} bytes)",
          f"{image.symbol_count} symbols; " + ", ".join(image.debug_sections()))
    if args.max_size is not None:
        check(size <= args.max_size, f"the DLL is at most {args.max_size} bytes ({size})")
    try:
        linked = Image(args.symbols)
    except (OSError, struct.error) as error:
        check(False, f"the unstripped copy {args.symbols} can be read", str(error))
        return False
    kept = [h for h in linked.headers if h[0] not in linked.debug_sections()]
    differences = []
    if (linked.image_base, linked.entry_point) != (image.image_base, image.entry_point):
        differences.append(f"image base {linked.image_base:#x} / {image.image_base:#x}, entry "
                           f"{linked.entry_point:#x} / {image.entry_point:#x}")
    if [h[0] for h in kept] != [h[0] for h in image.headers]:
        differences.append("sections " + " ".join(h[0] for h in kept) + " / " +
                           " ".join(h[0] for h in image.headers))
    else:
        differences += [f"{a[0]} differs" for a, b in zip(kept, image.headers) if a[1:] != b[1:]]
    check(linked.symbol_count > 0 and not differences,
          f"{args.symbols} is the same image with its symbols ({linked.symbol_count} symbols, "
          f"{len(linked.debug_sections())} debug sections)", "; ".join(differences))
    return not differences


def check_load_time_code(args, arch):
    image = Image(args.dll)
    symbols_from = args.dll
    if args.symbols:
        if not check_stripped(args, image):
            return
        symbols_from = args.symbols
    by_address, by_name = symbol_table(args.nm, symbols_from)
    if not by_name:
        check(False, "the DLL's symbol table is present (needed to name load-time code)",
              "stripped: give the unstripped copy with --symbols")
        return

    def names(addresses):
        return [sorted(by_address.get(a, {f"{a:#x}"}))[0] for a in addresses]

    # The TLS directory's fourth field (after the raw data's start and end and the index's
    # address, each a pointer) is the address of the callback list.
    tls_rva, tls_size = image.directory(9)
    callbacks = []
    if tls_size:
        callbacks_va = image.pointer_at_va(image.image_base + tls_rva + 3 * image.pointer)
        callbacks = names(image.pointer_list(callbacks_va)) if callbacks_va else []
    own = [c for c in callbacks if c not in arch["tls"]]
    check(not own, "TLS callbacks are the mingw-w64 runtime's only: " + (", ".join(callbacks)
                                                                          or "none"),
          "not the runtime's: " + ", ".join(own))

    for label, symbol, allowed in (("constructor", arch["ctor_list"], arch["constructors"]),
                                   ("destructor", arch["dtor_list"], set())):
        if symbol not in by_name:
            check(False, f"static {label} list found", f"no {symbol}")
            continue
        # The list starts with -1 (or a count) and ends with 0.
        entries = names(image.pointer_list(by_name[symbol] + image.pointer))
        own = [e for e in entries if e not in allowed]
        check(not own, f"static {label}s are the runtime's only: " + (", ".join(entries)
                                                                       or "none"),
              "not the runtime's: " + ", ".join(own))

    if not args.objects:
        return
    objects = [line.strip() for line in open(args.objects) if line.strip()]
    check(len(objects) > 0, f"the library's object files are listed ({len(objects)})")
    offenders = []
    for path in objects:
        for line in run(args.objdump, "-h", path).splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit() and LOAD_TIME_SECTIONS.match(parts[1]):
                offenders.append(f"{path}: section {parts[1]}")
        for line in run(args.nm, path).splitlines():
            parts = line.split()
            name = parts[-1] if parts else ""
            if len(parts) == 2 and parts[0] == "U" and EXIT_HANDLERS.match(name):
                offenders.append(f"{path}: calls {name}")
            if "emutls" in name:
                offenders.append(f"{path}: thread-local {name}")
    check(not offenders,
          "the library's own objects bring no constructors, destructors, TLS data or exit "
          "handlers", "; ".join(offenders))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dll", required=True)
    parser.add_argument("--table", default=export_table.TABLE)
    parser.add_argument("--objects")
    parser.add_argument("--symbols", help="the unstripped copy of the DLL (same link)")
    parser.add_argument("--max-size", type=int, help="largest size of the DLL in bytes")
    parser.add_argument("--arch", choices=sorted(ARCHES), default="x86")
    parser.add_argument("--objdump")
    parser.add_argument("--nm")
    args = parser.parse_args()
    arch = ARCHES[args.arch]
    args.objdump = args.objdump or arch["triple"] + "-objdump"
    args.nm = args.nm or arch["triple"] + "-nm"

    try:
        dump = run(args.objdump, "-p", args.dll)
    except (OSError, subprocess.CalledProcessError) as error:
        check(False, f"{args.dll} can be read by {args.objdump}", str(error))
        print(f"{passed} passed, {failed} failed")
        return 1
    bits = "64-bit x64" if args.arch == "x64" else "32-bit x86"
    check(f"file format {arch['format']}\n" in dump, f"the DLL is a {bits} PE image")

    expected = expected_exports(args.table)
    exports = parse_exports(dump)
    if exports is None:
        check(False, "the export table can be read")
    else:
        decorated = sorted(n for n in exports if "@" in n or n.startswith("_"))
        check(not decorated, "no export name is decorated", ", ".join(decorated))
        missing = sorted(n for n in expected if n not in exports)
        extra = sorted(n for n in exports if n not in expected)
        check(not missing and not extra, f"exactly the {len(expected)} names are exported",
              "missing: " + ", ".join(missing) + "; unexpected: " + ", ".join(extra))
        moved = sorted(f"{n} @{exports[n]} (expected @{o})" for n, o in expected.items()
                       if n in exports and exports[n] != o)
        check(not moved, "every export has its ordinal", ", ".join(moved))

    imported = re.findall(r"^\s*DLL Name:\s*(\S+)", dump, re.MULTILINE)
    forbidden = [d for d in imported if FORBIDDEN_IMPORTS.match(d)]
    unknown = [d for d in imported if d.lower() not in ALLOWED_IMPORTS]
    check(imported and not forbidden and not unknown,
          "imports system DLLs only: " + ", ".join(imported),
          "not allowed: " + ", ".join(sorted(set(forbidden + unknown))))

    check_load_time_code(args, arch)

    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
