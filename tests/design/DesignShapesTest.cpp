// The designer's shapes: every closed shape is watertight with outward normals, volumes and
// areas against their formulas, bounding boxes, open and flat shapes, the rock's seed, the
// values refused, and how surfaces become triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DesignShapes.h"

namespace {

const double kPi = 3.14159265358979323846;

// Value-initialises the part, so that a test sets only the fields its shape needs. The default of
// 64 segments is fine enough for the 1 % comparisons with the formulas of round shapes.
DesignPart Part(int shape, int segments = 64) {
  DesignPart p = DesignPart();
  p.shape = shape;
  p.segments = segments;
  return p;
}

// The points are the outline in x and y. A height of 0 is allowed and gives a single flat face
// instead of a prism.
DesignPart Polygon(std::vector<std::array<double, 2>> points, double height) {
  DesignPart p = Part(SHAPE_POLYGON);
  p.points = points;
  p.height = height;
  return p;
}

// The heights must keep bottom <= base < eave <= ridge. Where bottom equals base the underside is
// flat, and where ridge equals eave the top is.
DesignPart Block(double x0, double x1, double y0, double y1, double bottom, double base,
                 double eave, double ridge) {
  DesignPart p = Part(SHAPE_BLOCK);
  p.x0 = x0, p.x1 = x1, p.y0 = y0, p.y1 = y1;
  p.bottom = bottom, p.base = base, p.eave = eave, p.ridge = ridge;
  return p;
}

// r0 is the radius at the foot and r1 at the top. Either may be 0 for a point, but not both.
DesignPart Cone(double r0, double r1, double h, int segments = 64) {
  DesignPart p = Part(SHAPE_CONE, segments);
  p.radius0 = r0, p.radius1 = r1, p.height = h;
  return p;
}

// Inner and outer radii are given at the foot (0) and at the top (1), and at each end the outer
// one must be larger. An inner radius of 0 at both ends makes a solid rod.
DesignPart Tube(double i0, double i1, double o0, double o1, double h) {
  DesignPart p = Part(SHAPE_TUBE);
  p.inner0 = i0, p.inner1 = i1, p.outer0 = o0, p.outer1 = o1, p.height = h;
  return p;
}

// The radius runs to the middle of the round section and the thickness is that section's diameter,
// so it must stay below twice the radius. The sweep is in degrees.
DesignPart Ring(double radius, double thickness, double sweep, int segments = 64) {
  DesignPart p = Part(SHAPE_RING, segments);
  p.radius = radius, p.thickness = thickness, p.sweep = sweep;
  return p;
}

DesignPart Dome(double radius, double height, int segments = 64) {
  DesignPart p = Part(SHAPE_DOME, segments);
  p.radius = radius, p.height = height;
  return p;
}

// The taper is the share by which one end is smaller than the other, in width and depth alike: at
// 0.5 that end is half as wide and half as deep.
DesignPart OvalTube(double width, double depth, double length, double taper) {
  DesignPart p = Part(SHAPE_OVALTUBE);
  p.width = width, p.depth = depth, p.length = length, p.taper = taper;
  return p;
}

// A rail's profile, counter-clockwise (x across, z up), shifted sideways by dx: area 0.54, its
// centroid at x = dx.
std::vector<std::array<double, 2>> RailProfile(double dx) {
  // Foot 1 * 0.2, web 0.3 * 0.6 and head 0.8 * 0.2 add up to the area of 0.54. Being symmetric
  // about x = 0, the profile has its centroid there until dx moves it.
  std::vector<std::array<double, 2>> p = {{-0.5, 0},   {0.5, 0},     {0.5, 0.2},   {0.15, 0.2},
                                          {0.15, 0.8}, {0.4, 0.8},   {0.4, 1},     {-0.4, 1},
                                          {-0.4, 0.8}, {-0.15, 0.8}, {-0.15, 0.2}, {-0.5, 0.2}};
  for (auto& q : p) q[0] += dx;
  return p;
}

// With radius and angle 0 the rail is straight and needs a length. With a radius it follows an arc
// of that many degrees, and the tests then pass a length of 0.
DesignPart Rail(std::vector<std::array<double, 2>> profile, double length, double radius,
                double angle) {
  DesignPart p = Part(SHAPE_RAIL);
  p.points = profile, p.length = length, p.radius = radius, p.angle = angle;
  return p;
}

// The half-axes are fixed at 3, 2 and 1.5; the limits in RockFollowsItsSeed are worked out from
// these numbers.
DesignPart Rock(double seed, double roughness, int segments = 32) {
  DesignPart p = Part(SHAPE_ROCK, segments);
  p.rockRadius[0] = 3, p.rockRadius[1] = 2, p.rockRadius[2] = 1.5;
  p.seed = seed, p.roughness = roughness;
  return p;
}

// An L of area 6, clockwise (the shape turns it round).
const std::vector<std::array<double, 2>> kL = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {4, 1}, {4, 0}};

