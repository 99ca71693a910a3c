// DesignShapes: the designer's shapes built as surfaces in a part's own coordinates (z up), and
// the triangles of surfaces. Called by DesignExport and the designer's window (picking).
//
// How the shapes are laid out:
// - Polygon: the outline (either orientation, made counter-clockwise) at z=0 facing up; with a
//   Height, a prism from z=0 to z=Height with one flat quad per edge.
// - Block: the hexagon (y0,Eave) (y0,Base) (ym,Bottom) (y1,Base) (y1,Eave) (ym,Ridge) swept
//   along x from X0 to X1.
// - Cone, Tube, Dome: turned round the z axis from z=0, Segments steps round. A dome has
//   Segments / 4 rows (at least 2) from its rim to its top.
// - Ring: Thickness is the diameter of the tube, Segments steps round it. A part ring starts at
//   +x and turns counter-clockwise by Sweep degrees in ceil(Segments * Sweep / 360) steps (at
//   least one); flat discs close its ends.
// - OvalTube: along x, centred on the origin, ellipses of Width (y) by Depth (z).
// - Rail: the profile's x is the offset to the left of the path (+y on a straight, toward the
//   centre on an arc, so the Radius must exceed every x), its z is up. An arc takes
//   ceil(Segments * Angle / 360) steps; one of 360 degrees closes on itself and has no ends.
// - Rock: an ellipsoid turned into a lump by a smooth noise of the Seed's whole part, Segments
//   round and Segments / 2 rows (at least 2) from pole to pole; each pole is one point. It
//   rests on z=0 (its lowest vertex is there) and is centred on the z axis. The noise is
//   integer hashing and + - * / only, so a seed gives the same rock everywhere.
// Round shapes compute the seam's points from angle step 0, so seams join exactly. Texture
// coordinates: round surfaces 0..1 round and along; flat faces and every side of a Polygon,
// Block or Rail 0..1 on their own (an outline's faces over its bounding box, a side along the
// path and from its lower edge to its upper).
#include "DesignShapes.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>

typedef std::array<double, 2> ShapePoint;

// A point of a profile turned round the z axis: radius, height, the normal in that plane
// (need not be unit) and the texture coordinate along the profile.
struct ShapeProfilePoint {
  double r, z, nr, nz, v;
};

// A point of a swept path and the unit direction to its left (the path heads right of it).
struct ShapeStation {
  double x, y, lx, ly;
};

// What the tessellator hands back while it runs.
struct ShapeTess {
  std::deque<std::array<double, 3>> coords;  // stays in place while GLU holds pointers
  GLenum mode = GL_TRIANGLES;
  std::vector<ShapePoint> prim;
  std::vector<ShapePoint> tris;  // three points each
  int failed = 0;  // an error, or a point made where edges cross (the outline is not simple)
};

static const double kShapePi = 3.14159265358979323846;

static DesignVertex ShapeVertex(double x, double y, double z, double nx, double ny, double nz,
                                double u, double v) {
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len > 0) nx /= len, ny /= len, nz /= len;
  DesignVertex d;
  d.p[0] = static_cast<float>(x), d.p[1] = static_cast<float>(y), d.p[2] = static_cast<float>(z);
  d.n[0] = static_cast<float>(nx), d.n[1] = static_cast<float>(ny);
  d.n[2] = static_cast<float>(nz);
  d.t[0] = static_cast<float>(u), d.t[1] = static_cast<float>(v);
  return d;
}

static int ShapeFail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return 0;
}

// 1 when v and limit are numbers and v is above limit, else 0 and "NAME must be above WHAT".
static int ShapeAbove(double v, double limit, const char* name, const char* what,
                      std::string* error) {
  if (std::isfinite(v) && std::isfinite(limit) && v > limit) return 1;
  return ShapeFail(error, std::string(name) + " must be above " + what);
}

// 1 when v and limit are numbers and v is not below limit, else 0 and "NAME must not be
// below WHAT".
static int ShapeNotBelow(double v, double limit, const char* name, const char* what,
                         std::string* error) {
  if (std::isfinite(v) && std::isfinite(limit) && v >= limit) return 1;
  return ShapeFail(error, std::string(name) + " must not be below " + what);
}

static int ShapeSegmentsCheck(const DesignPart& part, std::string* error) {
  if (part.segments >= DESIGN_SEGMENTS_MIN && part.segments <= DESIGN_SEGMENTS_MAX) return 1;
  return ShapeFail(error, "Segments must be from " + std::to_string(DESIGN_SEGMENTS_MIN) + " to " +
                              std::to_string(DESIGN_SEGMENTS_MAX));
}

// Steps of a turn of sweep degrees out of 360 when a full turn has segments steps.
static int ShapeArcSteps(int segments, double sweep) {
  const int steps = static_cast<int>(std::ceil(segments * sweep / 360.0 - 1e-9));
  return steps < 1 ? 1 : steps;
}

