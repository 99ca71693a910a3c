// The help text composed by SetGLMainMenu: 39 lines of at most 63 characters, two of them
// naming the open layout and the current view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "MenuMngr.h"

namespace {

const std::string kRuler(39, '=');

// Every line as the help panel shows it, for layout L and view V.
std::string ExpectedLine(int i, const std::string& L, const std::string& V) {
  static const char* const fixed[MAIN_MENU_LINES] = {
      "Welcome to Ferrovane v0.7",
      nullptr,
      nullptr,
      "",
      "Basic Control Keys:",
      nullptr,
      "   'H' - Hide/show this help text",
      "   'P' - Pause (press any key to un-pause)",
      "   'G' - Toggle Full Screen Mode",
      "   [Cmd]+'Q' - Quit",
      "Train & Turnout Control Keys:",
      nullptr,
      "   '1','2','3' - Select train to control by its number",
      "   '[' ']' - Decrease/increase throttle on selected train",
      "   [Delete] or [Backspace]' - Cut throttle on selected train",
      "   '\\' - Reverse the selected train (must first be stopped)",
      "   'W' - Sound whistle of selected train",
      "   'B' - Start/stop bell of selected train",
      "   'T' then Number - Switch turnout with that number",
      "   'c','C'- Choose train car, Change train car",
      "View Control Keys:",
      nullptr,
      "   [Spacebar] - Change view mode...",
      "   [Home] - Change to the original table-view",
      "   Arrows - Change view angle up/down/left/right",
      "   'A' - Change left/right view angle 180 degrees",
      "   '+' or [Page-up] - Move camera up or out",
      "   '-' or [Page-down] - Move camera down or in",
      "   'Z' - Zoom telephoto camera in/out",
      "   'E','D','S','F' - Pan view forward/back/left/right",
      "Mouse Controls:",
      nullptr,
      "   Right-click to access layouts & preferences",
      "   Drag to change viewing angles",
      "   Drag with [Option] to move camera in and out",
      "   Drag with [Shift] to change view focal point",
      "   Double-click near edges to pan view",
      "",
      "",
  };
  if (i == 1) return ("[]  Current layout: '" + L + "'").substr(0, 63);
  if (i == 2) return ("[]  Current View:   '" + V + "'").substr(0, 63);
  if (i == 5 || i == 11 || i == 21 || i == 31) return kRuler;
  return fixed[i];
}

// Keeps the help text of the program as it was.
class HelpTextTest : public testing::Test {
 protected:
  void SetUp() override { std::memcpy(saved_, gMainMenu, sizeof(gMainMenu)); }
  void TearDown() override { std::memcpy(gMainMenu, saved_, sizeof(gMainMenu)); }

  // The lines as strings; a line without its terminator fails the test.
  static void ExpectLines(const std::string& L, const std::string& V) {
    for (int i = 0; i < MAIN_MENU_LINES; i++) {
      SCOPED_TRACE(testing::Message() << "line " << i);
      const void* end = std::memchr(gMainMenu[i], '\0', MAIN_MENU_LINE_SIZE);
      ASSERT_NE(end, nullptr) << "no terminator within the line";
      EXPECT_EQ(std::string(gMainMenu[i]), ExpectedLine(i, L, V));
    }
  }

  char saved_[MAIN_MENU_LINES][MAIN_MENU_LINE_SIZE];
};

TEST_F(HelpTextTest, ComposesAllThirtyNineLines) {
  std::memset(gMainMenu, 'x', sizeof(gMainMenu));  // whatever the last layout left
  SetGLMainMenu("Demo Layout", "Rail Fan View");
  ExpectLines("Demo Layout", "Rail Fan View");
  EXPECT_EQ(std::string(gMainMenu[1]), "[]  Current layout: 'Demo Layout'");
  EXPECT_EQ(std::string(gMainMenu[2]), "[]  Current View:   'Rail Fan View'");
  // One backslash in the reverse key's line, not an escape sequence.
  const std::string reverse = gMainMenu[15];
  EXPECT_EQ(reverse.substr(0, 6), "   '\\'");
  EXPECT_EQ(std::count(reverse.begin(), reverse.end(), '\\'), 1);
  for (int i : {3, 37, 38}) EXPECT_EQ(gMainMenu[i][0], '\0') << "line " << i << " must be empty";
}

TEST_F(HelpTextTest, NamesAreCutToTheLineAndNothingIsWrittenPastIt) {
  struct Case {
    std::string layout, view;
  };
  const Case cases[] = {
      {"", ""},
      {std::string(41, 'L'), "Motion Match View"},  // just fits with its closing quote
      {std::string(42, 'L'), "Engine Rider View"},  // loses the closing quote
      {std::string(200, 'L'), std::string(200, 'V')},
      {std::string(100, 'a') + "b", "Caboose Rider View"},
      {"100% Scale %s %d %n", "Helicopter %x View"},  // no format directives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "layout of " << c.layout.size() << " characters, view of " << c.view.size());
    SetGLMainMenu(c.layout.c_str(), c.view.c_str());
    ExpectLines(c.layout, c.view);
    EXPECT_LE(std::strlen(gMainMenu[1]), 63u);
    EXPECT_LE(std::strlen(gMainMenu[2]), 63u);
  }
  // A long name followed by a short one leaves nothing of the long one.
  SetGLMainMenu(std::string(200, 'L').c_str(), std::string(200, 'V').c_str());
  SetGLMainMenu("Short", "Manual Table View");
  ExpectLines("Short", "Manual Table View");
}

}  // namespace
