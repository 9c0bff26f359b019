"""The Python types of the Lingo kinds that Python lacks."""

import struct
from collections import namedtuple

from ._stashbox import HeldBytes

__all__ = [
    "Error", "Symbol", "PropList", "Point", "Rect", "OtherKind", "Handle5", "Pair11",
    "Short12", "Short16", "Short17", "Quad18", "Double19", "Handle20", "Unstorable",
]

# The host compares symbols with the ASCII letters folded, and only those:
# #Level is #level, #été is not #Été.
_FOLD = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


class Error(ValueError):
    """A file that does not load, or a value the module will not save.

    code     the module's result code (as `stashbox error CODE` names it)
    message  the module's message for the code
    offset   for a damaged file, the byte where the damage lies; else None
    detail   what lies at the damage, or the limit of the file a value
             breaks ("a list of 65536 entries, at most 65,535"); else ""

    Its args are (code, message, offset, detail), so that it pickles and
    copies, and crosses multiprocessing and concurrent.futures as itself.
    """

    __module__ = "stashbox"

    def __init__(self, code, message, offset=None, detail=""):
        super().__init__(code, message, offset, detail)
        self.code = code
        self.message = message
        self.offset = offset
        self.detail = detail

    def __str__(self):
        text = f"error {self.code}: {self.message}"
        if self.offset is not None and self.detail:
            text += f" (at byte {self.offset}: {self.detail})"
        elif self.detail:
            text += f" ({self.detail})"
        return text


class ModuleFault(RuntimeError):
    """The module could not be used, or broke its host's rules (a call that
    failed, what it left behind): a fault of the installation or of the
    module, never of the value or the file, which Error reports."""

    __module__ = "stashbox"


class Symbol:
    """A Lingo symbol, #name: equal to and hashed as another Symbol whose
    name differs only in the case of ASCII letters, as the host compares
    symbols; it keeps its own spelling."""

    __module__ = "stashbox"
    __slots__ = ("_name", "_key")

    def __init__(self, name):
        if not isinstance(name, str):
            raise TypeError(f"a Symbol's name must be a str, not {type(name).__qualname__}")
        self._name = name

    @property
    def name(self):
        return self._name

    def _folded(self):
        # Made when first compared: a loaded file's symbols mostly never are.
        try:
            return self._key
        except AttributeError:
            name = self._name
            self._key = name.lower() if name.isascii() else name.translate(_FOLD)
            return self._key

    def __eq__(self, other):
        if isinstance(other, Symbol):
            return self._folded() == other._folded()
        return NotImplemented

    def __hash__(self):
        return hash((Symbol, self._folded()))

    def __repr__(self):
        return "#" + self._name

    def __reduce__(self):
        return (Symbol, (self._name,))


class PropList:
    """A Lingo property list: an ordered sequence of (property, value)
    pairs that keeps repeated properties and properties of any kind.

    PropList([(Symbol("a"), 1), ("b", 2)])   from pairs
    PropList({"name": "Ada"})                 from a dict: a str key is a
                                              string property
    PropList.of(level=3, name="Ada")          str keys become symbols:
    PropList.of({"level": 3})                 [#level: 3, #name: "Ada"]
    """

    __module__ = "stashbox"
    # _index maps each property's key (_key_of) to the place of its first
    # pair, made when first looked up and kept current by append; None
    # until then.
    __slots__ = ("_pairs", "_index")

    def __init__(self, pairs=()):
        if isinstance(pairs, PropList):
            pairs = pairs._pairs
        elif isinstance(pairs, dict):
            pairs = pairs.items()
        made = []
        for pair in pairs:
            pair = tuple(pair)
            if len(pair) != 2:
                raise ValueError(f"a property list's pair is (property, value), not {pair!r}")
            made.append(pair)
        self._pairs = made
        self._index = None

    @classmethod
    def of(cls, mapping=(), /, **properties):
        """A property list whose str keys become symbols."""
        items = mapping.items() if isinstance(mapping, dict) else mapping
        pairs = []
        for key, value in list(items) + list(properties.items()):
            pairs.append((Symbol(key) if isinstance(key, str) else key, value))
        made = cls.__new__(cls)
        made._pairs = pairs
        made._index = None
        return made

    def _place(self, key):
        """The place of the first pair whose property is key, or -1."""
        try:
            wanted = _key_of(key)
            hash(wanted)
        except TypeError:  # a list, say: compared pair by pair
            for place, (prop, _) in enumerate(self._pairs):
                if _same(prop, key):
                    return place
            return -1
        index = self._index
        if index is None:
            index = self._index = _index_of(self._pairs)
        return index.get(wanted, -1)

    def __getitem__(self, key):
        """The value of the first pair whose property is `key`, as
        getaProp finds it; KeyError when there is none."""
        place = self._place(key)
        if place < 0:
            raise KeyError(key)
        return self._pairs[place][1]

    def get(self, key, default=None):
        try:
            return self[key]
        except KeyError:
            return default

    def __contains__(self, key):
        return self._place(key) >= 0

    def keys(self):
        return [prop for prop, _ in self._pairs]

    def values(self):
        return [value for _, value in self._pairs]

    def items(self):
        return list(self._pairs)

    def append(self, key, value):
        """Adds a pair at the end, as addProp does, also for a property
        that is there already."""
        if self._index is not None:
            _note(self._index, key, len(self._pairs))
        self._pairs.append((key, value))

    def __iter__(self):
        return iter(self._pairs)

    def __len__(self):
        return len(self._pairs)

    def __eq__(self, other):
        if isinstance(other, PropList):
            return len(self._pairs) == len(other._pairs) and all(
                _same(a, c) and _same(b, d) for (a, b), (c, d) in zip(self._pairs, other._pairs))
        return NotImplemented

    __hash__ = None

    def __reduce__(self):
        return (PropList, (self._pairs,))

    def __repr__(self):
        if not self._pairs:
            return "PropList([])"
        return "PropList([" + ", ".join(f"({k!r}, {v!r})" for k, v in self._pairs) + "])"


