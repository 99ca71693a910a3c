// The views and camera modes on the manual clock, in the test window's GL context: the
// camera values a layout starts with, the orbit, pivot and camera-to-focal cameras (read back
// from the model-view matrix), mode switches gliding onto and following a train, the records
// each mode keeps, switching trains, zoom, telephoto, turn-around and pan.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "MainModules.h"
#include "MenuMngr.h"
#include "OSTimerUtils.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "WheelMngr.h"
#include "main.h"

namespace {

// This is the reading the manual clock is given in SetUp, 11000 s in the units of kSecond. One
// test expects the loop timer to start at exactly this value, so nothing in SetUp may advance the
// clock.
constexpr uint64_t kClockStart = 11000000000ull;
constexpr uint64_t kSecond = 1000000;
constexpr uint64_t kTick = 33334;  // one loop tick, 1/30 s rounded up
constexpr float kWid = 2000.0f;    // layout 2000 x 1000: size 2000
constexpr float kHgt = 1000.0f;
constexpr float kSize = 2000.0f;
// The four grid heights handed over in SetUp are 105, 205, 305 and 405 and are stored 5 lower,
// which gives (100 + 200 + 300 + 400) / 4 = 250. Changing the heights there means changing this
// value too.
constexpr float kAvgHgt = 250.0f;  // mean of the terrain grid laid out in SetUp
constexpr const char* kLayoutName = "Views Test Layout";

// Both trains have speed 0, so the front, back and focal points read by a test hold still until
// SetTrainMoving is called. Tests use list indices, so the first train here is train 0 to them.
constexpr const char* kTwoTrains =
    "<TrainCarConfig><TrainList>"
    "<Train><TrackID>1</TrackID><Active>1</Active><Speed>0</Speed>"
    "<CarList><Car>Caboose1</Car><Car>Engine1_Red</Car></CarList></Train>"
    "<Train><TrackID>-2</TrackID><Active>1</Active><Speed>0</Speed>"
    "<CarList><Car>Caboose1</Car><Car>Engine1_Blue</Car></CarList></Train>"
    "</TrainList></TrainCarConfig>";

double Rad(double deg) { return deg * M_PI / 180.0; }

Point3D Pnt(double x, double y, double z) {
  return Point3D{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

Point3D Raised(const Point3D* p, float dz) { return Pnt(p->x, p->y, p->z + dz); }

// Where the orbit camera sits for heading h + t, elevation v, distance d around f.
Point3D OrbitCamera(double h, double t, double v, double d, const Point3D& f) {
  // The tilt t is simply added to the heading h, so the two are interchangeable as far as the
  // camera is concerned. For h = -90, t = 0, v = 60, d = 2000 around (1000, 500, 0) the horizontal
  // reach is 2000 * cos 60 = 1000, straight towards negative y, and the camera sits at (1000,
  // -500, 1732.05).
  const double a = Rad(h + t), e = Rad(v);
  return Pnt(f.x + d * std::cos(a) * std::cos(e), f.y + d * std::sin(a) * std::cos(e),
             f.z + d * std::sin(e));
}

double Dist(const Point3D& a, const Point3D& b) {
  return std::sqrt((double(a.x) - b.x) * (double(a.x) - b.x) +
                   (double(a.y) - b.y) * (double(a.y) - b.y) +
                   (double(a.z) - b.z) * (double(a.z) - b.z));
}

// A tolerance of 0.0 is allowed and then demands equal coordinates. Several callers use it to show
// that a value was not touched at all.
void ExpectPointNear(const Point3D& got, const Point3D& want, double tol, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Inverts the current model-view matrix: it must be a look-at from eye towards at with the
// world's z axis up.
void ExpectLooksFromTo(const Point3D& eye, const Point3D& at) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  double pos[3];
  for (int j = 0; j < 3; j++) {
    // OpenGL stores the matrix by columns, so element (r, j) of the rotation R is m[j * 4 + r] and
    // the translation t is m[12..14]. A look-at matrix has t = -R * eye, and because R is
    // orthonormal the eye comes back as -(transpose of R) * t, one coordinate per turn of the
    // loop.
    pos[j] =
        -(double(m[j * 4]) * m[12] + double(m[j * 4 + 1]) * m[13] + double(m[j * 4 + 2]) * m[14]);
  }
  const double want[3] = {eye.x, eye.y, eye.z};
  const double mag = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
  // The matrix holds single precision numbers, and the error of the recovered position grows with
  // the camera's distance from the world's origin. The allowance grows with it: a camera 2000 away
  // may be off by 0.002 + 0.004 = 0.006.
  const double tol = 2e-3 + 2e-6 * mag;
  EXPECT_NEAR(pos[0], want[0], tol) << "camera x";
  EXPECT_NEAR(pos[1], want[1], tol) << "camera y";
  EXPECT_NEAR(pos[2], want[2], tol) << "camera z";
  double dir[3] = {double(at.x) - eye.x, double(at.y) - eye.y, double(at.z) - eye.z};
  // The two points must differ. With a length of 0 the division yields NaN, and the direction
  // checks below then fail.
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  for (double& c : dir) c /= len;
  // The third row of the rotation, elements 2, 6 and 10, is the camera's backward axis, so its
  // negation is compared with the unit vector from eye to at.
  EXPECT_NEAR(-m[2], dir[0], 1e-4) << "looking direction x";
  EXPECT_NEAR(-m[6], dir[1], 1e-4) << "looking direction y";
  EXPECT_NEAR(-m[10], dir[2], 1e-4) << "looking direction z";
  // Element 8 is the world z part of the camera's right axis. If it is not 0 the horizon is
  // tilted, even when position and looking direction are both correct.
  EXPECT_NEAR(m[8], 0.0, 1e-5) << "the view's right axis must stay level (z up)";
}

float Val(const TransFloat* tf) { return GetTransFloat(tf); }

Point3D Focal() { return Pnt(Val(gTrans.focalX), Val(gTrans.focalY), Val(gTrans.focalZ)); }
// While a glide runs, Focal gives the point in use now and this one gives the point where the
// glide will end. Right after a mode or train switch the two differ, so tests check the target at
// once and the value only after time has passed.
Point3D FocalTarget() {
  return Pnt(gTrans.focalX->target, gTrans.focalY->target, gTrans.focalZ->target);
}
Point3D Camera() { return ViewCameraPnt(); }
// The camera code writes these targets while it sets the matrix. Camera() shows them only after
// the next UpdateTransFloats, so the two disagree by one tick when the camera moves.
Point3D CameraTarget() {
  return Pnt(gTrans.cameraX->target, gTrans.cameraY->target, gTrans.cameraZ->target);
}

// A layout of 2000 x 1000 opened as the program opens one, with a terrain grid of mean
// height 250, on the manual clock. Every global the views touch is restored afterwards.
class ViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The globals are saved before any module is initialised, because the calls further down
    // overwrite them. TearDown puts the same set back.
    savedLayoutName_ = gLayoutName;
    savedViewMode_ = gViewMode;
    savedClip_ = gAutoClipDist;
    savedLoop_ = gLloopTimer;
    savedTrans_ = gTrans;
    savedMouse_ = gMouse;
    savedLayout_ = gLayout;
    savedRows_ = gRowCnt;
    savedCols_ = gColCnt;
    std::memcpy(savedMenu_, gMainMenu, sizeof(gMainMenu));
    glGetIntegerv(GL_MATRIX_MODE, &savedMatrixMode_);
    glGetFloatv(GL_MODELVIEW_MATRIX, savedModelView_);
    // Each glGetError call reports and clears one pending error, hence the loop. Starting from an
    // empty state lets the check in TearDown blame this test alone for what it finds.
    while (glGetError() != GL_NO_ERROR) {
    }

    // The clock must be switched before the modules and views are initialised, since their timers
    // take their start time from it.
    TimerUseManualClock(kClockStart);
    CaptureStdoutBegin();
    InitMyModules(0);
    CaptureStdoutEnd();
    NewTrackLayout(kWid, kHgt);
    ScenerySetSize(2, 2, 1000.0f, kWid, kHgt);
    const float heights[4] = {105.0f, 205.0f, 305.0f, 405.0f};  // stored 5 lower
    for (int i = 0; i < 4; i++) {
      // Only the height differs between the points. The index pairs i / 2 and i % 2 run through
      // (0,0), (0,1), (1,0), (1,1) and fill the 2 x 2 grid, so the mean height in kAvgHgt covers
      // all four.
      Point3D p = Pnt(0, 0, heights[i]);
      SceneryAddPoint(&p, i / 2, i % 2);
    }
    std::snprintf(gLayoutName, sizeof(gLayoutName), "%s", kLayoutName);
    gMouse.down = 0;
    BuildLayout();
    // A failed ASSERT inside BuildLayout returns from that function only, so SetUp has to look for
    // it and stop as well. GoogleTest then skips the test body but still runs TearDown, which
    // therefore has to cope with a half-built layout.
    if (HasFatalFailure()) return;
    InitViews();
  }

  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    TimerUseRealClock();
    CaptureStdoutBegin();
    InitTrackMngr(0);
    CaptureStdoutEnd();
    // Clearing the lists also drops the trains' focalFrac pointers before the pool of transition
    // values is initialised again below. A pointer kept past that point would refer to a slot that
    // may belong to something else.
    std::memset(gTrainList, 0, sizeof(gTrainList));
    std::memset(gCarList, 0, sizeof(gCarList));
    gCurrentTrain = 0;
    gViewType = 0;
    // Four entries are cleared because SetUp added four terrain points. A larger grid in SetUp
    // needs a larger count here.
    std::memset(zValList, 0, 4 * sizeof(zValList[0]));
    gRowCnt = savedRows_;
    gColCnt = savedCols_;
    InitOSTimerUtils();
    InitTransitionMngr();
    std::snprintf(gLayoutName, sizeof(gLayoutName), "%s", savedLayoutName_.c_str());
    // The saved values go back after the modules have been initialised again, so that none of
    // those calls can overwrite what is restored here.
    gViewMode = savedViewMode_;
    gAutoClipDist = savedClip_;
    gLloopTimer = savedLoop_;
    gTrans = savedTrans_;
    gMouse = savedMouse_;
    gLayout = savedLayout_;
    std::memcpy(gMainMenu, savedMenu_, sizeof(gMainMenu));
    // glLoadMatrixf acts on whichever matrix mode is current. The model-view mode is therefore
    // selected first, and the saved mode is put back last.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(savedModelView_);
    glMatrixMode(static_cast<GLenum>(savedMatrixMode_));
  }

