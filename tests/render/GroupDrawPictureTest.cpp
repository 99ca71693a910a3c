// Group drawing skips what the camera cannot see and joins polygons into fewer calls; the
// picture must stay exactly what one call per polygon draws. A scene of track, terrain strips,
// textured blocks, lines and points is drawn from the cameras of every kind of view, both
// ways, and the two frames are compared byte for byte.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "MathUtils.h"
#include "OpenGLUtils.h"
#include "VertexMngr.h"

namespace {

constexpr int kSize = 256;
constexpr uint32_t kTrackVT = 0, kTerrainVT = 3, kMiscVT = 5;

struct Camera {
  const char* view;
  float fieldAng;
  float eye[3];
  float at[3];
};

// Cameras like those of the view modes over a 6000 x 6000 scene: far above the table, a
// helicopter at an angle, a rail fan near the ground, riders on the track looking along it
// and back, a telephoto lens, and a camera in the middle of everything.
const Camera kCameras[] = {
    {"table", 45.0f, {3000, -2500, 7000}, {3000, 3000, 0}},
    {"helicopter", 45.0f, {500, 500, 1200}, {1500, 1500, 0}},
    {"rail fan", 45.0f, {2900, 2880, 60}, {3400, 3000, 20}},
    {"rider forward", 60.0f, {1000, 1500, 30}, {1600, 1500, 25}},
    {"rider back", 60.0f, {1600, 1500, 30}, {1000, 1500, 25}},
    {"telephoto", 8.0f, {-500, -500, 800}, {3000, 3000, 0}},
    {"inside", 90.0f, {3000, 3000, 100}, {3100, 3300, 0}},
};

class GroupDrawPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    for (int i = 0; i < 2; i++) textures_[i] = Checker(i);
    BuildScene();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
  }
  void TearDown() override {
    VertexMngrSetCulling(1);
    VertexMngrSetBatching(1);
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
    glDeleteTextures(2, textures_);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
  }

  // A small two-colour checker texture.
  static GLuint Checker(int variant) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; i++) {
      const bool dark = ((i / 4) + (i % 4)) % 2;
      texels[i * 4 + 0] = variant ? 200 : (dark ? 60 : 220);
      texels[i * 4 + 1] = dark ? 90 : 240;
      texels[i * 4 + 2] = variant ? 40 : 180;
      texels[i * 4 + 3] = 255;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
  }

  void BuildScene() {
    // Track: a winding line of detailed segments across the scene, the texture changing every
    // seventh segment so runs break, then a block of simple segments.
    track_ = PolyGroupBegin(kTrackVT);
    for (int row = 0; row < 12; row++) {
      for (int i = 0; i < 60; i++) {
        const float y = 250.0f + row * 500.0f + 150.0f * std::sin(i * 0.3f);
        const float y2 = 250.0f + row * 500.0f + 150.0f * std::sin((i + 1) * 0.3f);
        Point3D a = {i * 100.0f, y, 5.0f}, b = {(i + 1) * 100.0f, y2, 5.0f};
        Vector3D dir = {b.x - a.x, b.y - a.y, 0.0f};
        Vector3D side = dir;
        side.i = -dir.j;
        side.j = dir.i;
        const float len = std::sqrt(side.i * side.i + side.j * side.j);
        side.i /= len;
        side.j /= len;
        const uint32_t tid = (i / 7) % 2 ? textures_[1] : textures_[0];
        if (row % 3 == 2) {
          NewPolygonTrackSegmentSimple(kTrackVT, tid, &a, &b, &side, &side, len, 20, 4, -4, 8, -10);
        } else {
          NewPolygonTrackSegmentDetailed(kTrackVT, tid, &a, &b, &side, &side, len, 20, 4, -4, 8,
                                         -10);
        }
      }
    }
    PolyGroupEnd(kTrackVT);
    // Posts drawn many times under a translation, as bumpers are.
    post_ = NewPolyGroupRod(kTrackVT, textures_[1], textures_[0], RED, RED, 10, 10, -20, 20, -25,
                            25, 1, 4);

    // Terrain: indexed strips over the whole scene with heights, as the terrain grid is.
    terrain_ = PolyGroupBegin(kTerrainVT);
    constexpr int kCells = 40;
    constexpr float kStep = 6000.0f / kCells;
    for (int r = 0; r < kCells; r++) {
      PolygonBegin(kTerrainVT, 0, GL_TRIANGLE_STRIP, 1);
      for (int c = 0; c <= kCells; c++) {
        for (int k = 0; k < 2; k++) {
          const float x = c * kStep, y = (r + k) * kStep;
          const float z = 40.0f * std::sin(x * 0.002f) * std::cos(y * 0.003f) - 10.0f;
          VertexPnt3F(x, y, z);
          VertexNrm3F(0.0f, 0.0f, 1.0f);
          VertexClr4F(0.2f + 0.6f * (r % 5) / 5.0f, 0.6f, 0.2f + 0.1f * (c % 3), 1.0f);
          VertexTex2F(x / 300.0f, y / 300.0f);
          PolygonAddVertex(kTerrainVT);
        }
      }
      PolygonEnd(kTerrainVT);
    }
    PolyGroupEnd(kTerrainVT);

    // Other scenery: indexed triangle lists (joined when their elements follow each other),
    // plain quads, lines and points.
    misc_ = PolyGroupBegin(kMiscVT);
    for (int i = 0; i < 30; i++) {
      const float x = 200.0f * i, y = 6000.0f - 200.0f * i;
      const Point3D a = {x, y, 0}, b = {x + 120, y, 0}, c = {x + 120, y + 80, 150},
                    d = {x, y + 80, 150};
      NewPolygonQuad(kMiscVT, &a, &b, &c, &d, i % 2 ? textures_[0] : 0, i % 3 ? DIRT : BLUE, 2, 1);
      PolygonBegin(kMiscVT, 0, GL_TRIANGLES, 1);
      for (int k = 0; k < 3; k++) {
        VertexPnt3F(x + 50.0f * k, y - 300.0f, 60.0f * (k % 2) + 10.0f);
        VertexNrm3F(0.0f, -1.0f, 0.0f);
        VertexClr4F(0.9f, 0.3f, 0.1f * k, 1.0f);
        PolygonAddVertex(kMiscVT);
      }
      PolygonEnd(kMiscVT);
      const Point3D pole[2] = {{x + 60, y - 100, 0}, {x + 60, y - 100, 300}};
      NewLine(kMiscVT, pole, 2, YELLOW);
    }
    PolygonBegin(kMiscVT, 0, GL_POINTS, 0);
    for (int i = 0; i < 20; i++) {
      VertexPnt3F(300.0f * i, 300.0f * i, 200.0f);
      VertexClr4F(1, 1, 1, 1);
      PolygonAddVertex(kMiscVT);
    }
    PolygonEnd(kMiscVT);
    PolyGroupEnd(kMiscVT);
  }

  static void SetCamera(const Camera& c) {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.fieldAng, 1.0, 10.0, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.at[0], c.at[1], c.at[2], 0, 0, 1);
  }

  std::vector<uint8_t> Draw(const Camera& c) {
    glClearColor(0.3f, 0.3f, 0.3f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetCamera(c);
    static const GLfloat light[] = {0.2f, 0.1f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glPointSize(6.0f);
    glLineWidth(3.0f);
    PolyGroupDraw(kTerrainVT, terrain_, 0);
    PolyGroupDraw(kTrackVT, track_, 0);
    for (int i = 0; i < 40; i++) {
      glPushMatrix();
      glTranslatef(150.0f * i, 3000.0f + 40.0f * (i % 4), 0.0f);
      PolyGroupDraw(kTrackVT, post_, 0);
      glPopMatrix();
    }
    PolyGroupDraw(kMiscVT, misc_, 0);
    glPointSize(1.0f);
    glLineWidth(1.0f);
    glFinish();
    std::vector<uint8_t> px(kSize * kSize * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }

  GLuint textures_[2] = {0, 0};
  int32_t track_ = -1, post_ = -1, terrain_ = -1, misc_ = -1;
};

long DifferentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) {
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  }
  return n;
}

