#!/bin/sh
# install-deps.sh [linux|web|all]
# Installs the Debian 12 packages that stashBox needs, when any is missing:
#   linux  building and running on Linux (compiler, CMake, Ninja, GoogleTest,
#          clang-format-14 for the test of the code's layout,
#          CLI11, nlohmann-json, groff and mandoc for the man page's tests, Google
#          Benchmark, msgpack-c, dtl for diff, libacl and libattr with their
#          tools for the careful write, Python with pybind11, pytest,
#          hypothesis, msgpack and mypy for the Python package, jq for the
#          documentation's examples and the command's benchmark (with GNU
#          time), and what makes and checks the packages:
#          dpkg-dev and file for CPack's Debian packages, lintian, man-db for
#          `man -l`, wheel's own wheel for pip in a virtual environment
#          without the system's packages)
#   web    linux, and the WebAssembly build and its tests: emscripten, Node
#          and npm (the browser test's driver comes from npm), Chromium,
#          TypeScript to check the npm package's declarations
#   all    (the default) linux and web, the Windows cross compiler, Wine,
#          and clang with its fuzzer and sanitizer runtimes
# Does nothing when everything is present. Needs root (or sudo) to install.
set -eu

scope=${1:-all}

packages="g++ cmake ninja-build googletest libgtest-dev libgmock-dev libcli11-dev
  nlohmann-json3-dev groff-base mandoc libbenchmark-dev libmsgpack-dev libmsgpack-cxx-dev
  libdtl-dev libacl1-dev libattr1-dev acl attr strace e2fsprogs clang-format-14
  python3 python3-dev pybind11-dev python3-pytest python3-hypothesis python3-msgpack
  python3-mypy python3-venv python3-setuptools python3-wheel jq time
  dpkg-dev file lintian man-db python3-wheel-whl"
web_packages="emscripten nodejs npm chromium node-typescript"
case $scope in
  linux) ;;
  web) packages="$packages $web_packages" ;;
  all)
    packages="$packages $web_packages g++-mingw-w64-i686 binutils-mingw-w64-i686 wine
      wine32:i386 clang libclang-rt-14-dev"
    ;;
  *)
    echo "usage: install-deps.sh [linux|web|all]" >&2
    exit 2
    ;;
esac

# Installed, or provided by an installed package (a Node.js build of other
# origin provides npm).
installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q ' installed$' ||
    dpkg-query -W -f='${Status} ${Provides}\n' 2>/dev/null |
    grep ' installed ' | grep -Eq "[ ,]$1( |,|\$)"
}

missing=""
for package in $packages; do
  installed "$package" || missing="$missing $package"
done
if [ -z "$missing" ]; then
  echo "All packages are installed."
  exit 0
fi
echo "Installing:$missing"

as_root=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: run as root to install:$missing" >&2
    exit 1
  fi
  as_root=sudo
fi

case "$missing" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $as_root dpkg --add-architecture i386
    fi
    ;;
esac

export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update
# Recommended packages are taken too: Wine is only known to work as Debian
# ships it, and they cost a minute at most.
# shellcheck disable=SC2086  # the list is split on purpose
$as_root apt-get install -y $missing
