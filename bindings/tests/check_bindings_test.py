#!/usr/bin/env python3
"""The table check catches a binding that drifts from the table: each binding's declarations
as its make_exports.py makes them, in a scratch directory beside a copy of its hand-written
source, with one declaration made wrong (a dropped status pointer, an int for a double *, a
missing export, one declared twice, another calling convention, a smaller name buffer) fail, and
the check says which export and how; the files as they are made pass, and so does the check of
this tree's bindings run with no option."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINDINGS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CHECK = os.path.join(BINDINGS, "check_bindings.py")
sys.path.insert(0, os.path.join(BINDINGS, "..", "scripts"))
import export_table  # noqa: E402

# language: (the file its make_exports.py makes, its hand-written source)
FILES = {"python": ("_exports.py", os.path.join("python", "tavinsound", "flat.py")),
         "csharp": ("TavinSoundExports.cs", os.path.join("csharp", "TavinSound.cs")),
         "pascal": ("TavinSoundExports.inc", os.path.join("pascal", "TavinSound.pas"))}
CS_ATTRIBUTE = "[DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]"

# (language, the file made wrong: "made" or "source", what is wrong, text in the file, its wrong
# replacement, the lines the check prints)
MUTATIONS = [
    ("python", "made", "dropped status pointer", '"GetMasterVolume": (c_int, (_int_out,)),',
     '"GetMasterVolume": (c_int, ()),',
     "FAIL - python: int GetMasterVolume(int *): 0 arguments, the table 1 (int *)"),
    ("python", "made", "int for a double *", '"GetBass": (c_int, (_double_out, _int_out)),',
     '"GetBass": (c_int, (c_int, _int_out)),',
     "FAIL - python: int GetBass(double *, int *): argument 1 is int, the table's is double *"),
    ("python", "made", "a text for a buffer", '"GetDeviceNames": (None, (_text_out, _text_out, _text_out)),',
     '"GetDeviceNames": (None, (c_char_p, _text_out, _text_out)),',
     "FAIL - python: void GetDeviceNames(char *, char *, char *): argument 1 is const char *, "
     "the table's is char *"),
    ("python", "made", "missing export", '    "CloseVirtual_1": (c_int, ()),\n', "",
     "FAIL - python: CloseVirtual_1: not declared"),
    ("python", "source", "small buffer", "NAME_BUFFER_SIZE = 255", "NAME_BUFFER_SIZE = 128",
     "FAIL - python: name buffers of 128 bytes, the header's TAVIN_NAME_BUFFER_SIZE is 255"),
    ("csharp", "made", "dropped status pointer", "int GetMasterVolume(out int status);",
     "int GetMasterVolume();",
     "FAIL - csharp: int GetMasterVolume(int *): 0 arguments, the table 1 (int *)"),
    ("csharp", "made", "int for a double *", "int GetBass(out double level, out int status);",
     "int GetBass(int level, out int status);",
     "FAIL - csharp: int GetBass(double *, int *): argument 1 is int, the table's is double *"),
    ("csharp", "made", "float for a double", "int SetTreble(double level, out int status);",
     "int SetTreble(float level, out int status);",
     "FAIL - csharp: int SetTreble(double, int *): argument 1 is float, the table's is double"),
    ("csharp", "made", "declared twice", "int CloseVirtual_1();",
     f"int CloseVirtual_1();\n        {CS_ATTRIBUTE}\n        public static extern int CloseVirtual_1();",
     "FAIL - csharp: CloseVirtual_1: declared twice (again in TavinSoundExports.cs)"),
    ("csharp", "made", "the C convention",
     f"{CS_ATTRIBUTE}\n        public static extern int CloseVirtual_1();",
     "[DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]\n"
     "        public static extern int CloseVirtual_1();",
     "FAIL - csharp: int CloseVirtual_1(): not CallingConvention.StdCall"),
    ("csharp", "made", "an export not in the table", "int CloseVirtual_1();", "int CloseVirtual_2();",
     ["FAIL - csharp: CloseVirtual_1: not declared",
      "FAIL - csharp: CloseVirtual_2: declared, but not in the table"]),
    ("pascal", "made", "dropped status pointer", "function GetMasterVolume(out Status: Integer): Integer;",
     "function GetMasterVolume: Integer;",
     "FAIL - pascal: int GetMasterVolume(int *): 0 arguments, the table 1 (int *)"),
    ("pascal", "made", "int for a double *", "function GetBass(out Level: Double; out Status: Integer)",
     "function GetBass(Level: Integer; out Status: Integer)",
     "FAIL - pascal: int GetBass(double *, int *): argument 1 is int, the table's is double *"),
    ("pascal", "made", "a value for an output in a group", "GetMicSliderDetails(out Status, Minimum, Maximum, Step: Integer)",
     "GetMicSliderDetails(out Status: Integer; Minimum, Maximum, Step: Integer)",
     "FAIL - pascal: int GetMicSliderDetails(int *, int *, int *, int *): argument 2 is int, "
     "the table's is int *; argument 3 is int, the table's is int *; argument 4 is int, the "
     "table's is int *"),
    ("pascal", "made", "the C convention", "function CloseVirtual_1: Integer; stdcall;",
     "function CloseVirtual_1: Integer; cdecl;",
     "FAIL - pascal: int CloseVirtual_1(): not stdcall"),
    ("pascal", "made", "another entry name", "external TavinSoundLibrary name 'GetTreble';",
     "external TavinSoundLibrary name 'GetBass';",
     "FAIL - pascal: int GetTreble(double *, int *): its entry name is GetBass"),
]


def run_check(files=None):
    """The check of {language: [files]}, or of the made files with no option."""
    arguments = [sys.executable, CHECK]
    for language, paths in (files or {}).items():
        arguments += [f"--{language}"] + paths
    return subprocess.run(arguments, capture_output=True, text=True)


class CheckBindingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Each binding's make_exports.py, run once: the cases take copies.
        cls.made = tempfile.TemporaryDirectory()
        cls.languages = [language for language in FILES
                         if os.path.exists(os.path.join(BINDINGS, language, "make_exports.py"))]
        for language in cls.languages:
            made = FILES[language][0]
            generator = os.path.join(BINDINGS, language, "make_exports.py")
            output = os.path.join(cls.made.name, language, made)
            done = subprocess.run([sys.executable, generator, output], capture_output=True,
                                  text=True)
            if done.returncode:
                raise AssertionError(f"{generator}: {done.stderr}")

    @classmethod
    def tearDownClass(cls):
        cls.made.cleanup()

    def scratch(self, directory):
        """{language: [made file, hand-written source]}: copies of what each binding's
        make_exports.py made and of its hand-written source."""
        files = {}
        for language in self.languages:
            made, source = FILES[language]
            os.makedirs(os.path.join(directory, language))
            files[language] = []
            for path in (os.path.join(self.made.name, language, made),
                         os.path.join(BINDINGS, source)):
                files[language].append(os.path.join(directory, language, os.path.basename(path)))
                shutil.copyfile(path, files[language][-1])
        return files

    def test_the_bindings_as_they_are_made_pass(self):
        # One line per export and binding, and one per binding for its name buffers.
        # A language without its make_exports.py is skipped (reported as such).
        count = len(self.languages) * (len(export_table.rows()) + 1)
        missing = len(FILES) - len(self.languages)
        closing = rf"\n{count} passed, 0 failed{f', {missing} skipped' if missing else ''}\n$"
        with tempfile.TemporaryDirectory() as directory:
            for done in (run_check(self.scratch(directory)), run_check()):
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertRegex(done.stdout, closing)

    def test_a_language_without_its_make_exports_is_skipped(self):
        # A tree whose bindings hold only the Python binding: the check of the other two is
        # skipped, with the reason, and the Python binding is still checked.
        with tempfile.TemporaryDirectory() as tree:
            for folder in ("scripts", "include"):
                os.symlink(os.path.join(BINDINGS, "..", folder), os.path.join(tree, folder))
            os.makedirs(os.path.join(tree, "bindings"))
            shutil.copyfile(CHECK, os.path.join(tree, "bindings", "check_bindings.py"))
            os.symlink(os.path.join(BINDINGS, "python"), os.path.join(tree, "bindings", "python"))
            done = subprocess.run([sys.executable, os.path.join(tree, "bindings",
                                                                "check_bindings.py")],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("skip - csharp: bindings/csharp/make_exports.py does not exist", done.stdout)
        self.assertIn("skip - pascal: bindings/pascal/make_exports.py does not exist", done.stdout)
        self.assertRegex(done.stdout, rf"\n{len(export_table.rows()) + 1} passed, 0 failed, "
                                      rf"2 skipped\n$")

    def test_a_wrong_declaration_fails(self):
        for language, which, what, text, wrong, line in MUTATIONS:
            with self.subTest(language=language, what=what), \
                    tempfile.TemporaryDirectory() as directory:
                if language not in self.languages:
                    self.skipTest(f"bindings/{language}/make_exports.py does not exist")
                files = self.scratch(directory)
                path = files[language][0 if which == "made" else 1]
                with open(path, encoding="utf-8") as f:
                    source = f.read()
                self.assertEqual(source.count(text), 1, f"{path} no longer holds {text!r}")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(source.replace(text, wrong))
                done = run_check(files)
                self.assertEqual(done.returncode, 1, done.stdout)
                failures = [l for l in done.stdout.splitlines() if l.startswith("FAIL")]
                self.assertEqual(failures, [line] if isinstance(line, str) else line)


if __name__ == "__main__":
    unittest.main()
