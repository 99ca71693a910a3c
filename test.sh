#!/usr/bin/env bash
# Checks the layout of the C++ files, builds Ferrovane and runs every test: the normal build,
# then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer. Starts Xvfb
# when there is no display.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

echo "== Format (.clang-format)"
./scripts/check-format.sh

JOBS=$(nproc 2>/dev/null || echo 2)

build() {  # build <dir> <extra cmake args...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {  # run_tests <dir>
  local dir=$1
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
  else
    xvfb-run -a -s "-screen 0 1400x900x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
  fi
}

echo "== Normal build"
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build
echo "== valgrind: start-up and a minute of the showcase (normal build)"
./scripts/valgrind.sh build 60

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
# Leak checking is off: the GL driver and the X libraries keep allocations for the whole run.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build build-asan -DCMAKE_BUILD_TYPE=Debug -DFERROVANE_SANITIZE=ON -DFERROVANE_BENCH=OFF
run_tests build-asan

echo "All tests passed."
