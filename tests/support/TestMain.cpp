// Test runner: opens a hidden freeglut window first so every test runs with a real GL
// context (Mesa under Xvfb on headless machines). Listing the tests needs no display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

// Last: the X headers define macros (None, Bool) that the test headers use as names.
#include <X11/Xlib.h>

// Waits until the X display accepts a connection: a busy machine's virtual display can refuse
// one for a moment, and freeglut gives up at once.
static void WaitForDisplay() {
  for (int i = 0; i < 50; i++) {
    Display* d = XOpenDisplay(nullptr);
    if (d) {
      XCloseDisplay(d);
      return;
    }
    usleep(200000);
  }
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests re-run this program for each case rather than forking a process that
  // holds the display connection.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  if (!testing::GTEST_FLAG(list_tests)) {
    WaitForDisplay();
    int glutArgc = 1;
    char name[] = "ferrovane-tests";
    char* glutArgv[] = {name, nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(256, 256);
    glutCreateWindow("ferrovane-tests");
    glutDisplayFunc([] {});  // freeglut refuses to process events for a window without one
    glutHideWindow();
    glutMainLoopEvent();
  }
  return RUN_ALL_TESTS();
}
