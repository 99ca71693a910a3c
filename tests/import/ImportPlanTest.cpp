// The importer end to end: each fixture plan of our own through the real ferrovane-import into
// a temporary library, then the written layout through ferrovane-check's readers: the joined
// pairs, free ends and switch kinds the report gives match what the plan says; the network
// has exactly the dead ends the plan's free ends (and bumpers) make; every train runs 4,000
// ticks without derailing (running off at a dead end is allowed). Then the flex track built
// from easements, Bezier and Cornu pieces against their centre lines, and bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "MainModules.h"
#include "OSTimerUtils.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"
#include "XtcConvert.h"
#include "XtcReader.h"

namespace fs = std::filesystem;

namespace {

CommandResult Import(const std::string& plan, const std::string& library,
                     const std::string& extra = "") {
  return RunCommand("\"" + std::string(FERROVANE_IMPORTER) + "\" \"" + plan + "\" --library \"" +
                    library + "\" " + extra);
}

int IntAfter(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return -1;
  return std::stoi(m[1].str());
}

// Distinct places of the dead ends the checker lists (a free turnout points end shows as two
// segment ends at one place).
int DeadEndPlaces(const std::string& out) {
  std::vector<std::string> places;
  const std::regex line("Dead end: track -?[0-9]+ at (\\([^)]*\\))");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
       ++it) {
    const std::string p = (*it)[1].str();
    if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
  }
  return static_cast<int>(places.size());
}

struct Case {
  const char* fixture;
  const char* options;
  int joined, nearMisses, freeEnds, shortened;
  const char* switches;  // the report's switch kinds
  int deadEnds;          // places in the network
  int branches;
  int unjoinedWithin40;  // free ends the network leaves apart within 40 units (not facing)
  int trains;
};

class ImportPlan : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { library_ = MakeTempFolder(); }
  void TearDown() override { RemoveTree(library_); }
  std::string library_;
};

}  // namespace

