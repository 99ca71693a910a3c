// Sections, segments and joining their ends: pieces cut into chords, turnout straights cut
// where a diverging curve leaves them, the six joining passes, the per-segment directions
// and cross vectors, the nearest-section query and the table limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

void Straight(int id, Point3D a, Point3D b) { AddSectionStraight(id, &a, &b); }

// A curve around center; angles from +y towards +x. The file's start and end points are given
// separately, as the plan file gives them.
void Curve(int id, Point3D center, float radius, float a0, float a1, Point3D start, Point3D end) {
  AddSectionCurve(id, &start, &end, &center, radius, a0, a1);
}

Point3D OnArc(Point3D center, float radius, double deg) {
  const double r = deg * 3.14159265358979323846 / 180.0;
  return P(center.x + static_cast<float>(radius * std::sin(r)),
           center.y + static_cast<float>(radius * std::cos(r)));
}

class TrackNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    InitTrackMngr(0);
  }
};

// ---------------------------------------------------------------------------------------------
// Joining

const float kTolerances[6] = {0.01f, 0.1f, 1.0f, 10.0f, 20.0f, 40.0f};

struct GapCase {
  float gap;
  int firstPass;  // index into kTolerances of the pass that joins, -1 for never
};

// Two straights in line whose facing ends are gap apart: no pass below the first one that may
// join them does, that pass does, and the joined ends both move to the midpoint.
TEST_F(TrackNetwork, GapIsJoinedFirstByTheSmallestToleranceAboveIt) {
  const GapCase cases[] = {{0.005f, 0}, {0.05f, 1}, {0.5f, 2},  {5.0f, 3},
                           {15.0f, 4},  {30.0f, 5}, {50.0f, -1}};
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.gap);
    InitTrackMngr(0);
    Straight(1, P(0, 0), P(100, 0));
    Straight(2, P(100 + c.gap, 0), P(200, 0));
    Segment* a = &gSegmentList[0];
    Segment* b = &gSegmentList[1];
    for (int pass = 0; pass < 6; pass++) {
      const int joined = SegmentConnectNearPair(b, a, kTolerances[pass]);
      if (c.firstPass < 0 || pass < c.firstPass) {
        ASSERT_EQ(0, joined) << "tolerance " << kTolerances[pass];
        EXPECT_EQ(nullptr, a->nextSeg[1]);
        EXPECT_EQ(100.0f, a->endPnt[1].x);
        EXPECT_EQ(100.0f + c.gap, b->endPnt[0].x);
      } else if (pass == c.firstPass) {
        ASSERT_EQ(1, joined) << "tolerance " << kTolerances[pass];
      }
    }
    InitTrackMngr(0);
    Straight(1, P(0, 0), P(100, 0));
    Straight(2, P(100 + c.gap, 0), P(200, 0));
    SegmentConnectAll();
    a = &gSegmentList[0];
    b = &gSegmentList[1];
    if (c.firstPass < 0) {
      EXPECT_EQ(nullptr, a->nextSeg[1]);
      EXPECT_EQ(nullptr, b->nextSeg[0]);
      EXPECT_EQ(100.0f, a->endPnt[1].x);
      EXPECT_EQ(100.0f + c.gap, b->endPnt[0].x);
    } else {
      EXPECT_EQ(b, a->nextSeg[1]);
      EXPECT_EQ(a, b->nextSeg[0]);
      EXPECT_FLOAT_EQ(100.0f + c.gap / 2.0f, a->endPnt[1].x);
      EXPECT_TRUE(PointsAreEqual(&a->endPnt[1], &b->endPnt[0]));
    }
    // The outer ends stay free and in place.
    EXPECT_EQ(nullptr, a->nextSeg[0]);
    EXPECT_EQ(nullptr, b->nextSeg[1]);
    EXPECT_EQ(0.0f, a->endPnt[0].x);
    EXPECT_EQ(200.0f, b->endPnt[1].x);
  }
}

