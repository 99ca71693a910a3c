// XtcConvert, final geometry: once the ends are joined, curves are fitted to their moved ends
// keeping their sweep (under 2.5 degrees they become chords), flex points follow their moved
// ends, degenerate straights are dropped (ImpFitPieces); joined pairs whose track doubles back
// are reported (ImpReportFoldBacks); piece ends at the same point become nodes (ImpBuildNodes,
// at most IMP_NODE_MAX). Table: gSortIdx, the piece ends sorted by point. Called by
// XtcConvertPlan in that order after the joins.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

static int32_t gSortIdx[IMP_PIECE_MAX * 2];

// Fits a curve to its (moved) ends keeping its sweep; a curve of less than 2.5 degrees becomes
// its chord.
static void FitCurve(ImpPiece* p) {
  const double* a = p->p[0];
  const double* b = p->p[1];
  const double chord = Dist(a[0], a[1], b[0], b[1]);
  if (p->sweep < 2.5) {
    p->kind = IMP_STRAIGHT;
    gImpReport.chords++;
    return;
  }
  if (chord < 1e-9 || p->sweep > 359.9) {  // a closed circle keeps its centre
    p->r = Dist(p->cx, p->cy, a[0], a[1]);
    p->a0 = Bearing(a[0] - p->cx, a[1] - p->cy);
    return;
  }
  const double half = 0.5 * p->sweep * kD2R;
  const double r = chord / (2.0 * std::sin(half));
  const double h = r * std::cos(half);
  const double dx = (b[0] - a[0]) / chord, dy = (b[1] - a[1]) / chord;
  p->cx = 0.5 * (a[0] + b[0]) + dy * h;  // the centre lies right of the chord
  p->cy = 0.5 * (a[1] + b[1]) - dx * h;
  p->r = std::fabs(r);
  p->a0 = Bearing(a[0] - p->cx, a[1] - p->cy);
}

// Flex points follow their ends: each point moves by the blend of the two end moves.
static void FitFlex(ImpPiece* p) {
  const int row = ImpPieceRow(p);
  const int n = p->pointCnt;
  if (n < 2) return;
  const double d0x = p->p[0][0] - gImpFlexOrig[row][0][0],
               d0y = p->p[0][1] - gImpFlexOrig[row][0][1];
  const double d1x = p->p[1][0] - gImpFlexOrig[row][1][0],
               d1y = p->p[1][1] - gImpFlexOrig[row][1][1];
  for (int i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / (n - 1);
    gImpPointList[p->firstPoint + i][0] += d0x * (1.0 - t) + d1x * t;
    gImpPointList[p->firstPoint + i][1] += d0y * (1.0 - t) + d1y * t;
  }
  gImpFlexOrig[row][0][0] = p->p[0][0], gImpFlexOrig[row][0][1] = p->p[0][1];
  gImpFlexOrig[row][1][0] = p->p[1][0], gImpFlexOrig[row][1][1] = p->p[1][1];
}

// The unit direction from end e of a piece into the piece.
void ImpDirInto(const ImpPiece* p, int e, double* dx, double* dy) {
  double x = 0.0, y = 0.0;
  if (p->kind == IMP_CURVE) {
    // Clockwise travel heads at bearing a + 90 at the point of bearing a.
    const double b = (e == 0 ? p->a0 + 90.0 : p->a0 + p->sweep - 90.0) * kD2R;
    x = std::sin(b), y = std::cos(b);
  } else if (p->kind == IMP_FLEX && p->pointCnt >= 2) {
    const double* a = gImpPointList[p->firstPoint + (e == 0 ? 0 : p->pointCnt - 1)];
    const double* b = gImpPointList[p->firstPoint + (e == 0 ? 1 : p->pointCnt - 2)];
    x = b[0] - a[0], y = b[1] - a[1];
  } else {
    x = p->p[1 - e][0] - p->p[e][0], y = p->p[1 - e][1] - p->p[e][1];
  }
  const double len = std::hypot(x, y);
  *dx = len > 0.0 ? x / len : 0.0;
  *dy = len > 0.0 ? y / len : 0.0;
}

