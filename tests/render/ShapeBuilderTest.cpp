// Shape builders: flag poles, quads, hexagons, hexagonal blocks, tubes and rods.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "MathUtils.h"
#include "OpenGLUtils.h"
#include "VertexMngr.h"

namespace {

// Calls the shape builders, then reads the stored polygons back out of the vertex tables and
// compares them with positions, normals, texture coordinates and colours worked out by hand. A
// test goes from the returned group id to the group's first polygon, and from there to
// `VerticesOf`, which yields vertices in drawing order whether or not the polygon is indexed. The
// expected indices therefore encode the order in which a builder emits its polygons and vertices,
// and reordering a builder breaks them even if the shape looks the same. `Ring` supplies the
// expected points of round shapes.
class ShapeBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests rely on empty tables: the flag pole test, for one, expects its group to get id 0 and
    // its first polygon to be number 1.
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
  }
};

// The vertices of a polygon in drawing order (through its elements when indexed).
std::vector<Vertex> VerticesOf(uint32_t table, int32_t pid) {
  const Polygon* p = PolygonPtr(table, pid);
  std::vector<Vertex> out;
  // An element holds a vertex number counted from the start of the table, so it goes to
  // `VertexPtr` as it is, without adding `firstVertex`. The result holds copies of the vertices,
  // not pointers into the table.
  if (p->indexed) {
    for (uint32_t e = 0; e < p->elementCnt; e++) {
      out.push_back(
          *VertexPtr(table, static_cast<int32_t>(*ElementPtr(table, p->firstElement + e))));
    }
  } else {
    for (uint32_t v = 0; v < p->vertexCnt; v++) {
      out.push_back(*VertexPtr(table, static_cast<int32_t>(p->firstVertex + v)));
    }
  }
  return out;
}

void ExpectPoint(const Point3D& got, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, x, tol);
  EXPECT_NEAR(got.y, y, tol);
  EXPECT_NEAR(got.z, z, tol);
}

// Only the expected direction is scaled to length 1, so callers can pass one of any length except
// zero: (0, 3, 4) is compared as (0, 0.6, 0.8). The actual normal is taken as stored, so a builder
// that forgets to normalise fails here.
void ExpectUnit(const Vector3D& got, float i, float j, float k) {
  const float len = std::sqrt(i * i + j * j + k * k);
  ExpectPoint(got, i / len, j / len, k / len, 1e-5f);
}

TEST_F(ShapeBuilderTest, FlagPoleIsLineStripAndPointAtTheTopInOneGroup) {
  const Point3D pts[2] = {{1, 2, 0}, {1, 2, 30}};
  const float clr[4] = {1, 0.5f, 0, 1};
  // This empty polygon takes number 0 but belongs to no group. The flag pole's group must then
  // start at polygon 1, which a builder assuming an empty table would get wrong.
  PolygonBegin(5, 0, GL_POINTS, 0);  // something before it in the table
  PolygonEnd(5);
  const int32_t g = NewFlagPole(5, pts, 2, clr);
  EXPECT_EQ(g, 0);
  ASSERT_EQ(gPolygonGroupCnt[5], 1);
  const PolygonGroup* grp = PolygonGroupPtr(5, g);
  EXPECT_EQ(grp->firstPolygon, 1u);
  ASSERT_EQ(grp->polygonCnt, 2u);
  const Polygon* line = PolygonPtr(5, 1);
  const Polygon* point = PolygonPtr(5, 2);
  EXPECT_EQ(line->mode, static_cast<uint32_t>(GL_LINE_STRIP));
  EXPECT_EQ(point->mode, static_cast<uint32_t>(GL_POINTS));
  for (const Polygon* p : {line, point}) {
    EXPECT_EQ(p->tid, 0u);
    EXPECT_EQ(p->indexed, 0u);
  }
  const std::vector<Vertex> lv = VerticesOf(5, 1), pv = VerticesOf(5, 2);
  ASSERT_EQ(lv.size(), 2u);
  ASSERT_EQ(pv.size(), 1u);
  ExpectPoint(lv[0].pnt, 1, 2, 0);
  ExpectPoint(lv[1].pnt, 1, 2, 30);
  // The point repeats the last position of the line, not the first.
  ExpectPoint(pv[0].pnt, 1, 2, 30);
  for (const Vertex& v : {lv[0], lv[1], pv[0]}) {
    EXPECT_EQ(v.clr[0], 255);
    // Colours are stored as bytes and the fraction is dropped: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(v.clr[1], 127);
    EXPECT_EQ(v.clr[2], 0);
  }
}

