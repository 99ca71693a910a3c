// Driving the real program with the keyboard, as a user does, and measuring what the window
// shows: the throttle panel, the train moving, pause, and the view modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// A turnout indicator's colours: green while set to its straight path, amber when thrown.
bool IsIndicatorGreen(const unsigned char* p) { return p[1] > 200 && p[0] < 90 && p[2] < 90; }
bool IsIndicatorAmber(const unsigned char* p) {
  return p[0] > 225 && p[1] > 150 && p[1] < 245 && p[2] < 70;
}

struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0; }
};

// Where a thrown indicator sits: the pixels that are indicator green in one shot and not in
// the other, around the 20-pixel cell that holds most of them (a stray puff of smoke elsewhere
// does not widen the box), boxed and widened by a margin.
Box GreenLost(const Screenshot& before, const Screenshot& after) {
  constexpr int kCell = 20;
  std::vector<std::pair<int, int>> lost;
  std::map<std::pair<int, int>, int> cells;
  for (int y = 140; y < kWinH - 120; y++) {
    for (int x = 0; x < kWinW; x++) {
      if (IsIndicatorGreen(before.At(x, y)) && !IsIndicatorGreen(after.At(x, y))) {
        lost.emplace_back(x, y);
        cells[{x / kCell, y / kCell}]++;
      }
    }
  }
  if (lost.empty()) return Box{};
  const auto densest =
      std::max_element(cells.begin(), cells.end(),
                       [](const auto& l, const auto& r) { return l.second < r.second; });
  const int cx = densest->first.first * kCell + kCell / 2;
  const int cy = densest->first.second * kCell + kCell / 2;
  Box b{kWinW, kWinH, -1, -1};
  for (const auto& [x, y] : lost) {
    if (std::abs(x - cx) > 3 * kCell || std::abs(y - cy) > 3 * kCell) continue;
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  constexpr int kMargin = 12;
  return Box{std::max(0, b.x0 - kMargin), std::max(0, b.y0 - kMargin),
             std::min(kWinW - 1, b.x1 + kMargin), std::min(kWinH - 1, b.y1 + kMargin)};
}

int CountIn(const Screenshot& s, const Box& b, bool (*is)(const unsigned char*)) {
  int n = 0;
  for (int y = b.y0; y <= b.y1; y++) {
    for (int x = b.x0; x <= b.x1; x++) n += is(s.At(x, y));
  }
  return n;
}

class Driving : public testing::Test {
 protected:
  void SetUp() override {
    install_ = E2EMakeInstall();
    E2ECopyShippedLibrary(install_);
    if (StillPicture()) {
      // The plane and the balloon fly over the layout; without them only the trains' smoke
      // and the water move between two captures.
      const std::string models = install_ + "Ferrovane-Library/Layouts/2-Showcase.layout/Models/";
      RemoveTree(models + "Dynamic-x1");
      RemoveTree(models + "Dynamic-x2");
    }
    ASSERT_TRUE(E2EStart(&prog_, install_)) << E2EStop(&prog_);
  }
  virtual bool StillPicture() const { return false; }
  void TearDown() override {
    const std::string out = E2EStop(&prog_);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    RemoveTree(install_);
  }
  std::string install_;
  E2EProgram prog_;
};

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
  // From the table view through the five train views, then '1' back to the table view: each
  // choice changes the view line of the help text (third line, top left), which names the new
  // mode. Each train view shows another picture than the table view (two of them, the motion
  // match and the rail fan view, can show the same one while the trains are at rest), and '1'
  // leaves the last of them.
  const char* modes[] = {"2", "3", "4", "5", "6", "1"};
  Screenshot prev = table;
  for (const char* m : modes) {
    E2EKeys(prog_, std::string("space ") + m);
    E2ESleep(3.5);
    const Screenshot s = E2EShot(prog_);
    EXPECT_GT(TextDifference(prev, s, 0, 26, 300, 44), 0.01) << "view " << m;
    const Screenshot& other = m[0] == '1' ? prev : table;
    EXPECT_GT(ShotDifference(other, s, 0, 150, kWinW, kWinH - 120, 24), 0.2) << "view " << m;
    prev = s;
  }
  EXPECT_LT(TextDifference(table, prev, 0, 26, 300, 44), 0.01) << "'1' names the table view";
  // Home switches to the table view where the camera is; a second Home resets it.
  E2EKeys(prog_, "Home");
  E2ESleep(3.0);
  E2EKeys(prog_, "Home");
  E2ESleep(4.0);
  const Screenshot back = E2EShot(prog_);
  EXPECT_LT(TextDifference(table, back, 0, 26, 300, 44), 0.01) << "the table view's line";
  EXPECT_LT(ShotDifference(table, back, 0, 150, kWinW, kWinH - 120, 24), 0.1) << "the table view";
}

