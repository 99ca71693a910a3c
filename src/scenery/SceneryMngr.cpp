// SceneryMngr, configuration and terrain grid.
// Rules:
// - The grid holds at most 2,000,000 heights (16-bit, row by row); a grid whose rows x columns
//   is larger or negative ends the program with a "FATAL ERROR:" line. Every row and column
//   index is clamped into the grid; a grid size of 0 or below reads as column / row 0.
// - The ground colour is applied to every ground polygon, shaded by the vertex normal's z
//   when slope darkening is on; applying it uploads the three scenery tables again.
// Costs: building the terrain is O(rows x columns); lookups are O(1).
#include "SceneryMngr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FileFeeder.h"
#include "OSFileMngr.h"
#include "TextureMngr.h"
#include "VertexMngr.h"
#include "XMLParser.h"
#include "XMLScanner.h"

// Keeps the terrain heights and the scenery settings in globals, reads the settings file and turns
// the heights into coloured, lit triangle strips. A layout passes through in a fixed order:
// InitSceneryMngr empties the grid and loads the settings, ScenerySetSize fixes the row and column
// counts, SceneryAddPoint stores heights using those counts, and SceneryPrepareTerrain builds the
// geometry. Height lookups read the same array, so they agree with the drawn grid points. Colour
// changes go through ScenerySetColor, which repaints geometry already built instead of rebuilding
// it.
int16_t zValList[ZVAL_MAX];
int32_t gRowCnt = 0, gColCnt = 0;
float gGridSize = 0.0f;
float gLayoutWid = 0.0f, gLayoutHgt = 0.0f;
Point3D gCenterPnt = {0.0f, 0.0f, 0.0f};
int32_t gSceneryMode = SCENERY_VALLEY_DRY;
// Red, green, blue and alpha before any slope shading. Shading is worked out from this base on
// each repaint, so switching it on and off does not darken the ground step by step.
float gSceneryColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
int32_t gDarkenSlopes = 1;
uint32_t gGroundTID = 0;
uint32_t gGridVT1 = 3, gGridVT2 = 4, gMiscVT = 5;
// -1 until SceneryDefineTerrainGeometry stores the ids of the two terrain halves.
int32_t gTerrainGroupID1 = -1, gTerrainGroupID2 = -1;

// The position in this list is the index that ScenerySetGroundTexture takes.
const char* const gGroundTextureList[GROUND_TEXTURE_CNT] = {
    "Textures/Ground/Texture1.raw", "Textures/Ground/Texture2.raw", "Textures/Ground/Texture3.raw",
    "Textures/Ground/Texture4.raw", "Textures/Ground/Texture5.raw"};
const char* const gWaterTextureList[WATER_TEXTURE_CNT] = {"Textures/Water/water1.raw",
                                                          "Textures/Water/water2.raw",
                                                          "Textures/Water/water3.raw"};

static const char* const gBillboardTextureList[BILLBOARD_CNT] = {
    "Textures/Billboard/Billboard1.raw", "Textures/Billboard/Billboard2.raw",
    "Textures/Billboard/Billboard3.raw", "Textures/Billboard/Billboard4.raw",
    "Textures/Billboard/Billboard5.raw", "Textures/Billboard/Billboard6.raw",
    "Textures/Billboard/Billboard7.raw", "Textures/Billboard/Billboard8.raw"};

static int gSceneryInitDone = 0;
constexpr int SCENERY_WORD_SIZE = 128;

// ---------------------------------------------------------------------------------------------
// Initialisation

