// The model designer's window driven as a person would: ferrovane-designer copied beside a
// copy of the built library in a temporary folder, its per-user library in that folder too,
// started on a design file there, and worked with xdotool clicks, drags and keys. What it
// shows is read from captures of its window (the selected part's yellow outline gives the
// part's width on screen), what it does from its standard output and the files it writes.
// Panel places are the window's own (the panels stand at fixed places in a 1280 x 800 window).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "E2ESupport.h"
#include "TestSupport.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

// Places in the window (pixels from its top left).
constexpr int kAddMenuX = 109, kAddMenuY = 8;        // "Add" in the menu bar
constexpr int kAddConeX = 112, kAddConeY = 66;       // its "Cone" entry
constexpr int kRadius0DragX = 1188, kRadius0Y = 75;  // the first attribute's slider: Radius0
constexpr int kTreeRowX = 40, kTreeRowY = 78;        // the first row of the tree
constexpr int kAskSaveX = 576, kAskSaveCancelX = 692, kAskSaveY = 416;    // "Save changes to
                                                                          // Tower?" Save, Cancel
constexpr int kViewX0 = 300, kViewX1 = 900, kViewY0 = 20, kViewY1 = 745;  // the 3D view
constexpr int kStatusY0 = 750, kStatusY1 = 798;  // the budget and error line

static std::string DesignerInstall() {
  const std::string dir = MakeTempFolder();
  fs::copy_file(FERROVANE_DESIGNER, dir + "ferrovane-designer");
  fs::permissions(dir + "ferrovane-designer", fs::perms::owner_all);
  E2ECopyShippedLibrary(dir);
  return dir;
}

