// The keyboard and mouse handlers on a small layout with two trains and plain turnouts, on the
// manual clock: pause and view selection, the train keys, typing turnout numbers, the camera
// keys and their reversals, and the mouse's drag bindings, double-click pan and drags.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Input.h"
#include "MainModules.h"
#include "MenuMngr.h"
#include "OSTimerUtils.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "SoundMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "WheelMngr.h"
#include "main.h"

namespace {

// All three times are in microseconds. A start at 21000 s leaves the zeroed gMouse.lastClick far
// in the past, so a test's first press is no double click, and it lets tests subtract 5 s from
// TimerNow() without wrapping below zero.
constexpr uint64_t kClockStart = 21000000000ull;
constexpr uint64_t kSecond = 1000000;
// Roughly a thirtieth of a second: thirty ticks move the manual clock by 1.00002 s.
constexpr uint64_t kTick = 33334;
constexpr float kWid = 2000.0f;
constexpr float kHgt = 4000.0f;

// Train 1 on track 100, train 2 on track 101; train 3 is not loaded.
constexpr const char* kTwoTrains =
    "<TrainCarConfig><TrainList>"
    "<Train><TrackID>100</TrackID><Active>1</Active><Speed>0</Speed>"
    "<CarList><Car>Caboose1</Car><Car>BoxCar1</Car><Car>Engine1_Red</Car></CarList></Train>"
    "<Train><TrackID>101</TrackID><Active>1</Active><Speed>0</Speed>"
    "<CarList><Car>Caboose1</Car><Car>Engine1_Blue</Car></CarList></Train>"
    "</TrainList></TrainCarConfig>";

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

// Takes its points by value so that callers can pass temporaries such as P(0, y), whose address
// could not be taken at the call.
void Straight(int id, Point3D a, Point3D b) { AddSectionStraight(id, &a, &b); }

// A turnout at (100, y): a trunk from (0, y), a straight on to (300, y) and a curve of
// radius 500 bending left over 20 degrees.
void PlainTurnout(int firstID, float y) {
  // The trunk is added before the turnout is opened; the straight and the curve go between
  // AddTurnout and EndTurnout as its two branches. The three sections get the IDs firstID, firstID
  // + 1 and firstID + 2.
  Straight(firstID, P(0, y), P(100, y));
  AddTurnout(firstID, 0);
  Straight(firstID + 1, P(100, y), P(300, y));
  const Point3D c = P(100, y + 500.0f);
  // The angle is measured from +y towards +x, hence sin for x and cos for y. At 160 degrees sin is
  // 0.342 and cos is -0.940, which puts the far end near (271, y + 30); at 180 degrees the same
  // formula gives (100, y), the switch point itself.
  const double r = (180.0 - 20.0) * M_PI / 180.0;
  const Point3D far = P(c.x + static_cast<float>(500.0 * std::sin(r)),
                        c.y + static_cast<float>(500.0 * std::cos(r)));
  const Point3D at = P(100, y);
  // The points follow the angles: 160 degrees belongs to far and 180 to at, so the curve is
  // entered from its open end towards the switch point. Swapping just the points or just the
  // angles would make them contradict each other.
  AddSectionCurve(firstID + 2, &far, &at, &c, 500.0f, 160.0f, 180.0f);
  EndTurnout();
}

// The current value of a gliding quantity. Tests read ->target instead when they want to know
// where a key sends it, which needs no time to pass.
float Val(const TransFloat* tf) { return GetTransFloat(tf); }

// Fixture that saves the program's globals, builds the small layout and drives the handlers
// directly with explicit modifier flags. The state under test lives in globals, so a new test that
// changes another global must also have it restored in TearDown.
class InputTest : public testing::Test {
 protected:
  // Saves first, then switches the clock, then initializes, so that nothing set up here depends on
  // real time. A failed ASSERT ends SetUp early and the test body is skipped, but GoogleTest still
  // runs TearDown, which is why the saving comes before anything that can fail.
  void SetUp() override {
    savedViewMode_ = gViewMode;
    savedTrans_ = gTrans;
    savedMouse_ = gMouse;
    savedLayout_ = gLayout;
    savedRows_ = gRowCnt;
    savedCols_ = gColCnt;
    savedWindow_ = gWindow;
    savedFullScreen_ = gFullScreen;
    savedWater_ = gWaterHgt;
    std::memcpy(savedMenu_, gMainMenu, sizeof(gMainMenu));

    TimerUseManualClock(kClockStart);
    // Output is captured around the noisy calls; each capture is ended before an assertion is
    // reached, so a failure message still gets to the console.
    CaptureStdoutBegin();
    InitMyModules(0);
    CaptureStdoutEnd();
    NewTrackLayout(kWid, kHgt);
    ScenerySetSize(3, 3, 2000.0f, kWid, kHgt);
    // Nine terrain points in row-major order, with i / 3 as row and i % 3 as column: i = 5 lands
    // in row 1, column 2. Heights run from 105 to 425, clearly above the 50 that the pivot test
    // requires of the ground.
    for (int i = 0; i < 9; i++) {
      Point3D p = P(0, 0, 105.0f + 40.0f * static_cast<float>(i));
      SceneryAddPoint(&p, i / 3, i % 3);
    }
    CaptureStdoutBegin();
    // Called from SetUp and not from a constructor, so the virtual call reaches the override of a
    // derived fixture. It must stay between NewTrackLayout and EndTrackLayout.
    BuildNetwork();
    Straight(100, P(200, 3700), P(1800, 3700));
    Straight(101, P(200, 3850), P(1800, 3850));
    EndTrackLayout();
    // The parser reads from the text feed, so the feed is opened before it and closed after it.
    // The result is checked only once the capture has ended, with the captured output as the
    // failure message.
    FeedText(kTwoTrains);
    const int parsed = ParseTrainCarConfig();
    CloseTextFeed();
    UpdateTrains();
    const std::string out = CaptureStdoutEnd();
    ASSERT_EQ(parsed, 1) << out;
    ASSERT_TRUE(TrainIsAllocated(0));
    ASSERT_TRUE(TrainIsAllocated(1));
    ASSERT_FALSE(TrainIsAllocated(2));
    InitViews();

    // InitMyModules and InitViews have already run, so these assignments have the last word on the
    // modes, counters and window size that the tests assume, such as the 500 by 500 window behind
    // the double-click regions.
    gPauseMode = 0;
    gViewSelectMode = 0;
    gTurnoutMode = 0;
    gTurnoutStrIndex = 0;
    gTurnoutStr[0] = '\0';
    gShowHelp = 1;
    gKeyboard = {1.0f, 1.0f, 0, 0};
    gLabelTimerCnt = 0;
    gSelCarTimerCnt = 0;
    gViewMode = VIEW_TABLE;
    gMouse = {0, 0};
    gWindow = {500, 500};
    // Lets glides begun during setup run out, so that tests start from resting values.
    Settle();
  }

