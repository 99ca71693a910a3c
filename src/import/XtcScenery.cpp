// XtcScenery: the plan's structures and the supports of its raised track as layout models.
// Each structure kept (a visible layer, a kind that is scenery) becomes one polygon list of a
// PolygonGeometry file per kind, drawn in the structure's own frame and placed by the list's
// group transform: buildings, sheds and platforms are their outer outlines raised to walls with
// a roof, trees a trunk with a crown sized to their drawing, bridges a deck at the height of
// the track they carry (abutments and walls solid up to it), vehicles low boxes; beside track
// on an embankment a structure stands at that track's level (a platform beside any track). Track
// higher than kPierInches stands on piers with a girder under it, lower raised track on an
// embankment; neither stands on lower track.
// The models must fit the model limits (entries per set, vertex table 1's polygons and
// vertices): supports come first, then structures in the order of kImpKindOrder; whatever
// finds the budget spent is left out, counted, with one "WARNING:" line. The same pass decides
// (XtcConvertPlan: counts and notes) and writes (XtcWriteLayout), so both agree.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ModelMngr.h"
#include "VertexMngr.h"
#include "XtcConvert.h"
#include "XtcReader.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kD2R = kPi / 180.0;

// Sizes in model inches.
constexpr double kWallMin = 1.5, kWallMax = 6.0, kWallPerSide = 0.8;
constexpr double kShedMax = 2.0;
constexpr double kPlatformHeight = 0.15;
constexpr double kPierInches = 0.75;    // track higher than this stands on piers
constexpr double kPierSpacing = 3.5;    // inches between piers
constexpr double kRaisedInches = 0.05;  // lower than this is on the table
constexpr double kClearance = 1.2;      // a lower track within this (across) keeps a pier off
constexpr double kBelowTrack = 0.9;     // a track this much lower counts as lower track

// Budgets of the models (vertex table 1 holds the layout models only).
constexpr int kModelTable = 1;
constexpr int kPolygonBudget = POLYGON_CAPACITY[kModelTable];
constexpr int kVertexBudget = VERTEX_CAPACITY[kModelTable] < ELEMENT_CAPACITY[kModelTable]
                                  ? VERTEX_CAPACITY[kModelTable]
                                  : ELEMENT_CAPACITY[kModelTable];

// One mesh (a polygon list) at a time.
constexpr int kMeshVertexMax = 40000;
constexpr int kMeshPolyMax = 256;
constexpr int kLoopPointMax = 256;
constexpr int kLoopMax = 64;

struct MeshVertex {
  float p[3], n[3], c[3];
};
struct MeshPoly {
  int32_t mode, first, cnt;
};
MeshVertex gMeshV[kMeshVertexMax];
int gMeshVCnt = 0;
MeshPoly gMeshP[kMeshPolyMax];
int gMeshPCnt = 0;
int gMeshFull = 0;

struct Rgb {
  float r, g, b;
};

void MeshClear() {
  gMeshVCnt = gMeshPCnt = 0;
  gMeshFull = 0;
}

void MeshBegin(int mode) {
  if (gMeshPCnt > 0 && gMeshP[gMeshPCnt - 1].mode == mode) return;  // one list per mode
  if (gMeshPCnt >= kMeshPolyMax) {
    gMeshFull = 1;
    return;
  }
  gMeshP[gMeshPCnt++] = {mode, gMeshVCnt, 0};
}

void MeshVertexAdd(double x, double y, double z, double nx, double ny, double nz, Rgb c) {
  if (gMeshPCnt == 0 || gMeshVCnt >= kMeshVertexMax) {
    gMeshFull = 1;
    return;
  }
  MeshVertex* v = &gMeshV[gMeshVCnt++];
  v->p[0] = static_cast<float>(x), v->p[1] = static_cast<float>(y), v->p[2] = static_cast<float>(z);
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  const double k = len > 0.0 ? 1.0 / len : 0.0;
  v->n[0] = static_cast<float>(nx * k), v->n[1] = static_cast<float>(ny * k),
  v->n[2] = static_cast<float>(nz * k);
  v->c[0] = c.r, v->c[1] = c.g, v->c[2] = c.b;
  gMeshP[gMeshPCnt - 1].cnt++;
}

// A quad (corners counter-clockwise seen from outside) into the GL_QUADS list.
void MeshQuad(const double a[3], const double b[3], const double c[3], const double d[3], Rgb col) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  MeshBegin(0x0007);  // GL_QUADS
  for (const double* p : {a, b, c, d}) MeshVertexAdd(p[0], p[1], p[2], n[0], n[1], n[2], col);
}

void MeshTriangle(const double a[3], const double b[3], const double c[3], Rgb col) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  MeshBegin(0x0004);  // GL_TRIANGLES
  for (const double* p : {a, b, c}) MeshVertexAdd(p[0], p[1], p[2], n[0], n[1], n[2], col);
}

