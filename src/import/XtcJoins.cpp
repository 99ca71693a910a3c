// XtcConvert, ends and joins: which objects are tiny (their length), the end each object end
// is joined to (through tiny objects, at most 16 hops), the piece ends attached to each object
// end (a list per end, rebuilt by ImpIndexAttachments), and the two joining stages: the plan's
// joined pairs moved to their midpoints with the ends inside one object that meet within
// kInnerSnap (ImpJoinPairs), then the free ends (ImpJoinFreeEnds): near misses within
// IMP_NEAR_MISS_INCHES that face each other are joined, other facing free ends closer than
// IMP_JOIN_UNITS are shortened apart (at most 8 rounds) or reported.
// Tables: gImpEndPartner, gImpEndFirstRef (XTC_END_MAX), gImpRefNext (2 * IMP_PIECE_MAX),
// gEndFree, gSnapParent. Called by XtcConvertPlan in that order after the pieces are made.
#include <cmath>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

int32_t gImpEndPartner[XTC_END_MAX];
int32_t gImpEndFirstRef[XTC_END_MAX];
int32_t gImpRefNext[IMP_PIECE_MAX * 2];
static int32_t gEndFree[XTC_END_MAX];  // 1: a free end of the layout

// ---------------------------------------------------------------------------------------------
// Joining

double ImpObjectLengthInches(int o) {
  const XtcObject* ob = &gXtcObjectList[o];
  const XtcEnd* e = &gXtcEndList[ob->firstEnd];
  switch (ob->type) {
    case XTC_STRAIGHT: return ob->endCnt >= 2 ? Dist(e[0].x, e[0].y, e[1].x, e[1].y) : 0.0;
    case XTC_CURVE: {
      if (ob->endCnt < 2) return 0.0;
      double sweep = std::fmod(e[1].bearing - e[0].bearing + 180.0 + 720.0, 360.0);
      if (std::fabs(e[0].bearing - 270.0) < 1e-6 && std::fabs(e[1].bearing - 90.0) < 1e-6)
        sweep = 360.0;
      return ob->radius * (sweep + 360.0 * (ob->turns > 0 ? ob->turns : 0.0)) * kD2R;
    }
    case XTC_JOINT:
      return std::fabs(ob->l1 - ob->l0) + (ob->scurve ? 2.0 * std::fabs(ob->l0) : 0.0);
    case XTC_TURNOUT: {
      if (ob->endCnt == 2 && ob->segmentCnt >= 1) {
        double len = 0.0;
        for (int i = 0; i < ob->segmentCnt; i++) {
          double se[2][2];
          ImpSegmentEnds(&gXtcSegmentList[ob->firstSegment + i], se);
          len += Dist(se[0][0], se[0][1], se[1][0], se[1][1]);
        }
        return len;
      }
      return 1e9;  // parts with other than two ends are never tiny
    }
    default: return 1e9;
  }
}

// The end of object row `row` that names object index `named` back, nearest (x, y); -1 none.
static int EndNaming(int row, int32_t named, double x, double y) {
  const XtcObject* ob = &gXtcObjectList[row];
  int best = -1;
  double bestD = 1e300;
  for (int i = 0; i < ob->endCnt; i++) {
    const XtcEnd* f = &gXtcEndList[ob->firstEnd + i];
    if (f->other != named) continue;
    const double d = Dist(f->x, f->y, x, y);
    if (d < bestD) bestD = d, best = ob->firstEnd + i;
  }
  return best;
}

// The end that end e is joined to, passing through tiny objects; -1 when none is kept.
static int PartnerOf(int e) {
  int cur = e;
  for (int hops = 0; hops < 16; hops++) {
    const XtcEnd* a = &gXtcEndList[cur];
    if (a->other == 0) return -1;
    const int row = XtcObjectRow(a->other);
    if (row < 0) return -1;
    const int self = gXtcObjectList[a->object].index;
    const int f = EndNaming(row, self, a->x, a->y);
    if (f < 0) return -1;
    if (gImpObjectKept[row] > 0) return f == e ? -1 : f;
    if (gImpObjectKept[row] == 0) return -1;  // a hidden layer
    // A tiny object: go on from its other end.
    const XtcObject* t = &gXtcObjectList[row];
    int next = -1;
    for (int i = 0; i < t->endCnt; i++) {
      if (t->firstEnd + i != f) next = t->firstEnd + i;
    }
    if (next < 0 || gXtcEndList[next].other == 0 || gXtcEndList[next].other == t->index) return -1;
    cur = next;
  }
  return -1;
}

