// SceneryMngr, decorations: the turning sky dome, the drifting water, the eight billboards
// and the focal marker. Their geometry is built at every initialisation into the scenery's
// third vertex table; the sky angle, water offset and water height advance while drawn.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OpenGLUtils.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

int32_t gSkySegmentID = -1, gWaterPlaneID = -1, gVerticalLineID = -1;
int32_t gBillboardID[BILLBOARD_CNT][3];
float gCloudAng = 0.0f;
uint32_t gWaterTID = 0;
float gWaterHgt = -25.0f, gWaterHgtMin = -50.0f, gWaterHgtMax = 0.0f;
float gWaterHgtDelta = 0.005f;
float gWaterHorOffset = 0.0f;
Point3D gBillboardPos = {0.0f, 0.0f, 0.0f};
int32_t gBillboardIsVisible = 0;

// ---------------------------------------------------------------------------------------------
// Building

void SceneryDefineSkyGeometry(uint32_t tid, int n, float start, float step) {
  if (n < 1) n = 1;
  gSkySegmentID = PolyGroupBegin(gMiscVT);
  VertexNrm3F(0.0f, 0.0f, 1.0f);
  VertexClr(WHITE);
  // Outer band (rim to 0.7 high), then the top band (0.7 to 1.0 high).
  const float radii[2][2] = {{0.9f, 1.0f}, {0.3f, 0.9f}};
  const float heights[2][2] = {{0.7f, 0.0f}, {1.0f, 0.7f}};
  const float texT[2][2] = {{0.5f, 1.0f}, {0.0f, 0.5f}};
  for (int band = 0; band < 2; band++) {
    PolygonBegin(gMiscVT, tid, GL_TRIANGLE_STRIP, 0);
    for (int i = 0; i <= n; i++) {
      const double a = (static_cast<double>(i) * step + start) * D2R;
      const float u = static_cast<float>(i) / static_cast<float>(n);
      for (int k = 0; k < 2; k++) {
        const float r = radii[band][k];
        VertexPnt3F(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)),
                    heights[band][k]);
        VertexTex2F(u, texT[band][k]);
        PolygonAddVertex(gMiscVT);
      }
    }
    PolygonEnd(gMiscVT);
  }
  PolyGroupEnd(gMiscVT);
}

void SceneryDefineBillboardGeometry(int index, uint32_t tid) {
  if (index < 0 || index >= BILLBOARD_CNT) return;
  gBillboardID[index][0] = NewPolyGroupRod(gMiscVT, 0, 0, LTGRAY, LTGRAY, 10.0f, 10.0f, -20.0f,
                                           330.0f, -20.0f, 330.0f, 1.0f, 1.0f);
  // Frame: top, bottom and the two ends; the two large sides stay open.
  gBillboardID[index][1] = PolyGroupBegin(gMiscVT);
  const Point3D t0 = {-20.0f, -151.0f, 539.0f}, t1 = {20.0f, -151.0f, 539.0f};
  const Point3D t2 = {-20.0f, 151.0f, 539.0f}, t3 = {20.0f, 151.0f, 539.0f};
  const Point3D b0 = {-20.0f, -151.0f, 329.0f}, b1 = {20.0f, -151.0f, 329.0f};
  const Point3D b2 = {-20.0f, 151.0f, 329.0f}, b3 = {20.0f, 151.0f, 329.0f};
  NewPolygonQuad(gMiscVT, &t0, &t1, &t2, &t3, 0, LTGRAY, 1.0f, 1.0f);
  NewPolygonQuad(gMiscVT, &b2, &b3, &b0, &b1, 0, LTGRAY, 1.0f, 1.0f);
  NewPolygonQuad(gMiscVT, &b0, &b1, &t0, &t1, 0, LTGRAY, 1.0f, 1.0f);
  NewPolygonQuad(gMiscVT, &t2, &t3, &b2, &b3, 0, LTGRAY, 1.0f, 1.0f);
  PolyGroupEnd(gMiscVT);
  // Pictures on both faces.
  gBillboardID[index][2] = PolyGroupBegin(gMiscVT);
  const Point3D p0 = {5.0f, -150.0f, 330.0f}, p1 = {5.0f, 150.0f, 330.0f};
  const Point3D p2 = {5.0f, -150.0f, 538.0f}, p3 = {5.0f, 150.0f, 538.0f};
  NewPolygonQuad(gMiscVT, &p0, &p1, &p2, &p3, tid, WHITE, 1.0f, 1.0f);
  const Point3D q0 = {-5.0f, 150.0f, 330.0f}, q1 = {-5.0f, -150.0f, 330.0f};
  const Point3D q2 = {-5.0f, 150.0f, 538.0f}, q3 = {-5.0f, -150.0f, 538.0f};
  NewPolygonQuad(gMiscVT, &q0, &q1, &q2, &q3, tid, WHITE, 1.0f, 1.0f);
  PolyGroupEnd(gMiscVT);
}

