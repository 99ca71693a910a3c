// The car models of the library's "Trains/" folder: each is read by the program's own reader
// without a failure, fits its car type and stands on the rails where the program draws no
// running gear; the folder listing numbers them as the car drawing expects; the generator
// writes the same bytes every time; and the train module loads all fourteen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileFeeder.h"
#include "MainModules.h"
#include "ModelParser.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"
#include "XMLScanner.h"

namespace {

const std::string kBuildDir = std::filesystem::path(FERROVANE_BUILD_LIBRARY).parent_path().string();
const std::string kLibrary = kBuildDir + "/Ferrovane-Library/";
constexpr uint32_t kTable = 2;  // the train module's vertex table

// Each model file, the car type drawn from it and the model number the car drawing uses.
struct CarModel {
  const char* name;
  uint32_t type;
  int model;
};
const CarModel kModels[] = {
    {"FlatCar1_Crates", CAR_FLATCAR1_CRATES, 0},
    {"FlatCar1_Empty", CAR_FLATCAR1_EMPTY, 1},
    {"FlatCar1_Stakes", CAR_FLATCAR1_STAKES, 2},
    {"FlatCar1_Timber", CAR_FLATCAR1_TIMBER, 3},
    {"Switcher1", CAR_SWITCHER1, 12},
    {"Switcher2", CAR_SWITCHER2, 13},
    {"MarsEngine1", CAR_MARSENGINE1, 5},
    {"MarsEngine2", CAR_MARSENGINE2, 6},
    {"MarsEngine3", CAR_MARSENGINE3, 7},
    {"MarsFlatCarEmpty", CAR_MARSFLATCAREMPTY, 8},
    {"MarsFlatCarRocks", CAR_MARSFLATCARROCKS, 9},
    {"MarsTanker", CAR_MARSTANKER, 11},
    {"MarsHopper", CAR_MARSHOPPER, 10},
    {"MarsCoach", CAR_MARSCOACH, 4},
};
constexpr int kModelCnt = 14;

void SetProgramPath() { SetAppPathFromProgram((kBuildDir + "/Ferrovane").c_str()); }

// Calls f on every vertex that the polygons of the group draw.
template <typename F>
void ForEachGroupVertex(uint32_t table, int32_t group, F f) {
  const PolygonGroup* g = PolygonGroupPtr(table, group);
  for (uint32_t p = 0; p < g->polygonCnt; p++) {
    const Polygon* poly = PolygonPtr(table, static_cast<int32_t>(g->firstPolygon + p));
    if (poly->indexed) {
      for (uint32_t e = 0; e < poly->elementCnt; e++) {
        const uint32_t index = *ElementPtr(table, static_cast<int32_t>(poly->firstElement + e));
        f(*VertexPtr(table, static_cast<int32_t>(index)));
      }
    } else {
      for (uint32_t v = 0; v < poly->vertexCnt; v++) {
        f(*VertexPtr(table, static_cast<int32_t>(poly->firstVertex + v)));
      }
    }
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RunGenerator(const std::string& folder) {
  const std::string command =
      std::string("\"") + FERROVANE_GEN_CAR_MODELS + "\" \"" + folder + "\"";
  return std::system(command.c_str());
}

}  // namespace

TEST(CarModels, EachIsReadCleanlyAndFitsItsCarType) {
  for (const CarModel& cm : kModels) {
    SCOPED_TRACE(cm.name);
    InitVertexMngr();
    DefineCarGeometry(kTable, cm.type);  // the type's dimensions
    const CarDef& d = gCarDefList[cm.type];
    ASSERT_GT(d.len, 0.0f);
    const std::string path = kLibrary + "Trains/" + cm.name + ".xml";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << path;
    ModelEntry entries[CAR_MODEL_ENTRY_MAX] = {};
    int cnt = 0;
    CaptureStdoutBegin();
    InitFileFeeder(f);
    InitXMLScanner(0);
    const int ok = ParsePolygonGeometry(kTable, entries, &cnt, CAR_MODEL_ENTRY_MAX, cm.model);
    std::fclose(f);
    InitFileFeeder(nullptr);
    EXPECT_EQ(CaptureStdoutEnd(), "");
    ASSERT_EQ(ok, 1);
    ASSERT_GE(cnt, 1);
    EXPECT_LE(cnt, 8);  // 14 files share the module's 200 entries

    int vertexCnt = 0;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    int badNormals = 0, seeThrough = 0;
    for (int i = 0; i < cnt; i++) {
      // The drawing applies the entry transforms; the models are given in car coordinates.
      EXPECT_EQ(entries[i].file, cm.model);
      EXPECT_EQ(entries[i].scale, 1.0f);
      EXPECT_EQ(entries[i].xTran, 0.0f);
      EXPECT_EQ(entries[i].yTran, 0.0f);
      EXPECT_EQ(entries[i].zTran, 0.0f);
      EXPECT_EQ(entries[i].xAng + entries[i].yAng + entries[i].zAng, 0.0f);
      EXPECT_EQ(entries[i].gxScale * entries[i].gyScale * entries[i].gzScale, 1.0f);
      ForEachGroupVertex(kTable, entries[i].group, [&](const Vertex& v) {
        vertexCnt++;
        const float p[3] = {v.pnt.x, v.pnt.y, v.pnt.z};
        for (int a = 0; a < 3; a++) {
          lo[a] = std::fmin(lo[a], p[a]);
          hi[a] = std::fmax(hi[a], p[a]);
        }
        const float n = std::sqrt(v.nrm.x * v.nrm.x + v.nrm.y * v.nrm.y + v.nrm.z * v.nrm.z);
        if (std::fabs(n - 1.0f) > 0.01f) badNormals++;
        if (v.clr[3] != 255) seeThrough++;
      });
    }
    EXPECT_GE(vertexCnt, 100);
    EXPECT_LE(vertexCnt, 1500);
    EXPECT_EQ(badNormals, 0);
    EXPECT_EQ(seeThrough, 0);
    // Within the car's length and width, above the track (3 below the truck points) and below
    // the direction arrow that is drawn over engines at height 82.
    const float tol = 0.01f;
    EXPECT_GE(lo[0], -d.len / 2 - tol);
    EXPECT_LE(hi[0], d.len / 2 + tol);
    EXPECT_GE(lo[1], -d.width / 2 - tol);
    EXPECT_LE(hi[1], d.width / 2 + tol);
    EXPECT_GE(lo[2], -3.0f);
    EXPECT_LT(hi[2], 82.0f);
    // The body fills its car: nearly the whole length, centred, most of the width, up past
    // the floor.
    EXPECT_GE(hi[0] - lo[0], 0.9f * d.len);
    EXPECT_LE(std::fabs(hi[0] + lo[0]), 0.05f * d.len);
    EXPECT_GE(hi[1] - lo[1], 0.8f * d.width);
    EXPECT_GT(hi[2], d.floorHgt);
    // The program draws no running gear under the Mars cars: their own wheels reach the rails.
    if (cm.type >= CAR_MARSENGINE1 && cm.type <= CAR_MARSCOACH) {
      EXPECT_LE(lo[2], 0.5f);
    }
  }
}

TEST(CarModels, ListingGivesTheModelNumbersTheDrawingUses) {
  SetProgramPath();
  FileDef files[CAR_MODEL_LIST_MAX] = {};
  CaptureStdoutBegin();
  const int n = GetFileDefList(files, 0, CAR_MODEL_LIST_MAX, GetLibPath(), "Trains/", ".xml");
  EXPECT_EQ(CaptureStdoutEnd(), "");
  ASSERT_EQ(n, kModelCnt);
  for (const CarModel& cm : kModels) {
    EXPECT_STREQ(files[cm.model].name, cm.name) << "model " << cm.model;
    EXPECT_STREQ(gCarTypeNames[cm.type], cm.name);
  }
}

TEST(CarModels, GeneratorWritesTheSameBytesEveryTime) {
  const std::string a = MakeTempFolder(), b = MakeTempFolder();
  ASSERT_EQ(RunGenerator(a), 0);
  ASSERT_EQ(RunGenerator(b), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(a + "Trains")) {
    (void)entry;
    files++;
  }
  EXPECT_EQ(files, kModelCnt);
  for (const CarModel& cm : kModels) {
    SCOPED_TRACE(cm.name);
    const std::string rel = std::string("Trains/") + cm.name + ".xml";
    const std::string first = ReadBytes(a + rel);
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, ReadBytes(b + rel));
    EXPECT_EQ(first, ReadBytes(kLibrary + rel));  // what the build put into the library
  }
  RemoveTree(a);
  RemoveTree(b);
}

TEST(CarModels, TrainModuleLoadsEveryModel) {
  SetProgramPath();
  CaptureStdoutBegin();
  InitMyModules(0);  // the trains in table 2 (kTable), reading every car model
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(out.find("Could not open"), std::string::npos) << out;
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  for (int k = 0; k < kModelCnt; k++) {
    SCOPED_TRACE(k);
    EXPECT_GT(gCarModelPolygonCnt[k], 0);
    EXPECT_EQ(gCarModelPolygonIndex[k + 1], gCarModelPolygonIndex[k] + gCarModelPolygonCnt[k]);
    for (int i = 0; i < gCarModelPolygonCnt[k]; i++) {
      EXPECT_EQ(gCarModelPolygonList[gCarModelPolygonIndex[k] + i].file, k);
    }
  }
  EXPECT_EQ(gCarModelPolygonCnt[kModelCnt], 0);
}
