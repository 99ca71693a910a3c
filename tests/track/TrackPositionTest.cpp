// Positions on the track: placing, moving across joints and through turnouts, running off a
// dead end, reversing, and the height at which cars sit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

void Straight(int id, Point3D a, Point3D b) { AddSectionStraight(id, &a, &b); }

bool Same(const Point3D& a, const Point3D& b) { return PointsAreEqual(&a, &b) != 0; }

class TrackPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    InitTrackMngr(0);
  }
};

// ---------------------------------------------------------------------------------------------
// Along plain track

struct MoveCase {
  std::vector<float> moves;
  int lastResult;
  int onSecond;  // ends on the second piece
  float dist;
};

// A piece 10 long followed by one 50 long, the second stored either way round (the free ends
// are more than 40 apart, so the two never close into a loop).
TEST_F(TrackPosition, MovesCarryOverJointsByTheRemainingDistance) {
  const MoveCase cases[] = {
      {{9, 3}, 1, 1, 2},  {{12}, 1, 1, 2},      {{10}, 1, 0, 10}, {{10, 0}, 1, 0, 10},
      {{5, 5}, 1, 0, 10}, {{4, 4, 4}, 1, 1, 2}, {{60}, 1, 1, 50}, {{59, 1}, 1, 1, 50},
      {{61}, 0, 1, 51},   {{0}, 1, 0, 0},
  };
  for (int backwards = 0; backwards < 2; backwards++) {
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(testing::Message() << (backwards ? "second stored backwards, " : "")
                                      << c.moves.size() << " moves, first " << c.moves[0]);
      InitTrackMngr(0);
      Straight(1, P(0, 0), P(10, 0));
      if (backwards) {
        Straight(2, P(60, 0), P(10, 0));
      } else {
        Straight(2, P(10, 0), P(60, 0));
      }
      EndTrackLayout();
      Segment* first = &gSegmentList[0];
      Segment* second = &gSegmentList[1];
      Position* p = PositionAdd(1, 0);
      ASSERT_EQ(first, p->seg);
      float total = 0.0f;
      int result = -1;
      for (float m : c.moves) {
        result = PositionMove(p, m);
        total += m;
      }
      EXPECT_EQ(c.lastResult, result);
      EXPECT_EQ(c.onSecond ? second : first, p->seg);
      EXPECT_FLOAT_EQ(c.dist, p->dist);
      EXPECT_FLOAT_EQ(total, p->pnt.x);
      EXPECT_EQ(0.0f, p->pnt.y);
      EXPECT_EQ(1.0f, p->dir.i);
      if (c.onSecond) {
        // Entered at the joint end, heading for the free end.
        EXPECT_TRUE(Same(P(10, 0), p->origin));
        EXPECT_EQ(nullptr, p->next);
      } else {
        EXPECT_TRUE(Same(P(0, 0), p->origin));
        EXPECT_EQ(second, p->next);
      }
    }
  }
}

TEST_F(TrackPosition, DeadEndRunsOnAndReverseBringsItBack) {
  Straight(1, P(0, 0), P(10, 0));
  EndTrackLayout();
  Position* p = PositionAdd(1, 0);
  EXPECT_EQ(0, PositionMove(p, 15));
  EXPECT_EQ(&gSegmentList[0], p->seg);
  EXPECT_FLOAT_EQ(15.0f, p->dist);
  EXPECT_FLOAT_EQ(15.0f, p->pnt.x);
  PositionReverse(p);
  EXPECT_FLOAT_EQ(-5.0f, p->dist);
  EXPECT_TRUE(Same(P(10, 0), p->origin));
  EXPECT_EQ(-1.0f, p->dir.i);
  EXPECT_FLOAT_EQ(15.0f, p->pnt.x);  // reversing does not move it
  EXPECT_EQ(1, PositionMove(p, 5));
  EXPECT_TRUE(Same(P(10, 0), p->pnt));
  EXPECT_EQ(1, PositionMove(p, 10));
  EXPECT_TRUE(Same(P(0, 0), p->pnt));
  EXPECT_EQ(0, PositionMove(p, 1));
  EXPECT_FLOAT_EQ(-1.0f, p->pnt.x);
}

