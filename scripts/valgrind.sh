#!/usr/bin/env bash
# Runs the real program under valgrind's memory checker with the shipped library: start-up,
# about a minute of the showcase with trains driven and views changed by key presses, then the
# window system's close request (freeglut ends the program with exit(0) on WM_DELETE_WINDOW;
# the program has no quit key of its own). The status is valgrind's: 1 when it reported an
# error that the suppressions (scripts/valgrind.supp: system libraries only) do not cover.
#
# Usage: scripts/valgrind.sh [build folder, default: build] [seconds of running, default: 60]
# Needs valgrind, xdotool, a C compiler with the X11 headers; starts Xvfb when there is no
# display. The log is kept in <build folder>/valgrind.log, the last picture in
# <build folder>/valgrind-end.png.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
RUN_SECONDS=${2:-60}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24 -noreset" "$0" "$BUILD" "$RUN_SECONDS"
fi

for tool in valgrind xdotool cc; do
  command -v "$tool" >/dev/null || { echo "ERROR: $tool is not installed" >&2; exit 2; }
done
[ -x "$BUILD/Ferrovane" ] || { echo "ERROR: no $BUILD/Ferrovane; build it first" >&2; exit 2; }
[ -d "$BUILD/Ferrovane-Library/Layouts" ] || { echo "ERROR: no library in $BUILD" >&2; exit 2; }

WORK=$(mktemp -d /tmp/ferrovane-valgrind-XXXXXX)
PID=""
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -KILL "$PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# Sends the window manager's close request (WM_DELETE_WINDOW) to a window, as a window
# manager does when the user closes it.
cat > "$WORK/closewin.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
EOF
cc -O1 -o "$WORK/closewin" "$WORK/closewin.c" -lX11

# Sound through OpenAL Soft's wave writer, so the sound code runs as it does with a device.
cat > "$WORK/alsoft.conf" <<EOF
[general]
drivers = wave
[wave]
file = $WORK/sound.wav
EOF
export ALSOFT_CONF="$WORK/alsoft.conf"

LOG="$BUILD/valgrind.log"
OUT="$WORK/out.txt"
START=$(date +%s)
# --smc-check: llvmpipe runs code it has just generated.
valgrind --error-exitcode=1 --suppressions="$ROOT/scripts/valgrind.supp" \
  --smc-check=all-non-file --num-callers=30 --leak-check=no \
  --log-file="$LOG" "$BUILD/Ferrovane" > "$OUT" 2>&1 &
PID=$!

elapsed() { echo $(( $(date +%s) - START )); }

# Start-up: the layout is read and the first frames drawn.
WIN=""
while [ "$(elapsed)" -lt 900 ]; do
  if ! kill -0 "$PID" 2>/dev/null; then
    echo "ERROR: the program ended during start-up" >&2
    cat "$OUT" >&2
    wait "$PID" || true
    tail -40 "$LOG" >&2
    exit 1
  fi
  if grep -q "Running trains..." "$OUT"; then
    # The window is named after the program's path.
    WIN=$(xdotool search --name "^$BUILD/Ferrovane\$" 2>/dev/null | head -1 || true)
    [ -n "$WIN" ] && break
  fi
  sleep 1
done
[ -n "$WIN" ] || { echo "ERROR: no window after $(elapsed) s" >&2; exit 1; }
# The first frame: under valgrind llvmpipe takes a long time over it; keys sent before it
# would only queue up.
DRAWN=0
while [ "$(elapsed)" -lt 900 ] && kill -0 "$PID" 2>/dev/null; do
  MEAN=$(import -window root -depth 8 -colorspace gray -format "%[fx:mean]" info: 2>/dev/null || echo 0)
  if awk -v m="$MEAN" 'BEGIN { exit !(m > 0.05) }'; then DRAWN=1; break; fi
  sleep 2
done
[ "$DRAWN" = 1 ] || { echo "ERROR: no picture after $(elapsed) s" >&2; cat "$OUT" >&2; exit 1; }
STARTUP=$(elapsed)
echo "valgrind: started and drew its first frame in ${STARTUP} s"

keys() { xdotool key --delay 400 --window "$WIN" "$@" 2>/dev/null || true; }
# A minute of the showcase: throttle up trains 1 and 2, whistle and bell, the helicopter
# chase and rail fan views, back to the table view.
STEP=$(( RUN_SECONDS / 4 ))
keys bracketright bracketright bracketright bracketright bracketright
sleep "$STEP"
keys w b space 2
sleep "$STEP"
keys 2 bracketright bracketright bracketright space 4
sleep "$STEP"
keys Left Left Up plus space 1 b
sleep "$STEP"

# The last picture, for a look at what was running.
import -window root "$BUILD/valgrind-end.png" 2>/dev/null || true
# The close request; the program must end by itself.
CLOSE_AT=$(elapsed)
"$WORK/closewin" "$WIN"
END_WAIT=$(( $(elapsed) + 300 ))
while kill -0 "$PID" 2>/dev/null && [ "$(elapsed)" -lt "$END_WAIT" ]; do sleep 1; done
if kill -0 "$PID" 2>/dev/null; then
  echo "ERROR: the program did not end after the close request" >&2
  exit 1
fi
STATUS=0
wait "$PID" || STATUS=$?
PID=""
echo "valgrind: ran $(elapsed) s in all (start-up ${STARTUP} s, ending $(( $(elapsed) - CLOSE_AT )) s), status ${STATUS}"
grep -E "ERROR SUMMARY" "$LOG" | tail -1 || true
if [ "$STATUS" -ne 0 ]; then
  echo "valgrind found errors (log: $LOG):" >&2
  grep -v "^==[0-9]*== *$" "$LOG" | head -200 >&2
fi
exit "$STATUS"
