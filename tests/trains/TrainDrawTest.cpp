// Drawing the trains in the test window. Exact placement (pitch, labels, selection marks,
// which car model a type draws) is read back through GL feedback, which reports every drawn
// vertex after transformation; the pictures of whole trains are read back as pixels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TrainFixture.h"
#include "VertexMngr.h"

namespace {

// The vertex table that the car models are put into and drawn from. The same number has to go to
// InitTrainCarMngr, VertexMngrReload and the draw calls, or the drawing would look in a table
// without the models.
constexpr uint32_t kTable = 2;
// Side of the square viewport in pixels. The window to world conversion and the pixel lookups both
// depend on it.
constexpr int kSize = 256;
constexpr float kHalf = 1000.0f;  // the feedback views see -1000..1000 on every axis

struct FbVertex {
  Point3D p;  // world coordinates
  float rgba[4];
};
// One primitive as feedback reports it. The token decides the length of v: one vertex for points
// and bitmaps, two for lines, and as many as the clipped polygon has for polygons.
struct FbItem {
  GLenum token;
  std::vector<FbVertex> v;
};

// Side view for feedback: looking along +y, world x to the right and z up, a square box of
// half size kHalf round the origin.
void SideView() {
  glViewport(0, 0, kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-kHalf, kHalf, -kHalf, kHalf, -kHalf, kHalf);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);  // eye (x, z, -y)
  // Without lighting the reported colours are the ones set by the drawing code, which the colour
  // checks on the marks need.
  glDisable(GL_LIGHTING);
  // Culling happens before feedback, so with it on the faces turned away from the view would be
  // missing from the captured vertices.
  glDisable(GL_CULL_FACE);
}

Point3D WorldOfWindow(const float* w) {
  // Undoes the viewport and the projection: window 0..256 goes to -1..1 and then to -1000..1000. A
  // window x of 192 gives (1.5 - 1) * 1000 = 500.
  const float x = (w[0] / (kSize / 2.0f) - 1.0f) * kHalf;
  const float z = (w[1] / (kSize / 2.0f) - 1.0f) * kHalf;
  // Depth runs from 0 at the near plane to 1 at the far one. The view looks along +y, so depth 0
  // is y -1000 and depth 1 is y 1000.
  const float y = (2.0f * w[2] - 1.0f) * kHalf;
  return Point3D{x, y, z};
}

// Everything draw() sends down, in world coordinates of the side view.
std::vector<FbItem> Feedback(const std::function<void()>& draw) {
  // The buffer has to outlive the switch back to GL_RENDER, since GL writes into it until then.
  std::vector<GLfloat> buf(1 << 21);
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of values written, or a negative number if the buffer
  // overflowed. In that case the loop below does not run and the caller gets an empty list along
  // with the failure.
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<FbItem> items;
  EXPECT_GE(n, 0) << "feedback buffer too small";
  constexpr int kVertexFloats = 7;  // x, y, z, r, g, b, a
  // Reads one vertex and moves i past it, so repeated calls walk through the vertices of a
  // primitive.
  auto vertexAt = [&](GLint& i) {
    FbVertex v;
    v.p = WorldOfWindow(&buf[static_cast<size_t>(i)]);
    for (int k = 0; k < 4; k++) v.rgba[k] = buf[static_cast<size_t>(i) + 3 + k];
    i += kVertexFloats;
    return v;
  };
  for (GLint i = 0; i < n;) {
    FbItem item;
    item.token = static_cast<GLenum>(buf[static_cast<size_t>(i++)]);
    int cnt = 0;
    switch (item.token) {
      case GL_POINT_TOKEN:
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN: cnt = 1; break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN: cnt = 2; break;
      // A polygon token is followed by its vertex count, which is stored as a float like
      // everything else in the buffer.
      case GL_POLYGON_TOKEN: cnt = static_cast<int>(buf[static_cast<size_t>(i++)]); break;
      // A pass-through marker carries one value and no vertex. The continue belongs to the for
      // loop, not to the switch, so no item is stored for it.
      case GL_PASS_THROUGH_TOKEN: i++; continue;
      // The length of an unknown entry is unknown too, so the reading cannot find the next token
      // and gives up with what it has.
      default: ADD_FAILURE() << "unknown feedback token " << item.token; return items;
    }
    for (int k = 0; k < cnt; k++) item.v.push_back(vertexAt(i));
    items.push_back(item);
  }
  return items;
}

