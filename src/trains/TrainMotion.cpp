// TrainCarMngr, motion: each tick a train's speed approaches its throttle by its
// acceleration, every truck position advances by the speed, a train that runs into another
// or loses a car at a turnout bounces back, and the camera and smoke points are recomputed.
// Speeds are layout units per tick, throttles 0..30. An acceleration never falls below a
// small positive floor, so every train can start and stop whatever its length.
#include <cmath>

#include "SmokeMngr.h"
#include "SoundMngr.h"
#include "TrainCarMngr.h"

// UpdateTrains takes the train slots in order: MoveThisTrain changes speed and truck positions and
// refreshes the derived points, then the crash and derail tests read that fresh state and may
// bounce the train. Speed is a magnitude kept at zero or above; direction lives in the track
// positions themselves, with the forward flag as its record, so reversing a moving train means
// turning both. The controls mostly write the throttle, acceleration or flags in gTrainList, which
// later ticks act on. The getters hand out what the last SetTrainPoints stored.
const float gTrainAccel[3] = {0.015f, 0.03f, 0.1f};

// The smallest share of the momentum setting a long train keeps.
constexpr double ACCEL_FLOOR_FACTOR = 0.05;

// The range test comes first so that a bad index never reaches the table.
static int TrainValid(int t) { return t >= 0 && t < TRAIN_MAX && gTrainList[t].id > 0; }

// Relies on the engine types being contiguous in the enumeration; a type added outside this range
// would not get turning wheels.
static int CarIsEngine(uint32_t type) { return type >= CAR_ENGINE1_BLUE && type <= CAR_SWITCHER2; }

static Point3D TruckPoint(const Position* pos) {
  Point3D p = {0.0f, 0.0f, 0.0f};
  PositionGetPoint(&p, pos);
  return p;
}

// PositionMove is given a non-negative speed when a train runs, so turning the positions is what
// makes it travel the other way.
static void ReverseAllPositions(Train* tr) {
  for (int i = 0; i < tr->carCnt; i++) {
    PositionReverse(tr->cars[i]->pos0);
    PositionReverse(tr->cars[i]->pos1);
  }
}

// ---------------------------------------------------------------------------------------------
// Points

void SetCarPoints(Point3D* out, const Point3D* p, const Point3D* q, float d1, float d2) {
  Vector3D u;
  DiffVect(&u, p, q);
  // Coincident trucks give no direction, and normalizing a zero vector would divide by zero.
  if (Magnitude(&u) > 0.0f) Normalize(&u);
  const Vector3D up = {0.0f, 0.0f, 1.0f};
  Vector3D side;
  CrossProd(&side, &up, &u);
  out[0] = *p;
  out[0].z += 50.0f;
  out[1] = *q;
  OffsetPoint(&out[1], &u, d1);
  out[2] = *p;
  OffsetPoint(&out[2], &side, d2);
  out[3] = *p;
  OffsetPoint(&out[3], &side, -d2);
  out[4] = *p;
  out[4].z += 100.0f;
  OffsetPoint(&out[4], &u, 1.5f * d1);
}

// The angle is taken from the smoothed coordinates read back, not from the raw truck points. The
// caller supplies two x and two y smoothers, which must belong to this car alone.
float TrainCarAngle(SmoothedValue** sx, SmoothedValue** sy, const Car* car) {
  Point3D a = TruckPoint(car->pos0);
  Point3D b = TruckPoint(car->pos1);
  SetSmoothedValue(sx[0], a.x);
  SetSmoothedValue(sx[1], b.x);
  SetSmoothedValue(sy[0], a.y);
  SetSmoothedValue(sy[1], b.y);
  a.x = GetSmoothedValue(sx[0]);
  b.x = GetSmoothedValue(sx[1]);
  a.y = GetSmoothedValue(sy[0]);
  b.y = GetSmoothedValue(sy[1]);
  return PointHAngle(&b, &a);
}