// The cosine and sine of step i of steps over sweep radians. On a full turn the last step is
// step 0, so the points of the seam are the same numbers.
static void ShapeAngle(int i, int steps, double sweep, int full, double* c, double* s) {
  if (full && i == steps) i = 0;
  const double a = sweep * i / steps;
  *c = std::cos(a);
  *s = std::sin(a);
}

// Number of triangles a primitive of n vertices makes (none for a mode without triangles),
// and the vertices of its k-th.
static int ShapePrimTriangleCnt(int mode, int n) {
  if (mode == DESIGN_MODE_TRIANGLES) return n / 3;
  if (mode != DESIGN_MODE_STRIP && mode != DESIGN_MODE_FAN) return 0;
  return n >= 3 ? n - 2 : 0;
}

static void ShapePrimTriangle(int mode, int k, int idx[3]) {
  if (mode == DESIGN_MODE_TRIANGLES) {
    idx[0] = 3 * k, idx[1] = 3 * k + 1, idx[2] = 3 * k + 2;
  } else if (mode == DESIGN_MODE_FAN) {
    idx[0] = 0, idx[1] = k + 1, idx[2] = k + 2;
  } else if (k % 2 == 0) {
    idx[0] = k, idx[1] = k + 1, idx[2] = k + 2;
  } else {
    idx[0] = k + 1, idx[1] = k, idx[2] = k + 2;
  }
}

// Strips of a grid of rows x cols vertices kept row after row, one strip per pair of rows.
// The surface faces the way of d/dcol x d/drow, or the other way with flip.
static void ShapeGridStrips(const std::vector<DesignVertex>& g, int rows, int cols, int flip,
                            std::vector<DesignSurface>* out) {
  for (int i = 0; i + 1 < rows; i++) {
    DesignSurface s;
    s.mode = DESIGN_MODE_STRIP;
    s.v.reserve(2 * static_cast<size_t>(cols));
    for (int j = 0; j < cols; j++) {
      const DesignVertex& a = g[static_cast<size_t>(i) * cols + j];
      const DesignVertex& b = g[static_cast<size_t>(i + 1) * cols + j];
      s.v.push_back(flip ? a : b);
      s.v.push_back(flip ? b : a);
    }
    out->push_back(s);
  }
}

static DesignVertex ShapeRevolveVertex(const ShapeProfilePoint& p, double c, double s, double u) {
  return ShapeVertex(p.r * c, p.r * s, p.z, p.nr * c, p.nr * s, p.nz, u, p.v);
}

// A profile turned round the z axis by sweep radians in steps; full: the whole turn, closed.
// Walking along the profile, the surface faces to the right (radius right, z up). A point of
// radius 0 collapses its row; the triangles there are degenerate and dropped.
static void ShapeRevolve(const std::vector<ShapeProfilePoint>& profile, int steps, double sweep,
                         int full, std::vector<DesignSurface>* out) {
  const int rows = static_cast<int>(profile.size()), cols = steps + 1;
  std::vector<DesignVertex> g;
  g.reserve(static_cast<size_t>(rows) * cols);
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < cols; j++) {
      double c, s;
      ShapeAngle(j, steps, sweep, full, &c, &s);
      g.push_back(ShapeRevolveVertex(profile[static_cast<size_t>(i)], c, s,
                                     static_cast<double>(j) / steps));
    }
  }
  ShapeGridStrips(g, rows, cols, 0, out);
}

// A disc of radius r round the z axis at height z, facing up (+z) or down, as a fan.
static void ShapeDisc(double r, double z, int up, int steps, std::vector<DesignSurface>* out) {
  const double nz = up ? 1.0 : -1.0;
  const ShapeProfilePoint rim = {r, z, 0.0, nz, 0.0};
  DesignSurface f;
  f.mode = DESIGN_MODE_FAN;
  f.v.push_back(ShapeVertex(0, 0, z, 0, 0, nz, 0.5, 0.5));
  for (int k = 0; k <= steps; k++) {
    const int j = up ? k : steps - k;
    double c, s;
    ShapeAngle(j, steps, 2 * kShapePi, 1, &c, &s);
    DesignVertex v = ShapeRevolveVertex(rim, c, s, 0);
    v.t[0] = static_cast<float>(0.5 + 0.5 * c), v.t[1] = static_cast<float>(0.5 + 0.5 * s);
    f.v.push_back(v);
  }
  out->push_back(f);
}

// The tessellator's callbacks: they keep what it hands back, as triangles.
static void GLAPIENTRY ShapeTessBegin(GLenum mode, void* data) {
  ShapeTess* t = static_cast<ShapeTess*>(data);
  t->mode = mode;
  t->prim.clear();
}

