#!/bin/sh
# one_lock.sh LINUX_STASHBOX WINE_RUN [ROUNDS]: the Linux command and the
# Windows command under Wine, writing one file at once, lose no change.
#
# Both builds take the same lock: a lock on one byte of the file itself
# and one on the folder's .stashbox.lock, which Wine turns into the POSIX
# record locks that the Linux build takes. In each round the Windows command
# sets three properties one after the other while the Linux command sets
# others for as long as it runs; every property set, by either, must be in
# the file at the end, and every run must exit 0.
#
# The Windows command is $STASHBOX_WINDOWS_EXE; without it the check is
# skipped with exit status 77. WINE_RUN is cmake/wine-run.sh. Wine gets a
# prefix of its own in a temporary folder unless WINEPREFIX names one.
set -u

rounds=${3:-20}
work_name=stashbox-one-lock
. "$(dirname "$0")/both_commands.sh"
mkdir "$work/shared" && cd "$work/shared" || exit 1

lost=0
failed_runs=0
round=1
while [ "$round" -le "$rounds" ]; do
  "$linux" save f.sbx '[:]' || exit 1
  (
    for key in w1 w2 w3; do
      sh "$wine_run" "$windows" set f.sbx "$key" "$round" </dev/null >/dev/null 2>>windows.err ||
        echo "$key" >>windows.failed
    done
  ) &
  windows_writer=$!
  count=0
  while kill -0 "$windows_writer" 2>/dev/null; do
    count=$((count + 1))
    "$linux" set f.sbx "l$count" "$round" 2>>linux.err || echo "l$count" >>linux.failed
  done
  wait "$windows_writer"
  value=$("$linux" load f.sbx)
  for failed in windows.failed linux.failed; do
    if [ -s "$failed" ]; then
      failed_runs=$((failed_runs + $(wc -l <"$failed")))
      echo "round $round: failed $(tr '\n' ' ' <"$failed")"
      sed 's/^/    /' windows.err linux.err 2>/dev/null
    fi
  done
  keys="w1 w2 w3"
  i=1
  while [ "$i" -le "$count" ]; do keys="$keys l$i"; i=$((i + 1)); done
  for key in $keys; do
    case $value in
      *"#$key: $round"*) ;;
      *) grep -qx "$key" windows.failed linux.failed 2>/dev/null ||
           { lost=$((lost + 1)); echo "round $round: the change of $key is lost"; } ;;
    esac
  done
  echo "round $round: Linux set $count properties while Windows set 3"
  rm -f windows.failed linux.failed windows.err linux.err
  round=$((round + 1))
done
echo "$rounds rounds: $lost changes lost, $failed_runs runs failed"
[ "$lost" -eq 0 ] && [ "$failed_runs" -eq 0 ]