long DistinctColours(const std::vector<uint8_t>& a) {
  std::vector<bool> seen(1 << 12, false);
  long n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) {
    const int key = (a[i] >> 4) << 8 | (a[i + 1] >> 4) << 4 | (a[i + 2] >> 4);
    if (!seen[key]) n++;
    seen[key] = true;
  }
  return n;
}

TEST_F(GroupDrawPictureTest, EveryViewLooksTheSameWithAndWithoutCullingAndJoining) {
  for (const Camera& c : kCameras) {
    SCOPED_TRACE(c.view);
    VertexMngrSetCulling(0);
    VertexMngrSetBatching(0);
    gDrawStats = DrawStats{};
    const std::vector<uint8_t> plain = Draw(c);
    const DrawStats plainStats = gDrawStats;
    VertexMngrSetCulling(1);
    VertexMngrSetBatching(1);
    gDrawStats = DrawStats{};
    const std::vector<uint8_t> fast = Draw(c);
    const DrawStats fastStats = gDrawStats;

    // The scene is in the picture (not an empty frame compared with another).
    EXPECT_GT(DistinctColours(plain), 20);
    EXPECT_EQ(DifferentPixels(plain, fast), 0);
    EXPECT_EQ(plainStats.polygonsCulled, 0);
    EXPECT_EQ(fastStats.polygonsDrawn + fastStats.polygonsCulled, plainStats.polygonsDrawn);
    EXPECT_LT(fastStats.calls, plainStats.calls / 2) << "runs are joined into fewer calls";
  }
}

