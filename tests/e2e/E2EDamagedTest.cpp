// Damaged layouts opened by the real program: the shipped showcase's track plan, its Config
// and model files cut, mangled, filled with junk, extreme numbers or sizes, and large generated
// plans. Whatever the damage, the program either starts and draws (it reaches "Running
// trains..." and a picture is on the screen) or it ends by itself with status 1 after its own
// "ERROR:" / "failed" lines, and for several damages the lines it prints are checked. It never
// crashes (a signal, a sanitizer report), and it never hangs: it reaches "Running trains..." or
// exits within the time limit. Every layout is generated here, deterministically (fixed seeds),
// beside symbolic links to the shipped textures, trains and sounds, as the layout the program
// opens at start (index 1 of the sorted layout folders).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// Running the program on one layout

// Longest time the program may take to reach "Running trains..." or end: generous for the
// sanitizer build on a busy machine; a program that takes longer hangs.
constexpr double kHangSeconds = 60.0;

struct DamagedRun {
  bool exited = false;      // ended by itself
  int status = -1;          // its exit status when it exited normally
  int signal = 0;           // the signal that ended it by itself (0: none)
  bool running = false;     // reached "Running trains..." and was still running afterwards
  bool drawn = false;       // a picture was on the screen
  bool killedByUs = false;  // ended by our SIGTERM (and nothing else)
  double seconds = 0.0;
  std::string out;  // standard output and standard error
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A frame was drawn: the help text (white) in the top-left corner of the window, or a scene of
// several colours (a damaged layout may put the camera where something hides the text). A
// window that was never drawn is one colour.
bool PictureDrawn(const Screenshot& s) {
  if (!s.Valid()) return false;
  return s.ShareNear(0, 0, 300, 130, 255, 255, 255, 40) > 0.01 ||
         s.ColourCount(0, 0, 1300, 800) >= 6;
}

// One started program. Unlike E2ERun, nothing waits out a fixed time: a case costs about the
// program's own start-up.
class DamagedChild {
 public:
  explicit DamagedChild(const std::string& install)
      : install_(install), start_(std::chrono::steady_clock::now()) {
    const std::string outPath = install + "stdout.txt";
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
      setenv("XDG_DATA_HOME", (install + "user-data").c_str(), 1);  // no per-user library
      const std::string bin = install + "Ferrovane";
      execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // True once the program has ended, has reached "Running trains...", or has hung.
  bool Settled() {
    if (Ended()) return true;
    started_ = ReadAll(install_ + "stdout.txt").find("Running trains...") != std::string::npos;
    return started_ || Elapsed() >= kHangSeconds;
  }

  // Looks at the screen when it started (drawShots), then ends it; the result.
  DamagedRun Finish(bool drawShots) {
    if (started_ && drawShots) {
      // The first frames; the sanitizer build draws slowly, so look a few times.
      for (int attempt = 0; attempt < 8 && !Ended(); attempt++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt == 0 ? 400 : 600));
        if (Ended()) break;
        if (PictureDrawn(E2EScreen(install_))) {
          r_.drawn = true;
          break;
        }
      }
    }
    if (!Ended()) {
      r_.running = started_;
      int status = 0;
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      r_.killedByUs = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    }
    r_.seconds = Elapsed();
    r_.out = ReadAll(install_ + "stdout.txt");
    return r_;
  }

 private:
  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  bool Ended() {
    if (r_.exited) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    r_.exited = true;
    if (WIFEXITED(status)) r_.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r_.signal = WTERMSIG(status);
    return true;
  }

  std::string install_;
  std::chrono::steady_clock::time_point start_;
  pid_t pid_ = -1;
  bool started_ = false;
  DamagedRun r_;
};

// ---------------------------------------------------------------------------------------------
// Layouts

const std::string kLibrary = std::string(FERROVANE_BUILD_LIBRARY) + "/";
const std::string kShowcase = kLibrary + "Layouts/2-Showcase.layout/";
const char* const kConfigNames[] = {"TrackMngr.xml", "SceneryMngr.xml", "TrainCarMngr.xml"};

struct Layout {
  std::string slif;
  std::map<std::string, std::string> config;  // Config/<name> -> text; a missing name: no file
  bool shippedModels = true;                  // Models/ links to the showcase's
  std::map<std::string, std::string> models;  // else Models/<name> -> text
};

Layout Showcase() {
  Layout l;
  l.slif = ReadAll(kShowcase + "Layout.slif");
  for (const char* name : kConfigNames) l.config[name] = ReadAll(kShowcase + "Config/" + name);
  return l;
}

bool SameLayout(const Layout& a, const Layout& b) {
  return a.slif == b.slif && a.config == b.config && a.shippedModels == b.shippedModels &&
         a.models == b.models;
}

