"""The standard library's conventions: errors that pickle and cross
process pools, a PropList looked up as a mapping, bytes as data, and
the package kept to the main interpreter."""

import concurrent.futures
import copy
import json
import multiprocessing
import pickle
import subprocess
import sys
import textwrap

import pytest

import stashbox
from stashbox import Handle5, Handle20, Point, PropList, Rect, Symbol

from conftest import COMMAND

DAMAGED = stashbox.dumps(PropList.of(a=1, b="x"))[:40]


def load_damaged(_):
    return stashbox.loads(DAMAGED)


def the_error():
    with pytest.raises(stashbox.Error) as caught:
        stashbox.loads(DAMAGED)
    return caught.value


@pytest.mark.parametrize("duplicate", [
    pickle.loads(pickle.dumps(the_error())),
    copy.copy(the_error()),
    copy.deepcopy(the_error()),
], ids=["pickle", "copy", "deepcopy"])
def test_an_error_pickles_and_copies_as_itself(duplicate):
    error = the_error()
    assert type(duplicate) is stashbox.Error
    assert duplicate.args == (6005, "problem positioning stream", 4, error.detail)
    assert (duplicate.code, duplicate.offset, duplicate.detail) == (6005, 4, error.detail)
    assert str(duplicate) == str(error)


def test_public_types_show_the_package_as_their_module():
    for name in stashbox.__all__:
        thing = getattr(stashbox, name)
        if isinstance(thing, type):
            assert thing.__module__ == "stashbox", name


@pytest.mark.parametrize("method", ["fork", "spawn", "forkserver"])
def test_an_error_crosses_a_pool(method):
    with multiprocessing.get_context(method).Pool(1) as pool:
        result = pool.map_async(load_damaged, [0])
        with pytest.raises(stashbox.Error) as caught:
            result.get(timeout=60)
    assert caught.value.code == 6005 and caught.value.offset == 4


def test_an_error_crosses_a_process_pool_executor():
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(1, mp_context=context) as pool:
        with pytest.raises(stashbox.Error) as caught:
            pool.submit(load_damaged, 0).result(timeout=60)
    assert caught.value.code == 6005


KEYED = PropList([(1, "int"), (1.0, "float"), (True, "bool"), (Symbol("Name"), "symbol"),
                  (Symbol("NAME"), "second symbol"), ("name", "string"), ([1, 2], "list"),
                  (-0.0, "negative zero"), (0.0, "zero"), (float("nan"), "nan"),
                  (Point(1, 2), "point"), ((1, 2), "tuple"), (None, "void"),
                  (Handle5(b"k"), "handle"), (b"name", "bytes")])


@pytest.mark.parametrize("key, value", [
    (1, "int"), (1.0, "float"), (True, "bool"),
    (Symbol("name"), "symbol"),  # the first of the pairs whose symbol folds alike
    ("name", "string"), ("NAME", None),
    ([1, 2], "list"), ([1, 2.0], None),  # looked up by a scan
    (0.0, "zero"), (-0.0, "negative zero"), (float("nan"), "nan"),
    (Point(1, 2), "point"), ((1, 2), "tuple"), (Rect(1, 2, 3, 4), None),
    (None, "void"), (Handle5(b"k"), "handle"), (Handle20(b"k"), None), (b"name", "bytes"),
    (b"k", None), (bytearray(b"name"), None),
])
def test_proplist_lookup_keeps_kinds_apart(key, value):
    assert KEYED.get(key) == value
    assert (key in KEYED) == (value is not None)
    if value is None:
        with pytest.raises(KeyError):
            KEYED[key]


def test_append_keeps_the_lookup_current_and_the_first_pair_wins():
    pl = PropList.of(a=1)
    assert pl[Symbol("a")] == 1  # the index is made here
    pl.append(Symbol("b"), 2)
    pl.append(Symbol("A"), 3)
    pl.append([0], 4)
    assert (pl[Symbol("b")], pl[Symbol("a")], pl[[0]]) == (2, 1, 4)
    loaded = stashbox.loads(stashbox.dumps(pl))
    loaded.append(Symbol("c"), 5)
    assert (loaded[Symbol("c")], loaded[Symbol("A")]) == (5, 1)


def test_dict_of_a_proplist_takes_each_keys_first_pair():
    pl = PropList([(Symbol("a"), 1), ("b", 2), (Symbol("A"), 3), (1, "int"), (True, "bool")])
    # Python takes #a and #A for one key, and 1 and True too: the dict
    # keeps the first key with the value of the last one's first pair.
    assert dict(pl) == {Symbol("a"): 1, "b": 2, 1: "bool"}
    assert list(dict(pl)) == [Symbol("a"), "b", 1]


def test_proplist_pickles_with_its_lookup():
    pl = PropList.of(a=1, b=[2])
    again = pickle.loads(pickle.dumps(pl))
    assert again == pl and again[Symbol("b")] == [2]


@pytest.mark.parametrize("data", [
    b"", b"\x00\x01\xff bytes", bytearray(b"array"), memoryview(b"view"),
    memoryview(b"every other byte")[::2], memoryview(bytes(range(12))).cast("I"),
], ids=["empty", "bytes", "bytearray", "memoryview", "strided", "words"])
def test_bytes_save_as_a_handle_of_kind_5(data):
    expected = bytes(memoryview(data).tobytes())
    saved = stashbox.dumps([data])
    assert saved == stashbox.dumps([Handle5(expected)])
    (loaded,) = stashbox.loads(saved)
    assert type(loaded) is Handle5 and bytes(loaded) == expected
    as_json = subprocess.run([COMMAND, "load", "-", "--json"], input=saved, capture_output=True)
    assert as_json.returncode == 0, as_json.stderr
    assert json.loads(as_json.stdout) == [{"type": 5, "bytes": expected.hex()}]
    as_text = subprocess.run([COMMAND, "load", "-"], input=saved, capture_output=True)
    assert as_text.stdout.decode().strip() == f'[media5(x"{expected.hex()}")]'


def test_a_handle_lends_its_bytes_without_a_copy():
    (handle,) = stashbox.loads(stashbox.dumps([b"x" * 1000]))
    assert bytes(handle) is handle.data
    view = memoryview(handle)
    assert view.obj is handle.data and view.readonly and view.tobytes() == b"x" * 1000
    handle.data = b"other"  # the view keeps what it was lent
    assert view.tobytes() == b"x" * 1000
    assert stashbox.dumps(handle) == stashbox.dumps(b"other")
    assert pickle.loads(pickle.dumps(handle)) == handle


def test_loads_reads_any_buffer_and_refuses_text():
    data = stashbox.dumps([1, "two"])
    for form in (data, bytearray(data), memoryview(data)):
        assert stashbox.loads(form) == [1, "two"]
    with pytest.raises(TypeError, match="loads takes bytes, not str"):
        stashbox.loads("text")


SUBINTERPRETER = """
import sys
import _xxsubinterpreters as interpreters
import stashbox
from stashbox import Symbol

interpreter = interpreters.create()
try:
    interpreters.run_string(interpreter, "import sys; sys.path[:0] = %r; import stashbox" % sys.path)
except interpreters.RunFailedError as failed:
    print("refused:", failed)
value = stashbox.loads(stashbox.dumps([Symbol("b")]))
assert type(value[0]) is Symbol, value
print("main unharmed")
"""


def test_a_subinterpreter_is_refused_and_the_main_one_unharmed():
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(SUBINTERPRETER)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert "refused: <class 'ImportError'>: stashbox cannot be imported in a subinterpreter" \
        in done.stdout
    assert "main unharmed" in done.stdout
