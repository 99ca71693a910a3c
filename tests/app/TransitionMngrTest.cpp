// Transition floats driven tick by tick on the manual clock: glides and their easing, angles
// turning the short way, limits, drift ramps, new targets, limit changes and mouse drags.
#include <gtest/gtest.h>

#include <cmath>

#include "OSTimerUtils.h"
#include "TestSupport.h"
#include "TransitionMngr.h"

namespace {

constexpr uint64_t kClockStart = 7000000000ull;
constexpr uint64_t kSecond = 1000000;
constexpr uint64_t kTick = 33333;  // one loop tick of 1/30 s

// The ease-in/ease-out curve of a glide at fraction f.
double Ease(double f) { return (1.0 - std::cos(M_PI * f)) / 2.0; }

// Fresh tables, drag state and a manual clock per test; the real clock is back afterwards.
class TransFloatTest : public testing::Test {
 protected:
  void SetUp() override {
    TimerUseManualClock(kClockStart);
    InitOSTimerUtils();
    InitTransitionMngr();
  }
  void TearDown() override {
    TimerUseRealClock();
    InitOSTimerUtils();
    InitTransitionMngr();
  }
  // Moves the clock on, then runs one loop tick.
  static void Tick(uint64_t ticks) {
    TimerAdvanceManualClock(ticks);
    UpdateTransFloats();
  }
  // Lets every timer of every record run out, so all records rest and drift no more.
  static void Settle() { Tick(4 * kSecond); }
};

TEST_F(TransFloatTest, GlideEasesInAndOutOverItsPeriod) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 0.0f, -1000.0f, 1000.0f);
  Settle();
  ASSERT_EQ(GetTransFloat(tf), 0.0f);
  SetTransFloat(tf, 0.0f, 100.0f);
  EXPECT_EQ(tf->target, 100.0f);
  EXPECT_EQ(tf->from, 0.0f);
  struct Step {
    uint64_t at;  // ticks since the glide started
    double value;
  };
  const Step steps[] = {
      {0, 0.0},
      {25000, 100 * Ease(0.01)},  // zero slope at the start: 0.025 after 1 % of the time
      {625000, 100 * Ease(0.25)},
      {1250000, 50.0},  // half-way at half the period
      {1875000, 100 * Ease(0.75)},
      {2475000, 100 * Ease(0.99)},
      {2500000, 100.0},  // at the end exactly, still gliding, at the target
      {2500001, 100.0},  // run out: resting at the target
      {5000000, 100.0},
  };
  uint64_t now = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    Tick(s.at - now);
    now = s.at;
    EXPECT_NEAR(GetTransFloat(tf), s.value, 1e-4);
  }
  EXPECT_EQ(tf->from, 100.0f);
  EXPECT_EQ(tf->value, 100.0f);
}

TEST_F(TransFloatTest, GlideTargetsAreScaledShiftedAndLimited) {
  struct Case {
    int isAngle;
    float start, min, max;
    float m, a;
    float target;
  };
  const Case cases[] = {
      {0, 50, 10, 100, 0.0f, 70.0f, 70},     // to a value
      {0, 50, 10, 100, 1.0f, 20.0f, 70},     // by an amount
      {0, 50, 10, 100, 0.7f, 0.0f, 35},      // to a share of the target
      {0, 50, 10, 100, 0.0f, 500.0f, 100},   // beyond the maximum: to the maximum
      {0, 50, 10, 100, 1.0f, -1000.0f, 10},  // beyond the minimum: to the minimum
      {1, 50, 0, 360, 0.0f, 500.0f, 500},    // angles are not limited
      {1, 50, 0, 360, 1.0f, -400.0f, -350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.isAngle << " m " << c.m << " a " << c.a);
    InitOSTimerUtils();
    InitTransitionMngr();
    TransFloat* tf = NewTransFloat(c.isAngle, "x", 2.5f, c.start, c.min, c.max);
    Settle();
    SetTransFloat(tf, c.m, c.a);
    EXPECT_EQ(tf->target, c.target);
    Tick(2500001);
    EXPECT_FLOAT_EQ(GetTransFloat(tf), c.target);
  }
}

