/*
 * Runs a program in a child process, steers it from outside through shell tools, and measures the
 * pictures it puts on the screen. A test makes an install folder, starts the program there, sends
 * keys or menu clicks, and compares captures by shares of pixels. The install folder ties the
 * steps together: it holds the program, its collected output and the latest capture. E2EStartAs
 * has to succeed before keys or menus are used, because they address the window id it stores.
 * E2EStop reaps the child, then reads the output.
 */
#include "E2ESupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "TestSupport.h"

namespace fs = std::filesystem;

// The rectangle excludes x1 and y1 and is clipped to the picture on the right and bottom only, so
// x0 and y0 must not be negative. With a target of 255 and tol 40, channel values from 215 up
// match.
double Screenshot::ShareNear(int x0, int y0, int x1, int y1, int r, int g, int b, int tol) const {
  long hit = 0, all = 0;
  for (int y = y0; y < y1 && y < height; y++) {
    for (int x = x0; x < x1 && x < width; x++) {
      const unsigned char* p = At(x, y);
      all++;
      if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol)
        hit++;
    }
  }
  // A rectangle with no pixels, as in an empty screenshot, gives 0 instead of dividing by zero.
  return all ? static_cast<double>(hit) / all : 0.0;
}

int Screenshot::ColourCount(int x0, int y0, int x1, int y1) const {
  std::set<int> colours;
  for (int y = y0; y < y1 && y < height; y++) {
    for (int x = x0; x < x1 && x < width; x++) {
      const unsigned char* p = At(x, y);
      // Packs the upper four bits of each channel into one 12-bit key, so slight shading does not
      // count as a new colour: (255, 128, 7) becomes 0xF80, and so does (250, 130, 0).
      colours.insert(((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
    }
  }
  return static_cast<int>(colours.size());
}

std::string E2EMakeInstall() {
  const std::string dir = MakeTempFolder();
  fs::copy_file(FERROVANE_BINARY, dir + "Ferrovane");
  // Replaces the copied mode with read, write and execute for the owner, so the copy can be run
  // whatever the source's mode was.
  fs::permissions(dir + "Ferrovane", fs::perms::owner_all);
  return dir;
}

void E2ECopyShippedLibrary(const std::string& install) {
  fs::copy(FERROVANE_BUILD_LIBRARY, install + "Ferrovane-Library", fs::copy_options::recursive);
}

// Reads a binary PPM (P6) file.
static Screenshot ReadPPM(const std::string& path) {
  Screenshot s;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> s.width >> s.height >> maxval;
  // The extraction stops before the single whitespace byte that ends the header. Left unread, it
  // would shift every colour byte by one.
  in.get();
  // A maximum of 255 means one byte per channel, which the size computed below relies on. A
  // missing or garbled header ends here too.
  if (magic != "P6" || maxval != 255 || s.width <= 0 || s.height <= 0) return Screenshot{};
  s.rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
  in.read(reinterpret_cast<char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
  // A file shorter than its header promises sets the stream's fail state, so a partial picture is
  // dropped.
  if (!in) return Screenshot{};
  return s;
}

Screenshot E2EScreen(const std::string& install) {
  const std::string shot = install + "shot.ppm";
  // Eight bits per channel gives the maximum value of 255 that ReadPPM insists on.
  const std::string cmd = "import -window root -depth 8 ppm:" + shot + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return Screenshot{};
  return ReadPPM(shot);
}

// In the forked child: output to outPath, the start folder and the environment changed, then
// the program.
[[noreturn]] static void StartChild(const std::string& install, const std::string& outPath,
                                    const E2ELaunch& launch, const std::vector<std::string>& env) {
  // Opened before the folder changes, so a relative install path still resolves from the test's
  // own folder. Output from an earlier run in the same install is discarded.
  const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  // Standard error shares the descriptor and its file offset, so both streams land in one file
  // without overwriting each other.
  dup2(fd, 2);
  close(fd);
  // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
  // otherwise run or be flushed a second time.
  if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(126);
  // Set before the caller's changes are applied, so an entry in env can still replace or remove
  // it.
  setenv("XDG_DATA_HOME", (install + "user-data").c_str(), 1);
  for (const std::string& e : env) {
    // Only the first "=" separates name and value: "A=b=c" sets A to "b=c".
    const size_t eq = e.find('=');
    if (eq == std::string::npos) {
      unsetenv(e.c_str());
    } else {
      setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
  }
  const char* command = launch.command.c_str();
  // Returns only when the program could not be started; the child then ends with 127, as a shell
  // reports a command not found.
  execlp(command, command, static_cast<char*>(nullptr));
  _exit(127);
}

RunResult E2ERun(const std::string& install, double seconds) {
  RunResult r;
  const std::string outPath = install + "stdout.txt";
  const pid_t pid = fork();
  if (pid == 0) StartChild(install, outPath, {install + "Ferrovane", ""}, {});
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    // With WNOHANG the call returns 0 while the child runs, so a match means it has ended and been
    // reaped.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      r.exited = true;
      // An ending by signal is reported as a shell does: signal 11 gives 139.
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!r.exited) {
    r.shot = E2EScreen(install);
    kill(pid, SIGTERM);
    // Waits for the real end, so the file read below is complete and no zombie remains.
    waitpid(pid, &status, 0);
  }
  std::ifstream in(outPath);
  r.out.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return r;
}

void E2ESleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

std::string E2ECommandOutput(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  // A failed popen looks the same to the caller as a command that printed nothing.
  if (!f) return out;
  char buf[256];
  while (fgets(buf, sizeof(buf), f)) out += buf;
  pclose(f);
  return out;
}

bool E2EStart(E2EProgram* p, const std::string& install) { return E2EStart(p, install, {}); }

bool E2EStart(E2EProgram* p, const std::string& install, const std::vector<std::string>& env) {
  return E2EStartAs(p, install, {install + "Ferrovane", ""}, env);
}

bool E2EStartAs(E2EProgram* p, const std::string& install, const E2ELaunch& launch,
                const std::vector<std::string>& env) {
  p->install = install;
  p->title = launch.command;
  const std::string outPath = install + "stdout.txt";
  p->pid = fork();
  if (p->pid == 0) StartChild(install, outPath, launch, env);
  for (int i = 0; i < 400; i++) {  // 40 s: a sanitized build on a busy machine starts slowly
    int status = 0;
    if (waitpid(p->pid, &status, WNOHANG) == p->pid) {
      // The child ended before it was ready and has been reaped; clearing the pid keeps E2EStop
      // from signalling a number the system may reuse.
      p->pid = -1;
      return false;
    }
    std::ifstream in(outPath);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (out.find("Running trains...") != std::string::npos) {
      // The anchors demand the whole title, so windows that merely contain it are not taken.
      p->window =
          E2ECommandOutput("xdotool search --name '^" + p->title + "$' 2>/dev/null | head -1");
      // The id is pasted into the middle of later shell commands, where a trailing newline would
      // cut the command in two.
      while (!p->window.empty() && (p->window.back() == '\n' || p->window.back() == ' ')) {
        p->window.pop_back();
      }
      if (!p->window.empty()) {
        E2ESleep(1.5);  // the first frames
        return true;
      }
    }
    E2ESleep(0.1);
  }
  // After a timeout the pid is kept, so E2EStop can still end the child.
  return false;
}

void E2EKeys(const E2EProgram& p, const std::string& keys) {
  const std::string cmd =
      "xdotool key --delay 60 --window " + p.window + " " + keys + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "xdotool failed: %s\n", cmd.c_str());
}

Screenshot E2EShot(const E2EProgram& p) { return E2EScreen(p.install); }

bool E2EWaitForPicture(const E2EProgram& p, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const Screenshot s = E2EShot(p);
    // In a full 300 by 130 corner, 2 % means more than 780 of 39000 pixels with every channel at
    // 215 or above.
    if (s.Valid() && s.ShareNear(0, 0, 300, 130, 255, 255, 255, 40) > 0.02) return true;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) {
      return false;
    }
    E2ESleep(0.2);
  }
}

Screenshot E2ESettledShot(const E2EProgram& p, int x1, int y0, int y1) {
  Screenshot prev = E2EShot(p);
  Screenshot cur = prev;
  WaitFor(
      [&] {
        E2ESleep(1.0);
        cur = E2EShot(p);
        const bool still = ShotDifference(prev, cur, 0, y0, x1, y1, 24) < 0.01;
        // Moves the reference on, so each comparison covers about the last second, not all
        // movement since the first shot.
        prev = cur;
        return still;
      },
      30.0);
  return cur;
}

bool E2ERunning(E2EProgram* p) {
  // waitpid treats 0 and -1 as "any child" of a group or of the process, so a cleared pid must not
  // reach it.
  if (p->pid <= 0) return false;
  int status = 0;
  if (waitpid(p->pid, &status, WNOHANG) == p->pid) {
    p->pid = -1;
    p->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

std::string E2EStop(E2EProgram* p) {
  if (p->pid > 0) {
    kill(p->pid, SIGTERM);
    int status = 0;
    waitpid(p->pid, &status, 0);
    p->pid = -1;
  }
  std::ifstream in(p->install + "stdout.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double ShotDifference(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1,
                      int tol) {
  // Pictures of different sizes count as wholly different, so one failed capture beside a good one
  // does not pass for a still picture.
  if (a.width != b.width || a.height != b.height) return 1.0;
  long diff = 0, all = 0;
  for (int y = y0; y < y1 && y < a.height; y++) {
    for (int x = x0; x < x1 && x < a.width; x++) {
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      all++;
      if (std::abs(p[0] - q[0]) > tol || std::abs(p[1] - q[1]) > tol || std::abs(p[2] - q[2]) > tol)
        diff++;
    }
  }
  return all ? static_cast<double>(diff) / all : 0.0;
}

double TextDifference(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  if (!a.Valid() || !b.Valid()) return 0.0;
  long diff = 0, all = 0;
  // There is no clipping here, unlike in ShotDifference: the rectangle must lie inside both
  // pictures.
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      const bool tp = p[0] > 235 && p[1] > 235 && p[2] > 235;
      const bool tq = q[0] > 235 && q[1] > 235 && q[2] > 235;
      all++;
      // Adds one only when exactly one of the two pixels is white, so changes in the scenery
      // between darker colours are ignored.
      diff += tp != tq;
    }
  }
  return all ? static_cast<double>(diff) / static_cast<double>(all) : 0.0;
}

void Command(const std::string& cmd) {
  if (std::system((cmd + " 2>/dev/null").c_str()) != 0)
    std::fprintf(stderr, "failed: %s\n", cmd.c_str());
}

// Polls until done() holds, for at most seconds; true when it did.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    // Tested before the clock, so done() runs at least once even with a limit of 0. A slow done()
    // can stretch the wait past the limit.
    if (done()) return true;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) {
      return false;
    }
    E2ESleep(0.25);
  }
}

