// The popup menus as built at start-up, and opening another layout from the menu; the
// per-user library's layouts and track plans in the menus; XTrackCAD plans opened from the menu.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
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

// ---------------------------------------------------------------------------------------------
// XTrackCAD plans

namespace {

// Every file under a folder with its size and modification time, in name order.
std::string FolderListing(const std::string& folder) {
  namespace fs = std::filesystem;
  std::set<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    std::string line = p.string();
    if (fs::is_regular_file(p)) {
      line += " " + std::to_string(fs::file_size(p)) + " " +
              std::to_string(fs::last_write_time(p).time_since_epoch().count());
    }
    lines.insert(line);
  }
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// Plans are converted in a temporary folder of the test's own (TMPDIR), restored afterwards.
class PlanMenu : public PerUserMenuBuild {
 protected:
  void SetUp() override {
    PerUserMenuBuild::SetUp();
    const char* v = std::getenv("TMPDIR");
    hadTmp_ = v != nullptr;
    savedTmp_ = v ? v : "";
    tmp_ = root_ + "tmp/";
    std::filesystem::create_directories(tmp_);
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) {
      setenv("TMPDIR", savedTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    PerUserMenuBuild::TearDown();
  }
  std::string tmp_;
  bool hadTmp_ = false;
  std::string savedTmp_;
};

}  // namespace

// Plans of the library's and the per-user library's Plans/ folders make the main menu's last
// entry, in the order of the other lists; without an ".xtc" file in either, there is no such
// entry and no message about the missing folders.
TEST_F(PlanMenu, PlansOfBothLibrariesMakeTheLastEntryOnlyWhenThereAreAny) {
  WriteFile(lib_ + "Layouts/B.layout/Layout.slif", kPlan);
  WriteFile(user_ + "Layouts/Mine.layout/Layout.slif", kPlan);
  const std::string quiet = "WARNING: GetFileDefList() could not read from '" + lib_ + "SLIF'\n";
  EXPECT_EQ(BuildMenus(), quiet);
  EXPECT_EQ(gPlanFileCnt, 0);
  EXPECT_EQ(MenuItems(gMainMID), 2);

  WriteFile(lib_ + "Plans/notes.txt", "not a plan");
  WriteFile(user_ + "Plans/old.xtc.bak", "not a plan");
  EXPECT_EQ(BuildMenus(), quiet);
  EXPECT_EQ(gPlanFileCnt, 0);
  EXPECT_EQ(MenuItems(gMainMID), 2);

  WriteFile(lib_ + "Plans/b shipped.xtc", "VERSION 10\n");
  WriteFile(lib_ + "Plans/A shipped.xtc", "VERSION 10\n");
  WriteFile(user_ + "Plans/A mine.xtc", "VERSION 10\n");
  EXPECT_EQ(BuildMenus(), quiet);
  ASSERT_EQ(gPlanFileCnt, 3);
  EXPECT_EQ(MenuItems(gPlansMID), 3);
  EXPECT_EQ(MenuItems(gMainMID), 3);
  EXPECT_STREQ(GetPlanName(0), "A shipped");
  EXPECT_STREQ(GetPlanName(1), "b shipped");
  EXPECT_STREQ(GetPlanName(2), "A mine");
  EXPECT_EQ(std::string(GetPlanFilePath(1)), lib_ + "Plans/b shipped.xtc");
  EXPECT_EQ(std::string(GetPlanFilePath(2)), user_ + "Plans/A mine.xtc");
  for (int i : {-1, 3, PLAN_LIST_MAX, 100000}) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(GetPlanFilePath(i), "");
    EXPECT_STREQ(GetPlanName(i), "");
  }

  // With track plans too, the plans stay last: one entry more.
  WriteFile(lib_ + "SLIF/Loop.slif", kPlan);
  EXPECT_EQ(BuildMenus(), "");
  EXPECT_EQ(MenuItems(gMainMID), 4);
}

// A plan chosen replaces the running layout, named after its file; it is converted in a
// private folder that is gone afterwards, and neither library gains or changes a file. A plan
// that cannot be read prints its "ERROR:" line and leaves the running layout as it was.
TEST_F(PlanMenu, APlanOpensFromATemporaryFolderAndABrokenOneLeavesTheLayout) {
  WriteFile(lib_ + "Layouts/A.layout/Layout.slif", kPlan);
  WriteFile(lib_ + "Layouts/A.layout/Config/TrainCarMngr.xml", kTrains);
  std::filesystem::create_directories(user_ + "Plans");
  std::filesystem::copy_file(FixturePath("xtc/worked.xtc"), user_ + "Plans/Worked.xtc");
  WriteFile(user_ + "Plans/Broken.xtc", "VERSION 99 3.0.0\nSCALE HO\nEND\n");
  BuildMenus();
  ASSERT_EQ(gPlanFileCnt, 2);
  ASSERT_STREQ(GetPlanName(1), "Worked");
  CaptureStdoutBegin();
  OpenLayoutMenuCall(0);
  CaptureStdoutEnd();
  ASSERT_STREQ(gLayoutName, "A");
  ASSERT_EQ(gSegmentCnt, 1);
  const std::string libBefore = FolderListing(lib_), userBefore = FolderListing(user_);

  CaptureStdoutBegin();
  OpenPlanMenuCall(1);
  std::string out = CaptureStdoutEnd();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_STREQ(gLayoutName, "Worked") << "the file's name, not the plan's title";
  EXPECT_STREQ(gMainMenu[1], "[]  Current layout: 'Worked'");
  const int planSegments = gSegmentCnt;
  EXPECT_GT(planSegments, 3) << "two straights, a curve and a turnout";
  EXPECT_EQ(gBranchCnt, 1) << "the turnout";
  ASSERT_TRUE(TrainIsAllocated(0)) << "the default train of a plan without placed cars";
  EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << FolderListing(tmp_);
  EXPECT_EQ(FolderListing(lib_), libBefore);
  EXPECT_EQ(FolderListing(user_), userBefore);

  CaptureStdoutBegin();
  OpenPlanMenuCall(0);
  out = CaptureStdoutEnd();
  EXPECT_NE(out.find("ERROR: " + user_ + "Plans/Broken.xtc:1:"), std::string::npos) << out;
  EXPECT_EQ(std::string(ScreenMessage()).rfind("ERROR: ", 0), 0u)
      << "the window shows the first error line: " << ScreenMessage();
  EXPECT_NE(out.find(ScreenMessage()), std::string::npos) << ScreenMessage();
  ScreenMessageSet(nullptr);
  EXPECT_STREQ(gLayoutName, "Worked");
  EXPECT_EQ(gSegmentCnt, planSegments);
  EXPECT_EQ(gBranchCnt, 1);
  EXPECT_TRUE(TrainIsAllocated(0));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << FolderListing(tmp_);
  EXPECT_EQ(FolderListing(user_), userBefore);
}
