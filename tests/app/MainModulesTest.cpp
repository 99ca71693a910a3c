// Starting the modules: every table a layout filled is empty again, the same way each time, and
// the flag leaves the layout models alone without changing anything else.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "MainModules.h"
#include "ModelMngr.h"
#include "OSTimerUtils.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"

namespace {

// What the modules hold after a start: table counts and what they printed.
struct ModuleState {
  std::array<int32_t, VERTEX_TABLE_CNT> vertices, polygons, groups;
  int sections, segments, timers, smoothed, transFloats, rows;
  std::string printed;

  bool operator==(const ModuleState& o) const {
    return vertices == o.vertices && polygons == o.polygons && groups == o.groups &&
           sections == o.sections && segments == o.segments && timers == o.timers &&
           smoothed == o.smoothed && transFloats == o.transFloats && rows == o.rows &&
           printed == o.printed;
  }
};

ModuleState StartModules(int withModels) {
  CaptureStdoutBegin();
  InitMyModules(withModels);
  ModuleState s;
  s.printed = CaptureStdoutEnd();
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) {
    s.vertices[t] = gVertexCnt[t];
    s.polygons[t] = gPolygonCnt[t];
    s.groups[t] = gPolygonGroupCnt[t];
  }
  s.sections = gSectionCnt;
  s.segments = gSegmentCnt;
  s.timers = gOSTimerCnt;
  s.smoothed = gSmoothedValueCnt;
  s.transFloats = gTransFloatCnt;
  s.rows = gRowCnt;
  return s;
}

// Fills what a layout would: track, terrain, a timer, a smoothed value, a glide, a layout
// model in set 0 drawn into table 7.
void FillAsALayoutWould() {
  CaptureStdoutBegin();
  NewTrackLayout(2000.0f, 1000.0f);
  const Point3D a = {100, 300, 0}, b = {1900, 300, 0};
  AddSectionStraight(1, &a, &b);
  EndTrackLayout();
  ScenerySetSize(2, 2, 1000.0f, 2000.0f, 1000.0f);
  NewTimer(1.0f);
  NewSmoothedValue(5);
  NewTransFloat(0, "test glide", 1.0f, 0.0f, 0.0f, 10.0f);
  gModelSets[0][0] = ModelEntry{};
  gModelSetCnt[0] = 1;
  gModelVT = 7;
  CaptureStdoutEnd();
}

TEST(MainModules, StartEmptiesWhatALayoutFilledAndLeavesModelsOutOnlyWhenAsked) {
  const ModuleState fresh = StartModules(1);
  ASSERT_EQ(gSectionCnt, 0);
  ASSERT_EQ(gModelSetCnt[0], 0);

  struct Case {
    int withModels;
    int modelsLeft;  // entries of set 0 after the start
    uint32_t modelTable;
  };
  const Case cases[] = {{1, 0, 1}, {0, 1, 7}, {1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withModels);
    FillAsALayoutWould();
    ASSERT_GT(gSectionCnt, 0);
    ASSERT_GT(gRowCnt, 0);
    EXPECT_TRUE(StartModules(c.withModels) == fresh);
    EXPECT_EQ(gModelSetCnt[0], c.modelsLeft);
    EXPECT_EQ(gModelVT, c.modelTable);
  }
  InitMyModules();
}

}  // namespace
