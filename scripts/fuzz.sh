#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, undefined behaviour fatal) and runs
# each for a bounded time, one after the other, over a working corpus made of its committed
# seeds (fuzz/corpus/<target>/) and seeds cut from the content library the same build
# assembles (fuzz/gather_seeds.py), plus seeds from outside the project: XML files of the system
# (under /usr/share) for the targets that read XML, and WAV files for the sound target (made
# with sox in five encodings when the system has none). Crashes, hangs and leaks are written to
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
#   FUZZ_OUTSIDE   most XML and most WAV files taken from the system (default: 40 each; 0:
#                  none)
# Each target's log is <build>/<target>.log; its working corpus stays in <build>/work/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
BUILD=${FUZZ_BUILD:-build-fuzz}
NICE=${FUZZ_NICE:-10}
ALL_TARGETS="xml rawtexture polygongeometry trackconfig scenery slif sound trains xtc design"
TARGETS=${FUZZ_TARGETS:-$ALL_TARGETS}

# Longest input per target: a few whole configuration files, a plan with a small terrain and
# some tracks, an XTrackCAD plan of a few dozen objects, a model of a few dozen polygons, a
# WAV header with some samples, a texture of up to 32x32 pixels.
max_len_of() {
  case "$1" in
    slif | xtc) echo 16384 ;;
    xml | polygongeometry | design) echo 8192 ;;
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

# Seeds from outside: files spread evenly over the sorted list of the system's XML and WAV
# files (so one package's many small files do not fill the quota), each cut to the target's
# max_len when copied. Without WAV files on the system, sox writes a short tone in five
# encodings: 8-bit unsigned, 16-bit signed, 24-bit signed, 32-bit float and mu-law.
OUTSIDE=${FUZZ_OUTSIDE:-40}
XML_TARGETS="xml polygongeometry trackconfig scenery slif trains design"
WAV_TARGETS="sound"
outside="$BUILD/outside"
rm -rf "$outside"
mkdir -p "$outside/xml" "$outside/wav"
# Prints every step-th line of the list so that at most $OUTSIDE remain.
spread() {
  awk -v n="$OUTSIDE" '{ l[NR] = $0 } END { if (n < 1) exit; s = NR / n; if (s < 1) s = 1;
    for (i = 1; i <= NR && c < n; i += s) { print l[int(i)]; c++ } }'
}
find /usr/share -type f -name '*.xml' -size +0 2>/dev/null | LC_ALL=C sort | spread \
  >"$outside/xml.list" || true
find /usr/share -type f -name '*.wav' -size +0 2>/dev/null | LC_ALL=C sort | spread \
  >"$outside/wav.list" || true
n=0
while IFS= read -r f; do
  n=$((n + 1))
  cp "$f" "$outside/xml/outside-$n-$(basename "$f")"
done <"$outside/xml.list"
n=0
while IFS= read -r f; do
  n=$((n + 1))
  cp "$f" "$outside/wav/outside-$n-$(basename "$f")"
done <"$outside/wav.list"
if [ "$OUTSIDE" -gt 0 ] && [ ! -s "$outside/wav.list" ]; then
  for enc in "unsigned-integer 8 u8" "signed-integer 16 s16" "signed-integer 24 s24" \
             "floating-point 32 f32" "mu-law 8 ulaw"; do
    set -- $enc
    sox -n -r 8000 -c 1 -e "$1" -b "$2" "$outside/wav/outside-sox-$3.wav" synth 0.2 sine 440 \
      vol 0.5
  done
  echo "no WAV files under /usr/share: made $(ls "$outside/wav" | wc -l) with sox" \
       "(u8, s16, s24, f32, mu-law)"
fi
echo "seeds from outside: $(ls "$outside/xml" | wc -l) XML files" \
     "(for $XML_TARGETS), $(ls "$outside/wav" | wc -l) WAV files (for $WAV_TARGETS)"

# Copies the outside files of a kind into a target's working corpus, cut to its max_len.
add_outside() {
  local kind=$1 target=$2 dest=$3 max f
  max=$(max_len_of "$target")
  for f in "$outside/$kind"/*; do
    [ -f "$f" ] || continue
    head -c "$max" "$f" >"$dest/$(basename "$f")"
  done
}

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
  case " $XML_TARGETS " in *" $t "*) add_outside xml "$t" "$work" ;; esac
  case " $WAV_TARGETS " in *" $t "*) add_outside wav "$t" "$work" ;; esac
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
