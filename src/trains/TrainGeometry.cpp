// TrainCarMngr, geometry and drawing: every car type's body parts, the trucks with axles and
// wheels, the drive rods, arrows, selection marks and engine flags are built once into the
// train module's vertex table; the other car types are drawn from the car models of the
// library's "Trains/" folder (at most 15 files, 200 entries). Each frame draws every car of
// every active train at the midpoint of its trucks, turned to its heading and pitch.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "FileFeeder.h"
#include "OSFileMngr.h"
#include "OpenGLUtils.h"
#include "TextureMngr.h"
#include "TrainCarMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"
#include "XMLScanner.h"

// Builds the shapes of the trains once and draws them from stored group numbers afterwards.
// TrainGeometryInit fetches the textures, builds car parts, trucks, arrows, marks and flags, and
// last reads the car model files into one shared list. DrawTrains goes down through DrawThisTrain
// and DrawThisCar to DrawRunningGear and DrawBody, which look the numbers up, so the build has to
// come first. Building and drawing both choose by ranges of the type number, so a change in the
// order of CarType must be followed in both.
uint32_t gTruckGID[3][4];
// Entry 0 points along positive x and is shown for a train set to forward; entry 1 points the
// other way.
uint32_t gArrowGID[2];
uint32_t gCarLineGID[2];
ModelEntry gCarModelPolygonList[CAR_MODEL_ENTRY_MAX];
// File k owns gCarModelPolygonCnt[k] entries of the list, starting at gCarModelPolygonIndex[k].
// The loader also writes the start for file k + 1, which is why 16 slots serve only 15 files.
int32_t gCarModelPolygonIndex[CAR_MODEL_FILE_MAX];
int32_t gCarModelPolygonCnt[CAR_MODEL_FILE_MAX];

static uint32_t gEngine1TID[6], gEngine2TID[1], gCaboose1TID[7], gBoxCarTID[4][3], gFlatCar1TID[3],
    gMetalsTID[5];

// These enums index the texture arrays, so each must keep the order of its path list in
// FetchTextures: TEX_SIDE is 2 because Side.raw stands third in faces.
enum { TEX_END = 0, TEX_TOP = 1, TEX_SIDE = 2 };
enum { ENG_CABSIDE1, ENG_CABSIDE2, ENG_BOILERFRONT, ENG_TANKSIDE, ENG_WHEEL3, ENG_SIDEBAR };
enum { CAB_BASESIDE, CAB_BASETOP, CAB_BOXSIDE, CAB_BOXEND, CAB_BOXTOP, CAB_CABSIDE, CAB_CABTOP };
enum { MET_GLINTY_H, MET_GLINTY_V, MET_BRUSHED_H, MET_BRUSHED_V, MET_RIVETS };

// Has to run before the Define functions, which pass the texture numbers on while they build their
// groups.
static void FetchTextures() {
  static const char* const engine1[6] = {
      "Textures/Cars/Engine1/CabSide1.raw",    "Textures/Cars/Engine1/CabSide2.raw",
      "Textures/Cars/Engine1/BoilerFront.raw", "Textures/Cars/Engine1/TankSide.raw",
      "Textures/Cars/Engine1/Wheel3.raw",      "Textures/Cars/Engine1/SideBar.raw"};
  static const char* const caboose[7] = {
      "Textures/Cars/Caboose1/BaseSide.raw", "Textures/Cars/Caboose1/BaseTop.raw",
      "Textures/Cars/Caboose1/BoxSide.raw",  "Textures/Cars/Caboose1/BoxEnd.raw",
      "Textures/Cars/Caboose1/BoxTop.raw",   "Textures/Cars/Caboose1/CabSide.raw",
      "Textures/Cars/Caboose1/CabTop.raw"};
  static const char* const metals[5] = {"Textures/Metals/Glinty-H.raw",
                                        "Textures/Metals/Glinty-V.raw",
                                        "Textures/Metals/Brushed-H.raw",
                                        "Textures/Metals/Brushed-V.raw",
                                        "Textures/Metals/Rivets.raw"};
  static const char* const faces[3] = {"End.raw", "Top.raw", "Side.raw"};
  for (int i = 0; i < 6; i++) gEngine1TID[i] = TextureGetTIDByPath(engine1[i]);
  gEngine2TID[0] = TextureGetTIDByPath("Textures/Cars/Engine2/Wheel3.raw");
  for (int i = 0; i < 7; i++) gCaboose1TID[i] = TextureGetTIDByPath(caboose[i]);
  for (int i = 0; i < 5; i++) gMetalsTID[i] = TextureGetTIDByPath(metals[i]);
  char path[128];
  for (int b = 0; b < 4; b++) {
    for (int f = 0; f < 3; f++) {
      // Row b belongs to car type b: b = 0 and f = 0 give Textures/Cars/BoxCar1/End.raw.
      // DefineBoxCar relies on this when it uses the type as the row.
      std::snprintf(path, sizeof(path), "Textures/Cars/BoxCar%d/%s", b + 1, faces[f]);
      gBoxCarTID[b][f] = TextureGetTIDByPath(path);
    }
  }
  for (int f = 0; f < 3; f++) {
    std::snprintf(path, sizeof(path), "Textures/Cars/FlatCar1/%s", faces[f]);
    gFlatCar1TID[f] = TextureGetTIDByPath(path);
  }
}

