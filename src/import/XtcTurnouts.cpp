// XtcConvert, turnout kinds and routes: the segments of a turnout object, their end points,
// the part ends they reach, the distinct routes through the part (at most kRouteMax, pairs of
// part ends taken from its paths) and from them the kind of the switch (plain, curved, wye,
// three-way, crossing, slips, crossovers) and the end both routes of a three-ended part share.
// Reads the reader's tables only; keeps no state. Called by the pieces stage (segment ends,
// part ends), the joins (object lengths), XtcConvertPlan (switch counts), the writer (junction
// types) and XtcImport.cpp (switch settings).
#include <cmath>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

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
void ImpSegmentEnds(const XtcSegment* s, double out[2][2]) {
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
        ImpEasementPoint(s->p[0][0], s->p[0][1], s->angle, s->R, s->L, negate, s->l0, &x, &y);
        out[0][0] = x, out[0][1] = y;
        ImpEasementPoint(s->p[0][0], s->p[0][1], s->angle + 180.0, s->R, s->L, negate, s->l1, &x,
                         &y);
        out[1][0] = x, out[1][1] = y;
      } else {
        ImpEasementPoint(s->p[0][0], s->p[0][1], s->angle, s->R, s->L, negate, s->l0, &x, &y);
        out[0][0] = x, out[0][1] = y;
        ImpEasementPoint(s->p[0][0], s->p[0][1], s->angle, s->R, s->L, negate, s->l1, &x, &y);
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
int ImpPartEndNear(int o, double x, double y, double tol) {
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
      ImpSegmentEnds(s, e);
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
      const int pe = ImpPartEndNear(o, ends[i][0], ends[i][1], 0.3);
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