  // Closes this layout and opens a fresh one, for tables of cases that each need one.
  void Reopen() {
    // TearDown restores the outside values first, so the SetUp that follows saves those same
    // values again and the final TearDown still restores the right ones. BuildLayout is virtual,
    // so a derived fixture gets its own track and trains again. A fatal failure in SetUp does not
    // stop the caller, which has to check HasFatalFailure itself.
    TearDown();
    SetUp();
  }

  // Track and trains of the layout, read before the views are set up.
  virtual void BuildLayout() {}

  // One loop tick after ticks of time, then one frame's camera.
  static void Frame(uint64_t ticks = kTick) {
    // The order matters. UpdateTransFloats takes over the targets set by the previous frame,
    // UpdateTrains then moves the trains, and SetViewMatrix draws with the values and sets targets
    // from the new train positions. A camera that follows a train thus lags it by one tick, which
    // the follow test relies on.
    TimerAdvanceManualClock(ticks);
    UpdateTransFloats();
    UpdateTrains();
    SetViewMatrix();
  }
  // Every frame also moves the trains, so a train with a speed keeps rolling during Settle. Its
  // 120 frames of 33334 clock units make 4.00008 s, enough for a 3 s glide or a 1 s ramp.
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  // Long enough for every glide (at most 3 s) and drift ramp (1 s) to end.
  static void Settle() { Frames(120); }
  // Lets every timer run out without drawing a frame.
  static void Rest() {
    // This is one jump of 4 s with a single update. It calls neither UpdateTrains nor
    // SetViewMatrix, so no camera code writes new targets that would disturb the values a test is
    // about to place by hand.
    TimerAdvanceManualClock(4 * kSecond);
    UpdateTransFloats();
  }
  // Gives resting values new targets and runs one tick, so they hold them at once.
  static void Put(TransFloat* tf, float v) {
    // A value picks up its target only in UpdateTransFloats, which is why a tick follows. The
    // value must not be gliding, so tests call Rest before they use this. Limits still apply: a
    // target outside min..max gives a value held at the limit.
    SetTransFloatNew(tf, v);
    TimerAdvanceManualClock(kTick);
    UpdateTransFloats();
  }
  static void PutFocal(const Point3D& p) {
    // x and y only receive targets here, and the single tick inside Put makes all three
    // coordinates current together. Other values given a target just before this call take effect
    // on that same tick.
    SetTransFloatNew(gTrans.focalX, p.x);
    SetTransFloatNew(gTrans.focalY, p.y);
    Put(gTrans.focalZ, p.z);
  }
  static void PutCamera(const Point3D& p) {
    SetTransFloatNew(gTrans.cameraX, p.x);
    SetTransFloatNew(gTrans.cameraY, p.y);
    Put(gTrans.cameraZ, p.z);
  }
  // Glides tf to x and waits for the glide to end.
  static void GlideAndSettle(TransFloat* tf, float x) {
    // With 0 as the second argument x is the absolute goal. The value ends at x, or at its limit
    // when x lies outside the range, which the limit tests make use of.
    SetTransFloat(tf, 0.0f, x);
    Settle();
  }

  std::string savedLayoutName_;
  int savedViewMode_ = 0;
  float savedClip_ = 0.0f;
  OSTimer* savedLoop_ = nullptr;
  ViewTrans savedTrans_{};
  ClickState savedMouse_{};
  LayoutSize savedLayout_{};
  int32_t savedRows_ = 0, savedCols_ = 0;
  char savedMenu_[MAIN_MENU_LINES][MAIN_MENU_LINE_SIZE];
  GLint savedMatrixMode_ = GL_MODELVIEW;
  GLfloat savedModelView_[16];
};

// The same layout with two trains standing: train 1 on a diagonal straight, train 2 on an
// arc (placed from the arc's start onwards), so that its two cars point in different
// directions.
class TrainViewsTest : public ViewsTest {
 protected:
  void BuildLayout() override {
    // The straight rises 400 over 1600, about 14 degrees from the x axis. Tests need this slant:
    // on a track along x, a camera that turns with the train could not be told from one that does
    // not.
    const Point3D a1 = Pnt(200, 300, 0), b1 = Pnt(1800, 700, 0);
    // The arc's ends lie on the circle of radius 350 around (1000, 600): 350 * sin 60 = 303.10889
    // sideways and 350 * cos 60 = 175 up, which gives y = 775. The angles -60 and 60 are thus
    // measured from the y axis, and these coordinates have to change together with the radius and
    // the angles.
    const Point3D a2 = Pnt(1000 - 303.10889, 775, 0), b2 = Pnt(1000 + 303.10889, 775, 0);
    const Point3D center = Pnt(1000, 600, 0);
    CaptureStdoutBegin();
    AddSectionStraight(1, &a1, &b1);
    AddSectionCurve(2, &a2, &b2, &center, 350.0f, -60.0f, 60.0f);
    EndTrackLayout();
    FeedText(kTwoTrains);
    const int parsed = ParseTrainCarConfig();
    CloseTextFeed();
    UpdateTrains();
    const std::string out = CaptureStdoutEnd();
    // The assertions come after CaptureStdoutEnd on purpose. A failing ASSERT leaves the function
    // at once and would otherwise leave stdout captured, while here it can show the parser's
    // output as its message.
    ASSERT_EQ(parsed, 1) << out;
    ASSERT_TRUE(TrainIsAllocated(0));
    ASSERT_TRUE(TrainIsAllocated(1));
    // Front and back have to be apart, or the tests that slide the focal point along the train, or
    // that tell the engine from the caboose, would pass without showing anything.
    ASSERT_GT(Dist(*GetTrainFrontPnt(0), *GetTrainBackPnt(0)), 10.0) << "train 1 has no extent";
    ASSERT_GT(Dist(*GetTrainFocalPnt(0), *GetTrainFocalPnt(1)), 100.0);
  }

  static void SetTrainMoving(int t, float speed) {
    // Speed and target speed get the same number, so the train does not have to work up to it. The
    // follow test needs this, as it expects a move of more than 3 per tick from the first frame at
    // speed 4.
    gTrainList[t].speed = speed;
    gTrainList[t].speedTarget = speed;
  }
};

// ---------------------------------------------------------------------------------------------
// Set-up

TEST_F(ViewsTest, InitViewsCreatesTheElevenCameraValuesFromTheTableView) {
  // A wrong count ends the test here, because the loop below reads gTransFloat and the gTrans
  // pointers for exactly eleven values.
  ASSERT_EQ(gTransFloatCnt, 11);
  struct Expect {
    TransFloat* tf;
    const char* name;
    int isAngle;
    uint64_t period;
    float value, min, max;
  };
  // The rows stand in order of creation, since each row is matched with the pool slot of the same
  // index. A limit of 1e20 either way means unlimited in practice, and the largest distance is 1.5
  // * 2000 = 3000. Glides last 2.5 s, except 3 s for the field angle, and the waiting times in
  // later tests are built on these periods.
  const Expect rows[] = {
      {gTrans.hAng, "hAng", 1, 2500000, -90.0f, -1e20f, 1e20f},
      {gTrans.tAng, "tAng", 1, 2500000, 0.0f, -1e20f, 1e20f},
      {gTrans.vAng, "vAng", 0, 2500000, 60.0f, 5.0f, 75.0f},
      {gTrans.focalX, "focalX", 0, 2500000, kWid / 2, -1e20f, 1e20f},
      {gTrans.focalY, "focalY", 0, 2500000, kHgt / 2, -1e20f, 1e20f},
      {gTrans.focalZ, "focalZ", 0, 2500000, kAvgHgt, -1e20f, 1e20f},
      {gTrans.cameraX, "cameraX", 0, 2500000, 0.0f, -1e20f, 1e20f},
      {gTrans.cameraY, "cameraY", 0, 2500000, 0.0f, -1e20f, 1e20f},
      {gTrans.cameraZ, "cameraZ", 0, 2500000, 0.0f, 10.0f, 10000.0f},
      {gTrans.dist, "dist", 0, 2500000, kSize, 10.0f, 1.5f * kSize},
      {gTrans.fieldAng, "fieldAng", 0, 3000000, 50.0f, 5.0f, 60.0f},
  };
  for (int i = 0; i < 11; i++) {
    const Expect& e = rows[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.tf, &gTransFloat[i]) << "created out of order";
    EXPECT_STREQ(e.tf->name, e.name);
    EXPECT_EQ(e.tf->isAngle != 0, e.isAngle != 0);
    ASSERT_NE(e.tf->moveTimer, nullptr);
    EXPECT_EQ(e.tf->moveTimer->period, e.period);
    EXPECT_EQ(e.tf->value, e.value);
    EXPECT_EQ(e.tf->target, e.value);
    EXPECT_EQ(e.tf->min, e.min);
    EXPECT_EQ(e.tf->max, e.max);
    EXPECT_EQ(e.tf->vel, 0.0f);
  }
  EXPECT_EQ(ViewFieldAngle(), 50.0f);
  EXPECT_EQ(gViewMode, VIEW_TABLE);
  // A fresh loop timer of one tick, running from now.
  ASSERT_NE(gLloopTimer, nullptr);
  // The two bounds show that the timer comes from the shared pool. The period may be off by one
  // clock unit, as 1000000 / 30 = 33333.33 can be rounded either way.
  EXPECT_GE(gLloopTimer, &gOSTimer[0]);
  EXPECT_LT(gLloopTimer, &gOSTimer[OS_TIMER_MAX]);
  EXPECT_EQ(gLloopTimer->start, kClockStart);
  EXPECT_NEAR(static_cast<double>(gLloopTimer->period), kSecond / 30.0, 1.0);
}

