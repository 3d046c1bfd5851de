"""TavinSound from Python: the sound card's mixer, tone controls and microphone boost.

    import tavinsound

    for device in tavinsound.playback_devices():
        print(device.index, device.name, device.identifier)

    speakers = tavinsound.playback_devices()[0]
    with tavinsound.open(playback=speakers.identifier, mic="b36eb598") as card:
        card.master.volume = 50          # percent
        card.bass.db = 3.5               # decibels
        card.mic.boost = True
        print(card.master.mute, card.treble.db, card.names.mic)
    # leaving the block closes the card and writes back what it held when it was opened

Every control is also reached by its name, the one the table of the exports gives it, through
the controls mapping of the sound card and of the virtual device (whose controls are its volume
and mute, "virtual" and "virtual-mute"):

        print(list(card.controls))      # "master", "master-mute", "bass", ...
        card.controls["no-monitor"] = True
        level = card.controls["mic-boost-level"]

A device is picked by a text found in its endpoint identifier (letter case ignored), or
open_defaults() takes the system's defaults. Reading or setting a control raises
TavinSoundError carrying the library's status (Status.NOT_OPEN, NO_CONTROL when the card has no
such control, FAILED). The library keeps one sound card and one virtual device per process;
this module makes its calls one at a time. The functions as exported are in tavinsound.flat.
"""
import collections.abc
import ctypes
import enum
import sys
import threading
from collections import namedtuple

from . import flat
from ._exports import CONTROLS as _CONTROLS

__all__ = ["Status", "TavinSoundError", "OpenError", "UnknownControlError", "Device",
           "DeviceNames", "Range", "playback_devices", "recording_devices", "open",
           "open_defaults", "open_virtual", "SoundCard", "VirtualDevice", "Controls", "flat"]
__version__ = "1.0.0"

# Texts passed in are read in the system's ANSI code page; friendly names come back as the low
# byte of each UTF-16 unit, which is Latin-1 read back.
TEXT_ENCODING = "mbcs" if sys.platform == "win32" else "latin-1"
NAME_ENCODING = "latin-1"

_lock = threading.RLock()


class Status(enum.IntEnum):
    OK = flat.STATUS_OK
    NO_CONTROL = flat.STATUS_NO_CONTROL  # the control was not found when its device was opened
    FAILED = flat.STATUS_FAILED  # the sound system refused the call on the control
    NOT_OPEN = flat.STATUS_NOT_OPEN  # no device is open


class TavinSoundError(Exception):
    """A call that failed: function, the status it reported (a Status, or None where the call
    reports none) and its result."""

    def __init__(self, function, status=None, result=None, message=None):
        self.function = function
        self.status = None if status is None else _status(status)
        self.result = result
        if message is None:
            if self.status is not None:
                message = f"{function}: {self.status.name.lower().replace('_', ' ')}"
            else:
                message = f"{function} failed ({result})"
        super().__init__(message)


class OpenError(TavinSoundError):
    """Opening failed for the devices in failed ("playback", "mic", "line", "capture",
    "virtual"); nothing stays open."""

    def __init__(self, function, result, failed):
        self.failed = tuple(failed)
        super().__init__(function, None, result,
                         f"{function}: could not open {', '.join(self.failed)}")


Device = namedtuple("Device", "index name identifier")
DeviceNames = namedtuple("DeviceNames", "playback mic line")
Range = namedtuple("Range", "minimum maximum step")


def _status(code):
    try:
        return Status(code)
    except ValueError:
        return code


def _text(value):
    """A device text as the library reads it. A NUL would end the text there, and the library
    would look for what came before it: refused."""
    if value is None:
        return b""
    text = value if isinstance(value, bytes) else value.encode(TEXT_ENCODING)
    if b"\0" in text:
        raise ValueError(f"a device text cannot hold a NUL: {value!r}")
    return text


def _call(name, *arguments):
    with _lock:
        return getattr(flat, name)(*arguments)


def _with_status(name, *arguments):
    """Calls an accessor whose status pointer comes last; raises unless the status is OK."""
    status = ctypes.c_int(-1)
    result = _call(name, *arguments, ctypes.byref(status))
    if status.value != Status.OK:
        raise TavinSoundError(name, status.value, result)
    return result


