// Layout models: loading the four sets from a layout folder, the entry transform, the orbit
// positions, and what is drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

// A model file of one red square of side `size` in the x-y plane at height 0, with an
// object transform.
std::string Square(float size, const std::string& objectTransform) {
  const std::string s = std::to_string(size);
  return "<?xml version=\"1.0\"?>\n<PolygonGeometry>" + objectTransform +
         "<PolygonList><Polygon><GLMode>5</GLMode><VertexList>"
         "<Vertex><pnt>0,0,0</pnt><nrm>0,0,1</nrm><clr>1,0,0,1</clr><tex>0,0</tex></Vertex>"
         "<Vertex><pnt>" +
         s +
         ",0,0</pnt></Vertex>"
         "<Vertex><pnt>0," +
         s +
         ",0</pnt></Vertex>"
         "<Vertex><pnt>" +
         s + "," + s +
         ",0</pnt></Vertex>"
         "</VertexList></Polygon></PolygonList></PolygonGeometry>\n";
}

class ModelMngr : public testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    InitTrackMngr(0);
    ModelMngrInit(1);
    folder_ = MakeTempFolder();
  }
  void TearDown() override { RemoveTree(folder_); }

  std::string Load() {
    CaptureStdoutBegin();
    ModelLoadAllForLayout(folder_.c_str());
    return CaptureStdoutEnd();
  }

  std::string folder_;
};

}  // namespace

TEST_F(ModelMngr, WithoutModelsFolderOnlyTheListingSpeaks) {
  const std::string out = Load();
  // One listing warning per set folder and nothing else.
  size_t lines = 0;
  for (size_t at = 0; (at = out.find('\n', at)) != std::string::npos; at++) lines++;
  EXPECT_EQ(lines, 4u) << out;
  EXPECT_NE(out.find("WARNING: GetFileDefList() could not read from '" + folder_ + "/Models/'"),
            std::string::npos)
      << out;
  for (int s = 0; s < MODEL_SET_CNT; s++) EXPECT_EQ(gModelSetCnt[s], 0);
}

TEST_F(ModelMngr, SetsComeFromTheirFoldersWithFileNumbers) {
  WriteFile(folder_ + "Models/A.xml", Square(10, ""));
  WriteFile(folder_ + "Models/Set-1/B.xml", Square(10, ""));
  WriteFile(folder_ + "Models/Dynamic-x1/First.xml", Square(10, ""));
  WriteFile(folder_ + "Models/Dynamic-x1/Second.xml", Square(10, ""));
  WriteFile(folder_ + "Models/Dynamic-x2/Only.xml", Square(10, ""));
  WriteFile(folder_ + "Models/notes.txt", "not a model");
  const std::string out = Load();
  EXPECT_EQ(out, "");
  EXPECT_EQ(gModelSetCnt[0], 1);
  EXPECT_EQ(gModelSetCnt[1], 1);
  ASSERT_EQ(gModelSetCnt[2], 2);
  EXPECT_EQ(gModelSetCnt[3], 1);
  EXPECT_EQ(gModelSets[2][0].file, 0);
  EXPECT_EQ(gModelSets[2][1].file, 1);  // the second file in name order
}

