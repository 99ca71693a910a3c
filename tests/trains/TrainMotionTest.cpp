// Train motion: momentum and throttle, running off a dead end, derailing and running into
// another train, laying the cars out along the track, reversing, and the controls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SmokeMngr.h"
#include "TrainFixture.h"

namespace {

using TrainMotion = TrainTest;

// The 0.7 a bounce keeps, formed as the module forms it.
float Bounced(float speed) { return static_cast<float>(static_cast<double>(speed) * 0.7); }

// ---------------------------------------------------------------------------------------------
// Momentum

TEST_F(TrainMotion, OpenThrottleSwingsAboutItByOneStepAndAClosedThrottleBrakesTwiceAsFast) {
  Line();
  const int t = RunningTrain({"Caboose1", "Engine1_Red"});
  TrainSetSpeed(t, 0.0f, 1.0f);
  const float start = Truck(gTrainList[t].frontCar->pos1).x;
  double travelled = 0.0;
  int ticks = 0;
  while (GetTrainSpeed(t) <= 1.0f && ticks < 100) {
    UpdateTrains();
    travelled += GetTrainSpeed(t);
    ticks++;
  }
  EXPECT_EQ(34, ticks);
  EXPECT_NEAR(1.02f, GetTrainSpeed(t), 1e-4);
  // From then on one step below, one above.
  for (int i = 0; i < 10; i++) {
    const float before = GetTrainSpeed(t);
    UpdateTrains();
    travelled += GetTrainSpeed(t);
    EXPECT_NEAR(0.03f, std::fabs(GetTrainSpeed(t) - before), 1e-5) << i;
    EXPECT_NEAR(1.0f, GetTrainSpeed(t), 0.03f) << i;
  }
  // Every truck moved by the speed of each tick.
  EXPECT_NEAR(travelled, Truck(gTrainList[t].frontCar->pos1).x - start, 1e-3);

  TrainSetSpeed(t, 0.0f, 0.0f);
  ticks = 0;
  while (GetTrainSpeed(t) > 0.0f && ticks < 100) {
    UpdateTrains();
    ticks++;
  }
  EXPECT_EQ(17, ticks);
  EXPECT_EQ(0.0f, GetTrainSpeed(t));
  EXPECT_EQ(1u, gTrainList[t].forward);
}

TEST_F(TrainMotion, MomentumLevelShrinksWithTrainLengthDownToAFloor) {
  struct Case {
    int level, cars;
    float accel;
  };
  const Case cases[] = {
      {1, 10, 0.015f},  {0, 1, 0.01425f}, {2, 4, 0.08f},     {1, 18, 0.003f}, {1, 19, 0.0015f},
      {1, 20, 0.0015f}, {1, 25, 0.0015f}, {0, 29, 0.00075f}, {2, 29, 0.005f}, {2, 0, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.cars << " cars");
    InitModules();
    Line(20000.0f);
    ASSERT_EQ(1, Parse(TrainXml(-1, std::vector<std::string>(c.cars, "FlatCar1"))));
    TrainAdjustAcceleration(c.level);
    EXPECT_NEAR(c.accel, gTrainList[0].accel, 1e-7);
    EXPECT_GT(gTrainList[0].accel, 0.0f);
  }
  // Levels the menu does not have change nothing.
  InitModules();
  Line();
  ASSERT_EQ(1, Parse(TrainXml(-1, {"BoxCar1"})));
  for (int level : {-1, 3}) {
    TrainAdjustAcceleration(level);
    EXPECT_FLOAT_EQ(0.03f, gTrainList[0].accel) << level;
  }
}

TEST_F(TrainMotion, TheLongestTrainStillStartsAndStops) {
  Line(20000.0f);
  const int t = RunningTrain(std::vector<std::string>(TRAIN_CAR_MAX, "BoxCar1"));
  TrainAdjustAcceleration(0);
  const float accel = gTrainList[t].accel;
  ASSERT_GT(accel, 0.0f);
  TrainSetSpeed(t, 0.0f, 2.0f);
  for (int i = 0; i < 200; i++) UpdateTrains();
  EXPECT_NEAR(200 * accel, GetTrainSpeed(t), 1e-4);
  TrainSetSpeed(t, 0.0f, 0.0f);
  const int limit = static_cast<int>(std::ceil(GetTrainSpeed(t) / (2 * accel))) + 1;
  int ticks = 0;
  while (GetTrainSpeed(t) > 0.0f && ticks < 1000) {
    UpdateTrains();
    ticks++;
  }
  EXPECT_EQ(0.0f, GetTrainSpeed(t));
  EXPECT_LE(ticks, limit);
}

TEST_F(TrainMotion, EngineWheelsTurnByTheDistanceOverTheirRadius) {
  struct Case {
    const char* type;
    bool reversed;
    float turn;  // degrees per tick at speed 1.5
  };
  const Case cases[] = {{"Engine1_Red", false, 1.5f * 57.29578f / 15},
                        {"Switcher1", false, 1.5f * 57.29578f / 14},
                        {"Switcher2", true, -1.5f * 57.29578f / 14},
                        {"MarsEngine1", false, 0.0f},
                        {"BoxCar1", false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    InitModules();
    Line();
    const int t = RunningTrain({c.type});
    Train* tr = &gTrainList[t];
    if (c.reversed) {
      // Turned round and moved on so that it has room to run back.
      for (int i = 0; i < 2; i++) PositionMove(i ? tr->cars[0]->pos1 : tr->cars[0]->pos0, 500.0f);
      ReverseThisTrain(t);
    }
    tr->speed = 1.5f;
    tr->speedTarget = 1.5f;
    for (int i = 0; i < 4; i++) ASSERT_EQ(1, MoveThisTrain(t));
    EXPECT_NEAR(4 * c.turn, tr->cars[0]->wheelAng, 1e-3);
  }
}

// ---------------------------------------------------------------------------------------------
// Dead ends

TEST_F(TrainMotion, RunningOffADeadEndStopsTheTrainWithItsThrottleClosed) {
  Line(500.0f);
  const int t = RunningTrain({"Engine1_Blue"});
  Train* tr = &gTrainList[t];
  TrainSetSpeed(t, 0.0f, 5.0f);
  tr->speed = 5.0f;
  // The engine's front truck starts 90 in and reaches the end after 82 ticks.
  for (int i = 0; i < 82; i++) ASSERT_EQ(1, MoveThisTrain(t)) << i;
  EXPECT_FLOAT_EQ(5.0f, tr->speed);
  EXPECT_EQ(0, MoveThisTrain(t));
  EXPECT_EQ(0.0f, tr->speed);
  EXPECT_EQ(0.0f, tr->speedTarget);
  EXPECT_GT(Truck(tr->frontCar->pos1).x, 500.0f);  // past the end
  // It stays there: nothing reverses it.
  UpdateTrains();
  EXPECT_EQ(0.0f, tr->speed);
  EXPECT_EQ(1u, tr->forward);
}

// ---------------------------------------------------------------------------------------------
// Derailing

TEST_F(TrainMotion, ACarWhoseTrucksSpreadPastThirtyPercentDerailsTheTrain) {
  struct Case {
    const char* type;
    float spread;  // distance of the trucks as a share of the truck distance
    bool derails;
  };
  const Case cases[] = {{"BoxCar1", 1.0f, false}, {"BoxCar1", 1.3f, false},
                        {"BoxCar1", 1.31f, true}, {"Caboose1", 1.31f, true},
                        {"BoxCar1", 2.0f, true},  {"Caboose1", 1.29f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.spread);
    InitModules();
    Line();
    const int t = RunningTrain({c.type, "Engine1_Red"});
    Train* tr = &gTrainList[t];
    Car* car = tr->cars[0];
    PositionMove(car->pos1, (c.spread - 1.0f) * gCarDefList[car->type].truckDist);
    EXPECT_EQ(c.derails ? 1 : 0, CheckForDerail(t));
    TrainSetSpeed(t, 0.0f, 2.0f);
    tr->speed = 2.0f;
    UpdateTrains();
    EXPECT_EQ(c.derails ? 0u : 1u, tr->forward);
    EXPECT_FLOAT_EQ(c.derails ? Bounced(2.0f) : 2.0f, tr->speed);
    EXPECT_FLOAT_EQ(c.derails ? 0.0f : 2.0f, tr->speedTarget);
    if (c.derails) {
      // Every position turned round: the train rolls back the way it came.
      EXPECT_FLOAT_EQ(-1.0f, car->pos0->dir.x);
      EXPECT_FLOAT_EQ(-1.0f, tr->cars[1]->pos1->dir.x);
    }
  }
}

TEST_F(TrainMotion, APlaceHolderNeverDerails) {
  Line();
  const int t = RunningTrain({"BoxCar1", "NullCar", "Engine1_Red"});
  Car* holder = gTrainList[t].cars[1];
  PositionMove(holder->pos1, 300.0f);
  EXPECT_EQ(0, CheckForDerail(t));
}

// ---------------------------------------------------------------------------------------------
// Running into another train

class TrainCrash : public TrainTest {
 protected:
  // Train 0: one box car standing on track 1 with its trucks at (0, 0, 3) and (125, 0, 3).
  // Train 1: an engine far away on track 2, whose nose each case places.
  void Build(bool otherActive) {
    InitModules();
    Straight(1, P(0, 0), P(3000, 0));
    Straight(2, P(0, 5000), P(3000, 5000));
    EndTrackLayout();
    const std::string active = otherActive ? "<Active>1</Active>" : "<Active>0</Active>";
    ASSERT_EQ(1, Parse(TrainXml(-1, {"BoxCar1"}, active) + TrainXml(-2, {"Engine1_Red"})));
  }
};

TEST_F(TrainCrash, NoseNearTheLineThroughAnotherTrainsTrucksWithinTheStretchedSpan) {
  struct Case {
    Point3D nose;
    bool crash;
  };
  // The span runs from -50 to 175 (0.4 of 125 beyond each truck).
  const Case cases[] = {
      {P(62.5f, 49, 3), true}, {P(62.5f, 51, 3), false}, {P(62.5f, -49, 3), true},
      {P(62.5f, 0, 52), true}, {P(62.5f, 0, 54), false}, {P(-48, 0, 3), true},
      {P(-52, 0, 3), false},   {P(173, 0, 3), true},     {P(177, 0, 3), false},
      {P(-48, 49, 3), true},   {P(173, -51, 3), false},  {P(0, 0, 3), true},
  };
  Build(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nose.x << ", " << c.nose.y << ", " << c.nose.z);
    gTrainList[1].nose = c.nose;
    EXPECT_EQ(c.crash ? 1 : 0, CheckForCrash(1));
  }
  // The standing train's own car never counts against it; the far engine is out of reach.
  gTrainList[0].nose = P(62.5f, 0, 3);
  EXPECT_EQ(0, CheckForCrash(0));
  // A train that is not running neither crashes nor is crashed into.
  gTrainList[1].nose = P(62.5f, 0, 3);
  TrainSetActive(1, 0);
  EXPECT_EQ(0, CheckForCrash(1));
  Build(false);
  gTrainList[1].nose = P(62.5f, 0, 3);
  EXPECT_EQ(0, CheckForCrash(1));
}

TEST_F(TrainCrash, ARunningTrainBouncesOffAStandingActiveTrainOnly) {
  for (bool otherActive : {true, false}) {
    SCOPED_TRACE(otherActive ? "other active" : "other inactive");
    InitModules();
    Line(4000.0f);
    // Train 0 stands at the far end (cars from 4000 back to 3675); train 1 comes from 0.
    const std::string standing = otherActive ? "<Active>1</Active>" : "<Active>0</Active>";
    ASSERT_EQ(1, Parse(TrainXml(1, {"BoxCar1", "BoxCar1"}, standing) +
                       TrainXml(-1, {"Caboose1", "Engine1_Red"})));
    Train* mover = &gTrainList[1];
    // 4 a tick does not land the nose on the edge of the span.
    TrainSetSpeed(1, 0.0f, 4.0f);
    mover->speed = 4.0f;
    const float nearTruck = Truck(gTrainList[0].cars[1]->pos1).x;
    ASSERT_FLOAT_EQ(3675.0f, nearTruck);
    int bounces = 0;
    for (int tick = 0; tick < 1000 && mover->speed > 0.0f; tick++) {
      const float speed = mover->speed;
      UpdateTrains();
      if (mover->forward == 0 && bounces == 0) {
        bounces++;
        // The nose is inside the stretched span, and was not one tick earlier.
        const float nose = Truck(mover->frontCar->pos1).x;
        EXPECT_GE(nose, nearTruck - 50.0f);
        EXPECT_LT(nose - speed, nearTruck - 50.0f);
        EXPECT_FLOAT_EQ(Bounced(speed), mover->speed);
        EXPECT_EQ(0.0f, mover->speedTarget);
      }
    }
    if (otherActive) {
      EXPECT_EQ(1, bounces);
      EXPECT_EQ(0u, mover->forward);  // it rolled back and coasted to a stop
      EXPECT_LT(Truck(mover->frontCar->pos1).x, nearTruck - 50.0f);
    } else {
      // Straight through the inactive train to the end of the track.
      EXPECT_EQ(0, bounces);
      EXPECT_GT(Truck(mover->frontCar->pos1).x, 4000.0f);
    }
    EXPECT_EQ(0.0f, mover->speed);
    // The standing train was never touched.
    EXPECT_EQ(1u, gTrainList[0].forward);
    EXPECT_EQ(0.0f, gTrainList[0].speed);
  }
}

TEST_F(TrainCrash, OnlyAMovingTrainIsTestedAndACrashDoesNotSpareTheDerailTest) {
  struct Case {
    float speed;
    bool inSpan;  // the engine stands on track 1 at the box car, its nose inside the span
    bool spread;  // the engine's trucks are 1.44 truck distances apart
    int bounces;
  };
  const Case cases[] = {{0, true, true, 0},  {0, true, false, 0}, {0, false, true, 0},
                        {1, true, false, 1}, {1, false, true, 1}, {1, true, true, 2},
                        {1, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.inSpan ? ", in span" : "")
                                    << (c.spread ? ", spread" : ""));
    Build(true);
    Train* tr = &gTrainList[1];
    if (c.inSpan) TrainMoveToTrack(1, 1, 0);  // trucks at 0 and 90, heading +x
    if (c.spread) PositionMove(tr->cars[0]->pos1, 40.0f);
    tr->speed = c.speed;
    tr->speedTarget = c.speed;
    UpdateTrains();
    EXPECT_EQ(c.inSpan ? 1 : 0, CheckForCrash(1));
    EXPECT_EQ(c.spread ? 1 : 0, CheckForDerail(1));
    EXPECT_EQ(c.bounces % 2 == 0 ? 1u : 0u, tr->forward);
    float speed = c.speed;
    for (int i = 0; i < c.bounces; i++) speed = Bounced(speed);
    EXPECT_FLOAT_EQ(speed, tr->speed);
    EXPECT_FLOAT_EQ(c.bounces > 0 ? 0.0f : c.speed, tr->speedTarget);
  }
}