def _percent(value):
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"a volume is a whole percentage, not {value!r}")
    if not 0 <= value <= 100:
        raise ValueError(f"a volume is 0 to 100 %, not {value}")
    return value


def _whole_decibels(value):
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"the boost level is whole decibels, not {value!r}")
    return value


def _read_int(get):
    return _with_status(get)


def _read_switch(get):
    return bool(_with_status(get))


def _read_level(get):
    level = ctypes.c_double()
    _with_status(get, ctypes.byref(level))
    return level.value


# Each family of accessors from Python: (read(getter) -> value, value -> the setter's argument).
# Volumes are whole percentages, switches booleans, tone levels decibels (float), boost levels
# whole decibels.
_FAMILIES = {
    "VOLUME": (_read_int, _percent),
    "SWITCH": (_read_switch, lambda on: 1 if on else 0),
    "TONE": (_read_level, float),
    "MIDRANGE": (_read_level, float),
    "BOOST": (_read_int, _whole_decibels),
}


def _accessors(family, get, set, doc):
    """A property over a pair of accessors of a family."""
    read, argument = _FAMILIES[family]
    return property(lambda self: read(get), lambda self, value: _with_status(set, argument(value)),
                    doc=doc)


def _volume(get, set, doc):
    return _accessors("VOLUME", get, set, doc)


def _switch(get, set, doc):
    return _accessors("SWITCH", get, set, doc)


# Controls by name.

_DEVICE_NAMES = {"card": "sound card", "virtual": "virtual device"}


class UnknownControlError(TavinSoundError, KeyError):
    """A control name that the device does not have: control is the name. A KeyError too, as
    a mapping's missing key is."""

    def __init__(self, control, device):
        self.control = control
        entry = _CONTROLS.get(control) if isinstance(control, str) else None
        if entry is not None:
            message = (f"the control {control!r} belongs to the {_DEVICE_NAMES[entry[3]]}, "
                       f"not the {_DEVICE_NAMES[device]}")
        else:
            names = ", ".join(n for n, e in _CONTROLS.items() if e[3] == device)
            message = (f"no control is named {control!r}; the {_DEVICE_NAMES[device]}'s "
                       f"controls are {names}")
        super().__init__(None, message=message)

    __str__ = BaseException.__str__  # the message as it is, not quoted as a KeyError's key


class Controls(collections.abc.Mapping):
    """A device's controls by their names ("master", "no-monitor", "bass", ...): reading
    controls[name] calls the control's getter, controls[name] = value its setter, iterating
    gives the names. Values as the named properties take them: a volume is a whole percentage
    0 to 100, a switch or mute a bool, a tone level decibels (float), a boost level whole
    decibels (int). A name the device does not have raises UnknownControlError; a call whose
    status is not OK raises TavinSoundError with it, as the named properties do."""

    def __init__(self, device):
        self._device = device  # "card" or "virtual", as in the table of the controls

    def _entry(self, name):
        """(getter, setter, read, the setter's argument) of the named control."""
        if name not in self:
            raise UnknownControlError(name, self._device)
        family, get, set, _ = _CONTROLS[name]
        if family not in _FAMILIES:
            raise TavinSoundError(get, message=f"the control {name!r} is of the family "
                                  f"{family}, which this version of the binding cannot convert")
        return (get, set) + _FAMILIES[family]

    def family(self, name):
        """The control's family: "VOLUME", "SWITCH", "TONE", "MIDRANGE" or "BOOST"."""
        if name not in self:
            raise UnknownControlError(name, self._device)
        return _CONTROLS[name][0]

    def __getitem__(self, name):
        get, _, read, _ = self._entry(name)
        return read(get)

    def __setitem__(self, name, value):
        _, set, _, argument = self._entry(name)
        _with_status(set, argument(value))

    def __contains__(self, name):
        entry = _CONTROLS.get(name) if isinstance(name, str) else None
        return entry is not None and entry[3] == self._device

    def __iter__(self):
        return (name for name, entry in _CONTROLS.items() if entry[3] == self._device)

    def __len__(self):
        return sum(1 for _ in self)

    def __repr__(self):
        return f"<tavinsound.Controls of the {_DEVICE_NAMES[self._device]}: {', '.join(self)}>"


