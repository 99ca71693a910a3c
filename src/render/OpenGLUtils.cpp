// OpenGLUtils: track segment polygons and shape builders over the vertex tables.
// Rings are 16 points at angle a_i = i * 2pi / 16 with x = r sin a, y = r cos a (measured from
// +y towards +x, as arcs are); strips around a ring visit i = 0..16, 16 being point 0 again.
// Every builder costs O(its vertices); nothing is allocated.
#include "OpenGLUtils.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "VertexMngr.h"

// ---------------------------------------------------------------------------------------------
// Track segment polygons

enum ProfileNormal { NRM_UP, NRM_DOWN, NRM_NEG_C, NRM_POS_C };

struct ProfilePoint {
  float fw;    // lateral offset f * W
  float h;     // height above the end point
  int normal;  // ProfileNormal
  const float* clr;
  float t;  // texture coordinate across the track
};

// Lateral offset f * W: the factors 1.3, 0.98 and 0.9 multiply in double precision.
static float Times(double f, float v) { return static_cast<float>(f * static_cast<double>(v)); }

static void ProfileVertex(const ProfilePoint* pp, const Point3D* at, const Vector3D* cross,
                          float s) {
  Point3D p = *at;
  OffsetPoint(&p, cross, pp->fw);
  p.z += pp->h;
  switch (pp->normal) {
    case NRM_UP: VertexNrm3F(0.0f, 0.0f, 1.0f); break;
    case NRM_DOWN: VertexNrm3F(0.0f, 0.0f, -1.0f); break;
    case NRM_NEG_C: VertexNrm3F(-cross->i, -cross->j, -cross->k); break;
    default: VertexNrm(cross); break;
  }
  VertexClr(pp->clr);
  VertexTex2F(s, pp->t);
  VertexPnt(&p);
}

