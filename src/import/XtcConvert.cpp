// XtcConvert: a plan read by XtcReader becomes pieces of Ferrovane track, then layout files.
// Order of the work (XtcConvertPlan):
//   1. scale -> units per inch; objects of hidden layers and tiny objects left out;
//   2. every kept track object becomes pieces in plan inches, each piece end attached to the
//      object end it stands for (turnout segments: every segment end at a part end);
//   3. every joined pair of object ends is moved to its midpoint, with all attached piece ends;
//      ends inside a turnout that meet within 0.2 in are moved together;
//   4. near misses of the plan are joined; free ends the network would join are shortened;
//   5. curves are fitted to their final ends (short ones become chords), flex points follow
//      their moved ends; places where piece ends meet become nodes;
//   6. heights: at every node the mean of the defined heights weighted by the inverse of the
//      track distance to each (linear between two of them), 0 in a group without any; the
//      lowest track at 0;
//   7. units, the plan moved inside the table with a margin; trains from the placed cars.
// Costs: O(n log n) in the pieces, plus one shortest-path search per defined height.
#include "XtcConvert.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ModelMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XtcReader.h"

ImpPiece gImpPieceList[IMP_PIECE_MAX];
int gImpPieceCnt = 0;
double gImpPointList[IMP_POINT_MAX][3];
int gImpPointCnt = 0;
ImpNode gImpNodeList[IMP_NODE_MAX];
int gImpNodeCnt = 0;
ImpTrain gImpTrainList[IMP_TRAIN_MAX];
int gImpTrainCnt = 0;
char gImpNoteList[IMP_NOTE_MAX][IMP_NOTE_SIZE];
int gImpNoteCnt = 0;
ImpReport gImpReport;

constexpr double kPi = 3.14159265358979323846;
constexpr double kD2R = kPi / 180.0;
// Piece ends of one turnout (or one object) closer than this (inches) meet.
constexpr double kInnerSnap = 0.2;
// A segment end this close (inches) to a part end stands for it.
constexpr double kPartEndSnap = 0.2;
// Flex track is sampled every this many layout units.
constexpr double kFlexStep = 2.5;
// Margin around the track on the table (units).
constexpr double kMargin = 200.0;

static double gK = 30.79;  // units per inch
static ImpOptions gOptions = {0};
static int32_t gObjectKept[XTC_OBJECT_MAX];  // 1 kept, 0 hidden layer, -1 tiny
static int32_t gObjectTrackID[XTC_OBJECT_MAX];
static int32_t gEndPartner[XTC_END_MAX];        // paired end, -1
static int32_t gEndFree[XTC_END_MAX];           // 1: a free end of the layout
static int32_t gPieceEndRef[IMP_PIECE_MAX][2];  // attached object end, -1
static double gFlexOrig[IMP_PIECE_MAX][2][2];   // a flex piece's end points as sampled
static int32_t gSortIdx[IMP_PIECE_MAX * 2];

// ---------------------------------------------------------------------------------------------
// Report

void ImpNote(const char* fmt, ...) {
  if (gImpNoteCnt >= IMP_NOTE_MAX) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(gImpNoteList[gImpNoteCnt], IMP_NOTE_SIZE, fmt, ap);
  va_end(ap);
  gImpNoteCnt++;
}

// ---------------------------------------------------------------------------------------------
// Scales and kinds

struct ScaleGauge {
  const char* name;
  double gauge;  // inches
};

static const ScaleGauge kScales[] = {
    {"Z", 0.256},    {"N", 0.3543},  {"N(UK)", 0.3543}, {"N(JP)", 0.3543}, {"Nn3", 0.256},
    {"TT", 0.472},   {"HO", 0.6496}, {"HOn3", 0.413},   {"HOn30", 0.3543}, {"HOm", 0.472},
    {"OO", 0.6496},  {"EM", 0.7165}, {"P4", 0.7413},    {"S", 0.874},      {"Sn3", 0.563},
    {"Sn2", 0.3543}, {"O", 1.25},    {"On30", 0.6496},  {"On3", 0.75},     {"On3.5", 0.875},
    {"O(EU)", 1.25}, {"1", 1.77},    {"A", 1.77},       {"G", 1.77},       {"Fn3", 1.77},
    {"Gn3", 1.77},   {"T", 0.126},   {"OO9", 0.3543},
};

double XtcUnitsPerInch(const char* scale) {
  if (!scale) return 0.0;
  for (const ScaleGauge& s : kScales) {
    if (std::strcmp(s.name, scale) == 0) return 20.0 / s.gauge;
  }
  return 0.0;
}

const char* ImpSwitchKindName(int kind) {
  static const char* const kNames[IMP_KIND_CNT] = {
      "bumper",      "sectional piece", "plain turnout",      "curved turnout",
      "wye",         "three-way",       "crossing",           "single slip",
      "double slip", "crossover",       "scissors crossover", "other part"};
  return kind >= 0 && kind < IMP_KIND_CNT ? kNames[kind] : "?";
}

static const char* TurnoutTypeWord(int kind) {
  switch (kind) {
    case IMP_KIND_PLAIN:
    case IMP_KIND_CURVED:
    case IMP_KIND_WYE: return "TurnoutTypePlain";
    case IMP_KIND_THREE_WAY: return "TurnoutTypeTriple";
    case IMP_KIND_DOUBLE_SLIP: return "TurnoutTypeDoubleSlip";
    case IMP_KIND_CROSSING: return "TurnoutTypeCrossing";
    case IMP_KIND_SINGLE_SLIP: return "TurnoutTypeSingleSlip";
    case IMP_KIND_CROSSOVER: return "TurnoutTypeCrossover";
    case IMP_KIND_SCISSORS: return "TurnoutTypeScissors";
    default: return "TurnoutTypeOther";
  }
}

// ---------------------------------------------------------------------------------------------
// Plane geometry in compass bearings

static double Bearing(double dx, double dy) {
  double b = std::atan2(dx, dy) / kD2R;
  if (b < 0.0) b += 360.0;
  return b;
}

static double Dist(double ax, double ay, double bx, double by) {
  return std::hypot(bx - ax, by - ay);
}

// Angle difference a - b in (-180, 180].
static double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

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
  gPieceEndRef[i][0] = gPieceEndRef[i][1] = -1;
  return p;
}

static int PieceRow(const ImpPiece* p) { return static_cast<int>(p - gImpPieceList); }

static int AddStraight(int object, double x0, double y0, double x1, double y1) {
  ImpPiece* p = NewPiece(IMP_STRAIGHT, object);
  if (!p) return -1;
  p->p[0][0] = x0;
  p->p[0][1] = y0;
  p->p[1][0] = x1;
  p->p[1][1] = y1;
  return PieceRow(p);
}

// An arc around (cx, cy) of radius r from bearing a0 clockwise through sweep degrees.
static int AddArc(int object, double cx, double cy, double r, double a0, double sweep) {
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
  return PieceRow(p);
}

