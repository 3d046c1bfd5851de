#!/usr/bin/env python3
"""Holds every binding against the one table of the exports (read with
scripts/export_table.py) and include/tavinsound.h: each binding declares exactly the table's
exports, once each, with the table's return type, number of arguments and argument types, in
the calling convention the DLL uses, and sizes its name buffers as the header does.

  check_bindings.py [--python FILE ...] [--csharp FILE ...] [--pascal FILE ...]

A binding's per-export declarations are made from the table when the build is configured, by
bindings/LANGUAGE/make_exports.py; the rest is written by hand (the name buffers' size among
it). For each language not given, the check runs that language's make_exports.py into a
scratch directory and reads the file it makes together with the hand-written source
(python/tavinsound/flat.py, csharp/TavinSound.cs, pascal/TavinSound.pas); where a language has
no make_exports.py it is skipped, with the reason. For a language given, it reads the files
given (a made file, a hand-written one, or a binding in one file). One line per export and
binding, then "N passed, N failed" (", N skipped" where a language was); exit status 1 on any
failure.

Each binding's declarations are read back as C types:
  Python (ctypes)  c_int int, c_uint unsigned int, c_double double, POINTER(c_int) int *,
                   POINTER(c_double) double *, c_char_p const char *, POINTER(c_char) char *
  C#               int, uint, double; out/ref int int *, out/ref double double *;
                   string const char *, byte[] or StringBuilder char *
  Pascal           Integer/LongInt int, Cardinal/LongWord unsigned int, Double double;
                   out/var Integer int *, out/var Double double *, PAnsiChar const char *,
                   var TTavinName char *
"""
import argparse
import ctypes
import importlib.util
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import export_table  # noqa: E402

HEADER = os.path.join(ROOT, "include", "tavinsound.h")


class Declaration:
    """One binding's declaration of one export, in C spelling."""

    def __init__(self, returns, parameters, problems=()):
        self.returns = returns
        self.parameters = parameters  # C types
        self.problems = list(problems)  # what else is wrong with it (convention, entry name)


class Binding:
    """What a language's files declare, read one file after the other."""

    def __init__(self, language):
        self.language = language
        self.declarations = {}  # name -> Declaration
        self.problems = []  # what is wrong with the files as a whole
        self.buffer_sizes = {}  # path -> the name buffers' size it sets

    def declare(self, name, declaration, path):
        if name in self.declarations:
            self.problems.append(f"{name}: declared twice (again in {os.path.basename(path)})")
        else:
            self.declarations[name] = declaration

    @property
    def buffer_size(self):
        sizes = set(self.buffer_sizes.values())
        if len(sizes) > 1:
            return " or ".join(str(size) for size in sorted(sizes))
        return sizes.pop() if sizes else None


# Python: the EXPORTS table (made into tavinsound/_exports.py), imported from the file that
# assigns it; NAME_BUFFER_SIZE (flat.py) read from the text.

def read_python(path, b):
    text = open(path, encoding="utf-8").read()
    size = re.search(r"^NAME_BUFFER_SIZE\s*=\s*(\d+)", text, re.MULTILINE)
    if size:
        b.buffer_sizes[path] = int(size.group(1))
    if not re.search(r"^EXPORTS\s*=", text, re.MULTILINE):
        return b
    found = importlib.util.spec_from_file_location("tavinsound_exports_under_check", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)  # loads no library: functions are bound on first use
    types = {None: "void", ctypes.c_int: "int", ctypes.c_uint: "unsigned int",
             ctypes.c_double: "double", ctypes.c_char_p: "const char *",
             ctypes.POINTER(ctypes.c_int): "int *", ctypes.POINTER(ctypes.c_double): "double *",
             ctypes.POINTER(ctypes.c_char): "char *"}

    def spelling(t):
        return types.get(t, getattr(t, "__name__", repr(t)))

    for name, (result, arguments) in module.EXPORTS.items():
        b.declare(name, Declaration(spelling(result), [spelling(a) for a in arguments]), path)
    return b


# C#: the DllImport declarations of the source file.

CS_DECLARATION = re.compile(
    r"\[DllImport\(([^)]*)\)\]\s*public\s+static\s+extern\s+(\w+)\s+(\w+)\s*"
    r"\(((?:[^()]|\([^()]*\))*)\)\s*;")
CS_TYPES = {("", "int"): "int", ("", "uint"): "unsigned int", ("", "double"): "double",
            ("out", "int"): "int *", ("ref", "int"): "int *", ("out", "double"): "double *",
            ("ref", "double"): "double *", ("", "string"): "const char *",
            ("", "byte[]"): "char *", ("", "StringBuilder"): "char *"}