// A fresh install whose layout at index 1 is l; the rest of the library links to the build's.
std::string MakeInstall(const Layout& l) {
  const std::string install = E2EMakeInstall();
  const std::string lib = install + "Ferrovane-Library/";
  fs::create_directories(lib + "Layouts");
  for (const char* entry : {"Config", "SLIF", "Textures", "Trains", "WavData"}) {
    fs::create_directory_symlink(kLibrary + entry, lib + entry);
  }
  fs::create_directory_symlink(kLibrary + "Layouts/1-Beginner Oval.layout",
                               lib + "Layouts/1-Beginner Oval.layout");
  const std::string dir = lib + "Layouts/2-Showcase.layout/";
  WriteFile(dir + "Layout.slif", l.slif);
  for (const auto& [name, text] : l.config) WriteFile(dir + "Config/" + name, text);
  if (l.shippedModels) {
    fs::create_directory_symlink(kShowcase + "Models", dir + "Models");
  } else {
    for (const auto& [name, text] : l.models) WriteFile(dir + "Models/" + name, text);
  }
  return install;
}

// ---------------------------------------------------------------------------------------------
// Damage

std::string RandomBytes(unsigned seed, size_t n) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string Cut(const std::string& s, size_t at) {
  return s.substr(0, at < s.size() ? at : s.size());
}

// Replaces the first count (all when count < 0) occurrences of from by to.
std::string Replace(std::string s, const std::string& from, const std::string& to, int count = -1) {
  size_t at = 0;
  for (int n = 0; count < 0 || n < count; n++) {
    at = s.find(from, at);
    if (at == std::string::npos) break;
    s.replace(at, from.size(), to);
    at += to.size();
  }
  return s;
}

// Sets the text of the first count (all when count < 0) <tag> elements, cycling through values.
std::string SetValues(std::string s, const std::string& tag, const std::vector<std::string>& values,
                      int count = -1) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  size_t at = 0;
  for (int n = 0; count < 0 || n < count; n++) {
    at = s.find(open, at);
    if (at == std::string::npos) break;
    const size_t from = at + open.size();
    const size_t to = s.find(close, from);
    if (to == std::string::npos) break;
    const std::string& v = values[static_cast<size_t>(n) % values.size()];
    s.replace(from, to - from, v);
    at = from + v.size();
  }
  return s;
}

// Inserts text before the first occurrence of anchor.
std::string InsertBefore(std::string s, const std::string& anchor, const std::string& text) {
  const size_t at = s.find(anchor);
  if (at != std::string::npos) s.insert(at, text);
  return s;
}

std::string ToCrLf(const std::string& s) { return Replace(s, "\n", "\r\n"); }

// The showcase plan without its terrain.
std::string WithoutTerrain(const std::string& s) {
  const size_t a = s.find("<Terrain>");
  const size_t b = s.find("</Terrain>");
  return s.substr(0, a) + s.substr(b + std::string("</Terrain>").size());
}

