// Shared set-up of the train tests: the modules initialised as opening a layout does, over a
// library folder of the test's own, plus small helpers to build track, read a train-car
// configuration from text and look at cars.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackMngr.h"
#include "TrainCarMngr.h"

Point3D P(float x, float y, float z = 0.0f);
void Straight(int id, Point3D a, Point3D b);

// The point of a truck position (3 above the track).
Point3D Truck(const Position* pos);

// One Train element: a TrackID (none when noTrack), the given extra children, then the cars.
std::string TrainXml(int trackID, const std::vector<std::string>& cars,
                     const std::string& extra = "", bool noTrack = false);
// A whole configuration file around the given Train elements.
std::string ConfigXml(const std::string& trains);

// The lines of text that contain needle, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle);

int AllocatedTrainCnt();
int CarsInUse();

class TrainTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every module initialised again in the program's order (no network, no trains).
  void InitModules();
  // One straight of the given length from the origin along +x with track ID 1, network done.
  void Line(float length = 4000.0f);
  // Reads the Train elements as a configuration; the printed text goes to *out when given.
  int Parse(const std::string& trains, std::string* out = nullptr);
  // A single active train of these cars on track 1 from its start (TrackID -1, heading +x).
  int RunningTrain(const std::vector<std::string>& cars);

  std::string temp_;  // temporary folder holding the program path and the library
  std::string lib_;   // the library folder, ending with "/"
};
