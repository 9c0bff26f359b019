#!/bin/sh
# test-all.sh: everything CI does, on a fresh Debian 12 machine as root.
# Installs what is missing, builds the Linux and the Windows targets, and
# runs every test with CTest, the Windows programs under Wine; runs the
# Linux tests again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (phase sanitizers) and the fuzz targets, the loader, the round trip and
# the readers of value text, JSON and paths,
# under libFuzzer for a fixed number of runs when clang is present (phase
# fuzz); builds the module, the JavaScript API and the page for WebAssembly
# with emscripten and runs their tests under Node and in headless Chromium
# (phases web build, web tests); last, checks that the platforms write the
# same files and read each other's (phase cross-platform: Linux against
# Windows, and against WebAssembly, for the builds that exist). A failing
# phase does not stop the others that do not need it; the exit status is
# nonzero when any phase failed.
#
# Environment: BUILD_DIR (default build), BUILD_WIN_DIR (default
# build-win), BUILD_ASAN_DIR (default build-asan), BUILD_FUZZ_DIR (default
# build-fuzz), BUILD_WEB_DIR (default build-web), CHROMIUM (the browser
# of the browser test, default /usr/bin/chromium), FUZZ_RUNS (runs of the
# loader, default 200000),
# FUZZ_ROUNDTRIP_RUNS (runs of the round trip, default 3000),
# FUZZ_TEXT_RUNS (runs of each reader of typed text: value text, JSON,
# paths; default 100000), JOBS
# (default: the number of processors).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
build_win=${BUILD_WIN_DIR:-$root/build-win}
build_asan=${BUILD_ASAN_DIR:-$root/build-asan}
build_fuzz=${BUILD_FUZZ_DIR:-$root/build-fuzz}
build_web=${BUILD_WEB_DIR:-$root/build-web}
fuzz_runs=${FUZZ_RUNS:-200000}
fuzz_roundtrip_runs=${FUZZ_ROUNDTRIP_RUNS:-3000}
fuzz_text_runs=${FUZZ_TEXT_RUNS:-100000}
jobs=${JOBS:-$(nproc)}

started=$(date +%s)
summary=""
failed=0

# phase NAME COMMAND...: runs one phase, notes its time and its outcome.
phase() {
  name=$1
  shift
  printf '\n==== %s\n' "$name"
  phase_started=$(date +%s)
  if "$@"; then outcome=ok; else outcome=FAILED; failed=1; fi
  summary="$summary$(printf '%-14s %5d s  %s' "$name" $(($(date +%s) - phase_started)) \
    "$outcome")
"
  [ "$outcome" = ok ]
}

skip() {
  summary="$summary$(printf '%-14s     -    skipped: %s' "$1" "$2")
"
}

# Debian's python3 for the Python package, also where another python3
# comes first in PATH.
linux_build() {
  cmake -S "$root" -B "$build" -G Ninja -DPython3_EXECUTABLE=/usr/bin/python3 &&
    cmake --build "$build" -j "$jobs"
}

windows_build() {
  cmake -S "$root" -B "$build_win" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" &&
    cmake --build "$build_win" -j "$jobs"
}

run_tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" --timeout 900
}

# Every Linux test again, with out-of-bounds accesses, leaks and undefined
# behaviour stopping the program. The Python package's tests run with the
# sanitizers' runtime preloaded into python3 (python/CMakeLists.txt).
sanitized_tests() {
  CXXFLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    cmake -S "$root" -B "$build_asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTASHBOX_PYTHON=ON \
      -DPython3_EXECUTABLE=/usr/bin/python3 &&
    cmake --build "$build_asan" -j "$jobs" &&
    run_tests "$build_asan"
}

