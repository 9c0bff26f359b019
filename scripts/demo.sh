#!/bin/sh
# demo.sh: the main job, on a fresh Debian 12 machine as root. Installs what
# the Linux build needs, builds the module and the stashbox command, then
# saves a property list through the module, explains the file's bytes
# field by field, loads the value back, changes one setting, shows it as
# JSON and shows the result code of loading a missing file with the
# module's message for it. It builds the Python package too (where the
# build has it), so that the README's Python example runs right after.
#
# Environment: BUILD_DIR (default build), JOBS (default: the number of
# processors).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}

sh "$root/scripts/install-deps.sh" linux
cmake -S "$root" -B "$build" -G Ninja
# Everything that cmake --install installs: the command, its module, the man
# page and completions, and the Python package where it is built (its
# extension and its Python files, build/python/stashbox).
targets="stashbox stashbox_man_page"
if cmake --build "$build" --target help | grep -q '^stashbox_python:'; then
  targets="$targets stashbox_python"
fi
# shellcheck disable=SC2086 # one word per target
cmake --build "$build" -j "$jobs" --target $targets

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
# Every field of the file: the header, the value's records (text is Mac
# Roman, so the ë of Zoë is byte 91) and the table of the symbols it uses.
run explain settings.sbx
run load settings.sbx

loaded=$("$stashbox" load settings.sbx)
if [ "$loaded" != "$value" ]; then
  echo "demo: the value loaded back differs from the one saved" >&2
  exit 1
fi
printf '\nThe value loaded back equals the one saved.\n'

run set settings.sbx level 4
run get settings.sbx level
run load settings.sbx --json

# A failing call answers a result code; the module names it.
if run load missing.sbx; then
  echo "demo: loading a missing file succeeded" >&2
  exit 1
fi
