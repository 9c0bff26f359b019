#!/bin/sh
# demo.sh: the main job, on a fresh Debian 12 machine as root. Installs what
# the Linux build needs, builds the module and the stashbox command, then
# saves a property list through the module, shows the file's bytes, loads
# the value back and asks the module what a result code means.
#
# Environment: BUILD_DIR (default build), JOBS (default: the number of
# processors).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}

sh "$root/scripts/install-deps.sh" linux
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$jobs" --target stashbox

stashbox=$build/bin/stashbox
work=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Shows a command as typed, then runs it.
run() {
  subcommand=$1
  shift
  printf '\n$ stashbox %s' "$subcommand"
  printf " '%s'" "$@"
  printf '\n'
  "$stashbox" "$subcommand" "$@"
}

value='[#player: "Zoë", #level: 3, #score: 1250.5, #inventory: [#lamp, #rope], #spawn: point(120, 48), #flags: [:]]'
run save settings.sbx "$value"
printf '\n$ od -A x -t x1z settings.sbx   # %s bytes, every number big-endian\n' \
  "$(wc -c < settings.sbx | tr -d ' ')"
od -A x -t x1z -v settings.sbx

# The 12-byte header, read back from the file: four big-endian fields.
set -- $(od -A n -t u1 -N 12 -v settings.sbx)
printf '\nheader: version %d, header size %d, symbol table at byte %d, %d symbols\n' \
  $(($1 * 256 + $2)) $(($3 * 256 + $4)) $(((($5 * 256 + $6) * 256 + $7) * 256 + $8)) \
  $(((($9 * 256 + ${10}) * 256 + ${11}) * 256 + ${12}))
printf '%s\n' "value: from byte 12, type 10 (property list) with 6 pairs, each a property" \
  "       record (type 2, a symbol's index) and a value record; text is Mac Roman," \
  "       so the ë of Zoë is byte 91 (EB in Windows-1252)" \
  "symbols: each name once, its length (zero byte included), then its bytes"
run load settings.sbx

loaded=$("$stashbox" load settings.sbx)
if [ "$loaded" != "$value" ]; then
  echo "demo: the value loaded back differs from the one saved" >&2
  exit 1
fi
printf '\nThe value loaded back equals the one saved.\n'

# A failing call answers a result code; the module names it.
if run load missing.sbx; then
  echo "demo: loading a missing file succeeded" >&2
  exit 1
fi