void SceneryDefineFocalMarker(uint32_t table) {
  const Point3D pts[8] = {{0, 0, 0},    {20, 0, 400},  {-20, 0, 400}, {0, 0, 0},
                          {0, 20, 400}, {0, -20, 400}, {0, 0, 0},     {0, 0, -400}};
  gVerticalLineID = NewLine(table, pts, 8, RED);
}

// ---------------------------------------------------------------------------------------------
// Drawing

float ScenerySkyDomeRadius() { return 2.0f * GetLayoutSize(); }

void SceneryDrawSkyDome() {
  const float s = GetLayoutSize();
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glTranslatef(GetLayoutWid() / 2.0f, GetLayoutHgt() / 2.0f, 0.0f);
  glScalef(2.0f * s, 2.0f * s, 2.0f * s);
  glRotatef(gCloudAng, 0.0f, 0.0f, 1.0f);
  PolyGroupDraw(gMiscVT, gSkySegmentID, 0);
  glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
  PolyGroupDraw(gMiscVT, gSkySegmentID, 0);
  glEnable(GL_LIGHTING);
  glPopMatrix();
  gCloudAng += 0.01f;
}

// ---------------------------------------------------------------------------------------------
// Where the water can show
//
// The two water planes cover the whole surround, but in the valley the water shows only over
// the lake. The valley's ground (terrain and valley rings) is a height field whose rim rises
// above the sky dome's wall, and the dome is opaque. A ray from a point of the near plane that
// lies above the ground, inside the dome, meets the water only where the ground is below the
// water's top: anywhere else it has passed through the ground, or (beyond the rim) through the
// dome. So the water can show only over the box of the ground's triangles that reach below
// the water's top, and where the near plane itself lies under the ground (a camera close to
// the ground). The water is drawn with the scissor set to the window rectangle of those two;
// inside it the pixels are those of the whole planes. In any other case (another display
// mode, a camera outside the dome, a rim too low) the planes are drawn over the whole window.

struct WaterLake {
  int ready;
  float top, bottom;  // the water planes' reach
  int usable;         // the rim holds: the region may be used
  float box[2][3];    // ground below the top: min, max (empty when min > max)
  Point3D domeCentre;
  float domeRadius;
};

static WaterLake gLake = {};

// The valley rings' triangles, each as its box across the table and its highest point: kept
// when the rings are built, read every frame for the ground under the near plane. Rings of more
// than RING_BOX_MAX triangles leave the table incomplete, and the region is then not used.
struct RingBox {
  float x0, y0, x1, y1;
  float top;
};

static RingBox gRingBoxList[RING_BOX_MAX];
static int32_t gRingBoxCnt = 0;
static int gRingBoxesComplete = 0;

void SceneryWaterRegionReset() {
  gLake.ready = 0;
  gRingBoxCnt = 0;
  gRingBoxesComplete = 0;
}

static void RingBoxAdd(const Point3D* a, const Point3D* b, const Point3D* c, void* ctx) {
  (void)ctx;
  if (gRingBoxCnt >= RING_BOX_MAX) {
    gRingBoxesComplete = 0;
    return;
  }
  RingBox* r = &gRingBoxList[gRingBoxCnt++];
  r->x0 = std::min(a->x, std::min(b->x, c->x));
  r->x1 = std::max(a->x, std::max(b->x, c->x));
  r->y0 = std::min(a->y, std::min(b->y, c->y));
  r->y1 = std::max(a->y, std::max(b->y, c->y));
  r->top = std::max(a->z, std::max(b->z, c->z));
}

