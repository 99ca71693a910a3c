// The plan's structures and the supports of its raised track as layout models: the fixture
// plan converted and written, then the model files read back as text (each polygon list's
// placement and points) and through the program's own model loader. Footprints, heights and
// placements against the plan; piers under the raised line but not on the lower one; the
// model limits held with a "WARNING:" for a plan with more structures than they allow.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ModelMngr.h"
#include "TestSupport.h"
#include "VertexMngr.h"
#include "XMLScanner.h"
#include "XtcConvert.h"
#include "XtcReader.h"

namespace {

constexpr double kHO = 20.0 / 0.6496;  // units per HO inch

// One polygon list of a written model file: its group transform and its points.
struct ModelList {
  double x = 0, y = 0, zAng = 0;
  std::vector<std::array<double, 3>> pts;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
};

std::vector<ModelList> ReadModelFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::vector<ModelList> lists;
  const std::regex group(
      "<GroupTransform><xTran>([-0-9.e]+)</xTran><yTran>([-0-9.e]+)</yTran>.*?<zAng>([-0-9.e]+)"
      "</zAng>");
  const std::regex pnt("<pnt>([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)</pnt>");
  size_t at = 0;
  for (;;) {
    const size_t g = text.find("<GroupTransform>", at);
    if (g == std::string::npos) break;
    size_t next = text.find("<GroupTransform>", g + 1);
    if (next == std::string::npos) next = text.size();
    const std::string part = text.substr(g, next - g);
    ModelList l;
    std::smatch m;
    if (std::regex_search(part, m, group)) {
      l.x = std::stod(m[1].str());
      l.y = std::stod(m[2].str());
      l.zAng = std::stod(m[3].str());
    }
    for (auto it = std::sregex_iterator(part.begin(), part.end(), pnt);
         it != std::sregex_iterator(); ++it) {
      const std::array<double, 3> p = {std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                                       std::stod((*it)[3].str())};
      l.pts.push_back(p);
      for (int k = 0; k < 3; k++) {
        l.lo[k] = std::min(l.lo[k], p[k]);
        l.hi[k] = std::max(l.hi[k], p[k]);
      }
    }
    lists.push_back(l);
    at = next;
  }
  return lists;
}

struct Converted {
  bool ok = false;
  std::string out;
};

Converted ConvertInto(const std::string& folder, const std::string& planPath,
                      const std::string& planText = "") {
  Converted c;
  CaptureStdoutBegin();
  InitXtcReader();
  const int read = planText.empty() ? XtcReadFile(planPath.c_str())
                                    : XtcReadText("big.xtc", planText.data(), planText.size());
  c.ok = read && XtcConvertPlan(nullptr) && XtcWriteLayout(folder.c_str(), nullptr, 0);
  c.out = CaptureStdoutEnd();
  return c;
}

// The models of a layout folder through the program's loader; its messages.
std::string LoadModels(const std::string& folder) {
  CaptureStdoutBegin();
  InitVertexMngr();
  InitXMLScanner(0);
  ModelMngrInit(1);
  ModelLoadAllForLayout(folder.substr(0, folder.size() - 1).c_str());
  return CaptureStdoutEnd();
}

}  // namespace

