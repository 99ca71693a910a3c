// Designs made into models: the budget counts what the simulator's model reader stores, mirrored
// parts stay outward, a design placed into a layout is read as its model entries, a car type's
// body goes to the per-user library and replaces the shipped one, and the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "DesignExport.h"
#include "DesignFile.h"
#include "FileFeeder.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

namespace {

// Ends in a slash, so a file name is appended directly.
const std::string kCorpus = std::string(FERROVANE_FUZZ_CORPUS) + "/design/";

// Binary mode keeps line ends as they are, so two results compare byte for byte. A file that
// cannot be opened gives an empty string and no failure of its own.
std::string FileRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads and builds in one step, with the overrides standing in for the parameters' own values. The
// checks are EXPECT because gtest's ASSERT returns without a value and so cannot stand in a
// function that returns one; after a failure the caller still gets a model, whatever it holds.
DesignModel Build(const std::string& path, const std::vector<DesignOverride>& overrides = {}) {
  Design d;
  std::string error;
  EXPECT_EQ(DesignRead(path.c_str(), &d, &error), 1) << error;
  DesignModel m;
  EXPECT_EQ(DesignModelBuild(d, overrides, path.c_str(), &m, &error), 1) << error;
  return m;
}

// Reads a model file into table 1 as a layout does; the number of entries made.
int ReadIntoTable(const std::string& path) {
  // The budget test compares the counts of the whole table with those of one model, so nothing an
  // earlier test read may be left in table 1.
  InitVertexMngr();
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
  // Room for 8 entries, the same 8 that is passed to the parser as its bound. The array is static
  // and keeps old entries between calls, but callers see just the count, which starts at 0 each
  // time.
  static ModelEntry entries[8];
  int count = 0;
  FILE* f = std::fopen(path.c_str(), "r");
  EXPECT_NE(f, nullptr) << path;
  if (!f) return 0;
  // The feeder is global state: it has to point at the open file before parsing starts, and is set
  // back to null after the close so that it does not keep a closed FILE.
  InitFileFeeder(f);
  InitXMLScanner(0);
  // What the parser prints is held back and shown only if the check on its result fails.
  CaptureStdoutBegin();
  const int ok = ParsePolygonGeometry(1, entries, &count, 8, 0);
  const std::string said = CaptureStdoutEnd();
  std::fclose(f);
  InitFileFeeder(nullptr);
  EXPECT_EQ(ok, 1) << said;
  return count;
}

// Writes the model as XML, reads it back with the simulator's own parser and compares the budget
// with the counters that parser filled. The placement arguments are all 0, so the vertices read
// can be held against the model's own box.
TEST(DesignExport, BudgetCountsWhatTheModelReaderStores) {
  const DesignModel m = Build(kCorpus + "every-shape.design");
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "model.xml";
  WriteFile(path, DesignModelPolygonGeometry(m, "Every shape", 0, 0, 0, 0));
  ASSERT_EQ(ReadIntoTable(path), 1);
  const DesignBudget b = DesignModelBudget(m, DESIGN_TARGET_LAYOUT);
  EXPECT_EQ(b.groups, gPolygonGroupCnt[1]);
  EXPECT_EQ(b.polygons, gPolygonCnt[1]);
  EXPECT_EQ(b.vertices, gVertexCnt[1]);
  EXPECT_EQ(b.elements, gElementCnt[1]);
  EXPECT_LT(b.vertices, b.elements);  // neighbours in strips and fans share vertices
  // The box of the vertices read is the model's box.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  // The bounds start far outside in the wrong direction, so the first vertex sets both ends. The
  // tolerance below leaves room for coordinates that have passed through text.
  for (int i = 0; i < gVertexCnt[1]; i++) {
    const Vertex* v = VertexPtr(1, i);
    const float p[3] = {v->pnt.x, v->pnt.y, v->pnt.z};
    for (int k = 0; k < 3; k++) lo[k] = std::fmin(lo[k], p[k]), hi[k] = std::fmax(hi[k], p[k]);
  }
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(lo[k], m.boxMin[k], 0.001) << k;
    EXPECT_NEAR(hi[k], m.boxMax[k], 0.001) << k;
  }
  RemoveTree(folder);
}

