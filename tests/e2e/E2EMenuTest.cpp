// The right-button menu and three driving behaviours of the real program, driven with the
// pointer and the keyboard as a user does, and measured on the window's picture: opening
// another layout, recolouring the ground, the table scenery, the label timer, the smoke of a
// running engine, reversing, and selecting the third train; and the installed program opening
// a layout of the per-user library.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace {

// The program's window is the screen less 100 in each direction, at the top left.
constexpr int kWinW = 1300;
constexpr int kWinH = 800;
// The part of the window below the help text and above the throttle panel.
constexpr int kSceneTop = 150;
constexpr int kSceneBottom = kWinH - 120;

struct Rect {
  int x0, y0, x1, y1;
};

// ---------------------------------------------------------------------------------------------
// Pictures

int CountIn(const Screenshot& s, const Rect& r,
            const std::function<bool(const unsigned char*)>& is) {
  int n = 0;
  for (int y = r.y0; y < r.y1 && y < s.height; y++) {
    for (int x = r.x0; x < r.x1 && x < s.width; x++) n += is(s.At(x, y));
  }
  return n;
}

double ShareIn(const Screenshot& s, const Rect& r,
               const std::function<bool(const unsigned char*)>& is) {
  const long all = static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
  return all > 0 ? static_cast<double>(CountIn(s, r, is)) / static_cast<double>(all) : 0.0;
}

struct Colour {
  double r = 0, g = 0, b = 0;
};

Colour MeanColour(const Screenshot& s, const Rect& r) {
  Colour c;
  long n = 0;
  for (int y = r.y0; y < r.y1; y++) {
    for (int x = r.x0; x < r.x1; x++) {
      const unsigned char* p = s.At(x, y);
      c.r += p[0];
      c.g += p[1];
      c.b += p[2];
      n++;
    }
  }
  if (n > 0) {
    c.r /= static_cast<double>(n);
    c.g /= static_cast<double>(n);
    c.b /= static_cast<double>(n);
  }
  return c;
}