TEST_F(ViewsTest, InitViewsSetsEveryModesDefaultsAndMode0) {
  struct Defaults {
    int mode;
    Point3D focal, camera;
    float tAng, hAng, vAng, dist, fieldAng;
  };
  // Distances and camera positions scale with the layout size of 2000: 0.4 gives 800, 0.25 gives
  // 500 and 0.2 gives 400. Modes 5 and 6 store a distance of 500 in their records, although the
  // rider camera itself asks for 5 on each frame.
  const Defaults table[] = {
      {0, Pnt(kWid / 2, kHgt / 2, kAvgHgt), Pnt(0, 0, 0), 0, -90, 60, kSize, 50},
      {1, Pnt(kWid / 2, kHgt / 2, kAvgHgt), Pnt(0, 0, 0), 0, -90, 60, kSize, 50},
      {2, Pnt(0, 0, 0), Pnt(0, 0, 0), 0, -10, 15, 0.4f * kSize, 50},
      {3, Pnt(0, 0, 0), Pnt(0, 0, 0), 0, -90, 45, 0.25f * kSize, 50},
      {4, Pnt(0, 0, 0), Pnt(0.4 * kSize, 0.4 * kSize, 0.2 * kSize), 0, 0, 0, 0, 50},
      {5, Pnt(0, 0, 0), Pnt(0, 0, 0), 0, 0, 0, 500, 60},
      {6, Pnt(0, 0, 0), Pnt(0, 0, 0), 0, 0, 0, 500, 60},
  };
  auto check = [&](const char* when) {
    for (const Defaults& d : table) {
      SCOPED_TRACE(testing::Message() << when << ", mode " << d.mode);
      const ViewParams& v = gViews[d.mode];
      ExpectPointNear(v.focal, d.focal, 0.0, "focal");
      ExpectPointNear(v.camera, d.camera, 1e-3, "camera");
      EXPECT_EQ(v.tAng, d.tAng);
      EXPECT_EQ(v.hAng, d.hAng);
      EXPECT_EQ(v.vAng, d.vAng);
      EXPECT_FLOAT_EQ(v.dist, d.dist);
      EXPECT_EQ(v.fieldAng, d.fieldAng);
    }
  };
  check("after InitViews");

  // Each record gets its own defaults back, whatever it held; other modes are left alone.
  for (int m = 0; m < VIEW_MODE_CNT; m++) {
    // The record is filled with a pattern that matches none of the defaults: four bytes of 0x45
    // read as a float are about 3156. A field that InitThisView forgot to write would therefore
    // fail the check, instead of passing on its old value.
    std::memset(&gViews[m], 0x45, sizeof(gViews[m]));
    InitThisView(m);
  }
  check("after InitThisView");
  ViewParams before[VIEW_MODE_CNT];
  std::memcpy(before, gViews, sizeof(gViews));
  InitThisView(-1);
  InitThisView(VIEW_MODE_CNT);
  // The numbers tried are the two neighbours of the valid range, -1 and 7. The bytes are compared,
  // so a write to any field of any record is noticed.
  EXPECT_EQ(std::memcmp(before, gViews, sizeof(gViews)), 0) << "a mode outside 0..6 wrote a record";

  // A second layout starts over in mode 0.
  gViewMode = VIEW_RAIL_FAN;
  InitOSTimerUtils();
  InitTransitionMngr();
  InitViews();
  EXPECT_EQ(gViewMode, VIEW_TABLE);
  EXPECT_EQ(gTransFloatCnt, 11);
}

TEST_F(ViewsTest, NothingHappensBeforeTheViewsExist) {
  // With every pointer null, ViewFieldAngle has to fall back on 50 and SetViewMatrix has to return
  // before it touches anything.
  gTrans = ViewTrans{};
  EXPECT_EQ(ViewFieldAngle(), 50.0f);
  glMatrixMode(GL_MODELVIEW);
  // The matrix is neither the identity nor a look-at matrix, so a reset as well as a computed
  // camera would show. Small whole numbers are exact in single precision, so the elements can be
  // compared for equality.
  const GLfloat known[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
  glLoadMatrixf(known);
  gAutoClipDist = 123.0f;
  SetViewMatrix();
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], known[i]) << "element " << i;
  EXPECT_EQ(gAutoClipDist, 123.0f);
}

// ---------------------------------------------------------------------------------------------
// The three cameras

TEST_F(ViewsTest, OrbitCameraSitsAtDistanceDInDirectionHPlusTAndElevationV) {
  struct Case {
    float h, t, v, d;
    Point3D f;
    float clip;     // expected near-plane distance
    bool viaFrame;  // through SetViewMatrix in table view (t must be 0 there)
  };
  // The near-plane distance is a twentieth of the camera's height, but at least 10. The first
  // camera is 1732.05 high, giving 86.60; the second is 5 + 300 * sin 20 = 107.6 high, giving
  // 5.38, which is raised to 10. The last one is below zero and also gets 10.
  const Case cases[] = {
      {-90, 0, 60, 2000, Pnt(1000, 500, 0), 86.60254f, true},
      {30, 15, 20, 300, Pnt(100, 200, 5), 10.0f, false},
      {170, 30, 10, 1000, Pnt(-50, 40, 400), 28.68241f, false},
      {0, 90, -30, 500, Pnt(0, 0, 1000), 37.5f, false},
      {200, -20, 70, 1500, Pnt(1500, 800, 50), 72.97694f, true},
      {-45, 0, -20, 100, Pnt(700, 700, 0), 10.0f, false},  // below the focal point
  };
  Rest();
  // The table view starts with elevations limited to 5..75, which would clamp the cases at -30 and
  // -20. The wider range lets the geometry be tested on its own.
  SetTransFloatMinMax(gTrans.vAng, -89.0f, 89.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h << " t " << c.t << " v " << c.v << " d " << c.d);
    SetTransFloatNew(gTrans.hAng, c.h);
    SetTransFloatNew(gTrans.tAng, c.t);
    SetTransFloatNew(gTrans.vAng, c.v);
    SetTransFloatNew(gTrans.dist, c.d);
    // The one tick inside PutFocal also brings the heading, tilt, elevation and distance set above
    // into effect.
    PutFocal(c.f);
    const Point3D cam = OrbitCamera(c.h, c.t, c.v, c.d, c.f);
    // A distance of -1 cannot be the result of the calculation, so a camera that forgets to set
    // the near plane cannot pass on the previous case's value.
    gAutoClipDist = -1.0f;
    if (c.viaFrame) {
      SetViewMatrix();
    } else {
      // Calling the orbit camera directly skips the choice of camera by view mode that
      // SetViewMatrix makes.
      SetViewToOrbitFocal(0);
    }
    ExpectLooksFromTo(cam, c.f);
    ExpectPointNear(CameraTarget(), cam, 0.01, "camera targets");
    EXPECT_NEAR(gAutoClipDist, c.clip, 1e-3);
    // The camera values describe the camera in use from the next tick on.
    TimerAdvanceManualClock(kTick);
    UpdateTransFloats();
    // cameraZ has a lower limit of 10, and only the value is clamped, not the matrix or the
    // target. In the last case the camera is drawn at z = 100 * sin(-20) = -34.2, yet the value
    // reads 10 after the tick.
    ExpectPointNear(Camera(), Pnt(cam.x, cam.y, std::max(cam.z, 10.0f)), 0.01, "camera values");
  }
}

