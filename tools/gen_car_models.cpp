// gen_car_models: builds the fourteen car models of the library's "Trains/" folder and writes
// them as PolygonGeometry files, one per car type that the car drawing takes from a model:
// the four loaded flat cars, the two diesel switchers and the eight Mars cars.
//
// Rules that hold for every file:
// - Named "<car type>.xml". In byte order the names give the model numbers the car drawing
//   uses: 0..3 the FlatCar1 loads, 4 MarsCoach, 5..7 MarsEngine1..3, 8 MarsFlatCarEmpty,
//   9 MarsFlatCarRocks, 10 MarsHopper, 11 MarsTanker, 12 Switcher1, 13 Switcher2.
// - Car coordinates: x along the car (positive towards its second truck, the front of the
//   engines), y across, z up; the origin lies midway between the truck points, which sit on the
//   rails. Every vertex lies within the type's length and width and at or above the rails; the
//   generator checks this itself and fails rather than write a model that breaks it.
// - No transforms: every polygon list is given in car coordinates directly.
// - Built from boxes, convex prisms, surfaces of revolution (rings), discs and chunky rocks, as
//   triangle fans (flat faces) and triangle strips (rings), with outward unit normals,
//   RGBA colours and planar texture coordinates; untextured.
// - Running gear: the program draws the trucks of the flat cars and the wheels of the
//   switchers; the Mars cars carry their own bogies with wheels down to the rails.
// - Deterministic: fixed formatting ("%.3f") and a fixed-seed generator for the rocks, so two
//   runs give byte-identical files.
// Cost: a few hundred vertices per file, milliseconds for all fourteen.
//
// Usage: gen_car_models <library folder>   (writes <library folder>/Trains/*.xml)
// Exit status: 0 when all files were written, 1 on a failed check or write, 2 for a wrong
// command line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kStrip = 5;  // GL_TRIANGLE_STRIP
constexpr int kFan = 6;    // GL_TRIANGLE_FAN
constexpr double kTexScale = 1.0 / 32.0;
constexpr double kDecal = 0.25;  // lift of windows and stripes off the face they lie on

// ---------------------------------------------------------------------------------------------
// Geometry records

struct Vec3 {
  double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalize(Vec3 a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0.0 ? a * (1.0 / l) : Vec3{0.0, 0.0, 1.0};
}

struct Rgba {
  double r, g, b, a;
};
Rgba Shade(Rgba c, double f) {
  auto clamp = [](double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); };
  return {clamp(c.r * f), clamp(c.g * f), clamp(c.b * f), c.a};
}

struct Vert {
  Vec3 p, n;
  Rgba c;
  double s, t;
};
struct Poly {
  int mode;
  std::vector<Vert> v;
};
struct Part {  // one PolygonList
  std::vector<Poly> polys;
};
struct Model {
  std::string name;
  double len, width;  // of the car type
  std::vector<Part> parts;
};

// Texture coordinates by projection onto the plane the normal faces most.
void PlanarTex(Vert* v) {
  const double ax = std::fabs(v->n.x), ay = std::fabs(v->n.y), az = std::fabs(v->n.z);
  if (az >= ax && az >= ay) {
    v->s = v->p.x * kTexScale;
    v->t = v->p.y * kTexScale;
  } else if (ay >= ax) {
    v->s = v->p.x * kTexScale;
    v->t = v->p.z * kTexScale;
  } else {
    v->s = v->p.y * kTexScale;
    v->t = v->p.z * kTexScale;
  }
}

