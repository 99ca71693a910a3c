// Smoke trails without drawing: the puff polygons, trail reset, birth, movement, growth,
// ageing and the ring of sixty puffs.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "SmokeMngr.h"
#include "TextureMngr.h"
#include "VertexMngr.h"

namespace {

// The smoke manager keeps its trails and polygon table in globals, so each test starts from a
// rebuilt state rather than from what the previous test left behind.
class SmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    TextureMngrInit();
    // Runs after InitVertexMngr, because the puff polygons go into the vertex manager's list 5,
    // whose count the tests expect to equal exactly one set of puffs.
    SmokeMngrInit(5);
  }

  // A steam trail at source, working, updated n times.
  static void RunSteamTrail(int trail, const Point3D& source, int updates) {
    SmokeTrailSetType(trail, SMOKE_STEAM);
    SmokeTrailSetPos(trail, &source, 1);
    for (int i = 0; i < updates; i++) SmokeTrailUpdate(trail);
  }
  // nextPuff is the slot the next birth will fill, so the newest puff sits one behind it. Adding
  // SMOKE_PUFF_MAX - 1 instead of subtracting 1 keeps the operand of % from going negative:
  // nextPuff 0 gives slot 59.
  static int Newest(const Trail& t) { return (t.nextPuff + SMOKE_PUFF_MAX - 1) % SMOKE_PUFF_MAX; }
};

TEST_F(SmokeTest, PuffPolygonsAreDiscsWhoseAlphaFadesWithAge) {
  ASSERT_EQ(gPolygonCnt[5], SMOKE_PUFF_POLYGON_CNT);
  for (int i = 0; i < SMOKE_PUFF_POLYGON_CNT; i++) {
    ASSERT_EQ(gPuffPolygons[i], i) << "built in exhaust, working, age order";
    const Polygon* p = PolygonPtr(5, gPuffPolygons[i]);
    ASSERT_EQ(p->mode, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    ASSERT_EQ(p->indexed, 0u);
    // One centre and 15 rim points make a fan of 14 triangles; it closes because the last rim
    // point repeats the first.
    ASSERT_EQ(p->vertexCnt, 16u);
    ASSERT_EQ(p->tid, gSmokeTID);
  }
  // Every disc: centre, then 15 rim points of radius 10 in the x-z plane, the last
  // repeating the first; all facing +z for lighting, all of one colour.
  const Polygon* p = PolygonPtr(5, gPuffPolygons[77]);
  const Vertex* v = VertexPtr(5, static_cast<int32_t>(p->firstVertex));
  EXPECT_EQ(v[0].pnt.x, 0.0f);
  EXPECT_EQ(v[0].pnt.z, 0.0f);
  EXPECT_EQ(v[0].tex[0], 0.0f);
  for (int i = 1; i < 16; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::hypot(v[i].pnt.x, v[i].pnt.z), 10.0f, 1e-4);
    EXPECT_EQ(v[i].pnt.y, 0.0f);
    // Dividing by the diameter maps the rim to texture coordinates from -0.5 to 0.5 around a
    // centre at 0, so x = 10 gives 0.5.
    EXPECT_NEAR(v[i].tex[0], v[i].pnt.x / 20.0f, 1e-6);
    EXPECT_NEAR(v[i].tex[1], v[i].pnt.z / 20.0f, 1e-6);
    EXPECT_EQ(v[i].nrm.k, 1.0f);
    EXPECT_EQ(std::memcmp(v[i].clr, v[0].clr, 4), 0);
  }
  EXPECT_NEAR(v[1].pnt.x, 10.0f, 1e-5);
  EXPECT_NEAR(v[15].pnt.x, v[1].pnt.x, 1e-4);
  EXPECT_NEAR(v[15].pnt.z, v[1].pnt.z, 1e-4);
  // Fifteen points with one repeated leave 14 equal steps. v[1] is at angle 0, so v[4] is three
  // steps on, about 77 degrees, with z near 9.75.
  EXPECT_NEAR(v[4].pnt.z, 10.0f * std::sin(3 * 2 * M_PI / 14), 1e-4);

  struct Look {
    int exhaust, working, age;
    uint8_t grey, alpha;  // colour and alpha bytes
  };
  const Look looks[] = {{0, 0, 0, 255, 25},  {0, 0, 59, 255, 7},  {0, 1, 0, 255, 255},
                        {0, 1, 1, 255, 239}, {0, 1, 2, 255, 225}, {0, 1, 29, 255, 42},
                        {0, 1, 59, 255, 6},  {1, 0, 0, 127, 12},  {1, 0, 59, 127, 3},
                        {1, 1, 0, 127, 51},  {1, 1, 29, 127, 21}, {1, 1, 59, 127, 8}};
  for (const Look& l : looks) {
    SCOPED_TRACE(testing::Message() << l.exhaust << "/" << l.working << "/" << l.age);
    // The table is laid out as two exhausts of 120, each split into idle and working halves of 60
    // ages. Exhaust 1, idle, age 59 is entry 120 + 0 + 59 = 179.
    const Polygon* q = PolygonPtr(5, gPuffPolygons[l.exhaust * 120 + l.working * 60 + l.age]);
    const Vertex* c = VertexPtr(5, static_cast<int32_t>(q->firstVertex));
    EXPECT_EQ(c->clr[0], l.grey);
    EXPECT_EQ(c->clr[1], l.grey);
    EXPECT_EQ(c->clr[2], l.grey);
    EXPECT_EQ(c->clr[3], l.alpha);
  }
}