TEST_P(ImportPlan, LayoutKeepsThePlansJoinsFreeEndsAndSwitchesAndItsTrainsRun) {
  const Case c = GetParam();
  const CommandResult imp =
      Import(FixturePath(std::string("xtc/") + c.fixture), library_, c.options);
  ASSERT_EQ(imp.status, 0) << imp.out;
  EXPECT_EQ(imp.out.find("ERROR"), std::string::npos) << imp.out;
  EXPECT_EQ(IntAfter(imp.out, "Joined pairs: ([0-9]+)"), c.joined) << imp.out;
  EXPECT_EQ(IntAfter(imp.out, "near misses joined: ([0-9]+)"), c.nearMisses) << imp.out;
  EXPECT_EQ(IntAfter(imp.out, "free ends: ([0-9]+)"), c.freeEnds) << imp.out;
  EXPECT_EQ(IntAfter(imp.out, "\\(([0-9]+) shortened apart\\)"), c.shortened) << imp.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(imp.out, m, std::regex("Switches: ([^;]*);"))) << imp.out;
  EXPECT_EQ(m[1].str(), c.switches);
  ASSERT_TRUE(std::regex_search(imp.out, m, std::regex("Layout: (.*/)\n"))) << imp.out;
  const std::string layout = m[1].str();
  EXPECT_EQ(layout.rfind(library_ + "Layouts/", 0), 0u) << layout;

  const CommandResult check =
      RunCommand("\"" + std::string(FERROVANE_CHECKER) + "\" --run 4000 \"" + layout + "\"");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("\nOK\n"), std::string::npos) << check.out;
  EXPECT_EQ(DeadEndPlaces(check.out), c.deadEnds) << check.out;
  EXPECT_EQ(IntAfter(check.out, "Branches: ([0-9]+)"), c.branches) << check.out;
  int unjoined = 0;
  for (size_t at = check.out.find("unjoined ends"); at != std::string::npos;
       at = check.out.find("unjoined ends", at + 1))
    unjoined++;
  EXPECT_EQ(unjoined, c.unjoinedWithin40) << check.out;
  int trains = 0;
  const std::regex fate("Train ([0-9]+) (ran [0-9]+ units|ran off the end|derailed|crashed)");
  for (auto it = std::sregex_iterator(check.out.begin(), check.out.end(), fate);
       it != std::sregex_iterator(); ++it) {
    trains++;
    EXPECT_NE((*it)[2].str(), "derailed") << check.out;
    EXPECT_NE((*it)[2].str(), "crashed") << check.out;
  }
  EXPECT_EQ(trains, c.trains) << check.out;
  for (const char* bad : {"ERROR", "WARNING", "Failure"}) {
    EXPECT_EQ(check.out.find(bad), std::string::npos) << check.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ImportPlan,
    testing::Values(
        // The format note's worked example: three joined pairs, three free ends, one turnout.
        Case{"worked.xtc", "", 3, 0, 3, 0, "plain turnout 1", 3, 1, 0, 1},
        // An oval with a turnout into a siding that ends at a bumper piece; three placed cars
        // coupled into one train, which runs round the oval.
        Case{"loop.xtc", "", 8, 0, 0, 0, "bumper 1 plain turnout 1", 1, 1, 0, 1},
        // Free ends 0.2 in apart facing each other are joined; 0.9 in apart facing each other
        // are shortened apart; 0.9 in apart side by side stay as they are.
        Case{"ends.xtc", "", 0, 1, 10, 1, "none", 10, 0, 2, 1},
        // Easements, an S-curve, a tiny piece between two straights, a hidden layer left out.
        Case{"easements.xtc", "", 3, 0, 4, 0, "none", 4, 0, 0, 1},
        // The hidden layer's straight comes in with --all-layers.
        Case{"easements.xtc", "--all-layers --name Everything", 3, 0, 6, 0, "none", 6, 0, 0, 1},
        // A turntable: a bridge from the current exit through the centre to the opposite one;
        // the third exit's track ends at the rim.
        Case{"turntable.xtc", "", 2, 0, 4, 0, "none", 4, 0, 0, 1},
        // Format 12: a straight, a Bezier piece and a Cornu piece in a row.
        Case{"format12.xtc", "", 2, 0, 2, 0, "none", 2, 0, 0, 1},
        // A straight of 0.25 in with two free ends is not a near miss of itself: it stays a
        // piece with two dead ends.
        Case{"selfjoin.xtc", "", 0, 0, 4, 0, "none", 4, 0, 0, 1},
        // Two turnouts facing each other, each saved on its diverging route into a spur.
        Case{"twospurs.xtc", "", 6, 0, 4, 0, "plain turnout 2", 4, 2, 0, 1}));

// ---------------------------------------------------------------------------------------------
// What the report claims against what the written layout does

// The default train of a plan without placed cars stands where it runs furthest with the
// switches as the layout sets them, measured from its front: the report's distance is what a
// run of the written layout finds before the train runs off the end.
TEST(ImportDefaultTrain, TheReportedRunIsWhatTheLayoutRuns) {
  const std::string library = MakeTempFolder();
  const CommandResult imp = Import(FixturePath("xtc/twospurs.xtc"), library);
  ASSERT_EQ(imp.status, 0) << imp.out;
  const int claimed = IntAfter(imp.out, "on track -?[0-9]+, ([0-9]+) units of track ahead");
  ASSERT_GT(claimed, 0) << imp.out;
  const CommandResult check =
      RunCommand("\"" + std::string(FERROVANE_CHECKER) + "\" --run 4000 \"" + library +
                 "Layouts/Two spurs.layout\"");
  const int ran =
      IntAfter(check.out,
               "Train 1 ran off the end of the track after [0-9]+ ticks \\(([0-9]+) units\\)");
  ASSERT_GT(ran, 0) << check.out;
  // The claim walks in steps of 10 units; the run adds a tick's speed at most.
  EXPECT_NEAR(claimed, ran, 20) << imp.out << check.out;
  RemoveTree(library);
}