// The vertices keep the order in which they were drawn. Two captures of the same car can therefore
// be compared index by index, as long as neither is clipped by the edge of the view.
std::vector<FbVertex> PolygonVertices(const std::vector<FbItem>& items) {
  std::vector<FbVertex> out;
  for (const FbItem& it : items) {
    if (it.token == GL_POLYGON_TOKEN) out.insert(out.end(), it.v.begin(), it.v.end());
  }
  return out;
}

// GL marks a segment that restarts the line stipple, such as the first of a strip, with a token of
// its own. Looking for GL_LINE_TOKEN alone would miss those.
bool IsLine(const FbItem& it) {
  return it.token == GL_LINE_TOKEN || it.token == GL_LINE_RESET_TOKEN;
}

// A car that belongs to no train list: its trucks stand at a and b.
struct LooseCar {
  Position p0{}, p1{};
  Car car{};
  LooseCar(uint32_t type, Point3D a, Point3D b) {
    p0.pnt = a;
    // Taking the 3 off here means that callers give the truck points themselves: a z of 0 is
    // stored as -3 and stands at 0 once the 3 is added again.
    p0.pnt.z -= 3.0f;  // truck points lie 3 above the track
    p1.pnt = b;
    p1.pnt.z -= 3.0f;
    car.id = 1;
    car.type = type;
    // The car points into this same object, so a LooseCar has to stay where it was made; a copy
    // would still use the positions of the original.
    car.pos0 = &p0;
    car.pos1 = &p1;
  }
};

using TrainDraw = TrainTest;

TEST_F(TrainDraw, ACarIsPitchedByItsTruckHeightsOverItsTruckDistance) {
  struct Case {
    uint32_t type;
    float rise;   // of the second truck over the first
    float pitch;  // degrees, nose (second truck's end) up
  };
  // The pitch is 54 degrees times rise over truck distance, not the arc tangent. BoxCar1 has its
  // trucks 125 apart, so a rise of 12.5 gives 0.1 * 54 = 5.4, where the arc tangent would give
  // 5.71. The tolerance of 0.01 below is tight enough to tell them apart.
  const Case cases[] = {{CAR_BOXCAR1, 12.5f, 5.4f},  {CAR_BOXCAR1, -12.5f, -5.4f},
                        {CAR_CABOOSE1, 9.0f, 5.4f},  {CAR_ENGINE1_RED, 4.5f, 2.7f},
                        {CAR_SWITCHER1, 0.0f, 0.0f}, {CAR_BOXCAR2, 29.0f, 10.8f}};
  SideView();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << gCarTypeNames[c.type] << " rise " << c.rise);
    const float half = gCarDefList[c.type].truckDist / 2;
    // Both cars have the same trucks in plan and differ in the height of the second one alone, so
    // any difference between the two captures comes from the rise.
    LooseCar level(c.type, P(-half, 0, 0), P(half, 0, 0));
    LooseCar pitched(c.type, P(-half, 0, 0), P(half, 0, c.rise));
    const std::vector<FbVertex> l =
        PolygonVertices(Feedback([&] { DrawThisCar(kTable, &level.car, 0, 0, 0); }));
    const std::vector<FbVertex> q =
        PolygonVertices(Feedback([&] { DrawThisCar(kTable, &pitched.car, 0, 0, 0); }));
    ASSERT_GT(l.size(), 20u);
    // The loops below pair vertex i of one capture with vertex i of the other, so unequal sizes
    // have to stop the test.
    ASSERT_EQ(l.size(), q.size());
    // The turn that best carries the level car onto the pitched one, about their centres.
    Point3D lc = P(0, 0, 0), qc = P(0, 0, 0);
    for (size_t i = 0; i < l.size(); i++) {
      lc.x += l[i].p.x / l.size(), lc.z += l[i].p.z / l.size();
      qc.x += q[i].p.x / q.size(), qc.z += q[i].p.z / q.size();
    }
    double cross = 0.0, dot = 0.0;
    for (size_t i = 0; i < l.size(); i++) {
      const double lx = l[i].p.x - lc.x, lz = l[i].p.z - lc.z;
      const double qx = q[i].p.x - qc.x, qz = q[i].p.z - qc.z;
      // Summed over all vertices, the cross and dot products are proportional to the sine and
      // cosine of the best fitting turn, so atan2 of the sums yields the angle. Averaging over the
      // whole car keeps the rounding of single feedback vertices out of the result.
      cross += lx * qz - lz * qx;
      dot += lx * qx + lz * qz;
      EXPECT_NEAR(l[i].p.y, q[i].p.y, 0.05) << i;  // no roll, no turn
    }
    EXPECT_NEAR(c.pitch, std::atan2(cross, dot) * 180.0 / M_PI, 0.01);
    // Turned about the midpoint of its trucks, which the rise lifted by half.
    const double a = c.pitch * M_PI / 180.0;
    // The trucks of the level car have their midpoint at the origin. Turning its centre about the
    // origin and adding half the rise must therefore give the centre of the pitched car; a turn
    // about either truck would miss by more than the tolerance.
    EXPECT_NEAR(0.0, qc.x - (lc.x * std::cos(a) - lc.z * std::sin(a)), 0.05);
    EXPECT_NEAR(c.rise / 2, qc.z - (lc.x * std::sin(a) + lc.z * std::cos(a)), 0.05);
  }
}

