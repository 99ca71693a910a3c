// Track segment polygons: the simple and detailed cross-sections swept between two ends.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MathUtils.h"
#include "OpenGLUtils.h"
#include "VertexMngr.h"

namespace {

class TrackSegmentTest : public ::testing::Test {
 protected:
  // The checkpoint is where the search for an equal vertex begins, so it is set to 0 along with
  // the emptied tables; a larger value from an earlier test would change which vertices can be
  // shared.
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
  }
};

using SegmentBuilder = void (*)(uint32_t, uint32_t, const Point3D*, const Point3D*, const Vector3D*,
                                const Vector3D*, float, float, float, float, float, float);

// What the track module passes: W = 20, T = 4, S = -4, R = 8, E = -10, end points lowered by 4.
constexpr float W = 20, T = 4, S = -4, R = 8, E = -10;

// The last two follow the cross vector of the end in question, against it and along it, so on a
// curved piece they differ between start and end.
enum Facing { UP, DOWN, NEG_C, POS_C };

// One profile point in world units for the values above: lateral offset along the end's
// cross vector, height above the (lowered) end point.
struct Expected {
  // The lateral offset is negative on the side opposite to the cross vector.
  float lateral;
  float height;
  Facing facing;
  const float* clr;
  // Texture coordinate across the profile, the same on both sides of the middle: -10.8 and 10.8
  // both have 0.77.
  float t;
};

// The points run from one side to the other over both rails, and the last row repeats the first to
// close the outline. Where a surface turns, one position or edge needs several rows, since a
// vertex has a single normal and colour. The outer offset of 26 agrees with W plus the drop from S
// to E, 20 + 6.
const Expected kDetailed[18] = {
    {-26.0f, -10.0f, DOWN, DKGRAY, 1.3f}, {-20.0f, -4.0f, NEG_C, DKGRAY, 1.0f},
    {-14.6f, 3.92f, UP, WHITE, 0.865f},   {-10.8f, 4.0f, NEG_C, LTGRAY, 0.77f},
    {-10.8f, 8.0f, UP, GRAY, 0.77f},      {-10.0f, 8.0f, UP, WHITE, 0.75f},
    {-9.2f, 8.0f, UP, GRAY, 0.73f},       {-9.2f, 4.0f, POS_C, LTGRAY, 0.73f},
    {0.0f, 3.92f, UP, WHITE, 0.5f},       {9.2f, 4.0f, NEG_C, LTGRAY, 0.73f},
    {9.2f, 8.0f, UP, GRAY, 0.73f},        {10.0f, 8.0f, UP, WHITE, 0.75f},
    {10.8f, 8.0f, UP, GRAY, 0.77f},       {10.8f, 4.0f, POS_C, LTGRAY, 0.77f},
    {14.6f, 3.92f, UP, WHITE, 0.865f},    {20.0f, -4.0f, POS_C, DKGRAY, 1.0f},
    {26.0f, -10.0f, DOWN, DKGRAY, 1.3f},  {-26.0f, -10.0f, DOWN, DKGRAY, 1.3f},
};

// The same outer edges and height of 8 with far fewer points: one ridge at each side replaces the
// separate rail faces, and again the last row closes the outline.
const Expected kSimple[7] = {
    {-26.0f, -10.0f, DOWN, DKGRAY, 1.3f}, {-10.8f, 8.0f, UP, WHITE, 0.77f},
    {0.0f, 7.2f, UP, WHITE, 0.5f},        {10.8f, 8.0f, UP, WHITE, 0.77f},
    {26.0f, -10.0f, UP, DKGRAY, 1.3f},    {0.0f, -24.0f, DOWN, GRAY, 0.5f},
    {-26.0f, -10.0f, DOWN, DKGRAY, 1.3f},
};

struct ProfileCase {
  const char* what;
  SegmentBuilder build;
  const Expected* profile;
  // Each point gives two elements, one at each end, but the closing point reuses the first pair of
  // vertices. So 18 points make 36 elements and 2 * 17 = 34 vertices, and 7 points make 14 and 12.
  int points;
  int newVertices;
};