// A close end wins over a farther one that comes first in the table, because the small
// tolerances run first.
TEST_F(TrackNetwork, CloserEndWinsOverEarlierTableEntry) {
  Straight(1, P(0, 0), P(100, 0));
  Straight(2, P(100.05f, 0), P(200, 0));    // 0.05 away, earlier in the table
  Straight(3, P(100.005f, 0), P(200, 20));  // 0.005 away
  SegmentConnectAll();
  EXPECT_EQ(&gSegmentList[2], gSegmentList[0].nextSeg[1]);
  EXPECT_EQ(&gSegmentList[0], gSegmentList[2].nextSeg[0]);
  EXPECT_EQ(nullptr, gSegmentList[1].nextSeg[0]);
  EXPECT_EQ(100.05f, gSegmentList[1].endPnt[0].x);
}

struct AngleCase {
  float lenA, lenB;
  float angle;  // degrees between the two vectors pointing from the joint into each piece
  int joined;
};

// The direction test uses unnormalised vectors: dot < -0.96 scales with both lengths.
TEST_F(TrackNetwork, DirectionTestScalesWithLengths) {
  const AngleCase cases[] = {
      {100, 100, 180, 1},    // straight on
      {100, 50, 0, 0},       // doubled back over the first piece
      {100, 100, 30, 0},     // sharply doubled back
      {100, 100, 90, 0},     // right angle
      {100, 100, 92, 1},     // dot -349
      {5, 5, 95, 1},         // dot 25 cos 95 = -2.18
      {5, 5, 88, 0},         // dot +0.87
      {0.5f, 0.5f, 180, 0},  // dot -0.25: short pieces never join
      {1.0f, 1.0f, 180, 1},  // dot -1
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lenA << " " << c.lenB << " " << c.angle);
    InitTrackMngr(0);
    const double r = c.angle * 3.14159265358979323846 / 180.0;
    Straight(1, P(c.lenA, 0), P(0, 0));
    Straight(2, P(0, 0),
             P(c.lenB * static_cast<float>(std::cos(r)), c.lenB * static_cast<float>(std::sin(r))));
    EXPECT_EQ(c.joined, SegmentConnectNearPair(&gSegmentList[1], &gSegmentList[0], 0.01f));
    EXPECT_EQ(c.joined ? &gSegmentList[1] : nullptr, gSegmentList[0].nextSeg[1]);
    EXPECT_EQ(c.joined ? &gSegmentList[0] : nullptr, gSegmentList[1].nextSeg[0]);
  }
}

TEST_F(TrackNetwork, PairRefusesNullSameAndJoinedEnds) {
  Straight(1, P(-100, 0), P(0, 0));
  Straight(2, P(0, 0), P(100, 0));
  Straight(3, P(100, 0), P(200, 0));
  // Would continue segment 1 beyond its end 0 (0.5 away), were that end free.
  Straight(4, P(0, 0.5f), P(-100, 1));
  Segment* s = gSegmentList;
  EXPECT_EQ(0, SegmentConnectNearPair(nullptr, &s[1], 1.0f));
  EXPECT_EQ(0, SegmentConnectNearPair(&s[1], nullptr, 1.0f));
  EXPECT_EQ(0, SegmentConnectNearPair(&s[1], &s[1], 1.0f));
  EXPECT_EQ(1, SegmentConnectNearPair(&s[1], &s[0], 1.0f));
  // End 0 of segment 1 is taken; its end 1 is still free but far from segment 3.
  EXPECT_EQ(0, SegmentConnectNearPair(&s[3], &s[1], 1.0f));
  EXPECT_EQ(0, SegmentConnectNearPair(&s[1], &s[3], 1.0f));
  EXPECT_EQ(1, SegmentConnectNearPair(&s[1], &s[2], 1.0f));
  EXPECT_EQ(0, SegmentConnectNearPair(&s[3], &s[1], 40.0f));  // full
  EXPECT_EQ(nullptr, s[3].nextSeg[0]);
  EXPECT_EQ(nullptr, s[3].nextSeg[1]);
  EXPECT_EQ(&s[1], s[0].nextSeg[1]);
  EXPECT_EQ(&s[0], s[1].nextSeg[0]);
  EXPECT_EQ(&s[2], s[1].nextSeg[1]);
  EXPECT_EQ(&s[1], s[2].nextSeg[0]);
  EXPECT_EQ(0.5f, s[3].endPnt[0].y);
  // With segment 1's end 0 free the same pair joins.
  InitTrackMngr(0);
  Straight(2, P(0, 0), P(100, 0));
  Straight(4, P(0, 0.5f), P(-100, 1));
  EXPECT_EQ(1, SegmentConnectNearPair(&gSegmentList[1], &gSegmentList[0], 1.0f));
  EXPECT_EQ(0.25f, gSegmentList[1].endPnt[0].y);
}