TEST_F(ModelMngr, EntryTransformPutsTheOriginAndScale) {
  WriteFile(folder_ + "Models/A.xml",
            "<PolygonGeometry><GroupTransform><xTran>100</xTran></GroupTransform>"
            "<ObjectTransform><xTran>10</xTran><scale>2</scale></ObjectTransform>"
            "<PolygonList></PolygonList></PolygonGeometry>");
  Load();
  ASSERT_EQ(gModelSetCnt[0], 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ModelMngrTransform(&gModelSets[0][0], 1);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  ModelMngrTransform(nullptr, 0);
  EXPECT_FLOAT_EQ(m[12], 110.0f);  // the model's origin
  EXPECT_FLOAT_EQ(m[13], 0.0f);
  EXPECT_FLOAT_EQ(m[0], 2.0f);  // twice its size
  EXPECT_FLOAT_EQ(m[5], 2.0f);
  EXPECT_FLOAT_EQ(m[10], 2.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[12], 0.0f);  // restored
}

TEST_F(ModelMngr, OrbitX1StartsOnItsOuterRadius) {
  NewTrackLayout(1500, 1000);
  CaptureStdoutBegin();
  InitSceneryMngr(3, 4, 5);
  CaptureStdoutEnd();
  ScenerySetSize(0, 0, 100, 1500, 1000);
  ASSERT_EQ(gAngle, 0.0f);
  float x, y, z;
  ModelOrbitX1Position(&x, &y, &z);
  const float r = ScenerySkyDomeRadius();
  EXPECT_FLOAT_EQ(r, 3000.0f);
  EXPECT_NEAR(x, 750.0f + 0.9f * r, 1e-2);
  EXPECT_NEAR(y, 500.0f, 1e-3);
  EXPECT_NEAR(z, 0.18f * r + 500.0f, 1e-2);
}

TEST_F(ModelMngr, OrbitDistancesAreNewForEachLayout) {
  for (int i = 0; i < 20; i++) {
    ModelMngrInit(1);
    EXPECT_GE(gDistIn, 1000.0f);
    EXPECT_LE(gDistIn, 8999.0f);
    EXPECT_EQ(gDistIn, std::floor(gDistIn));
    EXPECT_GE(gDistOut, 1000.0f);
    EXPECT_LE(gDistOut, 8999.0f);
  }
}

// Draws the frame's models into an orthographic view of the table from above and returns the
// share of red pixels in a window region (x0, y0, x1, y1 in pixels).
static double RedShare(int x0, int y0, int x1, int y1) {
  glViewport(0, 0, 256, 256);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 256, 0, 256, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ModelMngrDraw(1);
  glFinish();
  glReadBuffer(GL_BACK);
  int red = 0, all = 0;
  unsigned char px[4];
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
      all++;
      red += px[0] > 200 && px[1] < 60 && px[2] < 60;
    }
  }
  return static_cast<double>(red) / all;
}

TEST_F(ModelMngr, ModelInPlaceIsDrawnWhereItsTransformPutsIt) {
  WriteFile(folder_ + "Models/A.xml",
            Square(20,
                   "<ObjectTransform><xTran>100</xTran><yTran>50</yTran><scale>2</scale>"
                   "</ObjectTransform>"));
  Load();
  VertexMngrReload(1);
  // The square covers x 100..140, y 50..90 (side 20, twice its size).
  EXPECT_GT(RedShare(105, 55, 135, 85), 0.95);
  EXPECT_LT(RedShare(10, 10, 40, 40), 0.01);
  EXPECT_LT(RedShare(145, 95, 175, 125), 0.01);
  EXPECT_NEAR(gAngle, 0.006f, 1e-6);  // three drawn frames advanced the orbits
}

TEST_F(ModelMngr, OnlyTheFirstFileOfAnOrbitSetIsDrawn) {
  // With no layout size the first orbit stands at the table's corner, 500 high: objects
  // translated in x and y show where they are.
  WriteFile(folder_ + "Models/Dynamic-x1/A.xml",
            Square(20, "<ObjectTransform><xTran>100</xTran><yTran>100</yTran></ObjectTransform>"));
  WriteFile(folder_ + "Models/Dynamic-x1/B.xml",
            Square(20, "<ObjectTransform><xTran>30</xTran><yTran>30</yTran></ObjectTransform>"));
  Load();
  ASSERT_EQ(gModelSetCnt[2], 2);
  VertexMngrReload(1);
  EXPECT_GT(RedShare(104, 104, 116, 116), 0.95);
  EXPECT_LT(RedShare(34, 34, 46, 46), 0.01);
}

TEST_F(ModelMngr, AFullSetStopsWithAWarningNamingItsFolder) {
  std::string many = "<PolygonGeometry>";
  for (int i = 0; i < MODEL_SET_ENTRY_MAX + 1; i++) many += "<PolygonList></PolygonList>";
  many += "</PolygonGeometry>";
  WriteFile(folder_ + "Models/A.xml", many);
  WriteFile(folder_ + "Models/B.xml", Square(10, ""));
  const std::string out = Load();
  EXPECT_EQ(gModelSetCnt[0], MODEL_SET_ENTRY_MAX);
  EXPECT_NE(out.find("WARNING: ModelLoadSetFromDir() the models of '" + folder_ +
                     "/Models/' stop at 1000 entries."),
            std::string::npos)
      << out;
  EXPECT_EQ(gModelSets[0][MODEL_SET_ENTRY_MAX - 1].file, 0);  // B.xml was not read
}
