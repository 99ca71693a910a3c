// Geometry around the terrain and the decorations: the edge walk of the surrounds, the ring
// distances, heights and normals of valley, crater and shore, the table skirt, the big planes,
// the sky, billboard and focal-marker geometry, and what each display mode moves per frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

// Checks the scenery's geometry and its per-frame changes against values worked out for a small
// level grid. The fixture puts the shared globals into a known state before each test; Build then
// makes empty tables, starts the scenery, sets layout and grid size, adds the heights and prepares
// the terrain, in that order. The geometry tests read vertices back through the polygon ids kept
// in globals and compare positions, normals and colours. The last tests run frames and watch the
// cloud angle, water height, drift and frame counter.
constexpr uint32_t kVT1 = 3, kVT2 = 4, kMisc = 5;
// Layout 2000 x 1000 (size 2000) over a level grid of 3 rows x 5 columns spaced 500: the drawn
// terrain spans columns 0 to 3, x 0 to 1500, and rows 0 to 2, y 0 to 1000.
constexpr float kWid = 2000.0f, kHgt = 1000.0f, kGrid = 500.0f;
constexpr int kRows = 3, kCols = 5;
const Point3D kCentre = {1000.0f, 500.0f, 0.0f};

// Expected colour byte for component c under shade k: the product is scaled to 255, clamped and
// then cut off, not rounded, so c 0.5 at k 1 gives 127.5 and ends as 127.
int ShadedByte(float c, float k) {
  const float v = k * c * 255.0f;
  // The negated comparison also sends NaN to 0 instead of letting it reach the cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v);
}

struct RowCol {
  int row, col;
};

// The edge of the drawn 3 x 5 terrain, walked once round; corners come twice.
const std::vector<RowCol> kEdgeWalk = {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
                                       {2, 3}, {1, 3}, {0, 3}, {0, 3}, {0, 2}, {0, 1}, {0, 0}};

// Scenery, texture and vertex state live in globals, so a new fixture object alone resets nothing;
// SetUp and TearDown have to do it.
class ScenerySurroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextureMngrInit();
    InitTrackMngr(0);
    std::memset(zValList, 0, sizeof(zValList));
    ScenerySetMode(SCENERY_VALLEY_DRY);
    // Set ahead of Build because the ring tests expect SAND in the vertices Build made, without
    // setting the colour again.
    std::memcpy(gSceneryColor, SAND, sizeof(gSceneryColor));
    gDarkenSlopes = 1;
    gWaterHgtDelta = 0.005f;
    gWaterHorOffset = 0.0f;
    gCloudAng = 0.0f;
    gSceneryFrameCnt = 0;
    Build();
    // Frames are drawn here only for what they change; keep the drawing itself small.
    glViewport(0, 0, 1, 1);
  }
  void TearDown() override {
    TextureMngrInit();
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glViewport(0, 0, 256, 256);
  }

  // Fresh tables, initialisation and the level terrain with all its surrounds; corner
  // (row 0, column 0) at height corner.
  static void Build(float corner = 0.0f) {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    CaptureStdoutBegin();
    InitSceneryMngr(kVT1, kVT2, kMisc);
    // Whatever the start prints is dropped unread; these tests look only at the state it leaves.
    CaptureStdoutEnd();
    NewTrackLayout(kWid, kHgt);
    ScenerySetSize(kRows, kCols, kGrid, kWid, kHgt);
    for (int r = 0; r < kRows; r++) {
      for (int c = 0; c < kCols; c++) {
        // The point carries only a height; its place comes from row and column. Heights go in 5
        // above what the tests expect back: 5 ends as 0, and a corner of 400 goes in as 405 and is
        // read back as 400.
        Point3D p = {0.0f, 0.0f, (r == 0 && c == 0 ? corner : 0.0f) + 5.0f};
        SceneryAddPoint(&p, r, c);
      }
    }
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
  }

  // The vertices of a non-indexed polygon of the scenery's third table.
  static std::vector<Vertex> Vertices(int32_t pid) {
    std::vector<Vertex> out;
    // An id of -1, meaning no such polygon, or one past the table gives an empty result, so a
    // caller that then checks the size or emptiness fails there instead of reading outside the
    // table.
    if (pid < 0 || pid >= gPolygonCnt[kMisc]) return out;
    const Polygon* p = PolygonPtr(kMisc, pid);
    EXPECT_EQ(p->indexed, 0u);
    for (uint32_t i = 0; i < p->vertexCnt; i++) {
      out.push_back(*VertexPtr(kMisc, static_cast<int32_t>(p->firstVertex + i)));
    }
    return out;
  }
  // Column gives x and row gives y. The height is 0 even for a raised corner, which is enough for
  // ExpectOnRay because it looks only at x and y.
  static Point3D GridPnt(const RowCol& rc) { return {kGrid * rc.col, kGrid * rc.row, 0.0f}; }
  static float HorizontalDist(const Point3D& p) {
    return std::hypot(p.x - kCentre.x, p.y - kCentre.y);
  }
  // Whether p lies on the half-line from the centre through the grid point, seen from above.
  static void ExpectOnRay(const Point3D& p, const RowCol& rc) {
    const Point3D g = GridPnt(rc);
    const float gx = g.x - kCentre.x, gy = g.y - kCentre.y;
    const float px = p.x - kCentre.x, py = p.y - kCentre.y;
    // Dot product over both lengths, the cosine of the angle between the two directions. It is 1
    // only for the same direction; a point on the opposite side gives -1. The tolerance allows
    // about a quarter of a degree. The grid point must not be the centre itself, which would
    // divide by zero: row 1, column 2 is there, but the edge walk does not pass through it.
    const float cosAng = (gx * px + gy * py) / (std::hypot(gx, gy) * std::hypot(px, py));
    EXPECT_NEAR(cosAng, 1.0f, 1e-5f)
        << "(" << p.x << ", " << p.y << ") for row " << rc.row << ", column " << rc.col;
  }
  // Appends an entry to the texture list without loading a file; the id is just a number to look
  // for later. Geometry built earlier does not pick it up, so callers run Build afterwards.
  static void RegisterTexture(const char* rel, uint32_t id) {
    const int i = gTextureFileCnt++;
    std::snprintf(gTexFile[i].relPath, sizeof(gTexFile[i].relPath), "%s", rel);
    gTexID[i] = id;
  }
};

