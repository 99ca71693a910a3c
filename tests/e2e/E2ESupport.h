// Runs the real program as a user would: a copy of the binary beside a library folder in a
// temporary folder, started under the test's X display, its standard output collected, its
// screen captured and measured.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // row after row from the top

  bool Valid() const { return width > 0 && height > 0; }
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
  // Share of pixels in the rectangle that are within tol of the colour on every channel.
  double ShareNear(int x0, int y0, int x1, int y1, int r, int g, int b, int tol) const;
  // Number of distinct colours (quantised to 4 bits per channel) in the rectangle.
  int ColourCount(int x0, int y0, int x1, int y1) const;
};

struct RunResult {
  bool exited = false;  // the program ended by itself within the time given
  int status = -1;      // its exit status when it did
  std::string out;      // its standard output
  Screenshot shot;      // the screen after the wait, when it was still running
};

// A fresh folder holding a copy of the program; returns its path, ending with "/".
std::string E2EMakeInstall();
// Copies the library the build assembled (generated content and library/) into
// install + "Ferrovane-Library/".
void E2ECopyShippedLibrary(const std::string& install);
// The whole screen now (captured through a file in install).
Screenshot E2EScreen(const std::string& install);
// What a shell command printed to its standard output.
std::string E2ECommandOutput(const std::string& cmd);
// Starts install + "Ferrovane", waits up to seconds (returns early when it exits), captures
// the screen if it still runs, then ends it. Every start, here and below, points the per-user
// library (XDG_DATA_HOME) at install + "user-data", which does not exist unless a test makes
// it, so the tests never see the library of whoever runs them.
RunResult E2ERun(const std::string& install, double seconds);

// A running program driven step by step.
struct E2EProgram {
  int pid = -1;
  std::string install;
  std::string title;    // its window's title: the command it was started with
  std::string window;   // X window id, empty until found
  int exitStatus = -1;  // its exit status once E2ERunning saw it end by itself (-1: killed)
};

// How the program is started: the command run, which is also the program's first argument
// and its window's title (found through PATH when it holds no "/"), and the folder it starts
// in (the test's own when empty).
struct E2ELaunch {
  std::string command;
  std::string folder;
};

// Starts the program and waits (up to 40 s) until its window exists and it has started.
bool E2EStart(E2EProgram* p, const std::string& install);
// The same with changes to the program's environment: "NAME=VALUE" sets a variable, a bare
// "NAME" removes it.
bool E2EStart(E2EProgram* p, const std::string& install, const std::vector<std::string>& env);
// The same, started as launch says; its output and screen captures still go to install.
bool E2EStartAs(E2EProgram* p, const std::string& install, const E2ELaunch& launch,
                const std::vector<std::string>& env);
// Waits (up to seconds) until the program has drawn: its help text shows in the top left. A
// busy machine can take seconds over the first frames after E2EStart returns.
bool E2EWaitForPicture(const E2EProgram& p, double seconds);
// Shots a second apart, for at most 30 s, until two in a row barely differ in the band of the
// screen from the left edge to x1 between rows y0 and y1 (under 1 % of its pixels by more than
// 24 on a channel): the camera has come to rest. Returns the last shot.
Screenshot E2ESettledShot(const E2EProgram& p, int x1, int y0, int y1);
// Sends keys (xdotool key names, e.g. "bracketright", "space", "2") to the window.
void E2EKeys(const E2EProgram& p, const std::string& keys);
// The whole screen now.
Screenshot E2EShot(const E2EProgram& p);
// True while the program runs (it has not ended by itself).
bool E2ERunning(E2EProgram* p);
// Ends the program and returns what it printed.
std::string E2EStop(E2EProgram* p);
// Waits for a number of seconds.
void E2ESleep(double seconds);
// Share of pixels that differ by more than tol on some channel between two shots, in a region.
double ShotDifference(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1,
                      int tol);
// Share of pixels in a region where one shot shows white text (the help text's colour) and the
// other does not; 0 when either shot is empty.
double TextDifference(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1);

// Runs a shell command (its errors hidden); says so on standard error when it failed.
void Command(const std::string& cmd);
// Polls until done() holds, for at most seconds; true when it did.
bool WaitFor(const std::function<bool()>& done, double seconds);

// Menus. A freeglut menu is a window of its own named "freeglut menu", placed where the
// pointer was pressed; a submenu opens at its parent's right edge while the pointer rests on
// its entry, and an entry is chosen by clicking on it. Entries are rows of equal height inside
// a border of 2 pixels.
struct MenuBox {
  std::string id;
  int x = 0, y = 0, w = 0, h = 0;  // screen coordinates
};
// One step along a menu path: the entry's row and the number of rows of its menu.
struct Entry {
  int row;
  int rows;
};
// The menus visible now.
std::vector<MenuBox> VisibleMenus();
// A menu that is visible now and was not in before.
bool NewMenu(const std::vector<MenuBox>& before, MenuBox* found);
// Moves the pointer onto an entry of a menu.
void PointAtEntry(const MenuBox& m, const Entry& e);
// Presses the right button at (x, y) of the window; returns the main menu that opened.
bool OpenMainMenu(const E2EProgram& p, int x, int y, MenuBox* menu);
// Opens the menu at (x, y) of the window, follows the submenus of the path and clicks its
// last entry; true once the menus have closed.
bool ChooseFromMenu(const E2EProgram& p, int x, int y, const std::vector<Entry>& path);
