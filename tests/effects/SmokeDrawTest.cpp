// Drawing smoke in the test window: puffs are found in the framebuffer with their density,
// shape and turn towards the camera, in the order steam then diesel and newest first, and
// with the smoke texture.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OSFileMngr.h"
#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "VertexMngr.h"

namespace {

constexpr int kSize = 256;
constexpr float kHalf = 64.0f;  // world units from the centre of the view to its edge

struct Rgb {
  int r, g, b;
};

class SmokeDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);  // drop old buffers
    TextureMngrInit();
    SmokeMngrInit(5);
    VertexMngrReload(5);
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -2000, 2000);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);  // as every frame has it
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera(-90.0f, 0.0f);
  }
  void TearDown() override {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
  }

  // An orthographic camera at heading h and elevation v (degrees) as seen from the origin,
  // z up. With (-90, 0) world x runs to the right and z up, 2 pixels a unit.
  static void Camera(float h, float v) {
    const double hr = h * M_PI / 180.0, vr = v * M_PI / 180.0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(500 * std::cos(vr) * std::cos(hr), 500 * std::cos(vr) * std::sin(hr),
              500 * std::sin(vr), 0, 0, 0, 0, 0, 1);
  }
  static int Px(float world) { return static_cast<int>((world + kHalf) * kSize / (2 * kHalf)); }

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
  static int Lit(const std::vector<uint8_t>& px) {
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 128;
    return n;
  }
  static void SteamTrail(int trail, float x, float z, uint32_t working, int32_t exhaust) {
    const Point3D src{{x}, {0.0f}, {z}};
    SmokeTrailSetType(trail, exhaust);
    SmokeTrailSetPos(trail, &src, working);
    SmokeTrailSetActive(trail, 1);
  }
};

