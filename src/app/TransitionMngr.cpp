// TransitionMngr: animated floats and the mouse drag state.
// Rules: a glide eases from `from` to `target` over its moveTimer with (1 - cos(pi f)) / 2;
// the increment `vel` ramps linearly over velTimer and is added to `target` each tick;
// limited values stop drifting at a limit; angles turn the short way and are never folded
// into 0..360. O(records) per tick; nothing allocated.
#include "TransitionMngr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps a fixed table of floats that move over time, and the drag offset that can be shown on top
// of them. The setters leave `value` alone and change targets, limits, increments or timers;
// UpdateTransFloats turns these into `value` once per tick, and GetTransFloat reads it back with
// the live drag added. Records are handed out in order and not given back singly. The mouse
// functions share gMouseDrag with the tick, which feeds the raw offsets into the smoothers.
TransFloat gTransFloat[TRANS_FLOAT_MAX];
int gTransFloatCnt = 0;
DragState gMouseDrag;

void InitTransitionMngr() {
  gTransFloatCnt = 0;
  // Pointers from earlier NewTransFloat calls still point into this table, now at records with
  // null timers, so their holders must fetch new ones.
  std::memset(gTransFloat, 0, sizeof(gTransFloat));
  gMouseDrag.x0 = gMouseDrag.y0 = 0;
  gMouseDrag.dx = gMouseDrag.dy = 0;
  gMouseDrag.smoothDX = NewSmoothedValue(DRAG_SMOOTH_SAMPLES);
  gMouseDrag.smoothDY = NewSmoothedValue(DRAG_SMOOTH_SAMPLES);
}

static TransFloat* AllocTransFloat() {
  if (gTransFloatCnt >= TRANS_FLOAT_MAX) {
    std::printf("FATAL ERROR: AllocTransFloat() allocation failure. Exiting...\n");
    std::exit(1);
  }
  return &gTransFloat[gTransFloatCnt++];
}

// The start value is not checked against the limits here. Zeroing the record leaves it without
// drift and bound to no drag axis.
TransFloat* NewTransFloat(int isAngle, const char* name, float period, float value, float min,
                          float max) {
  TransFloat* tf = AllocTransFloat();
  std::memset(tf, 0, sizeof(*tf));
  std::snprintf(tf->name, sizeof(tf->name), "%s", name ? name : "");
  tf->moveTimer = NewTimer(period);
  tf->velTimer = NewTimer(1.0f);
  tf->value = tf->target = tf->from = value;
  tf->min = min;
  tf->max = max;
  tf->isAngle = isAngle;
  return tf;
}

// Any drift runs down to zero over the next second.
static void RampDriftToZero(TransFloat* tf) {
  // Ramping from the present increment avoids a jerk. The target still moves by the shrinking
  // `vel` during that second, even after SetTransFloat has set it.
  tf->velFrom = tf->vel;
  tf->velTo = 0.0f;
  StartTimer(tf->velTimer);
}

void SetTransFloat(TransFloat* tf, float m, float a) {
  if (!tf) return;
  // m scales the target, not the shown value, so calls during a glide add up: from a target of
  // 1000, two calls with m = 0.7 aim at 700, then 490. With m = 0, a is the absolute goal.
  float t = m * tf->target + a;
  if (!tf->isAngle) t = std::fmin(std::fmax(t, tf->min), tf->max);
  tf->target = t;
  tf->from = tf->value;
  StartTimer(tf->moveTimer);
  RampDriftToZero(tf);
}

void SetTransFloatInc(TransFloat* tf, float m, float a) {
  if (!tf) return;
  tf->velFrom = tf->vel;
  // Built on velTo rather than vel, so calls add up before the ramp ends: with m = 1, two calls
  // with a = 5 lead to 10 per tick.
  tf->velTo = m * tf->velTo + a;
  StartTimer(tf->velTimer);
}

void SetTransFloatUpdate(TransFloat* tf) {
  if (!tf) return;
  tf->from = tf->value;
  StartTimer(tf->moveTimer);
  RampDriftToZero(tf);
}

void SetTransFloatNew(TransFloat* tf, float v) {
  if (!tf) return;
  // No limit is applied until the next tick. `from` and the timer stay as they are, so a resting
  // record jumps to v while a running glide bends toward it.
  tf->target = v;
  tf->vel = tf->velFrom = tf->velTo = 0.0f;
}

void SetTransFloatMinMax(TransFloat* tf, float min, float max) {
  if (!tf) return;
  if (tf->min > tf->target) {
    SetTransFloat(tf, 0.0f, min);
  } else if (tf->target > tf->max) {
    SetTransFloat(tf, 0.0f, max);
  }
  tf->min = min;
  tf->max = max;
}

