// Input: keys and mouse. Every key first ends a pause (and does nothing else) and shows the
// labels again; Shift makes every step a quarter, Option (Alt) turns steps into steady drifts
// or selects a key's second function. The handlers read the modifiers from GLUT and pass them
// on, so the behaviour behind them can be driven directly.
// On a Linux desktop GLUT also reports things a key handler must not take for keys: a modifier
// or lock key pressed on its own arrives as a special key and does nothing at all; a wheel
// notch arrives through its own callback (never as a button) and zooms like '-' (up) or '+'
// (down) without ending a pause; Ctrl+Q (character 17) quits, paused or not.
#include "Input.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "SceneryMngr.h"
#include "SoundMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "Views.h"
#include "main.h"

KeyboardPrefs gKeyboard = {1.0f, 1.0f, 0, 0};
int gViewSelectMode = 0;
int gTurnoutMode = 0;
char gTurnoutStr[TURNOUT_STR_SIZE] = "";
int gTurnoutStrIndex = 0;
int gShowHelp = 1;

// Two presses closer than this are a double click; compared in clock ticks (microseconds).
constexpr uint64_t DOUBLE_CLICK_TICKS = 400000;
// Ctrl+Q as the keyboard callback delivers it.
constexpr unsigned char KEY_CTRL_Q = 17;

// The common start of every key: a key during a pause only ends it. Returns 0 then.
static int KeyStart() {
  if (gPauseMode) {
    gPauseMode = 0;
    SoundMuteAll(0);
    return 0;
  }
  gLabelTimerCnt = 0;
  return 1;
}

static void TurnoutModeSet(int on) {
  gTurnoutMode = on;
  gTurnoutStrIndex = 0;
  gTurnoutStr[0] = '\0';
}

static void TurnoutDigit(unsigned char digit) {
  if (gTurnoutStrIndex >= TURNOUT_DIGITS_MAX) gTurnoutStrIndex = 0;
  gTurnoutStr[gTurnoutStrIndex++] = static_cast<char>(digit);
  gTurnoutStr[gTurnoutStrIndex] = '\0';
  if (BranchSwitchByLabel(gTurnoutStr)) {
    SoundPlayTemp(10);
    TurnoutModeSet(0);
  } else if (gTurnoutStrIndex >= TURNOUT_DIGITS_MAX) {
    TurnoutModeSet(0);  // no turnout has that number: the entry is dropped
  }
}

// Restarts the camera glides from where they are (used when a car changes).
static void CameraGlidesRestart() {
  TransFloat* values[] = {gTrans.dist,    gTrans.cameraX, gTrans.cameraY,
                          gTrans.cameraZ, gTrans.focalX,  gTrans.focalY,
                          gTrans.focalZ,  gTrans.hAng,    gTrans.vAng};
  for (TransFloat* tf : values) SetTransFloatUpdate(tf);
}

// A modifier or lock key pressed on its own (Num Lock, Shift, Ctrl, Alt, Super, left and
// right): GLUT reports these as special keys, but they are no key of ours.
static int KeyIsModifierAlone(int key) {
  return key == GLUT_KEY_NUM_LOCK || (key >= GLUT_KEY_SHIFT_L && key <= GLUT_KEY_SUPER_R);
}

void InputQuit() {
  std::exit(0);  // the sound's exit handler stops the sources and closes the context
}

