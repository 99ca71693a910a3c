// The car geometry built into the train module's vertex table: dimensions and parts of each
// car type, the trucks, the engine flag poles, and the car model files of the library's
// "Trains/" folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TrainFixture.h"
#include "VertexMngr.h"

namespace {

// The vertex table the train geometry is built into; every polygon, vertex and group lookup below
// goes through it, so it must match the table the fixture's modules use.
constexpr uint32_t kTable = 2;

// Bounds of a set of points. They start inside out, so the first Add sets both ends of each axis.
// A box that got no points keeps its FLT_MAX bounds and cannot match a real size in ExpectBox.
struct Box {
  float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
  int vertices = 0;
  void Add(const Point3D& p) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    vertices++;
  }
};

// Every vertex a polygon draws.
std::vector<const Vertex*> PolygonVertices(int32_t pid) {
  std::vector<const Vertex*> out;
  const Polygon* p = PolygonPtr(kTable, pid);
  // An indexed polygon reaches its vertices through the element list, so a vertex used by several
  // elements is returned once for each use. Otherwise the vertices lie in one consecutive run.
  if (p->indexed) {
    for (uint32_t e = 0; e < p->elementCnt; e++) {
      out.push_back(
          VertexPtr(kTable, static_cast<int32_t>(*ElementPtr(kTable, p->firstElement + e))));
    }
  } else {
    for (uint32_t v = 0; v < p->vertexCnt; v++)
      out.push_back(VertexPtr(kTable, p->firstVertex + v));
  }
  return out;
}

Box GroupBox(uint32_t gid) {
  Box b;
  // A group owns a consecutive run of polygons starting at firstPolygon. The bounds are in the
  // group's own coordinates, before any placement on a car or track.
  const PolygonGroup* g = PolygonGroupPtr(kTable, static_cast<int32_t>(gid));
  for (uint32_t i = 0; i < g->polygonCnt; i++) {
    for (const Vertex* v : PolygonVertices(static_cast<int32_t>(g->firstPolygon + i)))
      b.Add(v->pnt);
  }
  return b;
}

// Compares the six bounds and leaves the vertex count out, so MakeBox need not set it. The
// tolerance absorbs float rounding in sizes such as 0.51 * 180 = 91.8.
void ExpectBox(const Box& want, const Box& got) {
  EXPECT_NEAR(want.x0, got.x0, 1e-3);
  EXPECT_NEAR(want.x1, got.x1, 1e-3);
  EXPECT_NEAR(want.y0, got.y0, 1e-3);
  EXPECT_NEAR(want.y1, got.y1, 1e-3);
  EXPECT_NEAR(want.z0, got.z0, 1e-3);
  EXPECT_NEAR(want.z1, got.z1, 1e-3);
}

Box MakeBox(float x0, float x1, float y0, float y1, float z0, float z1) {
  Box b;
  b.x0 = x0, b.x1 = x1, b.y0 = y0, b.y1 = y1, b.z0 = z0, b.z1 = z1;
  return b;
}

// Parts a type fills: up to the last slot that is not 0 (group 0 is the first part built).
int PartCnt(uint32_t type) {
  int n = 0;
  // Going by the last filled slot keeps a part whose group is 0 in the count when a later part
  // follows: slots 0, 1, 0, 0 give 2, where counting the non-zero slots would give 1.
  for (int i = 0; i < CAR_PART_MAX; i++) {
    if (gCarDefList[type].partGID[i] != 0) n = i + 1;
  }
  return n;
}

using TrainGeometry = TrainTest;