// Reversing on either piece of a joint, then moving back across the joint.
TEST_F(TrackPosition, ReverseTurnsOnTheSpot) {
  for (int backwards = 0; backwards < 2; backwards++) {
    SCOPED_TRACE(backwards ? "second stored backwards" : "both stored forwards");
    InitTrackMngr(0);
    Straight(1, P(0, 0), P(10, 0));
    if (backwards) {
      Straight(2, P(60, 0), P(10, 0));
    } else {
      Straight(2, P(10, 0), P(60, 0));
    }
    EndTrackLayout();
    Position* p = PositionAdd(1, 0);
    ASSERT_EQ(1, PositionMove(p, 3));
    PositionReverse(p);
    EXPECT_FLOAT_EQ(7.0f, p->dist);
    EXPECT_FLOAT_EQ(3.0f, p->pnt.x);
    EXPECT_TRUE(Same(P(10, 0), p->origin));
    EXPECT_EQ(nullptr, p->next);
    PositionReverse(p);
    EXPECT_FLOAT_EQ(3.0f, p->dist);
    EXPECT_TRUE(Same(P(0, 0), p->origin));
    EXPECT_EQ(&gSegmentList[1], p->next);
    // Onto the second piece, turn there, and come back across the joint.
    ASSERT_EQ(1, PositionMove(p, 12));
    ASSERT_EQ(&gSegmentList[1], p->seg);
    PositionReverse(p);
    EXPECT_FLOAT_EQ(45.0f, p->dist);
    EXPECT_TRUE(Same(P(60, 0), p->origin));
    EXPECT_EQ(&gSegmentList[0], p->next);
    EXPECT_EQ(1, PositionMove(p, 10));
    EXPECT_EQ(&gSegmentList[0], p->seg);
    EXPECT_FLOAT_EQ(5.0f, p->dist);
    EXPECT_FLOAT_EQ(5.0f, p->pnt.x);
    EXPECT_EQ(-1.0f, p->dir.i);
    EXPECT_TRUE(Same(P(10, 0), p->origin));
  }
}

TEST_F(TrackPosition, PlacementStartsAtTheFirstSegmentOfTheTrack) {
  Straight(1, P(0, 0), P(10, 0));
  Straight(2, P(-10, 0), P(0, 0));
  // A quarter circle from (110, 100) to (10, 0): chords 2 to 19, the last one at (10, 0).
  const Point3D c = P(10, 100), a = P(110, 100), b = P(10, 0);
  AddSectionCurve(3, &a, &b, &c, 100.0f, 90.0f, 180.0f);
  EndTrackLayout();
  ASSERT_EQ(20, gSegmentCnt);
  // Without reverse: from end 0 along dir. With reverse: from end 1 the other way.
  Position* fwd = PositionAdd(1, 0);
  EXPECT_TRUE(Same(P(0, 0), fwd->origin));
  EXPECT_TRUE(Same(P(0, 0), fwd->pnt));
  EXPECT_EQ(0.0f, fwd->dist);
  EXPECT_EQ(1.0f, fwd->dir.i);
  EXPECT_EQ(&gSegmentList[19], fwd->next);
  // Track 1's end 1 was moved a little when the curve's last chord was joined to it.
  Position* rev = PositionAdd(1, 1);
  EXPECT_TRUE(Same(gSegmentList[0].endPnt[1], rev->origin));
  EXPECT_NEAR(10.0f, rev->origin.x, 1e-4);
  EXPECT_EQ(-1.0f, rev->dir.i);
  EXPECT_EQ(&gSegmentList[1], rev->next);
  EXPECT_EQ(1, PositionMove(rev, 4));
  EXPECT_NEAR(6.0f, rev->pnt.x, 1e-4);
  EXPECT_EQ(1, PositionMove(rev, 8));
  EXPECT_EQ(&gSegmentList[1], rev->seg);
  EXPECT_NEAR(-2.0f, rev->pnt.x, 1e-4);
  // A curve starts at its first chord; an unknown track at the table's last segment.
  Position* curve = PositionAdd(3, 0);
  EXPECT_EQ(&gSegmentList[2], curve->seg);
  PositionMoveToTrack(curve, 99, 0);
  EXPECT_EQ(&gSegmentList[gSegmentCnt - 1], curve->seg);
  EXPECT_EQ(0.0f, curve->dist);
  PositionMoveToTrack(curve, 2, 1);
  EXPECT_EQ(&gSegmentList[1], curve->seg);
  EXPECT_TRUE(Same(P(0, 0), curve->pnt));
  EXPECT_EQ(3, gPositionCnt);
}

