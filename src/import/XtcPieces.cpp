// XtcConvert, objects into pieces: every kept track object of the plan becomes pieces of
// track in plan inches (straights, arcs, flex polylines); easements, Bezier and Cornu pieces
// are sampled from their centre lines (every kFlexStep layout units, at most 4000 samples per
// piece, kSampleMax per object); a turntable's bridge is XtcTurntables.cpp's.
// Each piece end that stands for an object end is attached to it (gImpPieceEndRef).
// Tables: appends to gImpPieceList and gImpPointList (XtcConvert.h, IMP_PIECE_MAX and
// IMP_POINT_MAX, a flex piece holds at most IMP_FLEX_POINTS_MAX points); owns gImpPieceEndRef
// and gImpFlexOrig beside the pieces and the scratch polyline gSample. Called by XtcConvertPlan
// (ImpObjectPieces); the length and easement helpers serve the other stages.
#include <cmath>
#include <cstring>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

int32_t gImpPieceEndRef[IMP_PIECE_MAX][2];
double gImpFlexOrig[IMP_PIECE_MAX][2][2];

// A segment end this close (inches) to a part end stands for it.
constexpr double kPartEndSnap = 0.2;
// Flex track is sampled every this many layout units.
constexpr double kFlexStep = 2.5;

// ---------------------------------------------------------------------------------------------
// Pieces

static ImpPiece* NewPiece(int kind, int object) {
  if (gImpPieceCnt >= IMP_PIECE_MAX) return nullptr;
  const int i = gImpPieceCnt++;
  ImpPiece* p = &gImpPieceList[i];
  std::memset(p, 0, sizeof(*p));
  p->kind = kind;
  p->object = object;
  p->firstPoint = -1;
  p->node[0] = p->node[1] = -1;
  gImpPieceEndRef[i][0] = gImpPieceEndRef[i][1] = -1;
  return p;
}

int ImpPieceRow(const ImpPiece* p) { return static_cast<int>(p - gImpPieceList); }

int ImpAddStraight(int object, double x0, double y0, double x1, double y1) {
  ImpPiece* p = NewPiece(IMP_STRAIGHT, object);
  if (!p) return -1;
  p->p[0][0] = x0;
  p->p[0][1] = y0;
  p->p[1][0] = x1;
  p->p[1][1] = y1;
  return ImpPieceRow(p);
}

// An arc around (cx, cy) of radius r from bearing a0 clockwise through sweep degrees.
int ImpAddArc(int object, double cx, double cy, double r, double a0, double sweep) {
  ImpPiece* p = NewPiece(IMP_CURVE, object);
  if (!p) return -1;
  p->cx = cx;
  p->cy = cy;
  p->r = r;
  p->a0 = a0;
  p->sweep = sweep;
  p->p[0][0] = cx + r * std::sin(a0 * kD2R);
  p->p[0][1] = cy + r * std::cos(a0 * kD2R);
  p->p[1][0] = cx + r * std::sin((a0 + sweep) * kD2R);
  p->p[1][1] = cy + r * std::cos((a0 + sweep) * kD2R);
  return ImpPieceRow(p);
}

// A polyline of n points (x, y) as one or more flex pieces of at most IMP_FLEX_POINTS_MAX
// points; returns the first piece's row (the last follows it), -1 when the tables are full.
int ImpAddPolyline(int object, const double (*pts)[2], int n, int* lastRow) {
  if (n < 2) return -1;
  int first = -1;
  int at = 0;
  while (at < n - 1) {
    const int cnt = (n - at) > IMP_FLEX_POINTS_MAX ? IMP_FLEX_POINTS_MAX : n - at;
    if (gImpPointCnt + cnt > IMP_POINT_MAX) return -1;
    ImpPiece* p = NewPiece(IMP_FLEX, object);
    if (!p) return -1;
    p->firstPoint = gImpPointCnt;
    p->pointCnt = cnt;
    for (int i = 0; i < cnt; i++) {
      gImpPointList[gImpPointCnt][0] = pts[at + i][0];
      gImpPointList[gImpPointCnt][1] = pts[at + i][1];
      gImpPointList[gImpPointCnt][2] = 0.0;
      gImpPointCnt++;
    }
    const int row = ImpPieceRow(p);
    for (int e = 0; e < 2; e++) {
      const int k = e == 0 ? 0 : cnt - 1;
      p->p[e][0] = gImpPointList[p->firstPoint + k][0];
      p->p[e][1] = gImpPointList[p->firstPoint + k][1];
      gImpFlexOrig[row][e][0] = p->p[e][0];
      gImpFlexOrig[row][e][1] = p->p[e][1];
    }
    if (first < 0) first = row;
    if (lastRow) *lastRow = row;
    at += cnt - 1;
  }
  return first;
}