// Labels, turnout numbers, flags and arrows are drawn unlit in pure red and pure blue.
bool IsLabelRed(const unsigned char* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool IsLabelBlue(const unsigned char* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }

// Smoke: light grey without a tint.
bool IsSmokeGrey(const unsigned char* p) {
  const int hi = std::max({p[0], p[1], p[2]});
  const int lo = std::min({p[0], p[1], p[2]});
  return lo >= 130 && hi - lo <= 24;
}

// A line of the help text: the share of pixels where one shot shows white text and the other
// does not.
double TextDifference(const Screenshot& a, const Screenshot& b, const Rect& r) {
  return TextDifference(a, b, r.x0, r.y0, r.x1, r.y1);
}

// The help text's second line names the layout.
const Rect kLayoutLine = {0, 15, 300, 29};
const Rect kScene = {0, kSceneTop, kWinW, kSceneBottom};

// The throttle panel: train k's speed line (its bar of '|') sits 20 + 26 (3 - k) pixels above
// the window's bottom, its throttle line (a bar of '_') 13 pixels higher; the bars start 50
// pixels in.
int SpeedBase(int train) { return kWinH - 20 - 26 * (3 - train); }
int PanelRowPixels(const Screenshot& s, int train) {
  const Rect r = {48, SpeedBase(train) - 24, 300, SpeedBase(train) + 3};
  return CountIn(s, r,
                 [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
}
int SpeedBarPixels(const Screenshot& s, int train) {
  const Rect r = {48, SpeedBase(train) - 11, 300, SpeedBase(train) + 1};
  return CountIn(s, r,
                 [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
}

// The horizontal shift (pixels, positive to the right) that best carries region r of a onto
// b: how the picture slides while the camera follows a train.
int HorizontalShift(const Screenshot& a, const Screenshot& b, const Rect& r, int range) {
  int best = 0;
  double bestCost = 1e300;
  for (int dx = -range; dx <= range; dx++) {
    double cost = 0;
    long n = 0;
    for (int y = r.y0; y < r.y1; y += 2) {
      for (int x = std::max(r.x0, r.x0 - dx); x < std::min(r.x1, r.x1 - dx); x += 2) {
        const unsigned char* p = a.At(x, y);
        const unsigned char* q = b.At(x + dx, y);
        cost += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
        n++;
      }
    }
    if (n > 0 && cost / static_cast<double>(n) < bestCost) {
      bestCost = cost / static_cast<double>(n);
      best = dx;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// The program

void CopyTree(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

bool StillRunning(const E2EProgram& p) {
  int status = 0;
  return p.pid > 0 && waitpid(p.pid, &status, WNOHANG) == 0;
}

std::string OutputSoFar(const E2EProgram& p) {
  std::ifstream in(p.install + "stdout.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes shots until two in a row, a second apart, barely differ in the scene (the camera has
// come to rest); returns the last.
Screenshot SettledShot(const E2EProgram& p) {
  return E2ESettledShot(p, kWinW, kSceneTop, kSceneBottom);
}

// The help text's third line names the view mode.
const Rect kViewLine = {0, 28, 300, 44};

// Chooses a view mode with the space bar and its digit; the shot once the help text names
// the new mode and the camera has come to rest.
Screenshot SwitchView(const E2EProgram& p, const std::string& digit) {
  const Screenshot before = E2EShot(p);
  E2EKeys(p, "space " + digit);
  WaitFor([&] { return TextDifference(before, E2EShot(p), kViewLine) > 0.01; }, 30.0);
  return SettledShot(p);
}

// The menus' rows.
constexpr Entry kOpenLayout = {0, 3};
constexpr Entry kPreferences = {1, 3};
constexpr Entry kSceneryColor = {0, 8};
constexpr Entry kDisplay = {4, 8};
constexpr Entry kTrainMomentum = {6, 8};
constexpr Entry kLabelTimer = {7, 8};
// The generated library's layouts, in name order.
constexpr Entry kBeginnerOval = {0, 4};
constexpr Entry kShowcase = {1, 4};

// Where the menus are opened: over the scene, with room for every submenu to the right.
constexpr int kMenuX = 300;
constexpr int kMenuY = 200;

// The plane and the balloon fly over the showcase and the oval; without them only smoke and
// water move in a picture of either.
void WithoutFlyers(const std::string& install) {
  for (const char* layout : {"1-Beginner Oval", "2-Showcase"}) {
    const std::string models = install + "Ferrovane-Library/Layouts/" + layout + ".layout/Models/";
    RemoveTree(models + "Dynamic-x1");
    RemoveTree(models + "Dynamic-x2");
  }
}

// Starts the program; on a loaded machine a sanitizer build can take longer to open its
// window than E2EStart waits, so a program still starting is given another minute.
bool StartPatiently(E2EProgram* p, const std::string& install, const E2ELaunch& launch,
                    const std::vector<std::string>& env) {
  if (E2EStartAs(p, install, launch, env)) return true;
  if (!StillRunning(*p)) return false;
  const bool started = WaitFor(
      [&] {
        if (OutputSoFar(*p).find("Running trains...") == std::string::npos) return false;
        std::istringstream ids(
            E2ECommandOutput("xdotool search --name '^" + p->title + "$' 2>/dev/null"));
        return static_cast<bool>(ids >> p->window);
      },
      60.0);
  if (started) E2ESleep(1.5);  // the first frames
  return started;
}

bool StartPatiently(E2EProgram* p, const std::string& install) {
  return StartPatiently(p, install, {install + "Ferrovane", ""}, {});
}

class E2EFixture : public testing::Test {
 protected:
  void SetUp() override {
    install_ = E2EMakeInstall();
    E2ECopyShippedLibrary(install_);
    WithoutFlyers(install_);
    ASSERT_TRUE(StartPatiently(&prog_, install_)) << E2EStop(&prog_);
  }
  void TearDown() override {
    EXPECT_TRUE(VisibleMenus().empty() || prog_.pid < 0);
    const std::string out = E2EStop(&prog_);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    RemoveTree(install_);
  }
  std::string install_;
  E2EProgram prog_;
};

class PopupMenu : public E2EFixture {};
class TrainKeys : public E2EFixture {};

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST_F(PopupMenu, RightButtonOpensTheMenuAndOpenLayoutLoadsTheChosenLayout) {
  const Screenshot start = SettledShot(prog_);
  ASSERT_TRUE(start.Valid());
  const size_t startOutput = OutputSoFar(prog_).size();

  // The right button opens the menu where it was pressed: a box of the menu's grey, with its
  // highlight white and its text black, where the scene was.
  MenuBox main;
  ASSERT_TRUE(OpenMainMenu(prog_, kMenuX, kMenuY, &main));
  EXPECT_NEAR(main.x, kMenuX, 3);
  EXPECT_NEAR(main.y, kMenuY, 3);
  EXPECT_GT(main.h, 3 * 15) << "three entries";
  const std::vector<MenuBox> before = VisibleMenus();
  PointAtEntry(main, kOpenLayout);  // the layout list opens beside it
  MenuBox layouts;
  ASSERT_TRUE(WaitFor([&] { return NewMenu(before, &layouts); }, 15.0));
  EXPECT_NEAR(layouts.x, main.x + main.w, 3);
  auto isMenu = [](const unsigned char* p) {
    const bool grey = std::abs(p[0] - 178) < 10 && std::abs(p[1] - 178) < 10 &&
                      std::abs(p[2] - 178) < 10;
    const bool white = p[0] > 245 && p[1] > 245 && p[2] > 245;
    const bool black = p[0] < 10 && p[1] < 10 && p[2] < 10;
    return grey || white || black;
  };
  const Rect box = {main.x + 3, main.y + 3, main.x + main.w - 3, main.y + main.h - 3};
  double shown = 0;
  WaitFor([&] { return (shown = ShareIn(E2EShot(prog_), box, isMenu)) > 0.9; }, 10.0);
  const double under = ShareIn(start, box, isMenu);
  EXPECT_GT(shown, 0.9) << "the menu's box";
  EXPECT_LT(under, 0.2) << "the scene there before";

  // "Open Layout" -> "1-Beginner Oval": the help text names it and the picture changes.
  PointAtEntry(layouts, kBeginnerOval);
  E2ESleep(0.3);
  Command("xdotool click 1");
  ASSERT_TRUE(WaitFor([] { return VisibleMenus().empty(); }, 15.0));
  Screenshot oval;
  EXPECT_TRUE(WaitFor(
      [&] {
        oval = E2EShot(prog_);
        return TextDifference(start, oval, kLayoutLine) > 0.02;
      },
      30.0))
      << "the help text's layout line";
  oval = SettledShot(prog_);
  const double ovalChange = ShotDifference(start, oval, 0, kSceneTop, kWinW, kSceneBottom, 24);
  EXPECT_GT(ovalChange, 0.25) << "another layout is drawn";
  ASSERT_TRUE(StillRunning(prog_)) << OutputSoFar(prog_);
  const std::string opened = OutputSoFar(prog_).substr(startOutput);
  for (const char* bad : {"ERROR", "Could not", "failed", "Failure"}) {
    EXPECT_EQ(opened.find(bad), std::string::npos) << opened;
  }

  // "Open Layout" -> "2-Showcase": the layout of the start, with its help line and picture.
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kOpenLayout, kShowcase}));
  Screenshot again;
  EXPECT_TRUE(WaitFor(
      [&] {
        again = E2EShot(prog_);
        return TextDifference(start, again, kLayoutLine) < 0.005;
      },
      30.0))
      << "the help text names the showcase again";
  again = SettledShot(prog_);
  const double backChange = ShotDifference(start, again, 0, kSceneTop, kWinW, kSceneBottom, 24);
  EXPECT_LT(backChange, 0.08) << "the showcase as at the start; the oval differed by "
                              << ovalChange;
  EXPECT_TRUE(StillRunning(prog_)) << OutputSoFar(prog_);
  E2EStop(&prog_);

  // The oval the menu opened is the one the program opens at start-up when it is second in
  // the list: same help line, same picture.
  const std::string other = E2EMakeInstall();
  E2ECopyShippedLibrary(other);
  WithoutFlyers(other);
  const std::string layoutDir = other + "Ferrovane-Library/Layouts/";
  CopyTree(layoutDir + "1-Beginner Oval.layout", layoutDir + "0-First.layout");
  E2EProgram first;
  ASSERT_TRUE(StartPatiently(&first, other)) << E2EStop(&first);
  const Screenshot reference = SettledShot(first);
  E2EStop(&first);
  RemoveTree(other);
  const double ovalLine = TextDifference(oval, reference, kLayoutLine);
  const double ovalPicture = ShotDifference(oval, reference, 0, kSceneTop, kWinW, kSceneBottom, 24);
  EXPECT_LT(ovalLine, 0.005) << "the help line names the beginner oval";
  EXPECT_LT(ovalPicture, 0.08) << "the beginner oval is drawn";
  std::printf(
      "menu box share %.3f (scene there %.3f); oval differs from the start %.3f and from the "
      "oval opened at start-up %.3f (help line %.4f); showcase again %.3f\n",
      shown, under, ovalChange, ovalPicture, ovalLine, backChange);
}

TEST_F(PopupMenu, SceneryColourEntriesRecolourTheGround) {
  // The ground beyond the left and the right of the layout, in the table view.
  const Rect left = {10, 200, 120, 600};
  const Rect right = {kWinW - 120, 200, kWinW - 10, 600};
  auto ground = [&](const Screenshot& s) {
    const Colour a = MeanColour(s, left), b = MeanColour(s, right);
    return Colour{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
  };
  // The ground once it no longer shows the colour it had (the colour changes from one frame
  // to the next, the camera stands still).
  auto recoloured = [&](const Colour& was) {
    Colour now = was;
    WaitFor(
        [&] {
          now = ground(E2EShot(prog_));
          return std::fabs(now.r - was.r) + std::fabs(now.g - was.g) + std::fabs(now.b - was.b) >
                 6.0;
        },
        15.0);
    E2ESleep(0.5);
    return ground(E2EShot(prog_));
  };
  const Colour start = ground(SettledShot(prog_));
  constexpr Entry kSnow = {3, 5};
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kSceneryColor, kSnow}));
  // White lets the ground texture and the light through unchanged: every other colour is
  // that, channel by channel, times the colour.
  const Colour snow = recoloured(start);
  EXPECT_GT(snow.r + snow.g + snow.b, start.r + start.g + start.b + 45.0)
      << "white snow is brighter than the layout's own colour";
  std::printf("ground: start %.1f %.1f %.1f, White Snow %.1f %.1f %.1f\n", start.r, start.g,
              start.b, snow.r, snow.g, snow.b);
  struct Case {
    const char* name;
    int row;
    double rgb[3];
  };
  const Case cases[] = {{"Brown Dirt", 2, {0.4, 0.2, 0.1}},
                        {"Gray Silt", 4, {0.5, 0.5, 0.6}},
                        {"Orange Sand", 1, {0.95, 0.64, 0.38}},
                        {"Green Grass", 0, {0.4, 0.5, 0.2}}};
  Colour g = snow;
  for (const Case& c : cases) {
    ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kSceneryColor, {c.row, 5}}))
        << c.name;
    g = recoloured(g);
    const double got[3] = {g.r, g.g, g.b};
    const double white[3] = {snow.r, snow.g, snow.b};
    for (int k = 0; k < 3; k++) {
      const double want = white[k] * c.rgb[k];
      EXPECT_NEAR(got[k], want, 0.25 * want + 5.0) << c.name << " channel " << k;
    }
    std::printf("ground: %-12s %.1f %.1f %.1f\n", c.name, g.r, g.g, g.b);
  }
}

TEST_F(PopupMenu, TableSceneryShowsTheTableAloneAndValleyLakeBringsTheValleyBack) {
  const Screenshot start = SettledShot(prog_);
  // Left of the layout the valley's ground; on the table alone, the empty background.
  const Rect strip = {0, kSceneTop, 120, kSceneBottom};
  auto isBackground = [](const unsigned char* p) {
    return std::abs(p[0] - 77) < 6 && std::abs(p[1] - 77) < 6 && std::abs(p[2] - 77) < 6;
  };
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kDisplay, {0, 8}}));  // Table
  WaitFor([&] { return ShareIn(E2EShot(prog_), strip, isBackground) > 0.6; }, 20.0);
  const Screenshot table = SettledShot(prog_);
  ASSERT_TRUE(
      ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kDisplay, {4, 8}}));  // Valley & Lake
  WaitFor([&] { return ShareIn(E2EShot(prog_), strip, isBackground) < 0.05; }, 20.0);
  const Screenshot lake = SettledShot(prog_);
  const double startBg = ShareIn(start, strip, isBackground);
  const double tableBg = ShareIn(table, strip, isBackground);
  const double lakeBg = ShareIn(lake, strip, isBackground);
  EXPECT_LT(startBg, 0.05);
  EXPECT_GT(tableBg, 0.6) << "the ground around the table is gone";
  EXPECT_LT(lakeBg, 0.05);
  const double tableChange = ShotDifference(start, table, 0, kSceneTop, kWinW, kSceneBottom, 24);
  const double lakeChange = ShotDifference(start, lake, 0, kSceneTop, kWinW, kSceneBottom, 24);
  EXPECT_GT(tableChange, 0.2);
  EXPECT_LT(lakeChange, 0.05) << "the showcase's own scenery mode again";
  std::printf(
      "background share: start %.3f table %.3f valley %.3f; picture change table %.3f valley %.3f\n",
      startBg, tableBg, lakeBg, tableChange, lakeChange);
}

