// The camera, focal and smoke points of a train, its heading, and the view type that picks
// which camera point the getters hand out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TrainFixture.h"
#include "TransitionMngr.h"

namespace {

using TrainPoints = TrainTest;

void ExpectPoint(const Point3D& want, const Point3D& got, float tol = 1e-3f) {
  EXPECT_NEAR(want.x, got.x, tol);
  EXPECT_NEAR(want.y, got.y, tol);
  EXPECT_NEAR(want.z, got.z, tol);
}

TEST(TrainCarPoints, EyeAheadSidesAndFunnelOfACar) {
  struct Case {
    Point3D p, q;
    float d1, d2;
    Point3D out[TRAIN_POINTS];
  };
  // u = unit vector p -> q; side = (0, 0, 1) x u, to the left of u.
  const Case cases[] = {
      {P(0, 0, 0),
       P(100, 0, 0),
       60,
       30,
       {P(0, 0, 50), P(160, 0, 0), P(0, 30, 0), P(0, -30, 0), P(90, 0, 100)}},
      {P(10, 20, 5),
       P(40, 60, 5),
       20,
       35,
       {P(10, 20, 55), P(52, 76, 5), P(-18, 41, 5), P(38, -1, 5), P(28, 44, 105)}},
      {P(0, 0, 3),
       P(0, -90, 3),
       60,
       30,
       {P(0, 0, 53), P(0, -150, 3), P(30, 0, 3), P(-30, 0, 3), P(0, -90, 103)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.q.x << ", " << c.q.y);
    Point3D out[TRAIN_POINTS];
    SetCarPoints(out, &c.p, &c.q, c.d1, c.d2);
    for (int i = 0; i < TRAIN_POINTS; i++) {
      SCOPED_TRACE(i);
      ExpectPoint(c.out[i], out[i]);
    }
  }
}

TEST_F(TrainPoints, FrontPointsLookAheadFromTheFrontCarAndBackPointsBackFromTheBackCar) {
  Line();
  const int t = RunningTrain({"Caboose1", "BoxCar1", "Engine1_Red"});
  Train* tr = &gTrainList[t];
  ASSERT_EQ(1, MoveThisTrain(t));  // at rest: only the points are worked out
  const Point3D f0 = Truck(tr->frontCar->pos0), f1 = Truck(tr->frontCar->pos1);
  const Point3D b0 = Truck(tr->backCar->pos0), b1 = Truck(tr->backCar->pos1);
  ASSERT_FLOAT_EQ(0.0f, b0.x);
  Point3D front[TRAIN_POINTS], back[TRAIN_POINTS];
  SetCarPoints(front, &f0, &f1, 60.0f, 30.0f);
  SetCarPoints(back, &b1, &b0, 20.0f, 35.0f);
  for (int i = 0; i < TRAIN_POINTS; i++) {
    SCOPED_TRACE(i);
    ExpectPoint(front[i], tr->frontPnts[i]);
    ExpectPoint(back[i], tr->backPnts[i]);
  }
  // The funnel: 100 above the engine's rear truck and 90 ahead of it.
  EXPECT_EQ(&tr->frontPnts[4], GetTrainFunnelPnt(t));
  ExpectPoint(P(f0.x + 90.0f, 0.0f, f0.z + 100.0f), *GetTrainFunnelPnt(t));
  // The back's ahead point lies behind the caboose.
  ExpectPoint(P(-20.0f, 0.0f, 3.0f), tr->backPnts[1]);
  // The view type picks which camera point the getters return.
  for (int v = 0; v < 4; v++) {
    gViewType = v;
    EXPECT_EQ(&tr->frontPnts[v], GetTrainFrontPnt(t)) << v;
    EXPECT_EQ(&tr->backPnts[v], GetTrainBackPnt(t)) << v;
  }
  gViewType = 0;
  // The chase views start near the front: 0.05 of the way to the back.
  Point3D focal = tr->frontPnts[0];
  AveragePointWeighted(&focal, &tr->backPnts[0], 0.05f);
  ExpectPoint(focal, *GetTrainFocalPnt(t));
  // The nose is the leading truck in the direction of travel.
  ExpectPoint(f1, tr->nose);
  ReverseThisTrain(t);
  ASSERT_EQ(1, MoveThisTrain(t));
  ExpectPoint(b0, tr->nose);
}

TEST_F(TrainPoints, FocusTogglesBetweenFrontAndBackOfTheTrain) {
  Line();
  const int t = RunningTrain({"Caboose1", "Engine1_Red"});
  TransFloat* f = gTrainList[t].focalFrac;
  ASSERT_NE(nullptr, f);
  EXPECT_FLOAT_EQ(0.05f, GetTransFloat(f));
  ToggleTrainFocus(t);
  EXPECT_FLOAT_EQ(0.95f, f->target);
  f->value = 0.95f;  // as if the glide had run its course
  ToggleTrainFocus(t);
  EXPECT_FLOAT_EQ(0.05f, f->target);
}

TEST_F(TrainPoints, HeadingRunsFromTheFrontTowardsTheBackWithinZeroTo360) {
  struct Case {
    Point3D a, b;  // the track, from the train's start
    float angle;
  };
  const Case cases[] = {{P(0, 0), P(3000, 0), 180.0f},    {P(3000, 0), P(0, 0), 0.0f},
                        {P(0, 0), P(0, 3000), 270.0f},    {P(0, 3000), P(0, 0), 90.0f},
                        {P(0, 0), P(2000, 2000), 225.0f}, {P(0, 0), P(2000, -2000), 135.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    InitModules();
    Straight(1, c.a, c.b);
    EndTrackLayout();
    const int t = RunningTrain({"Caboose1", "BoxCar1", "Engine1_Red"});
    ASSERT_EQ(1, MoveThisTrain(t));
    const float angle = GetTrainAngle(t);
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);
    EXPECT_NEAR(c.angle, angle, 1e-3);
    // The car headings point the same way (from each car's front truck to its rear one).
    EXPECT_NEAR(c.angle, std::fmod(GetTrainFrontAng(t) + 360.0f, 360.0f), 1e-3);
    EXPECT_NEAR(c.angle, std::fmod(GetTrainBackAng(t) + 360.0f, 360.0f), 1e-3);
  }
}

TEST_F(TrainPoints, ATrainOfPlaceHoldersOnlyKeepsNoPoints) {
  Line();
  const int t = RunningTrain({"NullCar", "NullCar"});
  Train* tr = &gTrainList[t];
  tr->frontPnts[4] = P(1, 2, 3);
  tr->speed = 2.0f;
  tr->speedTarget = 2.0f;
  EXPECT_EQ(1, MoveThisTrain(t));
  ExpectPoint(P(1, 2, 3), *GetTrainFunnelPnt(t));
  EXPECT_EQ(0.0f, GetTrainAngle(t));
  // Its place holders still roll along.
  EXPECT_FLOAT_EQ(2.0f, Truck(tr->cars[0]->pos0).x);
}

}  // namespace
