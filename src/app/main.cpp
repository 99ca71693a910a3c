// main: entry point, window, loop tick and frame of the simulator.
// Start-up: greeting, paths, window and lighting, callbacks, then the GLUT main loop. The loop
// tick runs every 1/30 s of the monotonic clock; between ticks the idle callback sleeps, so an
// idle program costs next to no processor time. One frame is drawn per tick, plus those the
// window system asks for.
// The second build (FERROVANE_KEEP_LAYOUT_NAME) differs only in how a chosen single track
// plan names itself in the help text.
#include "main.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Input.h"
#include "MenuMngr.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "OpenGLUtils.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "SoundMngr.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "XtcImport.h"

WindowSize gWindow = {1200, 800};
int gFullScreen = 0;
int gPauseMode = 0;
OSTimer* gLloopTimer = nullptr;
int64_t gFrameCnt = 0;
int64_t gLabelTimerCnt = 241;
int64_t gSelCarTimerCnt = 241;
int64_t gLabelTimerIndex = 2;
const int64_t gLabelTimer[LABEL_TIMER_ROWS] = {-1, 60, 120, 240, 2000000000};
float gAutoClipDist = 200.0f;
char gLayoutName[LAYOUT_NAME_SIZE] = "";
int gViewMode = 0;
ClickState gMouse = {0, 0};

// The layout size that sets the far plane (a default while no layout is open).
static float CurrentLayoutSize() { return GetLayoutSize() > 0.0f ? GetLayoutSize() : 1200.0f; }

// The longest nap between two polls of the loop timer, in microseconds: short enough that
// input is handled promptly, long enough that waiting costs nothing.
constexpr uint64_t IDLE_NAP_MAX_USEC = 8000;

void InitWindow(int argc, char** argv) {
  gWindow.width = glutGet(GLUT_SCREEN_WIDTH) - 100;
  gWindow.height = glutGet(GLUT_SCREEN_HEIGHT) - 100;
  if (gWindow.width < 100) gWindow.width = 100;
  if (gWindow.height < 100) gWindow.height = 100;
  glutInitWindowSize(gWindow.width, gWindow.height);
  glutInitWindowPosition(-1, -1);
  glutCreateWindow(argc > 0 && argv[0] ? argv[0] : "Ferrovane");
  if (gFullScreen) glutFullScreen();
}

void InitOpenGL(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  InitWindow(argc, argv);
  InitLighting();
  glutDisplayFunc(DisplayFuncCall);
  glutReshapeFunc(HandleWindowResize);
  glutKeyboardFunc(HandleKeyboardRegular);
  glutSpecialFunc(HandleKeyboardSpecial);
  glutIdleFunc(IdleFunc);
  glutMouseFunc(HandleMouseClicks);
  glutMotionFunc(HandleMouseDrags);
  glutMouseWheelFunc(HandleMouseWheel);
  InitPopupMenus();
}

void InitPopupMenus() {
  CreateDisplayStatusMenu(DisplayStatusMenuCal);
  CreateKeyboardStatusMenu(KeyboardStatusMenuCal);
  CreateSceneryColorsMenu(SceneryColorsMenuCall);
  CreateSceneryTexturesMenu(SceneryTexturesMenuCall);
  CreateWaterTexturesMenu(WaterTexturesMenuCall);
  CreateTrainMomentumMenu(TrainMomentumMenuCall);
  CreateLabelTimerMenu(LabelTimerMenuCall);
  CreateTextColorsMenu(TextColorsMenuCall);
  CreatePreferencesMenu(PreferencesMenuCall);
  CreateLayoutsMenu(OpenLayoutMenuCall);
  CreateSLIFsMenu(OpenSLIFMenuCall);
  CreatePlansMenu(OpenPlanMenuCall);
  CreateMainMenu(MainMenuCall);
}

void InitLoopTimer() { gLloopTimer = NewTimer(LOOP_TICK_SECONDS); }