// A polyline of n points (x, y) as one or more flex pieces of at most IMP_FLEX_POINTS_MAX
// points; returns the first piece's row (the last follows it), -1 when the tables are full.
static int AddPolyline(int object, const double (*pts)[2], int n, int* lastRow) {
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
    const int row = PieceRow(p);
    for (int e = 0; e < 2; e++) {
      const int k = e == 0 ? 0 : cnt - 1;
      p->p[e][0] = gImpPointList[p->firstPoint + k][0];
      p->p[e][1] = gImpPointList[p->firstPoint + k][1];
      gFlexOrig[row][e][0] = p->p[e][0];
      gFlexOrig[row][e][1] = p->p[e][1];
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
  const double n = std::ceil(std::fabs(inches) * gK / kFlexStep);
  if (!(n >= 1.0)) return 1;
  return n > 4000.0 ? 4000 : static_cast<int>(n);
}

// A point of an easement's branch at parameter l: tangent distance l along bearing angle,
// offset l^3 / (6 R L) to the right (left when negated).
static void EasementPoint(double px, double py, double angle, double R, double L, int negate,
                          double l, double* x, double* y) {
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
      EasementPoint(px, py, angle, R, L, negate, l0 * i / n0, &x, &y);
      SamplePush(x, y);
    }
    for (int i = 1; i <= n1; i++) {
      EasementPoint(px, py, angle + 180.0, R, L, negate, l1 * i / n1, &x, &y);
      SamplePush(x, y);
    }
    return;
  }
  const int n = SamplesFor(l1 - l0);
  for (int i = 0; i <= n; i++) {
    EasementPoint(px, py, angle, R, L, negate, l0 + (l1 - l0) * i / n, &x, &y);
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

static double PieceLengthInches(const ImpPiece* p) {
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
// Turnout kinds

// The track segment of object o with 1-based number n; null when none.
static const XtcSegment* SegmentNumbered(int o, int n) {
  const XtcObject* ob = &gXtcObjectList[o];
  for (int i = 0; i < ob->segmentCnt; i++) {
    const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + i];
    if (s->number == n) return s;
  }
  return nullptr;
}

// The two end points of a track segment (its own end 0 and end 1 in the sense of paths).
static void SegmentEnds(const XtcSegment* s, double out[2][2]) {
  switch (s->kind) {
    case XTC_SEG_CURVE: {
      const double r = std::fabs(s->r);
      const double b0 = s->r >= 0 ? s->a0 : s->a0 + s->a1;
      const double b1 = s->r >= 0 ? s->a0 + s->a1 : s->a0;
      out[0][0] = s->cx + r * std::sin(b0 * kD2R);
      out[0][1] = s->cy + r * std::cos(b0 * kD2R);
      out[1][0] = s->cx + r * std::sin(b1 * kD2R);
      out[1][1] = s->cy + r * std::cos(b1 * kD2R);
      return;
    }
    case XTC_SEG_EASEMENT: {
      double x, y;
      const int negate = s->flags & 1, scurve = s->flags & 4;
      if (scurve) {
        EasementPoint(s->p[0][0], s->p[0][1], s->angle, s->R, s->L, negate, s->l0, &x, &y);
        out[0][0] = x, out[0][1] = y;
        EasementPoint(s->p[0][0], s->p[0][1], s->angle + 180.0, s->R, s->L, negate, s->l1, &x, &y);
        out[1][0] = x, out[1][1] = y;
      } else {
        EasementPoint(s->p[0][0], s->p[0][1], s->angle, s->R, s->L, negate, s->l0, &x, &y);
        out[0][0] = x, out[0][1] = y;
        EasementPoint(s->p[0][0], s->p[0][1], s->angle, s->R, s->L, negate, s->l1, &x, &y);
        out[1][0] = x, out[1][1] = y;
      }
      if (s->flags & 2) {
        for (int k = 0; k < 2; k++) {
          const double t = out[0][k];
          out[0][k] = out[1][k];
          out[1][k] = t;
        }
      }
      return;
    }
    case XTC_SEG_BEZIER:
      out[0][0] = s->p[0][0], out[0][1] = s->p[0][1];
      out[1][0] = s->p[3][0], out[1][1] = s->p[3][1];
      return;
    default:
      out[0][0] = s->p[0][0], out[0][1] = s->p[0][1];
      out[1][0] = s->p[1][0], out[1][1] = s->p[1][1];
      return;
  }
}

// The part end (0-based among the object's ends) nearest (x, y) within tol inches; -1 if none.
static int PartEndNear(int o, double x, double y, double tol) {
  const XtcObject* ob = &gXtcObjectList[o];
  int best = -1;
  double bestD = tol;
  for (int i = 0; i < ob->endCnt; i++) {
    const XtcEnd* e = &gXtcEndList[ob->firstEnd + i];
    const double d = Dist(e->x, e->y, x, y);
    if (d <= bestD) bestD = d, best = i;
  }
  return best;
}

constexpr int kRouteMax = 32;

// The distinct routes of a turnout as pairs of part ends (entry, exit); returns the count.
static int TurnoutRoutes(int o, int routes[kRouteMax][2]) {
  const XtcObject* ob = &gXtcObjectList[o];
  int cnt = 0;
  auto addRoute = [&](const int32_t* items, int n) {
    // The route's outer ends: segment ends not met by another segment end of the route.
    double ends[64][2];
    int endCnt = 0;
    for (int i = 0; i < n && endCnt + 2 <= 64; i++) {
      const int num = items[i] < 0 ? -items[i] : items[i];
      const XtcSegment* s = SegmentNumbered(o, num);
      if (!s) continue;
      double e[2][2];
      SegmentEnds(s, e);
      for (int k = 0; k < 2; k++) ends[endCnt][0] = e[k][0], ends[endCnt][1] = e[k][1], endCnt++;
    }
    int outer[2] = {-1, -1}, outerCnt = 0;
    for (int i = 0; i < endCnt; i++) {
      bool met = false;
      for (int j = 0; j < endCnt && !met; j++) {
        if (j != i && (j / 2) != (i / 2) &&
            Dist(ends[i][0], ends[i][1], ends[j][0], ends[j][1]) < kInnerSnap) {
          met = true;
        }
      }
      if (met) continue;
      const int pe = PartEndNear(o, ends[i][0], ends[i][1], 0.3);
      if (pe >= 0 && outerCnt < 2 && (outerCnt == 0 || outer[0] != pe)) outer[outerCnt++] = pe;
    }
    if (outerCnt != 2) return;
    for (int r = 0; r < cnt; r++) {
      if ((routes[r][0] == outer[0] && routes[r][1] == outer[1]) ||
          (routes[r][0] == outer[1] && routes[r][1] == outer[0])) {
        return;
      }
    }
    if (cnt < kRouteMax) routes[cnt][0] = outer[0], routes[cnt][1] = outer[1], cnt++;
  };
  if (ob->pathCnt == 0) {
    const int32_t one = 1;
    addRoute(&one, 1);
    return cnt;
  }
  for (int p = 0; p < ob->pathCnt; p++) {
    const XtcPath* path = &gXtcPathList[ob->firstPath + p];
    int start = 0;
    for (int i = 0; i <= path->itemCnt; i++) {
      if (i == path->itemCnt || gXtcPathItems[path->firstItem + i] == 0) {
        if (i > start) addRoute(&gXtcPathItems[path->firstItem + start], i - start);
        start = i + 1;
      }
    }
  }
  return cnt;
}

int XtcTurnoutEntryEnd(int o) {
  if (o < 0 || o >= gXtcObjectCnt || gXtcObjectList[o].endCnt != 3) return -1;
  int routes[kRouteMax][2];
  const int n = TurnoutRoutes(o, routes);
  for (int e = 0; e < 3; e++) {
    bool all = n == 2;
    for (int r = 0; r < n && all; r++) all = routes[r][0] == e || routes[r][1] == e;
    if (all) return e;
  }
  return -1;
}

int XtcTurnoutKind(int o) {
  if (o < 0 || o >= gXtcObjectCnt) return IMP_KIND_OTHER;
  const XtcObject* ob = &gXtcObjectList[o];
  if (ob->endCnt <= 1) return IMP_KIND_BUMPER;
  if (ob->endCnt == 2) return IMP_KIND_SECTIONAL;
  int routes[kRouteMax][2];
  const int n = TurnoutRoutes(o, routes);
  const XtcEnd* ends = &gXtcEndList[ob->firstEnd];
  auto shared = [&](int* at) {  // the end every route uses, or -1
    for (int e = 0; e < ob->endCnt; e++) {
      bool all = n > 0;
      for (int r = 0; r < n && all; r++) all = routes[r][0] == e || routes[r][1] == e;
      if (all) {
        *at = e;
        return true;
      }
    }
    return false;
  };
  auto turnOf = [&](int r, int entry) {
    const int exit = routes[r][0] == entry ? routes[r][1] : routes[r][0];
    return AngleDiff(ends[exit].bearing, ends[entry].bearing + 180.0);
  };
  int entry = -1;
  if (ob->endCnt == 3) {
    if (n == 2 && shared(&entry)) {
      const double t0 = turnOf(0, entry), t1 = turnOf(1, entry);
      if (std::fabs(t0) < 0.5 || std::fabs(t1) < 0.5) return IMP_KIND_PLAIN;
      if ((t0 > 0) == (t1 > 0)) return IMP_KIND_CURVED;
      return IMP_KIND_WYE;
    }
    return IMP_KIND_OTHER;
  }
  if (ob->endCnt == 4) {
    if (n == 3 && shared(&entry)) return IMP_KIND_THREE_WAY;
    bool twoAxes = false;
    for (int i = 0; i < 4; i++) {
      for (int j = 0; j < 4; j++) {
        const double d = std::fabs(std::fmod(ends[i].bearing - ends[j].bearing + 720.0, 180.0));
        if (d > 1.0 && d < 179.0) twoAxes = true;
      }
    }
    if (twoAxes) {
      if (n == 2) return IMP_KIND_CROSSING;
      if (n == 3) return IMP_KIND_SINGLE_SLIP;
      if (n == 4) return IMP_KIND_DOUBLE_SLIP;
    } else {
      if (n == 3) return IMP_KIND_CROSSOVER;
      if (n == 4) return IMP_KIND_SCISSORS;
    }
  }
  return IMP_KIND_OTHER;
}

// ---------------------------------------------------------------------------------------------
// Objects into pieces

static void AttachEnd(int piece, int pieceEnd, int xtcEnd) {
  if (piece >= 0) gPieceEndRef[piece][pieceEnd] = xtcEnd;
}

// Attaches each end of the object's pieces [first, last] that lies at one of its ends.
static void AttachPartEnds(int o, int first, int last) {
  const XtcObject* ob = &gXtcObjectList[o];
  for (int p = first; p <= last; p++) {
    for (int e = 0; e < 2; e++) {
      const int pe =
          PartEndNear(o, gImpPieceList[p].p[e][0], gImpPieceList[p].p[e][1], kPartEndSnap);
      if (pe >= 0) gPieceEndRef[p][e] = ob->firstEnd + pe;
    }
  }
}

// Pieces of a polyline in gSample for object o, its ends attached to the object's ends.
static int PolylinePieces(int o) {
  const XtcObject* ob = &gXtcObjectList[o];
  if (ob->endCnt > 0) SampleOrient(gXtcEndList[ob->firstEnd].x, gXtcEndList[ob->firstEnd].y);
  int last = -1;
  const int first = AddPolyline(o, gSample, gSampleCnt, &last);
  if (first < 0) return 0;
  gImpReport.flexPieces++;
  if (ob->endCnt >= 1) AttachEnd(first, 0, ob->firstEnd);
  if (ob->endCnt >= 2) AttachEnd(last, 1, ob->firstEnd + 1);
  return 1;
}

static int ObjectPieces(int o) {
  const XtcObject* ob = &gXtcObjectList[o];
  const XtcEnd* e = &gXtcEndList[ob->firstEnd];
  const int before = gImpPieceCnt;
  switch (ob->type) {
    case XTC_STRAIGHT: {
      if (ob->endCnt < 2) return 1;
      const int p = AddStraight(o, e[0].x, e[0].y, e[1].x, e[1].y);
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
        const int p = AddArc(o, ob->cx, ob->cy, ob->radius, a0 + sweep * i / parts, sweep / parts);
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
          SegmentEnds(s, se);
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
          SegmentEnds(s, se);
          SamplePush(se[bestFlip][0], se[bestFlip][1]);
          SamplePush(se[1 - bestFlip][0], se[1 - bestFlip][1]);
        }
        if (gSampleCnt > mark) atX = gSample[gSampleCnt - 1][0], atY = gSample[gSampleCnt - 1][1];
      }
      if (!PolylinePieces(o)) return gImpPieceCnt < IMP_PIECE_MAX;
      break;
    }
    case XTC_TURNTABLE: {
      if (ob->endCnt < 1) return 1;
      int cur = ob->position;
      if (cur < 0 || cur >= ob->endCnt) cur = 0;
      const XtcEnd* c = &e[cur];
      const double b = Bearing(c->x - ob->cx, c->y - ob->cy);
      const double ox = ob->cx - ob->radius * std::sin(b * kD2R);
      const double oy = ob->cy - ob->radius * std::cos(b * kD2R);
      const int p = AddStraight(o, c->x, c->y, ox, oy);
      AttachEnd(p, 0, ob->firstEnd + cur);
      // An exit opposite the current one joins the bridge's far end.
      for (int i = 0; i < ob->endCnt; i++) {
        if (i != cur && Dist(e[i].x, e[i].y, ox, oy) < 0.3) AttachEnd(p, 1, ob->firstEnd + i);
      }
      gImpReport.turntables++;
      ImpNote(
          "turntable %d: fixed bridge from exit %d through the centre; %d other exits end at "
          "the rim",
          ob->index, cur, ob->endCnt - 1 - (p >= 0 && gPieceEndRef[p][1] >= 0 ? 1 : 0));
      break;
    }
    case XTC_TURNOUT: {
      const int junction = ob->endCnt >= 3;
      for (int i = 0; i < ob->segmentCnt; i++) {
        const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + i];
        if (s->colour == 16777215u) continue;  // the hidden bridge of a turntable part
        double se[2][2];
        SegmentEnds(s, se);
        int first = -1, last = -1;
        if (s->kind == XTC_SEG_STRAIGHT) {
          if (Dist(se[0][0], se[0][1], se[1][0], se[1][1]) < 0.05 && ob->segmentCnt > 1) continue;
          first = last = AddStraight(o, se[0][0], se[0][1], se[1][0], se[1][1]);
        } else if (s->kind == XTC_SEG_CURVE) {
          if (std::fabs(s->r) * s->a1 * kD2R < 0.05 && ob->segmentCnt > 1) continue;
          first = last = AddArc(o, s->cx, s->cy, std::fabs(s->r), s->a0, s->a1);
        } else {
          gSampleCnt = 0;
          if (s->kind == XTC_SEG_BEZIER) {
            SampleBezier(s->p);
          } else {
            SampleEasement(s->p[0][0], s->p[0][1], s->angle, s->l0, s->l1, s->R, s->L, s->flags & 1,
                           s->flags & 4);
          }
          first = AddPolyline(o, gSample, gSampleCnt, &last);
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

// ---------------------------------------------------------------------------------------------
// Joining

static double ObjectLengthInches(int o) {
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
          SegmentEnds(&gXtcSegmentList[ob->firstSegment + i], se);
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
    if (gObjectKept[row] > 0) return f == e ? -1 : f;
    if (gObjectKept[row] == 0) return -1;  // a hidden layer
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

// For each object end, the piece ends attached to it: a list through gRefNext (entries are
// piece * 2 + end, -1 ends a list). Rebuilt whenever attachments change.
static int32_t gEndFirstRef[XTC_END_MAX];
static int32_t gRefNext[IMP_PIECE_MAX * 2];

static void IndexAttachments() {
  for (int e = 0; e < gXtcEndCnt; e++) gEndFirstRef[e] = -1;
  for (int i = 2 * gImpPieceCnt - 1; i >= 0; i--) {
    const int e = gPieceEndRef[i / 2][i % 2];
    gRefNext[i] = -1;
    if (e < 0 || gImpPieceList[i / 2].dropped) continue;
    gRefNext[i] = gEndFirstRef[e];
    gEndFirstRef[e] = i;
  }
}

// Moves every piece end attached to object end e to (x, y).
static void MoveEnd(int e, double x, double y) {
  for (int i = gEndFirstRef[e]; i >= 0; i = gRefNext[i]) {
    gImpPieceList[i / 2].p[i % 2][0] = x;
    gImpPieceList[i / 2].p[i % 2][1] = y;
  }
}

static int EndHasPieces(int e) { return gEndFirstRef[e] >= 0; }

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
        if (ref < 0 && gPieceEndRef[j / 2][j % 2] >= 0) {
          ref = gPieceEndRef[j / 2][j % 2];
          sx = pj[0], sy = pj[1], n = -1;
        }
        if (n >= 0) sx += pj[0], sy += pj[1], n++;
      }
      if (n > 0) sx /= n, sy /= n;
      for (int j = 2 * start; j < 2 * stop; j++) {
        if (SnapRoot(j) != i) continue;
        gImpPieceList[j / 2].p[j % 2][0] = sx;
        gImpPieceList[j / 2].p[j % 2][1] = sy;
        if (ref >= 0) gPieceEndRef[j / 2][j % 2] = ref;
      }
    }
    start = stop;
  }
}

