// Junctions, branches and throwing turnouts: where segment ends are filed, which places
// become switchable, their paths, labels and indicator points, and which segment a movement
// enters at a branch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

void Straight(int id, Point3D a, Point3D b) { AddSectionStraight(id, &a, &b); }

Point3D OnArc(Point3D center, float radius, double deg) {
  const double r = deg * 3.14159265358979323846 / 180.0;
  return P(center.x + static_cast<float>(radius * std::sin(r)),
           center.y + static_cast<float>(radius * std::cos(r)));
}

// A curve of radius 500 leaving (x, y) towards +x, bending left (towards +y) or right. Its
// chords run from the far end to (x, y) when bending left, and from (x, y) out when right.
void Diverging(int id, float x, float y, int left, float sweep = 20.0f) {
  if (left) {
    const Point3D c = P(x, y + 500.0f);
    const Point3D far = OnArc(c, 500.0f, 180.0 - sweep);
    const Point3D at = P(x, y);
    AddSectionCurve(id, &far, &at, &c, 500.0f, 180.0f - sweep, 180.0f);
  } else {
    const Point3D c = P(x, y - 500.0f);
    const Point3D far = OnArc(c, 500.0f, sweep);
    const Point3D at = P(x, y);
    AddSectionCurve(id, &at, &far, &c, 500.0f, 0.0f, sweep);
  }
}

// The turnout every branch test starts from: a trunk from (0, y) to (100, y), then a turnout
// with a straight through to (100 + throughLen, y) and a 20 degree curve to the left, both
// from (100, y).
struct PlainTurnout {
  Segment* trunk;
  Segment* through;
  Segment* curveAtJoint;  // the curve's chord that touches the switch point
  int straightIndex;      // path index of the straight in the branch
};

PlainTurnout AddPlainTurnout(int firstID, float y, int curveFirst, float throughLen = 200.0f) {
  PlainTurnout t{};
  Straight(firstID, P(0, y), P(100, y));
  t.trunk = &gSegmentList[gSegmentCnt - 1];
  AddTurnout(firstID, 0);
  for (int k = 0; k < 2; k++) {
    if ((k == 0) == (curveFirst != 0)) {
      Diverging(firstID + 2, 100, y, 1);
      t.curveAtJoint = &gSegmentList[gSegmentCnt - 1];
    } else {
      Straight(firstID + 1, P(100, y), P(100 + throughLen, y));
      t.through = &gSegmentList[gSegmentCnt - 1];
    }
  }
  EndTurnout();
  t.straightIndex = curveFirst ? 1 : 0;
  return t;
}

void AddPlainTurnouts(int count) {
  for (int i = 0; i < count; i++) AddPlainTurnout(10 * i + 1, 300.0f * i, 0);
}

class TrackBranch : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    InitTrackMngr(0);
  }
};

// ---------------------------------------------------------------------------------------------
// Junctions

// Four ends at one place on two crossing lines make two junctions and no branch.
TEST_F(TrackBranch, CrossingLinesDoNotShareAJunction) {
  Straight(1, P(0, 0), P(100, 0));
  Straight(2, P(100, -100), P(100, 0));
  Straight(3, P(100, 0), P(200, 0));
  Straight(4, P(100, 0), P(100, 100));
  EndTrackLayout();
  ASSERT_EQ(6, gJunctionCnt);
  const Junction& along = gJunctionList[1];
  EXPECT_EQ(2, along.segCnt);
  EXPECT_EQ(&gSegmentList[0], along.segs[0]);
  EXPECT_EQ(&gSegmentList[2], along.segs[1]);
  const Junction& across = gJunctionList[3];
  EXPECT_EQ(2, across.segCnt);
  EXPECT_EQ(&gSegmentList[1], across.segs[0]);
  EXPECT_EQ(&gSegmentList[3], across.segs[1]);
  EXPECT_EQ(0, gBranchCnt);
  EXPECT_EQ(&gSegmentList[2], gSegmentList[0].nextSeg[1]);
  EXPECT_EQ(&gSegmentList[3], gSegmentList[1].nextSeg[1]);
}

struct FilingCase {
  const char* name;
  Point3D offset;  // of the second segment's end from the first one's
  float angle;     // of the second segment against the first, degrees
  int shared;
};