void AdjustClipping() {
  const float fieldAng = ViewFieldAngle();
  const float nearPlane = 50.0f * gAutoClipDist / fieldAng;
  const float farPlane = 4.0f * CurrentLayoutSize();
  const float aspect = gWindow.height > 0
                           ? static_cast<float>(gWindow.width) / static_cast<float>(gWindow.height)
                           : 1.0f;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldAng, aspect, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.0, 1.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void HandleWindowResize(int w, int h) {
  gWindow.width = w;
  gWindow.height = h;
  glViewport(0, 0, w, h);
  AdjustClipping();
}

void IdleFunc() {
  if (!TimerIsDone(gLloopTimer)) {
    // Sleep until just past the end of the tick (it is due strictly after its end).
    uint64_t nap = TimerRemaining(gLloopTimer) + 1;
    if (nap > IDLE_NAP_MAX_USEC) nap = IDLE_NAP_MAX_USEC;
    usleep(static_cast<useconds_t>(nap));
    return;
  }
  UpdateTransFloats();
  StartTimer(gLloopTimer);
  if (!gPauseMode) UpdateTrains();
  glutPostRedisplay();
}

// Frames that labels stay visible, from the chosen row of the label timer table.
static int64_t LabelTimerFrames() {
  const int64_t row =
      (gLabelTimerIndex >= 0 && gLabelTimerIndex < LABEL_TIMER_ROWS) ? gLabelTimerIndex : 2;
  return gLabelTimer[row];
}

int LabelsVisible() { return LabelTimerFrames() > gLabelTimerCnt ? 1 : 0; }

int SelectedCarVisible() { return LabelTimerFrames() > gSelCarTimerCnt ? 1 : 0; }

void UpdateTrainSounds() {
  const Point3D cam = ViewCameraPnt();
  float trackGain = 0.0f, bellGain = 0.0f;
  for (int t = 0; t < TRAIN_MAX; t++) {
    const Point3D front = *GetTrainFrontPnt(t);
    const Point3D back = *GetTrainBackPnt(t);
    Point3D mid = back;
    AveragePoint(&mid, &front);
    const float speed = GetTrainSpeed(t);
    const float dFront = DistPointToPoint(&cam, &front);
    const float engineGain = 200.0f / dFront;
    SoundSetEngineLoopSpecs(t, speed / 12.5f, TrainIsActive(t) ? engineGain : 0.0f);
    if (t == CurrentTrain()) SoundSetWhistleSpecs(engineGain);
    trackGain +=
        5.0f * speed / DistPointToPoint(&cam, &mid) + 4.0f * speed / DistPointToPoint(&cam, &back);
    if (TrainBellOn(t)) bellGain += 1.0f / dFront;
  }
  SoundSetTrackLoopSpecs(trackGain);
  SoundSetBellLoopSpecs(bellGain * 100.0f);
}

void DisplayFuncCall() {
  gLabelTimerCnt++;
  gSelCarTimerCnt++;
  gFrameCnt++;
  AdjustClipping();
  if (gFrameCnt % 5 == 0) UpdateTrainSounds();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SetViewMatrix();
  LightPlace();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  const int showLabels = LabelsVisible();
  const int showSelCar = SelectedCarVisible();
  DrawTrackGeometry();
  DrawTrackDynamic(showLabels);
  DrawScreenText();
  DrawTrains(2, CurrentTrain(), showLabels, showSelCar);
  ModelMngrDraw(1);
  SceneryDrawAll();
  for (int t = 0; t < TRAIN_MAX; t++) {
    SmokeTrailSetPos(t, GetTrainFunnelPnt(t), GetTrainSpeed(t) > 1.0f ? 1 : 0);
  }
  SmokeMngrDraw(GetTransFloat(gTrans.hAng) + GetTransFloat(gTrans.tAng),
                GetTransFloat(gTrans.vAng));
  glutSwapBuffers();
}

// ---------------------------------------------------------------------------------------------
// Opening layouts

// A track plan that cannot be read ends the program: status 1, so the failure is not
// reported as success.
[[noreturn]] static void LayoutFailure(const char* what, const char* path) {
  std::printf("ERROR: Could not %s '%s'\n", what, path);
  std::printf("Please check your Ferrovane installation. Exiting...'\n");
  std::exit(1);
}

// Opens and reads a track plan into the network and the terrain, then builds the track.
static void ReadTrackPlan(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) LayoutFailure("load", path);
  const int ok = ParseSLIFLayout(3, 4, 5, f);
  std::fclose(f);
  if (!ok) LayoutFailure("parse", path);
  DefineTrackGeometry();
}