void SetTrainPoints(int train) {
  if (!TrainValid(train)) return;
  Train* tr = &gTrainList[train];
  if (!tr->frontCar || !tr->backCar) return;
  const Point3D f0 = TruckPoint(tr->frontCar->pos0), f1 = TruckPoint(tr->frontCar->pos1);
  const Point3D b0 = TruckPoint(tr->backCar->pos0), b1 = TruckPoint(tr->backCar->pos1);
  SetCarPoints(tr->frontPnts, &f0, &f1, 60.0f, 30.0f);
  // The trucks are passed in the opposite order to the front car's, so the offsets along the car
  // are mirrored at the tail.
  SetCarPoints(tr->backPnts, &b1, &b0, 20.0f, 35.0f);
  // The nose is the leading truck in the direction of travel, which is why it switches ends with
  // the flag. CheckForCrash tests only this point.
  tr->nose = tr->forward ? f1 : b0;
  tr->frontAng = TrainCarAngle(&tr->angSmooth[0], &tr->angSmooth[2], tr->frontCar);
  tr->backAng = TrainCarAngle(&tr->angSmooth[4], &tr->angSmooth[6], tr->backCar);
  tr->focalPnt = tr->frontPnts[0];
  AveragePointWeighted(&tr->focalPnt, &tr->backPnts[0], GetTransFloat(tr->focalFrac));
  float a = PointHAngle(&tr->frontPnts[0], &tr->backPnts[0]);
  // Brings a negative heading into the positive turn: -90 becomes 270.
  if (a < 0.0f) a += 360.0f;
  tr->angle = a;
}

// ---------------------------------------------------------------------------------------------
// The tick

int MoveThisTrain(int train) {
  if (!TrainValid(train)) return 1;
  Train* tr = &gTrainList[train];
  if (!tr->active) return 1;
  const float s = tr->forward ? 1.0f : -1.0f;
  // The speed is not snapped to the throttle, so it can hover within one acceleration step of it.
  if (tr->speedTarget > tr->speed) {
    tr->speed += tr->accel;
  } else if (tr->speed > tr->speedTarget) {
    tr->speed -= tr->accel;
  }
  // A closed throttle brakes twice as hard: at speed 1.0 and acceleration 0.1, one tick leaves
  // 0.8. The clamp below absorbs the overshoot at rest.
  if (tr->speedTarget == 0.0f) tr->speed -= tr->accel;
  if (tr->speed < 0.0f) tr->speed = 0.0f;
  if (tr->carCnt == 0) {
    SetTrainPoints(train);
    return 1;
  }
  int ranOff = 0;
  for (int i = 0; i < tr->carCnt; i++) {
    Car* car = tr->cars[i];
    // A failed move is only noted, so the remaining trucks still advance by the same amount and
    // the train keeps its spacing.
    if (!PositionMove(car->pos0, tr->speed)) ranOff = 1;
    if (!PositionMove(car->pos1, tr->speed)) ranOff = 1;
    if (CarIsEngine(car->type) && gCarDefList[car->type].wheelRad > 0.0f) {
      // Distance over radius is the turn in radians, converted to degrees: speed 10 on a radius of
      // 20 adds about 28.6. The sign makes wheels turn backwards in reverse.
      car->wheelAng += s * tr->speed * 57.29578f / gCarDefList[car->type].wheelRad;
    }
  }
  SetTrainPoints(train);
  // Zeroing the speed also makes UpdateTrains skip its crash and derail tests for this train.
  if (ranOff) {
    tr->speed = 0.0f;
    tr->speedTarget = 0.0f;
    return 0;
  }
  return 1;
}

// Rolls the train back the way it came at 70% of its speed with the throttle closed.
static void TrainBounce(Train* tr) {
  tr->forward = !tr->forward;
  ReverseAllPositions(tr);
  SoundPlayTemp(9);
  tr->speed = static_cast<float>(static_cast<double>(tr->speed) * 0.7);
  tr->speedTarget = 0.0f;
}