// The n-th (0-based) element <tag>...</tag>, whole.
std::string NthElement(const std::string& s, const std::string& tag, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; i++) {
    at = s.find("<" + tag + ">", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  const std::string close = "</" + tag + ">";
  return s.substr(at, s.find(close, at) + close.size() - at);
}

std::string Nest(const std::string& tag, int depth, const std::string& inside) {
  std::string s;
  for (int i = 0; i < depth; i++) s += "<" + tag + ">";
  s += inside;
  for (int i = 0; i < depth; i++) s += "</" + tag + ">";
  return s;
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.4f", v);
  return buf;
}

std::string Straight(double x0, double y0, double x1, double y1) {
  return "<StraightTrack><StartPosX>" + Num(x0) + "</StartPosX><StartPosY>" + Num(y0) +
         "</StartPosY><StartPosZ>0</StartPosZ><EndPosX>" + Num(x1) + "</EndPosX><EndPosY>" +
         Num(y1) +
         "</EndPosY><EndPosZ>0</EndPosZ><StartConnectsTo>1</StartConnectsTo>"
         "<EndConnectsTo>1</EndConnectsTo></StraightTrack>\n";
}

// A plan of rows of plain turnouts, each a 200-long straight and a 12-degree curve of radius
// 800 leaving its start, the next turnout's straight continuing the previous one.
std::string TurnoutPlan(int count) {
  const int perRow = 40;
  const int rows = (count + perRow - 1) / perRow;
  std::string s =
      "<?xml version=\"1.0\"?>\n<SimpleLayoutInterchangeFormat>\n<FileVersion>1"
      "</FileVersion>\n<Dimension><Width>" +
      Num(200.0 * perRow + 400) + "</Width><Height>" + Num(300.0 * rows + 400) +
      "</Height></Dimension>\n";
  for (int i = 0; i < count; i++) {
    const double x = 200.0 + 200.0 * (i % perRow);
    const double y = 300.0 + 300.0 * (i / perRow);
    s += "<Junction><Type>TurnoutTypePlain</Type><ID>" + std::to_string(i + 1) +
         "</ID><ComponentCount>2</ComponentCount>\n" + Straight(x, y, x + 200.0, y) +
         "<CurvedTrack><StartPosX>" + Num(x) + "</StartPosX><StartPosY>" + Num(y) +
         "</StartPosY><StartPosZ>0</StartPosZ><EndPosX>" + Num(x + 166.3294) +
         "</EndPosX><EndPosY>" + Num(y - 17.4819) +
         "</EndPosY><EndPosZ>0</EndPosZ>"
         "<StartAngle>0</StartAngle><ArcAngle>12</ArcAngle><Radius>800</Radius><CurveCenter>" +
         Num(x) + "," + Num(y - 800.0) + ",0</CurveCenter></CurvedTrack>\n</Junction>\n";
  }
  return s + "</SimpleLayoutInterchangeFormat>\n";
}

// A flex piece whose PointCount says declared and that lists given points on a gentle arc.
std::string FlexTrack(int id, int declared, int given) {
  std::string s = "<Track><ID>" + std::to_string(id) +
                  "</ID><FlexTrack><StartPosX>1000</StartPosX>"
                  "<StartPosY>4000</StartPosY><StartPosZ>0</StartPosZ><EndPosX>5000</EndPosX>"
                  "<EndPosY>4000</EndPosY><EndPosZ>0</EndPosZ><StartConnectsTo>1</StartConnectsTo>"
                  "<EndConnectsTo>1</EndConnectsTo><BezierCurvePoints><PointCount>" +
                  std::to_string(declared) + "</PointCount>";
  for (int i = 0; i < given; i++) {
    const double t = given > 1 ? static_cast<double>(i) / (given - 1) : 0.0;
    s += "<P>" + Num(1000.0 + 4000.0 * t) + "," + Num(4000.0 + 300.0 * t * (1.0 - t)) + ",0</P>";
  }
  return s + "</BezierCurvePoints></FlexTrack></Track>\n";
}

// A square terrain of n x n points, grid size 10.
std::string SquareTerrain(int n) {
  std::string s = "<Terrain><GridSize>10</GridSize><RowCount>" + std::to_string(n) +
                  "</RowCount><ColumnCount>" + std::to_string(n) + "</ColumnCount>\n";
  for (int r = 0; r < n; r++) {
    s += "<Row>";
    for (int c = 0; c < n; c++) {
      s += "<P>" + std::to_string(c * 10) + "," + std::to_string(r * 10) + "," +
           std::to_string((r * 7 + c * 3) % 20 - 15) + "</P>";
    }
    s += "</Row>\n";
  }
  return s + "</Terrain>\n";
}

// ---------------------------------------------------------------------------------------------
// The damages: each a change to the showcase plan or to the whole layout

using PlanDamage = std::function<std::string(const std::string&)>;
using LayoutDamage = std::function<void(Layout*)>;

std::string HugeCoordinates(const std::string& s) {
  std::string t = SetValues(s, "StartPosX", {"1e39", "-3.4e38", "nan", "-inf"}, 12);
  t = SetValues(t, "EndPosY", {"3.4e38", "99999999999999999999", "-1e30"}, 9);
  t = SetValues(t, "StartPosZ", {"1e38", "-1e38"}, 6);
  return SetValues(t, "CurveCenter", {"1e30,-1e30,0", "nan,nan,nan", "inf,0,-inf"}, 6);
}

std::string OddArcs(const std::string& s) {
  std::string t = SetValues(s, "Radius", {"0", "-800", "1e30", "nan", "1e-30"});
  t = SetValues(t, "ArcAngle", {"1e30", "-720", "0", "36000", "-1e-30"});
  return SetValues(t, "StartAngle", {"-1e30", "1e20", "inf"});
}

std::string ExtremeIDs(const std::string& s) {
  return SetValues(s, "ID",
                   {"2147483647", "-2147483648", "99999999999", "0", "-1", "-99999999999"});
}

std::string IgnoredCounts(const std::string& s) {
  std::string t = SetValues(s, "TrackCount", {"-2147483648"});
  t = SetValues(t, "FileVersion", {"99999999999999"});
  return SetValues(t, "ComponentCount", {"2147483647", "-5"});
}

std::string TallTerrain(const std::string& s) {
  return SetValues(
      s, "P", {"0,0,1e30", "50,0,-1e30", "100,0,nan", "0,0,40000", "0,0,-40000", "1e39,-1e39,0"},
      2000);
}

std::string GridAndDimensionZero(const std::string& s) {
  return SetValues(SetValues(SetValues(s, "GridSize", {"0"}), "Width", {"0"}), "Height", {"0"});
}

std::string GridAndDimensionNegative(const std::string& s) {
  return SetValues(SetValues(SetValues(s, "GridSize", {"-50"}), "Width", {"-6400"}), "Height",
                   {"-1e30"});
}

std::string GridAndDimensionHuge(const std::string& s) {
  return SetValues(SetValues(SetValues(s, "GridSize", {"1e30"}), "Width", {"3e38"}), "Height",
                   {"nan"});
}

std::string TerrainBeforeDimension(const std::string& s) {
  const std::string dim = NthElement(s, "Dimension", 0);
  return InsertBefore(Replace(s, dim, ""), "<Track>", dim);
}

std::string UnclosedTags(const std::string& s) {
  return Replace(Replace(s, "<StartPosX>", "<StartPosX", 3), "<Junction>", "<Junction", 1);
}

std::string EmptyPieces(const std::string& s) {
  return InsertBefore(
      s, "</SimpleLayoutInterchangeFormat>",
      "<Track></Track><Junction></Junction><Track><ID>900</ID><StraightTrack></StraightTrack>"
      "<CurvedTrack></CurvedTrack></Track>\n"
      "<Track><ID>901</ID><StraightTrack><StartConnectsTo>1</StartConnectsTo></StraightTrack>"
      "<CurvedTrack><EndConnectsTo>1</EndConnectsTo></CurvedTrack><FlexTrack></FlexTrack>"
      "<FlexTrack><BezierCurvePoints><PointCount>0</PointCount></BezierCurvePoints></FlexTrack>"
      "</Track>\n<Junction><ID>902</ID><StraightTrack></StraightTrack><CurvedTrack></CurvedTrack>"
      "</Junction><Dimension><Width>0</Width><Height>0</Height></Dimension>\n");
}

std::string JunkBetweenPieces(const std::string& s) {
  std::string t = s;
  t.insert(t.find("<Track>", t.size() / 2), RandomBytes(11, 4096));
  return t;
}

std::string LongTag(const std::string& s) {
  return InsertBefore(s, "<Track>", "<" + std::string(10000, 'T') + ">");
}

std::string DeepUnknownNesting(const std::string& s) {
  const std::string t = InsertBefore(s, "<Track>", Nest("Deep", 5000, "<Leaf>1,2,3</Leaf>"));
  return InsertBefore(t, "<StartPosX>", Nest("Inner", 3000, "x"));
}

std::string DeepKnownNesting(const std::string& s) {
  return InsertBefore(s, "<Track>", Nest("Track", 2000, Nest("Junction", 2000, "<ID>5</ID>")));
}

std::string Flex20000(const std::string& s) {
  return InsertBefore(s, "</SimpleLayoutInterchangeFormat>", FlexTrack(700, 20000, 20000));
}

// Carriage returns everywhere but between the declaration and the root tag, and no terrain
// (whose rows may not have anything between them).
std::string CrLfAfterRootNoTerrain(const std::string& s) {
  return Replace(ToCrLf(WithoutTerrain(s)), "\r\n", "", 1);
}

void ConfigCut(Layout* l) {
  for (auto& [name, text] : l->config) text = Cut(text, text.size() / 2);
}

void ConfigEmpty(Layout* l) {
  for (auto& [name, text] : l->config) text.clear();
}

void ConfigRandom(Layout* l) {
  unsigned seed = 21;
  for (auto& [name, text] : l->config) text = RandomBytes(seed++, 16384);
}

void ConfigCrLf(Layout* l) {
  for (auto& [name, text] : l->config) text = ToCrLf(text);
}

// One file cut, one of random bytes, one empty.
void ConfigMixed(Layout* l) {
  std::string& track = l->config["TrackMngr.xml"];
  track = Cut(track, track.size() - 20);
  l->config["SceneryMngr.xml"] = RandomBytes(24, 16384);
  l->config["TrainCarMngr.xml"].clear();
}

void ConfigExtremeNumbers(Layout* l) {
  std::string& sc = l->config["SceneryMngr.xml"];
  sc = SetValues(sc, "Color", {"1e39,-1e39,nan,-5"});
  sc = SetValues(sc, "MinMax", {"3e38,-3e38"});
  sc = SetValues(sc, "Position", {"inf,-inf,nan"});
  sc = SetValues(sc, "Visible", {"-2147483648"});
  std::string& tc = l->config["TrainCarMngr.xml"];
  tc = SetValues(tc, "TrackID", {"-2147483648", "2147483647", "99999999999"});
  tc = SetValues(tc, "Speed", {"1e30", "-1e30", "nan"});
  tc = SetValues(tc, "Active", {"-7", "2147483647", "0"});
}

void ConfigMangled(Layout* l) {
  std::string& tc = l->config["TrainCarMngr.xml"];
  const std::string train = NthElement(tc, "Train", 0);
  std::string trains, cars, labels;
  for (int i = 0; i < 200; i++) trains += train;
  for (int i = 0; i < 100; i++) cars += "<Car>BoxCar1</Car><Car>NoSuchCar</Car>";
  for (int i = 0; i < 1000; i++) labels += "<Label>T" + std::to_string(i) + "</Label>";
  tc = InsertBefore(Replace(tc, "<Car>Caboose1</Car>", cars, 1), "</TrainList>", trains);
  std::string& track = l->config["TrackMngr.xml"];
  track = InsertBefore(track, "<TrackShape>",
                       "<ToggleSwitch>" + labels + "<Label>" + std::string(300, 'L') +
                           "</Label></ToggleSwitch><TrackShape>Wobbly</TrackShape>");
  std::string& sc = l->config["SceneryMngr.xml"];
  sc = SetValues(sc, "TexPath", {std::string(500, 'p'), "../../../../../etc/passwd"});
  sc = SetValues(sc, "DispMode", {"SceneryUnderwater"});
  sc = InsertBefore(sc, "<Ground>", Nest("Deep", 3000, ""));
}

void NoConfigNoModels(Layout* l) {
  l->config.clear();
  l->shippedModels = false;
}

void DamagedModels(Layout* l) {
  l->shippedModels = false;
  const std::string station = ReadAll(kShowcase + "Models/Station.xml");
  l->models["Station.xml"] = Cut(station, station.size() / 2);
  l->models["Mill.xml"] = RandomBytes(31, 20000);
  l->models["Town.xml"] = "";
  l->models["Trestle.xml"] = ToCrLf(ReadAll(kShowcase + "Models/WaterTower.xml"));
  l->models["Set-1/Deep.xml"] = Nest("PolygonGeometry", 3000, "");
}

// The tracks the three trains stand on made zero-length, infinite and NaN, and the trains
// given speeds, so they move over them while the program runs.
void TrainsOnDamagedTrack(Layout* l) {
  std::string& s = l->slif;
  for (const std::string id : {"<ID>3</ID>", "<ID>17</ID>", "<ID>51</ID>"}) {
    const size_t at = s.find(id);
    if (at == std::string::npos) continue;
    const std::string track = s.substr(at, s.find("</Track>", at) - at);
    std::string bad = SetValues(SetValues(track, "EndPosX", {"nan"}), "StartPosY", {"1e39"});
    if (id == "<ID>51</ID>") {
      bad = SetValues(SetValues(track, "EndPosX", {"0"}), "StartPosX", {"0"});
      bad = SetValues(SetValues(bad, "EndPosY", {"0"}), "StartPosY", {"0"});
    }
    s.replace(at, track.size(), bad);
  }
  std::string& tc = l->config["TrainCarMngr.xml"];
  tc = SetValues(tc, "Speed", {"30", "-30", "30"});
}

// ---------------------------------------------------------------------------------------------
// Cases and their checks

enum class Outcome {
  kRunsOn,        // starts, draws, keeps running
  kFailsCleanly,  // ends with status 1 after its "ERROR:" / "failed" lines
};

// Where a case runs. Each start of the sanitizer build costs about 5 s (the GL start-up), so
// there the damages that leave the program running are met in a few layouts that carry many
// of them at once, and only some of the failing cases run; the normal build runs them all.
// FERROVANE_DAMAGED_ALL=1 runs every case in any build.
enum class Tier {
  kEvery,   // every build
  kNormal,  // the normal build
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

bool RunsHere(Tier tier) {
  const char* all = std::getenv("FERROVANE_DAMAGED_ALL");
  return tier == Tier::kEvery || !kSanitizerBuild || (all && std::string(all) == "1");
}

struct DamageCase {
  std::string name;
  std::function<Layout()> make;
  Outcome outcome;
  Tier tier;
  // Texts that must be in the output; "{slif}" stands for the path of the layout's plan.
  std::vector<std::string> lines;
};

const char kParseFailed[] =
    "ParseSLIFLayout() failed.\nERROR: Could not parse '{slif}'\n"
    "Please check your Ferrovane installation. Exiting...'\n";

void CheckRun(const DamageCase& c, const std::string& install, const DamagedRun& r) {
  SCOPED_TRACE(c.name);
  const std::string slif = install + "Ferrovane-Library/Layouts/2-Showcase.layout//Layout.slif";
  const std::string tail = r.out.size() > 3000 ? "..." + r.out.substr(r.out.size() - 3000) : r.out;
  const std::string how = r.exited ? (r.signal ? "signal " + std::to_string(r.signal)
                                               : "exit " + std::to_string(r.status))
                                   : (r.running ? "runs on" : "HANGS");
  std::printf("[ damaged  ] %-48s %5.1f s  %s\n", c.name.c_str(), r.seconds, how.c_str());
  // Never a crash, never a sanitizer report, never a hang.
  EXPECT_EQ(r.signal, 0) << tail;
  EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << tail;
  EXPECT_EQ(r.out.find("runtime error:"), std::string::npos) << tail;
  EXPECT_TRUE(r.exited || r.running)
      << "neither started nor ended within " << kHangSeconds << " s\n"
      << tail;
  if (c.outcome == Outcome::kRunsOn) {
    EXPECT_FALSE(r.exited) << "status " << r.status << "\n" << tail;
    EXPECT_TRUE(r.running) << tail;
    EXPECT_TRUE(r.drawn) << "no picture on the screen\n" << tail;
    EXPECT_TRUE(r.killedByUs) << tail;
  } else {
    EXPECT_TRUE(r.exited) << tail;
    EXPECT_EQ(r.status, 1) << tail;
    EXPECT_TRUE(r.out.find("ERROR:") != std::string::npos ||
                r.out.find("failed") != std::string::npos)
        << tail;
    EXPECT_EQ(r.out.find("Running trains..."), std::string::npos) << tail;
  }
  for (const std::string& line : c.lines) {
    const std::string want = Replace(line, "{slif}", slif);
    EXPECT_NE(r.out.find(want), std::string::npos) << "missing: " << want << "\n" << tail;
  }
}

// Runs the cases of this build: those expected to fail two at a time (they draw nothing, so
// they can share the screen), those expected to run on one at a time (their picture is looked
// at).
void RunCases(const std::vector<DamageCase>& all) {
  const Layout shipped = Showcase();
  std::vector<const DamageCase*> cases;
  for (const DamageCase& c : all) {
    if (RunsHere(c.tier)) cases.push_back(&c);
  }
  for (size_t i = 0; i < cases.size();) {
    size_t n = 1;
    if (cases[i]->outcome == Outcome::kFailsCleanly && i + 1 < cases.size() &&
        cases[i + 1]->outcome == Outcome::kFailsCleanly) {
      n = 2;
    }
    std::vector<std::string> installs;
    std::vector<std::unique_ptr<DamagedChild>> children;
    for (size_t k = 0; k < n; k++) {
      const Layout l = cases[i + k]->make();
      // A damage whose anchor text has gone from the showcase would test nothing.
      EXPECT_FALSE(SameLayout(l, shipped)) << cases[i + k]->name << ": the layout is undamaged";
      installs.push_back(MakeInstall(l));
      children.push_back(std::make_unique<DamagedChild>(installs.back()));
    }
    for (auto& child : children) {
      while (!child->Settled()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (size_t k = 0; k < n; k++) {
      CheckRun(*cases[i + k], installs[k], children[k]->Finish(n == 1));
      RemoveTree(installs[k]);
    }
    i += n;
  }
}

DamageCase PlanCase(const std::string& name, PlanDamage f, Outcome outcome, Tier tier,
                    std::vector<std::string> lines = {}) {
  return {name,
          [f] {
            Layout l = Showcase();
            l.slif = f(l.slif);
            return l;
          },
          outcome, tier, std::move(lines)};
}

// Several damages of the plan and of the layout in one layout.
DamageCase LayoutCase(const std::string& name, std::vector<PlanDamage> plan,
                      std::vector<LayoutDamage> layout, Outcome outcome, Tier tier,
                      std::vector<std::string> lines = {}) {
  return {name,
          [plan, layout] {
            Layout l = Showcase();
            for (const auto& f : plan) l.slif = f(l.slif);
            for (const auto& f : layout) f(&l);
            return l;
          },
          outcome, tier, std::move(lines)};
}

DamageCase GeneratedCase(const std::string& name, std::string slif, Outcome outcome, Tier tier,
                         std::vector<std::string> lines = {}) {
  return {name,
          [slif] {
            Layout l = Showcase();
            l.slif = slif;
            return l;
          },
          outcome, tier, std::move(lines)};
}

PlanDamage CutAt(size_t at) {
  return [at](const std::string& s) { return Cut(s, at); };
}

std::string TerrainReplaced(const std::string& s, const std::string& terrain) {
  const size_t a = s.find("<Terrain>");
  const size_t b = s.find("</Terrain>") + std::string("</Terrain>").size();
  return s.substr(0, a) + terrain + s.substr(b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(DamagedTrackPlan, TruncatedPlansFailCleanly) {
  const std::string plan = ReadAll(kShowcase + "Layout.slif");
  const size_t size = plan.size();
  const std::string eof = "ERROR: Reached unexpected end-of-file.\n";
  RunCases({
      PlanCase("cut at 0 (empty file)", CutAt(0), Outcome::kFailsCleanly, Tier::kEvery,
               {"GrabCheckNextToken('(null), 2') failed.\n" + std::string(kParseFailed)}),
      PlanCase("cut inside the declaration", CutAt(20), Outcome::kFailsCleanly, Tier::kNormal,
               {"GrabCheckNextToken('(null), 2') failed.\n" + std::string(kParseFailed)}),
      PlanCase("cut in mid terrain", CutAt(size / 3), Outcome::kFailsCleanly, Tier::kEvery,
               {"ParseTerrain() failed.\n" + std::string(kParseFailed)}),
      PlanCase("cut after the terrain", CutAt(plan.find("</Terrain>") + 10), Outcome::kFailsCleanly,
               Tier::kNormal, {eof + kParseFailed}),
      PlanCase("cut in a piece", CutAt(size - size / 20), Outcome::kFailsCleanly, Tier::kEvery,
               {kParseFailed}),
      PlanCase("cut in the closing tag", CutAt(size - 6), Outcome::kFailsCleanly, Tier::kEvery,
               {eof + kParseFailed}),
  });
}

TEST(DamagedTrackPlan, MalformedXML) {
  RunCases({
      PlanCase("straight closed as curve",
               [](const std::string& s) {
                 return Replace(s, "</StraightTrack>", "</CurvedTrack>", 1);
               },
               Outcome::kFailsCleanly, Tier::kEvery,
               {"ParseSection() failed.\nParseTrack() failed.\n" + std::string(kParseFailed)}),
      PlanCase("ID and Track closings swapped",
               [](const std::string& s) {
                 return Replace(Replace(s, "</Track>", "</ID>", 1), "<ID>1</ID>", "<ID>1</Track>",
                                1);
               },
               Outcome::kFailsCleanly, Tier::kNormal, {"ParseTrack() failed.\n", kParseFailed}),
      PlanCase("terrain closed misspelt",
               [](const std::string& s) { return Replace(s, "</Terrain>", "</Terain>"); },
               Outcome::kFailsCleanly, Tier::kNormal,
               {"ParseTerrain() failed.\n" + std::string(kParseFailed)}),
      PlanCase("terrain before dimension", TerrainBeforeDimension, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("unclosed tags", UnclosedTags, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("empty value element",
               [](const std::string& s) { return SetValues(s, "StartPosY", {""}, 1); },
               Outcome::kFailsCleanly, Tier::kEvery,
               {"XMLParseFloats() failed on input '</StartPosY>' for tag 'StartPosY'. Expected 1 "
                "floats but read 0 instead.\n",
                kParseFailed}),
      PlanCase("empty dimension",
               [](const std::string& s) { return SetValues(s, "Dimension", {""}); },
               Outcome::kFailsCleanly, Tier::kNormal,
               {"GrabCheckNextToken('<Width>, 2') failed.\n" + std::string(kParseFailed)}),
      PlanCase("empty type", [](const std::string& s) { return SetValues(s, "Type", {""}, 1); },
               Outcome::kFailsCleanly, Tier::kNormal, {"ParseJunction() failed.\n", kParseFailed}),
      PlanCase("empty pieces, tracks and junctions", EmptyPieces, Outcome::kRunsOn, Tier::kNormal),
      // A carriage return is a character of its own: between the declaration and the root tag
      // it stands where the root tag must be; inside the terrain, where a row must be.
      PlanCase("CR LF line ends", ToCrLf, Outcome::kFailsCleanly, Tier::kEvery,
               {"GrabCheckNextToken('<SimpleLayoutInterchangeFormat>, 2') failed.\n" +
                std::string(kParseFailed)}),
      PlanCase("CR LF line ends after the root tag",
               [](const std::string& s) { return Replace(ToCrLf(s), "\r\n", "", 1); },
               Outcome::kFailsCleanly, Tier::kNormal,
               {"ParseTerrain() failed.\n" + std::string(kParseFailed)}),
      PlanCase("CR LF line ends after the root tag, no terrain", CrLfAfterRootNoTerrain,
               Outcome::kRunsOn, Tier::kNormal),
      PlanCase("binary junk between pieces", JunkBetweenPieces, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("binary junk in a number",
               [](const std::string& s) {
                 std::string t = s;
                 t.insert(t.find("<StartPosX>") + 13, RandomBytes(12, 300));
                 return t;
               },
               Outcome::kFailsCleanly, Tier::kNormal, {kParseFailed}),
      PlanCase("random bytes", [](const std::string&) { return RandomBytes(13, 65536); },
               Outcome::kFailsCleanly, Tier::kEvery, {kParseFailed}),
      PlanCase("random bytes after the root tag",
               [](const std::string&) {
                 return "<?xml?><SimpleLayoutInterchangeFormat>" + RandomBytes(14, 65536);
               },
               Outcome::kFailsCleanly, Tier::kNormal, {kParseFailed}),
      PlanCase("a tag longer than a token", LongTag, Outcome::kRunsOn, Tier::kNormal,
               {"WARNING: XML token longer than 4095 characters was cut: '<TTT"}),
  });
}

TEST(DamagedTrackPlan, ExtremeNumbers) {
  const std::string tooMany =
      "FATAL ERROR: ScenerySetSize() received too many terrain points. Exiting...\n";
  RunCases({
      PlanCase("huge, infinite and NaN coordinates", HugeCoordinates, Outcome::kRunsOn,
               Tier::kNormal),
      PlanCase("zero, negative and huge radii and angles", OddArcs, Outcome::kRunsOn,
               Tier::kNormal),
      PlanCase("extreme track and turnout IDs", ExtremeIDs, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("grid size and dimension 0", GridAndDimensionZero, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("negative grid size and dimension", GridAndDimensionNegative, Outcome::kRunsOn,
               Tier::kNormal),
      PlanCase("huge grid size and dimension", GridAndDimensionHuge, Outcome::kRunsOn,
               Tier::kNormal),
      PlanCase("terrain heights beyond 16 bits", TallTerrain, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("huge counts that are ignored", IgnoredCounts, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("negative row count",
               [](const std::string& s) { return SetValues(s, "RowCount", {"-1"}); },
               Outcome::kFailsCleanly, Tier::kEvery, {tooMany}),
      PlanCase("rows times columns beyond the grid",
               [](const std::string& s) {
                 return SetValues(SetValues(s, "RowCount", {"2000000"}), "ColumnCount",
                                  {"2000000"});
               },
               Outcome::kFailsCleanly, Tier::kEvery, {tooMany}),
  });
}

TEST(DamagedTrackPlan, TerrainCountsDisagree) {
  const std::string terrainFailed = "ParseTerrain() failed.\n" + std::string(kParseFailed);
  RunCases({
      PlanCase("a row with a point more",
               [](const std::string& s) {
                 const std::string row = NthElement(s, "Row", 10);
                 return Replace(s, row, Replace(row, "</Row>", "<P>1,1,1</P></Row>"), 1);
               },
               Outcome::kFailsCleanly, Tier::kEvery, {terrainFailed}),
      PlanCase("a row with a point less",
               [](const std::string& s) {
                 const std::string row = NthElement(s, "Row", 10);
                 return Replace(s, row, row.substr(0, row.rfind("<P>")) + "</Row>", 1);
               },
               Outcome::kFailsCleanly, Tier::kNormal, {terrainFailed}),
      PlanCase("more rows than declared",
               [](const std::string& s) { return SetValues(s, "RowCount", {"96"}); },
               Outcome::kFailsCleanly, Tier::kNormal, {terrainFailed}),
      PlanCase("fewer rows than declared",
               [](const std::string& s) { return SetValues(s, "RowCount", {"98"}); },
               Outcome::kFailsCleanly, Tier::kEvery, {terrainFailed}),
      PlanCase("more columns declared than given",
               [](const std::string& s) { return SetValues(s, "ColumnCount", {"1000"}); },
               Outcome::kFailsCleanly, Tier::kNormal, {terrainFailed}),
      PlanCase("no rows nor columns declared",
               [](const std::string& s) {
                 return SetValues(SetValues(s, "RowCount", {"0"}), "ColumnCount", {"0"});
               },
               Outcome::kFailsCleanly, Tier::kNormal, {terrainFailed}),
      PlanCase(
          "a one-point terrain",
          [](const std::string& s) { return TerrainReplaced(s, SquareTerrain(1)); },
          Outcome::kRunsOn, Tier::kNormal),
      PlanCase(
          "a 600 x 600 terrain",
          [](const std::string& s) { return TerrainReplaced(s, SquareTerrain(600)); },
          Outcome::kRunsOn, Tier::kNormal),
  });
}

TEST(DamagedTrackPlan, LargePlans) {
  RunCases({
      GeneratedCase("1000 turnouts", TurnoutPlan(1000), Outcome::kRunsOn, Tier::kEvery),
      GeneratedCase("1001 turnouts", TurnoutPlan(1001), Outcome::kFailsCleanly, Tier::kEvery,
                    {"FATAL ERROR: NewTurnout() allocation failure. Exiting...\n"}),
      PlanCase("a flex piece with fewer points than declared",
               [](const std::string& s) {
                 return InsertBefore(s, "</SimpleLayoutInterchangeFormat>",
                                     FlexTrack(700, 2147483647, 5));
               },
               Outcome::kFailsCleanly, Tier::kEvery,
               {"ParseFlex() failed.\nParseTrack() failed.\n", kParseFailed}),
      PlanCase("a 20000-point flex piece", Flex20000, Outcome::kRunsOn, Tier::kNormal,
               {"WARNING: ParseFlex() encountered  20000 flex points.\n"}),
      PlanCase("deep unknown nesting", DeepUnknownNesting, Outcome::kRunsOn, Tier::kNormal),
      PlanCase("deep nesting of known tags", DeepKnownNesting, Outcome::kRunsOn, Tier::kNormal),
  });
}

TEST(DamagedConfig, ConfigAndModelFiles) {
  RunCases({
      LayoutCase("config files cut in the middle", {}, {ConfigCut}, Outcome::kRunsOn, Tier::kNormal,
                 {"ParseTrackConfig() failed to parse.\n",
                  "ParseSceneryConfig() failed to parse.\n",
                  "ParseTrainCarConfig() failed to parse.\n"}),
      LayoutCase("empty config files", {}, {ConfigEmpty}, Outcome::kRunsOn, Tier::kNormal,
                 {"SkipToThisTag('<TrackConfig>') failed.\n",
                  "SkipToThisTag('<SceneryConfig>') failed.\n",
                  "SkipToThisTag('<TrainCarConfig>') failed.\n"}),
      LayoutCase("random bytes as config files", {}, {ConfigRandom}, Outcome::kRunsOn,
                 Tier::kNormal),
      LayoutCase("CR LF config files", {}, {ConfigCrLf}, Outcome::kRunsOn, Tier::kNormal),
      LayoutCase("extreme numbers in config files", {}, {ConfigExtremeNumbers}, Outcome::kRunsOn,
                 Tier::kNormal),
      LayoutCase("config structure mangled", {}, {ConfigMangled}, Outcome::kRunsOn, Tier::kNormal,
                 {"WARNING: ParseTrainCarConfig() only 3 trains are run"}),
      LayoutCase("no config and no models", {}, {NoConfigNoModels}, Outcome::kRunsOn, Tier::kNormal,
                 {"LoadSceneryConfig() Failure: Could not open "}),
      LayoutCase("damaged model files", {}, {DamagedModels}, Outcome::kRunsOn, Tier::kNormal),
      LayoutCase("trains on damaged track, moving", {}, {TrainsOnDamagedTrack}, Outcome::kRunsOn,
                 Tier::kEvery),
  });
}

// The damages that leave the program running, many in one layout: the way the sanitizer
// build meets them all in a few starts.
TEST(DamagedLayout, ManyDamagesAtOnce) {
  RunCases({
      LayoutCase("numbers: coordinates, arcs, IDs, counts, heights",
                 {HugeCoordinates, OddArcs, ExtremeIDs, IgnoredCounts, TallTerrain},
                 {ConfigExtremeNumbers}, Outcome::kRunsOn, Tier::kEvery),
      LayoutCase("structure: order, nesting, long tag, grid",
                 {GridAndDimensionNegative, TerrainBeforeDimension, DeepUnknownNesting,
                  DeepKnownNesting, LongTag},
                 {ConfigMangled}, Outcome::kRunsOn, Tier::kEvery,
                 {"WARNING: XML token longer than 4095 characters was cut: '<TTT",
                  "WARNING: ParseTrainCarConfig() only 3 trains are run"}),
      LayoutCase("pieces: unclosed, empty, junk, 20000-point flex",
                 {UnclosedTags, EmptyPieces, JunkBetweenPieces, Flex20000},
                 {DamagedModels, ConfigMixed}, Outcome::kRunsOn, Tier::kEvery,
                 {"WARNING: ParseFlex() encountered  20000 flex points.\n",
                  "SkipToThisTag('<TrainCarConfig>') failed.\n"}),
      LayoutCase("CR LF plan and configs, huge dimension",
                 {GridAndDimensionHuge, CrLfAfterRootNoTerrain}, {ConfigCrLf}, Outcome::kRunsOn,
                 Tier::kEvery),
  });
}