TEST_F(TrainDraw, ACarIsTurnedToTheHeadingFromItsFirstTruckToItsSecond) {
  SideView();
  // A box car from +x to -x is the car along +x turned round: mirrored in x.
  LooseCar ahead(CAR_BOXCAR1, P(-62.5f, 0, 0), P(62.5f, 0, 0));
  // The same two truck points with their roles exchanged. The heading is taken from pos0 to pos1,
  // so the swap alone has to turn the car round.
  LooseCar back(CAR_BOXCAR1, P(62.5f, 0, 0), P(-62.5f, 0, 0));
  const std::vector<FbVertex> a =
      PolygonVertices(Feedback([&] { DrawThisCar(kTable, &ahead.car, 0, 0, 0); }));
  const std::vector<FbVertex> b =
      PolygonVertices(Feedback([&] { DrawThisCar(kTable, &back.car, 0, 0, 0); }));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 20u);
  // A half turn about the vertical takes x to -x and leaves the height alone. The pairs match by
  // index because both cars send the same vertices in the same order.
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_NEAR(-a[i].p.x, b[i].p.x, 0.05) << i;
    EXPECT_NEAR(a[i].p.z, b[i].p.z, 0.05) << i;
  }
}

TEST_F(TrainDraw, LabelsArrowsAndSelectionMarksOnACar) {
  struct Case {
    const char* name;
    uint32_t type;
    int labels;
    float speed;
    uint32_t forward;
    int selected, selVisible;
    int arrow;  // +1 pointing ahead (+x), -1 back, 0 none
    bool flag, redLine, yellowMark;
  };
  // The rows with 0.49 and 0.5 sit on either side of the speed limit: below 0.5 an engine shows
  // its direction arrow, from 0.5 on it does not, while the flag stays. The selection mark depends
  // on selected and selVisible together and not on the labels. A place holder has no body, so it
  // gets a yellow upright in place of the red line.
  const Case cases[] = {
      {"engine at rest", CAR_ENGINE1_RED, 1, 0.0f, 1, 0, 0, 1, true, false, false},
      {"engine at rest reversed", CAR_ENGINE1_RED, 1, 0.49f, 0, 0, 0, -1, true, false, false},
      {"engine running", CAR_ENGINE1_RED, 1, 0.5f, 1, 0, 0, 0, true, false, false},
      {"labels off", CAR_ENGINE1_RED, 0, 0.0f, 1, 0, 0, 0, false, false, false},
      {"switcher", CAR_SWITCHER1, 1, 0.0f, 1, 0, 0, 1, true, false, false},
      {"engine without a flag", CAR_MARSENGINE2, 1, 0.0f, 0, 0, 0, -1, false, false, false},
      {"not an engine", CAR_MARSTANKER, 1, 0.0f, 1, 0, 0, 0, false, false, false},
      {"selected", CAR_BOXCAR1, 0, 0.0f, 1, 1, 1, 0, false, true, false},
      {"selected, hidden", CAR_BOXCAR1, 1, 0.0f, 1, 1, 0, 0, false, false, false},
      {"selected engine, labels off", CAR_ENGINE1_BLUE, 0, 0.0f, 1, 1, 1, 0, false, true, false},
      {"selected place holder", CAR_NULLCAR, 0, 0.0f, 1, 1, 1, 0, false, false, true},
  };
  SideView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trucks are set 100 apart whatever the type, which puts the middle of the car at x 0. The
    // positions of the marks below are measured from there.
    LooseCar lc(c.type, P(-50, 0, 0), P(50, 0, 0));
    Train* tr = &gTrainList[0];
    tr->speed = c.speed;
    tr->forward = c.forward;
    // The arrow depends on the speed and direction of the car's train, so the loose car borrows
    // slot 0 without being entered in that train's car list.
    lc.car.train = tr;
    const std::vector<FbItem> items =
        Feedback([&] { DrawThisCar(kTable, &lc.car, c.selected, c.labels, c.selVisible); });
    int arrowSegments = 0, arrow = 0, flagPoles = 0, flagTops = 0, redLines = 0, yellow = 0;
    for (const FbItem& it : items) {
      // The top of the flag pole is a single point at height 230, 40 behind the middle of the car.
      if (it.token == GL_POINT_TOKEN && std::fabs(it.v[0].p.z - 230.0f) < 0.1f) {
        flagTops++;
        EXPECT_NEAR(-40.0f, it.v[0].p.x, 0.1f);
      }
      if (!IsLine(it)) continue;
      const Point3D a = it.v[0].p, b = it.v[1].p;
      // The arrow lies flat at height 82, and no other line of a car is expected there. Of its
      // segments the ones that reach 80 from the middle hold the tip, so the sign of x there gives
      // the direction.
      if (std::fabs(a.z - 82.0f) < 0.1f && std::fabs(b.z - 82.0f) < 0.1f) {
        arrowSegments++;
        for (const Point3D& p : {a, b}) {
          if (std::fabs(p.x) > 79.9f) arrow = p.x > 0 ? 1 : -1;
        }
      }
      // The ends are sorted by height first, so it does not matter in which direction a line was
      // drawn.
      const float zlo = std::fmin(a.z, b.z), zhi = std::fmax(a.z, b.z);
      if (std::fabs(zlo - 100.0f) < 0.1f && std::fabs(zhi - 230.0f) < 0.1f) flagPoles++;
      // The red line is level at height 100 and 128 long. The flag pole starts at the same height
      // but rises to 230, so the two cannot be mixed up.
      if (std::fabs(zlo - 100.0f) < 0.1f && std::fabs(zhi - 100.0f) < 0.1f &&
          std::fabs(std::fabs(a.x - b.x) - 128.0f) < 0.1f) {
        redLines++;
        EXPECT_NEAR(1.0f, it.v[0].rgba[0], 0.01f);
        EXPECT_NEAR(0.0f, it.v[0].rgba[1], 0.01f);
      }
      // The place holder's mark stands upright over the middle from 100 to 164. Full green with no
      // blue tells its yellow from the red line.
      if (std::fabs(zlo - 100.0f) < 0.1f && std::fabs(zhi - 164.0f) < 0.1f &&
          std::fabs(a.x) < 0.1f && std::fabs(b.x) < 0.1f) {
        yellow++;
        EXPECT_NEAR(1.0f, it.v[0].rgba[1], 0.01f);
        EXPECT_NEAR(0.0f, it.v[0].rgba[2], 0.01f);
      }
    }
    EXPECT_EQ(c.arrow, arrow);
    // A complete arrow is four segments, so a missing or doubled stroke fails even when the tip is
    // in the right place.
    EXPECT_EQ(c.arrow != 0 ? 4 : 0, arrowSegments);
    EXPECT_EQ(c.flag ? 1 : 0, flagPoles);
    EXPECT_EQ(c.flag ? 1 : 0, flagTops);
    EXPECT_EQ(c.redLine ? 1 : 0, redLines);
    EXPECT_EQ(c.yellowMark ? 1 : 0, yellow);
    if (c.type == CAR_NULLCAR) {
      EXPECT_TRUE(PolygonVertices(items).empty()) << "a place holder has no body or trucks";
    }
  }
}