static void GLAPIENTRY ShapeTessVertex(void* vertex, void* data) {
  const double* p = static_cast<const double*>(vertex);
  static_cast<ShapeTess*>(data)->prim.push_back({p[0], p[1]});
}

static void GLAPIENTRY ShapeTessEnd(void* data) {
  ShapeTess* t = static_cast<ShapeTess*>(data);
  const int mode = static_cast<int>(t->mode);
  if (mode != DESIGN_MODE_TRIANGLES && mode != DESIGN_MODE_STRIP && mode != DESIGN_MODE_FAN) {
    t->failed = 1;
    return;
  }
  const int cnt = ShapePrimTriangleCnt(mode, static_cast<int>(t->prim.size()));
  for (int k = 0; k < cnt; k++) {
    int idx[3];
    ShapePrimTriangle(mode, k, idx);
    for (int i = 0; i < 3; i++) t->tris.push_back(t->prim[static_cast<size_t>(idx[i])]);
  }
}

static void GLAPIENTRY ShapeTessCombine(GLdouble coords[3], void* vertices[4], GLfloat weights[4],
                                        void** outData, void* data) {
  (void)vertices, (void)weights;
  ShapeTess* t = static_cast<ShapeTess*>(data);
  t->failed = 1;
  t->coords.push_back({coords[0], coords[1], 0.0});
  *outData = t->coords.back().data();
}

static void GLAPIENTRY ShapeTessError(GLenum code, void* data) {
  (void)code;
  static_cast<ShapeTess*>(data)->failed = 1;
}

// The triangles of a counter-clockwise outline, each counter-clockwise, three points each.
// 0 when the tessellator gives none, fails, or finds edges that cross or touch.
static int ShapeOutlineTriangles(const std::vector<ShapePoint>& outline,
                                 std::vector<ShapePoint>* tris) {
  GLUtesselator* glu = gluNewTess();
  if (!glu) return 0;
  ShapeTess t;
  gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(ShapeTessBegin));
  gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(ShapeTessVertex));
  gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(ShapeTessEnd));
  gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(ShapeTessCombine));
  gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(ShapeTessError));
  gluTessProperty(glu, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessNormal(glu, 0, 0, 1);
  gluTessBeginPolygon(glu, &t);
  gluTessBeginContour(glu);
  for (const ShapePoint& p : outline) {
    t.coords.push_back({p[0], p[1], 0.0});
    gluTessVertex(glu, t.coords.back().data(), t.coords.back().data());
  }
  gluTessEndContour(glu);
  gluTessEndPolygon(glu);
  gluDeleteTess(glu);
  if (t.failed || t.tris.empty()) return 0;
  for (size_t i = 0; i + 2 < t.tris.size(); i += 3) {
    const ShapePoint &a = t.tris[i], &b = t.tris[i + 1], &c = t.tris[i + 2];
    const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (cross < 0) std::swap(t.tris[i + 1], t.tris[i + 2]);
  }
  *tris = t.tris;
  return 1;
}

// The points of an outline without repeats (a point equal to the one before it, or the last
// equal to the first), counter-clockwise. 0 and *error when fewer than 3 remain, a number is
// not finite or they enclose no area.
static int ShapeOutline(const std::vector<ShapePoint>& points, const char* name,
                        std::vector<ShapePoint>* outline, std::string* error) {
  outline->clear();
  if (points.size() > static_cast<size_t>(DESIGN_POINT_MAX)) {
    return ShapeFail(error, std::string(name) + " must hold at most " +
                                std::to_string(DESIGN_POINT_MAX) + " points");
  }
  for (const ShapePoint& p : points) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
      return ShapeFail(error, std::string(name) + " must hold numbers");
    }
    if (outline->empty() || outline->back() != p) outline->push_back(p);
  }
  while (outline->size() > 1 && outline->back() == outline->front()) outline->pop_back();
  if (outline->size() < 3) {
    return ShapeFail(error, std::string(name) + " must hold at least 3 different points");
  }
  double area = 0;
  for (size_t i = 0; i < outline->size(); i++) {
    const ShapePoint& a = (*outline)[i];
    const ShapePoint& b = (*outline)[(i + 1) % outline->size()];
    area += a[0] * b[1] - b[0] * a[1];
  }
  if (!(std::fabs(area) > 0)) {
    return ShapeFail(error, std::string(name) + " must enclose an area");
  }
  if (area < 0) std::reverse(outline->begin(), outline->end());
  return 1;
}

