#!/bin/sh
# Runs the stashbox program with its standard output and error on a
# pseudo-terminal (through script(1)), as a user at a console sees it, and
# checks that accented letters arrive as their UTF-8 bytes, never as
# replacement characters. Under Wine the pseudo-terminal is a Windows
# console, which decodes each write on its own.
#   console_on_terminal.sh WORK_FOLDER PROGRAM [EMULATOR...]
set -eu

work=$1
program=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
LC_ALL=C.UTF-8
export LC_ALL

"$@" "$program" save accents.sbx '"é€"' </dev/null >/dev/null

# The bytes the terminal received, as hex without spaces.
on_terminal() {
  script -qec "$*" /dev/null </dev/null | od -An -v -tx1 | tr -d ' \n'
}

failed=0
expect() {
  case "$2" in
    *efbfbd*) echo "$1: replacement characters reached the terminal: $2"; failed=1 ;;
  esac
  case "$2" in
    *"$3"*) ;;
    *) echo "$1: expected the bytes $3 among: $2"; failed=1 ;;
  esac
}

# "é€" is 22 c3 a9 e2 82 ac 22 in UTF-8.
expect "standard output" "$(on_terminal "$* '$program' load accents.sbx")" 22c3a9e282ac22
# The message names the value: on standard error.
expect "standard error" "$(on_terminal "$* '$program' get accents.sbx x")" 22c3a9e282ac22
exit $failed
