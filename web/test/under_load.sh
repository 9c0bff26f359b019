#!/bin/sh
# sh web/test/under_load.sh [RUNS]: the browser test RUNS times in a row
# (default 10) while every processor is kept busy with other work, as on a
# loaded build machine, where a page's workers and timers start late. It
# stops at the first run that fails and exits with its status.
#
# Environment: STASHBOX_WEB_DIR (the WebAssembly build's web/ folder,
# default build-web/web), STASHBOX_NATIVE_BUILD (the Linux build, default
# build), LOAD_JOBS (busy processes, default one per processor), LOAD_NICE
# (their niceness, default 0: the same share of a processor as the test's
# own), STASHBOX_REOPEN_ROUNDS (rounds of the cancelled-then-reopened
# sequence in each run, default 50), CHROMIUM.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-10}
export STASHBOX_WEB_DIR="${STASHBOX_WEB_DIR:-$root/build-web/web}"
export STASHBOX_NATIVE_BUILD="${STASHBOX_NATIVE_BUILD:-$root/build}"
jobs=${LOAD_JOBS:-$(nproc)}
screenshots=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-under-load.XXXXXX") || exit 1
export STASHBOX_SCREENSHOT="$screenshots/page.png"

# The load: busy loops, ended by their own process numbers when the runs
# end, however they end.
pids=""
stop_load() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  rm -rf "$screenshots"
}
trap stop_load EXIT
trap 'exit 130' INT TERM
i=0
while [ "$i" -lt "$jobs" ]; do
  nice -n "${LOAD_NICE:-0}" sh -c 'while :; do :; done' &
  pids="$pids $!"
  i=$((i + 1))
done
echo "under_load: $jobs busy processes; $runs runs of the browser test"

run=1
while [ "$run" -le "$runs" ]; do
  started=$(date +%s)
  node --test "$root/web/test/browser.test.mjs" >"$screenshots/run.log" 2>&1
  status=$?
  elapsed=$(($(date +%s) - started))
  grep -E '^# \\# (a cancelled|[0-9]+ rounds|[0-9]+×[0-9]+:)' "$screenshots/run.log" | sed 's/^# \\# /  /'
  if [ "$status" -ne 0 ]; then
    cat "$screenshots/run.log"
    echo "under_load: run $run of $runs FAILED after $elapsed s"
    exit "$status"
  fi
  echo "under_load: run $run of $runs passed in $elapsed s"
  run=$((run + 1))
done
echo "under_load: $runs runs in a row passed"
