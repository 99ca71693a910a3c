// SceneryMngr, display modes: the surrounds built once per layout around the terrain (table
// skirt, ground plane and shore, four valley rings, four crater rings) and the per-frame
// drawing of the chosen mode. Every surround polygon is a plain triangle strip following the
// edge of the drawn terrain once all the way round; texture coordinates are 0.0009 x position.
#include <GL/gl.h>

#include <cmath>

#include "OpenGLUtils.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

int32_t gSceneryTableID = -1, gSceneryPlaneID = -1, gSceneryShoreID = -1;
int32_t gSceneryValleyID[SURROUND_RINGS] = {-1, -1, -1, -1};
int32_t gSceneryCraterID[SURROUND_RINGS] = {-1, -1, -1, -1};
int64_t gSceneryFrameCnt = 0;

static void SurroundTex(const Point3D* p) { VertexTex2F(0.0009f * p->x, 0.0009f * p->y); }

static int ClampGrid(int i, int count) {
  if (i >= count) i = count - 1;
  if (i < 0) i = 0;
  return i;
}

static Point3D EdgeGridPoint(int row, int column, float height) {
  row = ClampGrid(row, gRowCnt);
  column = ClampGrid(column, gColCnt);
  return Point3D{static_cast<float>(column) * gGridSize, static_cast<float>(row) * gGridSize,
                 height};
}

// The unit vector from the centre to the grid point (row, column) at its height.
static Vector3D RadialDir(int row, int column, const Point3D* center) {
  const int r = ClampGrid(row, gRowCnt), c = ClampGrid(column, gColCnt);
  const float h = (gRowCnt > 0 && gColCnt > 0) ? zValList[c + r * gColCnt] : 0.0f;
  const Point3D p = EdgeGridPoint(row, column, h);
  Vector3D dir;
  DiffVect(&dir, center, &p);
  const float len = Magnitude(&dir);
  if (len > 0.0f && std::isfinite(len)) Normalize(&dir);
  return dir;
}

static Point3D Outward(const Point3D* center, const Vector3D* dir, float distance, float z) {
  Point3D p = *center;
  OffsetPoint(&p, dir, distance);
  p.z = z;
  return p;
}

void SceneryDefineTaperVertexPair(int row, int column, const float* clr, const float* outerClr,
                                  const Vector3D* outerNrm, const Point3D* center, float distance,
                                  float height) {
  const Vector3D dir = RadialDir(row, column, center);
  SceneryDefineTerrainVertex(gMiscVT, row, column, clr);
  const Point3D p = Outward(center, &dir, distance, height);
  VertexPnt(&p);
  VertexNrm(outerNrm);
  VertexClr(outerClr);
  SurroundTex(&p);
  PolygonAddVertex(gMiscVT);
}

void SceneryDefineRadialVertexPair(int row, int column, const Point3D* center,
                                   const Vector3D* innerNrm, const Vector3D* outerNrm,
                                   float innerDist, float outerDist, float innerHgt,
                                   float outerHgt) {
  const Vector3D dir = RadialDir(row, column, center);
  VertexClr(gSceneryColor);
  const Point3D in = Outward(center, &dir, innerDist, innerHgt);
  VertexPnt(&in);
  VertexNrm(innerNrm);
  SurroundTex(&in);
  PolygonAddVertex(gMiscVT);
  const Point3D out = Outward(center, &dir, outerDist, outerHgt);
  VertexPnt(&out);
  VertexNrm(outerNrm);
  SurroundTex(&out);
  PolygonAddVertex(gMiscVT);
}

// What one edge point emits; the walk calls it once per point of the terrain's edge.
enum EdgePairKind { EDGE_TAPER, EDGE_RADIAL, EDGE_TABLE };

struct EdgePair {
  int kind;
  Vector3D innerNrm, outerNrm;
  float innerDist, outerDist, innerHgt, outerHgt;
};

