#!/bin/sh
# bench-command.sh: whole runs of the stashbox command on large values, as
# a user runs it: each row is one process from start to exit, its wall
# time (the median of RUNS runs), its peak resident memory, that memory
# over the size of the value's file, and whether it is within twice the
# file plus the text read or written (a diff's text is the second file),
# beside what a run that reads no file takes.
# Beside them, jq -c . and Python's json module on the same data as JSON,
# for reference (the memory over the JSON's size).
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

# row LABEL FILE TEXT COMMAND: runs COMMAND (a shell command) RUNS times.
# The memory goal is at most twice FILE (the value's file) plus TEXT (the
# text read or written, looked at after the run); "-" for none.
row() {
  label=$1 file=$2 text=$3 command=$4
  times="" peak=0 i=1
  while [ "$i" -le "$runs" ]; do
    /usr/bin/time -f '%e %M' -o time.out sh -c "$command" >/dev/null
    times="$times $(cut -d' ' -f1 time.out)"
    kb=$(cut -d' ' -f2 time.out)
    [ "$kb" -gt "$peak" ] && peak=$kb
    i=$((i + 1))
  done
  median=$(echo "$times" | tr ' ' '\n' | grep . | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  text_bytes=0
  [ "$text" = - ] || text_bytes=$(size "$text")
  awk -v label="$label" -v t="$median" -v kb="$peak" -v file="$(size "$file")" -v text="$text_bytes" \
    -v base="$base_kb" -v judged="$judged" 'BEGIN {
    bound = base * 1024 + 2 * file + text
    within = judged == "no" ? "-" : kb * 1024 <= bound ? "yes" : "no"
    printf "| %-42s | %8.2f | %8.0f | %11.2f | %6s |\n", label, t, kb / 1024, kb * 1024 / file, within
  }'
}

# The memory of a run that reads no file (the program and the module), which
# the goal allows beside the file and its text.
/usr/bin/time -f '%M' -o time.out "$STASHBOX" error 5002 >/dev/null
base_kb=$(cat time.out)
judged=yes

echo "stashbox command, $runs run(s) each (median time), $(uname -m), $(nproc) processors, ${size_mb} MB values:"
echo "| run                                        | time (s) | peak MiB | peak / file | within |"
echo "|--------------------------------------------|----------|----------|-------------|--------|"
s=$STASHBOX
for value in string integers records; do
  row "$value: save (value text)" "$value.sbx" "$value.txt" "'$s' save out.sbx - <$value.txt"
  row "$value: load (value text)" "$value.sbx" out.txt "'$s' load $value.sbx >out.txt"
  row "$value: load --json" "$value.sbx" out.json "'$s' load $value.sbx --json >out.json"
  row "$value: load --plain-json" "$value.sbx" out.json "'$s' load $value.sbx --plain-json >out.json"
  row "$value: check (the module's load)" "$value.sbx" - "'$s' check $value.sbx"
  row "$value: diff of equal files" "$value.sbx" "$value.sbx" "'$s' diff $value.sbx $value-copy.sbx"
  if [ "$value" != records ]; then
    row "$value: save --json" "$value.sbx" "$value.json" "'$s' save out.sbx - --json <$value.json"
  fi
  if [ "$plain_in" = yes ]; then
    row "$value: save --plain-json" "$value.sbx" "$value.json" \
      "'$s' save out.sbx - --plain-json <$value.json"
  fi
  judged=no
  row "$value: jq -c . (the JSON)" "$value.json" - "jq -c . $value.json >out.json"
  row "$value: python3 json load and dump" "$value.json" - \
    "python3 -c 'import json, sys; json.dump(json.load(open(sys.argv[1])), sys.stdout)' $value.json >out.json"
  judged=yes
done
row "integers: diff with 2 changes" integers.sbx integers2.sbx \
  "'$s' diff integers.sbx integers2.sbx; test \$? -eq 1"
