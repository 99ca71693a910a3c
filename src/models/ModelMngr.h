// ModelMngr: a layout's scenery models, four sets of model entries read from the layout's
// "Models/" folders into one vertex table: two drawn in place, two flying orbits above the
// scene (only the first file's entries of those). Emptied each time a layout opens.
#pragma once

#include <cstdint>

#include "ModelParser.h"

constexpr int MODEL_SET_CNT = 4;
constexpr int MODEL_SET_ENTRY_MAX = 1000;
constexpr int MODEL_FILE_MAX = 25;

extern ModelEntry gModelSets[MODEL_SET_CNT][MODEL_SET_ENTRY_MAX];
extern int32_t gModelSetCnt[MODEL_SET_CNT];
extern float gAngle, gDistIn, gDistOut;
extern uint32_t gModelVT;

// Empties the sets, resets the orbit angle, draws new orbit distances, keeps the table.
void ModelMngrInit(uint32_t table);
// Loads sets 0 to 3 from the layout folder's "Models/" folders.
void ModelLoadAllForLayout(const char* folder);
// Loads every ".xml" file of folder (at most 25) into set.
void ModelLoadSetFromDir(const char* folder, int set);
// push 1: saves the model-view matrix and applies the entry transform; push 0: restores it.
void ModelMngrTransform(const ModelEntry* entry, int push);
// Draws sets 0 and 1 in place, advances the orbits, draws orbit X1 and orbit X2.
void ModelMngrDraw(uint32_t table);
void ModelAnimationDrawX1();
void ModelAnimationDrawX2();
// Where orbit X1 stands for the current angle.
void ModelOrbitX1Position(float* x, float* y, float* z);