// A refused part is recorded as a failure here but does not end the test, so callers that need
// triangles check for an empty result themselves.
std::vector<DesignVertex> Triangles(const DesignPart& part) {
  std::vector<DesignSurface> surfaces;
  std::string error;
  EXPECT_EQ(DesignShapeBuild(part, &surfaces, &error), 1) << error;
  std::vector<DesignVertex> t;
  DesignSurfacesTriangles(surfaces, &t);
  return t;
}

// Component k of the cross product of the edges a-b and a-c. The whole vector points to the side
// from which the corners run counter-clockwise, and its length is twice the triangle's area. For k
// = 2 the indices are i = 0 and j = 1.
double Cross(const DesignVertex& a, const DesignVertex& b, const DesignVertex& c, int k) {
  const double u[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
  const double v[3] = {c.p[0] - a.p[0], c.p[1] - a.p[1], c.p[2] - a.p[2]};
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  return u[i] * v[j] - u[j] * v[i];
}

// "" when every directed edge of the triangles, vertices joined where their positions are equal, is
// met once by its reverse and never repeated; else what is wrong first.
std::string Watertight(const std::vector<DesignVertex>& t) {
  std::map<std::tuple<float, float, float>, int> ids;
  std::map<std::pair<int, int>, int> edges;
  std::vector<int> id;
  for (const DesignVertex& v : t) {
    const auto key = std::make_tuple(v.p[0], v.p[1], v.p[2]);
    // A new position gets the next free number, while emplace leaves a known one as it is and
    // returns its number. Positions must be exactly equal to be joined, so a shape has to work out
    // a shared point the same way for each surface.
    id.push_back(ids.emplace(key, static_cast<int>(ids.size())).first->second);
  }
  for (size_t i = 0; i + 2 < id.size(); i += 3) {
    for (int k = 0; k < 3; k++) edges[{id[i + k], id[i + (k + 1) % 3]}]++;
  }
  for (const auto& e : edges) {
    const auto back = edges.find({e.first.second, e.first.first});
    const int n = back == edges.end() ? 0 : back->second;
    // A hole shows as a reverse count of 0, and a doubled or wrongly turned triangle as an edge
    // that appears twice.
    if (e.second != 1 || n != 1) {
      return "edge " + std::to_string(e.first.first) + "-" + std::to_string(e.first.second) +
             " appears " + std::to_string(e.second) + " times, its reverse " + std::to_string(n);
    }
  }
  return "";
}

// Sums the signed tetrahedra between the origin and each triangle. The result means something only
// for a closed surface, and it turns negative if the triangles wind inward. The casts make the
// products in double, so that float rounding does not build up in the sum.
double Volume(const std::vector<DesignVertex>& t) {
  double sum = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const float *a = t[i].p, *b = t[i + 1].p, *c = t[i + 2].p;
    sum += a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
           a[1] * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
           a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0]);
  }
  return sum / 6;
}

