#!/bin/sh
# Runs a 32-bit Windows program under Wine: the emulator that CTest puts in
# front of every test of the Windows build.
#   wine-run.sh PROGRAM.exe [ARG...]   run the program
#   wine-run.sh --prepare              only make sure the Wine prefix exists
# The prefix is $WINEPREFIX when set, else a folder of this user's under the
# temporary directory. It is created once, under a lock, so that tests that
# start in parallel do not race to create it.
set -eu

: "${WINEPREFIX:=${TMPDIR:-/tmp}/stashbox-wine-$(id -u)}"
WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is created.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

ready="$WINEPREFIX/.stashbox-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wineboot -i >/dev/null 2>&1
      # The registry is on disk once the server has gone.
      wineserver -w
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX/.stashbox-lock"
fi

if [ "${1:-}" = "--prepare" ]; then
  exit 0
fi
exec wine "$@"
