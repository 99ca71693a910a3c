// SmokeMngr: puff polygons, trail update and drawing.
// Rules:
// - A trail whose exhaust is -1 is dormant: it neither updates nor draws.
// - Ring slots 0 to puffCnt - 1 are in use; the newest puff is at slot nextPuff - 1 (modulo
//   60). A puff is born every second update and ages by one on each of those updates, so it
//   is replaced in the update in which its age reaches 60: only ages 0 to 59 are drawn.
// - Drawing goes in two passes, steam trails then diesel trails; within a pass the newest
//   puffs of all trails come first and the oldest last.
// - Trail, ring slot and polygon numbers outside their tables are ignored.
// Costs: building is 240 polygons of 16 vertices; an update is O(puffs); a frame draws at most
// 180 puffs, one draw call each.
#include "SmokeMngr.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OpenGLUtils.h"
#include "TextureMngr.h"
#include "VertexMngr.h"

Trail gTrails[SMOKE_TRAIL_CNT];
int32_t gPuffPolygons[SMOKE_PUFF_POLYGON_CNT];
uint32_t gSmokeTID = 0;
static uint32_t gModuleVT = 5;  // the smoke vertex table

// Colour, start alpha and fade per age of each exhaust x working combination.
struct PuffLook {
  float clr[3];
  float alpha;
  float fade;
};

static const PuffLook gPuffLook[4] = {
    {{1.0f, 1.0f, 1.0f}, 0.1f, 0.98f},   // steam, idle
    {{1.0f, 1.0f, 1.0f}, 1.0f, 0.94f},   // steam, working
    {{0.5f, 0.5f, 0.5f}, 0.05f, 0.98f},  // diesel, idle
    {{0.5f, 0.5f, 0.5f}, 0.2f, 0.97f},   // diesel, working
};

static const Point3D gSmokeRestPnt = {{0.0f}, {0.0f}, {300.0f}};

