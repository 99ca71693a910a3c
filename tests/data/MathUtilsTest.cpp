// Vector, distance and angle math over Point3D / Vector3D; colours; RandFloat.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "MathUtils.h"
#include "TestSupport.h"

namespace {

testing::AssertionResult Near(const Point3D& p, float x, float y, float z, float eps = 1e-4f) {
  if (std::fabs(p.x - x) <= eps && std::fabs(p.y - y) <= eps && std::fabs(p.z - z) <= eps)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z
                                     << ") is not near (" << x << ", " << y << ", " << z << ")";
}

constexpr double kPi = 3.14159265358979323846;

Point3D P(float x, float y, float z) { return Point3D{{x}, {y}, {z}}; }

const Point3D kSentinel = P(-777.0f, -777.0f, -777.0f);

bool IsSentinel(const Point3D& p) {
  return p.x == kSentinel.x && p.y == kSentinel.y && p.z == kSentinel.z;
}

}  // namespace

// ---- Headings ----------------------------------------------------------------------------

TEST(MathUtils, PointHAngleQuadrants) {
  const struct {
    float dx, dy, heading;
  } cases[] = {
      {-1, -1, -135}, {1, -1, -45}, {-1, 0, 180}, {0, 1, 90},          {0, -1, -90},
      {1, 0, 0},      {1, 1, 45},   {-1, 1, 135}, {1, 1.7320508f, 60}, {-2, -0.001f, -179.97135f},
  };
  const Point3D origins[] = {P(0, 0, 0), P(3, -2, 7)};
  for (const Point3D& a : origins) {
    for (const auto& c : cases) {
      SCOPED_TRACE("from (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") by (" +
                   std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")");
      const Point3D b = P(a.x + c.dx, a.y + c.dy, a.z + 5);
      const float h = PointHAngle(&a, &b);
      EXPECT_NEAR(h, c.heading, 1e-3f);
      EXPECT_GT(h, -180.0f);
      EXPECT_LE(h, 180.0f);
    }
  }
}