TEST_F(ViewsTest, PivotCameraFindsTheFocalPointOnTheHorizontalPlane) {
  struct Case {
    Point3D c;
    float h, v;
    Point3D q;  // current focal point: its height gives the plane
    Point3D p;  // new focal point
    float dist, clip;
  };
  // The camera looks against the heading, down by v, until it meets the plane at q's height. In
  // the first case it drops 1100 at 45 degrees, so it travels 1100 along y from -500 to 600, over
  // a distance of 1100 * 1.41421 = 1555.63. In the fourth it would reach x = 2500 + 100 / tan 5 =
  // 3643 and is held at 3000, and the distance is then taken to the limited point.
  const Case cases[] = {
      {Pnt(1000, -500, 1200), -90, 45, Pnt(1000, 500, 100), Pnt(1000, 600, 100), 1555.6349f, 60},
      {Pnt(0, 0, 50), -135, 30, Pnt(900, 900, 20), Pnt(36.7423, 36.7423, 20), 60.0f, 10},
      {Pnt(300, -200, 800), 30, 40, Pnt(0, 0, 50), Pnt(-474.0667, -646.9076, 50), 1166.7929f, 40},
      // Limited to -0.5 .. 1.5 layout sizes in x and in y.
      {Pnt(2500, 1500, 100), 180, 5, Pnt(0, 0, 0), Pnt(3000, 1500, 0), 509.9020f, 10},
      {Pnt(-500, 0, 200), 0, 10, Pnt(0, 0, 0), Pnt(-1000, 0, 0), 538.5165f, 10},
      {Pnt(1000, 2900, 500), -90, 20, Pnt(0, 0, 0), Pnt(1000, 3000, 0), 509.9020f, 25},
      // Looking level: the line never meets the plane, the focal point stays.
      {Pnt(400, 300, 600), 45, 0, Pnt(1000, 500, 100), Pnt(1000, 500, 100), 806.2258f, 30},
  };
  Rest();
  SetTransFloatMinMax(gTrans.vAng, -89.0f, 89.0f);
  // Assigning the mode directly skips ViewSetMode, so no glide begins and the values placed below
  // stay as they are.
  gViewMode = VIEW_TABLE_PIVOT;  // as a Shift-press of the left button sets it
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.c.x << "," << c.c.y << "," << c.c.z << " h "
                                    << c.h << " v " << c.v);
    SetTransFloatNew(gTrans.hAng, c.h);
    SetTransFloatNew(gTrans.vAng, c.v);
    // Both calls run their tick before the frame is drawn, so the pivot camera sees the position
    // and the old focal point of this case and not of the one before.
    PutCamera(c.c);
    PutFocal(c.q);
    gAutoClipDist = -1.0f;
    SetViewMatrix();
    ExpectLooksFromTo(c.c, c.p);
    EXPECT_NEAR(gAutoClipDist, c.clip, 1e-3);
    TimerAdvanceManualClock(kTick);
    UpdateTransFloats();
    // The intersection is found in single precision: allow 1e-4 of the distance.
    ExpectPointNear(Focal(), c.p, 0.01 + 1e-4 * c.dist, "focal point");
    EXPECT_NEAR(Val(gTrans.dist), c.dist, 0.01 + 1e-4 * c.dist);
    ExpectPointNear(Camera(), c.c, 0.0, "the pivot camera stays where it is");
  }
}

TEST_F(ViewsTest, CameraToFocalDerivesTheOrbitValuesOfThatVeryCamera) {
  struct Case {
    Point3D f, c;
    float h, v, d;
  };
  // The angles come from the offset between camera and focal point. In the last case it is (-300,
  // -400, 500): the heading is atan2(-400, -300) = -126.87, the horizontal reach is 500, hence an
  // elevation of 45 and a distance of 500 * 1.41421 = 707.11.
  const Case cases[] = {
      {Pnt(1000, 500, 0), Pnt(1000, -500, 1000), -90, 45, 1414.2136f},
      {Pnt(1000, 500, 0), Pnt(2000, 500, 577.35027), 0, 30, 1154.7005f},
      {Pnt(0, 0, 100), Pnt(-300, 0, 400), 180, 45, 424.26407f},
      {Pnt(200, 200, 0), Pnt(300, 300, 141.42136), 45, 45, 200.0f},
      {Pnt(500, 500, 0), Pnt(200, 100, 500), -126.8699f, 45, 707.10678f},
  };
  Rest();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.c.x << "," << c.c.y << "," << c.c.z);
    // The tilt starts at 33 so that the later check for 0 shows it was cleared. A tilt left over
    // would turn the orbit camera away from the derived heading.
    Put(gTrans.tAng, 33.0f);
    PutFocal(c.f);
    PutCamera(c.c);
    SetViewFromCameraToFocal();
    ExpectLooksFromTo(c.c, c.f);
    EXPECT_NEAR(gAutoClipDist, std::max(0.05f * c.c.z, 10.0f), 1e-3);
    TimerAdvanceManualClock(kTick);
    UpdateTransFloats();
    const float h = Val(gTrans.hAng);
    // Headings that differ by whole turns mean the same direction. The remainder folds the
    // difference into -180..180, so 180 and -180 count as equal.
    EXPECT_NEAR(std::remainder(h - c.h, 360.0f), 0.0f, 1e-3) << "heading " << h;
    EXPECT_NEAR(Val(gTrans.vAng), c.v, 1e-3);
    EXPECT_NEAR(Val(gTrans.dist), c.d, 0.01);
    EXPECT_EQ(Val(gTrans.tAng), 0.0f);
    // An orbit camera started from these values stands where this camera stands.
    ExpectPointNear(OrbitCamera(h, 0, Val(gTrans.vAng), Val(gTrans.dist), Focal()), c.c, 0.05,
                    "orbit camera from the derived values");
  }
}

// ---------------------------------------------------------------------------------------------
// Table view reset and mode switches without a train

TEST_F(ViewsTest, ChoosingTableViewInTableViewGlidesBackToTheDefaultView) {
  struct Case {
    float h;       // heading the user turned to
    float hAfter;  // default heading wound within 180 degrees of it
  };
  // The heading glides to -90 plus the multiple of 360 that is nearest, so the view never turns by
  // more than half a circle. From 89 the goal -90 is 179 away and 270 is 181 away; from 100 it is
  // the other way round, with 270 at 170 and -90 at 190.
  const Case cases[] = {{100, 270}, {-60, -90}, {400, 270}, {-300, -450}, {89, -90}, {-271, -450}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.h);
    Settle();
    SetTransFloat(gTrans.hAng, 0.0f, c.h);
    SetTransFloat(gTrans.vAng, 0.0f, 30.0f);
    SetTransFloat(gTrans.dist, 0.0f, 500.0f);
    SetTransFloat(gTrans.focalX, 0.0f, 300.0f);
    SetTransFloat(gTrans.focalY, 0.0f, 200.0f);
    SetTransFloat(gTrans.focalZ, 0.0f, 0.0f);
    SetTransFloat(gTrans.fieldAng, 0.0f, 20.0f);
    Settle();
    // The marker text would be replaced if the reset went through the code that rewrites the help
    // text, as a real change of mode does.
    std::snprintf(gMainMenu[2], MAIN_MENU_LINE_SIZE, "%s", "unchanged");
    ViewSetMode(VIEW_TABLE);
    EXPECT_EQ(gViewMode, VIEW_TABLE);
    EXPECT_STREQ(gMainMenu[2], "unchanged") << "a reset must not rebuild the help text";
    // Half-way after half the glide time.
    Frame(1250000);
    ExpectPointNear(Focal(), Pnt(650, 350, 125), 0.01, "focal point half-way");
    EXPECT_NEAR(Val(gTrans.dist), 1250.0f, 0.01);
    Frame(1250000);
    ExpectPointNear(Focal(), Pnt(kWid / 2, kHgt / 2, kAvgHgt), 1e-3, "default focal point");
    EXPECT_EQ(Val(gTrans.hAng), c.hAfter);
    EXPECT_EQ(Val(gTrans.vAng), 60.0f);
    EXPECT_EQ(Val(gTrans.dist), kSize);
    EXPECT_EQ(Val(gTrans.tAng), 0.0f);
    EXPECT_EQ(Val(gTrans.fieldAng), 20.0f) << "the reset leaves the field angle";
    // The mode's record takes the wound heading too, not the plain -90. Otherwise a later return
    // to the record could spin the view through whole turns.
    EXPECT_EQ(gViews[VIEW_TABLE].hAng, c.hAfter);
    ExpectLooksFromTo(OrbitCamera(c.hAfter, 0, 60, kSize, Focal()), Focal());
    // Home (ResetTableView) from a changed view does the same.
    SetTransFloat(gTrans.focalX, 0.0f, 10.0f);
    SetTransFloat(gTrans.dist, 0.0f, 100.0f);
    Settle();
    ResetTableView();
    Settle();
    ExpectPointNear(Focal(), Pnt(kWid / 2, kHgt / 2, kAvgHgt), 1e-3, "after Home");
    EXPECT_EQ(Val(gTrans.dist), kSize);
    GlideAndSettle(gTrans.fieldAng, 50.0f);
  }
}

TEST_F(ViewsTest, ResetTableViewOutsideTableViewDoesNothing) {
  Settle();
  ViewSetMode(VIEW_MOTION_MATCH);
  Settle();
  const float dist = Val(gTrans.dist), h = Val(gTrans.hAng);
  const ViewParams record = gViews[VIEW_TABLE];
  ResetTableView();
  // Waiting out a full glide matters, since a glide started by mistake would not yet show in the
  // values right after the call.
  Settle();
  EXPECT_EQ(Val(gTrans.dist), dist);
  EXPECT_EQ(Val(gTrans.hAng), h);
  EXPECT_EQ(std::memcmp(&record, &gViews[VIEW_TABLE], sizeof(record)), 0);
}