const ProfileCase kProfiles[] = {
    {"detailed", NewPolygonTrackSegmentDetailed, kDetailed, 18, 34},
    {"simple", NewPolygonTrackSegmentSimple, kSimple, 7, 12},
};

// The fraction is cut off, not rounded: 0.5 gives 127. Colours have to lie in 0 to 1 for the
// result to fit.
uint8_t Byte(float c) { return static_cast<uint8_t>(c * 255.0f); }

TEST_F(TrackSegmentTest, EveryProfilePointGivesOneVertexAtEachEnd) {
  // A curved piece: each end has its own cross vector. Length 120 gives s = 2 at the end.
  const Point3D start = {50, 30, 1}, end = {170, 30, 1};
  // Both vectors have length 1 (0.36 + 0.64 for the second), so lateral offsets remain true
  // distances. Offset -10 at the end lies at x = 170 + 6 and y = 30 - 8.
  const Vector3D crossStart = {0, 1, 0}, crossEnd = {-0.6f, 0.8f, 0};
  for (const ProfileCase& pc : kProfiles) {
    SCOPED_TRACE(pc.what);
    // SetUp runs once for the whole test, so the second profile needs its own reset to start at
    // polygon, vertex and element 0.
    InitVertexMngr();
    gVertexCheckpoint[0] = 0;
    pc.build(0, 9, &start, &end, &crossStart, &crossEnd, 120, W, T, S, R, E);
    ASSERT_EQ(gPolygonCnt[0], 1);
    const Polygon* p = PolygonPtr(0, 0);
    EXPECT_EQ(p->tid, 9u);
    EXPECT_EQ(p->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(p->indexed, 1u);
    EXPECT_EQ(p->elementCnt, static_cast<uint32_t>(2 * pc.points));
    EXPECT_EQ(p->vertexCnt, static_cast<uint32_t>(pc.newVertices));
    EXPECT_EQ(gVertexCnt[0], pc.newVertices);
    EXPECT_EQ(gElementCnt[0], 2 * pc.points);
    for (int k = 0; k < pc.points; k++) {
      const Expected& x = pc.profile[k];
      for (int e = 0; e < 2; e++) {
        SCOPED_TRACE(testing::Message() << "point " << k + 1 << (e ? " end" : " start"));
        const Point3D& at = e ? end : start;
        const Vector3D& c = e ? crossEnd : crossStart;
        // The strip alternates between the ends: element 2k is point k at the start and 2k + 1 the
        // same point at the end. Going through the elements also covers the closing pair, which
        // has no vertices of its own.
        const Vertex* v = VertexPtr(0, static_cast<int32_t>(*ElementPtr(0, 2 * k + e)));
        EXPECT_NEAR(v->pnt.x, at.x + x.lateral * c.i, 1e-4);
        EXPECT_NEAR(v->pnt.y, at.y + x.lateral * c.j, 1e-4);
        EXPECT_NEAR(v->pnt.z, at.z + x.height, 1e-4);
        const Vector3D n = x.facing == UP      ? Vector3D{0, 0, 1}
                           : x.facing == DOWN  ? Vector3D{0, 0, -1}
                           : x.facing == POS_C ? c
                                               : Vector3D{-c.i, -c.j, -c.k};
        EXPECT_FLOAT_EQ(v->nrm.i, n.i);
        EXPECT_FLOAT_EQ(v->nrm.j, n.j);
        EXPECT_FLOAT_EQ(v->nrm.k, n.k);
        for (int ch = 0; ch < 4; ch++) EXPECT_EQ(v->clr[ch], Byte(x.clr[ch]));
        EXPECT_FLOAT_EQ(v->tex[0], e ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(v->tex[1], x.t);
      }
    }
    // The closing pair is the first pair again.
    EXPECT_EQ(*ElementPtr(0, 2 * pc.points - 2), *ElementPtr(0, 0));
    EXPECT_EQ(*ElementPtr(0, 2 * pc.points - 1), *ElementPtr(0, 1));
  }
}

TEST_F(TrackSegmentTest, DetailedRailHeadsLieFourAboveTheEndPointsWithWhiteCrowns) {
  // End points of the track at height 5, lowered by 4 as the track module passes them.
  const Point3D start = {0, 0, 5 - 4}, end = {0, 60, 5 - 4};
  const Vector3D cross = {1, 0, 0};
  // With this cross vector the lateral offset is simply x, and the rail heads come to z = 1 + 8 =
  // 9.
  NewPolygonTrackSegmentDetailed(0, 0, &start, &end, &cross, &cross, 60, W, T, S, R, E);
  float top = -1e9f;
  for (int v = 0; v < gVertexCnt[0]; v++) top = std::fmax(top, VertexPtr(0, v)->pnt.z);
  EXPECT_FLOAT_EQ(top, 9.0f);
  std::vector<float> head, crown;
  for (int v = 0; v < gVertexCnt[0]; v++) {
    const Vertex* vx = VertexPtr(0, v);
    // The exact comparison works because top was taken from these same vertices. The test on y
    // keeps only the start end, so no head point is counted twice.
    if (vx->pnt.z != top || vx->pnt.y != 0) continue;
    head.push_back(vx->pnt.x);
    if (vx->clr[0] == 255) crown.push_back(vx->pnt.x);
  }
  // These sizes must hold before the lists are indexed below.
  ASSERT_EQ(head.size(), 6u);
  ASSERT_EQ(crown.size(), 2u);
  const float heads[6] = {-10.8f, -10.0f, -9.2f, 9.2f, 10.0f, 10.8f};
  // The heads are compared in table order, so the builder has to add its points in the order of
  // the profile.
  for (int i = 0; i < 6; i++) EXPECT_NEAR(head[i], heads[i], 1e-4);
  EXPECT_NEAR(crown[0], -10.0f, 1e-4);
  EXPECT_NEAR(crown[1], 10.0f, 1e-4);
}

TEST_F(TrackSegmentTest, ConsecutiveSegmentsShareNoVertex) {
  const Point3D a = {0, 0, 0}, b = {60, 0, 0}, c = {120, 0, 0};
  const Vector3D cross = {0, 1, 0};
  for (const ProfileCase& pc : kProfiles) {
    SCOPED_TRACE(pc.what);
    InitVertexMngr();
    gVertexCheckpoint[0] = 0;
    PolyGroupBegin(0);
    pc.build(0, 1, &a, &b, &cross, &cross, 60, W, T, S, R, E);
    pc.build(0, 1, &b, &c, &cross, &cross, 60, W, T, S, R, E);
    PolyGroupEnd(0);
    EXPECT_EQ(gVertexCnt[0], 2 * pc.newVertices);
    EXPECT_EQ(PolygonGroupPtr(0, 0)->polygonCnt, 2u);
    // Vertices below newVertices belong to the first segment, so each element of the second has to
    // name 34 or more for the detailed profile and 12 or more for the simple one.
    for (int e = 0; e < 2 * pc.points; e++) {
      EXPECT_GE(*ElementPtr(0, PolygonPtr(0, 1)->firstElement + e),
                static_cast<uint32_t>(pc.newVertices));
    }
  }
}

TEST_F(TrackSegmentTest, MissingPointerBuildsAndAllocatesNothing) {
  const Point3D a = {0, 0, 0}, b = {60, 0, 0};
  const Vector3D cross = {0, 1, 0};
  struct Args {
    const Point3D *start, *end;
    const Vector3D *cs, *ce;
  };
  const Args cases[] = {{nullptr, &b, &cross, &cross},
                        {&a, nullptr, &cross, &cross},
                        {&a, &b, nullptr, &cross},
                        {&a, &b, &cross, nullptr}};
  for (const ProfileCase& pc : kProfiles) {
    // Nothing is reset between the cases, since none may add anything; the counts must still be 0
    // after the last. The pointers start at the third parameter, hence i + 3 in the message.
    for (int i = 0; i < 4; i++) {
      SCOPED_TRACE(testing::Message() << pc.what << " missing argument " << i + 3);
      pc.build(0, 1, cases[i].start, cases[i].end, cases[i].cs, cases[i].ce, 60, W, T, S, R, E);
      EXPECT_EQ(gPolygonCnt[0], 0);
      EXPECT_EQ(gVertexCnt[0], 0);
      EXPECT_EQ(gElementCnt[0], 0);
    }
  }
}

}  // namespace
