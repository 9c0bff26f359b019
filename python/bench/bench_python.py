"""loads and dumps of the benchmark's shapes, against plistlib's binary
format, json and msgpack (Debian's python3-msgpack) on the same values,
in one round-robin run: each round runs every side of a shape and call
once, in turn, so that the machine's other work falls on all of them
alike; the median of the rounds is shown, and in brackets each other's
time divided by stashbox's (above 1: stashbox is faster). Then dict() of
a PropList at two sizes, and calls on one thread and on two at once.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/bench_python.py [--rounds N]

The shapes are those of build/bin/stashbox_bench (bench/sample_values.cpp)
and a few of Python's own. Python has no symbols, so the others get a str
for each: dict keys, and the records' #kind; json has no bytes.
"""

import argparse
import json
import plistlib
import statistics
import threading
import time

import msgpack

import stashbox
from stashbox import PropList, Symbol


def records(n, symbol):
    return [(symbol(f"key{i}"), [
        (symbol("id"), i), (symbol("score"), i + 0.5), (symbol("name"), f"player number {i}"),
        (symbol("kind"), symbol(f"kind{i % 50}")), (symbol("pos"), [i, i * 2, i * 3])])
        for i in range(n)]


def blob(size):
    return "".join("é" if n % 97 == 96 else chr(ord("a") + n % 26) for n in range(size))


def nested(levels):
    value = [1]
    for _ in range(levels):
        value = [value, "x"]
    return value


def shapes():
    """name -> (the value for stashbox, the value for the others)"""
    recs = records(1000, Symbol)
    plain_recs = records(1000, str)
    ascii_text = "abcdefghijklmnopqrstuvwxyz0123456789" * (10 * 1024 * 1024 // 36)
    data = bytes(range(256)) * (10 * 1024 * 1024 // 256)
    return {
        "records_1000": (PropList([(k, PropList(v)) for k, v in recs]),
                         {k: dict(v) for k, v in plain_recs}),
        "integers_65535": ([i * 7919 - 1000000 for i in range(65535)],) * 2,
        "symbols_60000": (PropList([(Symbol(f"sym{i}"), i) for i in range(60000)]),
                          {f"sym{i}": i for i in range(60000)}),
        "nesting_400": (nested(400),) * 2,
        "blob_10mb": (blob(10 << 20),) * 2,
        "ascii_10mb": (ascii_text,) * 2,
        "bytes_10mb": (data,) * 2,
    }


SIDES = {
    "stashbox": (stashbox.dumps, stashbox.loads),
    "plistlib": (lambda v: plistlib.dumps(v, fmt=plistlib.FMT_BINARY), plistlib.loads),
    "json": (json.dumps, json.loads),
    "msgpack": (msgpack.packb, lambda b: msgpack.unpackb(b, strict_map_key=False)),
}


def timed(function, argument):
    start = time.perf_counter()
    function(argument)
    return time.perf_counter() - start


def usable(side, value):
    """Whether a side saves and loads the value (json has no bytes)."""
    try:
        SIDES[side][1](SIDES[side][0](value))
        return True
    except (TypeError, ValueError, RecursionError):
        return False


def table(rounds):
    others = [s for s in SIDES if s != "stashbox"]
    print(f"| shape | call | stashbox ms | " + " | ".join(f"{s} ms (÷ stashbox)" for s in others)
          + " |")
    print("|---|---|---|" + "---|" * len(others))
    for name, (ours, plain) in shapes().items():
        values = {side: ours if side == "stashbox" else plain for side in SIDES}
        sides = [s for s in SIDES if usable(s, values[s])]
        files = {side: SIDES[side][0](values[side]) for side in sides}
        for call, index in (("dumps", 0), ("loads", 1)):
            times = {side: [] for side in sides}
            for _ in range(rounds):
                for side in sides:
                    argument = values[side] if index == 0 else files[side]
                    times[side].append(timed(SIDES[side][index], argument))
            median = {side: statistics.median(t) * 1000 for side, t in times.items()}
            ours_ms = median["stashbox"]
            cells = [f"{median[s]:.2f} ({median[s] / ours_ms:.2f})" if s in median else "–"
                     for s in others]
            print(f"| {name} | {call} | {ours_ms:.2f} | " + " | ".join(cells) + " |")


def dict_of_proplist(rounds):
    """dict(pl) at 6,000 and 60,000 pairs: a linear cost is 10 times."""
    cost = {}
    for n in (6000, 60000):
        pl = PropList([(Symbol(f"sym{i}"), i) for i in range(n)])
        samples = []
        for _ in range(rounds):
            fresh = PropList(pl)  # its index not made yet
            samples.append(timed(dict, fresh))
        cost[n] = statistics.median(samples) * 1000
    print(f"\ndict(PropList): 6,000 pairs {cost[6000]:.2f} ms, 60,000 pairs {cost[60000]:.2f} ms "
          f"({cost[60000] / cost[6000]:.1f} times)")
    pl = PropList([(Symbol(f"sym{i}"), i) for i in range(60000)])
    pl[Symbol("sym0")]
    key = Symbol("SYM59999")
    start = time.perf_counter()
    for _ in range(10000):
        pl[key]
    print(f"pl[key] in 60,000 pairs: {(time.perf_counter() - start) / 10000 * 1e6:.2f} µs")


def threads(rounds):
    """Calls on a 20 MB string, n at a time, by 1 and 2 threads."""
    text = "abcdefghijklmnopqrstuvwxyz0123456789" * (20 * 1024 * 1024 // 36)
    data = stashbox.dumps(text)
    calls = 4
    print()
    for name, function, argument in (("dumps", stashbox.dumps, text),
                                     ("loads", stashbox.loads, data)):
        rate = {}
        for count in (1, 2):
            samples = []
            for _ in range(rounds):
                def work():
                    for _ in range(calls):
                        function(argument)
                workers = [threading.Thread(target=work) for _ in range(count)]
                start = time.perf_counter()
                for w in workers:
                    w.start()
                for w in workers:
                    w.join()
                samples.append(count * calls / (time.perf_counter() - start))
            rate[count] = statistics.median(samples)
        print(f"20 MB string {name}: 1 thread {rate[1]:.1f} calls/s, 2 threads {rate[2]:.1f} "
              f"calls/s ({rate[2] / rate[1]:.2f} times)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=9)
    rounds = parser.parse_args().rounds
    table(rounds)
    dict_of_proplist(rounds)
    threads(max(3, rounds // 2))


if __name__ == "__main__":
    main()
