#!/bin/sh
# windows_careful_write.sh STASHBOX_EXE WINE_RUN: the Windows command's
# careful write under Wine, where the case needs a Unix link, a folder in
# the lock file's place or a Unix mode, which a Windows program cannot make.
#   - a symbolic link is written through and stays a link; a file of two
#     hard links is written in place, both names seeing the new value;
#   - a .stashbox.lock that is a dangling link, a link to a file or a
#     folder is refused, and nothing is made at a link's target;
#   - a user's folders named like the command's private ones are kept;
#   - a file without write permission is refused as read-only;
#   - two Windows writers at once lose no change, and a writer killed at a
#     random moment leaves the old file or the new one, whole, and nothing
#     that the next write does not remove;
#   - a file that others may not read stays so after a write (600, 640),
#     and one that they may (644) keeps that mode;
#   - -o NUL is taken by every writing subcommand;
#   - Ctrl+C (SIGINT, which Wine gives the program as one) during a write
#     ends the command with a status that is not 0 and leaves nothing that
#     the next write keeps; a killed piped write's folder in %TEMP% goes
#     with the next run, and a user's folder of that look stays;
#   - as root, where a small tmpfs can be mounted: a hard-linked file that
#     a full disk keeps from growing in place is left as it was.
set -u

exe=$1
wine_run=$2
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
case $wine_run in /*) ;; *) wine_run=$(pwd)/$wine_run ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-windows-write.XXXXXX") || exit 1
small=
trap '[ -n "$small" ] && umount "$small"; chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  failures=$((failures + 1))
  echo "FAILED: $1"
  [ -s err.txt ] && sed 's/^/    /' err.txt
}
# Output goes to files, never a pipe: Wine's server would hold a pipe open.
run() { sh "$wine_run" "$exe" "$@" </dev/null >out.txt 2>err.txt; }
loaded() { run load "$1" && cat out.txt; }

run save s.sbx '[#a: 1]' || fail "save"

# A symbolic link: its target gets the new value, the link stays a link.
ln -s s.sbx link.sbx
run set link.sbx a 2 || fail "set through a link"
[ -L link.sbx ] || fail "the link was replaced by a file"
[ "$(loaded s.sbx)" = "[#a: 2]" ] || fail "the link's target has not the new value"

# Two hard links: one file, written in place.
ln s.sbx hard.sbx
run set hard.sbx a 3 || fail "set through a hard link"
[ "$(stat -c %h s.sbx)" = 2 ] || fail "the hard link was split"
[ "$(loaded s.sbx)" = "[#a: 3]" ] || fail "the other name does not see the new value"
rm hard.sbx link.sbx

# The lock file in any other shape than a regular file of its own.
lock_refused() {
  case $(cat err.txt) in
    *".stashbox.lock is not a regular file of the command's"*) return 0 ;;
  esac
  return 1
}
rm -f .stashbox.lock
ln -s "$work/victim" .stashbox.lock
run set s.sbx a 4 && fail "a dangling link as the lock file was taken"
lock_refused || fail "the dangling link's refusal"
[ -e victim ] && fail "a file was made at the lock file's link's target"
rm .stashbox.lock
echo "mine" >victim
ln -s "$work/victim" .stashbox.lock
run set s.sbx a 4 && fail "a link to a file as the lock file was taken"
lock_refused || fail "the link's refusal"
rm .stashbox.lock
mkdir .stashbox.lock
run set s.sbx a 4 && fail "a folder as the lock file was taken"
lock_refused || fail "the folder's refusal"
rmdir .stashbox.lock
[ "$(loaded s.sbx)" = "[#a: 3]" ] || fail "a refused write changed the file"
[ "$(cat victim)" = "mine" ] || fail "the link's target changed"

# Folders of the user's that look like the command's.
mkdir .stashbox-photos .stashbox-ab12CD
echo new >.stashbox-photos/new
echo keep >.stashbox-photos/keep
echo alone >.stashbox-ab12CD/new
run set s.sbx a 5 || fail "set beside the user's folders"
[ "$(cat .stashbox-photos/new .stashbox-photos/keep .stashbox-ab12CD/new)" = "new
keep
alone" ] || fail "a user's folder was touched"

# A file this user may not write: Wine shows it read-only.
chmod 444 s.sbx
run set s.sbx a 6 && fail "a read-only file was written"
grep -q "the file has the read-only attribute" err.txt || fail "the read-only message"
chmod 644 s.sbx

# Two writers at once, each setting three properties one after the other.
round=1
while [ "$round" -le 10 ]; do
  run save c.sbx '[:]' || fail "save for two writers"
  for side in a b; do
    (
      for key in 1 2 3; do
        sh "$wine_run" "$exe" set c.sbx "$side$key" "$round" </dev/null >/dev/null 2>>two.err ||
          echo "$side$key: exit status $?" >>two.failed
      done
    ) &
  done
  wait
  value=$(loaded c.sbx)
  for key in a1 a2 a3 b1 b2 b3; do
    case $value in *"#$key: $round"*) ;; *) fail "two writers: round $round lost $key" ;; esac
  done
  [ -s two.failed ] && {
    cat two.failed two.err >err.txt
    fail "two writers: a run failed in round $round"
  }
  rm -f two.failed two.err
  round=$((round + 1))
done

rm -rf .stashbox-photos .stashbox-ab12CD

# Kills: a file large enough that a write takes about a third of a second
# under Wine, a writer killed at a random moment of it.
awk 'BEGIN { printf "[#n: 0, #s: \""; for (i = 0; i < 20000000; i++) printf "x"; print "\"]" }' >big.txt
sh "$wine_run" "$exe" save k.sbx - <big.txt >/dev/null 2>err.txt || fail "save of the large file"
rm big.txt
kill=1
killed=0
while [ "$kill" -le 12 ]; do
  sh "$wine_run" "$exe" set k.sbx n "$kill" </dev/null >/dev/null 2>&1 &
  writer=$!
  sleep "0.$(awk -v seed="$kill" 'BEGIN { srand(seed); printf "%02d", 2 + int(rand() * 30) }')"
  kill -0 "$writer" 2>/dev/null && killed=$((killed + 1))
  kill -9 "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  # The Windows process under the runner's shell may outlive it a moment.
  sleep 0.3
  run get k.sbx n || fail "kill $kill left a file that does not load"
  kill=$((kill + 1))
done
echo "$killed of 12 writers killed while they ran"
run set k.sbx n 99 || fail "the write after the kills"
for leftover in .stashbox-*; do
  [ -e "$leftover" ] || continue
  [ -n "$(ls -A "$leftover")" ] && fail "the kills left $leftover, which the next write kept"
done
rm -f k.sbx

# A file's mode: a rename would give it the mode of a new file.
for mode in 600 640 644; do
  run save m.sbx '[#a: 1]' || fail "save for mode $mode"
  chmod "$mode" m.sbx
  run set m.sbx a 2 || fail "set of a $mode file"
  [ "$(stat -c %a m.sbx)" = "$mode" ] || fail "a $mode file became $(stat -c %a m.sbx)"
  [ "$(loaded m.sbx)" = "[#a: 2]" ] || fail "the $mode file has not the new value"
done
rm -f m.sbx

# The device NUL as -o OUT: written as a device, the file as it was.
run save n.sbx '[#a: [1], #b: 2]' || fail "save for NUL"
for args in "set n.sbx b 3" "insert n.sbx a.1 7" "remove n.sbx b" "save - 1"; do
  # shellcheck disable=SC2086
  run $args -o NUL || fail "$args -o NUL"
done
[ "$(loaded n.sbx)" = "[#a: [1], #b: 2]" ] || fail "a write to NUL changed the file"
rm -f n.sbx

# Ctrl+C during writes of a big value: a write that it ends never ends
# with status 0 (one that finished first did write the file), and nothing
# is kept. Each Ctrl+C waits until the command reads its piped value (the
# position of its standard input moves), which it does only after its own
# handler is in place: one that comes while Wine still starts the program
# meets Wine's default handler, which ends it with status 0 (a limit of
# Wine, doc/careful-write.md). Half of them then come at one of five
# moments of the reading and the parse, the others once the write's
# private folder beside the file has its mark.
awk 'BEGIN { printf "\""; for (i = 0; i < 20000000; i++) printf "x"; print "\"" }' >big.txt
# reading PID: whether the process has read from its standard input.
reading() {
  position=$(sed -n 's/^pos:[[:space:]]*//p' "/proc/$1/fdinfo/0" 2>/dev/null)
  [ "${position:-0}" -gt 0 ]
}
marked() {
  for mark in .stashbox-*/mark; do [ -e "$mark" ] && return 0; done
  return 1
}
interrupts=0
ended=0
zero=0
while [ "$interrupts" -lt 10 ]; do
  run save c.sbx '[#a: 1]' || fail "save for Ctrl+C"
  # The runner's shell becomes Wine and then the program: one process.
  sh "$wine_run" "$exe" set c.sbx a - <big.txt >/dev/null 2>&1 &
  writer=$!
  while kill -0 "$writer" 2>/dev/null && ! reading "$writer"; do sleep 0.005; done
  if [ $((interrupts % 2)) -eq 0 ]; then
    sleep "$(printf '0.%02d' $((3 * interrupts / 2)))"
  else
    while kill -0 "$writer" 2>/dev/null && ! marked; do sleep 0.002; done
  fi
  kill -INT "$writer" 2>/dev/null
  wait "$writer"
  status=$?
  if [ "$status" -ne 0 ]; then
    ended=$((ended + 1))
  elif [ "$(stat -c %s c.sbx)" -lt 1000000 ]; then
    zero=$((zero + 1))
  fi
  interrupts=$((interrupts + 1))