// ---------------------------------------------------------------------------------------------
// Curves and flex pieces

struct SweepCase {
  float sweep;
  int segments;
};

TEST_F(TrackNetwork, CurveHasOneChordPerFiveDegrees) {
  const SweepCase cases[] = {{90, 18},  {12, 2},   {2, 0},    {-12, 0},  {-2, 0},   {2.5f, 1},
                             {7.4f, 1}, {7.5f, 2}, {360, 72}, {495, 99}, {500, 99}, {900, 99}};
  const Point3D center = P(500, 500);
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.sweep);
    InitTrackMngr(0);
    const Point3D start = P(0, 0, 0), end = P(0, 0, 18);
    Curve(7, center, 200.0f, 30.0f, 30.0f + c.sweep, start, end);
    ASSERT_EQ(1, gSectionCnt);
    EXPECT_EQ(SECTION_CURVE, gSectionList[0].type);
    ASSERT_EQ(c.segments, gSegmentCnt);
    if (c.segments == 0) {
      EXPECT_EQ(nullptr, gSectionList[0].segment);
      continue;
    }
    EXPECT_EQ(&gSegmentList[c.segments - 1], gSectionList[0].segment);
    // Chords follow each other from the start angle, sharing their end points exactly.
    const int n = static_cast<int>(std::lround(c.sweep / 5.0f));
    const double step = c.sweep / n;
    for (int i = 0; i < c.segments; i++) {
      const Segment& g = gSegmentList[i];
      EXPECT_EQ(&gSectionList[0], g.section);
      EXPECT_EQ(nullptr, g.turnout);
      const Point3D a = OnArc(center, 200.0f, 30.0 + step * i);
      EXPECT_NEAR(a.x, g.endPnt[0].x, 0.01);
      EXPECT_NEAR(a.y, g.endPnt[0].y, 0.01);
      if (i > 0) {
        EXPECT_TRUE(PointsAreEqual(&gSegmentList[i - 1].endPnt[1], &g.endPnt[0]));
      }
    }
    // Heights run from the start point's z to the end point's z over the whole sweep.
    EXPECT_NEAR(0.0f, gSegmentList[0].endPnt[0].z, 1e-4);
    if (c.segments + 1 == n + 1) {
      EXPECT_NEAR(18.0f, gSegmentList[c.segments - 1].endPnt[1].z, 1e-3);
      const Point3D last = OnArc(center, 200.0f, 30.0 + c.sweep);
      EXPECT_NEAR(last.x, gSegmentList[c.segments - 1].endPnt[1].x, 0.01);
      EXPECT_NEAR(last.y, gSegmentList[c.segments - 1].endPnt[1].y, 0.01);
    }
  }
}