double Area(const std::vector<DesignVertex>& t) {
  double sum = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const double x = Cross(t[i], t[i + 1], t[i + 2], 0), y = Cross(t[i], t[i + 1], t[i + 2], 1),
                 z = Cross(t[i], t[i + 1], t[i + 2], 2);
    sum += std::sqrt(x * x + y * y + z * z) / 2;
  }
  return sum;
}

// Needs at least one vertex, because the first one sets the start of both corners.
void Box(const std::vector<DesignVertex>& t, float lo[3], float hi[3]) {
  for (int k = 0; k < 3; k++) lo[k] = hi[k] = t[0].p[k];
  for (const DesignVertex& v : t) {
    for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], v.p[k]), hi[k] = std::max(hi[k], v.p[k]);
  }
}

// Vertices whose normal is not unit or turns from its triangle's face (counter-clockwise seen
// from the side it faces) by as much as the angle of cosine minCos (0: points against it), or
// whose texture coordinates leave 0..1. Triangles without area (collinear points of an
// outline) have no face to compare with.
int BadVertices(const std::vector<DesignVertex>& t, double minCos = 0) {
  int bad = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    double g[3];
    for (int k = 0; k < 3; k++) g[k] = Cross(t[i], t[i + 1], t[i + 2], k);
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    for (size_t j = i; j < i + 3; j++) {
      const float* n = t[j].n;
      const double nlen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // Both sides carry the face vector's length, which saves a division: for a unit normal the
      // test reads cosine <= minCos. With minCos 0, a normal at a right angle to its face already
      // counts as bad.
      const bool against = len > 1e-9 && g[0] * n[0] + g[1] * n[1] + g[2] * n[2] <= minCos * len;
      const bool tex = t[j].t[0] >= 0 && t[j].t[0] <= 1 && t[j].t[1] >= 0 && t[j].t[1] <= 1;
      // Written as a negated comparison so that a normal holding NaN is bad too; a plain "> 1e-5"
      // would let it through. A vertex with several faults counts once.
      if (against || !(std::fabs(nlen - 1) < 1e-5) || !tex) bad++;
    }
  }
  return bad;
}

// Pi times the sum of the radii times the slant height, without the end discs. For radii 2 and 0
// and height 3 the slant is sqrt(13), which gives about 22.65.
double LateralCone(double r0, double r1, double h) {
  return kPi * (r0 + r1) * std::sqrt((r0 - r1) * (r0 - r1) + h * h);
}
// Covers the pointed cone (one radius 0) and the cylinder (equal radii) too. Radii 2 and 1 with
// height 3 give pi * 3 * 7 / 3 = 7 pi.
double Frustum(double r0, double r1, double h) {
  return kPi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3;
}

// Area of the half of a spheroid of equator radius a and half-height c < a above its equator.
double HalfOblateArea(double a, double c) {
  // The eccentricity. It is 0 when c equals a and the next line would divide by it, so the
  // hemisphere's area is given directly in the table.
  const double e = std::sqrt(1 - c * c / (a * a));
  return kPi * a * a * (1 + (1 - e * e) / e * std::atanh(e));
}

struct SolidCase {
  const char* name;
  DesignPart part;
  double volume;  // 0: not checked
  double area;    // 0: not checked
  // Says whether lo and hi are compared; where it is false they are left empty and mean nothing.
  bool box;
  float lo[3], hi[3];
};

