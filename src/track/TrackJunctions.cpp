// TrackMngr, junctions, branches and turnouts.
// Rules:
// - Every segment end is filed under the first junction (table order) within 2.0 on each
//   axis whose first segment runs along it (|dot| > 0.96); a junction holds at most 6 ends.
//   A grid over the junction points (cells wider than 2.0) supplies the candidates, so the
//   first match is the one a scan of the whole table would find.
// - A junction with 3 to 6 ends splits them into the side of its first segment and the other
//   side; a side with 2 or 3 paths becomes a branch whose trunk is the other side's first
//   segment.
// - Throwing a branch advances its current path; the indicator of the current path is drawn
//   green on the straight path and amber otherwise.
#include "TrackMngr.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OpenGLUtils.h"
#include "TrackInternal.h"
#include "VertexMngr.h"

// Turns the finished segment network into switchable branches and draws their state.
// EndTrackLayout runs JunctionCreateAll, BranchCreateAll and BranchExtendPaths in that order,
// after the ends are joined and segment directions are set, because the filing of ends compares
// those directions. Branches then store pointers into the segment table and rewrite some neighbour
// links in it. Later, BranchSwitchByLabel changes a branch's current path, CheckForBranchSegment
// uses that path to steer movement, and DrawAllBranches shows it.
Turnout gTurnoutList[TURNOUT_MAX];
int gTurnoutCnt = 0;
Junction gJunctionList[JUNCTION_MAX];
int gJunctionCnt = 0;
Branch gBranchList[BRANCH_MAX];
int gBranchCnt = 0;
int32_t gBranchChanged = 0;
int32_t gBranchTimer = 0;

static PointGrid gJunctionGrid;
constexpr float JUNCTION_CELL = 2.0f * 1.025f;  // wider than the 2.0 box of PointsAreClose

void TrackJunctionsReset() {
  // The counts still hold the old layout's sizes here, so only the used records are cleared;
  // zeroing the counts first would leave stale records behind.
  std::memset(gTurnoutList, 0, sizeof(Turnout) * static_cast<size_t>(gTurnoutCnt));
  std::memset(gJunctionList, 0, sizeof(Junction) * static_cast<size_t>(gJunctionCnt));
  std::memset(gBranchList, 0, sizeof(Branch) * static_cast<size_t>(gBranchCnt));
  gTurnoutCnt = 0;
  gJunctionCnt = 0;
  gBranchCnt = 0;
  gBranchChanged = 0;
  gBranchTimer = 0;
  GridReset(&gJunctionGrid, JUNCTION_CELL);
}

// ---------------------------------------------------------------------------------------------
// Turnouts

static Turnout* NewTurnout() {
  if (gTurnoutCnt >= TURNOUT_MAX) {
    std::printf("FATAL ERROR: NewTurnout() allocation failure. Exiting...\n");
    std::exit(1);
  }
  Turnout* t = &gTurnoutList[gTurnoutCnt++];
  std::memset(t, 0, sizeof(*t));
  return t;
}

void AddTurnout(int id, int type) {
  Turnout* t = NewTurnout();
  t->ID = id;
  t->type = type;
  // Sections and segments added from now until EndTurnout register themselves with this turnout.
  gCurrTurnout = t;
}

void EndTurnout() { gCurrTurnout = nullptr; }

// ---------------------------------------------------------------------------------------------
// Junctions

static Junction* NewJunction() {
  if (gJunctionCnt >= JUNCTION_MAX) {
    std::printf("FATAL ERROR: NewJunction() allocation failure. Exiting...\n");
    std::exit(1);
  }
  Junction* j = &gJunctionList[gJunctionCnt++];
  std::memset(j, 0, sizeof(*j));
  return j;
}

static int JunctionMatches(const Junction* j, const Point3D* point, const Segment* segment) {
  // The sign of the dot product is dropped because dir runs from end 0 to end 1, so segments on
  // one line may be stored pointing either way. 0.96 allows about 16 degrees between unit vectors.
  // A segment without length has a zero dir, so it matches no junction and no later end matches
  // the one it starts.
  return PointsAreClose(point, &j->pnt) && std::fabs(DotProd(&segment->dir, &j->dir)) > 0.96f;
}