// One model is measured against two targets: it fits a layout model but has too many vertices for
// a car, so the limits must come from the target and not from the model.
TEST(DesignExport, PastTheLimitIsRefusedSayingByHowMuch) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "big.design",
            "<Design Name=\"Big\"><Part Shape=\"Rock\" Segments=\"256\"/></Design>\n");
  const DesignModel m = Build(folder + "big.design");
  const DesignBudget layout = DesignModelBudget(m, DESIGN_TARGET_LAYOUT);
  EXPECT_EQ(DesignBudgetExcess(layout), "");
  const DesignBudget car = DesignModelBudget(m, DESIGN_TARGET_CAR);
  // The text expected below needs a positive excess. With 1500 vertices and a limit of 1000, for
  // instance, it would read "1500 vertices, 500 past the limit of 1000".
  ASSERT_GT(car.vertices, car.vertexMax);
  const std::string excess = DesignBudgetExcess(car);
  char want[120];
  std::snprintf(want, sizeof want, "%d vertices, %d past the limit of %d", car.vertices,
                car.vertices - car.vertexMax, car.vertexMax);
  EXPECT_NE(excess.find(want), std::string::npos) << excess;
  RemoveTree(folder);
}

// The signed volume of a model's triangles: positive when every face looks outward.
double SignedVolume(const DesignModel& m) {
  // Each triangle spans a tetrahedron with the origin, whose signed volume is a . (b x c) / 6;
  // over a closed surface the parts outside cancel and the enclosed volume remains. For a =
  // (1,0,0), b = (0,1,0), c = (0,0,1) the term is 1/6, and swapping two corners makes it -1/6.
  double vol = 0.0;
  for (const DesignModelSurface& s : m.surfaces) {
    // A fresh list for each surface, which the call fills with plain triples of corners whatever
    // the surface's mode, so the loop can step by 3.
    std::vector<DesignVertex> tris;
    DesignSurface surface;
    surface.mode = s.mode;
    surface.v = s.v;
    DesignSurfacesTriangles({surface}, &tris);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      const float *a = tris[i].p, *b = tris[i + 1].p, *c = tris[i + 2].p;
      vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
              a[2] * (b[0] * c[1] - b[1] * c[0])) /
             6.0;
    }
  }
  return vol;
}

TEST(DesignExport, MirroredAndScaledPartsKeepTheirVolumeOutward) {
  const std::string folder = MakeTempFolder();
  // Some entries close the Shape value themselves and leave their last attribute open, because the
  // text put around them supplies the final quote: the first becomes Shape="Cone" Radius0="10"
  // Height="20".
  const char* shapes[] = {"Cone\" Radius0=\"10\" Height=\"20", "Block", "Rock\" Seed=\"3",
                          "Ring\" Sweep=\"200"};
  for (const char* shape : shapes) {
    WriteFile(folder + "a.design",
              std::string("<Design><Part Shape=\"") + shape + "\" Segments=\"32\"/></Design>\n");
    // The group mirrors and stretches along x by -2, which scales volume by 2 in size; the turn
    // leaves it alone. If the faces were not turned round after mirroring, the sum would come out
    // near -2 times the plain volume instead of +2.
    WriteFile(folder + "b.design", std::string("<Design><Group Size=\"-2 1 1\"><Part Shape=\"") +
                                       shape +
                                       "\" Segments=\"32\" Turn=\"10 20 30\"/></Group></Design>\n");
    const double plain = SignedVolume(Build(folder + "a.design"));
    const double mirrored = SignedVolume(Build(folder + "b.design"));
    EXPECT_GT(plain, 0.0) << shape;
    EXPECT_NEAR(mirrored, 2.0 * plain, 1e-3 * plain) << shape;
  }
  RemoveTree(folder);
}