  // Undoes SetUp in reverse spirit: real clock first, then the layout, trains and scenery are
  // emptied, and the saved globals are put back last so that the module initializers cannot
  // overwrite them.
  void TearDown() override {
    TimerUseRealClock();
    CaptureStdoutBegin();
    InitTrackMngr(0);
    CaptureStdoutEnd();
    std::memset(gTrainList, 0, sizeof(gTrainList));
    std::memset(gCarList, 0, sizeof(gCarList));
    gCurrentTrain = 0;
    gViewType = 0;
    // Clears the nine heights that SetUp added as a 3 by 3 grid; the row and column counts are
    // then restored from the saved copies.
    std::memset(zValList, 0, 9 * sizeof(zValList[0]));
    gRowCnt = savedRows_;
    gColCnt = savedCols_;
    InitOSTimerUtils();
    InitTransitionMngr();
    gViewMode = savedViewMode_;
    // gTrans holds pointers to TransFloat objects, so this brings back the pointers and not the
    // values they pointed to.
    gTrans = savedTrans_;
    gMouse = savedMouse_;
    gLayout = savedLayout_;
    gWindow = savedWindow_;
    gFullScreen = savedFullScreen_;
    gWaterHgt = savedWater_;
    std::memcpy(gMainMenu, savedMenu_, sizeof(gMainMenu));
    gPauseMode = 0;
    gViewSelectMode = 0;
    gTurnoutMode = 0;
    gTurnoutStrIndex = 0;
    gShowHelp = 1;
    gKeyboard = {1.0f, 1.0f, 0, 0};
    SoundMuteAll(0);
  }

  // The turnouts of the layout; one by default.
  virtual void BuildNetwork() { PlainTurnout(1, 100.0f); }

  // Both steps are needed: advancing the clock alone leaves the floats as they were until
  // UpdateTransFloats looks at the new time.
  static void Tick() {
    TimerAdvanceManualClock(kTick);
    UpdateTransFloats();
  }
  // Runs 150 ticks, 5,000,100 microseconds or just over five seconds, long enough for the glides
  // used here to finish. It ignores gPauseMode, so floats also settle while a test has the program
  // paused.
  static void Settle() {
    for (int i = 0; i < 150; i++) {
      Tick();
      UpdateTrains();
    }
  }
  // Shift and Option are passed as flags, independent of the character: Key('e', 1) is a shifted
  // step although the letter is lower case.
  static void Key(unsigned char k, int shift = 0, int option = 0) {
    InputKeyRegular(k, shift, option);
  }
  static void Keys(const char* s) {
    for (const char* c = s; *c; c++) Key(static_cast<unsigned char>(*c));
  }
  static void Special(int k, int shift = 0, int option = 0) { InputKeySpecial(k, shift, option); }
  // Press and release at the same clock reading. The time between two clicks is therefore exactly
  // what the test advances the clock by.
  static void Click(int button, int x, int y, int shift = 0, int option = 0) {
    InputMouseClick(button, GLUT_DOWN, x, y, shift, option);
    InputMouseClick(button, GLUT_UP, x, y, shift, option);
  }

