"""A host's session on the reference card through the Python API: listing, opening, every
control read and set, the virtual device, closing with restore, and the errors a caller sees."""
import unittest

import tavinsound
from tavinsound import OpenError, Range, Status, TavinSoundError

import simulator

# A playback endpoint whose volume opens and whose device topology does not.
NO_TOPOLOGY_CARD = b"""{"endpoints": [{"id": "{0.0.0.00000000}.{no-topology}", "name": "Out",
    "flow": "render", "volume": {"min": -60, "max": 0, "step": 1, "levels": [-10],
    "mute": false}, "topology": false}]}"""


class CardTest(unittest.TestCase):
    def setUp(self):
        self.sim = simulator.require()
        simulator.reset(self.sim)
        self.addCleanup(simulator.reset, self.sim)
        self.playback = tavinsound.playback_devices()
        self.recording = {d.name: d for d in tavinsound.recording_devices()}
        self.speakers, self.headphones = self.playback
        self.mic = self.recording["Microphone (Reference Audio)"]
        self.line = self.recording["Line In (Reference Audio)"]
        self.usb = self.recording["Microphone (USB Reference Mic)"]

    def assertStatus(self, status, read):
        with self.assertRaises(TavinSoundError) as caught:
            read()
        self.assertIs(caught.exception.status, status)

    def test_listing(self):
        self.assertEqual([d.name for d in self.playback],
                         ["Speakers (Reference Audio)", "Headphones (Reference Audio)"])
        self.assertEqual([d.index for d in self.playback], [0, 1])
        self.assertEqual(len(self.recording), 3)
        self.assertTrue(self.speakers.identifier.startswith("{0.0.0.00000000}.{"))

    def test_every_control_and_close_with_restore(self):
        # Any part of an identifier picks the device, in any letter case.
        with tavinsound.open(self.speakers.identifier, self.mic.identifier,
                             self.line.identifier[-13:].upper()) as card:
            self.assertEqual(card.names, ("Speakers (Reference Audio)",
                                          "Microphone (Reference Audio)",
                                          "Line In (Reference Audio)"))
            self.assertEqual(card.master.volume, 10)  # -20 dB below a maximum of 0
            card.master.volume = 40
            self.assertAlmostEqual(card.master.volume, 40, delta=1)
            for control, percent in ((card.line.monitor, 50), (card.mic.monitor, 30),
                                     (card.mic, 60), (card.line, 70)):
                control.volume = percent
                self.assertAlmostEqual(control.volume, percent, delta=1)
            self.assertFalse(card.master.mute)
            card.master.mute = True
            self.assertTrue(card.master.mute)
            for control, value in ((card.line.monitor, "mute"), (card.mic.monitor, "mute"),
                                   (card.mic, "boost"), (card.line, "no_monitor")):
                before = getattr(control, value)
                setattr(control, value, not before)
                self.assertEqual(getattr(control, value), not before)
            self.assertEqual(card.eq_range, Range(-12.0, 12.0, 1.0))
            self.assertEqual(card.treble.db, 2.0)
            card.bass.db = 3.5
            card.treble.db = -2
            card.midrange.db = 1.5  # its result is 1 on every path: only the status counts
            self.assertEqual((card.bass.db, card.treble.db, card.midrange.db), (3.5, -2.0, 1.5))
            # This microphone has a boost switch, no boost level.
            self.assertStatus(Status.NO_CONTROL, lambda: card.mic.boost_level)

        # Closed: what the card held at open is back.
        self.assertTrue(card.closed)
        self.assertStatus(Status.NOT_OPEN, lambda: card.master.volume)
        with tavinsound.open(self.speakers.identifier, self.mic.identifier,
                             self.line.identifier, restore=False) as card:
            self.assertEqual(card.master.volume, 10)
            self.assertEqual((card.master.mute, card.mic.boost, card.line.no_monitor),
                             (False, True, False))
            self.assertEqual((card.bass.db, card.treble.db, card.midrange.db), (0.0, 2.0, 0.0))
        self.assertEqual(simulator.accounting(self.sim)["outstandingRefs"], 0)

    def test_boost_level_and_virtual_device(self):
        with tavinsound.open_virtual(self.headphones.identifier) as headphones:
            with tavinsound.open(playback=self.speakers.identifier,
                                 mic=self.usb.identifier) as card:
                self.assertEqual(card.mic.boost_level, 20)
                self.assertEqual(card.mic.boost_range, Range(0, 30, 10))
                card.mic.boost_level = 10
                self.assertEqual(card.mic.boost_level, 10)
                self.assertStatus(Status.NO_CONTROL, lambda: card.mic.boost)
                self.assertStatus(Status.NO_CONTROL, lambda: card.line.volume)
                self.assertEqual(card.names.line, None)
            self.assertEqual(headphones.volume, 31)  # -10 dB
            headphones.volume = 80
            headphones.mute = True
            # The virtual device outlives the sound card until its own close.
            self.assertEqual((headphones.volume, headphones.mute), (80, True))
        self.assertStatus(Status.NO_CONTROL, lambda: headphones.volume)
        with tavinsound.open(mic=self.usb.identifier, restore=False) as card:
            self.assertEqual(card.mic.boost_level, 20, "restored when the card closed")
        account = simulator.accounting(self.sim)
        self.assertEqual((account["outstandingRefs"], account["outstandingStrings"],
                          account["comInitDepth"], account["overReleases"]), (0, 0, 0, 0))

    def test_default_devices(self):
        with tavinsound.open_defaults() as card:
            self.assertEqual(card.names, ("Speakers (Reference Audio)",
                                          "Microphone (Reference Audio)", None))
            card.mic.volume = 100
            self.assertEqual(card.mic.volume, 100)
            self.assertStatus(Status.NO_CONTROL, lambda: card.line.no_monitor)

    def test_errors(self):
        with self.assertRaises(OpenError) as caught:
            tavinsound.open(self.speakers.identifier, "no such microphone", "nor line")
        self.assertEqual(caught.exception.failed, ("mic", "line"))
        self.assertEqual(caught.exception.result, 3 ^ 6)
        # Nothing stays open after a failed open.
        self.assertStatus(Status.NOT_OPEN, lambda: tavinsound.SoundCard(True).master.volume)
        with self.assertRaises(OpenError) as caught:
            tavinsound.open_virtual("no such endpoint")
        self.assertEqual(caught.exception.failed, ("virtual",))
        self.assertRaises(ValueError, tavinsound.open)
        # A NUL would end the text early, and the shorter text would find another endpoint.
        self.assertRaises(ValueError, tavinsound.open, self.speakers.identifier[:12] + "\0x")
        for text in ("", None, "{0.0.0\0no such endpoint"):
            self.assertRaises(ValueError, tavinsound.open_virtual, text)
        with tavinsound.open_virtual(self.headphones.identifier) as headphones:
            self.assertRaises(RuntimeError, tavinsound.open_virtual, self.speakers.identifier)
            self.assertEqual(headphones.volume, 31, "the first virtual device stays open")
        with tavinsound.open(self.speakers.identifier) as card:
            self.assertRaises(RuntimeError, tavinsound.open, self.speakers.identifier)
            for wrong, error in ((101, ValueError), (-1, ValueError), (50.0, TypeError),
                                 (True, TypeError)):
                with self.assertRaises(error, msg=repr(wrong)):
                    card.master.volume = wrong
            self.assertEqual(card.master.volume, 10, "nothing was written")

    def test_failed_virtual_open_holds_nothing(self):
        # The library keeps the endpoint's volume when only its topology fails to open.
        self.assertEqual(self.sim.TavinSim_Load(NO_TOPOLOGY_CARD), 0)
        with self.assertRaises(OpenError):
            tavinsound.open_virtual("no-topology")
        self.assertEqual(simulator.accounting(self.sim)["outstandingRefs"], 0)
        self.assertStatus(Status.NO_CONTROL, lambda: tavinsound.VirtualDevice().volume)


if __name__ == "__main__":
    unittest.main()
