// The library's designs, as the build ships them: every design is read, worked out and exported
// by the real designer and keeps a layout model's budget; every ranged parameter changes the
// model and the design still builds at both ends of its range; the tank car fits the flat cars
// it is made for; and the three designs the build places in the freight yard are there as
// model files that the simulator's model reader takes, standing on its terrain beside its
// track, clear of the trains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DesignExport.h"
#include "DesignFile.h"
#include "FileFeeder.h"
#include "ModelParser.h"
#include "OSFileMngr.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

namespace fs = std::filesystem;

namespace {

const std::string kLibrary = std::string(FERROVANE_BUILD_DIR) + "/Ferrovane-Library/";
const std::string kLayout = kLibrary + "Layouts/3-Freight Yard.layout/";
// The designs the build places in the freight yard.
const char* const kPlaced[] = {"Station", "Signal Cabin", "Water Tower"};
// Within a layout model's table a design keeps to a few thousand vertices.
constexpr int kDesignVertexMax = 5000;

std::vector<std::string> ShippedDesigns() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kLibrary + "Designs")) {
    if (e.path().extension() == ".design") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

int Build(const std::string& path, const std::vector<DesignOverride>& overrides, Design* design,
          DesignModel* model, std::string* error) {
  if (!DesignRead(path.c_str(), design, error)) return 0;
  return DesignModelBuild(*design, overrides, path.c_str(), model, error);
}

// Every vertex position of the model, in order.
std::vector<float> Positions(const DesignModel& m) {
  std::vector<float> out;
  for (const DesignModelSurface& s : m.surfaces) {
    for (const DesignVertex& v : s.v) out.insert(out.end(), v.p, v.p + 3);
  }
  return out;
}

bool SameShape(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (std::fabs(a[i] - b[i]) > 1e-3f) return false;
  }
  return true;
}

double Eval(const Design& d, const std::string& text) {
  double v = 0.0;
  std::string error;
  EXPECT_EQ(DesignExprEval(text, d, {}, &v, &error), 1) << text << ": " << error;
  return v;
}

struct Point {
  float x, y, z;
};

// Reads a layout model file as the layout reader does; the vertices of its one entry, placed
// by the entry's group transform (a turn about z and a move), and the entry.
std::vector<Point> PlacedVertices(const std::string& path, ModelEntry* entry) {
  InitVertexMngr();
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
  ModelEntry entries[4] = {};
  int count = 0;
  FILE* f = std::fopen(path.c_str(), "r");
  EXPECT_NE(f, nullptr) << path;
  if (!f) return {};
  InitFileFeeder(f);
  InitXMLScanner(0);
  CaptureStdoutBegin();
  const int ok = ParsePolygonGeometry(1, entries, &count, 4, 0);
  const std::string said = CaptureStdoutEnd();
  std::fclose(f);
  InitFileFeeder(nullptr);
  EXPECT_EQ(ok, 1) << said;
  EXPECT_EQ(said, "");
  EXPECT_EQ(count, 1) << "one placement in " << path;
  if (count < 1) return {};
  *entry = entries[0];
  EXPECT_EQ(entry->gxAng, 0.0f);
  EXPECT_EQ(entry->gyAng, 0.0f);
  EXPECT_EQ(entry->gxScale * entry->gyScale * entry->gzScale, 1.0f);
  const float a = entry->gzAng * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
  std::vector<Point> out;
  const PolygonGroup* g = PolygonGroupPtr(1, entry->group);
  for (uint32_t p = g->firstPolygon; p < g->firstPolygon + g->polygonCnt; p++) {
    const Polygon* poly = PolygonPtr(1, static_cast<int32_t>(p));
    for (uint32_t e = poly->firstElement; e < poly->firstElement + poly->elementCnt; e++) {
      const Vertex* v = VertexPtr(1, static_cast<int32_t>(*ElementPtr(1, static_cast<int32_t>(e))));
      out.push_back({entry->gxTran + c * v->pnt.x - s * v->pnt.y,
                     entry->gyTran + s * v->pnt.x + c * v->pnt.y, entry->gzTran + v->pnt.z});
    }
  }
  return out;
}

