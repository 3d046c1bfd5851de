"""The simulated sound system under libtavinsound.so, for the tests: TAVINSIM_LIBRARY names
libtavinsim.so (the one libtavinsound.so runs on), TAVINSOUND_LIBRARY the library. Without them
the tests are skipped."""
import ctypes
import json
import os
import unittest

import tavinsound
from tavinsound import flat


def require():
    """Loads both libraries, or skips the calling test with the reason."""
    for variable in (flat.LIBRARY_VARIABLE, "TAVINSIM_LIBRARY"):
        if not os.environ.get(variable):
            raise unittest.SkipTest(f"{variable} is not set: no library to test against")
    flat.load()
    sim = ctypes.CDLL(os.environ["TAVINSIM_LIBRARY"])
    sim.TavinSim_Snapshot.restype = ctypes.c_char_p
    return sim


def reset(sim):
    """Nothing open, and the reference card as built in."""
    flat.CloseSoundCard(0)
    flat.CloseVirtual_1()
    tavinsound._open_card = None
    tavinsound._open_virtual = None
    sim.TavinSim_LoadDefault()


def load_full_card(sim):
    """Loads the card that holds every control of the table (TAVIN_FULL_CARD names it), or
    skips the calling test with the reason."""
    path = os.environ.get("TAVIN_FULL_CARD")
    if not path:
        raise unittest.SkipTest("TAVIN_FULL_CARD is not set: no card with every control")
    if sim.TavinSim_LoadFile(os.fsencode(path)) != 0:
        raise AssertionError(f"the simulator refused {path}")


def accounting(sim):
    return json.loads(sim.TavinSim_Snapshot())["accounting"]