TEST(ImportScenery, StructuresStandWhereThePlanPutsThemAtTheirHeights) {
  const std::string folder = MakeTempFolder();
  const Converted c = ConvertInto(folder, FixturePath("xtc/scenery.xtc"));
  ASSERT_TRUE(c.ok) << c.out;
  EXPECT_EQ(c.out.find("WARNING"), std::string::npos) << c.out;
  const double ox = gImpReport.offsetX, oy = gImpReport.offsetY;

  // The report counts every kind and what was left out.
  EXPECT_EQ(gImpReport.structureKinds[IMP_STRUCT_BUILDING], 3);
  EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_BUILDING], 3);
  EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_SHED], 1);
  EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_PLATFORM], 2);
  EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_TREE], 1);
  EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_BRIDGE], 2);
  EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_VEHICLE], 1);
  EXPECT_EQ(gImpReport.structureKinds[IMP_STRUCT_NOT_SCENERY], 1);
  EXPECT_EQ(gImpReport.structuresHidden, 1);
  bool noted = false;
  for (int i = 0; i < gImpNoteCnt; i++) {
    noted = noted || std::strstr(gImpNoteList[i], "building 3 of 3") != nullptr;
  }
  EXPECT_TRUE(noted);

  struct Expect {
    const char* file;
    int list;
    double ox, oy, angle;  // the plan's placement (inches, degrees)
    double w, d, h;        // footprint in its own frame and height (inches)
  };
  const Expect cases[] = {
      {"Models/Buildings.xml", 0, 50, 36, 90, 6, 2, 1.6},  // lines; 0.8 x 2 in
      {"Models/Buildings.xml", 1, 30, 45, 0, 10, 12, 6},   // 0.8 x 10 held at 6 in (+ roof)
      {"Models/Sheds.xml", 0, 2, 40, 0, 4, 4, 2},          // a shed at most 2 in (+ roof)
      {"Models/Platforms.xml", 0, 5, 13.2, 0, 8, 0.8, 0.15},
      // Beside the ramp: at the height of the track nearest its middle (0.36 in) + 0.15 in.
      {"Models/Platforms.xml", 1, 44, 24.6, 0, 8, 0.8, 0.51},
      {"Models/Set-1/Trees.xml", 0, 55, 4, 0, 2, 2, 4},    // as wide as its circle, 4 in tall
      {"Models/Vehicles.xml", 0, 56, 40, 0, 4, 1.5, 0.9},  // a low box: 0.6 x 1.5 in
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(std::string(e.file) + " list " + std::to_string(e.list));
    const std::vector<ModelList> lists = ReadModelFile(folder + e.file);
    ASSERT_GT(lists.size(), static_cast<size_t>(e.list));
    const ModelList& l = lists[e.list];
    EXPECT_NEAR(l.x, e.ox * kHO + ox, 0.02);
    EXPECT_NEAR(l.y, e.oy * kHO + oy, 0.02);
    EXPECT_NEAR(l.zAng, -e.angle, 1e-3);
    EXPECT_NEAR(l.hi[0] - l.lo[0], e.w * kHO, 0.1 * kHO);
    EXPECT_NEAR(l.hi[1] - l.lo[1], e.d * kHO, 0.1 * kHO);
    // Walls up to their height at the footprint's corners (a gable roof of a building or a
    // shed rises above them); a tree as tall as its title says.
    const bool tree = std::strstr(e.file, "Trees") != nullptr;
    double top = -1e300;
    for (const auto& p : l.pts) {
      const bool corner = (std::fabs(p[0] - l.lo[0]) < 0.02 || std::fabs(p[0] - l.hi[0]) < 0.02) &&
                          (std::fabs(p[1] - l.lo[1]) < 0.02 || std::fabs(p[1] - l.hi[1]) < 0.02);
      if (tree || corner) top = std::max(top, p[2]);
    }
    EXPECT_NEAR(top, e.h * kHO, 0.03);
    EXPECT_LE(l.lo[2], 0.0);  // stands on the table
  }
  // A warehouse drawn turned by 30 degrees inside its own frame (6 x 2.2 in): its walls are
  // 0.8 x 2.2 in high, measured along them, not across its 6.3 x 4.9 in box; the lowest roof
  // point is the eaves.
  {
    const std::vector<ModelList> lists = ReadModelFile(folder + "Models/Buildings.xml");
    ASSERT_EQ(lists.size(), 3u);
    double eaves = 1e300;
    for (const auto& p : lists[2].pts) {
      if (p[2] > 0.0) eaves = std::min(eaves, p[2]);
    }
    EXPECT_NEAR(eaves, 0.8 * 2.2 * kHO, 0.03);
    EXPECT_NEAR(lists[2].hi[0] - lists[2].lo[0], 6.296 * kHO, 0.01 * kHO);
  }

  // The factory's walls and the trailer in their own colours.
  for (const auto& fc : {std::make_pair("Models/Buildings.xml", "<clr>0.502,0.251,0.753,1</clr>"),
                         std::make_pair("Models/Vehicles.xml", "<clr>0.125,0.251,0.627,1</clr>")}) {
    std::ifstream in(folder + fc.first);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find(fc.second), std::string::npos) << fc.first;
  }

  // The bridge: a deck just under the rails of the line 3 in up; the abutment solid from the
  // table up to them.
  const std::vector<ModelList> bridges = ReadModelFile(folder + "Models/Bridges.xml");
  ASSERT_EQ(bridges.size(), 2u);
  EXPECT_NEAR(bridges[0].hi[2], 3.0 * kHO, 2.0);
  EXPECT_GT(bridges[0].lo[2], 2.0 * kHO);
  EXPECT_NEAR(bridges[1].hi[2], 3.0 * kHO, 2.0);
  EXPECT_LE(bridges[1].lo[2], 0.0);

  // Piers under the raised line (x = 20 in), none on the low line (y = 12 in) it crosses and
  // none under the table-level track; the ramp (0.2 to 0.6 in) on an embankment.
  EXPECT_EQ(gImpReport.piers, 10);
  EXPECT_NEAR(gImpReport.embankmentInches, 20.0, 0.5);
  const std::vector<ModelList> supports = ReadModelFile(folder + "Models/Supports.xml");
  ASSERT_FALSE(supports.empty());
  int nearLow = 0, pierFeet = 0;
  for (const ModelList& l : supports) {
    EXPECT_EQ(l.x, 0.0);
    for (const auto& p : l.pts) {
      const double xIn = (p[0] - ox) / kHO, yIn = (p[1] - oy) / kHO;
      if (p[2] < 0.0 && std::fabs(xIn - 20.0) < 1.0) {
        pierFeet++;
        nearLow += std::fabs(yIn - 12.0) < 0.9;
      }
      EXPECT_TRUE(std::fabs(xIn - 20.0) < 1.0 || (yIn > 22.0 && yIn < 26.0 && xIn > 39.9))
          << xIn << ", " << yIn;
    }
  }
  EXPECT_GT(pierFeet, 0);
  EXPECT_EQ(nearLow, 0);

  // The program's loader takes every file without a message: one entry per list.
  const std::string messages = LoadModels(folder);
  EXPECT_EQ(messages, "");
  size_t lists = 0;
  for (const char* f : {"Buildings", "Sheds", "Platforms", "Bridges", "Vehicles", "Supports"}) {
    lists += ReadModelFile(folder + "Models/" + f + ".xml").size();
  }
  EXPECT_EQ(lists, 3u + 1u + 2u + 2u + 1u + supports.size());
  EXPECT_EQ(gModelSetCnt[0], static_cast<int>(lists));
  EXPECT_EQ(gModelSetCnt[1], 1);
  RemoveTree(folder);
}