done
echo "$interrupts Ctrl+C: $ended ended writes, $zero of those that did not write said 0"
[ "$zero" -eq 0 ] || fail "Ctrl+C ended $zero writes with status 0"
[ "$ended" -gt 0 ] || fail "no Ctrl+C came while a write ran"
run set c.sbx a 2 || fail "the write after Ctrl+C"
for leftover in .stashbox-*; do
  [ -e "$leftover" ] || continue
  fail "Ctrl+C left $leftover, which the next write kept"
done
rm -f c.sbx

# %TEMP%: a piped write killed there leaves its marked folder, which the
# next run that makes one removes; a folder of the same look that is the
# user's stays.
# The prefix as the Wine runner chooses it.
prefix=${WINEPREFIX:-${TMPDIR:-/tmp}/stashbox-wine-$(id -u)}
temp=$(find "$prefix/drive_c/users" -maxdepth 4 -type d -iname temp 2>/dev/null | head -n 1)
# Other programs' runs (the other Windows tests) use %TEMP% at the same
# time: only a folder that holds this big piped file is this run's.
ours() {
  for folder in "$temp"/stashbox-??????; do
    [ -f "$folder/piped.sbx" ] && [ "$(stat -c %s "$folder/piped.sbx")" -gt 1000000 ] &&
      echo "$folder"
  done
}
if [ -n "$temp" ]; then
  mkdir -p "$temp/stashbox-Ab12CD" && echo mine >"$temp/stashbox-Ab12CD/notes"
  { printf '[#a: '; cat big.txt; printf ']'; } >list.txt
  sh "$wine_run" "$exe" save p.sbx - <list.txt >/dev/null 2>err.txt || fail "save of a big file"
  rm -f list.txt
  left=
  kills=0
  while [ -z "$left" ] && [ "$kills" -lt 10 ]; do
    sh "$wine_run" "$exe" set - a 5 <p.sbx >/dev/null 2>&1 &
    writer=$!
    sleep "0.$((3 + kills))"
    kill -9 "$writer" 2>/dev/null
    wait "$writer"
    left=$(ours)
    kills=$((kills + 1))
  done
  echo "$kills killed piped writes, the last left ${left:-nothing}"
  # Wine's server lets go of a killed program's locks a moment after it
  # ends: a few runs, until one finds the leftover free.
  tries=0
  while [ -n "$left" ] && [ "$tries" -lt 10 ]; do
    sh "$wine_run" "$exe" load - <p.sbx >/dev/null 2>err.txt || fail "the piped load after the kill"
    left=$(ours)
    tries=$((tries + 1))
    [ -n "$left" ] && sleep 0.5
  done
  [ -z "$left" ] || fail "a killed run's $left stayed in %TEMP%"
  # What a killed run leaves, made by hand: its mark, the piped file the
  # mark names and nothing else goes; a folder holding one more file stays.
  for name in stashbox-Zz99Yy stashbox-Zz99Yx; do
    mkdir -p "$temp/$name"
    printf 'stashbox private folder\nalso piped.sbx\n' >"$temp/$name/mark"
    echo half >"$temp/$name/piped.sbx"
  done
  echo mine >"$temp/stashbox-Zz99Yx/photo.jpg"
  sh "$wine_run" "$exe" load - <p.sbx >/dev/null 2>err.txt || fail "the piped load after the leftovers"
  [ -e "$temp/stashbox-Zz99Yy" ] && fail "a marked leftover in %TEMP% stayed"
  [ "$(cat "$temp/stashbox-Zz99Yx/photo.jpg" 2>/dev/null)" = mine ] ||
    fail "a marked folder holding the user's file lost it"
  [ -e "$temp/stashbox-Zz99Yx/mark" ] || fail "a marked folder holding the user's file lost its mark"
  rm -rf "$temp/stashbox-Zz99Yy" "$temp/stashbox-Zz99Yx"
  [ "$(cat "$temp/stashbox-Ab12CD/notes")" = mine ] || fail "the user's folder in %TEMP% was removed"
  rm -rf "$temp/stashbox-Ab12CD" p.sbx
else
  echo "skipped %TEMP%: not found in the Wine prefix"
fi
rm -f big.txt

# A full disk during an in-place write: 20 KB hard-linked, set to 30 KB on a
# 64 KB file system, where the new file beside it leaves too little room.
mkdir "$work/small"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
  small=$work/small
  cd "$small" || exit 1
  awk 'BEGIN { printf "[#s: \""; for (i = 0; i < 20000; i++) printf "x"; print "\"]" }' >value.txt
  sh "$wine_run" "$exe" save f.sbx - <value.txt >/dev/null 2>err.txt || fail "save on the small disk"
  rm value.txt
  ln f.sbx g.sbx
  cp f.sbx "$work/before.sbx"
  longer=$(awk 'BEGIN { printf "\""; for (i = 0; i < 30000; i++) printf "y"; print "\"" }')
  run set f.sbx s "$longer" && fail "a write that the disk cannot hold succeeded"
  grep -q "no space left on device; the file is as it was" err.txt || fail "the full disk's message"
  cmp -s f.sbx "$work/before.sbx" || fail "a full disk cut the file written in place"
  cd "$work" || exit 1
else
  echo "skipped the full disk: mounting a tmpfs needs root"
fi

echo "$failures failures"
[ "$failures" -eq 0 ]