TEST_F(PopupMenu, LabelTimerAlwaysOffHidesTheLabels) {
  auto labels = [](const Screenshot& s) {
    return CountIn(s, kScene, IsLabelRed) + CountIn(s, kScene, IsLabelBlue);
  };
  const int rest = labels(SettledShot(prog_));
  // 'T' shows the turnout numbers and their flags, the train numbers and the engines' flags.
  int shown = 0;
  E2EKeys(prog_, "t");
  EXPECT_TRUE(WaitFor([&] { return (shown = labels(E2EShot(prog_))) > rest + 1000; }, 20.0))
      << shown;
  E2EKeys(prog_, "t");

  ASSERT_TRUE(
      ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kLabelTimer, {0, 5}}));  // Always-Off
  E2EKeys(prog_, "t");
  int off = 0;
  for (int i = 0; i < 6; i++) {
    E2ESleep(0.5);
    off = std::max(off, labels(E2EShot(prog_)));
  }
  E2EKeys(prog_, "t");
  EXPECT_LE(off, rest + 50) << "no label while the timer is off; with it " << shown;

  // "Medium", the default, shows them again on the next key.
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kLabelTimer, {2, 5}}));
  int medium = 0;
  E2EKeys(prog_, "x");
  EXPECT_TRUE(WaitFor([&] { return (medium = labels(E2EShot(prog_))) > rest + 1000; }, 20.0))
      << medium;
  std::printf("label pixels: rest %d, after 'T' %d, always-off %d, medium again %d\n", rest, shown,
              off, medium);
}