// ---------------------------------------------------------------------------------------------
// Car types

struct CarDims {
  // The same fields as at the start of CarDef, kept apart so that TrainCarsReach can work before
  // DefineCarGeometry has filled gCarDefList.
  float len, width, floorHgt, topHgt, truckDist, wheelRad, coupledLen;
};

// One row per car type in the order of CarType. The first row makes BoxCar1 180 long, with trucks
// 125 apart and 200 of track taken when coupled. The last row is the NullCar, which takes no room
// at all, so code that divides by a dimension must test for 0.
static const CarDims kCarDims[CAR_TYPE_CNT] = {
    {180, 45, 15, 65, 125, 8, 200}, {200, 45, 15, 65, 145, 8, 220}, {190, 45, 15, 65, 135, 8, 210},
    {180, 45, 15, 65, 125, 8, 200}, {165, 45, 15, 20, 115, 8, 180}, {165, 45, 15, 20, 115, 8, 180},
    {165, 45, 15, 20, 115, 8, 180}, {165, 45, 15, 20, 115, 8, 180}, {165, 45, 15, 20, 115, 8, 180},
    {135, 45, 15, 60, 90, 8, 150},  {160, 45, 15, 60, 90, 15, 180}, {160, 45, 15, 60, 90, 15, 180},
    {160, 45, 15, 60, 90, 15, 180}, {150, 45, 15, 60, 85, 14, 170}, {150, 45, 15, 60, 85, 14, 170},
    {155, 45, 15, 60, 85, 14, 170}, {155, 45, 15, 60, 85, 14, 170}, {155, 45, 15, 60, 85, 14, 170},
    {155, 45, 15, 60, 85, 14, 170}, {155, 45, 15, 60, 85, 14, 170}, {155, 45, 15, 60, 85, 14, 170},
    {155, 45, 15, 60, 85, 14, 170}, {155, 45, 15, 60, 85, 14, 170}, {0, 0, 0, 0, 0, 0, 0}};

// Products with fractional factors in double precision.
static float Mul(double f, float v) { return static_cast<float>(f * static_cast<double>(v)); }

// Textures and colours both go in the order ends, sides, top. The x values run along the car and
// the y values across it, both measured from its centre, so a pair such as -67.5 and 67.5 centres
// a part.
static uint32_t Block(uint32_t table, uint32_t tEnds, uint32_t tSides, uint32_t tTop,
                      const float* cEnds, const float* cSides, const float* cTop, float x0,
                      float x1, float y0, float y1, float base, float eave, float bottom,
                      float ridge) {
  return static_cast<uint32_t>(NewPolyGroupHexBlock(table, tEnds, tSides, tTop, cEnds, cSides, cTop,
                                                    x0, x1, y0, y1, base, eave, bottom, ridge));
}

// The underframe: half length 0.5 K (box cars, engines) or 0.51 K (flat car, caboose).
static uint32_t Frame(uint32_t table, const CarDef* d, double halfLenFactor) {
  // Uses the coupled length, not the body length, so the frame sticks out beyond the body: for
  // BoxCar1 it reaches 100 from the centre while the body ends at 90. The definition's dimensions
  // must already be filled in.
  const float hl = Mul(halfLenFactor, d->coupledLen);
  return Block(table, gMetalsTID[MET_BRUSHED_H], gCaboose1TID[CAB_BASESIDE],
               gMetalsTID[MET_BRUSHED_H], DKGRAY, LTGRAY, DKGRAY, -hl, hl, Mul(-0.1, d->width),
               Mul(0.1, d->width), d->floorHgt - 4.0f, d->floorHgt, d->floorHgt - 5.0f,
               d->floorHgt + 1.0f);
}

// Types other than red and yellow get blue; DefineSteamEngine is called for the three steam
// engines only.
static const float* EngineColor(uint32_t type) {
  if (type == CAR_ENGINE1_RED) return LTRED;
  if (type == CAR_ENGINE1_YELLOW) return LTYELLOW;
  return LTBLUE;
}

