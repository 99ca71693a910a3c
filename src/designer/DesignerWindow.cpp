// DesignerWindow: the designer's window and its loop. Opens the freeglut window with the
// simulator's lighting, loads the library's textures and the scale figure, wires the mouse and
// keys to Dear ImGui first and to the camera and the shortcuts second, and runs frames: the
// panels, at most one rebuild of the model, the 3D view, then the panels drawn over it. The
// file is watched for changes between frames. A window closed by the window system while edits
// are unsaved is opened again with the "Save changes?" question. Called by the designer's
// entry point (DesignerMain) through DesignerWindowRun.
#include "DesignerWindow.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "DesignerState.h"
#include "MainModules.h"
#include "OSFileMngr.h"
#include "TextureMngr.h"
#include "VertexMngr.h"

constexpr int DESIGNER_WINDOW_W = 1280;
constexpr int DESIGNER_WINDOW_H = 800;
constexpr double DESIGNER_FRAME_SECONDS = 1.0 / 30.0;
constexpr double DESIGNER_IDLE_FRAME_SECONDS = 0.2;  // frames while nothing happens
constexpr double DESIGNER_BUSY_SECONDS = 2.0;        // full rate for this long after input

// The window's state: GLUT's callbacks reach it here.
static DesignerState gDesigner;
static int gDesignerWindow = 0;
static int gDesignerWindowGone = 0;
static int gDesignerReadyShown = 0;
static std::string gDesignerTitle;
static double gDesignerLastInput = 0.0;

// The pointer's press in the 3D view: which button, where, and whether it has moved since.
// A press is only taken by the view once a frame has shown Dear ImGui where the pointer is
// (it may have come to the view from a panel since the last frame): until then it waits.
struct DesignerPress {
  int button = -1;
  int downX = 0, downY = 0, lastX = 0, lastY = 0;
  int dragged = 0;
  int waiting = 0;   // pressed, not yet taken or refused
  int released = 0;  // released while waiting
  int upX = 0, upY = 0;
};
static DesignerPress gDesignerPress;

// Dear ImGui sees the pointer (where it is, which buttons are held) once a frame, so a release
// that comes before a frame has seen its press, or the pointer's last move, is handed on once
// one has (or a click would be lost, or the end of a drag).
struct DesignerButtons {
  long frame = 0;          // frames begun
  long downFrame[5] = {};  // the frame a button went down in
  long moveFrame = 0;      // the frame the pointer last moved in
  int upWaiting[5] = {};   // a release held back
  long holdUntil[5] = {};  // ... until this frame has been seen
  int upX = 0, upY = 0;
};
static DesignerButtons gDesignerButtons;

static void DesignerWindowButtonsFrame() {
  DesignerButtons* b = &gDesignerButtons;
  b->frame++;
  for (int i = 0; i < 5; i++) {
    if (!b->upWaiting[i] || b->frame <= b->holdUntil[i]) continue;
    b->upWaiting[i] = 0;
    ImGui_ImplGLUT_MouseFunc(i, GLUT_UP, b->upX, b->upY);
  }
}

static void DesignerWindowButton(int button, int state, int x, int y) {
  DesignerButtons* b = &gDesignerButtons;
  if (button >= 0 && button < 5 && state == GLUT_DOWN) b->downFrame[button] = b->frame;
  if (button >= 0 && button < 5 && state == GLUT_UP &&
      (b->downFrame[button] == b->frame || b->moveFrame == b->frame)) {
    b->upWaiting[button] = 1;
    b->holdUntil[button] = b->frame + 1;
    b->upX = x;
    b->upY = y;
    return;
  }
  ImGui_ImplGLUT_MouseFunc(button, state, x, y);
}

static double DesignerWindowNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The 3D view fills the window less the panels.
static void DesignerWindowLayout(DesignerState* s, int w, int h) {
  s->winW = w;
  s->winH = h;
  s->viewX = DESIGNER_LEFT_W;
  s->viewY = DESIGNER_STATUS_H;
  s->viewW = w - DESIGNER_LEFT_W - DESIGNER_RIGHT_W;
  s->viewH = h - DESIGNER_MENU_H - DESIGNER_STATUS_H;
  if (s->viewW < 1) s->viewW = 1;
  if (s->viewH < 1) s->viewH = 1;
}

static int DesignerWindowInView(const DesignerState* s, int x, int y) {
  const int top = s->winH - s->viewY - s->viewH;
  return x >= s->viewX && x < s->viewX + s->viewW && y >= top && y < top + s->viewH;
}

static void DesignerWindowTitle(DesignerState* s) {
  const std::string title = "Ferrovane Designer - " + DesignerDocName(s) + (s->dirty ? " *" : "");
  if (title == gDesignerTitle) return;
  gDesignerTitle = title;
  glutSetWindowTitle(title.c_str());
}