// Scratch polyline for sampling (inches).
constexpr int kSampleMax = 20000;
static double gSample[kSampleMax][2];
static int gSampleCnt = 0;

static void SamplePush(double x, double y) {
  if (gSampleCnt >= kSampleMax) return;
  if (gSampleCnt > 0 && gSample[gSampleCnt - 1][0] == x && gSample[gSampleCnt - 1][1] == y) return;
  gSample[gSampleCnt][0] = x;
  gSample[gSampleCnt][1] = y;
  gSampleCnt++;
}

// Samples over a length in inches: enough points for kFlexStep units each.
static int SamplesFor(double inches) {
  const double n = std::ceil(std::fabs(inches) * gImpK / kFlexStep);
  if (!(n >= 1.0)) return 1;
  return n > 4000.0 ? 4000 : static_cast<int>(n);
}

// A point of an easement's branch at parameter l: tangent distance l along bearing angle,
// offset l^3 / (6 R L) to the right (left when negated).
void ImpEasementPoint(double px, double py, double angle, double R, double L, int negate, double l,
                      double* x, double* y) {
  const double rl = R * L;
  double u = std::fabs(rl) > 1e-12 ? l * l * l / (6.0 * rl) : 0.0;
  if (negate) u = -u;
  const double a = angle * kD2R;
  *x = px + u * std::cos(a) + l * std::sin(a);
  *y = py + l * std::cos(a) - u * std::sin(a);
}

// Samples an easement from l0 to l1 (an S-curve runs from l0 on its first branch through the
// origin to l1 on the branch turned by 180 degrees).
static void SampleEasement(double px, double py, double angle, double l0, double l1, double R,
                           double L, int negate, int scurve) {
  double x, y;
  if (scurve) {
    const int n0 = SamplesFor(l0), n1 = SamplesFor(l1);
    for (int i = n0; i >= 0; i--) {
      ImpEasementPoint(px, py, angle, R, L, negate, l0 * i / n0, &x, &y);
      SamplePush(x, y);
    }
    for (int i = 1; i <= n1; i++) {
      ImpEasementPoint(px, py, angle + 180.0, R, L, negate, l1 * i / n1, &x, &y);
      SamplePush(x, y);
    }
    return;
  }
  const int n = SamplesFor(l1 - l0);
  for (int i = 0; i <= n; i++) {
    ImpEasementPoint(px, py, angle, R, L, negate, l0 + (l1 - l0) * i / n, &x, &y);
    SamplePush(x, y);
  }
}

static void SampleBezier(const double (*c)[2]) {
  const double len = Dist(c[0][0], c[0][1], c[1][0], c[1][1]) +
                     Dist(c[1][0], c[1][1], c[2][0], c[2][1]) +
                     Dist(c[2][0], c[2][1], c[3][0], c[3][1]);
  const int n = SamplesFor(len);
  for (int i = 0; i <= n; i++) {
    const double t = static_cast<double>(i) / n, s = 1.0 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    SamplePush(b0 * c[0][0] + b1 * c[1][0] + b2 * c[2][0] + b3 * c[3][0],
               b0 * c[0][1] + b1 * c[1][1] + b2 * c[2][1] + b3 * c[3][1]);
  }
}

// Appends the sampled polyline reversed when its far end lies nearer to (x, y).
static void SampleOrient(double x, double y) {
  if (gSampleCnt < 2) return;
  const double d0 = Dist(gSample[0][0], gSample[0][1], x, y);
  const double d1 = Dist(gSample[gSampleCnt - 1][0], gSample[gSampleCnt - 1][1], x, y);
  if (d1 >= d0) return;
  for (int i = 0, j = gSampleCnt - 1; i < j; i++, j--) {
    for (int k = 0; k < 2; k++) {
      const double t = gSample[i][k];
      gSample[i][k] = gSample[j][k];
      gSample[j][k] = t;
    }
  }
}

