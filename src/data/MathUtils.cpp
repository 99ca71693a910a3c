// MathUtils: vector, distance and angle arithmetic over Point3D / Vector3D.
// Pure functions over caller-owned data; RandFloat advances the standard generator.
// All arithmetic is in 32-bit floats except where a step says double.
#include "MathUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const float TRANS[4] = {1.0f, 1.0f, 1.0f, 0.6f};
const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float LTGRAY[4] = {0.7f, 0.7f, 0.7f, 1.0f};
const float GRAY[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float DKGRAY[4] = {0.15f, 0.15f, 0.15f, 1.0f};
const float BLACK[4] = {0.3f, 0.3f, 0.3f, 1.0f};
const float RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float GREEN[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float BLUE[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float LTBLUE[4] = {0.6f, 0.8f, 1.0f, 1.0f};
const float YELLOW[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float LTYELLOW[4] = {1.0f, 1.0f, 0.7f, 1.0f};
const float LTRED[4] = {1.0f, 0.7f, 0.7f, 1.0f};
const float VIOLET[4] = {0.8f, 0.15f, 0.35f, 1.0f};
const float TEST1[4] = {1.0f, 1.0f, 0.8f, 1.0f};
const float TEST2[4] = {1.0f, 0.8f, 1.0f, 1.0f};
const float GRASS[4] = {0.4f, 0.5f, 0.2f, 1.0f};
const float SAND[4] = {0.95f, 0.64f, 0.38f, 1.0f};
const float DIRT[4] = {0.4f, 0.2f, 0.1f, 1.0f};
const float SNOW[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float SILT[4] = {0.5f, 0.5f, 0.6f, 1.0f};

const Vector3D XP = {1.0f, 0.0f, 0.0f};
const Vector3D XN = {-1.0f, 0.0f, 0.0f};
const Vector3D YP = {0.0f, 1.0f, 0.0f};
const Vector3D YN = {0.0f, -1.0f, 0.0f};
const Vector3D ZP = {0.0f, 0.0f, 1.0f};
const Vector3D ZN = {0.0f, 0.0f, -1.0f};
const Vector3D OOO = {0.0f, 0.0f, 0.0f};

// Returns p so that a call can be used inside another expression; a null pointer gives null and
// nothing is written.
Point3D* SetPoint(Point3D* p, float x, float y, float z) {
  if (!p) return nullptr;
  p->x = x;
  p->y = y;
  p->z = z;
  return p;
}

// Passing v straight through works because Point3D and Vector3D are one type, so i, j, k and x, y,
// z must stay names for the same three values.
Vector3D* SetVector(Vector3D* v, float i, float j, float k) { return SetPoint(v, i, j, k); }

Point3D* OffsetPoint(Point3D* p, const Vector3D* v, float s) {
  if (!p || !v) return nullptr;
  p->x += s * v->i;
  p->y += s * v->j;
  p->z += s * v->k;
  return p;
}

Point3D* AveragePoints(Point3D* out, const Point3D* a, const Point3D* b) {
  if (!out || !a || !b) return nullptr;
  out->x = (a->x + b->x) * 0.5f;
  out->y = (a->y + b->y) * 0.5f;
  out->z = (a->z + b->z) * 0.5f;
  return out;
}

// Writing into a is fine here because AveragePoints reads each component before it overwrites it.
Point3D* AveragePoint(Point3D* a, const Point3D* b) { return AveragePoints(a, a, b); }

// w is the share of b: 0 keeps a, 1 gives b, and 0.25 between 0 and 8 gives 2. It is not clamped,
// so values outside 0 to 1 extrapolate.
Point3D* AveragePointWeighted(Point3D* a, const Point3D* b, float w) {
  if (!a || !b) return nullptr;
  a->x = (1.0f - w) * a->x + w * b->x;
  a->y = (1.0f - w) * a->y + w * b->y;
  a->z = (1.0f - w) * a->z + w * b->z;
  return a;
}

Vector3D* WeightedAverageVector(Vector3D* out, const Vector3D* a, const Vector3D* b, float w) {
  if (!out || !a || !b) return nullptr;
  const float oneMinus = 1.0f - w;
  // The result is built in a local first, so out may be the same object as a or b.
  const Vector3D r = {w * b->i + oneMinus * a->i, w * b->j + oneMinus * a->j,
                      w * b->k + oneMinus * a->k};
  *out = r;
  return out;
}

// The result is b minus a, pointing from a to b. Callers depend on this order for their signs.
Vector3D* DiffVect(Vector3D* out, const Point3D* a, const Point3D* b) {
  if (!out || !a || !b) return nullptr;
  const Vector3D r = {b->x - a->x, b->y - a->y, b->z - a->z};
  *out = r;
  return out;
}

Vector3D* NegateVect(Vector3D* v) {
  if (!v) return nullptr;
  v->i = -v->i;
  v->j = -v->j;
  v->k = -v->k;
  return v;
}

float Magnitude(const Vector3D* v) {
  if (!v) return 0.0f;
  return std::sqrt(v->i * v->i + v->j * v->j + v->k * v->k);
}

Vector3D* Normalize(Vector3D* v) {
  if (!v) return nullptr;
  const float len = Magnitude(v);
  v->i /= len;
  v->j /= len;
  v->k /= len;
  return v;
}

float DotProd(const Vector3D* a, const Vector3D* b) {
  if (!a || !b) return 0.0f;
  return a->i * b->i + a->j * b->j + a->k * b->k;
}

// Right-handed: XP cross YP gives ZP, and swapping a and b flips the result. The local copy lets
// out be one of the inputs.
Vector3D* CrossProd(Vector3D* out, const Vector3D* a, const Vector3D* b) {
  if (!out || !a || !b) return nullptr;
  const Vector3D r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                      a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

// The normal points to the side from which p0, p1, p2 run counter-clockwise: (0,0,0), (1,0,0),
// (0,1,0) give ZP. The points must not lie on one line.
Vector3D* UnitNormal(Vector3D* out, const Point3D* p0, const Point3D* p1, const Point3D* p2) {
  if (!out || !p0 || !p1 || !p2) return nullptr;
  Vector3D a, b;
  DiffVect(&a, p0, p1);
  DiffVect(&b, p0, p2);
  CrossProd(out, &a, &b);
  return Normalize(out);
}

float DistPointToPoint(const Point3D* a, const Point3D* b) {
  if (!a || !b) return 0.0f;
  Vector3D d;
  DiffVect(&d, a, b);
  return Magnitude(&d);
}

float SegmentLen(const Point3D* a, const Point3D* b) { return DistPointToPoint(a, b); }

// Compares bits, not values, so 0.0 and -0.0 count as different. Use PointsAreClose where rounding
// may differ.
int PointsAreEqual(const Point3D* a, const Point3D* b) {
  if (!a || !b) return 0;
  return std::memcmp(a, b, sizeof(Point3D)) == 0 ? 1 : 0;
}

// The test is a box, not a sphere: each axis may differ by up to 2, inclusive, so points about
// 3.46 apart diagonally still count as close.
int PointsAreClose(const Point3D* a, const Point3D* b) {
  if (!a || !b) return 0;
  return (std::fabs(a->x - b->x) <= 2.0f && std::fabs(a->y - b->y) <= 2.0f &&
          std::fabs(a->z - b->z) <= 2.0f)
             ? 1
             : 0;
}

// True for angles up to and including 90 degrees; lengths do not matter.
int VectorsAreSimilar(const Vector3D* a, const Vector3D* b) {
  if (!a || !b) return 0;
  return DotProd(a, b) >= 0.0f ? 1 : 0;
}

// Drops p onto the endless line through a and b, where t is 0 at a and 1 at b. For a=(0,0,0),
// b=(10,0,0), p=(3,4,0), t is 30/100 = 0.3, closest is (3,0,0) and dist is 4. Both outputs are
// written even when the result is 0.
int DistPointToLine(const Point3D* p, const Point3D* a, const Point3D* b, Point3D* closest,
                    float* dist, float tol) {
  if (!p || !a || !b || !closest || !dist) return 0;
  Vector3D ab, ap;
  DiffVect(&ab, a, b);
  DiffVect(&ap, a, p);
  const float len = Magnitude(&ab);
  const float len2 = len * len;
  const float t = DotProd(&ap, &ab) / len2;
  Point3D c = *a;
  OffsetPoint(&c, &ab, t);
  *closest = c;
  *dist = DistPointToPoint(&c, p);
  // tol trims both ends as a fraction of the segment, not a length: t = 0.3 passes with tol 0.1
  // and fails with 0.4.
  return (tol <= t && static_cast<double>(t) <= 1.0 - static_cast<double>(tol)) ? 1 : 0;
}

// The plane passes through q and is spanned by u and w. e1 and e2 measure how far p and p + d lie
// from it, on a common scale. With p at height 10, d = (0,0,-2) and the plane z = 0, they are 10
// and 8, so r is p + 5d. Hits behind p count too.
int RayPlaneIntersect(Point3D* out, const Point3D* p, const Vector3D* d, const Point3D* q,
                      const Vector3D* u, const Vector3D* w) {
  if (!out || !p || !d || !q || !u || !w) return 0;
  Vector3D n, pq, pdq;
  CrossProd(&n, u, w);
  DiffVect(&pq, q, p);
  Point3D pd = *p;
  OffsetPoint(&pd, d, 1.0f);
  DiffVect(&pdq, q, &pd);
  const float e1 = DotProd(&n, &pq);
  const float e2 = DotProd(&n, &pdq);
  // Equal values mean that d runs parallel to the plane; out is left untouched.
  if (e2 == e1) return 0;
  Point3D r = *p;
  OffsetPoint(&r, d, -(e1 / (e2 - e1)));
  *out = r;
  return 1;
}

// Heading from a to b in degrees, above -180 and up to 180, with 0 along +x and 90 along +y. A
// step of (-1,-1) gives atan 45, then 225, then -135.
float PointHAngle(const Point3D* a, const Point3D* b) {
  if (!a || !b) return 0.0f;
  const float dx = b->x - a->x;
  const float dy = b->y - a->y;
  if (dx == 0.0f) {
    if (dy > 0.0f) return 90.0f;
    if (dy < 0.0f) return -90.0f;
    return 0.0f;  // the same point: no heading
  }
  float h = static_cast<float>(std::atan(static_cast<double>(dy) / dx) * R2D);
  if (dx < 0.0f) {
    h += 180.0f;
  } else if (dy < 0.0f) {
    h += 360.0f;
  }
  if (h > 180.0f) h -= 360.0f;
  return h;
}

// The sign is negative when b is higher than a: 3 across and 4 up gives a cosine of 0.6 and
// returns about -53.13.
float PointVAngle(const Point3D* a, const Point3D* b) {
  if (!a || !b) return 0.0f;
  const float dx = b->x - a->x;
  const float dy = b->y - a->y;
  const float dz = b->z - a->z;
  const float h2 = dx * dx + dy * dy;
  // The rounded lengths can put the cosine of a level line just above 1: clamp it there.
  const double c = static_cast<double>(h2) / (std::sqrt(dz * dz + h2) * std::sqrt(h2));
  const double ang = std::acos(c > 1.0 ? 1.0 : c) * R2D;
  return static_cast<float>(dz > 0.0f ? -ang : ang);
}

// Places points about 5 degrees apart, both ends included: 90 degrees gives 18 steps and 19
// points. Angles start at +y and turn towards +x, unlike those of PointHAngle.
int PointsOnArc(Point3D* out, const Point3D* startPnt, const Point3D* endPnt, const Point3D* center,
                float radius, float startAngle, float arcAngle, int outMax) {
  if (!out || !startPnt || !endPnt || !center) return 0;
  const float q = arcAngle / 5.0f;
  // NaN and infinity must stop here, since converting them to int is undefined.
  if (!std::isfinite(q)) return 0;
  const double rounded = std::round(static_cast<double>(q));  // halves away from zero
  if (rounded < 0.0) return rounded < -2147483647.0 ? 0 : static_cast<int>(rounded) + 1;
  // The cap leaves room for the n + 1 below without overflow.
  const int n = rounded > 2147483646.0 ? 2147483646 : static_cast<int>(rounded);
  const float step = n > 0 ? arcAngle / static_cast<float>(n) : 0.0f;
  int count = n + 1;
  // The step still belongs to the full arc, so a small outMax cuts the arc short instead of
  // spreading the points wider.
  if (count > outMax) count = outMax < 0 ? 0 : outMax;
  float alpha = startAngle;
  for (int i = 0; i < count; i++) {
    // An arc of 0 degrees has a single point at its start.
    const float f = arcAngle != 0.0f ? (alpha - startAngle) / arcAngle : 0.0f;
    const double rad = static_cast<double>(alpha) * D2R;
    out[i].x = center->x + static_cast<float>(radius * std::sin(rad));
    out[i].y = center->y + static_cast<float>(radius * std::cos(rad));
    // Height runs linearly from start to end; the x and y of those two points are not used.
    out[i].z = f * endPnt->z + (1.0f - f) * startPnt->z;
    alpha += step;
  }
  return count;
}

float RandFloat(float lo, float hi) {
  // u in [0, 1) in double, so the top draws do not round up to 1; the result stays below hi.
  const double u = static_cast<double>(std::rand()) / 2147483648.0;
  const float r = static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
  // Narrowing to float can round up to hi, so the largest float below it is returned instead.
  // Equal bounds skip this and give lo.
  if (hi > lo && r >= hi) return std::nextafter(hi, lo);
  return r;
}

void PrintPoint3D(const char* label, const Point3D* p) {
  if (!p) return;
  std::printf("\n%s (x=%-7.2f, y=%-7.2f, z=%-7.2f)", label ? label : "(null)", p->x, p->y, p->z);
}
