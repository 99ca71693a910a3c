// Views: camera modes, per-frame camera and the operations the keys and mouse call.
// Angles are degrees; world z is up. The camera values glide (TransitionMngr); the follow
// modes give them new targets every frame, which a resting value reaches on the next tick.
#include "Views.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "MenuMngr.h"
#include "SceneryMngr.h"
#include "SoundMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "main.h"

// Turns the view mode and the gliding camera values into the modelview matrix for each frame, and
// carries out the mode, train, zoom and pan commands. InitViews makes the records in gTrans; until
// then gTrans.hAng is null, which the camera commands take to mean that there is nothing to move.
// SetViewMatrix draws from the present values first and then sets targets for the next tick, while
// the commands restart glides so that changes ease in. hAng + tAng is the direction from the focal
// point to the camera, with tAng the share that can follow a train. gViews remembers how each mode
// was left.
ViewParams gViews[VIEW_MODE_CNT];
ViewTrans gTrans;
const char* const gViewModeNames[VIEW_MODE_CNT] = {"Manual Table View",     "Manual Table View",
                                                   "Helicopter Chase View", "Motion Match View",
                                                   "Rail Fan View",         "Engine Rider View",
                                                   "Caboose Rider View"};

static int ModeValid(int m) { return m >= 0 && m < VIEW_MODE_CNT; }

// Writes only the stored record; nothing on screen moves until a caller glides to it. Fields not
// set below stay 0, such as tAng in every mode and both angles of the riders.
void InitThisView(int mode) {
  if (!ModeValid(mode)) return;
  const float W = GetLayoutWid(), H = GetLayoutHgt(), S = GetLayoutSize();
  ViewParams* v = &gViews[mode];
  std::memset(v, 0, sizeof(*v));
  v->fieldAng = 50.0f;
  switch (mode) {
    case VIEW_TABLE:
    case VIEW_TABLE_PIVOT:
      SetPoint(&v->focal, W / 2.0f, H / 2.0f, SceneryAverageHeight());
      v->hAng = -90.0f;
      v->vAng = 60.0f;
      v->dist = S;
      break;
    case VIEW_HELICOPTER:
      v->hAng = -10.0f;
      v->vAng = 15.0f;
      v->dist = 0.4f * S;
      break;
    case VIEW_MOTION_MATCH:
      v->hAng = -90.0f;
      v->vAng = 45.0f;
      v->dist = 0.25f * S;
      break;
    case VIEW_RAIL_FAN: SetPoint(&v->camera, 0.4f * S, 0.4f * S, 0.2f * S); break;
    default:  // the riders
      v->dist = 500.0f;
      v->fieldAng = 60.0f;
      break;
  }
}

// Takes 11 of the 20 transition records on each call. A second call without InitTransitionMngr in
// between would need 22 and end the program.
void InitViews() {
  InitLoopTimer();
  static const int kOrder[VIEW_MODE_CNT] = {2, 0, 1, 3, 4, 5, 6};
  for (int m : kOrder) InitThisView(m);
  gViewMode = VIEW_TABLE;
  SoundPlayHeliLoop(0);  // the helicopter's loop ends with the Helicopter Chase View
  const ViewParams* v = &gViews[VIEW_TABLE];
  // Stands for "no limit". The angles need it too, since GetTransFloat holds a drag-bound angle
  // within min and max even though the setters do not.
  const float big = 1e20f;
  gTrans.hAng = NewTransFloat(1, "hAng", 2.5f, v->hAng, -big, big);
  gTrans.tAng = NewTransFloat(1, "tAng", 2.5f, v->tAng, -big, big);
  gTrans.vAng = NewTransFloat(0, "vAng", 2.5f, v->vAng, 5.0f, 75.0f);
  gTrans.focalX = NewTransFloat(0, "focalX", 2.5f, v->focal.x, -big, big);
  gTrans.focalY = NewTransFloat(0, "focalY", 2.5f, v->focal.y, -big, big);
  gTrans.focalZ = NewTransFloat(0, "focalZ", 2.5f, v->focal.z, -big, big);
  gTrans.cameraX = NewTransFloat(0, "cameraX", 2.5f, v->camera.x, -big, big);
  gTrans.cameraY = NewTransFloat(0, "cameraY", 2.5f, v->camera.y, -big, big);
  gTrans.cameraZ = NewTransFloat(0, "cameraZ", 2.5f, v->camera.z, 10.0f, 10000.0f);
  // The distance limit is fixed from the layout size at this moment, so a layout of another size
  // needs new records.
  gTrans.dist = NewTransFloat(0, "dist", 2.5f, v->dist, 10.0f, 1.5f * GetLayoutSize());
  gTrans.fieldAng = NewTransFloat(0, "fieldAng", 3.0f, 50.0f, 5.0f, 60.0f);
}