std::vector<SolidCase> Solids() {
  // Ring radius 3 and section radius 0.5: the volume is 2 pi^2 * 3 * 0.5^2 and the area 4 pi^2 * 3
  // * 0.5. Part rings take their share of these, and the quarter ring's area adds its two end
  // discs.
  const double torusV = 2 * kPi * kPi * 3 * 0.25, torusA = 4 * kPi * kPi * 3 * 0.5;
  // The two ends are 4.5 each (wall 3, gable 1, and 0.5 below the base), the side walls 2 * 5 *
  // 1.5 = 15. The roof slopes are sqrt(2) wide and those of the underside sqrt(1.25), two of each
  // and 5 long.
  const double blockA = 9 + 15 + 10 * std::sqrt(2.0) + 10 * std::sqrt(1.25);
  // The outer frustum less the bore, which comes to 10 pi. The area below adds the outer and inner
  // sides and the flat rings at the foot and the top.
  const double tubeV = Frustum(2, 1.5, 4) - Frustum(1, 0.5, 4);
  const double tubeA =
      LateralCone(2, 1.5, 4) + LateralCone(1, 0.5, 4) + kPi * (4 - 1) + kPi * (2.25 - 0.25);
  // Expected values are for the ideal round shape, so shapes of few segments have 0 there and are
  // checked only for being closed and facing outward. The L prism shows the flat case: area 6 by
  // height 2 gives 12, and two faces of 6 plus the outline of 14 by 2 give 40.
  return {
      {"L prism", Polygon(kL, 2), 12, 40, true, {0, 0, 0}, {4, 3, 2}},
      {"plain block", Block(0, 5, -1, 1, 0, 0, 1, 1), 10, 34, true, {0, -1, 0}, {5, 1, 1}},
      {"block with roof and floor",
       Block(0, 5, -1, 1, 0, 0.5, 2, 3),
       22.5,
       blockA,
       true,
       {0, -1, 0},
       {5, 1, 3}},
      {"cone",
       Cone(2, 0, 3),
       4 * kPi,
       LateralCone(2, 0, 3) + 4 * kPi,
       true,
       {-2, -2, 0},
       {2, 2, 3}},
      {"frustum",
       Cone(2, 1, 3),
       7 * kPi,
       LateralCone(2, 1, 3) + 5 * kPi,
       true,
       {-2, -2, 0},
       {2, 2, 3}},
      {"cone standing on its point", Cone(0, 1, 2), Frustum(0, 1, 2), 0, false, {}, {}},
      {"cone of 3 segments", Cone(1, 0.5, 1, 3), 0, 0, false, {}, {}},
      {"tube", Tube(1, 0.5, 2, 1.5, 4), tubeV, tubeA, true, {-2, -2, 0}, {2, 2, 4}},
      {"rod", Tube(0, 0, 1, 1, 2), 2 * kPi, 6 * kPi, false, {}, {}},
      {"tube closed at its foot",
       Tube(0, 0.5, 1, 1, 2),
       2 * kPi - Frustum(0, 0.5, 2),
       0,
       false,
       {},
       {}},
      {"ring", Ring(3, 1, 360), torusV, torusA, false, {}, {}},
      {"quarter ring", Ring(3, 1, 90), torusV / 4, torusA / 4 + 2 * kPi * 0.25, false, {}, {}},
      {"three quarter ring", Ring(3, 1, 270), torusV * 3 / 4, 0, false, {}, {}},
      {"ring of one step", Ring(2, 0.5, 10, 3), 0, 0, false, {}, {}},
      {"hemisphere", Dome(2, 2), 16 * kPi / 3, 12 * kPi, true, {-2, -2, 0}, {2, 2, 2}},
      {"flat dome",
       Dome(3, 1.5),
       9 * kPi,
       HalfOblateArea(3, 1.5) + 9 * kPi,
       true,
       {-3, -3, 0},
       {3, 3, 1.5}},
      {"dome of 3 segments", Dome(1, 1, 3), 0, 0, false, {}, {}},
      {"tapered oval tube",
       OvalTube(2, 1, 1, 0.5),
       kPi * 0.5 * 1.75 / 3,
       0,
       true,
       {-0.5, -1, -0.5},
       {0.5, 1, 0.5}},
      {"oval tube", OvalTube(3, 1, 2, 0), 2 * kPi * 1.5 * 0.5, 0, false, {}, {}},
      {"straight rail", Rail(RailProfile(0), 10, 0, 0), 5.4, 0, true, {0, -0.5, 0}, {10, 0.5, 1}},
      // Pappus: the centroid 2 to the left runs on a radius of 18.
      {"curved rail", Rail(RailProfile(2), 0, 20, 90), 0.54 * kPi / 2 * 18, 0, false, {}, {}},
      {"rail round a whole circle",
       Rail(RailProfile(2), 0, 20, 360),
       0.54 * 2 * kPi * 18,
       0,
       false,
       {},
       {}},
      {"rock", Rock(7, 0.4), 0, 0, false, {}, {}},
      {"smooth rock of 3 segments", Rock(1, 0, 3), 0, 0, false, {}, {}},
      {"rough rock of 7 segments", Rock(99, 0.9, 7), 0, 0, false, {}, {}},
  };
}

