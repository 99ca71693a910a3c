// VertexMngr: six vertex tables (vertices, elements, polygons, polygon groups) and their
// buffer objects.
// Rules:
// - Records are handed out in order by NewVertex/NewElement/NewPolygon/NewPolygonGroup; an
//   invalid table or a full array prints a "FATAL ERROR:" line (a full array also the
//   allocation report) and ends the program with status 1. Nothing is freed singly.
// - Records at or past a table's count are always zero, so a reset only clears the prefix in
//   use.
// - An indexed polygon shares a vertex whose 36 bytes equal the current vertex, searching from
//   the table's checkpoint (the first vertex of the previous polygon) to its count.
// Costs: appending is O(1) for plain polygons and O(window) for indexed ones; drawing binds
// and issues one draw call per polygon; a reload copies the table once through a mapping.
#define GL_GLEXT_PROTOTYPES 1
#include "VertexMngr.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static Vertex gVertexList00[2000000];
static Vertex gVertexList01[200000];
static Vertex gVertexList02[200000];
static Vertex gVertexList03[400000];
static Vertex gVertexList04[200000];
static Vertex gVertexList05[400000];
static uint32_t gElementList00[2000000];
static uint32_t gElementList01[200000];
static uint32_t gElementList02[200000];
static uint32_t gElementList03[400000];
static uint32_t gElementList04[400000];
static uint32_t gElementList05[200000];
static Polygon gPolygonList00[100000];
static Polygon gPolygonList01[10000];
static Polygon gPolygonList02[10000];
static Polygon gPolygonList03[10000];
static Polygon gPolygonList04[10000];
static Polygon gPolygonList05[10000];
static PolygonGroup gPolygonGroupList00[2000];
static PolygonGroup gPolygonGroupList01[2000];
static PolygonGroup gPolygonGroupList02[2000];
static PolygonGroup gPolygonGroupList03[2000];
static PolygonGroup gPolygonGroupList04[2000];
static PolygonGroup gPolygonGroupList05[2000];

static Vertex* const gVertexLists[VERTEX_TABLE_CNT] = {gVertexList00, gVertexList01,
                                                       gVertexList02, gVertexList03,
                                                       gVertexList04, gVertexList05};
static uint32_t* const gElementLists[VERTEX_TABLE_CNT] = {gElementList00, gElementList01,
                                                          gElementList02, gElementList03,
                                                          gElementList04, gElementList05};
static Polygon* const gPolygonLists[VERTEX_TABLE_CNT] = {gPolygonList00, gPolygonList01,
                                                         gPolygonList02, gPolygonList03,
                                                         gPolygonList04, gPolygonList05};
static PolygonGroup* const gPolygonGroupLists[VERTEX_TABLE_CNT] = {
    gPolygonGroupList00, gPolygonGroupList01, gPolygonGroupList02,
    gPolygonGroupList03, gPolygonGroupList04, gPolygonGroupList05};

static_assert(sizeof(gVertexList00) / sizeof(Vertex) == VERTEX_CAPACITY[0], "VT00 vertices");
static_assert(sizeof(gVertexList04) / sizeof(Vertex) == VERTEX_CAPACITY[4], "VT04 vertices");
static_assert(sizeof(gElementList04) / sizeof(uint32_t) == ELEMENT_CAPACITY[4], "VT04 elements");
static_assert(sizeof(gElementList05) / sizeof(uint32_t) == ELEMENT_CAPACITY[5], "VT05 elements");
static_assert(sizeof(gPolygonList00) / sizeof(Polygon) == POLYGON_CAPACITY[0], "VT00 polygons");

int32_t gVertexCnt[VERTEX_TABLE_CNT];
int32_t gElementCnt[VERTEX_TABLE_CNT];
int32_t gPolygonCnt[VERTEX_TABLE_CNT];
int32_t gPolygonGroupCnt[VERTEX_TABLE_CNT];
uint32_t gVertexVBO[VERTEX_TABLE_CNT];
uint32_t gElementVBO[VERTEX_TABLE_CNT];
int32_t gVertexCheckpoint[VERTEX_TABLE_CNT];
Vertex gDefVertex;