// ---------------------------------------------------------------------------------------------
// Driving, in the motion match view: the camera follows the selected train from the south, so
// train 1, on the straight in front of the station, stands near the middle of the window with
// its engine ahead, its direction arrow level with it and its smoke rising above it.

namespace {

// Around and above train 1's engine, between the help text and the station's platform.
const Rect kAboveEngine = {500, 200, 900, 400};
// The band where the engine's direction arrow lies.
const Rect kArrowBand = {450, 360, 950, 405};
// The ground, the station and the houses in front of the train.
const Rect kForeground = {100, 450, 1200, 680};

// The arrow's red, also where the engine's faint haze of smoke veils it.
bool IsArrowRed(const unsigned char* p) {
  return p[0] >= 100 && p[1] <= 80 && p[2] <= 80 && p[0] >= 2 * std::max(p[1], p[2]);
}

// Pixels of the arrow band.
struct Mask {
  std::vector<std::pair<int, int>> px;
  double CentroidX() const {
    double sum = 0;
    for (const auto& q : px) sum += q.first;
    return px.empty() ? 0.0 : sum / static_cast<double>(px.size());
  }
};

// Where shot a shows the arrow's red and shot b does not: with the labels shown in both, the
// arrow of a alone (the engine's flag, the cars and the scenery are in both).
Mask RedOnlyIn(const Screenshot& a, const Screenshot& b) {
  Mask m;
  for (int y = kArrowBand.y0; y < kArrowBand.y1; y++) {
    for (int x = kArrowBand.x0; x < kArrowBand.x1; x++) {
      if (IsArrowRed(a.At(x, y)) && !IsArrowRed(b.At(x, y))) m.px.emplace_back(x, y);
    }
  }
  return m;
}

// The share of the mask's pixels next to which shot s shows the arrow's red.
double Cover(const Screenshot& s, const Mask& m) {
  int hit = 0;
  for (const auto& [x, y] : m.px) {
    bool red = false;
    for (int dy = -2; dy <= 2 && !red; dy++) {
      for (int dx = -2; dx <= 2 && !red; dx++) red = IsArrowRed(s.At(x + dx, y + dy));
    }
    hit += red;
  }
  return m.px.empty() ? 0.0 : static_cast<double>(hit) / static_cast<double>(m.px.size());
}

// Shows the labels with a key that does nothing else; the shot once they are drawn (the
// engine's flag and arrow make the band red).
Screenshot WithLabels(const E2EProgram& p) {
  E2EKeys(p, "x");
  WaitFor([&] { return CountIn(E2EShot(p), kArrowBand, IsLabelRed) >= 30; }, 20.0);
  E2ESleep(0.5);
  return E2EShot(p);
}

// How the foreground slides while the camera follows the running train: shots until it has
// moved by 6 pixels or more (15 s at most); the shift, negative to the left.
int ForegroundSlide(const E2EProgram& p) {
  const Screenshot a = E2EShot(p);
  int shift = 0;
  WaitFor(
      [&] {
        shift = HorizontalShift(a, E2EShot(p), kForeground, 100);
        return std::abs(shift) >= 6;
      },
      15.0);
  return shift;
}

// Waits until train 1's speed bar shows two bars (a speed of 1.5 or more).
bool WaitForTwoBars(const E2EProgram& p, int restBar) {
  return WaitFor([&] { return SpeedBarPixels(E2EShot(p), 1) > restBar + 13; }, 60.0);
}

}  // namespace