static void DefineBoxCar(uint32_t table, uint32_t type, CarDef* d) {
  // Works as a row number because the box cars are types 0 to 3; DefineCarGeometry calls this for
  // no other type.
  const uint32_t* tex = gBoxCarTID[type];
  const float ridge = type == CAR_BOXCAR2 ? 66.95f : 68.25f;
  // Only the length is read from the definition. The other numbers repeat the table, 22.5 being
  // half the width of 45, with 15 and 65 the floor and top heights, so they have to be changed
  // along with it.
  d->partGID[0] = Block(table, tex[TEX_END], tex[TEX_SIDE], tex[TEX_TOP], WHITE, WHITE, WHITE,
                        -d->len / 2.0f, d->len / 2.0f, -22.5f, 22.5f, 15.0f, 65.0f, 15.0f, ridge);
  d->partGID[1] = Frame(table, d, 0.5);
}

static void DefineFlatCar(uint32_t table, CarDef* d) {
  // Here 82.5 is half the length of 165 in kCarDims. Just the plain flat car is built this way;
  // the loaded and empty variants are drawn from model files.
  d->partGID[0] = Block(table, gFlatCar1TID[TEX_END], gFlatCar1TID[TEX_SIDE], gFlatCar1TID[TEX_TOP],
                        WHITE, WHITE, WHITE, -82.5f, 82.5f, -22.5f, 22.5f, 15.0f, 20.0f, 15.0f,
                        20.0f);
  d->partGID[1] = Frame(table, d, 0.51);
}

static void DefineCaboose(uint32_t table, CarDef* d) {
  // With floor 15 and top 60, h is 45. The box then ends at 15 + 0.95 * 45 = 57.75, the height at
  // which the cab begins, so the two meet without a gap.
  const float L = d->len, W = d->width, F = d->floorHgt, T = d->topHgt, h = T - F;
  const uint32_t* c = gCaboose1TID;
  d->partGID[0] = Block(table, c[CAB_BASESIDE], c[CAB_BASESIDE], c[CAB_BASETOP], WHITE, WHITE,
                        WHITE, -67.5f, 67.5f, -22.5f, 22.5f, 15.0f, 19.5f, 15.0f, 19.5f);
  d->partGID[1] = Block(table, c[CAB_BOXEND], c[CAB_BOXSIDE], c[CAB_BASETOP], WHITE, WHITE, WHITE,
                        Mul(-0.4, L), Mul(0.4, L), Mul(-0.5, W), Mul(0.5, W), F + Mul(0.1, h),
                        F + Mul(0.95, h), F + Mul(0.1, h), F + Mul(0.95, h));
  d->partGID[2] = Block(table, c[CAB_CABSIDE], c[CAB_CABSIDE], c[CAB_CABTOP], WHITE, WHITE, WHITE,
                        Mul(-0.17, L), Mul(0.17, L), Mul(-0.45, W), Mul(0.45, W), F + Mul(0.95, h),
                        T + 12.0f, T, T + 15.0f);
  d->partGID[3] = Block(table, c[CAB_BASESIDE], c[CAB_BASESIDE], c[CAB_BOXTOP], WHITE, WHITE, WHITE,
                        Mul(-0.48, L), Mul(0.48, L), Mul(-0.525, W), Mul(0.525, W), F + Mul(0.9, h),
                        F + Mul(0.95, h), F + Mul(0.95, h), T);
  d->partGID[4] = Frame(table, d, 0.51);
  // Built without an offset; DrawBody shifts it by -0.28 of the length and -0.25 of the width,
  // -37.8 and -11.25, and so draws it apart from parts 0 to 4.
  d->partGID[5] = static_cast<uint32_t>(
      NewPolyGroupTube(table, 0, gMetalsTID[MET_BRUSHED_H], GRAY, Mul(0.04, W), Mul(0.04, W),
                       Mul(0.05, W), Mul(0.05, W), F + 40.5f, F + 54.0f, 1.0f, 1.0f));
}

