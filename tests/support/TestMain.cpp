// Test runner: opens a hidden freeglut window first so every test runs with a real GL
// context (Mesa under Xvfb on headless machines). Listing the tests needs no display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

// Last: the X headers define macros (None, Bool) that the test headers use as names.
#include <X11/Xlib.h>

// Opens a connection to the X display, retrying for a while: a virtual display resets when
// its last client leaves and refuses connections for a moment. The connection is held while
// freeglut opens its own, so the display cannot reset in between.
static Display* HoldDisplay() {
  for (int i = 0; i < 50; i++) {
    Display* d = XOpenDisplay(nullptr);
    if (d) return d;
    usleep(200000);
  }
  return nullptr;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests re-run this program for each case rather than forking a process that
  // holds the display connection.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  if (!testing::GTEST_FLAG(list_tests)) {
    Display* held = HoldDisplay();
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
    if (held) XCloseDisplay(held);
  }
  return RUN_ALL_TESTS();
}
