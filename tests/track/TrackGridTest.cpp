// Joining ends and filing junctions through the point grid must give exactly what the plain
// table-order scans give: the same links, the same moved end points (bit for bit), the same
// junctions with their segments in the same order. Checked on generated networks of
// thousands of pieces and on hand-placed ends at cell borders and extreme coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "NetworkGen.h"
#include "TrackMngr.h"
#include "TrackReference.h"
#include "VertexMngr.h"

namespace {

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

int Idx(const Segment* s) { return s ? static_cast<int>(s - gSegmentList) : -1; }

bool SameBits(const Point3D& a, const Point3D& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

struct SegmentState {
  int next[2];
  Point3D end[2];
};

struct JunctionState {
  Point3D pnt;
  Vector3D dir;
  std::vector<int> segs;
};

std::vector<SegmentState> SegmentsNow() {
  std::vector<SegmentState> out;
  for (int i = 0; i < gSegmentCnt; i++) {
    const Segment& g = gSegmentList[i];
    out.push_back({{Idx(g.nextSeg[0]), Idx(g.nextSeg[1])}, {g.endPnt[0], g.endPnt[1]}});
  }
  return out;
}

std::vector<JunctionState> ModuleJunctions() {
  std::vector<JunctionState> out;
  for (int n = 0; n < gJunctionCnt; n++) {
    const Junction& j = gJunctionList[n];
    JunctionState s{j.pnt, j.dir, {}};
    for (int k = 0; k < j.segCnt; k++) s.segs.push_back(Idx(j.segs[k]));
    out.push_back(s);
  }
  return out;
}

std::vector<JunctionState> PlainJunctions() {
  std::vector<JunctionState> out;
  for (const ReferenceJunction& r : ReferenceJunctions()) {
    JunctionState s{r.pnt, r.dir, {}};
    for (const Segment* g : r.segs) s.segs.push_back(Idx(g));
    out.push_back(s);
  }
  return out;
}

// Reports the first difference only; thousands of repeats help nobody.
void ExpectSameSegments(const std::vector<SegmentState>& want,
                        const std::vector<SegmentState>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); i++) {
    for (int e = 0; e < 2; e++) {
      if (want[i].next[e] != got[i].next[e] || !SameBits(want[i].end[e], got[i].end[e])) {
        ADD_FAILURE() << "segment " << i << " end " << e << ": plain scan links " << want[i].next[e]
                      << " at (" << want[i].end[e].x << ", " << want[i].end[e].y << "), grid links "
                      << got[i].next[e] << " at (" << got[i].end[e].x << ", " << got[i].end[e].y
                      << ")";
        return;
      }
    }
  }
}

void ExpectSameJunctions(const std::vector<JunctionState>& want,
                         const std::vector<JunctionState>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t n = 0; n < want.size(); n++) {
    if (!SameBits(want[n].pnt, got[n].pnt) || !SameBits(want[n].dir, got[n].dir) ||
        want[n].segs != got[n].segs) {
      testing::Message m;
      m << "junction " << n << ": plain (" << want[n].pnt.x << ", " << want[n].pnt.y << ") segs";
      for (int s : want[n].segs) m << " " << s;
      m << "; grid (" << got[n].pnt.x << ", " << got[n].pnt.y << ") segs";
      for (int s : got[n].segs) m << " " << s;
      ADD_FAILURE() << m;
      return;
    }
  }
}

struct Counts {
  int ends = 0, joined = 0, crowded = 0;
};

// Builds the pieces twice, joined once by the plain scan and once by the module, and
// compares links, end points and junctions. Returns what the network looked like.
Counts CompareBuilds(const std::function<void()>& addPieces) {
  InitVertexMngr();
  InitTrackMngr(0);
  addPieces();
  SegmentSplitTurnoutStraights();
  ReferenceSegmentConnectAll();
  SegmentSetDependentFields();
  const std::vector<SegmentState> plainSegs = SegmentsNow();

  InitVertexMngr();
  InitTrackMngr(0);
  addPieces();
  SegmentSplitTurnoutStraights();
  SegmentConnectAll();
  SegmentSetDependentFields();
  JunctionCreateAll();
  ExpectSameSegments(plainSegs, SegmentsNow());
  // The linear filing over the same (now identical) segments.
  const std::vector<JunctionState> plainJunctions = PlainJunctions();
  ExpectSameJunctions(plainJunctions, ModuleJunctions());

  Counts c;
  for (const SegmentState& s : plainSegs) {
    for (int e = 0; e < 2; e++) {
      c.ends++;
      c.joined += s.next[e] >= 0;
    }
  }
  for (const JunctionState& j : plainJunctions) c.crowded += j.segs.size() >= 3;
  return c;
}

// ---------------------------------------------------------------------------------------------
// Generated networks