TEST_F(ViewsTest, ModesOutsideTheRangeAreIgnored) {
  Settle();
  ViewSetMode(VIEW_HELICOPTER);
  Settle();
  ViewParams before[VIEW_MODE_CNT];
  std::memcpy(before, gViews, sizeof(gViews));
  // The whole pool is copied, unused slots included, so a started glide, a changed limit or a
  // newly created value would all show up as different bytes.
  TransFloat values[TRANS_FLOAT_MAX];
  std::memcpy(values, gTransFloat, sizeof(values));
  char line[MAIN_MENU_LINE_SIZE];
  std::memcpy(line, gMainMenu[2], sizeof(line));
  for (int n : {-1, 7, 100}) {
    SCOPED_TRACE(n);
    ViewSetMode(n);
    EXPECT_EQ(gViewMode, VIEW_HELICOPTER);
    EXPECT_EQ(std::memcmp(before, gViews, sizeof(gViews)), 0);
    EXPECT_EQ(std::memcmp(values, gTransFloat, sizeof(values)), 0);
    EXPECT_STREQ(gMainMenu[2], line);
  }
}

// ---------------------------------------------------------------------------------------------
// Following a train

TEST_F(TrainViewsTest, FollowModesGlideOntoTheTrainThenStickToIt) {
  struct Case {
    int mode;
    float h, v, d;  // values glided to
    bool turnsWithTrain;
  };
  // From the table view (heading -90, tilt 0): the helicopter takes its record's heading,
  // the motion match keeps the compass direction.
  const Case cases[] = {{VIEW_HELICOPTER, -10, 15, 0.4f * kSize, true},
                        {VIEW_MOTION_MATCH, -90, 45, 0.25f * kSize, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gViewModeNames[c.mode]);
    Reopen();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    const Point3D start = Focal();
    const Point3D train = *GetTrainFocalPnt(0);
    ASSERT_GT(Dist(start, train), 100.0);
    ViewSetMode(c.mode);
    EXPECT_EQ(gViewMode, c.mode);
    // A frame drawn at the moment of the switch must not cut the glide short. The follow code
    // writes the train's position as the goal on each frame, and the focal point still has to be
    // midway after 1.25 s.
    SetViewMatrix();
    Frame(1250000);
    const Point3D half =
        Pnt((start.x + train.x) / 2, (start.y + train.y) / 2, (start.z + train.z) / 2);
    ExpectPointNear(Focal(), half, 0.01, "half-way after 1.25 s");
    Frame(1250000);
    ExpectPointNear(Focal(), train, 1e-3, "on the train after 2.5 s");
    Settle();
    EXPECT_NEAR(Val(gTrans.hAng), c.h, 1e-3);
    EXPECT_NEAR(Val(gTrans.vAng), c.v, 1e-3);
    EXPECT_NEAR(Val(gTrans.dist), c.d, 1e-2);
    EXPECT_EQ(Val(gTrans.fieldAng), 50.0f);
    const float trainAng = GetTrainAngle(0);
    ASSERT_GT(std::fabs(std::remainder(trainAng, 180.0f)), 5.0f)
        << "the track must not run along x";

    // The train moves: each frame shows the focal point of the train's previous tick.
    SetTrainMoving(0, 4.0f);
    for (int i = 0; i < 40; i++) {
      // The point is read before the tick because the frame shows the target stored by the frame
      // before it, which is where the train stood then. Comparing with the train's position after
      // Frame would be off by one step, about 4 at this speed.
      const Point3D prev = *GetTrainFocalPnt(0);
      Frame();
      ASSERT_GT(Dist(prev, *GetTrainFocalPnt(0)), 3.0) << "the train stopped at frame " << i;
      ExpectPointNear(Focal(), prev, 1e-3, "following");
      const float t = Val(gTrans.tAng);
      EXPECT_NEAR(t, c.turnsWithTrain ? trainAng : 0.0f, 1e-3);
      ExpectLooksFromTo(OrbitCamera(Val(gTrans.hAng), t, Val(gTrans.vAng), Val(gTrans.dist), prev),
                        prev);
      // One failure is enough: the remaining frames would most likely repeat the same message up
      // to 40 times.
      if (HasFailure()) break;
    }
  }
}

TEST_F(TrainViewsTest, TableViewEnteredFromAFollowModeStopsFollowingWithoutMovingTheCamera) {
  Settle();
  ViewSetMode(VIEW_HELICOPTER);
  Settle();
  const float v = Val(gTrans.vAng), d = Val(gTrans.dist);
  // The expected position includes the tilt, as the helicopter camera turns with the train. After
  // the switch the tilt ends at 0, so the heading has to absorb it for the camera to stay here.
  const Point3D cam = OrbitCamera(Val(gTrans.hAng), Val(gTrans.tAng), v, d, Focal());
  const Point3D focal = Focal();
  ViewSetMode(VIEW_TABLE);
  EXPECT_STREQ(gMainMenu[2], "[]  Current View:   'Manual Table View'");
  // At speed 2 the 120 frames of Settle carry the train well over 100 units, so a focal point
  // still tied to it could not go unnoticed.
  SetTrainMoving(0, 2.0f);
  Settle();
  ASSERT_GT(Dist(focal, *GetTrainFocalPnt(0)), 100.0) << "the train did not move";
  ExpectPointNear(Focal(), focal, 1e-3, "focal point kept");
  EXPECT_EQ(Val(gTrans.tAng), 0.0f);
  EXPECT_NEAR(Val(gTrans.vAng), v, 1e-4);
  EXPECT_NEAR(Val(gTrans.dist), d, 1e-3);
  ExpectLooksFromTo(cam, focal);
  ExpectPointNear(Camera(), cam, 0.05, "camera values");
}

TEST_F(TrainViewsTest, LeavingTheHelicopterForAFixedDirectionKeepsTheCompassDirection) {
  for (int mode : {VIEW_TABLE, VIEW_MOTION_MATCH}) {
    SCOPED_TRACE(gViewModeNames[mode]);
    Reopen();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    ViewSetMode(VIEW_HELICOPTER);
    Settle();
    const float t = Val(gTrans.tAng);
    ASSERT_GT(std::fabs(t), 5.0f) << "the train must not head along x";
    // The sum of heading and tilt is the direction of the camera in the world. The loop below runs
    // 100 ticks, about 3.3 s, and so covers the whole 2.5 s glide, in which one value must gain
    // exactly what the other loses.
    const float a = Val(gTrans.hAng) + t;
    ViewSetMode(mode);
    // Heading and tilt glide together: the sum never jumps, it stays where it was.
    for (int i = 0; i < 100; i++) {
      Frame();
      ASSERT_NEAR(std::remainder(Val(gTrans.hAng) + Val(gTrans.tAng) - a, 360.0f), 0.0f, 1e-3)
          << "frame " << i;
    }
    Settle();
    EXPECT_EQ(Val(gTrans.tAng), 0.0f);
    EXPECT_NEAR(std::remainder(Val(gTrans.hAng) - a, 360.0f), 0.0f, 1e-3);
  }
}

TEST_F(TrainViewsTest, RailFanEnteredFromAboveGlidesDownTo2000AndWatchesTheTrain) {
  struct Case {
    float v, d;  // table view elevation and distance before the switch
    float z;     // camera height in rail fan view
  };
  // The table view's focal point is 250 high.
  const Case cases[] = {
      {75, 3000, 2000}, {60, 2500, 2000}, {60, 2000, 1982.0508f}, {30, 1000, 750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "camera at " << c.d * std::sin(Rad(c.v)) << " above the focal point");
    Reopen();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    SetTransFloat(gTrans.vAng, 0.0f, c.v);
    SetTransFloat(gTrans.dist, 0.0f, c.d);
    Settle();
    // The position is read before the switch because rail fan view has to keep x and y and may
    // only lower z.
    const Point3D before = Camera();
    ASSERT_NEAR(before.z, kAvgHgt + c.d * std::sin(Rad(c.v)), 0.05);
    ViewSetMode(VIEW_RAIL_FAN);
    Settle();
    const Point3D train = *GetTrainFocalPnt(0);
    const Point3D cam = Camera();
    EXPECT_NEAR(cam.x, before.x, 1e-3);
    EXPECT_NEAR(cam.y, before.y, 1e-3);
    EXPECT_NEAR(cam.z, c.z, 1e-2);
    ExpectPointNear(Focal(), train, 1e-3, "watching the train");
    ExpectLooksFromTo(cam, train);
    // The orbit values follow this camera, so an orbit mode entered next starts from here.
    EXPECT_NEAR(Val(gTrans.dist), Dist(cam, train), 0.05);
    EXPECT_EQ(Val(gTrans.tAng), 0.0f);
    ExpectPointNear(OrbitCamera(Val(gTrans.hAng), 0, Val(gTrans.vAng), Val(gTrans.dist), train),
                    cam, 0.1, "orbit camera from the derived values");
  }
}