static Trail* TrailPtr(int trail) {
  return (trail >= 0 && trail < SMOKE_TRAIL_CNT) ? &gTrails[trail] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void SmokeMngrInit(uint32_t table) {
  std::memset(gPuffPolygons, 0, sizeof(gPuffPolygons));
  std::memset(gTrails, 0, sizeof(gTrails));
  gSmokeTID = TextureGetTIDByPath("Textures/Sky/Smoke.raw");
  gModuleVT = table;
  SmokeDefinePuffGeometry();
  for (int t = 0; t < SMOKE_TRAIL_CNT; t++) SmokeTrailInit(t);
}

void SmokeDefinePuffGeometry() {
  VertexNrm3F(0.0f, 0.0f, 1.0f);
  for (int e = 0; e < 2; e++) {
    for (int w = 0; w < 2; w++) {
      const PuffLook* look = &gPuffLook[2 * e + w];
      float alpha = look->alpha;
      for (int a = 0; a < SMOKE_PUFF_MAX; a++) {
        const int32_t id = PolygonBegin(gModuleVT, gSmokeTID, GL_TRIANGLE_FAN, 0);
        VertexClr4F(look->clr[0], look->clr[1], look->clr[2], alpha);
        VertexPnt3F(0.0f, 0.0f, 0.0f);
        VertexTex2F(0.0f, 0.0f);
        PolygonAddVertex(gModuleVT);
        for (int i = 0; i < SMOKE_RIM_VERTEX_CNT; i++) {
          const float t = static_cast<float>(i) * 2.0f * PI / 14.0f;
          VertexPnt3F(10.0f * std::cos(t), 0.0f, 10.0f * std::sin(t));
          VertexTex2F(0.5f * std::cos(t), 0.5f * std::sin(t));
          PolygonAddVertex(gModuleVT);
        }
        PolygonEnd(gModuleVT);
        gPuffPolygons[e * 120 + w * 60 + a] = id;
        alpha *= look->fade;
      }
    }
  }
}

void SmokeTrailInit(int trail) {
  Trail* t = TrailPtr(trail);
  if (!t) return;
  t->puffCnt = 0;
  t->nextPuff = 0;
  t->source = gSmokeRestPnt;
  t->updateCnt = 0;
  t->working = 0;
  t->exhaust = SMOKE_NONE;
  t->active = 0;
}

// ---------------------------------------------------------------------------------------------
// Settings

void SmokeTrailSetPos(int trail, const Point3D* point, uint32_t working) {
  Trail* t = TrailPtr(trail);
  if (!t || !point) return;
  t->source = *point;
  t->working = working;
}

void SmokeTrailSetType(int trail, int32_t exhaust) {
  Trail* t = TrailPtr(trail);
  if (t) t->exhaust = exhaust;
}

void SmokeTrailSetActive(int trail, uint32_t active) {
  Trail* t = TrailPtr(trail);
  if (t) t->active = active;
}

// ---------------------------------------------------------------------------------------------
// Update

void SmokeTrailAddPuff(int trail) {
  Trail* t = TrailPtr(trail);
  if (!t) return;
  Puff* p = &t->puffs[t->nextPuff];
  if (t->puffCnt < SMOKE_PUFF_MAX) t->puffCnt++;
  t->nextPuff = (t->nextPuff + 1) % SMOKE_PUFF_MAX;
  p->pos = t->source;
  const float i = RandFloat(-1.0f, 1.0f);
  const float j = RandFloat(-1.0f, 1.0f);
  SetVector(&p->vel, i, j, 4.0f);
  p->growZ = 2.0f;
  p->growXY = 0.6f;
  p->age = 0;
  p->working = t->working;
}

void SmokeTrailUpdate(int trail) {
  Trail* t = TrailPtr(trail);
  if (!t || t->exhaust == SMOKE_NONE) return;
  t->updateCnt++;
  const int even = (t->updateCnt % 2) == 0;
  for (int n = 0; n < t->puffCnt; n++) {
    Puff* p = &t->puffs[n];
    if (p->growZ < 4.0f) p->growZ *= 1.03f;
    if (p->growXY < 7.0f) p->growXY *= 1.0609f;
    OffsetPoint(&p->pos, &p->vel, 1.0f);
    p->vel.k *= 0.92f;
    if (p->vel.k < 1.0f) p->vel.k = 1.0f;
    if (even && p->age < SMOKE_PUFF_MAX) p->age++;
  }
  if (even) SmokeTrailAddPuff(trail);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void SmokePuffDraw(int trail, int puff, float heading, float pitch) {
  const Trail* t = TrailPtr(trail);
  if (!t || puff < 0 || puff >= SMOKE_PUFF_MAX) return;
  const Puff* p = &t->puffs[puff];
  if (t->exhaust < SMOKE_STEAM || t->exhaust > SMOKE_DIESEL) return;
  if (p->age < 0 || p->age >= SMOKE_PUFF_MAX) return;
  const int32_t index = t->exhaust * 120 + (p->working ? 60 : 0) + p->age;
  glPushMatrix();
  glTranslatef(p->pos.x, p->pos.y, p->pos.z);
  glScalef(p->growXY, p->growXY, p->growZ);
  glRotatef(heading + 90.0f, 0.0f, 0.0f, 1.0f);
  glRotatef(-pitch, 1.0f, 0.0f, 0.0f);
  glRotatef(2.0f * static_cast<float>(t->updateCnt), 0.0f, 1.0f, 0.0f);
  PolygonDraw(gModuleVT, gPuffPolygons[index], 0);
  glPopMatrix();
}

void SmokeTrailDraw(int first, int last, float heading, float pitch) {
  if (first < 0) first = 0;
  if (last >= SMOKE_TRAIL_CNT) last = SMOKE_TRAIL_CNT - 1;
  int32_t steps = 0;
  for (int n = first; n <= last; n++) {
    if (gTrails[n].puffCnt > steps) steps = gTrails[n].puffCnt;
  }
  // Puffs wholly outside the view are skipped: a puff is a disc of radius 10 scaled by its
  // growth, turned about its centre.
  const int cull = FrameSavingOn(SAVING_OBJECT_CULL);
  ViewVolume view;
  if (cull) ViewVolumeGet(&view);
  for (int32_t exhaust = SMOKE_STEAM; exhaust <= SMOKE_DIESEL; exhaust++) {
    for (int32_t k = 0; k < steps; k++) {
      for (int n = first; n <= last; n++) {
        const Trail* t = &gTrails[n];
        if (!t->active || t->exhaust != exhaust || k >= t->puffCnt) continue;
        const int slot = ((t->nextPuff - 1 - k) % SMOKE_PUFF_MAX + SMOKE_PUFF_MAX) % SMOKE_PUFF_MAX;
        const Puff* p = &t->puffs[slot];
        const float radius = 10.0f * std::max(std::fabs(p->growXY), std::fabs(p->growZ));
        if (cull && ViewVolumeSphereOutside(&view, &p->pos, radius)) continue;
        SmokePuffDraw(n, slot, heading, pitch);
      }
    }
  }
}

void SmokeMngrDraw(float heading, float pitch) {
  for (int n = 0; n < SMOKE_TRAIL_CNT; n++) SmokeTrailUpdate(n);
  glDisable(GL_LIGHTING);
  SmokeTrailDraw(0, SMOKE_TRAIL_CNT - 1, heading, pitch);
  glEnable(GL_LIGHTING);
}