void InitSceneryMngr(uint32_t vt1, uint32_t vt2, uint32_t vtMisc) {
  // Clears just the part of the array the previous layout used, so it has to run before the two
  // counts are zeroed. On the first call the counts are 0 and nothing is cleared, which is fine
  // because static storage starts as zeros.
  std::memset(zValList, 0,
              sizeof(int16_t) * static_cast<size_t>(gRowCnt) * static_cast<size_t>(gColCnt));
  gRowCnt = 0;
  gColCnt = 0;
  // Sand is the colour for the first call alone; later calls keep the current colour unless the
  // settings file gives another.
  if (!gSceneryInitDone) {
    std::memcpy(gSceneryColor, SAND, sizeof(gSceneryColor));
    gSceneryInitDone = 1;
  }
  gGridVT1 = vt1;
  gGridVT2 = vt2;
  gMiscVT = vtMisc;
  gTerrainGroupID1 = gTerrainGroupID2 = -1;
  SceneryWaterRegionReset();
  // These ids must be dropped before the settings are loaded: a Color tag there calls
  // ScenerySetColor, which would otherwise use ids left from the previous layout.
  gSceneryTableID = gSceneryShoreID = -1;
  for (int i = 0; i < SURROUND_RINGS; i++) gSceneryValleyID[i] = gSceneryCraterID[i] = -1;
  for (int i = 0; i < BILLBOARD_CNT; i++) {
    SceneryDefineBillboardGeometry(i, TextureGetTIDByPath(gBillboardTextureList[i]));
  }
  SceneryDefineSkyGeometry(TextureGetTIDByPath("Textures/Sky/LightClouds.raw"), 36, 0.0f, 5.0f);
  SceneryDefineFocalMarker(gMiscVT);
  gSceneryPlaneID = SceneryDefineBigHorizPlane(gSceneryColor, 20000.0f, -150.0f, 0.5f);
  gWaterPlaneID = SceneryDefineBigHorizPlane(TRANS, 20000.0f, 0.0f, 1.0f);
  gBillboardIsVisible = 0;
  gWaterHgtMin = -50.0f;
  gWaterHgtMax = 0.0f;
  gWaterHgt = -25.0f;
  gWaterTID = TextureGetTIDByPath(gWaterTextureList[0]);
  // Comes last so that values in the file replace the defaults set above, and so that a Color tag
  // also repaints the ground plane just built.
  LoadSceneryConfig(GetLibPath());
}

// ---------------------------------------------------------------------------------------------
// The SceneryConfig file

static int ParseGround() {
  // Reads child tags in whatever order they come until the closing tag; a repeated tag overrides
  // the earlier one. Each value takes effect as soon as it is read, so those before a parse error
  // stay in force. ParseWater and ParseBillBoard follow the same pattern.
  int ok = GrabThisTag("Ground", 1);
  while (ok) {
    if (MatchThisTag("Color", 1)) {
      float c[4];
      ok = XMLParseFloats("Color", c, 4);
      if (ok) ScenerySetColor(c);
    } else if (MatchThisTag("TexPath", 1)) {
      char path[SCENERY_WORD_SIZE];
      ok = XMLParseString("TexPath", path, sizeof(path));
      if (ok) gGroundTID = TextureGetTIDByPath(path);
    } else if (MatchThisTag("Ground", 0)) {
      // Steps past the closing tag so that ParseSceneryConfig sees the next section.
      GrabNextToken();
      return 1;
    } else {
      ok = 0;
    }
  }
  std::printf("ParseGround() failed to parse.\n");
  return 0;
}

static int ParseWater() {
  int ok = GrabThisTag("Water", 1);
  while (ok) {
    if (MatchThisTag("MinMax", 1)) {
      float mm[2];
      ok = XMLParseFloats("MinMax", mm, 2);
      if (ok) {
        gWaterHgtMin = mm[0];
        gWaterHgtMax = mm[1];
        // The starting level is midway between the limits: -50 and 0 give -25.
        gWaterHgt = (mm[0] + mm[1]) / 2.0f;
      }
    } else if (MatchThisTag("TexPath", 1)) {
      char path[SCENERY_WORD_SIZE];
      ok = XMLParseString("TexPath", path, sizeof(path));
      if (ok) gWaterTID = TextureGetTIDByPath(path);
    } else if (MatchThisTag("Water", 0)) {
      GrabNextToken();
      return 1;
    } else {
      ok = 0;
    }
  }
  std::printf("ParseWater() failed to parse.\n");
  return 0;
}