static void DefineSteamEngine(uint32_t table, uint32_t type, CarDef* d) {
  const float L = d->len, W = d->width, F = d->floorHgt;
  const float* ec = EngineColor(type);
  const uint32_t* c = gCaboose1TID;
  const uint32_t* m = gMetalsTID;
  // Parts 0 to 8 use up all CAR_PART_MAX entries of partGID, so a further part needs a larger
  // array. Parts 0 to 5 are built in place, while 6 to 8 are moved into place by DrawBody.
  d->partGID[0] = Block(table, m[MET_BRUSHED_V], m[MET_BRUSHED_V], m[MET_BRUSHED_V], DKGRAY, DKGRAY,
                        DKGRAY, -80.0f, 80.0f, -7.65f, 7.65f, 15.0f, 30.0f, 15.0f, 30.0f);
  d->partGID[1] = Frame(table, d, 0.5);
  d->partGID[2] = Block(table, c[CAB_BASESIDE], c[CAB_BASESIDE], c[CAB_BASETOP], WHITE, WHITE, ec,
                        Mul(-0.52, L), Mul(0.52, L), Mul(-0.52, W), Mul(0.52, W), F + 15.75f,
                        F + 20.25f, F + 13.5f, F + 22.5f);
  d->partGID[3] = Block(table, m[MET_GLINTY_V], gEngine1TID[ENG_TANKSIDE], c[CAB_BASETOP], ec, ec,
                        ec, Mul(-0.2, L), Mul(0.35, L), Mul(-0.5, W), Mul(0.5, W), F + 18.0f,
                        F + 36.0f, F + 18.0f, F + 38.25f);
  d->partGID[4] = Block(table, gEngine1TID[ENG_CABSIDE2], gEngine1TID[ENG_CABSIDE1], c[CAB_CABTOP],
                        ec, WHITE, WHITE, Mul(-0.38, L), Mul(-0.05, L), Mul(-0.43, W), Mul(0.43, W),
                        F + 18.0f, F + 63.9f, F + 18.0f, F + 66.6f);
  // Ends at -0.38 of the length, where part 4 begins: -60.8 for an engine 160 long. The two
  // factors must change together.
  d->partGID[5] = Block(table, gBoxCarTID[0][TEX_END], m[MET_RIVETS], c[CAB_CABTOP], ec, ec, ec,
                        Mul(-0.5, L), Mul(-0.38, L), Mul(-0.4, W), Mul(0.4, W), F + 18.0f,
                        F + 60.75f, F + 18.0f, F + 61.65f);
  // A rod is built along the z axis, so its length runs from -64 to about 80 in z here; DrawBody
  // turns it to lie along the car.
  d->partGID[6] = static_cast<uint32_t>(
      NewPolyGroupRod(table, gEngine1TID[ENG_BOILERFRONT], m[MET_RIVETS], WHITE, DKGRAY, 18.0f,
                      18.0f, Mul(-0.4, L), Mul(0.47, L), Mul(-0.4, L), Mul(0.5, L), 4.0f, 4.0f));
  d->partGID[7] = static_cast<uint32_t>(
      NewPolyGroupTube(table, 0, m[MET_BRUSHED_H], WHITE, Mul(0.08, W), Mul(0.08, W), Mul(0.1, W),
                       Mul(0.1, W), F + 45.0f, F + 65.25f, 1.0f, 1.0f));
  d->partGID[8] = static_cast<uint32_t>(
      NewPolyGroupRod(table, m[MET_GLINTY_V], m[MET_GLINTY_V], ec, ec, Mul(0.2, W), Mul(0.2, W),
                      F + 45.0f, F + 58.5f, F + 45.0f, F + 60.75f, 1.0f, 1.0f));
}

// Adds up the steps from the rear truck of one car to that of the next: half of both coupled
// lengths, plus half the truck distance of the car behind, less half that of the car ahead.
// BoxCar1 followed by Engine1_Blue gives (200 + 125 + 180 - 90) / 2 = 207.5; the last car's own
// truck distance of 90 makes 297.5.
double TrainCarsReach(const uint32_t* types, int cnt) {
  if (!types || cnt <= 0) return 0.0;
  double d = 0.0;
  for (int i = 0; i + 1 < cnt; i++) {
    if (types[i] >= CAR_TYPE_CNT || types[i + 1] >= CAR_TYPE_CNT) return 0.0;
    const CarDims& ci = kCarDims[types[i]];
    const CarDims& cj = kCarDims[types[i + 1]];
    d += (static_cast<double>(ci.coupledLen) + ci.truckDist + cj.coupledLen - cj.truckDist) / 2.0;
  }
  // In a longer list the loop has already tested the last type, so this test matters for a single
  // car, where an unknown type gives 0.
  return types[cnt - 1] < CAR_TYPE_CNT ? d + kCarDims[types[cnt - 1]].truckDist : d;
}

void DefineCarGeometry(uint32_t table, uint32_t type) {
  if (type >= CAR_TYPE_CNT) return;
  CarDef* d = &gCarDefList[type];
  const CarDims& k = kCarDims[type];
  // The dimensions are stored before any part is built, since Frame and the builders read them
  // from d.
  d->len = k.len;
  d->width = k.width;
  d->floorHgt = k.floorHgt;
  d->topHgt = k.topHgt;
  d->truckDist = k.truckDist;
  d->wheelRad = k.wheelRad;
  d->coupledLen = k.coupledLen;
  // The types without a branch here get dimensions only. They still need them, as AllocCarRec
  // spaces the trucks by truckDist; their bodies come from model files, and the NullCar has none.
  if (type <= CAR_BOXCAR4) {
    DefineBoxCar(table, type, d);
  } else if (type == CAR_FLATCAR1) {
    DefineFlatCar(table, d);
  } else if (type == CAR_CABOOSE1) {
    DefineCaboose(table, d);
  } else if (type >= CAR_ENGINE1_BLUE && type <= CAR_ENGINE1_YELLOW) {
    DefineSteamEngine(table, type, d);
  }
}