// ---------------------------------------------------------------------------------------------
// Surrounds

TEST_F(ScenerySurroundTest, EverySurroundWalksTheTerrainEdgeOnceWithCornersTwice) {
  struct Surround {
    const char* name;
    int32_t id;
    bool taper;  // the first vertex of each pair is the terrain vertex of the edge point
  };
  const Surround surrounds[] = {
      {"shore", gSceneryShoreID, true},         {"table", gSceneryTableID, true},
      {"valley 0", gSceneryValleyID[0], true},  {"valley 1", gSceneryValleyID[1], false},
      {"valley 3", gSceneryValleyID[3], false}, {"crater 0", gSceneryCraterID[0], true},
      {"crater 2", gSceneryCraterID[2], false}};
  for (const Surround& s : surrounds) {
    SCOPED_TRACE(s.name);
    ASSERT_GE(s.id, 0);
    const Polygon* p = PolygonPtr(kMisc, s.id);
    EXPECT_EQ(p->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(p->tid, 0u);
    std::vector<RowCol> walk = kEdgeWalk;
    if (s.id == gSceneryTableID) walk.push_back({0, 0});  // the skirt closes its strip
    const std::vector<Vertex> v = Vertices(s.id);
    // Each edge point gives an inner and an outer vertex: 14 points make 28 vertices, and the
    // skirt with its closing point 30.
    ASSERT_EQ(v.size(), 2 * walk.size());
    for (size_t k = 0; k < walk.size(); k++) {
      SCOPED_TRACE("pair " + std::to_string(k));
      const Point3D g = GridPnt(walk[k]);
      if (s.taper) {
        EXPECT_EQ(v[2 * k].pnt.x, g.x);
        EXPECT_EQ(v[2 * k].pnt.y, g.y);
        EXPECT_EQ(v[2 * k].pnt.z, 0.0f);
      } else {
        // Outer rings start away from the terrain, so only the direction from the centre is
        // checked here, not the distance.
        ExpectOnRay(v[2 * k].pnt, walk[k]);
      }
      if (s.id != gSceneryTableID) ExpectOnRay(v[2 * k + 1].pnt, walk[k]);
      for (int i = 0; i < 2; i++) {
        // Texture coordinates come from the position alone, one repeat per 1 / 0.0009 = 1111
        // units, so pieces that meet at a point agree on the texture there.
        EXPECT_FLOAT_EQ(v[2 * k + i].tex[0], 0.0009f * v[2 * k + i].pnt.x);
        EXPECT_FLOAT_EQ(v[2 * k + i].tex[1], 0.0009f * v[2 * k + i].pnt.y);
      }
    }
  }
}

TEST_F(ScenerySurroundTest, RingsLieAtTheirDistancesHeightsAndShades) {
  struct Ring {
    const char* name;
    int32_t id;
    float innerDist, innerHgt, innerNz;  // innerDist < 0: the inner vertex is the terrain's
    float outerDist, outerHgt, outerNz;
  };
  const float shore = 0.7f * std::sqrt(kWid * kWid + kHgt * kHgt);  // 1565.2
  // Each ring starts at the distance and height where the one before it ended, so there is no gap
  // between them. The shade normally carries on as well (valley: 0.8, then 0.7 times as much per
  // ring), except in the crater, where ring 1 ends at 0.42 and ring 2 starts at 0.8 on the same
  // points.
  const Ring rings[] = {
      {"valley 0", gSceneryValleyID[0], -1, 0, 1, 1400, 200, 0.8f},
      {"valley 1", gSceneryValleyID[1], 1400, 200, 0.8f, 2200, 500, 0.56f},
      {"valley 2", gSceneryValleyID[2], 2200, 500, 0.56f, 3000, 700, 0.392f},
      {"valley 3", gSceneryValleyID[3], 3000, 700, 0.392f, 4000, 650, 0.2744f},
      {"crater 0", gSceneryCraterID[0], -1, 0, 1, 1400, 200, 0.6f},
      {"crater 1", gSceneryCraterID[1], 1400, 200, 0.6f, 1600, 800, 0.42f},
      {"crater 2", gSceneryCraterID[2], 1600, 800, 0.8f, 3000, 900, 0.56f},
      {"crater 3", gSceneryCraterID[3], 3000, 900, 0.56f, 4000, 900, 0.28f},
      {"shore", gSceneryShoreID, -1, 0, 1, shore, -150, 0.5f},
  };
  for (const Ring& r : rings) {
    SCOPED_TRACE(r.name);
    const std::vector<Vertex> v = Vertices(r.id);
    ASSERT_EQ(v.size(), 2 * kEdgeWalk.size());
    for (size_t k = 0; k < v.size(); k += 2) {
      SCOPED_TRACE("pair " + std::to_string(k / 2));
      struct End {
        const Vertex& v;
        float dist, hgt, nz;
      };
      const End ends[2] = {{v[k], r.innerDist, r.innerHgt, r.innerNz},
                           {v[k + 1], r.outerDist, r.outerHgt, r.outerNz}};
      for (const End& e : ends) {
        // Terrain edge points lie anywhere from 500 to 1118 from the centre, so there is no single
        // distance to compare; their height and shade are still checked.
        if (e.dist >= 0) {
          EXPECT_NEAR(HorizontalDist(e.v.pnt), e.dist, 0.05f);
        }
        EXPECT_FLOAT_EQ(e.v.pnt.z, e.hgt);
        // The normals point straight up but are shorter than 1: their length serves as the
        // brightness of the ring, not as a slope.
        EXPECT_FLOAT_EQ(e.v.nrm.i, 0.0f);
        EXPECT_FLOAT_EQ(e.v.nrm.j, 0.0f);
        EXPECT_NEAR(e.v.nrm.k, e.nz, 1e-6f);
        // One step of tolerance, since the cut-off to a whole byte can fall either way when the
        // product lies close to a whole number.
        for (int c = 0; c < 3; c++) EXPECT_NEAR(e.v.clr[c], ShadedByte(SAND[c], e.nz), 1);
        EXPECT_EQ(e.v.clr[3], 255);
      }
    }
  }
  // The outermost valley ring meets the sky dome's rim.
  EXPECT_FLOAT_EQ(ScenerySkyDomeRadius(), 4000.0f);
}

// A ring's distance is measured along the sloping line from the centre to the grid point, while
// its height is fixed. With the corner at 400 the line is 1187.4 long and 1118.0 seen from above,
// so the ring at 1400 reaches only 1400 x 1118.0 / 1187.4 = 1318.2 horizontally but still stands
// at 200.
TEST_F(ScenerySurroundTest, RingDirectionRunsFromTheCentreToTheRaisedGridPoint) {
  Build(400.0f);
  // From (1000, 500, 0) to (0, 0, 400): the rings' horizontal reach shrinks by the climb.
  const float full = std::sqrt(1000.0f * 1000.0f + 500.0f * 500.0f + 400.0f * 400.0f);
  const float flat = std::hypot(1000.0f, 500.0f);
  struct Ring {
    int32_t id;
    float dist, hgt;
  };
  const Ring rings[] = {{gSceneryValleyID[0], 1400, 200},
                        {gSceneryValleyID[3], 4000, 650},
                        {gSceneryCraterID[1], 1600, 800}};
  for (const Ring& r : rings) {
    const std::vector<Vertex> v = Vertices(r.id);
    ASSERT_EQ(v.size(), 2 * kEdgeWalk.size());
    const Point3D& outer = v[1].pnt;  // pair 0 is the corner (0, 0)
    EXPECT_NEAR(HorizontalDist(outer), r.dist * flat / full, 0.05f);
    EXPECT_FLOAT_EQ(outer.z, r.hgt);
    ExpectOnRay(outer, {0, 0});
  }
  // The terrain vertex keeps its own height.
  EXPECT_FLOAT_EQ(Vertices(gSceneryValleyID[0])[0].pnt.z, 400.0f);
}

TEST_F(ScenerySurroundTest, TableSkirtHangsToMinusHundredInDarkGreyWhateverTheGroundColour) {
  // Level, and with a raised corner whose slope darkens the skirt's top there.
  for (float corner : {0.0f, 400.0f}) {
    Build(corner);
    for (const float* clr : {SAND, GRASS}) {
      SCOPED_TRACE("corner " + std::to_string(corner) + (clr == SAND ? ", SAND" : ", GRASS"));
      // SAND is already in place from SetUp, so the GRASS pass is the one that shows a colour
      // change leaving the skirt dark grey.
      ScenerySetColor(clr);
      const std::vector<Vertex> v = Vertices(gSceneryTableID);
      ASSERT_EQ(v.size(), 2 * kEdgeWalk.size() + 2);
      int darkened = 0;
      for (size_t k = 0; k < v.size(); k += 2) {
        SCOPED_TRACE("pair " + std::to_string(k / 2));
        const Vertex& top = v[k];
        const Vertex& low = v[k + 1];
        EXPECT_EQ(low.pnt.x, top.pnt.x);
        EXPECT_EQ(low.pnt.y, top.pnt.y);
        EXPECT_EQ(low.pnt.z, -100.0f);
        EXPECT_EQ(top.pnt.z, SceneryGetHeight(top.pnt.x, top.pnt.y));
        EXPECT_EQ(low.nrm.k, 1.0f);
        for (int c = 0; c < 3; c++) {
          EXPECT_EQ(low.clr[c], ShadedByte(DKGRAY[c], 1.0f));
          EXPECT_EQ(top.clr[c], ShadedByte(DKGRAY[c], top.nrm.k));
        }
        // The lower vertex has full brightness, so a darker top means that the terrain's normal
        // there leans away from vertical.
        darkened += top.clr[0] < low.clr[0] ? 1 : 0;
      }
      // Level ground must darken no pair at all, the raised corner at least one.
      EXPECT_EQ(darkened > 0, corner > 0.0f);
    }
  }
}

TEST_F(ScenerySurroundTest, GroundColourReachesEveryGroundPolygonShadedByItsNormal) {
  ScenerySetColor(GRASS);
  // The skirt is left out because it keeps its dark grey under any ground colour.
  std::vector<int32_t> ids = {gSceneryPlaneID, gSceneryShoreID};
  for (int i = 0; i < SURROUND_RINGS; i++) {
    ids.push_back(gSceneryValleyID[i]);
    ids.push_back(gSceneryCraterID[i]);
  }
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    const std::vector<Vertex> v = Vertices(id);
    // A missing polygon gives an empty list, which the loop below would pass without a single
    // check.
    ASSERT_FALSE(v.empty());
    for (const Vertex& x : v) {
      for (int c = 0; c < 3; c++) ASSERT_NEAR(x.clr[c], ShadedByte(GRASS[c], x.nrm.k), 1);
    }
  }
}