void InputKeyRegular(unsigned char key, int shift, int option) {
  if (key == KEY_CTRL_Q) InputQuit();
  if (!KeyStart()) return;
  const float step = shift ? 0.25f : 1.0f;
  const int cur = CurrentTrain();
  if (gViewSelectMode) {
    static const int kModes[6] = {VIEW_TABLE,    VIEW_HELICOPTER,   VIEW_MOTION_MATCH,
                                  VIEW_RAIL_FAN, VIEW_ENGINE_RIDER, VIEW_CABOOSE_RIDER};
    if (key >= '1' && key <= '6') ViewSetMode(kModes[key - '1']);
    gViewSelectMode = 0;
    return;
  }
  switch (key) {
    case 8:
    case 127:
      if (option) {
        TrainSetActive(cur, 0);
      } else {
        TrainSetSpeed(cur, 0.0f, 0.0f);
      }
      break;
    case ' ': gViewSelectMode = 1; break;
    case '+':
    case '=':
      if (gKeyboard.reversePlusMinus) {
        ZoomIn(option, shift);
      } else {
        ZoomOut(option, shift);
      }
      break;
    case '-':
    case '_':
      if (gKeyboard.reversePlusMinus) {
        ZoomOut(option, shift);
      } else {
        ZoomIn(option, shift);
      }
      break;
    case '1':
    case '2':
    case '3':
      if (gTurnoutMode) {
        TurnoutDigit(key);
      } else if (TrainIsAllocated(key - '1')) {
        SwitchTrain(key - '1');
      }
      break;
    case '0':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      if (gTurnoutMode) TurnoutDigit(key);
      break;
    case 'A':
    case 'a': ViewTurnAround(); break;
    case 'B':
    case 'b': TrainToggleBell(cur); break;
    case 'C':
      CameraGlidesRestart();
      TrainCarChangeType(cur);
      gSelCarTimerCnt = 0;
      break;
    case 'c':
      TrainSelectNextCar(cur);
      gSelCarTimerCnt = 0;
      break;
    case 'E':
    case 'e': PanView(0.0f, 500.0f * step); break;
    case 'D':
    case 'd': PanView(0.0f, -500.0f * step); break;
    case 'S':
    case 's': PanView(-500.0f * step, 0.0f); break;
    case 'F':
    case 'f': PanView(500.0f * step, 0.0f); break;
    case 'G':
    case 'g':
      gFullScreen = !gFullScreen;
      if (gFullScreen) {
        glutFullScreen();
      } else {
        glutPositionWindow(-1, -1);
      }
      break;
    case 'H':
    case 'h': gShowHelp = !gShowHelp; break;
    case 'L': ScenerySetWaterHeight(1.0f, 1.0f); break;
    case 'l': ScenerySetWaterHeight(1.0f, -1.0f); break;
    case 'M':
    case 'm': SoundMuteToggle(7); break;
    case 'N':
    case 'n': {
      const int s = ClosestSectionID(GetTransFloat(gTrans.focalX), GetTransFloat(gTrans.focalY));
      if (s < 0) break;  // no track to move the train to
      TrainMoveToTrack(cur, s, key == 'N' ? 1 : 0);
      TrainSetActive(cur, 1);
      break;
    }
    case 'P':
    case 'p':
      gPauseMode = 1;
      SoundMuteAll(1);
      break;
    case 'T':
    case 't': TurnoutModeSet(!gTurnoutMode); break;
    case 'W':
    case 'w': TrainSoundWhistle(cur, shift); break;
    case 'Z':
    case 'z': ViewTelephoto(shift); break;
    case '[':
    case '{': TrainSetSpeed(cur, 1.0f, -2.0f * step); break;
    case ']':
    case '}': TrainSetSpeed(cur, 1.0f, 2.0f * step); break;
    case '\\':
      if (GetTrainSpeed(cur) < 0.5f) ReverseThisTrain(cur);
      break;
    default: break;
  }
}

void InputKeySpecial(int key, int shift, int option) {
  if (KeyIsModifierAlone(key)) return;
  if (!KeyStart()) return;
  const float s = shift ? 0.25f : 1.0f;
  const float ls = gKeyboard.leftRightSign, us = gKeyboard.upDownSign;
  switch (key) {
    case GLUT_KEY_LEFT:
    case GLUT_KEY_RIGHT: {
      const float sign = key == GLUT_KEY_LEFT ? 1.0f : -1.0f;
      if (option) {
        SetTransFloatInc(gTrans.hAng, 1.0f, sign * 0.2f * s * ls);
      } else {
        SetTransFloat(gTrans.hAng, 1.0f, sign * 30.0f * s * ls);
      }
      break;
    }
    case GLUT_KEY_UP:
    case GLUT_KEY_DOWN: {
      const float sign = key == GLUT_KEY_UP ? -1.0f : 1.0f;
      if (option) {
        SetTransFloatInc(gTrans.vAng, 1.0f, sign * 0.2f * s * us);
      } else {
        SetTransFloat(gTrans.vAng, 1.0f, sign * 15.0f * s * us);
      }
      break;
    }
    case GLUT_KEY_PAGE_UP:
    case GLUT_KEY_PAGE_DOWN: {
      const int out = (key == GLUT_KEY_PAGE_UP) != (gKeyboard.reversePage != 0);
      if (out) {
        ZoomOut(option, shift);
      } else {
        ZoomIn(option, shift);
      }
      break;
    }
    case GLUT_KEY_HOME:
      if (gViewMode == VIEW_TABLE) {
        ResetTableView();
      } else {
        InitThisView(VIEW_TABLE);
        ViewSetMode(VIEW_TABLE);
      }
      break;
    case GLUT_KEY_END:
      SetTransFloatInc(gTrans.dist, 0.0f, 0.0f);
      SetTransFloatInc(gTrans.hAng, 0.0f, 0.0f);
      SetTransFloatInc(gTrans.vAng, 0.0f, 0.0f);
      break;
    default: break;
  }
}