void OpenLayout(const char* folder) {
  char path[FILE_PATH_MAX + 32];
  std::snprintf(path, sizeof(path), "%s/Layout.slif", folder ? folder : "");
  FILE* f = std::fopen(path, "r");
  if (!f) LayoutFailure("load", path);
  std::fclose(f);
  LoadTrackConfig(folder);
  ReadTrackPlan(path);
  LoadSceneryConfig(folder);
  LoadTrainCarConfig(folder);
  LoadTrackConfig(folder);
  ModelLoadAllForLayout(folder);
}

void OpenSLIF(const char* path) { ReadTrackPlan(path ? path : ""); }

// Views, help text and the upload of all six tables after a layout was read.
static void FinishOpening(const char* shownName) {
  InitViews();
  SetGLMainMenu(shownName, gViewModeNames[gViewMode]);
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
}

// What is open now, so that a plan whose written layout cannot be read can give it back.
enum OpenedKind { OPENED_LAYOUT = 0, OPENED_SLIF, OPENED_PLAN };
static int gOpenedKind = OPENED_LAYOUT;
static int gOpenedIndex = 1;

void OpenLayoutMenuCall(int i) {
  gOpenedKind = OPENED_LAYOUT;
  gOpenedIndex = i;
  char folder[FILE_PATH_MAX];
  std::snprintf(folder, sizeof(folder), "%s", GetLayoutFolderPath(i));
  InitMyModules();
  OpenLayout(folder);
  char name[FILE_PATH_MAX];
  std::snprintf(name, sizeof(name), "%s", folder);
  ConvPathToFileName(name);
  std::snprintf(gLayoutName, sizeof(gLayoutName), "%.*s", LAYOUT_NAME_SIZE - 1, name);
  FinishOpening(gLayoutName);
}

void OpenSLIFMenuCall(int i) {
  gOpenedKind = OPENED_SLIF;
  gOpenedIndex = i;
  char path[FILE_PATH_MAX];
  std::snprintf(path, sizeof(path), "%s", GetSLIFFilePath(i));
#ifndef FERROVANE_KEEP_LAYOUT_NAME
  std::snprintf(gLayoutName, sizeof(gLayoutName), "%s", GetSLIFName(i));
#endif
  char name[FILE_NAME_MAX];
  std::snprintf(name, sizeof(name), "%s", GetSLIFName(i));
  InitMyModules();
  OpenSLIF(path);
  // The second build shows the track plan's name without making it the layout name.
  FinishOpening(name);
}

// The temporary folder of the plan being opened: removed at exit too, should a layout failure
// end the program while it exists.
static char gPlanFolder[FILE_PATH_MAX] = "";

static void PlanFolderRemove() {
  FolderRemoveTree(gPlanFolder);
  gPlanFolder[0] = '\0';
}

// What is printed while a plan is converted goes into a file as well, so that its first
// "ERROR:" line can be shown in the window.
static FILE* gPlanOutput = nullptr;
static int gPlanSavedStdout = -1;

static void PlanOutputBegin() {
  std::fflush(stdout);
  gPlanOutput = std::tmpfile();
  gPlanSavedStdout = gPlanOutput ? dup(1) : -1;
  if (gPlanSavedStdout >= 0) dup2(fileno(gPlanOutput), 1);
}