// A terrain of one column, or of no rows, still has an edge over the clamped indices: the
// walk's pairs are 2 x rows + 2 x (columns - 1). Only a grid with neither gets no surround.
TEST_F(ScenerySurroundTest, SurroundsFollowEveryTerrainEdgeEvenAThinOne) {
  // The pair counts follow the formula above: 3 x 1 gives 6 + 0 and 0 x 5 gives 0 + 8. The
  // fixture's own 3 x 5 grid gives 6 + 8 = 14, the length of kEdgeWalk. For 0 x 0 the formula
  // would fall below zero, so it counts as no edge.
  struct Case {
    int rows, cols;
    size_t pairs;  // edge pairs of the walk; the table skirt adds its closing pair
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{0, 1, 0}, Case{3, 1, 6}, Case{1, 1, 2}, Case{0, 5, 8}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    // Each case starts from empty tables, so no id or vertex of the previous grid can satisfy the
    // checks. No heights are added, which is why only x, y and finiteness are examined below.
    InitVertexMngr();
    CaptureStdoutBegin();
    InitSceneryMngr(kVT1, kVT2, kMisc);
    CaptureStdoutEnd();
    ScenerySetSize(c.rows, c.cols, kGrid, kWid, kHgt);
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
    std::vector<int32_t> ids = {gSceneryTableID, gSceneryShoreID};
    for (int i = 0; i < SURROUND_RINGS; i++) {
      ids.push_back(gSceneryValleyID[i]);
      ids.push_back(gSceneryCraterID[i]);
    }
    for (int32_t id : ids) {
      if (c.pairs == 0) {
        // With no edge to follow, the ids have to be -1 and not point at an empty polygon.
        EXPECT_EQ(id, -1);
        continue;
      }
      ASSERT_GE(id, 0);
      const size_t pairs = c.pairs + (id == gSceneryTableID ? 1 : 0);
      const std::vector<Vertex> v = Vertices(id);
      ASSERT_EQ(v.size(), 2 * pairs);
      for (const Vertex& x : v) {
        for (float f : {x.pnt.x, x.pnt.y, x.pnt.z, x.nrm.i, x.nrm.j, x.nrm.k}) {
          // Directions and normals involve dividing by a length; on a thin grid a zero length
          // would show up here as NaN or infinity.
          ASSERT_TRUE(std::isfinite(f));
        }
      }
      if (id == gSceneryTableID || id == gSceneryShoreID) {
        // The inner vertex of each pair is a grid point of the edge (column 0 of a single
        // column, row 0 of a grid without rows).
        for (size_t k = 0; k < pairs; k++) {
          if (c.cols == 1) {
            EXPECT_EQ(v[2 * k].pnt.x, 0.0f);
          }
          if (c.rows == 0) {
            EXPECT_EQ(v[2 * k].pnt.y, 0.0f);
          }
          // An upper limit only: it allows the last grid column, although the fixture's grid is
          // drawn just to the column before it. The max keeps the limit at 0 for a grid without
          // columns or, below, without rows.
          EXPECT_LE(v[2 * k].pnt.x, kGrid * static_cast<float>(std::max(0, c.cols - 1)));
          EXPECT_LE(v[2 * k].pnt.y, kGrid * static_cast<float>(std::max(0, c.rows - 1)));
        }
      }
    }
    for (int mode = 0; mode <= 6; mode++) {
      ScenerySetMode(mode);
      SceneryDrawAll();  // a thin or missing edge must not be a fault
    }
  }
}