struct GenCase {
  int sections;
  uint32_t seed;
  int jitter, turnouts, oddPieces;
  float sweepMax;
};

TEST(TrackGrid, GeneratedNetworksJoinAndFileAsThePlainScan) {
  const GenCase cases[] = {
      {2500, 1, 1, 1, 1, 45.0f}, {2500, 2, 1, 1, 1, 90.0f}, {2500, 3, 0, 1, 1, 30.0f},
      {2000, 5, 1, 0, 1, 20.0f}, {4000, 4, 1, 1, 1, 45.0f},
  };
  for (const GenCase& g : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << g.seed << ", " << g.sections << " pieces");
    const NetworkGenOptions opt{g.sections, g.seed, g.jitter, g.turnouts, g.oddPieces, g.sweepMax};
    const Counts c = CompareBuilds([&] { GenerateNetwork(&opt); });
    // The comparison means something only on a network with joints, dead ends and switches.
    EXPECT_GT(c.ends, 2 * g.sections);
    EXPECT_GT(c.joined, c.ends / 2);
    EXPECT_LT(c.joined, c.ends);
    if (g.turnouts) {
      EXPECT_GT(c.crowded, 10);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Hand-placed ends

const float kTolerances[6] = {0.01f, 0.1f, 1.0f, 10.0f, 20.0f, 40.0f};

struct PairExpect {
  int first, second;  // segment indices whose facing ends are meant to meet
  int joins;
};

// Two pieces in line along dir, the first ending at a, the second starting at b.
void AddPair(std::vector<PairExpect>* pairs, Point3D a, Point3D b, Vector3D dir, float len,
             int joins) {
  static int id = 1;
  const Point3D a0 = P(a.x - len * dir.i, a.y - len * dir.j, a.z);
  const Point3D b1 = P(b.x + len * dir.i, b.y + len * dir.j, b.z);
  AddSectionStraight(id++, &a0, &a);
  AddSectionStraight(id++, &b, &b1);
  pairs->push_back({gSegmentCnt - 2, gSegmentCnt - 1, joins});
}

void ExpectPairs(const std::vector<PairExpect>& pairs) {
  for (size_t i = 0; i < pairs.size(); i++) {
    const Segment* a = &gSegmentList[pairs[i].first];
    const Segment* b = &gSegmentList[pairs[i].second];
    EXPECT_EQ(pairs[i].joins ? b : nullptr, a->nextSeg[1]) << "pair " << i;
    EXPECT_EQ(pairs[i].joins ? a : nullptr, b->nextSeg[0]) << "pair " << i;
  }
}

// Ends straddling the borders of the grid's cells (cells are the pass's tolerance widened by
// 1%), lying exactly on them, and meeting across a cell corner.
std::vector<PairExpect> AddBorderPairs() {
  std::vector<PairExpect> pairs;
  const Vector3D east = P(1, 0), north = P(0, 1), diag = P(std::sqrt(0.5f), std::sqrt(0.5f));
  // Each pair on its own row, so that no free end of one comes within 40 of another's.
  float row = 0.0f;
  for (float tol : kTolerances) {
    const float cell = tol * 1.01f;
    for (int k : {-1000, -3, -1, 0, 1, 7, 5000}) {
      const float border = static_cast<float>(k) * cell;
      row += 4000.0f;
      const float y = std::floor(row / cell) * cell;  // a row on a cell border as well
      const float g = 0.9f * tol;
      // Across a vertical border, just inside the tolerance, and just outside the last one.
      AddPair(&pairs, P(border - g / 2, y), P(border + g / 2, y), east, 100.0f, 1);
      AddPair(&pairs, P(border - 0.499f * tol, y + 400), P(border + 0.499f * tol, y + 400), east,
              100.0f, 1);
      if (tol == 40.0f) {
        AddPair(&pairs, P(border - 20.5f, y + 800), P(border + 20.5f, y + 800), east, 100.0f, 0);
      }
      // One end on the border itself.
      AddPair(&pairs, P(border, y + 1200), P(border + g, y + 1200), east, 100.0f, 1);
      AddPair(&pairs, P(border - g, y + 1600), P(border, y + 1600), east, 100.0f, 1);
      // Across a horizontal border, and across a corner.
      AddPair(&pairs, P(border + 400, y - g / 2), P(border + 400, y + g / 2), north, 100.0f, 1);
      const float d = 0.3f * tol;
      AddPair(&pairs, P(border - d, y - d + 2400), P(border + d, y + d + 2400), diag, 100.0f, 1);
    }
  }
  return pairs;
}

TEST(TrackGrid, EndsAtCellBordersJoinAsThePlainScan) {
  std::vector<PairExpect> pairs;
  const Counts c = CompareBuilds([&] { pairs = AddBorderPairs(); });
  ExpectPairs(pairs);
  EXPECT_GT(c.joined, 0);
}

// Far from the origin floats are coarse: ends meet only where their coordinates allow.
std::vector<PairExpect> AddFarPairs() {
  std::vector<PairExpect> pairs;
  const Vector3D east = P(1, 0), west = P(-1, 0), north = P(0, 1);
  struct Far {
    float x;
    int nextJoins;  // whether ends one float step apart are joined
  } fars[] = {{1e7f, 1},  {1e8f, 1},  {3e8f, 1},  {1e9f, 0},   {1e12f, 0}, {1e14f, 0},
              {3e38f, 0}, {-1e7f, 1}, {-3e8f, 1}, {-1e12f, 0}, {-3e38f, 0}};
  float y = -50000.0f;
  for (const Far& f : fars) {
    const float len = std::fabs(f.x) > 1e9f ? std::fabs(f.x) / 8.0f : 1000.0f;
    const float up = std::nextafter(f.x, std::numeric_limits<float>::infinity());
    y -= 5000.0f;
    AddPair(&pairs, P(f.x, y), P(f.x, y), east, len, 1);
    AddPair(&pairs, P(f.x, y + 1000), P(up, y + 1000), east, len, f.nextJoins);
    AddPair(&pairs, P(f.x, y + 2000), P(f.x, y + 2000), west, len, 1);
    // Both coordinates far out.
    AddPair(&pairs, P(f.x, f.x), P(f.x, f.x), north, len, 1);
  }
  // Signed zeros: equal in value, not in bits; both ends end up at +0.
  AddPair(&pairs, P(-0.0f, 7000), P(0.0f, 7000), east, 100.0f, 1);
  AddPair(&pairs, P(5000, -0.0f), P(5000, 0.0f), north, 100.0f, 1);
  return pairs;
}

TEST(TrackGrid, FarAndSignedZeroEndsJoinAsThePlainScan) {
  std::vector<PairExpect> pairs;
  CompareBuilds([&] { pairs = AddFarPairs(); });
  ExpectPairs(pairs);
  const Segment& zeroA = gSegmentList[pairs[pairs.size() - 2].first];
  EXPECT_FALSE(std::signbit(zeroA.endPnt[1].x));
}

// Points that are not finite are near nothing, in the grid as in the plain scan.
TEST(TrackGrid, EndsThatAreNotFiniteStayFree) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CompareBuilds([&] {
    const Point3D pts[][2] = {
        {P(0, 0), P(inf, 0)},        {P(inf, 0), P(200, 0)},       {P(0, 100), P(nan, 100)},
        {P(nan, 100), P(0, 200)},    {P(inf, inf), P(-inf, -inf)}, {P(300, 0), P(300, 0, nan)},
        {P(300, 0, nan), P(400, 0)}, {P(500, 0), P(600, 0)},
    };
    int id = 1;
    for (const auto& s : pts) AddSectionStraight(id++, &s[0], &s[1]);
  });
  for (int i = 0; i < 7; i++) {
    for (int e = 0; e < 2; e++) {
      const Point3D& p = gSegmentList[i].endPnt[e];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        EXPECT_EQ(nullptr, gSegmentList[i].nextSeg[e]) << i << " " << e;
      }
    }
  }
}

