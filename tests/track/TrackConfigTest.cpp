// The TrackConfig file: the track shape, turnouts thrown at start, reading it from a layout
// folder, and the fuzz body's seed corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTrack.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

// count plain turnouts: trunk, straight through and a curve to the left, 300 apart in y.
void AddPlainTurnouts(int count) {
  // The trunk goes in before AddTurnout, so only the straight and the curve lie between AddTurnout
  // and EndTurnout. Ids step by ten per turnout, which keeps the three pieces of one turnout apart
  // from the next one's.
  for (int i = 0; i < count; i++) {
    const float y = 300.0f * i;
    const Point3D a = P(0, y), b = P(100, y), c = P(300, y);
    const Point3D center = P(100, y + 500);
    // A point at angle a on the curve is center + 500 * (sin a, cos a). At 180 degrees that is b
    // itself; at 160 degrees it is about (271, y + 30), so the curve leaves b along the straight
    // and bends to the left.
    const Point3D far = P(100 + 500 * std::sin(160 * D2R), y + 500 + 500 * std::cos(160 * D2R));
    AddSectionStraight(10 * i + 1, &a, &b);
    AddTurnout(i, 0);
    AddSectionStraight(10 * i + 2, &b, &c);
    AddSectionCurve(10 * i + 3, &far, &b, &center, 500.0f, 160.0f, 180.0f);
    EndTurnout();
  }
}

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class TrackConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The track tables are globals, so every test starts by resetting them. The reset also leaves
    // gTrackShape at 0, which LoadsFromTheLayoutFolder counts on.
    InitVertexMngr();
    InitTrackMngr(0);
  }
  // Parse leaves its text feed open; it is closed here, even when a failed ASSERT has ended the
  // test early.
  void TearDown() override { CloseTextFeed(); }

  // Parses text as the TrackConfig file; returns the result and what was printed.
  int Parse(const std::string& text, std::string* out) {
    // ParseTrackConfig takes no argument and reads from the current feed, so the text must be in
    // place before the call.
    FeedText(text);
    CaptureStdoutBegin();
    const int ok = ParseTrackConfig();
    *out = CaptureStdoutEnd();
    return ok;
  }
};

// printed is the whole output when result is 1, but only its tail when result is 0.
struct ShapeCase {
  const char* text;
  int shapeBefore;
  int shapeAfter;
  int result;
  const char* printed;
};

