#!/bin/sh
# web_files.sh RANDOM_VALUE_TEXTS SAVE_VALUES STASHBOX SAME_FILES_MJS: the
# WebAssembly build writes the files that this build writes.
#
# 200 random values (the round-trip fuzz target's generator) are saved by
# this build's save_values and by the WebAssembly build's, under Node: the
# two folders must hold the same files, byte for byte, and the same
# refusals. Then SAME_FILES_MJS runs the JavaScript API over them: each
# value saved through the API must give this build's file, and each file
# loaded through it this build's `stashbox load --json` text.
#
# The WebAssembly build is $STASHBOX_WEB_BUILD (its build folder); without
# it the check is skipped with exit status 77.
set -u

random_values=$1
save_values=$2
stashbox=$3
same_files=$4
web=${STASHBOX_WEB_BUILD:-}
if [ -z "$web" ] || [ ! -f "$web/bin/save_values.js" ] || [ ! -f "$web/web/stashbox.mjs" ]; then
  echo "skipped: STASHBOX_WEB_BUILD names no WebAssembly build"
  exit 77
fi
case $web in /*) ;; *) web=$(pwd)/$web ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-web.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

"$random_values" 200 18 >"$work/values.txt" || exit 1
mkdir "$work/linux" "$work/web" || exit 1
"$save_values" "$work/values.txt" "$work/linux" || exit 1
(cd "$work" && node --no-experimental-fetch "$web/bin/save_values.js" values.txt web) || exit 1

if ! diff -r "$work/linux" "$work/web" >"$work/diff.txt"; then
  echo "FAILED: the WebAssembly build wrote other files than Linux:"
  sed 's/^/    /' "$work/diff.txt"
  exit 1
fi
saved=$(ls "$work/linux" | grep -c '\.sbx$')
refused=$(ls "$work/linux" | grep -c '\.refused$')
echo "200 values: the same $saved files and $refused refusals from both builds"

for file in "$work"/linux/*.sbx; do
  "$stashbox" load "$file" --json >"${file%.sbx}.json" || exit 1
done
node "$same_files" "$web/web/stashbox.mjs" "$work/values.txt" "$work/linux"