// Places one design twice in the same layout, the second time with another width, then loads the
// layout as the simulator does and looks at the entries and geometry that result.
TEST(DesignExport, PlacedInALayoutTheModelsAreItsEntries) {
  const std::string layout = MakeTempFolder();
  Design d;
  std::string error, message;
  ASSERT_EQ(DesignRead((kCorpus + "every-shape.design").c_str(), &d, &error), 1) << error;
  // Not a layout: refused, nothing written.
  EXPECT_EQ(DesignAddToLayout(d, {}, "e.design", layout.c_str(), 0, 0, 0, 0, &message), 0);
  EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
  // The folder is the same one refused above, so this file alone makes it count as a layout.
  WriteFile(layout + "Layout.slif", "<SimpleLayoutInterchangeFormat/>\n");
  ASSERT_EQ(DesignAddToLayout(d, {}, "e.design", layout.c_str(), 100, 200, 5, 90, &message), 1)
      << message;
  // Same design and layout again, with w at 40 instead of the 80 in the file. The second call must
  // add an entry beside the first and not replace it, which the count of 2 below shows.
  ASSERT_EQ(DesignAddToLayout(d, {{"w", 40}}, "e.design", layout.c_str(), -50, 0, 0, 0, &message),
            1)
      << message;
  EXPECT_EQ(DesignLayoutModelFile(d), "Models/Every shape.xml");
  // The managers are started afresh before loading, so that the set checked below holds this
  // layout's entries and nothing from an earlier test.
  InitVertexMngr();
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
  InitTrackMngr(0);
  ModelMngrInit(1);
  CaptureStdoutBegin();
  ModelLoadAllForLayout(layout.c_str());
  const std::string said = CaptureStdoutEnd();
  EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
  EXPECT_EQ(said.find("failed"), std::string::npos) << said;
  // An ASSERT, since the lines below index both entries.
  ASSERT_EQ(gModelSetCnt[0], 2);
  EXPECT_FLOAT_EQ(gModelSets[0][0].gxTran, 100.0f);
  EXPECT_FLOAT_EQ(gModelSets[0][0].gyTran, 200.0f);
  EXPECT_FLOAT_EQ(gModelSets[0][0].gzTran, 5.0f);
  EXPECT_FLOAT_EQ(gModelSets[0][0].gzAng, 90.0f);
  EXPECT_FLOAT_EQ(gModelSets[0][1].gxTran, -50.0f);
  EXPECT_FLOAT_EQ(gModelSets[0][1].gzAng, 0.0f);
  // The second was made with the other width: its group spans less along x.
  const auto span = [](int group) {
    const PolygonGroup* g = PolygonGroupPtr(1, group);
    float lo = 1e30f, hi = -1e30f;
    for (uint32_t p = g->firstPolygon; p < g->firstPolygon + g->polygonCnt; p++) {
      const Polygon* poly = PolygonPtr(1, static_cast<int>(p));
      for (uint32_t e = poly->firstElement; e < poly->firstElement + poly->elementCnt; e++) {
        const float x = VertexPtr(1, static_cast<int>(*ElementPtr(1, static_cast<int>(e))))->pnt.x;
        lo = std::fmin(lo, x), hi = std::fmax(hi, x);
      }
    }
    return hi - lo;
  };
  // A changed width alters sizes, not how many polygons the shapes are made of.
  EXPECT_EQ(PolygonGroupPtr(1, gModelSets[0][0].group)->polygonCnt,
            PolygonGroupPtr(1, gModelSets[0][1].group)->polygonCnt);
  EXPECT_LT(span(gModelSets[0][1].group), span(gModelSets[0][0].group) - 10.0f);
  RemoveTree(layout);
}

// Loads the car bodies twice, before and after the export, and compares what the tanker is drawn
// from. The shipped file itself must stay as it was.
TEST(DesignExport, ACarBodyGoesToTheUserLibraryAndReplacesTheShippedOne) {
  SetAppPathFromProgram(FERROVANE_BUILD_DIR "/Ferrovane");
  const std::string user = MakeTempFolder();
  char saved[APP_PATH_MAX];
  // The user library path is a global buffer, pointed at a temporary folder for this test and put
  // back at the end so that later tests see the original.
  std::memcpy(saved, gUserLibPath, sizeof saved);
  std::snprintf(gUserLibPath, sizeof gUserLibPath, "%s", user.c_str());

  const std::vector<std::string> types = DesignCarTypes();
  // The position in the type list also indexes the car model arrays below. It stays -1 if the type
  // is not found, and the ASSERT then stops the test before it is used as an index.
  int tanker = -1;
  for (size_t i = 0; i < types.size(); i++) {
    if (types[i] == "MarsTanker") tanker = static_cast<int>(i);
  }
  ASSERT_GE(tanker, 0);
  // The user folder is still empty here, so this load takes the shipped body and gives the count
  // to compare with. Car models go into vertex table 2, layout models into table 1.
  InitVertexMngr();
  CaptureStdoutBegin();
  TrainCarLoadGeometry(2);
  CaptureStdoutEnd();
  const int shippedLists = gCarModelPolygonCnt[tanker];
  const std::string shipped = FileRead(std::string(GetLibPath()) + "Trains/MarsTanker.xml");

  Design d;
  std::string error, message;
  ASSERT_EQ(DesignRead((kCorpus + "every-shape.design").c_str(), &d, &error), 1) << error;
  EXPECT_EQ(DesignExportCar(d, {}, "e.design", "Caboose1", &message), 0);  // built in, not a model
  EXPECT_NE(message.find("no car type drawn from a car model"), std::string::npos) << message;
  ASSERT_EQ(DesignExportCar(d, {}, "e.design", "MarsTanker", &message), 1) << message;
  EXPECT_EQ(message, "Wrote " + user + "Trains/MarsTanker.xml");

  InitVertexMngr();
  CaptureStdoutBegin();
  TrainCarLoadGeometry(2);
  const std::string said = CaptureStdoutEnd();
  EXPECT_EQ(said.find("failed"), std::string::npos) << said;
  EXPECT_EQ(gCarModelPolygonCnt[tanker], 1);
  // Gives the check before it its meaning: had the shipped body also been a single list, a count
  // of 1 would not show that it was replaced.
  EXPECT_NE(shippedLists, 1);
  const DesignModel m = Build(kCorpus + "every-shape.design");
  const PolygonGroup* g =
      PolygonGroupPtr(2, gCarModelPolygonList[gCarModelPolygonIndex[tanker]].group);
  // Each surface of the design becomes one polygon in the group.
  EXPECT_EQ(static_cast<size_t>(g->polygonCnt), m.surfaces.size());
  EXPECT_EQ(FileRead(std::string(GetLibPath()) + "Trains/MarsTanker.xml"), shipped);

  std::memcpy(gUserLibPath, saved, sizeof saved);
  RemoveTree(user);
}