// ---------------------------------------------------------------------------------------------
// Shortening a free end

// Shortens piece p at end e by d inches; 0 when the piece is too short for it.
static int ShortenPiece(ImpPiece* p, int e, double d) {
  const double len = PieceLengthInches(p);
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
        gFlexOrig[PieceRow(p)][1][0] = p->p[1][0], gFlexOrig[PieceRow(p)][1][1] = p->p[1][1];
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
        gFlexOrig[PieceRow(p)][0][0] = p->p[0][0], gFlexOrig[PieceRow(p)][0][1] = p->p[0][1];
      }
      return 1;
    }
  }
}

// The only plain piece end attached to free object end e (its piece and end), or 0 when the
// end is shared by several pieces or belongs to a turnout's components.
static int SoleFreePiece(int e, int* piece, int* pieceEnd) {
  int found = 0;
  for (int i = gEndFirstRef[e]; i >= 0; i = gRefNext[i]) {
    found++;
    *piece = i / 2;
    *pieceEnd = i % 2;
  }
  return found == 1 && !gImpPieceList[*piece].junction;
}

// ---------------------------------------------------------------------------------------------
// Final geometry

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
  const int row = PieceRow(p);
  const int n = p->pointCnt;
  if (n < 2) return;
  const double d0x = p->p[0][0] - gFlexOrig[row][0][0], d0y = p->p[0][1] - gFlexOrig[row][0][1];
  const double d1x = p->p[1][0] - gFlexOrig[row][1][0], d1y = p->p[1][1] - gFlexOrig[row][1][1];
  for (int i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / (n - 1);
    gImpPointList[p->firstPoint + i][0] += d0x * (1.0 - t) + d1x * t;
    gImpPointList[p->firstPoint + i][1] += d0y * (1.0 - t) + d1y * t;
  }
  gFlexOrig[row][0][0] = p->p[0][0], gFlexOrig[row][0][1] = p->p[0][1];
  gFlexOrig[row][1][0] = p->p[1][0], gFlexOrig[row][1][1] = p->p[1][1];
}