# The libFuzzer targets, the loader, the round trip and the readers of
# typed text (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer on all the code), each
# from its committed seeds (fuzz/corpus/) with its dictionary, for a fixed
# number of runs with a fixed seed so that a run is repeatable. A round
# trip costs far more than a load (one limit case alone is 65,536 values),
# hence its fewer runs. A finding is left in the fuzz build's artifacts/.
fuzz_targets() {
  CXX=clang++ CXXFLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    cmake -S "$root" -B "$build_fuzz" -G Ninja -DBUILD_TESTING=OFF -DSTASHBOX_PYTHON=OFF &&
    cmake --build "$build_fuzz" -j "$jobs" --target load_fuzzer roundtrip_fuzzer \
      value_text_fuzzer json_fuzzer path_fuzzer || return 1
  mkdir -p "$build_fuzz/artifacts" || return 1
  fuzz_status=0
  run_fuzzer load "$fuzz_runs" || fuzz_status=1
  run_fuzzer roundtrip "$fuzz_roundtrip_runs" || fuzz_status=1
  for reader in value_text json path; do
    run_fuzzer "$reader" "$fuzz_text_runs" || fuzz_status=1
  done
  return $fuzz_status
}

# run_fuzzer NAME RUNS: one target on a copy of its seeds, which it grows.
run_fuzzer() {
  corpus=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-corpus.XXXXXX") || return 1
  cp "$root/fuzz/corpus/$1/"* "$corpus/" &&
    "$build_fuzz/bin/$1_fuzzer" -seed=1 -runs="$2" -rss_limit_mb=4096 -timeout=120 \
      -dict="$root/fuzz/$1.dict" -artifact_prefix="$build_fuzz/artifacts/" "$corpus"
  status=$?
  rm -rf "$corpus"
  return $status
}

# The Linux build's checks that the platforms write and read the same
# files: against Windows (it makes its own Wine prefix in a temporary
# folder) and against WebAssembly; a check whose build is missing is
# skipped.
cross_platform_tests() {
  STASHBOX_WINDOWS_EXE="$build_win/bin/stashbox.exe" STASHBOX_WEB_BUILD="$build_web" \
    ctest --test-dir "$1" -L cross_platform --output-on-failure --no-tests=error --timeout 900
}

# Emscripten keeps the C library it builds for WebAssembly in a cache;
# where its own folder is not writable, one inside the build tree. Its
# JavaScript optimizer finds its packages (acorn) in Debian's folder.
web_environment() {
  NODE_PATH=/usr/share/nodejs
  export NODE_PATH
  if [ ! -w /usr/share/emscripten/cache ]; then
    EM_CACHE="$build_web/emscripten-cache"
    export EM_CACHE
  fi
}

web_build() {
  web_environment
  emcmake cmake -S "$root" -B "$build_web" -G Ninja && cmake --build "$build_web" -j "$jobs"
}

# The browser test's driver comes from npm, as the lock file names it.
web_tests() {
  web_environment
  (cd "$root/web/test" && npm ci --no-audit --no-fund) &&
    STASHBOX_NATIVE_BUILD="$build" run_tests "$build_web"
}

# Under Wine with a prefix of our own, made afresh and removed afterwards.
windows_tests() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/stashbox-wine.XXXXXX") || return 1
  export WINEPREFIX
  run_tests "$build_win"
  status=$?
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  unset WINEPREFIX
  return $status
}

if phase install sh "$root/scripts/install-deps.sh" all; then
  linux_built=0
  windows_built=0
  if phase "Linux build" linux_build; then
    linux_built=1
    phase "Linux tests" run_tests "$build"
    phase sanitizers sanitized_tests
    if command -v clang++ >/dev/null 2>&1; then
      phase fuzz fuzz_targets
    else
      skip fuzz "no clang++"
    fi
  else
    skip "Linux tests" "no Linux build"
    skip sanitizers "no Linux build"
    skip fuzz "no Linux build"
  fi
  if phase "Windows build" windows_build; then
    windows_built=1
    phase "Windows tests" windows_tests
  else
    skip "Windows tests" "no Windows build"
  fi
  web_built=0
  if phase "web build" web_build; then
    web_built=1
    phase "web tests" web_tests
  else
    skip "web tests" "no WebAssembly build"
  fi
  if [ "$linux_built" -eq 1 ] && [ $((windows_built + web_built)) -gt 0 ]; then
    phase cross-platform cross_platform_tests "$build"
  else
    skip cross-platform "needs the Linux build and another"
  fi
fi

printf '\n==== time per phase\n%s%-14s %5d s  %s\n' "$summary" total \
  $(($(date +%s) - started)) "$([ "$failed" -eq 0 ] && echo ok || echo FAILED)"
exit "$failed"