TEST_F(SmokeDrawTest, WorkingTrainsPuffDenseSmokeIdleOnesFaintAndNoExhaustNone) {
  SteamTrail(0, -40.0f, -20.0f, 1, SMOKE_STEAM);  // faster than 1.0
  SteamTrail(1, 0.0f, -20.0f, 0, SMOKE_STEAM);    // at speed 0.5
  SteamTrail(2, 40.0f, -20.0f, 1, SMOKE_DIESEL);
  SmokeMngrDraw(-90.0f, 0.0f);
  EXPECT_EQ(Lit(ReadFrame()), 0) << "the first update only counts";
  SmokeMngrDraw(-90.0f, 0.0f);  // one new puff per trail, at its source
  std::vector<uint8_t> px = ReadFrame();
  const int y = Px(-20.0f);
  const Rgb dense = At(px, Px(-40.0f), y), faint = At(px, Px(0.0f), y),
            diesel = At(px, Px(40.0f), y);
  EXPECT_EQ(dense.r, 255);
  EXPECT_EQ(dense.b, 255);
  EXPECT_NEAR(faint.r, 25, 2);  // white at alpha 0.1
  EXPECT_NEAR(faint.b, 25, 2);
  EXPECT_NEAR(diesel.g, 25, 2);  // grey 0.5 at alpha 0.2
  // A new puff is 12 units wide and 40 high (the disc of 20 scaled by 0.6 and 2).
  const int x0 = Px(-40.0f);
  EXPECT_EQ(At(px, x0, y + 36).r, 255);
  EXPECT_EQ(At(px, x0, y - 36).r, 255);
  EXPECT_EQ(At(px, x0 + 10, y).r, 255);
  EXPECT_EQ(At(px, x0, y + 44).r, 0);
  EXPECT_EQ(At(px, x0 + 15, y).r, 0);
  EXPECT_EQ(At(px, x0 - 15, y).r, 0);

  // Not active, or no exhaust: not drawn, while the first trail goes on.
  SmokeTrailSetActive(1, 0);
  SmokeTrailSetType(2, SMOKE_NONE);
  SmokeMngrDraw(-90.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SmokeMngrDraw(-90.0f, 0.0f);
  px = ReadFrame();
  EXPECT_EQ(At(px, Px(-40.0f), y).r, 255);
  for (float x : {0.0f, 40.0f}) {
    for (int dy = -30; dy <= 60; dy += 10) {
      const Rgb c = At(px, Px(x), y + dy);
      EXPECT_EQ(c.r + c.g + c.b, 0) << x << " " << dy;
    }
  }
}

// Projected area, in pixels, of a new puff (a 14-sided disc of radius 10, turned by the draw
// angles, then scaled 0.6, 0.6, 2 along the world axes) seen by the camera's angles.
double PuffArea(float camH, float camV, float drawH, float drawV) {
  auto dir = [](float h, float v, double out[3]) {
    const double hr = h * M_PI / 180.0, vr = v * M_PI / 180.0;
    out[0] = std::cos(vr) * std::cos(hr);
    out[1] = std::cos(vr) * std::sin(hr);
    out[2] = std::sin(vr);
  };
  double n[3], d[3];
  dir(drawH, drawV, n);  // the disc's normal after turning
  dir(camH, camV, d);
  const double s[3] = {0.6, 0.6, 2.0};
  // A plane figure of area A and normal n, mapped by S, covers A |det S| |S^-T n . d| when
  // seen along d.
  const double sn = n[0] * d[0] / s[0] + n[1] * d[1] / s[1] + n[2] * d[2] / s[2];
  const double disc = 7.0 * 100.0 * std::sin(2.0 * M_PI / 14.0);
  const double pixelsPerUnit2 = (kSize / (2.0 * kHalf)) * (kSize / (2.0 * kHalf));
  return disc * (s[0] * s[1] * s[2]) * std::fabs(sn) * pixelsPerUnit2;
}

TEST_F(SmokeDrawTest, PuffsTurnToFaceTheCameraOfTheGivenAngles) {
  SteamTrail(0, 0.0f, 0.0f, 1, SMOKE_STEAM);
  SmokeTrailUpdate(0);
  SmokeTrailUpdate(0);
  struct Case {
    float camH, camV, drawH, drawV;
  };
  const Case cases[] = {{-90, 0, -90, 0}, {0, 0, 0, 0},       {135, 0, 135, 0},
                        {30, 45, 30, 45}, {200, 60, 200, 60}, {-90, 0, 0, 0},
                        {0, 0, 90, 0},    {10, 60, 10, 0},    {10, 0, 10, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "camera " << c.camH << "/" << c.camV << " drawn " << c.drawH << "/" << c.drawV);
    Camera(c.camH, c.camV);
    glClear(GL_COLOR_BUFFER_BIT);
    SmokeTrailDraw(0, 2, c.drawH, c.drawV);
    const double expected = PuffArea(c.camH, c.camV, c.drawH, c.drawV);
    const int lit = Lit(ReadFrame());
    EXPECT_NEAR(lit, expected, 0.06 * expected + 90) << "expected " << expected;
  }
  EXPECT_GT(PuffArea(0, 0, 0, 0), 1400.0);
  EXPECT_LT(PuffArea(0, 0, 90, 0), 1.0);
}

// Feedback mode hands back every drawn triangle in drawing order with its colour.
struct DrawnPuff {
  int trail;  // by its x position
  int alpha;  // colour byte
  int grey;
};

std::vector<DrawnPuff> DrawnPuffs(float heading, float pitch, float spacing) {
  std::vector<GLfloat> fb(1 << 18);
  glFeedbackBuffer(static_cast<GLsizei>(fb.size()), GL_3D_COLOR, fb.data());
  glRenderMode(GL_FEEDBACK);
  SmokeTrailDraw(0, 2, heading, pitch);
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<DrawnPuff> puffs;
  int triangles = 0;
  double sumX = 0.0;
  for (GLint i = 0; i < n;) {
    const GLint token = static_cast<GLint>(fb[i++]);
    if (token != GL_POLYGON_TOKEN) {
      ADD_FAILURE() << "token " << token;
      break;
    }
    const int cnt = static_cast<int>(fb[i++]);
    for (int v = 0; v < cnt; v++) sumX += fb[i + 7 * v];
    const int alpha = static_cast<int>(std::lround(fb[i + 6] * 255.0f));
    const int grey = static_cast<int>(std::lround(fb[i + 3] * 255.0f));
    i += 7 * cnt;
    if (++triangles == 14) {  // one disc is a fan of 14 triangles
      const double x = sumX / (14 * 3) / (kSize / (2.0 * kHalf)) - kHalf;
      puffs.push_back({static_cast<int>(std::lround(x / spacing)) + 1, alpha, grey});
      triangles = 0;
      sumX = 0.0;
    }
  }
  EXPECT_EQ(triangles, 0);
  return puffs;
}

TEST_F(SmokeDrawTest, SteamTrailsAreDrawnBeforeDieselOnesNewestPuffsFirst) {
  SteamTrail(0, -40.0f, -30.0f, 0, SMOKE_STEAM);
  SteamTrail(1, 0.0f, -30.0f, 1, SMOKE_DIESEL);
  SteamTrail(2, 40.0f, -30.0f, 1, SMOKE_STEAM);
  for (int i = 0; i < 2; i++) SmokeTrailUpdate(0);  // one faint puff, then the train speeds up
  const Point3D src0{{-40.0f}, {0.0f}, {-30.0f}};
  SmokeTrailSetPos(0, &src0, 1);
  for (int i = 0; i < 4; i++) SmokeTrailUpdate(0);  // and two dense ones
  for (int i = 0; i < 4; i++) SmokeTrailUpdate(1);  // two
  for (int i = 0; i < 4; i++) SmokeTrailUpdate(2);  // two
  const std::vector<DrawnPuff> drawn = DrawnPuffs(-90.0f, 0.0f, 40.0f);
  // Steam working puffs fade 255, 239 over ages 0, 1; an idle one is 24 at age 2; diesel
  // working ones are 51, 49.
  const std::vector<std::vector<int>> expected = {{0, 255, 255}, {2, 255, 255}, {0, 239, 255},
                                                  {2, 239, 255}, {0, 24, 255},  {1, 51, 127},
                                                  {1, 49, 127}};
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t k = 0; k < drawn.size(); k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(drawn[k].trail, expected[k][0]);
    EXPECT_EQ(drawn[k].alpha, expected[k][1]);
    EXPECT_EQ(drawn[k].grey, expected[k][2]);
  }
  // A range of trails draws only those.
  std::vector<GLfloat> fb(1 << 16);
  glFeedbackBuffer(static_cast<GLsizei>(fb.size()), GL_3D_COLOR, fb.data());
  glRenderMode(GL_FEEDBACK);
  SmokeTrailDraw(1, 1, -90.0f, 0.0f);
  EXPECT_EQ(glRenderMode(GL_RENDER), 2 * 14 * (2 + 3 * 7));
}