static std::string DesignerOutput(const E2EProgram& p) {
  std::ifstream in(p.install + "stdout.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static bool DesignerSaid(const E2EProgram& p, const std::string& line) {
  return DesignerOutput(p).find(line) != std::string::npos;
}

// The window whose title is "Ferrovane Designer - " and then matches the pattern (freeglut's
// windows carry no process id, so windows are found by their titles); "" when there is none.
static std::string DesignerWindowNamed(const std::string& pattern) {
  std::string id = E2ECommandOutput("xdotool search --name '^Ferrovane Designer - " + pattern +
                                    "$' 2>/dev/null | head -1");
  while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
  return id;
}

// Starts the designer on a design file and waits (up to 40 s) for its first frame.
static bool DesignerStart(E2EProgram* p, const std::string& install, const std::string& design) {
  p->install = install;
  const std::string outPath = install + "stdout.txt";
  fs::remove(outPath);  // the last run's lines
  p->pid = fork();
  if (p->pid == 0) {
    std::freopen(outPath.c_str(), "w", stdout);
    dup2(fileno(stdout), 2);
    setenv("XDG_DATA_HOME", (install + "user-data").c_str(), 1);
    const std::string program = install + "ferrovane-designer";
    execl(program.c_str(), program.c_str(), design.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (!WaitFor([&] { return DesignerSaid(*p, "Window ready") || !E2ERunning(p); }, 40.0)) {
    return false;
  }
  p->window = DesignerWindowNamed(fs::path(design).stem().string() + "( \\*)?");
  return E2ERunning(p) && !p->window.empty();
}

// The window's pixels now.
static Screenshot DesignerShot(const E2EProgram& p) {
  Screenshot s;
  const std::string file = p.install + "window.ppm";
  if (std::system(
          ("import -window " + p.window + " -depth 8 ppm:" + file + " 2>/dev/null").c_str()) != 0) {
    return s;
  }
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> s.width >> s.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) return Screenshot{};
  s.rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
  in.read(reinterpret_cast<char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
  return in ? s : Screenshot{};
}

// The columns and rows of the view where the selection's yellow outline shows; an empty box
// (x1 < x0) when nothing is outlined.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
static int BoxWidth(const Box& b) { return b.x1 >= b.x0 ? b.x1 - b.x0 + 1 : 0; }
static Box OutlineBox(const Screenshot& s) {
  Box b;
  for (int y = kViewY0; y < kViewY1 && y < s.height; y++) {
    for (int x = kViewX0; x < kViewX1 && x < s.width; x++) {
      const unsigned char* c = s.At(x, y);
      if (std::abs(c[0] - 255) > 40 || std::abs(c[1] - 216) > 40 || std::abs(c[2] - 25) > 40) {
        continue;
      }
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

// Polls the window until the outline's width satisfies ok; returns the last width seen.
static int WaitForOutline(const E2EProgram& p, const std::function<bool(int)>& ok) {
  int w = -1;
  WaitFor(
      [&] {
        w = BoxWidth(OutlineBox(DesignerShot(p)));
        return ok(w);
      },
      15.0);
  return w;
}

static void Click(const E2EProgram& p, int x, int y) {
  Command("xdotool mousemove --window " + p.window + " " + std::to_string(x) + " " +
          std::to_string(y) + " mousedown 1 sleep 0.15 mouseup 1");
  E2ESleep(0.2);
}

// Keys pressed with the pointer resting in the 3D view (the window has the keyboard there).
static void Keys(const E2EProgram& p, const std::string& keys) {
  Command("xdotool mousemove --window " + p.window + " 600 600 key --delay 80 " + keys);
  E2ESleep(0.2);
}

// Drags a slider to the right by steps of 10 pixels, with frames between the moves.
static void DragRight(const E2EProgram& p, int x, int y, int steps) {
  const std::string w = " --window " + p.window + " ";
  Command("xdotool mousemove" + w + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  E2ESleep(0.4);  // the press seen by a frame before the pointer moves
  for (int i = 1; i <= steps; i++) {
    Command("xdotool mousemove" + w + std::to_string(x + 10 * i) + " " + std::to_string(y));
    E2ESleep(0.06);
  }
  E2ESleep(0.4);
  Command("xdotool mouseup 1");
  E2ESleep(0.2);
}

static std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The number an attribute holds in a design file's text; -1 when it is not there.
static double AttrNumber(const std::string& text, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(name + "=\"([-0-9.]+)\""))) return -1.0;
  return std::atof(m[1].str().c_str());
}

// The steps of the test below (its assertions end them early; the test stops the program).
// A cone added from the menu, widened with its Radius0 slider, the step undone and redone,
// the question before unsaved edits are lost, saved with Ctrl+S and quit with Ctrl+Q; then the
// file opened again, its cone picked in the view, and the file changed on disk: the window
// follows a good change and keeps its model on screen through a broken one.
static void EditUndoSaveReopenFollow(E2EProgram& p, const std::string& install) {
  const std::string design = install + "work/Tower.design";
  ASSERT_TRUE(DesignerStart(&p, install, design)) << DesignerOutput(p);
  EXPECT_TRUE(DesignerSaid(p, "New design " + design));

  Click(p, kAddMenuX, kAddMenuY);
  Click(p, kAddConeX, kAddConeY);
  const int added = WaitForOutline(p, [](int w) { return w > 20; });
  ASSERT_GT(added, 20) << "the new cone is selected and outlined";

  // 100 pixels at 0.1 a pixel: Radius0 goes from 30 to 40.
  DragRight(p, kRadius0DragX, kRadius0Y, 10);
  const int widened = WaitForOutline(p, [&](int w) { return w > added * 1.15; });
  EXPECT_GT(widened, added * 1.15) << "from " << added;

  // One undo takes the whole drag back; either redo key brings it again.
  for (const char* redo : {"ctrl+shift+z", "ctrl+y"}) {
    Keys(p, "ctrl+z");
    EXPECT_NEAR(WaitForOutline(p, [&](int w) { return std::abs(w - added) <= 2; }), added, 2);
    Keys(p, redo);
    EXPECT_NEAR(WaitForOutline(p, [&](int w) { return std::abs(w - widened) <= 2; }), widened, 2)
        << redo;
  }

  // Unsaved edits: quitting asks first; Cancel keeps the window.
  Keys(p, "ctrl+q");
  E2ESleep(1.0);
  ASSERT_TRUE(E2ERunning(&p)) << DesignerOutput(p);
  Click(p, kAskSaveCancelX, kAskSaveY);

  Keys(p, "ctrl+s");
  ASSERT_TRUE(WaitFor([&] { return DesignerSaid(p, "Saved " + design); }, 10.0))
      << DesignerOutput(p);
  const std::string saved = ReadText(design);
  EXPECT_NE(saved.find("Shape=\"Cone\""), std::string::npos) << saved;
  EXPECT_NEAR(AttrNumber(saved, "Radius0"), 40.0, 1.0) << saved;
  Keys(p, "ctrl+q");
  ASSERT_TRUE(WaitFor([&] { return !E2ERunning(&p); }, 10.0)) << "saved: quits without asking";
  EXPECT_EQ(p.exitStatus, 0);

  // Opened again: the cone is in the tree and in the view, where a click picks it.
  ASSERT_TRUE(DesignerStart(&p, install, design)) << DesignerOutput(p);
  EXPECT_TRUE(DesignerSaid(p, "Opened " + design));
  Click(p, kTreeRowX, kTreeRowY);
  ASSERT_GT(WaitForOutline(p, [](int w) { return w > 20; }), 20) << "the cone, from the tree";
  const Box cone = OutlineBox(DesignerShot(p));
  Click(p, kViewX0 + 15, kViewY1 - 15);  // the ground in a corner: nothing there
  EXPECT_EQ(WaitForOutline(p, [](int w) { return w == 0; }), 0);
  Click(p, (cone.x0 + cone.x1) / 2, (cone.y0 * 2 + cone.y1 * 3) / 5);
  const int picked = WaitForOutline(p, [](int w) { return w > 20; });
  EXPECT_NEAR(picked, BoxWidth(cone), 2) << "the click in the view picks the cone";

  // Changed on disk: read again at once, the selection and the camera kept.
  std::string text =
      std::regex_replace(saved, std::regex("Radius0=\"[-0-9.]+\""), "Radius0=\"60\"");
  WriteFile(design, text);
  ASSERT_TRUE(WaitFor([&] { return DesignerSaid(p, "Reloaded " + design); }, 10.0))
      << DesignerOutput(p);
  const int reloaded = WaitForOutline(p, [&](int w) { return w > picked * 1.3; });
  EXPECT_GT(reloaded, picked * 1.3) << "radius 40 to 60";

  // A broken file: its ERROR line, and the model stays on screen.
  const Screenshot before = DesignerShot(p);
  WriteFile(design, "<Design Name=\"Tower\">\n  <Part Shape=\"Cone\" Radius0=\"60\"\n");
  ASSERT_TRUE(WaitFor([&] { return DesignerSaid(p, "ERROR: " + design); }, 10.0))
      << DesignerOutput(p);
  E2ESleep(0.5);
  const Screenshot after = DesignerShot(p);
  EXPECT_LT(ShotDifference(before, after, kViewX0, kViewY0, kViewX1, kViewY1, 24), 0.01);
  EXPECT_NEAR(BoxWidth(OutlineBox(after)), reloaded, 2);
  EXPECT_GT(after.ShareNear(kViewX0, kStatusY0, kViewX1, kStatusY1, 255, 89, 76, 40), 0.002)
      << "the ERROR line shows in red";
  EXPECT_TRUE(E2ERunning(&p));
}

TEST(DesignerWindow, EditsUndoSavesReopensAndFollowsTheFile) {
  const std::string install = DesignerInstall();
  E2EProgram p;
  EditUndoSaveReopenFollow(p, install);
  E2EStop(&p);  // also when a step above failed
  RemoveTree(install);
}

// What a window manager sends when the user closes a window.
static void CloseAsTheWindowManagerDoes(const std::string& window) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XCloseDisplay(d);
}

// Closed by the window manager with an edit unsaved, the window comes back asking; Save
// writes the file and ends the program.
static void CloseAskSave(E2EProgram& p, const std::string& install) {
  const std::string design = install + "Tower.design";
  ASSERT_TRUE(DesignerStart(&p, install, design)) << DesignerOutput(p);
  Click(p, kAddMenuX, kAddMenuY);
  Click(p, kAddConeX, kAddConeY);
  ASSERT_GT(WaitForOutline(p, [](int w) { return w > 20; }), 20);
  const std::string closed = p.window;
  CloseAsTheWindowManagerDoes(closed);
  ASSERT_TRUE(WaitFor(
      [&] {
        p.window = DesignerWindowNamed("Tower \\*");  // a new window, the edit unsaved
        return !p.window.empty() && p.window != closed;
      },
      20.0))
      << DesignerOutput(p);
  EXPECT_TRUE(E2ERunning(&p));
  EXPECT_FALSE(fs::exists(design)) << "nothing is written before the answer";
  // The new window has drawn (its second "Window ready"), and the question in it.
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::string out = DesignerOutput(p);
        return out.find("Window ready") != out.rfind("Window ready");
      },
      20.0));
  E2ESleep(0.5);
  Click(p, kAskSaveX, kAskSaveY);
  ASSERT_TRUE(WaitFor([&] { return !E2ERunning(&p); }, 10.0)) << DesignerOutput(p);
  EXPECT_EQ(p.exitStatus, 0);
  EXPECT_TRUE(DesignerSaid(p, "Saved " + design));
  EXPECT_NE(ReadText(design).find("Shape=\"Cone\""), std::string::npos);
}

TEST(DesignerWindow, ClosedWithUnsavedEditsAsksInANewWindow) {
  const std::string install = DesignerInstall();
  E2EProgram p;
  CloseAskSave(p, install);
  E2EStop(&p);
  RemoveTree(install);
}

// Places of the "Add to layout" dialog (File, "Add to Layout..."), centred in the window.
constexpr int kFileMenuX = 25, kFileMenuY = 8;
constexpr int kAddToLayoutY = 122;  // its entry in the File menu
constexpr int kFirstUserLayoutX = 470, kFirstUserLayoutY = 264;
constexpr int kPlaceXFieldX = 620, kPlaceXFieldY = 484;
constexpr int kPlaceButtonX = 444, kPlaceButtonY = 576;

// From the window alone: a saved design placed into one of the user's layouts, at the X typed
// into the dialog; the layout's model file holds it there.
static void PlaceIntoALayout(E2EProgram& p, const std::string& install) {
  const std::string layout = install + "user-data/ferrovane/Layouts/Mine.layout/";
  fs::create_directories(layout);
  fs::copy(install + "Ferrovane-Library/Layouts/1-Beginner Oval.layout", layout,
           fs::copy_options::recursive);
  const std::string design = install + "Signal Cabin.design";
  fs::copy_file(install + "Ferrovane-Library/Designs/Signal Cabin.design", design);
  ASSERT_TRUE(DesignerStart(&p, install, design)) << DesignerOutput(p);
  Click(p, kFileMenuX, kFileMenuY);
  Click(p, kFileMenuX + 35, kAddToLayoutY);
  E2ESleep(0.5);
  Click(p, kFirstUserLayoutX, kFirstUserLayoutY);
  Click(p, kPlaceXFieldX, kPlaceXFieldY);
  Command("xdotool key --window " + p.window + " ctrl+a BackSpace");
  Command("xdotool type --window " + p.window + " --delay 60 1234.5");
  E2ESleep(0.3);
  Click(p, kPlaceButtonX, kPlaceButtonY);
  const std::string model = layout + "Models/Signal Cabin.xml";
  ASSERT_TRUE(WaitFor([&] { return DesignerSaid(p, "Placed Signal Cabin in "); }, 10.0))
      << DesignerOutput(p);
  EXPECT_TRUE(DesignerSaid(p, model + " at 1234.5,0.0,0.0 turned 0.0")) << DesignerOutput(p);
  const std::string text = ReadText(model);
  EXPECT_NE(text.find("<xTran>1234.500</xTran>"), std::string::npos);
  EXPECT_NE(text.find("<PolygonList>"), std::string::npos);
  EXPECT_NE(text.find("</PolygonGeometry>"), std::string::npos);
}

TEST(DesignerWindow, PlacesADesignIntoAUserLayout) {
  const std::string install = DesignerInstall();
  E2EProgram p;
  PlaceIntoALayout(p, install);
  E2EStop(&p);
  RemoveTree(install);
}
