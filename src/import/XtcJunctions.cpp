// XtcConvert, junctions: every place where piece ends meet is checked as the network will
// build it, and rebuilt where the network could not.
// The network files the segment ends at one place into junctions: an end joins the first
// junction there whose first end lies within kNetCone degrees of its own axis, else it starts
// one; a junction holds at most kNetJunctionMax ends; each side of a junction becomes a switch
// of at most kNetSidePaths paths. A part drawn otherwise (four routes from one point, stalls of a
// turntable radiating from its centre, two routes of a part crossing at a shared point) would
// print errors or leave routes that cannot be reached. Repairs, in inches before the nodes:
// - two routes of one part crossing at a shared point, each drawn as two straights: each route
//   becomes one straight, so they cross without sharing an end;
// - a place whose routes the network cannot all take: the track arriving there (the trunk)
//   keeps the routes that leave within kKeepCone degrees of its line, at most kNetSidePaths of
//   them; each other route leaves the trunk further back, at a point of its own (two routes
//   turning opposite ways may share one), through a flex piece tangent to the trunk that meets
//   the route, shortened, along its line (kFilletRadius sets how far back).
// Tables: the ends sorted by place (2 * IMP_PIECE_MAX); new pieces go through the piece
// allocators and get Track IDs of their own. Called by XtcConvertPlan (ImpRepairJunctions) after
// the pieces are fitted. Cost: O(n log n) in the piece ends, plus the rebuilt places.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

// The network's rules for ends at one place.
constexpr double kNetCone = 16.0;  // |cos| > 0.96
constexpr int kNetJunctionMax = 6;
constexpr int kNetSidePaths = 3;
// Routes kept at a rebuilt place leave within this of the trunk's line (degrees), so that any
// two of them stay within the network's cone of each other.
constexpr double kKeepCone = 7.0;
// The radius of the turn from the trunk into a route sent off further back (inches); a route
// leaving at angle a starts kFilletRadius * tan(a / 2) back, at least kFilletMin.
constexpr double kFilletRadius = 12.0;
constexpr double kFilletMin = 0.4;
// Switch points on a trunk stay this far apart, and this far from a piece's far end (inches).
constexpr double kPointGap = 0.25;
constexpr double kEndGap = 0.3;
constexpr int kFilletPoints = 16;
// Ends meeting at one place that are looked at (a place with more is left as it is).
constexpr int kPlaceEndMax = 64;

static int32_t gEndOrder[IMP_PIECE_MAX * 2];
static uint8_t gPathEnd[IMP_PIECE_MAX * 2];  // 1: the end is a path of a switch

static const double* EndPoint(int pe) { return gImpPieceList[pe / 2].p[pe % 2]; }

static void Dir(int pe, double u[2]) { ImpDirInto(&gImpPieceList[pe / 2], pe % 2, &u[0], &u[1]); }

// Signed angle (degrees, clockwise positive) from direction a to direction b.
static double TurnFrom(const double a[2], const double b[2]) {
  return AngleDiff(Bearing(b[0], b[1]), Bearing(a[0], a[1]));
}

