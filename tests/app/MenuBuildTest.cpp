// The popup menus as built at start-up, and opening another layout from the menu.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <string>

#include "MenuMngr.h"
#include "OSFileMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "Views.h"
#include "main.h"

namespace {

const char kPlan[] =
    "<?xml version=\"1.0\"?>\n<SimpleLayoutInterchangeFormat>"
    "<Dimension><Width>1000</Width><Height>600</Height></Dimension>"
    "<Track><ID>1</ID><StraightTrack><StartPosX>100</StartPosX><StartPosY>300</StartPosY>"
    "<StartPosZ>0</StartPosZ><EndPosX>900</EndPosX><EndPosY>300</EndPosY><EndPosZ>0</EndPosZ>"
    "<StartConnectsTo>1</StartConnectsTo></StraightTrack></Track>"
    "</SimpleLayoutInterchangeFormat>\n";

const char kTrains[] =
    "<TrainCarConfig><TrainList><Train><TrackID>1</TrackID><Active>1</Active><Speed>4</Speed>"
    "<CarList><Car>Caboose1</Car><Car>Engine1_Red</Car></CarList></Train></TrainList>"
    "</TrainCarConfig>";

int MenuItems(int menu) {
  glutSetMenu(menu);
  return glutGet(GLUT_MENU_NUM_ITEMS);
}

class MenuBuild : public testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder();
    lib_ = root_ + "Ferrovane-Library/";
    const std::string program = root_ + "Ferrovane";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    InitOSFileMngr(1, argv);
  }
  void TearDown() override {
    const std::string program = "./Ferrovane";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    InitOSFileMngr(1, argv);
    RemoveTree(root_);
  }
  std::string root_, lib_;
};

}  // namespace

TEST_F(MenuBuild, OpenSLIFOnlyWhenAPlanExists) {
  WriteFile(lib_ + "Layouts/A.layout/Layout.slif", kPlan);
  CaptureStdoutBegin();
  InitPopupMenus();
  CaptureStdoutEnd();
  EXPECT_EQ(MenuItems(gMainMID), 2);
  EXPECT_EQ(MenuItems(gPreferencesMID), 8);
  EXPECT_EQ(MenuItems(gDisplayStatusMID), 8);
  EXPECT_EQ(MenuItems(gLayoutsMID), 1);

  WriteFile(lib_ + "SLIF/Loop.slif", kPlan);
  CaptureStdoutBegin();
  InitPopupMenus();
  CaptureStdoutEnd();
  EXPECT_EQ(MenuItems(gMainMID), 3);
  EXPECT_EQ(MenuItems(gSLIFsMID), 1);
  EXPECT_STREQ(GetSLIFName(0), "Loop");
}

TEST_F(MenuBuild, OpeningAnotherLayoutReplacesTheFirst) {
  WriteFile(lib_ + "Layouts/A.layout/Layout.slif", kPlan);
  WriteFile(lib_ + "Layouts/A.layout/Config/TrainCarMngr.xml", kTrains);
  WriteFile(lib_ + "Layouts/B.layout/Layout.slif", kPlan);
  CaptureStdoutBegin();
  CreateLayoutsMenu(nullptr);
  OpenLayoutMenuCall(0);
  CaptureStdoutEnd();
  EXPECT_STREQ(gLayoutName, "A");
  ASSERT_TRUE(TrainIsAllocated(0));
  EXPECT_FLOAT_EQ(GetTrainSpeedTarget(0), 4.0f);
  ViewSetMode(VIEW_HELICOPTER);
  EXPECT_EQ(gViewMode, VIEW_HELICOPTER);

  CaptureStdoutBegin();
  OpenLayoutMenuCall(1);
  CaptureStdoutEnd();
  EXPECT_STREQ(gLayoutName, "B");
  EXPECT_FALSE(TrainIsAllocated(0));  // B has no trains of its own
  EXPECT_EQ(gViewMode, VIEW_TABLE);
  EXPECT_STREQ(gMainMenu[1], "[]  Current layout: 'B'");
  EXPECT_STREQ(gMainMenu[2], "[]  Current View:   'Manual Table View'");
  EXPECT_EQ(gSegmentCnt, 1);
}
