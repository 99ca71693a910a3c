// The scenery's terrain grid: its size limits, stored heights, lookups, the triangle strips of
// the two grid tables, and the ground colour shaded by slope.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

// Table numbers that Reinit hands to InitSceneryMngr. The tests then look for the grid's strips in
// tables 3 and 4 and for the ground plane in table 5.
constexpr uint32_t kVT1 = 3, kVT2 = 4, kMisc = 5;

// The colour byte of component c shaded by k, as a vertex stores it.
int ShadedByte(float c, float k) {
  // The cast truncates, so full colour at half shade gives 0.5 * 1.0 * 255 = 127.5, stored as 127.
  const float v = k * c * 255.0f;
  // Written as a negated comparison so that NaN also ends as 0. Both limits are applied before the
  // cast because converting an out-of-range float to int is undefined.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v);
}

// The scenery, vertex and texture state is global, so each test starts by putting it into one
// known state: dry valley, sand colour, slope darkening on, all heights zero and no grid. Tests
// that build several terrains call Reinit again themselves.
class SceneryTerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextureMngrInit();
    InitTrackMngr(0);
    std::memset(zValList, 0, sizeof(zValList));
    ScenerySetMode(SCENERY_VALLEY_DRY);
    std::memcpy(gSceneryColor, SAND, sizeof(gSceneryColor));
    gDarkenSlopes = 1;
    Reinit();
  }
  void TearDown() override { TextureMngrInit(); }

  // Empty tables and a freshly initialised scenery (the default configuration's message, if
  // any, is dropped).
  static void Reinit() {
    // The vertex tables are emptied before the scenery is set up, so later counts and searches see
    // this scenery's vertices alone. The exact count of 6 in the clamped-points test depends on
    // this.
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    CaptureStdoutBegin();
    InitSceneryMngr(kVT1, kVT2, kMisc);
    CaptureStdoutEnd();
  }

  // A grid of rows x columns spaced g over a layout of the same size; height(row, column)
  // gives each stored height (passed 5 higher, as the reader lowers it).
  template <typename Height>
  static void BuildGrid(int rows, int cols, float g, Height height) {
    // The points stand on the layout's edges, so there is one gap fewer than points: 3 rows x 4
    // columns spaced 100 give a layout 300 wide and 200 high.
    const float w = static_cast<float>(cols - 1) * g, h = static_cast<float>(rows - 1) * g;
    NewTrackLayout(w, h);
    // The size has to be set before any point is added, because a height's place is row * columns
    // + column.
    ScenerySetSize(rows, cols, g, w, h);
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < cols; c++) {
        Point3D p = {0.0f, 0.0f, height(r, c) + 5.0f};
        SceneryAddPoint(&p, r, c);
      }
    }
  }

  // Every terrain vertex (both grid tables) at (x, y).
  static std::vector<const Vertex*> TerrainVerticesAt(float x, float y) {
    // Exact comparison works here because the positions asked for are whole multiples of the
    // spacing, which floats hold exactly. The same position can occur more than once, in one table
    // or in both. Callers first assert that the result is not empty, since a loop over no vertices
    // would pass without checking anything.
    std::vector<const Vertex*> found;
    for (uint32_t t : {kVT1, kVT2}) {
      for (int32_t i = 0; i < gVertexCnt[t]; i++) {
        const Vertex* v = VertexPtr(t, i);
        if (v->pnt.x == x && v->pnt.y == y) found.push_back(v);
      }
    }
    return found;
  }
};

// ---------------------------------------------------------------------------------------------
// Grid size