static int ParseBillBoard() {
  int ok = GrabThisTag("BillBoard", 1);
  while (ok) {
    if (MatchThisTag("Position", 1)) {
      float p[3];
      ok = XMLParseFloats("Position", p, 3);
      // Holds until the next ScenerySetSize, which puts the billboard at the layout centre.
      if (ok) SetPoint(&gBillboardPos, p[0], p[1], p[2]);
    } else if (MatchThisTag("Visible", 1)) {
      int v = 0;
      ok = XMLParseInt("Visible", &v);
      if (ok) gBillboardIsVisible = v != 0;
    } else if (MatchThisTag("BillBoard", 0)) {
      GrabNextToken();
      return 1;
    } else {
      ok = 0;
    }
  }
  std::printf("ParseBillBoard() failed to parse.\n");
  return 0;
}

static int ParseDispMode() {
  // The position of a word is the mode number stored in gSceneryMode, so the order must agree with
  // the SCENERY_ mode constants; "SceneryCrater" stores 5, for example.
  static const char* const kWords[] = {"SceneryTable",     "SceneryPlane",      "SceneryOcean",
                                       "SceneryValleyDry", "SceneryValleyLake", "SceneryCrater"};
  char word[SCENERY_WORD_SIZE];
  if (!XMLParseString("DispMode", word, sizeof(word))) {
    std::printf("ParseDispMode() failed to parse.\n");
    return 0;
  }
  for (int m = 0; m < 6; m++) {
    // An unknown word leaves the mode as it was, and the tag still counts as parsed.
    if (std::strcmp(word, kWords[m]) == 0) gSceneryMode = m;
  }
  return 1;
}

int ParseSceneryConfig() {
  int ok = SkipToThisTag("<SceneryConfig>");
  while (ok) {
    if (MatchThisTag("Ground", 1)) {
      ok = ParseGround();
    } else if (MatchThisTag("BillBoard", 1)) {
      ok = ParseBillBoard();
    } else if (MatchThisTag("Water", 1)) {
      ok = ParseWater();
    } else if (MatchThisTag("DispMode", 1)) {
      ok = ParseDispMode();
    } else {
      // A tag that opens no known section ends the loop with ok still set. The check below then
      // accepts it only if it is the closing SceneryConfig tag.
      break;
    }
  }
  if (ok && GrabThisTag("SceneryConfig", 0)) return 1;
  std::printf("ParseSceneryConfig() failed to parse.\n");
  return 0;
}