// Measures from this train's nose to the line between the trucks of cars in other active trains.
// Only the train that was asked about is bounced by the caller.
int CheckForCrash(int train) {
  if (!TrainValid(train)) return 0;
  const Train* tr = &gTrainList[train];
  if (!tr->active) return 0;
  for (int c = 0; c < CAR_MAX; c++) {
    const Car* car = &gCarList[c];
    if (car->id == 0 || !car->train || car->train == tr || !car->train->active) continue;
    const Point3D a = TruckPoint(car->pos0), b = TruckPoint(car->pos1);
    Point3D closest;
    float dist = 0.0f;
    if (DistPointToLine(&tr->nose, &a, &b, &closest, &dist, -0.4f) && dist < 50.0f) return 1;
  }
  return 0;
}

int CheckForDerail(int train) {
  if (!TrainValid(train)) return 0;
  const Train* tr = &gTrainList[train];
  for (int i = 0; i < tr->carCnt && i < TRAIN_CAR_MAX && tr->cars[i]; i++) {
    const Car* car = tr->cars[i];
    const float d = gCarDefList[car->type].truckDist;
    if (!(d > 0.0f)) continue;  // a place holder never derails
    const Point3D a = TruckPoint(car->pos0), b = TruckPoint(car->pos1);
    // Trucks sent down different branches drift apart. With a nominal distance of 100, the car
    // counts as derailed once they are more than 130 apart.
    if (DistPointToPoint(&a, &b) / d > 1.3f) return 1;
  }
  return 0;
}

void UpdateTrains() {
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (!TrainValid(t)) continue;
    Train* tr = &gTrainList[t];
    MoveThisTrain(t);
    // A standing train is not tested, so one resting against another does not bounce again each
    // tick.
    if (tr->speed == 0.0f) continue;
    if (tr->active && CheckForCrash(t)) TrainBounce(tr);
    if (tr->speed == 0.0f) continue;
    if (CheckForDerail(t)) TrainBounce(tr);
  }
}

// ---------------------------------------------------------------------------------------------
// Controls

void TrainSetSpeed(int train, float m, float a) {
  if (!TrainValid(train)) return;
  Train* tr = &gTrainList[train];
  float v = m * tr->speedTarget + a;
  if (v > 30.0f) v = 30.0f;
  // Written as a negated test so that a NaN also closes the throttle.
  if (!(v >= 0.0f)) v = 0.0f;
  tr->speedTarget = v;
}

// Uses the car count at the time of the call, so it has to be called again after cars are added or
// removed. Ten cars at level 1 give 0.5 * 0.03 = 0.015; from 19 cars on, the floor applies.
void TrainAdjustAcceleration(int level) {
  if (level < 0 || level > 2) return;
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (!TrainValid(t)) continue;
    double share = 1.0 - 0.05 * gTrainList[t].carCnt;
    if (share < ACCEL_FLOOR_FACTOR) share = ACCEL_FLOOR_FACTOR;
    gTrainList[t].accel = static_cast<float>(share * static_cast<double>(gTrainAccel[level]));
  }
}

// The speed is kept, so a moving train changes direction at once.
void ReverseThisTrain(int train) {
  if (!TrainValid(train)) return;
  Train* tr = &gTrainList[train];
  tr->forward = !tr->forward;
  ReverseAllPositions(tr);
}

void TrainSetActive(int train, int v) {
  if (!TrainValid(train)) return;
  Train* tr = &gTrainList[train];
  SmokeTrailSetActive(train, v);
  tr->active = v ? 1u : 0u;
  // The throttle is left alone, so a train activated with it open picks up speed again.
  tr->speed = 0.0f;
  tr->forward = 1;
}

// Each car starts one coupled length after the previous one. With length 100 and truck distance
// 60, the trucks land at 0 and 60, then 100 and 160.
void TrainMoveToTrack(int train, int trackID, int reverse) {
  if (!TrainValid(train)) return;
  Train* tr = &gTrainList[train];
  double d = 0.0;
  for (int i = 0; i < tr->carCnt; i++) {
    Car* car = tr->cars[i];
    const CarDef* def = &gCarDefList[car->type];
    PositionMoveToTrack(car->pos0, trackID, reverse);
    PositionMoveToTrack(car->pos1, trackID, reverse);
    PositionMove(car->pos0, static_cast<float>(d));
    PositionMove(car->pos1, static_cast<float>(d + def->truckDist));
    d += def->coupledLen;
  }
}

