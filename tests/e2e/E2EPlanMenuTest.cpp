// XTrackCAD plans opened from the right-button menu of the real program: plans of our own in
// the per-user library's Plans/ folder make "Open XTrackCAD Plan", the menu's last entry. A
// plan chosen is drawn as the same plan imported by ferrovane-import and opened as a layout is,
// under its file's name; nothing is written into either library and the temporary folder it was
// converted in is gone. A broken plan prints its "ERROR:" line and the showcase stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWinW = 1300;
constexpr int kWinH = 800;
constexpr int kSceneTop = 150;
constexpr int kSceneBottom = kWinH - 120;
constexpr int kMenuX = 300;
constexpr int kMenuY = 200;
// The shipped library has track plans: Open Layout, Preferences, Open SLIF, and the plans last.
constexpr Entry kOpenLayout = {0, 4};
constexpr Entry kOpenPlan = {3, 4};
// The per-user plans, in name order.
constexpr Entry kBroken = {0, 3};
constexpr Entry kLoop = {1, 3};
constexpr Entry kOverdrawn = {2, 3};

const char kBrokenPlan[] = "VERSION 99 3.0.0\nSCALE HO\nEND\n";

// Every file and folder under a folder, files with their size and modification time.
std::string FolderListing(const std::string& folder) {
  std::set<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::string line = it->path().string();
    if (it->is_regular_file()) {
      line += " " + std::to_string(it->file_size()) + " " +
              std::to_string(it->last_write_time().time_since_epoch().count());
    }
    lines.insert(line);
  }
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

std::string OutputSoFar(const E2EProgram& p) {
  std::ifstream in(p.install + "stdout.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Screenshot SettledShot(const E2EProgram& p) {
  return E2ESettledShot(p, kWinW, kSceneTop, kSceneBottom);
}

// The message line above the throttle panel.
double MessageLineDifference(const Screenshot& a, const Screenshot& b) {
  return TextDifference(a, b, 0, kWinH - 20 - 13 * 7 - 13, 700, kWinH - 20 - 13 * 7 + 4);
}

// The help text's second line names the layout.
double LayoutLineDifference(const Screenshot& a, const Screenshot& b) {
  return TextDifference(a, b, 0, 15, 300, 29);
}

// A fresh install of the program and the shipped library, without the showcase's flyers (so its
// picture comes to rest), a per-user library with the two plans, and a temporary folder of its
// own for the program (TMPDIR).
class PlanFromMenu : public testing::Test {
 protected:
  void SetUp() override {
    install_ = E2EMakeInstall();
    E2ECopyShippedLibrary(install_);
    for (const char* flyer : {"Dynamic-x1", "Dynamic-x2"}) {
      RemoveTree(install_ + "Ferrovane-Library/Layouts/2-Showcase.layout/Models/" + flyer);
    }
    plans_ = install_ + "user-data/ferrovane/Plans/";
    fs::create_directories(plans_);
    fs::copy_file(FixturePath("xtc/loop.xtc"), plans_ + "Loop.xtc");
    WriteFile(plans_ + "Broken.xtc", kBrokenPlan);
    fs::copy_file(FixturePath("xtc/overdrawn.xtc"), plans_ + "Overdrawn.xtc");
    tmp_ = install_ + "tmp/";
    fs::create_directories(tmp_);
  }
  void TearDown() override {
    E2EStop(&prog_);
    RemoveTree(install_);
  }
  bool Start() {
    if (!E2EStart(&prog_, install_, {"TMPDIR=" + tmp_})) return false;
    return E2EWaitForPicture(prog_, 30.0);
  }
  std::string install_, plans_, tmp_;
  E2EProgram prog_;
};

}  // namespace