// Kind 0 serves the cars up to the caboose, kind 1 the steam engines and kind 2 the two switchers.
// Group 0 is the axle, 1 and 2 are its wheels, all built along z and turned across the track by
// DrawRunningGear.
void DefineTruckGeometry(uint32_t table, int kind) {
  if (kind < 0 || kind > 2) return;
  // These radii repeat wheelRad in kCarDims. DrawRunningGear lifts the axle by wheelRad, so the
  // wheels touch the height of the rail only while the two agree.
  static const float kRadius[3] = {8.0f, 15.0f, 14.0f};
  static const float kAxle[3] = {24.0f, 20.0f, 20.0f};
  const uint32_t faceTex[3] = {0, gEngine1TID[ENG_WHEEL3], gEngine2TID[0]};
  const float* faceClr[3] = {DKGRAY, WHITE, LTGRAY};
  const float R = kRadius[kind], A = kAxle[kind];
  gTruckGID[kind][0] =
      static_cast<uint32_t>(NewPolyGroupRod(table, 0, 0, DKGRAY, DKGRAY, 2.0f, 2.0f, -A / 2.0f,
                                            A / 2.0f, -A / 2.0f, A / 2.0f, 1.0f, 1.0f));
  gTruckGID[kind][1] =
      static_cast<uint32_t>(NewPolyGroupRod(table, faceTex[kind], 0, faceClr[kind], GRAY, R - 1.0f,
                                            R, -11.0f, -9.0f, -10.0f, -9.0f, 1.0f, 1.0f));
  // The mirror image of the wheel before it: the radii are swapped and the range -11 to -9 becomes
  // 9 to 11.
  gTruckGID[kind][2] =
      static_cast<uint32_t>(NewPolyGroupRod(table, faceTex[kind], 0, faceClr[kind], GRAY, R,
                                            R - 1.0f, 9.0f, 11.0f, 9.0f, 10.0f, 1.0f, 1.0f));
  if (kind == 1) {
    // The bar joins the wheels of a steam engine. The outer axles stand 45 from the middle, so at
    // 47 it reaches 2 beyond each of them.
    gTruckGID[kind][3] = Block(table, 0, gEngine1TID[ENG_SIDEBAR], 0, GRAY, WHITE, GRAY, -47.0f,
                               47.0f, -0.5f, 0.5f, -2.0f, 2.0f, -2.0f, 2.0f);
  }
}

// Draws one line from barb to tip, back to the origin, to the tip again and out to the other barb.
// With l = 80 and w = 20 the barbs lie at x = 56, y = -20 and 20, and the tip at x = 80; s mirrors
// it all for the second arrow.
void DefineArrowGeometry(uint32_t table, float l, float w, float h) {
  for (int dir = 0; dir < 2; dir++) {
    const float s = dir == 0 ? 1.0f : -1.0f;
    const Point3D pts[5] = {{s * Mul(0.7, l), -w, h},
                            {s * l, Mul(-0.04, w), h},
                            {0.0f, 0.0f, h},
                            {s * l, Mul(0.04, w), h},
                            {s * Mul(0.7, l), w, h}};
    gArrowGID[dir] = static_cast<uint32_t>(NewLine(table, pts, 5, RED));
  }
}

// With l = 80 and h = 100 the red line runs along the car from -64 to 64 at height 100, and the
// yellow one stands upright from 100 to 164.
void DefineCarLineGeometry(uint32_t table, float l, float h) {
  const Point3D red[2] = {{Mul(-0.8, l), 0.0f, h}, {Mul(0.8, l), 0.0f, h}};
  gCarLineGID[0] = static_cast<uint32_t>(NewLine(table, red, 2, RED));
  const Point3D yellow[2] = {{0.0f, 0.0f, h}, {0.0f, 0.0f, h + Mul(0.8, l)}};
  gCarLineGID[1] = static_cast<uint32_t>(NewLine(table, yellow, 2, YELLOW));
}