TEST_F(TrainKeys, RunningSteamEngineTrailsSmoke) {
  const Screenshot rest = SwitchView(prog_, "3");
  const int restBar = SpeedBarPixels(rest, 1);
  const int restGrey = CountIn(rest, kAboveEngine, IsSmokeGrey);
  E2EKeys(prog_, "bracketright bracketright bracketright bracketright bracketright");
  ASSERT_TRUE(WaitForTwoBars(prog_, restBar));
  E2ESleep(1.0);
  const Screenshot run = E2EShot(prog_);
  const int runGrey = CountIn(run, kAboveEngine, IsSmokeGrey);
  // At rest the engine only breathes a faint haze; past a speed of 1 it puffs grey smoke.
  EXPECT_LT(restGrey, 60);
  EXPECT_GT(runGrey, restGrey + 120);
  EXPECT_GT(runGrey, 4 * restGrey);
  std::printf("smoke grey pixels above the engine: rest %d, running %d\n", restGrey, runGrey);
}

TEST_F(TrainKeys, ReverseIsAcceptedAtRestAndRefusedWhileRunning) {
  const int restBar = SpeedBarPixels(SwitchView(prog_, "3"), 1);
  // Low momentum: the train gathers speed and stops in a third of the default time.
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kPreferences, kTrainMomentum, {0, 3}}));

  // At rest '\' turns the arrow round, and a second '\' turns it back.
  const Screenshot forward = WithLabels(prog_);
  E2EKeys(prog_, "backslash");
  Mask ahead, behind;  // the arrow before and after turning round
  EXPECT_TRUE(WaitFor(
      [&] {
        const Screenshot reversed = E2EShot(prog_);
        behind = RedOnlyIn(reversed, forward);
        ahead = RedOnlyIn(forward, reversed);
        return behind.px.size() >= 40 && ahead.px.size() >= 40;
      },
      20.0))
      << ahead.px.size() << " " << behind.px.size();
  ASSERT_GE(ahead.px.size(), 40u);
  ASSERT_GE(behind.px.size(), 40u);
  EXPECT_GT(std::fabs(ahead.CentroidX() - behind.CentroidX()), 25.0) << "it points the other way";
  E2EKeys(prog_, "backslash");
  double backAhead = 0, backBehind = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        const Screenshot s = E2EShot(prog_);
        backAhead = Cover(s, ahead);
        backBehind = Cover(s, behind);
        return backAhead > 0.6 && backBehind < 0.3;
      },
      20.0))
      << backAhead << " " << backBehind;
  // The arrow points the way the train will run; the picture slides the other way.
  const int expectedSign = ahead.CentroidX() > behind.CentroidX() ? -1 : 1;

  // Running, '\' changes nothing: the train runs on the same way.
  E2EKeys(prog_, "bracketright bracketright");
  ASSERT_TRUE(WaitForTwoBars(prog_, restBar));
  const int slideBefore = ForegroundSlide(prog_);
  E2EKeys(prog_, "backslash");
  E2ESleep(1.5);
  const int slideAfter = ForegroundSlide(prog_);
  const int runningBar = SpeedBarPixels(E2EShot(prog_), 1);
  EXPECT_GE(expectedSign * slideBefore, 6) << slideBefore;
  EXPECT_GE(expectedSign * slideAfter, 6) << "the train runs on the same way: " << slideAfter;
  EXPECT_GT(runningBar, restBar + 13) << "and keeps its speed";

  // Brought to rest, its arrow still points forward.
  E2EKeys(prog_, "BackSpace");
  ASSERT_TRUE(WaitFor([&] { return SpeedBarPixels(E2EShot(prog_), 1) <= restBar + 3; }, 60.0));
  SettledShot(prog_);
  const Screenshot stopped = WithLabels(prog_);
  const double stoppedAhead = Cover(stopped, ahead), stoppedBehind = Cover(stopped, behind);
  EXPECT_GT(stoppedAhead, stoppedBehind + 0.3) << "its arrow points ahead as before";
  std::printf(
      "arrow pixels: ahead %zu at x %.1f, turned %zu at x %.1f; turned back: cover %.2f / %.2f; "
      "after running: cover %.2f / %.2f; slide before '\\' %d, after %d\n",
      ahead.px.size(), ahead.CentroidX(), behind.px.size(), behind.CentroidX(), backAhead,
      backBehind, stoppedAhead, stoppedBehind, slideBefore, slideAfter);
}

