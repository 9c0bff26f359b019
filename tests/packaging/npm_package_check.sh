#!/bin/sh
# npm_package_check.sh NODE NPM TARBALL VERSION WORK: installs the npm
# package TARBALL into a fresh folder WORK/app, offline, and runs
# npm_package.test.mjs there, which imports it by its name; type-checks a
# use of its declarations with tsc where TypeScript is installed. Removes
# WORK afterwards.
set -eu
node=$1
npm=$2
tarball=$3
version=$4
work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/app"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[ "$(basename "$tarball")" = "stashbox-$version.tgz" ] || fail "the tarball is $(basename "$tarball")"
cd "$work/app"
# The folder's own project, so that npm installs here whatever lies above.
echo '{"private": true}' >package.json
"$npm" install --offline --no-audit --no-fund --cache "$work/cache" "$tarball" >"$work/npm.log" 2>&1 ||
  { cat "$work/npm.log"; fail "npm install of $tarball"; }
cp "$here/npm_package.test.mjs" "$here/npm_package_use.mts" .
STASHBOX_VERSION=$version "$node" --test npm_package.test.mjs
if command -v tsc >/dev/null 2>&1; then
  tsc --noEmit --strict --module nodenext --moduleResolution nodenext --target es2022 \
    npm_package_use.mts || fail "the package's declarations do not type-check (above)"
else
  echo "tsc is not installed: the declarations are not type-checked"
fi