// The unit direction from end e of a piece into the piece.
static void DirInto(const ImpPiece* p, int e, double* dx, double* dy) {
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

// A joined pair whose pieces leave their common point on the same side (the plan's pieces
// overlap there) cannot join in the network: reported, the ends stay as the plan draws them.
static void ReportFoldBacks() {
  for (int e = 0; e < gXtcEndCnt; e++) {
    const int f = gEndPartner[e];
    if (f < e) continue;
    bool opposed = false, any = false;
    for (int i = gEndFirstRef[e]; i >= 0 && !opposed; i = gRefNext[i]) {
      for (int j = gEndFirstRef[f]; j >= 0 && !opposed; j = gRefNext[j]) {
        double ax, ay, bx, by;
        DirInto(&gImpPieceList[i / 2], i % 2, &ax, &ay);
        DirInto(&gImpPieceList[j / 2], j % 2, &bx, &by);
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

static int CompareEnds(const void* a, const void* b) {
  const int ia = *static_cast<const int*>(a), ib = *static_cast<const int*>(b);
  const double* pa = gImpPieceList[ia / 2].p[ia % 2];
  const double* pb = gImpPieceList[ib / 2].p[ib % 2];
  if (pa[0] != pb[0]) return pa[0] < pb[0] ? -1 : 1;
  if (pa[1] != pb[1]) return pa[1] < pb[1] ? -1 : 1;
  return ia - ib;
}

// Nodes: piece ends at the same point.
static int BuildNodes() {
  int n = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    if (gImpPieceList[p].dropped) continue;
    gSortIdx[n++] = 2 * p;
    gSortIdx[n++] = 2 * p + 1;
  }
  std::qsort(gSortIdx, static_cast<size_t>(n), sizeof(gSortIdx[0]), CompareEnds);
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

// ---------------------------------------------------------------------------------------------
// Heights

// Adjacency of nodes through pieces, as a compact list.
static int32_t gAdjStart[IMP_NODE_MAX + 1];
static int32_t gAdjNode[IMP_PIECE_MAX * 2];
static double gAdjLen[IMP_PIECE_MAX * 2];
static double gDistTo[IMP_NODE_MAX];
static double gWeightSum[IMP_NODE_MAX];
static double gHeightSum[IMP_NODE_MAX];
static int32_t gHeap[IMP_PIECE_MAX * 2 + IMP_NODE_MAX];
static double gHeapKey[IMP_PIECE_MAX * 2 + IMP_NODE_MAX];

static void BuildAdjacency() {
  for (int i = 0; i <= gImpNodeCnt; i++) gAdjStart[i] = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    gAdjStart[pc->node[0] + 1]++;
    gAdjStart[pc->node[1] + 1]++;
  }
  for (int i = 0; i < gImpNodeCnt; i++) gAdjStart[i + 1] += gAdjStart[i];
  static int32_t fill[IMP_NODE_MAX];
  for (int i = 0; i < gImpNodeCnt; i++) fill[i] = gAdjStart[i];
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    const double len = PieceLengthInches(pc);
    gAdjNode[fill[pc->node[0]]] = pc->node[1];
    gAdjLen[fill[pc->node[0]]++] = len;
    gAdjNode[fill[pc->node[1]]] = pc->node[0];
    gAdjLen[fill[pc->node[1]]++] = len;
  }
}

static int gHeapCnt = 0;

static void HeapPush(int node, double key) {
  int i = gHeapCnt++;
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (gHeapKey[parent] <= key) break;
    gHeap[i] = gHeap[parent];
    gHeapKey[i] = gHeapKey[parent];
    i = parent;
  }
  gHeap[i] = node;
  gHeapKey[i] = key;
}

static int HeapPop(double* key) {
  const int top = gHeap[0];
  *key = gHeapKey[0];
  const int last = gHeap[--gHeapCnt];
  const double lastKey = gHeapKey[gHeapCnt];
  int i = 0;
  while (true) {
    int c = 2 * i + 1;
    if (c >= gHeapCnt) break;
    if (c + 1 < gHeapCnt && gHeapKey[c + 1] < gHeapKey[c]) c++;
    if (gHeapKey[c] >= lastKey) break;
    gHeap[i] = gHeap[c];
    gHeapKey[i] = gHeapKey[c];
    i = c;
  }
  gHeap[i] = last;
  gHeapKey[i] = lastKey;
  return top;
}

// Track distances from one node to every node of its group.
static void DistancesFrom(int source) {
  for (int i = 0; i < gImpNodeCnt; i++) gDistTo[i] = -1.0;
  gHeapCnt = 0;
  gDistTo[source] = 0.0;
  HeapPush(source, 0.0);
  static int32_t done[IMP_NODE_MAX];
  for (int i = 0; i < gImpNodeCnt; i++) done[i] = 0;
  while (gHeapCnt > 0) {
    double d;
    const int n = HeapPop(&d);
    if (done[n]) continue;
    done[n] = 1;
    for (int a = gAdjStart[n]; a < gAdjStart[n + 1]; a++) {
      const int m = gAdjNode[a];
      const double nd = d + gAdjLen[a];
      if (gDistTo[m] < 0.0 || nd < gDistTo[m]) {
        gDistTo[m] = nd;
        if (gHeapCnt < static_cast<int>(sizeof(gHeap) / sizeof(gHeap[0]))) HeapPush(m, nd);
      }
    }
  }
}

static void DeriveHeights() {
  BuildAdjacency();
  // Groups of connected track.
  int groups = 0;
  for (int s = 0; s < gImpNodeCnt; s++) {
    if (gImpNodeList[s].group >= 0) continue;
    gImpNodeList[s].group = groups;
    gHeapCnt = 0;
    gHeap[gHeapCnt++] = s;
    while (gHeapCnt > 0) {
      const int n = gHeap[--gHeapCnt];
      for (int a = gAdjStart[n]; a < gAdjStart[n + 1]; a++) {
        const int m = gAdjNode[a];
        if (gImpNodeList[m].group < 0) {
          gImpNodeList[m].group = groups;
          gHeap[gHeapCnt++] = m;
        }
      }
    }
    groups++;
  }
  // Defined heights from the object ends.
  for (int p = 0; p < gImpPieceCnt; p++) {
    for (int k = 0; k < 2; k++) {
      const int e = gPieceEndRef[p][k];
      if (e < 0 || gImpPieceList[p].dropped) continue;
      const XtcEnd* end = &gXtcEndList[e];
      if (end->elevMode != XTC_ELEV_DEFINED) continue;
      ImpNode* nd = &gImpNodeList[gImpPieceList[p].node[k]];
      nd->defined = 1;
      nd->defHeight = end->height;
    }
  }
  for (int i = 0; i < gImpNodeCnt; i++) gWeightSum[i] = gHeightSum[i] = 0.0;
  int defined = 0;
  for (int s = 0; s < gImpNodeCnt; s++) {
    if (!gImpNodeList[s].defined) continue;
    defined++;
    DistancesFrom(s);
    for (int n = 0; n < gImpNodeCnt; n++) {
      if (gDistTo[n] < 0.0) continue;
      const double w = 1.0 / (gDistTo[n] + 1e-9);
      gWeightSum[n] += w;
      gHeightSum[n] += w * gImpNodeList[s].defHeight;
    }
  }
  gImpReport.definedHeights = defined;
  for (int n = 0; n < gImpNodeCnt; n++) {
    ImpNode* nd = &gImpNodeList[n];
    if (nd->defined) {
      nd->height = nd->defHeight;
    } else {
      nd->height = gWeightSum[n] > 0.0 ? gHeightSum[n] / gWeightSum[n] : 0.0;
    }
  }
  double lo = 0.0, hi = 0.0;
  for (int n = 0; n < gImpNodeCnt; n++) {
    if (n == 0 || gImpNodeList[n].height < lo) lo = gImpNodeList[n].height;
    if (n == 0 || gImpNodeList[n].height > hi) hi = gImpNodeList[n].height;
  }
  gImpReport.heightMin = lo;
  gImpReport.heightMax = hi;
  for (int n = 0; n < gImpNodeCnt; n++) gImpNodeList[n].height -= lo;
}

// ---------------------------------------------------------------------------------------------
// Units

static void ScaleXY(double* x, double* y) {
  *x = *x * gK + gImpReport.offsetX;
  *y = *y * gK + gImpReport.offsetY;
}

static void ToUnits() {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  auto take = [&](double x, double y) {
    lo[0] = x < lo[0] ? x : lo[0];
    lo[1] = y < lo[1] ? y : lo[1];
    hi[0] = x > hi[0] ? x : hi[0];
    hi[1] = y > hi[1] ? y : hi[1];
  };
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    take(pc->p[0][0], pc->p[0][1]);
    take(pc->p[1][0], pc->p[1][1]);
    if (pc->kind == IMP_CURVE) {
      for (int i = 1; i < 16; i++) {
        const double b = (pc->a0 + pc->sweep * i / 16.0) * kD2R;
        take(pc->cx + pc->r * std::sin(b), pc->cy + pc->r * std::cos(b));
      }
    } else if (pc->kind == IMP_FLEX) {
      for (int i = 0; i < pc->pointCnt; i++)
        take(gImpPointList[pc->firstPoint + i][0], gImpPointList[pc->firstPoint + i][1]);
    }
  }
  // The table also holds the plan's scenery.
  for (int i = 0; i < gXtcStructureCnt; i++) {
    double slo[2], shi[2];
    if (!XtcStructureBox(i, slo, shi)) continue;
    take(slo[0], slo[1]);
    take(shi[0], shi[1]);
  }
  if (lo[0] > hi[0]) lo[0] = lo[1] = hi[0] = hi[1] = 0.0;
  gImpReport.offsetX = kMargin - lo[0] * gK;
  gImpReport.offsetY = kMargin - lo[1] * gK;
  gImpReport.width = std::ceil((hi[0] - lo[0]) * gK + 2.0 * kMargin);
  gImpReport.height = std::ceil((hi[1] - lo[1]) * gK + 2.0 * kMargin);
  for (int p = 0; p < gImpPieceCnt; p++) {
    ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    for (int k = 0; k < 2; k++) {
      ScaleXY(&pc->p[k][0], &pc->p[k][1]);
      pc->z[k] = gImpNodeList[pc->node[k]].height * gK;
    }
    if (pc->kind == IMP_CURVE) {
      ScaleXY(&pc->cx, &pc->cy);
      pc->r *= gK;
    } else if (pc->kind == IMP_FLEX) {
      // Heights along the points by length.
      const double total = PieceLengthInches(pc);
      double run = 0.0;
      for (int i = 0; i < pc->pointCnt; i++) {
        double* q = gImpPointList[pc->firstPoint + i];
        if (i > 0)
          run += Dist(q[0], q[1], gImpPointList[pc->firstPoint + i - 1][0],
                      gImpPointList[pc->firstPoint + i - 1][1]);
        const double f = total > 0.0 ? run / total : 0.0;
        q[2] = pc->z[0] * (1.0 - f) + pc->z[1] * f;
      }
      for (int i = 0; i < pc->pointCnt; i++) {
        double* q = gImpPointList[pc->firstPoint + i];
        ScaleXY(&q[0], &q[1]);
      }
      // The first and last points are the ends exactly.
      double* f = gImpPointList[pc->firstPoint];
      double* l = gImpPointList[pc->firstPoint + pc->pointCnt - 1];
      f[0] = pc->p[0][0], f[1] = pc->p[0][1], f[2] = pc->z[0];
      l[0] = pc->p[1][0], l[1] = pc->p[1][1], l[2] = pc->z[1];
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Trains

static double ColourDist(uint32_t rgb, float r, float g, float b) {
  const double cr = ((rgb >> 16) & 255) / 255.0, cg = ((rgb >> 8) & 255) / 255.0,
               cb = (rgb & 255) / 255.0;
  return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
}

struct NamedColour {
  const char* name;
  float r, g, b;
};

static const char* NearestColour(uint32_t rgb, const NamedColour* list, int n) {
  int best = 0;
  for (int i = 1; i < n; i++) {
    if (ColourDist(rgb, list[i].r, list[i].g, list[i].b) <
        ColourDist(rgb, list[best].r, list[best].g, list[best].b))
      best = i;
  }
  return list[best].name;
}

// The title in lower case with TABs and bytes outside printable ASCII as blanks.
static void TitleWords(const char* title, char* out, size_t size) {
  size_t i = 0;
  for (; title[i] && i + 1 < size; i++) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                    : (c >= 32 && c < 127 ? static_cast<char>(c) : ' ');
  }
  out[i] = '\0';
}

static const NamedColour kBoxCars[] = {{"BoxCar1", 0.50f, 0.17f, 0.11f},
                                       {"BoxCar2", 0.36f, 0.24f, 0.16f},
                                       {"BoxCar3", 0.86f, 0.68f, 0.20f},
                                       {"BoxCar4", 0.36f, 0.43f, 0.38f}};

// The Ferrovane car type for a car of the plan; *loco 1 for engines, *steam for steam.
static const char* CarTypeFor(const XtcCar* c, int* loco, int* steam) {
  static const NamedColour kSteam[] = {{"Engine1_Blue", 0.15f, 0.25f, 0.65f},
                                       {"Engine1_Red", 0.65f, 0.13f, 0.10f},
                                       {"Engine1_Yellow", 0.85f, 0.72f, 0.15f}};
  static const NamedColour kDiesel[] = {{"Switcher1", 0.90f, 0.45f, 0.10f},
                                        {"Switcher2", 0.15f, 0.45f, 0.20f}};
  char words[XTC_TITLE_SIZE];
  TitleWords(c->title, words, sizeof(words));
  *loco = 0;
  *steam = 0;
  switch (c->type) {
    case 10201:
      *loco = 1;
      *steam = 1;
      return NearestColour(c->rgb, kSteam, 3);
    case 10101:
    case 10301: *loco = 1; return NearestColour(c->rgb, kDiesel, 2);
    case 30100:
      if (std::strstr(words, "caboose")) return "Caboose1";
      if (std::strstr(words, "box") || std::strstr(words, "reefer") ||
          std::strstr(words, "refrigerator")) {
        return NearestColour(c->rgb, kBoxCars, 4);
      }
      if (std::strstr(words, "lumber")) return "FlatCar1_Timber";
      if (std::strstr(words, "log")) return "FlatCar1_Timber";
      if (std::strstr(words, "stake")) return "FlatCar1_Stakes";
      if (std::strstr(words, "flat")) return "FlatCar1";
      return "FlatCar1_Crates";
    case 50100: return NearestColour(c->rgb, kBoxCars, 4);
    default: return "FlatCar1_Empty";
  }
}

static int CarRowByIndex(int32_t index) {
  for (int i = 0; i < gXtcCarCnt; i++) {
    if (gXtcCarList[i].placed && gXtcCarList[i].index == index) return i;
  }
  return -1;
}

// The plain piece nearest (x, y) in units; -1 when none.
static int NearestPlainPiece(double x, double y) {
  int best = -1;
  double bestD = 1e300;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped || pc->junction) continue;
    const double d = Dist(pc->p[0][0], pc->p[0][1], x, y);
    if (d < bestD) bestD = d, best = p;
  }
  return best;
}

static void TrainsFromCars() {
  gImpTrainCnt = 0;
  static int32_t chainOf[XTC_CAR_MAX];
  static int32_t order[XTC_CAR_MAX];
  for (int i = 0; i < gXtcCarCnt; i++) chainOf[i] = -1;
  struct Chain {
    int first, cnt, hasLoco;
  };
  static Chain chains[XTC_CAR_MAX];
  int chainCnt = 0, orderCnt = 0;
  for (int i = 0; i < gXtcCarCnt; i++) {
    const XtcCar* c = &gXtcCarList[i];
    if (!c->placed || chainOf[i] >= 0) continue;
    // Walk to one end of the coupled chain, then along it.
    int start = i, prev = -1;
    for (int hops = 0; hops < gXtcCarCnt; hops++) {
      int next = -1;
      for (int k = 0; k < gXtcCarList[start].endCnt && k < 2; k++) {
        const int r =
            gXtcCarList[start].coupledTo[k] ? CarRowByIndex(gXtcCarList[start].coupledTo[k]) : -1;
        if (r >= 0 && r != prev && r != start) next = r;
      }
      if (next < 0 || next == i) break;
      prev = start;
      start = next;
    }
    Chain* ch = &chains[chainCnt];
    ch->first = orderCnt;
    ch->cnt = 0;
    ch->hasLoco = 0;
    int cur = start;
    prev = -1;
    while (cur >= 0 && chainOf[cur] < 0 && orderCnt < XTC_CAR_MAX) {
      chainOf[cur] = chainCnt;
      order[orderCnt++] = cur;
      ch->cnt++;
      ch->hasLoco |= gXtcCarList[cur].type == 10101 || gXtcCarList[cur].type == 10201 ||
                     gXtcCarList[cur].type == 10301;
      int next = -1;
      for (int k = 0; k < gXtcCarList[cur].endCnt && k < 2; k++) {
        const int r = gXtcCarList[cur].coupledTo[k] ? CarRowByIndex(gXtcCarList[cur].coupledTo[k])
                                                    : -1;
        if (r >= 0 && r != prev && chainOf[r] < 0) next = r;
      }
      prev = cur;
      cur = next;
    }
    chainCnt++;
  }
  // The longest chains (those with an engine first) become trains.
  for (int t = 0; t < IMP_TRAIN_MAX; t++) {
    int best = -1;
    for (int c = 0; c < chainCnt; c++) {
      if (chains[c].cnt <= 0) continue;
      if (best < 0 || chains[c].hasLoco > chains[best].hasLoco ||
          (chains[c].hasLoco == chains[best].hasLoco && chains[c].cnt > chains[best].cnt)) {
        best = c;
      }
    }
    if (best < 0) break;
    Chain* ch = &chains[best];
    ImpTrain* tr = &gImpTrainList[gImpTrainCnt++];
    std::memset(tr, 0, sizeof(*tr));
    tr->fromPlan = 1;
    // Rearmost first, an engine at the front: the walk's order reversed when its first car is
    // an engine and its last is not.
    const int* cars = &order[ch->first];
    const int n = ch->cnt;
    auto isLoco = [&](int row) {
      const int ty = gXtcCarList[row].type;
      return ty == 10101 || ty == 10201 || ty == 10301;
    };
    const bool flip = isLoco(cars[0]) && !isLoco(cars[n - 1]);
    if (n > IMP_TRAIN_CARS_MAX) {
      ImpNote("WARNING: a train of %d cars keeps its first %d", n, IMP_TRAIN_CARS_MAX);
    }
    for (int i = 0; i < n && tr->carCnt < IMP_TRAIN_CARS_MAX; i++) {
      const XtcCar* c = &gXtcCarList[cars[flip ? n - 1 - i : i]];
      int loco = 0, steam = 0;
      const char* type = CarTypeFor(c, &loco, &steam);
      tr->steam |= steam;
      std::snprintf(tr->cars[tr->carCnt++], IMP_CAR_NAME_SIZE, "%s", type);
      char words[XTC_TITLE_SIZE];
      TitleWords(c->title, words, sizeof(words));
      ImpNote("car %d \"%s\" (type %d) -> %s, train %d", c->item, words, c->type, type,
              gImpTrainCnt);
    }
    // Stands on the plain piece nearest its rearmost car, facing its front car.
    const XtcCar* rear = &gXtcCarList[cars[flip ? n - 1 : 0]];
    const XtcCar* front = &gXtcCarList[cars[flip ? 0 : n - 1]];
    double rx = rear->x, ry = rear->y, fx = front->x, fy = front->y;
    ScaleXY(&rx, &ry);
    ScaleXY(&fx, &fy);
    const int p = NearestPlainPiece(rx, ry);
    if (p >= 0) {
      const ImpPiece* pc = &gImpPieceList[p];
      double dx = pc->p[1][0] - pc->p[0][0], dy = pc->p[1][1] - pc->p[0][1];
      if (pc->kind == IMP_CURVE) {
        const double b = (pc->a0 + 90.0) * kD2R;
        dx = std::sin(b), dy = std::cos(b);
      }
      double hx = fx - rx, hy = fy - ry;
      if (n == 1) hx = std::sin(rear->angle * kD2R), hy = std::cos(rear->angle * kD2R);
      // A negative ID stands the train at the track's start facing along it, a positive one
      // facing back from there.
      tr->trackID = (dx * hx + dy * hy) >= 0.0 ? -pc->trackID : pc->trackID;
    }
    ch->cnt = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// The conversion

static void ResetTables() {
  gImpPieceCnt = 0;
  gImpPointCnt = 0;
  gImpNodeCnt = 0;
  gImpTrainCnt = 0;
  gImpNoteCnt = 0;
  std::memset(&gImpReport, 0, sizeof(gImpReport));
}

// Structures and supports: what becomes of them, in the report.
static void SceneryNotes() {
  XtcSceneryRun(nullptr);
  const ImpReport& r = gImpReport;
  int shown = 0;
  for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) shown += r.structureKinds[k];
  if (shown > 0) {
    char line[IMP_NOTE_SIZE];
    int len = std::snprintf(line, sizeof line, "structures written:");
    const char* sep = " ";
    for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) {
      if (k == IMP_STRUCT_NOT_SCENERY || r.structureKinds[k] == 0) continue;
      if (len > 0 && len < static_cast<int>(sizeof line)) {
        len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "%s%s %d of %d",
                             sep, ImpStructureKindName(k), r.structuresWritten[k],
                             r.structureKinds[k]);
      }
      sep = ", ";
    }
    if (len > 0 && len < static_cast<int>(sizeof line)) {
      std::snprintf(line + len, sizeof line - static_cast<size_t>(len),
                    "%s; %d not scenery left out", sep[0] == ' ' ? " none" : "",
                    r.structureKinds[IMP_STRUCT_NOT_SCENERY]);
    }
    ImpNote("%s", line);
  }
  if (r.structuresHidden > 0) {
    ImpNote("%d structures of hidden layers left out", r.structuresHidden);
  }
  if (r.piers > 0 || r.embankmentInches > 0.0) {
    ImpNote("supports: %d piers, %.0f in of embankment", r.piers, r.embankmentInches);
  }
  if (r.structuresOverLimit > 0 || r.supportsOverLimit) {
    std::printf(
        "WARNING: %s: the models reach the layout-model limits (%d entries per set, %d polygons, "
        "%d vertices); %d structures%s left out\n",
        gXtcPlan.file, MODEL_SET_ENTRY_MAX, POLYGON_CAPACITY[1], VERTEX_CAPACITY[1],
        r.structuresOverLimit, r.supportsOverLimit ? " and some supports" : "");
    ImpNote("WARNING: model limits reached: %d structures%s left out", r.structuresOverLimit,
            r.supportsOverLimit ? " and some supports" : "");
  }
}

