// The water's region over the valley lake, read against the ground the rings build: the window
// rectangle outside which no water can show, from cameras over the lake, on a ring's slope
// with the near plane under the ground, and on a terrain whose rings have more triangles than
// the region keeps boxes for (then the region is not used and the water covers the window).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

constexpr uint32_t kVT1 = 3, kVT2 = 4, kMisc = 5;
constexpr int kSize = 256;

class SceneryWaterRegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextureMngrInit();
    InitTrackMngr(0);
    std::memset(zValList, 0, sizeof(zValList));
    gWaterHgt = -25.0f;
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
  }
  void TearDown() override {
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // A level terrain (height 0) of rows x columns spaced grid over a layout of its size, with
  // every surround, in the valley-lake mode.
  static void Build(int rows, int columns, float grid) {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    CaptureStdoutBegin();
    InitSceneryMngr(kVT1, kVT2, kMisc);
    CaptureStdoutEnd();
    const float w = grid * static_cast<float>(columns - 1);
    const float h = grid * static_cast<float>(rows - 1);
    NewTrackLayout(w, h);
    ScenerySetSize(rows, columns, grid, w, h);
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < columns; c++) {
        Point3D p = {0.0f, 0.0f, 5.0f};
        SceneryAddPoint(&p, r, c);
      }
    }
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
    ScenerySetMode(SCENERY_VALLEY_LAKE);
  }

  // Looking from eye at at; up is z, or y when looking straight down.
  static void Camera(const float* eye, const float* at) {
    const bool down = eye[0] == at[0] && eye[1] == at[1];
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 10.0, 30000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], at[0], at[1], at[2], 0.0, down ? 1.0 : 0.0, down ? 0.0 : 1.0);
  }

  GLint savedViewport_[4] = {0, 0, 0, 0};
};

// A 2000 x 1000 layout on a grid spaced 50: the rings rise from the terrain's edge to 200 at
// 1400 from the centre (1000, 500), 500 at 2200, 700 at 3000 and 650 at the dome's wall, 4000.
TEST_F(SceneryWaterRegionTest, TheRegionFollowsTheLakeAndTheRingsGround) {
  Build(21, 41, 50.0f);
  struct Case {
    const char* name;
    float eye[3], at[3];
    int x0, y0, x1, y1;  // the rectangle's least and most extent, within 3 pixels
  };
  const Case cases[] = {
      // From 2700 straight above the centre (the near plane within the dome's height). The
      // ground below the water's top is the terrain and the first ring (its triangles reach
      // down to the terrain's edge): 1400 each way from the centre and at most 5 high, 0.90 of
      // the half window at 2695 below the eye; one pixel more each way.
      {"over the lake", {1000, 500, 2700}, {1000, 500, 0}, 11, 11, 245, 245},
      // On the third ring's slope (ground about 610), 6 above it, looking out and a little up:
      // the near plane's lower corners lie under the ring, the lake is behind.
      {"on the slope, looking out", {1000, 3150, 616}, {1000, 4150, 666}, 0, 0, kSize, kSize},
      // Higher over the same place, looking out: no water shows.
      {"above the slope, looking out", {1000, 3150, 1500}, {1000, 4150, 1500}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera(c.eye, c.at);
    int rect[4] = {-1, -1, -1, -1};
    ASSERT_EQ(SceneryWaterRegion(rect), 1);
    if (c.x1 == 0) {
      EXPECT_TRUE(rect[2] == 0 || rect[3] == 0) << rect[2] << " x " << rect[3];
      continue;
    }
    EXPECT_NEAR(rect[0], c.x0, 3);
    EXPECT_NEAR(rect[1], c.y0, 3);
    EXPECT_NEAR(rect[0] + rect[2], c.x1, 3);
    EXPECT_NEAR(rect[1] + rect[3], c.y1, 3);
  }
}

// A terrain 40 rows deep and 4100 columns long: each ring is a strip of about 16,550
// triangles, 66,200 in all, more than the region keeps boxes for; the water is then drawn over
// the whole window. One of 3000 columns (48,600 triangles) keeps its boxes and uses the region.
TEST_F(SceneryWaterRegionTest, RingsBeyondTheBoxTableLeaveTheWaterUnlimited) {
  struct Case {
    int columns;
    int limited;
  };
  for (const Case& c : {Case{3000, 1}, Case{4100, 0}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns");
    Build(40, c.columns, 10.0f);
    const float mid = 5.0f * static_cast<float>(c.columns - 1);
    const float eye[3] = {mid, 195.0f, 2000.0f}, at[3] = {mid, 195.0f, 0.0f};
    Camera(eye, at);
    int rect[4];
    EXPECT_EQ(SceneryWaterRegion(rect), c.limited);
  }
}

}  // namespace
