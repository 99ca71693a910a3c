// The layout checker's drawing (ferrovane-check --svg FILE), run as a user runs it: on a shipped
// layout and on a small plan of a straight, a turnout, dead ends and two ends left unjoined 30
// apart, alone and as a layout folder with its switch thrown and a train. The SVG it writes is
// read back with a small element reader and held against the checker's own report: well-formed,
// the table the layout's size, one line per segment (turnout pieces in their own colour), one
// label per switch and its current path, one bar per dead end, a ring at both ends of each near
// miss, the active trains where they stood before the run. The text report is the same with
// and without the drawing; a file that cannot be written fails the check with an error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kLibrary = std::string(FERROVANE_BUILD_LIBRARY) + "/";

// A straight (track 1) into a plain turnout at (400, 100) whose straight goes on as track 3 and
// whose 15-degree curve goes on as track 4; tracks 5 and 6 end 30 apart at right angles, so
// they do not join. Dead ends: the far ends of 1, 3 and 4 and both ends of 5 and 6.
const char* const kPlan =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimpleLayoutInterchangeFormat>\n"
    "<Dimension><Width>1000</Width><Height>600</Height></Dimension>\n"
    "<Track><ID>1</ID><StraightTrack><StartPosX>100</StartPosX><StartPosY>100</StartPosY>"
    "<StartPosZ>0</StartPosZ><EndPosX>400</EndPosX><EndPosY>100</EndPosY><EndPosZ>0</EndPosZ>"
    "<EndConnectsTo>2</EndConnectsTo></StraightTrack></Track>\n"
    "<Junction><Type>TurnoutTypePlain</Type><ID>2</ID><ComponentCount>2</ComponentCount>\n"
    "<StraightTrack><StartPosX>400</StartPosX><StartPosY>100</StartPosY><StartPosZ>0</StartPosZ>"
    "<EndPosX>550</EndPosX><EndPosY>100</EndPosY><EndPosZ>0</EndPosZ></StraightTrack>\n"
    "<CurvedTrack><StartPosX>529.4095</StartPosX><StartPosY>117.0371</StartPosY><StartPosZ>0</StartPosZ>"
    "<EndPosX>400</EndPosX><EndPosY>100</EndPosY><EndPosZ>0</EndPosZ><StartAngle>165</StartAngle>"
    "<ArcAngle>15</ArcAngle><Radius>500</Radius><CurveCenter>400,600,0</CurveCenter></CurvedTrack>\n"
    "</Junction>\n"
    "<Track><ID>3</ID><StraightTrack><StartPosX>550</StartPosX><StartPosY>100</StartPosY>"
    "<StartPosZ>0</StartPosZ><EndPosX>900</EndPosX><EndPosY>100</EndPosY><EndPosZ>0</EndPosZ>"
    "<StartConnectsTo>2</StartConnectsTo></StraightTrack></Track>\n"
    "<Track><ID>4</ID><StraightTrack><StartPosX>529.4095</StartPosX><StartPosY>117.0371</StartPosY>"
    "<StartPosZ>0</StartPosZ><EndPosX>722.5948</EndPosX><EndPosY>168.8009</EndPosY><EndPosZ>0</EndPosZ>"
    "<StartConnectsTo>2</StartConnectsTo></StraightTrack></Track>\n"
    "<Track><ID>5</ID><StraightTrack><StartPosX>600</StartPosX><StartPosY>300</StartPosY>"
    "<StartPosZ>0</StartPosZ><EndPosX>800</EndPosX><EndPosY>300</EndPosY><EndPosZ>0</EndPosZ>"
    "<EndConnectsTo>6</EndConnectsTo></StraightTrack></Track>\n"
    "<Track><ID>6</ID><StraightTrack><StartPosX>830</StartPosX><StartPosY>300</StartPosY>"
    "<StartPosZ>0</StartPosZ><EndPosX>830</EndPosX><EndPosY>500</EndPosY><EndPosZ>0</EndPosZ>"
    "<StartConnectsTo>5</StartConnectsTo></StraightTrack></Track>\n"
    "</SimpleLayoutInterchangeFormat>\n";

// The plan's layout folder: switch 1 thrown to the curve, an active train of two cars at the
// end of track 3 and an inactive one on track 1.
const char* const kTrackConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrackConfig><TrackShape>Simple</TrackShape>"
    "<ToggleSwitch><Label>1</Label></ToggleSwitch></TrackConfig>\n";