TEST(MathUtils, PointVAngleIsPositiveDownwardAndNegativeUpward) {
  const struct {
    Point3D a, b;
    float angle;
  } cases[] = {
      {P(0, 0, 0), P(1, 0, -1), 45},          {P(0, 0, 0), P(1, 0, 1), -45},
      {P(0, 0, 0), P(0, 1, -1.7320508f), 60}, {P(0, 0, 0), P(3, 4, 0), 0},
      {P(5, 5, 10), P(6, 5, 9), 45},          {P(5, 5, 10), P(5, 7, 12), -45},
      {P(1, 2, 3), P(-2, 5, 3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("to (" + std::to_string(c.b.x) + ", " + std::to_string(c.b.y) + ", " +
                 std::to_string(c.b.z) + ")");
    EXPECT_NEAR(PointVAngle(&c.a, &c.b), c.angle, 0.05f);
  }
}

// Diagonals such as (1, 1) are where the rounded lengths make the cosine slightly exceed 1.
TEST(MathUtils, PointVAngleOfLevelLinesIsNeverNaN) {
  const Point3D a = P(0, 0, 0);
  for (int x = -6; x <= 6; x++) {
    for (int y = -6; y <= 6; y++) {
      if (x == 0 && y == 0) continue;
      const Point3D b = P(static_cast<float>(x), static_cast<float>(y), 0);
      const float v = PointVAngle(&a, &b);
      EXPECT_FALSE(std::isnan(v)) << "to (" << x << ", " << y << ", 0)";
      EXPECT_NEAR(v, 0.0f, 0.05f) << "to (" << x << ", " << y << ", 0)";
    }
  }
}

// ---- Arcs --------------------------------------------------------------------------------

struct ArcCase {
  const char* name;
  float startAngle;
  float arcAngle;
  int count;
};

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class ArcPoints : public testing::TestWithParam<ArcCase> {};

// Centre (10, 20), radius 5; z runs from 1 to 3. The end points' x and y are far away to show
// that only their heights are used.
TEST_P(ArcPoints, OnePointPerFiveDegrees) {
  const ArcCase& c = GetParam();
  const Point3D centre = P(10, 20, -50);
  const Point3D start = P(500, -500, 1);
  const Point3D end = P(-500, 500, 3);
  Point3D out[40];
  for (Point3D& p : out) p = kSentinel;
  const int n = PointsOnArc(out, &start, &end, &centre, 5.0f, c.startAngle, c.arcAngle, 40);
  ASSERT_EQ(n, c.count);
  const float step = c.count > 1 ? c.arcAngle / static_cast<float>(c.count - 1) : 0.0f;
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE("point " + std::to_string(i));
    const double deg = c.startAngle + step * i;
    const float f = c.count > 1 ? static_cast<float>(i) / static_cast<float>(c.count - 1) : 0.0f;
    const float x = 10.0f + 5.0f * static_cast<float>(std::sin(deg * kPi / 180.0));
    const float y = 20.0f + 5.0f * static_cast<float>(std::cos(deg * kPi / 180.0));
    EXPECT_TRUE(Near(out[i], x, y, 1.0f + 2.0f * f, 1e-3f));
  }
  for (int i = n; i < 40; i++) EXPECT_TRUE(IsSentinel(out[i])) << "written at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcPoints,
    testing::Values(ArcCase{"Ninety", 0, 90, 19}, ArcCase{"TwelveGivesSixDegreeSteps", 0, 12, 3},
                    ArcCase{"TwoGivesOnePoint", 0, 2, 1}, ArcCase{"HalfStepRoundsUp", 0, 12.5f, 4},
                    ArcCase{"SevenAndAHalf", 0, 7.5f, 3}, ArcCase{"FromOneEighty", 180, 90, 19},
                    ArcCase{"ZeroArcOnePoint", 30, 0, 1},
                    ArcCase{"SmallNegativeRoundsToOnePoint", 45, -2, 1}),
    [](const testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

TEST(MathUtils, PointsOnArcAnglesRunFromPlusYTowardsPlusX) {
  const Point3D centre = P(10, 20, 0);
  const Point3D start = P(0, 0, 1);
  const Point3D end = P(0, 0, 3);
  Point3D out[19];
  ASSERT_EQ(PointsOnArc(out, &start, &end, &centre, 5.0f, 0.0f, 90.0f, 19), 19);
  EXPECT_TRUE(Near(out[0], 10, 25, 1));
  EXPECT_TRUE(Near(out[9], 10 + 5 * std::sin(45 * D2R), 20 + 5 * std::cos(45 * D2R), 2));
  EXPECT_TRUE(Near(out[18], 15, 20, 3));
}

TEST(MathUtils, PointsOnArcZeroArcHasNoNaN) {
  const Point3D centre = P(0, 0, 0);
  const Point3D start = P(0, 0, 2);
  const Point3D end = P(0, 0, 8);
  Point3D out[2] = {kSentinel, kSentinel};
  ASSERT_EQ(PointsOnArc(out, &start, &end, &centre, 4.0f, 90.0f, 0.0f, 2), 1);
  EXPECT_TRUE(Near(out[0], 4, 0, 2));
  EXPECT_TRUE(IsSentinel(out[1]));
}

TEST(MathUtils, PointsOnArcNegativeArcWritesNothing) {
  const struct {
    float arc;
    int ret;
  } cases[] = {{-90, -17}, {-7.5f, -1}, {-3, 0}};
  const Point3D centre = P(0, 0, 0), start = P(0, 0, 0), end = P(0, 0, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE("arc " + std::to_string(c.arc));
    Point3D out[20];
    for (Point3D& p : out) p = kSentinel;
    EXPECT_EQ(PointsOnArc(out, &start, &end, &centre, 5.0f, 0.0f, c.arc, 20), c.ret);
    for (const Point3D& p : out) EXPECT_TRUE(IsSentinel(p));
  }
}

TEST(MathUtils, PointsOnArcNeverWritesPastOutMax) {
  const Point3D centre = P(10, 20, 0), start = P(0, 0, 1), end = P(0, 0, 3);
  const struct {
    int outMax;
    int ret;
  } cases[] = {{5, 5}, {1, 1}, {0, 0}, {-3, 0}, {18, 18}, {19, 19}, {25, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE("outMax " + std::to_string(c.outMax));
    Point3D out[26];
    for (Point3D& p : out) p = kSentinel;
    EXPECT_EQ(PointsOnArc(out, &start, &end, &centre, 5.0f, 0.0f, 90.0f, c.outMax), c.ret);
    for (int i = 0; i < c.ret; i++) {
      const double deg = 5.0 * i;
      EXPECT_TRUE(Near(out[i], 10 + 5 * static_cast<float>(std::sin(deg * kPi / 180)),
                       20 + 5 * static_cast<float>(std::cos(deg * kPi / 180)), 1 + 2 * i / 18.0f,
                       1e-3f))
          << "point " << i;
    }
    for (int i = c.ret; i < 26; i++) EXPECT_TRUE(IsSentinel(out[i])) << "written at " << i;
  }
}

// ---- Comparisons -------------------------------------------------------------------------

TEST(MathUtils, PointsAreCloseIsABoxOfTwo) {
  const struct {
    Point3D b;
    int close;
  } cases[] = {
      {P(2, 0, 0), 1},      {P(2.01f, 0, 0), 0}, {P(0, -2, 0), 1},   {P(0, 2.01f, 0), 0},
      {P(0, 0, -2.01f), 0}, {P(2, 2, 0), 1},     {P(-2, -2, -2), 1}, {P(1, 1, 2.5f), 0},
  };
  const Point3D a = P(0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE("b (" + std::to_string(c.b.x) + ", " + std::to_string(c.b.y) + ", " +
                 std::to_string(c.b.z) + ")");
    EXPECT_EQ(PointsAreClose(&a, &c.b), c.close);
    EXPECT_EQ(PointsAreClose(&c.b, &a), c.close);
  }
}

TEST(MathUtils, PointsAreEqualComparesBytes) {
  const Point3D a = P(1, 2, 3);
  const Point3D same = P(1, 2, 3);
  const Point3D nudged = P(1, 2, std::nextafter(3.0f, 4.0f));
  const Point3D zero = P(0, 0, 0);
  const Point3D negZero = P(-0.0f, 0, 0);
  const Point3D withNan = P(NAN, 0, 0);
  const Point3D nanCopy = withNan;
  EXPECT_EQ(PointsAreEqual(&a, &same), 1);
  EXPECT_EQ(PointsAreEqual(&a, &nudged), 0);
  EXPECT_EQ(PointsAreEqual(&zero, &negZero), 0);
  EXPECT_EQ(PointsAreEqual(&withNan, &nanCopy), 1);
}

TEST(MathUtils, VectorsAreSimilarUpToNinetyDegrees) {
  const struct {
    Vector3D a, b;
    int similar;
  } cases[] = {
      {XP, YP, 1},
      {XP, ZN, 1},
      {ZP, ZP, 1},
      {XP, XN, 0},
      {P(1, 1, 0), P(-1, 0.5f, 0), 0},
      {P(1, 0, 0), P(0.001f, 5, 0), 1},
      {P(1, 0, 0), P(-0.001f, 5, 0), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VectorsAreSimilar(&c.a, &c.b), c.similar)
        << "(" << c.a.i << ", " << c.a.j << ", " << c.a.k << ") and (" << c.b.i << ", " << c.b.j
        << ", " << c.b.k << ")";
  }
}

// ---- Products and combinations -----------------------------------------------------------

TEST(MathUtils, CrossProdIsRightHanded) {
  const struct {
    Vector3D a, b, r;
  } cases[] = {
      {XP, YP, ZP},
      {YP, ZP, XP},
      {ZP, XP, YP},
      {YP, XP, ZN},
      {P(1, 2, 3), P(4, 5, 6), P(-3, 6, -3)},
      {P(1, 2, 3), P(2, 4, 6), P(0, 0, 0)},
  };
  for (const auto& c : cases) {
    Vector3D out = kSentinel;
    EXPECT_EQ(CrossProd(&out, &c.a, &c.b), &out);
    EXPECT_TRUE(Near(out, c.r.i, c.r.j, c.r.k));
  }
}

TEST(MathUtils, DirectionsAndAverages) {
  const Point3D a = P(1, 2, 3);
  const Point3D b = P(4, 6, 3);
  Vector3D v;
  DiffVect(&v, &a, &b);
  EXPECT_TRUE(Near(v, 3, 4, 0));  // from a to b
  EXPECT_FLOAT_EQ(Magnitude(&v), 5.0f);
  EXPECT_FLOAT_EQ(DistPointToPoint(&a, &b), 5.0f);
  EXPECT_FLOAT_EQ(SegmentLen(&b, &a), 5.0f);
  EXPECT_FLOAT_EQ(DotProd(&v, &v), 25.0f);
  EXPECT_EQ(Normalize(&v), &v);
  EXPECT_TRUE(Near(v, 0.6f, 0.8f, 0));
  EXPECT_EQ(NegateVect(&v), &v);
  EXPECT_TRUE(Near(v, -0.6f, -0.8f, 0));

  Point3D p = a;
  EXPECT_EQ(OffsetPoint(&p, &v, 5), &p);
  EXPECT_TRUE(Near(p, -2, -2, 3));

  Point3D m;
  AveragePoints(&m, &a, &b);
  EXPECT_TRUE(Near(m, 2.5f, 4, 3));
  Point3D w = a;
  AveragePointWeighted(&w, &b, 0.25f);
  EXPECT_TRUE(Near(w, 1.75f, 3, 3));
  Vector3D wv;
  WeightedAverageVector(&wv, &a, &b, 0.25f);
  EXPECT_TRUE(Near(wv, 1.75f, 3, 3));
  Point3D h = a;
  AveragePoint(&h, &b);
  EXPECT_TRUE(Near(h, 2.5f, 4, 3));

  // Counter-clockwise seen from above gives the upward normal.
  const Point3D o = P(5, 5, 1), ox = P(7, 5, 1), oy = P(5, 9, 1);
  Vector3D n;
  UnitNormal(&n, &o, &ox, &oy);
  EXPECT_TRUE(Near(n, 0, 0, 1));
  UnitNormal(&n, &o, &oy, &ox);
  EXPECT_TRUE(Near(n, 0, 0, -1));
}

// ---- Distance to a line ------------------------------------------------------------------

TEST(MathUtils, DistPointToLineAlwaysWritesAndTellsIfOnSegment) {
  const struct {
    const char* what;
    Point3D p, a, b;
    float tol;
    int ret;
    Point3D closest;
    float dist;
  } cases[] = {
      {"middle", P(5, 3, 0), P(0, 0, 0), P(10, 0, 0), 0.01f, 1, P(5, 0, 0), 3},
      {"t 0.005 near a", P(0.05f, 3, 0), P(0, 0, 0), P(10, 0, 0), 0.01f, 0, P(0.05f, 0, 0), 3},
      {"t 0.995 near b", P(9.95f, -3, 0), P(0, 0, 0), P(10, 0, 0), 0.01f, 0, P(9.95f, 0, 0), 3},
      {"before a", P(-2, 1, 0), P(0, 0, 0), P(10, 0, 0), 0.01f, 0, P(-2, 0, 0), 1},
      {"beyond b", P(12, 0, 4), P(0, 0, 0), P(10, 0, 0), 0.01f, 0, P(12, 0, 0), 4},
      {"at lower bound", P(0.25f, 1, 0), P(0, 0, 0), P(1, 0, 0), 0.25f, 1, P(0.25f, 0, 0), 1},
      {"at upper bound", P(0.75f, 1, 0), P(0, 0, 0), P(1, 0, 0), 0.25f, 1, P(0.75f, 0, 0), 1},
      // The upper bound 1 - tol is taken in double: 0.99f lies above 1 - (double)0.01f.
      {"upper bound in double", P(0.99f, 1, 0), P(0, 0, 0), P(1, 0, 0), 0.01f, 0, P(0.99f, 0, 0),
       1},
      {"slanted", P(3, 1, 2), P(1, 1, 1), P(3, 3, 3), 0.01f, 1, P(2, 2, 2), std::sqrt(2.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Point3D closest = kSentinel;
    float dist = -1;
    EXPECT_EQ(DistPointToLine(&c.p, &c.a, &c.b, &closest, &dist, c.tol), c.ret);
    EXPECT_TRUE(Near(closest, c.closest.x, c.closest.y, c.closest.z));
    EXPECT_NEAR(dist, c.dist, 1e-4f);
  }
}

// ---- Line and plane ----------------------------------------------------------------------

TEST(MathUtils, RayPlaneIntersect) {
  const struct {
    const char* what;
    Point3D p;
    Vector3D d;
    Point3D q;
    Vector3D u, w;
    Point3D hit;
  } cases[] = {
      {"straight down", P(1, 2, 5), P(0, 0, -1), P(0, 0, 0), XP, YP, P(1, 2, 0)},
      {"slanted", P(0, 0, 2), P(1, 1, -1), P(0, 0, 0), XP, YP, P(2, 2, 0)},
      {"raised plane, flipped normal", P(0, 0, 0), P(0, 0, 1), P(0, 0, 3), YP, XP, P(0, 0, 3)},
      {"upright plane", P(0, 1, 1), P(2, 0, 0), P(4, 0, 0), YP, ZP, P(4, 1, 1)},
      {"behind the start", P(0, 0, 2), P(0, 0, 1), P(0, 0, 0), XP, YP, P(0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Point3D out = kSentinel;
    EXPECT_EQ(RayPlaneIntersect(&out, &c.p, &c.d, &c.q, &c.u, &c.w), 1);
    EXPECT_TRUE(Near(out, c.hit.x, c.hit.y, c.hit.z));
  }
}

TEST(MathUtils, RayPlaneIntersectParallelLeavesOutUntouched) {
  const Point3D q = P(0, 0, 0);
  const Point3D above = P(0, 0, 2);
  const Point3D inPlane = P(1, 1, 0);
  const Vector3D along = P(1, 0, 0);
  const Vector3D diagonal = P(1, 1, 0);
  Point3D out = kSentinel;
  EXPECT_EQ(RayPlaneIntersect(&out, &above, &along, &q, &XP, &YP), 0);
  EXPECT_TRUE(IsSentinel(out));
  EXPECT_EQ(RayPlaneIntersect(&out, &inPlane, &diagonal, &q, &XP, &YP), 0);
  EXPECT_TRUE(IsSentinel(out));
}

// ---- Null arguments ----------------------------------------------------------------------

TEST(MathUtils, NullPointersWriteNothing) {
  const Point3D a = P(1, 2, 3);
  const Point3D b = P(4, 5, 6);
  Point3D out = kSentinel;
  float dist = -1;

  EXPECT_EQ(SetPoint(nullptr, 1, 2, 3), nullptr);
  EXPECT_EQ(SetVector(nullptr, 1, 2, 3), nullptr);
  EXPECT_EQ(OffsetPoint(&out, nullptr, 2), nullptr);
  EXPECT_EQ(OffsetPoint(nullptr, &a, 2), nullptr);
  EXPECT_EQ(AveragePoints(&out, nullptr, &b), nullptr);
  EXPECT_EQ(AveragePoints(&out, &a, nullptr), nullptr);
  EXPECT_EQ(AveragePoint(&out, nullptr), nullptr);
  EXPECT_EQ(AveragePointWeighted(&out, nullptr, 0.5f), nullptr);
  EXPECT_EQ(WeightedAverageVector(&out, &a, nullptr, 0.5f), nullptr);
  EXPECT_EQ(DiffVect(&out, nullptr, &b), nullptr);
  EXPECT_EQ(CrossProd(&out, &a, nullptr), nullptr);
  EXPECT_EQ(UnitNormal(&out, &a, &b, nullptr), nullptr);
  EXPECT_EQ(NegateVect(nullptr), nullptr);
  EXPECT_EQ(Normalize(nullptr), nullptr);
  EXPECT_TRUE(IsSentinel(out));

  EXPECT_EQ(DotProd(nullptr, &a), 0.0f);
  EXPECT_EQ(Magnitude(nullptr), 0.0f);
  EXPECT_EQ(DistPointToPoint(&a, nullptr), 0.0f);
  EXPECT_EQ(SegmentLen(nullptr, &b), 0.0f);
  EXPECT_EQ(PointsAreEqual(nullptr, nullptr), 0);
  EXPECT_EQ(PointsAreClose(&a, nullptr), 0);
  EXPECT_EQ(VectorsAreSimilar(nullptr, &a), 0);
  EXPECT_EQ(PointHAngle(nullptr, &b), 0.0f);
  EXPECT_EQ(PointVAngle(&a, nullptr), 0.0f);

  EXPECT_EQ(DistPointToLine(&a, &a, &b, &out, nullptr, 0.01f), 0);
  EXPECT_TRUE(IsSentinel(out));
  EXPECT_EQ(DistPointToLine(&a, &a, &b, nullptr, &dist, 0.01f), 0);
  EXPECT_EQ(dist, -1.0f);
  EXPECT_EQ(DistPointToLine(nullptr, &a, &b, &out, &dist, 0.01f), 0);
  EXPECT_TRUE(IsSentinel(out));
  EXPECT_EQ(dist, -1.0f);

  EXPECT_EQ(RayPlaneIntersect(&out, &a, &ZN, &b, &XP, nullptr), 0);
  EXPECT_TRUE(IsSentinel(out));
  EXPECT_EQ(PointsOnArc(&out, &a, &b, nullptr, 5, 0, 90, 1), 0);
  EXPECT_TRUE(IsSentinel(out));
  EXPECT_EQ(PointsOnArc(nullptr, &a, &b, &a, 5, 0, 90, 19), 0);

  CaptureStdoutBegin();
  PrintPoint3D("label", nullptr);
  EXPECT_EQ(CaptureStdoutEnd(), "");
}

// ---- Constants and output ----------------------------------------------------------------

TEST(MathUtils, BlackIsDarkGreyAndGrassIsGreen) {
  const float black[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  const float grass[4] = {0.4f, 0.5f, 0.2f, 1.0f};
  for (int i = 0; i < 4; i++) {
    EXPECT_FLOAT_EQ(BLACK[i], black[i]) << "BLACK[" << i << "]";
    EXPECT_FLOAT_EQ(GRASS[i], grass[i]) << "GRASS[" << i << "]";
  }
  EXPECT_GT(BLACK[0], DKGRAY[0]);  // lighter than the dark grey
  EXPECT_FLOAT_EQ(DKGRAY[0], 0.15f);
}

TEST(MathUtils, PrintPoint3DFormat) {
  const Point3D p = P(1.5f, -2.0f, 123.456f);
  CaptureStdoutBegin();
  PrintPoint3D("Head", &p);
  EXPECT_EQ(CaptureStdoutEnd(), "\nHead (x=1.50   , y=-2.00  , z=123.46 )");
}

// ---- Random numbers ----------------------------------------------------------------------

TEST(MathUtils, RandFloatStaysInRangeAndCoversIt) {
  std::srand(12345);
  const struct { float lo, hi; } ranges[] = {{-2.0f, 3.0f}, {0.0f, 1.0f}, {10.0f, 11.0f}};
  for (const auto& r : ranges) {
    SCOPED_TRACE("range " + std::to_string(r.lo) + " .. " + std::to_string(r.hi));
    float lo = r.hi, hi = r.lo;
    for (int i = 0; i < 100000; i++) {
      const float v = RandFloat(r.lo, r.hi);
      ASSERT_GE(v, r.lo);
      ASSERT_LT(v, r.hi);
      lo = std::fmin(lo, v);
      hi = std::fmax(hi, v);
    }
    const float span = r.hi - r.lo;
    EXPECT_LT(lo, r.lo + 0.01f * span);
    EXPECT_GT(hi, r.hi - 0.01f * span);
  }
}

// The largest values the generator returns (from 2^31 - 64 up) round to 2^31 as a float.
// Find such a draw in a fixed sequence and replay it through RandFloat.
TEST(MathUtils, RandFloatTopDrawStaysBelowHi) {
  if (RAND_MAX != INT_MAX) GTEST_SKIP() << "the generator does not reach 2^31 - 1";
  std::srand(1);
  long skip = 0;
  while (std::rand() < 2147483584) ASSERT_LT(++skip, 500000000L);
  for (const float hi : {1.0f, 11.0f}) {
    std::srand(1);
    for (long i = 0; i < skip; i++) std::rand();
    EXPECT_LT(RandFloat(hi - 1.0f, hi), hi) << "draw " << skip;
  }
}