// An upright box around (cx, cy) turned by heading (radians, counter-clockwise from +x), half
// sizes hx (along) and hy (across), from z0 to z1; no bottom.
void MeshBox(double cx, double cy, double heading, double hx, double hy, double z0, double z1,
             Rgb col) {
  const double ca = std::cos(heading), sa = std::sin(heading);
  double q[4][2];
  const double corner[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  for (int i = 0; i < 4; i++) {
    q[i][0] = cx + corner[i][0] * ca - corner[i][1] * sa;
    q[i][1] = cy + corner[i][0] * sa + corner[i][1] * ca;
  }
  for (int i = 0; i < 4; i++) {
    const int j = (i + 1) % 4;
    const double a[3] = {q[i][0], q[i][1], z0}, b[3] = {q[j][0], q[j][1], z0};
    const double c[3] = {q[j][0], q[j][1], z1}, d[3] = {q[i][0], q[i][1], z1};
    MeshQuad(a, b, c, d, col);
  }
  const double a[3] = {q[0][0], q[0][1], z1}, b[3] = {q[1][0], q[1][1], z1};
  const double c[3] = {q[2][0], q[2][1], z1}, d[3] = {q[3][0], q[3][1], z1};
  MeshQuad(a, b, c, d, col);
}

Rgb RgbOf(uint32_t packed) {
  return {static_cast<float>((packed >> 16) & 255) / 255.0f,
          static_cast<float>((packed >> 8) & 255) / 255.0f,
          static_cast<float>(packed & 255) / 255.0f};
}

Rgb Shade(Rgb c, float k) {
  auto f = [k](float v) { return v * k > 1.0f ? 1.0f : v * k; };
  return {f(c.r), f(c.g), f(c.b)};
}

// ---------------------------------------------------------------------------------------------
// Outlines of a structure (its own frame, inches)

struct Loop {
  int first, cnt;  // points in gLoopPts
  double area;     // > 0: counter-clockwise
};
double gLoopPts[kLoopPointMax * kLoopMax][2];
int gLoopPtCnt = 0;
Loop gLoops[kLoopMax];
int gLoopCnt = 0;

// Open chains of lines, arcs and polylines, joined end to end into loops.
constexpr int kChainMax = 512;
constexpr int kChainPointMax = 4096;
double gChainPts[kChainPointMax][2];
int gChainPtCnt = 0;
struct Chain {
  int first, cnt, used;
};
Chain gChains[kChainMax];
int gChainCnt = 0;

double LoopArea(const double (*p)[2], int n) {
  double a = 0.0;
  for (int i = 0; i < n; i++) {
    const int j = (i + 1) % n;
    a += p[i][0] * p[j][1] - p[j][0] * p[i][1];
  }
  return a / 2.0;
}

int Near(const double* a, const double* b, double tol) {
  return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol;
}

// Adds a loop of n points (the last repeating the first is dropped, so are repeated points).
void LoopAdd(const double (*p)[2], int n) {
  if (gLoopCnt >= kLoopMax) return;
  Loop* l = &gLoops[gLoopCnt];
  l->first = gLoopPtCnt;
  l->cnt = 0;
  for (int i = 0; i < n && l->cnt < kLoopPointMax; i++) {
    const double* q = p[i];
    if (l->cnt > 0 && Near(q, gLoopPts[gLoopPtCnt - 1], 1e-3)) continue;
    gLoopPts[gLoopPtCnt][0] = q[0], gLoopPts[gLoopPtCnt][1] = q[1];
    gLoopPtCnt++, l->cnt++;
  }
  while (l->cnt > 1 && Near(gLoopPts[l->first], gLoopPts[l->first + l->cnt - 1], 1e-3)) {
    l->cnt--, gLoopPtCnt--;
  }
  l->area = l->cnt >= 3 ? LoopArea(&gLoopPts[l->first], l->cnt) : 0.0;
  if (std::fabs(l->area) < 0.01) {  // nothing to stand on
    gLoopPtCnt = l->first;
    return;
  }
  if (l->area < 0.0) {  // counter-clockwise
    for (int i = 0, j = l->cnt - 1; i < j; i++, j--) {
      for (int k = 0; k < 2; k++) {
        const double t = gLoopPts[l->first + i][k];
        gLoopPts[l->first + i][k] = gLoopPts[l->first + j][k];
        gLoopPts[l->first + j][k] = t;
      }
    }
    l->area = -l->area;
  }
  gLoopCnt++;
}

// Points of an arc around (cx, cy) from bearing a0 clockwise through sweep, at most 10 degrees
// apart, into out; returns the count.
int ArcPoints(double cx, double cy, double r, double a0, double sweep, double (*out)[2], int max) {
  int n = static_cast<int>(std::ceil(sweep / 10.0));
  if (n < 1) n = 1;
  if (n + 1 > max) n = max - 1;
  for (int i = 0; i <= n; i++) {
    const double b = (a0 + sweep * i / n) * kD2R;
    out[i][0] = cx + r * std::sin(b);
    out[i][1] = cy + r * std::cos(b);
  }
  return n + 1;
}

void ChainAdd(const double (*p)[2], int n) {
  if (gChainCnt >= kChainMax || gChainPtCnt + n > kChainPointMax || n < 2) return;
  gChains[gChainCnt++] = {gChainPtCnt, n, 0};
  std::memcpy(gChainPts[gChainPtCnt], p, sizeof(double) * 2 * static_cast<size_t>(n));
  gChainPtCnt += n;
}

// Joins the open chains end to end; every chain that comes back to its start is a loop.
void ChainsToLoops() {
  static double walk[kChainPointMax][2];
  const double tol = 0.03;
  for (int s = 0; s < gChainCnt; s++) {
    if (gChains[s].used) continue;
    gChains[s].used = 1;
    int n = gChains[s].cnt;
    std::memcpy(walk, gChainPts[gChains[s].first], sizeof(double) * 2 * static_cast<size_t>(n));
    for (int guard = 0; guard < gChainCnt && !Near(walk[0], walk[n - 1], tol); guard++) {
      int found = -1, reversed = 0;
      for (int c = 0; c < gChainCnt && found < 0; c++) {
        if (gChains[c].used) continue;
        const double(*q)[2] = &gChainPts[gChains[c].first];
        if (Near(q[0], walk[n - 1], tol)) found = c;
        else if (Near(q[gChains[c].cnt - 1], walk[n - 1], tol)) found = c, reversed = 1;
      }
      if (found < 0 || n + gChains[found].cnt > kChainPointMax) break;
      gChains[found].used = 1;
      const double(*q)[2] = &gChainPts[gChains[found].first];
      const int m = gChains[found].cnt;
      for (int i = 1; i < m; i++) {
        const double* src = q[reversed ? m - 1 - i : i];
        walk[n][0] = src[0], walk[n][1] = src[1];
        n++;
      }
    }
    if (n >= 4 && Near(walk[0], walk[n - 1], tol)) LoopAdd(walk, n);
  }
}

int InsideLoop(const Loop* l, double x, double y) {
  const double(*p)[2] = &gLoopPts[l->first];
  int in = 0;
  for (int i = 0, j = l->cnt - 1; i < l->cnt; j = i++) {
    if ((p[i][1] > y) != (p[j][1] > y) &&
        x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0]) {
      in = !in;
    }
  }
  return in;
}

// Points of a structure's drawing, for the smallest box around them.
constexpr int kHullPointMax = 8192;
double gHullIn[kHullPointMax][2];
int gHullInCnt = 0;

void HullAdd(double x, double y) {
  if (gHullInCnt >= kHullPointMax) return;
  gHullIn[gHullInCnt][0] = x;
  gHullIn[gHullInCnt][1] = y;
  gHullInCnt++;
}

// The smallest rectangle around n points (its sides along an edge of their convex hull):
// corners counter-clockwise into rect, side lengths into *w and *d. 0 for fewer than three
// points or points on a line.
int MinAreaRect(const double (*p)[2], int n, double rect[4][2], double* w, double* d) {
  static double pts[kHullPointMax][2];
  static double hull[2 * kHullPointMax][2];
  if (n < 3) return 0;
  if (n > kHullPointMax) n = kHullPointMax;
  std::memcpy(pts, p, sizeof(double) * 2 * static_cast<size_t>(n));
  std::qsort(pts, static_cast<size_t>(n), sizeof pts[0], [](const void* a, const void* b) {
    const double* u = static_cast<const double*>(a);
    const double* v = static_cast<const double*>(b);
    if (u[0] != v[0]) return u[0] < v[0] ? -1 : 1;
    return u[1] < v[1] ? -1 : (u[1] > v[1] ? 1 : 0);
  });
  auto cross = [](const double* o, const double* a, const double* b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  int k = 0;  // monotone chain: lower hull, then upper hull
  for (int i = 0; i < n; i++) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) k--;
    hull[k][0] = pts[i][0], hull[k][1] = pts[i][1], k++;
  }
  for (int i = n - 2, low = k + 1; i >= 0; i--) {
    while (k >= low && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) k--;
    hull[k][0] = pts[i][0], hull[k][1] = pts[i][1], k++;
  }
  const int h = k - 1;
  if (h < 3) return 0;
  double best = -1.0;
  for (int e = 0; e < h; e++) {
    const double ex = hull[e + 1][0] - hull[e][0], ey = hull[e + 1][1] - hull[e][1];
    const double len = std::hypot(ex, ey);
    if (len < 1e-9) continue;
    const double ux = ex / len, uy = ey / len;
    double a0 = 1e300, a1 = -1e300, b0 = 1e300, b1 = -1e300;
    for (int i = 0; i < h; i++) {
      const double a = hull[i][0] * ux + hull[i][1] * uy, b = -hull[i][0] * uy + hull[i][1] * ux;
      a0 = a < a0 ? a : a0, a1 = a > a1 ? a : a1;
      b0 = b < b0 ? b : b0, b1 = b > b1 ? b : b1;
    }
    const double area = (a1 - a0) * (b1 - b0);
    if (best >= 0.0 && area >= best - 1e-12) continue;
    best = area;
    *w = a1 - a0;
    *d = b1 - b0;
    const double corner[4][2] = {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}};
    for (int c = 0; c < 4; c++) {
      rect[c][0] = corner[c][0] * ux - corner[c][1] * uy;
      rect[c][1] = corner[c][0] * uy + corner[c][1] * ux;
    }
  }
  return best > 1e-9;
}

