// TrackMngr, network: sections, segments, joining their ends, dependent fields.
// Rules:
// - Sections and segments are appended in order; a full table ends the program with a
//   "FATAL ERROR:" line and status 1. A turnout registers at most 100 sections and 50
//   segments; further ones are not registered (a "WARNING:" line).
// - Ends are joined in six passes of growing tolerance exactly as a table-order scan of every
//   pair would join them; a uniform grid over the free ends (cell = the pass's tolerance)
//   supplies each segment's candidates, visited in table order. Only free ends are in the
//   grid and a free end never moves (only joined ends move), so the candidates of a segment
//   are every segment that could join it.
// Costs: adding a piece is O(its segments); EndTrackLayout is about O(n) for n segments on
// a spread-out layout (O(n^2) only when many free ends crowd into one place).
#include "TrackMngr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TextureMngr.h"
#include "TrackInternal.h"

Section gSectionList[SECTION_MAX];
int gSectionCnt = 0;
Segment gSegmentList[SEGMENT_MAX];
int gSegmentCnt = 0;
LayoutSize gLayout = {0.0f, 0.0f};
int32_t gTrackShape = 0;
uint32_t gModuleVT = 0;
Turnout* gCurrTurnout = nullptr;
Segment* gCurrSegment = nullptr;
uint32_t gTrackTID = 0;
uint32_t gBumperTID = 0;

static const char* const gTrackTextureList[] = {"Textures/Track/Track.raw"};
static const char kBumperTexture[] = "Textures/Metals/Brushed-H.raw";

void InitTrackMngr(uint32_t vertexTable) {
  std::memset(gSectionList, 0, sizeof(Section) * static_cast<size_t>(gSectionCnt));
  std::memset(gSegmentList, 0, sizeof(Segment) * static_cast<size_t>(gSegmentCnt));
  gSectionCnt = 0;
  gSegmentCnt = 0;
  TrackJunctionsReset();
  TrackPositionsReset();
  TrackGeometryReset();
  gLayout.width = 0.0f;
  gLayout.height = 0.0f;
  gTrackShape = 0;
  gCurrTurnout = nullptr;
  gCurrSegment = nullptr;
  gModuleVT = vertexTable;
  gTrackTID = TextureGetTIDByPath(gTrackTextureList[0]);
  gBumperTID = TextureGetTIDByPath(kBumperTexture);
}

// ---------------------------------------------------------------------------------------------
// Allocation and turnout registration

Section* NewSection() {
  if (gSectionCnt >= SECTION_MAX) {
    std::printf("FATAL ERROR: NewSection() allocation failure. Exiting...\n");
    std::exit(1);
  }
  Section* s = &gSectionList[gSectionCnt];
  std::memset(s, 0, sizeof(*s));
  s->index = gSectionCnt++;
  return s;
}

Segment* NewSegment() {
  if (gSegmentCnt >= SEGMENT_MAX) {
    std::printf("FATAL ERROR: NewSegment() allocation failure. Exiting...\n");
    std::exit(1);
  }
  Segment* g = &gSegmentList[gSegmentCnt++];
  std::memset(g, 0, sizeof(*g));
  return g;
}

static void TurnoutRegisterSection(Turnout* t, Section* s) {
  if (!t) return;
  if (t->sectionCnt >= TURNOUT_SECTION_MAX) {
    std::printf("WARNING: turnout %d has more than %d sections; section %d is not part of it.\n",
                t->ID, TURNOUT_SECTION_MAX, s->ID);
    return;
  }
  t->sections[t->sectionCnt++] = s;
}

static void TurnoutRegisterSegment(Turnout* t, Segment* g) {
  if (!t) return;
  g->turnout = t;
  if (t->segmentCnt >= TURNOUT_SEGMENT_MAX) {
    std::printf("WARNING: turnout %d has more than %d segments; one is not part of it.\n", t->ID,
                TURNOUT_SEGMENT_MAX);
    return;
  }
  t->segments[t->segmentCnt++] = g;
}

