// The real program at start-up: its greeting, the layout it opens, the failure exits of a
// library without layouts or with a broken track plan, what the first picture shows, and the
// library found beside the program's own file however it is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace {

const char kGreeting[] = "Welcome to Ferrovane v0.7\nInitializing...\n";

}  // namespace

TEST(ProgramStart, WithoutLayoutsItSaysSoAndFails) {
  const std::string install = E2EMakeInstall();
  WriteFile(install + "Ferrovane-Library/Config/SceneryMngr.xml",
            "<SceneryConfig><DispMode>SceneryTable</DispMode></SceneryConfig>");
  const RunResult r = E2ERun(install, 20.0);
  ASSERT_TRUE(r.exited) << r.out;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind(kGreeting, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("WARNING: GetFileDefList() could not read from '" + install +
                       "Ferrovane-Library/Layouts'"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ERROR: Could not load '/Layout.slif'\n"
                       "Please check your Ferrovane installation. Exiting...'\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Running trains..."), std::string::npos);
  RemoveTree(install);
}

TEST(ProgramStart, BrokenTrackPlanIsReportedAndFails) {
  const std::string install = E2EMakeInstall();
  const std::string lib = install + "Ferrovane-Library/";
  WriteFile(lib + "Layouts/A.layout/Layout.slif", "<?xml?><SimpleLayoutInterchangeFormat>");
  WriteFile(lib + "Layouts/B.layout/Layout.slif",
            "<?xml?><SimpleLayoutInterchangeFormat><Track><ID>1</ID><CurvedTrack>"
            "</StraightTrack></Track></SimpleLayoutInterchangeFormat>");
  const RunResult r = E2ERun(install, 20.0);
  ASSERT_TRUE(r.exited) << r.out;
  EXPECT_EQ(r.status, 1);
  // The second layout in name order is the one opened.
  EXPECT_NE(r.out.find("ParseSection() failed.\nParseTrack() failed.\nParseSLIFLayout() failed.\n"
                       "ERROR: Could not parse '" +
                       lib +
                       "Layouts/B.layout//Layout.slif'\n"
                       "Please check your Ferrovane installation. Exiting...'\n"),
            std::string::npos)
      << r.out;
  RemoveTree(install);
}

TEST(ProgramStart, ShippedLibraryOpensAndRuns) {
  const std::string install = E2EMakeInstall();
  E2ECopyShippedLibrary(install);
  const RunResult r = E2ERun(install, 6.0);
  EXPECT_FALSE(r.exited) << "status " << r.status << "\n" << r.out;
  EXPECT_EQ(r.out.rfind(kGreeting, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Running trains...\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
  ASSERT_TRUE(r.shot.Valid());
  // The scene fills the window: not the grey clear colour, but terrain, track and trains in
  // many colours, and the help text over it.
  const int w = 1300, h = 800;
  EXPECT_LT(r.shot.ShareNear(0, 150, w, h - 120, 76, 76, 76, 6), 0.2);
  EXPECT_GT(r.shot.ColourCount(0, 150, w, h - 120), 60);
  EXPECT_GT(r.shot.ShareNear(0, 0, 300, 130, 255, 255, 255, 40), 0.02);
  RemoveTree(install);
}

// Started through a symbolic link in another folder, or by its bare name through PATH from a
// folder without a library, the program finds the library beside its own file and opens the
// showcase as it does when started beside it: the same help line names the layout, and
// nothing is missing.
TEST(ProgramStart, ThroughALinkOrPATHItFindsItsLibraryAndOpensTheShowcase) {
  const std::string install = E2EMakeInstall();
  E2ECopyShippedLibrary(install);
  const std::string elsewhere = MakeTempFolder();
  std::filesystem::create_symlink(install + "Ferrovane", elsewhere + "Ferrovane");
  const char* path = std::getenv("PATH");
  const std::string searchPath = "PATH=" + install + ":" + (path ? path : "/usr/bin:/bin");
  struct Case {
    const char* how;
    E2ELaunch launch;
    std::vector<std::string> env;
  };
  // OpenAL Soft's silent output, so that no line of the run speaks of a missing sound device.
  const std::string silent = "ALSOFT_DRIVERS=null";
  const Case cases[] = {
      {"beside its library", {install + "Ferrovane", elsewhere}, {silent}},
      {"through a link", {elsewhere + "Ferrovane", elsewhere}, {silent}},
      {"by name through PATH", {"Ferrovane", elsewhere}, {silent, searchPath}},
  };
  // The help text's second line names the layout.
  const int lineX0 = 0, lineY0 = 15, lineX1 = 300, lineY1 = 29;
  Screenshot reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    E2EProgram prog;
    const bool started = E2EStartAs(&prog, install, c.launch, c.env);
    const bool drawn = started && E2EWaitForPicture(prog, 20.0);
    const Screenshot shot = drawn ? E2EShot(prog) : Screenshot{};
    const std::string out = E2EStop(&prog);
    if (!drawn) {
      ADD_FAILURE() << (started ? "no picture" : "did not start") << "\n" << out;
      continue;
    }
    EXPECT_EQ(out.rfind(kGreeting, 0), 0u) << out;
    for (const char* bad : {"WARNING", "ERROR", "failed"}) {
      EXPECT_EQ(out.find(bad), std::string::npos) << out;
    }
    EXPECT_GT(shot.ColourCount(0, 150, 1300, 680), 60) << "a scene, not an empty window";
    if (!reference.Valid()) {
      reference = shot;
    } else {
      EXPECT_LT(TextDifference(reference, shot, lineX0, lineY0, lineX1, lineY1), 0.005)
          << "the help line names the showcase";
    }
  }
  RemoveTree(elsewhere);
  RemoveTree(install);
}
