#!/bin/sh
# bench.sh: builds the benchmark in Release, runs it once and prints the
# ratios of CPU time per shape, from that one run: stashBox against
# msgpack-c and against the raw device (one buffer written or read in one
# call), for save and for load. Below 1.0 against msgpack means faster.
#
# Environment: BUILD_BENCH_DIR (default build-bench), BENCH_ARGS (more
# arguments for the benchmark, e.g. --benchmark_filter=records).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_BENCH_DIR:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target stashbox_bench >/dev/null

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
# shellcheck disable=SC2086 # BENCH_ARGS is a list of arguments
"$build/bin/stashbox_bench" --benchmark_format=csv ${BENCH_ARGS:-} >"$csv" 2>/dev/null

echo "stashbox_bench, CPU time, $(uname -m), $(nproc) processors:"
awk -F, '
  function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.2f", a / b) }
  /^"(save|load)\// {
    name = $1; gsub(/"/, "", name)
    split(name, part, "/")          # operation, side, shape
    cpu[part[1] "/" part[2] "/" part[3]] = $4
    calls[part[1] "/" part[2] "/" part[3]] = $12
    if (!(part[3] in seen)) { seen[part[3]] = 1; shapes[++n] = part[3] }
  }
  END {
    printf "%-18s %14s %12s %14s %12s %12s %12s\n", "shape", "save/msgpack", "save/raw",
           "load/msgpack", "load/raw", "save calls", "load calls"
    for (i = 1; i <= n; i++) {
      s = shapes[i]
      printf "%-18s %14s %12s %14s %12s %12s %12s\n", s,
             ratio(cpu["save/stashbox/" s], cpu["save/msgpack/" s]),
             ratio(cpu["save/stashbox/" s], cpu["save/raw/" s]),
             ratio(cpu["load/stashbox/" s], cpu["load/msgpack/" s]),
             ratio(cpu["load/stashbox/" s], cpu["load/raw/" s]),
             calls["save/stashbox/" s] == "" ? "-" : sprintf("%.2f", calls["save/stashbox/" s]),
             calls["load/stashbox/" s] == "" ? "-" : sprintf("%.2f", calls["load/stashbox/" s])
    }
    print "(ratios are stashbox / the column; calls are host calls per stored value)"
  }' "$csv"