TEST_F(TrackBranch, EndIsFiledWhenCloseOnEveryAxisAndAlongTheFirstSegment) {
  const FilingCase cases[] = {
      {"same point", P(0, 0), 0, 1},         {"2 off on every axis", P(2, -2, 2), 0, 1},
      {"2.1 off in x", P(2.1f, 0), 0, 0},    {"2.1 off in y", P(0, -2.1f), 0, 0},
      {"2.1 off in z", P(0, 0, 2.1f), 0, 0}, {"15 degrees", P(0, 0), 15, 1},
      {"17 degrees", P(0, 0), 17, 0},        {"opposite sense", P(0, 0), 180, 1},
      {"165 degrees", P(0, 0), 165, 1},      {"90 degrees", P(0, 0), 90, 0},
  };
  for (const FilingCase& c : cases) {
    SCOPED_TRACE(c.name);
    InitTrackMngr(0);
    Straight(1, P(-100, 0), P(0, 0));
    const double r = c.angle * 3.14159265358979323846 / 180.0;
    const Point3D a = c.offset;
    const Point3D b = P(a.x + 50.0f * static_cast<float>(std::cos(r)),
                        a.y + 50.0f * static_cast<float>(std::sin(r)), a.z);
    Straight(2, a, b);
    SegmentSetDependentFields();
    JunctionCreateAll();
    ASSERT_EQ(c.shared ? 3 : 4, gJunctionCnt);
    const Junction& j = gJunctionList[1];
    EXPECT_TRUE(PointsAreEqual(&gSegmentList[0].endPnt[1], &j.pnt));
    EXPECT_TRUE(PointsAreEqual(&gSegmentList[0].dir, &j.dir));
    ASSERT_EQ(c.shared ? 2 : 1, j.segCnt);
    EXPECT_EQ(&gSegmentList[0], j.segs[0]);
    if (c.shared) {
      EXPECT_EQ(&gSegmentList[1], j.segs[1]);
    }
  }
}

TEST_F(TrackBranch, SeventhEndAtAJunctionIsNotFiled) {
  // Seven pieces along the x axis, all ending at (100, 0).
  for (int i = 0; i < 4; i++) Straight(20 + i, P(0, 0.1f * i), P(100, 0));
  for (int i = 0; i < 3; i++) Straight(30 + i, P(100, 0), P(200, 0.1f * i));
  SegmentConnectAll();
  SegmentSetDependentFields();
  CaptureStdoutBegin();
  JunctionCreateAll();
  const std::string out = CaptureStdoutEnd();
  const Junction* j = nullptr;
  for (int n = 0; n < gJunctionCnt; n++) {
    if (gJunctionList[n].pnt.x == 100.0f) j = &gJunctionList[n];
  }
  ASSERT_NE(nullptr, j);
  ASSERT_EQ(6, j->segCnt);
  for (int i = 0; i < 6; i++) EXPECT_EQ(&gSegmentList[i], j->segs[i]);
  EXPECT_NE(std::string::npos,
            out.find("\nERROR: AddJunctionPoint() junction joins more than 6 segments."))
      << out;
  EXPECT_NE(std::string::npos, out.find("32")) << out;  // the seventh piece's track ID
  EXPECT_NE(std::string::npos, out.find("Pnt:")) << out;
  // Once, for the seventh end only.
  EXPECT_EQ(out.find("more than"), out.rfind("more than"));
}

// ---------------------------------------------------------------------------------------------
// Branches

