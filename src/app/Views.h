// Views: the seven camera modes of the main module. Eleven animated values describe the
// camera (three angles, a distance, a focal point, a camera position, a field angle); each
// frame the current mode decides which of them drive the picture and which follow the
// selected train. Switching modes glides, never cuts, and each mode remembers its record.
#pragma once

#include <cstdint>

#include "MathUtils.h"
#include "TransitionMngr.h"

constexpr int VIEW_MODE_CNT = 7;

enum ViewMode {
  VIEW_TABLE = 0,
  VIEW_TABLE_PIVOT = 1,
  VIEW_HELICOPTER = 2,
  VIEW_MOTION_MATCH = 3,
  VIEW_RAIL_FAN = 4,
  VIEW_ENGINE_RIDER = 5,
  VIEW_CABOOSE_RIDER = 6,
};

struct ViewParams {
  Point3D camera;
  Point3D focal;
  float tAng;
  float hAng;
  float vAng;
  float dist;
  float fieldAng;
};

struct ViewTrans {
  TransFloat* hAng;
  TransFloat* tAng;
  TransFloat* vAng;
  TransFloat* focalX;
  TransFloat* focalY;
  TransFloat* focalZ;
  TransFloat* cameraX;
  TransFloat* cameraY;
  TransFloat* cameraZ;
  TransFloat* dist;
  TransFloat* fieldAng;
};

extern ViewParams gViews[VIEW_MODE_CNT];
extern ViewTrans gTrans;
extern const char* const gViewModeNames[VIEW_MODE_CNT];

// New loop timer, every mode's defaults, mode 0, and the eleven camera values.
void InitViews();
// Writes a mode's defaults into its record.
void InitThisView(int mode);
// Sets the model-view matrix for the current mode, then the targets that follow the train.
void SetViewMatrix();
// Switches to mode n (0..6), gliding the camera values.
void ViewSetMode(int n);
// In table view: glide back to the default table view.
void ResetTableView();
// Makes train i the selected one (or toggles its focus when it already is).
void SwitchTrain(int i);
void ZoomIn(int option, int shift);
void ZoomOut(int option, int shift);
// Turns the view around by 180 degrees ('A').
void ViewTurnAround();
// Telephoto in and out ('Z'), or the next rider position in the rider views.
void ViewTelephoto(int shift);
// Pans by r to the right and fw forward (layout units).
void PanView(float r, float fw);
// The current camera position.
Point3D ViewCameraPnt();
// The current field angle; 50 before the views exist.
float ViewFieldAngle();
// The orbit, pivot and camera-to-focal cameras.
void SetViewToOrbitFocal(int marker);
void SetViewToPivotCamera(int marker);
void SetViewFromCameraToFocal();