TEST_F(TrackPosition, CarsSitThreeAboveThePoint) {
  Straight(1, P(0, 0, 0), P(10, 0, 0));
  Straight(2, P(100, 0, 0), P(110, 0, 10));
  EndTrackLayout();
  struct {
    int track;
    float move;
    Point3D expected;
  } cases[] = {{1, 0, P(0, 0, 3)}, {1, 6, P(6, 0, 3)}, {2, 0, P(100, 0, 3)}};
  for (const auto& c : cases) {
    Position* p = PositionAdd(c.track, 0);
    PositionMove(p, c.move);
    Point3D out;
    PositionGetPoint(&out, p);
    EXPECT_FLOAT_EQ(c.expected.x, out.x);
    EXPECT_FLOAT_EQ(c.expected.y, out.y);
    EXPECT_FLOAT_EQ(c.expected.z, out.z);
    EXPECT_FLOAT_EQ(p->pnt.z + 3.0f, out.z);
  }
  Position* slope = PositionAdd(2, 0);
  PositionMove(slope, std::sqrt(200.0f) / 2.0f);
  Point3D out;
  PositionGetPoint(&out, slope);
  EXPECT_NEAR(105.0f, out.x, 1e-4);
  EXPECT_NEAR(8.0f, out.z, 1e-4);
}