// Index of the first junction that takes this end, or -1.
static int JunctionFind(const Point3D* point, const Segment* segment) {
  uint32_t buckets[9];
  const int nb = GridNeighbourBuckets(&gJunctionGrid, point, buckets);
  int best = -1;
  for (int i = 0; i < nb; i++) {
    // Links are entry numbers counted from 1, so 0 ends the chain and e - 1 is the array index.
    for (int32_t e = gJunctionGrid.head[buckets[i]]; e; e = gJunctionGrid.next[e - 1]) {
      const int j = gJunctionGrid.item[e - 1];
      // Chains run from newest to oldest and distinct cells may share a bucket, so the first hit
      // need not be the lowest index. All candidates are visited and the smallest matching index
      // is kept.
      if ((best < 0 || j < best) && JunctionMatches(&gJunctionList[j], point, segment)) best = j;
    }
  }
  return best;
}

void JunctionCreateAtPoint(const Point3D* point, Segment* segment) {
  if (!point || !segment) return;
  const int found = JunctionFind(point, segment);
  if (found >= 0) {
    Junction* j = &gJunctionList[found];
    // A full junction still claims the end: it is reported and dropped, with no second junction
    // started at the same place.
    if (j->segCnt >= JUNCTION_SEG_MAX) {
      std::printf("\nERROR: AddJunctionPoint() junction joins more than %d segments.",
                  JUNCTION_SEG_MAX);
      std::printf("\nThe end of a segment of track ID %d is not joined.",
                  segment->section ? segment->section->ID : -1);
      PrintPoint3D("Pnt:", point);
      std::printf("\n");
      return;
    }
    j->segs[j->segCnt++] = segment;
    return;
  }
  Junction* j = NewJunction();
  j->pnt = *point;
  j->dir = segment->dir;
  j->segs[0] = segment;
  j->segCnt = 1;
  // NewJunction has already raised the count, so the new record's index is the count minus one. A
  // point that is not finite is not entered in the grid, so no later end can find its junction.
  GridInsert(&gJunctionGrid, point, gJunctionCnt - 1);
}