// Prints what was captured and shows its first "ERROR:" line in the window.
static void PlanOutputEnd() {
  std::fflush(stdout);
  if (gPlanSavedStdout >= 0) {
    dup2(gPlanSavedStdout, 1);
    close(gPlanSavedStdout);
    gPlanSavedStdout = -1;
  }
  if (!gPlanOutput) return;
  std::rewind(gPlanOutput);
  char line[1024];
  int shown = 0;
  while (std::fgets(line, sizeof(line), gPlanOutput)) {
    std::fputs(line, stdout);
    if (!shown && std::strncmp(line, "ERROR:", 6) == 0) {
      line[std::strcspn(line, "\r\n")] = '\0';
      ScreenMessageSet(line);
      shown = 1;
    }
  }
  std::fflush(stdout);
  std::fclose(gPlanOutput);
  gPlanOutput = nullptr;
}

// Converts plan i and opens it. 1 when it is open; 0 when it is not, with *emptied set when the
// second phase had already emptied the modules (the layout open before is gone).
static int PlanOpen(int i, int* emptied) {
  static int exitHook = 0;
  if (!exitHook) exitHook = std::atexit(PlanFolderRemove) == 0;
  *emptied = 0;
  char plan[FILE_PATH_MAX];
  std::snprintf(plan, sizeof(plan), "%s", GetPlanFilePath(i));
  char name[FILE_NAME_MAX];
  std::snprintf(name, sizeof(name), "%s", GetPlanName(i));
  if (!plan[0]) return 0;
  if (!TempFolderCreate(gPlanFolder, sizeof(gPlanFolder), "ferrovane-plan-")) {
    std::printf("ERROR: could not create a temporary folder to convert '%s'\n", plan);
    return 0;
  }
  // The first phase touches nothing of the layout that runs: a plan that fails here leaves it.
  PlanOutputBegin();
  if (!XtcImportPrepare(plan, nullptr, gPlanFolder)) {
    PlanOutputEnd();
    PlanFolderRemove();
    return 0;
  }
  *emptied = 1;
  ImpFinish done;
  const int finished = XtcImportFinish(gPlanFolder, nullptr, &done);
  PlanOutputEnd();
  if (!finished || !done.readBack) {
    PlanFolderRemove();
    return 0;
  }
  InitMyModules();
  OpenLayout(gPlanFolder);
  PlanFolderRemove();
  gOpenedKind = OPENED_PLAN;
  gOpenedIndex = i;
  std::snprintf(gLayoutName, sizeof(gLayoutName), "%.*s", LAYOUT_NAME_SIZE - 1, name);
  FinishOpening(gLayoutName);
  return 1;
}

// Opens again what was open before a plan's written layout failed to read back. A plan that was
// open is converted again; should that fail, the start-up layout is opened.
static void OpenedReopen() {
  int emptied = 0;
  if (gOpenedKind == OPENED_SLIF) {
    OpenSLIFMenuCall(gOpenedIndex);
  } else if (gOpenedKind == OPENED_PLAN) {
    if (!PlanOpen(gOpenedIndex, &emptied)) OpenLayoutMenuCall(1);
  } else {
    OpenLayoutMenuCall(gOpenedIndex);
  }
}

void OpenPlanMenuCall(int i) {
  int emptied = 0;
  if (!PlanOpen(i, &emptied) && emptied) OpenedReopen();
}

#ifndef FERROVANE_NO_ENTRY
int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::printf("Welcome to Ferrovane v0.7\n");
  std::printf("Initializing...\n");
  InitOSFileMngr(argc, argv);
  FrameSavingsInit();
  InitOpenGL(argc, argv);
  TextureMngrInit();
  TextureLoadAllFromFolder("Textures/");
  InitSoundMngr(GetLibPath());
  OpenLayoutMenuCall(1);
  std::printf("Running trains...\n");
  glutMainLoop();
  return 0;
}
#endif