TEST(DesignerCommandLine, InfoExportSetAndStatuses) {
  const std::string folder = MakeTempFolder();
  const std::string designer = FERROVANE_DESIGNER;
  // Single quotes keep a path with spaces together as one argument in the shell.
  const std::string design = "'" + kCorpus + "every-shape.design'";
  CommandResult r = RunCommand(designer + " --info " + design);
  EXPECT_EQ(r.status, 0) << r.out;
  // Entries that end in a colon and space check just the label, leaving out figures that depend on
  // the geometry.
  for (const char* line :
       {"Design: Every shape", "Parameter w = 80 (10 .. 400)", "Parts: 12 in 1 groups",
        "Polygon groups: 1 of 2000 (layout model)", "Polygons: ", "Vertices: ", "Bounding box: x ",
        "Budget: within a layout model's limits"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  const CommandResult wide = RunCommand(designer + " --set w=300 --info " + design);
  EXPECT_EQ(wide.status, 0) << wide.out;
  EXPECT_NE(wide.out.find("Parameter w = 300"), std::string::npos) << wide.out;
  // Compared from the bounding box on, because the parameter line differs anyway; a difference
  // here shows that the new width reached the geometry.
  EXPECT_NE(wide.out.substr(wide.out.find("Bounding box")),
            r.out.substr(r.out.find("Bounding box")));

  // The option comes after the files this time, so options must be accepted in that place too.
  r = RunCommand(designer + " --export " + design + " '" + folder + "out.xml' --set h=10");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("Wrote " + folder + "out.xml", 0), 0u) << r.out;
  EXPECT_EQ(ReadIntoTable(folder + "out.xml"), 1);

  WriteFile(folder + "bad.design", "<Design>\n<Part Shape=\"Cone\" Height=\"1/0\"/>\n</Design>\n");
  // Status 1 is for a command that was understood but failed on its files or folder, status 2 for
  // a command line that is itself wrong. The temporary folder has no Layout.slif, so it serves as
  // the folder that is no layout.
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"--info '" + folder + "bad.design'", 1,
       "ERROR: " + folder + "bad.design:2: Height: division by zero"},
      {"--info '" + folder + "missing.design'", 1,
       "ERROR: " + folder + "missing.design: cannot be opened"},
      {"--info " + design + " --set nope=1", 2, "has no parameter 'nope'"},
      {"--info " + design + " --set w=abc", 2, "--set needs NAME=VALUE"},
      {"--export " + design, 2, "wrong number of files"},
      {"--add-to-layout '" + folder + "' " + design, 2, "needs --at"},
      {"--add-to-layout '" + folder + "' --at 1,x " + design, 2, "--at '1,x' is not"},
      {"--add-to-layout '" + folder + "' --at 1,2 " + design, 1, "is no layout folder"},
      {"--frobnicate", 2, "unknown option"},
  };
  for (const auto& c : cases) {
    r = RunCommand(designer + " " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  RemoveTree(folder);
}

}  // namespace