// The written layout must fit the simulator's track tables, whose overflow ends the program:
// sections, segments (estimated from the chords each piece makes), turnouts and switches.
static int CheckCapacities() {
  int64_t sections = 0, segments = 0, switches = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    if (pc->kind == IMP_STRAIGHT) {
      sections++, segments++;
    } else if (pc->kind == IMP_CURVE) {
      sections++, segments += static_cast<int64_t>(std::ceil(pc->sweep / 5.0)) + 1;
    } else if (pc->junction) {
      const int64_t chords = (pc->pointCnt - 1 + 5) / 6;
      sections += chords, segments += chords;
    } else {
      sections++, segments += pc->pointCnt / 3 + 1;
    }
  }
  int turnouts = 0;
  for (int o = 0; o < gXtcObjectCnt; o++) {
    const XtcObject* ob = &gXtcObjectList[o];
    if (gObjectKept[o] <= 0 || ob->type != XTC_TURNOUT || ob->endCnt < 3) continue;
    turnouts++;
    switches += 2 * (ob->endCnt - 2);
  }
  struct Limit {
    const char* what;
    int64_t count, max;
  };
  const Limit limits[] = {{"pieces of track", sections, SECTION_MAX},
                          {"track segments", segments, SEGMENT_MAX},
                          {"turnouts", turnouts, TURNOUT_MAX},
                          {"switches", switches, BRANCH_MAX}};
  for (const Limit& l : limits) {
    if (l.count > l.max) {
      std::printf("ERROR: %s: more track than a layout holds: about %lld %s (at most %lld)\n",
                  gXtcPlan.file, static_cast<long long>(l.count), l.what,
                  static_cast<long long>(l.max));
      return 0;
    }
  }
  return 1;
}

