#!/usr/bin/env python3
"""The Pascal unit's include file follows the table: a control added to a scratch copy of the
table (a GetLineBoost/SetLineBoost pair) is declared and listed by name in the made file, and
the unit compiles against it unchanged; a row whose parameters do not fit its family stops the
generator with a message naming the export, rows that do not pair into a control with one
naming the control.

  make_exports_test.py [FPC]     with FPC, the unit is compiled against the made file too
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "make_exports.py")
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import export_table  # noqa: E402

FPC = None

NEW_ROWS = ('  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n'
            '  X(SetLineBoost, 46, int, VALUE_STATUS, SWITCH_SET, lineBoostSwitch, "line-boost") \\\n')


def scratch_table(directory, rows):
    """A copy of the table with rows put after SetNoMonitor's."""
    with open(export_table.TABLE, encoding="ascii") as f:
        text = f.read()
    anchor = re.search(r"^  X\(SetNoMonitor, .*\n", text, re.MULTILINE)
    path = os.path.join(directory, os.path.basename(export_table.TABLE))
    with open(path, "w", encoding="ascii") as f:
        f.write(text[:anchor.end()] + rows + text[anchor.end():])
    return path


def generate(table, output):
    return subprocess.run([sys.executable, GENERATOR, "--table", table, output],
                          capture_output=True, text=True)


class MakeExportsTest(unittest.TestCase):
    def test_a_new_control_reaches_the_unit(self):
        with tempfile.TemporaryDirectory() as directory:
            output = os.path.join(directory, "TavinSoundExports.inc")
            done = generate(scratch_table(directory, NEW_ROWS), output)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(output, encoding="ascii") as f:
                text = f.read()
            self.assertIn("function GetLineBoost(out Status: Integer): Integer; stdcall; "
                          "external TavinSoundLibrary name 'GetLineBoost';\n", text)
            self.assertIn("function SetLineBoost(Value: Integer; out Status: Integer): Integer; "
                          "stdcall; external TavinSoundLibrary name 'SetLineBoost';\n", text)
            self.assertIn("(Name: 'line-boost'; Kind: tckSwitch; OnVirtualDevice: False;\n"
                          "     GetInteger: GetLineBoost; SetInteger: SetLineBoost; "
                          "GetLevel: nil; SetLevel: nil)", text)
            # The table's controls and the new one, counted from 0.
            controls = {e.control for e in export_table.rows()
                        if e.kind.endswith(("_GET", "_SET"))}
            self.assertIn(f"TavinControls: array[0..{len(controls)}] of TTavinControl", text)
            if FPC is None:
                self.skipTest("no fpc given: the unit is not compiled against the made file")
            units = os.path.join(directory, "units")
            os.mkdir(units)
            done = subprocess.run([FPC, "-l-", "-vw", "-Sew", f"-FU{units}", f"-Fi{directory}",
                                   os.path.join(HERE, "TavinSound.pas")],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_a_row_that_does_not_fit_its_family_is_refused(self):
        # A switch's getter that writes a level, and a setter taking two values where one fits.
        cases = [
            ('  X(GetLineBoost, 45, int, LEVEL_OUT_STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n',
             "GetLineBoost: a SWITCH_GET takes (int *) and returns int"),
            ('  X(SetLineBoost, 45, int, LEVEL_STATUS, VOLUME_SET, lineEndpointVolume, "line") \\\n',
             "SetLineBoost: a VOLUME_SET takes (int, int *) and returns int"),
        ]
        for rows, message in cases:
            with self.subTest(message=message):
                done, made = self.refused(rows)
                self.assertEqual(done.stderr.strip(), "make_exports.py: " + message)
                self.assertFalse(made)

    def test_rows_that_do_not_pair_into_a_control_are_refused(self):
        # export_table.controls() refuses them (its test holds its messages); the generator
        # stops, naming the control and its rows.
        done, made = self.refused(
            '  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "master") \\\n')
        self.assertTrue(done.stderr.startswith("make_exports.py: the control 'master' "),
                        done.stderr)
        self.assertIn("GetMasterVolume", done.stderr)
        self.assertIn("GetLineBoost", done.stderr)
        self.assertFalse(made)

    def refused(self, rows):
        """Runs the generator on the table with rows added; it must exit with 1. (the run,
        whether it wrote its output)"""
        with tempfile.TemporaryDirectory() as directory:
            output = os.path.join(directory, "TavinSoundExports.inc")
            done = generate(scratch_table(directory, rows), output)
            self.assertEqual(done.returncode, 1, done.stdout)
            return done, os.path.exists(output)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        FPC = sys.argv.pop(1)
    unittest.main()