TEST_F(TrackBranch, PlainTurnoutIsOneBranchSetToItsStraightPath) {
  for (int curveFirst = 0; curveFirst < 2; curveFirst++) {
    SCOPED_TRACE(curveFirst ? "curve added first" : "straight added first");
    InitVertexMngr();
    InitTrackMngr(0);
    const PlainTurnout t = AddPlainTurnout(1, 0, curveFirst);
    EndTrackLayout();
    ASSERT_EQ(1, gBranchCnt);
    const Branch& b = gBranchList[0];
    ASSERT_EQ(2, b.pathCnt);
    EXPECT_EQ(t.straightIndex, b.straightPath);
    EXPECT_EQ(t.straightIndex, b.currPath);
    EXPECT_EQ(t.through, b.segs[t.straightIndex]);
    EXPECT_EQ(t.curveAtJoint, b.segs[1 - t.straightIndex]);
    EXPECT_EQ(nullptr, b.segs[2]);
    EXPECT_STREQ("1", b.label);
    // The switch point: the trunk's end (moved a little when the curve was joined to it).
    EXPECT_TRUE(PointsAreEqual(&t.trunk->endPnt[1], &b.pnt));
    EXPECT_NEAR(100.0f, b.pnt.x, 1e-3);
    EXPECT_NEAR(0.0f, b.pnt.y, 1e-3);
    // Directions from the switch point into each path, not normalised.
    EXPECT_EQ(200.0f, b.pathDir[t.straightIndex].i);
    EXPECT_EQ(0.0f, b.pathDir[t.straightIndex].j);
    Vector3D curveDir;
    DiffVect(&curveDir, &t.curveAtJoint->endPnt[1], &t.curveAtJoint->endPnt[0]);
    EXPECT_TRUE(PointsAreEqual(&curveDir, &b.pathDir[1 - t.straightIndex]));
    // Centre: the average of the path segments' four end points.
    const Segment* c = t.curveAtJoint;
    EXPECT_FLOAT_EQ((100.0f + 300.0f + c->endPnt[0].x + c->endPnt[1].x) / 4.0f, b.center.x);
    EXPECT_FLOAT_EQ((c->endPnt[0].y + c->endPnt[1].y) / 4.0f, b.center.y);
    // The paths lead back to the trunk; the trunk keeps the neighbour it was joined to.
    EXPECT_EQ(&b, t.through->branch);
    EXPECT_EQ(&b, t.curveAtJoint->branch);
    EXPECT_EQ(nullptr, t.trunk->branch);
    EXPECT_EQ(t.trunk, t.through->nextSeg[0]);
    EXPECT_EQ(t.trunk, t.curveAtJoint->nextSeg[1]);
    EXPECT_EQ(curveFirst ? t.curveAtJoint : t.through, t.trunk->nextSeg[1]);

    // Throwing alternates between the two paths.
    gBranchChanged = -1;
    const int expected[] = {1 - t.straightIndex, t.straightIndex, 1 - t.straightIndex};
    for (int path : expected) {
      gBranchTimer = 0;
      EXPECT_EQ(1, BranchSwitchByLabel("1"));
      EXPECT_EQ(path, b.currPath);
      EXPECT_EQ(0, gBranchChanged);
      EXPECT_EQ(60, gBranchTimer);
    }
  }
}

struct PathPointsCase {
  const char* name;
  float throughLen;
  int reversedNeighbour;  // a second straight after the through one, stored end 1 first
};

// The straight path's indicator points lie 0, 30, ..., 150 along the track, raised by 5,
// continuing across joints (whichever way the next segment is stored) and beyond a dead end.
TEST_F(TrackBranch, IndicatorPointsFollowThePathEvery30) {
  const PathPointsCase cases[] = {
      {"long straight", 200.0f, 0},
      {"dead end after 50", 50.0f, 0},
      {"neighbour stored backwards", 40.0f, 1},
  };
  for (const PathPointsCase& c : cases) {
    SCOPED_TRACE(c.name);
    InitVertexMngr();
    InitTrackMngr(0);
    const PlainTurnout t = AddPlainTurnout(1, 0, 0, c.throughLen);
    if (c.reversedNeighbour) Straight(9, P(400, 0), P(100 + c.throughLen, 0));
    EndTrackLayout();
    ASSERT_EQ(1, gBranchCnt);
    const Branch& b = gBranchList[0];
    for (int k = 0; k < BRANCH_PATH_PNTS; k++) {
      EXPECT_NEAR(100.0f + 30.0f * k, b.pathPnts[t.straightIndex][k].x, 1e-3) << k;
      EXPECT_EQ(0.0f, b.pathPnts[t.straightIndex][k].y) << k;
      EXPECT_EQ(5.0f, b.pathPnts[t.straightIndex][k].z) << k;
    }
    // The curved path: on the chords of the arc around (100, 500), 30 apart along them.
    const Point3D* pts = b.pathPnts[1 - t.straightIndex];
    EXPECT_EQ(100.0f, pts[0].x);
    EXPECT_EQ(0.0f, pts[0].y);
    for (int k = 0; k < BRANCH_PATH_PNTS; k++) {
      EXPECT_EQ(5.0f, pts[k].z) << k;
      const float r = std::hypot(pts[k].x - 100.0f, pts[k].y - 500.0f);
      EXPECT_GT(r, 499.5f) << k;
      EXPECT_LT(r, 500.01f) << k;
      if (k > 0) {
        const float step = std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
        EXPECT_GT(step, 29.9f) << k;
        EXPECT_LE(step, 30.001f) << k;
        EXPECT_GT(pts[k].x, pts[k - 1].x) << k;
        EXPECT_GT(pts[k].y, pts[k - 1].y) << k;
      }
    }
  }
}