void ImpIndexAttachments() {
  for (int e = 0; e < gXtcEndCnt; e++) gImpEndFirstRef[e] = -1;
  for (int i = 2 * gImpPieceCnt - 1; i >= 0; i--) {
    const int e = gImpPieceEndRef[i / 2][i % 2];
    gImpRefNext[i] = -1;
    if (e < 0 || gImpPieceList[i / 2].dropped) continue;
    gImpRefNext[i] = gImpEndFirstRef[e];
    gImpEndFirstRef[e] = i;
  }
}

// Moves every piece end attached to object end e to (x, y).
static void MoveEnd(int e, double x, double y) {
  for (int i = gImpEndFirstRef[e]; i >= 0; i = gImpRefNext[i]) {
    gImpPieceList[i / 2].p[i % 2][0] = x;
    gImpPieceList[i / 2].p[i % 2][1] = y;
  }
}

static int EndHasPieces(int e) { return gImpEndFirstRef[e] >= 0; }

// Ends of the pieces of one object that meet within kInnerSnap (directly or through a chain
// of such ends) move to one point: the object end's point when one of them stands for one,
// else their mean; all of them then stand for that object end.
static int32_t gSnapParent[IMP_PIECE_MAX * 2];

static int SnapRoot(int i) {
  while (gSnapParent[i] != i) {
    gSnapParent[i] = gSnapParent[gSnapParent[i]];
    i = gSnapParent[i];
  }
  return i;
}

static void SnapInnerEnds() {
  int start = 0;
  while (start < gImpPieceCnt) {
    int stop = start;
    while (stop < gImpPieceCnt && gImpPieceList[stop].object == gImpPieceList[start].object) stop++;
    for (int i = 2 * start; i < 2 * stop; i++) gSnapParent[i] = i;
    for (int i = 2 * start; i < 2 * stop; i++) {
      const double* pi = gImpPieceList[i / 2].p[i % 2];
      for (int j = i + 1; j < 2 * stop; j++) {
        if (j / 2 == i / 2) continue;  // a short piece keeps its two ends apart
        const double* pj = gImpPieceList[j / 2].p[j % 2];
        if (Dist(pi[0], pi[1], pj[0], pj[1]) < kInnerSnap) gSnapParent[SnapRoot(i)] = SnapRoot(j);
      }
    }
    for (int i = 2 * start; i < 2 * stop; i++) {
      if (SnapRoot(i) != i) continue;
      double sx = 0.0, sy = 0.0;
      int n = 0, ref = -1;
      for (int j = 2 * start; j < 2 * stop; j++) {
        if (SnapRoot(j) != i) continue;
        const double* pj = gImpPieceList[j / 2].p[j % 2];
        if (ref < 0 && gImpPieceEndRef[j / 2][j % 2] >= 0) {
          ref = gImpPieceEndRef[j / 2][j % 2];
          sx = pj[0], sy = pj[1], n = -1;
        }
        if (n >= 0) sx += pj[0], sy += pj[1], n++;
      }
      if (n > 0) sx /= n, sy /= n;
      for (int j = 2 * start; j < 2 * stop; j++) {
        if (SnapRoot(j) != i) continue;
        gImpPieceList[j / 2].p[j % 2][0] = sx;
        gImpPieceList[j / 2].p[j % 2][1] = sy;
        if (ref >= 0) gImpPieceEndRef[j / 2][j % 2] = ref;
      }
    }
    start = stop;
  }
}

// ---------------------------------------------------------------------------------------------
// Shortening a free end