TEST(DesignShapes, ClosedShapesAreWatertightAndMatchTheirFormulas) {
  for (const SolidCase& c : Solids()) {
    SCOPED_TRACE(c.name);
    const std::vector<DesignVertex> t = Triangles(c.part);
    // Must stop the case here, because Box reads the first vertex.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(Watertight(t), "");
    // Smooth normals follow the surface: at 64 segments within 12 degrees of every face.
    const bool fine = c.part.segments >= 64 && c.part.shape != SHAPE_ROCK;
    // At 64 segments neighbouring sides turn by 360 / 64 = 5.6 degrees, so 12 leaves room for
    // smooth normals. Coarse shapes and the rock need only normals that do not point against their
    // faces.
    EXPECT_EQ(BadVertices(t, fine ? std::cos(12 * kPi / 180) : 0), 0);
    const double volume = Volume(t), area = Area(t);
    // A shape turned inside out would still be watertight; its negative volume gives it away.
    EXPECT_GT(volume, 0);
    if (c.volume > 0) {
      EXPECT_NEAR(volume / c.volume, 1, 0.01) << volume << " vs " << c.volume;
    }
    if (c.area > 0) {
      EXPECT_NEAR(area / c.area, 1, 0.01) << area << " vs " << c.area;
    }
    std::string measured;  // the errors, for the log
    if (c.volume > 0) measured += " volume " + std::to_string(100 * (volume / c.volume - 1)) + " %";
    if (c.area > 0) measured += " area " + std::to_string(100 * (area / c.area - 1)) + " %";
    if (!measured.empty()) std::printf("%-28s%s\n", c.name, measured.c_str());
    // Round shapes reach their full radius on both axes only if points lie there, which their 64
    // segments, a multiple of 4, allow.
    if (c.box) {
      float lo[3], hi[3];
      Box(t, lo, hi);
      for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(lo[k], c.lo[k]) << "axis " << k;
        EXPECT_FLOAT_EQ(hi[k], c.hi[k]) << "axis " << k;
      }
    }
  }
}

TEST(DesignShapes, FlatPolygonFacesUpAndCoversItsOutline) {
  const std::vector<DesignVertex> t = Triangles(Polygon(kL, 0));
  ASSERT_FALSE(t.empty());
  double area = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    // The outline is given clockwise, so this fails if the shape does not turn it round.
    EXPECT_GT(Cross(t[i], t[i + 1], t[i + 2], 2), 0) << "triangle " << i / 3;
    area += Cross(t[i], t[i + 1], t[i + 2], 2) / 2;
  }
  // Triangles that overlapped or left a gap would change the sum. The tolerance can be this tight
  // because the outline's small whole numbers are exact as floats.
  EXPECT_NEAR(area, 6, 1e-9);
  EXPECT_EQ(BadVertices(t), 0);
  for (const DesignVertex& v : t) EXPECT_EQ(v.p[2], 0.0f);
}

TEST(DesignShapes, OpenShapesLeaveTheirEndsOut) {
  DesignPart cone = Cone(2, 1, 3);
  cone.open = 1;
  DesignPart dome = Dome(2, 2);
  dome.open = 1;
  const struct {
    const char* name;
    DesignPart part;
    // What is left is the side alone: for the dome of radius 2 that is 8 pi, against 12 pi with
    // its base.
    double area;
  } cases[] = {{"cone", cone, LateralCone(2, 1, 3)}, {"dome", dome, 8 * kPi}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DesignVertex> t = Triangles(c.part);
    EXPECT_NEAR(Area(t) / c.area, 1, 0.01);
    // The edges along the open rim have no reverse, so the check must find something.
    EXPECT_NE(Watertight(t), "");
    EXPECT_EQ(BadVertices(t), 0);
  }
}