TEST_F(TrackBranch, TripleTurnoutCyclesThroughThreePaths) {
  Straight(1, P(0, 0), P(100, 0));
  AddTurnout(1, 1);
  Straight(2, P(100, 0), P(300, 0));
  Diverging(3, 100, 0, 1);
  Diverging(4, 100, 0, 0);
  EndTurnout();
  EndTrackLayout();
  ASSERT_EQ(1, gBranchCnt);
  const Branch& b = gBranchList[0];
  ASSERT_EQ(3, b.pathCnt);
  EXPECT_EQ(&gSegmentList[1], b.segs[0]);  // the straight, filed first
  EXPECT_EQ(&gSegmentList[5], b.segs[1]);  // the left curve's last chord
  EXPECT_EQ(&gSegmentList[6], b.segs[2]);  // the right curve's first chord
  EXPECT_EQ(0, b.straightPath);
  EXPECT_EQ(0, b.currPath);
  for (int path : {1, 2, 0, 1}) {
    EXPECT_EQ(1, BranchSwitchByLabel("1"));
    EXPECT_EQ(path, b.currPath);
  }
  // Each path leads back to the trunk from its switch-point end.
  EXPECT_EQ(&gSegmentList[0], gSegmentList[1].nextSeg[0]);
  EXPECT_EQ(&gSegmentList[0], gSegmentList[5].nextSeg[1]);
  EXPECT_EQ(&gSegmentList[0], gSegmentList[6].nextSeg[0]);
}

TEST_F(TrackBranch, DoubleSlipMakesABranchOnEachSide) {
  Straight(1, P(0, 0), P(100, 0));
  Straight(2, P(0, -10), P(100, 0));
  Straight(3, P(100, 0), P(200, 0));
  Straight(4, P(100, 0), P(200, 10));
  EndTrackLayout();
  Segment* s = gSegmentList;
  ASSERT_EQ(2, gBranchCnt);
  const Branch& left = gBranchList[0];
  const Branch& right = gBranchList[1];
  ASSERT_EQ(2, left.pathCnt);
  ASSERT_EQ(2, right.pathCnt);
  EXPECT_EQ(&s[0], left.segs[0]);
  EXPECT_EQ(&s[1], left.segs[1]);
  EXPECT_EQ(&s[2], right.segs[0]);
  EXPECT_EQ(&s[3], right.segs[1]);
  // Each side's trunk is the first segment of the other side.
  EXPECT_EQ(&s[2], s[0].nextSeg[1]);
  EXPECT_EQ(&s[2], s[1].nextSeg[1]);
  EXPECT_EQ(&s[0], s[2].nextSeg[0]);
  EXPECT_EQ(&s[0], s[3].nextSeg[0]);
  EXPECT_STREQ("1", left.label);
  EXPECT_STREQ("2", right.label);
  // Every path is straight: the last one becomes the straight and current path.
  EXPECT_EQ(1, left.straightPath);
  EXPECT_EQ(1, left.currPath);
  EXPECT_EQ(1, right.currPath);
  EXPECT_EQ(1, BranchSwitchByLabel("2"));
  EXPECT_EQ(0, right.currPath);
  EXPECT_EQ(1, left.currPath);
}