  int savedViewMode_ = 0;
  ViewTrans savedTrans_{};
  ClickState savedMouse_{};
  LayoutSize savedLayout_{};
  int32_t savedRows_ = 0, savedCols_ = 0;
  WindowSize savedWindow_{};
  int savedFullScreen_ = 0;
  float savedWater_ = 0.0f;
  // Sized like gMainMenu, so one memcpy of sizeof(gMainMenu) fits in both directions.
  char savedMenu_[MAIN_MENU_LINES][MAIN_MENU_LINE_SIZE];
};

// Twelve turnouts, labelled "01" to "12".
class TwelveTurnoutsTest : public InputTest {
 protected:
  void BuildNetwork() override {
    // Section IDs step by 10 and the trunks lie 250 apart, from y = 100 to y = 2850. The last
    // curve rises about 30 above its trunk and so stays below the straights at 3700 and 3850.
    for (int i = 0; i < 12; i++) PlainTurnout(10 * i + 1, 100.0f + 250.0f * static_cast<float>(i));
  }
};

// n is the index in gBranchList, one less than the turnout's number: turnout 12 is CurrPath(11).
int CurrPath(int n) { return gBranchList[n].currPath; }

// ---------------------------------------------------------------------------------------------
// Pause and view selection

TEST_F(InputTest, AKeyDuringAPauseOnlyEndsThePause) {
  struct Case {
    bool special;
    int key;
  };
  // Each key here has a visible effect of its own when nothing is paused, which the checks below
  // would notice. 'P' is among them because it must end the pause and not start another.
  const Case cases[] = {{false, ' '}, {false, 'H'},          {false, ']'},         {false, 'T'},
                        {false, 'P'}, {true, GLUT_KEY_LEFT}, {true, GLUT_KEY_HOME}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Key('P');
    ASSERT_EQ(gPauseMode, 1);
    // A nonzero marker: a key that is really handled sets this counter to zero, so 77 surviving
    // proves the key was swallowed.
    gLabelTimerCnt = 77;
    const float hTarget = gTrans.hAng->target;
    if (c.special) {
      Special(c.key);
    } else {
      Key(static_cast<unsigned char>(c.key));
    }
    EXPECT_EQ(gPauseMode, 0);
    EXPECT_EQ(gLabelTimerCnt, 77) << "the key that ends a pause is otherwise ignored";
    EXPECT_EQ(gViewSelectMode, 0);
    EXPECT_EQ(gShowHelp, 1);
    EXPECT_EQ(gTurnoutMode, 0);
    EXPECT_EQ(GetTrainSpeedTarget(0), 0.0f);
    EXPECT_EQ(gTrans.hAng->target, hTarget);
  }
  // Without a pause every key shows the labels again.
  for (int k : {'x', 'H', 'H'}) {
    gLabelTimerCnt = 50;
    Key(static_cast<unsigned char>(k));
    EXPECT_EQ(gLabelTimerCnt, 0);
  }
  gLabelTimerCnt = 50;
  Special(GLUT_KEY_F5);
  EXPECT_EQ(gLabelTimerCnt, 0);
}

TEST_F(InputTest, SpaceThenADigitChoosesTheViewModeAndAnyOtherKeyCancels) {
  const int modes[6] = {VIEW_TABLE,    VIEW_HELICOPTER,   VIEW_MOTION_MATCH,
                        VIEW_RAIL_FAN, VIEW_ENGINE_RIDER, VIEW_CABOOSE_RIDER};
  // Counting down from 6 makes each choice a change from the mode before it, starting from the
  // table view, and leaves VIEW_TABLE selected for the checks that follow.
  for (int d = 6; d >= 1; d--) {
    SCOPED_TRACE(d);
    Key(' ');
    ASSERT_EQ(gViewSelectMode, 1);
    Key(static_cast<unsigned char>('0' + d));
    EXPECT_EQ(gViewSelectMode, 0);
    EXPECT_EQ(gViewMode, modes[d - 1]);
    Settle();
  }
  ASSERT_EQ(gViewMode, VIEW_TABLE);
  // Keys that would act otherwise only cancel the choice.
  for (unsigned char k : {'0', '7', 'H', 'P', ']', 'T', ' '}) {
    SCOPED_TRACE(k);
    Key(' ');
    Key(k);
    EXPECT_EQ(gViewSelectMode, 0);
    EXPECT_EQ(gViewMode, VIEW_TABLE);
    EXPECT_EQ(gShowHelp, 1);
    EXPECT_EQ(gPauseMode, 0);
    EXPECT_EQ(gTurnoutMode, 0);
    EXPECT_EQ(GetTrainSpeedTarget(0), 0.0f);
  }
  // Special keys act as usual and leave the choice open.
  Key(' ');
  const float h = gTrans.hAng->target;
  Special(GLUT_KEY_LEFT);
  Special(GLUT_KEY_END);
  EXPECT_EQ(gViewSelectMode, 1);
  // The arrow still steps by its 30 degrees, and End leaves that target alone because it stops
  // drifts, not glides.
  EXPECT_EQ(gTrans.hAng->target, h + 30.0f);
  Key('4');
  EXPECT_EQ(gViewMode, VIEW_RAIL_FAN);
  EXPECT_EQ(gViewSelectMode, 0);
}

// ---------------------------------------------------------------------------------------------
// Trains

TEST_F(InputTest, ThrottleKeysStepTheTargetWithinItsRange) {
  struct Step {
    unsigned char key;
    int shift;
    float want;
  };
  // The steps form one chain from a target of 0. A plain press moves by 2 and a shifted one by
  // 0.5, whichever bracket or brace arrives. At 0.5 a plain '[' would give -1.5 and is held at 0;
  // the last step leaves 0.5 for the check of the upper end.
  const Step steps[] = {{']', 0, 2.0f}, {'}', 0, 4.0f}, {']', 1, 4.5f}, {'[', 1, 4.0f},
                        {'[', 0, 2.0f}, {'{', 0, 0.0f}, {']', 1, 0.5f}, {'[', 0, 0.0f},
                        {'[', 1, 0.0f}, {'}', 1, 0.5f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.key << (s.shift ? " with Shift" : ""));
    Key(s.key, s.shift);
    EXPECT_FLOAT_EQ(GetTrainSpeedTarget(0), s.want);
  }
  // Starting from 0.5, twenty steps of 2 would reach 40.5; the target stops at 30.
  for (int i = 0; i < 20; i++) Key(']');
  EXPECT_FLOAT_EQ(GetTrainSpeedTarget(0), 30.0f);
  EXPECT_EQ(GetTrainSpeedTarget(1), 0.0f) << "only the selected train";
  // Backspace and Delete close the throttle; with Option the train is stopped and inactive.
  for (unsigned char k : {8, 127}) {
    SCOPED_TRACE(static_cast<int>(k));
    TrainSetSpeed(0, 0.0f, 12.0f);
    Key(k);
    EXPECT_EQ(GetTrainSpeedTarget(0), 0.0f);
    EXPECT_TRUE(TrainIsActive(0));
  }
  for (unsigned char k : {8, 127}) {
    SCOPED_TRACE(static_cast<int>(k));
    TrainSetActive(0, 1);
    // Written straight into the train so that it is moving when the key arrives. With Option the
    // speed itself must be zero at once, with no update in between, whereas the plain key was
    // checked on the target alone.
    gTrainList[0].speed = 5.0f;
    Key(k, 0, 1);
    EXPECT_FALSE(TrainIsActive(0));
    EXPECT_EQ(GetTrainSpeed(0), 0.0f);
  }
}

TEST_F(InputTest, BackslashReversesOnlyATrainSlowerThanHalfASecond) {
  // 0.49 and 0.5 stand on either side of the limit: the comparison is strict, so a train at
  // exactly 0.5 keeps its direction.
  const float speeds[] = {0.0f, 0.49f, 0.5f, 3.0f};
  for (float v : speeds) {
    SCOPED_TRACE(v);
    gTrainList[0].speed = v;
    const uint32_t before = gTrainList[0].forward;
    Key('\\');
    // forward holds 0 or 1, so !before is the other direction. Each round compares with the
    // direction left by the previous one.
    EXPECT_EQ(gTrainList[0].forward, v < 0.5f ? !before : before);
  }
}

TEST_F(InputTest, BellAndCarKeys) {
  ASSERT_EQ(TrainBellOn(0), 0);
  Key('B');
  EXPECT_EQ(TrainBellOn(0), 1);
  Key('b');
  EXPECT_EQ(TrainBellOn(0), 0);
  EXPECT_EQ(TrainBellOn(1), 0);

  const int n = gTrainList[0].carCnt;
  ASSERT_EQ(n, 3);
  const int first = gTrainList[0].selCar;
  // The selection wraps around: with three cars and first = 2 it goes 0, 1, 2, so as many presses
  // as there are cars end where they began.
  for (int i = 1; i <= n; i++) {
    gSelCarTimerCnt = 40;
    Key('c');
    EXPECT_EQ(gTrainList[0].selCar, (first + i) % n);
    EXPECT_EQ(gSelCarTimerCnt, 0);
  }
  // 'C' changes the selected car's type, here the boxcar's.
  while (gTrainList[0].cars[gTrainList[0].selCar]->type != CAR_BOXCAR1) Key('c');
  gSelCarTimerCnt = 40;
  Key('C');
  EXPECT_EQ(gTrainList[0].cars[gTrainList[0].selCar]->type, static_cast<uint32_t>(CAR_BOXCAR2));
  EXPECT_EQ(gSelCarTimerCnt, 0);
  // The second train's caboose shows that the change went to the selected train alone.
  EXPECT_EQ(gTrainList[1].cars[0]->type, static_cast<uint32_t>(CAR_CABOOSE1));
}

TEST_F(InputTest, NumberKeysSelectLoadedTrainsOnly) {
  ASSERT_EQ(CurrentTrain(), 0);
  Key('2');
  EXPECT_EQ(CurrentTrain(), 1);
  Key('3');
  EXPECT_EQ(CurrentTrain(), 1) << "train 3 is not loaded";
  Key('1');
  EXPECT_EQ(CurrentTrain(), 0);
  // Digits with no loaded train behind them leave the selection as it is.
  for (unsigned char k : {'4', '0', '9'}) {
    Key(k);
    EXPECT_EQ(CurrentTrain(), 0);
  }
  // The selected train's number toggles its focus value.
  const float f0 = gTrainList[0].focalFrac->target;
  Key('1');
  EXPECT_EQ(CurrentTrain(), 0);
  EXPECT_NE(gTrainList[0].focalFrac->target, f0);
  Settle();
  Key('1');
  EXPECT_EQ(gTrainList[0].focalFrac->target, f0);
  // Train keys act on the selected train.
  Key('2');
  Key(']');
  EXPECT_EQ(GetTrainSpeedTarget(1), 2.0f);
  EXPECT_EQ(GetTrainSpeedTarget(0), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Turnouts

TEST_F(InputTest, TThenTheNumberThrowsTheOnlyTurnout) {
  ASSERT_EQ(gBranchCnt, 1);
  ASSERT_STREQ(gBranchList[0].label, "1");
  // Remembered for the whole test: the first throw leaves this path and the last one must come
  // back to it.
  const int path = CurrPath(0);
  Key('T');
  EXPECT_EQ(gTurnoutMode, 1);
  Key('1');
  EXPECT_NE(CurrPath(0), path);
  EXPECT_EQ(gTurnoutMode, 0);
  EXPECT_EQ(gTurnoutStrIndex, 0);
  EXPECT_EQ(CurrentTrain(), 0);
  // Without turnout mode a digit throws nothing ('1' selects train 1).
  const int now = CurrPath(0);
  // These digits act as train keys; since train 1 is already selected, they toggle its focus value
  // and leave the turnout alone.
  Keys("1111");
  EXPECT_EQ(CurrPath(0), now);
  // 'T' again leaves the mode and forgets the digits typed.
  Keys("T2t");
  EXPECT_EQ(gTurnoutMode, 0);
  EXPECT_EQ(gTurnoutStrIndex, 0);
  Keys("t");
  EXPECT_EQ(gTurnoutMode, 1);
  EXPECT_EQ(gTurnoutStrIndex, 0);
  // With the earlier '2' still stored, the text would be "21" and nothing would be thrown. As it
  // is empty, "1" matches and the turnout returns to its first path.
  Key('1');
  EXPECT_EQ(CurrPath(0), path) << "a digit typed before leaving the mode was kept";
  EXPECT_EQ(gTurnoutMode, 0);
}

TEST_F(TwelveTurnoutsTest, TwoDigitsThrowTurnoutTwelveAndUnknownNumbersAreDropped) {
  ASSERT_EQ(gBranchCnt, 12);
  ASSERT_STREQ(gBranchList[11].label, "12");
  int before[12];
  for (int n = 0; n < 12; n++) before[n] = CurrPath(n);

  // A lone "1" is not taken for turnout 1, whose label here is "01", so the mode stays open and
  // the digit stays in gTurnoutStr until the second one completes "12".
  Keys("T1");
  EXPECT_EQ(gTurnoutMode, 1);
  EXPECT_STREQ(gTurnoutStr, "1");
  Key('2');
  EXPECT_EQ(gTurnoutMode, 0);
  // Compares two truth values: the path must have changed for index 11 and must not have changed
  // for the others, so a stray throw fails as well.
  for (int n = 0; n < 12; n++) EXPECT_EQ(CurrPath(n) != before[n], n == 11) << n;
  // A new baseline with turnout 12 in its thrown position; the checks after it count changes from
  // here.
  for (int n = 0; n < 12; n++) before[n] = CurrPath(n);

  Keys("T99");
  EXPECT_EQ(gTurnoutMode, 1) << "still waiting after two digits";
  // The third digit gives up on the number: the mode closes and the typed text is emptied, so it
  // cannot leak into the next number.
  Key('9');
  EXPECT_EQ(gTurnoutMode, 0);
  EXPECT_EQ(gTurnoutStrIndex, 0);
  for (int n = 0; n < 12; n++) EXPECT_EQ(CurrPath(n), before[n]) << n;

  // Leading zeros as drawn: "0" "7" throws turnout 7.
  Keys("T07");
  EXPECT_EQ(gTurnoutMode, 0);
  for (int n = 0; n < 12; n++) EXPECT_EQ(CurrPath(n) != before[n], n == 6) << n;
  EXPECT_EQ(CurrentTrain(), 0) << "digits in turnout mode must not select trains";
}

// ---------------------------------------------------------------------------------------------
// Camera keys

TEST_F(InputTest, TurnTelephotoPanAndWaterKeys) {
  // Both presses come without a pause between them. The second adds to the target and not to the
  // value still on its way, and the angle is not wrapped at 360.
  const float h = gTrans.hAng->target;
  Key('A');
  EXPECT_EQ(gTrans.hAng->target, h + 180.0f);
  Key('a');
  EXPECT_EQ(gTrans.hAng->target, h + 360.0f);

  // The key toggles between a field of 10 and one of 50 degrees, so the test first makes sure it
  // starts on the wide side; the first press must then narrow it.
  ASSERT_GT(Val(gTrans.fieldAng), 30.0f);
  Key('Z');
  Settle();
  EXPECT_EQ(Val(gTrans.fieldAng), 10.0f);
  Key('z');
  Settle();
  EXPECT_EQ(Val(gTrans.fieldAng), 50.0f);

  SetTransFloat(gTrans.hAng, 0.0f, -90.0f);  // looking north: forward is +y, right is +x
  Settle();
  struct Case {
    unsigned char key;
    int shift;
    float dx, dy;
  };
  // The steps are 500, or a quarter of that with Shift. They are ordered so that each group adds
  // up to zero, and the focal point ends where it started.
  const Case cases[] = {{'E', 0, 0, 500},  {'e', 1, 0, 125},  {'D', 0, 0, -500}, {'d', 1, 0, -125},
                        {'S', 0, -500, 0}, {'s', 1, -125, 0}, {'F', 0, 500, 0},  {'f', 1, 125, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << (c.shift ? " with Shift" : ""));
    const float x = gTrans.focalX->target, y = gTrans.focalY->target;
    Key(c.key, c.shift);
    // The step is turned by the heading, so sine and cosine leave a small remainder in the axis
    // that should not move; hence a tolerance and not equality.
    EXPECT_NEAR(gTrans.focalX->target - x, c.dx, 1e-2);
    EXPECT_NEAR(gTrans.focalY->target - y, c.dy, 1e-2);
  }

  gWaterHgt = 40.0f;
  // Case decides the direction here: 40 goes up to 41 with 'L', then down to 40 and 39 with 'l'.
  Key('L');
  EXPECT_EQ(gWaterHgt, 41.0f);
  Key('l');
  Key('l');
  EXPECT_EQ(gWaterHgt, 39.0f);

  Key('H');
  EXPECT_EQ(gShowHelp, 0);
  Key('h');
  EXPECT_EQ(gShowHelp, 1);
}

TEST_F(InputTest, ZoomKeysAndTheirReversals) {
  struct Case {
    bool special;
    int key;
    int reversePlusMinus, reversePage;
    bool out;
  };
  // The rows pair keys with the wrong preference too: reversing the page keys leaves '+' alone,
  // and reversing '+' and '-' leaves Page-up alone.
  const Case cases[] = {
      {false, '+', 0, 0, true},
      {false, '=', 0, 0, true},
      {false, '-', 0, 0, false},
      {false, '_', 0, 0, false},
      {false, '+', 1, 0, false},
      {false, '-', 1, 0, true},
      {false, '+', 0, 1, true},
      {true, GLUT_KEY_PAGE_UP, 0, 0, true},
      {true, GLUT_KEY_PAGE_DOWN, 0, 0, false},
      {true, GLUT_KEY_PAGE_UP, 0, 1, false},
      {true, GLUT_KEY_PAGE_DOWN, 0, 1, true},
      {true, GLUT_KEY_PAGE_UP, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << (c.special ? " (special)" : "") << " +- "
                                    << c.reversePlusMinus << " page " << c.reversePage);
    // Both preferences start cleared in every round, so a single menu call is enough to turn one
    // on.
    gKeyboard = {1.0f, 1.0f, 0, 0};
    // Turned on through the "Keyboard" menu.
    if (c.reversePlusMinus) KeyboardStatusMenuCal(2);
    if (c.reversePage) KeyboardStatusMenuCal(3);
    SetTransFloat(gTrans.dist, 0.0f, 1000.0f);
    Settle();
    if (c.special) {
      Special(c.key);
    } else {
      Key(static_cast<unsigned char>(c.key));
    }
    // Moving in multiplies the distance by 0.7 and moving out divides by it: 1000 becomes 700 or
    // about 1428.6. The two are exact inverses, so one step each way cancels out.
    EXPECT_NEAR(gTrans.dist->target, c.out ? 1000.0 / 0.7 : 700.0, 1e-2);
  }
}

TEST_F(InputTest, ArrowsGlideOrDriftTheAnglesWithTheKeyboardSigns) {
  struct Case {
    int key;
    int shift;
    float lr, ud;  // keyboard signs
    float dh, dv;  // glide of hAng and vAng without Option
  };
  // A plain arrow turns the heading by 30 or the elevation by 15 degrees; Shift takes a quarter,
  // 7.5 or 3.75. A sign of -1 turns its own axis only, as the last row shows with the up/down sign
  // reversed and the left arrow unaffected.
  const Case cases[] = {
      {GLUT_KEY_LEFT, 0, 1, 1, 30, 0},   {GLUT_KEY_RIGHT, 0, 1, 1, -30, 0},
      {GLUT_KEY_LEFT, 1, 1, 1, 7.5f, 0}, {GLUT_KEY_RIGHT, 0, -1, 1, 30, 0},
      {GLUT_KEY_LEFT, 0, -1, 1, -30, 0}, {GLUT_KEY_UP, 0, 1, 1, 0, -15},
      {GLUT_KEY_DOWN, 0, 1, 1, 0, 15},   {GLUT_KEY_DOWN, 1, 1, 1, 0, 3.75f},
      {GLUT_KEY_UP, 0, 1, -1, 0, 15},    {GLUT_KEY_LEFT, 0, 1, -1, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "key " << c.key << " shift " << c.shift << " signs " << c.lr << "," << c.ud);
    gKeyboard = {1.0f, 1.0f, 0, 0};
    if (c.lr < 0) KeyboardStatusMenuCal(0);
    if (c.ud < 0) KeyboardStatusMenuCal(1);
    // The elevation is put back to 40 in each round so that its steps do not add up from case to
    // case. The heading needs no reset, because just its difference is checked.
    SetTransFloat(gTrans.vAng, 0.0f, 40.0f);
    Settle();
    const float h = gTrans.hAng->target, v = gTrans.vAng->target;
    Special(c.key, c.shift);
    EXPECT_FLOAT_EQ(gTrans.hAng->target - h, c.dh);
    EXPECT_FLOAT_EQ(gTrans.vAng->target - v, c.dv);
    EXPECT_EQ(gTrans.hAng->velTo, 0.0f);
    EXPECT_EQ(gTrans.vAng->velTo, 0.0f);
    // With Option the same key drifts by 0.2 per tick in the same direction, and a second
    // press adds another step.
    Special(c.key, c.shift, 1);
    const float rate = (c.shift ? 0.05f : 0.2f);
    // The test for zero is needed because copysign(rate, 0) would return +rate and demand a drift
    // on the axis that the key does not touch. 2 * rate below checks that presses add up, 0.4 for
    // two plain ones.
    EXPECT_FLOAT_EQ(gTrans.hAng->velTo, c.dh == 0 ? 0.0f : std::copysign(rate, c.dh));
    EXPECT_FLOAT_EQ(gTrans.vAng->velTo, c.dv == 0 ? 0.0f : std::copysign(rate, c.dv));
    Special(c.key, c.shift, 1);
    EXPECT_FLOAT_EQ(gTrans.hAng->velTo, c.dh == 0 ? 0.0f : std::copysign(2 * rate, c.dh));
    EXPECT_FLOAT_EQ(gTrans.vAng->velTo, c.dv == 0 ? 0.0f : std::copysign(2 * rate, c.dv));
    // Besides being checked, End clears the drift so that the next round starts from a rate of
    // zero.
    Special(GLUT_KEY_END);
    EXPECT_EQ(gTrans.hAng->velTo, 0.0f);
    EXPECT_EQ(gTrans.vAng->velTo, 0.0f);
  }
  // End also stops a zoom drift, and after a second the drift rate is zero.
  SetTransFloat(gTrans.dist, 0.0f, 1000.0f);
  Settle();
  Special(GLUT_KEY_PAGE_UP, 0, 1);
  Special(GLUT_KEY_LEFT, 0, 1);
  // One tick lets the drifts get going, so that End has to stop something already in motion.
  Tick();
  ASSERT_NE(gTrans.dist->velTo, 0.0f);
  Special(GLUT_KEY_END);
  EXPECT_EQ(gTrans.dist->velTo, 0.0f);
  // velTo is the rate aimed at and drops to zero at once; vel is the present rate and follows over
  // time. The tick after the jump is what makes the floats notice the two seconds.
  TimerAdvanceManualClock(2 * kSecond);
  Tick();
  EXPECT_EQ(gTrans.dist->vel, 0.0f);
  EXPECT_EQ(gTrans.hAng->vel, 0.0f);
  const float d = Val(gTrans.dist), h = Val(gTrans.hAng);
  // Another five seconds without the slightest movement: exact equality shows that no remnant of
  // the drift is left.
  Settle();
  EXPECT_EQ(Val(gTrans.dist), d);
  EXPECT_EQ(Val(gTrans.hAng), h);
}

TEST_F(InputTest, HomeResetsTheTableViewOrReturnsToIt) {
  // The resting values right after setup serve as the home position for both halves of the test.
  const float h = Val(gTrans.hAng), v = Val(gTrans.vAng);
  const float fx = Val(gTrans.focalX), fy = Val(gTrans.focalY);
  Special(GLUT_KEY_LEFT);
  Special(GLUT_KEY_UP);
  Key('E');
  Settle();
  // Guards against a test that passes because the keys had no effect and there was nothing to
  // reset.
  ASSERT_NE(Val(gTrans.hAng), h);
  Special(GLUT_KEY_HOME);
  Settle();
  EXPECT_NEAR(Val(gTrans.hAng), h, 1e-3);
  EXPECT_NEAR(Val(gTrans.vAng), v, 1e-3);
  EXPECT_NEAR(Val(gTrans.focalX), fx, 1e-2);
  EXPECT_NEAR(Val(gTrans.focalY), fy, 1e-2);
  EXPECT_EQ(gViewMode, VIEW_TABLE);

  // Space and '2' choose the helicopter view. From there Home has to change the mode as well as
  // bring the focal point back.
  Keys(" 2");
  ASSERT_EQ(gViewMode, VIEW_HELICOPTER);
  Settle();
  Special(GLUT_KEY_HOME);
  EXPECT_EQ(gViewMode, VIEW_TABLE);
  Settle();
  EXPECT_NEAR(Val(gTrans.focalX), fx, 1e-2);
  EXPECT_NEAR(Val(gTrans.focalY), fy, 1e-2);
}

TEST_F(InputTest, PauseFullScreenAndMuteKeys) {
  // Both cases of 'P' start a pause, and both a regular and a special key end one.
  Key('P');
  EXPECT_EQ(gPauseMode, 1);
  Key('x');
  EXPECT_EQ(gPauseMode, 0);
  Key('p');
  EXPECT_EQ(gPauseMode, 1);
  Special(GLUT_KEY_UP);
  EXPECT_EQ(gPauseMode, 0);

  gFullScreen = 0;
  Key('G');
  EXPECT_EQ(gFullScreen, 1);
  Key('g');
  EXPECT_EQ(gFullScreen, 0);
  // Gives the window itself a plain size again after the switches; TearDown restores gWindow and
  // gFullScreen, which are just variables.
  glutReshapeWindow(256, 256);
}

TEST_F(InputTest, NMovesTheTrainToTheNearestTrack) {
  // Focal point at the first turnout's trunk: track 1 is nearest.
  SetTransFloat(gTrans.focalX, 0.0f, 50.0f);
  SetTransFloat(gTrans.focalY, 0.0f, 100.0f);
  Settle();
  // Confirms the premise: the point (50, 100) lies in the middle of the trunk from (0, 100) to
  // (100, 100), which has ID 1.
  ASSERT_EQ(ClosestSectionID(50.0f, 100.0f), 1);
  // The train is made inactive and stands on track 100, so both its activity and its section have
  // to come from the key.
  TrainSetActive(0, 0);
  Key('N');
  EXPECT_TRUE(TrainIsActive(0));
  const Position* pos = gTrainList[0].cars[0]->pos0;
  // Fatal on purpose, since the next line follows the pointer.
  ASSERT_NE(pos->seg, nullptr);
  EXPECT_EQ(pos->seg->section->ID, 1);
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST_F(InputTest, APressBindsTheDragAxesByModifierAndMode) {
  struct Case {
    int shift, option, mode;
    int camZ, dist, vAng, hAng;  // -1: unchanged
  };
  // Axis 1 is the horizontal drag, 2 the vertical one and 0 none. Option is looked at before
  // Shift, as the row with both shows. Shift outside the table view binds nothing anew, while a
  // plain press in the rail fan view actively clears all four axes.
  const Case cases[] = {
      {0, 1, VIEW_RAIL_FAN, 2, 0, 0, 1},     {0, 1, VIEW_TABLE, 0, 2, 0, 1},
      {0, 1, VIEW_HELICOPTER, 0, 2, 0, 1},   {1, 1, VIEW_ENGINE_RIDER, 0, 2, 0, 1},
      {1, 0, VIEW_TABLE, 0, 0, 2, 1},        {1, 0, VIEW_HELICOPTER, -1, -1, -1, -1},
      {1, 0, VIEW_RAIL_FAN, -1, -1, -1, -1}, {0, 0, VIEW_RAIL_FAN, 0, 0, 0, 0},
      {0, 0, VIEW_TABLE, 0, 0, 2, 1},        {0, 0, VIEW_MOTION_MATCH, 0, 0, 2, 1},
  };
  const float scales[4] = {-1.0f, 4.0f, -0.2f, -0.2f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "shift " << c.shift << " option " << c.option << " mode " << c.mode);
    TransFloat* tfs[4] = {gTrans.cameraZ, gTrans.dist, gTrans.vAng, gTrans.hAng};
    // 7 and 99 are values that no press assigns, so an untouched binding can be told from one that
    // was set to 0.
    for (TransFloat* tf : tfs) SetTransFloatDrag(tf, 7, 99.0f);
    gViewMode = c.mode;
    // Puts the previous press five seconds back; without it the presses of successive rounds, at
    // the same clock reading, would count as double clicks.
    gMouse.lastClick = TimerNow() - 5 * kSecond;
    InputMouseClick(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 250, 250, c.shift, c.option);
    const int want[4] = {c.camZ, c.dist, c.vAng, c.hAng};
    for (int i = 0; i < 4; i++) {
      SCOPED_TRACE(tfs[i]->name);
      if (want[i] < 0) {
        EXPECT_EQ(tfs[i]->dragAxis, 7);
        EXPECT_EQ(tfs[i]->dragScale, 99.0f);
      } else {
        EXPECT_EQ(tfs[i]->dragAxis, want[i]);
        // The scale is written even when the axis is 0, so it is checked in all rows that bind.
        EXPECT_EQ(tfs[i]->dragScale, scales[i]);
      }
    }
    InputMouseClick(GLUT_MIDDLE_BUTTON, GLUT_UP, 250, 250, c.shift, c.option);
    // Back to the table view whatever the row chose, as the mode was set directly and not through
    // a view change.
    gViewMode = VIEW_TABLE;
  }
}

TEST_F(InputTest, ShiftPressInTableViewPivotsUntilTheReleaseThenRestsOnTheGround) {
  SetTransFloat(gTrans.focalX, 0.0f, 1500.0f);
  SetTransFloat(gTrans.focalY, 0.0f, 2500.0f);
  // Focal point at height 0 under terrain higher than 50, so the release has a real distance to
  // raise it.
  SetTransFloat(gTrans.focalZ, 0.0f, 0.0f);
  Settle();
  const float ground = SceneryGetHeight(1500.0f, 2500.0f);
  ASSERT_GT(ground, 50.0f);
  gMouse.lastClick = TimerNow() - 5 * kSecond;
  gLabelTimerCnt = 30;
  InputMouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100, 1, 0);
  // Checked between press and release, because the pivot view exists only while the button is
  // held.
  EXPECT_EQ(gViewMode, VIEW_TABLE_PIVOT);
  EXPECT_EQ(gMouse.down, 1);
  EXPECT_EQ(gLabelTimerCnt, 0);
  InputMouseClick(GLUT_LEFT_BUTTON, GLUT_UP, 100, 100, 1, 0);
  EXPECT_EQ(gViewMode, VIEW_TABLE);
  EXPECT_EQ(gMouse.down, 0);
  EXPECT_EQ(gTrans.focalZ->target, ground);
  Settle();
  EXPECT_NEAR(Val(gTrans.focalZ), ground, 1e-3);
  // Another button's press keeps gMouse.down clear; a release outside the pivot leaves focalZ.
  SetTransFloat(gTrans.focalZ, 0.0f, 10.0f);
  // Separates this press from the one before it, so that no double click interferes.
  TimerAdvanceManualClock(kSecond);
  InputMouseClick(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 100, 100, 0, 0);
  EXPECT_EQ(gMouse.down, 0);
  InputMouseClick(GLUT_MIDDLE_BUTTON, GLUT_UP, 100, 100, 0, 0);
  EXPECT_EQ(gTrans.focalZ->target, 10.0f);
}

TEST_F(InputTest, TwoQuickPressesPanByTheScreenRegion) {
  SetTransFloat(gTrans.hAng, 0.0f, -90.0f);  // forward +y, right +x
  Settle();
  struct Case {
    int x, y, shift;
    float dx, dy;
  };
  // In the 500-pixel window the middle pans by nothing, 350 or 150 by 500, and points near an edge
  // by 1000. Screen y grows downwards, so y = 5 means forward. The point (99, 350) combines -1000
  // sideways with -500 backward, and Shift cuts 1000 to 250.
  const Case cases[] = {
      {250, 250, 0, 0, 0},   {490, 250, 0, 1000, 0},    {10, 250, 0, -1000, 0},
      {250, 5, 0, 0, 1000},  {250, 495, 0, 0, -1000},   {350, 150, 0, 500, 500},
      {490, 250, 1, 250, 0}, {99, 350, 0, -1000, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.shift ? " Shift" : ""));
    TimerAdvanceManualClock(kSecond);
    // The first click of the pair. The targets are read after it, so the difference belongs to the
    // second press alone.
    Click(GLUT_MIDDLE_BUTTON, c.x, c.y, c.shift);
    const float x = gTrans.focalX->target, y = gTrans.focalY->target;
    TimerAdvanceManualClock(300000);  // 0.3 s later
    InputMouseClick(GLUT_MIDDLE_BUTTON, GLUT_DOWN, c.x, c.y, c.shift, 0);
    // Pan before the Shift press turns the table view into the pivot view.
    EXPECT_NEAR(gTrans.focalX->target - x, c.dx, 1e-2);
    EXPECT_NEAR(gTrans.focalY->target - y, c.dy, 1e-2);
    InputMouseClick(GLUT_MIDDLE_BUTTON, GLUT_UP, c.x, c.y, c.shift, 0);
    Settle();
  }
  // Half a second apart is not a double click.
  TimerAdvanceManualClock(kSecond);
  Click(GLUT_LEFT_BUTTON, 490, 250);
  const float x = gTrans.focalX->target;
  // Measured from press to press, since Click takes no time.
  TimerAdvanceManualClock(500000);
  Click(GLUT_LEFT_BUTTON, 490, 250);
  EXPECT_EQ(gTrans.focalX->target, x);
}

TEST_F(InputTest, APlainDragTurnsTheHeadingAndCommitsOnRelease) {
  const float h = Val(gTrans.hAng), v = Val(gTrans.vAng);
  gMouse.lastClick = TimerNow() - 5 * kSecond;
  InputMouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 300, 0, 0);
  EXPECT_EQ(gMouse.down, 1);
  gLabelTimerCnt = 9;
  // The first of two moves: together they cover 100 pixels from the press at x = 100, so the drag
  // is counted from there and not from the latest position.
  HandleMouseDrags(150, 300);
  EXPECT_EQ(gLabelTimerCnt, 0);
  HandleMouseDrags(200, 300);
  // Forty ticks, about 1.3 s, let the dragged value catch up before it is read; the target is
  // examined only after the release.
  for (int i = 0; i < 40; i++) Tick();
  EXPECT_NEAR(Val(gTrans.hAng), h - 20.0f, 1e-3) << "0.2 degrees per pixel, right is negative";
  EXPECT_NEAR(Val(gTrans.vAng), v, 1e-4);
  InputMouseClick(GLUT_LEFT_BUTTON, GLUT_UP, 200, 300, 0, 0);
  EXPECT_EQ(gMouse.down, 0);
  // On release the dragged offset becomes part of the target. Otherwise the angle would glide back
  // to h during the following Settle.
  EXPECT_NEAR(gTrans.hAng->target, h - 20.0f, 1e-3);
  Settle();
  EXPECT_NEAR(Val(gTrans.hAng), h - 20.0f, 1e-3);
  EXPECT_NEAR(Val(gTrans.vAng), v, 1e-4);

