#!/usr/bin/env python3
"""make_exports.py against copies of the table: a new control's row pair reaches NativeMethods
and the controls by name (and, where mcs is installed, compiles with TavinSound.cs untouched);
rows the binding cannot hold, or that do not pair into a control, are refused, naming the
export or the control."""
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

LINE_BOOST = ('  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n'
              '  X(SetLineBoost, 46, int, VALUE_STATUS, SWITCH_SET, lineBoostSwitch, "line-boost") \\\n')


class MakeExportsTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.directory)
        with open(export_table.TABLE, encoding="ascii") as f:
            self.table = f.read()

    def generate(self, rows="", replace=None):
        """Runs the generator on the table with rows added before the first accessor row (and
        one row replaced by another): (exit status, output text, stderr)."""
        text = self.table
        first = re.search(r"^  X\(GetMasterVolume, .*\n", text, re.MULTILINE)
        text = text[:first.start()] + rows + text[first.start():]
        if replace:
            self.assertIn(replace[0], text)
            text = text.replace(replace[0], replace[1])
        table = os.path.join(self.directory, os.path.basename(export_table.TABLE))
        with open(table, "w", encoding="ascii") as f:
            f.write(text)
        output = os.path.join(self.directory, "out", "TavinSoundExports.cs")
        run = subprocess.run([sys.executable, GENERATOR, output, "--table", table],
                             capture_output=True, text=True)
        generated = ""
        if os.path.exists(output):
            with open(output, encoding="utf-8") as f:
                generated = f.read()
        return run.returncode, generated, run.stderr

    def test_a_new_row_pair_reaches_the_declarations_and_the_controls(self):
        status, text, error = self.generate(LINE_BOOST)
        self.assertEqual(0, status, error)
        self.assertIn("public static extern int GetLineBoost(out int status);", text)
        self.assertIn("public static extern int SetLineBoost(int value, out int status);", text)
        self.assertIn('new ControlEntry("line-boost", ControlKind.Switch, ControlOwner.SoundCard,\n'
                      '                             "GetLineBoost", new IntGetter(NativeMethods.GetLineBoost),\n'
                      '                             "SetLineBoost", new IntSetter(NativeMethods.SetLineBoost)),',
                      text)
        # Each control once, with its owner; the range queries are not controls.
        controls = re.findall(r'new ControlEntry\("([^"]+)", ControlKind\.(\w+), ControlOwner\.(\w+)',
                              text)
        names = [c for c, _, _ in controls]
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual({"virtual", "virtual-mute"},
                         {c for c, _, owner in controls if owner == "VirtualDevice"})
        self.assertIn(("bass", "Tone", "SoundCard"), controls)
        self.assertIn(("midrange", "MidRange", "SoundCard"), controls)
        self.assertIn(("mic-boost-level", "Boost", "SoundCard"), controls)
        self.assertNotIn("GetEQRange\"", text)
        self.assertNotIn("GetMicSliderDetails\"", text)

        mcs = shutil.which("mcs")
        if not mcs:
            self.skipTest("mcs is not installed: the generated file is not compiled")
        generated = os.path.join(self.directory, "out", "TavinSoundExports.cs")
        compiled = subprocess.run([mcs, "-nologo", "-warnaserror", "-target:library",
                                   "-out:" + os.path.join(self.directory, "TavinSound.dll"),
                                   os.path.join(HERE, "TavinSound.cs"), generated],
                                  capture_output=True, text=True)
        self.assertEqual(0, compiled.returncode, compiled.stdout + compiled.stderr)

    def test_rows_the_binding_cannot_hold_are_refused(self):
        cases = [
            ("a getter of another shape",
             '  X(GetLineBoost, 45, int, LEVEL_OUT_STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n',
             None, ["GetLineBoost: a SWITCH getter takes (int *)"]),
            ("a setter whose value is not its family's",
             '  X(SetLineBoost, 46, int, LEVEL_STATUS, BOOST_SET, lineBoostLevel, "line-boost") \\\n',
             None, ["SetLineBoost: a BOOST setter takes (int, int *)"]),
            # Rows that do not pair into a control: export_table.controls() refuses them (its
            # test holds its messages); the generator stops, naming the control and the rows.
            ("a second getter of one control",
             '  X(GetMasterLevel, 45, int, STATUS, VOLUME_GET, masterEndpointVolume, "master") \\\n',
             None, ["the control 'master'", "GetMasterLevel", "GetMasterVolume"]),
            ("getter and setter of different families", "",
             ("X(SetBass, 20, int, LEVEL_STATUS, TONE_SET,", "X(SetBass, 20, int, LEVEL_STATUS, MIDRANGE_SET,"),
             ["the control 'bass'", "GetBass", "SetBass"]),
            ("a control on two objects", "",
             ("SetVirtualMute, 40, int, VALUE_STATUS, SWITCH_SET, virtualEndpointVolume,",
              "SetVirtualMute, 40, int, VALUE_STATUS, SWITCH_SET, masterEndpointVolume,"),
             ["the control 'virtual-mute'", "GetVirtualMute", "SetVirtualMute"]),
        ]
        for what, rows, replace, named in cases:
            with self.subTest(what):
                status, _, error = self.generate(rows, replace)
                self.assertEqual(1, status)
                self.assertTrue(error.startswith("make_exports.py: "), error)
                for text in named:
                    self.assertIn(text, error)


if __name__ == "__main__":
    unittest.main(verbosity=2)