void SetTransFloatDrag(TransFloat* tf, int axis, float scale) {
  if (!tf) return;
  tf->dragScale = scale;
  tf->dragAxis = axis;
}

// The smoothed drag offset of a bound record, 0 when unbound.
static float DragOffset(const TransFloat* tf) {
  if (tf->dragAxis == 1) return GetSmoothedValue(gMouseDrag.smoothDX) * tf->dragScale;
  if (tf->dragAxis == 2) return GetSmoothedValue(gMouseDrag.smoothDY) * tf->dragScale;
  return 0.0f;
}

float GetTransFloat(const TransFloat* tf) {
  if (!tf) return 0.0f;
  if (tf->dragAxis != 1 && tf->dragAxis != 2) return tf->value;
  float v = tf->value + DragOffset(tf);
  // A drag may carry the shown value past the limits while a glide runs; at rest it is held.
  if (TimerIsDone(tf->moveTimer)) {
    if (v > tf->max) v = tf->max;
    if (v < tf->min) v = tf->min;
  }
  return v;
}

static void ResetDrift(TransFloat* tf) { tf->vel = tf->velTo = tf->velFrom = 0.0f; }

void UpdateTransFloats() {
  for (int n = 0; n < gTransFloatCnt; n++) {
    TransFloat* tf = &gTransFloat[n];
    if (TimerIsDone(tf->velTimer)) {
      tf->vel = tf->velFrom = tf->velTo;
    } else {
      const float f = static_cast<float>(TimerFrac(tf->velTimer));
      tf->vel = tf->velFrom + (tf->velTo - tf->velFrom) * f;
    }
    tf->target += tf->vel;
    if (tf->isAngle) {
      // Bounded loops: a target far off (a huge drift) is brought within reach in one step.
      if (std::fabs(tf->target - tf->from) > 360.0f * 64.0f && std::isfinite(tf->target)) {
        // Whole turns only, so the direction stays the same: from 0 with target 36000 becomes
        // 36000.
        tf->from += 360.0f * std::round((tf->target - tf->from) / 360.0f);
      }
      // Moving `from` by whole turns picks the short way: from 10 to 350 becomes 370 to 350, a
      // turn of 20 degrees back instead of 340 forward.
      for (int k = 0; k < 128 && tf->target - tf->from > 180.0f; k++) tf->from += 360.0f;
      for (int k = 0; k < 128 && tf->from - tf->target > 180.0f; k++) tf->from -= 360.0f;
    } else {
      if (tf->target > tf->max) {
        tf->target = tf->max;
        // Clearing velTo as well lets a later opposite increment act at once instead of first
        // cancelling the old one.
        ResetDrift(tf);
      }
      if (tf->target < tf->min) {
        tf->target = tf->min;
        ResetDrift(tf);
      }
    }
    if (TimerIsDone(tf->moveTimer)) {
      tf->value = tf->from = tf->target;
    } else {
      const double f = TimerFrac(tf->moveTimer);
      // A quarter of the way through the time, a glide from 0 to 100 stands at about 14.6; halfway
      // it stands at 50.
      const double ease = (std::sin(f * M_PI - M_PI / 2.0) + 1.0) / 2.0;
      tf->value =
          static_cast<float>(tf->from + (static_cast<double>(tf->target) - tf->from) * ease);
    }
  }
  SetSmoothedValue(gMouseDrag.smoothDX, static_cast<float>(gMouseDrag.dx));
  SetSmoothedValue(gMouseDrag.smoothDY, static_cast<float>(gMouseDrag.dy));
}

void MouseDown(int x, int y) {
  gMouseDrag.x0 = x;
  gMouseDrag.y0 = y;
  gMouseDrag.dx = gMouseDrag.dy = 0;
}

void MouseDrag(int x, int y) {
  gMouseDrag.dx = x - gMouseDrag.x0;
  gMouseDrag.dy = gMouseDrag.y0 - y;
}

void MouseUp() {
  for (int n = 0; n < gTransFloatCnt; n++) {
    TransFloat* tf = &gTransFloat[n];
    if (tf->dragAxis != 1 && tf->dragAxis != 2) continue;
    // The offset must be read before the smoothers are zeroed. Adding it to all three values
    // shifts a running glide as a whole, so the shown value does not jump on release.
    const float d = DragOffset(tf);
    tf->value += d;
    tf->from += d;
    tf->target += d;
  }
  ZeroSmoothedValue(gMouseDrag.smoothDX);
  ZeroSmoothedValue(gMouseDrag.smoothDY);
  gMouseDrag.dx = gMouseDrag.dy = 0;
}