// An angle glides through at most 180 degrees: on the first tick its start is moved by whole
// turns next to the target, so the value reads the same direction and turns the short way.
TEST_F(TransFloatTest, AngleTurnsTheShortWay) {
  struct Case {
    float start, target;
    float first, half;
  };
  const Case cases[] = {
      {350, 10, -10, 0},  // through 0, not back through 340 degrees
      {10, 350, 370, 360}, {170, -170, -190, -180}, {720, 10, 0, 5},  // two whole turns away
      {0, 180, 0, 90},  // exactly half a turn: no change of start
      {0, -180, 0, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
    InitOSTimerUtils();
    InitTransitionMngr();
    TransFloat* tf = NewTransFloat(1, "hAng", 2.5f, c.start, 0.0f, 360.0f);
    Settle();
    ASSERT_FLOAT_EQ(GetTransFloat(tf), c.start);
    SetTransFloat(tf, 0.0f, c.target);
    Tick(0);
    EXPECT_FLOAT_EQ(tf->from, c.first);
    EXPECT_FLOAT_EQ(GetTransFloat(tf), c.first);
    Tick(1250000);
    EXPECT_NEAR(GetTransFloat(tf), c.half, 1e-3);
    Tick(1250001);
    EXPECT_FLOAT_EQ(GetTransFloat(tf), c.target);
  }
}

TEST_F(TransFloatTest, NewTargetOnARestingValueIsReachedInOneTick) {
  TransFloat* tf = NewTransFloat(0, "focalX", 2.5f, 0.0f, -1000.0f, 1000.0f);
  Settle();
  SetTransFloatNew(tf, 42.0f);
  Tick(0);
  EXPECT_EQ(GetTransFloat(tf), 42.0f);
  // Given a new target every frame, it follows without lag.
  for (float v : {43.5f, 47.0f, -3.0f}) {
    SetTransFloatNew(tf, v);
    Tick(kTick);
    EXPECT_EQ(GetTransFloat(tf), v);
  }
  // A limited value still stops at its limit.
  SetTransFloatNew(tf, 5000.0f);
  Tick(kTick);
  EXPECT_EQ(GetTransFloat(tf), 1000.0f);
}

TEST_F(TransFloatTest, NewTargetStopsAnyDrift) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 100.0f, 0.0f, 1000.0f);
  Settle();
  SetTransFloatInc(tf, 1.0f, 5.0f);
  Tick(kSecond + 1);
  ASSERT_EQ(tf->vel, 5.0f);
  SetTransFloatNew(tf, 42.0f);
  for (int i = 0; i < 3; i++) {
    Tick(kTick);
    EXPECT_EQ(GetTransFloat(tf), 42.0f);
  }
  EXPECT_EQ(tf->vel, 0.0f);
  EXPECT_EQ(tf->velTo, 0.0f);
}

TEST_F(TransFloatTest, NewTargetDuringAGlideIsEasedTowards) {
  TransFloat* tf = NewTransFloat(0, "focalY", 2.5f, 0.0f, -1000.0f, 1000.0f);
  Settle();
  SetTransFloat(tf, 0.0f, 100.0f);
  Tick(1250000);
  ASSERT_NEAR(GetTransFloat(tf), 50.0, 1e-4);
  SetTransFloatNew(tf, 200.0f);  // the glide goes on from its start towards the moved target
  Tick(0);
  EXPECT_NEAR(GetTransFloat(tf), 100.0, 1e-4);
  Tick(1250001);
  EXPECT_EQ(GetTransFloat(tf), 200.0f);
}

// Both timers of a new record start running: during its first glide period a new target is
// eased towards from the initial value.
TEST_F(TransFloatTest, NewRecordEasesTowardsItsFirstTarget) {
  TransFloat* tf = NewTransFloat(0, "cameraZ", 2.5f, 0.0f, -1000.0f, 1000.0f);
  SetTransFloatNew(tf, 100.0f);
  Tick(0);
  EXPECT_EQ(GetTransFloat(tf), 0.0f);
  Tick(1250000);
  EXPECT_NEAR(GetTransFloat(tf), 50.0, 1e-4);
}

