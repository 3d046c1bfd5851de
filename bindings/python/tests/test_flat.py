"""The functions as exported: every one found with its declared types, and the results a host
reads before anything is open and past the end of the listing."""
import ctypes
import unittest

from tavinsound import flat

import simulator


class FlatTest(unittest.TestCase):
    def setUp(self):
        self.sim = simulator.require()
        simulator.reset(self.sim)

    def test_every_export_is_found_with_its_types(self):
        self.assertGreaterEqual(len(flat.EXPORTS), 44)  # the DLL's fixed 44, and any the table gains
        for name, (result, arguments) in flat.EXPORTS.items():
            function = getattr(flat, name)
            self.assertEqual(function.restype, result, name)
            self.assertEqual(tuple(function.argtypes), arguments, name)

    def test_status_before_anything_is_open(self):
        status = ctypes.c_int(-1)
        level = ctypes.c_double(7.0)
        cases = [  # (call, result, status)
            (lambda: flat.GetMasterVolume(ctypes.byref(status)), 0, flat.STATUS_NOT_OPEN),
            (lambda: flat.SetBass(2.0, ctypes.byref(status)), 1, flat.STATUS_NOT_OPEN),
            (lambda: flat.GetMidRange(ctypes.byref(level), ctypes.byref(status)), 1,
             flat.STATUS_NOT_OPEN),
            (lambda: flat.SetMicSliderBoost(10, ctypes.byref(status)), 1, flat.STATUS_NOT_OPEN),
            # The virtual device's accessors do not look at the sound card.
            (lambda: flat.GetVirtualVolume(ctypes.byref(status)), 0, flat.STATUS_NO_CONTROL),
            (lambda: flat.SetVirtualMute(1, ctypes.byref(status)), 0, flat.STATUS_NO_CONTROL),
        ]
        for call, result, expected in cases:
            status.value = -1
            self.assertEqual(call(), result)
            self.assertEqual(status.value, expected)
        minimum, maximum, step = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
        self.assertEqual(flat.GetEQRange(ctypes.byref(minimum), ctypes.byref(maximum),
                                         ctypes.byref(step)), flat.STATUS_NOT_OPEN)
        details = [ctypes.c_int(-1) for _ in range(4)]
        self.assertEqual(flat.GetMicSliderDetails(*(ctypes.byref(d) for d in details)), 1)
        self.assertEqual(details[0].value, flat.STATUS_NOT_OPEN, "the status comes first")

    def test_listing_past_the_end_writes_nothing(self):
        count = ctypes.c_int(-1)
        self.assertEqual(flat.GetNumberPlayDevices(ctypes.byref(count)), 0)
        self.assertEqual(count.value, 2)
        self.assertEqual(flat.GetNumberRecordDevices(ctypes.byref(count)), 0)
        self.assertEqual(count.value, 3)
        name = ctypes.create_string_buffer(b"untouched", flat.NAME_BUFFER_SIZE)
        identifier = ctypes.create_string_buffer(flat.NAME_BUFFER_SIZE)
        self.assertEqual(flat.GetPlayBackDevice(2, name, identifier), -1)
        self.assertEqual(flat.GetRecordDevice(3, name, identifier), 3)
        self.assertEqual(flat.GetRecordDevice(0xFFFFFFFF, name, identifier), 3)
        self.assertEqual(name.value, b"untouched")
        self.assertEqual(flat.GetPlayBackDevice(0, name, identifier), 0)
        self.assertEqual(name.value, b"Speakers (Reference Audio)")


if __name__ == "__main__":
    unittest.main()