TEST_F(TrainKeys, ThreeSelectsTheThirdTrain) {
  const Screenshot before = SettledShot(prog_);
  const int rows[3] = {PanelRowPixels(before, 1), PanelRowPixels(before, 2),
                       PanelRowPixels(before, 3)};
  // '3' selects the third train: the throttle keys now open its throttle, and only its.
  E2EKeys(prog_, "3 bracketright bracketright bracketright");
  Screenshot after;
  EXPECT_TRUE(WaitFor(
      [&] {
        after = E2EShot(prog_);
        return PanelRowPixels(after, 3) > rows[2] + 20;
      },
      30.0))
      << rows[2] << " -> " << PanelRowPixels(after, 3);
  EXPECT_LE(PanelRowPixels(after, 1), rows[0] + 8);
  EXPECT_LE(PanelRowPixels(after, 2), rows[1] + 8);
  std::printf("panel rows 1, 2, 3: before %d %d %d, after %d %d %d\n", rows[0], rows[1], rows[2],
              PanelRowPixels(after, 1), PanelRowPixels(after, 2), PanelRowPixels(after, 3));
}

// ---------------------------------------------------------------------------------------------
// The installed program: `cmake --install` into a fresh prefix, started through its link in
// PREFIX/bin/ from another folder, with a per-user library of its own (XDG_DATA_HOME).

