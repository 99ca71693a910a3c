// A design placed into a layout by the designer's command line is drawn by the simulator: the
// real designer writes it into the showcase of an installed copy, the real program opens that
// layout at start, and the design's colour fills part of its window where none was before.
#include <gtest/gtest.h>

#include <string>

#include "E2ESupport.h"
#include "TestSupport.h"

namespace {

// Pixels of a strong purple, as the design is lit from any side: red and blue alike and high,
// no green.
double PurpleShare(const Screenshot& s) {
  long n = 0;
  for (int i = 0; i < s.width * s.height; i++) {
    const int r = s.rgb[3 * i], g = s.rgb[3 * i + 1], b = s.rgb[3 * i + 2];
    if (r > 90 && b > 90 && g < r / 4 && (r > b ? r - b : b - r) < 30) n++;
  }
  return s.width > 0 ? static_cast<double>(n) / (s.width * s.height) : 0.0;
}

}  // namespace

TEST(DesignInLayout, APlacedDesignIsDrawnByTheSimulator) {
  const std::string install = E2EMakeInstall();
  E2ECopyShippedLibrary(install);
  const RunResult before = E2ERun(install, 8.0);
  ASSERT_FALSE(before.exited) << before.out;
  ASSERT_TRUE(before.shot.Valid());

  // A tower in the middle of the showcase's table (6400 by 4800), where the start view looks.
  const std::string design = install + "Tower.design";
  WriteFile(design,
            "<Design Name=\"Purple Tower\">\n"
            "  <Param Name=\"h\" Value=\"900\"/>\n"
            "  <Group Colour=\"1 0 1\">\n"
            "    <Part Shape=\"Tube\" Inner0=\"0\" Inner1=\"0\" Outer0=\"250\" Outer1=\"200\" "
            "Height=\"$h\" Segments=\"24\"/>\n"
            "    <Part Shape=\"Cone\" Radius0=\"300\" Height=\"300\" Move=\"0 0 $h\"/>\n"
            "  </Group>\n"
            "</Design>\n");
  const std::string layout = install + "Ferrovane-Library/Layouts/2-Showcase.layout";
  const CommandResult placed =
      RunCommand("'" + std::string(FERROVANE_DESIGNER) + "' --add-to-layout '" + layout +
                 "' --at 3200,2400,0 --turn 15 '" + design + "'");
  ASSERT_EQ(placed.status, 0) << placed.out;
  EXPECT_NE(placed.out.find("Placed Purple Tower in " + layout + "/Models/Purple Tower.xml"),
            std::string::npos)
      << placed.out;

  const RunResult after = E2ERun(install, 8.0);
  ASSERT_FALSE(after.exited) << after.out;
  EXPECT_EQ(after.out.find("ERROR"), std::string::npos) << after.out;
  EXPECT_EQ(after.out.find("failed"), std::string::npos) << after.out;
  const double was = PurpleShare(before.shot), is = PurpleShare(after.shot);
  EXPECT_LT(was, 0.001);
  EXPECT_GT(is, was + 0.003) << "purple before " << was << ", after " << is;
}
