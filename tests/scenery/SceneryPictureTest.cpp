// Pictures drawn by the scenery in the test window: the table mode's skirt without a sky, the
// sky dome of the other modes, the ground colour on screen, and the billboard's picture
// changing every 1800 frames. The scenery's start reads the built library's default settings
// (found by its full path, whatever the working folder); each picture's own mode, colour and
// shading are set over them.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "OSFileMngr.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

constexpr uint32_t kVT1 = 3, kVT2 = 4, kMisc = 5;
constexpr int kSize = 256;
// Layout 2000 x 1000 over a level grid of 5 rows x 9 columns spaced 250: drawn terrain x 0 to
// 1750, y 0 to 1000. The first grid table alone holds the strip from y 0 to 250, the second
// alone those from 500 to 1000.
constexpr float kWid = 2000.0f, kHgt = 1000.0f, kGrid = 250.0f;
constexpr int kRows = 5, kCols = 9;

struct Rgb {
  int r, g, b;
};
const Rgb kClear = {255, 0, 255};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
bool Near(const Rgb& a, const Rgb& b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
// Whether p is the colour clr (0..1) times a brightness between lo and 1.
bool ShadeOf(const Rgb& p, const float* clr, float lo) {
  const int v[3] = {p.r, p.g, p.b};
  for (int c = 0; c < 3; c++) {
    const float full = clr[c] * 255.0f;
    if (v[c] < lo * full - 2.0f || v[c] > full + 2.0f) return false;
  }
  return true;
}

class SceneryPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedAppPath_, gAppPath, sizeof(savedAppPath_));
    std::memcpy(savedLibPath_, gLibPath, sizeof(savedLibPath_));
    SetAppPathFromProgram(FERROVANE_BUILD_DIR "/Ferrovane");
    TextureMngrInit();
    InitTrackMngr(0);
    std::memset(zValList, 0, sizeof(zValList));
    gSceneryFrameCnt = 0;
    gCloudAng = 0.0f;
    Build();
  }
  void TearDown() override {
    std::memcpy(gAppPath, savedAppPath_, sizeof(savedAppPath_));
    std::memcpy(gLibPath, savedLibPath_, sizeof(savedLibPath_));
    TextureMngrInit();
    for (GLuint t : textures_) glDeleteTextures(1, &t);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
  }

  static void Build() {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    CaptureStdoutBegin();
    InitSceneryMngr(kVT1, kVT2, kMisc);
    const std::string out = CaptureStdoutEnd();
    ASSERT_EQ(out, "") << "the library's default settings were not read";
    // The pictures' own settings over the library's: the table mode, sand, slopes darkened.
    ScenerySetMode(SCENERY_TABLE);
    std::memcpy(gSceneryColor, SAND, sizeof(gSceneryColor));
    gDarkenSlopes = 1;
    NewTrackLayout(kWid, kHgt);
    ScenerySetSize(kRows, kCols, kGrid, kWid, kHgt);
    for (int r = 0; r < kRows; r++) {
      for (int c = 0; c < kCols; c++) {
        Point3D p = {0.0f, 0.0f, 5.0f};
        SceneryAddPoint(&p, r, c);
      }
    }
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
    // As after opening a layout: every table in its buffers.
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
  }

  // Clears the frame and places the camera (z up unless given).
  static void Camera(float ex, float ey, float ez, float tx, float ty, float tz, float ux = 0.0f,
                     float uy = 0.0f, float uz = 1.0f) {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 10.0, 30000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // In front of the terrain's near edge (y = 0), a little above, looking at the skirt.
  static void FrontCamera() { Camera(750.0f, -1500.0f, 300.0f, 750.0f, 0.0f, -50.0f); }

  static std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> px(kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(y * kSize + x) * 4];
    return {p[0], p[1], p[2]};
  }
  static Rgb DrawAndRead(int x, int y) {
    SceneryDrawAll();
    return At(ReadFrame(), x, y);
  }

  GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const uint8_t texel[3] = {r, g, b};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_.push_back(tex);
    return tex;
  }
  static void RegisterTexture(const std::string& rel, uint32_t id) {
    const int i = gTextureFileCnt++;
    std::snprintf(gTexFile[i].relPath, sizeof(gTexFile[i].relPath), "%s", rel.c_str());
    gTexID[i] = id;
  }

  std::vector<GLuint> textures_;
  char savedAppPath_[APP_PATH_MAX];
  char savedLibPath_[APP_PATH_MAX];
};