static Segment* SegmentAdd(Section* s, const Point3D* a, const Point3D* b) {
  Segment* g = NewSegment();
  g->section = s;
  g->endPnt[0] = *a;
  g->endPnt[1] = *b;
  s->segment = g;
  TurnoutRegisterSegment(gCurrTurnout, g);
  return g;
}

static Section* SectionAdd(int type, int trackID, const Point3D* start, const Point3D* end) {
  Section* s = NewSection();
  s->type = type;
  s->ID = trackID;
  s->startPnt = *start;
  s->endPnt = *end;
  s->turnout = gCurrTurnout;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Adding pieces

void AddSectionStraight(int trackID, const Point3D* start, const Point3D* end) {
  if (!start || !end) return;
  Section* s = SectionAdd(SECTION_STRAIGHT, trackID, start, end);
  SegmentAdd(s, start, end);
  TurnoutRegisterSection(gCurrTurnout, s);
}

void AddSectionCurve(int trackID, const Point3D* start, const Point3D* end, const Point3D* center,
                     float radius, float startAngle, float endAngle) {
  if (!start || !end || !center) return;
  Section* s = SectionAdd(SECTION_CURVE, trackID, start, end);
  s->radius = radius;
  s->startAngle = startAngle;
  s->endAngle = endAngle;
  s->center = *center;
  Point3D pnts[ARC_POINT_MAX];
  const int n = PointsOnArc(pnts, start, end, center, radius, startAngle, endAngle - startAngle,
                            ARC_POINT_MAX);
  for (int i = 0; i + 1 < n; i++) SegmentAdd(s, &pnts[i], &pnts[i + 1]);
  TurnoutRegisterSection(gCurrTurnout, s);
}

// Chords over first..last, halved until a range spans at most 7 steps.
static void FlexAddRange(Section* s, const Point3D* points, int first, int last) {
  if (last - first > 7) {
    const int mid = (first + last) / 2;
    FlexAddRange(s, points, first, mid);
    FlexAddRange(s, points, mid, last);
    return;
  }
  SegmentAdd(s, &points[first], &points[last]);
}

void AddSectionFlex(int trackID, const Point3D* start, const Point3D* end, int count,
                    const Point3D* points) {
  if (!start || !end) return;
  Section* s = SectionAdd(SECTION_FLEX, trackID, start, end);
  // A single point makes no chord.
  if (points && count >= 2) FlexAddRange(s, points, 0, count - 1);
  TurnoutRegisterSection(gCurrTurnout, s);
}

// ---------------------------------------------------------------------------------------------
// Cutting turnout straights where a diverging curve leaves them

void SegmentSplitTurnoutStraights() {
  for (int t = 0; t < gTurnoutCnt; t++) {
    Turnout* to = &gTurnoutList[t];
    for (int c = 0; c < to->sectionCnt; c++) {
      const Section* curve = to->sections[c];
      if (curve->type != SECTION_CURVE) continue;
      for (int s = 0; s < to->sectionCnt; s++) {
        Section* straight = to->sections[s];
        if (straight->type != SECTION_STRAIGHT || !straight->segment) continue;
        Segment* g = straight->segment;
        const Point3D* ends[2] = {&curve->startPnt, &curve->endPnt};
        for (int e = 0; e < 2; e++) {
          Point3D closest;
          float dist = 0.0f;
          if (!DistPointToLine(ends[e], &g->endPnt[0], &g->endPnt[1], &closest, &dist, 0.01f) ||
              !(dist < 1.0f)) {
            continue;
          }
          Segment* cut = NewSegment();
          cut->section = g->section;
          cut->endPnt[0] = *ends[e];
          cut->endPnt[1] = g->endPnt[1];
          TurnoutRegisterSegment(to, cut);
          g->endPnt[1] = *ends[e];
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Joining ends

int SegmentConnectNearPair(Segment* s, Segment* t, float tol) {
  if (!s || !t || s == t) return 0;
  if ((s->nextSeg[0] && s->nextSeg[1]) || (t->nextSeg[0] && t->nextSeg[1])) return 0;
  static const int kCases[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (const auto& c : kCases) {
    const int es = c[0], et = c[1];
    if (s->nextSeg[es] || t->nextSeg[et]) continue;
    Point3D* ps = &s->endPnt[es];
    Point3D* pt = &t->endPnt[et];
    if (!(DistPointToPoint(ps, pt) < tol)) continue;
    // Direction vectors from the joining end into each segment.
    Vector3D ds, dt;
    DiffVect(&ds, ps, &s->endPnt[1 - es]);
    DiffVect(&dt, pt, &t->endPnt[1 - et]);
    if (!(DotProd(&ds, &dt) < -0.96f)) continue;
    s->nextSeg[es] = t;
    t->nextSeg[et] = s;
    if (!PointsAreEqual(ps, pt)) {
      Point3D avg;
      AveragePoints(&avg, ps, pt);
      *ps = avg;
      *pt = avg;
    }
    return 1;
  }
  return 0;
}

static int64_t GridCoord(float v, float cell) {
  double c = std::floor(static_cast<double>(v) / cell);
  if (c > 1e15) c = 1e15;
  if (c < -1e15) c = -1e15;
  return static_cast<int64_t>(c);
}

static uint32_t GridBucket(int64_t cx, int64_t cy) {
  uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(cy) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= h >> 29;
  return static_cast<uint32_t>(h & (GRID_BUCKETS - 1));
}

static int PointIsFinite(const Point3D* p) {
  return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z);
}

void GridReset(PointGrid* g, float cell) {
  std::memset(g->head, 0, sizeof(g->head));
  g->count = 0;
  g->cell = cell;
}

// Files item at p; points that are not finite can never be near anything and are left out.
void GridInsert(PointGrid* g, const Point3D* p, int32_t item) {
  if (!PointIsFinite(p) || g->count >= GRID_ENTRY_MAX) return;
  const uint32_t b = GridBucket(GridCoord(p->x, g->cell), GridCoord(p->y, g->cell));
  g->item[g->count] = item;
  g->next[g->count] = g->head[b];
  g->head[b] = ++g->count;
}

// The distinct buckets of the 3 x 3 cells around p; returns their count (0 if p is not finite).
int GridNeighbourBuckets(const PointGrid* g, const Point3D* p, uint32_t* buckets) {
  if (!PointIsFinite(p)) return 0;
  const int64_t cx = GridCoord(p->x, g->cell);
  const int64_t cy = GridCoord(p->y, g->cell);
  int n = 0;
  for (int64_t dx = -1; dx <= 1; dx++) {
    for (int64_t dy = -1; dy <= 1; dy++) {
      const uint32_t b = GridBucket(cx + dx, cy + dy);
      int seen = 0;
      for (int i = 0; i < n && !seen; i++) seen = buckets[i] == b;
      if (!seen) buckets[n++] = b;
    }
  }
  return n;
}

static PointGrid gEndGrid;
static int32_t gCandidates[GRID_ENTRY_MAX];

// Segments with a free end in the cells around A's free ends, in table order, once each.
static int ConnectCandidates(const Segment* a) {
  uint32_t buckets[18];
  int nb = 0;
  for (int e = 0; e < 2; e++) {
    if (a->nextSeg[e]) continue;
    uint32_t around[9];
    const int n = GridNeighbourBuckets(&gEndGrid, &a->endPnt[e], around);
    for (int i = 0; i < n; i++) {
      int seen = 0;
      for (int k = 0; k < nb && !seen; k++) seen = buckets[k] == around[i];
      if (!seen) buckets[nb++] = around[i];
    }
  }
  int count = 0;
  for (int i = 0; i < nb; i++) {
    for (int32_t e = gEndGrid.head[buckets[i]]; e; e = gEndGrid.next[e - 1]) {
      gCandidates[count++] = gEndGrid.item[e - 1];
    }
  }
  std::sort(gCandidates, gCandidates + count);
  return static_cast<int>(std::unique(gCandidates, gCandidates + count) - gCandidates);
}

void SegmentConnectAll() {
  static const float kTolerances[6] = {0.01f, 0.1f, 1.0f, 10.0f, 20.0f, 40.0f};
  for (float tol : kTolerances) {
    // Cells a little wider than the tolerance, so rounding in the distance never hides a pair.
    GridReset(&gEndGrid, tol * 1.01f);
    for (int i = 0; i < gSegmentCnt; i++) {
      for (int e = 0; e < 2; e++) {
        if (!gSegmentList[i].nextSeg[e]) GridInsert(&gEndGrid, &gSegmentList[i].endPnt[e], i);
      }
    }
    for (int i = 0; i < gSegmentCnt; i++) {
      Segment* a = &gSegmentList[i];
      if (a->nextSeg[0] && a->nextSeg[1]) continue;
      const int n = ConnectCandidates(a);
      for (int k = 0; k < n; k++) {
        Segment* b = &gSegmentList[gCandidates[k]];
        if (b->nextSeg[0] && b->nextSeg[1]) continue;
        SegmentConnectNearPair(b, a, tol);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Dependent fields

// v normalised; a zero vector stays zero.
static void NormalizeOrZero(Vector3D* v) {
  const float len = Magnitude(v);
  if (len > 0.0f && std::isfinite(len)) {
    Normalize(v);
  } else {
    SetVector(v, 0.0f, 0.0f, 0.0f);
  }
}

static void SegmentMidpoint(Point3D* out, const Segment* g) {
  AveragePoints(out, &g->endPnt[0], &g->endPnt[1]);
}

void SegmentSetDependentFields() {
  for (int i = 0; i < gSegmentCnt; i++) {
    Segment* g = &gSegmentList[i];
    g->len = DistPointToPoint(&g->endPnt[0], &g->endPnt[1]);
    DiffVect(&g->dir, &g->endPnt[0], &g->endPnt[1]);
    NormalizeOrZero(&g->dir);
  }
  const Vector3D up = {0.0f, 0.0f, 1.0f};
  for (int i = 0; i < gSegmentCnt; i++) {
    Segment* g = &gSegmentList[i];
    Point3D mid, prevMid, nextMid;
    SegmentMidpoint(&mid, g);
    if (g->nextSeg[0]) {
      SegmentMidpoint(&prevMid, g->nextSeg[0]);
    } else {
      prevMid = g->endPnt[0];
    }
    if (g->nextSeg[1]) {
      SegmentMidpoint(&nextMid, g->nextSeg[1]);
    } else {
      nextMid = g->endPnt[1];
    }
    Vector3D v;
    DiffVect(&v, &prevMid, &mid);
    CrossProd(&g->sideDir[0], &v, &up);
    NormalizeOrZero(&g->sideDir[0]);
    DiffVect(&v, &mid, &nextMid);
    CrossProd(&g->sideDir[1], &v, &up);
    NormalizeOrZero(&g->sideDir[1]);
  }
}

// ---------------------------------------------------------------------------------------------
// Finishing and queries

void EndTrackLayout() {
  SegmentSplitTurnoutStraights();
  SegmentConnectAll();
  SegmentSetDependentFields();
  JunctionCreateAll();
  BranchCreateAll();
  BranchExtendPaths(gModuleVT);
}

int ClosestSectionID(float x, float y) {
  const Point3D focus = {x, y, 0.0f};
  float best = 999999995904.0f;
  int id = -1;
  for (int i = 0; i < gSegmentCnt; i++) {
    Point3D mid;
    SegmentMidpoint(&mid, &gSegmentList[i]);
    mid.z = 0.0f;
    const float d = DistPointToPoint(&mid, &focus);
    if (d < best) {
      best = d;
      id = gSegmentList[i].section ? gSegmentList[i].section->ID : -1;
    }
  }
  return id;
}
