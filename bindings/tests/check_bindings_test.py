#!/usr/bin/env python3
"""The table check catches a binding that drifts from the table: a scratch copy of each binding
with one declaration made wrong (a dropped status pointer, an int for a double *, a missing
export, another calling convention, a smaller name buffer) fails, and says which export and how;
the copies as they are pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINDINGS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CHECK = os.path.join(BINDINGS, "check_bindings.py")
SOURCES = {"python": os.path.join(BINDINGS, "python", "tavinsound", "flat.py"),
           "csharp": os.path.join(BINDINGS, "csharp", "TavinSound.cs"),
           "pascal": os.path.join(BINDINGS, "pascal", "TavinSound.pas")}

# (language, what is wrong, text in the binding, its wrong replacement, the lines the check
# prints)
MUTATIONS = [
    ("python", "dropped status pointer", '"GetMasterVolume": (c_int, (_int_out,)),',
     '"GetMasterVolume": (c_int, ()),',
     "FAIL - python: int GetMasterVolume(int *): 0 arguments, the table 1 (int *)"),
    ("python", "int for a double *", '"GetBass": (c_int, (_double_out, _int_out)),',
     '"GetBass": (c_int, (c_int, _int_out)),',
     "FAIL - python: int GetBass(double *, int *): argument 1 is int, the table's is double *"),
    ("python", "a text for a buffer", '"GetDeviceNames": (None, (_text_out, _text_out, _text_out)),',
     '"GetDeviceNames": (None, (c_char_p, _text_out, _text_out)),',
     "FAIL - python: void GetDeviceNames(char *, char *, char *): argument 1 is const char *, "
     "the table's is char *"),
    ("python", "missing export", '    "CloseVirtual_1": (c_int, ()),\n', "",
     "FAIL - python: CloseVirtual_1: not declared"),
    ("python", "small buffer", "NAME_BUFFER_SIZE = 255", "NAME_BUFFER_SIZE = 128",
     "FAIL - python: name buffers of 128 bytes, the header's TAVIN_NAME_BUFFER_SIZE is 255"),
    ("csharp", "dropped status pointer", "int GetMasterVolume(out int status);",
     "int GetMasterVolume();",
     "FAIL - csharp: int GetMasterVolume(int *): 0 arguments, the table 1 (int *)"),
    ("csharp", "int for a double *", "int GetBass(out double level, out int status);",
     "int GetBass(int level, out int status);",
     "FAIL - csharp: int GetBass(double *, int *): argument 1 is int, the table's is double *"),
    ("csharp", "float for a double", "int SetTreble(double level, out int status);",
     "int SetTreble(float level, out int status);",
     "FAIL - csharp: int SetTreble(double, int *): argument 1 is float, the table's is double"),
    ("csharp", "the C convention",
     "[DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]\n"
     "        public static extern int CloseVirtual_1();",
     "[DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]\n"
     "        public static extern int CloseVirtual_1();",
     "FAIL - csharp: int CloseVirtual_1(): not CallingConvention.StdCall"),
    ("csharp", "an export not in the table", "int CloseVirtual_1();", "int CloseVirtual_2();",
     ["FAIL - csharp: CloseVirtual_1: not declared",
      "FAIL - csharp: CloseVirtual_2: declared, but not in the table"]),
    ("pascal", "dropped status pointer", "function GetMasterVolume(out Status: Integer): Integer;",
     "function GetMasterVolume: Integer;",
     "FAIL - pascal: int GetMasterVolume(int *): 0 arguments, the table 1 (int *)"),
    ("pascal", "int for a double *", "function GetBass(out Level: Double; out Status: Integer)",
     "function GetBass(Level: Integer; out Status: Integer)",
     "FAIL - pascal: int GetBass(double *, int *): argument 1 is int, the table's is double *"),
    ("pascal", "a value for an output in a group", "GetMicSliderDetails(out Status, Minimum, Maximum, Step: Integer)",
     "GetMicSliderDetails(out Status: Integer; Minimum, Maximum, Step: Integer)",
     "FAIL - pascal: int GetMicSliderDetails(int *, int *, int *, int *): argument 2 is int, "
     "the table's is int *; argument 3 is int, the table's is int *; argument 4 is int, the "
     "table's is int *"),
    ("pascal", "the C convention", "function CloseVirtual_1: Integer; stdcall;",
     "function CloseVirtual_1: Integer; cdecl;",
     "FAIL - pascal: int CloseVirtual_1(): not stdcall"),
    ("pascal", "another entry name", "external TavinSoundLibrary name 'GetTreble';",
     "external TavinSoundLibrary name 'GetBass';",
     "FAIL - pascal: int GetTreble(double *, int *): its entry name is GetBass"),
]


def run_check(scratch):
    arguments = [sys.executable, CHECK] + [f"--{language}={path}" for language, path in scratch.items()]
    return subprocess.run(arguments, capture_output=True, text=True)


class CheckBindingsTest(unittest.TestCase):
    def scratch(self, directory):
        copies = {}
        for language, source in SOURCES.items():
            copies[language] = os.path.join(directory, language + "_" + os.path.basename(source))
            shutil.copyfile(source, copies[language])
        return copies

    def test_the_bindings_as_they_are_pass(self):
        with tempfile.TemporaryDirectory() as directory:
            done = run_check(self.scratch(directory))
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertRegex(done.stdout, r"\n135 passed, 0 failed\n$")

    def test_a_wrong_declaration_fails(self):
        for language, what, text, wrong, line in MUTATIONS:
            with self.subTest(language=language, what=what), \
                    tempfile.TemporaryDirectory() as directory:
                copies = self.scratch(directory)
                with open(copies[language], encoding="utf-8") as f:
                    source = f.read()
                self.assertEqual(source.count(text), 1, f"the binding no longer holds {text!r}")
                with open(copies[language], "w", encoding="utf-8") as f:
                    f.write(source.replace(text, wrong))
                done = run_check(copies)
                self.assertEqual(done.returncode, 1, done.stdout)
                failures = [l for l in done.stdout.splitlines() if l.startswith("FAIL")]
                self.assertEqual(failures, [line] if isinstance(line, str) else line)


if __name__ == "__main__":
    unittest.main()