// Whether the network builds the ends at one place (in table order) as they are meant; marks
// in gPathEnd the ends that become paths of a switch there.
static int PlaceIsBuildable(const int* ends, int n) {
  double axis[kPlaceEndMax][2];
  int members[kPlaceEndMax][kPlaceEndMax];
  int memberCnt[kPlaceEndMax];
  int junctions = 0;
  const double cone = std::cos(kNetCone * kD2R);
  for (int i = 0; i < n; i++) {
    double u[2];
    Dir(ends[i], u);
    int j = 0;
    while (j < junctions && std::fabs(u[0] * axis[j][0] + u[1] * axis[j][1]) <= cone) j++;
    if (j == junctions) {
      axis[j][0] = u[0], axis[j][1] = u[1];
      memberCnt[j] = 0;
      junctions++;
    }
    members[j][memberCnt[j]++] = ends[i];
  }
  for (int j = 0; j < junctions; j++) {
    if (memberCnt[j] > kNetJunctionMax) return 0;
    int side = 0;
    double first[2];
    Dir(members[j][0], first);
    for (int k = 0; k < memberCnt[j]; k++) {
      double u[2];
      Dir(members[j][k], u);
      side += u[0] * first[0] + u[1] * first[1] >= 0.0;
    }
    for (int k = 0; k < memberCnt[j]; k++) {
      double u[2];
      Dir(members[j][k], u);
      const int mySide = u[0] * first[0] + u[1] * first[1] >= 0.0 ? side : memberCnt[j] - side;
      gPathEnd[members[j][k]] = mySide > 1;
    }
    if (side > kNetSidePaths || memberCnt[j] - side > kNetSidePaths) return 0;
    // Ends on one side only, beside other junctions or more than one: track the plan joins
    // there that nothing continues (the network leaves it, or cannot make its switch).
    if (side == memberCnt[j] && (junctions > 1 || side > 1)) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Crossings drawn through a shared point

// Four straights of one object meeting at one place as two straight-through routes that cross:
// each route becomes one straight. 1 when it was done.
static int MergeCrossing(const int* ends, int n) {
  if (n != 4) return 0;
  for (int i = 0; i < 4; i++) {
    const ImpPiece* pc = &gImpPieceList[ends[i] / 2];
    if (pc->kind != IMP_STRAIGHT || pc->object != gImpPieceList[ends[0] / 2].object) return 0;
  }
  double u[4][2];
  for (int i = 0; i < 4; i++) Dir(ends[i], u[i]);
  int partner[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      if (j != i && u[i][0] * u[j][0] + u[i][1] * u[j][1] < -0.9999) partner[i] = j;
    }
  }
  for (int i = 0; i < 4; i++) {
    if (partner[i] < 0 || partner[partner[i]] != i) return 0;
  }
  const int a = 0, b = partner[0];
  int c = 1;
  while (c == a || c == b) c++;
  if (std::fabs(u[a][0] * u[c][0] + u[a][1] * u[c][1]) > 0.9998) return 0;  // one line
  for (int k = 0; k < 4; k++) {
    const int i = ends[k];
    const int j = ends[partner[k]];
    if (i > j) continue;
    // Piece i reaches across to piece j's far end; j goes.
    ImpPiece* pi = &gImpPieceList[i / 2];
    ImpPiece* pj = &gImpPieceList[j / 2];
    const int far = 1 - j % 2;
    pi->p[i % 2][0] = pj->p[far][0];
    pi->p[i % 2][1] = pj->p[far][1];
    gImpPieceEndRef[i / 2][i % 2] = gImpPieceEndRef[j / 2][far];
    pj->dropped = 1;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Routes sent off the trunk

// Splits piece row at distance d (inches) from its end e: the part at end e becomes a new row
// (its end e where the piece's was, its other end at the cut); the row keeps the rest. Returns
// the new row, -1 when the piece cannot be split so.
static int SplitPiece(int row, int e, double d) {
  ImpPiece* pc = &gImpPieceList[row];
  const double len = ImpPieceLengthInches(pc);
  if (!(d > 0.0 && d < len)) return -1;
  int q = -1;
  if (pc->kind == IMP_STRAIGHT) {
    const double f = d / len;
    const double x = pc->p[e][0] + (pc->p[1 - e][0] - pc->p[e][0]) * f;
    const double y = pc->p[e][1] + (pc->p[1 - e][1] - pc->p[e][1]) * f;
    q = e == 0 ? ImpAddStraight(pc->object, pc->p[0][0], pc->p[0][1], x, y)
               : ImpAddStraight(pc->object, x, y, pc->p[1][0], pc->p[1][1]);
    pc = &gImpPieceList[row];
    if (q < 0) return -1;
    pc->p[e][0] = x, pc->p[e][1] = y;
  } else if (pc->kind == IMP_CURVE) {
    const double da = d / pc->r / kD2R;
    const double a0 = e == 0 ? pc->a0 : pc->a0 + pc->sweep - da;
    q = ImpAddArc(pc->object, pc->cx, pc->cy, pc->r, a0, da);
    pc = &gImpPieceList[row];
    if (q < 0) return -1;
    ImpPiece* nq = &gImpPieceList[q];
    nq->p[e][0] = pc->p[e][0], nq->p[e][1] = pc->p[e][1];  // the end exactly where it was
    if (e == 0) pc->a0 += da;
    pc->sweep -= da;
    pc->p[e][0] = nq->p[1 - e][0], pc->p[e][1] = nq->p[1 - e][1];
  } else {
    return -1;
  }
  ImpPiece* nq = &gImpPieceList[q];
  nq->junction = pc->junction;
  nq->ownTrack = 1;
  gImpPieceEndRef[q][e] = gImpPieceEndRef[row][e];
  gImpPieceEndRef[q][1 - e] = -1;
  gImpPieceEndRef[row][e] = -1;
  return q;
}

struct SentOff {
  int end;       // piece * 2 + end at the place
  double angle;  // signed, from the trunk's line
  double back;   // how far back along the trunk it leaves (inches)
};

static int CompareBack(const void* a, const void* b) {
  const double da = static_cast<const SentOff*>(a)->back, db = static_cast<const SentOff*>(b)->back;
  return da < db ? -1 : (da > db ? 1 : 0);
}

// A flex piece from q leaving along direction c to p arriving along direction u; its row.
static int AddFillet(int object, const double q[2], const double c[2], const double p[2],
                     const double u[2]) {
  const double a = 0.4 * Dist(q[0], q[1], p[0], p[1]);
  const double b[4][2] = {{q[0], q[1]},
                          {q[0] + a * c[0], q[1] + a * c[1]},
                          {p[0] - a * u[0], p[1] - a * u[1]},
                          {p[0], p[1]}};
  double pts[kFilletPoints][2];
  for (int i = 0; i < kFilletPoints; i++) {
    const double t = static_cast<double>(i) / (kFilletPoints - 1), s = 1.0 - t;
    for (int k = 0; k < 2; k++) {
      pts[i][k] = s * s * s * b[0][k] + 3 * s * s * t * b[1][k] + 3 * s * t * t * b[2][k] +
                  t * t * t * b[3][k];
    }
  }
  int last = -1;
  const int row = ImpAddPolyline(object, pts, kFilletPoints, &last);
  if (row < 0 || last != row) return -1;
  gImpPieceList[row].ownTrack = 1;
  gImpPieceEndRef[row][0] = gImpPieceEndRef[row][1] = -1;
  return row;
}

// Rebuilds one place (ends in table order); 1 when done, 0 when it is left as it is.
static int SendOffRoutes(const int* ends, int n) {
  // The trunk: the end with the most others leaving on its far side.
  int trunk = -1, most = -1;
  for (int i = 0; i < n; i++) {
    double ui[2];
    Dir(ends[i], ui);
    int cnt = 0;
    for (int j = 0; j < n; j++) {
      double uj[2];
      Dir(ends[j], uj);
      cnt += j != i && ui[0] * uj[0] + ui[1] * uj[1] < 0.0;
    }
    if (cnt > most) most = cnt, trunk = i;
  }
  const int t = ends[trunk];
  ImpPiece* tp = &gImpPieceList[t / 2];
  if (tp->kind != IMP_STRAIGHT && tp->kind != IMP_CURVE) return 0;
  double c[2];
  Dir(t, c);
  c[0] = -c[0], c[1] = -c[1];
  // The routes leaving on the far side: the straightest few stay, the others are sent off.
  SentOff leave[kPlaceEndMax];
  int leaveCnt = 0;
  for (int i = 0; i < n; i++) {
    double u[2];
    Dir(ends[i], u);
    if (i == trunk || u[0] * c[0] + u[1] * c[1] <= 0.0) continue;
    leave[leaveCnt++] = SentOff{ends[i], TurnFrom(c, u), 0.0};
  }
  int kept = 0;
  SentOff sent[kPlaceEndMax];
  int sentCnt = 0;
  for (int pass = 0; pass < leaveCnt; pass++) {
    int best = -1;
    for (int i = 0; i < leaveCnt; i++) {
      if (leave[i].end >= 0 &&
          (best < 0 || std::fabs(leave[i].angle) < std::fabs(leave[best].angle)))
        best = i;
    }
    if (kept < kNetSidePaths && std::fabs(leave[best].angle) <= kKeepCone) {
      kept++;
    } else {
      sent[sentCnt] = leave[best];
      sent[sentCnt].back =
          std::fmax(kFilletMin, kFilletRadius * std::tan(std::fabs(leave[best].angle) / 2 * kD2R));
      sentCnt++;
    }
    leave[best].end = -1;
  }
  if (sentCnt == 0) return 0;
  // Fit them on the trunk and the routes: scaled back together, then spaced apart; two that
  // turn opposite ways may leave at one point.
  double room = ImpPieceLengthInches(tp) - kEndGap;
  for (int i = 0; i < sentCnt; i++) {
    room = std::fmin(room, ImpPieceLengthInches(&gImpPieceList[sent[i].end / 2]) - kEndGap);
  }
  std::qsort(sent, static_cast<size_t>(sentCnt), sizeof(sent[0]), CompareBack);
  const double need = sent[sentCnt - 1].back + kPointGap * sentCnt;
  if (need > room) {
    const double f = (room - kPointGap * sentCnt) / sent[sentCnt - 1].back;
    if (!(f > 0.0) || sent[0].back * f < kPointGap) return 0;
    for (int i = 0; i < sentCnt; i++) sent[i].back *= f;
  }
  int shared[kPlaceEndMax] = {0};
  for (int i = 1; i < sentCnt; i++) {
    const double gap = sent[i].back - sent[i - 1].back;
    if (gap >= kPointGap) continue;
    if (!shared[i - 1] && (sent[i].angle > 0) != (sent[i - 1].angle > 0)) {
      sent[i].back = sent[i - 1].back;
      shared[i] = 1;
    } else {
      sent[i].back = sent[i - 1].back + kPointGap;
    }
  }
  if (sent[0].back < kPointGap || sent[sentCnt - 1].back > room) return 0;
  // Shorten the routes, then cut the trunk at each point and lay the turns.
  for (int i = 0; i < sentCnt; i++) {
    if (!ImpShortenPiece(&gImpPieceList[sent[i].end / 2], sent[i].end % 2, sent[i].back)) return 0;
  }
  const int tRow = t / 2, tEnd = t % 2;
  double cut = 0.0;
  int near = -1;  // the trunk's piece between the last point and the place
  for (int i = 0; i < sentCnt; i++) {
    if (!shared[i]) {
      near = SplitPiece(tRow, tEnd, sent[i].back - cut);
      if (near < 0) return 0;
      cut = sent[i].back;
    }
    const ImpPiece* nq = &gImpPieceList[near];
    const double* q = nq->p[1 - tEnd];
    double along[2];
    ImpDirInto(nq, 1 - tEnd, &along[0], &along[1]);
    const int r = sent[i].end;
    const ImpPiece* rp = &gImpPieceList[r / 2];
    double u[2];
    ImpDirInto(rp, r % 2, &u[0], &u[1]);
    const double qq[2] = {q[0], q[1]};
    const double pp[2] = {rp->p[r % 2][0], rp->p[r % 2][1]};
    if (AddFillet(rp->object, qq, along, pp, u) < 0) return 0;
  }
  return 1;
}

// The ends of every place of three or more, in table order (the order the network files them),
// for each place in turn: calls visit(ends, count, x, y) and counts what it returns.
template <typename Visit>
static int ForEachPlace(Visit visit) {
  const int n = ImpSortEndsByPlace(gEndOrder);
  static int32_t place[kPlaceEndMax];
  int done = 0;
  int start = 0;
  while (start < n) {
    int stop = start + 1;
    const double* at = EndPoint(gEndOrder[start]);
    while (stop < n && EndPoint(gEndOrder[stop])[0] == at[0] &&
           EndPoint(gEndOrder[stop])[1] == at[1])
      stop++;
    const int cnt = stop - start;
    if (cnt >= 3 && cnt <= kPlaceEndMax) {
      for (int i = 0; i < cnt; i++) place[i] = gEndOrder[start + i];
      std::qsort(place, static_cast<size_t>(cnt), sizeof(place[0]),
                 [](const void* a, const void* b) {
                   return *static_cast<const int*>(a) - *static_cast<const int*>(b);
                 });
      bool live = true;
      for (int i = 0; i < cnt; i++) live = live && !gImpPieceList[place[i] / 2].dropped;
      if (live) done += visit(place, cnt, at[0], at[1]);
    }
    start = stop;
  }
  return done;
}

// A straight that is a path of a switch at both ends is cut in two: the network's segment
// follows the switch of one end only.
static int SplitDoublePaths() {
  std::memset(gPathEnd, 0, sizeof(gPathEnd[0]) * 2 * static_cast<size_t>(gImpPieceCnt));
  ForEachPlace([](const int* ends, int cnt, double, double) {
    PlaceIsBuildable(ends, cnt);
    return 0;
  });
  int split = 0;
  const int pieces = gImpPieceCnt;
  for (int p = 0; p < pieces; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped || pc->kind != IMP_STRAIGHT || !gPathEnd[2 * p] || !gPathEnd[2 * p + 1])
      continue;
    // Off its middle, where the routes of a crossover cross.
    split += SplitPiece(p, 0, 0.3 * ImpPieceLengthInches(pc)) >= 0;
  }
  return split;
}

void ImpRepairJunctions() {
  static int crossings, places;
  crossings = places = 0;
  ForEachPlace([](const int* place, int cnt, double x, double y) {
    if (MergeCrossing(place, cnt)) {
      crossings++;
    } else if (!PlaceIsBuildable(place, cnt)) {
      if (SendOffRoutes(place, cnt)) {
        places++;
      } else {
        ImpNote("WARNING: at (%.2f, %.2f) in the plan more routes meet than a switch takes", x, y);
      }
    }
    return 0;
  });
  if (crossings > 0) {
    ImpNote("%d crossings drawn through a shared point written as crossing track", crossings);
  }
  const int split = SplitDoublePaths();
  if (split > 0) {
    ImpNote("%d straights between two switches cut in two, one for each switch", split);
  }
  if (places > 0) {
    ImpNote(
        "%d places where more routes leave than a switch takes: the others leave further "
        "back through switches of their own",
        places);
  }
}