void TrainRegenCarPositions(int train) {
  if (!TrainValid(train)) return;
  Train* tr = &gTrainList[train];
  if (tr->carCnt < 1) return;
  const int wasReversed = !tr->forward;
  // The offsets below run in the forward sense; laid out on reversed positions, the cars would end
  // up on the other side of the first one. The direction is restored at the end.
  if (wasReversed) {
    tr->forward = 1;
    ReverseAllPositions(tr);
  }
  const Position first = *tr->cars[0]->pos0;
  for (int i = 0; i < tr->carCnt; i++) {
    *tr->cars[i]->pos0 = first;
    *tr->cars[i]->pos1 = first;
  }
  double d = 0.0;
  for (int i = 0; i < tr->carCnt; i++) {
    Car* car = tr->cars[i];
    const CarDef* ci = &gCarDefList[car->type];
    const CarDef* cj = &gCarDefList[tr->cars[i + 1 < tr->carCnt ? i + 1 : i]->type];
    PositionMove(car->pos0, static_cast<float>(d));
    PositionMove(car->pos1, static_cast<float>(d + ci->truckDist));
    // Spaces car centres by half of each coupled length, then converts back to first trucks.
    // Lengths 100 and 80 with truck distances 60 and 40 give a step of 100, and centres at 30 and
    // 120. The last car pairs with itself, and that step goes unused.
    d += (static_cast<double>(ci->coupledLen) + ci->truckDist + cj->coupledLen - cj->truckDist) /
         2.0;
  }
  if (wasReversed) {
    tr->forward = 0;
    ReverseAllPositions(tr);
  }
}

void ToggleTrainFocus(int train) {
  if (!TrainValid(train)) return;
  TransFloat* f = gTrainList[train].focalFrac;
  // Aims for the end farther from the current fraction, so a toggle during a glide also works.
  SetTransFloat(f, 0.0f, GetTransFloat(f) > 0.5f ? 0.05f : 0.95f);
}

void TrainToggleBell(int train) {
  if (TrainValid(train)) gTrainList[train].bellOn = !gTrainList[train].bellOn;
}

int TrainBellOn(int train) { return TrainValid(train) && gTrainList[train].bellOn ? 1 : 0; }

void TrainSoundWhistle(int train, int shortSound) {
  if (train == 1) {
    SoundPlayWhistle(shortSound ? 2 : 3, shortSound);
  } else if (train == 0 || train == 2) {
    SoundPlayWhistle(shortSound ? 4 : 5, shortSound);
  }
}

// Wrapping at 4 keeps the index off the funnel point at entry 4.
void NextViewType() { gViewType = (gViewType + 1) % 4; }

// ---------------------------------------------------------------------------------------------
// Getters: a free slot reads as a train at rest at the origin.

static const Point3D kOrigin = {0.0f, 0.0f, 0.0f};

float GetTrainSpeed(int t) { return TrainValid(t) ? gTrainList[t].speed : 0.0f; }
float GetTrainSpeedTarget(int t) { return TrainValid(t) ? gTrainList[t].speedTarget : 0.0f; }
// The pointer leads into the live table, so what it shows changes with the next tick or view
// change; copy the point to keep it.
const Point3D* GetTrainFrontPnt(int t) {
  return TrainValid(t) ? &gTrainList[t].frontPnts[gViewType] : &kOrigin;
}
const Point3D* GetTrainBackPnt(int t) {
  return TrainValid(t) ? &gTrainList[t].backPnts[gViewType] : &kOrigin;
}
const Point3D* GetTrainFunnelPnt(int t) {
  return TrainValid(t) ? &gTrainList[t].frontPnts[4] : &kOrigin;
}
const Point3D* GetTrainFocalPnt(int t) {
  return TrainValid(t) ? &gTrainList[t].focalPnt : &kOrigin;
}
float GetTrainFrontAng(int t) { return TrainValid(t) ? gTrainList[t].frontAng : 0.0f; }
float GetTrainBackAng(int t) { return TrainValid(t) ? gTrainList[t].backAng : 0.0f; }
float GetTrainAngle(int t) { return TrainValid(t) ? gTrainList[t].angle : 0.0f; }
