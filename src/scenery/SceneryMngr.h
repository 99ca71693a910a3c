// SceneryMngr: everything around the track. The terrain height grid (filled by the track plan)
// and its lit triangle strips, the display modes' surrounds (table skirt, plane and shore,
// valley and crater rings), the sky dome, the water, the eight billboards and the focal
// marker; the SceneryConfig file and the colour, texture and mode settings.
// Geometry goes into three vertex tables handed over at initialisation: two for the terrain
// grid, one for everything else. All of it is rebuilt each time a layout is opened.
#pragma once

#include <cstdint>

#include "MathUtils.h"

constexpr int ZVAL_MAX = 2000000;
constexpr int GROUND_TEXTURE_CNT = 5;
constexpr int WATER_TEXTURE_CNT = 3;
constexpr int BILLBOARD_CNT = 8;
constexpr int SURROUND_RINGS = 4;
// Triangles of the valley rings whose boxes the water's region keeps (any square terrain
// that fits ZVAL_MAX gives fewer).
constexpr int RING_BOX_MAX = 65536;
constexpr int SCENERY_CONFIG_PATH_SIZE = 256;

enum SceneryMode {
  SCENERY_TABLE = 0,
  SCENERY_PLANE = 1,
  SCENERY_OCEAN = 2,
  SCENERY_VALLEY_DRY = 3,
  SCENERY_VALLEY_LAKE = 4,
  SCENERY_CRATER = 5,
};

extern int16_t zValList[ZVAL_MAX];
extern int32_t gRowCnt, gColCnt;
extern float gGridSize;
extern float gLayoutWid, gLayoutHgt;
extern Point3D gCenterPnt;
extern int32_t gSceneryMode;
extern float gSceneryColor[4];
extern int32_t gDarkenSlopes;
extern uint32_t gGroundTID, gWaterTID;
extern float gWaterHgt, gWaterHgtMin, gWaterHgtMax, gWaterHgtDelta, gWaterHorOffset;
extern Point3D gBillboardPos;
extern int32_t gBillboardIsVisible;
extern uint32_t gGridVT1, gGridVT2, gMiscVT;
extern int32_t gSceneryTableID, gSceneryPlaneID, gSceneryShoreID;
extern int32_t gSceneryValleyID[SURROUND_RINGS], gSceneryCraterID[SURROUND_RINGS];
extern int32_t gTerrainGroupID1, gTerrainGroupID2;
extern int32_t gSkySegmentID, gWaterPlaneID, gVerticalLineID;
extern int32_t gBillboardID[BILLBOARD_CNT][3];
extern float gCloudAng;
extern int64_t gSceneryFrameCnt;
extern const char* const gGroundTextureList[GROUND_TEXTURE_CNT];
extern const char* const gWaterTextureList[WATER_TEXTURE_CNT];

// ---- Configuration and terrain grid

// Empties the grid, stores the tables, builds billboards, sky, marker, ground and water planes,
// resets water and billboard, and reads the library's default SceneryConfig.
void InitSceneryMngr(uint32_t vt1, uint32_t vt2, uint32_t vtMisc);
// Reads folder + "/Config/SceneryMngr.xml".
void LoadSceneryConfig(const char* folder);
int ParseSceneryConfig();
// Grid of rows x columns spaced gridSize, for a layout width x height; fatal when the grid
// does not fit the height table (or is negative).
void ScenerySetSize(int rows, int columns, float gridSize, float width, float height);
// Stores point's z lowered by 5 (the caller's point too) as the height of (row, column).
void SceneryAddPoint(Point3D* point, int row, int column);
// Builds terrain strips and surrounds, then applies the ground colour (uploads the tables).
void SceneryPrepareTerrain(float a, float b, float c);
// Height of the grid point at or below-left of (x, y); 0 for an empty grid.
float SceneryGetHeight(float x, float y);
// Mean of all grid heights; 0 for an empty grid.
float SceneryAverageHeight();
Point3D SceneryCenterPnt();
// The highest terrain grid point in or next to the rectangle (-1e30 without a terrain).
float SceneryTerrainMaxIn(float x0, float y0, float x1, float y1);
void ScenerySetMode(int mode);
// Recolours all ground geometry (shaded when slope darkening is on) and uploads the tables.
void ScenerySetColor(const float* clr);
void SceneryToggleDarkenSlopes();
void ScenerySetGroundTexture(int index);
void ScenerySetWaterTexture(int index);
void SceneryToggleDrawBillbaord();
// Terrain strips of both grid tables.
void SceneryDefineTerrainGeometry();
// Appends the terrain vertex of (row, column) in colour to the open polygon of table.
void SceneryDefineTerrainVertex(uint32_t table, int row, int column, const float* clr);

// ---- Display modes

void SceneryDrawAll();
void SceneryDefineShoreGeometry();
void SceneryDefineCraterGeometry();
void SceneryDefineValleyGeometry();
void SceneryDefineTableGeometry();
int32_t SceneryDefineBigHorizPlane(const float* clr, float size, float height, float normalZ);
void SceneryDefineTaperVertexPair(int row, int column, const float* clr, const float* outerClr,
                                  const Vector3D* outerNrm, const Point3D* center, float distance,
                                  float height);
void SceneryDefineRadialVertexPair(int row, int column, const Point3D* center,
                                   const Vector3D* innerNrm, const Vector3D* outerNrm,
                                   float innerDist, float outerDist, float innerHgt,
                                   float outerHgt);

// ---- Sky, water, billboards, focal marker

void SceneryDefineSkyGeometry(uint32_t tid, int n, float start, float step);
void SceneryDefineBillboardGeometry(int index, uint32_t tid);
void SceneryDefineFocalMarker(uint32_t table);
void SceneryDrawSkyDome();
void SceneryDrawWater();
// Under the current matrices, the window rectangle (x, y, width, height) outside which no water
// can show: 1 with the rectangle (width or height 0: none shows), or 0 when water may show
// anywhere (a display mode without the valley, a camera outside the sky dome).
int SceneryWaterRegion(int* rect);
// Forgets the water's region and the valley rings' boxes (a new layout or terrain).
void SceneryWaterRegionReset();
// Keeps the box and highest point of every triangle of the valley rings, for the water's
// region of every frame; called once the rings are built.
void SceneryWaterRegionKeepRings();
void SceneryDrawBillboard(int index);
void SceneryDrawFocalMarker(const Point3D* point);
float ScenerySkyDomeRadius();
void ScenerySetWaterHeight(float factor, float offset);
