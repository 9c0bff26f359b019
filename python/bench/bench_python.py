"""loads and dumps of the benchmark's shapes, against plistlib's binary
format and msgpack (Debian's python3-msgpack) on the same values, in one
round-robin run: each round runs every side of a shape and direction once,
in turn, so that the machine's other work falls on all of them alike; the
median of the rounds is shown, and the ratios to stashbox.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/bench_python.py [--rounds N]

The shapes are those of build/bin/stashbox_bench (bench/sample_values.cpp).
Python has no symbols, so plistlib and msgpack get a str for each: dict
keys, and the records' #kind.
"""

import argparse
import plistlib
import statistics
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


def shapes():
    """name -> (the value for stashbox, the value for plistlib and msgpack)"""
    recs = records(1000, Symbol)
    plain_recs = records(1000, str)
    text = blob(10 << 20)
    return {
        "records_1000": (PropList([(k, PropList(v)) for k, v in recs]),
                         {k: dict(v) for k, v in plain_recs}),
        "integers_65535": ([i * 7919 - 1000000 for i in range(65535)],) * 2,
        "symbols_60000": (PropList([(Symbol(f"sym{i}"), i) for i in range(60000)]),
                          {f"sym{i}": i for i in range(60000)}),
        "blob_10mb": (text, text),
    }


SIDES = {
    "stashbox": (stashbox.dumps, stashbox.loads),
    "plistlib": (lambda v: plistlib.dumps(v, fmt=plistlib.FMT_BINARY), plistlib.loads),
    "msgpack": (msgpack.packb, lambda b: msgpack.unpackb(b, strict_map_key=False)),
}


def timed(function, argument):
    start = time.perf_counter()
    function(argument)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=9)
    rounds = parser.parse_args().rounds
    print(f"{'shape':<16}{'call':<7}" + "".join(f"{side:>11}" for side in SIDES) +
          f"{'plistlib/sb':>13}{'msgpack/sb':>12}")
    for name, (ours, plain) in shapes().items():
        values = {"stashbox": ours, "plistlib": plain, "msgpack": plain}
        files = {side: SIDES[side][0](values[side]) for side in SIDES}
        for call, index in (("dumps", 0), ("loads", 1)):
            times = {side: [] for side in SIDES}
            for _ in range(rounds):
                for side, functions in SIDES.items():
                    argument = values[side] if index == 0 else files[side]
                    times[side].append(timed(functions[index], argument))
            median = {side: statistics.median(t) * 1000 for side, t in times.items()}
            print(f"{name:<16}{call:<7}" + "".join(f"{median[s]:>9.2f}ms" for s in SIDES) +
                  f"{median['plistlib'] / median['stashbox']:>13.2f}"
                  f"{median['msgpack'] / median['stashbox']:>12.2f}")


if __name__ == "__main__":
    main()