void SceneryWaterRegionKeepRings() {
  gRingBoxCnt = 0;
  gRingBoxesComplete = 1;
  for (int i = 0; i < SURROUND_RINGS; i++) {
    PolygonForEachTriangle(gMiscVT, gSceneryValleyID[i], RingBoxAdd, nullptr);
  }
}

struct BoxGrow {
  float top;
  float box[2][3];
};

static void GrowIfBelow(const Point3D* a, const Point3D* b, const Point3D* c, void* ctx) {
  BoxGrow* g = static_cast<BoxGrow*>(ctx);
  if (std::min(a->z, std::min(b->z, c->z)) >= g->top) return;
  for (const Point3D* p : {a, b, c}) {
    const float v[3] = {p->x, p->y, p->z};
    for (int i = 0; i < 3; i++) {
      g->box[0][i] = std::min(g->box[0][i], v[i]);
      g->box[1][i] = std::max(g->box[1][i], v[i]);
    }
  }
}

static float WaterTop() { return std::max(gWaterHgt, gWaterHgtMax) + 5.0f; }
static float WaterBottom() { return std::min(gWaterHgt, gWaterHgtMin) - 5.0f; }

// The ground below the water's top, and whether the valley's rim stands above the dome's wall
// everywhere (its lowest point higher than the wall at the rim's nearest approach).
static void WaterLakePrepare() {
  WaterLake* l = &gLake;
  l->ready = 1;
  l->usable = 0;
  l->top = WaterTop();
  l->bottom = WaterBottom();
  l->domeRadius = ScenerySkyDomeRadius();
  SetPoint(&l->domeCentre, GetLayoutWid() / 2.0f, GetLayoutHgt() / 2.0f, 0.0f);
  BoxGrow g = {l->top, {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}}};
  PolyGroupForEachTriangle(gGridVT1, gTerrainGroupID1, GrowIfBelow, &g);
  PolyGroupForEachTriangle(gGridVT2, gTerrainGroupID2, GrowIfBelow, &g);
  for (int i = 0; i < SURROUND_RINGS; i++) {
    PolygonForEachTriangle(gMiscVT, gSceneryValleyID[i], GrowIfBelow, &g);
  }
  std::memcpy(l->box, g.box, sizeof(g.box));
  // The rim: the outer edge of the last ring (its strip's odd vertices), a closed loop.
  const int32_t rim = gSceneryValleyID[SURROUND_RINGS - 1];
  if (rim < 0 || rim >= gPolygonCnt[gMiscVT] || !(l->domeRadius > 0.0f)) return;
  const Polygon* p = PolygonPtr(gMiscVT, rim);
  if (p->indexed || p->vertexCnt < 6) return;
  float lowest = 1e30f, nearest = 1e30f;
  const Point3D c = l->domeCentre;
  for (uint32_t k = 1; k + 2 < p->vertexCnt; k += 2) {
    const Point3D a = VertexPtr(gMiscVT, static_cast<int32_t>(p->firstVertex + k))->pnt;
    const Point3D b = VertexPtr(gMiscVT, static_cast<int32_t>(p->firstVertex + k + 2))->pnt;
    lowest = std::min(lowest, std::min(a.z, b.z));
    // Distance from the dome's centre to the segment a-b, across the table.
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((c.x - a.x) * dx + (c.y - a.y) * dy) / len2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    const double ex = a.x + t * dx - c.x, ey = a.y + t * dy - c.y;
    nearest = std::min(nearest, static_cast<float>(std::sqrt(ex * ex + ey * ey)));
  }
  // The dome's wall rises 0.7 radius over the outer tenth of its radius: 7 for 1.
  const float wall = 7.0f * (l->domeRadius - nearest);
  l->usable = lowest > std::max(l->top, 0.0f) && lowest > wall + 1.0f;
}

