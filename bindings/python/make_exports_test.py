#!/usr/bin/env python3
"""make_exports.py against copies of the table: a new control's row pair reaches the module of
the exports (its ctypes declarations, and the control by name on its device); rows the
binding cannot hold stop the generator with a message naming the control."""
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import export_table  # noqa: E402
import make_exports  # noqa: E402

LINE_BOOST = ('  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n'
              '  X(SetLineBoost, 46, int, VALUE_STATUS, SWITCH_SET, lineBoostSwitch, "line-boost") \\\n')


def rows_with(added):
    """The table's rows with `added` put before its first accessor row."""
    with open(export_table.TABLE, encoding="ascii") as f:
        text = f.read()
    first = re.search(r"^  X\(GetMasterVolume, .*\n", text, re.MULTILINE)
    with tempfile.TemporaryDirectory() as directory:
        table = os.path.join(directory, os.path.basename(export_table.TABLE))
        with open(table, "w", encoding="ascii") as f:
            f.write(text[:first.start()] + added + text[first.start():])
        return export_table.rows(table)


def module(rows):
    """The made module's names, as the package would import them."""
    names = {}
    exec(make_exports.module_text(rows), names)  # noqa: S102 - our own generated text
    return names


class MakeExportsTest(unittest.TestCase):
    def test_a_new_control_reaches_the_exports_and_the_controls(self):
        made = module(rows_with(LINE_BOOST))
        result, arguments = made["EXPORTS"]["GetLineBoost"]
        self.assertEqual((result, arguments), (made["c_int"], (made["_int_out"],)))
        self.assertEqual(made["EXPORTS"]["SetLineBoost"],
                         (made["c_int"], (made["c_int"], made["_int_out"])))
        self.assertEqual(made["CONTROLS"]["line-boost"],
                         ("SWITCH", "GetLineBoost", "SetLineBoost", "card"))
        # The table's own exports and controls are all still there, the range queries not as
        # controls.
        table = export_table.rows()
        self.assertLessEqual({e.name for e in table}, set(made["EXPORTS"]))
        self.assertNotIn("GetEQRange", {get for _, get, _, _ in made["CONTROLS"].values()})
        self.assertEqual({c for c, v in made["CONTROLS"].items() if v[3] == "virtual"},
                         {"virtual", "virtual-mute"})

    def test_rows_the_binding_cannot_hold_are_refused(self):
        # A control without its setter is this binding's refusal; rows that do not pair into a
        # control are export_table.controls()' (its test holds its messages): the generator
        # stops on them too, naming the control and the rows.
        cases = [
            ('  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n',
             make_exports.MakeError, ["the control 'line-boost' has no setter in the table"]),
            ('  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "line-boost") \\\n'
             '  X(SetLineBoost, 46, int, VALUE_STATUS, VOLUME_SET, lineBoostSwitch, "line-boost") \\\n',
             export_table.TableError, ["'line-boost'", "GetLineBoost", "SetLineBoost"]),
            ('  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "master") \\\n',
             export_table.TableError, ["'master'", "GetLineBoost", "GetMasterVolume"]),
        ]
        for added, error, named in cases:
            with self.subTest(named=named):
                with self.assertRaises(error) as raised:
                    make_exports.module_text(rows_with(added))
                for text in named:
                    self.assertIn(text, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