// ---------------------------------------------------------------------------------------------
// Laying out and placing the cars

TEST_F(TrainMotion, ConsecutiveCarsTouchAtTheirCouplers) {
  Line();
  const std::vector<std::string> names = {"Caboose1",    "BoxCar2",   "NullCar",  "FlatCar1",
                                          "Engine1_Red", "Switcher1", "MarsCoach"};
  const int t = RunningTrain(names);
  const Train* tr = &gTrainList[t];
  ASSERT_EQ(static_cast<int>(names.size()), tr->carCnt);
  EXPECT_FLOAT_EQ(0.0f, Truck(tr->cars[0]->pos0).x);
  for (int i = 0; i < tr->carCnt; i++) {
    const CarDef& d = gCarDefList[tr->cars[i]->type];
    EXPECT_NEAR(d.truckDist, Truck(tr->cars[i]->pos1).x - Truck(tr->cars[i]->pos0).x, 1e-3) << i;
  }
  // Body centres (midway between the trucks) lie half of each coupled length apart.
  for (int i = 0; i + 1 < tr->carCnt; i++) {
    const CarDef& a = gCarDefList[tr->cars[i]->type];
    const CarDef& b = gCarDefList[tr->cars[i + 1]->type];
    const float ca = (Truck(tr->cars[i]->pos0).x + Truck(tr->cars[i]->pos1).x) / 2;
    const float cb = (Truck(tr->cars[i + 1]->pos0).x + Truck(tr->cars[i + 1]->pos1).x) / 2;
    EXPECT_NEAR((a.coupledLen + b.coupledLen) / 2, cb - ca, 1e-3) << names[i];
  }
}

