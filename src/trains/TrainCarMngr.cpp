// TrainCarMngr, trains and cars: records, car types, type cycles, the configuration file.
// Rules: trains and cars are handed out by slot; a fourth train, a thirtieth car of a train
// and a fifty-first car are not made (a "WARNING:" line each). Every configuration load
// empties both tables first. A car's two truck positions come from the track module.
#include "TrainCarMngr.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "FileFeeder.h"
#include "OSFileMngr.h"
#include "SmokeMngr.h"
#include "SoundMngr.h"
#include "XMLParser.h"
#include "XMLScanner.h"

// Keeps trains and cars in two fixed tables and fills them from an XML configuration.
// LoadTrainCarConfig empties the tables, feeds the file to the scanner and calls
// ParseTrainCarConfig, which claims a slot for a Train element and hands the slot index down to
// ParseTrain and ParseCarList. Cars come from one table shared by the trains and are linked both
// ways with their train. Whenever a car list or a car type changes, the positions are regenerated
// and the front and back cars chosen again. Car definitions must be built before a car is made, as
// its truck spacing is read from them.
Train gTrainList[TRAIN_MAX];
Car gCarList[CAR_MAX];
CarDef gCarDefList[CAR_TYPE_CNT];
int gCurrentTrain = 0;
int gViewType = 0;
uint32_t gTrainModuleVT = 2;

// Indexed by CarType, so the order must match the enum; CarTypeByName returns the index found here
// as the type number.
const char* const gCarTypeNames[CAR_TYPE_CNT] = {
    "BoxCar1",         "BoxCar2",        "BoxCar3",         "BoxCar4",          "FlatCar1",
    "FlatCar1_Crates", "FlatCar1_Empty", "FlatCar1_Stakes", "FlatCar1_Timber",  "Caboose1",
    "Engine1_Blue",    "Engine1_Red",    "Engine1_Yellow",  "Switcher1",        "Switcher2",
    "MarsEngine1",     "MarsEngine2",    "MarsEngine3",     "MarsFlatCarEmpty", "MarsFlatCarRocks",
    "MarsTanker",      "MarsHopper",     "MarsCoach",       "NullCar"};

// The cycle TrainCarChangeType steps through: 3 (BoxCar4) is followed by 6 (FlatCar1_Empty), and
// 23 (NullCar) wraps to 0. Types in neither this list nor gEngTypeList keep their type.
const uint32_t gCarTypeList[CAR_TYPE_LIST_SIZE] = {0, 1, 2, 3, 6, 7, 5, 8, 9, 23};
const int gCarTypeListSize = CAR_TYPE_LIST_SIZE;
// Each row holds a car type, its exhaust, the colour of its flag and the flag's group, which stays
// 0 until TrainGeometryInit builds it.
EngType gEngTypeList[ENG_TYPE_LIST_SIZE] = {{10, 0, {0.0f, 0.0f, 1.0f, 1.0f}, 0},
                                            {11, 0, {1.0f, 0.0f, 0.0f, 1.0f}, 0},
                                            {12, 0, {1.0f, 1.0f, 0.0f, 1.0f}, 0},
                                            {13, 1, {1.0f, 0.5f, 0.0f, 1.0f}, 0},
                                            {14, 1, {0.0f, 1.0f, 0.0f, 1.0f}, 0}};
const int gEngTypeListSize = ENG_TYPE_LIST_SIZE;

constexpr int TRAIN_WORD_SIZE = 64;
constexpr int TRAIN_CONFIG_PATH_SIZE = 512;

// Builders of the geometry file.
void TrainGeometryInit(uint32_t table);

static int TrainIndexValid(int t) { return t >= 0 && t < TRAIN_MAX; }

// Zeroing sets every id to 0, which is what marks a slot as free. Both tables go together because
// trains point to cars and cars point back to their train.
static void EmptyTrainsAndCars() {
  std::memset(gTrainList, 0, sizeof(gTrainList));
  std::memset(gCarList, 0, sizeof(gCarList));
}

void InitTrainCarMngr(uint32_t table) {
  gTrainModuleVT = table;
  std::memset(gCarDefList, 0, sizeof(gCarDefList));
  EmptyTrainsAndCars();
  gCurrentTrain = 0;
  gViewType = 0;
  // Must run before the configuration is loaded: it fills gCarDefList, from which AllocCarRec
  // takes the truck distance.
  TrainGeometryInit(table);
  // Comes before the load as well, since ParseTrain switches smoke on for the trains it reads and
  // this loop would switch it off again.
  for (int t = 0; t < TRAIN_MAX; t++) {
    SmokeTrailSetType(t, -1);
    SmokeTrailSetActive(t, 0);
  }
  LoadTrainCarConfig(GetLibPath());
}

int CarTypeByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < CAR_TYPE_CNT; i++) {
    if (std::strcmp(gCarTypeNames[i], name) == 0) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Allocation

int AllocTrainRec() {
  for (int t = 0; t < TRAIN_MAX; t++) {
    Train* tr = &gTrainList[t];
    if (tr->id != 0) continue;
    std::memset(tr, 0, sizeof(*tr));
    tr->id = t + 1;
    tr->accel = 0.03f;
    tr->forward = 1;
    tr->focalFrac = NewTransFloat(0, "tFocalFrac", 3.0f, 0.05f, 0.05f, 0.95f);
    for (int i = 0; i < TRAIN_ANG_SMOOTHERS; i++) tr->angSmooth[i] = NewSmoothedValue(15);
    return t;
  }
  return TRAIN_MAX;
}

Car* AllocCarRec(uint32_t type, int trackID, int reverse) {
  if (type >= CAR_TYPE_CNT) return nullptr;
  for (int c = 0; c < CAR_MAX; c++) {
    Car* car = &gCarList[c];
    if (car->id != 0) continue;
    std::memset(car, 0, sizeof(*car));
    car->id = c + 1;
    car->type = type;
    car->pos0 = PositionAdd(trackID, reverse);
    car->pos1 = PositionAdd(trackID, reverse);
    // Both trucks start at the same point, and pos1 is then moved ahead by the truck distance, 125
    // for a BoxCar1. A NullCar has distance 0, so its two positions coincide.
    PositionMove(car->pos1, gCarDefList[type].truckDist);
    return car;
  }
  std::printf("WARNING: AllocCarRec() all %d cars are in use; car not added.\n", CAR_MAX);
  return nullptr;
}

int AddTrainCar(int train, uint32_t type, int trackID, int reverse) {
  if (!TrainIndexValid(train)) return 0;
  Train* tr = &gTrainList[train];
  // Tested before AllocCarRec, which would otherwise use up a car slot and two positions for a car
  // that no train holds.
  if (tr->carCnt >= TRAIN_CAR_MAX) {
    std::printf("WARNING: AddTrainCar() train %d already has %d cars; car not added.\n", train + 1,
                TRAIN_CAR_MAX);
    return 0;
  }
  Car* car = AllocCarRec(type, trackID, reverse);
  if (!car) return 0;
  car->train = tr;
  tr->cars[tr->carCnt++] = car;
  return 1;
}

void TrainSelectNextCar(int train) {
  if (!TrainIndexValid(train)) return;
  Train* tr = &gTrainList[train];
  tr->selCar += 1;
  // Wraps after the last car; a train without cars goes back to 0.
  if (tr->selCar >= tr->carCnt) tr->selCar = 0;
}

// Cars are stored from the rear to the front, so the first one that is not a NullCar is the back
// car and the last such one the front car. A single real car is both; with none, both stay null.
void TrainSetFrontAndBack(int train) {
  if (!TrainIndexValid(train)) return;
  Train* tr = &gTrainList[train];
  tr->frontCar = nullptr;
  tr->backCar = nullptr;
  for (int i = 0; i < tr->carCnt; i++) {
    if (tr->cars[i]->type == CAR_NULLCAR) continue;
    if (!tr->backCar) tr->backCar = tr->cars[i];
    tr->frontCar = tr->cars[i];
  }
}

void TrainCarChangeType(int train) {
  if (!TrainIndexValid(train)) return;
  Train* tr = &gTrainList[train];
  if (tr->selCar < 0 || tr->selCar >= tr->carCnt) return;
  Car* car = tr->cars[tr->selCar];
  int changed = 0;
  // The test of changed ends the search after one step. Without it the next pass would find the
  // new type in the list and move the car on again.
  for (int i = 0; i < gCarTypeListSize && !changed; i++) {
    if (gCarTypeList[i] == car->type) {
      car->type = gCarTypeList[(i + 1) % gCarTypeListSize];
      changed = 1;
    }
  }
  for (int k = 0; k < gEngTypeListSize && !changed; k++) {
    if (gEngTypeList[k].type == car->type) {
      const EngType* next = &gEngTypeList[(k + 1) % gEngTypeListSize];
      car->type = next->type;
      // Smoke and sound follow the new engine: going from type 12 to 13 turns exhaust 0 into 1,
      // and 14 wraps to type 10 with exhaust 0.
      SmokeTrailSetType(train, static_cast<int>(next->exhaust));
      SoundSetEngineBuffer(train, static_cast<int>(next->exhaust));
      changed = 1;
    }
  }
  if (!changed) return;
  // Types differ in length, so the cars need new places; a change to or from NullCar can also move
  // the front or back car.
  TrainRegenCarPositions(train);
  TrainSetFrontAndBack(train);
}

int TrainIsAllocated(int train) { return TrainIndexValid(train) && gTrainList[train].id > 0; }
int TrainIsActive(int train) { return TrainIndexValid(train) && gTrainList[train].active; }
int CurrentTrain() { return gCurrentTrain; }
void SetCurrentTrain(int train) {
  if (TrainIndexValid(train)) gCurrentTrain = train;
}

// ---------------------------------------------------------------------------------------------
// The configuration file

static int ParseExhaustType(int train) {
  char word[TRAIN_WORD_SIZE];
  if (!XMLParseString("ExhaustType", word, sizeof(word))) {
    std::printf("ParseExhaustType() failed to parse.\n");
    return 0;
  }
  // An unknown word is no parse error; the smoke type becomes -1, the value InitTrainCarMngr
  // starts with.
  int exhaust = -1;
  if (std::strcmp(word, "Steam") == 0) exhaust = 0;
  if (std::strcmp(word, "Diesel") == 0) exhaust = 1;
  SmokeTrailSetType(train, exhaust);
  return 1;
}

static int ParseCarList(int train, int trackID) {
  // The track is |trackID|; the magnitude of the most negative int does not fit an int, and
  // the largest one stands for it.
  const int track = trackID == INT_MIN ? INT_MAX : (trackID < 0 ? -trackID : trackID);
  int ok = GrabThisTag("CarList", 1);
  while (ok && MatchThisTag("Car", 1)) {
    char name[TRAIN_WORD_SIZE];
    ok = XMLParseString("Car", name, sizeof(name));
    // An unknown car name is passed over and the rest of the list is still read.
    const int type = ok ? CarTypeByName(name) : -1;
    if (type >= 0) {
      // The sign of trackID gives the direction: 12 means section 12 with reverse 1, -12 the same
      // section with reverse 0.
      AddTrainCar(train, static_cast<uint32_t>(type), track, trackID > 0 ? 1 : 0);
    }
  }
  if (ok) ok = GrabThisTag("CarList", 0);
  if (!ok) {
    std::printf("ParseCarList() failed to parse.\n");
    return 0;
  }
  TrainRegenCarPositions(train);
  TrainSetFrontAndBack(train);
  return 1;
}

static int ParseTrain(int train) {
  Train* tr = &gTrainList[train];
  SmokeTrailSetActive(train, 1);
  tr->active = 1;
  tr->speed = 0.0f;
  tr->forward = 1;
  int trackID = 0;  // until a TrackID element gives one
  int ok = GrabThisTag("Train", 1);
  // Elements may come in any order, except that CarList uses the trackID read so far, so TrackID
  // has to stand before it. An unknown element ends the parse with 0.
  while (ok) {
    if (MatchThisTag("TrackID", 1)) {
      ok = XMLParseInt("TrackID", &trackID);
    } else if (MatchThisTag("Active", 1)) {
      int v = 0;
      ok = XMLParseInt("Active", &v);
      if (ok) TrainSetActive(train, v);
    } else if (MatchThisTag("Speed", 1)) {
      float v = 0.0f;
      ok = XMLParseFloats("Speed", &v, 1);
      if (ok) {
        tr->speedTarget = 0.0f;
        TrainSetSpeed(train, 0.0f, v);
      }
    } else if (MatchThisTag("ExhaustType", 1)) {
      ok = ParseExhaustType(train);
    } else if (MatchThisTag("CarList", 1)) {
      ok = ParseCarList(train, trackID);
    } else if (MatchThisTag("Train", 0)) {
      GrabNextToken();
      return 1;
    } else {
      ok = 0;
    }
  }
  std::printf("ParseTrain() failed to parse.\n");
  return 0;
}

// Passes over a Train element that finds no free slot; 0 at the end of the data.
static int SkipTrainElement() {
  std::printf(
      "WARNING: ParseTrainCarConfig() only %d trains are run; a further train is "
      "skipped.\n",
      TRAIN_MAX);
  GrabNextToken();
  for (;;) {
    const Token* t = GrabNextToken();
    if (t->type == TOKEN_EOF) return 0;
    if (MatchThisToken(t, "</Train>", TOKEN_TAG)) return 1;
  }
}

int ParseTrainCarConfig() {
  int ok = SkipToThisTag("<TrainCarConfig>") && GrabThisTag("TrainList", 1);
  while (ok && MatchThisTag("Train", 1)) {
    // With four Train elements, the first three take slots 0 to 2; the fourth gets TRAIN_MAX and
    // is skipped, and reading goes on behind it.
    const int t = AllocTrainRec();
    ok = t < TRAIN_MAX ? ParseTrain(t) : SkipTrainElement();
  }
  if (ok) ok = GrabThisTag("TrainList", 0) && GrabThisTag("TrainCarConfig", 0);
  if (ok) return 1;
  std::printf("ParseTrainCarConfig() failed to parse.\n");
  return 0;
}

void LoadTrainCarConfig(const char* folder) {
  EmptyTrainsAndCars();
  if (!folder) return;
  char path[TRAIN_CONFIG_PATH_SIZE];
  const int len = std::snprintf(path, sizeof(path), "%sConfig/TrainCarMngr.xml", folder);
  // snprintf returns the length the whole path needs, so 512 or more means it was cut off. No
  // separator is added, so folder must end with one.
  if (len < 0 || len >= TRAIN_CONFIG_PATH_SIZE) {
    std::printf("LoadTrainCarConfig() Failure: path too long: %sConfig/TrainCarMngr.xml\n", folder);
    return;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    std::printf("LoadTrainCarConfig() Failure: Could not open %s\n", path);
    return;
  }
  InitFileFeeder(f);
  InitXMLScanner(0);
  ParseTrainCarConfig();
  std::fclose(f);
  InitFileFeeder(nullptr);
}