// Texture coordinates 0..1 over the outline's bounding box.
static void ShapeOutlineBox(const std::vector<ShapePoint>& outline, double lo[2], double size[2]) {
  double hi[2] = {outline[0][0], outline[0][1]};
  lo[0] = hi[0], lo[1] = hi[1];
  for (const ShapePoint& p : outline) {
    for (int k = 0; k < 2; k++) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  for (int k = 0; k < 2; k++) size[k] = hi[k] > lo[k] ? hi[k] - lo[k] : 1.0;
}

// Texture coordinate along an edge: 0 at its lower end, 1 at its upper end (0 at the first
// point when level).
static void ShapeEdgeV(double z0, double z1, double* v0, double* v1) {
  *v0 = z0 > z1 ? 1.0 : 0.0;
  *v1 = 1.0 - *v0;
}

static DesignVertex ShapeStationVertex(const ShapeStation& s, const ShapePoint& p, double na,
                                       double nz, double u, double v) {
  return ShapeVertex(s.x + p[0] * s.lx, s.y + p[0] * s.ly, p[1], na * s.lx, na * s.ly, nz, u, v);
}

// A counter-clockwise outline (across to the left, up) swept along the stations: one flat strip
// per edge, and the tessellated outline on both ends unless the path closes on itself (loop;
// its last station is then the first).
static int ShapeSweep(const std::vector<ShapePoint>& outline, const char* name,
                      const std::vector<ShapeStation>& stations, int loop,
                      std::vector<DesignSurface>* out, std::string* error) {
  const int cols = static_cast<int>(stations.size());
  const size_t n = outline.size();
  for (size_t k = 0; k < n; k++) {
    const ShapePoint& a = outline[k];
    const ShapePoint& b = outline[(k + 1) % n];
    const double na = b[1] - a[1], nz = a[0] - b[0];  // right of the edge: outward
    double va, vb;
    ShapeEdgeV(a[1], b[1], &va, &vb);
    std::vector<DesignVertex> g;
    g.reserve(2 * static_cast<size_t>(cols));
    for (int j = 0; j < cols; j++) {
      g.push_back(ShapeStationVertex(stations[static_cast<size_t>(j)], a, na, nz,
                                     static_cast<double>(j) / (cols - 1), va));
    }
    for (int j = 0; j < cols; j++) {
      g.push_back(ShapeStationVertex(stations[static_cast<size_t>(j)], b, na, nz,
                                     static_cast<double>(j) / (cols - 1), vb));
    }
    ShapeGridStrips(g, 2, cols, 1, out);
  }
  if (loop) return 1;
  std::vector<ShapePoint> tris;
  if (!ShapeOutlineTriangles(outline, &tris)) {
    return ShapeFail(error, std::string(name) + " must not cross itself");
  }
  double lo[2], size[2];
  ShapeOutlineBox(outline, lo, size);
  for (int end = 0; end < 2; end++) {
    const ShapeStation& s = stations[end ? stations.size() - 1 : 0];
    const double sign = end ? 1.0 : -1.0;  // the front faces the way the path heads
    DesignSurface f;
    f.mode = DESIGN_MODE_TRIANGLES;
    for (size_t i = 0; i < tris.size(); i++) {
      const size_t k = end ? i : i - i % 3 + (3 - i % 3) % 3;  // the start's turned round
      const ShapePoint& p = tris[k];
      DesignVertex v = ShapeStationVertex(s, p, 0, 0, 0, 0);
      v.n[0] = static_cast<float>(sign * s.ly), v.n[1] = static_cast<float>(-sign * s.lx);
      v.t[0] = static_cast<float>((p[0] - lo[0]) / size[0]);
      v.t[1] = static_cast<float>((p[1] - lo[1]) / size[1]);
      f.v.push_back(v);
    }
    out->push_back(f);
  }
  return 1;
}

static int ShapePolygon(const DesignPart& part, std::vector<DesignSurface>* out,
                        std::string* error) {
  std::vector<ShapePoint> outline, tris;
  if (!ShapeOutline(part.points, "Points", &outline, error)) return 0;
  if (!ShapeNotBelow(part.height, 0, "Height", "0", error)) return 0;
  if (!ShapeOutlineTriangles(outline, &tris)) {
    return ShapeFail(error, "Points must not cross itself");
  }
  double lo[2], size[2];
  ShapeOutlineBox(outline, lo, size);
  const double h = part.height;
  DesignSurface top;
  top.mode = DESIGN_MODE_TRIANGLES;
  for (const ShapePoint& p : tris) {
    top.v.push_back(
        ShapeVertex(p[0], p[1], h, 0, 0, 1, (p[0] - lo[0]) / size[0], (p[1] - lo[1]) / size[1]));
  }
  out->push_back(top);
  if (h == 0) return 1;
  DesignSurface bottom;
  bottom.mode = DESIGN_MODE_TRIANGLES;
  for (size_t i = 0; i < top.v.size(); i++) {
    DesignVertex v = top.v[i - i % 3 + (3 - i % 3) % 3];  // a c b: turned round
    v.p[2] = 0, v.n[2] = -1;
    bottom.v.push_back(v);
  }
  out->push_back(bottom);
  const size_t n = outline.size();
  for (size_t k = 0; k < n; k++) {
    const ShapePoint& a = outline[k];
    const ShapePoint& b = outline[(k + 1) % n];
    const double nx = b[1] - a[1], ny = a[0] - b[0];  // right of the edge: outward
    const std::vector<DesignVertex> g = {ShapeVertex(a[0], a[1], 0, nx, ny, 0, 0, 0),
                                         ShapeVertex(b[0], b[1], 0, nx, ny, 0, 1, 0),
                                         ShapeVertex(a[0], a[1], h, nx, ny, 0, 0, 1),
                                         ShapeVertex(b[0], b[1], h, nx, ny, 0, 1, 1)};
    ShapeGridStrips(g, 2, 2, 0, out);
  }
  return 1;
}

static int ShapeBlock(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  if (!ShapeAbove(part.x1, part.x0, "X1", "X0", error)) return 0;
  if (!ShapeAbove(part.y1, part.y0, "Y1", "Y0", error)) return 0;
  if (!ShapeAbove(part.eave, part.base, "Eave", "Base", error)) return 0;
  if (!(std::isfinite(part.bottom) && part.bottom <= part.base)) {
    return ShapeFail(error, "Bottom must not be above Base");
  }
  if (!ShapeNotBelow(part.ridge, part.eave, "Ridge", "Eave", error)) return 0;
  const double ym = (part.y0 + part.y1) / 2;
  const std::vector<ShapePoint> outline = {{part.y0, part.eave}, {part.y0, part.base},
                                           {ym, part.bottom},    {part.y1, part.base},
                                           {part.y1, part.eave}, {ym, part.ridge}};
  const std::vector<ShapeStation> stations = {{part.x0, 0, 0, 1}, {part.x1, 0, 0, 1}};
  return ShapeSweep(outline, "Block", stations, 0, out, error);
}

static int ShapeCone(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  const double r0 = part.radius0, r1 = part.radius1, h = part.height;
  if (!ShapeNotBelow(r0, 0, "Radius0", "0", error)) return 0;
  if (!ShapeNotBelow(r1, 0, "Radius1", "0", error)) return 0;
  if (r0 == 0 && r1 == 0) return ShapeFail(error, "Radius0 or Radius1 must be above 0");
  if (!ShapeAbove(h, 0, "Height", "0", error)) return 0;
  const int n = part.segments;
  ShapeRevolve({{r0, 0, h, r0 - r1, 0}, {r1, h, h, r0 - r1, 1}}, n, 2 * kShapePi, 1, out);
  if (!part.open && r0 > 0) ShapeDisc(r0, 0, 0, n, out);
  if (!part.open && r1 > 0) ShapeDisc(r1, h, 1, n, out);
  return 1;
}

static int ShapeTube(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  const double i0 = part.inner0, i1 = part.inner1, o0 = part.outer0, o1 = part.outer1;
  const double h = part.height;
  if (!ShapeNotBelow(i0, 0, "Inner0", "0", error)) return 0;
  if (!ShapeNotBelow(i1, 0, "Inner1", "0", error)) return 0;
  if (!ShapeAbove(o0, i0, "Outer0", "Inner0", error)) return 0;
  if (!ShapeAbove(o1, i1, "Outer1", "Inner1", error)) return 0;
  if (!ShapeAbove(h, 0, "Height", "0", error)) return 0;
  const int n = part.segments;
  const double turn = 2 * kShapePi;
  ShapeRevolve({{o0, 0, h, o0 - o1, 0}, {o1, h, h, o0 - o1, 1}}, n, turn, 1, out);
  if (i0 == 0 && i1 == 0) {
    ShapeDisc(o0, 0, 0, n, out);
    ShapeDisc(o1, h, 1, n, out);
    return 1;
  }
  ShapeRevolve({{i1, h, -h, i1 - i0, 1}, {i0, 0, -h, i1 - i0, 0}}, n, turn, 1, out);
  ShapeRevolve({{o1, h, 0, 1, 0}, {i1, h, 0, 1, 1}}, n, turn, 1, out);
  ShapeRevolve({{i0, 0, 0, -1, 1}, {o0, 0, 0, -1, 0}}, n, turn, 1, out);
  return 1;
}

static int ShapeRing(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  const double big = part.radius, t = part.thickness;
  if (!ShapeAbove(big, 0, "Radius", "0", error)) return 0;
  if (!ShapeAbove(t, 0, "Thickness", "0", error)) return 0;
  if (!(t < 2 * big)) return ShapeFail(error, "Thickness must be below twice Radius");
  if (!ShapeAbove(part.sweep, 0, "Sweep", "0", error)) return 0;
  if (part.sweep > 360) return ShapeFail(error, "Sweep must not be above 360");
  const int n = part.segments, full = part.sweep == 360;
  const int steps = full ? n : ShapeArcSteps(n, part.sweep);
  const double sweep = full ? 2 * kShapePi : part.sweep * kShapePi / 180;
  std::vector<ShapeProfilePoint> circle;
  for (int k = 0; k <= n; k++) {
    double c, s;
    ShapeAngle(k, n, 2 * kShapePi, 1, &c, &s);
    circle.push_back({big + t / 2 * c, t / 2 * s, c, s, static_cast<double>(k) / n});
  }
  ShapeRevolve(circle, steps, sweep, full, out);
  if (full) return 1;
  for (int end = 0; end < 2; end++) {
    const int j = end ? steps : 0;
    double c, s;
    ShapeAngle(j, steps, sweep, 0, &c, &s);
    const double sign = end ? 1.0 : -1.0;  // the end faces the way the ring turns
    DesignSurface f;
    f.mode = DESIGN_MODE_FAN;
    f.v.push_back(ShapeVertex(big * c, big * s, 0, -sign * s, sign * c, 0, 0.5, 0.5));
    for (int i = 0; i <= n; i++) {
      const ShapeProfilePoint& p = circle[static_cast<size_t>(end ? n - i : i)];
      DesignVertex v = ShapeRevolveVertex(p, c, s, 0);
      v.n[0] = static_cast<float>(-sign * s), v.n[1] = static_cast<float>(sign * c), v.n[2] = 0;
      v.t[0] = static_cast<float>(0.5 + 0.5 * p.nr), v.t[1] = static_cast<float>(0.5 + 0.5 * p.nz);
      f.v.push_back(v);
    }
    out->push_back(f);
  }
  return 1;
}

static int ShapeDome(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  const double r = part.radius, h = part.height;
  if (!ShapeAbove(r, 0, "Radius", "0", error)) return 0;
  if (!ShapeAbove(h, 0, "Height", "0", error)) return 0;
  const int n = part.segments, rows = std::max(2, n / 4);
  std::vector<ShapeProfilePoint> arc;
  for (int k = 0; k <= rows; k++) {
    const double a = kShapePi / 2 * k / rows;
    const double c = k == rows ? 0.0 : std::cos(a), s = k == rows ? 1.0 : std::sin(a);
    arc.push_back({r * c, h * s, c / r, s / h, static_cast<double>(k) / rows});
  }
  ShapeRevolve(arc, n, 2 * kShapePi, 1, out);
  if (!part.open) ShapeDisc(r, 0, 0, n, out);
  return 1;
}

static int ShapeOvalTube(const DesignPart& part, std::vector<DesignSurface>* out,
                         std::string* error) {
  if (!ShapeAbove(part.width, 0, "Width", "0", error)) return 0;
  if (!ShapeAbove(part.depth, 0, "Depth", "0", error)) return 0;
  if (!ShapeAbove(part.length, 0, "Length", "0", error)) return 0;
  if (!(part.taper >= 0 && part.taper < 1)) {
    return ShapeFail(error, "Taper must be from 0 to below 1");
  }
  const double a = part.width / 2, b = part.depth / 2, len = part.length;
  const double xs[2] = {-len / 2, len / 2}, scale[2] = {1.0, 1.0 - part.taper};
  const double nx = part.taper / len;  // the side leans in toward +x
  const int n = part.segments;
  std::vector<DesignVertex> g;
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j <= n; j++) {
      double c, s;
      ShapeAngle(j, n, 2 * kShapePi, 1, &c, &s);
      g.push_back(ShapeVertex(xs[i], a * scale[i] * c, b * scale[i] * s, nx, c / a, s / b,
                              static_cast<double>(j) / n, i));
    }
  }
  ShapeGridStrips(g, 2, n + 1, 0, out);
  for (int i = 0; i < 2; i++) {
    const double sign = i ? 1.0 : -1.0;
    DesignSurface f;
    f.mode = DESIGN_MODE_FAN;
    f.v.push_back(ShapeVertex(xs[i], 0, 0, sign, 0, 0, 0.5, 0.5));
    for (int k = 0; k <= n; k++) {
      const int j = i ? k : n - k;  // counter-clockwise seen from outside
      double c, s;
      ShapeAngle(j, n, 2 * kShapePi, 1, &c, &s);
      DesignVertex v = g[static_cast<size_t>(i) * (n + 1) + j];
      v.n[0] = static_cast<float>(sign), v.n[1] = 0, v.n[2] = 0;
      v.t[0] = static_cast<float>(0.5 + 0.5 * c), v.t[1] = static_cast<float>(0.5 + 0.5 * s);
      f.v.push_back(v);
    }
    out->push_back(f);
  }
  return 1;
}