const char* const kTrainConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainCarConfig><TrainList>\n"
    "<Train><TrackID>3</TrackID><Active>1</Active><Speed>0</Speed><ExhaustType>Diesel</ExhaustType>"
    "<CarList><Car>BoxCar1</Car><Car>Switcher1</Car></CarList></Train>\n"
    "<Train><TrackID>1</TrackID><Active>0</Active><Speed>0</Speed><ExhaustType>Diesel</ExhaustType>"
    "<CarList><Car>BoxCar2</Car></CarList></Train>\n"
    "</TrainList></TrainCarConfig>\n";

CommandResult RunChecker(const std::string& args) {
  return RunCommand("\"" + std::string(FERROVANE_CHECKER) + "\" " + args);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

struct Pnt {
  float x, y;
};

bool Near(Pnt a, Pnt b, float tol = 0.1f) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// ---- The checker's report

struct ReportTrain {
  int cars = 0;
  bool active = false;
  Pnt rear = {0, 0};
};

struct Report {
  float width = -1, height = -1;
  int segments = -1;
  std::vector<std::string> labels;
  std::vector<Pnt> switches;
  std::vector<int> currPaths;
  std::vector<Pnt> deadEnds;
  std::vector<std::pair<Pnt, Pnt>> nearMisses;
  std::map<int, ReportTrain> trains;
};

Report ReadReport(const std::string& out) {
  Report r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    char label[16] = "";
    char state[16] = "";
    int a = 0, b = 0, c = 0, d = 0;
    Pnt p = {0, 0}, q = {0, 0};
    if (std::sscanf(line.c_str(), "Layout: %f x %f", &r.width, &r.height) == 2) {
    } else if (std::sscanf(line.c_str(), "Pieces: %d Segments: %d", &a, &r.segments) == 2) {
    } else if (std::sscanf(line.c_str(),
                           "Turnout T%15s at (%f, %f): %d paths, straight path %d, set to %d",
                           label, &p.x, &p.y, &a, &b, &c) == 6) {
      r.labels.push_back(label);
      r.switches.push_back(p);
      r.currPaths.push_back(c);
    } else if (std::sscanf(line.c_str(), "Dead end: track %d at (%f, %f)", &a, &p.x, &p.y) == 3) {
      r.deadEnds.push_back(p);
    } else if (std::sscanf(
                   line.c_str(),
                   " unjoined ends %*f apart: track %d at (%f, %f) and track %d at (%f, %f)", &a,
                   &p.x, &p.y, &b, &q.x, &q.y) == 6) {
      r.nearMisses.push_back({p, q});
    } else if (std::sscanf(
                   line.c_str(),
                   "Train %d: %d cars, %15[a-z], throttle %*f, rear car on track %d at (%f, %f)",
                   &a, &b, state, &d, &p.x, &p.y) == 6) {
      r.trains[a] = {b, std::string(state) == "active", p};
    }
  }
  return r;
}

// ---- The drawing, read back element by element

struct Element {
  std::string name;
  std::map<std::string, std::string> attrs;
  std::string text;  // the character data right after the start tag
};

struct Drawing {
  std::vector<Element> elements;
  std::string problem;  // empty when the tags nest and close properly under one svg root
};

Drawing ReadDrawing(const std::string& svg) {
  Drawing d;
  static const std::regex tag(
      R"(<(/?)([A-Za-z][\w:-]*)((?:\s+[\w:-]+\s*=\s*"[^"]*")*)\s*(/?)>|<\?[^>]*\?>|<[^>]*>)");
  static const std::regex attr(R"re(([\w:-]+)\s*=\s*"([^"]*)")re");
  std::vector<std::string> open;
  int roots = 0;
  size_t last = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    const std::string between = svg.substr(last, m.position(0) - last);
    last = m.position(0) + m.length(0);
    if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string::npos &&
        d.problem.empty()) {
      d.problem = "text outside the root: " + between;
    }
    if (m.str(0).compare(0, 2, "<?") == 0) continue;
    if (!m[2].matched) {
      if (d.problem.empty()) d.problem = "malformed tag " + m.str(0);
      continue;
    }
    const std::string name = m.str(2);
    if (m.length(1) > 0) {
      if (open.empty() || open.back() != name) {
        if (d.problem.empty())
          d.problem = "</" + name + "> closes " + (open.empty() ? "nothing" : open.back());
      } else {
        open.pop_back();
      }
      continue;
    }
    if (open.empty() && roots++ > 0 && d.problem.empty())
      d.problem = "a second root <" + name + ">";
    Element e;
    e.name = name;
    const std::string attrs = m.str(3);
    for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attr);
         a != std::sregex_iterator(); ++a) {
      e.attrs[a->str(1)] = a->str(2);
    }
    if (m.length(4) == 0) {
      open.push_back(name);
      const size_t end = svg.find('<', last);
      e.text = svg.substr(last, end == std::string::npos ? std::string::npos : end - last);
    }
    d.elements.push_back(e);
  }
  if (d.problem.empty() && !open.empty()) d.problem = "<" + open.back() + "> left open";
  if (d.problem.empty() && (d.elements.empty() || d.elements[0].name != "svg"))
    d.problem = "no svg root";
  return d;
}