static void DesignerWindowReshape(int w, int h) {
  ImGui_ImplGLUT_ReshapeFunc(w, h);
  DesignerWindowLayout(&gDesigner, w, h);
}

// The end of a press the view took: a left click that did not drag picks the part under the
// pointer.
static void DesignerWindowRelease(DesignerState* s, DesignerPress* p, int x, int y) {
  if (p->button == GLUT_LEFT_BUTTON && !p->dragged) s->selected = DesignerViewPick(s, x, y);
  p->button = -1;
}

// After Dear ImGui's frame has begun: the waiting press is the view's unless a panel has it.
static void DesignerWindowPressFrame(DesignerState* s) {
  DesignerPress* p = &gDesignerPress;
  if (!p->waiting) return;
  p->waiting = 0;
  if (ImGui::GetIO().WantCaptureMouse) {
    p->button = -1;
    return;
  }
  if (p->released) DesignerWindowRelease(s, p, p->upX, p->upY);
}

static void DesignerWindowMouse(int button, int state, int x, int y) {
  gDesignerLastInput = DesignerWindowNow();
  DesignerWindowButton(button, state, x, y);
  DesignerState* s = &gDesigner;
  DesignerPress* p = &gDesignerPress;
  if (state == GLUT_DOWN) {
    if (!DesignerWindowInView(s, x, y) || button > GLUT_RIGHT_BUTTON) return;
    *p = DesignerPress();
    p->button = button;
    p->downX = p->lastX = x;
    p->downY = p->lastY = y;
    p->waiting = 1;
    return;
  }
  if (button != p->button) return;
  if (p->waiting) {
    p->released = 1;
    p->upX = x;
    p->upY = y;
    return;
  }
  DesignerWindowRelease(s, p, x, y);
}

static void DesignerWindowMotion(int x, int y) {
  gDesignerLastInput = DesignerWindowNow();
  gDesignerButtons.moveFrame = gDesignerButtons.frame;
  ImGui_ImplGLUT_MotionFunc(x, y);
  DesignerPress* p = &gDesignerPress;
  if (p->button < 0 || p->waiting) return;
  if (std::abs(x - p->downX) + std::abs(y - p->downY) > 3) p->dragged = 1;
  if (p->dragged) {
    if (p->button == GLUT_LEFT_BUTTON) {
      DesignerViewOrbit(&gDesigner, x - p->lastX, y - p->lastY);
    } else {
      DesignerViewPan(&gDesigner, x - p->lastX, y - p->lastY);
    }
  }
  p->lastX = x;
  p->lastY = y;
}

static void DesignerWindowHover(int x, int y) {
  gDesignerLastInput = DesignerWindowNow();
  gDesignerButtons.moveFrame = gDesignerButtons.frame;
  ImGui_ImplGLUT_MotionFunc(x, y);
}

static void DesignerWindowSpecial(int key, int x, int y) {
  gDesignerLastInput = DesignerWindowNow();
  ImGui_ImplGLUT_SpecialFunc(key, x, y);
}

static void DesignerWindowWheel(int wheel, int dir, int x, int y) {
  gDesignerLastInput = DesignerWindowNow();
  ImGui_ImplGLUT_MouseWheelFunc(wheel, dir, x, y);
  if (ImGui::GetIO().WantCaptureMouse || !DesignerWindowInView(&gDesigner, x, y)) return;
  DesignerViewZoom(&gDesigner, dir > 0 ? 1 : -1);
}

// Shortcuts: Ctrl+S save, Ctrl+Q quit, Ctrl+N new, Ctrl+O open, Ctrl+Z undo, Ctrl+Y and
// Ctrl+Shift+Z redo, Ctrl+D duplicate, Delete delete, F frame. Undo, duplicate, delete and
// frame are left to a text field while one is being edited.
static void DesignerWindowKey(unsigned char c, int x, int y) {
  gDesignerLastInput = DesignerWindowNow();
  ImGui_ImplGLUT_KeyboardFunc(c, x, y);
  DesignerState* s = &gDesigner;
  const int mods = glutGetModifiers();
  const int typing = s->textEditing || ImGui::GetIO().WantTextInput;
  if (mods & GLUT_ACTIVE_CTRL) {
    const int key = c >= 1 && c <= 26 ? 'a' + c - 1 : std::tolower(c);
    switch (key) {
      case 's': DesignerDocSave(s, nullptr); return;
      case 'q': DesignerDocRequest(s, PENDING_QUIT, nullptr); return;
      case 'n': DesignerDocRequest(s, PENDING_NEW, nullptr); return;
      case 'o': s->openDialog = 1; return;
      default: break;
    }
    if (typing) return;
    if (key == 'z' && (mods & GLUT_ACTIVE_SHIFT)) DesignerRedo(s);
    if (key == 'z' && !(mods & GLUT_ACTIVE_SHIFT)) DesignerUndo(s);
    if (key == 'y') DesignerRedo(s);
    if (key == 'd') DesignerEditDuplicate(s, s->selected);
    return;
  }
  if (typing || ImGui::GetIO().WantCaptureKeyboard) return;
  if (c == 127) DesignerEditDelete(s, s->selected);
  if (c == 'f' || c == 'F') DesignerViewFrame(s);
}