static void BuildTrackSegment(uint32_t table, uint32_t tid, const Point3D* start,
                              const Point3D* end, const Vector3D* crossStart,
                              const Vector3D* crossEnd, float L, const ProfilePoint* profile,
                              int count) {
  PolygonBegin(table, tid, GL_TRIANGLE_STRIP, 1);
  const float sEnd = L / 60.0f;
  for (int k = 0; k < count; k++) {
    ProfileVertex(&profile[k], start, crossStart, 0.0f);
    PolygonAddVertex(table);
    ProfileVertex(&profile[k], end, crossEnd, sEnd);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
}

void NewPolygonTrackSegmentSimple(uint32_t table, uint32_t tid, const Point3D* start,
                                  const Point3D* end, const Vector3D* crossStart,
                                  const Vector3D* crossEnd, float L, float W, float T, float S,
                                  float R, float E) {
  (void)T;
  (void)S;
  if (!start || !end || !crossStart || !crossEnd) return;
  const ProfilePoint profile[7] = {
      {Times(-1.3, W), E, NRM_DOWN, DKGRAY, 1.3f},    {-0.54f * W, R, NRM_UP, WHITE, 0.77f},
      {0.0f * W, Times(0.9, R), NRM_UP, WHITE, 0.5f}, {0.54f * W, R, NRM_UP, WHITE, 0.77f},
      {Times(1.3, W), E, NRM_UP, DKGRAY, 1.3f},       {0.0f * W, -3.0f * R, NRM_DOWN, GRAY, 0.5f},
      {Times(-1.3, W), E, NRM_DOWN, DKGRAY, 1.3f},
  };
  BuildTrackSegment(table, tid, start, end, crossStart, crossEnd, L, profile, 7);
}

void NewPolygonTrackSegmentDetailed(uint32_t table, uint32_t tid, const Point3D* start,
                                    const Point3D* end, const Vector3D* crossStart,
                                    const Vector3D* crossEnd, float L, float W, float T, float S,
                                    float R, float E) {
  if (!start || !end || !crossStart || !crossEnd) return;
  const float tie = Times(0.98, T);
  const ProfilePoint profile[18] = {
      {Times(-1.3, W), E, NRM_DOWN, DKGRAY, 1.3f}, {-1.0f * W, S, NRM_NEG_C, DKGRAY, 1.0f},
      {-0.73f * W, tie, NRM_UP, WHITE, 0.865f},    {-0.54f * W, T, NRM_NEG_C, LTGRAY, 0.77f},
      {-0.54f * W, R, NRM_UP, GRAY, 0.77f},        {-0.5f * W, R, NRM_UP, WHITE, 0.75f},
      {-0.46f * W, R, NRM_UP, GRAY, 0.73f},        {-0.46f * W, T, NRM_POS_C, LTGRAY, 0.73f},
      {0.0f * W, tie, NRM_UP, WHITE, 0.5f},        {0.46f * W, T, NRM_NEG_C, LTGRAY, 0.73f},
      {0.46f * W, R, NRM_UP, GRAY, 0.73f},         {0.5f * W, R, NRM_UP, WHITE, 0.75f},
      {0.54f * W, R, NRM_UP, GRAY, 0.77f},         {0.54f * W, T, NRM_POS_C, LTGRAY, 0.77f},
      {0.73f * W, tie, NRM_UP, WHITE, 0.865f},     {1.0f * W, S, NRM_POS_C, DKGRAY, 1.0f},
      {Times(1.3, W), E, NRM_DOWN, DKGRAY, 1.3f},  {Times(-1.3, W), E, NRM_DOWN, DKGRAY, 1.3f},
  };
  BuildTrackSegment(table, tid, start, end, crossStart, crossEnd, L, profile, 18);
}

// ---------------------------------------------------------------------------------------------
// Lines and points

int32_t NewLine(uint32_t table, const Point3D* points, int count, const float* clr) {
  VertexClr(clr);
  const int32_t id = PolygonBegin(table, 0, GL_LINE_STRIP, 0);
  for (int i = 0; points && i < count; i++) {
    VertexPnt(&points[i]);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
  return id;
}

int32_t NewFlagPole(uint32_t table, const Point3D* points, int count, const float* clr) {
  const int32_t group = PolyGroupBegin(table);
  NewLine(table, points, count, clr);
  VertexClr(clr);
  PolygonBegin(table, 0, GL_POINTS, 0);
  if (points && count > 0) {
    VertexPnt(&points[count - 1]);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
  PolyGroupEnd(table);
  return group;
}

void DrawFlagPole(uint32_t table, int32_t group, int pointSize) {
  glPointSize(static_cast<float>(pointSize));
  PolyGroupDraw(table, group, 0);
}

// ---------------------------------------------------------------------------------------------
// Faces

int32_t NewPolygonQuad(uint32_t table, const Point3D* a, const Point3D* b, const Point3D* c,
                       const Point3D* d, uint32_t tid, const float* clr, float s, float t) {
  if (!a || !b || !c || !d) return -1;
  Vector3D n;
  UnitNormal(&n, a, b, c);
  VertexNrm(&n);
  VertexClr(clr);
  const int32_t id = PolygonBegin(table, tid, GL_TRIANGLE_STRIP, 0);
  const Point3D* corners[4] = {a, b, c, d};
  const float texS[4] = {0.0f, s, 0.0f, s};
  const float texT[4] = {t, t, 0.0f, 0.0f};
  for (int i = 0; i < 4; i++) {
    VertexTex2F(texS[i], texT[i]);
    VertexPnt(corners[i]);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
  return id;
}

int32_t NewPolygonHex(uint32_t table, const Point3D* p0, const Point3D* p1, const Point3D* p2,
                      const Point3D* p3, const Point3D* p4, const Point3D* p5, uint32_t tid,
                      const float* clr) {
  if (!p0 || !p1 || !p2 || !p3 || !p4 || !p5) return -1;
  Vector3D n;
  UnitNormal(&n, p0, p1, p2);
  VertexNrm(&n);
  VertexClr(clr);
  const int32_t id = PolygonBegin(table, tid, GL_TRIANGLE_STRIP, 1);
  const Point3D* order[6] = {p0, p2, p4, p5, p1, p3};
  const float texS[6] = {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  const float texT[6] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
  for (int i = 0; i < 6; i++) {
    VertexTex2F(texS[i], texT[i]);
    VertexPnt(order[i]);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
  return id;
}

// ---------------------------------------------------------------------------------------------
// Solids

int32_t NewPolyGroupHexBlock(uint32_t table, uint32_t tidEnds, uint32_t tidSides, uint32_t tidTop,
                             const float* clrEnds, const float* clrSides, const float* clrTop,
                             float x0, float x1, float y0, float y1, float base, float eave,
                             float bottom, float ridge) {
  const float ym = (y0 + y1) / 2.0f;
  const Point3D p[12] = {
      {x0, y0, base},   {x0, y1, base},  {x0, y0, eave},   {x0, y1, eave},
      {x0, ym, bottom}, {x0, ym, ridge}, {x1, y0, base},   {x1, y1, base},
      {x1, y0, eave},   {x1, y1, eave},  {x1, ym, bottom}, {x1, ym, ridge},
  };
  // Corner names: a/b at x0/x1; 0 y0-base, 1 y1-base, 2 y0-eave, 3 y1-eave, 4 bottom, 5 ridge.
  const Point3D *a0 = &p[0], *a1 = &p[1], *a2 = &p[2], *a3 = &p[3], *a4 = &p[4], *a5 = &p[5];
  const Point3D *b0 = &p[6], *b1 = &p[7], *b2 = &p[8], *b3 = &p[9], *b4 = &p[10], *b5 = &p[11];
  const int32_t group = PolyGroupBegin(table);
  NewPolygonQuad(table, b3, a3, b5, a5, tidTop, clrTop, 1.0f, 1.0f);      // roof, y1 half
  NewPolygonQuad(table, a2, b2, a5, b5, tidTop, clrTop, 1.0f, 1.0f);      // roof, y0 half
  NewPolygonQuad(table, b1, a1, b3, a3, tidSides, clrSides, 1.0f, 1.0f);  // side at y1
  NewPolygonQuad(table, a0, b0, a2, b2, tidSides, clrSides, 1.0f, 1.0f);  // side at y0
  NewPolygonQuad(table, a1, b1, a4, b4, tidTop, clrTop, 1.0f, 1.0f);      // floor, y1 half
  NewPolygonQuad(table, b0, a0, b4, a4, tidTop, clrTop, 1.0f, 1.0f);      // floor, y0 half
  NewPolygonHex(table, b0, b1, b2, b3, b4, b5, tidEnds, clrEnds);         // end at x1
  NewPolygonHex(table, a1, a0, a3, a2, a4, a5, tidEnds, clrEnds);         // end at x0
  PolyGroupEnd(table);
  return group;
}

// Ring angle i in radians: i * (pi / 180) * 360 / 16 in double, rounded to float.
static float RingAngle(int i) {
  return static_cast<float>(static_cast<double>(i % RING_POINTS) * (M_PI / 180.0) * 360.0 /
                            RING_POINTS);
}

static Point3D RingPoint(int i, float r, float z) {
  const float a = RingAngle(i);
  return Point3D{r * std::sin(a), r * std::cos(a), z};
}

static void UnitNormal3F(float i, float j, float k) {
  Vector3D n = {i, j, k};
  const float len = Magnitude(&n);
  if (len > 0.0f) Normalize(&n);
  VertexNrm(&n);
}

// One wall strip of a tube: outer/inner rings r1 at z1 and r0 at z0.
static void TubeWall(uint32_t table, uint32_t tid, float r0, float r1, float z0, float z1,
                     float slope, float sign, float s, float t) {
  PolygonBegin(table, tid, GL_TRIANGLE_STRIP, 0);
  for (int i = 0; i <= RING_POINTS; i++) {
    const float tt = static_cast<float>(i) * t / RING_POINTS;
    const Point3D top = RingPoint(i, r1, z1);
    UnitNormal3F(sign * top.x, sign * top.y, sign * slope);
    VertexTex2F(s, tt);
    VertexPnt(&top);
    PolygonAddVertex(table);
    const Point3D bot = RingPoint(i, r0, z0);
    UnitNormal3F(sign * bot.x, sign * bot.y, sign * slope);
    VertexTex2F(0.0f, tt);
    VertexPnt(&bot);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
}

// One end ring of a tube between inner and outer radius.
static void TubeEnd(uint32_t table, uint32_t tid, float inner, float outer, float z, float k,
                    float nz) {
  VertexNrm3F(0.0f, 0.0f, nz);
  PolygonBegin(table, tid, GL_TRIANGLE_STRIP, 0);
  for (int i = 0; i <= RING_POINTS; i++) {
    const float a = RingAngle(i);
    const Point3D in = RingPoint(i, inner, z);
    VertexTex2F(0.5f + 0.5f * k * std::sin(a), 0.5f + 0.5f * k * std::cos(a));
    VertexPnt(&in);
    PolygonAddVertex(table);
    const Point3D out = RingPoint(i, outer, z);
    VertexTex2F(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
    VertexPnt(&out);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
}

int32_t NewPolyGroupTube(uint32_t table, uint32_t tidEnds, uint32_t tidSides, const float* clr,
                         float inner0, float inner1, float outer0, float outer1, float z0, float z1,
                         float s, float t) {
  const int32_t group = PolyGroupBegin(table);
  VertexClr(clr);
  const float slope = outer0 - outer1;
  TubeWall(table, tidSides, outer0, outer1, z0, z1, slope, 1.0f, s, t);
  TubeWall(table, tidSides, inner0, inner1, z0, z1, slope, -1.0f, s, t);
  const float k = outer1 != 0.0f ? inner1 / outer1 : 0.0f;
  TubeEnd(table, tidEnds, inner1, outer1, z1, k, 1.0f);
  TubeEnd(table, tidEnds, inner0, outer0, z0, k, -1.0f);
  PolyGroupEnd(table);
  return group;
}

// A cap fan of a rod: centre at the tip, then the ring.
static void RodCap(uint32_t table, uint32_t tid, float r, float z, float tip, float nz) {
  PolygonBegin(table, tid, GL_TRIANGLE_FAN, 0);
  VertexNrm3F(0.0f, 0.0f, nz);
  VertexTex2F(0.5f, 0.5f);
  VertexPnt3F(0.0f, 0.0f, tip);
  PolygonAddVertex(table);
  for (int i = 0; i <= RING_POINTS; i++) {
    const float a = RingAngle(i);
    const Point3D p = RingPoint(i, r, z);
    UnitNormal3F(p.x, p.y, tip - z);
    VertexTex2F(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
    VertexPnt(&p);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
}

int32_t NewPolyGroupRod(uint32_t table, uint32_t tidCaps, uint32_t tidSide, const float* clrCaps,
                        const float* clrSide, float r0, float r1, float z0, float z1, float tip0,
                        float tip1, float s, float t) {
  const int32_t group = PolyGroupBegin(table);
  VertexClr(clrSide);
  PolygonBegin(table, tidSide, GL_TRIANGLE_STRIP, 0);
  for (int i = 0; i <= RING_POINTS; i++) {
    const float tt = static_cast<float>(i) * t / RING_POINTS;
    const Point3D top = RingPoint(i, r1, z1);
    UnitNormal3F(top.x, top.y, r0 - r1);
    VertexTex2F(s, tt);
    VertexPnt(&top);
    PolygonAddVertex(table);
    const Point3D bot = RingPoint(i, r0, z0);
    UnitNormal3F(bot.x, bot.y, r1 - r0);
    VertexTex2F(0.0f, tt);
    VertexPnt(&bot);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
  VertexClr(clrCaps);
  RodCap(table, tidCaps, r1, z1, tip1, 1.0f);
  RodCap(table, tidCaps, r0, z0, tip0, -1.0f);
  PolyGroupEnd(table);
  return group;
}

// ---------------------------------------------------------------------------------------------
// Immediate-mode text

void DrawStrAtPoint(const char* text, const Point3D* point, void* font) {
  if (!text || !point) return;
  glRasterPos3f(point->x, point->y, point->z);
  for (const char* c = text; *c; c++) glutBitmapCharacter(font, static_cast<unsigned char>(*c));
}

// ---------------------------------------------------------------------------------------------
// Frame savings

static int gFrameSavings[FRAME_SAVING_CNT] = {1, 1, 1, 1, 1};

// The software renderer frees its per-frame memory (the frame's binned commands, some megabytes)
// at the end of each frame and takes it again in the next. With the C library's defaults the
// top of the heap is handed back to the system every time, so every frame pays for mapping
// those pages again, which on a virtual machine is a large share of the frame. Kept, the pages
// stay mapped: freed memory up to 256 MiB stays with the program, and blocks up to 32 MiB
// come from the heap rather than from a mapping of their own.
// Switched off again, the library's fixed thresholds come back (its own adjustment of them,
// which the first setting ended, does not); switched off at the start, nothing is set.
static void HeapKeep(int on) {
  mallopt(M_TRIM_THRESHOLD, on ? 256 * 1024 * 1024 : 128 * 1024);
  mallopt(M_MMAP_THRESHOLD, on ? 32 * 1024 * 1024 : 128 * 1024);
}

void FrameSavingSet(int saving, int on) {
  if (saving < 0 || saving >= FRAME_SAVING_CNT) return;
  gFrameSavings[saving] = on ? 1 : 0;
  if (saving == SAVING_HEAP_KEEP) HeapKeep(on);
}

int FrameSavingOn(int saving) {
  return (saving >= 0 && saving < FRAME_SAVING_CNT) ? gFrameSavings[saving] : 0;
}

void FrameSavingsInit() {
  const char* digits = std::getenv("FERROVANE_FRAME_SAVINGS");
  for (int i = 0; i < FRAME_SAVING_CNT; i++) {
    const int on = digits && static_cast<int>(std::strlen(digits)) > i ? digits[i] != '0' : 1;
    if (on || i != SAVING_HEAP_KEEP) {
      FrameSavingSet(i, on);
    } else {
      gFrameSavings[i] = 0;
    }
  }
}