// More structures than the model limits allow: the conversion stops adding at the limits with
// one "WARNING:" line, and the program loads what was written without reaching a full table.
// Trees: more than a set's entries; houses outlined by 40-point polygons: more vertices than
// the models' table holds.
TEST(ImportScenery, APlanBeyondTheModelLimitsIsCutWithAWarningNotAFatalExit) {
  struct Case {
    int trees, houses;
    int treesWritten;  // -1: not known in advance
  };
  for (const Case& k : {Case{1200, 0, MODEL_SET_ENTRY_MAX}, Case{0, 1300, -1}}) {
    SCOPED_TRACE(std::to_string(k.trees) + " trees, " + std::to_string(k.houses) + " houses");
    std::string plan =
        "VERSION 10 3.0.0\nSCALE HO\nSTRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tE 100 0 90\n\tEND\n";
    int index = 2;
    char line[256];
    for (int i = 0; i < k.trees; i++) {
      std::snprintf(line, sizeof line,
                    "STRUCTURE %d 0 0 0 0 HO 2 %d %d 0 0 \"\t3\"\" Fir Tree\t\"\n"
                    "\tA3 0 0 1.0 0 0 0 0 360\n\tEND\n",
                    index++, (i % 40) * 3, 5 + (i / 40) * 3);
      plan += line;
    }
    for (int i = 0; i < k.houses; i++) {
      std::snprintf(line, sizeof line,
                    "STRUCTURE %d 0 0 0 0 HO 2 %d %d 0 0 \"\tHouse\t\"\n\tF3 0 0 40\n", index++,
                    (i % 40) * 3, -5 - (i / 40) * 3);
      plan += line;
      for (int j = 0; j < 40; j++) {
        const double a = 2.0 * M_PI * j / 40.0;
        std::snprintf(line, sizeof line, "\t\t%.4f %.4f 0\n", 1.2 * std::cos(a), 1.2 * std::sin(a));
        plan += line;
      }
      plan += "\tEND\n";
    }
    plan += "END\n";
    const std::string folder = MakeTempFolder();
    const Converted c = ConvertInto(folder, "", plan);
    ASSERT_TRUE(c.ok) << c.out;
    EXPECT_NE(c.out.find("WARNING: big.xtc: the models reach the layout-model limits"),
              std::string::npos)
        << c.out;
    const int written = gImpReport.structuresWritten[IMP_STRUCT_TREE] +
                        gImpReport.structuresWritten[IMP_STRUCT_BUILDING];
    EXPECT_EQ(written + gImpReport.structuresOverLimit, k.trees + k.houses);
    EXPECT_GT(gImpReport.structuresOverLimit, 0);
    if (k.treesWritten >= 0) {
      EXPECT_EQ(gImpReport.structuresWritten[IMP_STRUCT_TREE], k.treesWritten);
    }
    EXPECT_LE(gImpReport.modelEntries[0], MODEL_SET_ENTRY_MAX);
    EXPECT_LE(gImpReport.modelEntries[1], MODEL_SET_ENTRY_MAX);
    EXPECT_LE(gImpReport.modelPolygons, POLYGON_CAPACITY[1]);
    EXPECT_LE(gImpReport.modelVertices, VERTEX_CAPACITY[1]);

    const std::string messages = LoadModels(folder);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(gModelSetCnt[0] + gModelSetCnt[1], written);
    EXPECT_LE(gPolygonCnt[1], POLYGON_CAPACITY[1]);
    EXPECT_LE(gVertexCnt[1], VERTEX_CAPACITY[1]);
    RemoveTree(folder);
  }
}