// The drawn ground's height at (x, y): the terrain grid, between its points.
float Ground(float x, float y) {
  const float g = gGridSize;
  auto height = [](int r, int c) {
    r = std::min(std::max(r, 0), gRowCnt - 1);
    c = std::min(std::max(c, 0), gColCnt - 1);
    return static_cast<float>(zValList[c + r * gColCnt]);
  };
  const int c = static_cast<int>(std::floor(x / g)), r = static_cast<int>(std::floor(y / g));
  const float fx = x / g - c, fy = y / g - r;
  return (1 - fy) * ((1 - fx) * height(r, c) + fx * height(r, c + 1)) +
         fy * ((1 - fx) * height(r + 1, c) + fx * height(r + 1, c + 1));
}

// Distance across the ground from (x, y) to a track segment, and the track's height there.
float TrackDistance(const Segment& seg, float x, float y, float* z) {
  const Point3D a = seg.endPnt[0], b = seg.endPnt[1];
  const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0f;
  t = std::min(std::max(t, 0.0f), 1.0f);
  *z = a.z + t * (b.z - a.z);
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

}  // namespace

TEST(DesignLibrary, EveryDesignBuildsWithinTheLayoutBudget) {
  const std::vector<std::string> designs = ShippedDesigns();
  EXPECT_GE(designs.size(), 8u);
  for (const std::string& path : designs) {
    SCOPED_TRACE(path);
    // The designer's own command line, as a user runs it.
    const CommandResult r =
        RunCommand("'" + std::string(FERROVANE_DESIGNER) + "' --info '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    Design d;
    DesignModel m;
    std::string error;
    ASSERT_EQ(Build(path, {}, &d, &m, &error), 1) << error;
    // The file is named after the design, so its model file in a layout is too.
    EXPECT_EQ(fs::path(path).stem().string(), d.name);
    const DesignBudget b = DesignModelBudget(m, DESIGN_TARGET_LAYOUT);
    EXPECT_EQ(DesignBudgetExcess(b), "");
    EXPECT_GT(b.polygons, 10);
    EXPECT_LE(b.vertices, kDesignVertexMax);
  }
}

// A parameter with a range is one a user is meant to change: the model at its Min and at its
// Max both build, keep the budget and differ from each other; its Value lies within the range.
TEST(DesignLibrary, EveryRangedParameterShapesTheModel) {
  for (const std::string& path : ShippedDesigns()) {
    Design d;
    DesignModel m;
    std::string error;
    ASSERT_EQ(Build(path, {}, &d, &m, &error), 1) << error;
    int ranged = 0;
    for (size_t i = 0; i < d.params.size(); i++) {
      const DesignParam& p = d.params[i];
      if (p.min.empty() || p.max.empty()) continue;
      SCOPED_TRACE(path + ": " + p.name);
      ranged++;
      const double lo = Eval(d, p.min), hi = Eval(d, p.max);
      EXPECT_LT(lo, hi);
      EXPECT_GE(m.evaluated.params[i], lo);
      EXPECT_LE(m.evaluated.params[i], hi);
      DesignModel atLo, atHi;
      ASSERT_EQ(Build(path, {{p.name, lo}}, &d, &atLo, &error), 1) << error;
      ASSERT_EQ(Build(path, {{p.name, hi}}, &d, &atHi, &error), 1) << error;
      EXPECT_EQ(DesignBudgetExcess(DesignModelBudget(atLo, DESIGN_TARGET_LAYOUT)), "");
      EXPECT_EQ(DesignBudgetExcess(DesignModelBudget(atHi, DESIGN_TARGET_LAYOUT)), "");
      EXPECT_FALSE(SameShape(Positions(atLo), Positions(atHi)));
    }
    EXPECT_GE(ranged, 2) << path;
  }
}

// The tank car is the body of a flat car type (165 by 45): car coordinates, centred along the
// car, standing on the trucks at the floor height 15, within the car and the car models'
// budget, at every length and diameter its ranges allow.
TEST(DesignLibrary, TheTankCarFitsTheFlatCars) {
  const std::string path = kLibrary + "Designs/Tank Car.design";
  for (const std::vector<DesignOverride>& set : {std::vector<DesignOverride>{},
                                                 {{"len", 156}, {"dia", 40}, {"dome", 14}},
                                                 {{"len", 110}, {"dia", 24}, {"dome", 6}}}) {
    Design d;
    DesignModel m;
    std::string error;
    ASSERT_EQ(Build(path, set, &d, &m, &error), 1) << error;
    SCOPED_TRACE(set.empty() ? "as shipped" : set[0].name + "=" + std::to_string(set[0].value));
    EXPECT_EQ(DesignBudgetExcess(DesignModelBudget(m, DESIGN_TARGET_CAR)), "");
    EXPECT_GE(m.boxMin[0], -82.5f);
    EXPECT_LE(m.boxMax[0], 82.5f);
    EXPECT_LE(std::fabs(m.boxMin[0] + m.boxMax[0]), 1.0f);
    EXPECT_GE(m.boxMin[1], -22.5f);
    EXPECT_LE(m.boxMax[1], 22.5f);
    EXPECT_NEAR(m.boxMin[2], 15.0f, 0.01f);
    EXPECT_LT(m.boxMax[2], 82.0f);  // below the arrow drawn over the selected car
    EXPECT_GE(m.boxMax[0] - m.boxMin[0], 0.9f * 165.0f);
  }
}

TEST(DesignLibrary, TheFreightYardHoldsThreeDesignsBesideItsTrack) {
  // The model files first: reading the track plan afterwards starts the vertex tables anew.
  struct Placed {
    std::string name;
    ModelEntry entry;
    std::vector<Point> v;
  };
  std::vector<Placed> placed;
  for (const char* name : kPlaced) {
    SCOPED_TRACE(name);
    const std::string path = kLayout + "Models/" + name + ".xml";
    ASSERT_TRUE(fs::exists(path)) << path;
    Placed p{name, {}, {}};
    p.v = PlacedVertices(path, &p.entry);
    EXPECT_GE(p.v.size(), 100u);
    placed.push_back(p);
  }

  SetAppPathFromProgram(FERROVANE_BUILD_DIR "/Ferrovane");
  CaptureStdoutBegin();
  InitVertexMngr();
  InitTrackMngr(0);
  InitSceneryMngr(3, 4, 5);
  InitXMLScanner(0);
  InitSLIFParser();
  FILE* f = std::fopen((kLayout + "Layout.slif").c_str(), "r");
  int ok = 0;
  if (f) {
    ok = ParseSLIFLayout(3, 4, 5, f);
    std::fclose(f);
  }
  const std::string said = CaptureStdoutEnd();
  ASSERT_EQ(ok, 1) << said;
  ASSERT_GT(gRowCnt, 1);
  ASSERT_GT(gSegmentCnt, 0);
  const float tableW = gLayoutWid, tableH = gLayoutHgt;
  ASSERT_GT(tableW, 0.0f);

  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    // On the terrain and standing on it: its floor at the ground, its footings below it.
    float lowest = 1e30f;
    for (const Point& v : p.v) {
      EXPECT_TRUE(v.x >= 0 && v.x <= tableW && v.y >= 0 && v.y <= tableH)
          << v.x << ", " << v.y << " is off the terrain";
      lowest = std::min(lowest, v.z);
    }
    const float ground = Ground(p.entry.gxTran, p.entry.gyTran);
    EXPECT_NEAR(p.entry.gzTran, ground, 3.0f);
    EXPECT_LT(lowest, ground);
    // Beside the track, clear of the trains: nothing up to the height of a car and the arrow
    // over it reaches within 23 of a track's centre line (cars are 45 wide), and some of it
    // stands within 100 of the track.
    float nearest = 1e30f, nearestLow = 1e30f;
    for (const Point& v : p.v) {
      for (int i = 0; i < gSegmentCnt; i++) {
        float z = 0.0f;
        const float d = TrackDistance(gSegmentList[i], v.x, v.y, &z);
        nearest = std::min(nearest, d);
        if (v.z < z + 90.0f) nearestLow = std::min(nearestLow, d);
      }
    }
    EXPECT_GE(nearestLow, 23.0f);
    EXPECT_LE(nearest, 100.0f);
  }
}