double ImpPieceLengthInches(const ImpPiece* p) {
  switch (p->kind) {
    case IMP_STRAIGHT: return Dist(p->p[0][0], p->p[0][1], p->p[1][0], p->p[1][1]);
    case IMP_CURVE: return std::fabs(p->r) * p->sweep * kD2R;
    default: {
      double len = 0.0;
      for (int i = 1; i < p->pointCnt; i++) {
        const double* a = gImpPointList[p->firstPoint + i - 1];
        const double* b = gImpPointList[p->firstPoint + i];
        len += Dist(a[0], a[1], b[0], b[1]);
      }
      return len;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Objects into pieces

static void AttachEnd(int piece, int pieceEnd, int xtcEnd) {
  if (piece >= 0) gImpPieceEndRef[piece][pieceEnd] = xtcEnd;
}

// Attaches each end of the object's pieces [first, last] that lies at one of its ends.
static void AttachPartEnds(int o, int first, int last) {
  const XtcObject* ob = &gXtcObjectList[o];
  for (int p = first; p <= last; p++) {
    for (int e = 0; e < 2; e++) {
      const int pe =
          ImpPartEndNear(o, gImpPieceList[p].p[e][0], gImpPieceList[p].p[e][1], kPartEndSnap);
      if (pe >= 0) gImpPieceEndRef[p][e] = ob->firstEnd + pe;
    }
  }
}

// Pieces of a polyline in gSample for object o, its ends attached to the object's ends.
static int PolylinePieces(int o) {
  const XtcObject* ob = &gXtcObjectList[o];
  if (ob->endCnt > 0) SampleOrient(gXtcEndList[ob->firstEnd].x, gXtcEndList[ob->firstEnd].y);
  int last = -1;
  const int first = ImpAddPolyline(o, gSample, gSampleCnt, &last);
  if (first < 0) return 0;
  gImpReport.flexPieces++;
  if (ob->endCnt >= 1) AttachEnd(first, 0, ob->firstEnd);
  if (ob->endCnt >= 2) AttachEnd(last, 1, ob->firstEnd + 1);
  return 1;
}

int ImpObjectPieces(int o) {
  const XtcObject* ob = &gXtcObjectList[o];
  const XtcEnd* e = &gXtcEndList[ob->firstEnd];
  const int before = gImpPieceCnt;
  switch (ob->type) {
    case XTC_STRAIGHT: {
      if (ob->endCnt < 2) return 1;
      const int p = ImpAddStraight(o, e[0].x, e[0].y, e[1].x, e[1].y);
      AttachEnd(p, 0, ob->firstEnd);
      AttachEnd(p, 1, ob->firstEnd + 1);
      break;
    }
    case XTC_CURVE: {
      if (ob->endCnt < 2) return 1;
      const double a0 = std::fmod(e[0].bearing + 90.0 + 360.0, 360.0);
      double sweep = std::fmod(e[1].bearing - e[0].bearing + 180.0 + 720.0, 360.0);
      if (std::fabs(e[0].bearing - 270.0) < 1e-6 && std::fabs(e[1].bearing - 90.0) < 1e-6)
        sweep = 360.0;
      if (ob->turns > 0.0 && ob->turns < 1000.0) sweep += 360.0 * std::floor(ob->turns);
      // A helix is split so that no piece sweeps more than 300 degrees.
      const int parts = sweep > 300.0 ? static_cast<int>(std::ceil(sweep / 300.0)) : 1;
      int first = -1, last = -1;
      for (int i = 0; i < parts; i++) {
        const int p =
            ImpAddArc(o, ob->cx, ob->cy, ob->radius, a0 + sweep * i / parts, sweep / parts);
        if (p < 0) break;
        if (first < 0) first = p;
        last = p;
      }
      AttachEnd(first, 0, ob->firstEnd);
      AttachEnd(last, 1, ob->firstEnd + 1);
      // The arc's ends are the plan's end lines.
      if (first >= 0) gImpPieceList[first].p[0][0] = e[0].x, gImpPieceList[first].p[0][1] = e[0].y;
      if (last >= 0) gImpPieceList[last].p[1][0] = e[1].x, gImpPieceList[last].p[1][1] = e[1].y;
      break;
    }
    case XTC_JOINT:
      gSampleCnt = 0;
      SampleEasement(ob->px, ob->py, ob->angle, ob->l0, ob->l1, ob->R, ob->L, ob->negate,
                     ob->scurve);
      if (!PolylinePieces(o)) return gImpPieceCnt < IMP_PIECE_MAX;
      break;
    case XTC_BEZIER:
      gSampleCnt = 0;
      SampleBezier(ob->bz);
      if (!PolylinePieces(o)) return gImpPieceCnt < IMP_PIECE_MAX;
      break;
    case XTC_CORNU: {
      // Its Bezier segments in the order that chains them from end 0.
      gSampleCnt = 0;
      double atX = ob->endCnt > 0 ? e[0].x : 0.0, atY = ob->endCnt > 0 ? e[0].y : 0.0;
      static int32_t used[XTC_SEGMENT_MAX];
      for (int i = 0; i < ob->segmentCnt; i++) used[i] = 0;
      for (int step = 0; step < ob->segmentCnt; step++) {
        int best = -1, bestFlip = 0;
        double bestD = 1e300;
        for (int i = 0; i < ob->segmentCnt; i++) {
          if (used[i]) continue;
          const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + i];
          double se[2][2];
          ImpSegmentEnds(s, se);
          for (int k = 0; k < 2; k++) {
            const double d = Dist(se[k][0], se[k][1], atX, atY);
            if (d < bestD) bestD = d, best = i, bestFlip = k;
          }
        }
        if (best < 0) break;
        used[best] = 1;
        const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + best];
        const int mark = gSampleCnt;
        if (s->kind == XTC_SEG_BEZIER) {
          double c[4][2];
          for (int k = 0; k < 4; k++)
            c[k][0] = s->p[bestFlip ? 3 - k : k][0], c[k][1] = s->p[bestFlip ? 3 - k : k][1];
          SampleBezier(c);
        } else {
          double se[2][2];
          ImpSegmentEnds(s, se);
          SamplePush(se[bestFlip][0], se[bestFlip][1]);
          SamplePush(se[1 - bestFlip][0], se[1 - bestFlip][1]);
        }
        if (gSampleCnt > mark) atX = gSample[gSampleCnt - 1][0], atY = gSample[gSampleCnt - 1][1];
      }
      if (!PolylinePieces(o)) return gImpPieceCnt < IMP_PIECE_MAX;
      break;
    }
    case XTC_TURNTABLE:
      if (ImpTurntablePieces(o) < 0) return 0;
      break;
    case XTC_TURNOUT: {
      const int junction = ob->endCnt >= 3;
      for (int i = 0; i < ob->segmentCnt; i++) {
        const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + i];
        if (s->colour == 16777215u) continue;  // the hidden bridge of a turntable part
        double se[2][2];
        ImpSegmentEnds(s, se);
        int first = -1, last = -1;
        if (s->kind == XTC_SEG_STRAIGHT) {
          if (Dist(se[0][0], se[0][1], se[1][0], se[1][1]) < 0.05 && ob->segmentCnt > 1) continue;
          first = last = ImpAddStraight(o, se[0][0], se[0][1], se[1][0], se[1][1]);
        } else if (s->kind == XTC_SEG_CURVE) {
          if (std::fabs(s->r) * s->a1 * kD2R < 0.05 && ob->segmentCnt > 1) continue;
          first = last = ImpAddArc(o, s->cx, s->cy, std::fabs(s->r), s->a0, s->a1);
        } else {
          gSampleCnt = 0;
          if (s->kind == XTC_SEG_BEZIER) {
            SampleBezier(s->p);
          } else {
            SampleEasement(s->p[0][0], s->p[0][1], s->angle, s->l0, s->l1, s->R, s->L, s->flags & 1,
                           s->flags & 4);
          }
          first = ImpAddPolyline(o, gSample, gSampleCnt, &last);
          if (first >= 0) gImpReport.flexPieces++;
        }
        if (first < 0) {
          if (gImpPieceCnt >= IMP_PIECE_MAX || gImpPointCnt >= IMP_POINT_MAX) return 0;
          continue;
        }
        for (int p = first; p <= last; p++) gImpPieceList[p].junction = junction;
      }
      AttachPartEnds(o, before, gImpPieceCnt - 1);
      break;
    }
    default: break;
  }
  return gImpPieceCnt < IMP_PIECE_MAX;
}