TEST_F(SceneryTerrainTest, GridSizeWithinTheTableIsStoredAndCentresTheBillboard) {
  // The limit applies to the product, not to either factor: 0 x 2147483647 has no points and is
  // accepted. w and h are the layout's size and need not match the grid, so the first case centres
  // on (750, 450) although its grid spans far more.
  struct Case {
    int rows, cols;
    float w, h;
  };
  const Case cases[] = {{1414, 1414, 1500, 900},   // 1,999,396 points
                        {2000, 1000, 2000, 1000},  // exactly the table
                        {1, 2000000, 400, 200},
                        {0, 0, 0, 0},
                        {0, 2147483647, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    // Start values that match none of the expected centres, so the checks below pass only if
    // ScenerySetSize moves the billboard in every case.
    gBillboardPos = {7.0f, 8.0f, 9.0f};
    ScenerySetSize(c.rows, c.cols, 10.0f, c.w, c.h);
    EXPECT_EQ(gRowCnt, c.rows);
    EXPECT_EQ(gColCnt, c.cols);
    const Point3D centre = SceneryCenterPnt();
    EXPECT_FLOAT_EQ(centre.x, c.w / 2);
    EXPECT_FLOAT_EQ(centre.y, c.h / 2);
    EXPECT_FLOAT_EQ(centre.z, 0.0f);
    EXPECT_FLOAT_EQ(gBillboardPos.x, c.w / 2);
    EXPECT_FLOAT_EQ(gBillboardPos.y, c.h / 2);
    EXPECT_FLOAT_EQ(gBillboardPos.z, 0.0f);
  }
}

using SceneryTerrainDeathTest = SceneryTerrainTest;

// A test of the product alone would let some of these through: -2 x -3 gives 6, so the sign of
// each factor matters, and the large pairs need more than 32 bits. 2000 x 1001 is only 2000 points
// over the limit.
TEST_F(SceneryTerrainDeathTest, GridLargerThanTheTableOrNegativeEndsTheProgram) {
  struct Case {
    int rows, cols;
  };
  // 65536 x 65536 and 65537 x 65535 wrap to 0 and -1 in 32 bits.
  const Case cases[] = {{2000, 1001}, {2000001, 1},   {-1, 4},        {4, -1},
                        {-2, -3},     {70000, 70000}, {65536, 65536}, {65537, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    // The statement runs in a child process, so the exit does not end the test run. EXPECT_EXIT
    // matches only what the child writes to stderr, hence the redirection of stdout before the
    // call.
    EXPECT_EXIT(
        {
          StdoutToStderr();
          ScenerySetSize(c.rows, c.cols, 10.0f, 100.0f, 100.0f);
        },
        ::testing::ExitedWithCode(1),
        "FATAL ERROR: ScenerySetSize\\(\\) received too many terrain points\\. Exiting\\.\\.\\.");
  }
}

// ---------------------------------------------------------------------------------------------
// Stored heights

TEST_F(SceneryTerrainTest, StoredHeightIsLoweredByFiveTruncatedAndHeldToSixteenBits) {
  struct Case {
    float z;
    int stored;
  };
  const Case cases[] = {{12.7f, 7},    {-2.5f, -7},         {5.0f, 0},
                        {9.99f, 4},    {0.1f, -4},          {32772.0f, 32767},
                        {1e9f, 32767}, {-32763.0f, -32768}, {-1e9f, -32768}};
  const int n = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
  // Two rows of nine columns: row 1 starts at index n = 9, and each case gets a column of its own.
  ScenerySetSize(2, n, 100.0f, 100.0f * n, 100.0f);
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(cases[i].z);
    // x and y of the point play no part: row 1, column i decide the place.
    Point3D p = {-5000.0f, 7777.0f, cases[i].z};
    SceneryAddPoint(&p, 1, i);
    // Only the caller's z is lowered in place; truncation and the 16-bit limits apply to the
    // stored copy. For 12.7 the point keeps 7.7 and the table gets 7; for -2.5 it keeps -7.5 and
    // the table gets -7, as truncation goes toward zero.
    EXPECT_FLOAT_EQ(p.z, cases[i].z - 5.0f) << "the caller's point is lowered too";
    EXPECT_EQ(zValList[i + n], cases[i].stored);
    // The half-cell offset keeps the lookup away from cell borders: y = 150 over a spacing of 100
    // is 1.5, so row 1, and y = 50 is row 0.
    EXPECT_EQ(SceneryGetHeight(100.0f * i + 50.0f, 150.0f), static_cast<float>(cases[i].stored));
    EXPECT_EQ(SceneryGetHeight(100.0f * i + 50.0f, 50.0f), 0.0f) << "row 0 untouched";
  }
}

TEST_F(SceneryTerrainTest, HeightBeyondTheTableIsReportedAndSkipped) {
  // 1000 x 2000 fills the table exactly, so an index past the grid is also past the table.
  ScenerySetSize(1000, 2000, 1.0f, 2000.0f, 1000.0f);
  // Marks at the first place, the last place and the place a wrapped index would reach. A stray
  // write would store 100 (105 lowered by 5) over one of them and be seen below.
  zValList[0] = 11;
  zValList[704] = 12;
  zValList[ZVAL_MAX - 1] = 13;
  struct Case {
    int row, col;
    const char* index;
  };
  // The reported index is row * 2000 + column: 999 * 2000 + 2000 = 2000000, one past the end, and
  // 1500 * 2000 + 3 = 3000003.
  const Case cases[] = {{1000, 0, "2000000"},
                        {999, 2000, "2000000"},
                        {0, -1, "-1"},
                        {-1, 0, "-2000"},
                        {1500, 3, "3000003"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Point3D p = {0.0f, 0.0f, 105.0f};
    CaptureStdoutBegin();
    SceneryAddPoint(&p, c.row, c.col);
    EXPECT_EQ(CaptureStdoutEnd(),
              std::string("WARNING: SceneryRowAddPoint() zValIndex = ") + c.index + "\n");
  }
  // 2147484 x 2000 wraps to 704 in 32 bits: still beyond the table, not stored at 704.
  Point3D far = {0.0f, 0.0f, 105.0f};
  CaptureStdoutBegin();
  SceneryAddPoint(&far, 2147484, 0);
  // rfind with position 0 tests for a prefix. The number printed after it is left open, as this
  // test fixes only that the point is reported and not stored.
  EXPECT_EQ(CaptureStdoutEnd().rfind("WARNING: SceneryRowAddPoint() zValIndex = ", 0), 0u);
  EXPECT_EQ(zValList[0], 11);
  EXPECT_EQ(zValList[704], 12);
  EXPECT_EQ(zValList[ZVAL_MAX - 1], 13);

  // The last place of the table is still stored.
  Point3D last = {0.0f, 0.0f, 105.0f};
  CaptureStdoutBegin();
  // 999 * 2000 + 1999 = 1999999, the highest valid index; no warning may appear for it.
  SceneryAddPoint(&last, 999, 1999);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  EXPECT_EQ(zValList[ZVAL_MAX - 1], 100);
}

// ---------------------------------------------------------------------------------------------
// Lookups

TEST_F(SceneryTerrainTest, HeightLookupTruncatesAndClampsIntoTheGrid) {
  // Each height spells out its own cell, tens for the row and units for the column, so a wrong
  // result shows which cell was read: 23 is row 2, column 3.
  BuildGrid(3, 4, 100.0f, [](int r, int c) { return 10.0f * r + c; });
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    float height;
  };
  const Case cases[] = {
      {-30.0f, 150.0f, 10.0f},   // left of the grid: column 0
      {250.0f, 1e6f, 22.0f},     // beyond the last row: row 2
      {1e6f, -1e6f, 3.0f},       // right and below: column 3, row 0
      {399.9f, 299.9f, 23.0f},   // inside the last cell
      {99.9f, 100.0f, 10.0f},    // truncated: column 0, row 1
      {-99.0f, -99.0f, 0.0f},    // -0.99 truncates toward zero
      {-250.0f, 250.0f, 20.0f},  //
      {inf, inf, 23.0f},         //
      {-inf, 250.0f, 20.0f},     //
      {nan, nan, 0.0f},          // no number: cell 0
  };
  // For (399.9, 299.9) the quotients 3.999 and 2.999 truncate to column 3, row 2. For 1e6 the
  // quotient 10000 is clamped to the last column or row. Infinities and NaN are included because
  // converting them to int is undefined, so they must be dealt with before the cast.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(SceneryGetHeight(c.x, c.y), c.height);
  }
}

