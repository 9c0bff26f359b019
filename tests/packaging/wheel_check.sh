#!/bin/sh
# wheel_check.sh PYTHON SOURCE BUILD VERSION WORK: makes the Python wheel with
# `pip wheel --no-build-isolation --no-index` in a virtual environment that
# sees the system's packages, installs it into a fresh one that does not,
# and imports it there from another folder; then installs the package from
# the source folder into another such environment, offline, with the
# build's tools taken from Debian's folder of wheels. Both builds take the
# compiled files of BUILD (STASHBOX_BUILT_PACKAGE), so that no second CMake
# build runs here; they build a copy of the source folder, which pip fills
# with its build files. Removes WORK afterwards.
set -eu
python=$1
source=$2
build=$3
version=$4
work=$5
rm -rf "$work"
mkdir -p "$work/src" "$work/elsewhere"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# run LOG COMMAND...: COMMAND's output in WORK/LOG, shown when it fails.
run() {
  log=$work/$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log"; fail "$*"; }
}

tar -C "$source" -cf - --exclude=python/build --exclude='*.egg-info' CMakeLists.txt python |
  tar -C "$work/src" -xf -
STASHBOX_BUILT_PACKAGE=$build/python/stashbox
PIP_DISABLE_PIP_VERSION_CHECK=1
PYTHONDONTWRITEBYTECODE=1
export STASHBOX_BUILT_PACKAGE PIP_DISABLE_PIP_VERSION_CHECK PYTHONDONTWRITEBYTECODE

run venv.log "$python" -m venv --system-site-packages "$work/build-env"
cd "$work/src/python"
run wheel.log "$work/build-env/bin/pip" wheel --no-build-isolation --no-index --no-deps \
  -w "$work/dist" .
set -- "$work"/dist/stashbox-"$version"-*.whl
[ -f "$1" ] || fail "no wheel of version $version: $(ls "$work/dist")"
wheel=$1

# check ENV: the package that ENV's python imports from another folder is
# ENV's, of the project's version with its description, and saves the
# command's bytes.
check() {
  "$build/bin/stashbox" save "$work/elsewhere/example.sbx" '[#level: 3, #name: "Ada"]'
  (cd "$work/elsewhere" && "$1/bin/python" - "$version" <<'PYTHON') || fail "the package installed in $1"
import sys
from importlib import metadata
import stashbox
version = sys.argv[1]
assert stashbox.__file__.startswith(sys.prefix), stashbox.__file__
assert stashbox.__version__ == version, stashbox.__version__
meta = metadata.metadata("stashbox")
assert meta["Version"] == version, meta["Version"]
assert "stashBox files in Python" in meta["Summary"], meta["Summary"]
value = stashbox.PropList.of(level=3, name="Ada")
with open("example.sbx", "rb") as saved:
    assert stashbox.dumps(value) == saved.read(), "other bytes than the command's"
assert stashbox.loads(stashbox.dumps(value)) == value
PYTHON
}

run venv.log "$python" -m venv "$work/wheel-env"
run install.log "$work/wheel-env/bin/pip" install --no-index "$wheel"
check "$work/wheel-env"

# Without the system's packages pip builds in an environment of its own,
# whose setuptools and wheel come from Debian's python3-setuptools-whl and
# python3-wheel-whl.
run venv.log "$python" -m venv "$work/source-env"
run source.log "$work/source-env/bin/pip" install --no-index \
  --find-links /usr/share/python-wheels "$work/src/python"
check "$work/source-env"
echo "the wheel $(basename "$wheel") and the source folder install and run"