  // Dragging upwards by 50 lowers the elevation by 10.
  const float v2 = Val(gTrans.vAng);
  // Makes sure there is room for a drop of 10 degrees. Upward movement counts as positive, so 50
  // pixels at a scale of -0.2 give -10.
  ASSERT_GT(v2, 20.0f);
  // More than six seconds have passed since the last press, so this one starts a drag and does not
  // pan.
  InputMouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 300, 0, 0);
  HandleMouseDrags(100, 250);
  for (int i = 0; i < 40; i++) Tick();
  InputMouseClick(GLUT_LEFT_BUTTON, GLUT_UP, 100, 250, 0, 0);
  Settle();
  EXPECT_NEAR(Val(gTrans.vAng), v2 - 10.0f, 1e-3);
  EXPECT_NEAR(Val(gTrans.hAng), h - 20.0f, 1e-3);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys and wheel of a Linux desktop

// GLUT reports Num Lock and each Shift, Ctrl, Alt and Super pressed alone as special keys.
// None of them is a key: paused, the pause holds (sound muted, labels hidden); running,
// nothing changes.
TEST_F(InputTest, AModifierOrLockKeyAloneDoesNothingAtAll) {
  const int codes[] = {GLUT_KEY_NUM_LOCK, GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R,
                       GLUT_KEY_CTRL_L,   GLUT_KEY_CTRL_R,  GLUT_KEY_ALT_L,
                       GLUT_KEY_ALT_R,    GLUT_KEY_SUPER_L, GLUT_KEY_SUPER_R};
  for (int code : codes) {
    SCOPED_TRACE(code);
    Key('P');
    ASSERT_EQ(gPauseMode, 1);
    gLabelTimerCnt = 77;
    // Goes through the GLUT callback and not through Special(), so the filtering done on the way
    // in is part of what is tested.
    HandleKeyboardSpecial(code, 10, 10);
    EXPECT_EQ(gPauseMode, 1);
    EXPECT_EQ(gLabelTimerCnt, 77);
    // A key that ends a pause leaves the label counter alone, so the 77 is still in place for the
    // second half of the round.
    Key('x');  // any real key ends the pause
    ASSERT_EQ(gPauseMode, 0);
    const float h = gTrans.hAng->target, d = gTrans.dist->target;
    HandleKeyboardSpecial(code, 10, 10);
    EXPECT_EQ(gLabelTimerCnt, 77) << "labels stay as they were";
    EXPECT_EQ(gTrans.hAng->target, h);
    EXPECT_EQ(gTrans.dist->target, d);
  }
  // '+' while paused: Shift's press leaves the pause alone; the '+' itself ends it.
  Key('P');
  SetTransFloat(gTrans.dist, 0.0f, 1000.0f);
  // Works although the program is paused, since Settle drives the floats itself. The distance is
  // at rest at 1000 before the keys arrive.
  Settle();
  HandleKeyboardSpecial(GLUT_KEY_SHIFT_L, 0, 0);
  Key('+', 1);
  EXPECT_EQ(gPauseMode, 0);
  EXPECT_EQ(gTrans.dist->target, 1000.0f) << "the key that ends a pause does nothing else";
}