// A spacing of 0 would divide by zero in a lookup, and a negative one would turn directions round.
// The heights start at 1 rather than 0 so that reading the first cell differs from the 0 an empty
// grid returns.
TEST_F(SceneryTerrainTest, GridSizeOfZeroOrBelowReadsTheFirstCell) {
  for (float g : {0.0f, -100.0f}) {
    SCOPED_TRACE(g);
    Reinit();
    NewTrackLayout(300.0f, 200.0f);
    ScenerySetSize(3, 4, g, 300.0f, 200.0f);
    for (int r = 0; r < 3; r++) {
      for (int c = 0; c < 4; c++) {
        Point3D p = {0.0f, 0.0f, 10.0f * r + c + 1 + 5.0f};
        SceneryAddPoint(&p, r, c);
      }
    }
    for (const auto& xy : {std::pair<float, float>{250.0f, 150.0f},
                           {-250.0f, -150.0f},
                           {1e6f, 1e6f},
                           {0.0f, 0.0f}}) {
      EXPECT_EQ(SceneryGetHeight(xy.first, xy.second), 1.0f);
    }
    // The terrain still builds, with usable normals.
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
    // Ensures that the loop below has vertices to look at.
    ASSERT_GT(gVertexCnt[kVT1], 0);
    for (uint32_t t : {kVT1, kVT2, kMisc}) {
      for (int32_t i = 0; i < gVertexCnt[t]; i++) {
        const Vertex* v = VertexPtr(t, i);
        // With a spacing of 0 all points share one x and y, so a normal could have zero length,
        // and dividing by that length would give NaN.
        ASSERT_TRUE(std::isfinite(v->nrm.i) && std::isfinite(v->nrm.j) && std::isfinite(v->nrm.k))
            << "table " << t << " vertex " << i;
      }
    }
  }
}