static void EdgeEmit(const EdgePair* e, int row, int column) {
  switch (e->kind) {
    case EDGE_TAPER:
      SceneryDefineTaperVertexPair(row, column, gSceneryColor, gSceneryColor, &e->outerNrm,
                                   &gCenterPnt, e->outerDist, e->outerHgt);
      break;
    case EDGE_RADIAL:
      SceneryDefineRadialVertexPair(row, column, &gCenterPnt, &e->innerNrm, &e->outerNrm,
                                    e->innerDist, e->outerDist, e->innerHgt, e->outerHgt);
      break;
    default: {
      SceneryDefineTerrainVertex(gMiscVT, row, column, DKGRAY);
      const Point3D below = EdgeGridPoint(row, column, -100.0f);
      VertexPnt(&below);
      VertexNrm3F(0.0f, 0.0f, 1.0f);
      VertexClr(DKGRAY);
      SurroundTex(&below);
      PolygonAddVertex(gMiscVT);
      break;
    }
  }
}

// One strip along the edge of the drawn terrain (columns 0 .. gColCnt - 2, indices clamped,
// so a terrain of one column or of no rows still has its edge); -1 when the walk meets no
// edge point at all (no terrain).
static int32_t EdgeWalk(const EdgePair* e) {
  if (gRowCnt < 1 && gColCnt < 2) return -1;
  const int lastRow = gRowCnt - 1, lastCol = gColCnt - 2;
  const int32_t id = PolygonBegin(gMiscVT, 0, GL_TRIANGLE_STRIP, 0);
  for (int r = 0; r <= lastRow; r++) EdgeEmit(e, r, 0);
  for (int c = 0; c <= lastCol; c++) EdgeEmit(e, lastRow, c);
  for (int r = lastRow; r >= 0; r--) EdgeEmit(e, r, lastCol);
  for (int c = lastCol; c >= 0; c--) EdgeEmit(e, 0, c);
  if (e->kind == EDGE_TABLE) EdgeEmit(e, 0, 0);
  PolygonEnd(gMiscVT);
  return id;
}

void SceneryDefineShoreGeometry() {
  EdgePair e = {};
  e.kind = EDGE_TAPER;
  SetVector(&e.outerNrm, 0.0f, 0.0f, 0.5f);
  e.outerDist = static_cast<float>(0.7 * std::sqrt(static_cast<double>(gLayoutWid) * gLayoutWid +
                                                   static_cast<double>(gLayoutHgt) * gLayoutHgt));
  e.outerHgt = -150.0f;
  gSceneryShoreID = EdgeWalk(&e);
}

// Four rings: a taper from the terrain edge, then three radial rings.
static void RingsDefine(int32_t* ids, const float* dists, const float* hgts, const float* nrmZ) {
  for (int ring = 0; ring < SURROUND_RINGS; ring++) {
    EdgePair e = {};
    e.kind = ring == 0 ? EDGE_TAPER : EDGE_RADIAL;
    SetVector(&e.innerNrm, 0.0f, 0.0f, nrmZ[2 * ring]);
    SetVector(&e.outerNrm, 0.0f, 0.0f, nrmZ[2 * ring + 1]);
    e.innerDist = dists[ring];
    e.outerDist = dists[ring + 1];
    e.innerHgt = hgts[ring];
    e.outerHgt = hgts[ring + 1];
    ids[ring] = EdgeWalk(&e);
  }
}

void SceneryDefineValleyGeometry() {
  const double s = GetLayoutSize();
  const float dists[5] = {0.0f, static_cast<float>(0.7 * s), static_cast<float>(1.1 * s),
                          static_cast<float>(1.5 * s), static_cast<float>(2.0 * s)};
  const float hgts[5] = {0.0f, 200.0f, 500.0f, 700.0f, 650.0f};
  // Inner and outer normal z per ring: each ring's outer becomes the next inner, times 0.7.
  float nrm[8];
  float outer = 0.8f;
  nrm[0] = 0.0f;
  nrm[1] = outer;
  for (int ring = 1; ring < SURROUND_RINGS; ring++) {
    nrm[2 * ring] = outer;
    outer *= 0.7f;
    nrm[2 * ring + 1] = outer;
  }
  RingsDefine(gSceneryValleyID, dists, hgts, nrm);
  SceneryWaterRegionKeepRings();
}