def finish(b, path, text, read, declaration, unread_problem):
    """What a source file tells besides its read declarations: declarations the reader missed
    (a pattern every declaration matches), and the name buffers' size (NameBufferSize)."""
    unread = len(re.findall(declaration, text)) - read
    if unread:
        b.problems.append(f"{os.path.basename(path)}: {unread} {unread_problem}")
    size = re.search(r"\bNameBufferSize\s*=\s*(\d+)", text)
    if size:
        b.buffer_sizes[path] = int(size.group(1))
    return b


def top_level_split(text):
    """Splits at the commas outside parentheses."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += {"(": 1, ")": -1}.get(c, 0)
        if c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    return parts + [text[start:]]


def read_csharp(path, b):
    text = open(path, encoding="utf-8").read()
    read = 0
    for m in CS_DECLARATION.finditer(text):
        read += 1
        attribute, returns, name, parameters = m.groups()
        problems = []
        if not re.search(r"CallingConvention\s*=\s*CallingConvention\.StdCall", attribute):
            problems.append("not CallingConvention.StdCall")
        entry = re.search(r'EntryPoint\s*=\s*"(\w+)"', attribute)
        if entry and entry.group(1) != name:
            problems.append(f"its entry point is {entry.group(1)}")
        types = []
        for parameter in filter(None, (p.strip() for p in top_level_split(parameters))):
            # Without its attributes ([Out], [MarshalAs(...)]) and its name.
            words = re.sub(r"\[\s*[A-Za-z][^\]]*\]", " ", parameter).split()[:-1]
            modifier = words[0] if words and words[0] in ("out", "ref", "in") else ""
            ctype = " ".join(words[1:] if modifier else words)
            types.append(CS_TYPES.get((modifier, ctype), f"{modifier} {ctype}".strip()))
        b.declare(name, Declaration("void" if returns == "void" else
                                    CS_TYPES.get(("", returns), returns), types, problems), path)
    return finish(b, path, text, read, r"\bstatic\s+extern\b",
                  "extern declarations not read (one per DllImport attribute)")


# Pascal: the external declarations of the unit.

PAS_DECLARATION = re.compile(
    r"^(function|procedure)\s+(\w+)\s*(?:\(([^)]*)\))?\s*(?::\s*(\w+))?\s*;\s*"
    r"((?:\w+\s*;\s*)*?)external\s+(\w+)(?:\s+name\s+'(\w+)')?\s*;", re.MULTILINE | re.IGNORECASE)
PAS_VALUES = {"integer": "int", "longint": "int", "int32": "int", "cardinal": "unsigned int",
              "longword": "unsigned int", "uint32": "unsigned int", "double": "double",
              "pansichar": "const char *", "pinteger": "int *", "pdouble": "double *"}
PAS_REFERENCES = {"integer": "int *", "longint": "int *", "int32": "int *", "double": "double *",
                  "ttavinname": "char *"}


def read_pascal(path, b):
    text = open(path, encoding="utf-8").read()
    read = 0
    for m in PAS_DECLARATION.finditer(text):
        read += 1
        kind, name, parameters, returns, directives, library, entry = m.groups()
        problems = []
        if "stdcall" not in directives.lower().split(";")[0].split():
            problems.append("not stdcall")
        if library != "TavinSoundLibrary":
            problems.append(f"external {library}, not TavinSoundLibrary")
        if entry is not None and entry != name:
            problems.append(f"its entry name is {entry}")
        types = []
        for group in filter(None, (g.strip() for g in (parameters or "").split(";"))):
            names, _, ptype = group.partition(":")
            words = names.split()
            modifier = words[0].lower() if words[0].lower() in ("var", "out", "const",
                                                                 "constref") else ""
            count = len(" ".join(words[1:] if modifier else words).split(","))
            ptype = ptype.strip().lower()
            if modifier in ("var", "out"):
                ctype = PAS_REFERENCES.get(ptype, f"{modifier} {ptype}")
            elif modifier == "":
                ctype = PAS_VALUES.get(ptype, ptype)
            else:
                ctype = f"{modifier} {ptype}"  # passed by value or by reference: not decided
            types += [ctype] * count
        result = "void" if kind.lower() == "procedure" else PAS_VALUES.get(returns.lower(), returns)
        b.declare(name, Declaration(result, types, problems), path)
    return finish(b, path, text, read, r"\bexternal\s+TavinSoundLibrary\b",
                  "external declarations not read")


def header_buffer_size(path=HEADER):
    m = re.search(r"#define TAVIN_NAME_BUFFER_SIZE (\d+)", open(path, encoding="ascii").read())
    return int(m.group(1))


def differences(export, declaration):
    """What a declaration gets wrong against the table's row, as short phrases."""
    wanted = [t for t, _ in export.parameters]
    out = []
    if declaration.returns != export.returns:
        out.append(f"returns {declaration.returns}, the table {export.returns}")
    if len(declaration.parameters) != len(wanted):
        out.append(f"{len(declaration.parameters)} arguments, the table {len(wanted)} "
                   f"({', '.join(wanted) or 'none'})")
    else:
        for i, (found, expected) in enumerate(zip(declaration.parameters, wanted), 1):
            if found != expected:
                out.append(f"argument {i} is {found}, the table's is {expected}")
    return out + declaration.problems