TEST_F(ShapeBuilderTest, QuadRepeatsTextureSTimesAlongAB) {
  const Point3D a = {0, 0, 0}, b = {40, 0, 0}, c = {0, 0, 10}, d = {40, 0, 10};
  const float clr[4] = {0.5f, 0.5f, 0.5f, 1};
  const int32_t q = NewPolygonQuad(2, &a, &b, &c, &d, 6, clr, 2, 1);
  const Polygon* p = PolygonPtr(2, q);
  EXPECT_EQ(p->tid, 6u);
  EXPECT_EQ(p->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
  EXPECT_EQ(p->indexed, 0u);
  const std::vector<Vertex> v = VerticesOf(2, q);
  ASSERT_EQ(v.size(), 4u);
  const Point3D* corners[4] = {&a, &b, &c, &d};
  // The first coordinate runs from 0 at a and c to 2 at b and d. The second is 1 along the edge ab
  // and 0 along cd.
  const float tex[4][2] = {{0, 1}, {2, 1}, {0, 0}, {2, 0}};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    ExpectPoint(v[i].pnt, corners[i]->x, corners[i]->y, corners[i]->z);
    EXPECT_FLOAT_EQ(v[i].tex[0], tex[i][0]);
    EXPECT_FLOAT_EQ(v[i].tex[1], tex[i][1]);
    ExpectUnit(v[i].nrm, 0, -1, 0);  // (b - a) x (c - a)
  }
}

TEST_F(ShapeBuilderTest, HexagonVisitsCornersBottomTopAlternately) {
  const Point3D p[6] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 8}, {10, 0, 8}, {5, 0, -2}, {5, 0, 12}};
  const float clr[4] = {1, 1, 1, 1};
  const int32_t h = NewPolygonHex(1, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 4, clr);
  const Polygon* poly = PolygonPtr(1, h);
  EXPECT_EQ(poly->indexed, 1u);
  EXPECT_EQ(poly->tid, 4u);
  const std::vector<Vertex> v = VerticesOf(1, h);
  ASSERT_EQ(v.size(), 6u);
  // The arguments give the four outer corners first and the two middle ones last, while the strip
  // runs left, middle, right with the bottom corner before the top one. That makes the triangles
  // 0-2-4, 2-4-5, 4-5-1 and 5-1-3.
  const int order[6] = {0, 2, 4, 5, 1, 3};
  // Texture coordinates follow the edge and not the height: the middle bottom corner at z = -2 has
  // the same second coordinate, 1, as the outer ones at z = 0.
  const float tex[6][2] = {{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    ExpectPoint(v[i].pnt, p[order[i]].x, p[order[i]].y, p[order[i]].z);
    EXPECT_FLOAT_EQ(v[i].tex[0], tex[i][0]);
    EXPECT_FLOAT_EQ(v[i].tex[1], tex[i][1]);
    ExpectUnit(v[i].nrm, 0, -1, 0);
  }
}

// What one face of the block must have: its texture, and whether it is stored through elements,
// which here tells the hexagonal ends from the quads.
struct BlockFace {
  uint32_t tid;
  uint32_t indexed;
};