// ---------------------------------------------------------------------------------------------
// Life cycle

void VertexMngrReset(uint32_t table) {
  if (table >= VERTEX_TABLE_CNT) return;
  std::memset(gVertexLists[table], 0, sizeof(Vertex) * static_cast<size_t>(gVertexCnt[table]));
  std::memset(gElementLists[table], 0, sizeof(uint32_t) * static_cast<size_t>(gElementCnt[table]));
  std::memset(gPolygonLists[table], 0, sizeof(Polygon) * static_cast<size_t>(gPolygonCnt[table]));
  std::memset(gPolygonGroupLists[table], 0,
              sizeof(PolygonGroup) * static_cast<size_t>(gPolygonGroupCnt[table]));
  gVertexCnt[table] = 0;
  gElementCnt[table] = 0;
  gPolygonCnt[table] = 0;
  gPolygonGroupCnt[table] = 0;
}

void InitVertexMngr() {
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReset(t);
  std::memset(&gDefVertex, 0, sizeof(gDefVertex));
}

static void DrainGLErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
  }
}

// Deletes a buffer and stores 0 as its name.
static void DropBuffer(uint32_t* name) {
  if (*name) glDeleteBuffers(1, name);
  *name = 0;
}

// Rebuilds one buffer object of a table from an array; see VertexMngrReload.
static void ReloadBuffer(uint32_t* name, GLenum target, const void* data, size_t size,
                         const char* targetName) {
  DropBuffer(name);
  DrainGLErrors();
  glGenBuffers(1, name);
  glBindBuffer(target, *name);
  if (glGetError() == GL_OUT_OF_MEMORY) {
    std::printf("glBindBuffer(%s) = GL_OUT_OF_MEMORY\n", targetName);
    DropBuffer(name);
    return;
  }
  if (size == 0) {
    DropBuffer(name);
    return;
  }
  glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
  if (glGetError() == GL_OUT_OF_MEMORY) {
    std::printf("glBufferData(%s) = GL_OUT_OF_MEMORY\n", targetName);
    DropBuffer(name);
    return;
  }
  void* dst = glMapBuffer(target, GL_WRITE_ONLY);
  if (!dst) {
    // Not mappable: the table is drawn from memory, which gives the same picture.
    DropBuffer(name);
    return;
  }
  std::memcpy(dst, data, size);
  if (!glUnmapBuffer(target)) DropBuffer(name);
}

