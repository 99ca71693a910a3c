// The main module in the test window's GL context: lighting state, the projection after a
// resize and in every frame, the label timers, the loop tick and the frame.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <array>
#include <chrono>
#include <cmath>

#include "OSTimerUtils.h"
#include "TrackMngr.h"
#include "TransitionMngr.h"
#include "Views.h"
#include "main.h"

namespace {

constexpr uint64_t kClockStart = 9000000000ull;

void ExpectColor(GLenum what, const GLfloat* got, float r, float g, float b, float a) {
  SCOPED_TRACE(testing::Message() << "GL enum 0x" << std::hex << what);
  EXPECT_FLOAT_EQ(got[0], r);
  EXPECT_FLOAT_EQ(got[1], g);
  EXPECT_FLOAT_EQ(got[2], b);
  EXPECT_FLOAT_EQ(got[3], a);
}

// What a perspective projection matrix was built from.
struct Perspective {
  double fieldAng, aspect, nearPlane, farPlane;
};

Perspective ReadProjection() {
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  Perspective p;
  p.fieldAng = 2.0 * std::atan(1.0 / m[5]) * 180.0 / M_PI;
  p.aspect = static_cast<double>(m[5]) / m[0];
  p.nearPlane = m[14] / (m[10] - 1.0);
  p.farPlane = m[14] / (m[10] + 1.0);
  return p;
}

// Saves and restores every global and GL setting these tests change.
class MainModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    savedWindow_ = gWindow;
    savedClip_ = gAutoClipDist;
    savedFrame_ = gFrameCnt;
    savedLabel_ = gLabelTimerCnt;
    savedSelCar_ = gSelCarTimerCnt;
    savedRow_ = gLabelTimerIndex;
    savedLoop_ = gLloopTimer;
    savedPause_ = gPauseMode;
    savedLayout_ = gLayout;
    savedTrans_ = gTrans;
    gLayout = {0.0f, 0.0f};  // no layout open, so no views: the field angle is the default
    gTrans = ViewTrans{};
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gWindow = savedWindow_;
    gAutoClipDist = savedClip_;
    gFrameCnt = savedFrame_;
    gLabelTimerCnt = savedLabel_;
    gSelCarTimerCnt = savedSelCar_;
    gLabelTimerIndex = savedRow_;
    gLloopTimer = savedLoop_;
    gPauseMode = savedPause_;
    gLayout = savedLayout_;
    gTrans = savedTrans_;
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    TimerUseRealClock();
    InitOSTimerUtils();
    InitTransitionMngr();
  }
  WindowSize savedWindow_;
  float savedClip_;
  int64_t savedFrame_, savedLabel_, savedSelCar_, savedRow_;
  OSTimer* savedLoop_;
  int savedPause_;
  LayoutSize savedLayout_;
  ViewTrans savedTrans_;
  GLint savedViewport_[4];
};

TEST_F(MainModuleTest, InitLightingSetsTheFixedState) {
  // Start from settings unlike the ones wanted, so each one must really be made.
  glClearColor(1.0f, 0.0f, 0.5f, 1.0f);
  glShadeModel(GL_FLAT);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_ONE, GL_ZERO);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glLineWidth(1.0f);
  const GLfloat defaultDiffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, defaultDiffuse);

  InitLighting();

  GLfloat v[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
  ExpectColor(GL_COLOR_CLEAR_VALUE, v, 0.3f, 0.3f, 0.3f, 0.0f);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
  ExpectColor(GL_SPECULAR, v, 0.1f, 0.1f, 0.1f, 1.0f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  EXPECT_FLOAT_EQ(v[0], 0.95f);
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
  ExpectColor(GL_AMBIENT, v, 0.2f, 0.2f, 0.2f, 0.0f);
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
  ExpectColor(GL_SPECULAR, v, 0.2f, 0.2f, 0.2f, 0.0f);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  ExpectColor(GL_DIFFUSE, v, 1.0f, 1.0f, 1.0f, 1.0f);  // light 0's own default, untouched

  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  GLint i = 0;
  glGetIntegerv(GL_SHADE_MODEL, &i);
  EXPECT_EQ(i, GL_SMOOTH);
  glGetIntegerv(GL_BLEND_SRC_RGB, &i);
  EXPECT_EQ(i, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST_RGB, &i);
  EXPECT_EQ(i, GL_ONE_MINUS_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &i);
  EXPECT_EQ(i, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &i);
  EXPECT_EQ(i, GL_ONE_MINUS_SRC_ALPHA);
  glGetIntegerv(GL_LINE_SMOOTH_HINT, &i);
  EXPECT_EQ(i, GL_DONT_CARE);
  glGetFloatv(GL_LINE_WIDTH, v);
  EXPECT_FLOAT_EQ(v[0], 3.0f);
}

// The viewport covers the whole window; the projection follows its aspect, a field angle of
// 50, a near plane of 50 x gAutoClipDist / 50 and a far plane of 4 x the layout size (the
// larger of its width and height; 1200 while no layout is open).
TEST_F(MainModuleTest, ResizeSetsWindowViewportAndProjection) {
  struct Case {
    int w, h;
    float clipDist;
    LayoutSize layout;
    double farPlane;
  };
  const Case cases[] = {
      {1200, 800, 200.0f, {0, 0}, 4800},
      {800, 600, 10.0f, {0, 0}, 4800},
      {300, 900, 20.0f, {3000, 2000}, 12000},
      {1, 1, 137.5f, {500, 900}, 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " clip " << c.clipDist << " layout "
                                    << c.layout.width << "x" << c.layout.height);
    gAutoClipDist = c.clipDist;
    gLayout = c.layout;
    HandleWindowResize(c.w, c.h);
    EXPECT_EQ(gWindow.width, c.w);
    EXPECT_EQ(gWindow.height, c.h);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], c.w);
    EXPECT_EQ(vp[3], c.h);
    const Perspective p = ReadProjection();
    EXPECT_NEAR(p.fieldAng, 50.0, 1e-3);
    EXPECT_NEAR(p.aspect, static_cast<double>(c.w) / c.h, 1e-5);
    EXPECT_NEAR(p.nearPlane, c.clipDist, c.clipDist * 1e-4);
    EXPECT_NEAR(p.farPlane, c.farPlane, c.farPlane * 1e-3);
  }
}