TEST_F(TrainViewsTest, RiderViewsRideTheTrainWithLimitedElevation) {
  struct Case {
    int mode;
    const Point3D* (*pnt)(int);
    float (*ang)(int);
  };
  // The function pointers pair each rider mode with its own end of the train, so the same checks
  // run for engine and caboose and a swap of the two would fail.
  const Case cases[] = {{VIEW_ENGINE_RIDER, GetTrainFrontPnt, GetTrainFrontAng},
                        {VIEW_CABOOSE_RIDER, GetTrainBackPnt, GetTrainBackAng}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gViewModeNames[c.mode]);
    Reopen();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    ViewSetMode(c.mode);
    Settle();
    const Point3D focal = Raised(c.pnt(0), 50.0f);
    ExpectPointNear(Focal(), focal, 1e-3, "rider focal point");
    EXPECT_NEAR(Val(gTrans.tAng), c.ang(0), 1e-3);
    // Each frame asks for a distance of 5, which the distance's lower limit of 10 holds.
    EXPECT_EQ(gTrans.dist->target, 5.0f);
    EXPECT_EQ(Val(gTrans.dist), 10.0f);
    EXPECT_EQ(Val(gTrans.hAng), 0.0f);
    EXPECT_EQ(Val(gTrans.vAng), 0.0f);
    EXPECT_EQ(Val(gTrans.fieldAng), 60.0f);
    EXPECT_EQ(gAutoClipDist, 20.0f);
    ExpectLooksFromTo(OrbitCamera(0, Val(gTrans.tAng), 0, 10, focal), focal);

    struct Limit {
      float asked, got;
    };
    // Rider views allow elevations from -35 to 45. The list ends with -35 because the steps after
    // it need an elevation below 5, to show that the limit is applied by the next tick and not by
    // ViewSetMode itself.
    for (const Limit& l :
         {Limit{-30, -30}, Limit{-60, -35}, Limit{44, 44}, Limit{80, 45}, Limit{-35, -35}}) {
      GlideAndSettle(gTrans.vAng, l.asked);
      EXPECT_EQ(Val(gTrans.vAng), l.got) << "asked for " << l.asked;
    }
    // Leaving restores 5..89; the elevation is clamped on the next tick.
    ViewSetMode(VIEW_TABLE);
    EXPECT_EQ(gViews[c.mode].vAng, -35.0f);
    EXPECT_EQ(Val(gTrans.vAng), -35.0f);
    Frame();
    EXPECT_EQ(Val(gTrans.vAng), 5.0f);
    GlideAndSettle(gTrans.vAng, 88.0f);
    EXPECT_EQ(Val(gTrans.vAng), 88.0f);
    GlideAndSettle(gTrans.vAng, 95.0f);
    EXPECT_EQ(Val(gTrans.vAng), 89.0f);
  }
}

TEST_F(TrainViewsTest, EachModeComesBackAsItWasLeft) {
  // The bits stand in the same order as the arrays left, back and names below, so bit 1 << i
  // selects entry i. A new field has to be added at the same place in all of them.
  enum Field { H = 1, V = 2, D = 4, F = 8 };
  struct Case {
    int mode;
    int remembered;  // values glided back to the record
  };
  // A value without a bit is not checked, since other rules decide it. Rail fan view works out
  // heading, elevation and distance from its camera on each frame, rider views ask for their own
  // distance, and motion match keeps the compass direction it is entered with.
  const Case cases[] = {
      {VIEW_TABLE, F},    {VIEW_HELICOPTER, H | V | D | F}, {VIEW_MOTION_MATCH, V | D | F},
      {VIEW_RAIL_FAN, F}, {VIEW_ENGINE_RIDER, H | V | F},   {VIEW_CABOOSE_RIDER, H | V | F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gViewModeNames[c.mode]);
    Reopen();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    // Choosing the table view while already in it would start the reset glide, so that mode is
    // left as the layout opened it.
    if (c.mode != VIEW_TABLE) ViewSetMode(c.mode);
    Settle();
    SetTransFloat(gTrans.hAng, 1.0f, 40.0f);
    SetTransFloat(gTrans.vAng, 0.0f, 30.0f);
    SetTransFloat(gTrans.dist, 0.0f, 700.0f);
    SetTransFloat(gTrans.fieldAng, 0.0f, 20.0f);
    Settle();
    // The settled values are read back instead of being assumed, because a mode may limit or
    // recompute what was asked for: a rider view, for instance, does not hold the distance of 700.
    const float left[4] = {Val(gTrans.hAng), Val(gTrans.vAng), Val(gTrans.dist),
                           Val(gTrans.fieldAng)};
    const int other = c.mode == VIEW_MOTION_MATCH ? VIEW_HELICOPTER : VIEW_MOTION_MATCH;
    ViewSetMode(other);
    Settle();
    // This guards the test itself. If the other mode had kept the field angle of 20, the
    // comparison after the return would prove nothing about the record.
    EXPECT_NE(Val(gTrans.fieldAng), left[3]) << "the other mode kept the values";
    ViewSetMode(c.mode);
    Settle();
    const float back[4] = {Val(gTrans.hAng), Val(gTrans.vAng), Val(gTrans.dist),
                           Val(gTrans.fieldAng)};
    const char* names[4] = {"hAng", "vAng", "dist", "fieldAng"};
    for (int i = 0; i < 4; i++) {
      if (c.remembered & (1 << i)) {
        EXPECT_NEAR(back[i], left[i], 1e-3) << names[i];
      }
    }
  }
}

TEST_F(TrainViewsTest, EverySwitchNamesTheNewViewInTheHelpText) {
  Settle();
  const int order[] = {VIEW_HELICOPTER,   VIEW_MOTION_MATCH,  VIEW_RAIL_FAN,
                       VIEW_ENGINE_RIDER, VIEW_CABOOSE_RIDER, VIEW_TABLE_PIVOT,
                       VIEW_TABLE,        VIEW_CABOOSE_RIDER, VIEW_TABLE};
  const char* names[VIEW_MODE_CNT] = {"Manual Table View",     "Manual Table View",
                                      "Helicopter Chase View", "Motion Match View",
                                      "Rail Fan View",         "Engine Rider View",
                                      "Caboose Rider View"};
  for (int n : order) {
    SCOPED_TRACE(n);
    ViewSetMode(n);
    // Ten ticks are a third of a second, far less than a 2.5 s glide, so each switch happens while
    // the previous one is still under way.
    Frames(10);
    EXPECT_EQ(gViewMode, n);
    EXPECT_EQ(std::string(gMainMenu[1]), std::string("[]  Current layout: '") + kLayoutName + "'");
    EXPECT_EQ(std::string(gMainMenu[2]), std::string("[]  Current View:   '") + names[n] + "'");
    EXPECT_STREQ(gMainMenu[0], "Welcome to Ferrovane v0.7");
  }
}

// ---------------------------------------------------------------------------------------------
// Switching trains

TEST_F(TrainViewsTest, SelectedTrainsNumberTogglesItsFocusInsteadOfMovingTheCamera) {
  Settle();
  ViewSetMode(VIEW_HELICOPTER);
  Settle();
  const TransFloat* frac = gTrainList[0].focalFrac;
  ASSERT_NE(frac, nullptr);
  // The end points can be copied once, as the train stands still during this test and only the
  // fraction between them changes.
  const Point3D front = gTrainList[0].frontPnts[0], back = gTrainList[0].backPnts[0];
  for (float want : {0.95f, 0.05f, 0.95f}) {
    SCOPED_TRACE(want);
    const Point3D target = FocalTarget();
    const float tAng = gTrans.tAng->target;
    SwitchTrain(0);
    EXPECT_EQ(CurrentTrain(), 0);
    ExpectPointNear(FocalTarget(), target, 0.0, "camera not moved by the switch");
    EXPECT_EQ(gTrans.tAng->target, tAng);
    Frame(1500000);  // half of the 3 s glide
    // The fraction swings between 0.05 and 0.95, so the midpoint is 0.5 in either direction. Its
    // glide takes 3 s, longer than the camera's 2.5 s.
    EXPECT_NEAR(Val(frac), 0.5f, 1e-4);
    Settle();
    EXPECT_NEAR(Val(frac), want, 1e-6);
    // The train's focal point lies that far from its front towards its back, and the
    // helicopter follows it there.
    const Point3D f = *GetTrainFocalPnt(0);
    const Point3D expected = Pnt(front.x + (back.x - front.x) * want,
                                 front.y + (back.y - front.y) * want,
                                 front.z + (back.z - front.z) * want);
    ExpectPointNear(f, expected, 0.01, "train focal point");
    ExpectPointNear(Focal(), f, 1e-3, "camera focal point");
  }
  EXPECT_EQ(Val(gTrainList[1].focalFrac), 0.05f) << "the other train's focus changed";
}