// The program's clock counts from its own start; after 30 or 100 days of running, presses
// are still told apart to the microsecond.
TEST_F(InputTest, DoubleClicksAfterWeeksOfRunning) {
  SetTransFloat(gTrans.hAng, 0.0f, -90.0f);  // right is +x
  Settle();
  struct Case {
    uint64_t gap;  // microseconds between the presses
    bool doubleClick;
  };
  // 390000 and 410000 lie close on either side of the limit. A 32-bit float holding seconds could
  // not separate them here: its steps are 0.25 s after 30 days and a whole second after 100.
  const Case cases[] = {{300000, true}, {390000, true}, {410000, false}, {450000, false}};
  for (uint64_t days : {30ull, 100ull}) {
    // Readings that are no whole number of seconds, moving on between the presses.
    TimerUseManualClock(days * 86400ull * kSecond + 123457ull);
    for (int round = 0; round < 5; round++) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << days << " days, " << c.gap << " us, round " << round);
        // The extra 7919 microseconds per round shift the readings a little, so that rounding
        // would show up in at least some rounds if it took place.
        TimerAdvanceManualClock(kSecond + 7919ull * static_cast<uint64_t>(round));
        Click(GLUT_MIDDLE_BUTTON, 250, 250);  // the middle region pans by nothing
        const float x = gTrans.focalX->target;
        TimerAdvanceManualClock(c.gap);
        Click(GLUT_MIDDLE_BUTTON, 490, 250);
        EXPECT_NEAR(gTrans.focalX->target - x, c.doubleClick ? 1000.0f : 0.0f, 1e-2);
        Settle();
      }
    }
  }
}

