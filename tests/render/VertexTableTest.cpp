// Vertex tables: building through the current vertex, vertex sharing of indexed polygons,
// groups, recolouring, the allocation report and the fatal paths of the allocators.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VertexMngr.h"

namespace {

// Every test starts from empty tables and a fresh sharing checkpoint (a reset keeps the
// checkpoint, so one test's last polygon would otherwise narrow the next test's window).
class VertexTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
  }
};

// VertexPnt3F replaces just the position of the current vertex, so the normal, colour and texture
// coordinates last set go into the new vertex too. Callers set those once before a run of points.
void AddPoint(uint32_t table, float x, float y, float z) {
  VertexPnt3F(x, y, z);
  PolygonAddVertex(table);
}

// Follows the polygon's run of element records, which lies contiguously from firstElement. The
// values are vertex indices counted from the start of the table, not from the polygon's first
// vertex. A polygon begun without indexing has elementCnt 0 and gives an empty list.
std::vector<uint32_t> ElementsOf(uint32_t table, int32_t pid) {
  const Polygon* p = PolygonPtr(table, pid);
  std::vector<uint32_t> out;
  for (uint32_t e = 0; e < p->elementCnt; e++)
    out.push_back(*ElementPtr(table, p->firstElement + e));
  return out;
}

// The counts expected below rest on this number: a strip has 2 * 4 = 8 points, and each new grid
// row costs 4 vertices.
constexpr int kGridCols = 4;

// One indexed triangle strip over grid rows row and row + 1, column by column.
int32_t GridStrip(uint32_t table, int row) {
  // The last argument chooses the kind of polygon: 1 makes an indexed one that shares equal
  // vertices through elements, 0 a plain one that stores each point.
  const int32_t id = PolygonBegin(table, 0, GL_TRIANGLE_STRIP, 1);
  // The two rows alternate, so row takes the even elements and row + 1 the odd ones. In a first
  // strip the far row therefore lands on vertices 1, 3, 5 and 7.
  for (int c = 0; c < kGridCols; c++) {
    AddPoint(table, 10.0f * c, 10.0f * row, 0.0f);
    AddPoint(table, 10.0f * c, 10.0f * (row + 1), 0.0f);
  }
  PolygonEnd(table);
  return id;
}

// ---------------------------------------------------------------------------------------------
// Sharing

