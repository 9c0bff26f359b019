#!/bin/sh
# readers_during_writes.sh LINUX_STASHBOX WINE_RUN [WRITES]: the command's
# readers of either build never read a file that the other build's writer
# has half written.
#
# The file is 720 KB. Hard-linked, each write copies the new bytes into it
# in place; alone, each write renames a new file over it. In each shape one
# build writes WRITES times while the other build's check reads the file
# for as long as the writes go on; every read must find the file whole.
# Readers hold the file's shared lock, and a writer lets go of its own
# only when the old file stays whole.
#
# Skipped with exit status 77 without $STASHBOX_WINDOWS_EXE (see
# both_commands.sh).
set -u

writes=${3:-30}
work_name=stashbox-readers
. "$(dirname "$0")/both_commands.sh"
mkdir "$work/shared" && cd "$work/shared" || exit 1

big=$(head -c 737280 /dev/zero | tr '\0' a)
printf '[#a: "%s", #n: 0]' "$big" | "$linux" save f.sbx - || exit 1

run_windows() { sh "$wine_run" "$windows" "$@" </dev/null; }

total_reads=0
total_damaged=0
total_failed=0
# The Windows command is the slower to start, so it runs its WRITES runs
# in the background while the Linux command runs for as long as it goes.
# windows_writes SHAPE
windows_writes() {
  (
    i=1
    while [ "$i" -le "$writes" ]; do
      run_windows set f.sbx n "$i" >/dev/null 2>>windows.err || echo "$i" >>windows.failed
      i=$((i + 1))
    done
  ) &
  background=$!
  reads=0
  while kill -0 "$background" 2>/dev/null; do
    reads=$((reads + 1))
    "$linux" check f.sbx >/dev/null 2>>linux.err || echo "$reads" >>linux.failed
  done
  wait "$background"
  tally "$1, Windows writing, Linux reading" "$reads" linux.failed windows.failed
}
# windows_reads SHAPE
windows_reads() {
  (
    i=1
    while [ "$i" -le "$writes" ]; do
      run_windows check f.sbx >/dev/null 2>>windows.err || echo "$i" >>windows.failed
      i=$((i + 1))
    done
  ) &
  background=$!
  count=0
  while kill -0 "$background" 2>/dev/null; do
    count=$((count + 1))
    "$linux" set f.sbx n "$count" 2>>linux.err || echo "$count" >>linux.failed
  done
  wait "$background"
  tally "$1, Linux writing ($count writes), Windows reading" "$writes" windows.failed linux.failed
}
# tally WHAT READS READS_FAILED WRITES_FAILED
tally() {
  damaged=0
  failed=0
  [ -s "$3" ] && damaged=$(wc -l <"$3")
  [ -s "$4" ] && failed=$(wc -l <"$4")
  [ $((damaged + failed)) -gt 0 ] && sed 's/^/    /' windows.err linux.err 2>/dev/null
  echo "$1: $2 reads, $damaged refused or damaged, $failed writes failed"
  total_reads=$((total_reads + $2))
  total_damaged=$((total_damaged + damaged))
  total_failed=$((total_failed + failed))
  rm -f windows.err linux.err windows.failed linux.failed
}

ln f.sbx second.sbx || exit 1
windows_writes "in place"
windows_reads "in place"
rm second.sbx
windows_writes "renamed"
windows_reads "renamed"
"$linux" check f.sbx >/dev/null || { echo "the file is damaged at the end"; total_damaged=$((total_damaged + 1)); }
echo "$total_reads reads: $total_damaged refused or damaged, $total_failed writes failed"
[ "$total_damaged" -eq 0 ] && [ "$total_failed" -eq 0 ]