TEST_F(TrainGeometry, EveryCarTypeGetsItsDimensions) {
  struct Case {
    uint32_t type;
    CarDef d;
  };
  // Values stand in the member order of CarDef. The closing empty braces are for the part groups,
  // which other tests check.
  const Case cases[] = {
      {CAR_BOXCAR1, {180, 45, 15, 65, 125, 8, 200, {}}},
      {CAR_BOXCAR2, {200, 45, 15, 65, 145, 8, 220, {}}},
      {CAR_BOXCAR3, {190, 45, 15, 65, 135, 8, 210, {}}},
      {CAR_FLATCAR1_TIMBER, {165, 45, 15, 20, 115, 8, 180, {}}},
      {CAR_CABOOSE1, {135, 45, 15, 60, 90, 8, 150, {}}},
      {CAR_ENGINE1_YELLOW, {160, 45, 15, 60, 90, 15, 180, {}}},
      {CAR_SWITCHER2, {150, 45, 15, 60, 85, 14, 170, {}}},
      {CAR_MARSENGINE1, {155, 45, 15, 60, 85, 14, 170, {}}},
      {CAR_MARSCOACH, {155, 45, 15, 60, 85, 14, 170, {}}},
      {CAR_NULLCAR, {0, 0, 0, 0, 0, 0, 0, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gCarTypeNames[c.type]);
    const CarDef& d = gCarDefList[c.type];
    EXPECT_EQ(c.d.len, d.len);
    EXPECT_EQ(c.d.width, d.width);
    EXPECT_EQ(c.d.floorHgt, d.floorHgt);
    EXPECT_EQ(c.d.topHgt, d.topHgt);
    EXPECT_EQ(c.d.truckDist, d.truckDist);
    EXPECT_EQ(c.d.wheelRad, d.wheelRad);
    EXPECT_EQ(c.d.coupledLen, d.coupledLen);
  }
}

TEST_F(TrainGeometry, PartsPerTypeAreDistinctNonEmptyGroups) {
  struct Case {
    uint32_t first, last;
    int parts;
  };
  // Each row covers an inclusive range of type numbers, so it relies on the types between first
  // and last being consecutive. The loaded flat cars and all types from CAR_SWITCHER1 on have no
  // parts of their own here.
  const Case cases[] = {{CAR_BOXCAR1, CAR_BOXCAR4, 2},
                        {CAR_FLATCAR1, CAR_FLATCAR1, 2},
                        {CAR_FLATCAR1_CRATES, CAR_FLATCAR1_TIMBER, 0},
                        {CAR_CABOOSE1, CAR_CABOOSE1, 6},
                        {CAR_ENGINE1_BLUE, CAR_ENGINE1_YELLOW, 9},
                        {CAR_SWITCHER1, CAR_NULLCAR, 0}};
  // Kept across all rows, so a group shared between two car types is caught as well as one
  // repeated within a type. Types with 0 parts never reach the insert, and their zero slots do not
  // count as group 0 being shared.
  std::set<uint32_t> seen;
  for (const Case& c : cases) {
    for (uint32_t t = c.first; t <= c.last; t++) {
      SCOPED_TRACE(gCarTypeNames[t]);
      EXPECT_EQ(c.parts, PartCnt(t));
      for (int i = 0; i < c.parts; i++) {
        const uint32_t gid = gCarDefList[t].partGID[i];
        // Stops the test before an out-of-range group number is used for the lookup on the next
        // line.
        ASSERT_LT(gid, static_cast<uint32_t>(gPolygonGroupCnt[kTable])) << i;
        EXPECT_GT(PolygonGroupPtr(kTable, static_cast<int32_t>(gid))->polygonCnt, 0u) << i;
        EXPECT_TRUE(seen.insert(gid).second) << "group " << gid << " shared, part " << i;
      }
    }
  }
}

TEST_F(TrainGeometry, BodyPartsHaveTheirSizes) {
  struct Case {
    uint32_t type;
    int part;
    Box box;
  };
  // The boxes follow from the type's dimensions. BoxCar1 is 180 long and 45 wide with its floor at
  // 15, so the body spans -90 to 90, -22.5 to 22.5 and starts at z 15; its coupled length of 200
  // puts the underframe at -100 to 100. The caboose's underframe ends at 0.51 * 150 = 76.5.
  const Case cases[] = {
      // Box car bodies: the type's length, a roof ridge of 68.25 (66.95 on BoxCar2).
      {CAR_BOXCAR1, 0, MakeBox(-90, 90, -22.5f, 22.5f, 15, 68.25f)},
      {CAR_BOXCAR2, 0, MakeBox(-100, 100, -22.5f, 22.5f, 15, 66.95f)},
      // Underframes: half the coupled length (0.51 of it under the flat car and caboose).
      {CAR_BOXCAR1, 1, MakeBox(-100, 100, -4.5f, 4.5f, 10, 16)},
      {CAR_FLATCAR1, 0, MakeBox(-82.5f, 82.5f, -22.5f, 22.5f, 15, 20)},
      {CAR_FLATCAR1, 1, MakeBox(-91.8f, 91.8f, -4.5f, 4.5f, 10, 16)},
      {CAR_CABOOSE1, 4, MakeBox(-76.5f, 76.5f, -4.5f, 4.5f, 10, 16)},
      // Caboose cupola and roof.
      {CAR_CABOOSE1, 2, MakeBox(-22.95f, 22.95f, -20.25f, 20.25f, 57.75f, 75)},
      {CAR_CABOOSE1, 3, MakeBox(-64.8f, 64.8f, -23.625f, 23.625f, 55.5f, 60)},
      // Steam engine: tank, cab, and the boiler built along z with its pointed front.
      {CAR_ENGINE1_RED, 3, MakeBox(-32, 56, -22.5f, 22.5f, 33, 53.25f)},
      {CAR_ENGINE1_RED, 4, MakeBox(-60.8f, -8, -19.35f, 19.35f, 33, 81.6f)},
      {CAR_ENGINE1_BLUE, 6, MakeBox(-18, 18, -18, 18, -64, 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << gCarTypeNames[c.type] << " part " << c.part);
    ExpectBox(c.box, GroupBox(gCarDefList[c.type].partGID[c.part]));
  }
}

TEST_F(TrainGeometry, TrucksHaveTheirWheelRadiusAndAxleLength) {
  struct Case {
    int kind;
    float radius, axle;
  };
  // The radii match the wheelRad values of the car types: 8 for the box cars, 15 for the steam
  // engines and 14 for the switcher.
  const Case cases[] = {{0, 8, 24}, {1, 15, 20}, {2, 14, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const float r = c.radius, a = c.axle / 2;
    // The axle lies along z, centred on the origin, so a length of 24 spans -12 to 12. The wheels
    // are 2 thick and centred at z -10 and 10 for every kind, whatever the axle length; with an
    // axle of 20 they reach 1 past its ends.
    ExpectBox(MakeBox(-2, 2, -2, 2, -a, a), GroupBox(gTruckGID[c.kind][0]));
    ExpectBox(MakeBox(-r, r, -r, r, -11, -9), GroupBox(gTruckGID[c.kind][1]));
    ExpectBox(MakeBox(-r, r, -r, r, 9, 11), GroupBox(gTruckGID[c.kind][2]));
  }
  // Only the steam engines' drivers carry a drive rod.
  ExpectBox(MakeBox(-47, 47, -0.5f, 0.5f, -2, 2), GroupBox(gTruckGID[1][3]));
  EXPECT_EQ(0u, gTruckGID[0][3]);
  EXPECT_EQ(0u, gTruckGID[2][3]);
}

TEST_F(TrainGeometry, EachEngineTypeHasAFlagPoleInItsLabelColour) {
  // The loop and its checks are only meaningful for a filled list; an empty one would otherwise
  // pass without testing anything.
  ASSERT_EQ(5, gEngTypeListSize);
  std::set<uint32_t> seen;
  for (int i = 0; i < gEngTypeListSize; i++) {
    SCOPED_TRACE(i);
    const EngType& e = gEngTypeList[i];
    EXPECT_TRUE(seen.insert(e.flagGID).second);
    const PolygonGroup* g = PolygonGroupPtr(kTable, static_cast<int32_t>(e.flagGID));
    ASSERT_EQ(2u, g->polygonCnt);  // the pole and the flag point at its top
    const std::vector<const Vertex*> pole = PolygonVertices(static_cast<int32_t>(g->firstPolygon));
    ASSERT_EQ(2u, pole.size());
    // The pole's vertices come bottom first, from z 100 up to 230, and the flag point sits at the
    // same height as the upper one.
    EXPECT_FLOAT_EQ(100.0f, pole[0]->pnt.z);
    EXPECT_FLOAT_EQ(230.0f, pole[1]->pnt.z);
    EXPECT_FLOAT_EQ(-40.0f, pole[1]->pnt.x);
    const std::vector<const Vertex*> top =
        PolygonVertices(static_cast<int32_t>(g->firstPolygon + 1));
    ASSERT_EQ(1u, top.size());
    EXPECT_FLOAT_EQ(230.0f, top[0]->pnt.z);
    for (int k = 0; k < 3; k++) {
      // The conversion to a byte truncates instead of rounding: a component of 0.5 gives 127. Only
      // the three colour components are compared, not a fourth.
      EXPECT_EQ(static_cast<int>(e.color[k] * 255.0f), top[0]->clr[k]) << k;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Car models

// A model file with n polygon lists of one triangle each.
std::string ModelFile(int n) {
  std::string s = "<PolygonGeometry>\n";
  for (int i = 0; i < n; i++) {
    s += "<PolygonList><Polygon><GLMode>4</GLMode><VertexList>"
         "<Vertex><pnt>0,0,0</pnt></Vertex><Vertex><pnt>1,0,0</pnt></Vertex>"
         "<Vertex><pnt>0,1,0</pnt></Vertex></VertexList></Polygon></PolygonList>\n";
  }
  return s + "</PolygonGeometry>\n";
}

std::string ModelName(int k) {
  char name[32];
  // Two digits with a leading zero make name order equal number order, so Model09 sorts before
  // Model10 and file k can be expected at index k.
  std::snprintf(name, sizeof(name), "Model%02d.xml", k);
  return name;
}

// Fixture for the model file tests. SetUp has already started the modules over a library without
// models, so a test writes its files first and then starts the vertex and train modules once more
// to have them read.
class TrainCarModels : public TrainTest {
 protected:
  // Writes files model files into the library, file k with k % 3 + 1 entries, and
  // starts the module again; returns what it printed.
  std::string LoadModels(int files) {
    // The counts run 1, 2, 3, 1, 2, 3 and so on, so neighbouring files differ and an entry
    // credited to the wrong file changes a checked number.
    for (int k = 0; k < files; k++)
      WriteFile(lib_ + "Trains/" + ModelName(k), ModelFile(k % 3 + 1));
    CaptureStdoutBegin();
    // The vertex module starts first because the train module builds its geometry into one of its
    // tables.
    InitVertexMngr();
    InitTrainCarMngr(kTable);
    return CaptureStdoutEnd();
  }
};

TEST_F(TrainCarModels, AtMostFifteenFilesAreReadInListingOrder) {
  struct Case {
    int files, read;
    bool warning;
  };
  const Case cases[] = {{3, 3, false}, {14, 14, false}, {15, 15, false}, {17, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    // The cases share one library folder, so files left from a larger case would otherwise add to
    // the next one.
    RemoveTree(lib_ + "Trains/");
    const std::string out = LoadModels(c.files);
    const std::vector<std::string> warnings = LinesWith(out, "WARNING:");
    if (c.warning) {
      ASSERT_EQ(1u, warnings.size()) << out;
      // Numbering starts at 0, so this names the sixteenth file, the first one not read. With 17
      // files two are left out, yet just one warning is expected.
      EXPECT_NE(std::string::npos, warnings[0].find(ModelName(15))) << warnings[0];
    } else {
      EXPECT_EQ(0u, warnings.size()) << out;
    }
    // Running start of file k in the shared entry list. Three files with 1, 2 and 3 entries start
    // at 0, 1 and 3, and the index after the last one holds the end, 6.
    int first = 0;
    for (int k = 0; k < CAR_MODEL_FILE_MAX; k++) {
      SCOPED_TRACE(k);
      const int cnt = k < c.read ? k % 3 + 1 : 0;
      if (k <= c.read) {  // up to where the last file read ends
        EXPECT_EQ(first, gCarModelPolygonIndex[k]);
      }
      EXPECT_EQ(cnt, gCarModelPolygonCnt[k]);
      // Every entry also records the file it came from, which ties the shared list back to the
      // per-file counts.
      for (int i = 0; i < cnt; i++) EXPECT_EQ(k, gCarModelPolygonList[first + i].file);
      if (k < c.read) first += cnt;
    }
  }
}

TEST_F(TrainCarModels, ABrokenFileKeepsTheEntriesReadBeforeItsFailure) {
  WriteFile(lib_ + "Trains/" + ModelName(0), ModelFile(2));
  std::string broken = ModelFile(2);
  // Searching from the end hits the second list's closing tag, whose 14 characters are replaced by
  // a tag that does not match. The first list is complete by then, so one entry of this file
  // survives.
  broken.replace(broken.rfind("</PolygonList>"), 14, "</PolyList>");
  WriteFile(lib_ + "Trains/" + ModelName(1), broken);
  WriteFile(lib_ + "Trains/" + ModelName(2), ModelFile(1));
  CaptureStdoutBegin();
  InitVertexMngr();
  InitTrainCarMngr(kTable);
  CaptureStdoutEnd();
  EXPECT_EQ(2, gCarModelPolygonCnt[0]);
  EXPECT_EQ(1, gCarModelPolygonCnt[1]);
  EXPECT_EQ(1, gCarModelPolygonCnt[2]);
  // The starts follow the entries actually kept: 2 from the first file and 1 from the broken one
  // put the third at 3, and its single entry ends at 4. The failure does not stop later files from
  // being read.
  EXPECT_EQ(3, gCarModelPolygonIndex[2]);
  EXPECT_EQ(4, gCarModelPolygonIndex[3]);
}

TEST_F(TrainCarModels, AFileThatCannotBeOpenedIsReportedAndCountsNoEntries) {
  WriteFile(lib_ + "Trains/" + ModelName(0), ModelFile(2));
  std::filesystem::create_directories(lib_ + "Trains");
  // A link to a target that does not exist shows up in the folder listing but fails to open, which
  // gives the failure without depending on file permissions.
  std::filesystem::create_symlink(temp_ + "nowhere.xml", lib_ + "Trains/" + ModelName(1));
  WriteFile(lib_ + "Trains/" + ModelName(2), ModelFile(3));
  CaptureStdoutBegin();
  InitVertexMngr();
  InitTrainCarMngr(kTable);
  const std::string out = CaptureStdoutEnd();
  // The path as the folder listing gives it.
  const std::vector<std::string> lines = LinesWith(out, ModelName(1));
  ASSERT_EQ(1u, lines.size()) << out;
  // The start and the end of the line are checked separately, leaving open how the listing joins
  // the folder and the file name.
  EXPECT_EQ(0u, lines[0].find("Could not open " + lib_ + "Trains/")) << lines[0];
  EXPECT_EQ(lines[0].size() - ModelName(1).size(), lines[0].rfind(ModelName(1))) << lines[0];
  EXPECT_EQ(2, gCarModelPolygonCnt[0]);
  EXPECT_EQ(0, gCarModelPolygonCnt[1]);
  EXPECT_EQ(3, gCarModelPolygonCnt[2]);
  // The unopened file keeps its place in the numbering with no entries, so the third file starts
  // at 2, right after the first one's, and its 3 entries end at 5.
  EXPECT_EQ(2, gCarModelPolygonIndex[2]);
  EXPECT_EQ(5, gCarModelPolygonIndex[3]);
}

}  // namespace
