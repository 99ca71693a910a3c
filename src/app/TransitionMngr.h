// TransitionMngr: animated floats (glide with ease-in/ease-out, ramped drift, limits, angle
// wrapping, mouse-drag binding) and the mouse drag state.
// Table gTransFloat (20 records), emptied by InitTransitionMngr each time a layout opens.
// UpdateTransFloats advances every record once per loop tick.
#pragma once

#include <cstdint>

#include "OSTimerUtils.h"

constexpr int TRANS_FLOAT_MAX = 20;
constexpr int TRANS_NAME_SIZE = 12;
constexpr int DRAG_SMOOTH_SAMPLES = 15;

struct TransFloat {
  char name[TRANS_NAME_SIZE];  // label only ("hAng", "fieldAng", ...)
  OSTimer* moveTimer;          // runs during a glide
  OSTimer* velTimer;           // 1 s, runs while the increment ramps
  float value;                 // current value
  float min;
  float max;
  float from;     // value at the start of the glide
  float target;   // value being approached
  float vel;      // increment added to target each tick
  float velFrom;  // vel at the start of the ramp
  float velTo;    // vel at the end of the ramp
  int32_t isAngle;
  int32_t dragAxis;  // 0 none, 1 horizontal drag, 2 vertical drag
  float dragScale;   // value change per pixel of smoothed drag
};

struct DragState {
  int32_t x0, y0;  // where the button went down (pixels, y downward)
  int32_t dx, dy;  // dx = x - x0, dy = y0 - y
  SmoothedValue* smoothDX;
  SmoothedValue* smoothDY;
};

extern TransFloat gTransFloat[TRANS_FLOAT_MAX];
extern int gTransFloatCnt;
extern DragState gMouseDrag;

// Empties the table and resets the drag state (two new 15-sample smoothed values).
void InitTransitionMngr();
// Takes the next record; fatal when the table is full.
TransFloat* NewTransFloat(int isAngle, const char* name, float period, float value, float min,
                          float max);
// Glides to m * target + a (limited unless an angle); any drift runs down over 1 s.
void SetTransFloat(TransFloat* tf, float m, float a);
// Ramps the per-tick increment to m * velTo + a over 1 s.
void SetTransFloatInc(TransFloat* tf, float m, float a);
// Glides from the current value to the current target; stops any drift.
void SetTransFloatUpdate(TransFloat* tf);
// target = v, drift stopped; no timer restarted.
void SetTransFloatNew(TransFloat* tf, float v);
// New limits; a target outside the old limits glides to the new limit.
void SetTransFloatMinMax(TransFloat* tf, float min, float max);
// Binds the record to a drag axis (0, 1, 2) with a scale per pixel.
void SetTransFloatDrag(TransFloat* tf, int axis, float scale);
// The value to show now, including a live drag offset; 0 for null.
float GetTransFloat(const TransFloat* tf);
// Advances every record by one tick, then feeds the drag into its smoothing.
void UpdateTransFloats();
// Button down at (x, y).
void MouseDown(int x, int y);
// Motion with a button held.
void MouseDrag(int x, int y);
// Commits the smoothed drag offset into every bound record.
void MouseUp();