// ---------------------------------------------------------------------------------------------
// Cameras

static Point3D CurrentFocal() {
  return Point3D{GetTransFloat(gTrans.focalX), GetTransFloat(gTrans.focalY),
                 GetTransFloat(gTrans.focalZ)};
}

Point3D ViewCameraPnt() {
  return Point3D{GetTransFloat(gTrans.cameraX), GetTransFloat(gTrans.cameraY),
                 GetTransFloat(gTrans.cameraZ)};
}

float ViewFieldAngle() { return gTrans.fieldAng ? GetTransFloat(gTrans.fieldAng) : 50.0f; }

static void LookAt(const Point3D* from, const Point3D* to) {
  // The clip distance grows with the camera height: a height of 1000 gives 50, and anything under
  // 200 gives the minimum of 10.
  gAutoClipDist = std::fmax(0.05f * from->z, 10.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(from->x, from->y, from->z, to->x, to->y, to->z, 0.0, 0.0, 1.0);
}

// Stops drift and restarts no timer, so resting values land on the point at the next tick and
// running glides bend toward it.
static void SetFocalTargets(const Point3D* p) {
  SetTransFloatNew(gTrans.focalX, p->x);
  SetTransFloatNew(gTrans.focalY, p->y);
  SetTransFloatNew(gTrans.focalZ, p->z);
}

// Places the camera on a sphere around the focal point. With the table defaults of hAng -90, vAng
// 60 and a distance of 1000, it sits 500 toward negative y and about 866 up.
void SetViewToOrbitFocal(int marker) {
  const double h = GetTransFloat(gTrans.hAng), t = GetTransFloat(gTrans.tAng);
  const double v = GetTransFloat(gTrans.vAng) * static_cast<double>(D2R);
  const double a = (h + t) * static_cast<double>(D2R);
  const Point3D f = CurrentFocal();
  const double d = GetTransFloat(gTrans.dist);
  const Point3D cam = {static_cast<float>(f.x + d * std::cos(a) * std::cos(v)),
                       static_cast<float>(f.y + d * std::sin(a) * std::cos(v)),
                       static_cast<float>(f.z + d * std::sin(v))};
  // The frame is drawn from cam itself. These targets only keep the camera records in step, so
  // that the modes that start from the camera position take over from here.
  SetTransFloatNew(gTrans.cameraX, cam.x);
  SetTransFloatNew(gTrans.cameraY, cam.y);
  SetTransFloatNew(gTrans.cameraZ, cam.z);
  LookAt(&cam, &f);
  if (marker) SceneryDrawFocalMarker(&f);
}

void SetViewToPivotCamera(int marker) {
  const double a =
      (GetTransFloat(gTrans.hAng) + GetTransFloat(gTrans.tAng)) * static_cast<double>(D2R);
  const double v = GetTransFloat(gTrans.vAng) * static_cast<double>(D2R);
  const Point3D c = ViewCameraPnt();
  // The reverse of the offset used in SetViewToOrbitFocal, so the same angles look from the camera
  // toward the focal point.
  const Vector3D dir = {static_cast<float>(-std::cos(a) * std::cos(v)),
                        static_cast<float>(-std::sin(a) * std::cos(v)),
                        static_cast<float>(-std::sin(v))};
  const Point3D q = CurrentFocal();
  Point3D p = q;  // a line parallel to the plane keeps the current focal point
  // The plane passes through the current focal point, so the view line is followed down to the
  // height that point already has.
  RayPlaneIntersect(&p, &c, &dir, &q, &XP, &YP);
  const float S = GetLayoutSize();
  // A nearly level view line meets the plane very far away. With a layout size of 1000 the focal
  // point is kept within -500..1500 on both axes.
  p.x = std::fmin(std::fmax(p.x, -0.5f * S), 1.5f * S);
  p.y = std::fmin(std::fmax(p.y, -0.5f * S), 1.5f * S);
  SetFocalTargets(&p);
  // Keeping dist in step with the two points lets an orbit mode chosen next start from the same
  // geometry.
  SetTransFloatNew(gTrans.dist, DistPointToPoint(&p, &c));
  LookAt(&c, &p);
  if (marker) SceneryDrawFocalMarker(&p);
}

// Works the other way round from the orbit: both points are given, and the angles and distance
// follow from them. They are stored for PanView and for the next mode switch, with the whole
// direction in hAng and none in tAng.
void SetViewFromCameraToFocal() {
  const Point3D f = CurrentFocal();
  const Point3D c = ViewCameraPnt();
  SetTransFloatNew(gTrans.hAng, PointHAngle(&f, &c));
  SetTransFloatNew(gTrans.vAng, PointVAngle(&c, &f));
  SetTransFloatNew(gTrans.tAng, 0.0f);
  SetTransFloatNew(gTrans.dist, DistPointToPoint(&c, &f));
  LookAt(&c, &f);
}

// The rider's focal point: a train point raised by 50.
static void RiderTargets(const Point3D* pnt, float ang) {
  SetTransFloatNew(gTrans.tAng, ang);
  // This is below the lower limit of 10 that dist has, so the next UpdateTransFloats raises it to
  // 10.
  SetTransFloatNew(gTrans.dist, 5.0f);
  Point3D f = *pnt;
  f.z += 50.0f;
  SetFocalTargets(&f);
  // Replaces the value LookAt has just derived from the camera height, so this function must run
  // after SetViewToOrbitFocal.
  gAutoClipDist = 20.0f;
}

void SetViewMatrix() {
  if (!gTrans.hAng) return;  // no layout opened yet
  const int s = CurrentTrain();
  switch (gViewMode) {
    case VIEW_TABLE:
      // The focal marker is shown only while the mouse reports a button down.
      SetViewToOrbitFocal(gMouse.down);
      SetTransFloatNew(gTrans.tAng, 0.0f);
      break;
    case VIEW_TABLE_PIVOT:
      SetViewToPivotCamera(1);
      SetTransFloatNew(gTrans.tAng, 0.0f);
      break;
    case VIEW_HELICOPTER:
      SetViewToOrbitFocal(0);
      // Set after drawing, so the camera trails the train by one tick.
      SetFocalTargets(GetTrainFocalPnt(s));
      // Feeding the train's angle into tAng makes the camera swing round with the train. Motion
      // Match aims tAng at 0 instead and so keeps its compass direction.
      SetTransFloatNew(gTrans.tAng, GetTrainAngle(s));
      break;
    case VIEW_MOTION_MATCH:
      SetViewToOrbitFocal(0);
      SetFocalTargets(GetTrainFocalPnt(s));
      SetTransFloatNew(gTrans.tAng, 0.0f);
      break;
    case VIEW_RAIL_FAN:
      SetViewFromCameraToFocal();
      SetFocalTargets(GetTrainFocalPnt(s));
      SetTransFloatNew(gTrans.tAng, 0.0f);
      break;
    case VIEW_ENGINE_RIDER:
      SetViewToOrbitFocal(0);
      RiderTargets(GetTrainFrontPnt(s), GetTrainFrontAng(s));
      break;
    case VIEW_CABOOSE_RIDER:
      SetViewToOrbitFocal(0);
      RiderTargets(GetTrainBackPnt(s), GetTrainBackAng(s));
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Switching

static void GlideTo(TransFloat* tf, float v) { SetTransFloat(tf, 0.0f, v); }

// Starts a new glide from the present value to the present target. Follow modes move that target
// each frame, and without a running timer the value would jump to it.
static void RestartFocal() {
  SetTransFloatUpdate(gTrans.focalX);
  SetTransFloatUpdate(gTrans.focalY);
  SetTransFloatUpdate(gTrans.focalZ);
}

static void RestartCamera() {
  SetTransFloatUpdate(gTrans.cameraX);
  SetTransFloatUpdate(gTrans.cameraY);
  SetTransFloatUpdate(gTrans.cameraZ);
}

void ViewSetMode(int n) {
  if (!ModeValid(n) || !gTrans.hAng) return;
  // The riders use -35..45, so the wider range has to be back before any other mode glides vAng.
  // Staying under 90 also keeps the line of sight off the vertical, where gluLookAt's up vector
  // would be parallel to it.
  SetTransFloatMinMax(gTrans.vAng, 5.0f, 89.0f);
  const float t = GetTransFloat(gTrans.tAng), v = GetTransFloat(gTrans.vAng);
  const float h = GetTransFloat(gTrans.hAng), d = GetTransFloat(gTrans.dist);
  // The mode being left is saved before the new record is read. Choosing the current mode again
  // therefore glides to the values it already has.
  ViewParams* left = &gViews[ModeValid(gViewMode) ? gViewMode : 0];
  left->tAng = t;
  left->vAng = v;
  left->hAng = h;
  left->dist = d;
  left->focal = CurrentFocal();
  left->camera = ViewCameraPnt();
  left->fieldAng = GetTransFloat(gTrans.fieldAng);
  // Choosing the table view while in it means a reset. The record saved just above gives
  // ResetTableView the angle to start from.
  if (gViewMode == VIEW_TABLE && n == VIEW_TABLE) {
    ResetTableView();
    return;
  }
  SoundPlayHeliLoop(n == VIEW_HELICOPTER ? 1 : 0);
  const ViewParams* rec = &gViews[n];
  switch (n) {
    case VIEW_TABLE:
    case VIEW_TABLE_PIVOT:
      // Moves the train's share into hAng without turning the view: h = -10 and t = 90 become 80
      // and 0. Both glides have the same period, so their sum stays at 80 all the way.
      GlideTo(gTrans.hAng, h + t);
      GlideTo(gTrans.tAng, 0.0f);
      GlideTo(gTrans.fieldAng, rec->fieldAng);
      SetTransFloatUpdate(gTrans.dist);
      RestartCamera();
      RestartFocal();
      break;
    case VIEW_HELICOPTER:
      // SetViewMatrix will aim tAng at the train's angle from the next frame on; the restarted
      // timer makes the camera swing there gradually.
      SetTransFloatUpdate(gTrans.tAng);
      GlideTo(gTrans.hAng, rec->hAng);
      GlideTo(gTrans.vAng, rec->vAng);
      GlideTo(gTrans.dist, rec->dist);
      GlideTo(gTrans.fieldAng, rec->fieldAng);
      RestartCamera();
      RestartFocal();
      break;
    case VIEW_MOTION_MATCH:
      GlideTo(gTrans.hAng, h + t);
      GlideTo(gTrans.tAng, 0.0f);
      GlideTo(gTrans.dist, rec->dist);
      GlideTo(gTrans.vAng, rec->vAng);
      GlideTo(gTrans.fieldAng, rec->fieldAng);
      RestartCamera();
      RestartFocal();
      break;
    case VIEW_RAIL_FAN:
      // SetViewFromCameraToFocal rewrites these targets every frame, so only their timers are
      // restarted here.
      SetTransFloatUpdate(gTrans.tAng);
      SetTransFloatUpdate(gTrans.vAng);
      SetTransFloatUpdate(gTrans.hAng);
      SetTransFloatUpdate(gTrans.dist);
      SetTransFloatUpdate(gTrans.cameraX);
      SetTransFloatUpdate(gTrans.cameraY);
      GlideTo(gTrans.fieldAng, rec->fieldAng);
      // A camera arriving from high above is brought down, for example from 3500 to 2000; a lower
      // one keeps its height.
      if (GetTransFloat(gTrans.cameraZ) > 2000.0f) {
        GlideTo(gTrans.cameraZ, 2000.0f);
      } else {
        SetTransFloatUpdate(gTrans.cameraZ);
      }
      RestartFocal();
      break;
    default:  // the riders
      // Must come before the glide below, because SetTransFloat clamps its goal to the limits in
      // force at that time.
      SetTransFloatMinMax(gTrans.vAng, -35.0f, 45.0f);
      GlideTo(gTrans.vAng, rec->vAng);
      GlideTo(gTrans.hAng, rec->hAng);
      GlideTo(gTrans.fieldAng, rec->fieldAng);
      SetTransFloatUpdate(gTrans.dist);
      SetTransFloatUpdate(gTrans.tAng);
      RestartCamera();
      RestartFocal();
      break;
  }
  SetGLMainMenu(gLayoutName, gViewModeNames[n]);
  // Changed last, since the saving of the old record and the test for a repeated table view need
  // the previous mode.
  gViewMode = n;
}

void ResetTableView() {
  if (gViewMode != VIEW_TABLE || !gTrans.hAng) return;
  ViewParams* rec = &gViews[VIEW_TABLE];
  // Read before InitThisView overwrites the record.
  const float p = rec->hAng + rec->tAng;
  InitThisView(VIEW_TABLE);
  // Brings the default direction within half a turn of the old one. With p = 400, the default of
  // -90 becomes 270, which is 130 away instead of 490. The loop bound ends the search if adding a
  // turn no longer helps.
  for (int k = 0; k < 100000 && p - (rec->hAng + rec->tAng) > 180.0f; k++) rec->hAng += 360.0f;
  for (int k = 0; k < 100000 && (rec->hAng + rec->tAng) - p > 180.0f; k++) rec->hAng -= 360.0f;
  GlideTo(gTrans.focalX, rec->focal.x);
  GlideTo(gTrans.focalY, rec->focal.y);
  GlideTo(gTrans.focalZ, rec->focal.z);
  GlideTo(gTrans.tAng, rec->tAng);
  GlideTo(gTrans.hAng, rec->hAng);
  GlideTo(gTrans.vAng, rec->vAng);
  // The field angle is not part of the reset, so a telephoto setting stays.
  GlideTo(gTrans.dist, rec->dist);
}

void SwitchTrain(int i) {
  if (i < 0 || i >= TRAIN_MAX) return;
  // Selecting the current train again toggles its focus and moves no camera value here.
  if (i == CurrentTrain()) {
    ToggleTrainFocus(i);
    return;
  }
  if (gTrans.hAng) {
    Point3D f;
    switch (gViewMode) {
      case VIEW_CABOOSE_RIDER:
      case VIEW_ENGINE_RIDER: {
        const int back = gViewMode == VIEW_CABOOSE_RIDER;
        f = back ? *GetTrainBackPnt(i) : *GetTrainFrontPnt(i);
        f.z += 100.0f;
        // SetViewMatrix replaces these goals on the next frame. What lasts is the restarted timer,
        // which eases the camera across to the other train instead of jumping.
        GlideTo(gTrans.focalX, f.x);
        GlideTo(gTrans.focalY, f.y);
        GlideTo(gTrans.focalZ, f.z);
        GlideTo(gTrans.tAng, back ? GetTrainBackAng(i) : GetTrainFrontAng(i));
        break;
      }
      case VIEW_HELICOPTER:
      case VIEW_MOTION_MATCH:
      case VIEW_RAIL_FAN:
        f = *GetTrainFrontPnt(i);
        GlideTo(gTrans.focalX, f.x);
        GlideTo(gTrans.focalY, f.y);
        GlideTo(gTrans.focalZ, f.z);
        GlideTo(gTrans.tAng, GetTrainAngle(i));
        gViews[gViewMode].tAng = GetTrainAngle(i);
        break;
      // The table modes do not follow a train, so only the selection changes.
      default: break;
    }
  }
  SetCurrentTrain(i);
}

// ---------------------------------------------------------------------------------------------
// Zoom, turn, telephoto, pan

static void Zoom(int option, int shift, int out) {
  if (!gTrans.hAng) return;
  const float step = shift ? 0.25f : 1.0f;
  // The outward factors are the inverses of the inward ones, so one step in and one step out
  // cancel: 1000 becomes 700 and then 1000 again, unless a limit cuts in.
  const float factor = out ? (shift ? 1.1111112f : 1.4285715f) : (shift ? 0.9f : 0.7f);
  switch (gViewMode) {
    case VIEW_TABLE:
    case VIEW_HELICOPTER:
    case VIEW_MOTION_MATCH:
      if (option) {
        // Starts a steady drift instead of a single step. Repeated calls add up, 5 and then 10 per
        // tick, and an opposite call takes one step off; reaching a distance limit stops it.
        SetTransFloatInc(gTrans.dist, 1.0f, (out ? 5.0f : -5.0f) * step);
      } else {
        SetTransFloat(gTrans.dist, factor, 0.0f);
      }
      break;
    case VIEW_RAIL_FAN:
      // Here zooming changes the camera's height, as the distance is recomputed from the two
      // points every frame. The option variant does nothing.
      if (!option) SetTransFloat(gTrans.cameraZ, factor, 0.0f);
      break;
    default: break;
  }
}

void ZoomOut(int option, int shift) { Zoom(option, shift, 1); }
void ZoomIn(int option, int shift) { Zoom(option, shift, 0); }

void ViewTurnAround() {
  if (!gTrans.hAng) return;
  // In the rail fan view hAng is derived from the camera and focal positions every frame, so a
  // turn set here would be overwritten.
  if (gViewMode == VIEW_TABLE_PIVOT || gViewMode == VIEW_RAIL_FAN) return;
  SetTransFloat(gTrans.hAng, 1.0f, 180.0f);
}

void ViewTelephoto(int shift) {
  if (!gTrans.hAng) return;
  switch (gViewMode) {
    case VIEW_TABLE:
    case VIEW_HELICOPTER:
    case VIEW_MOTION_MATCH:
    case VIEW_RAIL_FAN: {
      const float f = GetTransFloat(gTrans.fieldAng);
      // Both tests use the one reading of the shown angle, so at most one glide starts. From 50 it
      // narrows to 10, or 20 with shift; from either of those it returns to 50.
      if (f > 30.0f) GlideTo(gTrans.fieldAng, shift ? 20.0f : 10.0f);
      if (f < 30.0f) GlideTo(gTrans.fieldAng, 50.0f);
      break;
    }
    case VIEW_ENGINE_RIDER:
    case VIEW_CABOOSE_RIDER: NextViewType(); break;
    default: break;
  }
}

void PanView(float r, float fw) {
  if (!gTrans.hAng) return;
  TransFloat *x, *y;
  // The table view pans by moving the focal point, which takes the orbiting camera along. The rail
  // fan view moves the camera and keeps looking at the train.
  if (gViewMode == VIEW_TABLE) {
    x = gTrans.focalX;
    y = gTrans.focalY;
  } else if (gViewMode == VIEW_RAIL_FAN) {
    x = gTrans.cameraX;
    y = gTrans.cameraY;
  } else {
    return;
  }
  const double h = GetTransFloat(gTrans.hAng) * static_cast<double>(D2R);
  const double right = h + 90.0 * static_cast<double>(D2R);
  // hAng points from the focal point back to the camera, so forward is its negative. At hAng =
  // -90, fw raises y and r raises x.
  SetTransFloat(x, 1.0f, static_cast<float>(-fw * std::cos(h)));
  SetTransFloat(y, 1.0f, static_cast<float>(-fw * std::sin(h)));
  // A second call on the same record adds to the target set just above, so the forward and
  // sideways parts combine, as do repeated pans during a glide.
  SetTransFloat(x, 1.0f, static_cast<float>(r * std::cos(right)));
  SetTransFloat(y, 1.0f, static_cast<float>(r * std::sin(right)));
}
