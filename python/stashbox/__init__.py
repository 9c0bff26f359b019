"""stashBox files in Python, shaped like the standard library's plistlib.

    import stashbox
    data = stashbox.dumps(stashbox.PropList.of(level=3, name="Ada"))
    value = stashbox.loads(data)          # PropList([(#level, 3), (#name, 'Ada')])
    value[stashbox.Symbol("LEVEL")]       # 3: symbols match in any ASCII case

Every call runs the stashBox module itself, on a reference host of its own
made for the call, so the bytes are the module's: the same as the
`stashbox save` command's and as savePropsToDisk's in the authoring host.

Lingo kind        Python
VOID              None
integer           int (32 bits; bool saves as 1 or 0, as TRUE and FALSE)
float             float, every bit kept (NaN payloads too)
string            str (Windows-1252; no NUL)
symbol            Symbol(name)
list              list (a tuple saves as a list)
property list     PropList (a dict saves as one: str keys are strings)
point, rect       Point(x, y), Rect(left, top, right, bottom)
the other kinds   Handle5, Pair11, Short12, Short16, Short17, Quad18,
                  Double19, Handle20; Unstorable for a kind no file stores
"""

import os as _os

from . import _types
from ._types import (Double19, Error, Handle5, Handle20, ModuleFault, OtherKind, Pair11, Point,
                     PropList, Quad18, Rect, Short12, Short16, Short17, Symbol, Unstorable)
from . import _stashbox
from ._version import __version__

__all__ = [
    "loads", "load", "dumps", "dump", "message", "Error", "ModuleFault", "Symbol", "PropList", "Point", "Rect",
    "OtherKind", "Handle5", "Pair11", "Short12", "Short16", "Short17", "Quad18", "Double19",
    "Handle20", "Unstorable",
]

# The module's loadable file, shipped in the package and loaded as a host
# loads it.
MODULE_PATH = _os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "lib", "stashbox.so")

_stashbox._configure(
    {name: getattr(_types, name) for name in
     ("Symbol", "PropList", "Point", "Rect", "OtherKind", "Handle5", "Handle20",
      "other_from_payload", "Error", "ModuleFault")},
    MODULE_PATH)


def loads(data):
    """The value that a stashBox file's bytes hold, as loadPropsFromDisk
    loads it. Raises Error with the module's code for a file that does not
    load, and for a damaged one the offset of the damage. data is bytes,
    or any object with the buffer protocol (bytearray, memoryview), read
    in place."""
    return _stashbox.loads(data)


def load(fp):
    """The value of the stashBox file that the binary file object fp reads."""
    return loads(fp.read())


def dumps(value):
    """The bytes of a stashBox file holding value, as savePropsToDisk saves
    it; bytes, bytearray and memoryview save as a Handle5. Raises
    TypeError for an object of another type or a value that
    holds itself, OverflowError for an int outside 32 bits, ValueError for
    a str that Windows-1252 cannot hold, and Error with the module's code
    and the limit named for a value that a file cannot hold; nothing is
    written then."""
    return _stashbox.dumps(value)


def dump(value, fp):
    """Writes the stashBox file of value to the binary file object fp."""
    fp.write(dumps(value))


def message(code):
    """The module's message for a result code, as stashBoxGetError gives it."""
    return _stashbox.message(code)