void TrainCarLoadGeometry(uint32_t table) {
  // The zeros matter: file 0 starts at entry 0, and a file that cannot be opened keeps a count of
  // 0.
  std::memset(gCarModelPolygonList, 0, sizeof(gCarModelPolygonList));
  std::memset(gCarModelPolygonIndex, 0, sizeof(gCarModelPolygonIndex));
  std::memset(gCarModelPolygonCnt, 0, sizeof(gCarModelPolygonCnt));
  static FileDef files[CAR_MODEL_LIST_MAX];
  std::memset(files, 0, sizeof(files));
  const int n = GetFileDefList(files, 0, CAR_MODEL_LIST_MAX, GetLibPath(), "Trains/", ".xml");
  // A car model of the same name in the per-user library's "Trains/" replaces the shipped one;
  // the numbering stays that of the shipped names, as the car drawing expects it.
  static FileDef own[CAR_MODEL_LIST_MAX];
  std::memset(own, 0, sizeof(own));
  const int ownCnt = GetUserFileDefList(own, 0, CAR_MODEL_LIST_MAX, "Trains/", ".xml");
  for (int k = 0; k < n; k++) {
    // The end of the loop writes entry k + 1 of the index, so k may go no further than 14.
    if (k + 1 >= CAR_MODEL_FILE_MAX) {
      std::printf(
          "WARNING: TrainCarLoadGeometry() reads at most %d car model files; '%s' and "
          "the rest are not read.\n",
          CAR_MODEL_FILE_MAX - 1, files[k].path);
      break;
    }
    const int mine = GetFileDefIndex(own, ownCnt, nullptr, files[k].name);
    const char* path = mine >= 0 ? own[mine].path : files[k].path;
    FILE* f = std::fopen(path, "r");
    if (!f) {
      std::printf("Could not open %s\n", path);
    } else {
      InitFileFeeder(f);
      InitXMLScanner(0);
      // The parser is given only the room that is left: after 150 entries, 50 more may follow.
      ParsePolygonGeometry(table, &gCarModelPolygonList[gCarModelPolygonIndex[k]],
                           &gCarModelPolygonCnt[k], CAR_MODEL_ENTRY_MAX - gCarModelPolygonIndex[k],
                           k);
      std::fclose(f);
      InitFileFeeder(nullptr);
    }
    // Runs for an unopened file too, so later files keep their numbers. Counts of 4, 0 and 7 give
    // the starts 0, 4, 4 and 11.
    gCarModelPolygonIndex[k + 1] = gCarModelPolygonIndex[k] + gCarModelPolygonCnt[k];
  }
}

