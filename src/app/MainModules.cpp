// MainModules: the modules' start-up order. The vertex tables are emptied first, since the
// modules after them build their fixed geometry into them; then the timers and transition floats
// (trains take smoothed values and glides), the track network, wheels, smoke trails (table 5),
// trains and cars (table 2), scenery (tables 3, 4 and 5), the XML scanner, the track plan reader
// and last the layout models (table 1).
#include "MainModules.h"

#include "ModelMngr.h"
#include "OSTimerUtils.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"
#include "XMLScanner.h"

void InitMyModules(int withModels) {
  InitVertexMngr();
  InitOSTimerUtils();
  InitTransitionMngr();
  InitTrackMngr(0);
  InitWheelMngr();
  SmokeMngrInit(5);
  InitTrainCarMngr(2);
  InitSceneryMngr(3, 4, 5);
  InitXMLScanner(0);
  InitSLIFParser();
  if (withModels) ModelMngrInit(1);
}