TEST_F(TrainMotion, ReversingAStandingTrainAndLayingItOutAgainKeepsEveryCarInPlace) {
  struct Case {
    const char* name;
    bool curve;
  };
  for (const Case& c : {Case{"straight", false}, Case{"curve", true}}) {
    SCOPED_TRACE(c.name);
    InitModules();
    if (c.curve) {
      // A quarter circle of radius 2000 round the origin, from (2000, 0) to (0, -2000).
      const Point3D a = P(2000, 0), b = P(0, -2000), centre = P(0, 0);
      AddSectionCurve(1, &a, &b, &centre, 2000.0f, 90.0f, 180.0f);
      EndTrackLayout();
    } else {
      Line();
    }
    const int t = RunningTrain({"Caboose1", "BoxCar2", "NullCar", "Engine1_Blue"});
    Train* tr = &gTrainList[t];
    std::vector<Point3D> before;
    std::vector<Vector3D> dirs;
    for (int i = 0; i < tr->carCnt; i++) {
      before.push_back(Truck(tr->cars[i]->pos0));
      before.push_back(Truck(tr->cars[i]->pos1));
      dirs.push_back(tr->cars[i]->pos0->dir);
    }
    ReverseThisTrain(t);
    EXPECT_EQ(0u, tr->forward);
    TrainRegenCarPositions(t);
    EXPECT_EQ(0u, tr->forward);
    for (int i = 0; i < tr->carCnt; i++) {
      const Point3D p0 = Truck(tr->cars[i]->pos0), p1 = Truck(tr->cars[i]->pos1);
      EXPECT_NEAR(before[2 * i].x, p0.x, 0.01) << i;
      EXPECT_NEAR(before[2 * i].y, p0.y, 0.01) << i;
      EXPECT_NEAR(before[2 * i + 1].x, p1.x, 0.01) << i;
      EXPECT_NEAR(before[2 * i + 1].y, p1.y, 0.01) << i;
      // Still facing backwards.
      EXPECT_LT(DotProd(&dirs[i], &tr->cars[i]->pos0->dir), -0.99f) << i;
    }
  }
}