TEST_F(ShapeBuilderTest, HexBlockFacesPointOutwardWithTheirTextures) {
  const float ends[4] = {1, 0, 0, 1}, sides[4] = {0, 1, 0, 1}, top[4] = {0, 0, 1, 1};
  const float x0 = -30, x1 = 30, y0 = -10, y1 = 14, base = 2, eave = 12, bottom = -3, ridge = 20;
  const int32_t g = NewPolyGroupHexBlock(2, 11, 12, 13, ends, sides, top, x0, x1, y0, y1, base,
                                         eave, bottom, ridge);
  const PolygonGroup* grp = PolygonGroupPtr(2, g);
  ASSERT_EQ(grp->polygonCnt, 8u);
  // Roof halves, sides, floor halves (quads), then the two ends (hexagons).
  const BlockFace faces[8] = {{13, 0}, {13, 0}, {12, 0}, {12, 0},
                              {13, 0}, {13, 0}, {11, 1}, {11, 1}};
  // With these sizes the centre is (0, 2, 7), which lies inside the block.
  const Point3D centre = {(x0 + x1) / 2, (y0 + y1) / 2, (base + eave) / 2};
  for (uint32_t f = 0; f < 8; f++) {
    SCOPED_TRACE(testing::Message() << "face " << f + 1);
    const int32_t pid = static_cast<int32_t>(grp->firstPolygon + f);
    EXPECT_EQ(PolygonPtr(2, pid)->tid, faces[f].tid);
    EXPECT_EQ(PolygonPtr(2, pid)->indexed, faces[f].indexed);
    const std::vector<Vertex> v = VerticesOf(2, pid);
    ASSERT_FALSE(v.empty());
    Point3D mid = {0, 0, 0};
    for (const Vertex& vx : v) {
      mid.x += vx.pnt.x / v.size();
      mid.y += vx.pnt.y / v.size();
      mid.z += vx.pnt.z / v.size();
    }
    // The block is convex, so the vector from its centre to the mean of a face's corners points
    // outward, and a normal facing out has a positive dot product with it. For a roof half the
    // corners lie at z = 12 and z = 20, so the mean is 16 and the vector rises by 9.
    const Vector3D out = {mid.x - centre.x, mid.y - centre.y, mid.z - centre.z};
    EXPECT_GT(DotProd(&v[0].nrm, &out), 0.0f);
    EXPECT_NEAR(Magnitude(&v[0].nrm), 1.0f, 1e-5);
  }
  // The roof's middle edge is the ridge, the floor's the bottom, both at the middle of y.
  for (int f : {0, 1, 4, 5}) {
    const std::vector<Vertex> v = VerticesOf(2, static_cast<int32_t>(grp->firstPolygon) + f);
    // In these four quads the last two vertices lie on the shared middle edge, at y = (-10 + 14) /
    // 2 = 2.
    for (int i : {2, 3}) {
      EXPECT_FLOAT_EQ(v[i].pnt.y, 2.0f);
      EXPECT_FLOAT_EQ(v[i].pnt.z, f < 2 ? ridge : bottom);
    }
  }
}

// With no height between eave and ridge, or between base and bottom, both halves of the roof lie
// flat at z = 15 and both halves of the floor at z = 5, so their normals must be exactly vertical.
TEST_F(ShapeBuilderTest, HexBlockWithBottomAtBaseAndRidgeAtEaveIsAPlainBox) {
  const float clr[4] = {1, 1, 1, 1};
  const int32_t g = NewPolyGroupHexBlock(0, 0, 0, 0, clr, clr, clr, 0, 50, 0, 20, 5, 15, 5, 15);
  const uint32_t first = PolygonGroupPtr(0, g)->firstPolygon;
  struct Flat {
    int face;
    float z;
    float nz;
  };
  const Flat flats[4] = {{0, 15, 1}, {1, 15, 1}, {4, 5, -1}, {5, 5, -1}};
  for (const Flat& f : flats) {
    SCOPED_TRACE(testing::Message() << "face " << f.face + 1);
    for (const Vertex& v : VerticesOf(0, static_cast<int32_t>(first) + f.face)) {
      EXPECT_FLOAT_EQ(v.pnt.z, f.z);
      ExpectUnit(v.nrm, 0, 0, f.nz);
    }
  }
}

