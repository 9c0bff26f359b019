#!/bin/sh
# bench-instructions.sh: the instructions that each side of the benchmark
# executes for one save and one load of every main shape, counted by
# valgrind's callgrind, and stashBox's count over the floor's and over the
# tuned msgpack-c's. Unlike times, these counts repeat from run to run
# and machine to machine (of one compiler): a save's exactly, a load's
# within a few tenths of one percent. So they show a change in the
# module's own work that a busy machine's times would hide; they do not
# weigh what an instruction costs (a cache miss, a system call). The order
# of the sides in each cycle comes from one seed, as the host's state that
# a load meets depends on it: with orders shuffled at random, a load's
# count moves by about 1%.
#
# Environment: BUILD_BENCH_DIR (default build-bench, built in Release as
# scripts/bench.sh builds it), HOSTS (default "lean strict"), SEED (the
# order's seed, default 1).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_BENCH_DIR:-$root/build-bench}
hosts=${HOSTS:-lean strict}
seed=${SEED:-1}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target stashbox_bench >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
STASHBOX_BENCH_DIR=$out
export STASHBOX_BENCH_DIR
shapes="records_1000 integers_65535 strings_1000x100 symbols_100 symbols_60000 symbols_60000_stride4 symbols_60000_colliding blob_10mb deep_1000"
for host in $hosts; do
  flag=""
  [ "$host" = strict ] && flag=--strict-host
  echo "instructions per save and load, the $host host (callgrind, seed $seed; stashbox over the column):"
  printf '%-4s %-23s %8s %8s\n' op shape /floor /tuned
  for shape in $shapes; do
    # Each side runs the same number of times: the ratio of the totals is
    # the ratio per run.
    # shellcheck disable=SC2086 # flag is empty or one argument
    valgrind --tool=callgrind --callgrind-out-file="$out/$shape.cg" \
      "$build/bin/stashbox_bench" --round-robin --rounds=5 --min-time=0 --main-shapes \
      --seed="$seed" --shape="$shape" $flag >/dev/null 2>"$out/valgrind.log"
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$shape.cg" 2>/dev/null |
      awk -v shape="$shape" '
        /::(Stashbox|Floor|Tuned)(Save|Load)::Run\(\)/ {
          n = $1; gsub(/,/, "", n)
          match($0, /(Stashbox|Floor|Tuned)(Save|Load)::Run/)
          name = substr($0, RSTART, RLENGTH - 5)
          ir[name] = n
        }
        END {
          printf "%-4s %-23s %8.3f %8.3f\n", "save", shape, ir["StashboxSave"] / ir["FloorSave"], ir["StashboxSave"] / ir["TunedSave"]
          printf "%-4s %-23s %8.3f %8.3f\n", "load", shape, ir["StashboxLoad"] / ir["FloorLoad"], ir["StashboxLoad"] / ir["TunedLoad"]
        }'
  done
  echo
done
