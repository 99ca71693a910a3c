#!/usr/bin/env bash
# Builds Ferrovane and starts it. On a machine without a display it runs the simulator under
# Xvfb for a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target Ferrovane FerrovaneKeepName

if [ -n "${DISPLAY:-}" ]; then
  exec ./build/Ferrovane
fi

SHOT="$(pwd)/build/ferrovane-screenshot.png"
SECONDS_TO_RUN=${FERROVANE_RUN_SECONDS:-6}
echo "No display: running Ferrovane under Xvfb for ${SECONDS_TO_RUN} seconds."
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  ./build/Ferrovane &
  pid=$!
  sleep "$1"
  import -window root "$2"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$SECONDS_TO_RUN" "$SHOT"
echo "Screenshot saved to $SHOT"