// SetUp has already built a full terrain, so the ids hold real values when the tables are emptied.
// Were they kept, a colour change would follow them into the new tables and repaint whatever fixed
// geometry now sits at those places.
TEST_F(ScenerySurroundTest, ReinitialisationForgetsTheOldLayoutsGeometry) {
  // A layout without terrain after one with: the fresh tables hold only the fixed geometry,
  // which a colour change must leave alone.
  InitVertexMngr();
  CaptureStdoutBegin();
  InitSceneryMngr(kVT1, kVT2, kMisc);
  CaptureStdoutEnd();
  EXPECT_EQ(gTerrainGroupID1, -1);
  EXPECT_EQ(gTerrainGroupID2, -1);
  EXPECT_EQ(gSceneryTableID, -1);
  EXPECT_EQ(gSceneryShoreID, -1);
  for (int i = 0; i < SURROUND_RINGS; i++) {
    EXPECT_EQ(gSceneryValleyID[i], -1);
    EXPECT_EQ(gSceneryCraterID[i], -1);
  }
  ScenerySetColor(GRASS);
  const Polygon* plane = PolygonPtr(kMisc, gSceneryPlaneID);
  const int kept[][3] = {{255, 255, 255}, {178, 178, 178}, {255, 0, 0}};  // WHITE, LTGRAY, RED
  for (int32_t i = 0; i < gVertexCnt[kMisc]; i++) {
    // The ground plane is fixed geometry too, but it takes the ground colour, so its vertices are
    // passed over.
    if (i >= static_cast<int32_t>(plane->firstVertex) &&
        i < static_cast<int32_t>(plane->firstVertex + plane->vertexCnt)) {
      continue;
    }
    const Vertex* v = VertexPtr(kMisc, i);
    bool known = false;
    for (const auto& k : kept) {
      known = known || (v->clr[0] == k[0] && v->clr[1] == k[1] && v->clr[2] == k[2]);
    }
    ASSERT_TRUE(known) << "vertex " << i << " recoloured to " << int(v->clr[0]) << ", "
                       << int(v->clr[1]) << ", " << int(v->clr[2]);
  }
  // With the ids at -1, drawing has to cope with the absent terrain and surrounds in each mode,
  // the unknown mode 6 included.
  for (int mode = 0; mode <= 6; mode++) {
    ScenerySetMode(mode);
    SceneryDrawAll();
  }
}

