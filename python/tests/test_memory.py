"""Each call runs on a host of its own: nothing of one call stays behind, so
the process does not grow over many calls, and no call's symbol
spellings reach another."""

import gc

import stashbox
from stashbox import PropList, Symbol

VALUE = PropList.of(name="Ada", level=3, ratio=0.5, tags=[Symbol("x"), "y"],
                    blob=stashbox.Handle5(b"z" * 100))


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def run(calls, data):
    for _ in range(calls):
        stashbox.loads(data)
        stashbox.dumps(VALUE)
    try:
        stashbox.loads(data[:20])
    except stashbox.Error:
        pass


def test_memory_does_not_grow_over_10000_calls():
    data = stashbox.dumps(VALUE)
    run(1000, data)  # the allocator's pools settle first
    gc.collect()
    before = resident_bytes()
    for _ in range(10):
        run(1000, data)
    gc.collect()
    grown = resident_bytes() - before
    # 20,000 loads and saves: a leak of a value per call would be megabytes.
    assert grown < 512 * 1024, f"grew by {grown} bytes"


def test_symbol_spellings_stay_in_their_call():
    stashbox.dumps([Symbol("SPELLING")])
    assert stashbox.loads(stashbox.dumps([Symbol("spelling")]))[0].name == "spelling"
