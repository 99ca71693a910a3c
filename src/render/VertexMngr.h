// VertexMngr: the six fixed-capacity vertex tables and their buffer objects.
// Each table holds vertices (36-byte interleaved records), elements (vertex indices),
// polygons (runs of vertices or elements drawn with one primitive) and polygon groups (runs
// of consecutive polygons). Geometry is built once per layout through the current vertex
// (gDefVertex) and the Begin/AddVertex/End calls, uploaded by VertexMngrReload, and drawn per
// polygon or per group. Table owners: 0 track, 1 layout models, 2 trains, 3 and 4 terrain
// grid, 5 other scenery and smoke.
#pragma once

#include <cstdint>
#include <vector>

#include "MathUtils.h"

constexpr uint32_t VERTEX_TABLE_CNT = 6;
constexpr uint32_t ELEMENT_TYPE = 0x1405;  // GL_UNSIGNED_INT

constexpr int32_t VERTEX_CAPACITY[VERTEX_TABLE_CNT] = {2000000, 200000, 200000,
                                                       400000,  200000, 400000};
constexpr int32_t ELEMENT_CAPACITY[VERTEX_TABLE_CNT] = {2000000, 200000, 200000,
                                                        400000,  400000, 200000};
constexpr int32_t POLYGON_CAPACITY[VERTEX_TABLE_CNT] = {100000, 10000, 10000, 10000, 10000, 10000};
constexpr int32_t POLYGON_GROUP_CAPACITY[VERTEX_TABLE_CNT] = {2000, 2000, 2000, 2000, 2000, 2000};

struct Vertex {
  Point3D pnt;     // position, z up
  Vector3D nrm;    // normal
  uint8_t clr[4];  // red, green, blue, alpha 0..255
  float tex[2];    // texture coordinates s, t
};
static_assert(sizeof(Vertex) == 36, "Vertex is the 36-byte interleaved buffer layout");

struct Polygon {
  uint32_t tid;           // texture id, 0 = untextured
  uint32_t mode;          // GL primitive mode
  uint32_t indexed;       // 0: contiguous vertices; 1: a run of elements
  uint32_t firstVertex;   // table's vertex count at PolygonBegin
  uint32_t vertexCnt;     // vertices appended while open
  uint32_t firstElement;  // table's element count at PolygonBegin
  uint32_t elementCnt;    // elements appended while open
};
static_assert(sizeof(Polygon) == 28, "Polygon is seven 32-bit fields");

struct PolygonGroup {
  uint32_t firstPolygon;
  uint32_t polygonCnt;
};

extern int32_t gVertexCnt[VERTEX_TABLE_CNT];
extern int32_t gElementCnt[VERTEX_TABLE_CNT];
extern int32_t gPolygonCnt[VERTEX_TABLE_CNT];
extern int32_t gPolygonGroupCnt[VERTEX_TABLE_CNT];
extern uint32_t gVertexVBO[VERTEX_TABLE_CNT];
extern uint32_t gElementVBO[VERTEX_TABLE_CNT];
extern int32_t gVertexCheckpoint[VERTEX_TABLE_CNT];
extern Vertex gDefVertex;

// Resets all six tables and zeroes the current vertex.
void InitVertexMngr();
// Empties one table (counts 0, records zeroed); checkpoint and buffers are kept.
void VertexMngrReset(uint32_t table);
// Rebuilds the table's vertex and element buffer objects from its arrays.
void VertexMngrReload(uint32_t table);

// Current vertex setters.
void VertexPnt(const Point3D* p);
void VertexPnt3F(float x, float y, float z);
void VertexNrm(const Vector3D* n);
void VertexNrm3F(float i, float j, float k);
// Colour components 0..1, each stored as truncate(c * 255).
void VertexClr(const float* clr);
void VertexClr4F(float r, float g, float b, float a);
void VertexTex(const float* tex);
void VertexTex2F(float s, float t);

// Begins a polygon group; returns its id.
int32_t PolyGroupBegin(uint32_t table);
// Ends the table's last group.
void PolyGroupEnd(uint32_t table);
// Begins a polygon; returns its id.
int32_t PolygonBegin(uint32_t table, uint32_t tid, uint32_t mode, uint32_t indexed);
// Appends the current vertex to the table's last polygon (shared when indexed).
void PolygonAddVertex(uint32_t table);
// Ends the table's last polygon and moves the sharing checkpoint to its first vertex.
void PolygonEnd(uint32_t table);

// Raw allocators: fatal on an invalid table or a full array.
Vertex* NewVertex(uint32_t table, int32_t* index);
uint32_t* NewElement(uint32_t table);
Polygon* NewPolygon(uint32_t table);
PolygonGroup* NewPolygonGroup(uint32_t table);

// Rewrites red, green, blue of a polygon's vertices (shade: scale by the normal's z; indexed
// polygons get a random speckle on nearly level surfaces).
void PolygonSetColor(uint32_t table, int32_t pid, const float* clr, int shade);
void PolyGroupSetColor(uint32_t table, int32_t gid, const float* clr, int shade);

// Draws one polygon (tidOverride, when not 0, replaces its texture).
void PolygonDraw(uint32_t table, int32_t pid, uint32_t tidOverride);
// Draws every polygon of a group.
void PolyGroupDraw(uint32_t table, int32_t gid, uint32_t tidOverride);

// Group drawing skips polygons of filled primitives whose box lies outside the view volume,
// and draws runs of polygons sharing texture, primitive and indexing in one call; both leave
// the picture as drawing every polygon alone gives. Both are on by default; turning both off
// draws one call per polygon.
void VertexMngrSetCulling(int on);
void VertexMngrSetBatching(int on);

// What group and polygon drawing did since the counters were last zeroed.
struct DrawStats {
  long calls;           // draw calls issued
  long polygonsDrawn;   // polygons drawn
  long polygonsCulled;  // polygons skipped as outside the view volume
};
extern DrawStats gDrawStats;

// The current projection times the current model-view (object to clip coordinates), as 16
// doubles in GL's column-major order.
void ViewClipMatrixGet(double* m);

// The view volume of the current matrices, in the current object coordinates, for skipping
// whole objects: a sphere wholly outside one of its six planes makes no fragment.
struct ViewVolume {
  double plane[6][4];
};
void ViewVolumeGet(ViewVolume* v);
int ViewVolumeSphereOutside(const ViewVolume* v, const Point3D* centre, float radius);

// The polygons of a group that group drawing would draw under the current matrices.
void PolyGroupVisible(uint32_t table, int32_t gid, std::vector<int32_t>* out);

// Calls fn with the corners of every triangle of a polygon of triangles, a triangle strip or a
// fan; polygons of other primitives, and ids outside the table, give none.
using TriangleFn = void (*)(const Point3D* a, const Point3D* b, const Point3D* c, void* ctx);
void PolygonForEachTriangle(uint32_t table, int32_t pid, TriangleFn fn, void* ctx);
void PolyGroupForEachTriangle(uint32_t table, int32_t gid, TriangleFn fn, void* ctx);

// Prints counts and capacities of all tables.
void VertexMngrPrintReport();

// Record addresses; null for a table number above 5. The index is not checked.
Vertex* VertexPtr(uint32_t table, int32_t index);
uint32_t* ElementPtr(uint32_t table, int32_t index);
Polygon* PolygonPtr(uint32_t table, int32_t index);
PolygonGroup* PolygonGroupPtr(uint32_t table, int32_t index);