static int ShapeRail(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  std::vector<ShapePoint> outline;
  if (!ShapeOutline(part.points, "Profile", &outline, error)) return 0;
  std::vector<ShapeStation> stations;
  int loop = 0;
  if (part.radius == 0) {
    if (!ShapeAbove(part.length, 0, "Length", "0", error)) return 0;
    stations = {{0, 0, 0, 1}, {part.length, 0, 0, 1}};
  } else {
    const double r = part.radius;
    if (!ShapeNotBelow(r, 0, "Radius", "0", error)) return 0;
    double left = outline[0][0];
    for (const ShapePoint& p : outline) left = std::max(left, p[0]);
    if (!(r > left)) return ShapeFail(error, "Radius must be above the Profile's largest x");
    if (!ShapeAbove(part.angle, 0, "Angle", "0", error)) return 0;
    if (part.angle > 360) return ShapeFail(error, "Angle must not be above 360");
    if (!ShapeSegmentsCheck(part, error)) return 0;
    loop = part.angle == 360;
    const int steps = loop ? part.segments : ShapeArcSteps(part.segments, part.angle);
    const double sweep = loop ? 2 * kShapePi : part.angle * kShapePi / 180;
    for (int i = 0; i <= steps; i++) {
      double c, s;
      ShapeAngle(i, steps, sweep, loop, &c, &s);
      stations.push_back({r * s, r - r * c, -s, c});
    }
  }
  return ShapeSweep(outline, "Profile", stations, loop, out, error);
}

