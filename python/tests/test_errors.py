"""Refusals: damaged files give the command's codes and the byte of the
damage; values the module refuses give its code with the limit named;
Python objects that make no Lingo value are refused before anything is
written."""

import random

import pytest

import stashbox
from stashbox import Point, PropList, Symbol

from conftest import command_check

SEEDS = [
    PropList.of(a=1, b="x"),
    [1, 2.5, "text", Symbol("s"), Point(1, 2), [PropList.of(deep=[None])]],
    PropList.of(window=PropList.of(width=640, height=480), recent=["a.txt", "b.txt"]),
    stashbox.Handle5(b"payload bytes"),
]


def damaged_copies():
    """Cut short at every length, and bytes changed at random."""
    rng = random.Random(26)
    for seed in SEEDS:
        data = stashbox.dumps(seed)
        for length in range(len(data)):
            yield data[:length]
        for _ in range(40):
            copy = bytearray(data)
            for _ in range(rng.randint(1, 3)):
                copy[rng.randrange(len(copy))] = rng.randrange(256)
            yield bytes(copy)
        yield data + b"trailing bytes"


def test_damaged_files_give_the_commands_code_and_offset():
    checked = 0
    for data in damaged_copies():
        code, offset = command_check(data)
        if code == 0:
            stashbox.loads(data)
            continue
        with pytest.raises(stashbox.Error) as caught:
            stashbox.loads(data)
        error = caught.value
        assert (error.code, error.offset) == (code, offset), data.hex()
        assert error.message == stashbox.message(code)
        checked += 1
    assert checked > 0


def test_error_is_a_value_error_with_the_damage():
    with pytest.raises(ValueError) as caught:
        stashbox.loads(stashbox.dumps(PropList.of(a=1, b="x"))[:40])
    error = caught.value
    assert isinstance(error, stashbox.Error)
    assert error.code == 6005
    assert error.offset == 4
    assert "past the end of the 40 bytes" in error.detail
    assert str(error).startswith("error 6005: problem positioning stream (at byte 4:")


@pytest.mark.parametrize("value, limit", [
    ([0] * 65536, "a list of 65536 entries, at most 65,535"),
    (Symbol("s" * 63), "a symbol name of 63 characters, at most 62"),
])
def test_values_the_module_refuses_name_the_limit(value, limit):
    with pytest.raises(stashbox.Error) as caught:
        stashbox.dumps(value)
    assert caught.value.code == 5002
    assert caught.value.message == "could not convert from Lingo value"
    assert caught.value.detail == limit
    assert caught.value.offset is None


@pytest.mark.parametrize("levels", [1001, 5000])
def test_lists_nested_too_deep_are_refused_with_the_limit(levels):
    value = []
    for _ in range(levels - 1):
        value = [value]
    with pytest.raises(stashbox.Error) as caught:
        stashbox.dumps(value)
    assert caught.value.code == 5002
    assert caught.value.detail == "lists nested 1001 or more levels deep, at most 1,000"


def test_lists_nested_as_deep_as_a_file_takes():
    value = []
    for _ in range(999):
        value = [value]
    loaded, depth = stashbox.loads(stashbox.dumps(value)), 1
    while loaded:
        (loaded,), depth = loaded, depth + 1
    assert (loaded, depth) == ([], 1000)


def cycle_list():
    v = [1]
    v.append([v])
    return v


def cycle_proplist():
    pl = PropList.of(a=1)
    pl.append(Symbol("self"), [pl])
    return pl


def cycle_dict():
    d = {}
    d["d"] = d
    return d


@pytest.mark.parametrize("make", [cycle_list, cycle_proplist, cycle_dict])
def test_cycles_are_type_errors(make):
    with pytest.raises(TypeError, match="holds itself"):
        stashbox.dumps(make())


def test_the_same_list_twice_is_no_cycle():
    shared = [1, 2]
    assert stashbox.loads(stashbox.dumps([shared, shared])) == [[1, 2], [1, 2]]


@pytest.mark.parametrize("value, error, words", [
    (object(), TypeError, "object"),
    ([1, {1, 2}], TypeError, "set"),
    (bytes, TypeError, "type"),
    (1 + 2j, TypeError, "complex"),
    (2**31, OverflowError, "2147483648"),
    ([-2**31 - 1], OverflowError, "-2147483649"),
    (2**100, OverflowError, str(2**100)),
    (Point(2**31, 0), OverflowError, "2147483648"),
    ("a\0b", ValueError, "NUL"),
    ("ab中", ValueError, "U+4E2D"),
    ("\x80", ValueError, "position 0"),  # a C1 control that Windows-1252 gives a letter's place
    (Symbol("日本"), ValueError, "symbol"),
    ("caf\udce9.sbx", ValueError, "U+DCE9 (a lone surrogate) at position 3"),
    (Symbol("\ud800"), ValueError, "U+D800 (a lone surrogate) at position 0"),
])
def test_objects_that_make_no_lingo_value(value, error, words, tmp_path):
    with pytest.raises(error) as caught:
        stashbox.dumps(value)
    assert words in str(caught.value)
    assert not isinstance(caught.value, stashbox.Error)
    # dump writes nothing either.
    path = tmp_path / "out.sbx"
    with open(path, "wb") as fp:
        with pytest.raises(error):
            stashbox.dump(value, fp)
    assert path.read_bytes() == b""


def test_string_characters_are_named_with_their_position():
    with pytest.raises(ValueError, match=r"U\+4E2D .* at position 2"):
        stashbox.dumps("ab中")


@pytest.mark.parametrize("code, words", [
    (-1, "is -1, which is not a host kind"),
    (2**40, "is 1099511627776, which is not a host kind"),
    ("5", "must be an int, not str"),
    (None, "must be an int, not NoneType"),
    (True, "must be an int, not bool"),
    (3, "is 3, a kind with a Python type of its own"),
])
def test_a_bad_type_code_is_a_value_error_naming_it(code, words):
    class Odd(stashbox.OtherKind):
        type_code = code

        def _payload(self):
            return b""

    with pytest.raises(ValueError, match="the type_code of a Odd " + words):
        stashbox.dumps([Odd()])


@pytest.mark.parametrize("payload, error, words", [
    ("text", TypeError, "_payload\\(\\) of a Odd must be bytes, not str"),
    (b"\0" * 3, ValueError, "type 12 takes 2 bytes"),
])
def test_a_bad_payload_names_it(payload, error, words):
    class Odd(stashbox.OtherKind):
        type_code = 12

        def _payload(self):
            return payload

    with pytest.raises(error, match=words):
        stashbox.dumps(Odd())