TEST_F(SceneryPictureTest, TableModeDrawsTheDarkGreySkirtAndNoSky) {
  FrontCamera();
  SceneryDrawAll();
  const std::vector<uint8_t> px = ReadFrame();
  const Rgb skirt = {38, 38, 38};  // DKGRAY
  for (int x : {88, 128, 168}) {
    EXPECT_TRUE(Near(At(px, x, 128), skirt)) << "skirt at x " << x << ": " << At(px, x, 128);
  }
  // Below the skirt and above the far edge of the terrain there is only the clear colour.
  for (int x : {0, 64, 128, 192, 255}) {
    for (int y : {0, 235, 255}) {
      EXPECT_TRUE(Near(At(px, x, y), kClear)) << x << ", " << y << ": " << At(px, x, y);
    }
  }
  // Between them, the terrain's top in the sand colour.
  EXPECT_TRUE(ShadeOf(At(px, 128, 143), SAND, 0.55f)) << At(px, 128, 143);
}

TEST_F(SceneryPictureTest, SkyDomeFillsTheViewAboveTheHillsInEveryModeButTable) {
  struct Case {
    int mode;
    bool sky;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true},
                        {4, true},  {5, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScenerySetMode(c.mode);
    // From above the layout's centre, looking 30 degrees up: the top of the view is 60
    // degrees up, above every surround and below the dome's opening.
    Camera(1000.0f, 500.0f, 300.0f, 1000.0f, 1366.0f, 800.0f);
    SceneryDrawAll();
    const std::vector<uint8_t> px = ReadFrame();
    for (int x : {0, 128, 255}) {
      const Rgb top = At(px, x, 250);
      if (c.sky) {
        EXPECT_TRUE(Near(top, {255, 255, 255}, 3)) << "untextured white sky: " << top;
      } else {
        EXPECT_TRUE(Near(top, kClear)) << top;
      }
    }
  }
}