// An integer hash (the "lowbias32" mix): the same bits on every machine.
static uint32_t ShapeHash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// The noise's value at a corner of its lattice, -1..1.
static double ShapeLattice(int x, int y, int z, uint32_t seed) {
  uint32_t h = ShapeHash(seed + 0x9e3779b9U);
  h = ShapeHash(h ^ static_cast<uint32_t>(x));
  h = ShapeHash(h ^ static_cast<uint32_t>(y));
  h = ShapeHash(h ^ static_cast<uint32_t>(z));
  return h / 4294967295.0 * 2 - 1;
}

// Smooth value noise, -1..1, at a point whose coordinates are all above 0.
static double ShapeValueNoise(double x, double y, double z, uint32_t seed) {
  const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
  double f[3] = {x - ix, y - iy, z - iz};
  for (double& t : f) t = t * t * (3 - 2 * t);
  double sum = 0;
  for (int corner = 0; corner < 8; corner++) {
    const int dx = corner & 1, dy = (corner >> 1) & 1, dz = (corner >> 2) & 1;
    const double w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
    sum += w * ShapeLattice(ix + dx, iy + dy, iz + dz, seed);
  }
  return sum;
}

// The rock's noise in a unit direction: two octaves, -1..1.
static double ShapeRockNoise(double dx, double dy, double dz, uint32_t seed) {
  const double lo = ShapeValueNoise((dx + 2) * 1.7, (dy + 2) * 1.7, (dz + 2) * 1.7, seed);
  const double hi = ShapeValueNoise((dx + 2) * 3.9, (dy + 2) * 3.9, (dz + 2) * 3.9, seed + 1);
  return 0.7 * lo + 0.3 * hi;
}

