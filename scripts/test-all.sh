#!/bin/sh
# test-all.sh: everything CI does, on a fresh Debian 12 machine as root.
# Installs what is missing, builds the Linux and the Windows targets, and
# runs every test with CTest, the Windows programs under Wine.
#
# Environment: BUILD_DIR (default build), BUILD_WIN_DIR (default
# build-win), JOBS (default: the number of processors).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
build_win=${BUILD_WIN_DIR:-$root/build-win}
jobs=${JOBS:-$(nproc)}

times=""
started=$(date +%s)
phase_start=$started
current=""

phase() {
  current=$1
  phase_start=$(date +%s)
  printf '\n==== %s\n' "$current"
}

phase_done() {
  times="$times$(printf '%-16s %5d s' "$current" $(($(date +%s) - phase_start)))
"
  current=""
}

summary() {
  status=$?
  [ -z "$current" ] || times="$times$(printf '%-16s FAILED' "$current")
"
  printf '\n==== time per phase\n%s%-16s %5d s\n' "$times" "total" $(($(date +%s) - started))
  exit "$status"
}
trap summary EXIT

phase "install"
sh "$root/scripts/install-deps.sh" all
phase_done

phase "Linux build"
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$jobs"
phase_done

phase "Linux tests"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
phase_done

phase "Windows build"
cmake -S "$root" -B "$build_win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
cmake --build "$build_win" -j "$jobs"
phase_done

phase "Windows tests"
# A Wine prefix of our own, made afresh and removed afterwards.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-wine.XXXXXX")
export WINEPREFIX
cleanup_wine() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
if ctest --test-dir "$build_win" --output-on-failure --no-tests=error -j "$jobs" --timeout 900; then
  cleanup_wine
else
  cleanup_wine
  exit 1
fi
phase_done
