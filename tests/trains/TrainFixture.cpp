/*
 * Builds the surroundings a train test runs in and feeds it configurations as text. SetUp makes a
 * temporary folder, points the program path into it and starts the modules. A test can then lay
 * track with Line, while Parse wraps its Train elements in a full configuration, runs the parser
 * on it and hands back the result. Trains and cars end up in the modules' global tables, which the
 * counting helpers scan slot by slot.
 */
#include "TrainFixture.h"

#include <sstream>

#include "MainModules.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"

Point3D P(float x, float y, float z) { return Point3D{x, y, z}; }

void Straight(int id, Point3D a, Point3D b) { AddSectionStraight(id, &a, &b); }

Point3D Truck(const Position* pos) {
  Point3D p = {0.0f, 0.0f, 0.0f};
  PositionGetPoint(&p, pos);
  return p;
}

std::string TrainXml(int trackID, const std::vector<std::string>& cars, const std::string& extra,
                     bool noTrack) {
  std::ostringstream s;
  s << "<Train>";
  // A TrackID of -1 is still written out; only noTrack drops the element, so a test can tell a
  // missing ID from a negative one.
  if (!noTrack) s << "<TrackID>" << trackID << "</TrackID>";
  s << extra << "<CarList>";
  for (const std::string& c : cars) s << "<Car>" << c << "</Car>";
  s << "</CarList></Train>\n";
  return s.str();
}

std::string ConfigXml(const std::string& trains) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainCarConfig>\n<TrainList>\n" + trains +
         "</TrainList>\n</TrainCarConfig>\n";
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& needle) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

int AllocatedTrainCnt() {
  int n = 0;
  for (int t = 0; t < TRAIN_MAX; t++) n += TrainIsAllocated(t);
  return n;
}

int CarsInUse() {
  int n = 0;
  for (int c = 0; c < CAR_MAX; c++) n += gCarList[c].id != 0 ? 1 : 0;
  return n;
}

void TrainTest::SetUp() {
  // The names are joined without a separator, so temp_ has to end with a slash. The program path
  // is set before the modules start.
  temp_ = MakeTempFolder();
  lib_ = temp_ + "Ferrovane-Library/";
  SetAppPathFromProgram((temp_ + "Ferrovane").c_str());
  InitModules();
}

void TrainTest::TearDown() {
  CloseTextFeed();
  RemoveTree(temp_);
}

void TrainTest::InitModules() {
  CaptureStdoutBegin();  // the library has no configurations: failure lines
  InitMyModules(0);
  CaptureStdoutEnd();
}

void TrainTest::Line(float length) {
  Straight(1, P(0, 0), P(length, 0));
  EndTrackLayout();
}

int TrainTest::Parse(const std::string& trains, std::string* out) {
  FeedText(ConfigXml(trains));
  CaptureStdoutBegin();
  const int ok = ParseTrainCarConfig();
  const std::string text = CaptureStdoutEnd();
  if (out) *out = text;
  return ok;
}

int TrainTest::RunningTrain(const std::vector<std::string>& cars) {
  // A failed parse is recorded without ending the test. If no train was made, slot 0 is returned
  // so the caller still has a usable index.
  EXPECT_EQ(1, Parse(TrainXml(-1, cars, "<Active>1</Active>")));
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (TrainIsAllocated(t)) return t;
  }
  ADD_FAILURE() << "no train was made";
  return 0;
}