class DrivingStill : public Driving {
 protected:
  bool StillPicture() const override { return true; }
};

TEST_F(DrivingStill, TurnoutNumbersAndTrainNumbers) {
  const Screenshot before = E2EShot(prog_);
  // The showcase has twelve turnouts, so the first is "01". 'T' shows every label with its
  // flag for a while, so the shots to compare are the two taken while the labels show.
  E2EKeys(prog_, "t 0 1");
  E2ESleep(1.0);
  const Screenshot thrown = E2EShot(prog_);
  E2EKeys(prog_, "t 0 1");
  E2ESleep(1.0);
  const Screenshot back = E2EShot(prog_);
  const Box where = GreenLost(back, thrown);
  ASSERT_FALSE(where.Empty()) << "one indicator is not green while thrown";
  const int amberThrown = CountIn(thrown, where, IsIndicatorAmber);
  EXPECT_GT(amberThrown, CountIn(back, where, IsIndicatorAmber) + 4) << "it is amber";
  EXPECT_GE(CountIn(before, where, IsIndicatorGreen) + 4, CountIn(back, where, IsIndicatorGreen))
      << "and was green before";
  EXPECT_LE(CountIn(before, where, IsIndicatorAmber), CountIn(back, where, IsIndicatorAmber) + 4)
      << "not amber";

  // '2' selects the second train: the throttle keys now open its throttle.
  const int train2 = PanelTrain2Pixels(E2EShot(prog_));
  E2EKeys(prog_, "2 bracketright bracketright bracketright");
  E2ESleep(1.5);
  EXPECT_GT(PanelTrain2Pixels(E2EShot(prog_)), train2 + 20);
}

// Shift, Ctrl and Alt pressed alone are no keys: a paused train stays paused.
TEST_F(Driving, ModifierKeysAloneLeaveThePauseAlone) {
  E2EKeys(prog_, "bracketright bracketright bracketright bracketright bracketright p");
  E2ESleep(2.0);
  const int paused = PanelTrain1Pixels(E2EShot(prog_));
  E2EKeys(prog_, "Shift_L Control_L Alt_L Shift_R Control_R");
  E2ESleep(2.0);
  EXPECT_EQ(PanelTrain1Pixels(E2EShot(prog_)), paused) << "the trains stay still";
  E2EKeys(prog_, "x");
  EXPECT_TRUE(WaitFor([&] { return PanelTrain1Pixels(E2EShot(prog_)) > paused + 8; }, 15.0))
      << "a real key ends the pause and the train speeds up";
}

// The wheel zooms the table view in (up) and out (down) and leaves a pause alone.
TEST_F(DrivingStill, WheelZoomsAndLeavesThePauseAlone) {
  E2EKeys(prog_, "bracketright bracketright bracketright bracketright bracketright p");
  E2ESleep(3.0);
  const Screenshot before = E2EShot(prog_);
  const int paused = PanelTrain1Pixels(before);
  const std::string at = "xdotool mousemove --window " + prog_.window + " 650 400 ";
  Command(at + "click 4 click 4 click 4");
  E2ESleep(4.0);
  const Screenshot in = E2EShot(prog_);
  EXPECT_EQ(PanelTrain1Pixels(in), paused) << "still paused";
  const double zoomed = ShotDifference(before, in, 0, 150, kWinW, kWinH - 120, 24);
  EXPECT_GT(zoomed, 0.2) << "three notches up move the camera in";
  Command(at + "click 5 click 5 click 5");
  E2ESleep(4.0);
  const Screenshot out = E2EShot(prog_);
  const double back = ShotDifference(before, out, 0, 150, kWinW, kWinH - 120, 24);
  EXPECT_LT(back, zoomed / 3) << "three notches down take it back out";
  EXPECT_EQ(PanelTrain1Pixels(out), paused) << "still paused";
}

// Ctrl+Q ends the program with status 0, running or paused.
TEST_F(Driving, CtrlQQuitsWithStatusZero) {
  for (const char* before : {"", "p"}) {
    SCOPED_TRACE(before[0] ? "paused" : "running");
    if (before[0]) {
      ASSERT_TRUE(E2EStart(&prog_, install_)) << E2EStop(&prog_);
      E2EKeys(prog_, before);
      E2ESleep(1.0);
    }
    E2EKeys(prog_, "ctrl+q");
    ASSERT_TRUE(WaitFor([&] { return !E2ERunning(&prog_); }, 15.0)) << "still running";
    EXPECT_EQ(prog_.exitStatus, 0);
    const std::string out = E2EStop(&prog_);
    EXPECT_NE(out.find("Running trains..."), std::string::npos) << out;
  }
}
