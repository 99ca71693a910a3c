// Shipped layouts and track plans: what make_layouts.py writes into the build's library folder,
// judged by the layout checker (ferrovane-check, run as a user runs it) and by the program's own
// readers: every layout and plan reads without a warning or an error, every turnout is a switch
// of two or three routes (a double slip two switches), no track ends just short of another,
// dead ends lie only where stub tracks are meant to end, every train runs 4000 ticks without
// derailing or running off the track; the showcase is the layout that opens at start and has
// all its parts; the track lies on the ground and is never buried; every run of the generator
// writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OSFileMngr.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

namespace fs = std::filesystem;

namespace {

const std::string kLibrary = std::string(FERROVANE_BUILD_LIBRARY) + "/";

// Dead ends each shipped layout and plan is meant to have: the end stops of its stub tracks.
const std::map<std::string, int> kDeadEnds = {
    {"1-Beginner Oval.layout", 1},  // the station siding
    {"2-Showcase.layout", 6},       // five yard tracks and the mill spur
    {"3-Freight Yard.layout", 6},   // four yard tracks, the team track, the industry track
    {"4-Mars Base.layout", 1},      // the spur to the domes
    {"Figure Eight.slif", 0},      {"Oval.slif", 3},  // three yard tracks
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    n++;
  return n;
}

// Entries of a folder whose names end with ext, in byte order (the program's listing order).
std::vector<std::string> Entries(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
      names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What the checker reported about one layout or plan.
struct Report {
  CommandResult run;
  int branches = -1;
  int deadEnds = -1;
  int nearMisses = -1;
  std::vector<int> turnoutPaths;  // paths of each turnout, in label order
  std::vector<std::string> labels;
  std::vector<std::string> badLines;  // errors, failures and warnings
  int trains = 0;
  int activeTrains = 0;
  std::map<int, std::string> fates;  // train -> its line of the run
  int modelSets[4] = {-1, -1, -1, -1};
};

Report Check(const std::string& target) {
  Report r;
  r.run = RunCommand("\"" + std::string(FERROVANE_CHECKER) + "\" --run 4000 \"" + target + "\"");
  std::istringstream in(r.run.out);
  std::string line;
  bool nearNext = false;
  while (std::getline(in, line)) {
    int a = 0, b = 0, c = 0;
    char label[16] = "";
    if (line.find("ERROR") != std::string::npos || line.find("FATAL") != std::string::npos ||
        line.find("failed") != std::string::npos || line.find("Failure") != std::string::npos ||
        line.find("WARNING") != std::string::npos || line == "FAILED") {
      r.badLines.push_back(line);
    }
    if (nearNext) {
      std::sscanf(line.c_str(), " %d", &r.nearMisses);
      nearNext = false;
    } else if (line == "Near misses:") {
      nearNext = true;
    } else if (std::sscanf(line.c_str(),
                           "Pieces: %d Segments: %d Junctions: %d Turnouts: %*d Branches: %d", &a,
                           &b, &c, &r.branches) == 4) {
    } else if (std::sscanf(line.c_str(), "Turnout T%15s at", label) == 1) {
      const size_t colon = line.find("): ");
      r.labels.push_back(label);
      r.turnoutPaths.push_back(colon == std::string::npos ? -1
                                                          : std::atoi(line.c_str() + colon + 3));
    } else if (std::sscanf(line.c_str(), "Dead ends: %d", &a) == 1) {
      r.deadEnds = a;
    } else if (std::sscanf(line.c_str(), "Train %d: %d cars", &a, &b) == 2) {
      r.trains++;
      if (line.find(", active,") != std::string::npos) r.activeTrains++;
    } else if (std::sscanf(line.c_str(), "Train %d %n", &a, &b) == 1 &&
               line.find(" ticks") != std::string::npos) {
      r.fates[a] = line;
    } else if (std::sscanf(line.c_str(), "Model set %d: %d entries", &a, &b) == 2 && a >= 0 &&
               a < 4) {
      r.modelSets[a] = b;
    }
  }
  return r;
}

// The checks that hold for every layout and plan; name is the file or folder name.
void ExpectSoundNetwork(const std::string& name, const std::string& slifPath, const Report& r) {
  SCOPED_TRACE(name);
  EXPECT_EQ(r.run.status, 0) << r.run.out;
  EXPECT_TRUE(r.badLines.empty()) << r.badLines.front() << "\n" << r.run.out;
  EXPECT_EQ(r.nearMisses, 0) << r.run.out;
  const std::string slif = ReadBytes(slifPath);
  const int junctions = CountOf(slif, "<Junction>");
  const int slips = CountOf(slif, "TurnoutTypeDoubleSlip");
  const int triples = CountOf(slif, "TurnoutTypeTriple");
  // Each turnout one switch, a double slip two (one for each side of its crossing).
  EXPECT_EQ(r.branches, junctions + slips) << r.run.out;
  ASSERT_EQ(static_cast<int>(r.turnoutPaths.size()), r.branches) << r.run.out;
  EXPECT_EQ(std::count(r.turnoutPaths.begin(), r.turnoutPaths.end(), 3), triples) << r.run.out;
  for (size_t i = 0; i < r.turnoutPaths.size(); i++) {
    EXPECT_TRUE(r.turnoutPaths[i] == 2 || r.turnoutPaths[i] == 3) << "T" << r.labels[i] << "\n"
                                                                  << r.run.out;
  }
  const auto want = kDeadEnds.find(name);
  ASSERT_NE(want, kDeadEnds.end()) << "no dead ends are known for " << name;
  EXPECT_EQ(r.deadEnds, want->second) << r.run.out;
}

}  // namespace

TEST(ShippedLayouts, EveryLayoutReadsCleanlyAndEveryTrainRuns) {
  const std::vector<std::string> layouts = Entries(kLibrary + "Layouts", ".layout");
  ASSERT_GE(layouts.size(), 4u);
  for (const std::string& name : layouts) {
    const std::string folder = kLibrary + "Layouts/" + name;
    const Report r = Check(folder);
    ExpectSoundNetwork(name, folder + "/Layout.slif", r);
    SCOPED_TRACE(name);
    EXPECT_GE(r.trains, 1) << r.run.out;
    EXPECT_EQ(r.activeTrains, r.trains) << r.run.out;
    // Every train runs the whole time: no derailment, no end of the track.
    EXPECT_EQ(static_cast<int>(r.fates.size()), r.activeTrains) << r.run.out;
    for (const auto& [train, fate] : r.fates) {
      EXPECT_NE(fate.find(" in 4000 ticks"), std::string::npos) << fate;
    }
    for (int s = 0; s < 4; s++)
      EXPECT_GT(r.modelSets[s], 0) << "model set " << s << "\n" << r.run.out;
  }
}

TEST(ShippedTrackPlans, EveryPlanReadsCleanly) {
  const std::vector<std::string> plans = Entries(kLibrary + "SLIF", ".slif");
  ASSERT_GE(plans.size(), 2u);
  for (const std::string& name : plans) {
    const std::string path = kLibrary + "SLIF/" + name;
    ExpectSoundNetwork(name, path, Check(path));
  }
}

TEST(ShippedLayouts, TheShowcaseOpensAtStartWithEverything) {
  const std::vector<std::string> layouts = Entries(kLibrary + "Layouts", ".layout");
  ASSERT_GE(layouts.size(), 2u);
  // The program opens the layout at index 1 of the sorted listing.
  const std::string name = layouts[1];
  EXPECT_NE(name.find("Showcase"), std::string::npos) << name;
  const Report r = Check(kLibrary + "Layouts/" + name);
  EXPECT_GT(r.branches, 10) << r.run.out;
  // More than nine turnouts: two-digit labels.
  EXPECT_NE(std::find(r.labels.begin(), r.labels.end(), "01"), r.labels.end()) << r.run.out;
  EXPECT_EQ(r.trains, 3) << r.run.out;
  EXPECT_EQ(r.activeTrains, 3) << r.run.out;
  for (int s = 0; s < 4; s++) EXPECT_GT(r.modelSets[s], 0) << "model set " << s;
  const std::string scenery = ReadBytes(kLibrary + "Layouts/" + name + "/Config/SceneryMngr.xml");
  EXPECT_NE(scenery.find("<DispMode>SceneryValleyLake</DispMode>"), std::string::npos) << scenery;
  EXPECT_NE(scenery.find("<Visible>1</Visible>"), std::string::npos) << scenery;
  const std::string trains = ReadBytes(kLibrary + "Layouts/" + name + "/Config/TrainCarMngr.xml");
  for (const char* car : {"Engine1_Red", "Caboose1", "Engine1_Blue", "Switcher1"}) {
    EXPECT_NE(trains.find(std::string("<Car>") + car + "</Car>"), std::string::npos) << car;
  }
}

// Reads each layout's track plan with the program's readers and compares the track with the
// terrain grid under it: the ground never reaches within 12 of the track's end points (the
// ballast goes 10 below them and the track would be buried), and along nearly all of the
// track (all but bridges and short stretches) the ground lies no more than 20 below it, so
// the track stands on the ground rather than floating above it.
TEST(ShippedLayouts, TrackLiesOnTheGroundAndIsNeverBuried) {
  const std::string program =
      fs::path(FERROVANE_BUILD_LIBRARY).parent_path().string() + "/ferrovane-tests";
  SetAppPathFromProgram(program.c_str());
  for (const std::string& name : Entries(kLibrary + "Layouts", ".layout")) {
    SCOPED_TRACE(name);
    CaptureStdoutBegin();
    InitVertexMngr();
    InitTrackMngr(0);
    InitSceneryMngr(3, 4, 5);
    InitXMLScanner(0);
    InitSLIFParser();
    const std::string plan = kLibrary + "Layouts/" + name + "/Layout.slif";
    FILE* f = std::fopen(plan.c_str(), "r");
    int ok = 0;
    if (f) {
      ok = ParseSLIFLayout(3, 4, 5, f);
      std::fclose(f);
    }
    const std::string out = CaptureStdoutEnd();
    ASSERT_EQ(ok, 1) << out;
    ASSERT_GT(gRowCnt, 1) << "no terrain";
    ASSERT_GT(gSegmentCnt, 0);
    const float g = gGridSize;
    auto height = [](int r, int c) {
      r = std::min(std::max(r, 0), gRowCnt - 1);
      c = std::min(std::max(c, 0), gColCnt - 1);
      return static_cast<float>(zValList[c + r * gColCnt]);
    };
    int points = 0, onGround = 0, buried = 0;
    std::string firstBuried;
    for (int i = 0; i < gSegmentCnt; i++) {
      const Point3D a = gSegmentList[i].endPnt[0];
      const Point3D b = gSegmentList[i].endPnt[1];
      const int n = std::max(1, static_cast<int>(std::ceil(gSegmentList[i].len / 10.0f)));
      for (int k = 0; k <= n; k++) {
        const float t = static_cast<float>(k) / n;
        const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y), z = a.z + t * (b.z - a.z);
        const int c = static_cast<int>(std::floor(x / g)), r = static_cast<int>(std::floor(y / g));
        const float fx = x / g - c, fy = y / g - r;
        const float h00 = height(r, c), h10 = height(r, c + 1), h01 = height(r + 1, c),
                    h11 = height(r + 1, c + 1);
        const float highest = std::max(std::max(h00, h10), std::max(h01, h11));
        const float ground =
            (1 - fy) * ((1 - fx) * h00 + fx * h10) + fy * ((1 - fx) * h01 + fx * h11);
        points++;
        if (highest > z - 12.0f) {
          if (buried++ == 0) {
            firstBuried = "track at (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                          std::to_string(z) + "), ground up to " + std::to_string(highest);
          }
        }
        if (ground >= z - 20.0f) onGround++;
      }
    }
    EXPECT_EQ(buried, 0) << firstBuried;
    EXPECT_GE(onGround, points * 9 / 10)
        << onGround << " of " << points << " track points on the ground";
  }
}

TEST(LayoutGenerator, EveryRunWritesTheSameFiles) {
  const std::string a = MakeTempFolder();
  const std::string b = MakeTempFolder();
  for (const std::string& dir : {a, b}) {
    const CommandResult r =
        RunCommand("python3 \"" + std::string(FERROVANE_LAYOUT_GENERATOR) + "\" \"" + dir + "\"");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(a)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), a).string());
  }
  std::sort(files.begin(), files.end());
  size_t bCount = 0;
  for (const auto& e : fs::recursive_directory_iterator(b)) bCount += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files.size(), bCount);
  EXPECT_GT(files.size(), 20u);
  for (const std::string& rel : files) {
    EXPECT_TRUE(ReadBytes(a + rel) == ReadBytes(b + rel)) << rel << " differs between two runs";
  }
  // The layouts it writes are the ones the build ships.
  for (const std::string& name : Entries(a + "Layouts", ".layout")) {
    EXPECT_TRUE(ReadBytes(a + "Layouts/" + name + "/Layout.slif") ==
                ReadBytes(kLibrary + "Layouts/" + name + "/Layout.slif"))
        << name << ": the build's library holds another track plan";
  }
  RemoveTree(a);
  RemoveTree(b);
}