// Shortens piece p at end e by d inches; 0 when the piece is too short for it.
int ImpShortenPiece(ImpPiece* p, int e, double d) {
  const double len = ImpPieceLengthInches(p);
  if (!(len > d + 0.05)) return 0;
  switch (p->kind) {
    case IMP_STRAIGHT: {
      const double f = d / len;
      double* a = p->p[e];
      const double* b = p->p[1 - e];
      a[0] += (b[0] - a[0]) * f;
      a[1] += (b[1] - a[1]) * f;
      return 1;
    }
    case IMP_CURVE: {
      const double da = d / std::fabs(p->r) / kD2R;
      if (e == 0) p->a0 += da;
      p->sweep -= da;
      const double b = e == 0 ? p->a0 : p->a0 + p->sweep;
      p->p[e][0] = p->cx + p->r * std::sin(b * kD2R);
      p->p[e][1] = p->cy + p->r * std::cos(b * kD2R);
      return 1;
    }
    default: {
      // Walk back along the points and cut.
      double left = d;
      double(*pts)[3] = &gImpPointList[p->firstPoint];
      int n = p->pointCnt;
      if (e == 1) {
        while (n > 2) {
          const double seg = Dist(pts[n - 2][0], pts[n - 2][1], pts[n - 1][0], pts[n - 1][1]);
          if (seg > left) {
            const double f = left / seg;
            pts[n - 1][0] += (pts[n - 2][0] - pts[n - 1][0]) * f;
            pts[n - 1][1] += (pts[n - 2][1] - pts[n - 1][1]) * f;
            break;
          }
          left -= seg;
          n--;
        }
        p->pointCnt = n;
        p->p[1][0] = pts[n - 1][0], p->p[1][1] = pts[n - 1][1];
        gImpFlexOrig[ImpPieceRow(p)][1][0] = p->p[1][0],
        gImpFlexOrig[ImpPieceRow(p)][1][1] = p->p[1][1];
      } else {
        int first = 0;
        while (n - first > 2) {
          const double seg =
              Dist(pts[first][0], pts[first][1], pts[first + 1][0], pts[first + 1][1]);
          if (seg > left) {
            const double f = left / seg;
            pts[first][0] += (pts[first + 1][0] - pts[first][0]) * f;
            pts[first][1] += (pts[first + 1][1] - pts[first][1]) * f;
            break;
          }
          left -= seg;
          first++;
        }
        p->firstPoint += first;
        p->pointCnt = n - first;
        p->p[0][0] = gImpPointList[p->firstPoint][0], p->p[0][1] = gImpPointList[p->firstPoint][1];
        gImpFlexOrig[ImpPieceRow(p)][0][0] = p->p[0][0],
        gImpFlexOrig[ImpPieceRow(p)][0][1] = p->p[0][1];
      }
      return 1;
    }
  }
}

// The only plain piece end attached to free object end e (its piece and end), or 0 when the
// end is shared by several pieces or belongs to a turnout's components.
static int SoleFreePiece(int e, int* piece, int* pieceEnd) {
  int found = 0;
  for (int i = gImpEndFirstRef[e]; i >= 0; i = gImpRefNext[i]) {
    found++;
    *piece = i / 2;
    *pieceEnd = i % 2;
  }
  return found == 1 && !gImpPieceList[*piece].junction;
}

// ---------------------------------------------------------------------------------------------
// The stages

// Joined pairs: both ends at their midpoint, then the ends inside each object snapped.
void ImpJoinPairs() {
  ImpIndexAttachments();
  for (int e = 0; e < gXtcEndCnt; e++) {
    gImpEndPartner[e] = -1;
    gEndFree[e] = 0;
  }
  for (int e = 0; e < gXtcEndCnt; e++) {
    if (gImpObjectKept[gXtcEndList[e].object] <= 0 || gImpEndPartner[e] >= 0) continue;
    const int f = PartnerOf(e);
    if (f < 0 || gImpEndPartner[f] >= 0) continue;
    if (!EndHasPieces(e) || !EndHasPieces(f)) continue;  // a turntable's other exits
    gImpEndPartner[e] = f;
    gImpEndPartner[f] = e;
    const XtcEnd* a = &gXtcEndList[e];
    const XtcEnd* b = &gXtcEndList[f];
    const double mx = 0.5 * (a->x + b->x), my = 0.5 * (a->y + b->y);
    MoveEnd(e, mx, my);
    MoveEnd(f, mx, my);
    gImpReport.joinedPairs++;
  }
  SnapInnerEnds();
  ImpIndexAttachments();
}