static int ShapeRock(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  const double* rad = part.rockRadius;
  for (int k = 0; k < 3; k++) {
    if (!ShapeAbove(rad[k], 0, "Radius", "0", error)) return 0;
  }
  if (!(part.roughness >= 0 && part.roughness < 1)) {
    return ShapeFail(error, "Roughness must be from 0 to below 1");
  }
  if (!(std::fabs(part.seed) < 1e15))
    return ShapeFail(error, "Seed must be between -1e15 and 1e15");
  const uint32_t seed = static_cast<uint32_t>(static_cast<int64_t>(part.seed));
  const int n = part.segments, rows = std::max(2, n / 2);
  // Points row after row from the south pole (row 0) to the north pole (row rows), n a row;
  // a pole is kept once, at column 0 of its row.
  auto at = [&](int i, int j) -> size_t {
    if (i == 0 || i == rows) j = 0;
    return static_cast<size_t>(i) * n + static_cast<size_t>(j % n);
  };
  std::vector<std::array<double, 3>> p(static_cast<size_t>(rows + 1) * n);
  for (int i = 0; i <= rows; i++) {
    const int pole = i == 0 || i == rows;
    const double lat = -kShapePi / 2 + kShapePi * i / rows;
    const double cl = pole ? 0.0 : std::cos(lat), sl = i == 0 ? -1.0 : pole ? 1.0 : std::sin(lat);
    for (int j = 0; j < (pole ? 1 : n); j++) {
      double c, s;
      ShapeAngle(j, n, 2 * kShapePi, 1, &c, &s);
      const double d[3] = {cl * c, cl * s, sl};
      const double f = 1 + part.roughness * ShapeRockNoise(d[0], d[1], d[2], seed);
      std::array<double, 3>& q = p[at(i, j)];
      for (int k = 0; k < 3; k++) q[static_cast<size_t>(k)] = rad[k] * d[k] * f;
    }
  }
  double zmin = p[0][2];
  for (const std::array<double, 3>& q : p) zmin = std::min(zmin, q[2]);
  for (std::array<double, 3>& q : p) q[2] -= zmin;
  // Vertex normals: the sum of the (area-weighted) normals of the triangles round a point. The
  // triangles of band i (rows i and i+1) are those of its strip: (b_j, a_j, b_j+1) and
  // (b_j+1, a_j, a_j+1), where a is row i and b row i+1; at a pole one of them is degenerate.
  std::vector<std::array<double, 3>> nsum(p.size(), {0, 0, 0});
  auto face = [&](size_t a, size_t b, size_t c) {
    double u[3], v[3];
    for (size_t k = 0; k < 3; k++) u[k] = p[b][k] - p[a][k], v[k] = p[c][k] - p[a][k];
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    for (size_t q : {a, b, c}) {
      for (size_t k = 0; k < 3; k++) nsum[q][k] += w[k];
    }
  };
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < n; j++) {
      if (i + 1 < rows) face(at(i + 1, j), at(i, j), at(i + 1, j + 1));
      if (i > 0) face(at(i + 1, j + 1), at(i, j), at(i, j + 1));
    }
  }
  auto vertex = [&](int i, int j) {
    const std::array<double, 3>& q = p[at(i, j)];
    const std::array<double, 3>& m = nsum[at(i, j)];
    const int pole = i == 0 || i == rows;
    return ShapeVertex(q[0], q[1], q[2], m[0], m[1], m[2], pole ? 0.5 : static_cast<double>(j) / n,
                       static_cast<double>(i) / rows);
  };
  DesignSurface south;
  south.mode = DESIGN_MODE_FAN;
  south.v.push_back(vertex(0, 0));
  for (int j = n; j >= 0; j--) south.v.push_back(vertex(1, j));
  out->push_back(south);
  std::vector<DesignVertex> g;
  for (int i = 1; i < rows; i++) {
    for (int j = 0; j <= n; j++) g.push_back(vertex(i, j));
  }
  ShapeGridStrips(g, rows - 1, n + 1, 0, out);
  DesignSurface north;
  north.mode = DESIGN_MODE_FAN;
  north.v.push_back(vertex(rows, 0));
  for (int j = 0; j <= n; j++) north.v.push_back(vertex(rows - 1, j));
  out->push_back(north);
  return 1;
}

