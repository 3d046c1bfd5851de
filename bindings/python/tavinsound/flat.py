"""The functions of TavinSound exactly as the library exports them, through ctypes.

    from tavinsound import flat
    status = ctypes.c_int()
    percent = flat.GetMasterVolume(ctypes.byref(status))

The library is loaded on the first use of a function: on Windows TavinSound.dll (WinDLL, the
32-bit DLL's __stdcall and the one convention of 64-bit Windows), elsewhere
libtavinsound.so. The path comes from the environment variable TAVINSOUND_LIBRARY, else the
library next to this package, else the system's search (on Windows, Python's: the system's
folders and those added with os.add_dll_directory, not PATH). load(path) loads another one
first.

Outputs are ctypes pointers: an int or double for a status or a level (byref), and for the
names and identifiers a buffer from ctypes.create_string_buffer(NAME_BUFFER_SIZE). Calls are
not thread-safe: make one at a time.
"""
import ctypes
import os
import sys

# EXPORTS, name: (result, argument types), is made from the table of the exports when the build
# is configured (bindings/python/make_exports.py); c_char_p is a text the library reads.
from ._exports import EXPORTS

LIBRARY_VARIABLE = "TAVINSOUND_LIBRARY"

# Status codes written by the accessors (and returned by GetEQRange).
STATUS_OK = 0
STATUS_NO_CONTROL = 1
STATUS_FAILED = 2
STATUS_NOT_OPEN = 3

# Every name and identifier buffer holds this many bytes: the library writes at most 254 and
# the terminator.
NAME_BUFFER_SIZE = 255

_library = None


def library_path():
    """Where the library is looked for: $TAVINSOUND_LIBRARY, next to this package, or by name."""
    given = os.environ.get(LIBRARY_VARIABLE)
    if given:
        return given
    if sys.platform == "win32":
        name = "TavinSound.dll"
    elif sys.platform == "darwin":
        name = "libtavinsound.dylib"
    else:
        name = "libtavinsound.so"
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    return beside if os.path.exists(beside) else name


def load(path=None):
    """Loads the library (from path, else library_path()) unless it is loaded already."""
    global _library
    if _library is None:
        loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL
        _library = loader(path or library_path())
    return _library


def __getattr__(name):
    # Binds an export on its first use: found by name, with its declared types.
    try:
        result, arguments = EXPORTS[name]
    except KeyError:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}") from None
    function = getattr(load(), name)
    function.restype = result
    function.argtypes = arguments
    globals()[name] = function
    return function


def __dir__():
    return sorted(set(globals()) | set(EXPORTS))
