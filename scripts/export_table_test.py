#!/usr/bin/env python3
"""export_table.controls() on the table and on copies of it with rows added or changed: the
accessor rows pair into one control per name, on its device, the range queries left out; rows
that do not pair are refused with a message naming the control and the rows."""
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_table  # noqa: E402


def rows_with(added="", replace=None):
    """The table's rows with `added` put before its first accessor row, and the text
    replace[0] replaced by replace[1]."""
    with open(export_table.TABLE, encoding="ascii") as f:
        text = f.read()
    first = re.search(r"^  X\(GetMasterVolume, .*\n", text, re.MULTILINE)
    text = text[:first.start()] + added + text[first.start():]
    if replace:
        if replace[0] not in text:
            raise AssertionError(f"not in the table: {replace[0]}")
        text = text.replace(replace[0], replace[1])
    with tempfile.TemporaryDirectory() as directory:
        table = os.path.join(directory, os.path.basename(export_table.TABLE))
        with open(table, "w", encoding="ascii") as f:
            f.write(text)
        return export_table.rows(table)


class ControlsTest(unittest.TestCase):
    def test_the_tables_rows_pair_into_controls(self):
        exports = export_table.rows()
        found = export_table.controls(exports)
        by_name = {c.name: c for c in found}
        self.assertEqual(len(by_name), len(found), "a control listed twice")
        self.assertEqual("master", found[0].name)
        bass = by_name["bass"]
        self.assertEqual(("TONE", "card", "GetBass", "SetBass"),
                         (bass.family, bass.device, bass.getter.name, bass.setter.name))
        self.assertEqual({"virtual", "virtual-mute"},
                         {c.name for c in found if c.device == "virtual"})
        # Every getter and setter row is in exactly one control; the range queries in none,
        # though they carry their control's name.
        paired = [e.name for c in found for e in (c.getter, c.setter) if e]
        self.assertEqual(sorted(e.name for e in exports if e.kind.endswith(("_GET", "_SET"))),
                         sorted(paired))
        self.assertNotIn("GetEQRange", paired)
        self.assertNotIn("GetMicSliderDetails", paired)

    def test_a_control_may_lack_a_getter_or_a_setter(self):
        # Whether a binding can hold such a control is its generator's to say.
        found = export_table.controls(rows_with(
            '  X(SetLineBoost, 45, int, VALUE_STATUS, SWITCH_SET, lineBoostSwitch, "line-boost") \\\n'
            '  X(GetVirtualLevel, 46, int, STATUS, VOLUME_GET, virtualEndpointVolume, "virtual-level") \\\n'))
        line_boost, virtual_level = found[0], found[1]  # in the order of their rows
        self.assertEqual(("line-boost", "SWITCH", "card", None, "SetLineBoost"),
                         (line_boost.name, line_boost.family, line_boost.device,
                          line_boost.getter, line_boost.setter.name))
        self.assertEqual(("virtual-level", "virtual", "GetVirtualLevel", None),
                         (virtual_level.name, virtual_level.device, virtual_level.getter.name,
                          virtual_level.setter))

    def test_rows_that_do_not_pair_are_refused(self):
        cases = [
            ("a second getter",
             '  X(GetMasterLevel, 45, int, STATUS, VOLUME_GET, masterEndpointVolume, "master") \\\n',
             None, "the control 'master' has two getters: GetMasterLevel and GetMasterVolume"),
            ("a second setter", "",
             ("X(SetTreble, 22, int, LEVEL_STATUS, TONE_SET, trebleControl, \"treble\")",
              "X(SetTreble, 22, int, LEVEL_STATUS, TONE_SET, bassControl, \"bass\")"),
             "the control 'bass' has two setters: SetBass and SetTreble"),
            ("rows of two families", "",
             ("X(SetBass, 20, int, LEVEL_STATUS, TONE_SET,",
              "X(SetBass, 20, int, LEVEL_STATUS, MIDRANGE_SET,"),
             "the control 'bass' has rows of two families: GetBass is TONE_GET, "
             "SetBass is MIDRANGE_SET"),
            ("rows on two devices", "",
             ("SetVirtualMute, 40, int, VALUE_STATUS, SWITCH_SET, virtualEndpointVolume,",
              "SetVirtualMute, 40, int, VALUE_STATUS, SWITCH_SET, masterEndpointVolume,"),
             "the control 'virtual-mute' has rows on two devices: GetVirtualMute is on the "
             "virtual device (slot virtualEndpointVolume), SetVirtualMute on the sound card "
             "(slot masterEndpointVolume)"),
            ("a getter without a control name",
             '  X(GetLineBoost, 45, int, STATUS, SWITCH_GET, lineBoostSwitch, "") \\\n',
             None, "GetLineBoost: a SWITCH_GET row without a control name"),
        ]
        for what, added, replace, message in cases:
            with self.subTest(what):
                exports = rows_with(added, replace)
                with self.assertRaises(export_table.TableError) as raised:
                    export_table.controls(exports)
                self.assertEqual(message, str(raised.exception))

    def test_a_range_query_needs_no_control_name(self):
        exports = rows_with("", ('EQ_RANGE, bassControl, "bass"', 'EQ_RANGE, bassControl, ""'))
        self.assertIn("bass", [c.name for c in export_table.controls(exports)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
