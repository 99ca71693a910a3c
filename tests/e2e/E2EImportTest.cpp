// An imported plan in the real program: a plan of our own is imported into the library of a
// fresh install with ferrovane-import, opened from the right-button menu ("Open Layout", its
// last entry), and its train driven: the help text names the layout, the picture changes as
// the train runs, and no "ERROR:" line is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace {

constexpr int kWinW = 1300;
constexpr int kWinH = 800;

std::string Shell(const std::string& cmd) { return E2ECommandOutput(cmd + " 2>&1"); }

}  // namespace

TEST(ImportedPlan, OpensFromTheMenuAndItsTrainRuns) {
  const std::string install = E2EMakeInstall();
  E2ECopyShippedLibrary(install);
  const std::string out =
      Shell("\"" + std::string(FERROVANE_IMPORTER) + "\" \"" + FixturePath("xtc/loop.xtc") +
            "\" --library \"" + install + "Ferrovane-Library\"");
  ASSERT_NE(out.find("Layout: " + install + "Ferrovane-Library/Layouts/Loop with a siding.layout/"),
            std::string::npos)
      << out;
  E2EProgram prog;
  ASSERT_TRUE(E2EStart(&prog, install)) << E2EStop(&prog);
  ASSERT_TRUE(E2EWaitForPicture(prog, 30.0));
  const Screenshot showcase = E2EShot(prog);
  // "Open Layout" is the first of three entries; the imported layout sorts after the four
  // shipped ones.
  ASSERT_TRUE(ChooseFromMenu(prog, 300, 200, {Entry{0, 3}, Entry{4, 5}}));
  Screenshot opened;
  EXPECT_TRUE(WaitFor(
      [&] {
        opened = E2EShot(prog);
        return TextDifference(showcase, opened, 0, 0, 400, 26) > 0.02;
      },
      30.0))
      << "the help text names the new layout";
  E2ESleep(3.0);
  const Screenshot rest = E2EShot(prog);
  E2ESleep(1.0);
  const Screenshot restAgain = E2EShot(prog);
  const double restChange = ShotDifference(rest, restAgain, 0, 150, kWinW, kWinH - 120, 24);
  // The train follows the camera in the helicopter view while it runs.
  E2EKeys(prog, "bracketright bracketright bracketright bracketright bracketright space 2");
  E2ESleep(5.0);
  const Screenshot a = E2EShot(prog);
  E2ESleep(1.5);
  const Screenshot b = E2EShot(prog);
  const double runChange = ShotDifference(a, b, 0, 150, kWinW, kWinH - 120, 24);
  EXPECT_GT(runChange, 0.01);
  EXPECT_GT(runChange, 3.0 * restChange) << "rest " << restChange << ", running " << runChange;
  EXPECT_TRUE(E2ERunning(&prog));
  const std::string printed = E2EStop(&prog);
  EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;
  RemoveTree(install);
}