// A library of two raw textures (16-bit width and height, then RGB rows): a green one that
// sorts first, and the smoke texture, 2 x 2 texels whose left column is red and right column
// green. Loads them and rebuilds the puffs, which take the smoke texture.
class SmokeTextureTest : public SmokeDrawTest {
 protected:
  void SetUp() override {
    SmokeDrawTest::SetUp();
    tmp_ = MakeTempFolder();
    SetAppPathFromProgram((tmp_ + "Ferrovane").c_str());
    const std::string green = {2, 0, 2, 0, 0, '\xff', 0, 0, '\xff', 0, 0, '\xff', 0, 0, '\xff', 0};
    const std::string halves = {2, 0, 2, 0, '\xff', 0, 0, 0, '\xff', 0, '\xff', 0, 0, 0, '\xff', 0};
    WriteFile(tmp_ + "Ferrovane-Library/Textures/Aaa.raw", green);
    WriteFile(tmp_ + "Ferrovane-Library/Textures/Sky/Smoke.raw", halves);
    TextureMngrInit();
    CaptureStdoutBegin();
    TextureLoadAllFromFolder("Textures/");
    CaptureStdoutEnd();
    InitVertexMngr();
    SmokeMngrInit(5);
    VertexMngrReload(5);
  }
  void TearDown() override {
    for (int i = 0; i < gTextureFileCnt; i++) glDeleteTextures(1, &gTexID[i]);
    TextureMngrInit();
    RemoveTree(tmp_);
    SmokeDrawTest::TearDown();
  }
  std::string tmp_;
};

TEST_F(SmokeTextureTest, PuffsWearTheSmokeTexture) {
  ASSERT_EQ(gTextureFileCnt, 2);
  const uint32_t smoke = TextureGetTIDByPath("Textures/Sky/Smoke.raw");
  EXPECT_NE(smoke, 0u);
  EXPECT_NE(smoke, TextureGetTIDByPath("Textures/Aaa.raw"));
  EXPECT_EQ(gSmokeTID, smoke);
  EXPECT_EQ(PolygonPtr(5, gPuffPolygons[0])->tid, smoke);
  EXPECT_EQ(PolygonPtr(5, gPuffPolygons[239])->tid, smoke);

  SteamTrail(0, 0.0f, 0.0f, 1, SMOKE_STEAM);
  SmokeMngrDraw(-90.0f, 0.0f);
  SmokeMngrDraw(-90.0f, 0.0f);
  const std::vector<uint8_t> px = ReadFrame();
  // The disc's texture coordinates run from its centre to +-0.5 at its rim, so the texture's
  // two columns cover its two halves.
  int red = 0, green = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    red += px[i] > 200 && px[i + 1] < 60;
    green += px[i + 1] > 200 && px[i] < 60;
  }
  EXPECT_GT(red, 250);
  EXPECT_GT(green, 250);
  EXPECT_LT(std::abs(red - green), (red + green) / 5);
}

// All puffs of a trail spin about their own axis by 2 degrees per update of the trail: the
// red half of the texture turns from the right (0 degrees) to below (90), left (180), above.
TEST_F(SmokeTextureTest, PuffsSpinTogetherWithTheTrailsUpdates) {
  SteamTrail(0, 0.0f, 0.0f, 1, SMOKE_STEAM);
  SmokeTrailUpdate(0);
  SmokeTrailUpdate(0);
  gTrails[0].puffs[0].pos.x = -30.0f;
  SmokeTrailAddPuff(0);
  gTrails[0].puffs[1].pos.x = 30.0f;
  struct Case {
    int updates;
    int dx, dy;  // pixel offset towards the red half: 60 % of the puff's half size
  };
  const Case cases[] = {{0, 7, 0}, {45, 0, -24}, {90, -7, 0}, {135, 0, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.updates);
    gTrails[0].updateCnt = c.updates;
    glClear(GL_COLOR_BUFFER_BIT);
    SmokeTrailDraw(0, 0, -90.0f, 0.0f);
    const std::vector<uint8_t> px = ReadFrame();
    for (float x : {-30.0f, 30.0f}) {
      const Rgb toward = At(px, Px(x) + c.dx, Px(0.0f) + c.dy);
      const Rgb away = At(px, Px(x) - c.dx, Px(0.0f) - c.dy);
      EXPECT_GT(toward.r, 180) << x;
      EXPECT_LT(toward.g, 80) << x;
      EXPECT_GT(away.g, 180) << x;
      EXPECT_LT(away.r, 80) << x;
    }
  }
}

}  // namespace