bool HasClass(const Element& e, const std::string& cls) {
  const auto c = e.attrs.find("class");
  if (c == e.attrs.end()) return false;
  std::istringstream words(c->second);
  std::string w;
  while (words >> w) {
    if (w == cls) return true;
  }
  return false;
}

std::vector<const Element*> Marks(const Drawing& d, const std::string& name,
                                  const std::string& cls) {
  std::vector<const Element*> out;
  for (const Element& e : d.elements) {
    if (e.name == name && HasClass(e, cls)) out.push_back(&e);
  }
  return out;
}

float Num(const Element& e, const std::string& attr) {
  const auto a = e.attrs.find(attr);
  return a == e.attrs.end() ? NAN : std::strtof(a->second.c_str(), nullptr);
}

// Picture points back in layout units (the drawing flips y over the table's height).
Pnt LineEnd(const Element& e, int end, float height) {
  return end == 0 ? Pnt{Num(e, "x1"), height - Num(e, "y1")}
                  : Pnt{Num(e, "x2"), height - Num(e, "y2")};
}

std::vector<Pnt> PolylinePoints(const Element& e, float height) {
  std::vector<Pnt> pts;
  std::istringstream in(e.attrs.count("points") ? e.attrs.at("points") : "");
  std::string pair;
  while (in >> pair) {
    Pnt p = {0, 0};
    if (std::sscanf(pair.c_str(), "%f,%f", &p.x, &p.y) == 2) pts.push_back({p.x, height - p.y});
  }
  return pts;
}

// The stroke colour a style rule gives a class (".track { stroke: #303030; ... }").
std::string StrokeOf(const Drawing& d, const std::string& cls) {
  for (const Element& e : d.elements) {
    if (e.name != "style") continue;
    std::smatch m;
    if (std::regex_search(e.text, m,
                          std::regex("\\." + cls + "\\s*\\{[^}]*stroke:\\s*([^;}\\s]+)")))
      return m.str(1);
  }
  return "";
}

// A colour "#rrggbb" (or "red") that reads as red: strong red, little green or blue.
bool IsRed(const std::string& colour) {
  if (colour == "red") return true;
  unsigned rgb = 0;
  if (colour.size() != 7 || std::sscanf(colour.c_str(), "#%6x", &rgb) != 1) return false;
  return (rgb >> 16) >= 0xc0 && ((rgb >> 8) & 0xff) <= 0x40 && (rgb & 0xff) <= 0x40;
}

// The expected points left without a drawn point at the same place (each drawn point used once).
std::vector<Pnt> Unmatched(std::vector<Pnt> expected, std::vector<Pnt> got) {
  std::vector<Pnt> missing;
  for (const Pnt& p : expected) {
    auto it = std::find_if(got.begin(), got.end(), [&](const Pnt& g) { return Near(p, g); });
    if (it == got.end()) {
      missing.push_back(p);
    } else {
      got.erase(it);
    }
  }
  return missing;
}

std::string Describe(const std::vector<Pnt>& pts) {
  std::string s;
  for (const Pnt& p : pts) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return s;
}

class CheckerDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    plan_ = dir_ + "Plan.slif";
    WriteFile(plan_, kPlan);
    folder_ = dir_ + "Plan.layout";
    WriteFile(folder_ + "/Layout.slif", kPlan);
    WriteFile(folder_ + "/Config/TrackMngr.xml", kTrackConfig);
    WriteFile(folder_ + "/Config/TrainCarMngr.xml", kTrainConfig);
    WriteFile(folder_ + "/Config/SceneryMngr.xml",
              ReadBytes(kLibrary + "Layouts/1-Beginner Oval.layout/Config/SceneryMngr.xml"));
    for (const char* models : {"Models/Set-1", "Models/Dynamic-x1", "Models/Dynamic-x2"}) {
      fs::create_directories(folder_ + "/" + models);
    }
  }
  void TearDown() override { RemoveTree(dir_); }

  std::string dir_, plan_, folder_;
};