TEST_F(TrainDraw, WheelsStandOnTheTrackUnderEachTruckAndDriversBetweenThem) {
  struct Case {
    uint32_t type;
    std::vector<float> axles;  // x of each wheel set
    float radius;
  };
  // The outer wheel sets stand under the trucks, at half the truck distance on either side. The
  // steam engine has a further set at 0, between its trucks. MarsCoach draws no separate wheels,
  // so its list is empty and no set may be found.
  const Case cases[] = {
      {CAR_BOXCAR1, {-62.5f, 62.5f}, 8},         {CAR_CABOOSE1, {-45, 45}, 8},
      {CAR_FLATCAR1_TIMBER, {-57.5f, 57.5f}, 8}, {CAR_ENGINE1_RED, {-45, 0, 45}, 15},
      {CAR_SWITCHER1, {-42.5f, 42.5f}, 14},      {CAR_MARSCOACH, {}, 0}};
  SideView();
  for (const Case& c : cases) {
    SCOPED_TRACE(gCarTypeNames[c.type]);
    const float half = gCarDefList[c.type].truckDist / 2;
    LooseCar lc(c.type, P(-half, 0, 0), P(half, 0, 0));
    // Wheel faces lie 9 to 11 across the track; nothing else of a car low down does.
    std::vector<Point3D> wheel;
    for (const FbVertex& v :
         PolygonVertices(Feedback([&] { DrawThisCar(kTable, &lc.car, 0, 0, 0); }))) {
      const float y = std::fabs(v.p.y);
      // The height limit lies just above the largest wheel, which is 2 * 15 = 30 high, and leaves
      // out body parts that share the same distance across the track.
      if (y > 8.9f && y < 11.1f && v.p.z < 31.0f) wheel.push_back(v.p);
    }
    std::sort(wheel.begin(), wheel.end(),
              [](const Point3D& a, const Point3D& b) { return a.x < b.x; });
    // Wheel sets: runs of vertices with no gap wider than 5 along the car.
    std::vector<std::vector<Point3D>> sets;
    for (const Point3D& p : wheel) {
      // The points are sorted by x, so comparing with the last one stored is enough. The engine's
      // wheels reach from -60 to -30, -15 to 15 and 30 to 60; the gaps of 15 split them into three
      // sets.
      if (sets.empty() || p.x - sets.back().back().x > 5.0f) sets.emplace_back();
      sets.back().push_back(p);
    }
    ASSERT_EQ(c.axles.size(), sets.size());
    for (size_t i = 0; i < sets.size(); i++) {
      float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
      for (const Point3D& p : sets[i]) {
        x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x);
        z0 = std::fmin(z0, p.z), z1 = std::fmax(z1, p.z);
      }
      // Half the sum of the extremes is the axle and half the difference the radius. With the
      // lowest point at 0 and the highest at twice the radius, the wheel is round and stands on
      // the rail.
      EXPECT_NEAR(c.axles[i], (x0 + x1) / 2, 0.05) << i;
      EXPECT_NEAR(c.radius, (x1 - x0) / 2, 0.05) << i;
      EXPECT_NEAR(0.0f, z0, 0.05) << i;  // on the rail, which runs through the truck points
      EXPECT_NEAR(2 * c.radius, z1, 0.05) << i;
    }
  }
}

