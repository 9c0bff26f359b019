"""Random values: dumps gives the command's bytes for the same value, and
loads gives the value back."""

import math
import struct

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import stashbox
from stashbox import (Double19, Handle5, Handle20, Pair11, Point, PropList, Quad18, Rect, Short12,
                      Short16, Short17, Symbol)

from conftest import command_save, loaded_form, same

# Every character that has a Windows-1252 byte, but NUL.
WINDOWS_1252 = sorted({bytes([b]).decode("cp1252", errors="ignore") or chr(b)
                       for b in range(1, 256)} - {""})
text = st.text(alphabet=WINDOWS_1252, max_size=30)
int32 = st.integers(-2**31, 2**31 - 1)
# Every bit pattern, NaN payloads and signalling NaNs among them.
any_float = st.integers(0, 2**64 - 1).map(lambda bits: struct.unpack(">d", bits.to_bytes(8, "big"))[0])
floats = st.one_of(st.floats(allow_nan=True), any_float)
symbols = st.text(alphabet=WINDOWS_1252, min_size=1, max_size=20).map(Symbol)
int16 = st.integers(-32768, 32767)

scalars = st.one_of(
    st.none(), int32, st.booleans(), floats, text, symbols,
    st.builds(Point, int32, int32), st.builds(Rect, int32, int32, int32, int32),
    st.binary(max_size=20).map(Handle5), st.binary(max_size=20).map(Handle20),
    st.builds(Pair11, st.integers(0, 2**32 - 1), st.integers(0, 2**32 - 1)),
    int16.map(Short12), int16.map(Short16), int16.map(Short17),
    st.binary(min_size=4, max_size=4).map(Quad18), floats.map(Double19))

values = st.recursive(
    scalars,
    lambda inner: st.one_of(
        st.lists(inner, max_size=6),
        st.lists(st.tuples(st.one_of(symbols, text, int32), inner), max_size=6).map(PropList)),
    max_leaves=25)


@settings(max_examples=400, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(values)
def test_random_values_round_trip(value):
    data = stashbox.dumps(value)
    back = stashbox.loads(data)
    assert same(back, loaded_form(value))
    assert stashbox.dumps(back) == data


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(values)
def test_random_values_save_the_commands_bytes(value):
    assert stashbox.dumps(value) == command_save(value)


def test_every_nan_payload_survives():
    for bits in (0x7FF0000000000001, 0x7FF7FFFFFFFFFFFF, 0xFFF8000000000000, 0xFFFFFFFFFFFFFFFF):
        number = struct.unpack(">d", bits.to_bytes(8, "big"))[0]
        assert math.isnan(number)
        back = stashbox.loads(stashbox.dumps([number]))[0]
        assert struct.pack(">d", back) == bits.to_bytes(8, "big")