// The drift ramps linearly to its new rate over one second, is added to the target every
// tick, and stops when a limited value reaches its limit.
TEST_F(TransFloatTest, DriftRampsOverOneSecondAndStopsAtTheLimit) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 100.0f, 0.0f, 200.0f);
  Settle();
  SetTransFloatInc(tf, 1.0f, 5.0f);
  struct Step {
    uint64_t advance;
    float vel;
    float value;
  };
  const Step ramp[] = {
      {0, 0.0f, 100.0f},       {250000, 1.25f, 101.25f}, {250000, 2.5f, 103.75f},
      {250000, 3.75f, 107.5f}, {250000, 5.0f, 112.5f},   {1, 5.0f, 117.5f},
      {kTick, 5.0f, 122.5f},   {kTick, 5.0f, 127.5f},
  };
  for (const Step& s : ramp) {
    SCOPED_TRACE(s.value);
    Tick(s.advance);
    EXPECT_FLOAT_EQ(tf->vel, s.vel);
    EXPECT_FLOAT_EQ(GetTransFloat(tf), s.value);
  }
  // 127.5 + 14 x 5 = 197.5; the next step would pass 200.
  for (int i = 0; i < 14; i++) Tick(kTick);
  EXPECT_FLOAT_EQ(GetTransFloat(tf), 197.5f);
  Tick(kTick);
  EXPECT_EQ(GetTransFloat(tf), 200.0f);
  EXPECT_EQ(tf->vel, 0.0f);
  EXPECT_EQ(tf->velTo, 0.0f);
  EXPECT_EQ(tf->velFrom, 0.0f);
  // The stopped drift is gone, not just held back by the limit: asking to drift the other
  // way now ramps from 0 to -5.
  SetTransFloatInc(tf, 1.0f, -5.0f);
  Tick(kSecond + 1);
  EXPECT_EQ(tf->vel, -5.0f);
  EXPECT_EQ(GetTransFloat(tf), 195.0f);
}

TEST_F(TransFloatTest, DriftRampStartsFromTheCurrentRate) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 0.0f, -1e6f, 1e6f);
  Settle();
  SetTransFloatInc(tf, 1.0f, 4.0f);
  Tick(kSecond / 2);
  ASSERT_FLOAT_EQ(tf->vel, 2.0f);
  // Asked again half-way: from the rate reached so far to the old goal raised by 4.
  SetTransFloatInc(tf, 1.0f, 4.0f);  // 2 -> 8
  Tick(kSecond / 2);
  EXPECT_FLOAT_EQ(tf->vel, 5.0f);
  Tick(kSecond / 2 + 1);
  EXPECT_FLOAT_EQ(tf->vel, 8.0f);
  SetTransFloatInc(tf, 0.0f, 0.0f);  // stop: 8 -> 0
  Tick(kSecond / 4);
  EXPECT_FLOAT_EQ(tf->vel, 6.0f);
  Tick(3 * kSecond / 4 + 1);
  EXPECT_EQ(tf->vel, 0.0f);
  const float rest = GetTransFloat(tf);
  Tick(kTick);
  EXPECT_EQ(GetTransFloat(tf), rest);
}

// A glide stops a drift: it runs down to zero over the next second.
TEST_F(TransFloatTest, GlideRunsTheDriftDown) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 0.0f, -1e6f, 1e6f);
  Settle();
  SetTransFloatInc(tf, 1.0f, 10.0f);
  Tick(kSecond + 1);
  ASSERT_EQ(tf->vel, 10.0f);
  SetTransFloat(tf, 1.0f, 0.0f);
  Tick(kSecond / 2);
  EXPECT_FLOAT_EQ(tf->vel, 5.0f);
  Tick(kSecond / 2 + 1);
  EXPECT_EQ(tf->vel, 0.0f);
}

// Angles are never folded into 0..360 and ignore their limits: a spin goes on accumulating.
TEST_F(TransFloatTest, AngleDriftAccumulatesFreely) {
  TransFloat* tf = NewTransFloat(1, "hAng", 2.5f, 350.0f, 0.0f, 360.0f);
  Settle();
  SetTransFloatInc(tf, 1.0f, 30.0f);
  Tick(kSecond + 1);
  EXPECT_FLOAT_EQ(GetTransFloat(tf), 380.0f);
  Tick(kTick);
  EXPECT_FLOAT_EQ(GetTransFloat(tf), 410.0f);
  for (int i = 0; i < 20; i++) Tick(kTick);
  EXPECT_FLOAT_EQ(GetTransFloat(tf), 1010.0f);
  EXPECT_EQ(tf->vel, 30.0f);
}