void TrainGeometryInit(uint32_t table) {
  FetchTextures();
  std::memset(gTruckGID, 0, sizeof(gTruckGID));
  // This call and the four loops together cover each of the 24 types once.
  DefineCarGeometry(table, CAR_CABOOSE1);
  for (uint32_t t = CAR_FLATCAR1; t <= CAR_FLATCAR1_TIMBER; t++) DefineCarGeometry(table, t);
  for (uint32_t t = CAR_BOXCAR1; t <= CAR_BOXCAR4; t++) DefineCarGeometry(table, t);
  for (uint32_t t = CAR_ENGINE1_BLUE; t <= CAR_SWITCHER1; t++) DefineCarGeometry(table, t);
  for (uint32_t t = CAR_SWITCHER2; t <= CAR_NULLCAR; t++) DefineCarGeometry(table, t);
  for (int kind = 0; kind < 3; kind++) DefineTruckGeometry(table, kind);
  DefineArrowGeometry(table, 80.0f, 20.0f, 82.0f);
  DefineCarLineGeometry(table, 80.0f, 100.0f);
  for (int i = 0; i < gEngTypeListSize; i++) {
    // One pole per engine type, because the flag's colour is built into it. It stands 40 behind
    // the car's centre, and DrawThisCar finds it by the type.
    const Point3D pole[2] = {{-40.0f, 0.0f, 100.0f}, {-40.0f, 0.0f, 230.0f}};
    gEngTypeList[i].flagGID =
        static_cast<uint32_t>(NewFlagPole(table, pole, 2, gEngTypeList[i].color));
  }
  TrainCarLoadGeometry(table);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TrainCarGeometryDraw(uint32_t table, int model) {
  if (model < 0 || model + 1 >= CAR_MODEL_FILE_MAX) return;
  const int first = gCarModelPolygonIndex[model];
  for (int i = 0; i < gCarModelPolygonCnt[model] && first + i < CAR_MODEL_ENTRY_MAX; i++) {
    const ModelEntry* e = &gCarModelPolygonList[first + i];
    // OpenGL applies these calls to the vertices from the last to the first: turned about z, y and
    // x, scaled evenly, moved, then scaled per axis. The outer scale therefore stretches the
    // offset as well: gxScale 2 with xTran 10 puts the part at 20.
    glPushMatrix();
    glScalef(e->gxScale, e->gyScale, e->gzScale);
    glTranslatef(e->xTran, e->yTran, e->zTran);
    glScalef(e->scale, e->scale, e->scale);
    glRotatef(e->xAng, 1.0f, 0.0f, 0.0f);
    glRotatef(e->yAng, 0.0f, 1.0f, 0.0f);
    glRotatef(e->zAng, 0.0f, 0.0f, 1.0f);
    PolyGroupDraw(table, e->group, 0);
    glPopMatrix();
  }
}

static void DrawGroup(uint32_t table, uint32_t gid) {
  PolyGroupDraw(table, static_cast<int32_t>(gid), 0);
}

static void DrawTruck(uint32_t table, int kind) {
  // Stops before group 3, the bar, which must not turn with the wheels and is drawn separately.
  for (int i = 0; i < 3; i++) DrawGroup(table, gTruckGID[kind][i]);
}

static void DrawRunningGear(uint32_t table, const Car* car, const CarDef* d) {
  const float D = d->truckDist;
  if (car->type <= CAR_CABOOSE1) {
    glPushMatrix();
    // The turn about x makes y the height and lays the axles across the track, so the next line
    // lifts them by the wheel radius.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(-D / 2.0f, d->wheelRad, 0.0f);
    DrawTruck(table, 0);
    glTranslatef(D, 0.0f, 0.0f);
    DrawTruck(table, 0);
    glPopMatrix();
  } else if (car->type >= CAR_ENGINE1_BLUE && car->type <= CAR_ENGINE1_YELLOW) {
    // The bar is shifted, never turned, so it stays level while its centre circles with radius 7
    // about the axle height of 15. The angle falls as wheelAng grows, the same sense in which the
    // wheels are turned below. A wheelAng of 20 gives -180 degrees, so cx = -7 and cz = 15; at
    // 110, cx is 0 and cz 22.
    const double a = (-160.0 - car->wheelAng) * D2R;
    const float cx = static_cast<float>(7.0 * std::cos(a));
    const float cz = static_cast<float>(7.0 * std::sin(a) + 15.0);
    glPushMatrix();
    glTranslatef(cx, 12.0f, cz);
    DrawGroup(table, gTruckGID[1][3]);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(cx, -12.0f, cz);
    DrawGroup(table, gTruckGID[1][3]);
    DrawGroup(table, gTruckGID[1][3]);
    glPopMatrix();
    glPushMatrix();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(-D / 2.0f, d->wheelRad, 0.0f);
    for (int i = 0; i < 3; i++) {
      // The wheel turn is undone before the next shift, which would otherwise go along a turned
      // axis. With D = 90 the axles come to stand at -45, 0 and 45.
      glPushMatrix();
      glRotatef(car->wheelAng, 0.0f, 0.0f, -1.0f);
      DrawTruck(table, 1);
      glPopMatrix();
      glTranslatef(D / 2.0f, 0.0f, 0.0f);
    }
    glPopMatrix();
  } else if (car->type == CAR_SWITCHER1 || car->type == CAR_SWITCHER2) {
    glPushMatrix();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(-D / 2.0f, d->wheelRad, 0.0f);
    for (int i = 0; i < 2; i++) {
      glPushMatrix();
      glRotatef(car->wheelAng, 0.0f, 0.0f, -1.0f);
      DrawTruck(table, 2);
      glPopMatrix();
      glTranslatef(D, 0.0f, 0.0f);
    }
    glPopMatrix();
  }
}

static void DrawBody(uint32_t table, const Car* car, const CarDef* d) {
  const uint32_t t = car->type;
  const float L = d->len, W = d->width, F = d->floorHgt, h = d->topHgt - d->floorHgt;
  if (t <= CAR_FLATCAR1) {
    DrawGroup(table, d->partGID[0]);
    DrawGroup(table, d->partGID[1]);
  } else if (t >= CAR_FLATCAR1_CRATES && t <= CAR_FLATCAR1_TIMBER) {
    // Types 5 to 8 use models 0 to 3. A model number is the file's place in the list that
    // TrainCarLoadGeometry reads, so a change in that list can shift the numbers used in this
    // function.
    TrainCarGeometryDraw(table, static_cast<int>(t - CAR_FLATCAR1_CRATES));
  } else if (t == CAR_CABOOSE1) {
    for (int i = 0; i < 5; i++) DrawGroup(table, d->partGID[i]);
    glPushMatrix();
    glTranslatef(Mul(-0.28, L), Mul(-0.25, W), 0.0f);
    DrawGroup(table, d->partGID[5]);
    glPopMatrix();
  } else if (t >= CAR_ENGINE1_BLUE && t <= CAR_ENGINE1_YELLOW) {
    for (int i = 0; i < 6; i++) DrawGroup(table, d->partGID[i]);
    glPushMatrix();
    // Turns the rod's z axis to point forward. The shift along x that follows then acts as height:
    // 15 + 0.8 * 45 = 51 for the middle of the rod.
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-(F + Mul(0.8, h)), 0.0f, 0.0f);
    DrawGroup(table, d->partGID[6]);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(Mul(0.285, L), 0.0f, 0.0f);
    DrawGroup(table, d->partGID[7]);
    // Counts from the shift before it: 0.285 - 0.2 of the length leaves part 8 at 13.6 ahead of
    // the centre, with part 7 at 45.6.
    glTranslatef(Mul(-0.2, L), 0.0f, 0.0f);
    DrawGroup(table, d->partGID[8]);
    glPopMatrix();
  } else if (t == CAR_SWITCHER1 || t == CAR_SWITCHER2) {
    TrainCarGeometryDraw(table, static_cast<int>(12 + t - CAR_SWITCHER1));
  } else if (t >= CAR_MARSENGINE1 && t <= CAR_MARSENGINE3) {
    TrainCarGeometryDraw(table, static_cast<int>(5 + t - CAR_MARSENGINE1));
  } else if (t >= CAR_MARSFLATCAREMPTY && t <= CAR_MARSCOACH) {
    // Indexed from CAR_MARSFLATCAREMPTY on. The model numbers do not follow the type order: the
    // tanker takes 11, the hopper 10 and the coach 4.
    static const int kModel[5] = {8, 9, 11, 10, 4};
    TrainCarGeometryDraw(table, kModel[t - CAR_MARSFLATCAREMPTY]);
  }
}