Vert MakeVert(Vec3 p, Vec3 n, Rgba c) {
  Vert v{p, n, c, 0.0, 0.0};
  PlanarTex(&v);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Shape builders

// A flat convex polygon (points in perimeter order) as a fan; its normal points away from
// `inside`. offset lifts it along that normal (windows, stripes and lamps on a face).
void Face(Part& part, const std::vector<Vec3>& pts, Rgba c, Vec3 inside, double offset = 0.0) {
  Vec3 n{0.0, 0.0, 0.0}, ctr{0.0, 0.0, 0.0};
  for (size_t i = 0; i < pts.size(); i++) {  // Newell's normal: robust for any convex polygon
    const Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
    n = n + Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    ctr = ctr + a;
  }
  ctr = ctr * (1.0 / static_cast<double>(pts.size()));
  n = Normalize(n);
  if (Dot(n, ctr - inside) < 0.0) n = n * -1.0;
  Poly poly{kFan, {}};
  for (const Vec3& p : pts) poly.v.push_back(MakeVert(p + n * offset, n, c));
  part.polys.push_back(poly);
}

enum BoxFace { XN = 1, XP = 2, YN = 4, YP = 8, ZN = 16, ZP = 32 };
constexpr int kAllFaces = XN | XP | YN | YP | ZN | ZP;
constexpr int kNoBottom = kAllFaces & ~ZN;
constexpr int kNoTop = kAllFaces & ~ZP;
constexpr int kWalls = XN | XP | YN | YP;

// An axis-aligned box: ends (x faces), sides (y faces), top and bottom colours.
void Box(Part& part, double x0, double x1, double y0, double y1, double z0, double z1, Rgba end,
         Rgba side, Rgba top, int faces = kAllFaces) {
  const Vec3 mid{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
  if (faces & XN) Face(part, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, end, mid);
  if (faces & XP) Face(part, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, end, mid);
  if (faces & YN) Face(part, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, side, mid);
  if (faces & YP) Face(part, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, side, mid);
  if (faces & ZN) Face(part, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, side, mid);
  if (faces & ZP) Face(part, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, top, mid);
}
void Box(Part& part, double x0, double x1, double y0, double y1, double z0, double z1, Rgba c,
         int faces = kAllFaces) {
  Box(part, x0, x1, y0, y1, z0, z1, c, c, c, faces);
}

// Shapes along one of the car's axes: a point given by its position `a` along the axis and
// its coordinates (u, v) across it: along x, (u, v) = (y, z); along y, (x, z); along z, (x, y).
enum Axis { ALONG_X, ALONG_Y, ALONG_Z };
Vec3 AxisPoint(Axis ax, double a, double u, double v) {
  if (ax == ALONG_X) return {a, u, v};
  if (ax == ALONG_Y) return {u, a, v};
  return {u, v, a};
}
struct UV {
  double u, v;
};

// A convex profile (perimeter order) extruded from a0 to a1. Each edge gives one flat face in
// its own colour (edgeColors holds one colour per edge, or one for all); caps close the ends
// (bit 1 the a0 end, bit 2 the a1 end).
void Prism(Part& part, Axis ax, const std::vector<UV>& prof, double a0, double a1,
           const std::vector<Rgba>& edgeColors, Rgba capColor, int caps = 3) {
  UV c{0.0, 0.0};
  for (const UV& p : prof) c = {c.u + p.u, c.v + p.v};
  c = {c.u / static_cast<double>(prof.size()), c.v / static_cast<double>(prof.size())};
  const Vec3 inside = AxisPoint(ax, (a0 + a1) / 2, c.u, c.v);
  for (size_t i = 0; i < prof.size(); i++) {
    const UV p = prof[i], q = prof[(i + 1) % prof.size()];
    const Rgba col = edgeColors[edgeColors.size() == 1 ? 0 : i];
    Face(part,
         {AxisPoint(ax, a0, p.u, p.v), AxisPoint(ax, a1, p.u, p.v), AxisPoint(ax, a1, q.u, q.v),
          AxisPoint(ax, a0, q.u, q.v)},
         col, inside);
  }
  for (int end = 0; end < 2; end++) {
    if (!(caps & (1 << end))) continue;
    std::vector<Vec3> cap;
    for (const UV& p : prof) cap.push_back(AxisPoint(ax, end ? a1 : a0, p.u, p.v));
    Face(part, cap, capColor, inside);
  }
}

// A surface of revolution about the axis line through (cu, cv): rings (position along the
// axis, non-decreasing, and radius) joined by strips, one colour per band (or one for all).
// Normals are smooth around the axis and flat along it, so a band from radius r to 0 at one
// position is a flat end cap.
struct Ring {
  double a, r;
};
void Lathe(Part& part, Axis ax, double cu, double cv, const std::vector<Ring>& rings, int segs,
           const std::vector<Rgba>& bandColors) {
  for (size_t b = 0; b + 1 < rings.size(); b++) {
    const Ring r0 = rings[b], r1 = rings[b + 1];
    if (r0.r <= 0.0 && r1.r <= 0.0) continue;
    const double da = r1.a - r0.a, dr = r1.r - r0.r, l = std::hypot(da, dr);
    if (l <= 0.0) continue;
    const double axial = -dr / l, radial = da / l;
    const Rgba col = bandColors[bandColors.size() == 1 ? 0 : b];
    Poly strip{kStrip, {}};
    for (int k = 0; k <= segs; k++) {
      const double th = 2.0 * kPi * (k % segs) / segs;
      const double cu1 = std::cos(th), sv1 = std::sin(th);
      const Vec3 n = Normalize(AxisPoint(ax, axial, radial * cu1, radial * sv1));
      for (const Ring& r : {r0, r1}) {
        Vert v = MakeVert(AxisPoint(ax, r.a, cu + r.r * cu1, cv + r.r * sv1), n, col);
        v.s = static_cast<double>(k) / segs;
        v.t = r.a * kTexScale;
        strip.v.push_back(v);
      }
    }
    part.polys.push_back(strip);
  }
}

// A disc across the axis at position a, facing the axis direction times `facing` (+1 or -1):
// a fan from a hub colour at the centre to a rim colour (a wheel, a pipe mouth, a log end).
void Disc(Part& part, Axis ax, double a, double cu, double cv, double r, int segs, Rgba hub,
          Rgba rim, double facing) {
  const Vec3 n = AxisPoint(ax, facing, 0.0, 0.0);
  Poly fan{kFan, {}};
  fan.v.push_back(MakeVert(AxisPoint(ax, a, cu, cv), n, hub));
  for (int k = 0; k <= segs; k++) {
    const double th = 2.0 * kPi * (k % segs) / segs;
    fan.v.push_back(
        MakeVert(AxisPoint(ax, a, cu + r * std::cos(th), cv + r * std::sin(th)), n, rim));
  }
  part.polys.push_back(fan);
}

// Fixed-seed generator (32-bit linear congruential) for the rocks.
struct Rng {
  uint32_t state;
  double Next() {  // 0 <= value < 1
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  }
  double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }
};

// A boulder: a ring of four corners at its foot, a smaller ring turned half a step above, and
// a peak; flat faces in shades of one colour. c is the middle of its foot, r its radius, h its
// height.
void Rock(Part& part, Vec3 c, double r, double h, Rgba base, Rng& rng) {
  constexpr int n = 4;
  Vec3 foot[n], shoulder[n];
  const double turn = rng.Range(0.0, 2.0 * kPi);
  for (int i = 0; i < n; i++) {
    const double a = turn + 2.0 * kPi * i / n, b = a + kPi / n;
    const double rf = r * rng.Range(0.8, 1.1), rs = r * rng.Range(0.5, 0.7);
    foot[i] = c + Vec3{rf * std::cos(a), rf * std::sin(a), rng.Range(-0.5, 0.5)};
    shoulder[i] = c + Vec3{rs * std::cos(b), rs * std::sin(b), h * rng.Range(0.5, 0.7)};
  }
  const Vec3 peak = c + Vec3{rng.Range(-0.2, 0.2) * r, rng.Range(-0.2, 0.2) * r, h};
  const Vec3 inside = c + Vec3{0.0, 0.0, 0.4 * h};
  for (int i = 0; i < n; i++) {
    const int j = (i + 1) % n;
    Face(part, {foot[i], foot[j], shoulder[i]}, Shade(base, rng.Range(0.75, 0.95)), inside);
    Face(part, {shoulder[i], foot[j], shoulder[j]}, Shade(base, rng.Range(0.85, 1.05)), inside);
    Face(part, {shoulder[i], shoulder[j], peak}, Shade(base, rng.Range(0.95, 1.15)), inside);
  }
}

// ---------------------------------------------------------------------------------------------
// Colours

constexpr Rgba kBlack{0.08, 0.08, 0.09, 1.0};
constexpr Rgba kDarkGray{0.24, 0.24, 0.26, 1.0};
constexpr Rgba kGray{0.45, 0.46, 0.48, 1.0};
constexpr Rgba kSilver{0.78, 0.80, 0.84, 1.0};
constexpr Rgba kWhite{0.93, 0.93, 0.91, 1.0};
constexpr Rgba kGlass{0.08, 0.14, 0.24, 1.0};
constexpr Rgba kGrille{0.14, 0.14, 0.15, 1.0};
constexpr Rgba kLamp{1.0, 0.96, 0.70, 1.0};
constexpr Rgba kRedLamp{0.90, 0.08, 0.05, 1.0};
constexpr Rgba kYellow{1.0, 0.84, 0.10, 1.0};
constexpr Rgba kOrange{1.0, 0.44, 0.06, 1.0};
constexpr Rgba kGreen{0.10, 0.62, 0.22, 1.0};
constexpr Rgba kSill{0.42, 0.20, 0.12, 1.0};
constexpr Rgba kWood{0.60, 0.43, 0.25, 1.0};
constexpr Rgba kWoodLight{0.70, 0.53, 0.32, 1.0};
constexpr Rgba kWoodDark{0.40, 0.27, 0.15, 1.0};
constexpr Rgba kCrate{0.80, 0.63, 0.38, 1.0};
constexpr Rgba kStrap{0.22, 0.18, 0.14, 1.0};
constexpr Rgba kBark{0.35, 0.24, 0.14, 1.0};
constexpr Rgba kLogEnd{0.88, 0.74, 0.48, 1.0};
constexpr Rgba kSteelPipe{0.55, 0.58, 0.62, 1.0};
constexpr Rgba kMarsRed{0.66, 0.29, 0.15, 1.0};
constexpr Rgba kOre{0.56, 0.22, 0.11, 1.0};
constexpr Rgba kRust{0.74, 0.38, 0.17, 1.0};
constexpr Rgba kSteel{0.58, 0.60, 0.63, 1.0};
constexpr Rgba kCopper{0.86, 0.46, 0.19, 1.0};
constexpr Rgba kMarsBlue{0.16, 0.36, 0.86, 1.0};
constexpr Rgba kGlow{0.35, 0.75, 1.0, 1.0};

// ---------------------------------------------------------------------------------------------
// Flat cars (165 long, 45 wide, deck 15..20): the program draws their trucks.

constexpr double kFlatHalf = 82.5;

// The car body: side and end sills, a deck of longitudinal planks, the centre sill.
void FlatCarBody(Part& part) {
  const double hx = kFlatHalf, hy = 22.5, inner = 20.5;
  for (double s : {-1.0, 1.0}) {
    Box(part, -hx, hx, s < 0 ? -hy : inner, s < 0 ? -inner : hy, 15.0, 20.0, kSill, kSill,
        Shade(kSill, 1.2));
    Box(part, s < 0 ? -hx : hx - 2.0, s < 0 ? -hx + 2.0 : hx, -inner, inner, 15.0, 20.0, kSill,
        kSill, Shade(kSill, 1.2));
  }
  const int planks = 8;
  const double w = 2.0 * inner / planks;
  for (int i = 0; i < planks; i++) {
    const double y0 = -inner + i * w, y1 = y0 + w;
    Face(part,
         {{-hx + 2.0, y0, 20.0}, {hx - 2.0, y0, 20.0}, {hx - 2.0, y1, 20.0}, {-hx + 2.0, y1, 20.0}},
         (i % 2) ? kWoodLight : kWood, {0.0, 0.0, 0.0});
  }
  Face(part,
       {{-hx + 2.0, -inner, 15.0},
        {hx - 2.0, -inner, 15.0},
        {hx - 2.0, inner, 15.0},
        {-hx + 2.0, inner, 15.0}},
       kDarkGray, {0.0, 0.0, 20.0});
  Box(part, -80.0, 80.0, -4.5, 4.5, 10.0, 15.0, kDarkGray, kNoTop);
}

// Stakes in the side sills at the given positions along the car.
void Stakes(Part& part, const std::vector<double>& xs, double top) {
  for (double x : xs) {
    for (double s : {-1.0, 1.0}) {
      Box(part, x - 1.0, x + 1.0, s < 0 ? -22.5 : 20.5, s < 0 ? -20.5 : 22.5, 20.0, top, kWoodDark,
          kWoodDark, Shade(kWoodDark, 1.2), kWalls | ZP);
    }
  }
}

// A crate with two dark straps around it across the car.
void Crate(Part& part, double x0, double x1, double y0, double y1, double z0, double z1, Rgba c) {
  Box(part, x0, x1, y0, y1, z0, z1, Shade(c, 0.9), c, Shade(c, 1.1), kNoBottom);
  const Vec3 mid{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
  for (double f : {0.25, 0.75}) {
    const double xa = x0 + f * (x1 - x0) - 0.8, xb = xa + 1.6;
    Face(part, {{xa, y0, z1}, {xb, y0, z1}, {xb, y1, z1}, {xa, y1, z1}}, kStrap, mid, kDecal);
    Face(part, {{xa, y0, z0}, {xb, y0, z0}, {xb, y0, z1}, {xa, y0, z1}}, kStrap, mid, kDecal);
    Face(part, {{xa, y1, z0}, {xb, y1, z0}, {xb, y1, z1}, {xa, y1, z1}}, kStrap, mid, kDecal);
  }
}

Model FlatCarCrates() {
  Model m{"FlatCar1_Crates", 165.0, 45.0, {}};
  Part body, load;
  FlatCarBody(body);
  Crate(load, -78.0, -44.0, -20.0, 20.0, 20.0, 50.0, kCrate);
  Crate(load, -40.0, -10.0, -20.0, -1.0, 20.0, 44.0, Shade(kCrate, 0.88));
  Crate(load, -40.0, -12.0, 1.0, 20.0, 20.0, 38.0, Shade(kCrate, 1.08));
  Crate(load, -6.0, 30.0, -19.0, 19.0, 20.0, 36.0, Shade(kCrate, 0.95));
  Crate(load, 0.0, 24.0, -14.0, 14.0, 36.0, 52.0, Shade(kCrate, 1.12));
  Crate(load, 34.0, 78.0, -20.0, 20.0, 20.0, 46.0, Shade(kCrate, 0.9));
  m.parts = {body, load};
  return m;
}

Model FlatCarEmpty() {
  Model m{"FlatCar1_Empty", 165.0, 45.0, {}};
  Part body, fittings;
  FlatCarBody(body);
  // Brake wheel on its staff at the car's first end.
  Box(fittings, -81.5, -80.5, -0.5, 0.5, 20.0, 32.0, kDarkGray, kNoBottom);
  Lathe(fittings, ALONG_X, 0.0, 32.0, {{-81.6, 0.0}, {-81.6, 5.0}, {-80.4, 5.0}, {-80.4, 0.0}}, 10,
        {kBlack});
  m.parts = {body, fittings};
  return m;
}

Model FlatCarStakes() {
  Model m{"FlatCar1_Stakes", 165.0, 45.0, {}};
  Part body, stakes, load;
  FlatCarBody(body);
  Stakes(stakes, {-75.0, -45.0, -15.0, 15.0, 45.0, 75.0}, 46.0);
  // Steel pipes between the stakes, three below and two above, open ends dark.
  const double r = 5.0;
  const UV pipes[5] = {{-11.0, 25.0}, {0.0, 25.0}, {11.0, 25.0}, {-5.5, 34.5}, {5.5, 34.5}};
  for (const UV& p : pipes) {
    Lathe(load, ALONG_X, p.u, p.v, {{-72.0, r}, {72.0, r}}, 10, {kSteelPipe});
    Disc(load, ALONG_X, -72.0, p.u, p.v, r, 10, kBlack, kSteelPipe, -1.0);
    Disc(load, ALONG_X, 72.0, p.u, p.v, r, 10, kBlack, kSteelPipe, 1.0);
  }
  m.parts = {body, stakes, load};
  return m;
}

Model FlatCarTimber() {
  Model m{"FlatCar1_Timber", 165.0, 45.0, {}};
  Part body, stakes, load;
  FlatCarBody(body);
  Stakes(stakes, {-70.0, -25.0, 25.0, 70.0}, 50.0);
  // Logs stacked three, two, one; ends staggered, bark sides, pale cut ends with dark rings.
  const double r = 6.5, row = std::sqrt(3.0) * r;
  struct Log {
    double y, z, x0, x1, rad;
  };
  const Log logs[6] = {
      {-13.0, 20.0 + r, -77.0, 74.0, r},     {0.0, 20.0 + r, -73.0, 78.0, r},
      {13.0, 20.0 + r, -76.0, 76.0, r},      {-6.5, 20.0 + r + row, -74.0, 75.0, r},
      {6.5, 20.0 + r + row, -78.0, 72.0, r}, {0.0, 20.0 + r + 2 * row, -71.0, 74.0, 6.0}};
  for (const Log& l : logs) {
    Lathe(load, ALONG_X, l.y, l.z, {{l.x0, l.rad}, {l.x1, l.rad}}, 10, {kBark});
    Disc(load, ALONG_X, l.x0, l.y, l.z, l.rad, 10, kLogEnd, Shade(kLogEnd, 0.75), -1.0);
    Disc(load, ALONG_X, l.x1, l.y, l.z, l.rad, 10, kLogEnd, Shade(kLogEnd, 0.75), 1.0);
  }
  m.parts = {body, stakes, load};
  return m;
}

// ---------------------------------------------------------------------------------------------
// Diesel switchers (150 long, 45 wide): end cab at the back, long hood to the front. The
// program draws the wheels (radius 14) at 42.5 either side of the middle.

struct Livery {
  Rgba body, stripe, roof, rail;
  int stacks;
};

Model Switcher(const char* name, const Livery& lv) {
  Model m{name, 150.0, 45.0, {}};
  Part frame, hood, cab;
  // Underframe, walkway with its edge in the stripe colour, pilots, fuel tank.
  Box(frame, -73.0, 73.0, -8.0, 8.0, 11.0, 17.0, kBlack, kNoTop);
  Box(frame, -75.0, 75.0, -22.5, 22.5, 17.0, 19.5, lv.stripe, lv.stripe, kDarkGray);
  for (double s : {-1.0, 1.0}) {
    Box(frame, s < 0 ? -74.7 : 71.0, s < 0 ? -71.0 : 74.7, -22.5, 22.5, 7.0, 17.0, kYellow, kYellow,
        kYellow, kNoTop);
    // Black stripes on the pilot face.
    for (double y : {-15.0, -5.0, 5.0, 15.0}) {
      Face(frame,
           {{s * 74.7, y - 2.5, 7.0},
            {s * 74.7, y + 2.5, 7.0},
            {s * 74.7, y + 2.5, 17.0},
            {s * 74.7, y - 2.5, 17.0}},
           kBlack, {0.0, 0.0, 12.0}, kDecal);
    }
  }
  Box(frame, -22.0, 22.0, -14.0, 14.0, 5.0, 11.0, kBlack, kNoTop);
  // Long hood: chamfered roof edges, grille in front, stripe and louvres on the sides,
  // headlight, exhaust stacks, handrails along the walkway.
  const std::vector<UV> hoodProf = {{-13.0, 19.5}, {13.0, 19.5},  {13.0, 49.0},
                                    {10.5, 52.0},  {-10.5, 52.0}, {-13.0, 49.0}};
  Prism(hood, ALONG_X, hoodProf, -27.0, 71.0, {lv.body}, lv.body);
  const Vec3 hoodMid{22.0, 0.0, 35.0};
  Face(hood, {{71.0, -10.0, 24.0}, {71.0, 10.0, 24.0}, {71.0, 10.0, 46.0}, {71.0, -10.0, 46.0}},
       kGrille, hoodMid, kDecal);
  for (double s : {-1.0, 1.0}) {
    const double y = s * 13.0;
    Face(hood, {{-27.0, y, 23.0}, {71.0, y, 23.0}, {71.0, y, 27.0}, {-27.0, y, 27.0}}, lv.stripe,
         hoodMid, kDecal);
    for (double x : {44.0, 56.0}) {  // radiator louvres: a grey panel with dark slats
      Face(hood, {{x, y, 31.0}, {x + 9.0, y, 31.0}, {x + 9.0, y, 45.0}, {x, y, 45.0}}, kGray,
           hoodMid, kDecal);
      for (double z = 32.5; z < 45.0; z += 3.0) {
        Face(hood, {{x + 0.8, y, z}, {x + 8.2, y, z}, {x + 8.2, y, z + 1.2}, {x + 0.8, y, z + 1.2}},
             kGrille, hoodMid, 2.0 * kDecal);
      }
    }
    // Handrail on posts, at the outer edge of the walkway.
    const double r0 = s < 0 ? -22.3 : 21.5, r1 = s < 0 ? -21.5 : 22.3;
    Box(hood, -26.0, 72.0, r0, r1, 32.0, 33.2, lv.rail, kWalls | ZP);
    for (double x : {-6.0, 22.0, 50.0, 72.0}) {
      Box(hood, x - 0.6, x + 0.6, r0, r1, 19.5, 32.0, lv.rail, kWalls);
    }
  }
  Box(hood, 71.0, 73.0, -3.0, 3.0, 46.0, 50.0, kDarkGray, kDarkGray, kDarkGray, kNoBottom);
  Face(hood, {{73.0, -2.0, 46.8}, {73.0, 2.0, 46.8}, {73.0, 2.0, 49.2}, {73.0, -2.0, 49.2}}, kLamp,
       {72.0, 0.0, 48.0}, kDecal);
  const double stackX[2] = {34.0, 50.0};
  for (int i = 0; i < lv.stacks; i++) {
    const double x = lv.stacks == 1 ? 40.0 : stackX[i];
    Lathe(hood, ALONG_Z, x, 0.0, {{51.0, 2.6}, {57.0, 2.6}, {57.0, 0.0}}, 8, {kBlack, kGrille});
  }
  // Cab with a curved roof overhanging it, windows all round and the stripe along its sides.
  Box(cab, -71.0, -27.0, -21.0, 21.0, 19.5, 60.0, lv.body, kNoBottom);
  const std::vector<UV> roofProf = {{-22.5, 60.0}, {22.5, 60.0},  {22.5, 61.5},
                                    {16.0, 64.5},  {-16.0, 64.5}, {-22.5, 61.5}};
  Prism(cab, ALONG_X, roofProf, -73.0, -25.0, {lv.roof}, lv.roof);
  const Vec3 cabMid{-49.0, 0.0, 40.0};
  for (double s : {-1.0, 1.0}) {
    const double y = s * 21.0;
    for (double x : {-66.0, -46.0}) {
      Face(cab, {{x, y, 42.0}, {x + 14.0, y, 42.0}, {x + 14.0, y, 55.0}, {x, y, 55.0}}, kGlass,
           cabMid, kDecal);
    }
    Face(cab, {{-71.0, y, 23.0}, {-27.0, y, 23.0}, {-27.0, y, 27.0}, {-71.0, y, 27.0}}, lv.stripe,
         cabMid, kDecal);
    Face(cab,
         {{-27.0, s * 14.5, 41.0},
          {-27.0, s * 20.0, 41.0},
          {-27.0, s * 20.0, 56.0},
          {-27.0, s * 14.5, 56.0}},
         kGlass, cabMid, kDecal);
    Face(cab,
         {{-71.0, s * 3.0, 42.0},
          {-71.0, s * 17.0, 42.0},
          {-71.0, s * 17.0, 55.0},
          {-71.0, s * 3.0, 55.0}},
         kGlass, cabMid, kDecal);
  }
  m.parts = {frame, hood, cab};
  return m;
}

// ---------------------------------------------------------------------------------------------
// Mars cars (155 long, 45 wide): no running gear from the program, so each carries two
// bogies at 42.5 either side of the middle with wheels (radius 6.5) standing on the rails.

void MarsBogies(Part& part, Rgba frameColor) {
  for (double c : {-42.5, 42.5}) {
    Box(part, c - 15.0, c + 15.0, -11.0, 11.0, 6.0, 13.0, kDarkGray, frameColor, kDarkGray, kNoTop);
    for (double x : {c - 9.0, c + 9.0}) {
      for (double s : {-1.0, 1.0}) {
        Disc(part, ALONG_Y, s * 11.2, x, 6.5, 6.5, 10, kSilver, kBlack, s);
      }
    }
  }
}

// A window or stripe on a car side (y = s * w), from x0 to x1 and z0 to z1.
void SideDecal(Part& part, double s, double w, double x0, double x1, double z0, double z1, Rgba c) {
  const double y = s * w;
  Face(part, {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, c,
       {(x0 + x1) / 2, 0.0, (z0 + z1) / 2}, kDecal);
}

// A quad on the face of a y-extruded profile between profile points p and q (parameters t0..t1
// along it), from y0 to y1, lifted off the face; `inside` is a point inside the body.
void ProfileDecal(Part& part, UV p, UV q, double t0, double t1, double y0, double y1, Rgba c,
                  Vec3 inside) {
  const UV a{p.u + (q.u - p.u) * t0, p.v + (q.v - p.v) * t0};
  const UV b{p.u + (q.u - p.u) * t1, p.v + (q.v - p.v) * t1};
  Face(part, {{a.u, y0, a.v}, {a.u, y1, a.v}, {b.u, y1, b.v}, {b.u, y0, b.v}}, c, inside, kDecal);
}

// Streamlined engine: one sloped nose with a wraparound windscreen, white with a red stripe,
// an equipment pod and a sensor dome on the roof.
Model MarsEngine1() {
  Model m{"MarsEngine1", 155.0, 45.0, {}};
  Part body, details, gear;
  const std::vector<UV> prof = {{-76.0, 14.0}, {66.0, 14.0},  {77.0, 24.0}, {70.0, 40.0},
                                {52.0, 56.0},  {-70.0, 56.0}, {-76.0, 50.0}};
  const std::vector<Rgba> faces = {kDarkGray, kMarsRed, kWhite, kGlass, kWhite, kWhite, kWhite};
  Prism(body, ALONG_Y, prof, -21.0, 21.0, faces, kWhite);
  const Vec3 inside{0.0, 0.0, 35.0};
  ProfileDecal(details, prof[2], prof[3], 0.15, 0.4, -15.0, -8.0, kLamp, inside);
  ProfileDecal(details, prof[2], prof[3], 0.15, 0.4, 8.0, 15.0, kLamp, inside);
  Face(details,
       {{-76.0, -16.0, 18.0}, {-76.0, -11.0, 18.0}, {-76.0, -11.0, 23.0}, {-76.0, -16.0, 23.0}},
       kRedLamp, inside, kDecal);
  Face(details,
       {{-76.0, 11.0, 18.0}, {-76.0, 16.0, 18.0}, {-76.0, 16.0, 23.0}, {-76.0, 11.0, 23.0}},
       kRedLamp, inside, kDecal);
  for (double s : {-1.0, 1.0}) {
    const double y = s * 21.0;
    Face(details, {{40.0, y, 42.0}, {64.0, y, 42.0}, {54.0, y, 52.0}, {40.0, y, 52.0}}, kGlass,
         inside, kDecal);
    SideDecal(details, s, 21.0, -76.0, 74.0, 22.0, 27.0, kMarsRed);
    SideDecal(details, s, 21.0, -66.0, 30.0, 42.0, 47.0, kGlass);
    SideDecal(details, s, 21.0, -76.0, 64.0, 14.0, 17.0, kGlow);
  }
  const std::vector<UV> pod = {{-12.0, 56.0}, {12.0, 56.0}, {12.0, 59.0},
                               {8.0, 62.0},   {-8.0, 62.0}, {-12.0, 59.0}};
  Prism(details, ALONG_X, pod, -55.0, 35.0, {kSilver}, kGray);
  Lathe(details, ALONG_Z, -63.0, 0.0, {{56.0, 5.0}, {58.5, 4.3}, {60.5, 2.5}, {61.3, 0.0}}, 10,
        {kMarsRed});
  MarsBogies(gear, kDarkGray);
  m.parts = {body, details, gear};
  return m;
}

// Double-ended engine in silver and blue with a glowing reactor along its roof.
Model MarsEngine2() {
  Model m{"MarsEngine2", 155.0, 45.0, {}};
  Part body, details, gear;
  const std::vector<UV> prof = {{-66.0, 14.0}, {66.0, 14.0},  {77.0, 22.0},  {68.0, 40.0},
                                {50.0, 54.0},  {-50.0, 54.0}, {-68.0, 40.0}, {-77.0, 22.0}};
  const std::vector<Rgba> faces = {kDarkGray, kMarsBlue, kSilver, kGlass,
                                   kSilver,   kGlass,    kSilver, kMarsBlue};
  Prism(body, ALONG_Y, prof, -21.5, 21.5, faces, kSilver);
  const Vec3 inside{0.0, 0.0, 35.0};
  for (double e : {-1.0, 1.0}) {
    const UV p = e > 0 ? prof[2] : prof[7], q = e > 0 ? prof[3] : prof[6];
    ProfileDecal(details, p, q, 0.2, 0.45, -15.0, -9.0, e > 0 ? kLamp : kRedLamp, inside);
    ProfileDecal(details, p, q, 0.2, 0.45, 9.0, 15.0, e > 0 ? kLamp : kRedLamp, inside);
  }
  for (double s : {-1.0, 1.0}) {
    const double y = s * 21.5;
    Face(details, {{50.0, y, 41.0}, {64.0, y, 41.0}, {52.0, y, 50.0}, {50.0, y, 50.0}}, kGlass,
         inside, kDecal);
    Face(details, {{-64.0, y, 41.0}, {-50.0, y, 41.0}, {-50.0, y, 50.0}, {-52.0, y, 50.0}}, kGlass,
         inside, kDecal);
    SideDecal(details, s, 21.5, -70.0, 70.0, 20.0, 30.0, kMarsBlue);
    SideDecal(details, s, 21.5, -60.0, 60.0, 32.0, 34.0, kGlow);
  }
  Lathe(details, ALONG_X, 0.0, 52.0,
        {{-42.0, 0.0}, {-42.0, 7.0}, {-38.0, 10.5}, {38.0, 10.5}, {42.0, 7.0}, {42.0, 0.0}}, 12,
        {kSilver, kSilver, kGlow, kSilver, kSilver});
  for (double x : {-30.0, -10.0, 10.0, 30.0}) {
    Lathe(details, ALONG_X, 0.0, 52.0, {{x - 1.5, 11.0}, {x + 1.5, 11.0}}, 12, {kMarsBlue});
  }
  MarsBogies(gear, kMarsBlue);
  m.parts = {body, details, gear};
  return m;
}

// Heavy freight engine: angular copper body over a dark lower band, a hazard stripe, roof
// radiators and a dish antenna at the back.
Model MarsEngine3() {
  Model m{"MarsEngine3", 155.0, 45.0, {}};
  Part body, details, gear;
  const std::vector<UV> prof = {{-77.0, 14.0}, {70.0, 14.0},  {77.0, 20.0}, {77.0, 30.0},
                                {64.0, 52.0},  {-72.0, 52.0}, {-77.0, 47.0}};
  const std::vector<Rgba> faces = {kDarkGray, kDarkGray, kYellow, kGlass,
                                   kCopper,   kCopper,   kCopper};
  Prism(body, ALONG_Y, prof, -22.0, 22.0, faces, kCopper);
  const Vec3 inside{0.0, 0.0, 33.0};
  ProfileDecal(details, prof[3], prof[4], 0.0, 0.25, -20.0, 20.0, kCopper, inside);
  for (double s : {-1.0, 1.0}) {
    const double y = s * 22.0;
    SideDecal(details, s, 22.0, -77.0, 70.0, 14.0, 24.0, kDarkGray);
    for (int i = 0; i < 15; i++) {  // hazard stripe: yellow and black blocks
      const double x0 = -75.0 + i * 10.0;
      SideDecal(details, s, 22.0, x0, x0 + 5.0, 25.0, 28.0, kYellow);
    }
    Face(details, {{52.0, y, 34.0}, {70.0, y, 34.0}, {61.0, y, 48.0}, {52.0, y, 48.0}}, kGlass,
         inside, kDecal);
    for (double x : {-60.0, -36.0, -12.0, 12.0})
      SideDecal(details, s, 22.0, x, x + 16.0, 34.0, 44.0, kGrille);
  }
  Face(details, {{77.0, -16.0, 22.0}, {77.0, -9.0, 22.0}, {77.0, -9.0, 27.0}, {77.0, -16.0, 27.0}},
       kLamp, inside, kDecal);
  Face(details, {{77.0, 9.0, 22.0}, {77.0, 16.0, 22.0}, {77.0, 16.0, 27.0}, {77.0, 9.0, 27.0}},
       kLamp, inside, kDecal);
  for (double x : {-58.0, -32.0, -6.0, 20.0}) {
    Box(details, x, x + 20.0, -16.0, 16.0, 52.0, 57.0, kDarkGray, kDarkGray, kGrille, kNoBottom);
  }
  Lathe(details, ALONG_Z, -68.0, 0.0, {{52.0, 1.2}, {58.0, 1.2}, {58.0, 1.5}, {62.0, 8.0}}, 10,
        {kGray, kGray, kSilver});
  MarsBogies(gear, kCopper);
  m.parts = {body, details, gear};
  return m;
}

// The flat car deck shared by the two Mars flat cars: grey deck, yellow sills, tie-down rails,
// low bulkheads at both ends.
void MarsDeck(Part& part) {
  Box(part, -77.0, 77.0, -22.0, 22.0, 15.0, 20.0, kYellow, kYellow, kGray);
  Box(part, -74.0, 74.0, -6.0, 6.0, 12.0, 15.0, kDarkGray, kNoTop);
  for (double s : {-1.0, 1.0}) {
    Box(part, -72.0, 72.0, s < 0 ? -13.0 : 11.0, s < 0 ? -11.0 : 13.0, 20.0, 21.5, kDarkGray,
        kNoBottom);
    Box(part, s < 0 ? -77.0 : 73.0, s < 0 ? -73.0 : 77.0, -22.0, 22.0, 20.0, 34.0, kGray, kGray,
        kYellow, kNoBottom);
    SideDecal(part, s, 22.0, -77.0, 77.0, 16.5, 18.0, kGlow);
  }
}

Model MarsFlatCarEmpty() {
  Model m{"MarsFlatCarEmpty", 155.0, 45.0, {}};
  Part deck, gear;
  MarsDeck(deck);
  MarsBogies(gear, kOrange);
  m.parts = {deck, gear};
  return m;
}

Model MarsFlatCarRocks() {
  Model m{"MarsFlatCarRocks", 155.0, 45.0, {}};
  Part deck, load, gear;
  MarsDeck(deck);
  // Red boulders heaped on a low bed of gravel: a row of large ones, smaller ones above.
  const std::vector<UV> bed = {{-18.0, 20.0}, {18.0, 20.0}, {10.0, 24.0}, {-10.0, 24.0}};
  Prism(load, ALONG_X, bed, -70.0, 70.0, {Shade(kMarsRed, 0.8)}, Shade(kMarsRed, 0.75));
  Rng rng{20250419u};
  const Rgba tones[3] = {kMarsRed, kRust, kOre};
  for (int i = 0; i < 7; i++) {
    const double x = -57.0 + i * 19.0 + rng.Range(-2.0, 2.0);
    const double y = (i % 2 ? 7.0 : -7.0) + rng.Range(-1.5, 1.5);
    const double r = rng.Range(10.0, 12.0), h = rng.Range(12.0, 16.0);
    Rock(load, {x, y, 21.0}, r, h, tones[i % 3], rng);
  }
  for (int i = 0; i < 5; i++) {
    const double x = -44.0 + i * 22.0 + rng.Range(-2.0, 2.0);
    const double y = (i % 2 ? -5.0 : 5.0) + rng.Range(-1.5, 1.5);
    const double r = rng.Range(8.0, 10.0), h = rng.Range(10.0, 13.0);
    Rock(load, {x, y, 28.0}, r, h, tones[(i + 1) % 3], rng);
  }
  MarsBogies(gear, kOrange);
  m.parts = {deck, load, gear};
  return m;
}

// Tank car: a white tank with domed ends, orange bands, a hatch dome and a walkway on top.
Model MarsTanker() {
  Model m{"MarsTanker", 155.0, 45.0, {}};
  Part frame, tank, gear;
  Box(frame, -74.0, 74.0, -8.0, 8.0, 12.0, 18.0, kDarkGray, kNoTop);
  Box(frame, -77.0, -70.0, -20.0, 20.0, 13.0, 18.0, kDarkGray);
  Box(frame, 70.0, 77.0, -20.0, 20.0, 13.0, 18.0, kDarkGray);
  for (double x : {-42.5, 42.5})
    Box(frame, x - 6.0, x + 6.0, -15.0, 15.0, 16.0, 24.0, kDarkGray, kNoBottom);
  const double zc = 38.0;
  Lathe(tank, ALONG_X, 0.0, zc,
        {{-76.0, 0.0},
         {-76.0, 8.0},
         {-73.0, 15.0},
         {-68.0, 18.0},
         {68.0, 18.0},
         {73.0, 15.0},
         {76.0, 8.0},
         {76.0, 0.0}},
        14, {kSilver, kSilver, kSilver, kWhite, kSilver, kSilver, kSilver});
  for (double x : {-50.0, -28.0, 28.0, 50.0}) {
    Lathe(tank, ALONG_X, 0.0, zc, {{x - 2.0, 18.3}, {x + 2.0, 18.3}}, 14, {kOrange});
  }
  Lathe(tank, ALONG_Z, 0.0, 0.0, {{54.0, 6.5}, {60.0, 6.5}, {61.5, 4.0}, {61.5, 0.0}}, 12,
        {kSilver, kGray, kGray});
  Box(tank, -30.0, -8.0, -8.0, 8.0, 54.5, 57.0, kDarkGray, kNoBottom);
  Box(tank, 8.0, 30.0, -8.0, 8.0, 54.5, 57.0, kDarkGray, kNoBottom);
  MarsBogies(gear, kDarkGray);
  m.parts = {frame, tank, gear};
  return m;
}

// Open hopper: steel walls with ribs over two bays whose sheets slope down to the discharge
// gates between the bogies, end sheets down to the sills, heaped with red ore.
Model MarsHopper() {
  Model m{"MarsHopper", 155.0, 45.0, {}};
  Part body, load, gear;
  const Rgba rib = Shade(kSteel, 0.6);
  Box(body, -74.0, 74.0, -21.5, 21.5, 34.0, 58.0, kSteel, kWalls);
  for (double s : {-1.0, 1.0}) {
    const double y0 = s < 0 ? -22.5 : 21.5, y1 = s < 0 ? -21.5 : 22.5;
    for (double x : {-74.0, -60.0, -30.0, 0.0, 30.0, 60.0, 74.0}) {
      const double x0 = x < -70 ? x : (x > 70 ? x - 2.4 : x - 1.2);
      Box(body, x0, x0 + 2.4, y0, y1, 34.0, 58.0, rib, kWalls | ZP);
    }
    Box(body, -74.0, 74.0, y0, y1, 56.5, 58.5, rib, kAllFaces);
    SideDecal(body, s, 21.5, -58.0, -32.0, 44.0, 48.0, kYellow);
    SideDecal(body, s, 21.5, 32.0, 58.0, 44.0, 48.0, kYellow);
  }
  for (double e : {-1.0, 1.0}) {
    const std::vector<UV> bay =
        e < 0 ? std::vector<UV>{{-74.0, 34.0}, {-20.0, 10.0}, {-8.0, 10.0}, {0.0, 34.0}}
              : std::vector<UV>{{0.0, 34.0}, {8.0, 10.0}, {20.0, 10.0}, {74.0, 34.0}};
    Prism(body, ALONG_Y, bay, -20.0, 20.0, {Shade(kSteel, 0.85)}, kSteel);
    Box(body, e < 0 ? -19.0 : 9.0, e < 0 ? -9.0 : 19.0, -9.0, 9.0, 7.0, 10.0, kDarkGray, kNoTop);
    Box(body, e < 0 ? -77.0 : 66.0, e < 0 ? -66.0 : 77.0, -22.0, 22.0, 14.0, 17.0, kDarkGray);
    Box(body, e < 0 ? -74.0 : 72.0, e < 0 ? -72.0 : 74.0, -21.5, 21.5, 17.0, 34.0, rib, kWalls);
  }
  const std::vector<UV> heap = {
      {-21.0, 54.0}, {21.0, 54.0}, {14.0, 59.0}, {0.0, 62.0}, {-14.0, 59.0}};
  Prism(load, ALONG_X, heap, -73.0, 73.0, {kOre, kOre, Shade(kOre, 1.1), Shade(kOre, 0.9), kOre},
        kOre);
  MarsBogies(gear, kDarkGray);
  m.parts = {body, load, gear};
  return m;
}

// Passenger coach: white body with a rounded silver roof, a row of windows, doors at both
// ends, an orange stripe, vestibule diaphragms and underfloor equipment.
Model MarsCoach() {
  Model m{"MarsCoach", 155.0, 45.0, {}};
  Part body, details, gear;
  const std::vector<UV> prof = {{-21.0, 16.0}, {21.0, 16.0}, {22.0, 20.0},  {22.0, 48.0},
                                {19.0, 55.0},  {12.0, 59.0}, {-12.0, 59.0}, {-19.0, 55.0},
                                {-22.0, 48.0}, {-22.0, 20.0}};
  const std::vector<Rgba> faces = {kDarkGray, kWhite,  kWhite,  kSilver, kSilver,
                                   kSilver,   kSilver, kSilver, kWhite,  kWhite};
  Prism(body, ALONG_X, prof, -75.5, 75.5, faces, kWhite);
  for (double e : {-1.0, 1.0}) {
    Box(body, e < 0 ? -77.5 : 75.5, e < 0 ? -75.5 : 77.5, -12.0, 12.0, 20.0, 52.0, kBlack);
  }
  Box(body, -24.0, 24.0, -16.0, 16.0, 8.0, 16.0, kDarkGray, kNoTop);
  for (double s : {-1.0, 1.0}) {
    for (int i = 0; i < 9; i++) {
      const double x = -58.0 + i * 14.5;
      SideDecal(details, s, 22.0, x - 5.0, x + 5.0, 34.0, 46.0, kGlass);
    }
    for (double e : {-1.0, 1.0}) {
      const double x0 = e < 0 ? -73.0 : 66.0, x1 = x0 + 7.0;
      SideDecal(details, s, 22.0, x0, x1, 20.0, 50.0, kGray);
      Face(details,
           {{x0 + 1.5, s * 22.0, 38.0},
            {x1 - 1.5, s * 22.0, 38.0},
            {x1 - 1.5, s * 22.0, 47.0},
            {x0 + 1.5, s * 22.0, 47.0}},
           kGlass, {0.0, 0.0, 35.0}, 0.4);
    }
    SideDecal(details, s, 22.0, -64.0, 64.0, 27.0, 31.0, kOrange);
    SideDecal(details, s, 22.0, -64.0, 64.0, 48.0, 49.5, kOrange);
  }
  MarsBogies(gear, kDarkGray);
  m.parts = {body, details, gear};
  return m;
}

// ---------------------------------------------------------------------------------------------
// Checks and output

// Every vertex within the car's length and width and at or above the rails; unit normals.
bool ModelFits(const Model& m) {
  const double hx = m.len / 2 + 1e-6, hy = m.width / 2 + 1e-6;
  for (const Part& part : m.parts) {
    for (const Poly& poly : part.polys) {
      for (const Vert& v : poly.v) {
        if (std::fabs(v.p.x) > hx || std::fabs(v.p.y) > hy || v.p.z < -1e-6) {
          std::fprintf(stderr,
                       "gen_car_models: %s has a vertex at (%.3f, %.3f, %.3f) outside the car\n",
                       m.name.c_str(), v.p.x, v.p.y, v.p.z);
          return false;
        }
        if (std::fabs(std::sqrt(Dot(v.n, v.n)) - 1.0) > 1e-6) {
          std::fprintf(stderr, "gen_car_models: %s has a normal that is not of unit length\n",
                       m.name.c_str());
          return false;
        }
      }
    }
  }
  return true;
}

// Fixed-point text with no negative zero.
void Num(std::string* out, double v) {
  if (std::fabs(v) < 0.0005) v = 0.0;
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.3f", v);
  *out += buf;
}

void Values(std::string* out, const char* tag, std::initializer_list<double> vs) {
  *out += '<';
  *out += tag;
  *out += '>';
  bool first = true;
  for (double v : vs) {
    if (!first) *out += ',';
    first = false;
    Num(out, v);
  }
  *out += "</";
  *out += tag;
  *out += '>';
}

std::string ModelText(const Model& m) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PolygonGeometry>\n";
  for (const Part& part : m.parts) {
    out += "<PolygonList>\n<Polygon>\n";
    int mode = -1;
    for (const Poly& poly : part.polys) {
      if (poly.mode != mode) {
        mode = poly.mode;
        out += "<GLMode>" + std::to_string(mode) + "</GLMode>\n";
      }
      out += "<VertexList>\n";
      for (const Vert& v : poly.v) {
        out += "<Vertex>";
        Values(&out, "pnt", {v.p.x, v.p.y, v.p.z});
        Values(&out, "nrm", {v.n.x, v.n.y, v.n.z});
        Values(&out, "clr", {v.c.r, v.c.g, v.c.b, v.c.a});
        Values(&out, "tex", {v.s, v.t});
        out += "</Vertex>\n";
      }
      out += "</VertexList>\n";
    }
    out += "</Polygon>\n</PolygonList>\n";
  }
  out += "</PolygonGeometry>\n";
  return out;
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_car_models <library folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/Trains/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "gen_car_models: cannot create %s: %s\n", folder.c_str(),
                 ec.message().c_str());
    return 1;
  }
  const Livery orange{kOrange, kWhite, kSilver, kWhite, 2};
  const Livery green{kGreen, kYellow, kDarkGray, kYellow, 1};
  const Model models[] = {FlatCarCrates(),
                          FlatCarEmpty(),
                          FlatCarStakes(),
                          FlatCarTimber(),
                          MarsCoach(),
                          MarsEngine1(),
                          MarsEngine2(),
                          MarsEngine3(),
                          MarsFlatCarEmpty(),
                          MarsFlatCarRocks(),
                          MarsHopper(),
                          MarsTanker(),
                          Switcher("Switcher1", orange),
                          Switcher("Switcher2", green)};
  for (const Model& m : models) {
    if (!ModelFits(m)) return 1;
    const std::string path = folder + m.name + ".xml";
    if (!WriteText(path, ModelText(m))) {
      std::fprintf(stderr, "gen_car_models: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
