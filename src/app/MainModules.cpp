// MainModules: the modules' start-up order. The vertex tables are emptied first, since the
// modules after them build their fixed geometry into them; then the timers and transition floats
// (trains take smoothed values and glides), the track network, wheels, smoke trails (table 5),
// trains and cars (table 2), scenery (tables 3, 4 and 5), the XML scanner, the track plan reader
// and last the layout models (table 1). Also the frame's lighting, shared with the designer.
#include "MainModules.h"

#include <GL/gl.h>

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

// ---------------------------------------------------------------------------------------------
// Lighting: the frame's, and the designer's, which lights its models the same way

void InitLighting() {
  static const GLfloat specular[] = {0.1f, 0.1f, 0.1f, 1.0f};
  static const GLfloat lightAmbient[] = {0.2f, 0.2f, 0.2f, 0.0f};
  static const GLfloat lightSpecular[] = {0.2f, 0.2f, 0.2f, 0.0f};
  glClearColor(0.3f, 0.3f, 0.3f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 0.95f);
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  glLineWidth(3.0f);
}

void LightPlace() {
  static const GLfloat lightPos[] = {0.2f, 0.1f, 1.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
}
