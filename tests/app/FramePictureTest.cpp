// The frame savings must leave the picture as it was. The showcase is drawn from every view,
// with a fixed random seed, the trains at rest and every animation put back to the same state
// before each frame (sky, water drift, smoke, orbiting models, label timers), once with every
// saving off, then with each saving alone and with all of them on (twice, so the second frame
// comes from the cached text). Pixels must be equal; a difference of blending order may change
// at most 0.1 % of the window by at most 2 levels a channel; text pixels never differ.
//
// FERROVANE_PICTURE_DIR=folder writes each view's frames there as PPM files.
//
// The suite opens the showcase in the test program's own process, so it puts back what it
// changed when it ends: the modules' tables emptied, the globals of main, the views, the menus
// and the scenery's animation as they were, the GL state and matrices, the clock and the
// environment. The tests after it in the same process find what they would have found without it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Input.h"
#include "MenuMngr.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "OpenGLUtils.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "main.h"

namespace {

constexpr int kW = 1300, kH = 800;

// Everything a frame moves on as it is drawn.
struct Frozen {
  Trail trails[SMOKE_TRAIL_CNT];
  float cloudAng, waterOff, waterHgt, waterDelta, modelAngle;
  int64_t sceneryFrames, frames;
};

Frozen Freeze() {
  Frozen f;
  std::memcpy(f.trails, gTrails, sizeof(gTrails));
  f.cloudAng = gCloudAng;
  f.waterOff = gWaterHorOffset;
  f.waterHgt = gWaterHgt;
  f.waterDelta = gWaterHgtDelta;
  f.modelAngle = gAngle;
  f.sceneryFrames = gSceneryFrameCnt;
  f.frames = gFrameCnt;
  return f;
}

void Thaw(const Frozen& f) {
  std::memcpy(gTrails, f.trails, sizeof(gTrails));
  gCloudAng = f.cloudAng;
  gWaterHorOffset = f.waterOff;
  gWaterHgt = f.waterHgt;
  gWaterHgtDelta = f.waterDelta;
  gAngle = f.modelAngle;
  gSceneryFrameCnt = f.sceneryFrames;
  gFrameCnt = f.frames;
  gLabelTimerCnt = 0;  // labels, flags and the selected car shown
  gSelCarTimerCnt = 0;
}

using Picture = std::vector<uint8_t>;

struct Difference {
  long pixels = 0;  // pixels with any channel different
  int most = 0;     // largest difference of one channel
  long masked = 0;  // differing pixels among those of the mask
};

Difference Compare(const Picture& a, const Picture& b, const std::vector<uint8_t>* mask) {
  Difference d;
  for (size_t p = 0; p < a.size() / 4; p++) {
    int most = 0;
    for (int c = 0; c < 3; c++) most = std::max(most, std::abs(a[p * 4 + c] - b[p * 4 + c]));
    if (most == 0) continue;
    d.pixels++;
    d.most = std::max(d.most, most);
    if (mask && (*mask)[p]) d.masked++;
  }
  return d;
}

void WritePPM(const std::string& path, const Picture& pic) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", kW, kH);
  for (int y = kH - 1; y >= 0; y--) {
    for (int x = 0; x < kW; x++) std::fwrite(&pic[(y * kW + x) * 4], 1, 3, f);
  }
  std::fclose(f);
}

class FramePictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KeepState();
    setenv("ALSOFT_DRIVERS", "null", 1);
    SetAppPathFromProgram(FERROVANE_BUILD_DIR "/Ferrovane");
    TextureMngrInit();
    TextureLoadAllFromFolder("Textures/");
    CreateLayoutsMenu(nullptr);
    TimerUseManualClock(5000000000ull);
    std::srand(11);
    OpenLayoutMenuCall(1);  // the showcase
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(2, rbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              rbo_[1]);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  static void TearDownTestSuite() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(2, rbo_);
    RestoreState();
  }

  // A global kept as its bytes, written back when the suite ends.
  struct Kept {
    void* at;
    std::vector<uint8_t> bytes;
  };
  template <class T>
  static void Keep(T& global) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&global);
    kept_.push_back({&global, std::vector<uint8_t>(b, b + sizeof(T))});
  }

  // What the suite changes outside the modules' tables, and the GL state it draws with.
  static void KeepState() {
    kept_.clear();
    Keep(gAppPath), Keep(gLibPath), Keep(gUserLibPath);
    Keep(gLayoutFileDefs), Keep(gLayoutFileCnt), Keep(gSLIFFileDefs), Keep(gSLIFFileCnt);
    Keep(gPlanFileDefs), Keep(gPlanFileCnt), Keep(gMainMenu), Keep(gTextColorIndex);
    Keep(gVP), Keep(gMatrixMode), Keep(gWindowHgt);
    Keep(gWindow), Keep(gFullScreen), Keep(gPauseMode), Keep(gLloopTimer), Keep(gFrameCnt);
    Keep(gLabelTimerCnt), Keep(gSelCarTimerCnt), Keep(gLabelTimerIndex), Keep(gAutoClipDist);
    Keep(gLayoutName), Keep(gViewMode), Keep(gMouse), Keep(gLayout);
    Keep(gViews), Keep(gTrans), Keep(gMouseDrag), Keep(gKeyboard), Keep(gShowHelp);
    Keep(gViewSelectMode), Keep(gCurrentTrain), Keep(gViewType);
    Keep(gCloudAng), Keep(gWaterHgt), Keep(gWaterHorOffset), Keep(gWaterHgtDelta);
    Keep(gSceneryFrameCnt), Keep(gAngle);
    for (int i = 0; i < FRAME_SAVING_CNT; i++) savings_[i] = FrameSavingOn(i);
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    hadDrivers_ = drivers != nullptr;
    drivers_ = drivers ? drivers : "";
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }

  static void RestoreState() {
    // The showcase's tables emptied (textures first, so nothing keeps their names), and the
    // buffer objects made again from the empty tables.
    for (int i = 0; i < gTextureFileCnt; i++) {
      if (gTexID[i]) glDeleteTextures(1, &gTexID[i]);
    }
    TextureMngrInit();
    CaptureStdoutBegin();
    InitMyModules();
    CaptureStdoutEnd();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
    for (const Kept& k : kept_) std::memcpy(k.at, k.bytes.data(), k.bytes.size());
    kept_.clear();
    for (int i = 0; i < FRAME_SAVING_CNT; i++) FrameSavingSet(i, savings_[i]);
    TimerUseRealClock();
    std::srand(1);  // the C library's seed at the program's start
    if (hadDrivers_) {
      setenv("ALSOFT_DRIVERS", drivers_.c_str(), 1);
    } else {
      unsetenv("ALSOFT_DRIVERS");
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
  }

  // Runs the loop on the manual clock (glides end; the trains stay at rest).
  static void RunFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30.0); i++) {
      TimerAdvanceManualClock(33334);
      IdleFunc();
    }
  }

  // One frame of the frozen state with the savings whose bits are set in `savings`.
  static Picture Render(const Frozen& f, int savings) {
    Thaw(f);
    for (int i = 0; i < FRAME_SAVING_CNT; i++) FrameSavingSet(i, (savings >> i) & 1);
    std::srand(11);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    HandleWindowResize(kW, kH);
    DisplayFuncCall();
    glFinish();
    Picture pic(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pic.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pic;
  }

  static GLuint fbo_, rbo_[2];
  static bool complete_;
  static std::vector<Kept> kept_;
  static int savings_[FRAME_SAVING_CNT];
  static bool hadDrivers_;
  static std::string drivers_;
};

GLuint FramePictureTest::fbo_ = 0;
GLuint FramePictureTest::rbo_[2] = {0, 0};
bool FramePictureTest::complete_ = false;
std::vector<FramePictureTest::Kept> FramePictureTest::kept_;
int FramePictureTest::savings_[FRAME_SAVING_CNT] = {};
bool FramePictureTest::hadDrivers_ = false;
std::string FramePictureTest::drivers_;