// Moving in one long step lands where many short steps do, also round a closed loop.
TEST_F(TrackPosition, LongMoveRoundALoopMatchesShortSteps) {
  const int sides = 8;
  for (int k = 0; k < sides; k++) {
    const double a0 = k * 2.0 * 3.14159265358979323846 / sides;
    const double a1 = (k + 1) * 2.0 * 3.14159265358979323846 / sides;
    Straight(k + 1,
             P(static_cast<float>(100 * std::cos(a0)), static_cast<float>(100 * std::sin(a0))),
             P(static_cast<float>(100 * std::cos(a1)), static_cast<float>(100 * std::sin(a1))));
  }
  EndTrackLayout();
  for (int k = 0; k < sides; k++) ASSERT_NE(nullptr, gSegmentList[k].nextSeg[1]) << k;
  struct {
    float distance;
    int steps;
  } cases[] = {{300.0f, 60}, {2000.0f, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Position* once = PositionAdd(1, 0);
    Position* often = PositionAdd(1, 0);
    EXPECT_EQ(1, PositionMove(once, c.distance));
    int all = 1;
    for (int i = 0; i < c.steps; i++) all &= PositionMove(often, c.distance / c.steps);
    EXPECT_EQ(1, all);
    EXPECT_EQ(often->seg, once->seg);
    EXPECT_NEAR(often->pnt.x, once->pnt.x, 0.05);
    EXPECT_NEAR(often->pnt.y, once->pnt.y, 0.05);
    EXPECT_LE(once->dist, once->seg->len);
  }
}

// ---------------------------------------------------------------------------------------------
// Through a turnout

Point3D OnArc(Point3D center, float radius, double deg) {
  const double r = deg * 3.14159265358979323846 / 180.0;
  return P(center.x + static_cast<float>(radius * std::sin(r)),
           center.y + static_cast<float>(radius * std::cos(r)));
}

// Trunk 1 from (0, 0) to (100, 0); turnout: straight 2 on to (300, 0) and curve 3 leaving
// (100, 0) to the left around (100, 500), 20 degrees; added in either order.
void AddTurnoutNetwork(int curveFirst) {
  Straight(1, P(0, 0), P(100, 0));
  AddTurnout(1, 0);
  const Point3D c = P(100, 500), at = P(100, 0), far = OnArc(c, 500.0f, 160.0);
  for (int k = 0; k < 2; k++) {
    if ((k == 0) == (curveFirst != 0)) {
      AddSectionCurve(3, &far, &at, &c, 500.0f, 160.0f, 180.0f);
    } else {
      Straight(2, P(100, 0), P(300, 0));
    }
  }
  EndTurnout();
  EndTrackLayout();
}

float SectionLength(int id) {
  float len = 0.0f;
  for (int i = 0; i < gSegmentCnt; i++) {
    if (gSegmentList[i].section->ID == id) len += gSegmentList[i].len;
  }
  return len;
}

// From the trunk a position takes the current path, whichever neighbour the trunk was joined
// to when the ends were connected.
TEST_F(TrackPosition, FromTheTrunkTheCurrentPathIsTaken) {
  for (int curveFirst = 0; curveFirst < 2; curveFirst++) {
    for (int throws = 0; throws < 3; throws++) {
      SCOPED_TRACE(testing::Message() << "curve first " << curveFirst << ", throws " << throws);
      InitVertexMngr();
      InitTrackMngr(0);
      AddTurnoutNetwork(curveFirst);
      ASSERT_EQ(1, gBranchCnt);
      for (int i = 0; i < throws; i++) ASSERT_EQ(1, BranchSwitchByLabel("1"));
      const int diverging = throws % 2 == 1;
      Position* p = PositionAdd(1, 0);
      EXPECT_EQ(1, PositionMove(p, 150));
      ASSERT_NE(nullptr, p->seg);
      EXPECT_EQ(diverging ? 3 : 2, p->seg->section->ID);
      if (diverging) {
        const float r = std::hypot(p->pnt.x - 100.0f, p->pnt.y - 500.0f);
        EXPECT_GT(r, 499.5f);
        EXPECT_LT(r, 500.01f);
        EXPECT_GT(p->pnt.y, 2.0f);
        EXPECT_NEAR(50.0f, std::hypot(p->pnt.x - 100.0f, p->pnt.y), 0.2f);
      } else {
        EXPECT_NEAR(150.0f, p->pnt.x, 1e-3);
        EXPECT_EQ(0.0f, p->pnt.y);
        EXPECT_NEAR(50.0f, p->dist, 1e-3);
      }
      // On to the end of the path taken.
      const float rest = (diverging ? SectionLength(3) : 200.0f) - 50.0f;
      EXPECT_EQ(1, PositionMove(p, rest - 1.0f));
      EXPECT_EQ(0, PositionMove(p, 2.0f));
    }
  }
}

// Out of either path towards the trunk the position enters the trunk, however the turnout is
// set (a trailing movement is not stopped).
TEST_F(TrackPosition, TowardsTheTrunkEveryPathLeadsIntoIt) {
  for (int curveFirst = 0; curveFirst < 2; curveFirst++) {
    for (int throws = 0; throws < 2; throws++) {
      for (int fromCurve = 0; fromCurve < 2; fromCurve++) {
        SCOPED_TRACE(testing::Message() << "curve first " << curveFirst << ", throws " << throws
                                        << ", from " << (fromCurve ? "curve" : "straight"));
        InitVertexMngr();
        InitTrackMngr(0);
        AddTurnoutNetwork(curveFirst);
        for (int i = 0; i < throws; i++) BranchSwitchByLabel("1");
        // The curve's chords run towards the switch point; the straight is placed reversed.
        Position* p = fromCurve ? PositionAdd(3, 0) : PositionAdd(2, 1);
        const float pathLen = fromCurve ? SectionLength(3) : 200.0f;
        EXPECT_EQ(1, PositionMove(p, pathLen + 10.0f));
        ASSERT_EQ(&gSegmentList[0], p->seg);
        EXPECT_NEAR(90.0f, p->pnt.x, 1e-2);
        EXPECT_NEAR(0.0f, p->pnt.y, 1e-3);
        EXPECT_EQ(-1.0f, p->dir.i);
        EXPECT_EQ(0, PositionMove(p, 95.0f));
        EXPECT_NEAR(-5.0f, p->pnt.x, 1e-2);
      }
    }
  }
}

// A double slip: two pieces meet two others at one point, each side a branch whose trunk is
// the other side's first piece. Either way through, the far side's current path is taken.
TEST_F(TrackPosition, ThroughADoubleSlipBothWays) {
  for (int leftThrows = 0; leftThrows < 2; leftThrows++) {
    for (int rightThrows = 0; rightThrows < 2; rightThrows++) {
      SCOPED_TRACE(testing::Message() << leftThrows << " " << rightThrows);
      InitVertexMngr();
      InitTrackMngr(0);
      Straight(1, P(0, 0), P(100, 0));
      Straight(2, P(0, -10), P(100, 0));
      Straight(3, P(100, 0), P(200, 0));
      Straight(4, P(100, 0), P(200, 10));
      EndTrackLayout();
      ASSERT_EQ(2, gBranchCnt);
      if (leftThrows) BranchSwitchByLabel("1");
      if (rightThrows) BranchSwitchByLabel("2");
      Segment* left = gBranchList[0].segs[gBranchList[0].currPath];
      Segment* right = gBranchList[1].segs[gBranchList[1].currPath];
      for (int from = 0; from < 2; from++) {
        Position* east = PositionAdd(1 + from, 0);
        EXPECT_EQ(1, PositionMove(east, gSegmentList[from].len + 50.0f));
        EXPECT_EQ(right, east->seg);
        EXPECT_NEAR(50.0f, east->dist, 1e-3);
        Position* west = PositionAdd(3 + from, 1);
        EXPECT_EQ(1, PositionMove(west, gSegmentList[2 + from].len + 50.0f));
        EXPECT_EQ(left, west->seg);
        EXPECT_NEAR(50.0f, west->dist, 1e-3);
        EXPECT_LT(west->dir.i, 0.0f);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// No track, and the table limit

TEST_F(TrackPosition, PositionOnAnEmptyNetworkStaysUnplaced) {
  Position* p = PositionAdd(1, 0);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(nullptr, p->seg);
  const Position before = *p;
  EXPECT_EQ(0, PositionMove(p, 10));
  PositionReverse(p);
  EXPECT_EQ(0, std::memcmp(&before, p, sizeof(Position)));
  PositionMoveToTrack(p, 1, 1);
  EXPECT_EQ(nullptr, p->seg);
  EXPECT_EQ(0, PositionMove(p, 10));
}

void OverfillPositions() {
  StdoutToStderr();
  const Point3D a = P(0, 0), b = P(10, 0);
  AddSectionStraight(1, &a, &b);
  EndTrackLayout();
  for (int i = 0; i < POSITION_MAX; i++) PositionAdd(1, i % 2);
  std::fprintf(stderr, "positions %d\n", gPositionCnt);
  PositionAdd(1, 0);
  std::fprintf(stderr, "not reached\n");
}

using TrackPositionDeathTest = TrackPosition;

TEST_F(TrackPositionDeathTest, PositionTableFullExits) {
  EXPECT_EXIT(
      OverfillPositions(), testing::ExitedWithCode(1),
      "positions 200\nFATAL ERROR: NewPosition\\(\\) allocation failure\\. Exiting\\.\\.\\.");
}

}  // namespace