void LoadSceneryConfig(const char* folder) {
  if (!folder) return;
  char path[SCENERY_CONFIG_PATH_SIZE];
  const int len = std::snprintf(path, sizeof(path), "%s/Config/SceneryMngr.xml", folder);
  // snprintf returns the length the whole path needs without its terminator, so a length equal to
  // the buffer size already means the path was cut short.
  if (len < 0 || len >= SCENERY_CONFIG_PATH_SIZE) {
    std::printf("LoadSceneryConfig() Failure: path too long: %s/Config/SceneryMngr.xml\n", folder);
    return;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    std::printf("LoadSceneryConfig() Failure: Could not open %s\n", path);
    return;
  }
  InitFileFeeder(f);
  InitXMLScanner(0);
  ParseSceneryConfig();
  std::fclose(f);
  // Replaces the feeder's file with null, since the one it was given has just been closed.
  InitFileFeeder(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The grid

void ScenerySetSize(int rows, int columns, float gridSize, float width, float height) {
  // Multiplied in 64 bits because 70,000 x 70,000 would overflow an int. The signs are tested
  // separately below, as two negative counts give a positive product.
  const int64_t points = static_cast<int64_t>(rows) * static_cast<int64_t>(columns);
  if (rows < 0 || columns < 0 || points > ZVAL_MAX) {
    std::printf("FATAL ERROR: ScenerySetSize() received too many terrain points. Exiting...\n");
    std::exit(1);
  }
  gRowCnt = rows;
  gColCnt = columns;
  gGridSize = gridSize;
  gLayoutWid = width;
  gLayoutHgt = height;
  SetPoint(&gCenterPnt, width / 2.0f, height / 2.0f, 0.0f);
  gBillboardPos = gCenterPnt;
}

void SceneryAddPoint(Point3D* point, int row, int column) {
  if (!point) return;
  // Lowers the caller's own point by 5, even when the index is then rejected. The stored height is
  // the lowered one: a z of 12.7 becomes 7.7 and is stored as 7.
  point->z -= 5.0f;
  // Row by row: with 100 columns, row 2 and column 5 give index 205. ScenerySetSize must have set
  // gColCnt first.
  const int64_t index = static_cast<int64_t>(column) + static_cast<int64_t>(row) * gColCnt;
  if (index > ZVAL_MAX - 1 || index < 0) {
    std::printf("WARNING: SceneryRowAddPoint() zValIndex = %lld\n", static_cast<long long>(index));
    return;
  }
  // Truncated toward zero, held to the 16-bit range.
  float z = point->z;
  // Written as a negated test so that NaN also ends up at -32768; converting NaN or an
  // out-of-range value to a 16-bit integer is undefined.
  if (!(z > -32768.0f)) z = -32768.0f;
  if (z > 32767.0f) z = 32767.0f;
  zValList[index] = static_cast<int16_t>(z);
}

// An index clamped into 0 .. count - 1 (0 for an empty count).
static int ClampIndex(int i, int count) {
  // The upper limit is tested first: a count of 0 turns index 0 into -1, which the next test lifts
  // back to 0.
  if (i >= count) i = count - 1;
  if (i < 0) i = 0;
  return i;
}

// Grid index of a coordinate: truncated toward zero, clamped; 0 for a grid size of 0 or below.
static int GridIndexOf(float v, int count) {
  if (!(gGridSize > 0.0f)) return 0;
  // The quotient is checked against the range while still a double, because converting one too
  // large for an int is undefined. With a grid size of 4, a coordinate of 11 gives 2.75 and so
  // index 2.
  const double q = static_cast<double>(v) / gGridSize;
  if (!(q > -1.0)) return 0;  // also NaN
  if (q >= count) return ClampIndex(count - 1, count);
  return ClampIndex(static_cast<int>(q), count);
}

static float GridHeight(int row, int column) {
  if (gRowCnt < 1 || gColCnt < 1) return 0.0f;
  row = ClampIndex(row, gRowCnt);
  column = ClampIndex(column, gColCnt);
  return zValList[column + row * gColCnt];
}

float SceneryGetHeight(float x, float y) {
  if (gRowCnt < 1 || gColCnt < 1) return 0.0f;
  // y selects the row and x the column. Heights are not interpolated: with a grid size of 10, the
  // point (27, 14) returns the height stored at row 1, column 2.
  return GridHeight(GridIndexOf(y, gRowCnt), GridIndexOf(x, gColCnt));
}

float SceneryAverageHeight() {
  const int64_t n = static_cast<int64_t>(gRowCnt) * gColCnt;
  if (n < 1) return 0.0f;
  // A double holds this sum exactly; 2,000,000 heights can add up to about 6.5e10, more than a
  // float can count in whole units.
  double sum = 0.0;
  for (int64_t i = 0; i < n; i++) sum += zValList[i];
  return static_cast<float>(sum / static_cast<double>(n));
}

Point3D SceneryCenterPnt() { return gCenterPnt; }

float SceneryTerrainMaxIn(float x0, float y0, float x1, float y1) {
  // The result is far below any 16-bit height, so a caller taking a maximum can use it without a
  // special case.
  if (gRowCnt < 1 || gColCnt < 1 || !(gGridSize > 0.0f)) return -1e30f;
  // Every grid point of the cells the rectangle touches, one cell more on each side.
  auto index = [](float v, int count, float extra) {
    const double q = std::floor(static_cast<double>(v) / gGridSize + extra);
    if (!(q >= 0.0)) return 0;
    return q >= count - 1 ? count - 1 : static_cast<int>(q);
  };
  // With a grid size of 10, x from 25 to 32 gives columns 1 to 5: the touched cells use points 2
  // to 4, plus one on each side. The corners are expected in ascending order, since the loops
  // below run upward.
  const int c0 = index(x0, gColCnt, -1.0f), c1 = index(x1, gColCnt, 2.0f);
  const int r0 = index(y0, gRowCnt, -1.0f), r1 = index(y1, gRowCnt, 2.0f);
  float most = -1e30f;
  for (int r = r0; r <= r1; r++) {
    for (int c = c0; c <= c1; c++) most = std::max(most, GridHeight(r, c));
  }
  return most;
}

// ---------------------------------------------------------------------------------------------
// Settings

void ScenerySetMode(int mode) { gSceneryMode = mode; }

void ScenerySetColor(const float* clr) {
  if (!clr) return;
  std::memcpy(gSceneryColor, clr, sizeof(gSceneryColor));
  // Recolouring comes before the uploads below, so each of the three tables is rebuilt once, with
  // its final colours.
  PolygonSetColor(gMiscVT, gSceneryPlaneID, gSceneryColor, gDarkenSlopes);
  PolygonSetColor(gMiscVT, gSceneryShoreID, gSceneryColor, gDarkenSlopes);
  for (int i = 0; i < SURROUND_RINGS; i++) {
    PolygonSetColor(gMiscVT, gSceneryCraterID[i], gSceneryColor, gDarkenSlopes);
  }
  for (int i = 0; i < SURROUND_RINGS; i++) {
    PolygonSetColor(gMiscVT, gSceneryValleyID[i], gSceneryColor, gDarkenSlopes);
  }
  PolyGroupSetColor(gGridVT1, gTerrainGroupID1, gSceneryColor, gDarkenSlopes);
  PolyGroupSetColor(gGridVT2, gTerrainGroupID2, gSceneryColor, gDarkenSlopes);
  VertexMngrReload(gGridVT1);
  VertexMngrReload(gGridVT2);
  VertexMngrReload(gMiscVT);
}

void SceneryToggleDarkenSlopes() {
  gDarkenSlopes = !gDarkenSlopes;
  float clr[4];
  // ScenerySetColor copies its argument into gSceneryColor with memcpy, which must not be given
  // overlapping arrays, so a local copy is passed.
  std::memcpy(clr, gSceneryColor, sizeof(clr));
  ScenerySetColor(clr);
}

void ScenerySetGroundTexture(int index) {
  if (index >= 0 && index < GROUND_TEXTURE_CNT) {
    // Terrain strips are built with texture id 0 and the ground texture is kept apart in
    // gGroundTID, so changing it rebuilds no geometry.
    gGroundTID = TextureGetTIDByPath(gGroundTextureList[index]);
  }
}

void ScenerySetWaterTexture(int index) {
  if (index >= 0 && index < WATER_TEXTURE_CNT) {
    gWaterTID = TextureGetTIDByPath(gWaterTextureList[index]);
  }
}

void SceneryToggleDrawBillbaord() { gBillboardIsVisible = !gBillboardIsVisible; }

// ---------------------------------------------------------------------------------------------
// Terrain geometry

static Point3D GridPoint(int row, int column) {
  row = ClampIndex(row, gRowCnt);
  column = ClampIndex(column, gColCnt);
  return Point3D{static_cast<float>(column) * gGridSize, static_cast<float>(row) * gGridSize,
                 GridHeight(row, column)};
}

// Normalised sum of the cross products of the four diagonal neighbours around v.
static void CalcAverageNormal(Vector3D* out, int row, int column) {
  // Neighbours are taken in turn around v so that the cross products on level ground all point up.
  // At an edge, clamping moves some neighbours along the border or onto v itself; one that falls
  // on v adds nothing, and the rest still give a normal.
  const Point3D v = GridPoint(row, column);
  const Point3D p1 = GridPoint(row + 1, column + 1);
  const Point3D p2 = GridPoint(row + 1, column - 1);
  const Point3D p3 = GridPoint(row - 1, column - 1);
  const Point3D p4 = GridPoint(row - 1, column + 1);
  Vector3D a, b, e, d, c;
  DiffVect(&a, &v, &p1);
  DiffVect(&b, &v, &p2);
  DiffVect(&e, &v, &p3);
  DiffVect(&d, &v, &p4);
  SetVector(out, 0.0f, 0.0f, 0.0f);
  CrossProd(&c, &a, &b);
  OffsetPoint(out, &c, 1.0f);
  CrossProd(&c, &b, &e);
  OffsetPoint(out, &c, 1.0f);
  CrossProd(&c, &e, &d);
  OffsetPoint(out, &c, 1.0f);
  CrossProd(&c, &d, &a);
  OffsetPoint(out, &c, 1.0f);
  const float len = Magnitude(out);
  if (len > 0.0f && std::isfinite(len)) {
    Normalize(out);
  } else {
    SetVector(out, 0.0f, 0.0f, 1.0f);  // a grid too small to have a slope
  }
}

void SceneryDefineTerrainVertex(uint32_t table, int row, int column, const float* clr) {
  // A point asked for outside the grid is the clamped grid point, normal and shade included,
  // so it is shared with that point's own vertex.
  row = ClampIndex(row, gRowCnt);
  column = ClampIndex(column, gColCnt);
  const Point3D v = GridPoint(row, column);
  Vector3D n;
  CalcAverageNormal(&n, row, column);
  VertexPnt(&v);
  VertexNrm(&n);
  // The unit normal's z is 1 on level ground and about 0.71 on a 45 degree slope, so steeper
  // ground comes out darker. Alpha is not shaded.
  const float shade = gDarkenSlopes ? n.k : 1.0f;
  VertexClr4F(clr[0] * shade, clr[1] * shade, clr[2] * shade, clr[3]);
  // Texture coordinates come from the position, so the texture runs on unbroken across strips and
  // across both tables. One texture unit spans about 1,111 ground units.
  VertexTex2F(0.0009f * v.x, 0.0009f * v.y);
  // Appends the current vertex, so position, normal, colour and texture must all be set before
  // this call.
  PolygonAddVertex(table);
}

// One indexed strip between rows r - 1 and r over columns 0 .. gColCnt - 2.
static void TerrainStrip(uint32_t table, int r) {
  PolygonBegin(table, 0, 5 /* GL_TRIANGLE_STRIP */, 1);
  // Points alternate between the two rows, and each column after the first adds two triangles. Six
  // columns give columns 0 to 4, ten points and eight triangles.
  for (int c = 0; c <= gColCnt - 2; c++) {
    SceneryDefineTerrainVertex(table, r - 1, c, gSceneryColor);
    SceneryDefineTerrainVertex(table, r, c, gSceneryColor);
  }
  PolygonEnd(table);
}

void SceneryDefineTerrainGeometry() {
  // Strip r joins row r - 1 to row r. With 10 rows, the first group takes strips 0 to 5 and the
  // second 5 to 9, so no gap is left between the halves. Strip 0 has both of its rows clamped to
  // row 0 and covers no area.
  const int half = gRowCnt / 2;
  gTerrainGroupID1 = PolyGroupBegin(gGridVT1);
  // The extra test is for an empty grid, where half is 0 and the loop would otherwise run once.
  // Both groups are still opened and closed, so their ids are set.
  for (int r = 0; r <= half && gRowCnt > 0; r++) TerrainStrip(gGridVT1, r);
  PolyGroupEnd(gGridVT1);
  gTerrainGroupID2 = PolyGroupBegin(gGridVT2);
  for (int r = half; r <= gRowCnt - 1; r++) TerrainStrip(gGridVT2, r);
  PolyGroupEnd(gGridVT2);
}

void SceneryPrepareTerrain(float a, float b, float c) {
  (void)a;
  (void)b;
  (void)c;
  SceneryWaterRegionReset();
  // Reads the stored heights, so the grid must be filled before this call; points added later do
  // not change geometry already built.
  SceneryDefineTerrainGeometry();
  SceneryDefineShoreGeometry();
  SceneryDefineCraterGeometry();
  SceneryDefineValleyGeometry();
  SceneryDefineTableGeometry();
  float clr[4];
  std::memcpy(clr, gSceneryColor, sizeof(clr));
  // Must follow all the geometry calls: it paints the new polygons through the ids they stored and
  // uploads the three tables.
  ScenerySetColor(clr);
}
