"""Every kind: its Python form, the bytes the module saves for it (the
command's, for the same value), and what loading them gives back."""

import io
import math
import struct

import pytest

import stashbox
from stashbox import (Double19, Handle5, Handle20, Pair11, Point, PropList, Quad18, Rect, Short12,
                      Short16, Short17, Symbol, Unstorable)

from conftest import command_save, loaded_form, same

NAN_WITH_PAYLOAD = struct.unpack(">d", bytes.fromhex("7ff4000000000abc"))[0]  # signalling
NEGATIVE_NAN = struct.unpack(">d", bytes.fromhex("fff8000000000001"))[0]

KINDS = [
    pytest.param(None, id="void"),
    pytest.param(0, id="integer-0"),
    pytest.param(-2147483648, id="integer-min"),
    pytest.param(2147483647, id="integer-max"),
    pytest.param(True, id="true-is-1"),
    pytest.param(False, id="false-is-0"),
    pytest.param(2.5, id="float"),
    pytest.param(-0.0, id="float-negative-zero"),
    pytest.param(5e-324, id="float-subnormal"),
    pytest.param(math.inf, id="float-inf"),
    pytest.param(-math.inf, id="float-minus-inf"),
    pytest.param(NAN_WITH_PAYLOAD, id="float-signalling-nan-payload"),
    pytest.param(NEGATIVE_NAN, id="float-negative-nan"),
    pytest.param("", id="string-empty"),
    pytest.param("Ada Lovelace", id="string-ascii"),
    pytest.param("café € œ ÿ", id="string-windows-1252"),
    pytest.param("\x81\x8d\x8f\x90\x9d", id="string-c1-unassigned"),
    pytest.param(Symbol("level"), id="symbol"),
    pytest.param(Symbol("Été"), id="symbol-accented"),
    pytest.param(Point(-1, 2147483647), id="point"),
    pytest.param(Rect(1, 2, 3, -4), id="rect"),
    pytest.param([], id="list-empty"),
    pytest.param([1, [2, [3]], "x"], id="list-nested"),
    pytest.param((1, 2), id="tuple-as-list"),
    pytest.param(PropList(), id="proplist-empty"),
    pytest.param(PropList.of(level=3, name="Ada"), id="proplist-symbols"),
    pytest.param(PropList([(Symbol("a"), 1), (Symbol("A"), 2), ("a", 3), (7, 4), (2.5, 5),
                           (Point(1, 2), 6)]), id="proplist-repeated-and-any-kind"),
    pytest.param({"name": "Ada", "n": 1}, id="dict-string-properties"),
    pytest.param(Handle5(b"\x00\x01bytes"), id="handle5"),
    pytest.param(Handle5(b""), id="handle5-empty"),
    pytest.param(Pair11(0, 0xFFFFFFFF), id="pair11"),
    pytest.param(Short12(-32768), id="short12"),
    pytest.param(Short16(32767), id="short16"),
    pytest.param(Short17(-1), id="short17"),
    pytest.param(Quad18(b"\x01\x02\x03\x04"), id="quad18"),
    pytest.param(Double19(NAN_WITH_PAYLOAD), id="double19-nan"),
    pytest.param(Handle20(b"media"), id="handle20"),
    pytest.param(Unstorable(4), id="unstorable-4"),
    pytest.param(Unstorable(99), id="unstorable-99"),
]


@pytest.mark.parametrize("value", KINDS)
def test_kind_saves_the_commands_bytes_and_loads_back(value):
    data = stashbox.dumps(value)
    assert data == command_save(value)
    assert same(stashbox.loads(data), loaded_form(value))
    # Saved again, a loaded value gives the same bytes (a kind no file
    # stores comes back as #unknown, whose record differs).
    if not isinstance(value, Unstorable):
        assert stashbox.dumps(stashbox.loads(data)) == data


def test_file_objects():
    value = PropList.of(window=PropList.of(width=640), recent=["a.txt"])
    out = io.BytesIO()
    stashbox.dump(value, out)
    assert out.getvalue() == stashbox.dumps(value)
    assert stashbox.load(io.BytesIO(out.getvalue())) == value


def test_loads_takes_bytes_like_objects():
    data = stashbox.dumps([1, 2])
    assert stashbox.loads(bytearray(data)) == [1, 2]
    assert stashbox.loads(memoryview(data)) == [1, 2]
    with pytest.raises(TypeError):
        stashbox.loads("not bytes")


def test_symbols_fold_ascii_letters_only():
    assert Symbol("Level") == Symbol("LEVEL")
    assert hash(Symbol("Level")) == hash(Symbol("lEVEL"))
    assert Symbol("été") != Symbol("Été")
    assert Symbol("a") != "a"
    assert repr(Symbol("Level")) == "#Level"
    assert stashbox.loads(stashbox.dumps(Symbol("MixedCase"))).name == "MixedCase"


def test_proplist_lookup_is_the_first_match():
    pl = PropList([(Symbol("a"), 1), (Symbol("A"), 2), ("a", 3)])
    assert pl[Symbol("A")] == 1
    assert pl["a"] == 3
    assert pl.get("missing", 9) == 9
    with pytest.raises(KeyError):
        pl[Symbol("b")]
    assert Symbol("a") in pl and 1.0 not in pl
    assert pl.keys() == [Symbol("a"), Symbol("a"), "a"]
    assert pl.values() == [1, 2, 3]
    pl.append(Symbol("a"), 4)
    assert len(pl) == 4 and pl.items()[-1] == (Symbol("a"), 4)


def test_proplist_construction_and_equality():
    assert PropList({"a": 1}) == PropList([("a", 1)])
    assert PropList.of({"a": 1}, b=2) == PropList([(Symbol("a"), 1), (Symbol("b"), 2)])
    assert PropList([("a", 1)]) != PropList([("a", 1.0)])  # kinds differ
    assert PropList([("a", 1), ("b", 2)]) != PropList([("b", 2), ("a", 1)])  # order counts
    with pytest.raises(ValueError):
        PropList([(1, 2, 3)])


def test_a_symbol_is_one_object_per_load():
    first, second = stashbox.loads(stashbox.dumps([Symbol("x"), Symbol("X")]))
    assert first is second


def test_message():
    assert stashbox.message(5002) == "could not convert from Lingo value"
    with pytest.raises(TypeError):
        stashbox.message("5002")
    with pytest.raises(OverflowError):
        stashbox.message(2**40)