// A restarted glide goes on from where the value is now, and any drift runs down.
TEST_F(TransFloatTest, UpdateRestartsTheGlideFromTheCurrentValue) {
  TransFloat* glide = NewTransFloat(0, "dist", 2.5f, 0.0f, -1000.0f, 1000.0f);
  TransFloat* drift = NewTransFloat(0, "hAng", 2.5f, 0.0f, -1e6f, 1e6f);
  Settle();
  SetTransFloatInc(drift, 1.0f, 6.0f);
  Tick(kSecond + 1);
  ASSERT_EQ(drift->vel, 6.0f);
  SetTransFloat(glide, 0.0f, 100.0f);
  Tick(1250000);
  ASSERT_NEAR(GetTransFloat(glide), 50.0, 1e-4);

  SetTransFloatUpdate(glide);
  SetTransFloatUpdate(drift);
  Tick(0);
  EXPECT_NEAR(GetTransFloat(glide), 50.0, 1e-4);  // no jump back to the old start
  Tick(500000);
  EXPECT_NEAR(GetTransFloat(glide), 50.0 + 50.0 * Ease(0.2), 1e-3);
  EXPECT_FLOAT_EQ(drift->vel, 3.0f);  // running down from 6 over one second
  Tick(750000);
  EXPECT_NEAR(GetTransFloat(glide), 75.0, 1e-3);  // half of the restarted glide
  EXPECT_EQ(drift->vel, 0.0f);
  Tick(1250001);
  EXPECT_EQ(GetTransFloat(glide), 100.0f);
}

TEST_F(TransFloatTest, NewLimitsGlideAnOutlyingTargetToTheNewLimit) {
  struct Case {
    float newTarget;  // set before the limits change; old limits 0..100, value 50
    float min, max;
    float glideTo;  // target right after the change
    bool glides;
    float half, end;
  };
  const Case cases[] = {
      {50, 20, 80, 50, false, 50, 50},  // inside: nothing moves
      {50, 0, 40, 50, false, 40, 40},   // inside the old limits: the next tick clamps it
      {150, 0, 80, 80, true, 65, 80},   // above the old maximum: glide to the new one
      {-30, 10, 90, 10, true, 30, 10},  // below the old minimum: glide to the new one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.newTarget << " into " << c.min << ".." << c.max);
    InitOSTimerUtils();
    InitTransitionMngr();
    TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 50.0f, 0.0f, 100.0f);
    Settle();
    const uint64_t moveStart = tf->moveTimer->start;
    SetTransFloatNew(tf, c.newTarget);
    SetTransFloatMinMax(tf, c.min, c.max);
    EXPECT_EQ(tf->min, c.min);
    EXPECT_EQ(tf->max, c.max);
    EXPECT_EQ(tf->target, c.glideTo);
    EXPECT_EQ(tf->moveTimer->start != moveStart, c.glides);
    Tick(1250000);
    EXPECT_NEAR(GetTransFloat(tf), c.half, 1e-3);
    Tick(1250001);
    EXPECT_EQ(GetTransFloat(tf), c.end);
  }
}

TEST_F(TransFloatTest, NullRecordsAreIgnored) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 7.0f, 0.0f, 10.0f);
  SetTransFloat(nullptr, 0.0f, 1.0f);
  SetTransFloatInc(nullptr, 1.0f, 1.0f);
  SetTransFloatUpdate(nullptr);
  SetTransFloatNew(nullptr, 3.0f);
  SetTransFloatMinMax(nullptr, 0.0f, 1.0f);
  SetTransFloatDrag(nullptr, 1, 1.0f);
  EXPECT_EQ(GetTransFloat(nullptr), 0.0f);
  Settle();
  EXPECT_EQ(GetTransFloat(tf), 7.0f);
}