TEST_F(TrainDraw, DriveRodsRideACrankOfSevenRoundAPointFifteenUp) {
  SideView();
  for (float wheelAng : {0.0f, 90.0f, 200.0f, -35.0f}) {
    SCOPED_TRACE(wheelAng);
    LooseCar lc(CAR_ENGINE1_YELLOW, P(-45, 0, 0), P(45, 0, 0));
    lc.car.wheelAng = wheelAng;
    // The crank starts at -160 degrees and turns backwards as wheelAng grows, which is clockwise
    // in this view and so a wheel rolling towards +x. At wheelAng 0 the rod's centre is at x 7 *
    // cos(-160) = -6.58 and z 15 + 7 * sin(-160) = 12.61.
    const double a = (-160.0 - wheelAng) * M_PI / 180.0;
    // Both sides are held to the same angle, so the two rods move in step and not a quarter turn
    // apart.
    for (float side : {12.0f, -12.0f}) {
      SCOPED_TRACE(side);
      float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
      int n = 0;
      for (const FbVertex& v :
           PolygonVertices(Feedback([&] { DrawThisCar(kTable, &lc.car, 0, 0, 0); }))) {
        // The rods are picked out by their distance from the middle of the track, 12 on either
        // side; the wheel faces, at 9 to 11, fall outside the band.
        if (std::fabs(v.p.y - side) > 0.6f) continue;
        x0 = std::fmin(x0, v.p.x), x1 = std::fmax(x1, v.p.x);
        z0 = std::fmin(z0, v.p.z), z1 = std::fmax(z1, v.p.z);
        n++;
      }
      // With no vertex found the extremes would keep their starting values, and the checks below
      // would compare nonsense.
      ASSERT_GT(n, 0);
      EXPECT_NEAR(7.0 * std::cos(a), (x0 + x1) / 2, 0.05);
      EXPECT_NEAR(7.0 * std::sin(a) + 15.0, (z0 + z1) / 2, 0.05);
      // The length along x is 94 at all four wheel angles, so the rod is carried round level and
      // never tilts.
      EXPECT_NEAR(94.0f, x1 - x0, 0.05);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Car models

// Model file k: one triangle standing in the x-z plane at height 300 + 10 k.
std::string MarkerModel(int k) {
  char s[512];
  // The height names the file: model 7 stands at 370 to 375. With triangles 5 high and steps of
  // 10, neighbouring models never overlap.
  const int z = 300 + 10 * k;
  std::snprintf(s, sizeof(s),
                "<PolygonGeometry><PolygonList><Polygon><GLMode>4</GLMode><VertexList>"
                "<Vertex><pnt>0,0,%d</pnt></Vertex><Vertex><pnt>5,0,%d</pnt></Vertex>"
                "<Vertex><pnt>0,0,%d</pnt></Vertex></VertexList></Polygon></PolygonList>"
                "</PolygonGeometry>\n",
                z, z, z + 5);
  return s;
}

class TrainModelDraw : public TrainTest {
 protected:
  // The files have to be in place before the train module starts, since it reads them then. The
  // vertex manager starts before it, and the table is reloaded last so that the drawing sees the
  // new models.
  void WriteModels(const std::vector<std::string>& files) {
    for (size_t k = 0; k < files.size(); k++) {
      // Adding 100 and dropping the first digit pads the number to two places: 7 becomes 107 and
      // then 07. This works up to 99.
      const std::string num = std::to_string(100 + k).substr(1);  // 00, 01, ...
      WriteFile(lib_ + "Trains/Car" + num + ".xml", files[k]);
    }
    CaptureStdoutBegin();
    InitVertexMngr();
    InitTrainCarMngr(kTable);
    CaptureStdoutEnd();
    VertexMngrReload(kTable);
  }
};

TEST_F(TrainModelDraw, EachModelTypeDrawsItsModelFileAndTheOthersDrawNone) {
  std::vector<std::string> files;
  // One file more than the types use: the table below covers models 0 to 13, and 14 must not turn
  // up anywhere.
  for (int k = 0; k < 15; k++) files.push_back(MarkerModel(k));
  WriteModels(files);
  struct Case {
    uint32_t type;
    int model;  // -1: drawn without a model
  };
  const Case cases[] = {
      {CAR_FLATCAR1_CRATES, 0},  {CAR_FLATCAR1_EMPTY, 1},   {CAR_FLATCAR1_STAKES, 2},
      {CAR_FLATCAR1_TIMBER, 3},  {CAR_SWITCHER1, 12},       {CAR_SWITCHER2, 13},
      {CAR_MARSENGINE1, 5},      {CAR_MARSENGINE2, 6},      {CAR_MARSENGINE3, 7},
      {CAR_MARSFLATCAREMPTY, 8}, {CAR_MARSFLATCARROCKS, 9}, {CAR_MARSTANKER, 11},
      {CAR_MARSHOPPER, 10},      {CAR_MARSCOACH, 4},        {CAR_BOXCAR1, -1},
      {CAR_FLATCAR1, -1},        {CAR_CABOOSE1, -1},        {CAR_ENGINE1_YELLOW, -1},
      {CAR_NULLCAR, -1},
  };
  SideView();
  for (const Case& c : cases) {
    SCOPED_TRACE(gCarTypeNames[c.type]);
    LooseCar lc(c.type, P(-40, 0, 0), P(40, 0, 0));
    std::vector<int> models;
    for (const FbVertex& v :
         PolygonVertices(Feedback([&] { DrawThisCar(kTable, &lc.car, 0, 0, 0); }))) {
      // Anything above 295 belongs to a marker, since the cars themselves stay below it. Model k
      // has vertices at k and k + 0.5 in these units; taking off 0.25 makes both round to k, where
      // the upper one would otherwise round to k + 1.
      if (v.p.z > 295.0f)
        models.push_back(static_cast<int>(std::lround((v.p.z - 300.0f) / 10.0f - 0.25)));
    }
    if (c.model < 0) {
      EXPECT_TRUE(models.empty());
    } else {
      // Exactly one triangle, so a type that drew a second model as well would fail here.
      ASSERT_EQ(3u, models.size());
      for (int m : models) EXPECT_EQ(c.model, m);
    }
  }
}

TEST_F(TrainModelDraw, ModelEntriesUseGroupScaleThenObjectTransformButNotTheGroupPlacement) {
  // A triangle in the x-y plane; the object turns it upright, scales, moves; the group then
  // stretches x. The group's own translation and angles are not applied.
  WriteModels(
      {"<PolygonGeometry>"
       "<GroupTransform><xTran>500</xTran><zAng>45</zAng><xScale>2</xScale>"
       "<yScale>1</yScale><zScale>1</zScale></GroupTransform>"
       "<ObjectTransform><xTran>10</xTran><zTran>20</zTran><scale>3</scale>"
       "<xAng>90</xAng></ObjectTransform>"
       "<PolygonList><Polygon><GLMode>4</GLMode><VertexList>"
       "<Vertex><pnt>0,0,0</pnt></Vertex><Vertex><pnt>1,0,0</pnt></Vertex>"
       "<Vertex><pnt>0,1,0</pnt></Vertex></VertexList></Polygon></PolygonList>"
       "</PolygonGeometry>\n"});
  SideView();
  const std::vector<FbVertex> v =
      PolygonVertices(Feedback([] { TrainCarGeometryDraw(kTable, 0); }));
  ASSERT_EQ(3u, v.size());
  // The second vertex (1,0,0) is unchanged by the turn about x, becomes (3,0,0) by the scale and
  // (13,0,20) by the move, and the group doubles x to 26. The third, (0,1,0), is turned up to
  // (0,0,1) and ends at (20,0,23). The object's own move is stretched too, which is why the first
  // vertex lies at 20 and not at 10.
  const Point3D want[3] = {P(20, 0, 20), P(26, 0, 20), P(20, 0, 23)};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(want[i].x, v[i].p.x, 0.05);
    EXPECT_NEAR(want[i].y, v[i].p.y, 0.05);
    EXPECT_NEAR(want[i].z, v[i].p.z, 0.05);
  }
}

// ---------------------------------------------------------------------------------------------
// Pictures

struct Rgb {
  int r, g, b;
};
// A strong magenta as the background, a colour that the cars are not expected to show, so a pixel
// of this colour means that nothing was drawn there.
const Rgb kClear = {255, 0, 255};

class TrainPicture : public TrainTest {
 protected:
  // GL state belongs to the context and not to the test, so the depth test that Camera switches on
  // would carry over into whatever draws next in the same window.
  void TearDown() override {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    TrainTest::TearDown();
  }
  // Ortho camera over x0..x1 by v0..v1 (y from above, or z from the side).
  static void Camera(bool fromAbove, float x0, float x1, float v0, float v1) {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, v0, v1, -5000.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // From above the default view along -z already fits, with y up in the picture. For the side
    // view the turn brings z up instead, as in SideView().
    if (!fromAbove) glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Drawing and reading are both set to the back buffer, so the picture can be read without a
    // buffer swap.
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // glReadPixels returns the bottom row first, so row numbers grow with y or z, just as the row()
  // helpers in the tests compute them.
  static std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> px(kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  // There is no range check: col and row have to lie in 0 to kSize - 1, so the tests must not ask
  // for points outside the camera's range.
  static Rgb At(const std::vector<uint8_t>& px, int col, int row) {
    const uint8_t* p = &px[(row * kSize + col) * 4];
    return {p[0], p[1], p[2]};
  }
  // The small tolerance allows for rounding when the clear colour is stored in the frame buffer.
  static bool IsClear(const Rgb& c) {
    return std::abs(c.r - kClear.r) <= 2 && std::abs(c.g - kClear.g) <= 2 &&
           std::abs(c.b - kClear.b) <= 2;
  }
};

TEST_F(TrainPicture, ATrainShowsItsCarsWhereTheyStandAndNothingBesideThem) {
  // From above over x -100..700, y -400..400: 3.125 units a pixel.
  auto col = [](float x) { return static_cast<int>((x + 100.0f) / 800.0f * kSize); };
  auto row = [](float y) { return static_cast<int>((y + 400.0f) / 800.0f * kSize); };
  struct Shot {
    float shift;  // how far the train has run
    bool active;
  };
  for (const Shot& s : {Shot{0, true}, Shot{250, true}, Shot{0, false}}) {
    SCOPED_TRACE(testing::Message() << "shift " << s.shift << (s.active ? "" : ", inactive"));
    InitModules();
    Line();
    const int t = RunningTrain({"Caboose1", "BoxCar1", "Engine1_Red"});
    VertexMngrReload(kTable);
    // Both trucks of each car move by the same distance, so the cars keep their spacing and
    // heading and the picture just shifts along the track.
    for (int i = 0; i < gTrainList[t].carCnt; i++) {
      PositionMove(gTrainList[t].cars[i]->pos0, s.shift);
      PositionMove(gTrainList[t].cars[i]->pos1, s.shift);
    }
    if (!s.active) TrainSetActive(t, 0);
    Camera(true, -100, 700, -400, 400);
    DrawTrains(kTable, t, 0, 0);
    const std::vector<uint8_t> px = ReadFrame();
    // Body centres: caboose 45, box car 220, engine 410 (layout rule), plus the shift.
    for (float centre : {45.0f, 220.0f, 410.0f}) {
      const float x = centre + s.shift;
      // One check serves both cases: an active train must cover the pixel at each body centre, an
      // inactive one must leave the background there.
      EXPECT_EQ(!s.active, IsClear(At(px, col(x), row(0)))) << "car at " << x;
    }
    // Nothing beside the track, behind the caboose or ahead of the engine.
    for (float x : {-60.0f, 0.0f, 200.0f, 400.0f, 690.0f}) {
      for (float y : {-60.0f, 60.0f})
        EXPECT_TRUE(IsClear(At(px, col(x), row(y)))) << x << ", " << y;
    }
    EXPECT_TRUE(IsClear(At(px, col(-45.0f + s.shift), row(0))));
    // With a shift of 250 the point ahead of the engine would be at 790, outside the picture, and
    // its column outside the frame. It is checked only where it can be seen.
    if (s.shift + 540.0f < 700.0f) {
      EXPECT_TRUE(IsClear(At(px, col(540.0f + s.shift), row(0))));
    }
    if (s.shift > 0) {
      EXPECT_TRUE(IsClear(At(px, col(-20.0f), row(0)))) << "left where it stood";
    }
  }
}

TEST_F(TrainPicture, WithLabelsOffNothingIsDrawnAboveTheEngine) {
  Line();
  const int t = RunningTrain({"Caboose1", "Engine1_Red"});
  ASSERT_EQ(1, MoveThisTrain(t));
  VertexMngrReload(kTable);
  // From the side over x 0..400 and z -50..350: 1.5625 units a pixel. The engine stands
  // between its trucks at 165 and 255; its flag rises at x 170 from z 103 to 233 and the train
  // number sits at 165, z 253.
  auto col = [](float x) { return static_cast<int>(x / 400.0f * kSize); };
  // Height 93, where the scan starts, falls in row 91, which is below the foot of the flag at 103
  // and so takes in the whole pole.
  auto row = [](float z) { return static_cast<int>((z + 50.0f) / 400.0f * kSize); };
  struct Case {
    int labels;
    int current;  // the current train's number is red, the others' blue
    bool marks, blue;
  };
  // With the labels off, nothing may appear whether or not the train is the current one. With them
  // on, the flag is red in both rows, so it is the blue of the number that tells a train that is
  // not current.
  const Case cases[] = {
      {0, t, false, false}, {1, t, true, false}, {1, -1, true, true}, {0, -1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "labels " << c.labels << ", current " << c.current);
    Camera(false, 0, 400, -50, 350);
    DrawTrains(kTable, c.current, c.labels, 0);
    const std::vector<uint8_t> px = ReadFrame();
    int drawn = 0, red = 0, blue = 0;
    for (int r = row(93.0f); r < kSize; r++) {
      for (int k = col(110.0f); k <= col(310.0f); k++) {
        const Rgb p = At(px, k, r);
        if (IsClear(p)) continue;
        drawn++;
        // The background is full red and full blue at once, so each test also demands that the
        // other channel is low.
        if (p.r > 200 && p.g < 60 && p.b < 60) red++;
        if (p.b > 200 && p.r < 60 && p.g < 60) blue++;
      }
    }
    if (c.marks) {
      EXPECT_GT(red, 100) << "flag pole and flag";
      // A handful of stray pixels does not count as a number; more than 20 are needed before the
      // blue is taken as present.
      EXPECT_EQ(c.blue, blue > 20) << blue << " blue pixels";
    } else {
      EXPECT_EQ(0, drawn);
    }
    // The engine itself is there either way.
    EXPECT_FALSE(IsClear(At(px, col(210.0f), row(40.0f))));
  }
}

}  // namespace