// Adds a point given in clip coordinates to the bounds in normalised device coordinates.
static void AddNdc(const double* clip, double* lo, double* hi) {
  for (int i = 0; i < 2; i++) {
    const double v = std::max(-1.0, std::min(1.0, clip[i] / clip[3]));
    lo[i] = std::min(lo[i], v);
    hi[i] = std::max(hi[i], v);
  }
}

static void Transform(const double* m, const double* v, double* out) {
  for (int r = 0; r < 4; r++) {
    out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
  }
}

// Highest point of the rings' triangles whose boxes meet the rectangle x0..x1, y0..y1, or
// `most` when higher.
static float RingsMaxIn(float x0, float y0, float x1, float y1, float most) {
  for (int32_t i = 0; i < gRingBoxCnt; i++) {
    const RingBox* r = &gRingBoxList[i];
    if (r->x1 < x0 || r->x0 > x1 || r->y1 < y0 || r->y0 > y1) continue;
    most = std::max(most, r->top);
  }
  return most;
}

int SceneryWaterRegion(int* rect) {
  if (gSceneryMode != SCENERY_VALLEY_LAKE) return 0;
  if (!gLake.ready || gLake.top < WaterTop() || gLake.bottom > WaterBottom()) WaterLakePrepare();
  const WaterLake* l = &gLake;
  if (!l->usable || !gRingBoxesComplete) return 0;
  GLdouble proj[16], model[16];
  GLint vp[4];
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetIntegerv(GL_VIEWPORT, vp);
  double m[16];
  ViewClipMatrixGet(m);
  // The near plane's corners in the world (the viewport's corners at depth 0); each must lie
  // well inside the dome.
  Point3D q[4];
  const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; i++) {
    double w[3];
    if (!gluUnProject(vp[0] + (corners[i][0] + 1.0) * 0.5 * vp[2],
                      vp[1] + (corners[i][1] + 1.0) * 0.5 * vp[3], 0.0, model, proj, vp, &w[0],
                      &w[1], &w[2]) ||
        !std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2])) {
      return 0;
    }
    SetPoint(&q[i], static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2]));
    const double dx = q[i].x - l->domeCentre.x, dy = q[i].y - l->domeCentre.y;
    if (!(std::sqrt(dx * dx + dy * dy) < 0.89 * l->domeRadius) ||
        !(q[i].z < 0.69f * l->domeRadius)) {
      return 0;
    }
  }
  double lo[2] = {2.0, 2.0}, hi[2] = {-2.0, -2.0};
  // The box of the ground below the water's top, cut at the near plane.
  if (l->box[0][0] <= l->box[1][0]) {
    double clip[8][4];
    for (int i = 0; i < 8; i++) {
      const double v[4] = {l->box[i & 1][0], l->box[(i >> 1) & 1][1],
                           (i >> 2) & 1 ? l->top : std::min(l->bottom, l->box[0][2]), 1.0};
      Transform(m, v, clip[i]);
      if (clip[i][2] >= -clip[i][3] && clip[i][3] > 0.0) AddNdc(clip[i], lo, hi);
    }
    for (int i = 0; i < 8; i++) {
      for (int bit = 1; bit < 8; bit <<= 1) {
        const int j = i | bit;
        if (j == i) continue;
        const double da = clip[i][2] + clip[i][3], db = clip[j][2] + clip[j][3];
        if ((da < 0.0) == (db < 0.0)) continue;
        const double t = da / (da - db);
        double x[4];
        for (int k = 0; k < 4; k++) x[k] = clip[i][k] + t * (clip[j][k] - clip[i][k]);
        if (x[3] > 0.0) AddNdc(x, lo, hi);
      }
    }
  }
  // The part of the near plane under the ground.
  float qx0 = q[0].x, qy0 = q[0].y, qx1 = q[0].x, qy1 = q[0].y;
  for (const Point3D& p : q) {
    qx0 = std::min(qx0, p.x), qx1 = std::max(qx1, p.x);
    qy0 = std::min(qy0, p.y), qy1 = std::max(qy1, p.y);
  }
  const float most = RingsMaxIn(qx0, qy0, qx1, qy1, SceneryTerrainMaxIn(qx0, qy0, qx1, qy1));
  for (int i = 0; i < 4; i++) {
    const Point3D& a = q[i];
    const Point3D& b = q[(i + 1) % 4];
    if (a.z <= most) {
      const double c[4] = {corners[i][0], corners[i][1], 0.0, 1.0};
      AddNdc(c, lo, hi);
    }
    if ((a.z <= most) != (b.z <= most)) {
      const double t = (most - a.z) / (static_cast<double>(b.z) - a.z);
      const int k = (i + 1) % 4;
      const double c[4] = {corners[i][0] + t * (corners[k][0] - corners[i][0]),
                           corners[i][1] + t * (corners[k][1] - corners[i][1]), 0.0, 1.0};
      AddNdc(c, lo, hi);
    }
  }
  if (lo[0] > hi[0]) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    return 1;
  }
  // Whole pixels around the bounds, one more on each side.
  const int x0 =
      std::max(vp[0], static_cast<int>(std::floor(vp[0] + (lo[0] + 1.0) * 0.5 * vp[2])) - 1);
  const int y0 =
      std::max(vp[1], static_cast<int>(std::floor(vp[1] + (lo[1] + 1.0) * 0.5 * vp[3])) - 1);
  const int x1 =
      std::min(vp[0] + vp[2], static_cast<int>(std::ceil(vp[0] + (hi[0] + 1.0) * 0.5 * vp[2])) + 1);
  const int y1 =
      std::min(vp[1] + vp[3], static_cast<int>(std::ceil(vp[1] + (hi[1] + 1.0) * 0.5 * vp[3])) + 1);
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = std::max(0, x1 - x0);
  rect[3] = std::max(0, y1 - y0);
  return 1;
}