// After the projection the model-view matrix is the default look from (0, 1, 5) at the
// origin, and it is the current matrix.
TEST_F(MainModuleTest, ClippingLeavesTheDefaultLookAt) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(33.0f, 1.0f, 2.0f, 3.0f);
  glMatrixMode(GL_PROJECTION);
  AdjustClipping();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  auto apply = [&](float x, float y, float z, int row) {
    return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  };
  // The eye goes to the origin, the origin straight ahead at its distance, up stays up.
  for (int r = 0; r < 3; r++) EXPECT_NEAR(apply(0, 1, 5, r), 0.0, 1e-5);
  EXPECT_NEAR(apply(0, 0, 0, 0), 0.0, 1e-5);
  EXPECT_NEAR(apply(0, 0, 0, 1), 0.0, 1e-5);
  EXPECT_NEAR(apply(0, 0, 0, 2), -std::sqrt(26.0), 1e-5);
  EXPECT_GT(apply(0, 2, 0, 1) - apply(0, 0, 0, 1), 0.0);
  EXPECT_NEAR(apply(1, 0, 0, 0) - apply(0, 0, 0, 0), 1.0, 1e-5);
}

// Labels show while the chosen row's frame count is greater than the frames since the last
// input; the selected car likewise against its own counter.
TEST_F(MainModuleTest, LabelTimerRows) {
  struct Case {
    int64_t row, labelCnt, selCarCnt;
    int labels, selCar;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},  // Always-Off: never, not even right after input
      {0, 241, 241, 0, 0},
      {1, 59, 60, 1, 0},  // Short: 60 frames
      {2, 0, 241, 1, 0},  // Medium: 120 frames, each flag its own counter
      {2, 241, 0, 0, 1},
      {2, 119, 120, 1, 0},
      {3, 240, 239, 0, 1},  // Long: 240 frames
      {4, 241, 241, 1, 1},  // Always-On
      {4, 1000000000, 1999999999, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "row " << c.row << " counts " << c.labelCnt << ", " << c.selCarCnt);
    gLabelTimerIndex = c.row;
    gLabelTimerCnt = c.labelCnt;
    gSelCarTimerCnt = c.selCarCnt;
    EXPECT_EQ(LabelsVisible(), c.labels);
    EXPECT_EQ(SelectedCarVisible(), c.selCar);
  }
}

class LoopTickTest : public MainModuleTest {
 protected:
  void SetUp() override {
    MainModuleTest::SetUp();
    TimerUseManualClock(kClockStart);
    InitOSTimerUtils();
    InitTransitionMngr();
    InitLoopTimer();
  }
};