// The outlines of structure s: filled polygons, closed polylines, circles and chains of lines
// and arcs that close; only outer ones (a loop inside a larger one is a detail of it). Also
// the box of the whole drawing and the colour of its largest filled polygon (0 when none).
struct Outline {
  double lo[2], hi[2];  // box of every drawn point
  int fills;            // filled polygons among the loops
  uint32_t fillColour, lineColour;
  int drawn;  // any drawing at all
};

void OutlineOf(const XtcStructure* s, Outline* o) {
  gLoopCnt = gLoopPtCnt = gChainCnt = gChainPtCnt = 0;
  o->lo[0] = o->lo[1] = 1e300;
  o->hi[0] = o->hi[1] = -1e300;
  o->fills = 0;
  o->fillColour = 0;
  o->lineColour = 0;
  o->drawn = 0;
  gHullInCnt = 0;
  double fillArea = 0.0;
  auto take = [o](double x, double y) {
    o->lo[0] = x < o->lo[0] ? x : o->lo[0];
    o->lo[1] = y < o->lo[1] ? y : o->lo[1];
    o->hi[0] = x > o->hi[0] ? x : o->hi[0];
    o->hi[1] = y > o->hi[1] ? y : o->hi[1];
    o->drawn = 1;
  };
  static double arc[64][2];
  for (int d = s->firstDrawing; d < s->firstDrawing + s->drawingCnt; d++) {
    const XtcDrawing* dr = &gXtcDrawingList[d];
    const double(*p)[2] = &gXtcDrawPoints[dr->firstPoint];
    if (dr->kind == XTC_DRAW_LINE || dr->kind == XTC_DRAW_POLYLINE || dr->kind == XTC_DRAW_FILLED) {
      for (int i = 0; i < dr->pointCnt; i++) take(p[i][0], p[i][1]), HullAdd(p[i][0], p[i][1]);
    } else {
      take(dr->cx - dr->r, dr->cy - dr->r);
      take(dr->cx + dr->r, dr->cy + dr->r);
    }
    if (dr->kind != XTC_DRAW_FILLED && dr->colour != 0xFFFFFF && o->lineColour == 0) {
      o->lineColour = dr->colour;
    }
    switch (dr->kind) {
      case XTC_DRAW_FILLED: {
        const int before = gLoopCnt;
        LoopAdd(p, dr->pointCnt);
        if (gLoopCnt > before && gLoops[before].area > fillArea) {
          fillArea = gLoops[before].area;
          o->fillColour = dr->colour;
          o->fills++;
        }
        break;
      }
      case XTC_DRAW_POLYLINE:
        if (dr->pointCnt >= 4 && Near(p[0], p[dr->pointCnt - 1], 0.03)) {
          LoopAdd(p, dr->pointCnt);
        } else {
          ChainAdd(p, dr->pointCnt);
        }
        break;
      case XTC_DRAW_LINE: ChainAdd(p, 2); break;
      case XTC_DRAW_CIRCLE:
      case XTC_DRAW_ARC: {
        if (dr->r < 0.01) break;
        const int n = ArcPoints(dr->cx, dr->cy, dr->r, dr->a0, dr->a1, arc, 64);
        for (int i = 0; i < n; i++) HullAdd(arc[i][0], arc[i][1]);
        if (dr->a1 >= 359.9) {
          LoopAdd(arc, n);
        } else {
          ChainAdd(arc, n);
        }
        break;
      }
      default: break;
    }
  }
  ChainsToLoops();
  // Outer loops only: largest first, a loop whose points all lie in a kept one is dropped.
  for (int i = 1; i < gLoopCnt; i++) {
    for (int j = i; j > 0 && gLoops[j].area > gLoops[j - 1].area; j--) {
      const Loop t = gLoops[j];
      gLoops[j] = gLoops[j - 1];
      gLoops[j - 1] = t;
    }
  }
  int kept = 0;
  for (int i = 0; i < gLoopCnt; i++) {
    int inner = 0;
    for (int k = 0; k < kept && !inner; k++) {
      inner = 1;
      for (int v = 0; v < gLoops[i].cnt && inner; v++) {
        const double* q = gLoopPts[gLoops[i].first + v];
        inner = InsideLoop(&gLoops[k], q[0], q[1]);
      }
      // A loop that shares its corners with a kept one (the same outline drawn twice) is
      // inner too: test its centre instead.
      if (!inner) {
        double cx = 0.0, cy = 0.0;
        for (int v = 0; v < gLoops[i].cnt; v++) {
          cx += gLoopPts[gLoops[i].first + v][0];
          cy += gLoopPts[gLoops[i].first + v][1];
        }
        inner = gLoops[i].area >= 0.9 * gLoops[k].area &&
                InsideLoop(&gLoops[k], cx / gLoops[i].cnt, cy / gLoops[i].cnt);
      }
    }
    if (!inner) gLoops[kept++] = gLoops[i];
  }
  gLoopCnt = kept;
  // No outline closes: the smallest box around the drawing stands for it.
  double box[4][2], w = 0.0, d = 0.0;
  if (gLoopCnt == 0 && MinAreaRect(gHullIn, gHullInCnt, box, &w, &d) && w > 0.05 && d > 0.05) {
    LoopAdd(box, 4);
  }
}

