// The train-car configuration: which cars a file makes and where, the throttle, smoke and
// active flags it sets, the limits on trains and cars, failures as they unwind, loading from
// the library folder, and changing a car's type afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TrainFixture.h"

namespace {

using TrainConfig = TrainTest;

// Cars are compared by address, not by type, so two cars of the same type stay apart. A pointer
// found in none of the carCnt used slots, null included, gives -1, which lets the tables write "no
// such car" as an index.
int IndexOf(const Train* tr, const Car* car) {
  for (int i = 0; i < tr->carCnt; i++) {
    if (tr->cars[i] == car) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// What a train element makes

TEST_F(TrainConfig, FrontAndBackCarsAreTheOutermostCarsThatAreNotPlaceHolders) {
  // The cars stand in file order, which is also slot order: the front is the highest index that is
  // not a NullCar and the back the lowest. In the last row slots 0 and 3 are place holders, so the
  // back is 1 and the front 4; the gap at 3, inside the train, has no effect.
  struct Case {
    std::vector<std::string> cars;
    int front, back;  // car indices, -1 for none
  };
  const Case cases[] = {
      {{"Caboose1", "BoxCar1", "Engine1_Red"}, 2, 0},
      {{"NullCar"}, -1, -1},
      {{"NullCar", "BoxCar1", "NullCar"}, 1, 1},
      {{"Caboose1", "Engine1_Blue", "NullCar", "NullCar"}, 1, 0},
      {{"NullCar", "FlatCar1", "MarsHopper", "NullCar", "Switcher1"}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cars.front() + " ... " + c.cars.back());
    // The modules start afresh for each row, so that the row's train lands in slot 0 again. The
    // track has to be laid before parsing, because the car list puts its cars on it as it is read.
    InitModules();
    Line();
    ASSERT_EQ(1, Parse(TrainXml(-1, c.cars)));
    const Train* tr = &gTrainList[0];
    // This has to stop the test on a mismatch: the loop below runs to carCnt and indexes c.cars
    // with the same i, so a larger count would read past the end of the vector.
    ASSERT_EQ(static_cast<int>(c.cars.size()), tr->carCnt);
    for (int i = 0; i < tr->carCnt; i++) {
      EXPECT_EQ(CarTypeByName(c.cars[i].c_str()), static_cast<int>(tr->cars[i]->type)) << i;
      EXPECT_EQ(tr, tr->cars[i]->train);
    }
    EXPECT_EQ(c.front, IndexOf(tr, tr->frontCar));
    EXPECT_EQ(c.back, IndexOf(tr, tr->backCar));
  }
}

// The first train holds one car of each type, so the test needs CAR_TYPE_CNT to stay within
// TRAIN_CAR_MAX, and CAR_TYPE_CNT + 2 within CAR_MAX.
TEST_F(TrainConfig, EachCarElementAddsOneCarOfItsTypeAndUnknownNamesAddNone) {
  Line(10000.0f);
  std::vector<std::string> all;
  for (int t = 0; t < CAR_TYPE_CNT; t++) all.push_back(gCarTypeNames[t]);
  // Names that are almost type names add nothing and do not stop the list.
  std::vector<std::string> withUnknown = {"Caboose",   "BoxCar1",    "boxcar1",
                                          "MarsCoach", "MarsCoach2", "Engine1"};
  // Of the six names in the second list, BoxCar1 and MarsCoach match a type name in full. The
  // others differ by case (boxcar1), by a missing ending (Caboose, Engine1) or by an extra
  // character (MarsCoach2), so that train gets two cars.
  ASSERT_EQ(1, Parse(TrainXml(-1, all) + TrainXml(-1, withUnknown)));
  const Train* a = &gTrainList[0];
  ASSERT_EQ(CAR_TYPE_CNT, a->carCnt);
  // Position in the train equals type number here, because the names were written in the order of
  // gCarTypeNames and the cars keep the order of the file.
  for (int i = 0; i < CAR_TYPE_CNT; i++) EXPECT_EQ(static_cast<uint32_t>(i), a->cars[i]->type);
  const Train* b = &gTrainList[1];
  ASSERT_EQ(2, b->carCnt);
  EXPECT_EQ(CAR_BOXCAR1, b->cars[0]->type);
  EXPECT_EQ(CAR_MARSCOACH, b->cars[1]->type);
  EXPECT_EQ(CAR_TYPE_CNT + 2, CarsInUse());
  // Cars are handed out by slot.
  EXPECT_EQ(&gCarList[0], a->cars[0]);
  // The second train starts in the slot right after the first train's last car. Its first name,
  // Caboose, is unknown and must not have used up a slot on the way.
  EXPECT_EQ(&gCarList[CAR_TYPE_CNT], b->cars[0]);
  // The id runs one ahead of the slot: slot CAR_TYPE_CNT holds id CAR_TYPE_CNT + 1.
  EXPECT_EQ(CAR_TYPE_CNT + 1, b->cars[0]->id);
}

TEST_F(TrainConfig, ThrottleIsHeldWithinZeroToThirtyAndTheTrainStands) {
  struct Case {
    const char* speed;
    float throttle;
  };
  // 45 is cut to 30 and -3 raised to 0, while the bounds themselves pass unchanged. The infinities
  // end at the bound on their side. Comparisons with nan are false, so a plain pair of limit
  // checks would let it through; the expected throttle for it is 0.
  const Case cases[] = {{"45", 30.0f}, {"-3", 0.0f},  {"12.5", 12.5f}, {"30", 30.0f},
                        {"0", 0.0f},   {"nan", 0.0f}, {"inf", 30.0f},  {"-inf", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    InitModules();
    Line();
    ASSERT_EQ(1,
              Parse(TrainXml(-1, {"Engine1_Red"}, std::string("<Speed>") + c.speed + "</Speed>")));
    EXPECT_FLOAT_EQ(c.throttle, GetTrainSpeedTarget(0));
    // The Speed element sets the target alone. The actual speed stays exactly 0 until the train is
    // moved, hence the exact comparison.
    EXPECT_EQ(0.0f, GetTrainSpeed(0));
  }
  // A later Speed element replaces the earlier one.
  InitModules();
  Line();
  ASSERT_EQ(1, Parse(TrainXml(-1, {"Engine1_Red"}, "<Speed>7</Speed><Speed>2</Speed>")));
  EXPECT_FLOAT_EQ(2.0f, GetTrainSpeedTarget(0));
}

TEST_F(TrainConfig, ExhaustWordSetsTheSmokeOfThatTrain) {
  struct Case {
    const char* word;
    int exhaust;
  };
  // The word has to match whole and in the right case: "steam" and "DieselElectric" count as
  // unknown. An unknown word is no failure, since the parse still returns 1; it sets SMOKE_NONE.
  const Case cases[] = {{"Steam", SMOKE_STEAM},
                        {"Diesel", SMOKE_DIESEL},
                        {"Coal", SMOKE_NONE},
                        {"steam", SMOKE_NONE},
                        {"DieselElectric", SMOKE_NONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    InitModules();
    Line();
    // Trail 1 carries some other type first, as a train of an earlier layout might.
    gTrails[1].exhaust = 7;
    const std::string extra = std::string("<ExhaustType>") + c.word + "</ExhaustType>";
    // The engine is the second train in the file, so its word goes to trail 1. Because that trail
    // holds 7 beforehand, a parser that merely ignored "Coal" would leave the 7 behind and fail
    // the row.
    ASSERT_EQ(1, Parse(TrainXml(-1, {"BoxCar1"}) + TrainXml(-1, {"Engine1_Red"}, extra)));
    EXPECT_EQ(c.exhaust, gTrails[1].exhaust);
    EXPECT_EQ(SMOKE_NONE, gTrails[0].exhaust);  // the first train named none
    EXPECT_EQ(SMOKE_NONE, gTrails[2].exhaust);
  }
}

TEST_F(TrainConfig, ActiveElementSwitchesTheTrainAndItsSmokeTrail) {
  struct Case {
    const char* extra;
    uint32_t active;
  };
  // Without the element a train is active, and when the element is repeated the last one decides,
  // so 0 followed by 1 ends at 1.
  const Case cases[] = {{"", 1u},
                        {"<Active>0</Active>", 0u},
                        {"<Active>1</Active>", 1u},
                        {"<Active>0</Active><Active>1</Active>", 1u},
                        {"<Active>1</Active><Active>0</Active>", 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    InitModules();
    Line();
    ASSERT_EQ(1, Parse(TrainXml(-1, {"Engine1_Red"}, c.extra)));
    EXPECT_EQ(c.active, gTrainList[0].active);
    EXPECT_EQ(c.active, gTrails[0].active);
    EXPECT_EQ(static_cast<int>(c.active), TrainIsActive(0));
    // Direction and acceleration start from the same values in all five rows, so switching a train
    // off does not touch them.
    EXPECT_EQ(1u, gTrainList[0].forward);
    EXPECT_FLOAT_EQ(0.03f, gTrainList[0].accel);
  }
  EXPECT_EQ(0u, gTrails[1].active);  // trails of trains not in the file stay off
}

TEST_F(TrainConfig, TrackIdSignChoosesTheEndTheTrainStartsFromAndItsDirection) {
  struct Case {
    int trackID;
    Point3D start;
    float dirX;
  };
  // The two tracks lie 1000 apart in y, so the y of the first truck tells which track was taken
  // and its x which end. A negative ID starts at x 0 heading along +x, a positive one at x 3000
  // heading back. The height is 3 because truck points lie that far above the track.
  const Case cases[] = {{-1, P(0, 0, 3), 1.0f},
                        {1, P(3000, 0, 3), -1.0f},
                        {-2, P(0, 1000, 3), 1.0f},
                        {2, P(3000, 1000, 3), -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trackID);
    InitModules();
    Straight(1, P(0, 0), P(3000, 0));
    Straight(2, P(0, 1000), P(3000, 1000));
    EndTrackLayout();
    ASSERT_EQ(1, Parse(TrainXml(c.trackID, {"Caboose1", "BoxCar1"})));
    const Train* tr = &gTrainList[0];
    ASSERT_EQ(2, tr->carCnt);
    const Point3D first = Truck(tr->cars[0]->pos0);
    EXPECT_FLOAT_EQ(c.start.x, first.x);
    EXPECT_FLOAT_EQ(c.start.y, first.y);
    EXPECT_FLOAT_EQ(c.start.z, first.z);
    // Each truck and each further car lies further along the starting direction.
    const float caboose = gCarDefList[CAR_CABOOSE1].truckDist;
    // The first truck stands on the very end of the track and the second exactly one truck
    // distance further in: 90 for the caboose, so x is 90 from the near end and 2910 from the far
    // one.
    EXPECT_FLOAT_EQ(c.start.x + c.dirX * caboose, Truck(tr->cars[0]->pos1).x);
    // Multiplying by dirX turns both headings into the same check. On the way back the x
    // difference is negative and so is dirX, so the product is again the distance run, which must
    // exceed the caboose's own truck distance.
    EXPECT_GT(c.dirX * (Truck(tr->cars[1]->pos0).x - first.x), caboose);
    EXPECT_FLOAT_EQ(c.dirX, tr->cars[1]->pos1->dir.x);
  }
}

TEST_F(TrainConfig, CarListBeforeAnyTrackIdUsesTrackZero) {
  // Track 5 is the last piece, where an unknown track ID would land.
  Straight(0, P(0, 0), P(3000, 0));
  // The pieces lie 2000 apart in y, so y alone tells which of them a train was put on.
  Straight(5, P(0, 2000), P(3000, 2000));
  EndTrackLayout();
  ASSERT_EQ(1, Parse(TrainXml(0, {"BoxCar1"}, "", true) + TrainXml(-5, {"BoxCar1"})));
  const Point3D a = Truck(gTrainList[0].cars[0]->pos0);
  EXPECT_FLOAT_EQ(0.0f, a.y);
  EXPECT_FLOAT_EQ(0.0f, a.x);  // track 0 is not above 0: the train starts at its start
  EXPECT_FLOAT_EQ(1.0f, gTrainList[0].cars[0]->pos0->dir.x);
  // The second train shows that track 5 can be reached in this layout, so the y of 0 found for the
  // first one really means track 0.
  EXPECT_FLOAT_EQ(2000.0f, Truck(gTrainList[1].cars[0]->pos0).y);
}

TEST_F(TrainConfig, ChildrenComeInAnyOrderAndTrackIdOnlyCountsForLaterCarLists) {
  Straight(1, P(0, 0), P(3000, 0));
  Straight(2, P(0, 1000), P(3000, 1000));
  EndTrackLayout();
  const std::string train =
      "<Train><ExhaustType>Diesel</ExhaustType><TrackID>-2</TrackID>"
      "<CarList><Car>BoxCar1</Car></CarList><Speed>3</Speed><TrackID>-1</TrackID>"
      "<CarList><Car>Switcher1</Car></CarList><Active>1</Active></Train>";
  ASSERT_EQ(1, Parse(train));
  const Train* tr = &gTrainList[0];
  // Both lists feed the same train: the second appends its car instead of starting over. That
  // makes Switcher1 the last car and therefore the front, and leaves BoxCar1 at the back.
  ASSERT_EQ(2, tr->carCnt);
  EXPECT_FLOAT_EQ(3.0f, tr->speedTarget);
  EXPECT_EQ(SMOKE_DIESEL, gTrails[0].exhaust);
  EXPECT_EQ(CAR_SWITCHER1, tr->frontCar->type);
  EXPECT_EQ(CAR_BOXCAR1, tr->backCar->type);
  // The second list laid the whole train out again from the first car, on track 2.
  EXPECT_FLOAT_EQ(1000.0f, Truck(tr->cars[0]->pos0).y);
  EXPECT_FLOAT_EQ(1000.0f, Truck(tr->cars[1]->pos0).y);
}

// ---------------------------------------------------------------------------------------------
// Limits

TEST_F(TrainConfig, AFourthAndFifthTrainAreSkippedWithAWarningAndReadingGoesOn) {
  Line();
  std::string out;
  const std::string trains =
      TrainXml(-1, {"BoxCar1"}) + TrainXml(-1, {"BoxCar2"}) + TrainXml(-1, {"BoxCar3"}) +
      TrainXml(-1, {"BoxCar4"}, "<Speed>9</Speed>") + TrainXml(-1, {"Caboose1", "FlatCar1"});
  // Skipping a train is not an error. The parser reads past the surplus train to its end and
  // carries on, so the file as a whole still succeeds.
  ASSERT_EQ(1, Parse(trains, &out));
  EXPECT_EQ(2u, LinesWith(out, "WARNING:").size()) << out;
  EXPECT_EQ(0u, LinesWith(out, "failed to parse").size()) << out;
  EXPECT_EQ(3, AllocatedTrainCnt());
  // The skipped trains name three more cars between them, and none of these may take a car slot.
  EXPECT_EQ(3, CarsInUse());
  for (int t = 0; t < TRAIN_MAX; t++) {
    ASSERT_EQ(1, gTrainList[t].carCnt);
    // This relies on the box car types having consecutive numbers: slot t must hold CAR_BOXCAR1 +
    // t, which also shows that no surplus train overwrote an earlier one.
    EXPECT_EQ(static_cast<uint32_t>(CAR_BOXCAR1 + t), gTrainList[t].cars[0]->type);
    // The fourth train asks for a speed of 9. Its settings must be dropped with it and not end up
    // in one of the three real trains.
    EXPECT_EQ(0.0f, gTrainList[t].speedTarget);
  }
}

TEST_F(TrainConfig, AFourthTrainRunningToTheEndOfTheDataFailsTheFile) {
  Line();
  std::string out;
  const std::string text =
      ConfigXml(TrainXml(-1, {"BoxCar1"}) + TrainXml(-1, {"BoxCar2"}) + TrainXml(-1, {"BoxCar3"}));
  // The text is cut just before the closing TrainList tag and an unfinished fourth train is put in
  // its place, so the skipping runs out of data while it is still looking for that train's end.
  FeedText(text.substr(0, text.find("</TrainList>")) + "<Train><TrackID>1</TrackID><CarList>");
  CaptureStdoutBegin();
  EXPECT_EQ(0, ParseTrainCarConfig());
  out = CaptureStdoutEnd();
  EXPECT_EQ(1u, LinesWith(out, "WARNING:").size()) << out;
  // The train is being skipped, not parsed, so the failure is reported by the top level alone,
  // with no line from ParseTrain() or ParseCarList().
  EXPECT_EQ(std::vector<std::string>{"ParseTrainCarConfig() failed to parse."},
            LinesWith(out, "failed to parse"));
  EXPECT_EQ(3, AllocatedTrainCnt());
}

TEST_F(TrainConfig, AThirtiethCarOfATrainAndAFiftyFirstCarAreNotAdded) {
  Line(20000.0f);
  std::string out;
  const std::vector<std::string> cars31(31, "FlatCar1");
  ASSERT_EQ(1, Parse(TrainXml(-1, cars31), &out));
  EXPECT_EQ(TRAIN_CAR_MAX, gTrainList[0].carCnt);
  // One warning for each refused car: with room for 29, the 30th and the 31st of the list are
  // turned away.
  EXPECT_EQ(2u, LinesWith(out, "WARNING:").size()) << out;
  // A car refused for want of room in its train must not keep a slot in the shared car table.
  EXPECT_EQ(TRAIN_CAR_MAX, CarsInUse());

  InitModules();
  Line(20000.0f);
  // 29 + 21 cars fill the table; the third train's cars find no slot.
  const std::string trains = TrainXml(-1, std::vector<std::string>(29, "BoxCar1")) +
                             TrainXml(-1, std::vector<std::string>(21, "BoxCar2")) +
                             TrainXml(-1, {"Engine1_Red", "Caboose1", "BoxCar3"});
  // The first two trains take 29 + 21 = 50 slots, which is CAR_MAX. The third train is within its
  // own limit, so here it is the shared table that refuses its three cars, and the file still
  // parses.
  ASSERT_EQ(1, Parse(trains, &out));
  EXPECT_EQ(29, gTrainList[0].carCnt);
  EXPECT_EQ(21, gTrainList[1].carCnt);
  EXPECT_EQ(0, gTrainList[2].carCnt);
  EXPECT_EQ(nullptr, gTrainList[2].frontCar);
  EXPECT_EQ(CAR_MAX, CarsInUse());
  // These are the three cars of the last train. The count holds because Parse replaces the
  // contents of out; the two warnings of the first half are no longer in it.
  EXPECT_EQ(3u, LinesWith(out, "WARNING:").size()) << out;
  // Both trucks of every car that was made have a position of their own.
  EXPECT_EQ(2 * CAR_MAX, gPositionCnt);
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(TrainConfig, FailuresPrintOneLinePerLevelAsTheyUnwindAndKeepWhatWasMade) {
  // The lines are listed in the order they are printed, innermost parser first, as each level
  // reports and returns to its caller.
  struct Case {
    const char* name;
    std::string trains;  // after one good train of two cars
    std::vector<std::string> lines;
    int secondTrainCars;  // -1: no second train
  };
  const std::vector<std::string> carListDown = {"ParseCarList() failed to parse.",
                                                "ParseTrain() failed to parse.",
                                                "ParseTrainCarConfig() failed to parse."};
  const std::vector<std::string> trainDown = {"ParseTrain() failed to parse.",
                                              "ParseTrainCarConfig() failed to parse."};
  const std::vector<std::string> exhaustDown = {"ParseExhaustType() failed to parse.",
                                                "ParseTrain() failed to parse.",
                                                "ParseTrainCarConfig() failed to parse."};
  // In the first row BoxCar1 is complete and BoxCar2 breaks at its closing tag, which leaves one
  // car: a car counts once its element has been read to the end. An empty exhaust element fails
  // the file, unlike an unknown word in it, which merely gives no smoke.
  const Case cases[] = {
      {"bad closing tag of a car",
       "<Train><TrackID>-1</TrackID><CarList><Car>BoxCar1</Car><Car>BoxCar2</Cat></CarList>"
       "</Train>",
       carListDown, 1},
      {"train ends inside the car list",
       "<Train><TrackID>-1</TrackID><CarList><Car>Caboose1</Car></Train>", carListDown, 1},
      {"unknown child", "<Train><TrackID>-1</TrackID><Colour>Red</Colour></Train>", trainDown, 0},
      {"track ID is not a number", "<Train><TrackID>abc</TrackID></Train>", trainDown, 0},
      {"empty exhaust", "<Train><ExhaustType></ExhaustType></Train>", exhaustDown, 0},
      {"exhaust not closed", "<Train><ExhaustType>Steam</Exhaust></Train>", exhaustDown, 0},
      {"something other than a train",
       "<Engine>1</Engine>",
       {"ParseTrainCarConfig() failed to parse."},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitModules();
    Line();
    std::string out;
    EXPECT_EQ(0, Parse(TrainXml(-1, {"Caboose1", "Engine1_Red"}) + c.trains, &out));
    // Comparing the whole list checks the order and the number of lines together, so a level that
    // reported twice or stayed silent would show up.
    EXPECT_EQ(c.lines, LinesWith(out, "failed to parse")) << out;
    // The good train stays complete.
    ASSERT_TRUE(TrainIsAllocated(0));
    EXPECT_EQ(2, gTrainList[0].carCnt);
    EXPECT_EQ(CAR_ENGINE1_RED, gTrainList[0].frontCar->type);
    // A train that fails halfway is not given back: its slot stays taken even with no cars. When
    // the element is no Train at all, no slot is ever claimed, which the -1 stands for.
    EXPECT_EQ(c.secondTrainCars >= 0 ? 1 : 0, TrainIsAllocated(1));
    if (c.secondTrainCars >= 0) {
      EXPECT_EQ(c.secondTrainCars, gTrainList[1].carCnt);
    }
    // The 2 counts the cars of the good train. The -1 marker has to be kept out of the sum, so
    // anything not above 0 adds nothing.
    EXPECT_EQ(2 + (c.secondTrainCars > 0 ? c.secondTrainCars : 0), CarsInUse());
  }
}

TEST_F(TrainConfig, MissingTrainListEndOrRootFailsAtTheTopOnly) {
  struct Case {
    const char* name;
    std::string text;
    int trains;
  };
  const std::string good = TrainXml(-1, {"BoxCar1"});
  // The rows differ in how far the reading gets. Without the root or the TrainList it stops before
  // the first train; when just a closing tag is missing, the train before it has already been made
  // and stays.
  const Case cases[] = {
      {"no root", "<TrainList>" + good + "</TrainList>", 0},
      {"no TrainList", "<TrainCarConfig>" + good + "</TrainCarConfig>", 0},
      {"no closing TrainList", "<TrainCarConfig><TrainList>" + good + "</TrainCarConfig>", 1},
      {"no closing root", "<TrainCarConfig><TrainList>" + good + "</TrainList>", 1},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitModules();
    Line();
    // The text is fed in directly, because the enclosing elements that the other tests take for
    // granted are what varies here.
    FeedText(c.text);
    CaptureStdoutBegin();
    EXPECT_EQ(0, ParseTrainCarConfig());
    const std::string out = CaptureStdoutEnd();
    EXPECT_EQ(std::vector<std::string>{"ParseTrainCarConfig() failed to parse."},
              LinesWith(out, "failed to parse"))
        << out;
    EXPECT_EQ(c.trains, AllocatedTrainCnt());
  }
}

// ---------------------------------------------------------------------------------------------
// Loading from a folder

TEST_F(TrainConfig, LoadingReplacesEveryTrainAndAMissingFileLeavesNone) {
  Line();
  const std::string three = TrainXml(-1, {"BoxCar1", "Engine1_Red"}) + TrainXml(-1, {"Caboose1"}) +
                            TrainXml(-1, {"Switcher1"});
  WriteFile(lib_ + "Config/TrainCarMngr.xml", ConfigXml(three));
  CaptureStdoutBegin();
  LoadTrainCarConfig(lib_.c_str());
  std::string out = CaptureStdoutEnd();
  EXPECT_EQ("", out);
  EXPECT_EQ(3, AllocatedTrainCnt());
  // Two cars in the first train and one in each of the others.
  EXPECT_EQ(4, CarsInUse());

  const std::string layout = temp_ + "Layouts/Small.layout/";
  WriteFile(layout + "Config/TrainCarMngr.xml",
            ConfigXml(TrainXml(-1, {"MarsCoach"}, "<Speed>5</Speed>")));
  CaptureStdoutBegin();
  LoadTrainCarConfig(layout.c_str());
  out = CaptureStdoutEnd();
  // One train is left and not four: loading empties the train table first and does not add to it.
  // The cars of the old trains go back as well, as the next count shows.
  EXPECT_EQ(1, AllocatedTrainCnt());
  EXPECT_EQ(1, CarsInUse());
  EXPECT_EQ(CAR_MARSCOACH, gTrainList[0].cars[0]->type);
  EXPECT_FLOAT_EQ(5.0f, gTrainList[0].speedTarget);

  const std::string nowhere = temp_ + "Layouts/Gone.layout/";
  CaptureStdoutBegin();
  LoadTrainCarConfig(nowhere.c_str());
  out = CaptureStdoutEnd();
  // The folder and the relative path are simply joined, so the folder passed in has to end with a
  // slash.
  EXPECT_EQ("LoadTrainCarConfig() Failure: Could not open " + nowhere + "Config/TrainCarMngr.xml\n",
            out);
  // The old train goes even though there is nothing to replace it, so a failed load never leaves
  // the trains of the previous layout running.
  EXPECT_EQ(0, AllocatedTrainCnt());
  EXPECT_EQ(0, CarsInUse());
  for (int t = 0; t < TRAIN_MAX; t++) {
    EXPECT_EQ(0.0f, GetTrainSpeedTarget(t));
    EXPECT_EQ(0, TrainIsActive(t));
  }
}

TEST_F(TrainConfig, StartingTheModuleResetsTheSmokeAndReadsTheLibraryConfiguration) {
  WriteFile(lib_ + "Config/TrainCarMngr.xml",
            ConfigXml(TrainXml(-1, {"Caboose1", "Engine1_Yellow"},
                               "<Speed>2</Speed><ExhaustType>Diesel</ExhaustType>")));
  // Trails as an earlier layout left them.
  for (int t = 0; t < TRAIN_MAX; t++) {
    gTrails[t].exhaust = SMOKE_STEAM;
    gTrails[t].active = 1;
  }
  // Values other than 0, so that the checks at the end can tell a reset from a variable that was
  // never touched.
  gViewType = 2;
  gCurrentTrain = 1;
  CaptureStdoutBegin();
  InitTrainCarMngr(2);
  const std::string out = CaptureStdoutEnd();
  // The output is searched for configuration messages instead of being compared with an empty
  // string, so that other modules' messages during the start do not fail the test.
  EXPECT_TRUE(LinesWith(out, "TrainCarConfig").empty()) << out;
  EXPECT_TRUE(LinesWith(out, "LoadTrainCarConfig").empty()) << out;
  EXPECT_EQ(1, AllocatedTrainCnt());
  EXPECT_EQ(2, gTrainList[0].carCnt);
  EXPECT_FLOAT_EQ(2.0f, gTrainList[0].speedTarget);
  // The smoke reset has to come before the configuration is read. The other way round it would
  // wipe out the Diesel setting and the active flag of the first train.
  EXPECT_EQ(SMOKE_DIESEL, gTrails[0].exhaust);
  EXPECT_EQ(1u, gTrails[0].active);
  for (int t = 1; t < TRAIN_MAX; t++) {
    EXPECT_EQ(SMOKE_NONE, gTrails[t].exhaust) << t;
    EXPECT_EQ(0u, gTrails[t].active) << t;
  }
  EXPECT_EQ(0, gViewType);
  EXPECT_EQ(0, CurrentTrain());
}

// ---------------------------------------------------------------------------------------------
// Changing a car's type

using TrainCarType = TrainTest;

TEST_F(TrainCarType, TheSelectedCarAdvancesThroughItsCycle) {
  struct Case {
    const char* from;
    const char* to;
    int exhaust;  // the train's smoke afterwards; 9 = left as it was
  };
  // Two closed cycles are covered. Box cars lead to flat cars, the caboose, the place holder and
  // back to BoxCar1; steam engines lead to the switchers and back to Engine1_Blue. The second
  // cycle also sets the smoke to suit the new type. The last four rows belong to neither cycle and
  // stay as they are.
  const Case cases[] = {
      {"BoxCar1", "BoxCar2", 9},
      {"BoxCar4", "FlatCar1_Empty", 9},
      {"FlatCar1_Empty", "FlatCar1_Stakes", 9},
      {"FlatCar1_Stakes", "FlatCar1_Crates", 9},
      {"FlatCar1_Timber", "Caboose1", 9},
      {"Caboose1", "NullCar", 9},
      {"NullCar", "BoxCar1", 9},
      {"Engine1_Blue", "Engine1_Red", SMOKE_STEAM},
      {"Engine1_Yellow", "Switcher1", SMOKE_DIESEL},
      {"Switcher1", "Switcher2", SMOKE_DIESEL},
      {"Switcher2", "Engine1_Blue", SMOKE_STEAM},
      {"FlatCar1", "FlatCar1", 9},
      {"MarsTanker", "MarsTanker", 9},
      {"MarsEngine1", "MarsEngine1", 9},
      {"MarsCoach", "MarsCoach", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    InitModules();
    Line();
    // The car under test behind a box car, selected.
    ASSERT_EQ(1, Parse(TrainXml(-1, {"BoxCar1", c.from})));
    Train* tr = &gTrainList[0];
    // The selection starts at car 0, so one step puts it on the car under test.
    TrainSelectNextCar(0);
    ASSERT_EQ(1, tr->selCar);
    gTrails[0].exhaust = 9;
    Car* car = tr->cars[1];
    // Nudged off its place: a change lays the train out again, no change leaves it.
    PositionMove(car->pos0, 7.0f);
    PositionMove(car->pos1, 7.0f);
    const float before = Truck(car->pos0).x;
    TrainCarChangeType(0);
    const int to = CarTypeByName(c.to);
    EXPECT_EQ(to, static_cast<int>(car->type));
    EXPECT_EQ(c.exhaust, gTrails[0].exhaust);
    const CarDef& head = gCarDefList[CAR_BOXCAR1];
    const CarDef& now = gCarDefList[to];
    // The head car's first truck is at 0, so its centre is at half its truck distance. Half of
    // both coupled lengths leads to the next centre, and half the new truck distance back to its
    // first truck. For Engine1_Red behind the box car that is 62.5 + (200 + 180) / 2 - 45 = 207.5.
    const float laidOut = (head.coupledLen + head.truckDist + now.coupledLen - now.truckDist) / 2;
    // Wrapping one side in std::string makes this compare the text; two char pointers would be
    // compared by address. Where the type is unchanged, the car must still be off its place by the
    // 7 it was nudged.
    EXPECT_FLOAT_EQ(std::string(c.from) == c.to ? before : laidOut, Truck(car->pos0).x);
    // Front and back follow the new type.
    EXPECT_EQ(to == CAR_NULLCAR ? tr->cars[0] : car, tr->frontCar);
    EXPECT_EQ(tr->cars[0], tr->backCar);
  }
}

TEST_F(TrainCarType, SelectionWrapsAndAnEmptyOrUnknownTrainChangesNothing) {
  Line();
  ASSERT_EQ(1, Parse(TrainXml(-1, {"BoxCar1", "BoxCar2", "BoxCar3"})));
  // Three cars, so the third step wraps from 2 to 0. The fourth leaves car 1 selected, which is
  // the one the type change below acts on.
  const int expected[] = {1, 2, 0, 1};
  for (int e : expected) {
    TrainSelectNextCar(0);
    EXPECT_EQ(e, gTrainList[0].selCar);
  }
  TrainCarChangeType(0);
  EXPECT_EQ(CAR_BOXCAR3, gTrainList[0].cars[1]->type);
  // Slots that hold no train, or no such slot.
  TrainCarChangeType(1);
  // These two values lie directly outside the valid slots 0 to TRAIN_MAX - 1, one on each side.
  TrainCarChangeType(-1);
  TrainCarChangeType(TRAIN_MAX);
  EXPECT_EQ(CAR_BOXCAR1, gTrainList[0].cars[0]->type);
  EXPECT_EQ(CAR_BOXCAR3, gTrainList[0].cars[2]->type);
}

}  // namespace