TEST_F(LoopTickTest, TickRunsOnlyAfterTheLoopTimerHasRunOut) {
  ASSERT_NE(gLloopTimer, nullptr);
  EXPECT_EQ(gLloopTimer->period, 33333u);  // 1/30 s
  EXPECT_EQ(gLloopTimer->start, kClockStart);
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 10.0f, 0.0f, 100.0f);
  SetTransFloatNew(tf, 20.0f);
  TimerAdvanceManualClock(3000000);  // the new record's own timers run out
  StartTimer(gLloopTimer);
  const uint64_t started = TimerNow();

  struct Step {
    uint64_t advance;
    bool ticks;
  };
  const Step steps[] = {
      {0, false},    {20000, false}, {13333, false},  // exactly at the end: not yet
      {1, true},                                      // one past: due
      {0, false},                                     // restarted
      {33334, true},
  };
  int samples = 0;
  float expected = 10.0f;
  uint64_t now = started;
  for (const Step& s : steps) {
    SCOPED_TRACE(now - started + s.advance);
    TimerAdvanceManualClock(s.advance);
    now += s.advance;
    IdleFunc();
    if (s.ticks) {
      samples++;
      expected = 20.0f;
      EXPECT_EQ(gLloopTimer->start, now);
      EXPECT_EQ(gLloopTimer->end, now + 33333);
      EXPECT_EQ(TimerIsDone(gLloopTimer), 0);
    }
    EXPECT_EQ(GetTransFloat(tf), expected);
    // The drag smoothing takes one sample per tick, so it counts the ticks that ran.
    EXPECT_EQ(gMouseDrag.smoothDX->index, samples);
  }
}

// Between ticks the idle callback naps, but never long enough to delay input handling, even
// when the loop timer is far from running out.
TEST_F(LoopTickTest, WaitingIdleCallNapsBriefly) {
  gLloopTimer = NewTimer(5.0f);
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 10.0f, 0.0f, 100.0f);
  SetTransFloatNew(tf, 20.0f);
  const auto before = std::chrono::steady_clock::now();
  IdleFunc();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - before)
                      .count();
  EXPECT_GE(ms, 5);
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(tf->value, 10.0f);
  EXPECT_EQ(gMouseDrag.smoothDX->index, 0);
}

class FrameTest : public MainModuleTest {};

TEST_F(FrameTest, FrameCountsAndSetsItsState) {
  InitLighting();
  gFrameCnt = 4;
  gLabelTimerCnt = 0;
  gSelCarTimerCnt = 241;
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  // A model-view matrix left over from elsewhere must not turn the light.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);

  DisplayFuncCall();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(gFrameCnt, 5);
  EXPECT_EQ(gLabelTimerCnt, 1);
  EXPECT_EQ(gSelCarTimerCnt, 242);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  // The light direction (0.2, 0.1, 1.0) is given under the frame's look-at matrix.
  GLfloat m[16], light[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glGetLightfv(GL_LIGHT0, GL_POSITION, light);
  const float dir[3] = {0.2f, 0.1f, 1.0f};
  for (int r = 0; r < 3; r++) {
    const float eye = m[r] * dir[0] + m[4 + r] * dir[1] + m[8 + r] * dir[2];
    EXPECT_NEAR(light[r], eye, 1e-5) << "component " << r;
  }
  EXPECT_EQ(light[3], 0.0f);  // directional

  for (int i = 0; i < 10; i++) DisplayFuncCall();
  EXPECT_EQ(gFrameCnt, 15);
  EXPECT_EQ(gLabelTimerCnt, 11);
  EXPECT_EQ(gSelCarTimerCnt, 252);
}

// Labels shown after an input stay for the frames of the chosen row.
TEST_F(FrameTest, LabelsFadeAfterTheirRowOfFrames) {
  gLabelTimerIndex = 1;  // 60 frames
  gLabelTimerCnt = 0;    // an input just now
  int shown = 0;
  for (int i = 0; i < 100; i++) {
    DisplayFuncCall();
    shown += LabelsVisible();
  }
  EXPECT_EQ(shown, 59);
  EXPECT_EQ(LabelsVisible(), 0);
}

// A resized window changes the aspect of the projection in the next frame.
TEST_F(FrameTest, FrameTakesTheProjectionFromTheWindowSize) {
  gWindow.width = 1000;
  gWindow.height = 500;
  gAutoClipDist = 40.0f;
  DisplayFuncCall();
  const Perspective p = ReadProjection();
  EXPECT_NEAR(p.aspect, 2.0, 1e-5);
  EXPECT_NEAR(p.nearPlane, 40.0, 40.0 * 1e-4);
  EXPECT_NEAR(p.farPlane, 4800.0, 4800.0 * 1e-3);
}

// The frame clears to the clear colour. It swaps before it returns, so what it drew can be
// read back only where the back buffer is kept through a swap (as on Mesa's software path);
// the front buffer of the hidden test window reads black.
TEST_F(FrameTest, FrameClearsToTheClearColour) {
  const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
  HandleWindowResize(w, h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  auto read = [](int x, int y) {
    GLubyte px[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glutSwapBuffers();
  if (read(w / 2, h / 2) != std::array<int, 3>{255, 0, 0})
    GTEST_SKIP() << "this GL does not keep the back buffer through a swap";

  InitLighting();
  DisplayFuncCall();
  glFinish();
  const int spots[][2] = {{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}, {w - 1, 0}};
  for (const auto& p : spots) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    const std::array<int, 3> px = read(p[0], p[1]);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(px[c], 0.3 * 255, 1.0);  // 76 or 77
  }
}

}  // namespace
