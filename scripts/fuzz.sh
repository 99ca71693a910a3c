#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, undefined behaviour fatal) and runs
# each for a bounded time, one after the other, over a working corpus made of its committed
# seeds (fuzz/corpus/<target>/) and seeds cut from the content library the same build
# assembles (fuzz/gather_seeds.py). Crashes, hangs and leaks are written to
# fuzz/crashes/<target>/; turn each into a fixture in fuzz/corpus/<target>/ that the unit
# tests replay.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60]
# Environment:
#   FUZZ_TARGETS   targets to run, e.g. "slif sound" (default: all)
#   FUZZ_BUILD     build folder (default: build-fuzz)
#   FUZZ_NICE      niceness of the build and the runs (default: 10)
#   FUZZ_NO_BUILD  1: run the targets and library as last built (a tree being edited may not
#                  build)
# Each target's log is <build>/<target>.log; its working corpus stays in <build>/work/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
BUILD=${FUZZ_BUILD:-build-fuzz}
NICE=${FUZZ_NICE:-10}
ALL_TARGETS="xml rawtexture polygongeometry trackconfig scenery slif sound trains xtc"
TARGETS=${FUZZ_TARGETS:-$ALL_TARGETS}

# Longest input per target: a few whole configuration files, a plan with a small terrain and
# some tracks, an XTrackCAD plan of a few dozen objects, a model of a few dozen polygons, a
# WAV header with some samples, a texture of up to 32x32 pixels.
max_len_of() {
  case "$1" in
    slif | xtc) echo 16384 ;;
    xml | polygongeometry) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  ./scripts/deps.sh
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERROVANE_FUZZ=ON -DFERROVANE_TESTS=OFF -DFERROVANE_BENCH=OFF >/dev/null
  # Everything, the content library (the seeds' source) included.
  nice -n "$NICE" cmake --build "$BUILD" -j 2
fi

seeds="$BUILD/seeds"
rm -rf "$seeds"
limits=()
for t in $ALL_TARGETS; do limits+=("$t=$(max_len_of "$t")"); done
python3 fuzz/gather_seeds.py "$BUILD/Ferrovane-Library" "$seeds" "${limits[@]}"

# A report from UBSan stops the run like a crash (the build makes it fatal too); leaks are
# reported.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

status=0
for t in $TARGETS; do
  t=${t#fuzz_}
  name=fuzz_$t
  bin=$BUILD/fuzz/$name
  if [ ! -x "$bin" ]; then
    echo "no fuzz target $name" >&2
    status=1
    continue
  fi
  work=$BUILD/work/$t
  rm -rf "$work"
  mkdir -p "$work" "fuzz/crashes/$name"
  cp fuzz/corpus/"$t"/. "$work"/ -r 2>/dev/null || true
  cp "$seeds/$t"/. "$work"/ -r 2>/dev/null || true
  log=$BUILD/$name.log
  echo "== $name for ${SECONDS_PER_TARGET}s over $(find "$work" -type f | wc -l) seeds," \
       "max_len $(max_len_of "$t")"
  if nice -n "$NICE" "$bin" "$work" -max_total_time="$SECONDS_PER_TARGET" \
       -max_len="$(max_len_of "$t")" -timeout=10 -print_final_stats=1 -close_fd_mask=1 \
       -artifact_prefix="fuzz/crashes/$name/" 2>"$log"; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
  else
    echo "   $name stopped on a finding; see $log and fuzz/crashes/$name/"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 3 || true
    status=1
  fi
done
exit $status
