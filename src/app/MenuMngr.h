// MenuMngr: the popup menus and the lists behind "Open Layout", "Open SLIF" and "Open XTrackCAD
// Plan", and the text drawn over the scene. The lists are built once at start-up.
#pragma once

#include "OSFileMngr.h"

constexpr int LAYOUT_LIST_MAX = 128;
constexpr int MAIN_MENU_LINES = 39;
constexpr int MAIN_MENU_LINE_SIZE = 64;
constexpr int SCREEN_MESSAGE_FRAMES = 450;
constexpr int SCREEN_MESSAGE_SIZE = 160;
constexpr int SLIF_LIST_MAX = 128;
constexpr int PLAN_LIST_MAX = 128;

extern FileDef gLayoutFileDefs[LAYOUT_LIST_MAX];
extern int gLayoutFileCnt;
extern FileDef gSLIFFileDefs[SLIF_LIST_MAX];
extern int gSLIFFileCnt;
extern FileDef gPlanFileDefs[PLAN_LIST_MAX];
extern int gPlanFileCnt;
extern char gMainMenu[MAIN_MENU_LINES][MAIN_MENU_LINE_SIZE];
constexpr int TEXT_COLOR_CNT = 4;
extern const float gTextColor[TEXT_COLOR_CNT][3];
extern int gTextColorIndex;
extern int gDisplayStatusMID, gKeyboardStatusMID, gSceneryColorsMID, gSceneryTexturesMID,
    gWaterTexturesMID, gTrainMomentumMID, gLabelTimerMID, gTextColorsMID, gPreferencesMID,
    gLayoutsMID, gSLIFsMID, gPlansMID, gMainMID;
extern float gTextX, gTextY, gTextXOffset, gTextYOffset;
extern void* gFont;
extern int gVP[4];
extern int gMatrixMode;
extern int gWindowHgt;

// Menu builders: each creates its GLUT menu with the callback, stores the id, adds entries.
void CreateDisplayStatusMenu(void (*callback)(int));
void CreateKeyboardStatusMenu(void (*callback)(int));
void CreateSceneryColorsMenu(void (*callback)(int));
void CreateSceneryTexturesMenu(void (*callback)(int));
void CreateWaterTexturesMenu(void (*callback)(int));
void CreateTrainMomentumMenu(void (*callback)(int));
void CreateLabelTimerMenu(void (*callback)(int));
void CreateTextColorsMenu(void (*callback)(int));
void CreatePreferencesMenu(void (*callback)(int));
void CreateMainMenu(void (*callback)(int));
// Lists the "Layouts" folder of the library, then of the per-user library, for ".layout"
// folders (paths end with "/") and, with a callback, makes the "Open Layout" menu of them.
void CreateLayoutsMenu(void (*callback)(int) = nullptr);
// Lists the "SLIF" folder of the library, then of the per-user library, for ".slif" files
// and, with a callback, makes its menu.
void CreateSLIFsMenu(void (*callback)(int) = nullptr);
// Lists the "Plans" folder of the library, then of the per-user library, for ".xtc" files
// (XTrackCAD plans; a missing folder is passed over without a message) and, with a callback,
// makes the "Open XTrackCAD Plan" menu of them.
void CreatePlansMenu(void (*callback)(int) = nullptr);
// Selection callbacks of the preference menus.
void DisplayStatusMenuCal(int value);
void KeyboardStatusMenuCal(int value);
void SceneryColorsMenuCall(int value);
void SceneryTexturesMenuCall(int value);
void WaterTexturesMenuCall(int value);
void TrainMomentumMenuCall(int value);
void LabelTimerMenuCall(int value);
void TextColorsMenuCall(int value);
void PreferencesMenuCall(int value);
void MainMenuCall(int value);
// Folder path of layout i, ending with "/"; "" for an index without an entry.
const char* GetLayoutFolderPath(int i);
// Full path of SLIF file i; "" for an index without an entry.
const char* GetSLIFFilePath(int i);
// Name of SLIF file i without ".slif"; "" for an index without an entry.
const char* GetSLIFName(int i);
// Full path of plan file i; "" for an index without an entry.
const char* GetPlanFilePath(int i);
// Name of plan file i without ".xtc"; "" for an index without an entry.
const char* GetPlanName(int i);
// Rebuilds the help text with the layout's name and the view mode's display name.
void SetGLMainMenu(const char* layoutName, const char* viewName);
// Draws this frame's panels: help or view menu, and the throttle bars.
void DrawScreenText();
// Shows text (cut to SCREEN_MESSAGE_SIZE) in the window above the throttle panel for the next
// SCREEN_MESSAGE_FRAMES frames; null or "" takes it away.
void ScreenMessageSet(const char* text);
// The message shown now; "" when none.
const char* ScreenMessage();
// Enter and leave drawing in window pixels (x from the left, y from the top).
void DrawGLTextBegin(int w, int h);
void DrawGLTextEnd();
void DrawGLMainMenu();
void DrawGLViewMenu();
// The throttle panel: for n trains, a bar of speed and a bar of throttle target each.
void DrawGLTrainSpeeds(int n, const float* speeds, const float* targets);
// Bar length shown for a speed or target: rounded, held within 0..30.
int TextBarLength(float v);
