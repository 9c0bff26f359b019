# both_commands.sh: sourced by the checks that run the Linux command and the
# Windows command under Wine side by side (same_files.sh, one_lock.sh).
# Takes the caller's $1 (the Linux stashbox) and $2 (cmake/wine-run.sh) and
# $work_name (the temporary folder's name); sets linux, windows, wine_run
# and work, with Wine ready in a prefix of its own under $work unless
# WINEPREFIX names one, removed at exit. Without $STASHBOX_WINDOWS_EXE the
# check is skipped with exit status 77.
linux=$1
wine_run=$2
windows=${STASHBOX_WINDOWS_EXE:-}
if [ -z "$windows" ] || [ ! -f "$windows" ]; then
  echo "skipped: STASHBOX_WINDOWS_EXE names no Windows stashbox.exe"
  exit 77
fi
case $linux in /*) ;; *) linux=$(pwd)/$linux ;; esac
case $windows in /*) ;; *) windows=$(pwd)/$windows ;; esac
case $wine_run in /*) ;; *) wine_run=$(pwd)/$wine_run ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/$work_name.XXXXXX") || exit 1
own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$work/wine
  own_prefix=1
fi
WINEDEBUG=-all
# Wine hands arguments and file names on as UTF-8 only in a UTF-8 locale.
LC_ALL=C.UTF-8
export WINEPREFIX WINEDEBUG LC_ALL
cleanup() {
  [ "$own_prefix" -eq 1 ] && wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

sh "$wine_run" --prepare || exit 1
# One server for all the runs instead of one started per run.
[ "$own_prefix" -eq 1 ] && wineserver -p
