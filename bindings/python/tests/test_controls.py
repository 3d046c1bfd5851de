"""Every control by its name on the card that holds them all (tests/cards/api-full.json): the
names each device has are the table's,
each read and write goes through the control's own accessors (held against the functions as
exported), values come back in the family's type, and names the device lacks are refused."""
import ctypes
import os
import sys
import unittest

import tavinsound
from tavinsound import Status, TavinSoundError, UnknownControlError, flat

import simulator

# A value to write in each family, which the card keeps as it is (a volume may read back one
# percent off).
WRITTEN = {"VOLUME": 40, "TONE": 1.5, "MIDRANGE": -2.5, "BOOST": 10}
TYPES = {"VOLUME": int, "SWITCH": bool, "TONE": float, "MIDRANGE": float, "BOOST": int}


def table_controls():
    """{control: {family, device, GET, SET}} as scripts/export_table.py pairs the table's rows,
    independently of the binding's made module; TAVIN_SCRIPTS names the scripts folder."""
    scripts = os.environ.get("TAVIN_SCRIPTS")
    if not scripts:
        raise unittest.SkipTest("TAVIN_SCRIPTS is not set: the table cannot be read")
    sys.path.insert(0, scripts)
    try:
        import export_table
    finally:
        sys.path.remove(scripts)
    return {c.name: {"family": c.family, "device": c.device, "GET": c.getter, "SET": c.setter}
            for c in export_table.controls(export_table.rows())}


def flat_read(getter):
    """(value, status) of a getter (the table's row) called as exported: a level comes through
    its first pointer, other values as its result."""
    status = ctypes.c_int(-1)
    function = getattr(flat, getter.name)
    if getter.parameters[0][0] == "double *":
        level = ctypes.c_double()
        function(ctypes.byref(level), ctypes.byref(status))
        return level.value, status.value
    return function(ctypes.byref(status)), status.value


class ControlsTest(unittest.TestCase):
    def setUp(self):
        self.sim = simulator.require()
        self.table = table_controls()
        simulator.reset(self.sim)
        self.addCleanup(simulator.reset, self.sim)
        simulator.load_full_card(self.sim)
        playback = {d.name: d for d in tavinsound.playback_devices()}
        self.speakers = playback["Speakers (API Test Audio)"]
        self.virtual = playback["Virtual Cable (API Test)"]
        recording = {d.name: d for d in tavinsound.recording_devices()}
        self.mic = recording["Microphone (API Test Audio)"].identifier
        self.line = recording["Line In (API Test Audio)"].identifier
        self.usb = recording["USB Microphone (API Test)"].identifier

    def check_every_control(self, controls, device):
        """Reads and writes each of the device's controls by name; returns the names that the
        open devices have (the others report NO_CONTROL, as their getters do)."""
        present = set()
        for name in controls:
            entry = self.table[name]
            with self.subTest(control=name):
                self.assertEqual(entry["device"], device)
                self.assertEqual(controls.family(name), entry["family"])
                value, status = flat_read(entry["GET"])
                if status != Status.OK:
                    with self.assertRaises(TavinSoundError) as caught:
                        controls[name]
                    self.assertEqual(caught.exception.status, status)
                    self.assertEqual(caught.exception.function, entry["GET"].name)
                    continue
                present.add(name)
                read = controls[name]
                self.assertIs(type(read), TYPES[entry["family"]])
                self.assertEqual(read, value)
                written = WRITTEN.get(entry["family"], not read)
                controls[name] = written
                self.assertAlmostEqual(flat_read(entry["GET"])[0], written, delta=1)
                self.assertAlmostEqual(controls[name], written, delta=1)
        return present

    def test_the_names_are_the_tables(self):
        card = {n for n, e in self.table.items() if e["device"] == "card"}
        virtual = {n for n, e in self.table.items() if e["device"] == "virtual"}
        self.assertEqual(set(tavinsound.SoundCard.controls), card)
        self.assertEqual(set(tavinsound.VirtualDevice.controls), virtual)
        self.assertEqual(virtual, {"virtual", "virtual-mute"})
        self.assertIn("no-monitor", tavinsound.SoundCard.controls)
        self.assertNotIn("virtual", tavinsound.SoundCard.controls)
        self.assertNotIn("master", tavinsound.VirtualDevice.controls)

    def test_every_card_control_by_name(self):
        # The card's own microphone has a boost switch, the USB one a boost level: between the
        # two openings every control of the card is there once.
        present = set()
        with tavinsound.open(self.speakers.identifier, self.mic, self.line) as card:
            present |= self.check_every_control(card.controls, "card")
            self.assertNotIn("mic-boost-level", present)
        with tavinsound.open(self.speakers.identifier, self.usb) as card:
            present |= self.check_every_control(card.controls, "card")
        self.assertEqual(present, set(tavinsound.SoundCard.controls))
        # Closed: the status a named property reports.
        with self.assertRaises(TavinSoundError) as caught:
            card.controls["bass"]
        self.assertIs(caught.exception.status, Status.NOT_OPEN)

    def test_virtual_device_controls_by_name(self):
        with tavinsound.open_virtual(self.virtual.identifier) as cable:
            present = self.check_every_control(cable.controls, "virtual")
            self.assertEqual(present, {"virtual", "virtual-mute"})
            self.assertEqual((cable.volume, cable.mute),
                             (cable.controls["virtual"], cable.controls["virtual-mute"]))
            # No sound card is open: its controls fail with their getters' status.
            with self.assertRaises(TavinSoundError) as caught:
                tavinsound.SoundCard.controls["master"]
            self.assertIs(caught.exception.status, Status.NO_CONTROL)
            self.assertEqual(flat_read(self.table["master"]["GET"]), (0, Status.NO_CONTROL))

    def test_refused_names_and_values(self):
        with tavinsound.open(self.speakers.identifier, self.mic, self.line) as card:
            master = card.master.volume
            cases = [  # (controls, name, what the message says)
                (card.controls, "loudness", "no control is named 'loudness'"),
                (card.controls, "Master", "no control is named 'Master'"),
                (card.controls, "virtual", "'virtual' belongs to the virtual device"),
                (tavinsound.VirtualDevice.controls, "master",
                 "'master' belongs to the sound card"),
            ]
            for controls, name, message in cases:
                with self.subTest(name=name):
                    for use in (lambda: controls[name],
                                lambda: controls.__setitem__(name, 1)):
                        with self.assertRaises(UnknownControlError) as caught:
                            use()
                        self.assertIsInstance(caught.exception, TavinSoundError)
                        self.assertIsInstance(caught.exception, KeyError)
                        self.assertEqual(caught.exception.control, name)
                        self.assertIn(message, str(caught.exception))
                    self.assertIsNone(controls.get(name))
            for name, wrong, error in (("master", 101, ValueError), ("master", 50.0, TypeError),
                                       ("master", True, TypeError),
                                       ("mic-boost-level", 10.0, TypeError)):
                with self.subTest(name=name, value=wrong):
                    self.assertRaises(error, card.controls.__setitem__, name, wrong)
            self.assertEqual(card.master.volume, master, "nothing was written")


if __name__ == "__main__":
    unittest.main()