// Ring point i of radius r: x = r sin a, y = r cos a with a = i * 2 pi / 16.
Point3D Ring(int i, float r, float z) {
  // The modulo makes step 16 use the same angle as step 0, so both give identical points; the sine
  // of a rounded 2 pi would not be exactly 0. Step 0 lies on +y and step 4 on +x.
  const double a = (i % 16) * 2.0 * M_PI / 16.0;
  return {static_cast<float>(r * std::sin(a)), static_cast<float>(r * std::cos(a)), z};
}

TEST_F(ShapeBuilderTest, TubeWallsFollowTheRingsAndInnerRadiusZeroClosesTheEnds) {
  const float clr[4] = {0.5f, 0.5f, 0.5f, 1};
  const float outer0 = 10, outer1 = 6, z0 = -5, z1 = 25, s = 3, t = 2;
  const int32_t g = NewPolyGroupTube(3, 21, 22, clr, 0, 0, outer0, outer1, z0, z1, s, t);
  const PolygonGroup* grp = PolygonGroupPtr(3, g);
  ASSERT_EQ(grp->polygonCnt, 4u);
  // The polygons come as outside wall, inside wall, end at z1, end at z0. The walls take the
  // second texture and the ends the first.
  const uint32_t tids[4] = {22, 22, 21, 21};
  for (uint32_t n = 0; n < 4; n++) {
    const Polygon* p = PolygonPtr(3, static_cast<int32_t>(grp->firstPolygon + n));
    EXPECT_EQ(p->tid, tids[n]);
    EXPECT_EQ(p->mode, static_cast<uint32_t>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(p->indexed, 0u);
    // Seventeen ring steps, the first repeated at the end to close the strip, with two vertices
    // each.
    EXPECT_EQ(p->vertexCnt, 34u);
  }
  const int32_t first = static_cast<int32_t>(grp->firstPolygon);
  const std::vector<Vertex> outside = VerticesOf(3, first), inside = VerticesOf(3, first + 1),
                            end1 = VerticesOf(3, first + 2), end0 = VerticesOf(3, first + 3);
  for (int i = 0; i <= 16; i++) {
    SCOPED_TRACE(testing::Message() << "ring step " << i);
    const Point3D top = Ring(i, outer1, z1), bot = Ring(i, outer0, z0);
    ExpectPoint(outside[2 * i].pnt, top.x, top.y, z1);
    ExpectPoint(outside[2 * i + 1].pnt, bot.x, bot.y, z0);
    // The normal is the ring point with the difference of the outer radii as its z, then
    // normalised. At step 0 that is (0, 6, 4) at the z1 end and (0, 10, 4) at the other, so the
    // two ends of a wall get different normals.
    ExpectUnit(outside[2 * i].nrm, top.x, top.y, outer0 - outer1);
    ExpectUnit(outside[2 * i + 1].nrm, bot.x, bot.y, outer0 - outer1);
    EXPECT_FLOAT_EQ(outside[2 * i].tex[0], s);
    EXPECT_FLOAT_EQ(outside[2 * i + 1].tex[0], 0);
    EXPECT_NEAR(outside[2 * i].tex[1], i * t / 16, 1e-6);
    // Inner radius 0: the inside collapses onto the axis, the end discs close at the centre.
    ExpectPoint(inside[2 * i].pnt, 0, 0, z1);
    ExpectPoint(inside[2 * i + 1].pnt, 0, 0, z0);
    ExpectPoint(end1[2 * i].pnt, 0, 0, z1);
    ExpectPoint(end1[2 * i + 1].pnt, top.x, top.y, z1);
    ExpectPoint(end0[2 * i].pnt, 0, 0, z0);
    ExpectPoint(end0[2 * i + 1].pnt, bot.x, bot.y, z0);
    ExpectUnit(end1[2 * i].nrm, 0, 0, 1);
    ExpectUnit(end0[2 * i + 1].nrm, 0, 0, -1);
    EXPECT_FLOAT_EQ(end1[2 * i].tex[0], 0.5f);
    EXPECT_FLOAT_EQ(end1[2 * i].tex[1], 0.5f);
    // The end's texture is a disc centred on (0.5, 0.5) whose rim touches the texture's edges:
    // step 4 lands on (1, 0.5).
    EXPECT_NEAR(end1[2 * i + 1].tex[0], 0.5f + 0.5f * top.x / outer1, 1e-5);
    EXPECT_NEAR(end1[2 * i + 1].tex[1], 0.5f + 0.5f * top.y / outer1, 1e-5);
  }
  // Step 16 is step 0 again: the strips close exactly.
  EXPECT_EQ(std::memcmp(&outside[32].pnt, &outside[0].pnt, sizeof(Point3D)), 0);
  // Comparing bytes, not values within a tolerance, catches even a rounding difference that could
  // leave a crack at the seam. Odd entries of an end strip are its rim, so 33 is step 16 and 1 is
  // step 0.
  EXPECT_EQ(std::memcmp(&end0[33].pnt, &end0[1].pnt, sizeof(Point3D)), 0);
}

TEST_F(ShapeBuilderTest, TubeInsideFacesTheAxisAndBothEndsUseTheFarInnerRatio) {
  const float clr[4] = {1, 1, 1, 1};
  const float inner0 = 2, inner1 = 3, outer0 = 10, outer1 = 6;
  const int32_t g = NewPolyGroupTube(4, 0, 0, clr, inner0, inner1, outer0, outer1, 0, 10, 1, 1);
  const int32_t first = static_cast<int32_t>(PolygonGroupPtr(4, g)->firstPolygon);
  const std::vector<Vertex> inside = VerticesOf(4, first + 1), end0 = VerticesOf(4, first + 3);
  // The end at z0 is also textured with the ratio of the z1 end, 3 / 6 = 0.5. At step 4 the inner
  // ring's first coordinate is therefore 0.75, where its own ratio of 2 / 10 would give 0.6.
  const float k = inner1 / outer1;
  for (int i = 0; i <= 16; i++) {
    SCOPED_TRACE(i);
    const Point3D top = Ring(i, inner1, 10), bot = Ring(i, inner0, 0);
    ExpectPoint(inside[2 * i].pnt, top.x, top.y, 10);
    ExpectPoint(inside[2 * i + 1].pnt, bot.x, bot.y, 0);
    // The inside normal is turned toward the axis, and its z still comes from the outer radii:
    // -(10 - 6) = -4.
    ExpectUnit(inside[2 * i].nrm, -top.x, -top.y, -(outer0 - outer1));
    const Point3D unitRing = Ring(i, 1, 0);
    EXPECT_NEAR(end0[2 * i].tex[0], 0.5f + 0.5f * k * unitRing.x, 1e-5);
    EXPECT_NEAR(end0[2 * i].tex[1], 0.5f + 0.5f * k * unitRing.y, 1e-5);
  }
}

TEST_F(ShapeBuilderTest, RodWithEqualRadiiAndTipsAtItsEndsIsClosedCylinder) {
  const float caps[4] = {1, 0, 0, 1}, side[4] = {0, 0, 1, 1};
  const float r = 5, z0 = 2, z1 = 40;
  const int32_t g = NewPolyGroupRod(5, 31, 32, caps, side, r, r, z0, z1, z0, z1, 1, 4);
  const PolygonGroup* grp = PolygonGroupPtr(5, g);
  ASSERT_EQ(grp->polygonCnt, 3u);
  const int32_t first = static_cast<int32_t>(grp->firstPolygon);
  struct Part {
    uint32_t tid, mode, count;
  };
  // A cap is a fan of its tip followed by 17 rim points, hence 18 vertices, and ring step i sits
  // at index i + 1.
  const Part parts[3] = {{32, GL_TRIANGLE_STRIP, 34},
                         {31, GL_TRIANGLE_FAN, 18},
                         {31, GL_TRIANGLE_FAN, 18}};
  for (int n = 0; n < 3; n++) {
    const Polygon* p = PolygonPtr(5, first + n);
    EXPECT_EQ(p->tid, parts[n].tid);
    EXPECT_EQ(p->mode, parts[n].mode);
    EXPECT_EQ(p->vertexCnt, parts[n].count);
    EXPECT_EQ(p->indexed, 0u);
  }
  const std::vector<Vertex> wall = VerticesOf(5, first), cap1 = VerticesOf(5, first + 1),
                            cap0 = VerticesOf(5, first + 2);
  for (int i = 0; i <= 16; i++) {
    const Point3D top = Ring(i, r, z1), bot = Ring(i, r, z0);
    ExpectPoint(wall[2 * i].pnt, top.x, top.y, z1);
    ExpectPoint(wall[2 * i + 1].pnt, bot.x, bot.y, z0);
    ExpectUnit(wall[2 * i].nrm, top.x, top.y, 0);
    EXPECT_EQ(wall[2 * i].clr[2], 255);
    ExpectPoint(cap1[i + 1].pnt, top.x, top.y, z1);
    ExpectPoint(cap0[i + 1].pnt, bot.x, bot.y, z0);
  }
  ExpectPoint(cap1[0].pnt, 0, 0, z1);
  ExpectPoint(cap0[0].pnt, 0, 0, z0);
  ExpectUnit(cap1[0].nrm, 0, 0, 1);
  ExpectUnit(cap0[0].nrm, 0, 0, -1);
  for (const Vertex& v : cap1) {
    EXPECT_FLOAT_EQ(v.pnt.z, z1);
    EXPECT_EQ(v.clr[0], 255);
    EXPECT_EQ(v.clr[2], 0);
  }
  for (const Vertex& v : cap0) EXPECT_FLOAT_EQ(v.pnt.z, z0);
  EXPECT_FLOAT_EQ(cap1[0].tex[0], 0.5f);
  EXPECT_NEAR(cap1[5].tex[0], 1.0f, 1e-6);  // ring step 4: a = 90 degrees
  EXPECT_NEAR(cap1[5].tex[1], 0.5f, 1e-6);
}

TEST_F(ShapeBuilderTest, RodTipBeyondItsRingMakesConeCap) {
  const float clr[4] = {1, 1, 1, 1};
  const int32_t g = NewPolyGroupRod(1, 0, 0, clr, clr, 4, 2, 0, 10, -6, 18, 1, 1);
  const int32_t first = static_cast<int32_t>(PolygonGroupPtr(1, g)->firstPolygon);
  const std::vector<Vertex> wall = VerticesOf(1, first), cap1 = VerticesOf(1, first + 1),
                            cap0 = VerticesOf(1, first + 2);
  ExpectPoint(cap1[0].pnt, 0, 0, 18);
  ExpectPoint(cap0[0].pnt, 0, 0, -6);
  // Step 3 lies on neither axis, so a swap of x and y would show. It is entry 3 + 1 = 4 in a cap
  // and entries 6 and 7 in the wall.
  const Point3D p1 = Ring(3, 2, 10), p0 = Ring(3, 4, 0);
  // The cone's normal takes its z from the tip's distance beyond the ring, signed: +8 at the upper
  // end and -6 at the lower, so each cap faces away from the rod.
  ExpectUnit(cap1[4].nrm, p1.x, p1.y, 18 - 10);
  ExpectUnit(cap0[4].nrm, p0.x, p0.y, -6 - 0);
  // Side normals lean by the difference of the radii.
  ExpectUnit(wall[6].nrm, p1.x, p1.y, 4 - 2);
  // The sign of the lean depends on the end: a vertex uses the other end's radius minus its own,
  // which gives +2 at z1 and -2 at z0.
  ExpectUnit(wall[7].nrm, p0.x, p0.y, 2 - 4);
}

}  // namespace
