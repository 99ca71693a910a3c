// TrackMngr, positions: points on the network with a direction of travel.
// Rules: a position moves forward only (reversing turns it on the spot); it passes from its
// segment to the neighbour at the end it heads for, through the current path of a branch when
// it comes from the branch's trunk; at a dead end it runs on beyond the end and reports 0.
// An unplaced position (an empty network) never moves. Moving costs one step per segment
// passed, bounded by the number of segments.
#include "TrackMngr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TrackInternal.h"

Position gPositionList[POSITION_MAX];
int gPositionCnt = 0;

void TrackPositionsReset() {
  std::memset(gPositionList, 0, sizeof(Position) * static_cast<size_t>(gPositionCnt));
  gPositionCnt = 0;
}

static Position* NewPosition() {
  if (gPositionCnt >= POSITION_MAX) {
    std::printf("FATAL ERROR: NewPosition() allocation failure. Exiting...\n");
    std::exit(1);
  }
  Position* p = &gPositionList[gPositionCnt++];
  std::memset(p, 0, sizeof(*p));
  return p;
}

Position* PositionAdd(int trackID, int reverse) {
  Position* p = NewPosition();
  PositionMoveToTrack(p, trackID, reverse);
  return p;
}

// Enters segment g travelling along dir's sense from the matching end.
static void PositionEnter(Position* pos, Segment* g, int fromEnd1) {
  pos->seg = g;
  if (!fromEnd1) {
    pos->origin = g->endPnt[0];
    pos->dir = g->dir;
    pos->next = g->nextSeg[1];
  } else {
    pos->origin = g->endPnt[1];
    pos->dir = g->dir;
    NegateVect(&pos->dir);
    pos->next = g->nextSeg[0];
  }
}

void PositionMoveToTrack(Position* pos, int trackID, int reverse) {
  if (!pos) return;
  if (gSegmentCnt < 1) {
    std::memset(pos, 0, sizeof(*pos));  // no track to stand on
    return;
  }
  Segment* g = &gSegmentList[gSegmentCnt - 1];
  for (int i = 0; i < gSegmentCnt; i++) {
    if (gSegmentList[i].section && gSegmentList[i].section->ID == trackID) {
      g = &gSegmentList[i];
      break;
    }
  }
  PositionEnter(pos, g, reverse ? 1 : 0);
  pos->dist = 0.0f;
  pos->pnt = pos->origin;
}

int PositionMove(Position* pos, float distance) {
  if (!pos || !pos->seg || !std::isfinite(distance)) return 0;
  float d = pos->dist + distance;
  int onTrack = 1;
  // A ring of segments without length would never use the distance up.
  int idleSteps = 0;
  while (d > pos->seg->len) {
    Segment* n = pos->next;
    idleSteps = pos->seg->len > 0.0f ? 0 : idleSteps + 1;
    if (!n || idleSteps > gSegmentCnt) {
      onTrack = 0;
      break;
    }
    if (n->branch) {
      const Branch* b = n->branch;
      int j = 0;
      for (int i = 0; i < BRANCH_PATH_MAX; i++) {
        if (b->segs[i] == n) {
          j = i;
          break;
        }
      }
      if (VectorsAreSimilar(&pos->dir, &b->pathDir[j])) {
        const int p = (b->currPath >= 0 && b->currPath < BRANCH_PATH_MAX) ? b->currPath : 0;
        n = b->segs[p];
        if (!n) {
          onTrack = 0;
          break;
        }
      }
    }
    d -= pos->seg->len;
    PositionEnter(pos, n, VectorsAreSimilar(&pos->dir, &n->dir) ? 0 : 1);
  }
  pos->dist = d;
  pos->pnt = pos->origin;
  OffsetPoint(&pos->pnt, &pos->dir, d);
  return onTrack;
}

void PositionReverse(Position* pos) {
  if (!pos || !pos->seg) return;
  Segment* g = pos->seg;
  pos->dist = g->len - pos->dist;
  if (PointsAreEqual(&pos->origin, &g->endPnt[0])) {
    pos->origin = g->endPnt[1];
    pos->next = g->nextSeg[0];
  } else {
    pos->origin = g->endPnt[0];
    pos->next = g->nextSeg[1];
  }
  NegateVect(&pos->dir);
}

void PositionGetPoint(Point3D* out, const Position* pos) {
  if (!out || !pos) return;
  *out = pos->pnt;
  out->z += 3.0f;
}