TEST_F(TrainViewsTest, AnotherTrainBecomesCurrentAndTheCameraGoesToIt) {
  struct Case {
    int mode;
    int focal;  // 0 unchanged, 1 front point, 2 front point + 100 up, 3 back point + 100 up
    int tilt;   // 0 unchanged, 1 train angle, 2 front angle, 3 back angle
  };
  const Case cases[] = {{VIEW_TABLE, 0, 0},        {VIEW_TABLE_PIVOT, 0, 0},
                        {VIEW_HELICOPTER, 1, 1},   {VIEW_MOTION_MATCH, 1, 1},
                        {VIEW_RAIL_FAN, 1, 1},     {VIEW_ENGINE_RIDER, 2, 2},
                        {VIEW_CABOOSE_RIDER, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gViewModeNames[c.mode]);
    Reopen();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    ViewSetMode(c.mode);
    Settle();
    // Taken before SwitchTrain, these are the expected results for the table and pivot views,
    // where selecting another train must leave the camera alone.
    const Point3D targetBefore = FocalTarget();
    const float tiltBefore = gTrans.tAng->target;
    const float fracBefore = Val(gTrainList[1].focalFrac);
    SwitchTrain(1);
    EXPECT_EQ(CurrentTrain(), 1);
    Point3D want = targetBefore;
    if (c.focal == 1) want = *GetTrainFrontPnt(1);
    // The switch aims 100 above the rider's point, while the rider camera itself settles 50 above
    // it. Both heights are checked, this one at the moment of the switch and the other once the
    // mode's frames have taken over.
    if (c.focal == 2) want = Raised(GetTrainFrontPnt(1), 100.0f);
    if (c.focal == 3) want = Raised(GetTrainBackPnt(1), 100.0f);
    ExpectPointNear(FocalTarget(), want, 1e-3, "focal point glided to");
    // The array is indexed by the case's tilt code. The angles are read for train 2 after the
    // switch, and entry 0 is the target from before it.
    const float tilts[4] = {tiltBefore, GetTrainAngle(1), GetTrainFrontAng(1), GetTrainBackAng(1)};
    EXPECT_NEAR(gTrans.tAng->target, tilts[c.tilt], 1e-3);
    if (c.tilt == 1) {
      EXPECT_NEAR(gViews[c.mode].tAng, GetTrainAngle(1), 1e-3) << "kept as the mode's tilt";
    }
    EXPECT_EQ(Val(gTrainList[1].focalFrac), fracBefore);
    // The glide takes 2.5 s; the mode's own targets take over on the next frames.
    Frame(1250000);
    Frame(1250000);
    Settle();
    if (c.mode == VIEW_HELICOPTER || c.mode == VIEW_MOTION_MATCH || c.mode == VIEW_RAIL_FAN) {
      ExpectPointNear(Focal(), *GetTrainFocalPnt(1), 1e-3, "following train 2");
      // Motion match and rail fan views are first sent towards the train's angle by the switch,
      // but their own frames bring the tilt back to 0. Only the helicopter keeps it.
      EXPECT_NEAR(Val(gTrans.tAng), c.mode == VIEW_HELICOPTER ? GetTrainAngle(1) : 0.0f, 1e-3);
    } else if (c.mode == VIEW_ENGINE_RIDER) {
      ExpectPointNear(Focal(), Raised(GetTrainFrontPnt(1), 50.0f), 1e-3, "riding train 2");
      EXPECT_NEAR(Val(gTrans.tAng), GetTrainFrontAng(1), 1e-3);
    } else if (c.mode == VIEW_CABOOSE_RIDER) {
      ExpectPointNear(Focal(), Raised(GetTrainBackPnt(1), 50.0f), 1e-3, "riding train 2");
      EXPECT_NEAR(Val(gTrans.tAng), GetTrainBackAng(1), 1e-3);
    }
    // If both cars pointed the same way, a rider view that used the wrong end's angle would still
    // pass the checks above.
    ASSERT_GT(std::fabs(std::remainder(GetTrainFrontAng(1) - GetTrainBackAng(1), 360.0f)), 5.0f)
        << "train 2's cars must point in different directions";
  }
  // Train numbers outside 0..2 are ignored.
  for (int bad : {-1, 3}) {
    SwitchTrain(bad);
    EXPECT_EQ(CurrentTrain(), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Zoom

TEST_F(ViewsTest, ZoomStepsGlideByAFactor) {
  struct Case {
    int mode;
    bool out, shift;
    double factor;
  };
  // Without Shift a step multiplies or divides by 0.7, with Shift by 0.9. From 1000 a plain step
  // out gives 1428.57 and a fine one 1111.11. Rows are needed for both the distance and the camera
  // height.
  const Case cases[] = {
      {VIEW_TABLE, true, false, 1 / 0.7},      {VIEW_TABLE, false, false, 0.7},
      {VIEW_TABLE, true, true, 1 / 0.9},       {VIEW_TABLE, false, true, 0.9},
      {VIEW_HELICOPTER, true, false, 1 / 0.7}, {VIEW_HELICOPTER, false, true, 0.9},
      {VIEW_MOTION_MATCH, false, false, 0.7},  {VIEW_MOTION_MATCH, true, true, 1 / 0.9},
      {VIEW_RAIL_FAN, true, false, 1 / 0.7},   {VIEW_RAIL_FAN, false, false, 0.7},
      {VIEW_RAIL_FAN, true, true, 1 / 0.9},    {VIEW_RAIL_FAN, false, true, 0.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << gViewModeNames[c.mode] << (c.out ? " out" : " in")
                                    << (c.shift ? " with Shift" : ""));
    Settle();
    ViewSetMode(c.mode);
    Settle();
    // Zooming in rail fan view changes the height of the camera, and in the other modes of the
    // table its distance from the focal point.
    TransFloat* tf = c.mode == VIEW_RAIL_FAN ? gTrans.cameraZ : gTrans.dist;
    GlideAndSettle(tf, 1000.0f);
    ASSERT_EQ(Val(tf), 1000.0f);
    if (c.out) {
      ZoomOut(0, c.shift);
    } else {
      ZoomIn(0, c.shift);
    }
    Settle();
    EXPECT_NEAR(Val(tf), 1000.0 * c.factor, 1e-2);
    ViewSetMode(VIEW_TABLE);
  }
}

TEST_F(ViewsTest, ZoomStaysWithinItsLimits) {
  struct Case {
    int mode;
    float lo, hi;
  };
  const Case cases[] = {{VIEW_TABLE, 10.0f, 1.5f * kSize}, {VIEW_RAIL_FAN, 10.0f, 10000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gViewModeNames[c.mode]);
    Settle();
    if (c.mode != VIEW_TABLE) ViewSetMode(c.mode);
    Settle();
    TransFloat* tf = c.mode == VIEW_RAIL_FAN ? gTrans.cameraZ : gTrans.dist;
    float lo = Val(tf), hi = Val(tf);
    // The extremes are sampled on each of 100 frames, about 3.3 s per step, so an overshoot in the
    // middle of a glide is caught even if the value later returns to its limit.
    auto watch = [&] {
      for (int i = 0; i < 100; i++) {
        Frame();
        lo = std::min(lo, Val(tf));
        hi = std::max(hi, Val(tf));
      }
    };
    // Thirty steps of 0.7 would shrink 2000 to about 0.05, far below the limit of 10, so the later
    // steps all press against it.
    for (int i = 0; i < 30; i++) {
      ZoomIn(0, 0);
      watch();
    }
    EXPECT_EQ(Val(tf), c.lo);
    for (int i = 0; i < 30; i++) {
      // Coarse and fine steps alternate. Fifteen pairs of 1 / 0.7 and 1 / 0.9 multiply by about
      // 1023, which takes 10 to roughly 10230, only just past the rail fan limit of 10000. Fewer
      // steps would not reach it.
      ZoomOut(0, i % 2);
      watch();
    }
    EXPECT_EQ(Val(tf), c.hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    ViewSetMode(VIEW_TABLE);
  }
}

TEST_F(ViewsTest, OptionZoomDriftsUntilTheLimitAndStopsThere) {
  struct Case {
    bool out, shift;
    float perTick, limit;
  };
  // The drift is 5 per tick, and a quarter of that with Shift. Its sign follows the direction, and
  // it ends at the distance limit on that side.
  const Case cases[] = {{true, false, 5.0f, 1.5f * kSize},
                        {false, false, -5.0f, 10.0f},
                        {true, true, 1.25f, 1.5f * kSize},
                        {false, true, -1.25f, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.out ? "out" : "in") << (c.shift ? " with Shift" : ""));
    Settle();
    GlideAndSettle(gTrans.dist, 1500.0f);
    if (c.out) {
      ZoomOut(1, c.shift);
    } else {
      ZoomIn(1, c.shift);
    }
    // 35 ticks are about 1.17 s, so the ramp is over and the next tick shows the full rate.
    Frames(35);  // the drift ramps up over one second
    const float before = Val(gTrans.dist);
    Frame();
    EXPECT_NEAR(Val(gTrans.dist) - before, c.perTick, 1e-3);
    int frames = 0;
    // Equality works as the end condition because the value is clamped to the limit itself. The
    // slowest case needs fewer than 1200 frames, so the cap of 2000 is reached only if the drift
    // stalls.
    while (Val(gTrans.dist) != c.limit && frames < 2000) {
      Frame();
      frames++;
    }
    EXPECT_EQ(Val(gTrans.dist), c.limit);
    EXPECT_NEAR(frames, std::fabs((c.limit - before) / c.perTick), 2.0)
        << "drifted at another rate";
    // The drift has stopped: a zoom step away from the limit is not pulled back to it.
    if (c.out) {
      ZoomIn(0, 0);
    } else {
      ZoomOut(0, 0);
    }
    Settle();
    EXPECT_NEAR(Val(gTrans.dist), c.limit * (c.out ? 0.7f : 1 / 0.7f), 1e-2);
    // Two more seconds pass before the second look. A drift still running at 5 per tick would have
    // moved the distance by up to 300 in that time.
    Frames(60);
    EXPECT_NEAR(Val(gTrans.dist), c.limit * (c.out ? 0.7f : 1 / 0.7f), 1e-2);
  }
}

TEST_F(TrainViewsTest, ZoomDoesNothingInPivotAndRiderViewsNorOptionZoomInRailFan) {
  struct Case {
    int mode;
    int option;
  };
  const Case cases[] = {{VIEW_TABLE_PIVOT, 0},  {VIEW_TABLE_PIVOT, 1},   {VIEW_ENGINE_RIDER, 0},
                        {VIEW_ENGINE_RIDER, 1}, {VIEW_CABOOSE_RIDER, 0}, {VIEW_CABOOSE_RIDER, 1},
                        {VIEW_RAIL_FAN, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << gViewModeNames[c.mode] << " option " << c.option);
    Settle();
    ViewSetMode(c.mode);
    Settle();
    const TransFloat dist = *gTrans.dist, camZ = *gTrans.cameraZ;
    void (*const zooms[2])(int, int) = {ZoomIn, ZoomOut};
    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE(testing::Message() << (k < 2 ? "in" : "out") << " shift " << k % 2);
      // k counts through the four combinations: k / 2 picks the function and k % 2 the Shift flag.
      // The values are compared straight after the call with no frame between, since a frame in
      // these views may rewrite them anyway.
      zooms[k / 2](c.option, k % 2);
      EXPECT_EQ(std::memcmp(&dist, gTrans.dist, sizeof(dist)), 0) << "dist touched";
      EXPECT_EQ(std::memcmp(&camZ, gTrans.cameraZ, sizeof(camZ)), 0) << "cameraZ touched";
    }
    ViewSetMode(VIEW_TABLE);
  }
}

// ---------------------------------------------------------------------------------------------
// Telephoto, turn around, pan

TEST_F(TrainViewsTest, TelephotoSwitchesBetweenWideAndNarrowFieldAngles) {
  struct Case {
    float from;
    int shift;
    float to;
  };
  // The rule turns on 30 degrees. Above it the view narrows to 10, or to 20 with Shift; below it
  // the view widens to 50 whatever Shift says; at exactly 30 it stays. The cases 31, 30 and 29 pin
  // down that edge.
  const Case cases[] = {{50, 0, 10}, {50, 1, 20}, {31, 0, 10}, {30, 0, 30}, {30, 1, 30},
                        {29, 0, 50}, {10, 1, 50}, {20, 0, 50}, {60, 1, 20}};
  for (int mode : {VIEW_TABLE, VIEW_HELICOPTER, VIEW_MOTION_MATCH, VIEW_RAIL_FAN}) {
    Settle();
    ViewSetMode(mode);
    Settle();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << gViewModeNames[mode] << ", from " << c.from << " shift " << c.shift);
      GlideAndSettle(gTrans.fieldAng, c.from);
      ASSERT_EQ(ViewFieldAngle(), c.from);
      const int type = gViewType;
      ViewTelephoto(c.shift);
      Frame(1500000);
      EXPECT_NEAR(ViewFieldAngle(), (c.from + c.to) / 2, 1e-4) << "half-way after 1.5 s";
      Settle();
      EXPECT_EQ(ViewFieldAngle(), c.to);
      // In these modes the same command must leave the rider position alone, as that counter is
      // shared with the rider views.
      EXPECT_EQ(gViewType, type);
    }
    ViewSetMode(VIEW_TABLE);
  }
}