// Records of a new layout replace the old ones: the table starts again at its first record.
TEST_F(TransFloatTest, InitEmptiesTheTableAndTheDragState) {
  for (int i = 0; i < TRANS_FLOAT_MAX; i++) NewTransFloat(0, "x", 1.0f, 0.0f, 0.0f, 1.0f);
  MouseDown(10, 20);
  MouseDrag(40, 0);
  InitOSTimerUtils();
  InitTransitionMngr();
  EXPECT_EQ(gTransFloatCnt, 0);
  EXPECT_EQ(gMouseDrag.x0, 0);
  EXPECT_EQ(gMouseDrag.y0, 0);
  EXPECT_EQ(gMouseDrag.dx, 0);
  EXPECT_EQ(gMouseDrag.dy, 0);
  ASSERT_NE(gMouseDrag.smoothDX, nullptr);
  ASSERT_NE(gMouseDrag.smoothDY, nullptr);
  EXPECT_NE(gMouseDrag.smoothDX, gMouseDrag.smoothDY);
  EXPECT_EQ(gMouseDrag.smoothDX->count, DRAG_SMOOTH_SAMPLES);
  EXPECT_EQ(gMouseDrag.smoothDY->count, DRAG_SMOOTH_SAMPLES);
  EXPECT_EQ(gTransFloat[TRANS_FLOAT_MAX - 1].max, 0.0f);
  EXPECT_EQ(NewTransFloat(0, "again", 1.0f, 0.0f, 0.0f, 1.0f), &gTransFloat[0]);
}

class MouseDragTest : public TransFloatTest {};

// A drag held until the 15-tick smoothing settles shows the full offset, and releasing the
// button keeps it: the value neither jumps nor drifts on.
TEST_F(MouseDragTest, SettledDragIsKeptOnRelease) {
  TransFloat* tf = NewTransFloat(0, "focalX", 2.5f, 100.0f, -1000.0f, 1000.0f);
  TransFloat* unbound = NewTransFloat(0, "focalY", 2.5f, 5.0f, -1000.0f, 1000.0f);
  Settle();
  SetTransFloatDrag(tf, 1, -0.2f);
  MouseDown(200, 300);
  MouseDrag(300, 310);  // 100 pixels right, 10 down
  EXPECT_EQ(gMouseDrag.dx, 100);
  EXPECT_EQ(gMouseDrag.dy, -10);
  EXPECT_EQ(GetTransFloat(tf), 100.0f);  // smoothing advances on ticks only
  for (int k = 1; k <= DRAG_SMOOTH_SAMPLES; k++) {
    SCOPED_TRACE(k);
    Tick(kTick);
    EXPECT_NEAR(GetTransFloat(tf), 100.0 - 20.0 * k / 15.0, 1e-4);
  }
  for (int k = 0; k < 10; k++) Tick(kTick);
  EXPECT_NEAR(GetTransFloat(tf), 80.0, 1e-4);
  EXPECT_EQ(tf->value, 100.0f);  // the offset is not committed while the button is held

  MouseUp();
  EXPECT_NEAR(GetTransFloat(tf), 80.0, 1e-4);
  EXPECT_NEAR(tf->value, 80.0, 1e-4);
  EXPECT_NEAR(tf->target, 80.0, 1e-4);
  EXPECT_EQ(gMouseDrag.dx, 0);
  EXPECT_EQ(gMouseDrag.dy, 0);
  EXPECT_EQ(gMouseDrag.x0, 200);
  EXPECT_EQ(gMouseDrag.y0, 300);
  for (int k = 0; k < 20; k++) {
    Tick(kTick);
    EXPECT_NEAR(GetTransFloat(tf), 80.0, 1e-4);
  }
  EXPECT_EQ(GetTransFloat(unbound), 5.0f);
  EXPECT_EQ(tf->dragAxis, 1);  // the binding stays until the next press sets it
}

// Released while the value glides: the whole glide moves by the committed offset, so the
// shown value goes on without a jump and ends offset from the old goal.
TEST_F(MouseDragTest, ReleaseDuringAGlideDoesNotJump) {
  TransFloat* tf = NewTransFloat(0, "focalX", 2.5f, 0.0f, -1000.0f, 1000.0f);
  Settle();
  SetTransFloatDrag(tf, 1, 1.0f);
  MouseDown(0, 0);
  MouseDrag(-20, 0);
  SetTransFloat(tf, 0.0f, 100.0f);
  for (int k = 0; k < DRAG_SMOOTH_SAMPLES; k++) Tick(kTick);
  const double glided = 100.0 * Ease(15.0 * kTick / 2500000.0);
  ASSERT_NEAR(GetTransFloat(tf), glided - 20.0, 1e-3);
  MouseUp();
  Tick(0);
  EXPECT_NEAR(GetTransFloat(tf), glided - 20.0, 1e-3);
  Tick(1250000 - 15 * kTick);
  EXPECT_NEAR(GetTransFloat(tf), 50.0 - 20.0, 1e-3);
  Tick(1250001);
  EXPECT_NEAR(GetTransFloat(tf), 80.0, 1e-4);
}