int XtcConvertPlan(const ImpOptions* options) {
  ResetTables();
  gOptions = options ? *options : ImpOptions{0};
  gK = XtcUnitsPerInch(gXtcPlan.scale);
  if (gK <= 0.0) {
    std::printf("WARNING: %s: scale \"%s\" is not known; HO (30.79 units per inch) assumed\n",
                gXtcPlan.file, gXtcPlan.scale);
    ImpNote("WARNING: scale \"%s\" is not known; HO assumed", gXtcPlan.scale);
    gK = 20.0 / 0.6496;
  }
  gImpReport.unitsPerInch = gK;
  XtcClassifyStructures(&gOptions);

  // Which objects are kept.
  static int32_t hiddenCount[XTC_LAYER_MAX];
  for (int l = 0; l < XTC_LAYER_MAX; l++) hiddenCount[l] = 0;
  for (int o = 0; o < gXtcObjectCnt; o++) {
    const XtcObject* ob = &gXtcObjectList[o];
    const XtcLayer* layer = XtcLayerOf(ob->layer);
    if (!gOptions.allLayers && layer && !layer->visible) {
      gObjectKept[o] = 0;
      gImpReport.hiddenObjects++;
      const int li = static_cast<int>(layer - gXtcLayerList);
      if (li >= 0 && li < XTC_LAYER_MAX) hiddenCount[li]++;
      continue;
    }
    if (ObjectLengthInches(o) < IMP_TINY_INCHES) {
      gObjectKept[o] = -1;
      gImpReport.tinyDropped++;
      continue;
    }
    gObjectKept[o] = 1;
  }
  for (int l = 0; l < gXtcLayerCnt; l++) {
    if (hiddenCount[l] > 0) {
      ImpNote("hidden layer %d \"%s\" left out: %d track objects", gXtcLayerList[l].number,
              gXtcLayerList[l].name, hiddenCount[l]);
    }
  }
  if (gImpReport.tinyDropped > 0) {
    ImpNote("%d track objects shorter than %.2f in dropped, their neighbours joined",
            gImpReport.tinyDropped, IMP_TINY_INCHES);
  }

  // Pieces.
  for (int o = 0; o < gXtcObjectCnt; o++) {
    if (gObjectKept[o] <= 0) continue;
    if (!ObjectPieces(o)) {
      std::printf("ERROR: %s:%d: more track than the importer holds (%d pieces, %d flex points)\n",
                  gXtcPlan.file, gXtcObjectList[o].line, IMP_PIECE_MAX, IMP_POINT_MAX);
      return 0;
    }
    if (gXtcObjectList[o].type == XTC_TURNOUT) gImpReport.switchKinds[XtcTurnoutKind(o)]++;
  }

  // Joined pairs.
  IndexAttachments();
  for (int e = 0; e < gXtcEndCnt; e++) {
    gEndPartner[e] = -1;
    gEndFree[e] = 0;
  }
  for (int e = 0; e < gXtcEndCnt; e++) {
    if (gObjectKept[gXtcEndList[e].object] <= 0 || gEndPartner[e] >= 0) continue;
    const int f = PartnerOf(e);
    if (f < 0 || gEndPartner[f] >= 0) continue;
    if (!EndHasPieces(e) || !EndHasPieces(f)) continue;  // a turntable's other exits
    gEndPartner[e] = f;
    gEndPartner[f] = e;
    const XtcEnd* a = &gXtcEndList[e];
    const XtcEnd* b = &gXtcEndList[f];
    const double mx = 0.5 * (a->x + b->x), my = 0.5 * (a->y + b->y);
    MoveEnd(e, mx, my);
    MoveEnd(f, mx, my);
    gImpReport.joinedPairs++;
  }
  SnapInnerEnds();
  IndexAttachments();

  // Free ends: near misses are joined, others the network would join are shortened apart.
  static int32_t freeEnds[XTC_END_MAX];
  int freeCnt = 0;
  for (int e = 0; e < gXtcEndCnt; e++) {
    if (gObjectKept[gXtcEndList[e].object] <= 0 || gEndPartner[e] >= 0 || !EndHasPieces(e))
      continue;
    freeEnds[freeCnt++] = e;
  }
  auto endPoint = [&](int e, double* x, double* y) {
    const int i = gEndFirstRef[e];
    if (i < 0) return;
    *x = gImpPieceList[i / 2].p[i % 2][0];
    *y = gImpPieceList[i / 2].p[i % 2][1];
  };
  auto facing = [&](int e, int f) {
    return std::cos((gXtcEndList[e].bearing - gXtcEndList[f].bearing) * kD2R) < 0.0;
  };
  for (int i = 0; i < freeCnt; i++) {
    const int e = freeEnds[i];
    if (gEndPartner[e] >= 0) continue;
    for (int j = i + 1; j < freeCnt; j++) {
      const int f = freeEnds[j];
      if (gEndPartner[f] >= 0) continue;
      double ex = 0, ey = 0, fx = 0, fy = 0;
      endPoint(e, &ex, &ey);
      endPoint(f, &fx, &fy);
      if (Dist(ex, ey, fx, fy) >= IMP_NEAR_MISS_INCHES || !facing(e, f)) continue;
      gEndPartner[e] = f;
      gEndPartner[f] = e;
      MoveEnd(e, 0.5 * (ex + fx), 0.5 * (ey + fy));
      MoveEnd(f, 0.5 * (ex + fx), 0.5 * (ey + fy));
      gImpReport.nearMisses++;
      ImpNote("near miss joined: object %d and object %d, %.3f in apart",
              gXtcObjectList[gXtcEndList[e].object].index,
              gXtcObjectList[gXtcEndList[f].object].index, Dist(ex, ey, fx, fy));
      break;
    }
  }
  const double joinInches = IMP_JOIN_UNITS / gK;
  for (int i = 0; i < freeCnt; i++) {
    const int e = freeEnds[i];
    if (gEndPartner[e] >= 0) continue;
    for (int j = i + 1; j < freeCnt; j++) {
      const int f = freeEnds[j];
      if (gEndPartner[f] >= 0) continue;
      double ex = 0, ey = 0, fx = 0, fy = 0;
      endPoint(e, &ex, &ey);
      endPoint(f, &fx, &fy);
      double d = Dist(ex, ey, fx, fy);
      if (d >= joinInches || !facing(e, f)) continue;
      int pe = -1, ke = 0, pf = -1, kf = 0;
      const bool canE = SoleFreePiece(e, &pe, &ke), canF = SoleFreePiece(f, &pf, &kf);
      for (int round = 0; round < 8 && d < joinInches * 1.05 && (canE || canF); round++) {
        const double need = (joinInches * 1.05 - d) / ((canE ? 1 : 0) + (canF ? 1 : 0)) + 0.02;
        if (canE && !ShortenPiece(&gImpPieceList[pe], ke, need)) break;
        if (canF && !ShortenPiece(&gImpPieceList[pf], kf, need)) break;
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
    if (gEndPartner[freeEnds[i]] < 0) {
      gEndFree[freeEnds[i]] = 1;
      gImpReport.freeEnds++;
    }
  }

  // Final geometry, nodes, heights, units.
  for (int p = 0; p < gImpPieceCnt; p++) {
    ImpPiece* pc = &gImpPieceList[p];
    if (pc->kind == IMP_CURVE) FitCurve(pc);
    if (pc->kind == IMP_FLEX) FitFlex(pc);
    if (pc->kind == IMP_STRAIGHT && Dist(pc->p[0][0], pc->p[0][1], pc->p[1][0], pc->p[1][1]) < 1e-6)
      pc->dropped = 1;
  }
  if (gImpReport.chords > 0)
    ImpNote("%d arcs of less than 2.5 degrees written as chords", gImpReport.chords);
  IndexAttachments();
  ReportFoldBacks();
  if (!BuildNodes()) {
    std::printf("ERROR: %s: more track ends than the importer holds (%d)\n", gXtcPlan.file,
                IMP_NODE_MAX);
    return 0;
  }
  DeriveHeights();

  // Track IDs: one per kept object, in file order.
  int nextID = 1;
  for (int o = 0; o < gXtcObjectCnt; o++) gObjectTrackID[o] = gObjectKept[o] > 0 ? nextID++ : 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    ImpPiece* pc = &gImpPieceList[p];
    pc->trackID = pc->object >= 0 ? gObjectTrackID[pc->object] : nextID++;
  }
  ToUnits();
  TrainsFromCars();
  if (!CheckCapacities()) return 0;
  SceneryNotes();
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Writing

static int WriteEnds(FILE* f, const ImpPiece* p, int connects) {
  std::fprintf(f,
               "<StartPosX>%.4f</StartPosX><StartPosY>%.4f</StartPosY><StartPosZ>%.4f</StartPosZ>"
               "<EndPosX>%.4f</EndPosX><EndPosY>%.4f</EndPosY><EndPosZ>%.4f</EndPosZ>",
               p->p[0][0], p->p[0][1], p->z[0], p->p[1][0], p->p[1][1], p->z[1]);
  if (connects)
    std::fprintf(f, "<StartConnectsTo>0</StartConnectsTo><EndConnectsTo>0</EndConnectsTo>");
  return 1;
}

static int WritePiece(FILE* f, const ImpPiece* p) {
  const int connects = 1;
  switch (p->kind) {
    case IMP_STRAIGHT:
      std::fprintf(f, "<StraightTrack>");
      WriteEnds(f, p, connects);
      std::fprintf(f, "</StraightTrack>\n");
      return 1;
    case IMP_CURVE:
      std::fprintf(f, "<CurvedTrack>");
      WriteEnds(f, p, connects);
      std::fprintf(f,
                   "<StartAngle>%.6f</StartAngle><ArcAngle>%.6f</ArcAngle><Radius>%.4f</Radius>"
                   "<CurveCenter>%.4f,%.4f,0.0</CurveCenter></CurvedTrack>\n",
                   p->a0, p->sweep, p->r, p->cx, p->cy);
      return 1;
    default:
      if (p->junction) {
        // A junction holds straight and curved components only: flex as its chords.
        const double(*q)[3] = &gImpPointList[p->firstPoint];
        const int step = 6;
        for (int i = 0; i + 1 < p->pointCnt; i += step) {
          const int j = i + step < p->pointCnt ? i + step : p->pointCnt - 1;
          std::fprintf(f,
                       "<StraightTrack><StartPosX>%.4f</StartPosX><StartPosY>%.4f</StartPosY>"
                       "<StartPosZ>%.4f</StartPosZ><EndPosX>%.4f</EndPosX><EndPosY>%.4f</EndPosY>"
                       "<EndPosZ>%.4f</EndPosZ></StraightTrack>\n",
                       q[i][0], q[i][1], q[i][2], q[j][0], q[j][1], q[j][2]);
        }
        return 1;
      }
      std::fprintf(f, "<FlexTrack>");
      WriteEnds(f, p, connects);
      std::fprintf(f, "<BezierCurvePoints><PointCount>%d</PointCount>", p->pointCnt);
      for (int i = 0; i < p->pointCnt; i++) {
        const double* q = gImpPointList[p->firstPoint + i];
        std::fprintf(f, "<P>%.4f,%.4f,%.4f</P>", q[0], q[1], q[2]);
      }
      std::fprintf(f, "</BezierCurvePoints></FlexTrack>\n");
      return 1;
  }
}

static FILE* OpenIn(const char* folder, const char* name) {
  char path[1024];
  if (std::snprintf(path, sizeof(path), "%s%s", folder, name) >= static_cast<int>(sizeof(path))) {
    std::printf("ERROR: path too long: %s%s\n", folder, name);
    return nullptr;
  }
  FILE* f = std::fopen(path, "w");
  if (!f) std::printf("ERROR: could not write '%s'\n", path);
  return f;
}

static int CloseChecked(FILE* f, const char* what) {
  const int bad = std::ferror(f);
  if (std::fclose(f) != 0 || bad) {
    std::printf("ERROR: could not finish writing %s\n", what);
    return 0;
  }
  return 1;
}

static int WriteSlif(const char* folder) {
  FILE* f = OpenIn(folder, "Layout.slif");
  if (!f) return 0;
  int tracks = 0;
  for (int o = 0; o < gXtcObjectCnt; o++) tracks += gObjectTrackID[o] > 0;
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimpleLayoutInterchangeFormat>\n");
  std::fprintf(f, "<FileVersion>1</FileVersion>\n<TrackCount>%d</TrackCount>\n", tracks);
  std::fprintf(f, "<Dimension><Width>%.1f</Width><Height>%.1f</Height></Dimension>\n",
               gImpReport.width, gImpReport.height);
  // A flat terrain under the whole table, a little below the lowest track.
  const double big = gImpReport.width > gImpReport.height ? gImpReport.width : gImpReport.height;
  double grid = std::ceil(big / 60.0 / 10.0) * 10.0;
  if (grid < 20.0) grid = 20.0;
  const int cols = static_cast<int>(std::ceil(gImpReport.width / grid)) + 1;
  const int rows = static_cast<int>(std::ceil(gImpReport.height / grid)) + 1;
  std::fprintf(
      f, "<Terrain><GridSize>%.1f</GridSize><RowCount>%d</RowCount><ColumnCount>%d</ColumnCount>\n",
      grid, rows, cols);
  for (int r = 0; r < rows; r++) {
    std::fprintf(f, "<Row>");
    for (int c = 0; c < cols; c++) std::fprintf(f, "<P>%.1f,%.1f,0</P>", c * grid, r * grid);
    std::fprintf(f, "</Row>\n");
  }
  std::fprintf(f, "</Terrain>\n");
  gImpReport.piecesWritten = gImpReport.junctionsWritten = gImpReport.tracksWritten = 0;
  int p = 0;
  while (p < gImpPieceCnt) {
    int q = p;
    while (q < gImpPieceCnt && gImpPieceList[q].trackID == gImpPieceList[p].trackID) q++;
    int live = 0;
    for (int i = p; i < q; i++) live += !gImpPieceList[i].dropped;
    if (live > 0) {
      const ImpPiece* first = &gImpPieceList[p];
      if (first->junction) {
        const int kind = XtcTurnoutKind(first->object);
        std::fprintf(f, "<Junction><Type>%s</Type><ID>%d</ID><ComponentCount>%d</ComponentCount>\n",
                     TurnoutTypeWord(kind), first->trackID, live);
        gImpReport.junctionsWritten++;
      } else {
        std::fprintf(f, "<Track><ID>%d</ID>\n", first->trackID);
        gImpReport.tracksWritten++;
      }
      for (int i = p; i < q; i++) {
        if (gImpPieceList[i].dropped) continue;
        WritePiece(f, &gImpPieceList[i]);
        gImpReport.piecesWritten++;
      }
      std::fprintf(f, first->junction ? "</Junction>\n" : "</Track>\n");
    }
    p = q;
  }
  std::fprintf(f, "</SimpleLayoutInterchangeFormat>\n");
  return CloseChecked(f, "Layout.slif");
}

int XtcWriteLayout(const char* folder, const char* const* toggles, int toggleCnt) {
  // Config/ and the model folders a layout has (no models yet).
  static const char* const kFolders[] = {"Config", "Models", "Models/Set-1", "Models/Dynamic-x1",
                                         "Models/Dynamic-x2"};
  for (const char* sub : kFolders) {
    char path[1024];
    if (std::snprintf(path, sizeof(path), "%s%s", folder, sub) >= static_cast<int>(sizeof(path))) {
      std::printf("ERROR: path too long: %s\n", folder);
      return 0;
    }
    mkdir(path, 0755);
  }
  if (!WriteSlif(folder)) return 0;
  if (!XtcSceneryRun(folder)) return 0;

  FILE* f = OpenIn(folder, "Config/TrackMngr.xml");
  if (!f) return 0;
  std::fprintf(
      f,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrackConfig>\n  <TrackShape>Detailed</TrackShape>\n");
  if (toggles && toggleCnt > 0) {
    std::fprintf(f, "  <ToggleSwitch>");
    for (int i = 0; i < toggleCnt; i++) std::fprintf(f, "<Label>%s</Label>", toggles[i]);
    std::fprintf(f, "</ToggleSwitch>\n");
  }
  std::fprintf(f, "</TrackConfig>\n");
  if (!CloseChecked(f, "Config/TrackMngr.xml")) return 0;

  f = OpenIn(folder, "Config/SceneryMngr.xml");
  if (!f) return 0;
  std::fprintf(
      f,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneryConfig>\n"
      "  <Ground><Color>0.45,0.58,0.32,1.00</Color><TexPath>Textures/Ground/Texture1.raw</TexPath></Ground>\n"
      "  <DispMode>SceneryTable</DispMode>\n</SceneryConfig>\n");
  if (!CloseChecked(f, "Config/SceneryMngr.xml")) return 0;

  f = OpenIn(folder, "Config/TrainCarMngr.xml");
  if (!f) return 0;
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainCarConfig>\n<TrainList>\n");
  for (int t = 0; t < gImpTrainCnt; t++) {
    const ImpTrain* tr = &gImpTrainList[t];
    std::fprintf(
        f,
        "  <Train><TrackID>%d</TrackID><Active>1</Active><Speed>0</Speed><ExhaustType>%s</ExhaustType>\n"
        "    <CarList>",
        tr->trackID, tr->steam ? "Steam" : "Diesel");
    for (int c = 0; c < tr->carCnt; c++) std::fprintf(f, "<Car>%s</Car>", tr->cars[c]);
    std::fprintf(f, "</CarList></Train>\n");
  }
  std::fprintf(f, "</TrainList>\n</TrainCarConfig>\n");
  return CloseChecked(f, "Config/TrainCarMngr.xml");
}

// ---------------------------------------------------------------------------------------------
// Structures: what a title stands for

const char* ImpStructureKindName(int kind) {
  static const char* const kNames[IMP_STRUCT_KIND_CNT] = {"building",   "shed",   "platform",
                                                          "tree",       "bridge", "vehicle",
                                                          "not scenery"};
  return kind >= 0 && kind < IMP_STRUCT_KIND_CNT ? kNames[kind] : "?";
}

// A word of a title and the kind it tells. Whole words match whole words of the title; a stem
// (German compounds: "Lichtsignal", "Laubbaum", "Inselbahnsteig") matches inside a word.
struct StructureWord {
  const char* word;
  int kind;
  int stem;
};

// In order of precedence: the first kind whose word the title holds is its kind.
static const StructureWord kStructureWords[] = {
    // Buildings named after a signal.
    {"signal tower", IMP_STRUCT_BUILDING, 0},
    {"signal box", IMP_STRUCT_BUILDING, 0},
    {"stellwerk", IMP_STRUCT_BUILDING, 1},
    // Not scenery: signals, lights, control panels, switch machines, benchwork, symbols.
    {"signal", IMP_STRUCT_NOT_SCENERY, 1},
    {"hauptsig", IMP_STRUCT_NOT_SCENERY, 1},
    {"vorsig", IMP_STRUCT_NOT_SCENERY, 1},
    {"led", IMP_STRUCT_NOT_SCENERY, 0},
    {"leds", IMP_STRUCT_NOT_SCENERY, 0},
    {"button", IMP_STRUCT_NOT_SCENERY, 0},
    {"pushbutton", IMP_STRUCT_NOT_SCENERY, 0},
    {"taster", IMP_STRUCT_NOT_SCENERY, 0},
    {"switch machine", IMP_STRUCT_NOT_SCENERY, 0},
    {"switchmachine", IMP_STRUCT_NOT_SCENERY, 0},
    {"tortoise", IMP_STRUCT_NOT_SCENERY, 0},
    {"antrieb", IMP_STRUCT_NOT_SCENERY, 1},
    {"benchwork", IMP_STRUCT_NOT_SCENERY, 0},
    {"leg", IMP_STRUCT_NOT_SCENERY, 0},
    {"legs", IMP_STRUCT_NOT_SCENERY, 0},
    {"arrow", IMP_STRUCT_NOT_SCENERY, 0},
    {"pfeil", IMP_STRUCT_NOT_SCENERY, 1},
    {"lamp", IMP_STRUCT_NOT_SCENERY, 0},
    {"lampe", IMP_STRUCT_NOT_SCENERY, 1},
    {"leuchte", IMP_STRUCT_NOT_SCENERY, 1},
    {"panel", IMP_STRUCT_NOT_SCENERY, 0},
    {"stellpult", IMP_STRUCT_NOT_SCENERY, 1},
    {"symbol", IMP_STRUCT_NOT_SCENERY, 1},
    {"toggle", IMP_STRUCT_NOT_SCENERY, 0},
    {"detector", IMP_STRUCT_NOT_SCENERY, 0},
    {"sensor", IMP_STRUCT_NOT_SCENERY, 0},
    {"melder", IMP_STRUCT_NOT_SCENERY, 1},
    // Bridges and what carries track.
    {"bridge", IMP_STRUCT_BRIDGE, 0},
    {"trestle", IMP_STRUCT_BRIDGE, 0},
    {"viaduct", IMP_STRUCT_BRIDGE, 0},
    {"abutment", IMP_STRUCT_BRIDGE, 0},
    {"retaining wall", IMP_STRUCT_BRIDGE, 0},
    {"girder", IMP_STRUCT_BRIDGE, 0},
    {"truss", IMP_STRUCT_BRIDGE, 0},
    {"culvert", IMP_STRUCT_BRIDGE, 0},
    {"brücke", IMP_STRUCT_BRIDGE, 1},
    {"bruecke", IMP_STRUCT_BRIDGE, 1},
    {"widerlager", IMP_STRUCT_BRIDGE, 1},
    {"stützmauer", IMP_STRUCT_BRIDGE, 1},
    {"viadukt", IMP_STRUCT_BRIDGE, 1},
    {"pont", IMP_STRUCT_BRIDGE, 0},
    // Platforms.
    {"platform", IMP_STRUCT_PLATFORM, 0},
    {"bahnsteig", IMP_STRUCT_PLATFORM, 1},
    {"quai", IMP_STRUCT_PLATFORM, 0},
    {"loading dock", IMP_STRUCT_PLATFORM, 0},
    {"ramp", IMP_STRUCT_PLATFORM, 0},
    {"rampe", IMP_STRUCT_PLATFORM, 1},
    // Trees.
    {"tree", IMP_STRUCT_TREE, 0},
    {"trees", IMP_STRUCT_TREE, 0},
    {"fir", IMP_STRUCT_TREE, 0},
    {"pine", IMP_STRUCT_TREE, 0},
    {"spruce", IMP_STRUCT_TREE, 0},
    {"oak", IMP_STRUCT_TREE, 0},
    {"bush", IMP_STRUCT_TREE, 0},
    {"shrub", IMP_STRUCT_TREE, 0},
    {"baum", IMP_STRUCT_TREE, 1},
    {"bäume", IMP_STRUCT_TREE, 1},
    {"tanne", IMP_STRUCT_TREE, 1},
    {"arbre", IMP_STRUCT_TREE, 1},
    // Sheds and garages.
    {"shed", IMP_STRUCT_SHED, 0},
    {"garage", IMP_STRUCT_SHED, 1},
    {"lean-to", IMP_STRUCT_SHED, 0},
    {"schuppen", IMP_STRUCT_SHED, 1},
    {"hut", IMP_STRUCT_SHED, 0},
    {"shack", IMP_STRUCT_SHED, 0},
    // Buildings whose name holds a vehicle's word ("Loco Shop", "Car Barn").
    {"shop", IMP_STRUCT_BUILDING, 0},
    {"house", IMP_STRUCT_BUILDING, 1},
    {"station", IMP_STRUCT_BUILDING, 0},
    {"depot", IMP_STRUCT_BUILDING, 0},
    {"barn", IMP_STRUCT_BUILDING, 0},
    {"terminal", IMP_STRUCT_BUILDING, 0},
    {"factory", IMP_STRUCT_BUILDING, 0},
    {"tower", IMP_STRUCT_BUILDING, 0},
    {"office", IMP_STRUCT_BUILDING, 0},
    {"haus", IMP_STRUCT_BUILDING, 1},
    {"bahnhof", IMP_STRUCT_BUILDING, 1},
    {"halle", IMP_STRUCT_BUILDING, 1},
    {"store", IMP_STRUCT_BUILDING, 0},
    {"market", IMP_STRUCT_BUILDING, 0},
    {"plant", IMP_STRUCT_BUILDING, 0},
    {"mill", IMP_STRUCT_BUILDING, 0},
    {"church", IMP_STRUCT_BUILDING, 0},
    {"school", IMP_STRUCT_BUILDING, 0},
    {"hotel", IMP_STRUCT_BUILDING, 0},
    // Vehicles and rolling stock drawn as structures.
    {"car", IMP_STRUCT_VEHICLE, 0},
    {"cars", IMP_STRUCT_VEHICLE, 0},
    {"truck", IMP_STRUCT_VEHICLE, 0},
    {"trailer", IMP_STRUCT_VEHICLE, 0},
    {"hopper", IMP_STRUCT_VEHICLE, 0},
    {"boxcar", IMP_STRUCT_VEHICLE, 0},
    {"gondola", IMP_STRUCT_VEHICLE, 0},
    {"tank car", IMP_STRUCT_VEHICLE, 0},
    {"caboose", IMP_STRUCT_VEHICLE, 0},
    {"loco", IMP_STRUCT_VEHICLE, 0},
    {"locomotive", IMP_STRUCT_VEHICLE, 0},
    {"bus", IMP_STRUCT_VEHICLE, 0},
    {"auto", IMP_STRUCT_VEHICLE, 0},
    {"lkw", IMP_STRUCT_VEHICLE, 0},
    {"wagen", IMP_STRUCT_VEHICLE, 1},
    {"anhänger", IMP_STRUCT_VEHICLE, 1},
};

// Lower case of ASCII letters; other bytes (UTF-8 umlauts included) are kept.
static char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static int IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (static_cast<unsigned char>(c) >= 0x80);
}

int XtcStructureKindOf(const char* title) {
  if (!title) return IMP_STRUCT_BUILDING;
  char text[512];
  size_t n = 0;
  for (; title[n] && n + 1 < sizeof(text); n++) text[n] = LowerAscii(title[n]);
  text[n] = '\0';
  for (const StructureWord& w : kStructureWords) {
    const size_t len = std::strlen(w.word);
    for (const char* at = std::strstr(text, w.word); at; at = std::strstr(at + 1, w.word)) {
      if (w.stem) return w.kind;
      const int before = at > text && IsWordByte(at[-1]);
      const int after = IsWordByte(at[len]);
      if (!before && !after) return w.kind;
    }
  }
  return IMP_STRUCT_BUILDING;
}
