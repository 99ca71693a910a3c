// DesignerState: the records the designer's window keeps (the open design with its undo
// history, the last good model, the camera, what the panels are showing) and the procedures
// its files share. DesignerWindow owns the one state and hands it to DesignerDoc (files, model
// rebuild, reload), DesignerEdit (tree edits through DesignerTree, undo), DesignerView (camera,
// scene, picking) and DesignerPanels (the Dear ImGui controls).
#pragma once
#include <string>
#include <vector>

#include "DesignExport.h"
#include "DesignFile.h"
#include "ModelParser.h"

constexpr int DESIGNER_UNDO_MAX = 200;
constexpr int DESIGNER_MODEL_TABLE = 1;  // the simulator's table of layout models
constexpr int DESIGNER_CAR_TABLE = 2;    // the simulator's table of trains: the scale figure
constexpr int DESIGNER_ENTRY_MAX = 64;

// Where the panels stand (window pixels); the 3D view fills what they leave.
constexpr int DESIGNER_MENU_H = 19;
constexpr int DESIGNER_LEFT_W = 300;
constexpr int DESIGNER_TREE_H = 430;
constexpr int DESIGNER_RIGHT_W = 380;
constexpr int DESIGNER_STATUS_H = 52;

// What waits for the answer to "Save changes?".
enum DesignerPending {
  PENDING_NONE = 0,
  PENDING_NEW,
  PENDING_OPEN,
  PENDING_QUIT,
};

// One undo step: the design, the selection and the parameters' slider values.
struct DesignerSnapshot {
  Design design;
  int selected = -1;
  std::vector<DesignOverride> overrides;
};

struct DesignerCamera {
  double focal[3] = {0, 0, 0};
  double hAng = -60.0;  // degrees about z, from the focal point to the camera
  double vAng = 25.0;   // degrees above the ground
  double dist = 400.0;
};

struct DesignerState {
  // The open design.
  Design design;
  std::string path;       // "" for a design not saved yet
  int dirty = 0;          // edits not saved: the design's text differs from savedText
  std::string savedText;  // the design as last read or written
  int selected = -1;
  std::vector<DesignerSnapshot> undo, redo;
  DesignerSnapshot armed;  // the design as a field or slider became active
  int armedSet = 0;        // armed holds the design as it is now
  int armedHeld = 0;       // the active field's undo step is pushed; its changes join it
  std::vector<DesignOverride> overrides;  // parameter sliders' values

  // The model on screen: the last design that built.
  int modelDirty = 1;
  int haveModel = 0;
  DesignModel model;
  ModelEntry entries[DESIGNER_ENTRY_MAX];
  int entryCnt = 0;
  std::string error;          // the ERROR line of the design on screen, "" when it built
  std::string readError;      // the ERROR line of the last reading of the file, "" when it read
  std::string reportedError;  // the last ERROR line printed, so a drag prints it once
  int target = DESIGN_TARGET_LAYOUT;
  DesignBudget budget;

  // The file on disk, as last read or written.
  long long fileMtimeNs = -1;
  long long fileSize = -1;
  double nextPoll = 0.0;
  int diskChanged = 0;  // changed on disk since last read or written, not read yet

  // The scale figure.
  ModelEntry carEntries[DESIGNER_ENTRY_MAX];
  int carEntryCnt = 0;
  float carMin[3] = {0, 0, 0}, carMax[3] = {0, 0, 0};

  // The view.
  DesignerCamera camera;
  int viewX = 0, viewY = 0, viewW = 1, viewH = 1;  // GL viewport of the scene
  int winW = 1280, winH = 800;
  int frameWanted = 1;  // fit the camera to the model once it has built

  // Selection outline: triangles of the selected parts in design coordinates.
  std::vector<float> outline;
  int outlineFor = -2;