TEST_F(FramePictureTest, EverySavingLeavesEveryViewAsItWas) {
  ASSERT_TRUE(complete_);
  const char* dir = std::getenv("FERROVANE_PICTURE_DIR");
  const int all = (1 << FRAME_SAVING_CNT) - 1;
  gShowHelp = 1;
  for (int mode = 0; mode < VIEW_MODE_CNT; mode++) {
    SCOPED_TRACE(gViewModeNames[mode]);
    ViewSetMode(mode);
    RunFor(6.0);
    for (int i = 0; i < 40; i++) Render(Freeze(), all);  // smoke puffs grow
    const Frozen f = Freeze();
    const Picture off = Render(f, 0);
    // Text pixels: those that change with the text's colour.
    const int colour = gTextColorIndex;
    gTextColorIndex = colour == 0 ? 1 : 0;
    const Picture recoloured = Render(f, 0);
    gTextColorIndex = colour;
    std::vector<uint8_t> text(static_cast<size_t>(kW) * kH, 0);
    long textPixels = 0;
    for (size_t p = 0; p < text.size(); p++) {
      text[p] = std::memcmp(&off[p * 4], &recoloured[p * 4], 3) != 0;
      textPixels += text[p];
    }
    EXPECT_GT(textPixels, 1000);  // the help panel and the throttle bars
    std::vector<std::pair<std::string, int>> cases;
    for (int i = 0; i < FRAME_SAVING_CNT; i++)
      cases.push_back({"saving " + std::to_string(i), 1 << i});
    cases.push_back({"all", all});
    cases.push_back({"all again", all});
    for (const auto& c : cases) {
      const Picture on = Render(f, c.second);
      const Difference d = Compare(off, on, &text);
      EXPECT_EQ(d.masked, 0) << c.first;
      EXPECT_LE(d.pixels, kW * kH / 1000) << c.first;
      EXPECT_LE(d.most, 2) << c.first << ": " << d.pixels << " pixels differ";
      if (dir && c.second == all) {
        WritePPM(std::string(dir) + "/view" + std::to_string(mode) + "-on.ppm", on);
      }
    }
    if (dir) WritePPM(std::string(dir) + "/view" + std::to_string(mode) + "-off.ppm", off);
  }
}

// The water's region must hold from anywhere, not only from the views' cameras: the scenery
// is drawn from cameras scattered through and beyond the sky dome (low over the lake, on the
// ground, under it, high above the valley, outside the dome) looking every way, with the
// region on and off; the pictures must be equal.
TEST_F(FramePictureTest, WaterRegionHidesNoWaterFromAnyCamera) {
  ASSERT_TRUE(complete_);
  ASSERT_EQ(gSceneryMode, SCENERY_VALLEY_LAKE);
  const float s = GetLayoutSize();
  const Point3D c = SceneryCenterPnt();
  std::srand(5);
  auto rnd = [](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(std::rand()) / RAND_MAX;
  };
  const float water = gWaterHgt, waterOff = gWaterHorOffset, delta = gWaterHgtDelta,
              sky = gCloudAng;
  int limited = 0, shown = 0;
  for (int i = 0; i < 60; i++) {
    // Distance from the centre and height, as a share of the layout's size.
    const float r = rnd(0.0f, i < 50 ? 1.7f : 3.0f), a = rnd(0.0f, 6.2832f);
    const float z = i % 5 == 0 ? rnd(-60.0f, 60.0f) : rnd(-0.05f, i < 50 ? 1.3f : 3.0f) * s;
    const float eye[3] = {c.x + r * s * std::cos(a), c.y + r * s * std::sin(a), z};
    const float at[3] = {eye[0] + rnd(-1.0f, 1.0f), eye[1] + rnd(-1.0f, 1.0f),
                         eye[2] + rnd(-1.0f, 0.3f)};
    const float field = rnd(10.0f, 90.0f);
    SCOPED_TRACE("camera " + std::to_string(i));
    Picture pics[2];
    for (int on = 0; on < 2; on++) {
      FrameSavingSet(SAVING_WATER_REGION, on);
      gWaterHgt = water, gWaterHorOffset = waterOff, gWaterHgtDelta = delta, gCloudAng = sky;
      glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
      glViewport(0, 0, kW, kH);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      gluPerspective(field, static_cast<double>(kW) / kH, 50.0 * 200.0 / field, 4.0 * s);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      gluLookAt(eye[0], eye[1], eye[2], at[0], at[1], at[2], 0.0, 0.0, 1.0);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_LIGHTING);
      glEnable(GL_BLEND);
      int rect[4];
      if (on && SceneryWaterRegion(rect)) {
        limited++;
        shown += rect[2] > 0 && rect[3] > 0;
      }
      SceneryDrawAll();
      glFinish();
      pics[on].resize(static_cast<size_t>(kW) * kH * 4);
      glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pics[on].data());
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const Difference d = Compare(pics[0], pics[1], nullptr);
    EXPECT_EQ(d.pixels, 0) << "eye " << eye[0] << " " << eye[1] << " " << eye[2];
  }
  // Most cameras inside the dome use a region; some of those see the lake.
  EXPECT_GT(limited, 30);
  EXPECT_GT(shown, 5);
  FrameSavingSet(SAVING_WATER_REGION, 1);
  gWaterHgt = water, gWaterHorOffset = waterOff, gWaterHgtDelta = delta, gCloudAng = sky;
}

}  // namespace