TEST_F(TrainMotion, MovingToATrackPlacesCarsOneCoupledLengthApart) {
  Straight(1, P(0, 0), P(3000, 0));
  Straight(2, P(0, 1000), P(3000, 1000));
  EndTrackLayout();
  const int t = RunningTrain({"Caboose1", "BoxCar1", "Engine1_Red"});
  Train* tr = &gTrainList[t];
  tr->speed = 0.4f;
  tr->speedTarget = 3.0f;
  TrainMoveToTrack(t, 2, 1);  // from the far end of track 2, heading -x
  float expect = 3000.0f;
  for (int i = 0; i < tr->carCnt; i++) {
    const CarDef& d = gCarDefList[tr->cars[i]->type];
    EXPECT_FLOAT_EQ(1000.0f, Truck(tr->cars[i]->pos0).y) << i;
    EXPECT_FLOAT_EQ(expect, Truck(tr->cars[i]->pos0).x) << i;
    EXPECT_FLOAT_EQ(expect - d.truckDist, Truck(tr->cars[i]->pos1).x) << i;
    expect -= d.coupledLen;
  }
  // Speed, throttle and direction stay as they were.
  EXPECT_FLOAT_EQ(0.4f, tr->speed);
  EXPECT_FLOAT_EQ(3.0f, tr->speedTarget);
  EXPECT_EQ(1u, tr->forward);
}