void SceneryDefineCraterGeometry() {
  const double s = GetLayoutSize();
  const float dists[5] = {0.0f, static_cast<float>(0.7 * s), static_cast<float>(0.8 * s),
                          static_cast<float>(1.5 * s), static_cast<float>(2.0 * s)};
  const float hgts[5] = {0.0f, 200.0f, 800.0f, 900.0f, 900.0f};
  float nrm[8];
  nrm[0] = 0.0f;
  nrm[1] = 0.6f;  // ring 0: taper out to 0.6
  nrm[2] = 0.6f;  // ring 1: the steep wall
  nrm[3] = 0.6f * 0.7f;
  nrm[4] = 0.8f;  // ring 2: both reset to 0.8, outer times 0.7
  nrm[5] = 0.8f * 0.7f;
  nrm[6] = nrm[5];  // ring 3: the rim, outer times 0.5
  nrm[7] = nrm[5] * 0.5f;
  RingsDefine(gSceneryCraterID, dists, hgts, nrm);
}

void SceneryDefineTableGeometry() {
  EdgePair e = {};
  e.kind = EDGE_TABLE;
  gSceneryTableID = EdgeWalk(&e);
}

int32_t SceneryDefineBigHorizPlane(const float* clr, float size, float height, float normalZ) {
  VertexNrm3F(0.0f, 0.0f, normalZ);
  VertexClr(clr);
  const float step = 2.0f * size / 10.0f;
  const int32_t id = PolygonBegin(gMiscVT, 0, GL_TRIANGLE_STRIP, 0);
  for (int j = -5; j <= 3; j += 2) {
    for (int i = -5; i <= 5; i++) {
      for (int k = 0; k < 2; k++) {
        const Point3D p = {static_cast<float>(i) * step, static_cast<float>(j + k) * step, height};
        VertexPnt(&p);
        SurroundTex(&p);
        PolygonAddVertex(gMiscVT);
      }
    }
    for (int i = 5; i >= -5; i--) {
      for (int k = 1; k <= 2; k++) {
        const Point3D p = {static_cast<float>(i) * step, static_cast<float>(j + k) * step, height};
        VertexPnt(&p);
        SurroundTex(&p);
        PolygonAddVertex(gMiscVT);
      }
    }
  }
  PolygonEnd(gMiscVT);
  return id;
}

// ---------------------------------------------------------------------------------------------
// Drawing

static void DrawTerrain() {
  PolyGroupDraw(gGridVT1, gTerrainGroupID1, gGroundTID);
  PolyGroupDraw(gGridVT2, gTerrainGroupID2, gGroundTID);
}

static void DrawRings(const int32_t* ids) {
  for (int i = 0; i < SURROUND_RINGS; i++) PolygonDraw(gMiscVT, ids[i], gGroundTID);
}

// The sky dome first (as designed), or after the opaque ground when that saving is on: the
// ground covers most of the dome, and sky fragments behind it then fail the depth test before
// they are textured. The dome is opaque, so the order does not change the picture.
static void DrawSkyBefore() {
  if (!FrameSavingOn(SAVING_SKY_LAST)) SceneryDrawSkyDome();
}

static void DrawSkyAfter() {
  if (FrameSavingOn(SAVING_SKY_LAST)) SceneryDrawSkyDome();
}

void SceneryDrawAll() {
  gSceneryFrameCnt++;
  switch (gSceneryMode) {
    case SCENERY_TABLE:
      DrawTerrain();
      PolygonDraw(gMiscVT, gSceneryTableID, 0);
      break;
    case SCENERY_PLANE:
    case SCENERY_OCEAN:
      DrawSkyBefore();
      DrawTerrain();
      PolygonDraw(gMiscVT, gSceneryPlaneID, gGroundTID);
      PolygonDraw(gMiscVT, gSceneryShoreID, gGroundTID);
      DrawSkyAfter();
      if (gSceneryMode == SCENERY_OCEAN) SceneryDrawWater();
      break;
    case SCENERY_VALLEY_DRY:
    case SCENERY_VALLEY_LAKE:
      DrawSkyBefore();
      DrawTerrain();
      DrawRings(gSceneryValleyID);
      DrawSkyAfter();
      if (gSceneryMode == SCENERY_VALLEY_LAKE) SceneryDrawWater();
      break;
    case SCENERY_CRATER:
      DrawSkyBefore();
      DrawTerrain();
      DrawRings(gSceneryCraterID);
      DrawSkyAfter();
      break;
    default: break;
  }
  if (gBillboardIsVisible) {
    SceneryDrawBillboard(static_cast<int>((gSceneryFrameCnt / 1800) % BILLBOARD_CNT));
  }
}
