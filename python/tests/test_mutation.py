"""Python code that a save runs may change the value being saved: a
subclass's property or _payload(), a finalizer, another thread while the
save gives up the GIL. None of it may crash the interpreter; the save
gives the bytes of some state of the value, or a Python exception."""

import os
import subprocess
import sys
import textwrap

import pytest

import stashbox
from stashbox import Handle5, OtherKind, PropList, Symbol


def saved_or_refused(value):
    try:
        data = stashbox.dumps(value)
    except (stashbox.Error, TypeError, ValueError):
        return None
    return stashbox.loads(data)


# Each changer empties or grows the containers around the object whose
# Python code runs mid-walk.
def clear_all(world):
    world["list"].clear()
    world["pairs"]._pairs.clear()
    world["dict"].clear()


def grow_all(world):
    world["list"].extend([[n] for n in range(50)])
    world["pairs"].append(Symbol("more"), [1, 2])
    world["dict"].update({f"k{n}": n for n in range(50)})


def replace_all(world):
    world["list"][:] = [object()] * 3  # what is left cannot be saved
    world["pairs"]._pairs[:] = []
    world["dict"].clear()
    world["dict"]["new"] = [0] * 100


CHANGERS = [clear_all, grow_all, replace_all]


def evil_symbol(world, change):
    class EvilSymbol(Symbol):
        __slots__ = ()

        @property
        def name(self):
            change(world)
            return "evil"
    return EvilSymbol("x")


def evil_payload(world, change):
    class EvilHandle(Handle5):
        __slots__ = ()

        def _payload(self):
            change(world)
            return b"evil"
    return EvilHandle()


def evil_type_code(world, change):
    class EvilKind(OtherKind):
        @property
        def type_code(self):
            change(world)
            return 12

        def _payload(self):
            return b"\0\1"
    return EvilKind()


def evil_class(world, change):
    # isinstance() reads __class__ of an object it does not recognise.
    class Sneaky:
        @property
        def __class__(self):
            change(world)
            return int
    return Sneaky()


def evil_finalizer(world, change):
    # A payload whose making drops the last reference to an object with
    # a finalizer.
    class Dropped:
        def __del__(self):
            change(world)

    class Dropping(Handle5):
        __slots__ = ()

        def _payload(self):
            holder = [Dropped()]
            holder.clear()
            return b"gone"
    return Dropping()


EVILS = [evil_symbol, evil_payload, evil_type_code, evil_class, evil_finalizer]


def world_with(make_evil, change):
    world = {"list": [], "pairs": PropList(), "dict": {}}
    evil = make_evil(world, change)
    world["list"] += [[n] for n in range(100)] + [evil] + [[n] for n in range(100)]
    world["pairs"].append(Symbol("evil"), evil)
    for n in range(100):
        world["pairs"].append(Symbol(f"p{n}"), [n, str(n)])
    world["dict"].update({f"d{n}": [n] for n in range(100)})
    world["dict"]["evil"] = evil
    return world


@pytest.mark.parametrize("make_evil", EVILS)
@pytest.mark.parametrize("change", CHANGERS)
@pytest.mark.parametrize("root", ["list", "pairs", "dict", "all"])
def test_code_run_by_the_walk_may_change_the_value(make_evil, change, root):
    world = world_with(make_evil, change)
    value = [world["list"], world["pairs"], world["dict"]] if root == "all" else world[root]
    for _ in range(3):  # again on what the change left
        saved_or_refused(value)


def test_the_issue_example_saves_the_list_as_it_was():
    outer = []

    class Evil(Handle5):
        __slots__ = ()

        def _payload(self):
            outer.clear()
            return b""
    outer += [Evil()] + [[i] for i in range(1000)]
    loaded = stashbox.loads(stashbox.dumps(outer))
    assert len(loaded) == 1001 and loaded[1000] == [999]


THREADS = """
import random, sys, threading, time
import stashbox
from stashbox import PropList, Symbol

sys.setswitchinterval(1e-6)
seconds = float(sys.argv[1])
big = "x" * (300 * 1024)  # saved with the GIL released
shared = [[n] for n in range(200)]
pairs = PropList([(Symbol(f"p{n}"), [n]) for n in range(200)])
table = {f"k{n}": [n] for n in range(200)}
blob = bytearray(b"b" * 1000)
value = [shared, pairs, table, big, blob, (shared, pairs)]
stop = time.monotonic() + seconds


def change():
    rng = random.Random(5)
    while time.monotonic() < stop:
        step = rng.randrange(8)
        if step == 0:
            shared.clear()
        elif step == 1:
            shared.extend([[n, "text"] for n in range(rng.randrange(300))])
        elif step == 2:
            pairs._pairs.clear()
        elif step == 3:
            pairs.append(Symbol("a"), [shared[-1] if shared else None])
        elif step == 4:
            table.clear()
        elif step == 5:
            table.update({f"k{n}": [n] for n in range(rng.randrange(300))})
        elif step == 6 and shared:
            shared[rng.randrange(len(shared))] = [Symbol("s"), 2.5]
        else:
            try:
                blob.extend(b"more")  # refused while a save holds its bytes
            except BufferError:
                pass
            if len(blob) > 100000:
                try:
                    del blob[1000:]
                except BufferError:
                    pass


threads = [threading.Thread(target=change) for _ in range(2)]
for t in threads:
    t.start()
calls = 0
while time.monotonic() < stop:
    try:
        stashbox.loads(stashbox.dumps(value))
        stashbox.loads(bytearray(stashbox.dumps(shared[:50])))
    except stashbox.Error as error:
        assert error.code == 5002, error  # a list grown past the file's limit
    calls += 1
for t in threads:
    t.join()
print("calls", calls)
"""


def test_other_threads_change_the_value_while_it_saves():
    seconds = os.environ.get("STASHBOX_MUTATION_SECONDS", "10")
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(THREADS), seconds],
                          capture_output=True, text=True, timeout=float(seconds) * 20 + 60)
    assert done.returncode == 0, done.stderr[-3000:]
    assert done.stdout.startswith("calls ")