// ---------------------------------------------------------------------------------------------
// Controls

TEST_F(TrainMotion, ThrottleStepsAreHeldWithinZeroToThirty) {
  Line();
  const int t = RunningTrain({"Engine1_Red"});
  struct Case {
    float from, m, a, to;
  };
  const Case cases[] = {{0, 1, 2, 2}, {29, 1, 2, 30}, {1, 1, -2, 0},  {10, 0, 0, 0},
                        {4, 2, 1, 9}, {0, 0, 45, 30}, {5, 1, NAN, 0}, {5, 1, INFINITY, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " x " << c.m << " + " << c.a);
    gTrainList[t].speedTarget = c.from;
    TrainSetSpeed(t, c.m, c.a);
    EXPECT_FLOAT_EQ(c.to, GetTrainSpeedTarget(t));
  }
}

TEST_F(TrainMotion, SwitchingATrainOffStopsItAndItsSmoke) {
  Line();
  const int t = RunningTrain({"Engine1_Red"});
  Train* tr = &gTrainList[t];
  for (int v : {0, 1}) {
    tr->speed = 3.0f;
    tr->forward = 0;
    TrainSetActive(t, v);
    EXPECT_EQ(static_cast<uint32_t>(v), tr->active);
    EXPECT_EQ(static_cast<uint32_t>(v), gTrails[t].active);
    EXPECT_EQ(0.0f, tr->speed);
    EXPECT_EQ(1u, tr->forward);
  }
  // An inactive train does not move whatever its throttle.
  TrainSetActive(t, 0);
  TrainSetSpeed(t, 0.0f, 5.0f);
  const float x = Truck(tr->cars[0]->pos0).x;
  for (int i = 0; i < 10; i++) UpdateTrains();
  EXPECT_EQ(0.0f, tr->speed);
  EXPECT_EQ(x, Truck(tr->cars[0]->pos0).x);
}