TEST_F(MouseDragTest, AxesAndDirections) {
  struct Case {
    int axis;
    float scale;
    int x0, y0, x, y;
    float offset;
  };
  const Case cases[] = {
      {1, -0.2f, 200, 300, 300, 310, -20},  // right
      {1, 0.5f, 200, 300, 180, 0, -10},     // left
      {2, 0.5f, 200, 300, 190, 240, 30},    // up: y falls, the drag grows
      {2, -1.0f, 0, 0, 50, 25, 25},         // down
      {0, 3.0f, 0, 0, 50, 25, 0},           // not bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " to " << c.x << "," << c.y);
    InitOSTimerUtils();
    InitTransitionMngr();
    TransFloat* tf = NewTransFloat(0, "v", 2.5f, 0.0f, -1000.0f, 1000.0f);
    Settle();
    SetTransFloatDrag(tf, c.axis, c.scale);
    MouseDown(c.x0, c.y0);
    MouseDrag(c.x, c.y);
    for (int k = 0; k < DRAG_SMOOTH_SAMPLES; k++) Tick(kTick);
    EXPECT_NEAR(GetTransFloat(tf), c.offset, 1e-4);
    MouseUp();
    Tick(kTick);
    EXPECT_NEAR(GetTransFloat(tf), c.offset, 1e-4);
  }
}

TEST_F(MouseDragTest, PressAndReleaseWithoutMovingCommitsNothing) {
  TransFloat* tf = NewTransFloat(0, "focalX", 2.5f, 100.0f, -1000.0f, 1000.0f);
  Settle();
  SetTransFloatDrag(tf, 1, 1.0f);
  // A drag whose release never arrived; the next press starts over from its own position.
  MouseDown(10, 10);
  MouseDrag(60, 10);
  MouseDown(200, 200);
  for (int k = 0; k < 20; k++) Tick(kTick);
  EXPECT_EQ(GetTransFloat(tf), 100.0f);
  MouseUp();
  Tick(kTick);
  EXPECT_EQ(GetTransFloat(tf), 100.0f);
  EXPECT_EQ(tf->value, 100.0f);
  EXPECT_EQ(tf->target, 100.0f);
}

// The shown value of a bound record stays within its limits while it rests; during a glide
// the sum is shown as it is.
TEST_F(MouseDragTest, ShownDragIsLimitedOnlyWhileResting) {
  TransFloat* tf = NewTransFloat(0, "dist", 2.5f, 100.0f, 90.0f, 1000.0f);
  Settle();
  SetTransFloatDrag(tf, 1, 1.0f);
  MouseDown(0, 0);
  MouseDrag(-30, 0);
  for (int k = 0; k < DRAG_SMOOTH_SAMPLES; k++) Tick(kTick);
  EXPECT_EQ(GetTransFloat(tf), 90.0f);
  SetTransFloat(tf, 0.0f, 100.0f);  // a glide to where it is
  Tick(kTick);
  EXPECT_NEAR(GetTransFloat(tf), 70.0, 1e-4);
  Tick(3 * kSecond);
  EXPECT_EQ(GetTransFloat(tf), 90.0f);
}

TEST(TransFloatTableDeathTest, TwentyFirstRecordIsFatal) {
  EXPECT_EXIT(
      {
        StdoutToStderr();
        InitOSTimerUtils();
        InitTransitionMngr();
        for (int i = 0; i <= TRANS_FLOAT_MAX; i++) NewTransFloat(0, "x", 2.5f, 0.0f, 0.0f, 1.0f);
      },
      testing::ExitedWithCode(1),
      "FATAL ERROR: AllocTransFloat\\(\\) allocation failure\\. Exiting\\.\\.\\.");
}

}  // namespace