int DesignShapeBuild(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error) {
  if (!out) return ShapeFail(error, "no surfaces to build into");
  const int round = part.shape != SHAPE_POLYGON && part.shape != SHAPE_BLOCK &&
                    part.shape != SHAPE_RAIL;
  if (round && !ShapeSegmentsCheck(part, error)) return 0;
  std::vector<DesignSurface> built;
  int ok = 0;
  switch (part.shape) {
    case SHAPE_POLYGON: ok = ShapePolygon(part, &built, error); break;
    case SHAPE_BLOCK: ok = ShapeBlock(part, &built, error); break;
    case SHAPE_CONE: ok = ShapeCone(part, &built, error); break;
    case SHAPE_TUBE: ok = ShapeTube(part, &built, error); break;
    case SHAPE_RING: ok = ShapeRing(part, &built, error); break;
    case SHAPE_DOME: ok = ShapeDome(part, &built, error); break;
    case SHAPE_OVALTUBE: ok = ShapeOvalTube(part, &built, error); break;
    case SHAPE_RAIL: ok = ShapeRail(part, &built, error); break;
    case SHAPE_ROCK: ok = ShapeRock(part, &built, error); break;
    default: return ShapeFail(error, "unknown shape " + std::to_string(part.shape));
  }
  if (!ok) return 0;
  out->insert(out->end(), built.begin(), built.end());
  return 1;
}

void DesignSurfacesTriangles(const std::vector<DesignSurface>& surfaces,
                             std::vector<DesignVertex>* triangles) {
  for (const DesignSurface& s : surfaces) {
    const int cnt = ShapePrimTriangleCnt(s.mode, static_cast<int>(s.v.size()));
    for (int k = 0; k < cnt; k++) {
      int idx[3];
      ShapePrimTriangle(s.mode, k, idx);
      const DesignVertex& a = s.v[static_cast<size_t>(idx[0])];
      const DesignVertex& b = s.v[static_cast<size_t>(idx[1])];
      const DesignVertex& c = s.v[static_cast<size_t>(idx[2])];
      auto same = [](const DesignVertex& x, const DesignVertex& y) {
        return x.p[0] == y.p[0] && x.p[1] == y.p[1] && x.p[2] == y.p[2];
      };
      if (same(a, b) || same(b, c) || same(a, c)) continue;
      triangles->push_back(a);
      triangles->push_back(b);
      triangles->push_back(c);
    }
  }
}
