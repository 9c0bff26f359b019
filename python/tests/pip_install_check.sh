#!/bin/sh
# pip_install_check.sh PYTHON SOURCE WORK: installs the package as the
# README says, offline in a virtual environment of Debian's python3 (which
# refuses pip outside one), and imports it from another folder.
set -eu
python=$1
source=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$python" -m venv --system-site-packages "$work/env"
cd "$source/python"
STASHBOX_CMAKE_BUILD_DIR="$work/cmake" CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
  "$work/env/bin/pip" install --no-build-isolation --no-index . >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log"; exit 1; }
cd "$work"
"$work/env/bin/python" -c '
import stashbox, sys
assert stashbox.__file__.startswith(sys.prefix), stashbox.__file__
value = stashbox.PropList.of(level=3, name="Ada")
assert stashbox.loads(stashbox.dumps(value)) == value
print("installed:", stashbox.__file__)
'