TEST_F(TrainViewsTest, TelephotoCyclesTheRiderPositionInRiderViewsAndIsIdleInPivot) {
  for (int mode : {VIEW_ENGINE_RIDER, VIEW_CABOOSE_RIDER}) {
    SCOPED_TRACE(gViewModeNames[mode]);
    Settle();
    ViewSetMode(mode);
    Settle();
    ASSERT_EQ(gViewType, 0);
    // The position counts 0, 1, 2, 3 and wraps to 0. The argument want % 2 varies the Shift flag
    // along the way, to show that it makes no difference here.
    for (int want : {1, 2, 3, 0, 1}) {
      ViewTelephoto(want % 2);
      EXPECT_EQ(gViewType, want);
      Settle();
      EXPECT_EQ(ViewFieldAngle(), 60.0f);
      const Point3D* p = mode == VIEW_ENGINE_RIDER ? &gTrainList[0].frontPnts[want]
                                                   : &gTrainList[0].backPnts[want];
      ExpectPointNear(Focal(), Raised(p, 50.0f), 1e-3, "rider position");
    }
    // The loop ends at position 1, so three more steps lead through 2 and 3 back to 0. Leaving
    // rider view does not reset the counter, and the next mode's check expects 0.
    ViewTelephoto(0);
    ViewTelephoto(0);
    ViewTelephoto(0);
    ASSERT_EQ(gViewType, 0);
    ViewSetMode(VIEW_TABLE);
  }
  Settle();
  gViewMode = VIEW_TABLE_PIVOT;
  const TransFloat before = *gTrans.fieldAng;
  ViewTelephoto(0);
  ViewTelephoto(1);
  EXPECT_EQ(std::memcmp(&before, gTrans.fieldAng, sizeof(before)), 0);
  EXPECT_EQ(gViewType, 0);
}

TEST_F(TrainViewsTest, TurnAroundAdds180ToTheHeadingExceptInPivotAndRailFan) {
  // Indexed by view mode, 0 marks the two modes that must ignore the command: the pivot view and
  // the rail fan view, whose heading follows from where its camera stands.
  const float turn[VIEW_MODE_CNT] = {180, 0, 180, 180, 0, 180, 180};
  for (int mode = 0; mode < VIEW_MODE_CNT; mode++) {
    SCOPED_TRACE(gViewModeNames[mode]);
    Settle();
    ViewSetMode(mode);
    Settle();
    // Starting at 350 makes the result pass 360. The goal is 530, with 440 half-way, whereas
    // folding it to 170 would make the view turn the other way.
    GlideAndSettle(gTrans.hAng, 350.0f);
    const TransFloat before = *gTrans.hAng;
    ViewTurnAround();
    if (turn[mode] == 0.0f) {
      EXPECT_EQ(std::memcmp(&before, gTrans.hAng, sizeof(before)), 0) << "heading touched";
    } else {
      EXPECT_EQ(gTrans.hAng->target, before.target + 180.0f);
      Frame(1250000);
      EXPECT_NEAR(Val(gTrans.hAng), before.value + 90.0f, 1e-3) << "turns through 180, half-way";
      Settle();
      EXPECT_EQ(Val(gTrans.hAng), 530.0f) << "angles accumulate, not folded into 0..360";
    }
    ViewSetMode(VIEW_TABLE);
  }
}

TEST_F(ViewsTest, PanInTableViewMovesTheFocalPointForwardAndRight) {
  struct Case {
    float h, r, fw;
    float dx, dy;
  };
  // The heading says where the camera stands as seen from the focal point, so forward is the
  // opposite direction. The shift is dx = -fw * cos h - r * sin h and dy = -fw * sin h + r * cos
  // h. For h = -90, r = 100, fw = 200 that gives (100, 200).
  const Case cases[] = {
      {-90, 100, 200, 100, 200},  // camera south, looking north: right is east
      {0, 100, 200, -200, 100},   // camera east, looking west: right is north
      {180, -50, 0, 0, 50},       // camera west, looking east: left is north
      {45, 0, 100, -70.710678f, -70.710678f},
      {90, 30, -40, -30, 40},  // camera north, looking south, moving back and right (west)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h << " r " << c.r << " fw " << c.fw);
    Settle();
    GlideAndSettle(gTrans.hAng, c.h);
    const Point3D before = Focal();
    PanView(c.r, c.fw);
    Settle();
    ExpectPointNear(Focal(), Pnt(before.x + c.dx, before.y + c.dy, before.z), 1e-2, "focal point");
    EXPECT_EQ(Val(gTrans.hAng), c.h) << "pan turned the view";
  }
}

TEST_F(TrainViewsTest, PanInRailFanMovesTheCameraAndElsewhereNothing) {
  Settle();
  ViewSetMode(VIEW_RAIL_FAN);
  Settle();
  // The heading must be read before the pan. In rail fan view it is derived from the camera's
  // place relative to the train, so it changes as soon as the camera moves.
  const float h = Val(gTrans.hAng);
  const Point3D cam = Camera();
  const Point3D train = *GetTrainFocalPnt(0);
  PanView(120.0f, -80.0f);
  Settle();
  const double a = Rad(h);
  // This is the table view's shift with r = 120 and fw = -80, applied to the camera in place of
  // the focal point. The height must stay as it was.
  const Point3D want = Pnt(cam.x + 80 * std::cos(a) - 120 * std::sin(a),
                           cam.y + 80 * std::sin(a) + 120 * std::cos(a), cam.z);
  ExpectPointNear(Camera(), want, 1e-2, "rail fan camera");
  ExpectPointNear(Focal(), train, 1e-3, "still watching the train");
  ExpectLooksFromTo(want, train);
  ViewSetMode(VIEW_TABLE);

  for (int mode : {VIEW_TABLE_PIVOT, VIEW_HELICOPTER, VIEW_MOTION_MATCH, VIEW_ENGINE_RIDER,
                   VIEW_CABOOSE_RIDER}) {
    SCOPED_TRACE(gViewModeNames[mode]);
    Settle();
    ViewSetMode(mode);
    Settle();
    TransFloat values[TRANS_FLOAT_MAX];
    std::memcpy(values, gTransFloat, sizeof(values));
    PanView(120.0f, 200.0f);
    // The check covers the whole pool right after the call, so even a newly set target counts as a
    // change before any glide has moved a value.
    EXPECT_EQ(std::memcmp(values, gTransFloat, sizeof(values)), 0) << "pan changed a value";
    ViewSetMode(VIEW_TABLE);
  }
}

}  // namespace
