// TrainCarMngr: up to three trains made of cars from one shared car table, the 24 car types
// and the two type cycles, the train-car configuration file; train motion along the track
// with momentum, crashes and derailing, the camera and smoke points; and the car geometry
// built once into a vertex table and drawn every frame.
// Tables: gTrainList (3), gCarList (50, at most 29 in one train), gCarDefList (24 types),
// car models (200 entries from at most 15 files). Emptied by InitTrainCarMngr and by every
// LoadTrainCarConfig.
#pragma once

#include <cstdint>

#include "MathUtils.h"
#include "ModelParser.h"
#include "OSTimerUtils.h"
#include "TrackMngr.h"
#include "TransitionMngr.h"

constexpr int TRAIN_MAX = 3;
constexpr int CAR_MAX = 50;
constexpr int TRAIN_CAR_MAX = 29;
constexpr int CAR_TYPE_CNT = 24;
constexpr int CAR_PART_MAX = 9;
constexpr int CAR_TYPE_LIST_SIZE = 10;
constexpr int ENG_TYPE_LIST_SIZE = 5;
constexpr int CAR_MODEL_ENTRY_MAX = 200;
constexpr int CAR_MODEL_FILE_MAX = 16;
constexpr int CAR_MODEL_LIST_MAX = 20;
constexpr int TRAIN_POINTS = 5;
constexpr int TRAIN_ANG_SMOOTHERS = 8;

enum CarType : uint32_t {
  CAR_BOXCAR1 = 0,
  CAR_BOXCAR2,
  CAR_BOXCAR3,
  CAR_BOXCAR4,
  CAR_FLATCAR1,
  CAR_FLATCAR1_CRATES,
  CAR_FLATCAR1_EMPTY,
  CAR_FLATCAR1_STAKES,
  CAR_FLATCAR1_TIMBER,
  CAR_CABOOSE1,
  CAR_ENGINE1_BLUE,
  CAR_ENGINE1_RED,
  CAR_ENGINE1_YELLOW,
  CAR_SWITCHER1,
  CAR_SWITCHER2,
  CAR_MARSENGINE1,
  CAR_MARSENGINE2,
  CAR_MARSENGINE3,
  CAR_MARSFLATCAREMPTY,
  CAR_MARSFLATCARROCKS,
  CAR_MARSTANKER,
  CAR_MARSHOPPER,
  CAR_MARSCOACH,
  CAR_NULLCAR,
};

struct Car;

struct Train {
  int32_t id;  // 0 free, else slot + 1
  Car* cars[TRAIN_CAR_MAX];
  int32_t carCnt;
  int32_t selCar;
  float accel;
  float speed;
  float speedTarget;
  Point3D nose;
  Car* frontCar;
  Car* backCar;
  Point3D frontPnts[TRAIN_POINTS];
  Point3D backPnts[TRAIN_POINTS];
  Point3D focalPnt;
  TransFloat* focalFrac;
  float frontAng;
  float backAng;
  SmoothedValue* angSmooth[TRAIN_ANG_SMOOTHERS];  // front x A,B; front y A,B; back x; back y
  float angle;
  uint32_t forward;
  uint32_t bellOn;
  uint32_t active;
};

struct Car {
  int32_t id;  // 0 free, else slot + 1
  uint32_t type;
  float wheelAng;
  Position* pos0;
  Position* pos1;
  Train* train;
};

struct CarDef {
  float len, width, floorHgt, topHgt, truckDist, wheelRad, coupledLen;
  uint32_t partGID[CAR_PART_MAX];
};

struct EngType {
  uint32_t type;
  uint32_t exhaust;  // 0 steam, 1 diesel
  float color[4];
  uint32_t flagGID;
};

