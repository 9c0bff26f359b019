#!/bin/sh
# debian_package_check.sh BUILD VERSION WORK [python]: makes the Debian
# packages of BUILD with CPack into WORK, checks their version and that
# lintian finds no error, unpacks them into a scratch root there and runs
# what they hold from it: the command's --version, a save and a load, its
# man page, and with "python" the Python package; removes WORK afterwards.
set -eu
build=$1
version=$2
work=$3
python=${4:-}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the packages"; }
arch=$(dpkg --print-architecture)
packages="$work/out/stashbox_${version}_$arch.deb"
[ -z "$python" ] || packages="$packages $work/out/python3-stashbox_${version}_$arch.deb"
for package in $packages; do
  [ -f "$package" ] || fail "no $(basename "$package"); cpack made: $(ls "$work/out")"
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] ||
    fail "$(basename "$package") has version $(dpkg-deb -f "$package" Version), not $version"
  dpkg-deb -x "$package" "$work/root"
done
if command -v lintian >/dev/null 2>&1; then
  # shellcheck disable=SC2086  # one argument per package
  lintian --fail-on error $packages 2>/dev/null || fail "lintian found an error (above)"
else
  echo "lintian is not installed: its check is skipped"
fi

# From another folder, so that nothing of the build is beside it.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
command="$work/root/usr/bin/stashbox"
[ "$("$command" --version)" = "stashbox $version" ] ||
  fail "stashbox --version says '$("$command" --version)', not 'stashbox $version'"
# [#a: 1, #b: "x"], the worked example of the format.
example=0001000400000030000000020000000a000200000002000000000001000000010000000200010000000300000002780000026100000262
"$command" save example.sbx '[#a: 1, #b: "x"]'
[ "$(od -An -tx1 -v example.sbx | tr -d ' \n')" = "${example}00" ] ||
  fail "the packaged command saved other bytes: $(od -An -tx1 -v example.sbx | tr -d ' \n')"
[ "$("$command" load example.sbx)" = '[#a: 1, #b: "x"]' ] ||
  fail "the packaged command loaded '$("$command" load example.sbx)'"
MANPAGER=cat MANWIDTH=80 man -l "$work/root/usr/share/man/man1/stashbox.1.gz" >manual.txt 2>man.log ||
  { cat man.log; fail "man -l cannot show the packaged man page"; }
grep -q "stashbox $version" manual.txt || fail "the man page does not name stashbox $version"
grep -q "savePropsToDisk" manual.txt || fail "the man page shows no subcommand"
for completion in bash-completion/completions/stashbox zsh/vendor-completions/_stashbox; do
  [ -s "$work/root/usr/share/$completion" ] || fail "no /usr/share/$completion"
done

if [ -n "$python" ]; then
  PYTHONPATH="$work/root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    "$python" - "$work/root" "$version" <<'PYTHON' || fail "the packaged Python package"
import sys
import stashbox
root, version = sys.argv[1:]
assert stashbox.__file__.startswith(root), stashbox.__file__
assert stashbox.MODULE_PATH.startswith(root), stashbox.MODULE_PATH
assert stashbox.__version__ == version, stashbox.__version__
value = stashbox.PropList.of(a=1, b="x")
with open("example.sbx", "rb") as saved:
    assert stashbox.dumps(value) == saved.read(), "other bytes than the command's"
assert stashbox.loads(stashbox.dumps(value)) == value
PYTHON
fi
echo "the Debian packages of stashbox $version install and run"