def _key_of(prop):
    """A property's key in a PropList's index: equal where _same is true,
    so the type is part of it, a float is its bits and a symbol its folded
    name. The usual kinds are keyed by objects the garbage collector does
    not follow (a str or int as itself, a Symbol by the bytes of its folded
    name), so that indexing many makes no work for it; the rest by a
    tuple of the type and the value. A TypeError when hashed for a
    property that has no hash."""
    kind = type(prop)
    if kind is str or kind is int:
        return prop
    if kind is Symbol:
        return prop._folded().encode("utf-8", "surrogatepass")
    if isinstance(prop, Symbol):
        return (kind, prop._folded())
    if isinstance(prop, float):
        return (kind, _DOUBLE.pack(prop))
    return (kind, prop)


def _index_of(pairs):
    """The index of a list of pairs: built from the end, so that the first
    pair of a property stays; pair by pair when some property has no hash."""
    keys = [_key_of(prop) for prop, _ in pairs]
    try:
        return dict(zip(reversed(keys), range(len(keys) - 1, -1, -1)))
    except TypeError:
        index = {}
        for place, (prop, _) in enumerate(pairs):
            _note(index, prop, place)
        return index


def _note(index, prop, place):
    """Adds a pair's property to an index unless an earlier pair has it;
    a property with no hash stays out (looked up by a scan)."""
    try:
        index.setdefault(_key_of(prop), place)
    except TypeError:
        pass


_DOUBLE = struct.Struct(">d")


def _same(a, b):
    """Equality that keeps kinds apart where Python's == would not: True is
    not 1 here, nor 1 the float 1.0; floats are equal by their bits."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack(">d", a) == struct.pack(">d", b)
    if isinstance(a, list):
        return len(a) == len(b) and all(_same(x, y) for x, y in zip(a, b))
    return a == b


Point = namedtuple("Point", "x y", module="stashbox")
Point.__doc__ = "A Lingo point(x, y) of two 32-bit integers."
Rect = namedtuple("Rect", "left top right bottom", module="stashbox")
Rect.__doc__ = "A Lingo rect(left, top, right, bottom) of four 32-bit integers."


class OtherKind:
    """The base of the types of the host's other kinds, each saved back to
    the same bytes: type_code is the host's code; _payload() the bytes the
    file stores after it."""

    __module__ = "stashbox"
    __slots__ = ()
    type_code = None

    def _payload(self):
        raise NotImplementedError

    def __eq__(self, other):
        if type(other) is type(self):
            return (self.type_code, self._payload()) == (other.type_code, other._payload())
        return NotImplemented

    def __hash__(self):
        return hash((type(self), self.type_code, self._payload()))


class _HandleKind(HeldBytes, OtherKind):
    """Bytes kept as a bytes object in `data`, lent without a copy to
    memoryview(h) and given by bytes(h) as they are."""
    __slots__ = ()

    def __init__(self, data=b""):
        self.data = bytes(data)

    def _payload(self):
        return self.data

    def __bytes__(self):
        return self.data

    def __reduce__(self):
        return (type(self), (self.data,))

    def __repr__(self):
        return f"{type(self).__name__}({self.data!r})"


class Handle5(_HandleKind):
    """Type 5: the bytes of a handle of the host's, as the host keeps them."""
    __module__ = "stashbox"
    __slots__ = ()
    type_code = 5


