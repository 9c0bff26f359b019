#!/bin/sh
# The package's stubs against its modules (stubtest: every public name,
# each signature), and a sample of its use checked by mypy --strict
# through them, then run. Arguments: PYTHON TESTS_FOLDER; the package on
# PYTHONPATH.
set -eu
python=$1
tests=$2
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
"$python" -m mypy.stubtest --mypy-config-file "$tests/mypy.ini" stashbox
"$python" -m mypy --strict --cache-dir "$cache" --config-file "$tests/mypy.ini" "$tests/typing_sample.py"
"$python" "$tests/typing_sample.py" >/dev/null