TEST_F(SceneryTerrainTest, EmptyGridReadsZeroAndReinitialisationEmptiesTheGrid) {
  // With no rows or columns there is no cell to clamp to and no count to divide by, so both
  // functions have to answer 0 by themselves.
  EXPECT_EQ(SceneryGetHeight(10.0f, 10.0f), 0.0f);
  EXPECT_EQ(SceneryAverageHeight(), 0.0f);

  BuildGrid(3, 4, 100.0f, [](int, int) { return 70.0f; });
  EXPECT_EQ(SceneryGetHeight(150.0f, 150.0f), 70.0f);
  EXPECT_EQ(SceneryAverageHeight(), 70.0f);

  Reinit();
  EXPECT_EQ(gRowCnt, 0);
  EXPECT_EQ(gColCnt, 0);
  EXPECT_EQ(SceneryGetHeight(150.0f, 150.0f), 0.0f);
  EXPECT_EQ(SceneryAverageHeight(), 0.0f);

  // The same grid again starts from level ground.
  ScenerySetSize(3, 4, 100.0f, 300.0f, 200.0f);
  EXPECT_EQ(SceneryGetHeight(150.0f, 150.0f), 0.0f);
  EXPECT_EQ(SceneryAverageHeight(), 0.0f);
}

TEST_F(SceneryTerrainTest, AverageHeightIsTheMeanOfAllGridHeights) {
  BuildGrid(3, 4, 100.0f, [](int r, int c) { return 10.0f * r + c; });
  // The rows average 1.5, 11.5 and 21.5, which makes 11.5 overall.
  EXPECT_FLOAT_EQ(SceneryAverageHeight(), 11.5f);

  const float corners[4] = {-7.0f, 7.0f, 100.0f, -32768.0f};
  // This smaller grid replaces the one above without a Reinit, so the mean must cover its 4 points
  // and not the 12 stored before: (-7 + 7 + 100 - 32768) / 4 = -8167.
  BuildGrid(2, 2, 50.0f, [&](int r, int c) { return corners[2 * r + c]; });
  EXPECT_FLOAT_EQ(SceneryAverageHeight(), -8167.0f);
}

