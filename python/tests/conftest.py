"""Helpers of the package's tests: the command beside the package, and the
command's JSON form of a Python value, so that the tests compare the
package's bytes with the command's save of the same value."""

import json
import math
import os
import re
import struct
import subprocess

import pytest

import stashbox

COMMAND = os.environ.get("STASHBOX_COMMAND", "stashbox")


def command_save(value):
    """The bytes that `stashbox save - JSON --json` writes for value."""
    done = subprocess.run([COMMAND, "save", "-", "-", "--json"],
                          input=json.dumps(to_json(value)).encode(), capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout


def command_check(data):
    """(code, offset) of `stashbox check` on a file of these bytes: 0 for a
    file that loads, and the byte of the damage where it tells one."""
    done = subprocess.run([COMMAND, "check", "-"], input=data, capture_output=True)
    line = done.stdout.decode() + done.stderr.decode()
    if done.returncode == 0:
        return 0, None
    found = re.search(r"error (\d+):[^\n]*?(?:\(at byte (\d+):|$)", line, re.M)
    assert found, line
    return int(found.group(1)), (int(found.group(2)) if found.group(2) else None)


def to_json(value):
    """The command's JSON form of a value (see `stashbox help values`)."""
    if value is None:
        return None
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, int):
        return value
    if isinstance(value, float):
        if math.isnan(value):
            return {"float": "nan", "bits": struct.pack(">d", value).hex()}
        if math.isinf(value):
            return {"float": "inf" if value > 0 else "-inf"}
        return value
    if isinstance(value, str):
        return value
    if isinstance(value, stashbox.Symbol):
        return {"symbol": value.name}
    if isinstance(value, stashbox.Point):
        return {"point": list(value)}
    if isinstance(value, stashbox.Rect):
        return {"rect": list(value)}
    if isinstance(value, (list, tuple)):
        return [to_json(v) for v in value]
    if isinstance(value, dict):
        value = stashbox.PropList(value)
    if isinstance(value, stashbox.PropList):
        return {"proplist": [[to_json(k), to_json(v)] for k, v in value]}
    if isinstance(value, stashbox.Unstorable):
        return {"type": value.type_code}
    if isinstance(value, stashbox.OtherKind):
        return {"type": value.type_code, "bytes": value._payload().hex()}
    raise TypeError(type(value))


def loaded_form(value):
    """What loading the saved value gives back: bool as int, tuple as list,
    dict as PropList, a kind no file stores as #unknown."""
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, (stashbox.Point, stashbox.Rect)):
        return value
    if isinstance(value, (list, tuple)):
        return [loaded_form(v) for v in value]
    if isinstance(value, dict):
        value = stashbox.PropList(value)
    if isinstance(value, stashbox.PropList):
        return stashbox.PropList([(loaded_form(k), loaded_form(v)) for k, v in value])
    if isinstance(value, stashbox.Unstorable):
        return stashbox.Symbol("unknown")
    return value


def same(a, b):
    """Equal kind by kind, floats by their bits."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack(">d", a) == struct.pack(">d", b)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, stashbox.PropList):
        return len(a) == len(b) and all(
            same(k, l) and same(v, w) for (k, v), (l, w) in zip(a, b))
    # A file keeps one spelling of a symbol, the first it meets: #A after #a
    # loads as #a, which the host takes for the same symbol.
    return a == b


@pytest.fixture
def command():
    return COMMAND
