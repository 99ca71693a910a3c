// WheelMngr: a table of wheel sets (a track position, a wheel radius and the wheel's turn).
// The wheels that are drawn are the truck groups of the train module; this table is only
// emptied with the other modules when a layout opens.
#pragma once

#include <cstdint>

#include "TrackMngr.h"

constexpr int WHEEL_SET_MAX = 100;

struct WheelSet {
  Position* pos;
  float radius;
  float angle;
};

extern WheelSet gWheelSetList[WHEEL_SET_MAX];
extern int gWheelSetCnt;

// Empties the wheel-set table.
void InitWheelMngr();