struct FanCase {
  int left, right;  // segments meeting at (100, 0) from the left and to the right
  int branches;
  int badCount;  // the path count in the error line, 0 for none
};

TEST_F(TrackBranch, OnlySidesWithTwoOrThreePathsBecomeBranches) {
  const FanCase cases[] = {
      {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 1, 0}, {2, 2, 2, 0}, {3, 3, 2, 0},
      {1, 4, 0, 4}, {2, 4, 1, 4}, {4, 1, 0, 4}, {1, 5, 0, 5},
  };
  const float offsets[] = {0.0f, 5.0f, -5.0f, 10.0f, -10.0f};
  for (const FanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " + " << c.right);
    InitVertexMngr();
    InitTrackMngr(0);
    for (int i = 0; i < c.left; i++) Straight(10 + i, P(0, offsets[i]), P(100, 0));
    for (int i = 0; i < c.right; i++) Straight(20 + i, P(100, 0), P(200, offsets[i]));
    CaptureStdoutBegin();
    EndTrackLayout();
    const std::string out = CaptureStdoutEnd();
    EXPECT_EQ(c.branches, gBranchCnt);
    const std::string err = "\nERROR: Cannot create branch.  Invalid bPathCnt: ";
    if (c.badCount) {
      EXPECT_NE(std::string::npos, out.find(err + std::to_string(c.badCount))) << out;
    } else {
      EXPECT_EQ(std::string::npos, out.find("ERROR")) << out;
    }
    // Segments of a side without a branch keep their own links and no branch.
    const int firstRight = c.left;
    if (c.right > 3) {
      for (int i = 0; i < c.right; i++) EXPECT_EQ(nullptr, gSegmentList[firstRight + i].branch);
    }
    if (c.left > 3) {
      for (int i = 0; i < c.left; i++) EXPECT_EQ(nullptr, gSegmentList[i].branch);
    }
    for (int n = 0; n < gBranchCnt; n++) {
      EXPECT_GE(gBranchList[n].pathCnt, 2);
      EXPECT_LE(gBranchList[n].pathCnt, 3);
    }
  }
}

struct LabelCase {
  int branches;
  const char* first;
  const char* fifth;
  const char* last;
};

TEST_F(TrackBranch, LabelsArePaddedToTheWidthOfTheBranchCount) {
  const LabelCase cases[] = {
      {5, "1", "5", "5"},     {9, "1", "5", "9"},     {10, "01", "05", "10"},
      {12, "01", "05", "12"}, {99, "01", "05", "99"}, {100, "001", "005", "100"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.branches);
    InitVertexMngr();
    InitTrackMngr(0);
    AddPlainTurnouts(c.branches);
    EndTrackLayout();
    ASSERT_EQ(c.branches, gBranchCnt);
    EXPECT_STREQ(c.first, gBranchList[0].label);
    EXPECT_STREQ(c.fifth, gBranchList[4].label);
    EXPECT_STREQ(c.last, gBranchList[c.branches - 1].label);
    // The fifth turnout is thrown by its label and no other.
    EXPECT_EQ(1, BranchSwitchByLabel(c.fifth));
    for (int n = 0; n < gBranchCnt; n++) {
      EXPECT_EQ(n == 4 ? 1 : 0, gBranchList[n].currPath) << n;
    }
    EXPECT_EQ(4, gBranchChanged);
  }
}

TEST_F(TrackBranch, UnknownLabelThrowsNothing) {
  struct {
    int branches;
    std::vector<const char*> labels;
  } cases[] = {
      {5, {"6", "0", "01", "", "1 ", "T1", "15"}},
      {12, {"1", "5", "13", "00", "012", "1\n"}},
  };
  for (const auto& c : cases) {
    InitVertexMngr();
    InitTrackMngr(0);
    AddPlainTurnouts(c.branches);
    EndTrackLayout();
    ASSERT_EQ(c.branches, gBranchCnt);
    gBranchChanged = 3;
    gBranchTimer = 17;
    std::vector<Branch> before(gBranchList, gBranchList + gBranchCnt);
    for (const char* label : c.labels) {
      EXPECT_EQ(0, BranchSwitchByLabel(label)) << '"' << label << '"';
    }
    EXPECT_EQ(0, BranchSwitchByLabel(nullptr));
    EXPECT_EQ(0, std::memcmp(before.data(), gBranchList, sizeof(Branch) * before.size()));
    EXPECT_EQ(3, gBranchChanged);
    EXPECT_EQ(17, gBranchTimer);
  }
}

