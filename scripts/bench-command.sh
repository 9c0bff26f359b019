#!/bin/sh
# bench-command.sh: whole runs of the stashbox command on large values, as
# a user runs it: each row is one process from start to exit, its wall
# time (the median of RUNS runs) and its peak resident memory, and that
# memory over the size of the file it reads or writes. Beside them, jq -c .
# and Python's json module on the same data as JSON, for reference.
#
# The values (SIZE_MB, default 100, sets their size):
#   string    one string of SIZE_MB megabytes
#   integers  SIZE_MB/8 million integers in lists of 62,500 (a list holds
#             at most 65,535 entries), about SIZE_MB megabytes saved
#   records   SIZE_MB*1,000 property lists of five entries, in lists of
#             50,000
#
# The files go to a folder in memory (/dev/shm) where there is one, so
# that a disk's speed is no part of the times; STASHBOX_BENCH_DIR chooses
# another folder. STASHBOX runs another build of the command (the module
# is looked for beside it, as always), e.g. an older one to compare.
#
# Environment: BUILD_BENCH_DIR (default build-bench), RUNS (default 3),
# SIZE_MB, STASHBOX, STASHBOX_BENCH_DIR. Needs jq, GNU time and python3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_BENCH_DIR:-$root/build-bench}
runs=${RUNS:-3}
size_mb=${SIZE_MB:-100}

if [ -z "${STASHBOX:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DSTASHBOX_PYTHON=OFF >/dev/null
  cmake --build "$build" --target stashbox >/dev/null
  STASHBOX=$build/bin/stashbox
fi
for tool in jq python3 /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "bench-command.sh: needs $tool (scripts/install-deps.sh linux)" >&2
    exit 1
  }
done

if [ -n "${STASHBOX_BENCH_DIR:-}" ]; then
  work=$(mktemp -d "$STASHBOX_BENCH_DIR/stashbox-command.XXXXXX")
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d /dev/shm/stashbox-command.XXXXXX)
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
cd "$work"

# The values as value text and as JSON (plain and tagged are one text for
# strings, integers and lists of them).
python3 - "$size_mb" <<'EOF'
import sys
mb = int(sys.argv[1])
with open("string.txt", "w") as f:
    f.write('"' + "a" * (mb * 1000 * 1000) + '"')
with open("string.json", "w") as f:
    f.write('"' + "a" * (mb * 1000 * 1000) + '"')
count, per = mb * 1000 * 1000 // 8, 62500
lists = [range(i, min(i + per, count)) for i in range(0, count, per)]
text = "[" + ", ".join("[" + ", ".join(map(str, l)) + "]" for l in lists) + "]"
with open("integers.txt", "w") as f:
    f.write(text)
with open("integers.json", "w") as f:
    f.write("[" + ",".join("[" + ",".join(map(str, l)) + "]" for l in lists) + "]")
# The same value with two integers changed, for diff.
changed = [list(l) for l in lists]
changed[0][5] = -1
changed[-1][-1] = -2
with open("integers2.txt", "w") as f:
    f.write("[" + ", ".join("[" + ", ".join(map(str, l)) + "]" for l in changed) + "]")
records = mb * 1000
def record(i):
    return '[#id: %d, #name: "record %d", #score: %d.5, #tags: [#a, #b], #where: point(%d, 2)]' % (i, i, i, i)
def plain(i):
    return '{"id":%d,"name":"record %d","score":%d.5,"tags":["a","b"],"where":[%d,2]}' % (i, i, i, i)
groups = [range(i, min(i + 50000, records)) for i in range(0, records, 50000)]
with open("records.txt", "w") as f:
    f.write("[" + ", ".join("[" + ", ".join(map(record, g)) + "]" for g in groups) + "]")
with open("records.json", "w") as f:
    f.write("[" + ",".join("[" + ",".join(map(plain, g)) + "]" for g in groups) + "]")
EOF

"$STASHBOX" save string.sbx - <string.txt
"$STASHBOX" save integers.sbx - <integers.txt
"$STASHBOX" save integers2.sbx - <integers2.txt
"$STASHBOX" save records.sbx - <records.txt
cp string.sbx string-copy.sbx
cp integers.sbx integers-copy.sbx
cp records.sbx records-copy.sbx
# Whether this build reads ordinary JSON (an older one to compare may not).
plain_in=no
if "$STASHBOX" save probe.sbx - --plain-json <records.json 2>/dev/null; then plain_in=yes; fi

size() { wc -c <"$1" | tr -d ' '; }

# row LABEL FILE COMMAND: runs COMMAND (a shell command) RUNS times; FILE
# is the file whose size the memory is compared with.
row() {
  label=$1 file=$2 command=$3
  times="" peak=0 i=1
  while [ "$i" -le "$runs" ]; do
    /usr/bin/time -f '%e %M' -o time.out sh -c "$command" >/dev/null
    times="$times $(cut -d' ' -f1 time.out)"
    kb=$(cut -d' ' -f2 time.out)
    [ "$kb" -gt "$peak" ] && peak=$kb
    i=$((i + 1))
  done
  median=$(echo "$times" | tr ' ' '\n' | grep . | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  awk -v label="$label" -v t="$median" -v kb="$peak" -v bytes="$(size "$file")" 'BEGIN {
    printf "| %-40s | %8.2f | %8.0f | %6.2f |\n", label, t, kb / 1024, kb * 1024 / bytes
  }'
}

echo "stashbox command, $runs run(s) each (median time), $(uname -m), $(nproc) processors, ${size_mb} MB values:"
echo "| run                                      | time (s) | peak MiB | peak / file |"
echo "|------------------------------------------|----------|----------|-------------|"
s=$STASHBOX
for value in string integers records; do
  row "$value: save (value text)" "$value.txt" "'$s' save out.sbx - <$value.txt"
  row "$value: load (value text)" "$value.sbx" "'$s' load $value.sbx >out.txt"
  row "$value: load --json" "$value.sbx" "'$s' load $value.sbx --json >out.json"
  row "$value: load --plain-json" "$value.sbx" "'$s' load $value.sbx --plain-json >out.json"
  row "$value: check (the module's load)" "$value.sbx" "'$s' check $value.sbx"
  row "$value: diff of equal files" "$value.sbx" "'$s' diff $value.sbx $value-copy.sbx"
  if [ "$value" != records ]; then
    row "$value: save --json" "$value.json" "'$s' save out.sbx - --json <$value.json"
  fi
  if [ "$plain_in" = yes ]; then
    row "$value: save --plain-json" "$value.json" "'$s' save out.sbx - --plain-json <$value.json"
  fi
  row "$value: jq -c ." "$value.json" "jq -c . $value.json >out.json"
  row "$value: python3 json load and dump" "$value.json" \
    "python3 -c 'import json, sys; json.dump(json.load(open(sys.argv[1])), sys.stdout)' $value.json >out.json"
done
row "integers: diff with 2 changes" integers.sbx "'$s' diff integers.sbx integers2.sbx; test \$? -eq 1"
