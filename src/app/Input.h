// Input: the keyboard and mouse handlers of the main module and the keyboard preferences.
// Keys drive the selected train, throw turnouts by their labels, pause, toggle full screen
// and the help text, choose view modes and steer the camera; the mouse turns, moves and
// pans the view. The right button belongs to the popup menu and never reaches these.
#pragma once

#include <cstdint>

struct KeyboardPrefs {
  float leftRightSign;
  float upDownSign;
  int32_t reversePage;
  int32_t reversePlusMinus;
};

constexpr int TURNOUT_STR_SIZE = 8;
constexpr int TURNOUT_DIGITS_MAX = 3;

extern KeyboardPrefs gKeyboard;
extern int gViewSelectMode;
extern int gTurnoutMode;
extern char gTurnoutStr[TURNOUT_STR_SIZE];
extern int gTurnoutStrIndex;
extern int gShowHelp;

// GLUT keyboard callback (character keys).
void HandleKeyboardRegular(unsigned char key, int x, int y);
// GLUT special-key callback (arrows, pages, Home, End).
void HandleKeyboardSpecial(int key, int x, int y);
// GLUT mouse-button callback.
void HandleMouseClicks(int button, int state, int x, int y);
// GLUT mouse-wheel callback: one call per notch, direction +1 up, -1 down.
void HandleMouseWheel(int wheel, int direction, int x, int y);
// GLUT motion callback while a button is held.
void HandleMouseDrags(int x, int y);

// The same with the modifier state given instead of read from GLUT (shift, option = Alt).
void InputKeyRegular(unsigned char key, int shift, int option);
void InputKeySpecial(int key, int shift, int option);
void InputMouseClick(int button, int state, int x, int y, int shift, int option);
// One notch of wheel 0 (direction +1 up, -1 down) with Shift held or not; other wheels do nothing.
void InputMouseWheel(int wheel, int direction, int shift);
// Ends the program with status 0 through the exit handlers (sound stopped, context closed).
[[noreturn]] void InputQuit();