// The start and end points of the piece do not shape the curve; only their heights count.
TEST_F(TrackNetwork, CurveShapeComesFromCenterRadiusAndAngles) {
  Curve(1, P(0, 0), 100.0f, 90.0f, 180.0f, P(-555, 1234, 6), P(9999, -3, 24));
  ASSERT_EQ(18, gSegmentCnt);
  EXPECT_NEAR(100.0f, gSegmentList[0].endPnt[0].x, 1e-3);
  EXPECT_NEAR(0.0f, gSegmentList[0].endPnt[0].y, 1e-3);
  EXPECT_NEAR(6.0f, gSegmentList[0].endPnt[0].z, 1e-4);
  EXPECT_NEAR(0.0f, gSegmentList[17].endPnt[1].x, 1e-3);
  EXPECT_NEAR(-100.0f, gSegmentList[17].endPnt[1].y, 1e-3);
  EXPECT_NEAR(24.0f, gSegmentList[17].endPnt[1].z, 1e-3);
  EXPECT_NEAR(7.0f, gSegmentList[0].endPnt[1].z, 1e-3);  // one step of 18 in height
}

TEST_F(TrackNetwork, ShortCurveInTurnoutIsRegisteredWithoutSegments) {
  AddTurnout(40, 0);
  Curve(41, P(0, 0), 300.0f, 10.0f, 12.0f, P(0, 0), P(0, 0));  // 2 degrees
  Curve(42, P(0, 0), 300.0f, 10.0f, 22.0f, P(0, 0), P(0, 0));  // 12 degrees
  EndTurnout();
  Straight(43, P(0, 0), P(10, 0));
  ASSERT_EQ(1, gTurnoutCnt);
  const Turnout& t = gTurnoutList[0];
  EXPECT_EQ(40, t.ID);
  ASSERT_EQ(2, t.sectionCnt);
  EXPECT_EQ(&gSectionList[0], t.sections[0]);
  EXPECT_EQ(&gSectionList[1], t.sections[1]);
  EXPECT_EQ(&t, gSectionList[0].turnout);
  EXPECT_EQ(nullptr, gSectionList[0].segment);
  ASSERT_EQ(2, t.segmentCnt);
  EXPECT_EQ(&gSegmentList[0], t.segments[0]);
  EXPECT_EQ(&gSegmentList[1], t.segments[1]);
  EXPECT_EQ(&t, gSegmentList[0].turnout);
  EXPECT_EQ(&t, gSegmentList[1].turnout);
  // After EndTurnout pieces belong to no turnout.
  EXPECT_EQ(nullptr, gSectionList[2].turnout);
  EXPECT_EQ(nullptr, gSegmentList[2].turnout);
}

struct FlexCase {
  int count;
  std::vector<std::pair<int, int>> chords;
};