TEST_F(TrainMotion, ViewTypeCyclesThroughFourAndBellToggles) {
  gViewType = 0;
  const int expected[] = {1, 2, 3, 0, 1};
  for (int e : expected) {
    NextViewType();
    EXPECT_EQ(e, gViewType);
  }
  Line();
  const int t = RunningTrain({"Engine1_Red"});
  EXPECT_EQ(0, TrainBellOn(t));
  TrainToggleBell(t);
  EXPECT_EQ(1, TrainBellOn(t));
  TrainToggleBell(t);
  EXPECT_EQ(0, TrainBellOn(t));
  TrainToggleBell(t + 1);  // a free slot has no bell
  EXPECT_EQ(0, TrainBellOn(t + 1));
}

TEST_F(TrainMotion, FreeAndUnknownSlotsReadAsATrainAtRestAtTheOriginAndAreNotMoved) {
  Line();
  const int t = RunningTrain({"Caboose1", "Engine1_Red"});
  ASSERT_EQ(0, t);
  // Slot 2 is free but holds leftovers of some earlier train.
  Train* free = &gTrainList[2];
  free->id = 0;
  free->active = 1;
  free->speed = 4.0f;
  free->speedTarget = 6.0f;
  free->angle = 33.0f;
  free->frontAng = 12.0f;
  free->backAng = 13.0f;
  for (int i = 0; i < TRAIN_POINTS; i++) free->frontPnts[i] = free->backPnts[i] = P(7, 8, 9);
  free->focalPnt = P(7, 8, 9);
  free->bellOn = 1;
  unsigned char copy[sizeof(Train)];
  std::memcpy(copy, free, sizeof(Train));
  UpdateTrains();
  EXPECT_EQ(0, std::memcmp(copy, free, sizeof(Train)));
  for (int slot : {2, -1, 3, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(0.0f, GetTrainSpeed(slot));
    EXPECT_EQ(0.0f, GetTrainSpeedTarget(slot));
    EXPECT_EQ(0.0f, GetTrainFrontAng(slot));
    EXPECT_EQ(0.0f, GetTrainBackAng(slot));
    EXPECT_EQ(0.0f, GetTrainAngle(slot));
    EXPECT_EQ(0, TrainBellOn(slot));
    EXPECT_EQ(0, TrainIsAllocated(slot));
    for (const Point3D* p : {GetTrainFrontPnt(slot), GetTrainBackPnt(slot), GetTrainFunnelPnt(slot),
                             GetTrainFocalPnt(slot)}) {
      ASSERT_NE(nullptr, p);
      EXPECT_EQ(0.0f, p->x);
      EXPECT_EQ(0.0f, p->y);
      EXPECT_EQ(0.0f, p->z);
    }
    // Controls on such a slot do nothing.
    TrainSetSpeed(slot, 0.0f, 5.0f);
    ReverseThisTrain(slot);
    TrainRegenCarPositions(slot);
    EXPECT_EQ(1, MoveThisTrain(slot));
  }
  EXPECT_EQ(0, std::memcmp(copy, free, sizeof(Train)));
}

}  // namespace