void DrawThisCar(uint32_t table, const Car* car, int selected, int labels, int selVisible) {
  if (!car || !car->pos0 || !car->pos1 || car->type >= CAR_TYPE_CNT) return;
  const CarDef* d = &gCarDefList[car->type];
  Point3D a, b, m;
  PositionGetPoint(&a, car->pos0);
  PositionGetPoint(&b, car->pos1);
  AveragePoints(&m, &a, &b);
  float heading = 0.0f, pitch = 0.0f;
  // The NullCar has a truck distance of 0, which must not reach the division; it is drawn with no
  // turn.
  if (car->type != CAR_NULLCAR && d->truckDist > 0.0f) {
    heading = PointHAngle(&a, &b) + 360.0f;
    // Position a is the rear truck and b the front one. If b lies 5 higher at a distance of 125,
    // the pitch is -5 * 54 / 125 = -2.16, and a negative turn about y raises the front.
    pitch = static_cast<float>((static_cast<double>(a.z) - b.z) * 54.0 / d->truckDist);
  }
  glPushMatrix();
  glTranslatef(m.x, m.y, m.z);
  glRotatef(heading, 0.0f, 0.0f, 1.0f);
  glRotatef(pitch, 0.0f, 1.0f, 0.0f);
  DrawRunningGear(table, car, d);
  DrawBody(table, car, d);
  // The range takes in the Mars engines, which have no row in gEngTypeList; they get the arrow but
  // no flag.
  if (car->type >= CAR_ENGINE1_BLUE && car->type <= CAR_MARSENGINE3) {
    glDisable(GL_LIGHTING);
    if (labels) {
      // The arrow shows the set direction only while the train stands or barely moves, below a
      // speed of 0.5.
      if (car->train && car->train->speed < 0.5f) {
        PolygonDraw(table, static_cast<int32_t>(gArrowGID[car->train->forward ? 0 : 1]), 0);
      }
      glPointSize(12.0f);
      for (int i = 0; i < gEngTypeListSize; i++) {
        if (gEngTypeList[i].type == car->type)
          DrawFlagPole(table, static_cast<int32_t>(gEngTypeList[i].flagGID), 12);
      }
    }
    glEnable(GL_LIGHTING);
  }
  if (selected && selVisible) {
    glDisable(GL_LIGHTING);
    // A NullCar has no body to be seen, so its mark is the upright yellow line instead of the red
    // one along the car.
    PolygonDraw(table, static_cast<int32_t>(gCarLineGID[car->type == CAR_NULLCAR ? 1 : 0]), 0);
    glEnable(GL_LIGHTING);
  }
  glPopMatrix();
}

void DrawThisTrain(uint32_t table, int train, int isCurrent, int number, int labels,
                   int selVisible) {
  if (train < 0 || train >= TRAIN_MAX) return;
  const Train* tr = &gTrainList[train];
  if (!tr->active) return;
  for (int i = 0; i < tr->carCnt; i++) {
    DrawThisCar(table, tr->cars[i], isCurrent && i == tr->selCar, labels, selVisible);
  }
  if (labels) {
    glDisable(GL_LIGHTING);
    // The colour has to be set before glRasterPos3f, which stores the current colour for the
    // bitmap that follows; a later change would not reach the digit.
    if (isCurrent) {
      glColor3f(1.0f, 0.0f, 0.0f);
    } else {
      glColor3f(0.0f, 0.0f, 1.0f);
    }
    glRasterPos3f(tr->frontPnts[0].x, tr->frontPnts[0].y, tr->frontPnts[0].z + 200.0f);
    // Slot 0 is shown as 1. Adding to the character works for a single digit, which TRAIN_MAX of 3
    // ensures for the numbers DrawTrains passes.
    glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, '1' + number);
    glEnable(GL_LIGHTING);
  }
}

void DrawTrains(uint32_t table, int currentTrain, int labels, int selVisible) {
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (gTrainList[t].id <= 0) continue;
    DrawThisTrain(table, t, t == currentTrain, t, labels, selVisible);
  }
}