TEST(DesignShapes, RockFollowsItsSeed) {
  const std::vector<DesignVertex> a = Triangles(Rock(7, 0.4)), b = Triangles(Rock(7, 0.4));
  const std::vector<DesignVertex> other = Triangles(Rock(8, 0.4));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  // Equal seeds must give the same bytes, not just close values. The sizes are compared first
  // because memcmp reads the first one's length from both.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(DesignVertex)), 0);
  // The seed moves points but does not change how many triangles there are.
  ASSERT_EQ(a.size(), other.size());
  EXPECT_NE(std::memcmp(a.data(), other.data(), a.size() * sizeof(DesignVertex)), 0);

  // Without roughness it is the ellipsoid (3, 2, 1.5) resting on z=0. With it, it still rests
  // there, every point within the roughness of that ellipsoid's extent, and it is changed.
  const std::vector<DesignVertex> smooth = Triangles(Rock(7, 0)), rough = a;
  for (const DesignVertex& v : smooth) {
    // The ellipsoid's centre is at z = 1.5, its own half-height, which is what puts its lowest
    // point at 0.
    const double x = v.p[0] / 3, y = v.p[1] / 2, z = (v.p[2] - 1.5) / 1.5;
    EXPECT_NEAR(x * x + y * y + z * z, 1, 1e-5);
  }
  float lo[3], hi[3];
  Box(smooth, lo, hi);
  EXPECT_EQ(lo[2], 0.0f);
  Box(rough, lo, hi);
  EXPECT_EQ(lo[2], 0.0f);
  // Roughness 0.4 may stretch an extent to 1.4 times its size. For z that is the full height, 2 *
  // 1.5 * 1.4, as the rock stands on z = 0; the low side of z is therefore left out of the loop
  // below.
  const float most[3] = {3 * 1.4f, 2 * 1.4f, 3 * 1.4f};
  for (int k = 0; k < 3; k++) {
    EXPECT_LE(hi[k], most[k]) << "axis " << k;
    if (k < 2) {
      EXPECT_GE(lo[k], -most[k]) << "axis " << k;
    }
  }
  ASSERT_EQ(smooth.size(), rough.size());
  double moved = 0;
  for (size_t i = 0; i < smooth.size(); i++) {
    // Vertex i of both rocks is the same point of the mesh, which the equal sizes support. Only x
    // and y are compared, so a mere shift in height does not count as a change.
    moved = std::max(moved, std::hypot(double(smooth[i].p[0]) - rough[i].p[0],
                                       smooth[i].p[1] - rough[i].p[1]));
  }
  EXPECT_GT(moved, 0.1);
}

