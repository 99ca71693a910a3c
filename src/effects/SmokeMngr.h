// SmokeMngr: the smoke trails of the three trains. Each trail is a ring of up to 60 puffs that
// leave the engine's funnel point, rise, drift, grow and fade; a puff is a textured disc of
// radius 10 turned towards the camera when drawn.
// Tables: gTrails (3 trails of 60 puffs), gPuffPolygons (240 polygon ids of the smoke vertex
// table, one per exhaust type x working flag x age 0..59, each with its colour and alpha).
// The polygons are built by SmokeMngrInit among the module initialisations of each layout;
// the frame loop hands over each train's funnel point and working flag every frame and then
// calls SmokeMngrDraw, which advances and draws all trails. Main thread only.
#pragma once

#include <cstdint>

#include "MathUtils.h"

constexpr int SMOKE_TRAIL_CNT = 3;
constexpr int SMOKE_PUFF_MAX = 60;                  // puffs in a trail's ring; ages 0..59
constexpr int SMOKE_PUFF_POLYGON_CNT = 2 * 2 * 60;  // exhaust x working x age
constexpr int SMOKE_RIM_VERTEX_CNT = 15;            // the last repeats the first

// Exhaust types of a trail.
enum SmokeExhaust { SMOKE_NONE = -1, SMOKE_STEAM = 0, SMOKE_DIESEL = 1 };

struct Puff {
  Point3D pos;
  Vector3D vel;
  float growZ;       // vertical scale
  float growXY;      // horizontal scale
  int32_t age;       // 0 to 60, in even updates
  uint32_t working;  // the trail's working flag when the puff was born
};
static_assert(sizeof(Puff) == 40, "Puff is ten 32-bit fields");

struct Trail {
  Puff puffs[SMOKE_PUFF_MAX];  // ring of puffs
  int32_t puffCnt;             // puffs in use, 0 to 60
  uint32_t working;            // 1 while the train runs faster than 1.0
  int32_t nextPuff;            // ring slot of the next puff, 0 to 59
  Point3D source;              // where puffs are born: the funnel point
  int32_t updateCnt;           // updates so far
  int32_t exhaust;             // SmokeExhaust
  uint32_t active;             // the trail is drawn
};

extern Trail gTrails[SMOKE_TRAIL_CNT];
extern int32_t gPuffPolygons[SMOKE_PUFF_POLYGON_CNT];
extern uint32_t gSmokeTID;

// Empties the tables, looks up the smoke texture, builds the puff polygons into vertex table
// `table` and resets the three trails.
void SmokeMngrInit(uint32_t table);
// Builds the 240 puff polygons of the smoke table into gPuffPolygons.
void SmokeDefinePuffGeometry();
// Resets one trail: no puffs, source (0, 0, 300), no exhaust, not active, not working.
void SmokeTrailInit(int trail);
// Sets where the trail's puffs are born and whether new puffs are working (dense) ones.
void SmokeTrailSetPos(int trail, const Point3D* point, uint32_t working);
// Sets the trail's exhaust type: -1 none (dormant), 0 steam, 1 diesel.
void SmokeTrailSetType(int trail, int32_t exhaust);
// Sets whether the trail is drawn.
void SmokeTrailSetActive(int trail, uint32_t active);
// Advances one trail by one step: puffs grow, move and age; a puff is born every second step.
void SmokeTrailUpdate(int trail);
// A new puff at the trail's source in ring slot nextPuff (replacing the oldest when full).
void SmokeTrailAddPuff(int trail);
// Updates trails 0 to 2, then draws them with lighting off (heading and pitch in degrees).
void SmokeMngrDraw(float heading, float pitch);
// Draws the puffs of trails first..last: steam trails, then diesel ones, newest puffs first.
void SmokeTrailDraw(int first, int last, float heading, float pitch);
// Draws ring slot puff of the trail, turned to face a camera of that heading and pitch.
void SmokePuffDraw(int trail, int puff, float heading, float pitch);