class Handle20(_HandleKind):
    """Type 20: the bytes of a handle of the host's, as the host keeps them."""
    __module__ = "stashbox"
    __slots__ = ()
    type_code = 20


class Pair11(OtherKind):
    """Type 11: two unsigned 32-bit words."""
    __module__ = "stashbox"
    __slots__ = ("first", "second")
    type_code = 11

    def __init__(self, first, second):
        for word in (first, second):
            if not 0 <= word <= 0xFFFFFFFF:
                raise OverflowError(f"int {word} does not fit in an unsigned 32-bit word")
        self.first, self.second = first, second

    def _payload(self):
        return struct.pack(">II", self.first, self.second)

    def __repr__(self):
        return f"Pair11({self.first}, {self.second})"


class _ShortKind(OtherKind):
    __slots__ = ("value",)

    def __init__(self, value):
        if not -32768 <= value <= 32767:
            raise OverflowError(f"int {value} does not fit in 16 bits")
        self.value = value

    def _payload(self):
        return struct.pack(">h", self.value)

    def __repr__(self):
        return f"{type(self).__name__}({self.value})"


class Short12(_ShortKind):
    """Type 12: a signed 16-bit number."""
    __module__ = "stashbox"
    __slots__ = ()
    type_code = 12


class Short16(_ShortKind):
    """Type 16: a signed 16-bit number."""
    __module__ = "stashbox"
    __slots__ = ()
    type_code = 16


class Short17(_ShortKind):
    """Type 17: a signed 16-bit number."""
    __module__ = "stashbox"
    __slots__ = ()
    type_code = 17


class Quad18(OtherKind):
    """Type 18: 4 bytes in the host's own order, kept as they are."""
    __module__ = "stashbox"
    __slots__ = ("data",)
    type_code = 18

    def __init__(self, data):
        data = bytes(data)
        if len(data) != 4:
            raise ValueError(f"a Quad18 holds 4 bytes, not {len(data)}")
        self.data = data

    def _payload(self):
        return self.data

    def __repr__(self):
        return f"Quad18({self.data!r})"


class Double19(OtherKind):
    """Type 19: a 64-bit float, every bit kept."""
    __module__ = "stashbox"
    __slots__ = ("value",)
    type_code = 19

    def __init__(self, value):
        self.value = float(value)

    def _payload(self):
        return struct.pack(">d", self.value)

    def __repr__(self):
        return f"Double19({self.value!r})"


class Unstorable(OtherKind):
    """A kind that no file stores (types 4, 13, 14, 15 and above 20): saved
    as its code with the symbol #unknown, which is what loading it gives."""
    __module__ = "stashbox"
    __slots__ = ("code",)

    def __init__(self, code):
        if code in _BY_CODE or not 0 <= code <= 0xFFFFFFFF:
            raise ValueError(f"type {code} is not a kind that cannot be stored")
        self.code = code

    @property
    def type_code(self):
        return self.code

    def _payload(self):
        return b""

    def __repr__(self):
        return f"Unstorable({self.code})"


_BY_CODE = {
    0: None, 1: None, 2: None, 3: None, 6: None, 7: None, 8: None, 9: None, 10: None,
    5: lambda b: Handle5(b),
    11: lambda b: Pair11(*struct.unpack(">II", b)),
    12: lambda b: Short12(struct.unpack(">h", b)[0]),
    16: lambda b: Short16(struct.unpack(">h", b)[0]),
    17: lambda b: Short17(struct.unpack(">h", b)[0]),
    18: lambda b: Quad18(b),
    19: lambda b: Double19(struct.unpack(">d", b)[0]),
    20: lambda b: Handle20(b),
}


def other_from_payload(code, payload):
    make = _BY_CODE.get(code)
    if make is None:
        return Unstorable(code)
    return make(payload)