TEST_F(TrackNetwork, FlexIsCutByHalvingIntoChordsOfAtMostSevenSteps) {
  const FlexCase cases[] = {
      {9, {{0, 4}, {4, 8}}},
      {8, {{0, 7}}},
      {2, {{0, 1}}},
      {1, {}},
      {0, {}},
      {16, {{0, 7}, {7, 11}, {11, 15}}},
      {30, {{0, 7}, {7, 14}, {14, 21}, {21, 25}, {25, 29}}},
  };
  std::vector<Point3D> pts;
  for (int i = 0; i < 40; i++) pts.push_back(P(10.0f * i, 0.5f * i * i, 0.25f * i));
  for (const FlexCase& c : cases) {
    SCOPED_TRACE(c.count);
    InitTrackMngr(0);
    AddSectionFlex(3, &pts[0], &pts[c.count > 0 ? c.count - 1 : 0], c.count, pts.data());
    ASSERT_EQ(1, gSectionCnt);
    EXPECT_EQ(SECTION_FLEX, gSectionList[0].type);
    ASSERT_EQ(static_cast<int>(c.chords.size()), gSegmentCnt);
    for (int i = 0; i < gSegmentCnt; i++) {
      EXPECT_TRUE(PointsAreEqual(&pts[c.chords[i].first], &gSegmentList[i].endPnt[0])) << i;
      EXPECT_TRUE(PointsAreEqual(&pts[c.chords[i].second], &gSegmentList[i].endPnt[1])) << i;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Cutting turnout straights

struct CutCase {
  const char* name;
  Point3D curveStart, curveEnd;
  std::vector<std::pair<float, float>> pieces;  // x ranges of the straight's segments, in order
};

TEST_F(TrackNetwork, TurnoutStraightIsCutWhereTheCurveLeavesIt) {
  const Point3D far = OnArc(P(30, 500), 500.0f, 160.0);
  const CutCase cases[] = {
      {"start on the line", P(30, 0), far, {{0, 30}, {30, 100}}},
      {"end on the line", far, P(30, 0), {{0, 30}, {30, 100}}},
      {"0.9 off the line", P(50, 0.9f), far, {{0, 50}, {50, 100}}},
      {"0.9 below the line", P(50, -0.9f), far, {{0, 50}, {50, 100}}},
      {"1.5 off the line", P(30, 1.5f), far, {{0, 100}}},
      {"near the start", P(0.5f, 0), far, {{0, 100}}},
      {"near the end", P(99.5f, 0), far, {{0, 100}}},
      {"beyond the end", P(130, 0), far, {{0, 100}}},
      // The end is tested against the straight as the start left it.
      {"start cut first", P(30, 0), P(60, 0), {{0, 30}, {30, 100}}},
      {"both cut", P(60, 0), P(30, 0), {{0, 30}, {60, 100}, {30, 60}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    InitTrackMngr(0);
    AddTurnout(9, 0);
    Straight(10, P(0, 0), P(100, 0));
    Curve(11, P(30, 500), 500.0f, 160.0f, 180.0f, c.curveStart, c.curveEnd);
    EndTurnout();
    const int before = gSegmentCnt;  // 1 straight + 4 chords
    ASSERT_EQ(5, before);
    SegmentSplitTurnoutStraights();
    const int added = static_cast<int>(c.pieces.size()) - 1;
    ASSERT_EQ(before + added, gSegmentCnt);
    std::vector<const Segment*> straightSegs = {&gSegmentList[0]};
    for (int i = before; i < gSegmentCnt; i++) straightSegs.push_back(&gSegmentList[i]);
    for (size_t i = 0; i < straightSegs.size(); i++) {
      const Segment* g = straightSegs[i];
      EXPECT_EQ(&gSectionList[0], g->section) << i;
      EXPECT_EQ(&gTurnoutList[0], g->turnout) << i;
      EXPECT_NEAR(c.pieces[i].first, g->endPnt[0].x, 1e-4) << i;
      EXPECT_NEAR(c.pieces[i].second, g->endPnt[1].x, 1e-4) << i;
    }
    // Cut points are the curve's points themselves, not their feet on the line.
    for (size_t i = 1; i < straightSegs.size(); i++) {
      const Point3D& cut = straightSegs[i]->endPnt[0];
      EXPECT_TRUE(PointsAreEqual(&cut, &c.curveStart) || PointsAreEqual(&cut, &c.curveEnd));
    }
    EXPECT_EQ(&gSegmentList[0], gSectionList[0].segment);
    EXPECT_EQ(before + added, gTurnoutList[0].segmentCnt);
    for (int i = before; i < gSegmentCnt; i++) {
      EXPECT_EQ(&gSegmentList[i], gTurnoutList[0].segments[i]);
    }
  }
}

// Straights outside any turnout are never cut, even with a curve starting on them.
TEST_F(TrackNetwork, StraightOutsideTurnoutIsNotCut) {
  Straight(10, P(0, 0), P(100, 0));
  AddTurnout(9, 0);
  Curve(11, P(30, 500), 500.0f, 160.0f, 180.0f, P(30, 0), P(201, 30));
  EndTurnout();
  SegmentSplitTurnoutStraights();
  EXPECT_EQ(5, gSegmentCnt);
  EXPECT_EQ(100.0f, gSegmentList[0].endPnt[1].x);
}

TEST_F(TrackNetwork, TurnoutRegistersAtMostItsCapacity) {
  AddTurnout(77, 1);
  CaptureStdoutBegin();
  for (int i = 0; i < TURNOUT_SECTION_MAX + 1; i++) {
    Straight(i, P(0, 20.0f * i), P(100, 20.0f * i));
  }
  const std::string out = CaptureStdoutEnd();
  EndTurnout();
  const Turnout& t = gTurnoutList[0];
  EXPECT_EQ(TURNOUT_SECTION_MAX, t.sectionCnt);
  EXPECT_EQ(TURNOUT_SEGMENT_MAX, t.segmentCnt);
  EXPECT_EQ(77, t.ID);
  EXPECT_EQ(1, t.type);
  EXPECT_EQ(0, t.branchCnt);
  for (int i = 0; i < TURNOUT_SECTION_MAX; i++) EXPECT_EQ(&gSectionList[i], t.sections[i]);
  for (int i = 0; i < TURNOUT_SEGMENT_MAX; i++) EXPECT_EQ(&gSegmentList[i], t.segments[i]);
  // The next record was not written into.
  Turnout zero;
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(0, std::memcmp(&zero, &gTurnoutList[1], sizeof(Turnout)));
  // One line for the section beyond 100, one for every segment beyond 50.
  std::istringstream lines(out);
  std::string line;
  int warnings = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    EXPECT_EQ(0u, line.rfind("WARNING:", 0)) << line;
    warnings++;
  }
  EXPECT_EQ(1 + (TURNOUT_SECTION_MAX + 1 - TURNOUT_SEGMENT_MAX), warnings);
}

// ---------------------------------------------------------------------------------------------
// Dependent fields

TEST_F(TrackNetwork, CrossVectorsAtAJointComeFromTheChordBetweenMidpoints) {
  Straight(1, P(0, 0), P(10, 0));
  Straight(2, P(10, 0), P(60, 50));
  SegmentConnectAll();
  SegmentSetDependentFields();
  const Segment& a = gSegmentList[0];
  const Segment& b = gSegmentList[1];
  ASSERT_EQ(&b, a.nextSeg[1]);
  ASSERT_EQ(nullptr, a.nextSeg[0]);
  ASSERT_EQ(nullptr, b.nextSeg[1]);
  EXPECT_FLOAT_EQ(10.0f, a.len);
  EXPECT_FLOAT_EQ(std::sqrt(5000.0f), b.len);
  EXPECT_FLOAT_EQ(1.0f, a.dir.i);
  EXPECT_FLOAT_EQ(0.0f, a.dir.j);
  EXPECT_FLOAT_EQ(std::sqrt(0.5f), b.dir.i);
  EXPECT_FLOAT_EQ(std::sqrt(0.5f), b.dir.j);
  // Free ends: the segment's own direction turned to the right.
  EXPECT_FLOAT_EQ(0.0f, a.sideDir[0].i);
  EXPECT_FLOAT_EQ(-1.0f, a.sideDir[0].j);
  EXPECT_FLOAT_EQ(std::sqrt(0.5f), b.sideDir[1].i);
  EXPECT_FLOAT_EQ(-std::sqrt(0.5f), b.sideDir[1].j);
  // The joint: chord from (5, 0) to (35, 25), turned right: (25, -30) / |..|.
  const float n = std::sqrt(1525.0f);
  EXPECT_FLOAT_EQ(25.0f / n, a.sideDir[1].i);
  EXPECT_FLOAT_EQ(-30.0f / n, a.sideDir[1].j);
  EXPECT_EQ(0.0f, a.sideDir[1].k);
  EXPECT_TRUE(PointsAreEqual(&a.sideDir[1], &b.sideDir[0]));
}

TEST_F(TrackNetwork, ZeroLengthSegmentHasZeroDirection) {
  const Point3D pts[3] = {P(5, 5, 1), P(5, 5, 1), P(5, 5, 1)};
  AddSectionFlex(1, &pts[0], &pts[2], 2, pts);
  Straight(2, P(0, 0), P(10, 0));
  SegmentConnectAll();
  SegmentSetDependentFields();
  const Segment& g = gSegmentList[0];
  EXPECT_EQ(0.0f, g.len);
  for (const Vector3D* v : {&g.dir, &g.sideDir[0], &g.sideDir[1]}) {
    EXPECT_EQ(0.0f, v->i);
    EXPECT_EQ(0.0f, v->j);
    EXPECT_EQ(0.0f, v->k);
  }
  EXPECT_FLOAT_EQ(1.0f, gSegmentList[1].dir.i);
}

// ---------------------------------------------------------------------------------------------
// Nearest section

TEST_F(TrackNetwork, ClosestSectionIgnoresHeightAndPrefersTheFirstOnATie) {
  EXPECT_EQ(-1, ClosestSectionID(0, 0));
  Straight(11, P(0, 0, 100), P(10, 0, 100));     // midpoint (5, 0) high above
  Straight(12, P(20, 0, 0), P(30, 0, 0));        // midpoint (25, 0)
  Straight(13, P(-20, 0, -50), P(-10, 0, -50));  // midpoint (-15, 0)
  EXPECT_EQ(11, ClosestSectionID(5, 0));
  EXPECT_EQ(11, ClosestSectionID(14.9f, 0));
  EXPECT_EQ(12, ClosestSectionID(15.1f, 0));
  EXPECT_EQ(11, ClosestSectionID(15, 0));  // a tie: the first in the table
  EXPECT_EQ(11, ClosestSectionID(-5, 0));  // a tie with 13
  EXPECT_EQ(13, ClosestSectionID(-5.1f, 0));
  EXPECT_EQ(12, ClosestSectionID(1000, 1000));
}

// ---------------------------------------------------------------------------------------------
// Table limits

using TrackNetworkDeathTest = TrackNetwork;

// Fills the section table, reports the count, then asks for one more.
void OverfillSections() {
  StdoutToStderr();
  const Point3D a = P(0, 0);
  const Point3D b = P(10, 0);
  for (int i = 0; i < SECTION_MAX; i++) AddSectionStraight(i, &a, &b);
  std::fprintf(stderr, "sections %d\n", gSectionCnt);
  AddSectionStraight(SECTION_MAX, &a, &b);
  std::fprintf(stderr, "not reached\n");
}

// 99 chords per curve: 1010 curves make 99990 segments, 10 more fill the table.
void OverfillSegments() {
  StdoutToStderr();
  const Point3D a = P(0, 0);
  const Point3D c = P(0, 0);
  for (int i = 0; i < 1010; i++) AddSectionCurve(i, &a, &a, &c, 100.0f, 0.0f, 500.0f);
  AddSectionCurve(2000, &a, &a, &c, 100.0f, 0.0f, 50.0f);
  std::fprintf(stderr, "segments %d sections %d\n", gSegmentCnt, gSectionCnt);
  AddSectionStraight(2001, &a, &c);
  std::fprintf(stderr, "not reached\n");
}

TEST_F(TrackNetworkDeathTest, SectionTableFullExits) {
  EXPECT_EXIT(
      OverfillSections(), testing::ExitedWithCode(1),
      "sections 10000\nFATAL ERROR: NewSection\\(\\) allocation failure\\. Exiting\\.\\.\\.");
}

TEST_F(TrackNetworkDeathTest, SegmentTableFullExits) {
  EXPECT_EXIT(OverfillSegments(), testing::ExitedWithCode(1),
              "segments 100000 sections 1011\nFATAL ERROR: NewSegment\\(\\) allocation failure\\. "
              "Exiting\\.\\.\\.");
}

}  // namespace