TEST_F(SmokeTest, InitAndTrailInitResetTrails) {
  for (int t = 0; t < SMOKE_TRAIL_CNT; t++) {
    // Seven updates bear three puffs, at updates 2, 4 and 6, so every trail holds state that a
    // reset has to clear.
    RunSteamTrail(t, Point3D{{1.0f}, {2.0f}, {3.0f}}, 7);
    SmokeTrailSetActive(t, 1);
  }
  SmokeTrailInit(1);
  auto isReset = [](const Trail& t) {
    return t.puffCnt == 0 && t.nextPuff == 0 && t.updateCnt == 0 && t.working == 0 &&
           t.exhaust == -1 && t.active == 0 && t.source.x == 0.0f && t.source.y == 0.0f &&
           t.source.z == 300.0f;
  };
  EXPECT_FALSE(isReset(gTrails[0]));
  EXPECT_TRUE(isReset(gTrails[1]));
  EXPECT_FALSE(isReset(gTrails[2]));
  InitVertexMngr();
  SmokeMngrInit(5);
  for (int t = 0; t < SMOKE_TRAIL_CNT; t++) EXPECT_TRUE(isReset(gTrails[t])) << t;
  EXPECT_EQ(gPolygonCnt[5], SMOKE_PUFF_POLYGON_CNT);
}

TEST_F(SmokeTest, TrailWithoutExhaustStaysDormant) {
  const Point3D src{{5.0f}, {5.0f}, {5.0f}};
  SmokeTrailSetPos(0, &src, 1);
  SmokeTrailSetActive(0, 1);
  // Position and active flag are both set, yet with exhaust still at -1 an update returns without
  // even counting itself.
  for (int i = 0; i < 10; i++) SmokeTrailUpdate(0);
  EXPECT_EQ(gTrails[0].updateCnt, 0);
  EXPECT_EQ(gTrails[0].puffCnt, 0);
}