// A wheel notch zooms like '-' (up) and '+' (down), as the "Reverse +/- Keys" preference turns
// them, with Shift's quarter steps; never a steady drift, and never the end of a pause.
TEST_F(InputTest, WheelNotchesZoomLikeTheMinusAndPlusKeys) {
  struct Case {
    int mode, direction, shift, reverse, paused;
    float factor;  // on dist (table, helicopter, motion match) or cameraZ (rail fan); 1: none
  };
  // The distance starts at 1000, so a plain notch gives 700 or about 1428.6. With Shift the
  // factors are 0.9 and its inverse, giving 900 or about 1111.1.
  const float in = 0.7f, out = 1.0f / 0.7f;
  const Case cases[] = {
      {VIEW_TABLE, 1, 0, 0, 0, in},          {VIEW_TABLE, -1, 0, 0, 0, out},
      {VIEW_TABLE, 1, 0, 1, 0, out},         {VIEW_TABLE, -1, 0, 1, 0, in},
      {VIEW_TABLE, 1, 1, 0, 0, 0.9f},        {VIEW_TABLE, -1, 1, 0, 0, 1.1111112f},
      {VIEW_TABLE, 1, 0, 0, 1, in},          {VIEW_HELICOPTER, -1, 0, 0, 0, out},
      {VIEW_MOTION_MATCH, 1, 0, 0, 1, in},   {VIEW_RAIL_FAN, 1, 0, 0, 0, in},
      {VIEW_ENGINE_RIDER, 1, 0, 0, 0, 1.0f}, {VIEW_CABOOSE_RIDER, -1, 0, 0, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " direction " << c.direction << " shift " << c.shift
                 << " reverse " << c.reverse << " paused " << c.paused);
    // The fourth field is the "+/-" reversal that the wheel obeys; the third, for the page keys,
    // stays 0.
    gKeyboard = {1.0f, 1.0f, 0, c.reverse};
    gViewMode = c.mode;
    SetTransFloat(gTrans.dist, 0.0f, 1000.0f);
    SetTransFloat(gTrans.cameraZ, 0.0f, 1000.0f);
    Settle();
    // Set after Settle and directly, without the 'P' key. Unlike a key, the notch zooms during the
    // pause, shows the labels and leaves the pause in force.
    gPauseMode = c.paused;
    gLabelTimerCnt = 40;
    InputMouseWheel(0, c.direction, c.shift);
    EXPECT_EQ(gPauseMode, c.paused);
    EXPECT_EQ(gLabelTimerCnt, 0);
    TransFloat* zoomed = c.mode == VIEW_RAIL_FAN ? gTrans.cameraZ : gTrans.dist;
    // The quantity that the current view does not zoom has to stay at exactly 1000. In the rider
    // views neither moves, which the factor 1 expresses for the distance.
    TransFloat* other = c.mode == VIEW_RAIL_FAN ? gTrans.dist : gTrans.cameraZ;
    EXPECT_NEAR(zoomed->target, 1000.0f * c.factor, 1e-2);
    EXPECT_EQ(other->target, 1000.0f);
    EXPECT_EQ(zoomed->velTo, 0.0f) << "no drift";
    gPauseMode = 0;
  }
  // The sideways wheel does nothing.
  gViewMode = VIEW_TABLE;
  const float d = gTrans.dist->target;
  InputMouseWheel(1, 1, 0);
  InputMouseWheel(1, -1, 0);
  EXPECT_EQ(gTrans.dist->target, d);
}