TEST_F(VertexTableTest, ConsecutiveGridStripsShareTheirCommonRowOnly) {
  // Sharing compares the whole vertex, not just its position. The normal and colour are set once
  // and left alone so that the common rows of the three strips match.
  VertexNrm3F(0, 0, 1);
  VertexClr4F(0.2f, 0.6f, 0.2f, 1.0f);
  const int32_t s01 = GridStrip(3, 0);
  EXPECT_EQ(gVertexCnt[3], 8);
  // Rows 1-2: row 1 is found among the first strip's vertices (odd indices), row 2 is new.
  const int32_t s12 = GridStrip(3, 1);
  EXPECT_EQ(gVertexCnt[3], 12);
  // Column c gives the pair (2c + 1, 8 + c): the shared row 1 vertex from the first strip, then
  // the row 2 vertex made now.
  EXPECT_EQ(ElementsOf(3, s12), (std::vector<uint32_t>{1, 8, 3, 9, 5, 10, 7, 11}));
  // vertexCnt counts the vertices this polygon added, while elementCnt counts its points. The four
  // shared points appear only in the second number.
  EXPECT_EQ(PolygonPtr(3, s12)->vertexCnt, 4u);
  EXPECT_EQ(PolygonPtr(3, s12)->elementCnt, 8u);
  // Rows 2-3 share row 2 with the strip just before and never reach back to row 1.
  const int32_t s23 = GridStrip(3, 2);
  EXPECT_EQ(gVertexCnt[3], 16);
  // Row 2 was stored as vertices 8 to 11 by the strip before, and row 3 follows as 12 to 15.
  EXPECT_EQ(ElementsOf(3, s23), (std::vector<uint32_t>{8, 12, 9, 13, 10, 14, 11, 15}));
  // Later strips refer to older vertices without changing the elements of the strip that made
  // them.
  EXPECT_EQ(ElementsOf(3, s01), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Elements are not shared: three strips of 8 points take 24, against 16 vertices.
  EXPECT_EQ(gElementCnt[3], 24);
}

// The search window opens at the first vertex made by the preceding polygon. The second strip
// added 8 to 11, so the third searches from 8 on, while rows 0 and 1 lie at 0 to 7. All 8 points
// are stored again, giving 12 + 8 = 20.
TEST_F(VertexTableTest, StripDoesNotFindVerticesOfThePolygonBeforeItsPredecessor) {
  GridStrip(3, 0);
  GridStrip(3, 1);  // row 1 was made by the strip two back
  const int32_t again = GridStrip(3, 0);
  EXPECT_EQ(gVertexCnt[3], 20);
  EXPECT_EQ(ElementsOf(3, again), (std::vector<uint32_t>{12, 13, 14, 15, 16, 17, 18, 19}));
}

// The window reaches up to the current vertex count, so it also covers what the open polygon has
// already added. The third point finds vertex 0 of its own polygon: two vertices, three elements.
TEST_F(VertexTableTest, PolygonSharesRepeatedVerticesWithItself) {
  const int32_t p = PolygonBegin(0, 0, GL_TRIANGLE_STRIP, 1);
  AddPoint(0, 1, 2, 3);
  AddPoint(0, 4, 5, 6);
  AddPoint(0, 1, 2, 3);
  PolygonEnd(0);
  EXPECT_EQ(gVertexCnt[0], 2);
  EXPECT_EQ(ElementsOf(0, p), (std::vector<uint32_t>{0, 1, 0}));
}

// Vertices count as equal when their bytes agree, not their numeric values. Negative zero compares
// equal to zero as a float but has a different sign bit, so it makes a new vertex.
TEST_F(VertexTableTest, VertexDifferingInOneByteIsNotShared) {
  struct Case {
    const char* what;
    void (*change)();
  };
  // Each change touches one field. Colours differ after conversion to bytes: 0.51 gives 130
  // against 127 for 0.5, and alpha 0.999 gives 254 against 255.
  const Case cases[] = {
      {"red byte", [] { VertexClr4F(0.51f, 0.5f, 0.5f, 1.0f); }},
      {"alpha byte", [] { VertexClr4F(0.5f, 0.5f, 0.5f, 0.999f); }},
      {"negative zero x", [] { VertexPnt3F(-0.0f, 1.0f, 2.0f); }},
      {"negative zero normal i", [] { VertexNrm3F(-0.0f, 0.0f, 1.0f); }},
      {"negative zero texture s", [] { VertexTex2F(-0.0f, 0.0f); }},
  };
  // Sets all four fields, so whichever one a case altered is put back and the third vertex matches
  // the first byte for byte.
  auto setBase = [] {
    VertexPnt3F(0.0f, 1.0f, 2.0f);
    VertexNrm3F(0.0f, 0.0f, 1.0f);
    VertexClr4F(0.5f, 0.5f, 0.5f, 1.0f);
    VertexTex2F(0.0f, 0.0f);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VertexMngrReset(1);
    gVertexCheckpoint[1] = 0;
    const int32_t p = PolygonBegin(1, 0, GL_TRIANGLE_FAN, 1);
    setBase();
    PolygonAddVertex(1);
    c.change();
    PolygonAddVertex(1);
    setBase();
    PolygonAddVertex(1);  // the unchanged vertex again is shared
    PolygonEnd(1);
    EXPECT_EQ(gVertexCnt[1], 2);
    // Vertex 1 is the changed one. The final 0 shows that the search passes over it and still
    // finds the original.
    EXPECT_EQ(ElementsOf(1, p), (std::vector<uint32_t>{0, 1, 0}));
  }
}

// A polygon that adds no vertex moves the checkpoint to the current count, here 8. The window of
// the next polygon is then empty at its start, so a strip identical to the first one still gets 8
// vertices of its own, 8 to 15.
TEST_F(VertexTableTest, WindowStartsAtCountAfterPolygonThatMadeNoVertex) {
  struct Case {
    const char* what;
    void (*middle)();
  };
  const Case cases[] = {
      // Refers only to the first strip's row 0: no vertex of its own.
      {"polygon of shared vertices",
       [] {
         PolygonBegin(3, 0, GL_LINE_STRIP, 1);
         // These four points match vertices 0, 2, 4 and 6 of the strip just before, which is still
         // inside the window.
         for (int c = 0; c < kGridCols; c++) AddPoint(3, 10.0f * c, 0.0f, 0.0f);
         PolygonEnd(3);
       }},
      {"empty polygon",
       [] {
         PolygonBegin(3, 0, GL_LINE_STRIP, 1);
         PolygonEnd(3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VertexMngrReset(3);
    // The case before leaves the checkpoint at 8 and the reset does not touch it, so it is cleared
    // by hand to give both cases the same start.
    gVertexCheckpoint[3] = 0;
    GridStrip(3, 0);
    c.middle();
    EXPECT_EQ(gVertexCnt[3], 8);
    EXPECT_EQ(gVertexCheckpoint[3], 8);
    const int32_t after = GridStrip(3, 0);
    EXPECT_EQ(gVertexCnt[3], 16);
    EXPECT_EQ(ElementsOf(3, after), (std::vector<uint32_t>{8, 9, 10, 11, 12, 13, 14, 15}));
  }
}

// VertexMngrReset empties the table but not its checkpoint, which here is 8 from the second strip.
// Code that refills a table after a reset gets no sharing in its first polygon until the count
// passes the old checkpoint.
TEST_F(VertexTableTest, ResetKeepsCheckpointSoNewTableSharesNothingBelowIt) {
  GridStrip(2, 0);
  GridStrip(2, 1);
  ASSERT_EQ(gVertexCheckpoint[2], 8);
  VertexMngrReset(2);
  EXPECT_EQ(gVertexCheckpoint[2], 8);
  // The window [8, count) stays empty while the table holds 8 vertices or fewer.
  const int32_t p = PolygonBegin(2, 0, GL_TRIANGLE_STRIP, 1);
  AddPoint(2, 1, 1, 1);
  AddPoint(2, 1, 1, 1);
  PolygonEnd(2);
  // The two points are identical, yet both are stored, because indices 0 and 1 lie below the
  // window.
  EXPECT_EQ(gVertexCnt[2], 2);
  EXPECT_EQ(ElementsOf(2, p), (std::vector<uint32_t>{0, 1}));
  // The next polygon searches from the first vertex of this one again.
  const int32_t q = PolygonBegin(2, 0, GL_TRIANGLE_STRIP, 1);
  AddPoint(2, 1, 1, 1);
  PolygonEnd(2);
  EXPECT_EQ(gVertexCnt[2], 2);
  // Vertices 0 and 1 are equal, and the search takes the first match from the start of the window.
  EXPECT_EQ(ElementsOf(2, q), (std::vector<uint32_t>{0}));
}

// Indexing is off, so three identical points become three vertices and the polygon is described by
// firstVertex and vertexCnt alone. The texture id and mode are kept as given.
TEST_F(VertexTableTest, PlainPolygonCopiesEveryVertexAndMakesNoElement) {
  const int32_t p = PolygonBegin(5, 7, GL_TRIANGLE_STRIP, 0);
  for (int i = 0; i < 3; i++) AddPoint(5, 1, 2, 3);
  PolygonEnd(5);
  EXPECT_EQ(gVertexCnt[5], 3);
  EXPECT_EQ(gElementCnt[5], 0);
  const Polygon* poly = PolygonPtr(5, p);
  EXPECT_EQ(poly->tid, 7u);
  EXPECT_EQ(poly->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
  EXPECT_EQ(poly->firstVertex, 0u);
  EXPECT_EQ(poly->vertexCnt, 3u);
  EXPECT_EQ(poly->elementCnt, 0u);
}

// The current vertex is given non-zero values first, so a stray write into any table would show
// against the zeroed record. Record 0 can be read through VertexPtr even while the count is 0.
TEST_F(VertexTableTest, AddVertexWithoutPolygonChangesNothing) {
  VertexPnt3F(1, 2, 3);
  VertexClr4F(1, 1, 1, 1);
  const Vertex zero{};
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) {
    SCOPED_TRACE(t);
    PolygonAddVertex(t);
    EXPECT_EQ(gVertexCnt[t], 0);
    EXPECT_EQ(gElementCnt[t], 0);
    EXPECT_EQ(gPolygonCnt[t], 0);
    EXPECT_EQ(std::memcmp(VertexPtr(t, 0), &zero, sizeof(Vertex)), 0);
  }
}

TEST_F(VertexTableTest, SettersOverwriteOnlyTheirOwnFieldAndInitZeroesTheCurrentVertex) {
  VertexPnt3F(1, 2, 3);
  VertexNrm3F(0, 1, 0);
  VertexClr4F(1, 0, 0, 1);
  VertexTex2F(0.25f, 0.75f);
  // Replaces the position set above. The normal, colour and texture coordinates must come through
  // unchanged.
  VertexPnt3F(4, 5, 6);
  EXPECT_FLOAT_EQ(gDefVertex.nrm.j, 1.0f);
  EXPECT_EQ(gDefVertex.clr[0], 255);
  EXPECT_FLOAT_EQ(gDefVertex.tex[1], 0.75f);
  const float clr[4] = {0, 1, 0, 0};
  // The array form of the colour setter writes the same field and leaves the position of 4, 5, 6
  // alone.
  VertexClr(clr);
  EXPECT_FLOAT_EQ(gDefVertex.pnt.z, 6.0f);
  EXPECT_EQ(gDefVertex.clr[1], 255);
  // Initialisation clears the current vertex along with the tables, so no attribute carries over
  // from earlier drawing.
  InitVertexMngr();
  const Vertex zero{};
  EXPECT_EQ(std::memcmp(&gDefVertex, &zero, sizeof(Vertex)), 0);
}

// A group stores its first polygon id and a count instead of a list. Polygon 0 is made before any
// group, so g0 covers ids 1 to 3. The empty g1 has firstPolygon 4, the id the next polygon would
// get, and count 0.
TEST_F(VertexTableTest, GroupsAreRunsOfConsecutivePolygonIds) {
  PolygonBegin(4, 0, GL_POINTS, 0);  // outside any group
  PolygonEnd(4);
  const int32_t g0 = PolyGroupBegin(4);
  for (int i = 0; i < 3; i++) {
    PolygonBegin(4, 0, GL_POINTS, 0);
    AddPoint(4, 0, 0, static_cast<float>(i));
    PolygonEnd(4);
  }
  PolyGroupEnd(4);
  const int32_t g1 = PolyGroupBegin(4);
  PolyGroupEnd(4);
  EXPECT_EQ(g0, 0);
  EXPECT_EQ(g1, 1);
  EXPECT_EQ(PolygonGroupPtr(4, g0)->firstPolygon, 1u);
  EXPECT_EQ(PolygonGroupPtr(4, g0)->polygonCnt, 3u);
  EXPECT_EQ(PolygonGroupPtr(4, g1)->firstPolygon, 4u);
  EXPECT_EQ(PolygonGroupPtr(4, g1)->polygonCnt, 0u);
}

// Table numbers run from 0 to 5. The address functions answer a higher number with null, whereas
// the allocating functions end the program, as the last test of this file checks.
TEST_F(VertexTableTest, RecordAddressesAreNullAboveTheLastTable) {
  EXPECT_EQ(VertexPtr(6, 0), nullptr);
  EXPECT_EQ(ElementPtr(6, 0), nullptr);
  EXPECT_EQ(PolygonPtr(6, 0), nullptr);
  EXPECT_EQ(PolygonGroupPtr(6, 0), nullptr);
  EXPECT_NE(VertexPtr(5, 0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Colour

TEST_F(VertexTableTest, ColourComponentsAreTruncatedAndHeldToByteRange) {
  struct Case {
    float c;
    uint8_t expect;
  };
  // The byte is c * 255 with the fraction dropped: 0.5 gives 127.5 and so 127, 0.999 gives 254.7
  // and so 254. Values below 0 become 0 and values above 1 become 255 instead of wrapping round.
  const Case cases[] = {{0.5f, 127},   {1.0f, 255}, {0.0f, 0},  {0.2f, 51},
                        {0.999f, 254}, {-0.5f, 0},  {-1.0f, 0}, {1.5f, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    VertexClr4F(c.c, c.c, c.c, c.c);
    for (int i = 0; i < 4; i++) EXPECT_EQ(gDefVertex.clr[i], c.expect);
    // Zeros between the tested components show that each channel is converted on its own.
    const float clr[4] = {c.c, 0.0f, c.c, 0.0f};
    VertexClr(clr);
    EXPECT_EQ(gDefVertex.clr[0], c.expect);
    EXPECT_EQ(gDefVertex.clr[1], 0);
    EXPECT_EQ(gDefVertex.clr[2], c.expect);
  }
}

// An indexed polygon of 100 distinct vertices with one normal and alpha 0.4.
int32_t IndexedPatch(uint32_t table, float i, float j, float k) {
  VertexNrm3F(i, j, k);
  VertexClr4F(0.3f, 0.3f, 0.3f, 0.4f);
  const int32_t p = PolygonBegin(table, 0, GL_TRIANGLE_STRIP, 1);
  // The points form a 10 by 10 grid with no position repeated, so sharing merges nothing and
  // vertex v is point v.
  for (int n = 0; n < 100; n++)
    AddPoint(table, static_cast<float>(n % 10), static_cast<float>(n / 10), 0);
  PolygonEnd(table);
  return p;
}

// Level vertices get a factor between 0.6 and 1 that varies from vertex to vertex: 0.6 * 255 = 153
// is the lower bound for a full channel. Steep ones take one even colour. With shade set, the
// colour is also scaled by the normal's k, as in 0.8 * 255 = 204 for the slope, and a negative k
// gives 0.
TEST_F(VertexTableTest, IndexedRecolourMottlesLevelVerticesBySlope) {
  struct Case {
    const char* what;
    float i, j, k;
    int shade;
    float clr[3];
    // Inclusive bounds for each channel. Equal lo and hi demand an exact value, which suits the
    // cases without mottling.
    int lo[3], hi[3];
    // True when at least one vertex must differ from vertex 0. The test looks at the red channel,
    // so a mottled case needs a red above 0.
    bool mottled;
  };
  const Case cases[] = {
      {"level, shaded", 0, 0, 1, 1, {1, 1, 1}, {153, 153, 153}, {255, 255, 255}, true},
      {"level, unshaded", 0, 0, 1, 0, {1, 0.5f, 0}, {153, 76, 0}, {255, 127, 0}, true},
      // |i| between 0.04 and 0.1: base 254 (k = 0.9982), factor 0.8 to 1.
      {"nearly level", 0.06f, 0, 0.9982f, 1, {1, 1, 1}, {203, 203, 203}, {254, 254, 254}, true},
      {"vertical wall, shaded", 1, 0, 0, 1, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false},
      {"vertical wall, unshaded",
       1,
       0,
       0,
       0,
       {0.5f, 0.25f, 1},
       {127, 63, 255},
       {127, 63, 255},
       false},
      {"slope, shaded", 0.6f, 0, 0.8f, 1, {1, 1, 1}, {204, 204, 204}, {204, 204, 204}, false},
      {"facing down, shaded", 0, 0, -1, 1, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VertexMngrReset(3);
    gVertexCheckpoint[3] = 0;
    const int32_t p = IndexedPatch(3, c.i, c.j, c.k);
    ASSERT_EQ(gVertexCnt[3], 100);
    // The alpha of 0.9 would become 229 if it were written. The vertices must keep 102, which is
    // 0.4 * 255 from IndexedPatch.
    const float clr[4] = {c.clr[0], c.clr[1], c.clr[2], 0.9f};
    PolygonSetColor(3, p, clr, c.shade);
    bool differ = false;
    for (int v = 0; v < 100; v++) {
      const Vertex* vx = VertexPtr(3, v);
      for (int ch = 0; ch < 3; ch++) {
        EXPECT_GE(vx->clr[ch], c.lo[ch]) << "vertex " << v << " channel " << ch;
        EXPECT_LE(vx->clr[ch], c.hi[ch]) << "vertex " << v << " channel " << ch;
      }
      EXPECT_EQ(vx->clr[3], 102) << "alpha is kept";
      if (vx->clr[0] != VertexPtr(3, 0)->clr[0]) differ = true;
    }
    EXPECT_EQ(differ, c.mottled);
  }
}

// Shading multiplies by each vertex's own normal: with k = 0.5 the colour 1, 0.5, 0.2 gives 127,
// 63, 25, and with k = -0.5 it gives 0. The k = 1 vertex would be mottled in an indexed polygon
// but gets exactly 255 here.
TEST_F(VertexTableTest, PlainRecolourScalesByNormalZWhenShadedAndIsNeverMottled) {
  const float normalsK[3] = {1.0f, 0.5f, -0.5f};
  VertexClr4F(0, 0, 0, 0.4f);
  const int32_t p = PolygonBegin(5, 0, GL_TRIANGLE_FAN, 0);
  for (float k : normalsK) {
    VertexNrm3F(0, 0, k);
    AddPoint(5, 0, 0, 0);
  }
  PolygonEnd(5);
  const float clr[4] = {1.0f, 0.5f, 0.2f, 0.0f};
  struct Case {
    int shade;
    uint8_t rgb[3][3];  // per vertex
  };
  const Case cases[] = {
      {1, {{255, 127, 51}, {127, 63, 25}, {0, 0, 0}}},
      {0, {{255, 127, 51}, {255, 127, 51}, {255, 127, 51}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shade);
    // The second case recolours the polygon the first one shaded. The vertex that had gone to 0
    // returns to full colour, so the result depends on the colour passed in, not on the one
    // stored.
    PolygonSetColor(5, p, clr, c.shade);
    for (int v = 0; v < 3; v++) {
      for (int ch = 0; ch < 3; ch++) EXPECT_EQ(VertexPtr(5, v)->clr[ch], c.rgb[v][ch]) << v;
      EXPECT_EQ(VertexPtr(5, v)->clr[3], 102);
    }
  }
}

TEST_F(VertexTableTest, GroupRecolourReachesItsPolygonsOnly) {
  VertexNrm3F(1, 0, 0);  // indexed vertices keep their colour exactly
  VertexClr4F(0, 0, 0, 1);
  // The group holds one plain and one indexed polygon, so both ways of recolouring are reached.
  // The third polygon is made after the group's end and must keep its blue at 0.
  const int32_t g = PolyGroupBegin(2);
  PolygonBegin(2, 0, GL_TRIANGLE_STRIP, 0);
  AddPoint(2, 0, 0, 0);
  PolygonEnd(2);
  PolygonBegin(2, 0, GL_TRIANGLE_STRIP, 1);
  AddPoint(2, 1, 0, 0);
  PolygonEnd(2);
  PolyGroupEnd(2);
  PolygonBegin(2, 0, GL_TRIANGLE_STRIP, 0);
  AddPoint(2, 2, 0, 0);
  PolygonEnd(2);
  const float blue[4] = {0, 0, 1, 1};
  PolyGroupSetColor(2, g, blue, 0);
  EXPECT_EQ(VertexPtr(2, 0)->clr[2], 255);
  EXPECT_EQ(VertexPtr(2, 1)->clr[2], 255);
  EXPECT_EQ(VertexPtr(2, 2)->clr[2], 0);
}

// ---------------------------------------------------------------------------------------------
// Report and fatal paths

TEST_F(VertexTableTest, ReportListsCountsAndCapacitiesOfEveryTable) {
  PolyGroupBegin(2);
  PolygonBegin(2, 0, GL_TRIANGLE_FAN, 0);
  for (int i = 0; i < 3; i++) AddPoint(2, static_cast<float>(i), 0, 0);
  PolygonEnd(2);
  PolyGroupEnd(2);
  // The third point repeats the first, so table 5 reports 2 vertices but 3 elements, while the
  // plain polygon in table 2 reports 3 vertices and no element.
  PolygonBegin(5, 0, GL_TRIANGLE_STRIP, 1);
  AddPoint(5, 0, 0, 0);
  AddPoint(5, 1, 0, 0);
  AddPoint(5, 0, 0, 0);
  PolygonEnd(5);
  CaptureStdoutBegin();
  VertexMngrPrintReport();
  const std::string out = CaptureStdoutEnd();
  // The text is compared exactly, spacing included. Capacities differ by table and by kind of
  // record: table 4 has room for 200000 vertices but 400000 elements.
  EXPECT_EQ(out,
            "\nVertex Table Allocations:\n\n"
            "\nVT00: gVertexCnt = 0/2000000, gElementCnt= 0/2000000\n"
            "      gPolygonCnt = 0/100000, gPolygonGroupCnt= 0/2000\n"
            "\nVT01: gVertexCnt = 0/200000, gElementCnt= 0/200000\n"
            "      gPolygonCnt = 0/10000, gPolygonGroupCnt= 0/2000\n"
            "\nVT02: gVertexCnt = 3/200000, gElementCnt= 0/200000\n"
            "      gPolygonCnt = 1/10000, gPolygonGroupCnt= 1/2000\n"
            "\nVT03: gVertexCnt = 0/400000, gElementCnt= 0/400000\n"
            "      gPolygonCnt = 0/10000, gPolygonGroupCnt= 0/2000\n"
            "\nVT04: gVertexCnt = 0/200000, gElementCnt= 0/400000\n"
            "      gPolygonCnt = 0/10000, gPolygonGroupCnt= 0/2000\n"
            "\nVT05: gVertexCnt = 2/400000, gElementCnt= 3/200000\n"
            "      gPolygonCnt = 1/10000, gPolygonGroupCnt= 0/2000\n");
}

// Matches a death test's output holding the given pieces in order and none of the absent ones.
class OutputHas : public testing::MatcherInterface<const std::string&> {
 public:
  OutputHas(std::vector<std::string> inOrder, std::vector<std::string> absent)
      : inOrder_(std::move(inOrder)), absent_(std::move(absent)) {}
  // Each search starts where the previous piece ended, so the pieces must appear in the given
  // order and cannot overlap. Other text may stand between them.
  bool MatchAndExplain(const std::string& out, testing::MatchResultListener* l) const override {
    size_t at = 0;
    for (const std::string& piece : inOrder_) {
      const size_t found = out.find(piece, at);
      if (found == std::string::npos) {
        *l << "missing, in order: \"" << piece << "\"";
        return false;
      }
      at = found + piece.size();
    }
    // Unwanted pieces are looked for in the whole output, wherever the ordered ones were found.
    for (const std::string& piece : absent_) {
      if (out.find(piece) != std::string::npos) {
        *l << "unexpected: \"" << piece << "\"";
        return false;
      }
    }
    return true;
  }
  // Google Test prints this as the expected output when a match fails.
  void DescribeTo(std::ostream* os) const override {
    *os << "output with";
    for (const std::string& p : inOrder_) *os << " \"" << p << "\"";
  }

 private:
  std::vector<std::string> inOrder_;
  std::vector<std::string> absent_;
};

// MakeMatcher takes ownership of the new object, so nothing here deletes it.
testing::Matcher<const std::string&> Output(std::vector<std::string> inOrder,
                                            std::vector<std::string> absent = {}) {
  return testing::MakeMatcher(new OutputHas(std::move(inOrder), std::move(absent)));
}

enum Record { REC_VERTEX, REC_ELEMENT, REC_POLYGON, REC_GROUP };

// Takes one record of the given kind and leaves the other counts alone, which is why the expected
// reports show 0 beside the full count. Polygons and groups are begun again and again without an
// end, and each begin uses up one record.
void Allocate(Record r, uint32_t table) {
  switch (r) {
    case REC_VERTEX: NewVertex(table, nullptr); break;
    case REC_ELEMENT: NewElement(table); break;
    case REC_POLYGON: PolygonBegin(table, 0, GL_TRIANGLE_STRIP, 0); break;
    case REC_GROUP: PolyGroupBegin(table); break;
  }
}

struct FullCase {
  Record record;
  uint32_t table;
  // This many allocations must succeed; the one after them must end the program.
  int32_t capacity;
  const char* fatal;
  const char* reportLines;  // the table's two report lines when full
};

class VertexTableFullDeathTest : public ::testing::TestWithParam<FullCase> {};

// The report follows the count's increment: the full table shows one past its capacity.
TEST_P(VertexTableFullDeathTest, NextRecordPastCapacityEndsProgramWithReport) {
  const FullCase c = GetParam();
  // The statement runs in a child process, so the filled tables never reach the other tests. Only
  // stderr is matched, so stdout, where the report goes, is redirected there first. The [filled]
  // marker must come before the fatal line, proving the full capacity was usable, and [survived]
  // would show that the extra call returned.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        InitVertexMngr();
        for (int32_t i = 0; i < c.capacity; i++) Allocate(c.record, c.table);
        std::fprintf(stderr, "[filled]\n");
        Allocate(c.record, c.table);
        std::fprintf(stderr, "[survived]\n");
      },
      testing::ExitedWithCode(1),
      Output({"[filled]\n", c.fatal, "\nVertex Table Allocations:\n\n", c.reportLines},
             {"[survived]"}));
}

// Each kind of record is tried, with tables of different capacity where they exist: polygons stop
// at 100000 in table 0 but at 10000 in tables 1 and 5. Some cases give just the one report line
// that holds the full count.
INSTANTIATE_TEST_SUITE_P(
    Capacities, VertexTableFullDeathTest,
    testing::Values(FullCase{REC_GROUP, 3, 2000,
                             "FATAL ERROR: NewPolygonGroup(3) allocation failure. Exiting...\n",
                             "\nVT03: gVertexCnt = 0/400000, gElementCnt= 0/400000\n"
                             "      gPolygonCnt = 0/10000, gPolygonGroupCnt= 2001/2000\n"},
                    FullCase{REC_GROUP, 0, 2000,
                             "FATAL ERROR: NewPolygonGroup(0) allocation failure. Exiting...\n",
                             "      gPolygonCnt = 0/100000, gPolygonGroupCnt= 2001/2000\n"},
                    FullCase{REC_POLYGON, 0, 100000,
                             "FATAL ERROR: NewPolygon(0) allocation failure. Exiting...\n",
                             "      gPolygonCnt = 100001/100000, gPolygonGroupCnt= 0/2000\n"},
                    FullCase{REC_POLYGON, 1, 10000,
                             "FATAL ERROR: NewPolygon(1) allocation failure. Exiting...\n",
                             "\nVT01: gVertexCnt = 0/200000, gElementCnt= 0/200000\n"
                             "      gPolygonCnt = 10001/10000, gPolygonGroupCnt= 0/2000\n"},
                    FullCase{REC_POLYGON, 5, 10000,
                             "FATAL ERROR: NewPolygon(5) allocation failure. Exiting...\n",
                             "\nVT05: gVertexCnt = 0/400000, gElementCnt= 0/200000\n"
                             "      gPolygonCnt = 10001/10000, gPolygonGroupCnt= 0/2000\n"},
                    FullCase{REC_VERTEX, 4, 200000,
                             "FATAL ERROR: NewVertex(4) allocation failure. Exiting...\n",
                             "\nVT04: gVertexCnt = 200001/200000, gElementCnt= 0/400000\n"},
                    FullCase{REC_ELEMENT, 4, 400000,
                             "FATAL ERROR: NewElement(4) allocation failure. Exiting...\n",
                             "\nVT04: gVertexCnt = 0/200000, gElementCnt= 400001/400000\n"},
                    FullCase{REC_ELEMENT, 5, 200000,
                             "FATAL ERROR: NewElement(5) allocation failure. Exiting...\n",
                             "\nVT05: gVertexCnt = 0/400000, gElementCnt= 200001/200000\n"}));

struct InvalidCase {
  const char* what;
  // A plain function pointer, which the lambdas below convert to because they capture nothing.
  void (*call)();
  const char* fatal;
};

class VertexTableInvalidDeathTest : public ::testing::TestWithParam<InvalidCase> {};

// An invalid table is a separate fatal path: the message names the Get function of the record
// kind, not the New one, and the allocation report is not printed. The exit code is 1 in both
// paths.
TEST_P(VertexTableInvalidDeathTest, InvalidTableEndsProgramWithoutReport) {
  const InvalidCase c = GetParam();
  EXPECT_EXIT(
      {
        StdoutToStderr();
        c.call();
      },
      testing::ExitedWithCode(1), Output({c.fatal}, {"Vertex Table Allocations"}));
}

// 6 is the first number past the last table; 7 and 12 lie further out.
INSTANTIATE_TEST_SUITE_P(
    Tables, VertexTableInvalidDeathTest,
    testing::Values(InvalidCase{"vertex", [] { NewVertex(6, nullptr); },
                                "FATAL ERROR: GetVertex(6) invalid table. Exiting...\n"},
                    InvalidCase{"element", [] { NewElement(7); },
                                "FATAL ERROR: GetElement(7) invalid table. Exiting...\n"},
                    InvalidCase{"polygon", [] { PolygonBegin(7, 0, GL_TRIANGLE_STRIP, 0); },
                                "FATAL ERROR: GetPolygon(7) invalid table. Exiting...\n"},
                    InvalidCase{"group", [] { PolyGroupBegin(12); },
                                "FATAL ERROR: GetPolygonGroup(12) invalid table. Exiting...\n"}));

}  // namespace