// Simple sets 1 and Detailed sets 0. The words are case-sensitive, and an unknown one only warns:
// the shape keeps its value and parsing goes on to the next element.
TEST_F(TrackConfig, TrackShapeWords) {
  const ShapeCase cases[] = {
      {"<TrackConfig><TrackShape>Simple</TrackShape></TrackConfig>", 0, 1, 1, ""},
      {"<?xml version=\"1.0\"?>\n<TrackConfig>\n  <TrackShape>Detailed</TrackShape>\n"
       "</TrackConfig>\n",
       1, 0, 1, ""},
      {"<TrackConfig><TrackShape>Round</TrackShape><TrackShape>Simple</TrackShape></TrackConfig>",
       0, 1, 1, "ParseTrackConfig() warning: Invalid trackShape='Round'\n"},
      {"<TrackConfig><TrackShape>simple</TrackShape></TrackConfig>", 0, 0, 1,
       "ParseTrackConfig() warning: Invalid trackShape='simple'\n"},
      {"<TrackConfig><TrackShape>Detailed</TrackShape><TrackShape>Wide</TrackShape>"
       "</TrackConfig>",
       1, 0, 1, "ParseTrackConfig() warning: Invalid trackShape='Wide'\n"},
      {"<TrackConfig></TrackConfig>", 1, 1, 1, ""},
      // A failure keeps what was set before it.
      {"<TrackConfig><TrackShape>Simple</TrackShape><Other>1</Other></TrackConfig>", 0, 1, 0,
       "ParseTrackConfig() failed to parse.\n"},
      {"<TrackConfig><TrackShape>Simple</TrackShape>", 0, 1, 0,
       "ParseTrackConfig() failed to parse.\n"},
      {"nothing here", 1, 1, 0, "ParseTrackConfig() failed to parse.\n"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    InitTrackMngr(0);
    // Set after the reset, which would overwrite it. Most rows start from the opposite of the
    // expected shape, so that a parse that sets nothing is noticed.
    gTrackShape = c.shapeBefore;
    std::string out;
    EXPECT_EQ(c.result, Parse(c.text, &out));
    EXPECT_EQ(c.shapeAfter, gTrackShape);
    if (c.result) {
      EXPECT_EQ(c.printed, out);
    } else {
      EXPECT_TRUE(EndsWith(out, c.printed)) << out;  // after the scanner's own complaint
    }
  }
}

struct ToggleCase {
  const char* labels;           // the Label elements inside one ToggleSwitch
  // Zero-based, so one less than the label: "05" is branch 4.
  std::vector<int> thrownOnce;  // branch indices left on their other path
  int changed;                  // gBranchChanged afterwards, -1 when untouched
};

// Labels are compared as whole strings. With twelve turnouts they have two digits, so "5" does not
// find "05". A label that matches nothing is skipped without a message and the parse still
// succeeds.
TEST_F(TrackConfig, ToggleSwitchThrowsTheNamedTurnouts) {
  const ToggleCase cases[] = {
      {"<Label>05</Label>", {4}, 4},
      {"<Label>05</Label><Label>05</Label>", {}, 4},  // twice: back to the first path
      {"<Label>05</Label><Label>05</Label><Label>05</Label>", {4}, 4},
      {"<Label>01</Label><Label>12</Label>", {0, 11}, 11},
      {"<Label>5</Label><Label>13</Label><Label>T05</Label>", {}, -1},
      {"", {}, -1},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.labels);
    // Throws persist in the branch table, so each row builds its turnouts anew.
    InitVertexMngr();
    InitTrackMngr(0);
    AddPlainTurnouts(12);
    EndTrackLayout();
    ASSERT_EQ(12, gBranchCnt);
    // -1 is no branch index, so an untouched value can be told from a throw of branch 0.
    gBranchChanged = -1;
    gBranchTimer = 0;
    std::string out;
    EXPECT_EQ(1, Parse(std::string("<TrackConfig><ToggleSwitch>") + c.labels +
                           "</ToggleSwitch></TrackConfig>",
                       &out));
    EXPECT_EQ("", out);
    for (int n = 0; n < gBranchCnt; n++) {
      const Branch& b = gBranchList[n];
      const bool thrown = std::find(c.thrownOnce.begin(), c.thrownOnce.end(), n) !=
                          c.thrownOnce.end();
      // A plain turnout has two paths, 0 and 1, so 1 - straightPath is the curve whichever number
      // the straight got.
      EXPECT_EQ(thrown ? 1 - b.straightPath : b.straightPath, b.currPath) << n;
    }
    EXPECT_EQ(c.changed, gBranchChanged);
    // A throw sets the timer to 60 and does not add to it: "05" given twice still ends at 60.
    EXPECT_EQ(c.changed >= 0 ? 60 : 0, gBranchTimer);
  }
}

TEST_F(TrackConfig, BrokenToggleSwitchKeepsTheThrowsBeforeIt) {
  AddPlainTurnouts(3);
  EndTrackLayout();
  std::string out;
  // With three turnouts the labels have one digit, hence "2" here and not "02". Each throw happens
  // as its Label is read and is not undone when a later element fails.
  EXPECT_EQ(0, Parse("<TrackConfig><TrackShape>Simple</TrackShape><ToggleSwitch>"
                     "<Label>2</Label><Bad>1</Bad></ToggleSwitch></TrackConfig>",
                     &out));
  // The inner parser reports first, then the outer one, because the failure is passed up.
  EXPECT_TRUE(EndsWith(out,
                       "\nParseToggleSwitch() failed to parse.\n"
                       "ParseTrackConfig() failed to parse.\n"))
      << out;
  EXPECT_EQ(1, gTrackShape);
  EXPECT_EQ(gBranchList[0].straightPath, gBranchList[0].currPath);
  EXPECT_NE(gBranchList[1].straightPath, gBranchList[1].currPath);
}