// ---------------------------------------------------------------------------------------------
// Menus. A freeglut menu is a window of its own named "freeglut menu", placed where the
// pointer was pressed; a submenu opens at its parent's right edge while the pointer rests on
// its entry, and an entry is chosen by clicking on it. Entries are rows of equal height inside
// a border of 2 pixels.

std::vector<MenuBox> VisibleMenus() {
  std::vector<MenuBox> menus;
  std::istringstream ids(
      E2ECommandOutput("xdotool search --onlyvisible --name '^freeglut menu$' 2>/dev/null"));
  std::string id;
  while (ids >> id) {
    std::istringstream geo(
        E2ECommandOutput("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
    MenuBox m;
    m.id = id;
    std::string line;
    while (std::getline(geo, line)) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      // Lines have the form "X=120", giving key "X" and value 120; keys other than the four below
      // are ignored.
      const int v = std::atoi(line.c_str() + eq + 1);
      if (key == "X") m.x = v;
      if (key == "Y") m.y = v;
      if (key == "WIDTH") m.w = v;
      if (key == "HEIGHT") m.h = v;
    }
    // A menu that closed between the search and this query yields no geometry, keeps its zero size
    // and is left out.
    if (m.w > 0 && m.h > 0) menus.push_back(m);
  }
  return menus;
}

// A menu that is visible now and was not in before.
bool NewMenu(const std::vector<MenuBox>& before, MenuBox* found) {
  for (const MenuBox& m : VisibleMenus()) {
    const bool known =
        std::any_of(before.begin(), before.end(), [&](const MenuBox& b) { return b.id == m.id; });
    if (!known) {
      *found = m;
      return true;
    }
  }
  return false;
}

void PointAtEntry(const MenuBox& m, const Entry& e) {
  // Takes off the border at top and bottom. A menu 104 high with 5 rows has rows of 20, so row 2,
  // counted from 0, is aimed at 2 + 50 = 52 below its top, the middle of the third row.
  const double rowH = (m.h - 4) / static_cast<double>(e.rows);
  const int x = m.x + std::min(40, m.w / 2);
  const int y = m.y + 2 + static_cast<int>(rowH * (e.row + 0.5));
  Command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

// Presses the right button at (x, y) of the window; returns the main menu that opened.
bool OpenMainMenu(const E2EProgram& p, int x, int y, MenuBox* menu) {
  // Has to be taken before the click, since NewMenu recognises the opened menu by its id being
  // absent from this list.
  const std::vector<MenuBox> before = VisibleMenus();
  // These coordinates are relative to the window, while PointAtEntry moves in screen coordinates.
  Command("xdotool mousemove --window " + p.window + " " + std::to_string(x) + " " +
          std::to_string(y) + " click 3");
  return WaitFor([&] { return NewMenu(before, menu); }, 15.0);
}

// Opens the menu at (x, y) of the window, follows the submenus of the path and clicks its
// last entry; true once the menus have closed.
bool ChooseFromMenu(const E2EProgram& p, int x, int y, const std::vector<Entry>& path) {
  MenuBox menu;
  if (!OpenMainMenu(p, x, y, &menu)) return false;
  // Handles every entry but the last, which is clicked rather than hovered over. The path must
  // hold at least one entry, because back() is called on it below.
  for (size_t i = 0; i + 1 < path.size(); i++) {
    // Taken anew at each level and before the pointer moves, so the menus already open are known
    // and only the submenu counts as new.
    const std::vector<MenuBox> before = VisibleMenus();
    PointAtEntry(menu, path[i]);
    MenuBox sub;
    if (!WaitFor([&] { return NewMenu(before, &sub); }, 15.0)) return false;
    menu = sub;
  }
  PointAtEntry(menu, path.back());
  E2ESleep(0.3);
  Command("xdotool click 1");
  return WaitFor([] { return VisibleMenus().empty(); }, 15.0);
}