# Listing.

def _devices(count_function, device_function):
    count = ctypes.c_int(0)
    result = _call(count_function, ctypes.byref(count))
    if result != 0:
        raise TavinSoundError(count_function, result=result)
    devices = []
    for index in range(count.value):
        name = ctypes.create_string_buffer(flat.NAME_BUFFER_SIZE)
        identifier = ctypes.create_string_buffer(flat.NAME_BUFFER_SIZE)
        result = _call(device_function, index, name, identifier)
        if result != 0:  # the endpoints changed since they were counted
            raise TavinSoundError(device_function, result=result)
        devices.append(Device(index, name.value.decode(NAME_ENCODING),
                              identifier.value.decode(TEXT_ENCODING)))
    return devices


def playback_devices():
    """The active playback endpoints, in the library's order."""
    return _devices("GetNumberPlayDevices", "GetPlayBackDevice")


def recording_devices():
    """The active recording endpoints, in the library's order."""
    return _devices("GetNumberRecordDevices", "GetRecordDevice")


# The sound card.

class Master:
    """The playback device's master volume (percent) and mute."""
    volume = _volume("GetMasterVolume", "SetMasterVolume", "master volume, percent")
    mute = _switch("GetMasterMute", "SetMasterMute", "master mute")


class LineMonitor:
    """The line input as heard on the playback device."""
    volume = _volume("GetLinePlayBack", "SetLinePlayBack", "monitor volume, percent")
    mute = _switch("GetLinePlayBackMute", "SetLinePlayBackMute", "monitor mute")


class MicMonitor:
    """The microphone as heard on the playback device."""
    volume = _volume("GetMicPlayBack", "SetMicPlayBack", "monitor volume, percent")
    mute = _switch("GetMicPlayBackMute", "SetMicPlayBackMute", "monitor mute")


class Microphone:
    """The microphone: recording volume, monitor, boost switch or boost level."""
    volume = _volume("GetMicRecordVolume", "SetMicRecordVolume", "recording volume, percent")
    boost = _switch("GetMicBoost", "SetMicBoost", "the boost switch")
    monitor = MicMonitor()

    boost_level = _accessors("BOOST", "GetMicSliderBoost", "SetMicSliderBoost",
                             "The boost level in whole decibels (on a microphone with a boost "
                             "level, not a switch).")

    @property
    def boost_range(self):
        """Range(minimum, maximum, step) of the boost level, whole decibels."""
        status, minimum, maximum, step = (ctypes.c_int(-1) for _ in range(4))
        result = _call("GetMicSliderDetails", ctypes.byref(status), ctypes.byref(minimum),
                       ctypes.byref(maximum), ctypes.byref(step))
        if status.value != Status.OK:
            raise TavinSoundError("GetMicSliderDetails", status.value, result)
        return Range(minimum.value, maximum.value, step.value)


class LineInput:
    """The line input: recording volume, monitor, and its on/off switch."""
    volume = _volume("GetLineRecordVolume", "SetLineRecordVolume", "recording volume, percent")
    no_monitor = _switch("GetNoMonitor", "SetNoMonitor", "the switch found on the line input")
    monitor = LineMonitor()


class Tone:
    """One tone control of the playback path, in decibels."""

    def __init__(self, get, set):
        self._get, self._set = get, set

    @property
    def db(self):
        return _read_level(self._get)

    @db.setter
    def db(self, level):
        _with_status(self._set, float(level))


_open_card = None