TEST_F(ScenerySurroundTest, BigPlanesCoverTheirSquareOnceAtTheirHeight) {
  struct Plane {
    const char* name;
    int32_t id;
    float hgt, nz;
    const float* clr;
    float shade;
  };
  // The ground plane has the same height, -150, and the same shade, 0.5, as the outer edge of the
  // shore, so the shore runs into it without a step.
  const Plane planes[] = {{"ground", gSceneryPlaneID, -150.0f, 0.5f, SAND, 0.5f},
                          {"water", gWaterPlaneID, 0.0f, 1.0f, TRANS, 1.0f}};
  constexpr float kSize = 20000.0f, kStep = 4000.0f;
  for (const Plane& p : planes) {
    SCOPED_TRACE(p.name);
    const std::vector<Vertex> v = Vertices(p.id);
    // Both planes are 10 x 10 cells in a single strip: ten rows of cells with 11 pairs each make
    // 220 vertices.
    ASSERT_EQ(v.size(), 220u);
    EXPECT_EQ(PolygonPtr(kMisc, p.id)->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
    std::vector<int> used(121, 0);
    for (const Vertex& x : v) {
      EXPECT_EQ(x.pnt.z, p.hgt);
      EXPECT_EQ(x.nrm.k, p.nz);
      for (int c = 0; c < 3; c++) EXPECT_EQ(x.clr[c], ShadedByte(p.clr[c], p.shade));
      // Alpha is expected unshaded, even on the ground plane whose colour is halved.
      EXPECT_EQ(x.clr[3], ShadedByte(p.clr[3], 1.0f));
      const float fi = (x.pnt.x + kSize) / kStep, fj = (x.pnt.y + kSize) / kStep;
      // Exact comparison works here because multiples of 4000 of this size have no rounding error
      // in a float.
      ASSERT_EQ(fi, std::round(fi));
      ASSERT_EQ(fj, std::round(fj));
      // Has to stop the test on failure, since both values index the array of 121 just below.
      ASSERT_TRUE(fi >= 0 && fi <= 10 && fj >= 0 && fj <= 10) << x.pnt.x << ", " << x.pnt.y;
      used[static_cast<int>(fj) * 11 + static_cast<int>(fi)] = 1;
    }
    for (int k = 0; k < 121; k++) EXPECT_EQ(used[k], 1) << "lattice point " << k;
    // The strip's triangles add up to the square: no cell is missed or covered twice.
    double area = 0.0;
    // 220 vertices make 218 triangles. The 100 cells need 200 of them, 8,000,000 each, which
    // already gives the full 1.6 billion; the other 18, two at each of the nine row changes, must
    // therefore be flat. Areas are added without sign, so an overlap cannot cancel out.
    for (size_t k = 2; k < v.size(); k++) {
      const Point3D &a = v[k - 2].pnt, &b = v[k - 1].pnt, &c = v[k].pnt;
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
    }
    EXPECT_DOUBLE_EQ(area, 4.0 * kSize * kSize);
  }
}

// ---------------------------------------------------------------------------------------------
// Decorations

TEST_F(ScenerySurroundTest, SkyIsTwoBandsOfAHalfDomeOfUnitSize) {
  // A decoy ahead of the wanted entry: id 77 can then come only from matching the path, not from
  // taking the first texture.
  RegisterTexture("Textures/Other/first.raw", 900);
  RegisterTexture("Textures/Sky/LightClouds.raw", 77);
  // Texture ids are stored in the polygons when they are made, so the SetUp geometry has to be
  // built again after registering.
  Build();
  ASSERT_GE(gSkySegmentID, 0);
  const PolygonGroup* g = PolygonGroupPtr(kMisc, gSkySegmentID);
  ASSERT_EQ(g->polygonCnt, 2u);
  // Per band: radius, height and texture t of the two vertices of each step.
  const float radius[2][2] = {{0.9f, 1.0f}, {0.3f, 0.9f}};
  // The bands meet at radius 0.9, height 0.7 and texture t 0.5. The upper one stops at radius 0.3,
  // which leaves the dome open at the top.
  const float height[2][2] = {{0.7f, 0.0f}, {1.0f, 0.7f}};
  const float texT[2][2] = {{0.5f, 1.0f}, {0.0f, 0.5f}};
  for (int band = 0; band < 2; band++) {
    SCOPED_TRACE(band);
    const int32_t pid = static_cast<int32_t>(g->firstPolygon) + band;
    EXPECT_EQ(PolygonPtr(kMisc, pid)->tid, 77u);
    const std::vector<Vertex> v = Vertices(pid);
    // 36 steps of 5 degrees cover 180 degrees and need 37 pairs, hence 74 vertices; at step 18 the
    // angle is 90 degrees and the texture is half used.
    ASSERT_EQ(v.size(), 74u);
    for (int i = 0; i <= 36; i++) {
      const double a = i * 5.0 * 3.14159265358979 / 180.0;
      for (int k = 0; k < 2; k++) {
        const Vertex& x = v[2 * i + k];
        EXPECT_NEAR(x.pnt.x, radius[band][k] * std::cos(a), 1e-5);
        EXPECT_NEAR(x.pnt.y, radius[band][k] * std::sin(a), 1e-5);
        EXPECT_FLOAT_EQ(x.pnt.z, height[band][k]);
        EXPECT_FLOAT_EQ(x.tex[0], i / 36.0f);
        EXPECT_FLOAT_EQ(x.tex[1], texT[band][k]);
        EXPECT_EQ(x.nrm.k, 1.0f);
        // No component can exceed 255, so the sum is reached only if all four are full.
        EXPECT_EQ(x.clr[0] + x.clr[1] + x.clr[2] + x.clr[3], 4 * 255);
      }
    }
  }
}

TEST_F(ScenerySurroundTest, SkyDomeRadiusIsTwiceTheLayoutSize) {
  struct Case {
    float w, h, radius;
  };
  // The longer side counts, whichever it is: 600 x 1500 gives 2 x 1500 = 3000, the same as 1500 x
  // 800. An empty layout gives 0.
  for (const Case& c :
       {Case{1500, 800, 3000}, Case{600, 1500, 3000}, Case{2000, 1000, 4000}, Case{0, 0, 0}}) {
    NewTrackLayout(c.w, c.h);
    EXPECT_FLOAT_EQ(ScenerySkyDomeRadius(), c.radius) << c.w << " x " << c.h;
  }
}

TEST_F(ScenerySurroundTest, EachBillboardShowsItsOwnPictureInAnOpenFrameOnAPost) {
  // Again a decoy, so that a billboard that simply took the first texture would show id 900.
  RegisterTexture("Textures/Other/first.raw", 900);
  for (int i = 0; i < BILLBOARD_CNT; i++) {
    // File names count from 1 and billboards from 0: Billboard1 gets id 500 and must appear on
    // billboard 0.
    RegisterTexture(("Textures/Billboard/Billboard" + std::to_string(i + 1) + ".raw").c_str(),
                    500 + i);
  }
  Build();
  for (int b = 0; b < BILLBOARD_CNT; b++) {
    SCOPED_TRACE("billboard " + std::to_string(b));
    // Pictures: two quads facing +x and -x, 300 wide and 208 high.
    const PolygonGroup* pictures = PolygonGroupPtr(kMisc, gBillboardID[b][2]);
    ASSERT_EQ(pictures->polygonCnt, 2u);
    for (uint32_t q = 0; q < 2; q++) {
      const int32_t pid = static_cast<int32_t>(pictures->firstPolygon + q);
      EXPECT_EQ(PolygonPtr(kMisc, pid)->tid, 500u + b);
      // The first quad is the +x face at x 5, the second the -x face at x -5.
      const float side = q == 0 ? 5.0f : -5.0f;
      for (const Vertex& x : Vertices(pid)) {
        EXPECT_EQ(x.pnt.x, side);
        EXPECT_EQ(std::fabs(x.pnt.y), 150.0f);
        EXPECT_TRUE(x.pnt.z == 330.0f || x.pnt.z == 538.0f) << x.pnt.z;
        EXPECT_NEAR(x.nrm.i, side / 5.0f, 1e-6f) << "faces outward";
        EXPECT_EQ(x.clr[0] + x.clr[1] + x.clr[2], 3 * 255);
      }
    }
    // Frame: four untextured light grey quads round the picture, long sides open.
    const PolygonGroup* frame = PolygonGroupPtr(kMisc, gBillboardID[b][1]);
    ASSERT_EQ(frame->polygonCnt, 4u);
    int ends = 0, caps = 0;
    for (uint32_t q = 0; q < 4; q++) {
      const int32_t pid = static_cast<int32_t>(frame->firstPolygon + q);
      EXPECT_EQ(PolygonPtr(kMisc, pid)->tid, 0u);
      const std::vector<Vertex> v = Vertices(pid);
      ASSERT_EQ(v.size(), 4u);
      for (const Vertex& x : v) {
        // The frame stands 20 out on each side against the pictures' 5 and is 1 larger all round
        // (151 against 150, 329 and 539 against 330 and 538), so no frame surface coincides with a
        // picture.
        EXPECT_EQ(std::fabs(x.pnt.x), 20.0f);
        EXPECT_EQ(std::fabs(x.pnt.y), 151.0f);
        EXPECT_TRUE(x.pnt.z == 329.0f || x.pnt.z == 539.0f) << x.pnt.z;
        EXPECT_EQ(x.clr[0], ShadedByte(LTGRAY[0], 1.0f));
      }
      // Quads are sorted by their normal: along y they close the ends, along z the top and bottom.
      // Two of each out of four leaves none facing x, where a quad would hide the picture.
      if (std::fabs(v[0].nrm.j) > 0.99f) ends++;
      if (std::fabs(v[0].nrm.k) > 0.99f) caps++;
    }
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(caps, 2);
    // Post: a light grey rod of radius 10 from 20 below the ground to 330.
    const PolygonGroup* post = PolygonGroupPtr(kMisc, gBillboardID[b][0]);
    ASSERT_GE(post->polygonCnt, 1u);
    for (uint32_t q = 0; q < post->polygonCnt; q++) {
      for (const Vertex& x : Vertices(static_cast<int32_t>(post->firstPolygon + q))) {
        EXPECT_LE(std::hypot(x.pnt.x, x.pnt.y), 10.001f);
        EXPECT_GE(x.pnt.z, -20.0f);
        EXPECT_LE(x.pnt.z, 330.0f);
        EXPECT_EQ(x.clr[0], ShadedByte(LTGRAY[0], 1.0f));
      }
    }
  }
}

// One continuous strip has to draw all three parts, so it keeps returning to the origin: the
// fourth point closes the first triangle and starts the second, and the seventh closes that and
// starts the drop line.
TEST_F(ScenerySurroundTest, FocalMarkerIsARedLineOfTwoCrossedTrianglesAndADropLine) {
  const Point3D expect[8] = {{0, 0, 0},    {20, 0, 400},  {-20, 0, 400}, {0, 0, 0},
                             {0, 20, 400}, {0, -20, 400}, {0, 0, 0},     {0, 0, -400}};
  const std::vector<Vertex> v = Vertices(gVerticalLineID);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(PolygonPtr(kMisc, gVerticalLineID)->mode, static_cast<uint32_t>(GL_LINE_STRIP));
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(v[i].pnt.x, expect[i].x) << i;
    EXPECT_EQ(v[i].pnt.y, expect[i].y) << i;
    EXPECT_EQ(v[i].pnt.z, expect[i].z) << i;
    EXPECT_EQ(v[i].clr[0], 255);
    EXPECT_EQ(v[i].clr[1], 0);
    EXPECT_EQ(v[i].clr[2], 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Per-frame state

TEST_F(ScenerySurroundTest, EachModeAdvancesOnlyWhatItDraws) {
  struct Case {
    int mode;
    bool sky, water;
  };
  // The sky turns in modes 1 to 5 and the water moves in 2 and 4 only. Modes 6 and -1 are not
  // known modes: they move neither, yet still count frames.
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true},   {3, true, false},
                        {4, true, true},   {5, true, false}, {6, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScenerySetMode(c.mode);
    // State carries over from one mode to the next, so changes are measured from here. Per frame
    // the clouds turn 0.01, the water rises 0.005 and drifts 0.7, which makes 0.1, 0.05 and 7 over
    // ten frames.
    const float ang = gCloudAng, hgt = gWaterHgt, off = gWaterHorOffset;
    const int64_t frames = gSceneryFrameCnt;
    for (int i = 0; i < 10; i++) SceneryDrawAll();
    EXPECT_EQ(gSceneryFrameCnt, frames + 10);
    EXPECT_NEAR(gCloudAng - ang, c.sky ? 0.1f : 0.0f, 1e-4f);
    EXPECT_NEAR(gWaterHgt - hgt, c.water ? 0.05f : 0.0f, 1e-4f);
    EXPECT_NEAR(gWaterHorOffset - off, c.water ? 7.0f : 0.0f, 1e-3f);
  }
}

// With both limits equal, each step of 0.005 leaves the band at once, so the height has to be
// brought back to the limit exactly and in the same frame, whichever way the water was moving.
TEST_F(ScenerySurroundTest, WaterBandOfOneHeightHoldsTheWaterThere) {
  for (float delta : {0.005f, -0.005f}) {
    gWaterHgtMin = gWaterHgtMax = gWaterHgt = -10.0f;
    gWaterHgtDelta = delta;
    for (int f = 0; f < 2000; f++) {
      SceneryDrawWater();
      ASSERT_EQ(gWaterHgt, -10.0f) << "frame " << f << ", start delta " << delta;
    }
  }
}

TEST_F(ScenerySurroundTest, SettingTheWaterHeightScalesShiftsAndNarrowsTheBand) {
  struct Case {
    float factor, offset, height;  // from -25
  };
  // The new height is factor x old + offset: 2 x -25 + 0 = -50. A factor of -1 gives 25, above the
  // old upper limit of 0, so the limits have to move along with the height.
  for (const Case& c : {Case{1, 5, -20}, Case{2, 0, -50}, Case{0, 3, 3}, Case{-1, 0, 25}}) {
    SCOPED_TRACE(std::to_string(c.factor) + " x + " + std::to_string(c.offset));
    gWaterHgt = -25.0f;
    gWaterHgtMin = -50.0f;
    gWaterHgtMax = 0.0f;
    ScenerySetWaterHeight(c.factor, c.offset);
    EXPECT_FLOAT_EQ(gWaterHgt, c.height);
    EXPECT_FLOAT_EQ(gWaterHgtMin, c.height - 1.0f);
    EXPECT_FLOAT_EQ(gWaterHgtMax, c.height + 1.0f);
    // 1000 frames of 0.005 cover 5 units: 1 from the middle to one limit, then twice across the
    // band of 2, so both limits are put to the test.
    for (int f = 0; f < 1000; f++) {
      SceneryDrawWater();
      ASSERT_GE(gWaterHgt, gWaterHgtMin);
      ASSERT_LE(gWaterHgt, gWaterHgtMax);
    }
  }
}

TEST_F(ScenerySurroundTest, WaterCrossesTheDefaultBandInTenThousandFramesEachWay) {
  gWaterHgt = gWaterHgtMin = -50.0f;
  gWaterHgtMax = 0.0f;
  gWaterHgtDelta = 0.005f;
  int up = 0;
  // The frame cap ends the loop even if the water never arrives; the count check then fails
  // instead of the test hanging.
  while (gWaterHgt < 0.0f && up < 20000) {
    SceneryDrawWater();
    up++;
  }
  // 50 / 0.005 = 10000 frames; adding 0.005 again and again in float precision can shift the
  // arrival slightly.
  EXPECT_NEAR(up, 10000, 2);
  // Exact, because the last step is cut to the limit and may not overshoot it.
  EXPECT_EQ(gWaterHgt, 0.0f);
  int down = 0;
  while (gWaterHgt > -50.0f && down < 20000) {
    SceneryDrawWater();
    down++;
  }
  EXPECT_NEAR(down, 10000, 2);
  EXPECT_EQ(gWaterHgt, -50.0f);
  // Turned again at the bottom.
  SceneryDrawWater();
  EXPECT_GT(gWaterHgt, -50.0f);
}

// The limit of 2222.2 is two texture repeats at 0.0009 per unit. Drifting 0.7 per frame from 0,
// the water passes it after 3175 frames, drops to the negative limit and then needs 4444.4 / 0.7 =
// 6349 frames for the whole range.
TEST_F(ScenerySurroundTest, WaterDriftStaysWithinTwoTextureRepeats) {
  float low = 0.0f, high = 0.0f;
  int wraps = 0;
  for (int f = 0; f < 20000; f++) {
    const float before = gWaterHorOffset;
    SceneryDrawWater();
    // The drift only grows within the range, so a smaller value than before marks a wrap.
    if (gWaterHorOffset < before) wraps++;
    low = std::fmin(low, gWaterHorOffset);
    high = std::fmax(high, gWaterHorOffset);
  }
  EXPECT_LE(high, 2222.23f);
  EXPECT_GE(low, -2222.23f);
  // Makes sure the whole range is used: the last value before a wrap lies within one step of 0.7
  // below the limit.
  EXPECT_GT(high, 2221.0f);
  // Wraps fall at about 3175, 9524 and 15873, and the next would come after frame 20000. Going
  // back to 0 instead of the negative limit would give six.
  EXPECT_EQ(wraps, 3);  // first after 3175 frames, then every 6349
}

}  // namespace