// Drag bindings of the camera values: axis (0 none, 1 horizontal, 2 vertical) per value.
static void BindDrags(int camZ, int dist, int vAng, int hAng) {
  SetTransFloatDrag(gTrans.cameraZ, camZ, -1.0f);
  SetTransFloatDrag(gTrans.dist, dist, 4.0f);
  SetTransFloatDrag(gTrans.vAng, vAng, -0.2f);
  SetTransFloatDrag(gTrans.hAng, hAng, -0.2f);
}

void InputMouseWheel(int wheel, int direction, int shift) {
  if (wheel != 0 || direction == 0) return;  // a sideways wheel does nothing
  gLabelTimerCnt = 0;
  // Up is '-', down is '+', each as the "Reverse +/- Keys" preference turns it.
  const int out = (direction < 0) != (gKeyboard.reversePlusMinus != 0);
  if (out) {
    ZoomOut(0, shift);
  } else {
    ZoomIn(0, shift);
  }
}

void InputMouseClick(int button, int state, int x, int y, int shift, int option) {
  // Only the three buttons are buttons: GLUT reports wheel notches as buttons 3 and up when
  // no wheel callback takes them.
  if (button != GLUT_LEFT_BUTTON && button != GLUT_MIDDLE_BUTTON && button != GLUT_RIGHT_BUTTON) {
    return;
  }
  const int left = button == GLUT_LEFT_BUTTON;
  const int down = state == GLUT_DOWN;
  const float step = shift ? 0.25f : 1.0f;
  gMouse.down = left && down;
  if (down) {
    gLabelTimerCnt = 0;
    const uint64_t now = TimerNow();
    if (now - gMouse.lastClick < DOUBLE_CLICK_TICKS && gWindow.width > 0 && gWindow.height > 0) {
      const int c = (5 * x) / gWindow.width;
      const int w = (5 * y) / gWindow.height;
      PanView(500.0f * step * static_cast<float>(c - 2),
              -500.0f * step * static_cast<float>(w - 2));
    }
    gMouse.lastClick = now;
    if (option) {
      if (gViewMode == VIEW_RAIL_FAN) {
        BindDrags(2, 0, 0, 1);
      } else {
        BindDrags(0, 2, 0, 1);
      }
    } else if (shift) {
      if (gViewMode == VIEW_TABLE) {
        gViewMode = VIEW_TABLE_PIVOT;
        BindDrags(0, 0, 2, 1);
      }
    } else if (gViewMode == VIEW_RAIL_FAN) {
      BindDrags(0, 0, 0, 0);
    } else {
      BindDrags(0, 0, 2, 1);
    }
  } else if (gViewMode == VIEW_TABLE_PIVOT) {
    gViewMode = VIEW_TABLE;
    SetTransFloat(gTrans.focalZ, 0.0f,
                  SceneryGetHeight(GetTransFloat(gTrans.focalX), GetTransFloat(gTrans.focalY)));
  }
  if (left) {
    if (down) {
      MouseDown(x, y);
    } else {
      MouseUp();
    }
  }
}

void HandleKeyboardRegular(unsigned char key, int x, int y) {
  (void)x;
  (void)y;
  const int mods = glutGetModifiers();
  InputKeyRegular(key, (mods & GLUT_ACTIVE_SHIFT) != 0, (mods & GLUT_ACTIVE_ALT) != 0);
}

void HandleKeyboardSpecial(int key, int x, int y) {
  (void)x;
  (void)y;
  if (KeyIsModifierAlone(key)) return;
  const int mods = glutGetModifiers();
  InputKeySpecial(key, (mods & GLUT_ACTIVE_SHIFT) != 0, (mods & GLUT_ACTIVE_ALT) != 0);
}

void HandleMouseClicks(int button, int state, int x, int y) {
  const int mods = glutGetModifiers();
  InputMouseClick(button, state, x, y, (mods & GLUT_ACTIVE_SHIFT) != 0,
                  (mods & GLUT_ACTIVE_ALT) != 0);
}

void HandleMouseWheel(int wheel, int direction, int x, int y) {
  (void)x;
  (void)y;
  InputMouseWheel(wheel, direction, (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0);
}

void HandleMouseDrags(int x, int y) {
  MouseDrag(x, y);
  gLabelTimerCnt = 0;
}
