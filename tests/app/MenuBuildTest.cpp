// The popup menus as built at start-up, and opening another layout from the menu; the
// per-user library's layouts and track plans in the menus.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>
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
    SetAppPathFromProgram((root_ + "Ferrovane").c_str());
  }
  void TearDown() override {
    SetAppPathFromProgram("./Ferrovane");
    RemoveTree(root_);
  }
  std::string root_, lib_;
};

// The same with a per-user library at root + "data/ferrovane/" (XDG_DATA_HOME = root +
// "data"); the variable and the path are restored afterwards.
class PerUserMenuBuild : public MenuBuild {
 protected:
  void SetUp() override {
    MenuBuild::SetUp();
    std::memcpy(savedUser_, gUserLibPath, sizeof(savedUser_));
    const char* v = std::getenv("XDG_DATA_HOME");
    hadDataHome_ = v != nullptr;
    savedDataHome_ = v ? v : "";
    setenv("XDG_DATA_HOME", (root_ + "data").c_str(), 1);
    InitOSFileMngr(0, nullptr);
    SetAppPathFromProgram((root_ + "Ferrovane").c_str());
    user_ = root_ + "data/ferrovane/";
    ASSERT_EQ(std::string(GetUserLibPath()), user_);
  }
  void TearDown() override {
    if (hadDataHome_) {
      setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::memcpy(gUserLibPath, savedUser_, sizeof(savedUser_));
    MenuBuild::TearDown();
  }
  // Builds every menu; what was printed.
  static std::string BuildMenus() {
    CaptureStdoutBegin();
    InitPopupMenus();
    return CaptureStdoutEnd();
  }
  std::string user_;
  char savedUser_[APP_PATH_MAX];
  bool hadDataHome_ = false;
  std::string savedDataHome_;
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

// The per-user library's layouts and track plans come after the shipped ones, each with the
// path of its own folder; the second entry, opened at start-up, is still a shipped layout; a
// per-user layout chosen is read from its own folder. A per-user library without them changes
// nothing and prints nothing.
TEST_F(PerUserMenuBuild, PerUserLayoutsAndPlansFollowTheShippedOnes) {
  WriteFile(lib_ + "Layouts/B.layout/Layout.slif", kPlan);
  WriteFile(lib_ + "Layouts/C.layout/Layout.slif", kPlan);
  WriteFile(user_ + "Readme.txt", "mine");
  EXPECT_EQ(BuildMenus(), "WARNING: GetFileDefList() could not read from '" + lib_ + "SLIF'\n");
  EXPECT_EQ(MenuItems(gLayoutsMID), 2);
  EXPECT_EQ(MenuItems(gMainMID), 2);

  WriteFile(user_ + "Layouts/A Mine.layout/Layout.slif", kPlan);
  WriteFile(user_ + "Layouts/A Mine.layout/Config/TrainCarMngr.xml", kTrains);
  WriteFile(user_ + "SLIF/Own.slif", kPlan);
  EXPECT_EQ(BuildMenus(), "WARNING: GetFileDefList() could not read from '" + lib_ + "SLIF'\n");
  ASSERT_EQ(gLayoutFileCnt, 3);
  EXPECT_EQ(MenuItems(gLayoutsMID), 3);
  EXPECT_EQ(MenuItems(gMainMID), 3) << "Open SLIF, for the per-user track plan";
  EXPECT_EQ(MenuItems(gSLIFsMID), 1);
  EXPECT_STREQ(gLayoutFileDefs[0].name, "B");
  EXPECT_STREQ(gLayoutFileDefs[1].name, "C");
  EXPECT_STREQ(gLayoutFileDefs[2].name, "A Mine");
  EXPECT_EQ(std::string(GetLayoutFolderPath(1)), lib_ + "Layouts/C.layout/");
  EXPECT_EQ(std::string(GetLayoutFolderPath(2)), user_ + "Layouts/A Mine.layout/");
  EXPECT_EQ(std::string(GetSLIFFilePath(0)), user_ + "SLIF/Own.slif");
  EXPECT_STREQ(GetSLIFName(0), "Own");

  CaptureStdoutBegin();
  OpenLayoutMenuCall(2);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_STREQ(gLayoutName, "A Mine");
  ASSERT_TRUE(TrainIsAllocated(0)) << "its own train configuration";
  EXPECT_FLOAT_EQ(GetTrainSpeedTarget(0), 4.0f);
}

// The lists keep their 128 entries: per-user entries fill what the shipped ones leave, and a
// list the shipped ones filled names the per-user folder it leaves out.
TEST_F(PerUserMenuBuild, PerUserEntriesStopAtTheListsCapacity) {
  for (int i = 0; i < LAYOUT_LIST_MAX - 1; i++) {
    WriteFile(lib_ + "Layouts/L" + std::to_string(1000 + i) + ".layout/Layout.slif", kPlan);
  }
  for (const char* name : {"Mine1", "Mine2"}) {
    WriteFile(user_ + "Layouts/" + name + ".layout/Layout.slif", kPlan);
  }
  CaptureStdoutBegin();
  CreateLayoutsMenu(nullptr);
  EXPECT_EQ(CaptureStdoutEnd(), "WARNING: GetFileDefList() reached fileMax = 128\n");
  ASSERT_EQ(gLayoutFileCnt, LAYOUT_LIST_MAX);
  EXPECT_STREQ(gLayoutFileDefs[LAYOUT_LIST_MAX - 2].name, "L1126");
  EXPECT_EQ(std::string(GetLayoutFolderPath(LAYOUT_LIST_MAX - 1)), user_ + "Layouts/Mine1.layout/");

  WriteFile(lib_ + "Layouts/L9999.layout/Layout.slif", kPlan);
  CaptureStdoutBegin();
  CreateLayoutsMenu(nullptr);
  EXPECT_EQ(CaptureStdoutEnd(),
            "WARNING: GetFileDefList() reached fileMax = 128\n"
            "WARNING: GetUserFileDefList() reached fileMax = 128; '" +
                user_ + "Layouts' is not listed\n");
  ASSERT_EQ(gLayoutFileCnt, LAYOUT_LIST_MAX);
  EXPECT_STREQ(gLayoutFileDefs[LAYOUT_LIST_MAX - 1].name, "L9999");
}