// Track within the plan's room: the table is the room plus the margin, and structures wholly
// outside the room (a parts bin) are left out and counted; those inside or across its edge stay.
TEST(ImportRoom, TheTableIsTheRoomAndThePartsBinIsLeftOut) {
  const std::string library = MakeTempFolder();
  const CommandResult imp = Import(FixturePath("xtc/partsbin.xtc"), library);
  ASSERT_EQ(imp.status, 0) << imp.out;
  // 60 by 30 in of HO (30.79 units per inch) and 200 units of margin on each side.
  EXPECT_NE(imp.out.find("table 2248 x 1324"), std::string::npos) << imp.out;
  EXPECT_NE(imp.out.find("2 structures wholly outside the room (60 x 30 in) left out"),
            std::string::npos)
      << imp.out;
  EXPECT_NE(imp.out.find("structures written: building 2 of 2"), std::string::npos) << imp.out;
  RemoveTree(library);
}

// A plan whose defined heights (40 and 42 in) are all above a benchwork measures from the
// floor: the line without a defined height stands on the benchwork, so the lowest track is at
// 0 and the highest 2 in above it, not 42.
TEST(ImportHeights, HeightsFromTheFloorPutUndefinedTrackOnTheBenchwork) {
  CaptureStdoutBegin();
  InitXtcReader();
  const int read = XtcReadFile(FixturePath("xtc/floor.xtc").c_str());
  const int converted = read && XtcConvertPlan(nullptr);
  const std::string out = CaptureStdoutEnd();
  ASSERT_TRUE(converted) << out;
  double lo = 1e300, hi = -1e300;
  for (int i = 0; i < gImpPieceCnt; i++) {
    for (double z : gImpPieceList[i].z) lo = std::fmin(lo, z), hi = std::fmax(hi, z);
  }
  EXPECT_NEAR(lo, 0.0, 1e-6);
  EXPECT_NEAR(hi, 2.0 * gImpReport.unitsPerInch, 1e-6);
  EXPECT_NEAR(gImpReport.benchworkInches, 40.0, 1e-9);
  bool told = false;
  for (int i = 0; i < gImpNoteCnt; i++) {
    told = told || std::strstr(gImpNoteList[i], "heights measured from the floor") != nullptr;
  }
  EXPECT_TRUE(told) << "the report says which rule was used";
}

// A piece shorter than the distance at which ends inside one object meet (0.2 in) but longer
// than a tiny piece (0.1 in) keeps both its ends: it is written, and joins both neighbours.
TEST(ImportShortPiece, APieceOfFifteenHundredthsOfAnInchIsKept) {
  const std::string library = MakeTempFolder();
  const CommandResult imp = Import(FixturePath("xtc/short.xtc"), library);
  ASSERT_EQ(imp.status, 0) << imp.out;
  EXPECT_NE(imp.out.find("Written: 3 pieces in 3 tracks"), std::string::npos) << imp.out;
  EXPECT_EQ(IntAfter(imp.out, "Joined pairs: ([0-9]+)"), 2) << imp.out;
  const CommandResult check = RunCommand("\"" + std::string(FERROVANE_CHECKER) + "\" \"" + library +
                                         "Layouts/Short piece.layout\"");
  EXPECT_EQ(IntAfter(check.out, "Pieces: ([0-9]+)"), 3) << check.out;
  EXPECT_EQ(IntAfter(check.out, "Dead ends: ([0-9]+)"), 2) << check.out;
  RemoveTree(library);
}

// ---------------------------------------------------------------------------------------------
// Flex track against the centre line