namespace {

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command; its status and, through out, what it printed on both outputs.
int RunCommand(const std::string& cmd, std::string* out) {
  *out = E2ECommandOutput("(" + cmd + ") 2>&1; echo \"status=$?\"");
  const size_t at = out->rfind("status=");
  const int status = at == std::string::npos ? -1 : std::atoi(out->c_str() + at + 7);
  if (at != std::string::npos) out->erase(at);
  return status;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

// The installation holds the programs and the library in PREFIX/lib/ferrovane/, links to the
// program and the checker in PREFIX/bin/, a valid desktop entry starting the link, and the
// icon; the per-user library's layout, a copy of the beginner oval under white ground, comes
// fifth in "Open Layout", after the four shipped ones, and opens from its own folder: the help
// line names it, and the picture is the oval's with a brighter ground.
TEST(InstalledProgram, OpensALayoutOfThePerUserLibraryFromTheMenu) {
  namespace fs = std::filesystem;
  const std::string tmp = MakeTempFolder();
  const std::string prefix = tmp + "prefix with space";
  // Installing rewrites the build's install_manifest.txt: the one of a real installation is
  // put back afterwards.
  const std::string manifestPath = std::string(FERROVANE_BUILD_DIR) + "/install_manifest.txt";
  const bool hadManifest = fs::exists(manifestPath);
  const std::string savedManifest = hadManifest ? ReadFileText(manifestPath) : "";
  std::string out;
  const int installed = RunCommand("env -u DESTDIR " + Quoted(FERROVANE_CMAKE) + " --install " +
                                       Quoted(FERROVANE_BUILD_DIR) + " --prefix " + Quoted(prefix),
                                   &out);
  const std::string manifest = ReadFileText(manifestPath);
  if (hadManifest) {
    WriteFile(manifestPath, savedManifest);
  } else {
    fs::remove(manifestPath);
  }
  ASSERT_EQ(installed, 0) << out;

  const std::string app = prefix + "/lib/ferrovane/";
  for (const char* name :
       {"Ferrovane", "ferrovane-check", "ferrovane-import", "ferrovane-designer"}) {
    SCOPED_TRACE(name);
    const fs::path link = prefix + "/bin/" + name;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/ferrovane") / name);
    EXPECT_EQ(fs::canonical(link), fs::canonical(app + name));
  }
  EXPECT_TRUE(fs::is_regular_file(app + "FerrovaneKeepName"));
  EXPECT_TRUE(fs::is_regular_file(app + "Ferrovane-Library/Layouts/2-Showcase.layout/Layout.slif"));
  EXPECT_TRUE(fs::is_regular_file(app + "Ferrovane-Library/Textures/Track/Track.raw"));
  EXPECT_TRUE(fs::is_regular_file(prefix + "/share/icons/hicolor/scalable/apps/ferrovane.svg"));
  const std::string desktop = prefix + "/share/applications/ferrovane.desktop";
  const std::string entry = ReadFileText(desktop);
  EXPECT_NE(entry.find("\nExec=\"" + prefix + "/bin/Ferrovane\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=ferrovane\n"), std::string::npos) << entry;
  EXPECT_EQ(RunCommand("desktop-file-validate " + Quoted(desktop), &out), 0) << out;
  EXPECT_EQ(out, "") << "no warning or hint";
  // The designer's own entry.
  const std::string designerDesktop = prefix + "/share/applications/ferrovane-designer.desktop";
  const std::string designerEntry = ReadFileText(designerDesktop);
  EXPECT_NE(designerEntry.find("\nExec=\"" + prefix + "/bin/ferrovane-designer\"\n"),
            std::string::npos)
      << designerEntry;
  EXPECT_EQ(RunCommand("desktop-file-validate " + Quoted(designerDesktop), &out), 0) << out;
  EXPECT_EQ(out, "") << "no warning or hint";
  EXPECT_TRUE(fs::is_regular_file(app + "Ferrovane-Library/Designs/Water Tower.design"));
  for (const std::string& made : {prefix + "/bin/Ferrovane", prefix + "/bin/ferrovane-check",
                                  prefix + "/bin/ferrovane-import",
                                  prefix + "/bin/ferrovane-designer", desktop, designerDesktop}) {
    EXPECT_NE(("\n" + manifest + "\n").find("\n" + made + "\n"), std::string::npos)
        << made << " is listed for removal";
  }

  // The per-user library: the installed oval, copied, with a white ground. Without the
  // flyers (their folders left empty), the two ovals come to rest in their pictures.
  const std::string shippedOval = app + "Ferrovane-Library/Layouts/1-Beginner Oval.layout/";
  for (const char* flyers : {"Models/Dynamic-x1", "Models/Dynamic-x2"}) {
    RemoveTree(shippedOval + flyers);
    fs::create_directories(shippedOval + flyers);
  }
  const std::string mine = tmp + "data/ferrovane/Layouts/Snowy Oval.layout/";
  fs::create_directories(mine);
  CopyTree(shippedOval, mine);
  std::string scenery = ReadFileText(mine + "Config/SceneryMngr.xml");
  const size_t colour = scenery.find("<Color>");
  ASSERT_NE(colour, std::string::npos) << scenery;
  scenery.replace(colour, scenery.find("</Color>") - colour, "<Color>1.0,1.0,1.0,1.0");
  WriteFile(mine + "Config/SceneryMngr.xml", scenery);

  // The checker, through its link and from another folder, reads it with the installed
  // library's train cars.
  EXPECT_EQ(RunCommand("cd " + Quoted(tmp) + " && " + Quoted(prefix + "/bin/ferrovane-check") +
                           " " + Quoted(mine),
                       &out),
            0)
      << out;

  E2EProgram prog;
  ASSERT_TRUE(StartPatiently(&prog, tmp, {prefix + "/bin/Ferrovane", tmp},
                             {"XDG_DATA_HOME=" + tmp + "data"}))
      << E2EStop(&prog);
  const Screenshot start = E2EShot(prog);
  constexpr Entry kFirstOfFive = {0, 5};
  constexpr Entry kFifthOfFive = {4, 5};
  Screenshot shipped, snowy;
  ASSERT_TRUE(ChooseFromMenu(prog, kMenuX, kMenuY, {kOpenLayout, kFirstOfFive}));
  EXPECT_TRUE(
      WaitFor([&] { return TextDifference(start, E2EShot(prog), kLayoutLine) > 0.02; }, 30.0))
      << "the help line names the beginner oval";
  shipped = SettledShot(prog);
  ASSERT_TRUE(ChooseFromMenu(prog, kMenuX, kMenuY, {kOpenLayout, kFifthOfFive}));
  EXPECT_TRUE(
      WaitFor([&] { return TextDifference(shipped, E2EShot(prog), kLayoutLine) > 0.02; }, 30.0))
      << "the help line names the per-user layout";
  snowy = SettledShot(prog);
  const bool running = StillRunning(prog);
  const std::string printed = E2EStop(&prog);
  ASSERT_TRUE(running) << printed;
  for (const char* bad : {"ERROR", "WARNING: GetFileDefList", "failed", "Failure"}) {
    EXPECT_EQ(printed.find(bad), std::string::npos) << printed;
  }
  // The ground beside the oval, in the table view.
  const Rect left = {10, 200, 120, 600};
  const Colour before = MeanColour(shipped, left), after = MeanColour(snowy, left);
  // White lets the ground texture and the light through unchanged: brighter in every channel.
  EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 45.0) << "a white ground";
  EXPECT_GT(after.r, 1.2 * before.r);
  EXPECT_GT(after.g, 1.2 * before.g);
  EXPECT_GT(after.b, 1.2 * before.b);
  std::printf("ground beside the oval: shipped %.1f %.1f %.1f, per-user %.1f %.1f %.1f\n", before.r,
              before.g, before.b, after.r, after.g, after.b);
  RemoveTree(tmp);
}
