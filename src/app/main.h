// main: the program's entry, its one window, the loop tick and the frame.
// State of the main module shared with the input handlers, views, menus and on-screen text.
// After start-up only the GLUT callbacks registered here run, on one thread.
#pragma once

#include <cstdint>

#include "MainModules.h"
#include "OSTimerUtils.h"

struct WindowSize {
  int32_t width;
  int32_t height;
};

constexpr int LAYOUT_NAME_SIZE = 256;

// The left mouse button: held, and the clock reading of the last press (ticks, so presses
// stay apart however long the program runs).
struct ClickState {
  int32_t down;
  uint64_t lastClick;
};
constexpr int LABEL_TIMER_ROWS = 5;
constexpr float LOOP_TICK_SECONDS = 1.0f / 30.0f;

extern WindowSize gWindow;
extern int gFullScreen;
extern int gPauseMode;
extern OSTimer* gLloopTimer;
extern int64_t gFrameCnt;
extern int64_t gLabelTimerCnt;
extern int64_t gSelCarTimerCnt;
extern int64_t gLabelTimerIndex;
extern const int64_t gLabelTimer[LABEL_TIMER_ROWS];
extern float gAutoClipDist;
extern char gLayoutName[LAYOUT_NAME_SIZE];
extern int gViewMode;
extern ClickState gMouse;

// glutInit, display mode, window, lighting and callbacks.
void InitOpenGL(int argc, char** argv);
// The window: screen size less 100 in each direction, titled with the program path.
void InitWindow(int argc, char** argv);
// GLUT idle callback: one loop tick when the loop timer has run out, else a short sleep.
void IdleFunc();
// GLUT display callback: draws one frame.
void DisplayFuncCall();
// GLUT reshape callback: stores the size, sets the viewport and the projection.
void HandleWindowResize(int w, int h);
// Sets the projection from the field angle, gAutoClipDist and the layout size.
void AdjustClipping();
// Starts the loop tick of 1/30 s.
void InitLoopTimer();
// Builds the popup menus and the lists behind them.
void InitPopupMenus();
// Reads a layout folder (ending with "/"): track plan, configurations, models. A track plan
// that cannot be opened or read ends the program with status 1.
void OpenLayout(const char* folder);
// Reads a single track plan file as the layout.
void OpenSLIF(const char* path);
// "Open Layout" menu selection i: re-initialise, open, set up views, upload the geometry.
void OpenLayoutMenuCall(int i);
// "Open SLIF" menu selection i.
void OpenSLIFMenuCall(int i);
// "Open XTrackCAD Plan" menu selection i: the plan is converted into a private temporary
// folder first; only when that succeeded is the layout open now replaced by it (opened as
// "Open Layout" opens a folder, named after the plan's file). The folder is removed afterwards.
// A plan that cannot be read or converted leaves the running layout as it was; when the written
// layout cannot be read back, the layout open before is opened again.
void OpenPlanMenuCall(int i);
// Sets the loop sounds from the camera's distance to the trains; every fifth frame.
void UpdateTrainSounds();
// Whether labels / the selected car are shown in this frame (label timer row vs. counters).
int LabelsVisible();
int SelectedCarVisible();