TEST_F(SmokeTest, PuffIsBornEverySecondUpdateAndRisesSlowingToOne) {
  const Point3D src{{10.0f}, {20.0f}, {30.0f}};
  RunSteamTrail(0, src, 1);
  EXPECT_EQ(gTrails[0].puffCnt, 0);
  SmokeTrailUpdate(0);
  ASSERT_EQ(gTrails[0].puffCnt, 1);
  EXPECT_EQ(gTrails[0].nextPuff, 1);
  // This reference follows one puff through the whole test. Slot 0 is not reused until the 61st
  // birth, at update 122, and the test stops at 65.
  const Puff& p = gTrails[0].puffs[0];
  EXPECT_EQ(p.pos.x, 10.0f);
  EXPECT_EQ(p.pos.z, 30.0f);
  EXPECT_EQ(p.vel.k, 4.0f);
  EXPECT_GE(p.vel.i, -1.0f);
  EXPECT_LT(p.vel.i, 1.0f);
  EXPECT_GE(p.vel.j, -1.0f);
  EXPECT_LT(p.vel.j, 1.0f);
  EXPECT_EQ(p.growZ, 2.0f);
  EXPECT_EQ(p.growXY, 0.6f);
  EXPECT_EQ(p.age, 0);
  EXPECT_EQ(p.working, 1u);

  // A copy, since p refers to the live puff and the starting drift is compared again at the end.
  const Vector3D drift = p.vel;
  SmokeTrailUpdate(0);  // odd: moves and grows, no birth, no ageing
  EXPECT_EQ(gTrails[0].puffCnt, 1);
  EXPECT_FLOAT_EQ(p.pos.z, 34.0f);
  EXPECT_FLOAT_EQ(p.pos.x, 10.0f + drift.i);
  // Each update multiplies upward speed by 0.92, vertical growth by 1.03 and horizontal growth by
  // 1.0609. The move uses the speed from before the slowing: 30 + 4 = 34, then 34 + 3.68 = 37.68.
  EXPECT_FLOAT_EQ(p.vel.k, 3.68f);
  EXPECT_FLOAT_EQ(p.growZ, 2.06f);
  EXPECT_FLOAT_EQ(p.growXY, 0.63654f);
  EXPECT_EQ(p.age, 0);
  SmokeTrailUpdate(0);  // even: ages and a second puff is born
  EXPECT_EQ(p.age, 1);
  EXPECT_EQ(gTrails[0].puffCnt, 2);
  EXPECT_FLOAT_EQ(p.pos.z, 37.68f);

  // Enough updates for every limit to be reached: speed falls to 1 after 17 steps, vertical growth
  // passes 4 after 24 and horizontal growth passes 7 after 42.
  for (int i = 0; i < 60; i++) SmokeTrailUpdate(0);
  EXPECT_EQ(p.vel.k, 1.0f);
  const float z = p.pos.z;
  SmokeTrailUpdate(0);
  EXPECT_FLOAT_EQ(p.pos.z, z + 1.0f);
  EXPECT_EQ(p.vel.i, drift.i) << "sideways drift keeps its rate";
  // Growth stops once past 4 (vertical) and 7 (horizontal).
  EXPECT_GE(p.growZ, 4.0f);
  // The step that crosses the limit is kept whole, so the final value may exceed it by less than
  // one growth factor.
  EXPECT_LT(p.growZ, 4.0f * 1.03f);
  EXPECT_GE(p.growXY, 7.0f);
  EXPECT_LT(p.growXY, 7.0f * 1.0609f);
}

TEST_F(SmokeTest, RingHoldsSixtyPuffsAndReplacesTheOldestAsItReachesSixty) {
  const Point3D src{{0.0f}, {0.0f}, {0.0f}};
  // 120 updates give 60 births, the last in slot 59, which wraps nextPuff to 0. The puff born at
  // update 2 has aged 59 times by then.
  RunSteamTrail(0, src, 120);
  const Trail& t = gTrails[0];
  ASSERT_EQ(t.puffCnt, 60);
  EXPECT_EQ(t.nextPuff, 0);
  std::set<int> ages;
  for (const Puff& p : t.puffs) ages.insert(p.age);
  EXPECT_EQ(ages.size(), 60u);
  EXPECT_EQ(*ages.begin(), 0);
  EXPECT_EQ(*ages.rbegin(), 59);
  EXPECT_EQ(t.puffs[59].age, 0);
  EXPECT_EQ(t.puffs[0].age, 59);

  for (int u = 121; u <= 400; u++) {
    // Read before the update, because a birth moves nextPuff on and overwrites this slot.
    const int oldest = t.nextPuff;
    const int oldestAge = t.puffs[oldest].age;
    SmokeTrailUpdate(0);
    ASSERT_EQ(t.puffCnt, 60);
    // Age selects one of 60 polygons per look, so an age of 60 would pick a polygon of the next
    // look or run past the table.
    for (const Puff& p : t.puffs) ASSERT_LE(p.age, 59) << "update " << u;
    if (u % 2 == 0) {
      // The oldest puff would turn 60 on this update, so its slot is refilled at that moment. The
      // new puff still lies at the source, as it does not move in the update that bears it.
      ASSERT_EQ(oldestAge, 59) << "update " << u;
      ASSERT_EQ(Newest(t), oldest);
      ASSERT_EQ(t.puffs[oldest].age, 0);
      ASSERT_EQ(t.puffs[oldest].pos.z, 0.0f);
    } else {
      ASSERT_EQ(t.nextPuff, oldest);
    }
  }
}