static void DesignerWindowDisplay() {
  DesignerState* s = &gDesigner;
  DesignerWindowButtonsFrame();
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplGLUT_NewFrame();
  DesignerWindowPressFrame(s);
  DesignerPanelsDraw(s);
  ImGui::Render();
  DesignerDocRebuild(s);
  glViewport(0, 0, s->winW, s->winH);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DesignerViewDraw(s);
  glViewport(0, 0, s->winW, s->winH);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  glutSwapBuffers();
  DesignerWindowTitle(s);
  if (!gDesignerReadyShown) {
    gDesignerReadyShown = 1;
    std::printf("Window ready\n");
  }
}

static void DesignerWindowClosed() {
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplGLUT_Shutdown();
  gDesignerWindowGone = 1;
}

// Opens the window with everything that lives in its GL context: textures, the tables'
// buffers, the scale figure, Dear ImGui's font.
static void DesignerWindowOpen(DesignerState* s) {
  glutInitWindowSize(DESIGNER_WINDOW_W, DESIGNER_WINDOW_H);
  gDesignerTitle = "Ferrovane Designer - " + DesignerDocName(s);
  gDesignerWindow = glutCreateWindow(gDesignerTitle.c_str());
  gDesignerWindowGone = 0;
  gDesignerReadyShown = 0;
  DesignerWindowLayout(s, DESIGNER_WINDOW_W, DESIGNER_WINDOW_H);
  InitLighting();  // the simulator's lighting and GL state
  glutDisplayFunc(DesignerWindowDisplay);
  glutReshapeFunc(DesignerWindowReshape);
  glutMouseFunc(DesignerWindowMouse);
  glutMotionFunc(DesignerWindowMotion);
  glutPassiveMotionFunc(DesignerWindowHover);
  glutMouseWheelFunc(DesignerWindowWheel);
  glutKeyboardFunc(DesignerWindowKey);
  glutKeyboardUpFunc(ImGui_ImplGLUT_KeyboardUpFunc);
  glutSpecialFunc(DesignerWindowSpecial);
  glutSpecialUpFunc(ImGui_ImplGLUT_SpecialUpFunc);
  glutCloseFunc(DesignerWindowClosed);
  ImGui_ImplGLUT_Init();
  ImGui_ImplOpenGL2_Init();
  // A new context: the names of the old one's buffers and textures mean nothing here.
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexVBO[t] = gElementVBO[t] = 0;
  TextureMngrInit();
  TextureLoadAllFromFolder("Textures/");
  DesignerDocLoadCar(s);
  s->modelDirty = 1;
}

int DesignerWindowRun(int argc, char** argv, const char* path,
                      const std::vector<DesignOverride>& overrides) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  DesignerState* s = &gDesigner;
  InitOSFileMngr(argc, argv);
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  InitVertexMngr();
  if (!path || !*path) {
    DesignerDocNew(s, nullptr);
  } else if (access(path, F_OK) != 0) {
    DesignerDocNew(s, path);
  } else if (!DesignerDocOpen(s, path)) {
    // The file stays the open one: once it reads, it is shown.
    const std::string error = s->message;
    DesignerDocNew(s, path);
    s->readError = error;
  }
  s->overrides = overrides;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  DesignerWindowOpen(s);
  double nextFrame = 0.0;
  while (!s->quit) {
    glutMainLoopEvent();
    if (gDesignerWindowGone) {
      if (s->quit || !s->dirty) break;
      // Closed by the window system with unsaved edits: ask in a new window.
      DesignerWindowOpen(s);
      s->pending = PENDING_QUIT;
      s->askSave = 1;
      continue;
    }
    const double now = DesignerWindowNow();
    DesignerDocPoll(s, now);
    if (now >= nextFrame || s->modelDirty) {
      // Full rate while the user works, a slow one when the window only waits.
      const int busy = now - gDesignerLastInput < DESIGNER_BUSY_SECONDS;
      nextFrame = now + (busy ? DESIGNER_FRAME_SECONDS : DESIGNER_IDLE_FRAME_SECONDS);
      glutPostRedisplay();
    } else {
      usleep(3000);
    }
  }
  if (!gDesignerWindowGone) glutDestroyWindow(gDesignerWindow);
  glutMainLoopEvent();
  ImGui::DestroyContext();
  std::printf("Quit\n");
  return 0;
}