// Without a wheel callback GLUT reports notches as presses of buttons 3 and 4: they are no
// button, so they neither pan on a "double click", nor rebind a drag, nor pivot the view.
TEST_F(InputTest, WheelButtonsAreNoButtons) {
  SetTransFloat(gTrans.hAng, 0.0f, -90.0f);
  Settle();
  const float x = gTrans.focalX->target, y = gTrans.focalY->target;
  // Known bindings to start from, the ones a plain press in the table view makes; a wheel button
  // that rebound the drag would change them.
  SetTransFloatDrag(gTrans.hAng, 1, -0.2f);
  SetTransFloatDrag(gTrans.vAng, 2, -0.2f);
  for (int button : {3, 4, 5, 6}) {
    for (int shift : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "button " << button << " shift " << shift);
      gLabelTimerCnt = 9;
      // A tenth of a second between presses at the right edge: with a real button this would be a
      // double click and pan by up to 1000.
      TimerAdvanceManualClock(100000);
      Click(button, 490, 250, shift);
      TimerAdvanceManualClock(100000);
      // With Option a real press would bind the distance to axis 2, which the check on gTrans.dist
      // below would catch.
      InputMouseClick(button, GLUT_DOWN, 490, 250, shift, 1);
      // Looked at before the release, because a release would already have ended the pivot view.
      EXPECT_EQ(gViewMode, VIEW_TABLE);
      InputMouseClick(button, GLUT_UP, 490, 250, shift, 1);
      EXPECT_EQ(gTrans.focalX->target, x);
      EXPECT_EQ(gTrans.focalY->target, y);
      EXPECT_EQ(gTrans.hAng->dragAxis, 1);
      EXPECT_EQ(gTrans.vAng->dragAxis, 2);
      EXPECT_EQ(gTrans.dist->dragAxis, 0);
      EXPECT_EQ(gLabelTimerCnt, 9);
    }
  }
}

// Ctrl+Q ends the program with status 0, paused or not.
TEST_F(InputTest, CtrlQQuitsWithStatusZeroPausedOrNot) {
  // In this style the child process starts the test program anew and runs this test up to the
  // statement in question, instead of carrying on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 17 is the control code of Q, the seventeenth letter. The exit takes place in the child, so the
  // test goes on here with its state unchanged.
  EXPECT_EXIT(Key(17), testing::ExitedWithCode(0), "");
  Key('P');
  ASSERT_EQ(gPauseMode, 1);
  EXPECT_EXIT(Key(17), testing::ExitedWithCode(0), "");
  // The pause from above is still on, so this last case has both a pause and an open view choice
  // in the way of the key.
  gViewSelectMode = 1;
  EXPECT_EXIT(Key(17), testing::ExitedWithCode(0), "");
}