void JunctionCreateAll() {
  // Table order matters: the first end filed fixes a junction's point and direction, and its
  // segment later decides which side is which.
  for (int i = 0; i < gSegmentCnt; i++) {
    JunctionCreateAtPoint(&gSegmentList[i].endPnt[0], &gSegmentList[i]);
    JunctionCreateAtPoint(&gSegmentList[i].endPnt[1], &gSegmentList[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// Branches

static Branch* NewBranch() {
  if (gBranchCnt >= BRANCH_MAX) {
    std::printf("FATAL ERROR: NewBranch() allocation failure. Exiting...\n");
    std::exit(1);
  }
  Branch* b = &gBranchList[gBranchCnt++];
  std::memset(b, 0, sizeof(*b));
  return b;
}

void SetBranchPath(BranchPath* path, const Point3D* point, Segment* segment) {
  if (!path) return;
  // Cleared before the arguments are checked, so a missing point or segment leaves seg null, which
  // BranchCreateAtJunction skips.
  std::memset(path, 0, sizeof(*path));
  if (!point || !segment) return;
  if (PointsAreClose(point, &segment->endPnt[0])) {
    path->end = 0;
    DiffVect(&path->dir, &segment->endPnt[0], &segment->endPnt[1]);
  } else if (PointsAreClose(point, &segment->endPnt[1])) {
    path->end = 1;
    DiffVect(&path->dir, &segment->endPnt[1], &segment->endPnt[0]);
  } else {
    std::printf("ERROR: SetBranchPath() received a non-adjacent segment.\n");
  }
  path->seg = segment;
}

void BranchCreateAtJunction(const Point3D* point, Segment* trunk, const BranchPath* paths,
                            int count) {
  if (!trunk) {
    std::printf("\nERROR: Cannot create branch from NULL segment.");
    return;
  }
  if (count != 2 && count != 3) {
    std::printf("\nERROR: Cannot create branch.  Invalid bPathCnt: %d", count);
    return;
  }
  if (!point || !paths) return;
  Branch* b = NewBranch();
  Point3D sum = {0.0f, 0.0f, 0.0f};
  int ends = 0;
  for (int i = 0; i < count; i++) {
    if (!paths[i].seg) continue;
    for (int e = 0; e < 2; e++) {
      OffsetPoint(&sum, &paths[i].seg->endPnt[e], 1.0f);
      ends++;
    }
  }
  // The centre is the mean of both ends of each path segment, so two paths average four points.
  // The flag pole and label stand there, away from the junction point itself.
  if (ends > 0) SetPoint(&b->center, sum.x / ends, sum.y / ends, sum.z / ends);
  b->pnt = *point;
  b->currPath = 0;
  // -1 means no straight path is known; BranchExtendPaths may replace it. While it stays -1, no
  // current path equals it and the indicator is amber.
  b->straightPath = -1;
  b->pathCnt = count;
  for (int i = 0; i < count; i++) {
    b->pathDir[i] = paths[i].dir;
    b->segs[i] = paths[i].seg;
    if (!paths[i].seg) continue;
    paths[i].seg->branch = b;
    // Each path's link at the junction now leads to the trunk, replacing what the joining passes
    // left there. The trunk's own link is not changed; the choice between paths is made by
    // CheckForBranchSegment.
    paths[i].seg->nextSeg[paths[i].end] = trunk;
  }
}

void BranchCreateAll() {
  for (int n = 0; n < gJunctionCnt; n++) {
    const Junction* j = &gJunctionList[n];
    if (j->segCnt < 3) continue;
    BranchPath a[JUNCTION_SEG_MAX], b[JUNCTION_SEG_MAX];
    int aCnt = 0, bCnt = 0;
    SetBranchPath(&a[aCnt++], &j->pnt, j->segs[0]);
    for (int i = 1; i < j->segCnt; i++) {
      BranchPath p;
      SetBranchPath(&p, &j->pnt, j->segs[i]);
      // With a trunk T and paths P and Q, filing T first gives a = {T}, b = {P, Q}, and the second
      // call below makes the branch. Filing P first gives a = {P, Q}, b = {T}, and the first call
      // makes it. Two ends on each side make two branches.
      if (VectorsAreSimilar(&a[0].dir, &p.dir)) {
        a[aCnt++] = p;
      } else {
        b[bCnt++] = p;
      }
    }
    // With all ends on one side there is no trunk; the null passed here makes
    // BranchCreateAtJunction report it and create nothing.
    if (aCnt > 1) BranchCreateAtJunction(&j->pnt, bCnt > 0 ? b[0].seg : nullptr, a, aCnt);
    if (bCnt > 1) BranchCreateAtJunction(&j->pnt, a[0].seg, b, bCnt);
  }
}

void BranchSetPathPoints(Point3D* points, const Point3D* point, Segment* segment) {
  if (!points || !point || !segment) return;
  points[0] = *point;
  Point3D start = segment->endPnt[0];
  Vector3D dir = {0.0f, 0.0f, 0.0f};
  const Segment* next = nullptr;
  if (PointsAreClose(point, &segment->endPnt[0])) {
    DiffVect(&dir, &segment->endPnt[0], &segment->endPnt[1]);
    next = segment->nextSeg[1];
  } else if (PointsAreClose(point, &segment->endPnt[1])) {
    start = segment->endPnt[1];
    DiffVect(&dir, &segment->endPnt[1], &segment->endPnt[0]);
    next = segment->nextSeg[0];
  } else {
    std::printf("ERROR: BranchSetPathPoints() received invalid pnt/seg pair.\n");
  }
  if (Magnitude(&dir) > 0.0f) Normalize(&dir);
  const Segment* cur = segment;
  float prev = 0.0f;
  for (int k = 1; k < BRANCH_PATH_PNTS; k++) {
    // d is measured from the start of the current segment. If the first is 50 long, the second
    // point asks for 60, moves to the next segment and lands 10 into it; the third lies at 40.
    // With no next segment, points run straight on past the dead end.
    float d = prev + 30.0f;
    // A ring of segments without length cannot hold the walk.
    for (int idle = 0; d > cur->len && next && idle <= gSegmentCnt;) {
      idle = cur->len > 0.0f ? 0 : idle + 1;
      d -= cur->len;
      cur = next;
      // A neighbour may be stored in either direction, so its dir is compared with the heading to
      // learn which end is entered and which link leads onward. The walk follows nextSeg only and
      // ignores how other branches are thrown.
      if (VectorsAreSimilar(&cur->dir, &dir)) {
        start = cur->endPnt[0];
        dir = cur->dir;
        next = cur->nextSeg[1];
      } else {
        start = cur->endPnt[1];
        dir = cur->dir;
        NegateVect(&dir);
        next = cur->nextSeg[0];
      }
    }
    points[k] = start;
    OffsetPoint(&points[k], &dir, d);
    prev = d;
  }
  for (int k = 0; k < BRANCH_PATH_PNTS; k++) points[k].z += 5.0f;
}

void BranchExtendPaths(uint32_t vertexTable) {
  // Labels are padded to the width the branch count needs: the third branch is "3" among 9, "03"
  // among 12 and "003" among 120.
  const char* format = gBranchCnt <= 9 ? "%1d" : (gBranchCnt <= 99 ? "%02d" : "%03d");
  for (int n = 0; n < gBranchCnt; n++) {
    Branch* b = &gBranchList[n];
    for (int i = 0; i < b->pathCnt && i < BRANCH_PATH_MAX; i++) {
      if (!b->segs[i]) continue;
      if (b->segs[i]->section && b->segs[i]->section->type == SECTION_STRAIGHT) {
        // A straight path becomes the initial current path; if several are straight, the last one
        // wins.
        b->currPath = i;
        b->straightPath = i;
      }
      BranchSetPathPoints(b->pathPnts[i], &b->pnt, b->segs[i]);
      const float* clr = b->currPath == b->straightPath ? GREEN : YELLOW;
      b->lineID[i] =
          static_cast<uint32_t>(NewLine(vertexTable, b->pathPnts[i], BRANCH_PATH_PNTS, clr));
    }
    std::snprintf(b->label, sizeof(b->label), format, n + 1);
    Point3D pole[2] = {b->center, b->center};
    pole[1].z += 180.0f;
    b->flagPoleID = static_cast<uint32_t>(NewFlagPole(vertexTable, pole, 2, BLUE));
  }
}

// Advances a branch's current path and marks it as the last changed.
static void BranchThrow(int n) {
  Branch* b = &gBranchList[n];
  if (b->pathCnt > 0) b->currPath = (b->currPath + 1) % b->pathCnt;
  gBranchChanged = n;
  // DrawAllBranches lowers this before using it, so the flag moves for the next 59 calls.
  gBranchTimer = 60;
}

int BranchSwitchByLabel(const char* label) {
  if (!label) return 0;
  for (int n = 0; n < gBranchCnt; n++) {
    // The text must match exactly, padding included: "3" finds nothing when the label is "03".
    if (std::strcmp(gBranchList[n].label, label) == 0) {
      BranchThrow(n);
      return 1;
    }
  }
  return 0;
}

// Index of segment among the branch's paths; 0 when it is not one of them.
static int BranchPathIndex(const Branch* b, const Segment* segment) {
  for (int i = 0; i < BRANCH_PATH_MAX; i++) {
    if (b->segs[i] == segment) return i;
  }
  return 0;
}

Segment* CheckForBranchSegment(Segment* segment, const Vector3D* direction) {
  if (!segment || !segment->branch || !direction) return segment;
  const Branch* b = segment->branch;
  const int j = BranchPathIndex(b, segment);
  // A direction like the stored one means travel from the junction into a path, so the current
  // path replaces the one asked for. Travel the other way, towards the trunk, keeps its segment
  // whatever the setting.
  if (VectorsAreSimilar(direction, &b->pathDir[j])) {
    const int p = (b->currPath >= 0 && b->currPath < BRANCH_PATH_MAX) ? b->currPath : 0;
    return b->segs[p];
  }
  return segment;
}

void DrawAllBranches(int labels) {
  // Counts calls, not time, and runs even when labels are hidden.
  gBranchTimer -= 1;
  // With lighting on, OpenGL normally ignores glColor, so the lines and text would lose their
  // colours. Lighting is switched on again at the end regardless of its state on entry.
  glDisable(GL_LIGHTING);
  if (labels) {
    for (int n = 0; n < gBranchCnt; n++) {
      const Branch* b = &gBranchList[n];
      int height = 12;
      // The timer test also keeps branch 0 still before the first throw, when gBranchChanged is 0.
      // The height falls from 28 at timer 59 to 10 at timer 50, then jumps back to 28; at rest it
      // is 12.
      if (n == gBranchChanged && gBranchTimer > 0) height = 2 * (gBranchTimer % 10) + 10;
      DrawFlagPole(gModuleVT, static_cast<int32_t>(b->flagPoleID), height);
      glColor3f(1.0f, 0.0f, 0.0f);
      char text[16];
      std::snprintf(text, sizeof(text), "T%s", b->label);
      Point3D at = b->center;
      // Five above the top of the pole, which BranchExtendPaths makes 180 high.
      at.z += 185.0f;
      DrawStrAtPoint(text, &at, GLUT_BITMAP_HELVETICA_18);
    }
  }
  for (int n = 0; n < gBranchCnt; n++) {
    const Branch* b = &gBranchList[n];
    if (b->currPath < 0 || b->currPath >= BRANCH_PATH_MAX || !b->segs[b->currPath]) continue;
    // The line of the current path in the colour of the branch's state: its vertices were
    // coloured when it was built, so it is drawn here through its points.
    if (b->currPath == b->straightPath) {
      glColor3f(0.0f, 1.0f, 0.0f);
    } else {
      glColor3f(1.0f, 0.9f, 0.0f);
    }
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < BRANCH_PATH_PNTS; k++) {
      const Point3D* p = &b->pathPnts[b->currPath][k];
      glVertex3f(p->x, p->y, p->z);
    }
    glEnd();
  }
  glEnable(GL_LIGHTING);
}