TEST_F(TrackConfig, LoadsFromTheLayoutFolder) {
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "/Config/TrackMngr.xml";
  // No file: a message naming the path, nothing changed.
  CaptureStdoutBegin();
  LoadTrackConfig(folder.c_str());
  std::string out = CaptureStdoutEnd();
  EXPECT_EQ("LoadTrackConfig() Failure: Could not open " + path + "\n", out);
  EXPECT_EQ(0, gTrackShape);

  WriteFile(path,
            "<?xml version=\"1.0\"?>\n<TrackConfig>\n<TrackShape>Simple</TrackShape>\n"
            "<ToggleSwitch><Label>2</Label></ToggleSwitch>\n</TrackConfig>\n");
  // Read before the plan: the shape is set, there is no turnout to throw yet.
  CaptureStdoutBegin();
  LoadTrackConfig(folder.c_str());
  out = CaptureStdoutEnd();
  EXPECT_EQ("", out);
  EXPECT_EQ(1, gTrackShape);
  AddPlainTurnouts(3);
  EndTrackLayout();
  ASSERT_EQ(3, gBranchCnt);
  // The earlier load is not remembered: a toggle read before its turnout exists is dropped, not
  // kept for later.
  EXPECT_EQ(gBranchList[1].straightPath, gBranchList[1].currPath);
  // Read again once the layout is built: now the toggle throws turnout 2.
  gTrackShape = 0;
  LoadTrackConfig(folder.c_str());
  EXPECT_EQ(1, gTrackShape);
  EXPECT_NE(gBranchList[1].straightPath, gBranchList[1].currPath);
  EXPECT_EQ(gBranchList[0].straightPath, gBranchList[0].currPath);
  RemoveTree(folder);
}

// ---------------------------------------------------------------------------------------------
// Seed corpus of the fuzz body

std::string ReadAll(const std::filesystem::path& p) {
  // Binary mode hands the fuzz body the exact bytes. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TrackConfigCorpus, EverySeedReplaysCleanly) {
  // What the known seeds do to the twelve turnouts the fuzz body builds.
  struct Known {
    int result;
    int shape;
    std::vector<int> thrown;
  };
  const std::map<std::string, Known> known = {
      {"simple.xml", {1, 1, {0}}},  // 01 once, 05 twice
      {"invalid.xml", {1, 0, {}}},  // Round is refused, 99 names nothing
      {"noroot.xml", {0, 0, {}}},
  };
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/trackconfig";
  int files = 0, checked = 0;
  // Directory order is unspecified, so expectations are looked up by file name.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string data = ReadAll(entry.path());
    CaptureStdoutBegin();
    const int result =
        FuzzTrackConfigData(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    CaptureStdoutEnd();
    files++;
    EXPECT_TRUE(result == 0 || result == 1);
    // Fatal, because the label checks below index branches 0 and 11. The count staying at 12 also
    // shows that turnouts do not pile up from seed to seed.
    ASSERT_EQ(12, gBranchCnt);
    EXPECT_STREQ("01", gBranchList[0].label);
    EXPECT_STREQ("12", gBranchList[11].label);
    for (int n = 0; n < gBranchCnt; n++) {
      EXPECT_GE(gBranchList[n].currPath, 0);
      EXPECT_LT(gBranchList[n].currPath, gBranchList[n].pathCnt);
    }
    const auto k = known.find(name);
    // Seeds without an entry get just the general checks above, so the corpus can grow without
    // touching the table.
    if (k == known.end()) continue;
    checked++;
    EXPECT_EQ(k->second.result, result);
    EXPECT_EQ(k->second.shape, gTrackShape);
    for (int n = 0; n < gBranchCnt; n++) {
      const bool thrown = std::find(k->second.thrown.begin(), k->second.thrown.end(), n) !=
                          k->second.thrown.end();
      EXPECT_EQ(thrown, gBranchList[n].currPath != gBranchList[n].straightPath) << n;
    }
  }
  EXPECT_GE(files, 1);
  // Catches a known seed that was renamed or removed, which the loop alone would pass over.
  EXPECT_EQ(static_cast<int>(known.size()), checked);
  // Empty input: nothing to read, nothing thrown.
  CaptureStdoutBegin();
  EXPECT_EQ(0, FuzzTrackConfigData(nullptr, 0));
  CaptureStdoutEnd();
  EXPECT_EQ(12, gBranchCnt);
}

}  // namespace