// The box of the kept loops (their footprint).
void LoopsBox(double lo[2], double hi[2]) {
  lo[0] = lo[1] = 1e300;
  hi[0] = hi[1] = -1e300;
  for (int i = 0; i < gLoopCnt; i++) {
    for (int v = 0; v < gLoops[i].cnt; v++) {
      const double* q = gLoopPts[gLoops[i].first + v];
      for (int k = 0; k < 2; k++) {
        lo[k] = q[k] < lo[k] ? q[k] : lo[k];
        hi[k] = q[k] > hi[k] ? q[k] : hi[k];
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Meshes (layout units, the structure's own frame)

double gK = 30.79;  // units per inch of the plan

// Ear clipping of a counter-clockwise loop (its points scaled by gK) at height z.
void RoofFlat(const Loop* l, double z, Rgb col) {
  static int idx[kLoopPointMax];
  const double(*p)[2] = &gLoopPts[l->first];
  int n = l->cnt;
  for (int i = 0; i < n; i++) idx[i] = i;
  auto cross = [p](int a, int b, int c) {
    return (p[b][0] - p[a][0]) * (p[c][1] - p[a][1]) - (p[b][1] - p[a][1]) * (p[c][0] - p[a][0]);
  };
  int guard = 0;
  while (n > 3 && guard++ < 4 * kLoopPointMax) {
    int cut = -1;
    for (int i = 0; i < n && cut < 0; i++) {
      const int a = idx[(i + n - 1) % n], b = idx[i], c = idx[(i + 1) % n];
      if (cross(a, b, c) <= 1e-12) continue;
      int clear = 1;
      for (int k = 0; k < n && clear; k++) {
        const int q = idx[k];
        if (q == a || q == b || q == c) continue;
        clear = !(cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0);
      }
      if (clear) cut = i;
    }
    if (cut < 0) cut = 0;  // a degenerate outline: cut anyway rather than loop forever
    const int a = idx[(cut + n - 1) % n], b = idx[cut], c = idx[(cut + 1) % n];
    const double pa[3] = {p[a][0] * gK, p[a][1] * gK, z}, pb[3] = {p[b][0] * gK, p[b][1] * gK, z};
    const double pc[3] = {p[c][0] * gK, p[c][1] * gK, z};
    if (cross(a, b, c) > 1e-12) MeshTriangle(pa, pb, pc, col);
    for (int k = cut; k + 1 < n; k++) idx[k] = idx[k + 1];
    n--;
  }
  if (n == 3 && cross(idx[0], idx[1], idx[2]) > 1e-12) {
    const double pa[3] = {p[idx[0]][0] * gK, p[idx[0]][1] * gK, z};
    const double pb[3] = {p[idx[1]][0] * gK, p[idx[1]][1] * gK, z};
    const double pc[3] = {p[idx[2]][0] * gK, p[idx[2]][1] * gK, z};
    MeshTriangle(pa, pb, pc, col);
  }
}

void Walls(const Loop* l, double z0, double z1, Rgb col) {
  const double(*p)[2] = &gLoopPts[l->first];
  for (int i = 0; i < l->cnt; i++) {
    const int j = (i + 1) % l->cnt;
    const double a[3] = {p[i][0] * gK, p[i][1] * gK, z0}, b[3] = {p[j][0] * gK, p[j][1] * gK, z0};
    const double c[3] = {p[j][0] * gK, p[j][1] * gK, z1}, d[3] = {p[i][0] * gK, p[i][1] * gK, z1};
    MeshQuad(a, b, c, d, col);
  }
}

// A rectangle's four corners in order, when the loop is one (right angles within 2 degrees).
int IsRectangle(const Loop* l) {
  if (l->cnt != 4) return 0;
  const double(*p)[2] = &gLoopPts[l->first];
  for (int i = 0; i < 4; i++) {
    const double* a = p[(i + 3) % 4];
    const double* b = p[i];
    const double* c = p[(i + 1) % 4];
    const double ux = a[0] - b[0], uy = a[1] - b[1], vx = c[0] - b[0], vy = c[1] - b[1];
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu < 1e-6 || lv < 1e-6 || std::fabs((ux * vx + uy * vy) / (lu * lv)) > 0.035) return 0;
  }
  return 1;
}

// A gable roof over a rectangle at eaves height z, its ridge along the longer sides.
void RoofGable(const Loop* l, double z, double rise, Rgb roof, Rgb wall) {
  const double(*p)[2] = &gLoopPts[l->first];
  int s = 0;  // the first corner of a long side
  if (std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]) <
      std::hypot(p[2][0] - p[1][0], p[2][1] - p[1][1])) {
    s = 1;
  }
  double q[4][3];
  for (int i = 0; i < 4; i++) {
    q[i][0] = p[(s + i) % 4][0] * gK, q[i][1] = p[(s + i) % 4][1] * gK, q[i][2] = z;
  }
  // q0-q1 and q2-q3 are the long sides (eaves); the ridge joins the middles of the short ones.
  const double r0[3] = {(q[3][0] + q[0][0]) / 2, (q[3][1] + q[0][1]) / 2, z + rise};
  const double r1[3] = {(q[1][0] + q[2][0]) / 2, (q[1][1] + q[2][1]) / 2, z + rise};
  MeshQuad(q[0], q[1], r1, r0, roof);
  MeshQuad(q[2], q[3], r0, r1, roof);
  MeshTriangle(q[1], q[2], r1, wall);
  MeshTriangle(q[3], q[0], r0, wall);
}

const Rgb kWallColours[] = {{0.93f, 0.87f, 0.70f}, {0.62f, 0.25f, 0.18f}, {0.82f, 0.80f, 0.74f},
                            {0.60f, 0.14f, 0.10f}, {0.55f, 0.50f, 0.42f}, {0.72f, 0.62f, 0.48f}};
const Rgb kSlate = {0.30f, 0.32f, 0.38f};
const Rgb kConcrete = {0.66f, 0.66f, 0.62f};
const Rgb kTimber = {0.42f, 0.28f, 0.16f};
const Rgb kEarth = {0.47f, 0.42f, 0.30f};
const Rgb kSteel = {0.36f, 0.38f, 0.40f};

// The wall colour: the largest filled polygon's, unless it is black or white (drawing colours
// of outlines), else one of the stock colours by the structure's index.
Rgb WallColour(const XtcStructure* s, const Outline* o, int kind) {
  const uint32_t c = o->fillColour;
  if (o->fills > 0 && c != 0 && c != 0xFFFFFF) return RgbOf(c);
  if (kind == IMP_STRUCT_PLATFORM) return kConcrete;
  return kWallColours[static_cast<unsigned>(s->index) %
                      (sizeof kWallColours / sizeof kWallColours[0])];
}

// The wall height (inches) of a building-like kind from its footprint.
double WallInches(int kind) {
  if (kind == IMP_STRUCT_PLATFORM) return kPlatformHeight;
  // The footprint's sides: the smallest box around the outlines (a building drawn turned
  // inside its own frame is measured along its walls).
  gHullInCnt = 0;
  for (int i = 0; i < gLoopCnt; i++) {
    for (int v = 0; v < gLoops[i].cnt; v++) {
      HullAdd(gLoopPts[gLoops[i].first + v][0], gLoopPts[gLoops[i].first + v][1]);
    }
  }
  double rect[4][2], w = 0.0, d = 0.0;
  if (!MinAreaRect(gHullIn, gHullInCnt, rect, &w, &d)) {
    double lo[2], hi[2];
    LoopsBox(lo, hi);
    w = hi[0] - lo[0], d = hi[1] - lo[1];
  }
  double h = kWallPerSide * (w < d ? w : d);
  h = h < kWallMin ? kWallMin : (h > kWallMax ? kWallMax : h);
  if (kind == IMP_STRUCT_SHED && h > kShedMax) h = kShedMax;
  if (kind == IMP_STRUCT_VEHICLE) {
    h = 0.6 * (w < d ? w : d);
    h = h < 0.3 ? 0.3 : (h > 1.5 ? 1.5 : h);
  }
  return h;
}

void BuildingMesh(const XtcStructure* s, const Outline* o, int kind, double* heightOut) {
  const double h = WallInches(kind) * gK;
  *heightOut = h;
  Rgb wall = WallColour(s, o, kind);
  if (kind == IMP_STRUCT_VEHICLE) {
    const uint32_t c = o->fills > 0 ? o->fillColour : o->lineColour;
    wall = c == 0xFFFFFF ? kConcrete : RgbOf(c);
  }
  const double base = kind == IMP_STRUCT_VEHICLE ? 0.0 : -2.0;  // into the table: no gap
  for (int i = 0; i < gLoopCnt; i++) {
    const Loop* l = &gLoops[i];
    Walls(l, base, h, wall);
    const int gable = (kind == IMP_STRUCT_BUILDING || kind == IMP_STRUCT_SHED) && IsRectangle(l);
    if (gable) {
      const double* p = gLoopPts[l->first];
      const double a = std::hypot(p[2] - p[0], p[3] - p[1]);
      const double b = std::hypot(p[4] - p[2], p[5] - p[3]);
      RoofGable(l, h, 0.35 * (a < b ? a : b) * gK, kSlate, wall);
    } else {
      RoofFlat(l, h, kind == IMP_STRUCT_PLATFORM ? wall : Shade(wall, 0.7f));
    }
  }
}

// Whether the title holds one of the words (lower case; ASCII letters of the title compared
// without case).
int TitleHasAny(const char* title, std::initializer_list<const char*> words) {
  char lower[XTC_TITLE_SIZE];
  size_t n = 0;
  for (; title[n] && n + 1 < sizeof lower; n++) {
    const char ch = title[n];
    lower[n] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  lower[n] = '\0';
  for (const char* w : words) {
    if (std::strstr(lower, w)) return 1;
  }
  return 0;
}

// A tree at the centre of its drawing: a trunk and a cone (firs, pines) or a round crown,
// as wide as the drawing and as tall as its title says ("4"" Shade Tree") or 2.4 its radius.
void TreeMesh(const XtcStructure* s, const Outline* o, double* heightOut) {
  const double cx = (o->lo[0] + o->hi[0]) / 2.0 * gK, cy = (o->lo[1] + o->hi[1]) / 2.0 * gK;
  double r =
      (o->hi[0] - o->lo[0] > o->hi[1] - o->lo[1] ? o->hi[0] - o->lo[0] : o->hi[1] - o->lo[1]) / 2.0;
  r = r < 0.2 ? 0.2 : (r > 8.0 ? 8.0 : r);
  double h = 2.4 * r;
  for (const char* t = s->title; *t; t++) {
    if ((*t >= '0' && *t <= '9') && (t == s->title || !(t[-1] >= '0' && t[-1] <= '9'))) {
      char* end = nullptr;
      const double v = std::strtod(t, &end);
      if (end && *end == '"' && v >= 0.5 && v <= 30.0) {
        h = v;
        break;
      }
    }
  }
  const int conifer = TitleHasAny(s->title, {"fir", "pine", "spruce", "tanne", "fichte"});
  r *= gK;
  h *= gK;
  *heightOut = h;
  const double trunkR = r * 0.12, trunkTop = conifer ? h * 0.2 : h * 0.4;
  MeshBox(cx, cy, 0.0, trunkR, trunkR, -2.0, trunkTop + 1.0, kTimber);
  const float g = 0.28f + 0.04f * static_cast<float>(static_cast<unsigned>(s->index) % 5);
  const int n = 9;
  if (conifer) {
    const Rgb green = {0.10f, g + 0.05f, 0.12f};
    for (int i = 0; i < n; i++) {
      const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
      const double p0[3] = {cx + r * std::cos(a0), cy + r * std::sin(a0), trunkTop};
      const double p1[3] = {cx + r * std::cos(a1), cy + r * std::sin(a1), trunkTop};
      const double tip[3] = {cx, cy, h};
      const double mid[3] = {cx, cy, trunkTop};
      MeshTriangle(p0, p1, tip, green);
      MeshTriangle(p1, p0, mid, Shade(green, 0.6f));
    }
    return;
  }
  const Rgb green = {0.22f + 0.02f * static_cast<float>(static_cast<unsigned>(s->index) % 4),
                     g + 0.12f, 0.10f};
  const double cz = (trunkTop + h) / 2.0, rz = (h - trunkTop) / 2.0;
  const int m = 4;
  for (int j = 0; j < m; j++) {
    const double la0 = -kPi / 2 + kPi * j / m, la1 = -kPi / 2 + kPi * (j + 1) / m;
    for (int i = 0; i < n; i++) {
      const double lo0 = 2 * kPi * i / n, lo1 = 2 * kPi * (i + 1) / n;
      double q[4][3];
      const double lat[4] = {la0, la0, la1, la1}, lon[4] = {lo0, lo1, lo1, lo0};
      for (int k = 0; k < 4; k++) {
        q[k][0] = cx + r * std::cos(lat[k]) * std::cos(lon[k]);
        q[k][1] = cy + r * std::cos(lat[k]) * std::sin(lon[k]);
        q[k][2] = cz + rz * std::sin(lat[k]);
      }
      MeshQuad(q[0], q[1], q[2], q[3], Shade(green, 0.8f + 0.1f * static_cast<float>(j)));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Track as polylines (layout units, with heights)

constexpr int kTrackPtMax = 300000;
float gTrackPts[kTrackPtMax][3];
int32_t gTrackPtPiece[kTrackPtMax];
int gTrackPtCnt = 0;
int32_t gPieceFirstPt[IMP_PIECE_MAX], gPiecePtCnt[IMP_PIECE_MAX];

void TrackPolylines() {
  gTrackPtCnt = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    gPieceFirstPt[p] = gTrackPtCnt;
    gPiecePtCnt[p] = 0;
    if (pc->dropped) continue;
    auto push = [p](double x, double y, double z) {
      if (gTrackPtCnt >= kTrackPtMax) return;
      gTrackPts[gTrackPtCnt][0] = static_cast<float>(x);
      gTrackPts[gTrackPtCnt][1] = static_cast<float>(y);
      gTrackPts[gTrackPtCnt][2] = static_cast<float>(z);
      gTrackPtPiece[gTrackPtCnt++] = p;
      gPiecePtCnt[p]++;
    };
    if (pc->kind == IMP_STRAIGHT) {
      push(pc->p[0][0], pc->p[0][1], pc->z[0]);
      push(pc->p[1][0], pc->p[1][1], pc->z[1]);
    } else if (pc->kind == IMP_CURVE) {
      int n = static_cast<int>(std::ceil(pc->sweep / 5.0));
      n = n < 1 ? 1 : n;
      for (int i = 0; i <= n; i++) {
        const double b = (pc->a0 + pc->sweep * i / n) * kD2R;
        push(pc->cx + pc->r * std::sin(b), pc->cy + pc->r * std::cos(b),
             pc->z[0] + (pc->z[1] - pc->z[0]) * i / n);
      }
    } else {
      for (int i = 0; i < pc->pointCnt; i++) {
        const double* q = gImpPointList[pc->firstPoint + i];
        push(q[0], q[1], q[2]);
      }
    }
  }
}

// A grid over the table of the track polylines' segments, for "what track is near here".
constexpr int kGridCellMax = 1 << 20;
int32_t gCellFirst[kGridCellMax + 1];
int32_t gCellItems[kTrackPtMax * 4];
int gGridCols = 1, gGridRows = 1;
double gGridCell = 100.0;

void GridCellRange(double x0, double y0, double x1, double y1, int r[4]) {
  auto col = [](double v, int n) {
    int c = static_cast<int>(std::floor(v / gGridCell));
    return c < 0 ? 0 : (c >= n ? n - 1 : c);
  };
  r[0] = col(x0 < x1 ? x0 : x1, gGridCols), r[1] = col(x0 < x1 ? x1 : x0, gGridCols);
  r[2] = col(y0 < y1 ? y0 : y1, gGridRows), r[3] = col(y0 < y1 ? y1 : y0, gGridRows);
}

// Cells of 2 in over the table, larger when the table would need more than kGridCellMax.
void GridSize() {
  gGridCell = 2.0 * gK;
  while ((gImpReport.width / gGridCell + 1) * (gImpReport.height / gGridCell + 1) > kGridCellMax) {
    gGridCell *= 2.0;
  }
  gGridCols = static_cast<int>(gImpReport.width / gGridCell) + 1;
  gGridRows = static_cast<int>(gImpReport.height / gGridCell) + 1;
}

// Segment i (point i to i + 1 of one piece) goes into every cell its box touches.
void GridBuild() {
  const int cells = gGridCols * gGridRows;
  std::memset(gCellFirst, 0, sizeof(int32_t) * static_cast<size_t>(cells + 1));
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i + 1 < gTrackPtCnt; i++) {
      if (gTrackPtPiece[i] != gTrackPtPiece[i + 1]) continue;
      int r[4];
      GridCellRange(gTrackPts[i][0], gTrackPts[i][1], gTrackPts[i + 1][0], gTrackPts[i + 1][1], r);
      if ((r[1] - r[0] + 1) * (r[3] - r[2] + 1) > 4) continue;  // longer than a cell: sampled
      for (int y = r[2]; y <= r[3]; y++) {
        for (int x = r[0]; x <= r[1]; x++) {
          const int c = y * gGridCols + x;
          if (pass == 0) {
            gCellFirst[c + 1]++;
          } else {
            gCellItems[gCellFirst[c]++] = i;
          }
        }
      }
    }
    if (pass == 0) {
      for (int c = 0; c < cells; c++) gCellFirst[c + 1] += gCellFirst[c];
    } else {
      for (int c = cells; c > 0; c--) gCellFirst[c] = gCellFirst[c - 1];
      gCellFirst[0] = 0;
    }
  }
}

// Splits long straight segments so that each touches at most a 2 x 2 block of cells.
void TrackRefine() {
  static float tmp[kTrackPtMax][3];
  static int32_t tmpPiece[kTrackPtMax];
  int n = 0;
  const double step = gGridCell * 0.9;
  for (int i = 0; i < gTrackPtCnt; i++) {
    if (i > 0 && gTrackPtPiece[i] == gTrackPtPiece[i - 1]) {
      const float* a = gTrackPts[i - 1];
      const float* b = gTrackPts[i];
      const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
      const int k = static_cast<int>(len / step);
      for (int j = 1; j <= k && n < kTrackPtMax; j++) {
        const double t = static_cast<double>(j) / (k + 1);
        for (int c = 0; c < 3; c++) tmp[n][c] = static_cast<float>(a[c] + (b[c] - a[c]) * t);
        tmpPiece[n++] = gTrackPtPiece[i];
      }
    }
    if (n >= kTrackPtMax) break;
    std::memcpy(tmp[n], gTrackPts[i], sizeof tmp[n]);
    tmpPiece[n++] = gTrackPtPiece[i];
  }
  std::memcpy(gTrackPts, tmp, sizeof(float) * 3 * static_cast<size_t>(n));
  std::memcpy(gTrackPtPiece, tmpPiece, sizeof(int32_t) * static_cast<size_t>(n));
  gTrackPtCnt = n;
  for (int p = 0; p < gImpPieceCnt; p++) gPiecePtCnt[p] = 0;
  for (int i = n - 1; i >= 0; i--) gPieceFirstPt[gTrackPtPiece[i]] = i;
  for (int i = 0; i < n; i++) gPiecePtCnt[gTrackPtPiece[i]]++;
}

// The lowest and highest track heights within dist of (x, y), and (zNearest not null) the
// height of the nearest track; 0 when there is no track there.
int TrackNear(double x, double y, double dist, double* zLow, double* zHigh,
              double* zNearest = nullptr) {
  int r[4];
  GridCellRange(x - dist, y - dist, x + dist, y + dist, r);
  int found = 0;
  double nearest = dist;
  for (int gy = r[2]; gy <= r[3]; gy++) {
    for (int gx = r[0]; gx <= r[1]; gx++) {
      const int c = gy * gGridCols + gx;
      for (int k = gCellFirst[c]; k < gCellFirst[c + 1]; k++) {
        const int i = gCellItems[k];
        const float* a = gTrackPts[i];
        const float* b = gTrackPts[i + 1];
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const double d = std::hypot(x - (a[0] + t * dx), y - (a[1] + t * dy));
        if (d > dist) continue;
        const double z = a[2] + t * (b[2] - a[2]);
        if (!found || z < *zLow) *zLow = z;
        if (!found || z > *zHigh) *zHigh = z;
        if (zNearest && d <= nearest) {
          nearest = d;
          *zNearest = z;
        }
        found = 1;
      }
    }
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// Budget and files

enum SceneryFile {
  FILE_SUPPORTS = 0,
  FILE_BUILDINGS,
  FILE_SHEDS,
  FILE_PLATFORMS,
  FILE_BRIDGES,
  FILE_VEHICLES,
  FILE_TREES,
  SCENERY_FILE_CNT
};
const char* const kFileNames[SCENERY_FILE_CNT] = {"Models/Supports.xml",   "Models/Buildings.xml",
                                                  "Models/Sheds.xml",      "Models/Platforms.xml",
                                                  "Models/Bridges.xml",    "Models/Vehicles.xml",
                                                  "Models/Set-1/Trees.xml"};
const int kFileSet[SCENERY_FILE_CNT] = {0, 0, 0, 0, 0, 0, 1};

struct Budget {
  int entries[2];
  int polygons, vertices;
  int spent;  // something did not fit
};
Budget gBudget;
FILE* gFiles[SCENERY_FILE_CNT];
const char* gFolder = nullptr;  // writing into it; null: deciding only
int gWriteFailed = 0;

// Writes the mesh as one polygon list placed at (x, y) turned by zAng degrees, or only counts
// it; 0 when it does not fit the budget.
int MeshCommit(int file, double x, double y, double zAng) {
  if (gMeshVCnt == 0) return 1;
  const int set = kFileSet[file];
  if (gMeshFull || gBudget.entries[set] + 1 > MODEL_SET_ENTRY_MAX ||
      gBudget.polygons + gMeshPCnt > kPolygonBudget ||
      gBudget.vertices + gMeshVCnt > kVertexBudget) {
    gBudget.spent = 1;
    return 0;
  }
  gBudget.entries[set]++;
  gBudget.polygons += gMeshPCnt;
  gBudget.vertices += gMeshVCnt;
  if (!gFolder) return 1;
  FILE*& f = gFiles[file];
  if (!f) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s%s", gFolder, kFileNames[file]);
    f = std::fopen(path, "w");
    if (!f) {
      std::printf("ERROR: could not write '%s'\n", path);
      gWriteFailed = 1;
      return 1;
    }
    std::fprintf(f,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PolygonGeometry>\n"
                 "<ObjectTransform><xTran>0</xTran><yTran>0</yTran><zTran>0</zTran><xAng>0</xAng>"
                 "<yAng>0</yAng><zAng>0</zAng><scale>1</scale></ObjectTransform>\n");
  }
  std::fprintf(f,
               "<GroupTransform><xTran>%.2f</xTran><yTran>%.2f</yTran><zTran>0</zTran>"
               "<xAng>0</xAng><yAng>0</yAng><zAng>%.3f</zAng><xScale>1</xScale>"
               "<yScale>1</yScale><zScale>1</zScale></GroupTransform>\n<PolygonList>\n",
               x, y, zAng);
  const MeshVertex* last = nullptr;
  for (int i = 0; i < gMeshPCnt; i++) {
    const MeshPoly* p = &gMeshP[i];
    std::fprintf(f, "<Polygon><GLMode>%d</GLMode><VertexList>\n", p->mode);
    for (int v = p->first; v < p->first + p->cnt; v++) {
      const MeshVertex* m = &gMeshV[v];
      std::fprintf(f, "<Vertex><pnt>%.2f,%.2f,%.2f</pnt>", m->p[0], m->p[1], m->p[2]);
      if (!last || std::memcmp(last->n, m->n, sizeof m->n) != 0) {
        std::fprintf(f, "<nrm>%.3f,%.3f,%.3f</nrm>", m->n[0], m->n[1], m->n[2]);
      }
      if (!last || std::memcmp(last->c, m->c, sizeof m->c) != 0) {
        std::fprintf(f, "<clr>%.3f,%.3f,%.3f,1</clr>", m->c[0], m->c[1], m->c[2]);
      }
      std::fprintf(f, "</Vertex>\n");
      last = m;
    }
    std::fprintf(f, "</VertexList></Polygon>\n");
  }
  std::fprintf(f, "</PolygonList>\n");
  return 1;
}

int FileOfKind(int kind) {
  switch (kind) {
    case IMP_STRUCT_SHED: return FILE_SHEDS;
    case IMP_STRUCT_PLATFORM: return FILE_PLATFORMS;
    case IMP_STRUCT_BRIDGE: return FILE_BRIDGES;
    case IMP_STRUCT_VEHICLE: return FILE_VEHICLES;
    case IMP_STRUCT_TREE: return FILE_TREES;
    default: return FILE_BUILDINGS;
  }
}

// ---------------------------------------------------------------------------------------------
// Supports

// Piers every kPierSpacing along track higher than kPierInches, a girder under it between
// them; an embankment under lower raised track. Written in table coordinates, a list per run
// of about 2,000 vertices.
void Supports(int* piers, double* embankmentUnits) {
  *piers = 0;
  *embankmentUnits = 0.0;
  const double pierZ = kPierInches * gK, raisedZ = kRaisedInches * gK;
  const double spacing = kPierSpacing * gK, below = kBelowTrack * gK;
  const double clearance = kClearance * gK, halfTrack = 0.55 * gK;
  static double pierAt[20000][2];
  int pierCnt = 0;
  MeshClear();
  for (int p = 0; p < gImpPieceCnt; p++) {
    const int first = gPieceFirstPt[p], n = gPiecePtCnt[p];
    if (n < 2) continue;
    double run = spacing * 0.5;  // distance since the last pier (the first half way in)
    for (int i = 0; i + 1 < n; i++) {
      const float* a = gTrackPts[first + i];
      const float* b = gTrackPts[first + i + 1];
      const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
      if (len < 1e-6) continue;
      const double heading = std::atan2(dy, dx);
      const double zMid = (a[2] + b[2]) / 2.0;
      if (zMid < raisedZ) {
        run = spacing * 0.5;
        continue;
      }
      // Lower track under this stretch: nothing stands here.
      double zLow = 0.0, zHigh = 0.0;
      const int crossing = TrackNear((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0,
                                     len / 2.0 + clearance, &zLow, &zHigh) &&
                           zLow < zMid - below;
      if (zMid <= pierZ) {
        run = spacing * 0.5;
        if (crossing) continue;
        // Embankment: a trapezoid under the track, sides sloping 1 in 1.5 to the table.
        const double za = a[2] - 1.0, zb = b[2] - 1.0;
        const double nx = -dy / len, ny = dx / len;
        const double wa = halfTrack + 1.5 * za, wb = halfTrack + 1.5 * zb;
        const double top[2][2][3] = {{{a[0] + nx * halfTrack, a[1] + ny * halfTrack, za},
                                      {a[0] - nx * halfTrack, a[1] - ny * halfTrack, za}},
                                     {{b[0] + nx * halfTrack, b[1] + ny * halfTrack, zb},
                                      {b[0] - nx * halfTrack, b[1] - ny * halfTrack, zb}}};
        const double foot[2][2][3] = {
            {{a[0] + nx * wa, a[1] + ny * wa, -2.0}, {a[0] - nx * wa, a[1] - ny * wa, -2.0}},
            {{b[0] + nx * wb, b[1] + ny * wb, -2.0}, {b[0] - nx * wb, b[1] - ny * wb, -2.0}}};
        MeshQuad(foot[0][0], foot[1][0], top[1][0], top[0][0], kEarth);  // left side
        MeshQuad(foot[1][1], foot[0][1], top[0][1], top[1][1], kEarth);  // right side
        MeshQuad(top[0][1], top[1][1], top[1][0], top[0][0], Shade(kEarth, 0.9f));
        *embankmentUnits += len;
      } else {
        // Girder under the track, piers every spacing.
        const double za = a[2] - 1.5, zb = b[2] - 1.5, depth = 0.22 * gK, hw = 0.45 * gK;
        const double nx = -dy / len * hw, ny = dx / len * hw;
        const double ta[3] = {a[0] + nx, a[1] + ny, za}, tb[3] = {b[0] + nx, b[1] + ny, zb};
        const double ua[3] = {a[0] - nx, a[1] - ny, za}, ub[3] = {b[0] - nx, b[1] - ny, zb};
        const double la[3] = {ta[0], ta[1], za - depth}, lb[3] = {tb[0], tb[1], zb - depth};
        const double ma[3] = {ua[0], ua[1], za - depth}, mb[3] = {ub[0], ub[1], zb - depth};
        MeshQuad(la, lb, tb, ta, kSteel);
        MeshQuad(mb, ma, ua, ub, kSteel);
        MeshQuad(ma, mb, lb, la, Shade(kSteel, 0.8f));
        double along = spacing - run;  // where the next pier falls on this stretch
        while (along <= len) {
          const double t = along / len;
          const double x = a[0] + dx * t, y = a[1] + dy * t;
          const double z = a[2] + (b[2] - a[2]) * t;
          double lowZ = 0.0, highZ = 0.0;
          const int under = TrackNear(x, y, clearance, &lowZ, &highZ) && lowZ < z - below;
          int twin = 0;  // a pier already there (pieces of one turnout run side by side)
          for (int k = pierCnt - 1; k >= 0 && k >= pierCnt - 64 && !twin; k--) {
            twin = std::hypot(pierAt[k][0] - x, pierAt[k][1] - y) < 1.2 * gK;
          }
          if (!under && !twin) {
            MeshBox(x, y, heading, 0.2 * gK, 0.6 * gK, -2.0, z - 1.5 - depth, kConcrete);
            if (pierCnt < 20000) pierAt[pierCnt][0] = x, pierAt[pierCnt][1] = y, pierCnt++;
            (*piers)++;
          }
          along += spacing;
        }
        run = len - (along - spacing);
      }
      if (gMeshVCnt > 2000) {
        MeshCommit(FILE_SUPPORTS, 0.0, 0.0, 0.0);
        MeshClear();
      }
    }
  }
  MeshCommit(FILE_SUPPORTS, 0.0, 0.0, 0.0);
  MeshClear();
}

// ---------------------------------------------------------------------------------------------
// Bridges: a deck at the height of the track over the structure, abutments and walls solid.

void BridgeMesh(const XtcStructure* s, const Outline* o, double* heightOut) {
  // The highest track over the footprint.
  double lo[2], hi[2];
  LoopsBox(lo, hi);
  const double mx = (lo[0] + hi[0]) / 2.0, my = (lo[1] + hi[1]) / 2.0;
  double c[2];
  XtcStructurePlace(s, mx, my, c);
  const double x = c[0] * gK + gImpReport.offsetX, y = c[1] * gK + gImpReport.offsetY;
  const double reach = std::hypot(hi[0] - lo[0], hi[1] - lo[1]) / 2.0 * gK;
  double zLow = 0.0, zHigh = 0.0;
  const double z = TrackNear(x, y, reach, &zLow, &zHigh) ? zHigh : 0.0;
  // Abutments, retaining walls and culverts are solid; bridges, trestles and viaducts decks.
  const int solid = TitleHasAny(s->title, {"abutment", "wall", "culvert", "widerlager", "mauer"});
  (void)o;
  if (solid || z < 0.3 * gK) {
    // Abutment, retaining wall, culvert (or a bridge on the table): solid up to the track.
    const double top = z > 0.3 * gK ? z - 1.5 : 0.5 * gK;
    *heightOut = top;
    for (int i = 0; i < gLoopCnt; i++) {
      Walls(&gLoops[i], -2.0, top, kConcrete);
      RoofFlat(&gLoops[i], top, Shade(kConcrete, 0.9f));
    }
    return;
  }
  // Deck: the footprint as a slab just under the rails.
  const double top = z - 1.5, bottom = z - 0.3 * gK;
  *heightOut = top;
  for (int i = 0; i < gLoopCnt; i++) {
    Walls(&gLoops[i], bottom, top, kSteel);
    RoofFlat(&gLoops[i], top, Shade(kSteel, 0.8f));
  }
}

// The ground a structure stands on: the height of the track nearest its drawing's middle
// (within its half diagonal and 2 in more) where that track lies on an embankment, so that a
// building beside a raised yard stands at the yard's level; a platform at the height of its
// track however high. Vehicles and what is far from track stand on the table.
double GroundUnder(const XtcStructure* s, const Outline* o, int kind) {
  if (kind == IMP_STRUCT_VEHICLE || kind == IMP_STRUCT_BRIDGE || !o->drawn) return 0.0;
  double c[2];
  XtcStructurePlace(s, (o->lo[0] + o->hi[0]) / 2.0, (o->lo[1] + o->hi[1]) / 2.0, c);
  const double reach = (std::hypot(o->hi[0] - o->lo[0], o->hi[1] - o->lo[1]) / 2.0 + 2.0) * gK;
  double z = 0.0, zLow = 0.0, zHigh = 0.0;
  if (!TrackNear(c[0] * gK + gImpReport.offsetX, c[1] * gK + gImpReport.offsetY, reach, &zLow,
                 &zHigh, &z)) {
    return 0.0;
  }
  if (z < kRaisedInches * gK || (kind != IMP_STRUCT_PLATFORM && z > kPierInches * gK)) return 0.0;
  return z;
}

// Raises the mesh by base; its foundation (the points below the table) stays in the table.
void MeshRaise(double base) {
  if (base <= 0.0) return;
  for (int v = 0; v < gMeshVCnt; v++) {
    if (gMeshV[v].p[2] > -1.0f) gMeshV[v].p[2] += static_cast<float>(base);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points

int gImpStructureKindList[XTC_STRUCTURE_MAX];

static int StructureShown(const XtcStructure* s, const ImpOptions* options) {
  if (options && options->allLayers) return 1;
  const XtcLayer* l = XtcLayerOf(s->layer);
  return !l || l->visible;
}

void XtcClassifyStructures(const ImpOptions* options) {
  for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) gImpReport.structureKinds[k] = 0;
  gImpReport.structuresHidden = 0;
  for (int i = 0; i < gXtcStructureCnt; i++) {
    const XtcStructure* s = &gXtcStructureList[i];
    if (!StructureShown(s, options)) {
      gImpStructureKindList[i] = -1;
      gImpReport.structuresHidden++;
      continue;
    }
    gImpStructureKindList[i] = XtcStructureKindOf(s->title);
    gImpReport.structureKinds[gImpStructureKindList[i]]++;
  }
}

int XtcStructureBox(int row, double lo[2], double hi[2]) {
  if (row < 0 || row >= gXtcStructureCnt) return 0;
  const int kind = gImpStructureKindList[row];
  if (kind < 0 || kind == IMP_STRUCT_NOT_SCENERY) return 0;
  const XtcStructure* s = &gXtcStructureList[row];
  Outline o;
  OutlineOf(s, &o);
  if (!o.drawn) return 0;
  lo[0] = lo[1] = 1e300;
  hi[0] = hi[1] = -1e300;
  const double corners[4][2] = {
      {o.lo[0], o.lo[1]}, {o.hi[0], o.lo[1]}, {o.hi[0], o.hi[1]}, {o.lo[0], o.hi[1]}};
  for (const auto& c : corners) {
    double p[2];
    XtcStructurePlace(s, c[0], c[1], p);
    for (int k = 0; k < 2; k++) {
      lo[k] = p[k] < lo[k] ? p[k] : lo[k];
      hi[k] = p[k] > hi[k] ? p[k] : hi[k];
    }
  }
  return 1;
}

// The order in which kinds take their share of the model budget.
static const int kImpKindOrder[] = {IMP_STRUCT_BRIDGE, IMP_STRUCT_PLATFORM, IMP_STRUCT_BUILDING,
                                    IMP_STRUCT_SHED,   IMP_STRUCT_VEHICLE,  IMP_STRUCT_TREE};

int XtcSceneryRun(const char* folder) {
  gK = gImpReport.unitsPerInch > 0.0 ? gImpReport.unitsPerInch : 30.79;
  std::memset(&gBudget, 0, sizeof gBudget);
  gFolder = folder;
  gWriteFailed = 0;
  for (FILE*& f : gFiles) f = nullptr;
  if (folder) {
    for (const char* file : kFileNames) {  // files of an earlier pass go
      char path[1024];
      std::snprintf(path, sizeof path, "%s%s", folder, file);
      std::remove(path);
    }
  }
  TrackPolylines();
  GridSize();
  TrackRefine();
  GridBuild();
  int piers = 0;
  double embankment = 0.0;
  Supports(&piers, &embankment);
  gImpReport.piers = piers;
  gImpReport.embankmentInches = embankment / gK;
  const int supportsSpent = gBudget.spent;
  for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) gImpReport.structuresWritten[k] = 0;
  gImpReport.structuresOverLimit = 0;
  for (int kind : kImpKindOrder) {
    for (int i = 0; i < gXtcStructureCnt; i++) {
      if (gImpStructureKindList[i] != kind) continue;
      const XtcStructure* s = &gXtcStructureList[i];
      Outline o;
      OutlineOf(s, &o);
      MeshClear();
      double h = 0.0;
      if (kind == IMP_STRUCT_TREE) {
        if (o.drawn) TreeMesh(s, &o, &h);
      } else if (gLoopCnt > 0) {
        if (kind == IMP_STRUCT_BRIDGE) {
          BridgeMesh(s, &o, &h);
        } else {
          BuildingMesh(s, &o, kind, &h);
        }
      }
      if (gMeshVCnt == 0) continue;  // nothing drawn that stands
      MeshRaise(GroundUnder(s, &o, kind));
      if (MeshCommit(FileOfKind(kind), s->ox * gK + gImpReport.offsetX,
                     s->oy * gK + gImpReport.offsetY, -s->angle)) {
        gImpReport.structuresWritten[kind]++;
      } else {
        gImpReport.structuresOverLimit++;
      }
    }
  }
  gImpReport.modelPolygons = gBudget.polygons;
  gImpReport.modelVertices = gBudget.vertices;
  gImpReport.modelEntries[0] = gBudget.entries[0];
  gImpReport.modelEntries[1] = gBudget.entries[1];
  gImpReport.supportsOverLimit = supportsSpent;
  int ok = !gWriteFailed;
  for (FILE*& f : gFiles) {
    if (!f) continue;
    std::fprintf(f, "</PolygonGeometry>\n");
    const int bad = std::ferror(f);
    if (std::fclose(f) != 0 || bad) {
      std::printf("ERROR: could not finish writing the models\n");
      ok = 0;
    }
    f = nullptr;
  }
  gFolder = nullptr;
  return ok;
}