def check(bindings, exports, buffer_size, skipped=()):
    """Prints a line per check and the count; skipped: [(language, reason)]."""
    passed = failed = 0
    for language, reason in skipped:
        print(f"skip - {language}: {reason}")

    def report(ok, line):
        nonlocal passed, failed
        print(("ok   - " if ok else "FAIL - ") + line)
        if ok:
            passed += 1
        else:
            failed += 1

    for b in bindings:
        for problem in b.problems:
            report(False, f"{b.language}: {problem}")
        for e in exports:
            d = b.declarations.get(e.name)
            if d is None:
                report(False, f"{b.language}: {e.name}: not declared")
                continue
            wrong = differences(e, d)
            signature = f"{e.returns} {e.name}({', '.join(t for t, _ in e.parameters)})"
            report(not wrong, f"{b.language}: {signature}" + (f": {'; '.join(wrong)}" if wrong else ""))
        for name in sorted(set(b.declarations) - {e.name for e in exports}):
            report(False, f"{b.language}: {name}: declared, but not in the table")
        report(b.buffer_size == buffer_size,
               f"{b.language}: name buffers of {b.buffer_size} bytes, the header's "
               f"TAVIN_NAME_BUFFER_SIZE is {buffer_size}")
    print(f"{passed} passed, {failed} failed" + (f", {len(skipped)} skipped" if skipped else ""))
    return failed == 0


# Per language: its reader, the file its make_exports.py makes, and its hand-written source.
LANGUAGES = {
    "python": (read_python, "_exports.py", os.path.join("python", "tavinsound", "flat.py")),
    "csharp": (read_csharp, "TavinSoundExports.cs", os.path.join("csharp", "TavinSound.cs")),
    "pascal": (read_pascal, "TavinSoundExports.inc", os.path.join("pascal", "TavinSound.pas")),
}


def made_files(language, directory):
    """([made file, hand-written source], None) of a language, its make_exports.py run into
    directory; or (None, the reason the language is skipped). Raises OSError where
    make_exports.py fails."""
    _, made, source = LANGUAGES[language]
    generator = os.path.join(HERE, language, "make_exports.py")
    if not os.path.exists(generator):
        return None, f"bindings/{language}/make_exports.py does not exist: nothing to check"
    output = os.path.join(directory, language, made)
    done = subprocess.run([sys.executable, generator, output], capture_output=True, text=True)
    if done.returncode:
        raise OSError(f"bindings/{language}/make_exports.py failed: {done.stderr.strip()}")
    return [output, os.path.join(HERE, source)], None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--table", default=export_table.TABLE)
    parser.add_argument("--header", default=HEADER)
    for language in LANGUAGES:
        parser.add_argument(f"--{language}", nargs="+", metavar="FILE",
                            help=f"the {language} binding's files, instead of the made ones")
    args = parser.parse_args()
    bindings, skipped = [], []
    with tempfile.TemporaryDirectory() as directory:
        try:
            exports = export_table.rows(args.table)
            for language, (reader, _, _) in LANGUAGES.items():
                files, reason = getattr(args, language), None
                if not files:
                    files, reason = made_files(language, directory)
                if reason:
                    skipped.append((language, reason))
                    continue
                b = Binding(language)
                for path in files:
                    reader(path, b)
                bindings.append(b)
        except (OSError, export_table.TableError) as error:
            print(f"check_bindings.py: {error}", file=sys.stderr)
            return 1
    return 0 if check(bindings, exports, header_buffer_size(args.header), skipped) else 1


if __name__ == "__main__":
    sys.exit(main())