// Every piece fitted to its final ends.
void ImpFitPieces() {
  for (int p = 0; p < gImpPieceCnt; p++) {
    ImpPiece* pc = &gImpPieceList[p];
    if (pc->kind == IMP_CURVE) FitCurve(pc);
    if (pc->kind == IMP_FLEX) FitFlex(pc);
    if (pc->kind == IMP_STRAIGHT && Dist(pc->p[0][0], pc->p[0][1], pc->p[1][0], pc->p[1][1]) < 1e-6)
      pc->dropped = 1;
  }
  if (gImpReport.chords > 0)
    ImpNote("%d arcs of less than 2.5 degrees written as chords", gImpReport.chords);
}

// A joined pair whose pieces leave their common point on the same side (the plan's pieces
// overlap there) cannot join in the network: reported, the ends stay as the plan draws them.
void ImpReportFoldBacks() {
  for (int e = 0; e < gXtcEndCnt; e++) {
    const int f = gImpEndPartner[e];
    if (f < e) continue;
    bool opposed = false, any = false;
    for (int i = gImpEndFirstRef[e]; i >= 0 && !opposed; i = gImpRefNext[i]) {
      for (int j = gImpEndFirstRef[f]; j >= 0 && !opposed; j = gImpRefNext[j]) {
        double ax, ay, bx, by;
        ImpDirInto(&gImpPieceList[i / 2], i % 2, &ax, &ay);
        ImpDirInto(&gImpPieceList[j / 2], j % 2, &bx, &by);
        any = true;
        opposed = ax * bx + ay * by < 0.0;
      }
    }
    if (any && !opposed) {
      ImpNote(
          "WARNING: object %d and object %d are joined in the plan but their track doubles "
          "back there; the network cannot join them",
          gXtcObjectList[gXtcEndList[e].object].index, gXtcObjectList[gXtcEndList[f].object].index);
    }
  }
}

static int CompareEndPlaces(const void* a, const void* b) {
  const int ia = *static_cast<const int*>(a), ib = *static_cast<const int*>(b);
  const double* pa = gImpPieceList[ia / 2].p[ia % 2];
  const double* pb = gImpPieceList[ib / 2].p[ib % 2];
  if (pa[0] != pb[0]) return pa[0] < pb[0] ? -1 : 1;
  if (pa[1] != pb[1]) return pa[1] < pb[1] ? -1 : 1;
  return ia - ib;
}

int ImpSortEndsByPlace(int32_t* ends) {
  int n = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    if (gImpPieceList[p].dropped) continue;
    ends[n++] = 2 * p;
    ends[n++] = 2 * p + 1;
  }
  std::qsort(ends, static_cast<size_t>(n), sizeof(ends[0]), CompareEndPlaces);
  return n;
}

// Nodes: piece ends at the same point.
int ImpBuildNodes() {
  const int n = ImpSortEndsByPlace(gSortIdx);
  gImpNodeCnt = 0;
  for (int i = 0; i < n; i++) {
    const int pe = gSortIdx[i];
    const double* pt = gImpPieceList[pe / 2].p[pe % 2];
    const bool same = i > 0 && gImpNodeCnt > 0 && gImpNodeList[gImpNodeCnt - 1].x == pt[0] &&
                      gImpNodeList[gImpNodeCnt - 1].y == pt[1];
    if (!same) {
      if (gImpNodeCnt >= IMP_NODE_MAX) return 0;
      ImpNode* nd = &gImpNodeList[gImpNodeCnt++];
      std::memset(nd, 0, sizeof(*nd));
      nd->x = pt[0];
      nd->y = pt[1];
      nd->group = -1;
    }
    gImpNodeList[gImpNodeCnt - 1].degree++;
    gImpPieceList[pe / 2].node[pe % 2] = gImpNodeCnt - 1;
  }
  return 1;
}