namespace {

// Reads the converted plan back through the track reader, the modules started as the
// importer's read-back starts them; their start-up messages are not the plan's.
bool ReadBackTrack(const std::string& folder, std::string* messages = nullptr) {
  CaptureStdoutBegin();
  InitMyModules(0);
  CaptureStdoutEnd();
  CaptureStdoutBegin();
  FILE* f = std::fopen((folder + "Layout.slif").c_str(), "r");
  const int ok = f ? ParseSLIFLayout(3, 4, 5, f) : 0;
  if (f) std::fclose(f);
  const std::string printed = CaptureStdoutEnd();
  if (messages) *messages = printed;
  return ok != 0;
}

double DistToPolyline(double x, double y, const std::vector<std::pair<double, double>>& line) {
  double best = 1e300;
  for (size_t i = 1; i < line.size(); i++) {
    const double ax = line[i - 1].first, ay = line[i - 1].second;
    const double dx = line[i].first - ax, dy = line[i].second - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

// The largest distance of the segments of a track (ends and midpoints) from a centre line
// given in plan inches.
double WorstOffLine(int trackID, const std::vector<std::pair<double, double>>& inches) {
  std::vector<std::pair<double, double>> units;
  for (const auto& p : inches) {
    units.emplace_back(p.first * gImpReport.unitsPerInch + gImpReport.offsetX,
                       p.second * gImpReport.unitsPerInch + gImpReport.offsetY);
  }
  double worst = -1.0;
  for (int s = 0; s < gSegmentCnt; s++) {
    const Segment* g = &gSegmentList[s];
    if (!g->section || g->section->ID != trackID) continue;
    for (double t : {0.0, 0.5, 1.0}) {
      const double x = g->endPnt[0].x + t * (g->endPnt[1].x - g->endPnt[0].x);
      const double y = g->endPnt[0].y + t * (g->endPnt[1].y - g->endPnt[0].y);
      worst = std::fmax(worst, DistToPolyline(x, y, units));
    }
  }
  return worst;
}

std::vector<std::pair<double, double>> Dense(
    const std::function<std::pair<double, double>(double)>& at) {
  std::vector<std::pair<double, double>> line;
  for (int i = 0; i <= 20000; i++) line.push_back(at(i / 20000.0));
  return line;
}

std::pair<double, double> Bezier(const double c[4][2], double t) {
  const double s = 1 - t;
  return {s * s * s * c[0][0] + 3 * s * s * t * c[1][0] + 3 * s * t * t * c[2][0] +
              t * t * t * c[3][0],
          s * s * s * c[0][1] + 3 * s * s * t * c[1][1] + 3 * s * t * t * c[2][1] +
              t * t * t * c[3][1]};
}

// A point of an easement branch at l (the format's formula, written out again here).
std::pair<double, double> Easement(double px, double py, double ang, double R, double L, double l) {
  const double u = l * l * l / (6 * R * L), a = ang * M_PI / 180.0;
  return {px + u * std::cos(a) + l * std::sin(a), py + l * std::cos(a) - u * std::sin(a)};
}

}  // namespace

TEST(ImportFlex, EasementsBezierAndCornuStayWithinHalfAUnitOfTheirCentreLines) {
  const std::string folder = MakeTempFolder();
  struct Piece {
    const char* fixture;
    int objectIndex;
    std::vector<std::pair<double, double>> line;
  };
  const double w1[4][2] = {{45, 20}, {50, 20}, {54, 19.5}, {57, 17.6}};
  const double w2[4][2] = {{57, 17.6}, {60, 15.7}, {62.5, 14.1}, {65, 12}};
  const double bz[4][2] = {{25, 10}, {32, 10}, {38, 20}, {45, 20}};
  std::vector<std::pair<double, double>> cornu = Dense([&](double t) { return Bezier(w1, t); });
  const auto second = Dense([&](double t) { return Bezier(w2, t); });
  cornu.insert(cornu.end(), second.begin(), second.end());
  std::vector<std::pair<double, double>> scurve =
      Dense([](double t) { return Easement(20, 40, 90, 20, 6, 4 * (1 - t)); });
  const auto other = Dense([](double t) { return Easement(20, 40, 270, 20, 6, 4 * t); });
  scurve.insert(scurve.end(), other.begin(), other.end());
  const Piece pieces[] = {
      {"easements.xtc", 2, Dense([](double t) { return Easement(10, 10, 90, 20, 6, 6 * t); })},
      {"easements.xtc", 7, scurve},
      {"format12.xtc", 2, Dense([&](double t) { return Bezier(bz, t); })},
      {"format12.xtc", 3, cornu},
  };
  for (const Piece& p : pieces) {
    SCOPED_TRACE(std::string(p.fixture) + " object " + std::to_string(p.objectIndex));
    CaptureStdoutBegin();
    InitXtcReader();
    const int read = XtcReadFile(FixturePath(std::string("xtc/") + p.fixture).c_str());
    const int converted = read && XtcConvertPlan(nullptr);
    const int written = converted && XtcWriteLayout(folder.c_str(), nullptr, 0);
    const std::string out = CaptureStdoutEnd();
    ASSERT_TRUE(written) << out;
    int trackID = -1;
    for (int i = 0; i < gImpPieceCnt; i++) {
      if (gImpPieceList[i].object >= 0 &&
          gXtcObjectList[gImpPieceList[i].object].index == p.objectIndex) {
        trackID = gImpPieceList[i].trackID;
        EXPECT_EQ(gImpPieceList[i].kind, IMP_FLEX);
      }
    }
    ASSERT_GT(trackID, 0);
    ASSERT_TRUE(ReadBackTrack(folder));
    const double worst = WorstOffLine(trackID, p.line);
    EXPECT_GE(worst, 0.0) << "the track has segments";
    EXPECT_LT(worst, 0.5);
  }
  RemoveTree(folder);
}

// ---------------------------------------------------------------------------------------------
// Bad input and the destination

TEST(ImportTool, BadPlansFailWithTheirLineAndLeaveNothingBehind) {
  const std::string library = MakeTempFolder();
  struct Bad {
    const char* name;
    std::string text;
    const char* message;
  };
  const Bad cases[] = {
      {"picture.xtc", "\x89PNG\r\n\x1a\n....", "picture.xtc:1:"},
      {"truncated.xtc", "VERSION 10 3.0.0\nSCALE HO\nSTRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n",
       "truncated.xtc:"},
      {"missing.xtc",
       "VERSION 10 3.0.0\nSCALE HO\nSTRAIGHT 1 0 0 0 0 HO 2\n\tT 9 0 0 270\n\tE 5 0 90\n\tEND\nEND\n",
       "missing.xtc:4:"},
      {"absurd.xtc",
       "VERSION 10 3.0.0\nSCALE HO\nSTRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tE 5e7 0 90\n\tEND\nEND\n",
       "absurd.xtc:5:"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    const std::string plan = library + b.name;
    WriteFile(plan, b.text);
    const CommandResult r = Import(plan, library + "lib");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(std::string("ERROR: ") +
                         plan.substr(0, plan.size() - std::strlen(b.name))),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    const std::string layouts = library + "lib/Layouts";
    if (fs::exists(layouts)) {
      EXPECT_TRUE(fs::is_empty(layouts)) << "nothing half-written";
    }
  }
  RemoveTree(library);
}

// A written layout whose read-back prints an error (here seven straights drawn from one point,
// more ends than one place of the network takes) is a failure: status 1, the reason on the
// first line, no folder left.
TEST(ImportTool, ALayoutThatDoesNotReadBackCleanIsAFailure) {
  const std::string library = MakeTempFolder();
  const std::string plan = FixturePath("xtc/overdrawn.xtc");
  const CommandResult r = Import(plan, library);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out.rfind("ERROR: " + plan +
                            ": the layout written from this plan does not read back clean: "
                            "ERROR: AddJunctionPoint() junction joins more than 6 segments.",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(r.out.find("Imported"), std::string::npos) << "no report of a success" << r.out;
  const std::string layouts = library + "Layouts";
  if (fs::exists(layouts)) {
    EXPECT_TRUE(fs::is_empty(layouts)) << "no folder left";
  }
  RemoveTree(library);
}

// A plan with more pieces of track than a layout holds is refused before anything is written.
TEST(ImportTool, MoreTrackThanALayoutHoldsIsAnError) {
  const std::string library = MakeTempFolder();
  std::string plan = "VERSION 10 3.0.0\nSCALE HO\n";
  const int n = SECTION_MAX + 1;
  char line[200];
  for (int i = 1; i <= n; i++) {
    std::snprintf(line, sizeof(line),
                  "STRAIGHT %d 0 0 0 0 HO 2\n\tE %d 0 270\n\tE %d.5 0 90\n\tEND\n", i, i, i);
    plan += line;
  }
  plan += "END\n";
  WriteFile(library + "big.xtc", plan);
  const CommandResult r = Import(library + "big.xtc", library + "lib");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("ERROR: " + library +
                       "big.xtc: more track than a layout holds: about 10001 "
                       "pieces of track (at most 10000)"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(library + "lib/Layouts")) << "nothing written";
  RemoveTree(library);
}

TEST(ImportTool, AnExistingLayoutIsReplacedOnlyWithForce) {
  const std::string library = MakeTempFolder();
  const std::string plan = FixturePath("xtc/worked.xtc");
  const CommandResult first = Import(plan, library);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string layout = library + "Layouts/Worked example.layout/";
  ASSERT_TRUE(fs::exists(layout + "Layout.slif"));
  WriteFile(layout + "mine.txt", "the user's own file");
  const CommandResult again = Import(plan, library);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.out.find("ERROR: " + layout.substr(0, layout.size() - 1) + " already exists"),
            std::string::npos)
      << again.out;
  EXPECT_TRUE(fs::exists(layout + "mine.txt"));
  const CommandResult forced = Import(plan, library, "--force --name \"../Worked/example\"");
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_TRUE(fs::exists(library + "Layouts/.._Worked_example.layout/Layout.slif") ||
              fs::exists(library + "Layouts/_Worked_example.layout/Layout.slif"))
      << forced.out << "a name is made safe for a folder";
  const CommandResult replaced = Import(plan, library, "--force");
  EXPECT_EQ(replaced.status, 0) << replaced.out;
  EXPECT_FALSE(fs::exists(layout + "mine.txt")) << "replaced whole";
  for (const auto& e : fs::directory_iterator(library + "Layouts")) {
    EXPECT_NE(e.path().filename().string().rfind(".import-", 0), 0u) << "no temporary folder left";
  }
  RemoveTree(library);
}

// ---------------------------------------------------------------------------------------------
// Parts whose routes the network cannot build as drawn

namespace {

// The Track ID written for the plan's object with this index; -1 when none.
int TrackOfObject(int index) {
  for (int i = 0; i < gImpPieceCnt; i++) {
    const ImpPiece* pc = &gImpPieceList[i];
    if (pc->object >= 0 && !pc->ownTrack && gXtcObjectList[pc->object].index == index)
      return pc->trackID;
  }
  return -1;
}

// The tracks a position reaches from the start of track `from` (facing along it) under some
// setting of the switches: every setting is tried, each switch thrown by its label as the
// keys throw it.
std::vector<int> ReachedTracks(int from) {
  std::vector<int> reached;
  long settings = 1;
  for (int b = 0; b < gBranchCnt && settings <= 100000; b++) settings *= gBranchList[b].pathCnt;
  Position* pos = PositionAdd(from, 0);
  for (long s = 0; s < settings && pos; s++) {
    long code = s;
    for (int b = 0; b < gBranchCnt; b++) {
      const int want = static_cast<int>(code % gBranchList[b].pathCnt);
      code /= gBranchList[b].pathCnt;
      while (gBranchList[b].currPath != want) BranchSwitchByLabel(gBranchList[b].label);
    }
    PositionMoveToTrack(pos, from, 0);
    for (int step = 0; step < 2000 && PositionMove(pos, 5.0f); step++) {
      const int id = pos->seg && pos->seg->section ? pos->seg->section->ID : -1;
      if (std::find(reached.begin(), reached.end(), id) == reached.end()) reached.push_back(id);
    }
  }
  return reached;
}

struct PartCase {
  const char* fixture;
  int entry;               // the object index of the track into the part
  std::vector<int> exits;  // object indices of the tracks out of it, each route's
  const char* note;        // what the report says of the repair
};

}  // namespace

// A ladder of three turnouts drawn as one part (four routes from one point), a turntable drawn
// as one part (seven stalls radiating from its centre, some further apart than the network
// joins at one point), a scissors crossover whose diagonals share a point at its centre, and a
// double slip (straights that are paths of a switch at both ends) beside a crossover: the
// layout reads back without an error line, and from the track into the part every route's
// track out of it is reached by throwing the switches. The scissors' diagonals cross there
// without a switch.
TEST(ImportParts, EveryRouteOfAPartCanBeThrownAndRunThrough) {
  const std::string folder = MakeTempFolder();
  const PartCase cases[] = {
      {"ladder.xtc", 1, {11, 12, 13, 14}, "the others leave further back"},
      {"turntablepart.xtc", 1, {11, 12, 13, 14, 15, 16, 17}, "the others leave further back"},
      {"scissors.xtc", 1, {2, 4}, "crossings drawn through a shared point"},
      {"scissors.xtc", 3, {2, 4}, "crossings drawn through a shared point"},
      {"slipcrossover.xtc", 1, {4, 21, 23}, "straights between two switches cut in two"},
      {"slipcrossover.xtc", 2, {4, 21, 23}, "straights between two switches cut in two"},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " from object " + std::to_string(c.entry));
    CaptureStdoutBegin();
    InitXtcReader();
    const int read = XtcReadFile(FixturePath(std::string("xtc/") + c.fixture).c_str());
    const int converted = read && XtcConvertPlan(nullptr);
    const int written = converted && XtcWriteLayout(folder.c_str(), nullptr, 0);
    const std::string out = CaptureStdoutEnd();
    ASSERT_TRUE(written) << out;
    bool noted = false;
    for (int i = 0; i < gImpNoteCnt; i++) noted = noted || std::strstr(gImpNoteList[i], c.note);
    EXPECT_TRUE(noted) << "the report says what was rebuilt";
    const int entry = TrackOfObject(c.entry);
    std::vector<int> exits;
    for (int e : c.exits) exits.push_back(TrackOfObject(e));
    std::string messages;
    const bool back = ReadBackTrack(folder, &messages);
    ASSERT_TRUE(back) << messages;
    EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
    const std::vector<int> reached = ReachedTracks(entry);
    for (size_t i = 0; i < exits.size(); i++) {
      EXPECT_NE(std::find(reached.begin(), reached.end(), exits[i]), reached.end())
          << "the route to object " << c.exits[i] << " (track " << exits[i] << "); reached "
          << testing::PrintToString(reached);
    }
    if (std::string(c.fixture) == "scissors.xtc") {
      // No switch where the diagonals cross.
      for (int b = 0; b < gBranchCnt; b++) {
        const double x = (gBranchList[b].pnt.x - gImpReport.offsetX) / gImpReport.unitsPerInch;
        const double y = (gBranchList[b].pnt.y - gImpReport.offsetY) / gImpReport.unitsPerInch;
        EXPECT_GT(std::hypot(x - 36.0, y - 30.6), 1.0) << "a switch at the crossing";
      }
    }
  }
  RemoveTree(folder);
}