TEST_F(SceneryPictureTest, SkyDomeIsCentredOnTheLayoutWithTwiceItsSize) {
  ScenerySetMode(SCENERY_PLANE);
  struct Case {
    float w, h;
  };
  for (const Case& c : {Case{2000.0f, 1000.0f}, Case{1000.0f, 3000.0f}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    NewTrackLayout(c.w, c.h);
    const float cx = c.w / 2, cy = c.h / 2, radius = 2.0f * (c.w > c.h ? c.w : c.h);
    // Just inside the rim, looking outward: the dome's wall rises right in front.
    Camera(cx, cy + 0.975f * radius, 100.0f, cx, cy + 2.0f * radius, 100.0f);
    SceneryDrawAll();
    const std::vector<uint8_t> px = ReadFrame();
    for (int x : {0, 128, 255}) {
      for (int y : {160, 250}) {
        EXPECT_TRUE(Near(At(px, x, y), {255, 255, 255}, 3))
            << x << ", " << y << ": " << At(px, x, y);
      }
    }
  }
}

TEST_F(SceneryPictureTest, FocalMarkerIsDrawnInRedAtTheGivenPoint) {
  // From 1500 in front of the marker's plane, level with z = 0: its drop line reaches 400
  // below the point and its triangles 400 above, 20 to each side.
  struct Case {
    float x, z;
    int left, right, bottom, top;  // expected extent of the red pixels, in image pixels
  };
  const Case cases[] = {{750.0f, 0.0f, 126, 130, 69, 187}, {1150.0f, 300.0f, 185, 190, 113, 231}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    Camera(750.0f, -1000.0f, 0.0f, 750.0f, 500.0f, 0.0f);
    const Point3D at = {c.x, 500.0f, c.z};
    SceneryDrawFocalMarker(&at);
    const std::vector<uint8_t> px = ReadFrame();
    int left = kSize, right = -1, bottom = kSize, top = -1;
    for (int y = 0; y < kSize; y++) {
      for (int x = 0; x < kSize; x++) {
        const Rgb p = At(px, x, y);
        if (p.r > 200 && p.g < 60 && p.b < 60) {
          left = std::min(left, x);
          right = std::max(right, x);
          bottom = std::min(bottom, y);
          top = std::max(top, y);
        }
      }
    }
    ASSERT_GE(right, 0) << "no red pixel";
    EXPECT_NEAR(left, c.left, 3);
    EXPECT_NEAR(right, c.right, 3);
    EXPECT_NEAR(bottom, c.bottom, 3);
    EXPECT_NEAR(top, c.top, 3);
  }
}

TEST_F(SceneryPictureTest, NothingIsDrawnInAnUnknownMode) {
  ScenerySetMode(6);
  FrontCamera();
  SceneryDrawAll();
  const std::vector<uint8_t> px = ReadFrame();
  int other = 0;
  for (int y = 0; y < kSize; y++) {
    for (int x = 0; x < kSize; x++) other += Near(At(px, x, y), kClear, 0) ? 0 : 1;
  }
  EXPECT_EQ(other, 0);
}

TEST_F(SceneryPictureTest, NewGroundColourShowsOnScreenWithoutAnotherUpload) {
  struct Case {
    const char* name;
    const float* clr;
  };
  const Case cases[] = {{"GRASS", GRASS}, {"SNOW", SNOW}, {"GRASS again", GRASS}};
  // Straight down on the terrain: image rows 73 and 183 see y = 125 (first grid table only)
  // and y = 875 (second table only).
  const int rows[] = {73, 128, 183};
  Rgb previous[3] = {kClear, kClear, kClear};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenerySetColor(c.clr);
    Camera(750.0f, 500.0f, 1500.0f, 750.0f, 500.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    SceneryDrawAll();
    const std::vector<uint8_t> px = ReadFrame();
    for (int i = 0; i < 3; i++) {
      SCOPED_TRACE("image row " + std::to_string(rows[i]));
      const Rgb p = At(px, 128, rows[i]);
      // Level ground is speckled down to 60 % of the colour.
      EXPECT_TRUE(ShadeOf(p, c.clr, 0.55f)) << p;
      EXPECT_FALSE(Near(p, previous[i], 10)) << p;
      previous[i] = p;
    }
  }
}

TEST_F(SceneryPictureTest, BillboardShowsEachPictureForEighteenHundredFrames) {
  const Rgb colours[BILLBOARD_CNT] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                                      {0, 255, 255}, {255, 128, 0}, {128, 0, 255}, {0, 0, 0}};
  for (int i = 0; i < BILLBOARD_CNT; i++) {
    const Rgb& c = colours[i];
    RegisterTexture("Textures/Billboard/Billboard" + std::to_string(i + 1) + ".raw",
                    SolidTexture(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                 static_cast<uint8_t>(c.b)));
  }
  Build();
  ASSERT_EQ(gBillboardIsVisible, 0);
  SceneryToggleDrawBillbaord();
  ASSERT_EQ(gBillboardIsVisible, 1);
  // Looking at the picture's +x face from 600 away, at mid height.
  auto look = [] { Camera(1600.0f, 500.0f, 434.0f, 1000.0f, 500.0f, 434.0f); };

  struct Case {
    int64_t frame;  // counter value after the frame
    int picture;
  };
  const Case cases[] = {{1, 0},     {1799, 0},  {1800, 1},  {3599, 1}, {5400, 3},
                        {12600, 7}, {14399, 7}, {14400, 0}, {16200, 1}};
  for (int mode : {6, 0, 3}) {
    ScenerySetMode(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", frame " + std::to_string(c.frame));
      gSceneryFrameCnt = c.frame - 1;
      look();
      const Rgb p = DrawAndRead(128, 128);
      EXPECT_EQ(gSceneryFrameCnt, c.frame);
      EXPECT_TRUE(Near(p, colours[c.picture])) << p << " instead of " << colours[c.picture];
    }
  }
  // Hidden again: the view goes straight through where it stood.
  SceneryToggleDrawBillbaord();
  ScenerySetMode(6);
  look();
  EXPECT_TRUE(Near(DrawAndRead(128, 128), kClear));
}

}  // namespace
