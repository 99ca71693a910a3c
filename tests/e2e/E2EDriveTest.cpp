// Driving the real program with the keyboard, as a user does, and measuring what the window
// shows: the throttle panel, the train moving, pause, and the view modes.
#include <gtest/gtest.h>

#include <string>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace {

// The program's window is the screen less 100 in each direction, at the top left.
constexpr int kWinW = 1300;
constexpr int kWinH = 800;

// Bright text pixels of the throttle panel rows of train 1 (its speed and target lines sit
// 72 and 85 pixels above the window's bottom; the bars start 50 pixels in).
int PanelTrain1Pixels(const Screenshot& s) {
  int n = 0;
  for (int y = kWinH - 100; y < kWinH - 62; y++) {
    for (int x = 48; x < 300; x++) {
      const unsigned char* p = s.At(x, y);
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  }
  return n;
}

// Bright text pixels of the throttle panel rows of train 2 (46 and 59 pixels above the bottom).
int PanelTrain2Pixels(const Screenshot& s) {
  int n = 0;
  for (int y = kWinH - 72; y < kWinH - 36; y++) {
    for (int x = 48; x < 300; x++) {
      const unsigned char* p = s.At(x, y);
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  }
  return n;
}

// Pixels in the amber of a turnout indicator set off its straight path.
int AmberPixels(const Screenshot& s) {
  int n = 0;
  for (int y = 140; y < kWinH - 120; y++) {
    for (int x = 0; x < kWinW; x++) {
      const unsigned char* p = s.At(x, y);
      n += p[0] > 225 && p[1] > 190 && p[1] < 245 && p[2] < 60;
    }
  }
  return n;
}

class Driving : public testing::Test {
 protected:
  void SetUp() override {
    install_ = E2EMakeInstall();
    E2ECopyShippedLibrary(install_);
    ASSERT_TRUE(E2EStart(&prog_, install_)) << E2EStop(&prog_);
  }
  void TearDown() override {
    const std::string out = E2EStop(&prog_);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    RemoveTree(install_);
  }
  std::string install_;
  E2EProgram prog_;
};

// Share of pixels in a region where one shot shows white text and the other does not.
double TextDifference(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  long diff = 0, all = 0;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      const bool tp = p[0] > 235 && p[1] > 235 && p[2] > 235;
      const bool tq = q[0] > 235 && q[1] > 235 && q[2] > 235;
      all++;
      diff += tp != tq;
    }
  }
  return all ? static_cast<double>(diff) / all : 0.0;
}

}  // namespace

TEST_F(Driving, ThrottleRaisesTheBarsAndTheTrainRuns) {
  const Screenshot rest = E2EShot(prog_);
  ASSERT_TRUE(rest.Valid());
  // The help text is drawn in the top left.
  EXPECT_GT(rest.ShareNear(0, 0, 300, 130, 255, 255, 255, 40), 0.02);
  const int restBars = PanelTrain1Pixels(rest);

  // Follow the train from the helicopter; at rest the picture barely changes.
  E2EKeys(prog_, "space 2");
  E2ESleep(3.5);
  const Screenshot a = E2EShot(prog_);
  E2ESleep(1.0);
  const Screenshot b = E2EShot(prog_);
  const double restChange = ShotDifference(a, b, 0, 150, kWinW, kWinH - 120, 24);

  E2EKeys(prog_, "bracketright bracketright bracketright bracketright bracketright");
  E2ESleep(4.0);
  const Screenshot c = E2EShot(prog_);
  E2ESleep(1.0);
  const Screenshot d = E2EShot(prog_);
  const double runChange = ShotDifference(c, d, 0, 150, kWinW, kWinH - 120, 24);
  EXPECT_GT(PanelTrain1Pixels(d), restBars + 40) << "throttle and speed bars";
  EXPECT_GT(runChange, 0.01);
  EXPECT_GT(runChange, 3.0 * restChange) << "rest " << restChange << " run " << runChange;

  // Backspace closes the throttle; the train comes to rest and the bars return.
  E2EKeys(prog_, "BackSpace");
  E2ESleep(5.0);
  const Screenshot e = E2EShot(prog_);
  EXPECT_LE(PanelTrain1Pixels(e), restBars + 8);
}

TEST_F(Driving, PauseHoldsTheTrainUntilTheNextKey) {
  E2EKeys(prog_, "bracketright bracketright bracketright bracketright bracketright p");
  E2ESleep(2.5);
  const int paused = PanelTrain1Pixels(E2EShot(prog_));
  E2ESleep(1.5);
  const int stillPaused = PanelTrain1Pixels(E2EShot(prog_));
  EXPECT_EQ(paused, stillPaused) << "the speed bar stands still while paused";
  E2EKeys(prog_, "x");  // any key ends the pause
  E2ESleep(2.5);
  EXPECT_GT(PanelTrain1Pixels(E2EShot(prog_)), stillPaused + 8) << "the train speeds up again";
}

TEST_F(Driving, ViewModesChangeThePictureAndTheHelpLine) {
  const Screenshot table = E2EShot(prog_);
  const char* modes[] = {"2", "3", "4", "5", "6"};
  for (const char* m : modes) {
    E2EKeys(prog_, std::string("space ") + m);
    E2ESleep(3.5);
    const Screenshot s = E2EShot(prog_);
    // The view line of the help text (third line, top left) names the new mode.
    EXPECT_GT(TextDifference(table, s, 0, 26, 300, 44), 0.01) << "view " << m;
    EXPECT_GT(ShotDifference(table, s, 0, 150, kWinW, kWinH - 120, 24), 0.2) << "view " << m;
  }
  // Home switches to the table view where the camera is; a second Home resets it.
  E2EKeys(prog_, "Home");
  E2ESleep(3.0);
  E2EKeys(prog_, "Home");
  E2ESleep(4.0);
  const Screenshot back = E2EShot(prog_);
  EXPECT_LT(TextDifference(table, back, 0, 26, 300, 44), 0.01) << "the table view's line";
  EXPECT_LT(ShotDifference(table, back, 0, 150, kWinW, kWinH - 120, 24), 0.1) << "the table view";
}

TEST_F(Driving, TurnoutNumbersAndTrainNumbers) {
  const Screenshot before = E2EShot(prog_);
  // The showcase has twelve turnouts, so the first is "01".
  E2EKeys(prog_, "t 0 1");
  E2ESleep(1.0);
  const Screenshot thrown = E2EShot(prog_);
  EXPECT_GT(AmberPixels(thrown), AmberPixels(before) + 20) << "the indicator turns amber";
  E2EKeys(prog_, "t 0 1");
  E2ESleep(1.0);
  EXPECT_LT(AmberPixels(E2EShot(prog_)), AmberPixels(thrown) - 20) << "and back to green";

  // '2' selects the second train: the throttle keys now open its throttle.
  const int train2 = PanelTrain2Pixels(E2EShot(prog_));
  E2EKeys(prog_, "2 bracketright bracketright bracketright");
  E2ESleep(1.5);
  EXPECT_GT(PanelTrain2Pixels(E2EShot(prog_)), train2 + 20);
}