TEST_F(CheckerDrawing, DrawsWhatTheReportFinds) {
  const struct {
    const char* name;
    std::string target;
    const char* run;  // extra options before --svg
    size_t deadEnds, nearMisses, switches, activeTrains;
    int diverging;  // 1 when the plan's switch is set to its curve, 0 straight, -1 not checked
  } cases[] = {
      {"shipped oval", kLibrary + "Layouts/1-Beginner Oval.layout", "--run 2000", 1, 0, 1, 1, -1},
      {"plan alone", plan_, "", 7, 1, 1, 0, 0},
      {"plan in a layout folder", folder_, "--run 300", 7, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svgPath = dir_ + "drawing.svg";
    fs::remove(svgPath);
    const CommandResult plain = RunChecker(std::string(c.run) + " " + Quoted(c.target));
    const CommandResult drawn =
        RunChecker(std::string(c.run) + " --svg " + Quoted(svgPath) + " " + Quoted(c.target));
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    // The drawing leaves the text report as it was.
    EXPECT_EQ(drawn.out, plain.out);

    const Report r = ReadReport(drawn.out);
    ASSERT_GT(r.width, 0) << drawn.out;
    ASSERT_EQ(r.deadEnds.size(), c.deadEnds) << drawn.out;
    ASSERT_EQ(r.nearMisses.size(), c.nearMisses) << drawn.out;
    ASSERT_EQ(r.labels.size(), c.switches) << drawn.out;

    const std::string svg = ReadBytes(svgPath);
    const Drawing d = ReadDrawing(svg);
    ASSERT_EQ(d.problem, "") << svg;
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("xmllint --noout " + Quoted(svgPath)).c_str()), 0) << svg;
    }
    EXPECT_EQ(d.elements[0].attrs.count("viewBox"), 1u);

    // The table: the layout's Dimension, from the origin.
    const auto tables = Marks(d, "rect", "table");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Num(*tables[0], "x"), 0.0f);
    EXPECT_EQ(Num(*tables[0], "y"), 0.0f);
    EXPECT_EQ(Num(*tables[0], "width"), r.width);
    EXPECT_EQ(Num(*tables[0], "height"), r.height);
    const float h = r.height;

    // Every segment a line: plain track and turnout pieces in two colours.
    const auto track = Marks(d, "line", "track");
    const auto turnout = Marks(d, "line", "turnout");
    EXPECT_EQ(static_cast<int>(track.size() + turnout.size()), r.segments);
    EXPECT_GT(track.size(), 0u);
    EXPECT_GT(turnout.size(), 0u);
    EXPECT_NE(StrokeOf(d, "track"), "");
    EXPECT_NE(StrokeOf(d, "track"), StrokeOf(d, "turnout"));

    // One label per switch, its text the switch's label, near its switch point; one current
    // path each, from the switch point.
    const auto labels = Marks(d, "text", "label");
    const auto paths = Marks(d, "polyline", "path");
    ASSERT_EQ(labels.size(), r.labels.size());
    ASSERT_EQ(paths.size(), r.labels.size());
    for (size_t i = 0; i < r.labels.size(); i++) {
      EXPECT_EQ(labels[i]->text, r.labels[i]);
      const Pnt at = {Num(*labels[i], "x"), h - Num(*labels[i], "y")};
      EXPECT_LT(std::hypot(at.x - r.switches[i].x, at.y - r.switches[i].y),
                0.04f * std::max(r.width, r.height))
          << "label " << r.labels[i];
      const std::vector<Pnt> pts = PolylinePoints(*paths[i], h);
      ASSERT_GE(pts.size(), 2u);
      EXPECT_TRUE(Near(pts[0], r.switches[i])) << Describe(pts);
    }
    if (c.diverging >= 0) {
      // The plan's straight route runs along y = 100; its curve bends up to y = 117 and on.
      const Pnt far = PolylinePoints(*paths[0], h).back();
      EXPECT_EQ(r.currPaths[0], c.diverging);
      EXPECT_EQ(HasClass(*paths[0], "diverging"), c.diverging == 1);
      if (c.diverging) {
        EXPECT_GT(far.y, 110.0f) << Describe({far});
      } else {
        EXPECT_NEAR(far.y, 100.0f, 0.1f);
      }
      // The turnout's pieces are the lines inside its own footprint, and only those.
      for (const Element* e : turnout) {
        for (int end = 0; end < 2; end++) {
          const Pnt p = LineEnd(*e, end, h);
          EXPECT_TRUE(p.x >= 399.9f && p.x <= 550.1f && p.y >= 99.9f && p.y <= 117.1f)
              << Describe({p});
        }
      }
      for (const Element* e : track) {
        const Pnt a = LineEnd(*e, 0, h), b = LineEnd(*e, 1, h);
        EXPECT_FALSE(a.x >= 399.9f && a.x <= 550.1f && b.x >= 399.9f && b.x <= 550.1f &&
                     a.y <= 117.1f && b.y <= 117.1f)
            << Describe({a, b});
      }
    }

    // A bar centred on each dead end, a ring round both ends of each near miss.
    std::vector<Pnt> bars, rings;
    for (const Element* e : Marks(d, "line", "deadend")) {
      const Pnt a = LineEnd(*e, 0, h), b = LineEnd(*e, 1, h);
      EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 0.0f);
      bars.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    for (const Element* e : Marks(d, "circle", "nearmiss")) {
      EXPECT_GT(Num(*e, "r"), 0.0f);
      rings.push_back({Num(*e, "cx"), h - Num(*e, "cy")});
    }
    EXPECT_EQ(bars.size(), r.deadEnds.size());
    EXPECT_EQ(Describe(Unmatched(r.deadEnds, bars)), "");
    std::vector<Pnt> missEnds;
    for (const auto& m : r.nearMisses) {
      missEnds.push_back(m.first);
      missEnds.push_back(m.second);
    }
    EXPECT_EQ(rings.size(), missEnds.size());
    EXPECT_EQ(Describe(Unmatched(missEnds, rings)), "");
    EXPECT_TRUE(IsRed(StrokeOf(d, "nearmiss"))) << StrokeOf(d, "nearmiss");

    // Active trains only: their cars, the rear one from where the report (made before the run)
    // puts it, and the train's number.
    size_t active = 0;
    for (const auto& [n, t] : r.trains) {
      SCOPED_TRACE("train " + std::to_string(n));
      const std::string cls = "t" + std::to_string(n);
      std::vector<const Element*> cars;
      for (const Element* e : Marks(d, "line", "car")) {
        if (HasClass(*e, cls)) cars.push_back(e);
      }
      std::vector<const Element*> names;
      for (const Element* e : Marks(d, "text", "train")) {
        if (HasClass(*e, cls)) names.push_back(e);
      }
      if (!t.active) {
        EXPECT_TRUE(cars.empty());
        EXPECT_TRUE(names.empty());
        continue;
      }
      active++;
      ASSERT_EQ(static_cast<int>(cars.size()), t.cars);
      EXPECT_TRUE(Near(LineEnd(*cars[0], 0, h), t.rear))
          << Describe({LineEnd(*cars[0], 0, h), t.rear});
      for (const Element* e : cars) {
        const Pnt a = LineEnd(*e, 0, h), b = LineEnd(*e, 1, h);
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 10.0f);
      }
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0]->text, "Train " + std::to_string(n));
    }
    EXPECT_EQ(active, c.activeTrains);
  }
}

// A drawing that cannot be written: the error line, status 1, and otherwise the same report.
TEST_F(CheckerDrawing, AFileThatCannotBeWrittenFailsTheCheck) {
  const CommandResult plain = RunChecker(Quoted(plan_));
  ASSERT_EQ(plain.status, 0) << plain.out;
  ASSERT_GE(plain.out.size(), 3u);
  ASSERT_EQ(plain.out.substr(plain.out.size() - 3), "OK\n");
  const std::string cases[] = {
      dir_ + "no such folder/drawing.svg",  // cannot be opened
      dir_,                                 // a folder
      "/dev/full",                          // opens, but every write fails
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const CommandResult r = RunChecker("--svg " + Quoted(path) + " " + Quoted(plan_));
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string error = "ERROR: could not write '" + path + "'\n";
    EXPECT_EQ(r.out, plain.out.substr(0, plain.out.size() - 3) + error + "FAILED\n");
  }
  EXPECT_FALSE(fs::exists(dir_ + "no such folder"));
}

}  // namespace
