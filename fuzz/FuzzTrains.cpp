// The train-car configuration reader over arbitrary bytes. The trains are placed on a small
// network (a straight into a turnout, a curve off it and a separate straight), then run for a
// few ticks so that whatever the file made also moves, bounces and runs off dead ends.
// No input reaches a deliberate stop of the program: the train and car tables refuse what does
// not fit with a warning, and what a configuration takes from the fixed tables is bounded by
// them (at most 3 trains, each one glide and 8 smoothed values, emptied for every input; at
// most 50 cars, each two of the 200 track positions).
#include "FuzzTrains.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "FileFeeder.h"
#include "MainModules.h"
#include "OSTimerUtils.h"
#include "SmokeMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"
#include "XMLScanner.h"

namespace {

constexpr int kTicks = 8;

void BuildNetwork() {
  const Point3D a = {0.0f, 0.0f, 0.0f}, b = {1500.0f, 0.0f, 0.0f}, c = {3000.0f, 0.0f, 0.0f};
  AddSectionStraight(1, &a, &b);
  AddTurnout(1, 0);
  AddSectionStraight(2, &b, &c);
  // Bends left off the straight at b.
  const Point3D center = {1500.0f, 2000.0f, 0.0f};
  const Point3D end = {1500.0f + 2000.0f * 0.2588f, 2000.0f - 2000.0f * 0.9659f, 0.0f};
  AddSectionCurve(3, &b, &end, &center, 2000.0f, 165.0f, 180.0f);
  EndTurnout();
  const Point3D d = {0.0f, -800.0f, 0.0f}, e = {2500.0f, -800.0f, 0.0f};
  AddSectionStraight(4, &d, &e);
  EndTrackLayout();
}

// The module's own rules on what any configuration may leave behind.
void CheckTrains() {
  int carsInTrains = 0;
  for (int t = 0; t < TRAIN_MAX; t++) {
    const Train* tr = &gTrainList[t];
    if (tr->id == 0) continue;
    if (tr->id != t + 1) __builtin_trap();
    if (tr->carCnt < 0 || tr->carCnt > TRAIN_CAR_MAX) __builtin_trap();
    if (!(tr->speedTarget >= 0.0f && tr->speedTarget <= 30.0f)) __builtin_trap();
    if (!(tr->speed >= 0.0f && tr->speed <= 30.0f + tr->accel)) __builtin_trap();
    for (int i = 0; i < tr->carCnt; i++) {
      const Car* car = tr->cars[i];
      if (!car || car->train != tr || car->type >= CAR_TYPE_CNT) __builtin_trap();
      if (car < &gCarList[0] || car >= &gCarList[CAR_MAX] || car->id != car - gCarList + 1) {
        __builtin_trap();
      }
    }
    // The front and back cars are the last and first cars that are not place holders.
    if ((tr->frontCar == nullptr) != (tr->backCar == nullptr)) __builtin_trap();
    if (tr->frontCar && (tr->frontCar->type == CAR_NULLCAR || tr->backCar->type == CAR_NULLCAR)) {
      __builtin_trap();
    }
    carsInTrains += tr->carCnt;
  }
  int carsInUse = 0;
  for (int c = 0; c < CAR_MAX; c++) carsInUse += gCarList[c].id != 0 ? 1 : 0;
  if (carsInUse != carsInTrains) __builtin_trap();
}

}  // namespace

// The car geometry (and the car sizes the placement needs) is built once, as the program
// builds it at start-up; what a configuration touches is set up afresh for every input: the
// smoothed values and glides a train takes, the network with its positions and branch
// indicators, the trains, cars and smoke trails.
static void PrepareModules() {
  if (gCarDefList[CAR_BOXCAR1].truckDist == 0.0f) {
    InitMyModules(0);
  }
  VertexMngrReset(0);
  InitOSTimerUtils();
  InitTransitionMngr();
  InitTrackMngr(0);
  BuildNetwork();
  LoadTrainCarConfig(nullptr);  // empties the trains and cars without reading a file
  for (int t = 0; t < TRAIN_MAX; t++) {
    SmokeTrailSetType(t, SMOKE_NONE);
    SmokeTrailSetActive(t, 0);
  }
}

int FuzzTrainCarConfigData(const uint8_t* data, size_t size) {
  PrepareModules();

  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* f = size > 0 ? fmemopen(copy.data(), size, "r") : nullptr;
  InitFileFeeder(f);
  InitXMLScanner(0);
  const int ok = ParseTrainCarConfig();
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
  CheckTrains();

  // The trains start at their throttle so that a few ticks reach crashes and dead ends.
  for (int t = 0; t < TRAIN_MAX; t++) gTrainList[t].speed = gTrainList[t].speedTarget;
  for (int tick = 0; tick < kTicks; tick++) {
    UpdateTrains();
    CheckTrains();
  }
  return ok;
}