TEST_F(SmokeTest, WorkingFlagIsTakenByPuffsBornAfterIt) {
  const Point3D src{{0.0f}, {0.0f}, {0.0f}};
  SmokeTrailSetType(0, SMOKE_DIESEL);
  SmokeTrailSetPos(0, &src, 0);  // a train at speed 0.5
  SmokeTrailUpdate(0);
  SmokeTrailUpdate(0);
  // The flag changes between the births at updates 2 and 4, so the first puff keeps 0 while the
  // second takes 1.
  SmokeTrailSetPos(0, &src, 1);  // faster than 1.0
  EXPECT_EQ(gTrails[0].puffs[0].working, 0u);
  SmokeTrailUpdate(0);
  SmokeTrailUpdate(0);
  EXPECT_EQ(gTrails[0].puffs[0].working, 0u);
  EXPECT_EQ(gTrails[0].puffs[1].working, 1u);
}

TEST_F(SmokeTest, AddPuffBirthsOneAtTheSourceAndWrapsTheRing) {
  const Point3D src{{7.0f}, {8.0f}, {9.0f}};
  SmokeTrailSetPos(2, &src, 0);
  SmokeTrailAddPuff(2);  // works on its own, exhaust or not
  EXPECT_EQ(gTrails[2].puffCnt, 1);
  EXPECT_EQ(gTrails[2].puffs[0].pos.y, 8.0f);
  // With the one above this makes 61 births: the count stays at 60 while nextPuff goes round once
  // and ends at 1.
  for (int i = 0; i < 60; i++) SmokeTrailAddPuff(2);
  EXPECT_EQ(gTrails[2].puffCnt, 60);
  EXPECT_EQ(gTrails[2].nextPuff, 1);
  EXPECT_EQ(gTrails[0].puffCnt + gTrails[1].puffCnt, 0);
}

TEST_F(SmokeTest, DrawUpdatesEveryTrailWithExhaustOncePerFrameAndRestoresLighting) {
  SmokeTrailSetType(0, SMOKE_STEAM);
  SmokeTrailSetType(2, SMOKE_DIESEL);
  // Lighting is off beforehand, so finding it on after the draws shows that drawing itself enables
  // it.
  glDisable(GL_LIGHTING);
  for (int f = 0; f < 3; f++) SmokeMngrDraw(0.0f, 10.0f);
  EXPECT_EQ(gTrails[0].updateCnt, 3);
  EXPECT_EQ(gTrails[1].updateCnt, 0);
  EXPECT_EQ(gTrails[2].updateCnt, 3);
  // Three updates contain a single even one, hence one birth.
  EXPECT_EQ(gTrails[2].puffCnt, 1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_LIGHTING);
}

TEST_F(SmokeTest, TrailNumbersOutsideTheTableAreIgnored) {
  const Point3D src{{1.0f}, {1.0f}, {1.0f}};
  // 3 is the first number past the table, and -1 the first below it.
  for (int bad : {-1, 3, 1000}) {
    SmokeTrailSetType(bad, SMOKE_STEAM);
    SmokeTrailSetPos(bad, &src, 1);
    SmokeTrailSetActive(bad, 1);
    SmokeTrailUpdate(bad);
    SmokeTrailAddPuff(bad);
    SmokeTrailInit(bad);
    SmokePuffDraw(bad, 0, 0.0f, 0.0f);
  }
  SmokePuffDraw(0, -1, 0.0f, 0.0f);
  SmokePuffDraw(0, 60, 0.0f, 0.0f);
  // Shows that the bad numbers were not redirected to a valid trail either: no puff was born and
  // no exhaust was set.
  for (const Trail& t : gTrails) {
    EXPECT_EQ(t.puffCnt, 0);
    EXPECT_EQ(t.exhaust, -1);
  }
}

}  // namespace