// Free ends: near misses are joined, others the network would join are shortened apart.
void ImpJoinFreeEnds() {
  static int32_t freeEnds[XTC_END_MAX];
  int freeCnt = 0;
  for (int e = 0; e < gXtcEndCnt; e++) {
    if (gImpObjectKept[gXtcEndList[e].object] <= 0 || gImpEndPartner[e] >= 0 || !EndHasPieces(e))
      continue;
    freeEnds[freeCnt++] = e;
  }
  auto endPoint = [&](int e, double* x, double* y) {
    const int i = gImpEndFirstRef[e];
    if (i < 0) return;
    *x = gImpPieceList[i / 2].p[i % 2][0];
    *y = gImpPieceList[i / 2].p[i % 2][1];
  };
  // Ends of different objects whose bearings point at each other; an object's own two ends
  // are never joined (a short piece would become a loop of itself).
  auto facing = [&](int e, int f) {
    return gXtcEndList[e].object != gXtcEndList[f].object &&
           std::cos((gXtcEndList[e].bearing - gXtcEndList[f].bearing) * kD2R) < 0.0;
  };
  for (int i = 0; i < freeCnt; i++) {
    const int e = freeEnds[i];
    if (gImpEndPartner[e] >= 0) continue;
    for (int j = i + 1; j < freeCnt; j++) {
      const int f = freeEnds[j];
      if (gImpEndPartner[f] >= 0) continue;
      double ex = 0, ey = 0, fx = 0, fy = 0;
      endPoint(e, &ex, &ey);
      endPoint(f, &fx, &fy);
      if (Dist(ex, ey, fx, fy) >= IMP_NEAR_MISS_INCHES || !facing(e, f)) continue;
      gImpEndPartner[e] = f;
      gImpEndPartner[f] = e;
      MoveEnd(e, 0.5 * (ex + fx), 0.5 * (ey + fy));
      MoveEnd(f, 0.5 * (ex + fx), 0.5 * (ey + fy));
      gImpReport.nearMisses++;
      ImpNote("near miss joined: object %d and object %d, %.3f in apart",
              gXtcObjectList[gXtcEndList[e].object].index,
              gXtcObjectList[gXtcEndList[f].object].index, Dist(ex, ey, fx, fy));
      break;
    }
  }
  const double joinInches = IMP_JOIN_UNITS / gImpK;
  for (int i = 0; i < freeCnt; i++) {
    const int e = freeEnds[i];
    if (gImpEndPartner[e] >= 0) continue;
    for (int j = i + 1; j < freeCnt; j++) {
      const int f = freeEnds[j];
      if (gImpEndPartner[f] >= 0) continue;
      double ex = 0, ey = 0, fx = 0, fy = 0;
      endPoint(e, &ex, &ey);
      endPoint(f, &fx, &fy);
      double d = Dist(ex, ey, fx, fy);
      if (d >= joinInches || !facing(e, f)) continue;
      int pe = -1, ke = 0, pf = -1, kf = 0;
      const bool canE = SoleFreePiece(e, &pe, &ke), canF = SoleFreePiece(f, &pf, &kf);
      for (int round = 0; round < 8 && d < joinInches * 1.05 && (canE || canF); round++) {
        const double need = (joinInches * 1.05 - d) / ((canE ? 1 : 0) + (canF ? 1 : 0)) + 0.02;
        if (canE && !ImpShortenPiece(&gImpPieceList[pe], ke, need)) break;
        if (canF && !ImpShortenPiece(&gImpPieceList[pf], kf, need)) break;
        endPoint(e, &ex, &ey);
        endPoint(f, &fx, &fy);
        d = Dist(ex, ey, fx, fy);
      }
      if (d >= joinInches) {
        gImpReport.shortened++;
        ImpNote("free ends of object %d and object %d shortened to %.2f in apart",
                gXtcObjectList[gXtcEndList[e].object].index,
                gXtcObjectList[gXtcEndList[f].object].index, d);
      } else {
        ImpNote("WARNING: free ends of object %d and object %d stay %.2f in apart and may join",
                gXtcObjectList[gXtcEndList[e].object].index,
                gXtcObjectList[gXtcEndList[f].object].index, d);
      }
    }
  }
  for (int i = 0; i < freeCnt; i++) {
    if (gImpEndPartner[freeEnds[i]] < 0) {
      gEndFree[freeEnds[i]] = 1;
      gImpReport.freeEnds++;
    }
  }
}