  // Panels and questions.
  DesignerPending pending = PENDING_NONE;
  std::string pendingPath;
  int askSave = 0;       // the "Save changes?" question is to open
  int openDialog = 0;    // the Open file list is to open
  int saveAsDialog = 0;  // the Save As dialog is to open
  int exportDialog = 0;
  int layoutDialog = 0;
  std::string message;  // the last answer of an action, shown under the budget
  int quit = 0;         // leave the main loop
  int textEditing = 0;  // Dear ImGui has a text field active
};

// DesignerDoc: files and the model.
// After every change of the design: marks the model for rebuilding and works out whether
// there are unsaved edits.
void DesignerDocTouch(DesignerState* s);
void DesignerDocNew(DesignerState* s, const char* path);
int DesignerDocOpen(DesignerState* s, const char* path);
int DesignerDocSave(DesignerState* s, const char* path);
// Re-reads the open file when it changed on disk and there are no unsaved edits.
void DesignerDocPoll(DesignerState* s, double now);
// Builds the design into the model table when something changed; at most once a frame.
void DesignerDocRebuild(DesignerState* s);
// Reads the scale figure (a car of the library) into its table.
void DesignerDocLoadCar(DesignerState* s);
// The design's name for the title and messages.
std::string DesignerDocName(const DesignerState* s);
// Whether a path lies inside the shipped library (which is never written).
int DesignerDocShipped(const char* path);
// The per-user library's folder sub ("Designs/"), "" when there is no per-user library.
std::string DesignerDocUserFolder(const char* sub);
// Runs an action that would drop unsaved edits, or asks first.
void DesignerDocRequest(DesignerState* s, DesignerPending action, const char* path);
// Runs the waiting action (after Save or Discard).
void DesignerDocRunPending(DesignerState* s);
// Exports the model as PolygonGeometry; 1 on success, *message says what happened.
int DesignerDocExport(DesignerState* s, const char* path, std::string* message);
// The value a parameter has on screen (its override, else its evaluated value).
double DesignerDocParamValue(const DesignerState* s, int param);
void DesignerDocSetOverride(DesignerState* s, const char* name, double value);
void DesignerDocDropOverride(DesignerState* s, const char* name);

// DesignerEdit: changes to the tree, each one undo step.
// Saves the design before a change; every edit calls it first.
void DesignerUndoPush(DesignerState* s);
// A field or slider became active: its first change will push the design as it is now, so a
// whole drag or typing in one field is one undo step.
void DesignerUndoArm(DesignerState* s);
// Before a change made by a field or slider: pushes the armed design, or the current one,
// once while the field stays active.
void DesignerUndoCommit(DesignerState* s);
// No field is active any more.
void DesignerUndoRelease(DesignerState* s);
void DesignerUndo(DesignerState* s);
void DesignerRedo(DesignerState* s);
// A new part of the shape (or a group for -1) beside or inside the selection; selects it.
void DesignerEditAdd(DesignerState* s, int shape);
void DesignerEditDuplicate(DesignerState* s, int node);
void DesignerEditDelete(DesignerState* s, int node);
// Moves a node among its siblings (dir -1 up, +1 down).
void DesignerEditShift(DesignerState* s, int node, int dir);
// Moves a node (with what it holds) into a group (at its end; target -1: the top level's
// end), or before another node when into is 0. 0 when the move is impossible (into itself or
// its own content).
int DesignerEditMove(DesignerState* s, int node, int target, int into);

// DesignerView: camera, scene and picking.
void DesignerViewSetup(DesignerState* s);
void DesignerViewDraw(DesignerState* s);
void DesignerViewFrame(DesignerState* s);
void DesignerViewOrbit(DesignerState* s, int dx, int dy);
void DesignerViewPan(DesignerState* s, int dx, int dy);
void DesignerViewZoom(DesignerState* s, int steps);
// The part under the window point (x, y from the top left): its node, or -1.
int DesignerViewPick(DesignerState* s, int x, int y);

// DesignerPanels: every Dear ImGui control of a frame.
void DesignerPanelsDraw(DesignerState* s);