// Near the ground most of the scene is out of sight, and is not drawn.
TEST_F(GroupDrawPictureTest, ViewsNearTheGroundSkipMostOfTheScene) {
  struct Case {
    int camera;
    double maxShareDrawn;
  };
  const Case cases[] = {{3, 0.5}, {4, 0.5}, {5, 0.7}};
  for (const Case& k : cases) {
    const Camera& c = kCameras[k.camera];
    SCOPED_TRACE(c.view);
    gDrawStats = DrawStats{};
    Draw(c);
    const double all = static_cast<double>(gDrawStats.polygonsDrawn + gDrawStats.polygonsCulled);
    EXPECT_LT(gDrawStats.polygonsDrawn / all, k.maxShareDrawn);
  }
  // From far above the whole table is in view: nothing of the track or terrain is skipped.
  gDrawStats = DrawStats{};
  Draw(kCameras[0]);
  EXPECT_LT(gDrawStats.polygonsCulled, gDrawStats.polygonsDrawn / 10);
}

// A polygon still open when its group is drawn, and one with a coordinate that is not finite,
// are never skipped: their boxes say nothing.
TEST_F(GroupDrawPictureTest, PolygonsWithoutAUsableBoxAreDrawn) {
  InitVertexMngr();
  const int32_t g = PolyGroupBegin(kMiscVT);
  PolygonBegin(kMiscVT, 0, GL_TRIANGLES, 0);
  VertexPnt3F(std::numeric_limits<float>::infinity(), 0, 0);
  PolygonAddVertex(kMiscVT);
  VertexPnt3F(0, 1, 0);
  PolygonAddVertex(kMiscVT);
  VertexPnt3F(1, 0, 0);
  PolygonAddVertex(kMiscVT);
  PolygonEnd(kMiscVT);
  PolygonBegin(kMiscVT, 0, GL_TRIANGLES, 0);  // left open
  PolyGroupEnd(kMiscVT);
  SetCamera(kCameras[0]);
  gDrawStats = DrawStats{};
  PolyGroupDraw(kMiscVT, g, 0);
  EXPECT_EQ(gDrawStats.polygonsDrawn, 2);
  EXPECT_EQ(gDrawStats.polygonsCulled, 0);
}

}  // namespace