class SoundCard:
    """The open sound card: master, mic, line, bass, treble, midrange, and controls, every
    control by its name. A context manager: leaving it closes the card (writing back the saved
    settings when restore is true)."""

    controls = Controls("card")
    master = Master()
    mic = Microphone()
    line = LineInput()
    bass = Tone("GetBass", "SetBass")
    treble = Tone("GetTreble", "SetTreble")
    midrange = Tone("GetMidRange", "SetMidRange")

    def __init__(self, restore):
        self.restore = restore
        self.closed = False

    @property
    def eq_range(self):
        """Range(minimum, maximum, step) of the tone controls in decibels."""
        values = [ctypes.c_double() for _ in range(3)]
        status = _call("GetEQRange", *(ctypes.byref(v) for v in values))
        if status != Status.OK:
            raise TavinSoundError("GetEQRange", status, status)
        return Range(*(v.value for v in values))

    @property
    def names(self):
        """DeviceNames(playback, mic, line): the opened devices' names, None where none."""
        buffers = [ctypes.create_string_buffer(flat.NAME_BUFFER_SIZE) for _ in range(3)]
        _call("GetDeviceNames", *buffers)  # playback, line, mic: the library's order
        playback, line, mic = (b.value.decode(NAME_ENCODING) or None for b in buffers)
        return DeviceNames(playback, mic, line)

    def close(self, restore=None):
        """Closes the card; restore (default: as opened) writes back the saved settings."""
        global _open_card
        with _lock:
            if self.closed:
                return
            _call("CloseSoundCard", 1 if (self.restore if restore is None else restore) else 0)
            self.closed = True
            _open_card = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return f"<tavinsound.SoundCard {'closed' if self.closed else 'open'}>"


# OpenSoundCard's code is the exclusive-or of one value per failed device: 1 playback, 3 mic,
# 6 line. Every set of failed devices gives a different code.
_FAILED_BY_CODE = {}
for _mask in range(8):
    _failed = tuple(name for bit, name in enumerate(("playback", "mic", "line")) if _mask >> bit & 1)
    _code = (1 if _mask & 1 else 0) ^ (3 if _mask & 2 else 0) ^ (6 if _mask & 4 else 0)
    _FAILED_BY_CODE[_code] = _failed
del _mask, _failed, _code


def _claim():
    if _open_card is not None and not _open_card.closed:
        raise RuntimeError("a sound card is open already: close it first")


_open_virtual = None


def open(playback=None, mic=None, line=None, *, restore=True):
    """Opens the devices whose text is given (a part of the endpoint identifier) and returns the
    SoundCard. Raises OpenError, with nothing left open, when one of them is not found."""
    global _open_card
    if not (playback or mic or line):
        raise ValueError("name at least one device (or use open_defaults())")
    with _lock:
        _claim()
        code = _call("OpenSoundCard", _text(playback), _text(mic), _text(line))
        if code != 0:
            _call("CloseSoundCard", 0)
            raise OpenError("OpenSoundCard", code, _FAILED_BY_CODE.get(code, ("unknown",)))
        _open_card = SoundCard(restore)
        return _open_card


def open_defaults(*, restore=True):
    """Opens the system's default playback device, and its default recording device as the
    microphone (when its name holds "MIC") or else as the line input."""
    global _open_card
    with _lock:
        _claim()
        code = _call("OpenDefaultDevices")
        if code != 0:
            _call("CloseSoundCard", 0)
            raise OpenError("OpenDefaultDevices", code, ["capture"])
        _open_card = SoundCard(restore)
        return _open_card


class VirtualDevice:
    """A second playback endpoint's master volume and mute, opened on its own (by name in
    controls: "virtual" and "virtual-mute"). A context manager: leaving it closes the device (its
    settings are not written back)."""
    volume = _volume("GetVirtualVolume", "SetVirtualVolume", "volume, percent")
    mute = _switch("GetVirtualMute", "SetVirtualMute", "mute")
    controls = Controls("virtual")

    def __init__(self):
        self.closed = False

    def close(self):
        global _open_virtual
        with _lock:
            if not self.closed:
                _call("CloseVirtual_1")
                self.closed = True
                _open_virtual = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def open_virtual(text):
    """Opens the playback endpoint whose identifier holds text as the virtual device. Raises
    OpenError, with nothing left open, when it is not found."""
    global _open_virtual
    if not text:
        raise ValueError("name the virtual device: a part of its endpoint identifier")
    with _lock:
        if _open_virtual is not None and not _open_virtual.closed:
            raise RuntimeError("a virtual device is open already: close it first")
        if _call("OpenVirtual_1", _text(text)) != 0:
            # A failed open may still hold the endpoint's volume.
            _call("CloseVirtual_1")
            raise OpenError("OpenVirtual_1", 1, ["virtual"])
        _open_virtual = VirtualDevice()
        return _open_virtual
