#!/bin/sh
# bench.sh: builds the benchmark in Release and runs its round-robin mode
# (every side once per cycle, in an order shuffled every cycle from a
# seed that each run prints, medians of the thread's CPU time)
# on both reference hosts: the lean one, which the command runs, and the
# strict one of the tests. For each host it prints per shape and direction
# stashBox's time over the floor of the host's interface and over the tuned
# msgpack-c, and stashBox's time above the floor per stored value. Below
# 1.00 against msgpack_tuned is faster.
#
# With RUNS=3 (or more) the benchmark runs that many times and each ratio
# is the median of the runs, followed by its spread: the largest minus the
# smallest, as a share of the median.
#
# The files go to a folder in memory (/dev/shm) where there is one: on a
# disk's file system, deleting and creating a file costs a varying amount
# of CPU time that every side pays and that drowns the differences between
# them. STASHBOX_BENCH_DIR chooses another folder, e.g. one on disk.
#
# Environment: BUILD_BENCH_DIR (default build-bench), RUNS (default 1),
# BENCH_ARGS (more arguments for the round-robin mode, e.g.
# --filter=records, --main-shapes, --min-time=1), STASHBOX_BENCH_DIR.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_BENCH_DIR:-$root/build-bench}
runs=${RUNS:-1}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target stashbox_bench >/dev/null

out=$(mktemp -d)
files=""
if [ -z "${STASHBOX_BENCH_DIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  files=$(mktemp -d /dev/shm/stashbox-bench.XXXXXX)
  STASHBOX_BENCH_DIR=$files
  export STASHBOX_BENCH_DIR
fi
trap 'rm -rf "$out" ${files:+"$files"}' EXIT
mkdir "$out/lean" "$out/strict"
run=1
while [ "$run" -le "$runs" ]; do
  # Both hosts in each run, so that a busy spell of the machine falls on both.
  # shellcheck disable=SC2086 # BENCH_ARGS is a list of arguments
  "$build/bin/stashbox_bench" --round-robin --json ${BENCH_ARGS:-} >"$out/lean/run$run.json"
  # shellcheck disable=SC2086
  "$build/bin/stashbox_bench" --round-robin --json --strict-host ${BENCH_ARGS:-} \
    >"$out/strict/run$run.json"
  run=$((run + 1))
done

where=${files:+memory (/dev/shm)}
for host in lean strict; do
echo "stashbox_bench --round-robin, the $host host, $runs run(s), $(uname -m), $(nproc) processors, files in ${where:-${STASHBOX_BENCH_DIR:-the temporary folder}}:"
# Each row of the JSON is one line: {"op": "save", "shape": "...", "stashbox": us, ...}
awk '
  function median(list, n,    i, j, t, a) {
    for (i = 1; i <= n; i++) a[i] = list[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function spread(list, n,    i, lo, hi) {
    lo = hi = list[1]
    for (i = 2; i <= n; i++) { if (list[i] < lo) lo = list[i]; if (list[i] > hi) hi = list[i] }
    return (hi - lo) / median(list, n)
  }
  FNR == 1 { run++; row = 0 }
  /"seed":/ { seed = $0; sub(/.*"seed": /, "", seed); sub(/,.*/, "", seed); seeds = seeds (run > 1 ? ", " : "") seed }
  /"op":/ {
    line = $0; gsub(/[{}"]/, "", line); sub(/,$/, "", line)
    n = split(line, field, ", ")
    row++
    for (i = 1; i <= n; i++) { split(field[i], kv, ": "); gsub(/ /, "", kv[1]); v[kv[1]] = kv[2] }
    name[row] = sprintf("%-4s %-23s", v["op"], v["shape"])
    floor[row, run] = v["stashbox_over_floor"]
    tuned[row, run] = v["stashbox_over_msgpack_tuned"]
    peer[row, run] = v["floor_over_msgpack_tuned"]
    opof[row] = v["op"]; shapeof[row] = v["shape"]
    above[row, run] = (v["stashbox"] - v["floor"]) * 1000 / v["values"]
    us[row, run] = v["stashbox"]
    values[row] = v["values"]
    if (v["op"] == "save" && run == 1) {
      saves++; mshape[saves] = v["shape"]; file[saves] = v["file_bytes"]; peak[saves] = v["save_peak_bytes"]
      chunk[saves] = v["chunk_bytes"]; lookup[saves] = v["lookup_bytes"]
    }
    rows = row
  }
  END {
    printf "%-28s %8s %7s %8s %7s %12s %10s %10s\n", "op   shape", "/floor", "spread", "/tuned", "spread", "floor/tuned", "ns/value", "us"
    worst = 0
    for (r = 1; r <= rows; r++) {
      for (k = 1; k <= run; k++) { f[k] = floor[r, k]; t[k] = tuned[r, k]; p[k] = peer[r, k]; a[k] = above[r, k]; u[k] = us[r, k] }
      mus[opof[r], shapeof[r]] = median(u, run)
      fs = run > 1 ? sprintf("%6.1f%%", 100 * spread(f, run)) : "-"
      ts = run > 1 ? sprintf("%6.1f%%", 100 * spread(t, run)) : "-"
      if (run > 1 && spread(f, run) > worst) worst = spread(f, run)
      if (run > 1 && spread(t, run) > worst) worst = spread(t, run)
      ns = values[r] >= 100 ? sprintf("%10.1f", median(a, run)) : sprintf("%10s", "-")
      printf "%-28s %8.2f %7s %8.2f %7s %12.2f %s %10.1f\n", name[r], median(f, run), fs, median(t, run), ts, median(p, run), ns, median(u, run)
    }
    print "(ratios are stashbox / the column, and the floor'"'"'s over the tuned msgpack: the median"
    print " of the cycles'"'"' ratios, then the median"
    print " over the runs; ns/value is stashbox'"'"'s time above the floor per stored value, for"
    print " shapes of 100 values or more; us is stashbox'"'"'s time in microseconds)"
    if (run > 1) printf "largest spread of a ratio over the %d runs: %.1f%%\n", run, 100 * worst
    if (run > 1) {
      printf "\neach run'"'"'s /floor and /tuned, in the order of the runs:\n"
      for (r = 1; r <= rows; r++) {
        line = sprintf("%-28s", name[r])
        for (k = 1; k <= run; k++) line = line sprintf("  %5.2f %5.2f", floor[r, k], tuned[r, k])
        print line
      }
    }
    print "the order of the sides was shuffled every cycle from the seed(s) " seeds
    for (o = 1; o <= 2; o++) {
      op = o == 1 ? "save" : "load"
      if (mus[op, "symbols_60000"] == "") continue
      for (q = 1; q <= 2; q++) {
        other = q == 1 ? "symbols_60000_stride4" : "symbols_60000_colliding"
        if (mus[op, other] != "") printf "%s %s: %.2f times the time of symbols_60000 (numbered one after another)\n", op, other, mus[op, other] / mus[op, "symbols_60000"]
      }
    }
    printf "\nthe save'"'"'s peak host memory, bytes (the bound: the file, one chunk, the symbol lookup):\n"
    printf "%-23s %10s %10s %10s %10s %6s\n", "shape", "file", "peak", "bound", "lookup", "peak/file"
    for (r = 1; r <= saves; r++) {
      bound = file[r] + chunk[r] + lookup[r]
      printf "%-23s %10d %10d %10d %10d %6.2f%s\n", mshape[r], file[r], peak[r], bound, lookup[r], peak[r] / file[r], (peak[r] > bound ? "  over the bound" : "")
    }
  }' "$out/$host"/run*.json
echo
done
