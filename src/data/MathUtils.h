// MathUtils: points, vectors, named colours and axes, and the small vector, distance and
// angle functions that every geometric module uses.
// World axes: x and y span the layout table, z points up. Angles are degrees outside the
// trigonometric calls. Every function that takes pointers checks them first: with a null
// pointer it writes nothing and returns 0 (or null, or 0.0).
#pragma once

#include <cstdint>

// A point (x, y, z) and a vector (i, j, k) share one layout; the two names of each field are
// the same float, so points and vectors pass to every function below alike.
struct Point3D {
  union {
    float x;
    float i;
  };
  union {
    float y;
    float j;
  };
  union {
    float z;
    float k;
  };
};
using Vector3D = Point3D;
static_assert(sizeof(Point3D) == 12, "Point3D must be three packed floats");

constexpr float PI = 3.1415927f;
constexpr float D2R = 0.017453292f;
constexpr float R2D = 57.29578f;

// Colours: red, green, blue, alpha in 0..1.
extern const float TRANS[4], WHITE[4], LTGRAY[4], GRAY[4], DKGRAY[4], BLACK[4], RED[4], GREEN[4],
    BLUE[4], LTBLUE[4], YELLOW[4], LTYELLOW[4], LTRED[4], VIOLET[4], TEST1[4], TEST2[4], GRASS[4],
    SAND[4], DIRT[4], SNOW[4], SILT[4];

// Axes and the origin.
extern const Vector3D XP, XN, YP, YN, ZP, ZN, OOO;

// p = (x, y, z); returns p.
Point3D* SetPoint(Point3D* p, float x, float y, float z);
// v = (i, j, k); returns v.
Vector3D* SetVector(Vector3D* v, float i, float j, float k);
// p = p + s*v; returns p.
Point3D* OffsetPoint(Point3D* p, const Vector3D* v, float s);
// out = (a + b) / 2; returns out.
Point3D* AveragePoints(Point3D* out, const Point3D* a, const Point3D* b);
// a = (a + b) / 2; returns a.
Point3D* AveragePoint(Point3D* a, const Point3D* b);
// a = (1 - w)*a + w*b; returns a.
Point3D* AveragePointWeighted(Point3D* a, const Point3D* b, float w);
// out = w*b + (1 - w)*a; returns out.
Vector3D* WeightedAverageVector(Vector3D* out, const Vector3D* a, const Vector3D* b, float w);
// out = b - a, the vector from a to b; returns out.
Vector3D* DiffVect(Vector3D* out, const Point3D* a, const Point3D* b);
// v = -v; returns v.
Vector3D* NegateVect(Vector3D* v);
// v = v / |v|; returns v (a zero vector gives NaNs, as callers avoid it).
Vector3D* Normalize(Vector3D* v);
// a . b; 0 for a null argument.
float DotProd(const Vector3D* a, const Vector3D* b);
// out = a x b; returns out.
Vector3D* CrossProd(Vector3D* out, const Vector3D* a, const Vector3D* b);
// out = normalised (p1 - p0) x (p2 - p0); returns out.
Vector3D* UnitNormal(Vector3D* out, const Point3D* p0, const Point3D* p1, const Point3D* p2);

// Distance between a and b.
float DistPointToPoint(const Point3D* a, const Point3D* b);
// Length of the segment from a to b.
float SegmentLen(const Point3D* a, const Point3D* b);
// Length of v.
float Magnitude(const Vector3D* v);
// 1 when the twelve bytes of a and b are identical.
int PointsAreEqual(const Point3D* a, const Point3D* b);
// 1 when a and b differ by at most 2.0 on each axis separately.
int PointsAreClose(const Point3D* a, const Point3D* b);
// 1 when a . b >= 0 (directions at most 90 degrees apart).
int VectorsAreSimilar(const Vector3D* a, const Vector3D* b);
// Foot of the perpendicular from p on line a-b into closest, its distance into dist (both
// always written); 1 when the foot lies on the segment at least tol (a fraction) from its ends.
int DistPointToLine(const Point3D* p, const Point3D* a, const Point3D* b, Point3D* closest,
                    float* dist, float tol);
// Where the line through p with direction d meets the plane through q spanned by u and w;
// 0 (out untouched) when the line is parallel to the plane.
int RayPlaneIntersect(Point3D* out, const Point3D* p, const Vector3D* d, const Point3D* q,
                      const Vector3D* u, const Vector3D* w);

// Heading of b seen from a in the table plane: degrees from +x towards +y, in (-180, 180].
float PointHAngle(const Point3D* a, const Point3D* b);
// Angle of the line a-b below the table plane in degrees (negative when b is higher).
float PointVAngle(const Point3D* a, const Point3D* b);
// Points of an arc, one per 5 degrees, angles measured from +y towards +x; z runs from
// startPnt.z to endPnt.z. Writes at most outMax points. Returns the count of points (n + 1,
// never more than outMax), or n + 1 <= 0 for a negative arc without writing.
int PointsOnArc(Point3D* out, const Point3D* startPnt, const Point3D* endPnt, const Point3D* center,
                float radius, float startAngle, float arcAngle, int outMax);

// lo + (hi - lo) * u with u in [0, 1) from the standard generator.
float RandFloat(float lo, float hi);
// Prints "\n<label> (x=..., y=..., z=...)".
void PrintPoint3D(const char* label, const Point3D* p);
