#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over a copy of
# its seed corpus. Crashes are written to fuzz/crashes/<target>/; turn each into a fixture
# that the unit tests replay. Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}

./scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERROVANE_FUZZ=ON -DFERROVANE_TESTS=OFF -DFERROVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)"

status=0
for bin in build-fuzz/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  mkdir -p "fuzz/crashes/$name"
  echo "== $name for ${SECONDS_PER_TARGET}s (seeds: $corpus)"
  if ! "$bin" "$work" -max_total_time="$SECONDS_PER_TARGET" -max_len=8192 -timeout=10 \
       -close_fd_mask=1 -artifact_prefix="fuzz/crashes/$name/" 2>"build-fuzz/$name.log"; then
    echo "   $name found a crash; see build-fuzz/$name.log and fuzz/crashes/$name/"
    status=1
  else
    tail -n 1 "build-fuzz/$name.log"
  fi
  rm -rf "$work"
done
exit $status