extern Train gTrainList[TRAIN_MAX];
extern Car gCarList[CAR_MAX];
extern CarDef gCarDefList[CAR_TYPE_CNT];
extern const char* const gCarTypeNames[CAR_TYPE_CNT];
extern const uint32_t gCarTypeList[CAR_TYPE_LIST_SIZE];
extern const int gCarTypeListSize;
extern EngType gEngTypeList[ENG_TYPE_LIST_SIZE];
extern const int gEngTypeListSize;
extern int gCurrentTrain;
extern int gViewType;
extern const float gTrainAccel[3];
extern uint32_t gTruckGID[3][4];
extern uint32_t gArrowGID[2];
extern uint32_t gCarLineGID[2];
extern ModelEntry gCarModelPolygonList[CAR_MODEL_ENTRY_MAX];
extern int32_t gCarModelPolygonIndex[CAR_MODEL_FILE_MAX];
extern int32_t gCarModelPolygonCnt[CAR_MODEL_FILE_MAX];
extern uint32_t gTrainModuleVT;

// ---- Trains, cars, configuration

// Empties all tables, builds every car type's geometry into table, loads the car models,
// resets the smoke trails and reads the library's default train-car configuration.
void InitTrainCarMngr(uint32_t table);
// Empties cars and trains, then reads folder + "Config/TrainCarMngr.xml".
void LoadTrainCarConfig(const char* folder);
int ParseTrainCarConfig();
// Slot 0..2 of the first free train, set up; 3 when none is free.
int AllocTrainRec();
// A new car of type on track trackID, not in a train; null when all 50 are in use.
Car* AllocCarRec(uint32_t type, int trackID, int reverse);
// A new car appended to train; 0 when no car could be added.
int AddTrainCar(int train, uint32_t type, int trackID, int reverse);
void TrainSelectNextCar(int train);
void TrainSetFrontAndBack(int train);
void TrainCarChangeType(int train);
int TrainIsAllocated(int train);
int TrainIsActive(int train);
int CurrentTrain();
void SetCurrentTrain(int train);
// Type number of a car type name; -1 when none has it.
int CarTypeByName(const char* name);

// ---- Motion

void UpdateTrains();
int MoveThisTrain(int train);
void SetTrainPoints(int train);
void SetCarPoints(Point3D* out, const Point3D* p, const Point3D* q, float d1, float d2);
float TrainCarAngle(SmoothedValue** sx, SmoothedValue** sy, const Car* car);
int CheckForDerail(int train);
int CheckForCrash(int train);
void TrainSetSpeed(int train, float m, float a);
void TrainAdjustAcceleration(int level);
void ReverseThisTrain(int train);
void TrainSetActive(int train, int v);
void TrainMoveToTrack(int train, int trackID, int reverse);
void TrainRegenCarPositions(int train);
void ToggleTrainFocus(int train);
void TrainToggleBell(int train);
int TrainBellOn(int train);
void TrainSoundWhistle(int train, int shortSound);
void NextViewType();
float GetTrainSpeed(int train);
float GetTrainSpeedTarget(int train);
const Point3D* GetTrainFrontPnt(int train);
const Point3D* GetTrainBackPnt(int train);
const Point3D* GetTrainFunnelPnt(int train);
const Point3D* GetTrainFocalPnt(int train);
float GetTrainFrontAng(int train);
float GetTrainBackAng(int train);
float GetTrainAngle(int train);

// ---- Geometry and drawing

void DefineCarGeometry(uint32_t table, uint32_t type);
// How far the front truck of a train stands ahead of its rear truck when its cars (types,
// rearmost first) are placed as TrainRegenCarPositions places them; needs no geometry.
double TrainCarsReach(const uint32_t* types, int cnt);
void DefineTruckGeometry(uint32_t table, int kind);
void DefineArrowGeometry(uint32_t table, float l, float w, float h);
void DefineCarLineGeometry(uint32_t table, float l, float h);
void TrainCarLoadGeometry(uint32_t table);
void TrainCarGeometryDraw(uint32_t table, int model);
void DrawTrains(uint32_t table, int currentTrain, int labels, int selVisible);
void DrawThisTrain(uint32_t table, int train, int isCurrent, int number, int labels,
                   int selVisible);
void DrawThisCar(uint32_t table, const Car* car, int selected, int labels, int selVisible);