// ---------------------------------------------------------------------------------------------
// Terrain strips

TEST_F(SceneryTerrainTest, ThreeByFourGridBuildsStripsBetweenNeighbouringRowsInBothTables) {
  BuildGrid(3, 4, 100.0f, [](int r, int c) { return 10.0f * r + c; });
  SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
  struct Table {
    uint32_t table;
    int32_t group;
    int rows[2];  // r of each strip: between rows r - 1 (clamped) and r
  };
  // The first table holds the strips of rows 0-0 and 0-1, the second those of rows 0-1 and 1-2, so
  // the strip with r = 1 is in both.
  const Table tables[] = {{kVT1, gTerrainGroupID1, {0, 1}}, {kVT2, gTerrainGroupID2, {1, 2}}};
  for (const Table& t : tables) {
    SCOPED_TRACE(t.table);
    ASSERT_GE(t.group, 0);
    const PolygonGroup* g = PolygonGroupPtr(t.table, t.group);
    ASSERT_EQ(g->polygonCnt, 2u);
    for (int s = 0; s < 2; s++) {
      const int r = t.rows[s], below = r > 0 ? r - 1 : 0;
      SCOPED_TRACE("strip r = " + std::to_string(r));
      const Polygon* p = PolygonPtr(t.table, static_cast<int32_t>(g->firstPolygon) + s);
      EXPECT_EQ(p->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
      EXPECT_EQ(p->indexed, 1u);
      EXPECT_EQ(p->tid, 0u);
      ASSERT_EQ(p->elementCnt, 6u) << "columns 0 to 2, two vertices each";
      for (int c = 0; c < 3; c++) {
        // Within each column the lower row's vertex comes first. This order sets the winding of
        // the strip's triangles, so swapping the two would turn their facing round.
        const int rowOf[2] = {below, r};
        for (int k = 0; k < 2; k++) {
          // Two elements per column: column 2, second vertex is firstElement + 5, the last of the
          // six.
          const int32_t slot = static_cast<int32_t>(p->firstElement) + 2 * c + k;
          const uint32_t e = *ElementPtr(t.table, slot);
          // An element is an index into the same table's vertices, so it is checked against the
          // count before it is used to fetch one.
          ASSERT_LT(e, static_cast<uint32_t>(gVertexCnt[t.table]));
          const Vertex* v = VertexPtr(t.table, static_cast<int32_t>(e));
          EXPECT_EQ(v->pnt.x, 100.0f * c);
          EXPECT_EQ(v->pnt.y, 100.0f * rowOf[k]);
          EXPECT_EQ(v->pnt.z, 10.0f * rowOf[k] + c);
          EXPECT_FLOAT_EQ(v->tex[0], 0.0009f * v->pnt.x);
          EXPECT_FLOAT_EQ(v->tex[1], 0.0009f * v->pnt.y);
        }
      }
    }
  }
}

// The first strip asks for row -1: that is row 0's own vertex (its normal and shade too), so
// the first table shares it and holds rows 0 and 1 only.
TEST_F(SceneryTerrainTest, PointsOutsideTheGridAreTheClampedPointsOwnVertices) {
  // The ground rises 0.2 along x and 0.3 along y, which gives an interior normal a z of 1 /
  // sqrt(1.13), about 0.94. Level ground would give 1, so the 0.99 limit below tells them apart.
  BuildGrid(3, 4, 100.0f, [](int r, int c) { return 30.0f * r + 20.0f * c; });
  SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(gVertexCnt[kVT1], 6) << "rows 0 and 1, columns 0 to 2";
  const PolygonGroup* g = PolygonGroupPtr(kVT1, gTerrainGroupID1);
  // This strip runs from row 0 to row 0 and so covers no area; the next one runs from row 0 to row
  // 1.
  const Polygon* flat = PolygonPtr(kVT1, static_cast<int32_t>(g->firstPolygon));
  const Polygon* next = PolygonPtr(kVT1, static_cast<int32_t>(g->firstPolygon) + 1);
  for (int c = 0; c < 3; c++) {
    SCOPED_TRACE(c);
    const uint32_t below = *ElementPtr(kVT1, static_cast<int32_t>(flat->firstElement) + 2 * c);
    const uint32_t row0 = *ElementPtr(kVT1, static_cast<int32_t>(flat->firstElement) + 2 * c + 1);
    const uint32_t row0Next = *ElementPtr(kVT1, static_cast<int32_t>(next->firstElement) + 2 * c);
    // Element indices are compared, not positions: equal indices mean one shared vertex, while two
    // vertices at the same place could still differ in normal and colour.
    EXPECT_EQ(below, row0);
    EXPECT_EQ(row0, row0Next);
    const Vertex* v = VertexPtr(kVT1, static_cast<int32_t>(row0));
    EXPECT_LT(v->nrm.k, 0.99f) << "the slope's normal, not straight up";
  }
}

TEST_F(SceneryTerrainTest, TerrainNormalLeansAwayFromTheSlope) {
  // Planar slopes h = a*x + b*y: the normal of an interior point is (-a, -b, 1) normalised.
  struct Case {
    float a, b;
  };
  const Case cases[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}};
  for (const Case& s : cases) {
    SCOPED_TRACE(std::to_string(s.a) + ", " + std::to_string(s.b));
    Reinit();
    // The added 500 keeps the falling slope above zero (its lowest point is 100). All the heights
    // are whole numbers, so truncation in the table does not bend the plane.
    BuildGrid(5, 5, 100.0f, [&](int r, int c) { return 100.0f * (s.a * c + s.b * r) + 500.0f; });
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
    const float len = std::sqrt(s.a * s.a + s.b * s.b + 1.0f);
    // Row 2, column 2 is the middle of the 5 x 5 grid, with neighbours on all sides, so no clamped
    // point affects its normal. For a = 1, b = 0 it is (-0.7071, 0, 0.7071).
    const auto found = TerrainVerticesAt(200.0f, 200.0f);
    ASSERT_FALSE(found.empty());
    for (const Vertex* v : found) {
      EXPECT_NEAR(v->nrm.i, -s.a / len, 1e-5);
      EXPECT_NEAR(v->nrm.j, -s.b / len, 1e-5);
      EXPECT_NEAR(v->nrm.k, 1.0f / len, 1e-5);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Colour and slope darkening

TEST_F(SceneryTerrainTest, SlopeOfFortyFiveDegreesGetsSeventyOnePercentOfTheColour) {
  // A rise of 100 per column at a spacing of 100 is 45 degrees, where the normal's z is sqrt(0.5),
  // about 0.7071; that is the shade expected below.
  BuildGrid(5, 5, 100.0f, [](int, int c) { return 100.0f * c; });
  SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
  const auto found = TerrainVerticesAt(200.0f, 200.0f);
  ASSERT_FALSE(found.empty());
  for (const Vertex* v : found) {
    for (int c = 0; c < 3; c++) {
      EXPECT_NEAR(v->clr[c], ShadedByte(SAND[c], std::sqrt(0.5f)), 1);
      // Checks the ratio without ShadedByte, so a mistake in that helper cannot hide a wrong
      // shade.
      EXPECT_NEAR(v->clr[c] / (SAND[c] * 255.0f), 0.7071f, 0.01f);
    }
    // Alpha is not shaded.
    EXPECT_EQ(v->clr[3], 255);
  }
}

TEST_F(SceneryTerrainTest, ColourAndDarkeningApplyToTerrainAndGroundPlane) {
  BuildGrid(5, 5, 100.0f, [](int, int c) { return 100.0f * c; });
  SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
  // After each step: the colour, whether slopes are darkened.
  struct Step {
    const char* what;
    const float* clr;
    int darken;
  };
  // The order matters: each step changes either the colour or the darkening and keeps the other
  // from the step before, starting from SetUp's darkening on.
  const Step steps[] = {{"GRASS", GRASS, 1},
                        {"darkening off", GRASS, 0},
                        {"SNOW", SNOW, 0},
                        {"darkening on", SNOW, 1},
                        {"DIRT", DIRT, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Darkening can only be toggled, so it is called just when the wanted state differs; otherwise
    // the step sets the colour.
    if (s.darken != gDarkenSlopes) {
      SceneryToggleDarkenSlopes();
    } else {
      ScenerySetColor(s.clr);
    }
    ASSERT_EQ(gDarkenSlopes, s.darken);
    for (int c = 0; c < 4; c++) EXPECT_EQ(gSceneryColor[c], s.clr[c]);
    const float slope = s.darken ? std::sqrt(0.5f) : 1.0f;
    // The ground plane has a fixed shade of one half while slopes are darkened, and the full
    // colour otherwise.
    const float plane = s.darken ? 0.5f : 1.0f;
    // The terrain is not prepared again between steps, so the new colours must come from the
    // toggle or the colour setter itself.
    const auto found = TerrainVerticesAt(200.0f, 200.0f);
    ASSERT_FALSE(found.empty());
    for (const Vertex* v : found) {
      for (int c = 0; c < 3; c++) EXPECT_NEAR(v->clr[c], ShadedByte(s.clr[c], slope), 1);
    }
    const Polygon* p = PolygonPtr(kMisc, gSceneryPlaneID);
    ASSERT_GT(p->vertexCnt, 0u);
    for (uint32_t i = 0; i < p->vertexCnt; i++) {
      const Vertex* v = VertexPtr(kMisc, static_cast<int32_t>(p->firstVertex + i));
      for (int c = 0; c < 3; c++) ASSERT_NEAR(v->clr[c], ShadedByte(s.clr[c], plane), 1);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Texture choices

TEST_F(SceneryTerrainTest, GroundAndWaterTexturesComeFromTheirLists) {
  // Appends an entry straight to the texture tables with a chosen id, so no image file has to
  // exist or be loaded.
  auto reg = [](const char* rel, uint32_t id) {
    const int i = gTextureFileCnt++;
    std::snprintf(gTexFile[i].relPath, sizeof(gTexFile[i].relPath), "%s", rel);
    gTexID[i] = id;
  };
  // An entry that belongs to neither list shifts the others, so a list index used directly as a
  // table index would give the wrong id.
  reg("Textures/Other/first.raw", 900);
  for (int i = 0; i < GROUND_TEXTURE_CNT; i++) {
    // File names count from 1 and list indices from 0: index 2 is Texture3.raw with id 102.
    reg(("Textures/Ground/Texture" + std::to_string(i + 1) + ".raw").c_str(), 100 + i);
  }
  reg("Textures/Water/water1.raw", 200);
  reg("Textures/Water/water2.raw", 201);
  reg("Textures/Water/water3.raw", 202);

  struct Case {
    int index;
    uint32_t ground, water;  // expected ids after ScenerySet...Texture(index)
  };
  // Start ids that no registered texture has, so the first case must change both.
  gGroundTID = 1;
  gWaterTID = 2;
  const Case cases[] = {{0, 100, 200}, {2, 102, 202},  {3, 103, 202}, {4, 104, 202},
                        {5, 104, 202}, {-1, 104, 202}, {1, 101, 201}};
  // The cases build on each other, because an index outside a list leaves the current texture as
  // it was. Index 3 moves the ground to 103 but is past the three water textures, so water stays
  // at 202; 5 and -1 change neither, and 1 then shows that both can still be changed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ScenerySetGroundTexture(c.index);
    ScenerySetWaterTexture(c.index);
    EXPECT_EQ(gGroundTID, c.ground);
    EXPECT_EQ(gWaterTID, c.water);
  }
}

}  // namespace