// Junctions are found within 2.0 on each axis; the grid's cells are a little wider. Ends
// 2.0 apart across a cell border, on parallel pieces that are not joined, share a junction.
TEST(TrackGrid, JunctionsAcrossCellBordersAsThePlainScan) {
  const float cell = 2.0f * 1.025f;
  int crowded = 0;
  CompareBuilds([&] {
    int id = 1;
    float base = 0.0f;
    for (int k : {-400, -2, -1, 0, 1, 2, 9, 123457}) {
      const float b = static_cast<float>(k) * cell;
      base += 5000.0f;
      for (int row = 0; row < 3; row++) {
        // Rows on cell borders in y as well as in x.
        const float y = std::floor((base + 500.0f * row) / cell) * cell;
        // Four parallel pieces ending around (b, y): not joinable (same direction).
        const Point3D ends[4] = {P(b - 1.0f, y), P(b + 1.0f, y), P(b, y - 1.0f),
                                 P(b + 1.0f, y + 1.0f)};
        for (const Point3D& e : ends) {
          const Point3D s = P(e.x - 100.0f, e.y + 0.5f * row);
          AddSectionStraight(id++, &s, &e);
        }
        // And two just out of reach.
        const Point3D out1 = P(b + 2.01f, y), out2 = P(b - 1.0f, y - 2.01f);
        for (const Point3D& e : {out1, out2}) {
          const Point3D s = P(e.x - 100.0f, e.y);
          AddSectionStraight(id++, &s, &e);
        }
      }
    }
  });
  for (int n = 0; n < gJunctionCnt; n++) crowded += gJunctionList[n].segCnt >= 4;
  EXPECT_GT(crowded, 0);
}

}  // namespace