void VertexMngrReload(uint32_t table) {
  if (table >= VERTEX_TABLE_CNT) return;
  ReloadBuffer(&gVertexVBO[table], GL_ARRAY_BUFFER, gVertexLists[table],
               sizeof(Vertex) * static_cast<size_t>(gVertexCnt[table]), "GL_ARRAY_BUFFER");
  ReloadBuffer(&gElementVBO[table], GL_ELEMENT_ARRAY_BUFFER, gElementLists[table],
               sizeof(uint32_t) * static_cast<size_t>(gElementCnt[table]),
               "GL_ELEMENT_ARRAY_BUFFER");
  // Client arrays drawn elsewhere read from memory, not from a buffer left bound.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// ---------------------------------------------------------------------------------------------
// Current vertex

// truncate(c * 255), held to the byte range.
static uint8_t ColorByte(float c) {
  const float v = c * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

void VertexPnt(const Point3D* p) {
  if (p) gDefVertex.pnt = *p;
}
void VertexPnt3F(float x, float y, float z) { SetPoint(&gDefVertex.pnt, x, y, z); }
void VertexNrm(const Vector3D* n) {
  if (n) gDefVertex.nrm = *n;
}
void VertexNrm3F(float i, float j, float k) { SetVector(&gDefVertex.nrm, i, j, k); }
void VertexClr(const float* clr) {
  if (clr) VertexClr4F(clr[0], clr[1], clr[2], clr[3]);
}
void VertexClr4F(float r, float g, float b, float a) {
  gDefVertex.clr[0] = ColorByte(r);
  gDefVertex.clr[1] = ColorByte(g);
  gDefVertex.clr[2] = ColorByte(b);
  gDefVertex.clr[3] = ColorByte(a);
}
void VertexTex(const float* tex) {
  if (tex) VertexTex2F(tex[0], tex[1]);
}
void VertexTex2F(float s, float t) {
  gDefVertex.tex[0] = s;
  gDefVertex.tex[1] = t;
}

// ---------------------------------------------------------------------------------------------
// Allocators

static void CheckTable(uint32_t table, const char* getter) {
  if (table >= VERTEX_TABLE_CNT) {
    std::printf("FATAL ERROR: %s(%1d) invalid table. Exiting...\n", getter,
                static_cast<int>(table));
    std::exit(1);
  }
}

static void AllocationFailure(const char* allocator, uint32_t table) {
  std::printf("FATAL ERROR: %s(%1d) allocation failure. Exiting...\n", allocator,
              static_cast<int>(table));
  VertexMngrPrintReport();
  std::exit(1);
}

Vertex* NewVertex(uint32_t table, int32_t* index) {
  CheckTable(table, "GetVertex");
  if (gVertexCnt[table] >= VERTEX_CAPACITY[table]) AllocationFailure("NewVertex", table);
  const int32_t i = gVertexCnt[table]++;
  if (index) *index = i;
  return &gVertexLists[table][i];
}

uint32_t* NewElement(uint32_t table) {
  CheckTable(table, "GetElement");
  if (gElementCnt[table] >= ELEMENT_CAPACITY[table]) AllocationFailure("NewElement", table);
  return &gElementLists[table][gElementCnt[table]++];
}

Polygon* NewPolygon(uint32_t table) {
  CheckTable(table, "GetPolygon");
  if (gPolygonCnt[table] >= POLYGON_CAPACITY[table]) AllocationFailure("NewPolygon", table);
  return &gPolygonLists[table][gPolygonCnt[table]++];
}

PolygonGroup* NewPolygonGroup(uint32_t table) {
  CheckTable(table, "GetPolygonGroup");
  if (gPolygonGroupCnt[table] >= POLYGON_GROUP_CAPACITY[table]) {
    AllocationFailure("NewPolygonGroup", table);
  }
  return &gPolygonGroupLists[table][gPolygonGroupCnt[table]++];
}

// ---------------------------------------------------------------------------------------------
// Building

int32_t PolyGroupBegin(uint32_t table) {
  PolygonGroup* g = NewPolygonGroup(table);
  g->firstPolygon = static_cast<uint32_t>(gPolygonCnt[table]);
  g->polygonCnt = 0;
  return gPolygonGroupCnt[table] - 1;
}

void PolyGroupEnd(uint32_t table) {
  CheckTable(table, "GetPolygonGroup");
  if (gPolygonGroupCnt[table] < 1) return;
  PolygonGroup* g = &gPolygonGroupLists[table][gPolygonGroupCnt[table] - 1];
  g->polygonCnt = static_cast<uint32_t>(gPolygonCnt[table]) - g->firstPolygon;
}

int32_t PolygonBegin(uint32_t table, uint32_t tid, uint32_t mode, uint32_t indexed) {
  Polygon* p = NewPolygon(table);
  p->tid = tid;
  p->mode = mode;
  p->indexed = indexed;
  p->firstVertex = static_cast<uint32_t>(gVertexCnt[table]);
  p->vertexCnt = 0;
  p->firstElement = static_cast<uint32_t>(gElementCnt[table]);
  p->elementCnt = 0;
  return gPolygonCnt[table] - 1;
}

void PolygonAddVertex(uint32_t table) {
  CheckTable(table, "GetPolygon");
  if (gPolygonCnt[table] < 1) return;
  const Polygon* p = &gPolygonLists[table][gPolygonCnt[table] - 1];
  if (!p->indexed) {
    *NewVertex(table, nullptr) = gDefVertex;
    return;
  }
  const Vertex* list = gVertexLists[table];
  for (int32_t i = gVertexCheckpoint[table]; i < gVertexCnt[table]; i++) {
    if (i >= 0 && std::memcmp(&list[i], &gDefVertex, sizeof(Vertex)) == 0) {
      *NewElement(table) = static_cast<uint32_t>(i);
      return;
    }
  }
  int32_t index = 0;
  *NewVertex(table, &index) = gDefVertex;
  *NewElement(table) = static_cast<uint32_t>(index);
}

void PolygonEnd(uint32_t table) {
  CheckTable(table, "GetPolygon");
  if (gPolygonCnt[table] < 1) return;
  Polygon* p = &gPolygonLists[table][gPolygonCnt[table] - 1];
  p->vertexCnt = static_cast<uint32_t>(gVertexCnt[table]) - p->firstVertex;
  p->elementCnt = static_cast<uint32_t>(gElementCnt[table]) - p->firstElement;
  gVertexCheckpoint[table] = static_cast<int32_t>(p->firstVertex);
}

// ---------------------------------------------------------------------------------------------
// Recolouring

static uint8_t ShadedByte(float component, float nrmK, int shade) {
  return ColorByte(shade ? nrmK * component : component);
}

// Random brightness factor of an indexed vertex by the horizontal part of its normal.
static float SpeckleFactor(const Vector3D* n) {
  const float ai = std::fabs(n->i);
  const float aj = std::fabs(n->j);
  if (ai < 0.04f && aj < 0.04f) return 0.6f + 0.4f * static_cast<float>(std::rand()) / 2147483647.0f;
  if (ai < 0.1f && aj < 0.1f) return 0.8f + 0.2f * static_cast<float>(std::rand()) / 2147483647.0f;
  return 1.0f;
}

void PolygonSetColor(uint32_t table, int32_t pid, const float* clr, int shade) {
  if (table >= VERTEX_TABLE_CNT || !clr || pid < 0 || pid >= gPolygonCnt[table]) return;
  const Polygon* p = &gPolygonLists[table][pid];
  Vertex* list = gVertexLists[table];
  if (!p->indexed) {
    const uint32_t last = p->firstVertex + p->vertexCnt;
    for (uint32_t v = p->firstVertex; v < last && v < static_cast<uint32_t>(gVertexCnt[table]); v++) {
      for (int c = 0; c < 3; c++) list[v].clr[c] = ShadedByte(clr[c], list[v].nrm.k, shade);
    }
    return;
  }
  const uint32_t* elements = gElementLists[table];
  const uint32_t last = p->firstElement + p->elementCnt;
  for (uint32_t e = p->firstElement; e < last && e < static_cast<uint32_t>(gElementCnt[table]); e++) {
    const uint32_t v = elements[e];
    if (v >= static_cast<uint32_t>(gVertexCnt[table])) continue;
    const float factor = SpeckleFactor(&list[v].nrm);
    for (int c = 0; c < 3; c++) {
      const uint8_t base = ShadedByte(clr[c], list[v].nrm.k, shade);
      list[v].clr[c] = static_cast<uint8_t>(static_cast<float>(base) * factor);
    }
  }
}

void PolyGroupSetColor(uint32_t table, int32_t gid, const float* clr, int shade) {
  if (table >= VERTEX_TABLE_CNT || gid < 0 || gid >= gPolygonGroupCnt[table]) return;
  const PolygonGroup* g = &gPolygonGroupLists[table][gid];
  for (uint32_t n = 0; n < g->polygonCnt; n++) {
    PolygonSetColor(table, static_cast<int32_t>(g->firstPolygon + n), clr, shade);
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

static const void* AttribPtr(uintptr_t base, size_t offset) {
  return reinterpret_cast<const void*>(base + offset);
}

void PolygonDraw(uint32_t table, int32_t pid, uint32_t tidOverride) {
  if (table >= VERTEX_TABLE_CNT || pid < 0 || pid >= gPolygonCnt[table]) return;
  const Polygon* p = &gPolygonLists[table][pid];
  // Attribute pointers are byte offsets into the buffer, or addresses in the table.
  uintptr_t base = 0;
  if (gVertexVBO[table]) {
    glBindBuffer(GL_ARRAY_BUFFER, gVertexVBO[table]);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    base = reinterpret_cast<uintptr_t>(gVertexLists[table]);
  }
  const GLsizei stride = sizeof(Vertex);
  const uint32_t tid = tidOverride ? tidOverride : p->tid;
  if (tid) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, tid);
    glTexCoordPointer(2, GL_FLOAT, stride, AttribPtr(base, offsetof(Vertex, tex)));
  }
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, AttribPtr(base, offsetof(Vertex, pnt)));
  glNormalPointer(GL_FLOAT, stride, AttribPtr(base, offsetof(Vertex, nrm)));
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, AttribPtr(base, offsetof(Vertex, clr)));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (p->indexed) {
    uintptr_t first = 0;
    if (gElementVBO[table]) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gElementVBO[table]);
    } else {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
      first = reinterpret_cast<uintptr_t>(gElementLists[table]);
    }
    glDrawElements(p->mode, static_cast<GLsizei>(p->elementCnt), ELEMENT_TYPE,
                   AttribPtr(first, static_cast<size_t>(p->firstElement) * sizeof(uint32_t)));
  } else {
    glDrawArrays(p->mode, static_cast<GLint>(p->firstVertex), static_cast<GLsizei>(p->vertexCnt));
  }
  if (tid) {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisable(GL_COLOR_MATERIAL);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

void PolyGroupDraw(uint32_t table, int32_t gid, uint32_t tidOverride) {
  if (table >= VERTEX_TABLE_CNT || gid < 0 || gid >= gPolygonGroupCnt[table]) return;
  const PolygonGroup* g = &gPolygonGroupLists[table][gid];
  for (uint32_t n = 0; n < g->polygonCnt; n++) {
    PolygonDraw(table, static_cast<int32_t>(g->firstPolygon + n), tidOverride);
  }
}

// ---------------------------------------------------------------------------------------------
// Inspection

void VertexMngrPrintReport() {
  std::printf("\nVertex Table Allocations:\n\n");
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) {
    std::printf("\nVT%02d: gVertexCnt = %d/%d, gElementCnt= %d/%d\n", static_cast<int>(t),
                gVertexCnt[t], VERTEX_CAPACITY[t], gElementCnt[t], ELEMENT_CAPACITY[t]);
    std::printf("      gPolygonCnt = %d/%d, gPolygonGroupCnt= %d/%d\n", gPolygonCnt[t],
                POLYGON_CAPACITY[t], gPolygonGroupCnt[t], POLYGON_GROUP_CAPACITY[t]);
  }
}

Vertex* VertexPtr(uint32_t table, int32_t index) {
  return table < VERTEX_TABLE_CNT ? &gVertexLists[table][index] : nullptr;
}
uint32_t* ElementPtr(uint32_t table, int32_t index) {
  return table < VERTEX_TABLE_CNT ? &gElementLists[table][index] : nullptr;
}
Polygon* PolygonPtr(uint32_t table, int32_t index) {
  return table < VERTEX_TABLE_CNT ? &gPolygonLists[table][index] : nullptr;
}
PolygonGroup* PolygonGroupPtr(uint32_t table, int32_t index) {
  return table < VERTEX_TABLE_CNT ? &gPolygonGroupLists[table][index] : nullptr;
}
