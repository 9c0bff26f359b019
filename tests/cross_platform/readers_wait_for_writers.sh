#!/bin/sh
# readers_wait_for_writers.sh LINUX_STASHBOX WINE_RUN HOLD_WRITE_LOCK: each
# reader of the command (load, get, check, diff, explain) waits for a
# writer of the other build that is in the middle of a write in place, and
# then reads the new file.
#
# The writer is hold_write_lock (tests/cli/held_file.h), which takes the
# writers' lock as that build's writers do, leaves the file half written
# and holds it so for as long as the test wants. Each reader is started while it is
# so held; it must still be running a second after it has opened the file
# (seen from /proc: the reader's own descriptor, or for a Windows reader
# also Wine's server's), and once the writer has written the whole new file
# and let go, it must read that file as a reader run afterwards does. A
# reader that does not take the lock reads the half-written file instead
# and ends before the writer lets go. Where the Windows build's
# hold_write_lock.exe is not beside its stashbox.exe, a Windows writer
# against the Linux readers is skipped.
#
# Skipped with exit status 77 without $STASHBOX_WINDOWS_EXE (see
# both_commands.sh).
set -u

work_name=stashbox-readers-wait
. "$(dirname "$0")/both_commands.sh"
holder_linux=$3
case $holder_linux in /*) ;; *) holder_linux=$(pwd)/$holder_linux ;; esac
holder_windows=$(dirname "$windows")/hold_write_lock.exe
mkdir "$work/shared" && cd "$work/shared" || exit 1

text=$(head -c 4096 /dev/zero | tr '\0' a)
"$linux" save old.sbx "[#n: 1, #s: \"$text\"]" || exit 1
"$linux" save new.sbx "[#n: 2, #s: \"$text\", #t: 3]" || exit 1

failures=0
fail() {
  failures=$((failures + 1))
  echo "FAILED: $1"
  for log in err.txt holder.err; do [ -s "$log" ] && sed 's/^/    /' "$log"; done
}

# until_seen SECONDS TEST...: whether TEST passes within SECONDS, tried
# every tenth of a second.
until_seen() {
  tries=$(($1 * 10))
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
said_held() { grep -q '^held' held.txt 2>/dev/null; }  # a line, CR LF from Windows
# Whether a process that is not the writer has f.sbx open: where READERS
# ($readers, a glob of /proc folders) says to look.
opened() {
  # shellcheck disable=SC2086
  find $readers -maxdepth 2 -path '*/fd/*' -lname "$PWD/f.sbx" 2>/dev/null |
    grep -v "^/proc/$holder/" | grep -q .
}
reader_ended() { ! kill -0 "$reader" 2>/dev/null; }
opened_or_ended() { opened || reader_ended; }

# held_read WRITER READER ARG...: one reader of the build that READER
# names (linux, windows) against a writer of the other build.
held_read() {
  writer_build=$1
  reader_build=$2
  shift 2
  what="$reader_build $1 during a $writer_build write"
  cp old.sbx f.sbx
  rm -f go held.txt out.txt err.txt holder.err
  mkfifo go
  if [ "$writer_build" = linux ]; then
    "$holder_linux" f.sbx new.sbx <go >held.txt 2>holder.err &
  else
    sh "$wine_run" "$holder_windows" f.sbx new.sbx <go >held.txt 2>holder.err &
  fi
  holder=$!
  exec 3>go
  if ! until_seen 60 said_held; then
    fail "$what: the writer did not take the lock"
    exec 3>&-
    wait "$holder"
    return
  fi
  if [ "$reader_build" = windows ]; then
    sh "$wine_run" "$windows" "$@" </dev/null >out.txt 2>err.txt &
    reader=$!
    readers='/proc/[0-9]*'
  else
    "$linux" "$@" </dev/null >out.txt 2>err.txt &
    reader=$!
    readers=/proc/$reader
  fi
  until_seen 60 opened_or_ended || fail "$what: the reader did not open the file in a minute"
  sleep 1
  early=0
  reader_ended && early=1
  echo go >&3
  exec 3>&-
  wait "$holder" || fail "$what: the writer failed"
  wait "$reader"
  status=$?
  if [ "$early" -eq 1 ]; then
    fail "$what: the reader ended (exit status $status) while the file was half written"
    return
  fi
  [ "$status" -eq 0 ] || fail "$what: exit status $status after the writer let go"
  # The same reader of the Linux build on the whole new file.
  "$linux" "$@" >expected.txt 2>/dev/null
  tr -d '\r' <out.txt | cmp -s - expected.txt || fail "$what: it did not read the new file"
  echo "$what: waited, then read the new file"
}

for writer in linux windows; do
  reader_build=windows
  if [ "$writer" = windows ]; then
    reader_build=linux
    if [ ! -f "$holder_windows" ]; then
      echo "skipped a Windows writer: no $holder_windows"
      continue
    fi
  fi
  held_read "$writer" "$reader_build" load f.sbx
  held_read "$writer" "$reader_build" get f.sbx n
  held_read "$writer" "$reader_build" check f.sbx
  held_read "$writer" "$reader_build" diff f.sbx new.sbx
  held_read "$writer" "$reader_build" explain f.sbx
done

echo "$failures failures"
[ "$failures" -eq 0 ]