void SceneryDrawWater() {
  int rect[4];
  const int limited = FrameSavingOn(SAVING_WATER_REGION) && SceneryWaterRegion(rect);
  if (!limited || (rect[2] > 0 && rect[3] > 0)) {
    if (limited) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(rect[0], rect[1], rect[2], rect[3]);
    }
    glPushMatrix();
    glTranslatef(0.0f, gWaterHorOffset, gWaterHgt - 5.0f);
    PolygonDraw(gMiscVT, gWaterPlaneID, gWaterTID);
    glTranslatef(555.55554f, -1.5f * gWaterHorOffset, 10.0f);
    PolygonDraw(gMiscVT, gWaterPlaneID, gWaterTID);
    glPopMatrix();
    if (limited) glDisable(GL_SCISSOR_TEST);
  }
  gWaterHorOffset += 0.7f;
  if (static_cast<double>(gWaterHorOffset) > 2222.222260394951) {
    gWaterHorOffset = static_cast<float>(gWaterHorOffset - 4444.444520789902);
  }
  gWaterHgt += gWaterHgtDelta;
  if (gWaterHgtMin >= gWaterHgt) {
    gWaterHgt = gWaterHgtMin;
    gWaterHgtDelta = -gWaterHgtDelta;
  }
  if (gWaterHgt >= gWaterHgtMax) {
    gWaterHgt = gWaterHgtMax;
    gWaterHgtDelta = -gWaterHgtDelta;
  }
}

void SceneryDrawBillboard(int index) {
  if (index < 0 || index >= BILLBOARD_CNT) return;
  glPushMatrix();
  glTranslatef(gBillboardPos.x, gBillboardPos.y, gBillboardPos.z);
  PolyGroupDraw(gMiscVT, gBillboardID[index][0], 0);
  PolyGroupDraw(gMiscVT, gBillboardID[index][1], 0);
  glDisable(GL_LIGHTING);
  PolyGroupDraw(gMiscVT, gBillboardID[index][2], 0);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

void SceneryDrawFocalMarker(const Point3D* point) {
  if (!point) return;
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glTranslatef(point->x, point->y, point->z);
  PolygonDraw(gMiscVT, gVerticalLineID, 0);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

void ScenerySetWaterHeight(float factor, float offset) {
  gWaterHgt = factor * gWaterHgt + offset;
  gWaterHgtMin = gWaterHgt - 1.0f;
  gWaterHgtMax = gWaterHgt + 1.0f;
}