TEST_F(PlanFromMenu, APlanOpensAsItsImportedLayoutDoesAndLeavesNoFileBehind) {
  // The same plan imported into the library: its layout sorts fifth in "Open Layout".
  const CommandResult imp =
      RunCommand("\"" + std::string(FERROVANE_IMPORTER) + "\" \"" + plans_ +
                 "Loop.xtc\" --library \"" + install_ + "Ferrovane-Library\"");
  ASSERT_EQ(imp.status, 0) << imp.out;
  const std::string library = FolderListing(install_ + "Ferrovane-Library");
  const std::string user = FolderListing(install_ + "user-data");
  ASSERT_TRUE(Start()) << E2EStop(&prog_);
  const Screenshot showcase = SettledShot(prog_);

  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kOpenPlan, kLoop}));
  EXPECT_TRUE(WaitFor([&] { return LayoutLineDifference(showcase, E2EShot(prog_)) > 0.02; }, 30.0))
      << "the help line names the plan";
  const Screenshot plan = SettledShot(prog_);
  EXPECT_TRUE(fs::is_empty(tmp_)) << FolderListing(tmp_);

  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kOpenLayout, Entry{4, 5}}));
  EXPECT_TRUE(WaitFor([&] { return LayoutLineDifference(plan, E2EShot(prog_)) > 0.005; }, 30.0))
      << "the help line names the imported layout (the plan's title) instead of the file";
  const Screenshot imported = SettledShot(prog_);
  EXPECT_TRUE(E2ERunning(&prog_));
  const std::string printed = E2EStop(&prog_);
  EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;

  const double fromShowcase = ShotDifference(showcase, plan, 0, kSceneTop, kWinW, kSceneBottom, 24);
  const double fromImported = ShotDifference(imported, plan, 0, kSceneTop, kWinW, kSceneBottom, 24);
  EXPECT_GT(fromShowcase, 0.25) << "another layout is drawn";
  EXPECT_LT(fromImported, 0.02) << "the plan is drawn as its imported layout";
  EXPECT_EQ(FolderListing(install_ + "Ferrovane-Library"), library);
  EXPECT_EQ(FolderListing(install_ + "user-data"), user);
  EXPECT_TRUE(fs::is_empty(tmp_)) << FolderListing(tmp_);
  std::printf("plan differs from the showcase %.3f, from its imported layout %.4f\n", fromShowcase,
              fromImported);
}

TEST_F(PlanFromMenu, ABrokenPlanPrintsItsErrorAndTheShowcaseStays) {
  ASSERT_TRUE(Start()) << E2EStop(&prog_);
  const Screenshot before = SettledShot(prog_);
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kOpenPlan, kBroken}));
  const std::string error = "ERROR: " + plans_ + "Broken.xtc:1:";
  EXPECT_TRUE(WaitFor([&] { return OutputSoFar(prog_).find(error) != std::string::npos; }, 30.0))
      << OutputSoFar(prog_);
  const Screenshot after = SettledShot(prog_);
  const double line = LayoutLineDifference(before, after);
  const double scene = ShotDifference(before, after, 0, kSceneTop, kWinW, kSceneBottom, 24);
  EXPECT_LT(line, 0.005) << "the help line still names the showcase";
  EXPECT_LT(scene, 0.05) << "the showcase is still drawn";
  // It still answers: 'h' hides the help text.
  E2EKeys(prog_, "h");
  double hidden = 0.0;
  EXPECT_TRUE(WaitFor(
      [&] { return (hidden = TextDifference(after, E2EShot(prog_), 0, 0, 400, 130)) > 0.02; },
      15.0));
  EXPECT_TRUE(E2ERunning(&prog_));
  EXPECT_TRUE(fs::is_empty(tmp_)) << FolderListing(tmp_);
  std::printf("after the broken plan: help line %.4f, scene %.4f; help hidden %.3f\n", line, scene,
              hidden);
}

// A plan that converts but whose written layout does not read back clean: the error is printed
// and shown in the window, and the showcase is drawn again.
TEST_F(PlanFromMenu, APlanThatDoesNotReadBackCleanShowsItsErrorAndTheShowcaseComesBack) {
  ASSERT_TRUE(Start()) << E2EStop(&prog_);
  const Screenshot before = SettledShot(prog_);
  ASSERT_TRUE(ChooseFromMenu(prog_, kMenuX, kMenuY, {kOpenPlan, kOverdrawn}));
  const std::string error =
      "ERROR: " + plans_ + "Overdrawn.xtc: the layout written from this plan does not read back";
  EXPECT_TRUE(WaitFor([&] { return OutputSoFar(prog_).find(error) != std::string::npos; }, 30.0))
      << OutputSoFar(prog_);
  double message = 0.0;
  EXPECT_TRUE(WaitFor(
      [&] { return (message = MessageLineDifference(before, E2EShot(prog_))) > 0.01; }, 15.0))
      << "the error is shown in the window";
  const Screenshot after = SettledShot(prog_);
  const double line = LayoutLineDifference(before, after);
  EXPECT_LT(line, 0.005) << "the help line names the showcase again";
  EXPECT_TRUE(E2ERunning(&prog_));
  EXPECT_TRUE(fs::is_empty(tmp_)) << FolderListing(tmp_);
  std::printf("after the plan that does not read back: message line %.3f, help line %.4f\n",
              message, line);
}