// The segment actually entered: from the trunk, the current path's; from a path, itself.
TEST_F(TrackBranch, EnteredSegmentDependsOnTheSideOfApproach) {
  const PlainTurnout t = AddPlainTurnout(1, 0, 0);
  Straight(9, P(500, 500), P(600, 500));
  EndTrackLayout();
  ASSERT_EQ(1, gBranchCnt);
  const Vector3D fromTrunk = {1.0f, 0.0f, 0.0f};
  Vector3D outOfCurve = t.curveAtJoint->dir;  // towards the switch point
  const Vector3D outOfStraight = {-1.0f, 0.0f, 0.0f};
  Segment* lone = &gSegmentList[gSegmentCnt - 1];
  for (int thrown = 0; thrown < 2; thrown++) {
    SCOPED_TRACE(thrown ? "thrown" : "straight");
    Segment* current = thrown ? t.curveAtJoint : t.through;
    EXPECT_EQ(current, CheckForBranchSegment(t.through, &fromTrunk));
    EXPECT_EQ(current, CheckForBranchSegment(t.curveAtJoint, &fromTrunk));
    EXPECT_EQ(t.curveAtJoint, CheckForBranchSegment(t.curveAtJoint, &outOfCurve));
    EXPECT_EQ(t.through, CheckForBranchSegment(t.through, &outOfStraight));
    EXPECT_EQ(t.trunk, CheckForBranchSegment(t.trunk, &outOfStraight));
    EXPECT_EQ(t.trunk, CheckForBranchSegment(t.trunk, &fromTrunk));
    EXPECT_EQ(lone, CheckForBranchSegment(lone, &fromTrunk));
    BranchSwitchByLabel("1");
  }
  EXPECT_EQ(nullptr, CheckForBranchSegment(nullptr, &fromTrunk));
}

TEST_F(TrackBranch, PathOfASegmentAtAPoint) {
  Straight(1, P(10, 20, 0), P(110, 20, 0));
  SegmentSetDependentFields();
  Segment* g = &gSegmentList[0];
  struct {
    Point3D at;
    int end;
    float di;
    int error;
  } cases[] = {
      {P(10, 20), 0, 100.0f, 0},   {P(11.5f, 21.5f, -1.5f), 0, 100.0f, 0},
      {P(110, 20), 1, -100.0f, 0}, {P(60, 20), 0, 0.0f, 1},
      {P(10, 23), 0, 0.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    BranchPath path;
    std::memset(&path, 0x5a, sizeof(path));
    CaptureStdoutBegin();
    SetBranchPath(&path, &c.at, g);
    const std::string out = CaptureStdoutEnd();
    EXPECT_EQ(g, path.seg);
    EXPECT_EQ(c.end, path.end);
    EXPECT_EQ(c.di, path.dir.i);
    EXPECT_EQ(0.0f, path.dir.j);
    EXPECT_EQ(0.0f, path.dir.k);
    EXPECT_EQ(c.error ? "ERROR: SetBranchPath() received a non-adjacent segment.\n" : "", out);
  }
}

TEST_F(TrackBranch, BranchNeedsATrunk) {
  Straight(1, P(0, 0), P(100, 0));
  Straight(2, P(0, 0), P(100, 10));
  SegmentSetDependentFields();
  BranchPath paths[2];
  const Point3D at = P(0, 0);
  SetBranchPath(&paths[0], &at, &gSegmentList[0]);
  SetBranchPath(&paths[1], &at, &gSegmentList[1]);
  CaptureStdoutBegin();
  BranchCreateAtJunction(&at, nullptr, paths, 2);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ("\nERROR: Cannot create branch from NULL segment.", out);
  EXPECT_EQ(0, gBranchCnt);
  EXPECT_EQ(nullptr, gSegmentList[0].branch);
  EXPECT_EQ(nullptr, gSegmentList[0].nextSeg[0]);
}

}  // namespace
