#!/usr/bin/env bash
# Frame times of an earlier commit against the working tree, measured in one session,
# alternating: builds the earlier commit's program with this tree's bench/bench_frame.cpp (so
# both measure alike) in a worktree under build-compare/, and this tree in build/; then runs
# the showcase's views (BM_ShowcaseView) and the floor frame (BM_Floor) of each build in turn,
# ROUNDS times, each run the median of three repetitions. Prints every run, then each view's
# best median per build, the ratio of the new to the old, and each view as a multiple of the
# floor. The machine should be otherwise quiet.
#
# Usage: scripts/compare-frames.sh BEFORE_COMMIT [ROUNDS, default 3] [SECONDS per benchmark,
#        default 2]
set -euo pipefail
cd "$(dirname "$0")/.."
BEFORE=${1:?usage: scripts/compare-frames.sh BEFORE_COMMIT [ROUNDS] [SECONDS]}
ROUNDS=${2:-3}
SECONDS_EACH=${3:-2}
ROOT=$(pwd)
WORK="$ROOT/build-compare"
TREE="$WORK/tree-$(git rev-parse --short "$BEFORE")"
mkdir -p "$WORK"

if [ ! -d "$TREE" ]; then
  git worktree add --detach "$TREE" "$BEFORE" >/dev/null
fi
cp bench/bench_frame.cpp "$TREE/bench/bench_frame.cpp"
cmake -S "$TREE" -B "$TREE/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$TREE/build" -j 2 --target bench_frame >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 2 --target bench_frame >/dev/null

FILTER='BM_ShowcaseView|BM_Floor'
OUT="$WORK/runs"
rm -rf "$OUT"
mkdir -p "$OUT"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$ROUNDS"); do
  for which in before after; do
    if [ "$which" = before ]; then bin="$TREE/build/bench/bench_frame"; else bin="build/bench/bench_frame"; fi
    xvfb-run -a -s "-screen 0 1400x900x24" "$bin" --benchmark_filter="$FILTER" \
      --benchmark_min_time="$SECONDS_EACH" --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true --benchmark_format=csv \
      >"$OUT/$which-$round.csv" 2>/dev/null
    echo "round $round $which done, load $(cut -d' ' -f1-3 /proc/loadavg)"
  done
done

python3 - "$OUT" "$ROUNDS" <<'EOF'
import csv, sys, collections
out, rounds = sys.argv[1], int(sys.argv[2])
best = collections.defaultdict(dict)
for which in ("before", "after"):
    for r in range(1, rounds + 1):
        lines = [l for l in open(f"{out}/{which}-{r}.csv") if l.startswith(("name,", '"BM_'))]
        for row in csv.DictReader(lines):
            if not row["name"].endswith("_median"):
                continue
            name = row["name"].split("/min_time")[0]
            label = row.get("label") or name
            ms = float(row["real_time"])
            unit = row["time_unit"]
            ms = ms / 1e6 if unit == "ns" else ms / 1e3 if unit == "us" else ms
            print(f"{which:6} round {r}  {label:40} {ms:8.2f} ms")
            key = (name, label)
            best[key][which] = min(best[key].get(which, 1e18), ms)
floor = {w: v for (n, l), d in best.items() if n.startswith("BM_Floor") for w, v in d.items()}
print()
print(f"{'view':40} {'before':>9} {'after':>9} {'ratio':>6} {'x floor before':>15} {'x floor after':>14}")
for (name, label), d in best.items():
    if "before" not in d or "after" not in d:
        continue
    ratio = d["after"] / d["before"]
    fb = d["before"] / floor["before"] if floor.get("before") else 0
    fa = d["after"] / floor["after"] if floor.get("after") else 0
    print(f"{label:40} {d['before']:9.2f} {d['after']:9.2f} {ratio:6.3f} {fb:15.2f} {fa:14.2f}")
EOF