TEST(DesignShapes, RefusesValuesThatMakeNoShape) {
  // Apart from the segment count this cone and the dome below are valid, so nothing else can be
  // refused. Their 2 and 257 lie just outside the range on either side.
  DesignPart fewSegments = Cone(1, 1, 1);
  fewSegments.segments = 2;
  DesignPart manySegments = Dome(1, 1);
  manySegments.segments = 257;
  // A wrong value must give exactly the message beside it. The NaN radius is here because it is
  // neither above nor below 0. In the crossing outline the first side meets the third at x = 2/3,
  // while its signed area is not 0, so it is not refused for lack of area.
  const struct {
    DesignPart part;
    const char* error;
  } cases[] = {
      {Cone(-1, 1, 1), "Radius0 must not be below 0"},
      {Cone(0, 0, 1), "Radius0 or Radius1 must be above 0"},
      {Cone(1, 0, 0), "Height must be above 0"},
      {fewSegments, "Segments must be from 3 to 256"},
      {manySegments, "Segments must be from 3 to 256"},
      {Block(1, 1, 0, 1, 0, 0, 1, 1), "X1 must be above X0"},
      {Block(0, 1, 0, 1, 0, 1, 1, 1), "Eave must be above Base"},
      {Block(0, 1, 0, 1, 0.5, 0, 1, 1), "Bottom must not be above Base"},
      {Block(0, 1, 0, 1, 0, 0, 1, 0.5), "Ridge must not be below Eave"},
      {Tube(1, 0.5, 1, 2, 1), "Outer0 must be above Inner0"},
      {Tube(0.5, 2, 1, 2, 1), "Outer1 must be above Inner1"},
      {Ring(1, 2, 360), "Thickness must be below twice Radius"},
      {Ring(3, 1, 0), "Sweep must be above 0"},
      {Dome(NAN, 1), "Radius must be above 0"},
      {OvalTube(1, 1, 1, 1), "Taper must be from 0 to below 1"},
      {Polygon({{0, 0}, {1, 0}}, 1), "Points must hold at least 3 different points"},
      {Polygon({{0, 0}, {1, 0}, {2, 0}}, 1), "Points must enclose an area"},
      {Polygon(kL, -1), "Height must not be below 0"},
      {Polygon({{0, 0}, {2, 2}, {2, 0}, {0, 1}}, 1), "Points must not cross itself"},
      {Rail(RailProfile(0), 0, 0, 0), "Length must be above 0"},
      {Rail(RailProfile(0), 0, 0.4, 90), "Radius must be above the Profile's largest x"},
      {Rail(RailProfile(0), 0, 20, 400), "Angle must not be above 360"},
      {Rock(1, 1), "Roughness must be from 0 to below 1"},
  };
  for (const auto& c : cases) {
    // Starts with one surface in it, so that the size check below shows a refused shape adding and
    // removing none.
    std::vector<DesignSurface> out(1);
    std::string error;
    EXPECT_EQ(DesignShapeBuild(c.part, &out, &error), 0) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(out.size(), 1u) << c.error;
  }
}

TEST(DesignShapes, SurfacesBecomeTrianglesOfTheirFacing) {
  // Vertex i sits at (i, i % 2, 0) and carries i in its texture; vertex 5 repeats vertex 3's
  // place, so the strip's and the fan's triangles through both are dropped.
  auto surface = [](int mode, std::vector<int> ids) {
    DesignSurface s;
    s.mode = mode;
    for (int i : ids) {
      DesignVertex v = {};
      // Vertex 5 takes the place of 3 but keeps 5 in its texture, so the result still tells which
      // of the two was used.
      const int place = i == 5 ? 3 : i;
      v.p[0] = static_cast<float>(place), v.p[1] = static_cast<float>(place % 2);
      v.t[0] = static_cast<float>(i);
      s.v.push_back(v);
    }
    return s;
  };
  // Every second triangle of a strip has its first two corners swapped to keep the facing: 0 1 2,
  // then 2 1 3. In the fan, 0 3 5 drops out and 0 5 4 stays. In the plain list, 3 5 4 has no area,
  // and the last two vertices make no whole triangle.
  const struct {
    DesignSurface s;
    std::vector<int> expect;
  } cases[] = {
      {surface(DESIGN_MODE_STRIP, {0, 1, 2, 3, 4}), {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {surface(DESIGN_MODE_STRIP, {0, 1, 2, 3, 5, 4}), {0, 1, 2, 2, 1, 3}},
      {surface(DESIGN_MODE_FAN, {0, 1, 2, 3, 5, 4}), {0, 1, 2, 0, 2, 3, 0, 5, 4}},
      {surface(DESIGN_MODE_TRIANGLES, {0, 1, 2, 3, 5, 4, 2, 1}), {0, 1, 2}},
  };
  for (const auto& c : cases) {
    std::vector<DesignVertex> t;
    DesignSurfacesTriangles({c.s}, &t);
    std::vector<int> got;
    for (const DesignVertex& v : t) got.push_back(static_cast<int>(v.t[0]));
    // The order of the corners counts too, so the same triangle begun at another corner would
    // fail.
    EXPECT_EQ(got, c.expect) << "mode " << c.s.mode;
  }
}

}  // namespace
