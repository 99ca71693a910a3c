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

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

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

static Vertex* const gVertexLists[VERTEX_TABLE_CNT] = {gVertexList00, gVertexList01, gVertexList02,
                                                       gVertexList03, gVertexList04, gVertexList05};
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

// The box of each polygon's vertices and of each block of kBlock polygons, for culling.
struct PolygonBox {
  float min[3];
  float max[3];
  int bounded;  // 0: draw regardless (open, or a coordinate that is not finite)
  int empty;    // no vertices: nothing to draw
};
constexpr uint32_t kBlock = 32;
static PolygonBox gPolygonBoxes00[100000];
static PolygonBox gPolygonBoxes01[10000];
static PolygonBox gPolygonBoxes02[10000];
static PolygonBox gPolygonBoxes03[10000];
static PolygonBox gPolygonBoxes04[10000];
static PolygonBox gPolygonBoxes05[10000];
static PolygonBox gBlockBoxes00[100000 / kBlock + 1];
static PolygonBox gBlockBoxes01[10000 / kBlock + 1];
static PolygonBox gBlockBoxes02[10000 / kBlock + 1];
static PolygonBox gBlockBoxes03[10000 / kBlock + 1];
static PolygonBox gBlockBoxes04[10000 / kBlock + 1];
static PolygonBox gBlockBoxes05[10000 / kBlock + 1];
static PolygonBox* const gPolygonBoxes[VERTEX_TABLE_CNT] = {gPolygonBoxes00, gPolygonBoxes01,
                                                            gPolygonBoxes02, gPolygonBoxes03,
                                                            gPolygonBoxes04, gPolygonBoxes05};
static PolygonBox* const gBlockBoxes[VERTEX_TABLE_CNT] = {gBlockBoxes00, gBlockBoxes01,
                                                          gBlockBoxes02, gBlockBoxes03,
                                                          gBlockBoxes04, gBlockBoxes05};
static_assert(sizeof(gPolygonBoxes00) / sizeof(PolygonBox) == POLYGON_CAPACITY[0], "VT00 boxes");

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

static void SharingDrop(uint32_t table);

static void BoxesReset(uint32_t table) {
  const size_t used = static_cast<size_t>(gPolygonCnt[table]);
  std::memset(gPolygonBoxes[table], 0, sizeof(PolygonBox) * used);
  std::memset(gBlockBoxes[table], 0, sizeof(PolygonBox) * (used / kBlock + 1));
}

void VertexMngrReset(uint32_t table) {
  if (table >= VERTEX_TABLE_CNT) return;
  std::memset(gVertexLists[table], 0, sizeof(Vertex) * static_cast<size_t>(gVertexCnt[table]));
  std::memset(gElementLists[table], 0, sizeof(uint32_t) * static_cast<size_t>(gElementCnt[table]));
  std::memset(gPolygonLists[table], 0, sizeof(Polygon) * static_cast<size_t>(gPolygonCnt[table]));
  std::memset(gPolygonGroupLists[table], 0,
              sizeof(PolygonGroup) * static_cast<size_t>(gPolygonGroupCnt[table]));
  BoxesReset(table);
  SharingDrop(table);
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

// The count has already been raised past the capacity, so the report shows e.g. "2001/2000".
static void AllocationFailure(const char* allocator, uint32_t table) {
  std::printf("FATAL ERROR: %s(%1d) allocation failure. Exiting...\n", allocator,
              static_cast<int>(table));
  VertexMngrPrintReport();
  std::exit(1);
}

Vertex* NewVertex(uint32_t table, int32_t* index) {
  CheckTable(table, "GetVertex");
  const int32_t i = gVertexCnt[table]++;
  if (gVertexCnt[table] > VERTEX_CAPACITY[table]) AllocationFailure("NewVertex", table);
  if (index) *index = i;
  return &gVertexLists[table][i];
}

uint32_t* NewElement(uint32_t table) {
  CheckTable(table, "GetElement");
  const int32_t i = gElementCnt[table]++;
  if (gElementCnt[table] > ELEMENT_CAPACITY[table]) AllocationFailure("NewElement", table);
  return &gElementLists[table][i];
}

Polygon* NewPolygon(uint32_t table) {
  CheckTable(table, "GetPolygon");
  const int32_t i = gPolygonCnt[table]++;
  if (gPolygonCnt[table] > POLYGON_CAPACITY[table]) AllocationFailure("NewPolygon", table);
  return &gPolygonLists[table][i];
}

PolygonGroup* NewPolygonGroup(uint32_t table) {
  CheckTable(table, "GetPolygonGroup");
  const int32_t i = gPolygonGroupCnt[table]++;
  if (gPolygonGroupCnt[table] > POLYGON_GROUP_CAPACITY[table]) {
    AllocationFailure("NewPolygonGroup", table);
  }
  return &gPolygonGroupLists[table][i];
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
  const int32_t pid = gPolygonCnt[table] - 1;
  gPolygonBoxes[table][pid] = PolygonBox{};  // open: drawn regardless until it ends
  gBlockBoxes[table][static_cast<uint32_t>(pid) / kBlock] = PolygonBox{};
  return pid;
}

// ---------------------------------------------------------------------------------------------
// Vertex sharing
//
// The search for a vertex equal to the current one runs over the window from the checkpoint
// to the table's count and takes the lowest index found. A hash of the window's vertices by
// their 36 bytes answers it at once: each key holds the lowest index in the window with those
// bytes and how many there are. The index follows the window as the checkpoint moves forward
// and vertices are appended; anything else (a reset, a checkpoint set back) rebuilds it.
// Windows of up to kDirectSearchWindow vertices are searched directly, which is quicker.

struct VertexKey {
  uint32_t w[9];
  bool operator==(const VertexKey& o) const { return std::memcmp(w, o.w, sizeof(w)) == 0; }
};
static_assert(sizeof(VertexKey) == sizeof(Vertex), "a key is a vertex's bytes");

struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t v : k.w) {
      h ^= v;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    return static_cast<size_t>(h);
  }
};

struct SharingEntry {
  int32_t lowest;  // lowest index in the window with these bytes
  int32_t count;   // vertices in the window with these bytes
};

struct SharingIndex {
  std::unordered_map<VertexKey, SharingEntry, VertexKeyHash> map;
  int32_t from = 0;  // window start the index holds
  int32_t to = 0;    // window end (the table's count) the index holds
  bool valid = false;
};
static SharingIndex gSharing[VERTEX_TABLE_CNT];
constexpr int32_t kDirectSearchWindow = 96;

// Forgets the table's index; the next search rebuilds it from the vertices as they are.
static void SharingDrop(uint32_t table) {
  gSharing[table].map.clear();
  gSharing[table].valid = false;
}

static VertexKey KeyOf(const Vertex& v) {
  VertexKey k;
  std::memcpy(k.w, &v, sizeof(k.w));
  return k;
}

static void SharingInsert(SharingIndex* s, const Vertex* list, int32_t i) {
  auto [it, added] = s->map.try_emplace(KeyOf(list[i]), SharingEntry{i, 1});
  if (!added) it->second.count++;  // indices only grow, so the lowest stays
}

static void SharingRemove(SharingIndex* s, const Vertex* list, int32_t i, int32_t windowEnd) {
  const VertexKey key = KeyOf(list[i]);
  auto it = s->map.find(key);
  if (it == s->map.end()) return;
  if (--it->second.count == 0) {
    s->map.erase(it);
    return;
  }
  if (it->second.lowest != i) return;
  // A duplicate (appended unshared) remains further on: find the next lowest.
  for (int32_t j = i + 1; j < windowEnd; j++) {
    if (KeyOf(list[j]) == key) {
      it->second.lowest = j;
      return;
    }
  }
  s->map.erase(it);
}

// Brings the table's index to the window [checkpoint, count).
static SharingIndex* SharingSync(uint32_t table) {
  SharingIndex* s = &gSharing[table];
  const Vertex* list = gVertexLists[table];
  const int32_t from = std::max(gVertexCheckpoint[table], 0);
  const int32_t to = std::max(gVertexCnt[table], from);
  if (s->valid && s->from == from && s->to == to) return s;
  if (!s->valid || from < s->from || to < s->to || from > s->to) {
    s->map.clear();
    for (int32_t i = from; i < to; i++) SharingInsert(s, list, i);
  } else {
    for (int32_t i = s->to; i < to; i++) SharingInsert(s, list, i);
    for (int32_t i = s->from; i < from; i++) SharingRemove(s, list, i, to);
  }
  s->from = from;
  s->to = to;
  s->valid = true;
  return s;
}

void PolygonAddVertex(uint32_t table) {
  CheckTable(table, "GetPolygon");
  if (gPolygonCnt[table] < 1) return;
  const Polygon* p = &gPolygonLists[table][gPolygonCnt[table] - 1];
  if (!p->indexed) {
    *NewVertex(table, nullptr) = gDefVertex;
    return;
  }
  // A short window (the previous polygon of a track segment) is searched directly; the
  // index serves the long ones (rows of a terrain grid).
  const int32_t from = std::max(gVertexCheckpoint[table], 0);
  if (gVertexCnt[table] - from <= kDirectSearchWindow) {
    const Vertex* list = gVertexLists[table];
    for (int32_t i = from; i < gVertexCnt[table]; i++) {
      if (std::memcmp(&list[i], &gDefVertex, sizeof(Vertex)) == 0) {
        *NewElement(table) = static_cast<uint32_t>(i);
        return;
      }
    }
    int32_t index = 0;
    *NewVertex(table, &index) = gDefVertex;
    *NewElement(table) = static_cast<uint32_t>(index);
    return;
  }
  SharingIndex* s = SharingSync(table);
  auto it = s->map.find(KeyOf(gDefVertex));
  if (it != s->map.end()) {
    *NewElement(table) = static_cast<uint32_t>(it->second.lowest);
    return;
  }
  int32_t index = 0;
  *NewVertex(table, &index) = gDefVertex;
  *NewElement(table) = static_cast<uint32_t>(index);
  // The new vertex joins the window unless the checkpoint lies beyond the table's end.
  if (index >= s->from) {
    SharingInsert(s, gVertexLists[table], index);
    s->to = gVertexCnt[table];
  }
}

static void BoxAddPoint(PolygonBox* b, const Point3D* v) {
  const float c[3] = {v->x, v->y, v->z};
  for (int k = 0; k < 3; k++) {
    if (!std::isfinite(c[k])) b->bounded = 0;
    if (b->empty) {
      b->min[k] = b->max[k] = c[k];
    } else {
      b->min[k] = std::min(b->min[k], c[k]);
      b->max[k] = std::max(b->max[k], c[k]);
    }
  }
  b->empty = 0;
}

// The box of a polygon that has just ended, and again the box of its block.
static void PolygonBoxUpdate(uint32_t table, uint32_t pid) {
  const Polygon* p = &gPolygonLists[table][pid];
  const Vertex* list = gVertexLists[table];
  const uint32_t vertexCnt = static_cast<uint32_t>(gVertexCnt[table]);
  PolygonBox b{};
  b.bounded = 1;
  b.empty = 1;
  if (p->indexed) {
    const uint32_t* elements = gElementLists[table];
    const uint32_t last = p->firstElement + p->elementCnt;
    for (uint32_t e = p->firstElement; e < last; e++) {
      if (elements[e] < vertexCnt) BoxAddPoint(&b, &list[elements[e]].pnt);
    }
  } else {
    const uint32_t last = std::min(p->firstVertex + p->vertexCnt, vertexCnt);
    for (uint32_t v = p->firstVertex; v < last; v++) BoxAddPoint(&b, &list[v].pnt);
  }
  gPolygonBoxes[table][pid] = b;
  // The block: the union of its polygons so far; unbounded while one of them is.
  const uint32_t block = pid / kBlock;
  PolygonBox u{};
  u.bounded = 1;
  u.empty = 1;
  const uint32_t last = std::min((block + 1) * kBlock, static_cast<uint32_t>(gPolygonCnt[table]));
  for (uint32_t q = block * kBlock; q < last; q++) {
    const PolygonBox& qb = gPolygonBoxes[table][q];
    if (!qb.bounded) {
      u.bounded = 0;
      break;
    }
    if (qb.empty) continue;
    for (int k = 0; k < 3; k++) {
      u.min[k] = u.empty ? qb.min[k] : std::min(u.min[k], qb.min[k]);
      u.max[k] = u.empty ? qb.max[k] : std::max(u.max[k], qb.max[k]);
    }
    u.empty = 0;
  }
  gBlockBoxes[table][block] = u;
}

void PolygonEnd(uint32_t table) {
  CheckTable(table, "GetPolygon");
  if (gPolygonCnt[table] < 1) return;
  Polygon* p = &gPolygonLists[table][gPolygonCnt[table] - 1];
  p->vertexCnt = static_cast<uint32_t>(gVertexCnt[table]) - p->firstVertex;
  p->elementCnt = static_cast<uint32_t>(gElementCnt[table]) - p->firstElement;
  gVertexCheckpoint[table] = static_cast<int32_t>(p->firstVertex);
  PolygonBoxUpdate(table, static_cast<uint32_t>(gPolygonCnt[table] - 1));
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
  if (ai < 0.04f && aj < 0.04f)
    return 0.6f + 0.4f * static_cast<float>(std::rand()) / 2147483647.0f;
  if (ai < 0.1f && aj < 0.1f) return 0.8f + 0.2f * static_cast<float>(std::rand()) / 2147483647.0f;
  return 1.0f;
}

void PolygonSetColor(uint32_t table, int32_t pid, const float* clr, int shade) {
  if (table >= VERTEX_TABLE_CNT || !clr || pid < 0 || pid >= gPolygonCnt[table]) return;
  const Polygon* p = &gPolygonLists[table][pid];
  Vertex* list = gVertexLists[table];
  SharingDrop(table);  // vertices change their bytes
  if (!p->indexed) {
    const uint32_t last = p->firstVertex + p->vertexCnt;
    for (uint32_t v = p->firstVertex; v < last && v < static_cast<uint32_t>(gVertexCnt[table]);
         v++) {
      for (int c = 0; c < 3; c++) list[v].clr[c] = ShadedByte(clr[c], list[v].nrm.k, shade);
    }
    return;
  }
  const uint32_t* elements = gElementLists[table];
  const uint32_t last = p->firstElement + p->elementCnt;
  for (uint32_t e = p->firstElement; e < last && e < static_cast<uint32_t>(gElementCnt[table]);
       e++) {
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

// Binds the table's arrays and enables what a polygon with texture tid needs; returns the
// base of element offsets (0 when drawn from the element buffer) for an indexed one.
static uintptr_t DrawStateBegin(uint32_t table, uint32_t tid, uint32_t indexed) {
  // Attribute pointers are byte offsets into the buffer, or addresses in the table.
  uintptr_t base = 0;
  if (gVertexVBO[table]) {
    glBindBuffer(GL_ARRAY_BUFFER, gVertexVBO[table]);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    base = reinterpret_cast<uintptr_t>(gVertexLists[table]);
  }
  const GLsizei stride = sizeof(Vertex);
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
  uintptr_t first = 0;
  if (!indexed) return first;
  if (gElementVBO[table]) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gElementVBO[table]);
  } else {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    first = reinterpret_cast<uintptr_t>(gElementLists[table]);
  }
  return first;
}

static void DrawStateEnd(uint32_t tid) {
  if (tid) {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisable(GL_COLOR_MATERIAL);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

static void DrawOne(const Polygon* p, uintptr_t elementBase) {
  if (p->indexed) {
    glDrawElements(p->mode, static_cast<GLsizei>(p->elementCnt), ELEMENT_TYPE,
                   AttribPtr(elementBase, static_cast<size_t>(p->firstElement) * sizeof(uint32_t)));
  } else {
    glDrawArrays(p->mode, static_cast<GLint>(p->firstVertex), static_cast<GLsizei>(p->vertexCnt));
  }
}

void PolygonDraw(uint32_t table, int32_t pid, uint32_t tidOverride) {
  if (table >= VERTEX_TABLE_CNT || pid < 0 || pid >= gPolygonCnt[table]) return;
  const Polygon* p = &gPolygonLists[table][pid];
  const uint32_t tid = tidOverride ? tidOverride : p->tid;
  const uintptr_t elementBase = DrawStateBegin(table, tid, p->indexed);
  DrawOne(p, elementBase);
  gDrawStats.calls++;
  gDrawStats.polygonsDrawn++;
  DrawStateEnd(tid);
}

// ---------------------------------------------------------------------------------------------
// Group drawing: culling and batching
//
// A polygon of filled primitives whose box lies wholly outside one plane of the view volume
// makes no fragment, so it is skipped; boxes are tested first per block of kBlock polygons.
// Consecutive polygons that share texture, primitive and indexing are drawn in one call under
// one state (a multi-draw, or one range when their vertices or elements follow each other and
// the primitive is a list), which GL defines to give the same pixels as separate calls.

DrawStats gDrawStats;
static int gCulling = 1;
static int gBatching = 1;

void VertexMngrSetCulling(int on) { gCulling = on; }
void VertexMngrSetBatching(int on) { gBatching = on; }

struct Frustum {
  double plane[6][4];
};

void ViewClipMatrixGet(double* m) {
  GLfloat proj[16], model[16];
  glGetFloatv(GL_PROJECTION_MATRIX, proj);
  glGetFloatv(GL_MODELVIEW_MATRIX, model);
  for (int c = 0; c < 4; c++) {
    for (int r = 0; r < 4; r++) {
      double v = 0.0;
      for (int k = 0; k < 4; k++) v += static_cast<double>(proj[k * 4 + r]) * model[c * 4 + k];
      m[c * 4 + r] = v;
    }
  }
}

// The six planes of the view volume in the current object coordinates (clip = P * MV * v;
// inside when -w <= x, y, z <= w).
static void FrustumFromGL(Frustum* f) {
  double m[16];
  ViewClipMatrixGet(m);
  auto row = [&](int r, int c) { return m[c * 4 + r]; };
  for (int axis = 0; axis < 3; axis++) {
    for (int side = 0; side < 2; side++) {
      double* pl = f->plane[axis * 2 + side];
      const double sign = side ? -1.0 : 1.0;
      for (int c = 0; c < 4; c++) pl[c] = row(3, c) + sign * row(axis, c);
    }
  }
}

void ViewVolumeGet(ViewVolume* v) {
  Frustum f;
  FrustumFromGL(&f);
  std::memcpy(v->plane, f.plane, sizeof(v->plane));
}

int ViewVolumeSphereOutside(const ViewVolume* v, const Point3D* centre, float radius) {
  for (int i = 0; i < 6; i++) {
    const double* pl = v->plane[i];
    const double len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
    if (!(len > 0.0)) continue;
    const double d = (pl[0] * centre->x + pl[1] * centre->y + pl[2] * centre->z + pl[3]) / len;
    if (d < -static_cast<double>(radius) * 1.001 - 1e-3) return 1;
  }
  return 0;
}

enum { BOX_OUTSIDE, BOX_PARTLY, BOX_INSIDE };

// Where a box lies against the volume. Boxes are tested with a margin, so one that merely
// touches a plane counts as partly inside.
static int BoxTest(const Frustum& f, const PolygonBox& b) {
  if (!b.bounded) return BOX_PARTLY;
  if (b.empty) return BOX_OUTSIDE;
  int result = BOX_INSIDE;
  for (int i = 0; i < 6; i++) {
    const double* pl = f.plane[i];
    // The corners farthest along and against the plane's normal.
    const double px = pl[0] >= 0 ? b.max[0] : b.min[0];
    const double py = pl[1] >= 0 ? b.max[1] : b.min[1];
    const double pz = pl[2] >= 0 ? b.max[2] : b.min[2];
    const double nx = pl[0] >= 0 ? b.min[0] : b.max[0];
    const double ny = pl[1] >= 0 ? b.min[1] : b.max[1];
    const double nz = pl[2] >= 0 ? b.min[2] : b.max[2];
    const double far = pl[0] * px + pl[1] * py + pl[2] * pz + pl[3];
    const double scale =
        std::fabs(pl[0] * px) + std::fabs(pl[1] * py) + std::fabs(pl[2] * pz) + std::fabs(pl[3]);
    const double margin = 1e-5 * scale + 1e-9;
    if (far < -margin) return BOX_OUTSIDE;
    const double near = pl[0] * nx + pl[1] * ny + pl[2] * nz + pl[3];
    if (near < margin) result = BOX_PARTLY;
  }
  return result;
}

static bool IsFilledMode(uint32_t mode) {
  return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN ||
         mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON;
}

// A list primitive: two draws of adjacent ranges equal one draw of the joined range.
static bool IsListMode(uint32_t mode) {
  return mode == GL_TRIANGLES || mode == GL_QUADS || mode == GL_LINES || mode == GL_POINTS;
}

// A run of polygons waiting to be drawn under one state.
struct Batch {
  uint32_t table = 0, tid = 0, mode = 0, indexed = 0;
  int open = 0;
  uintptr_t elementBase = 0;
  std::vector<GLint> firsts;
  std::vector<GLsizei> counts;
  std::vector<const void*> offsets;
};

static void BatchFlush(Batch* b) {
  if (!b->open) return;
  const size_t n = b->counts.size();
  if (n == 1) {
    if (b->indexed) {
      glDrawElements(b->mode, b->counts[0], ELEMENT_TYPE, b->offsets[0]);
    } else {
      glDrawArrays(b->mode, b->firsts[0], b->counts[0]);
    }
  } else if (n > 1) {
    if (b->indexed) {
      glMultiDrawElements(b->mode, b->counts.data(), ELEMENT_TYPE, b->offsets.data(),
                          static_cast<GLsizei>(n));
    } else {
      glMultiDrawArrays(b->mode, b->firsts.data(), b->counts.data(), static_cast<GLsizei>(n));
    }
  }
  if (n) gDrawStats.calls++;
  DrawStateEnd(b->tid);
  b->open = 0;
  b->firsts.clear();
  b->counts.clear();
  b->offsets.clear();
}

static void BatchAdd(Batch* b, uint32_t table, const Polygon* p, uint32_t tid) {
  if (b->open && (b->tid != tid || b->mode != p->mode || b->indexed != (p->indexed != 0))) {
    BatchFlush(b);
  }
  if (!b->open) {
    b->table = table;
    b->tid = tid;
    b->mode = p->mode;
    b->indexed = p->indexed != 0;
    b->elementBase = DrawStateBegin(table, tid, b->indexed);
    b->open = 1;
  }
  gDrawStats.polygonsDrawn++;
  const bool list = IsListMode(p->mode);
  if (b->indexed) {
    const size_t first = static_cast<size_t>(p->firstElement);
    const GLsizei count = static_cast<GLsizei>(p->elementCnt);
    if (list && !b->counts.empty()) {
      const uintptr_t end = reinterpret_cast<uintptr_t>(b->offsets.back()) +
                            static_cast<size_t>(b->counts.back()) * sizeof(uint32_t);
      if (end == b->elementBase + first * sizeof(uint32_t)) {
        b->counts.back() += count;
        return;
      }
    }
    b->offsets.push_back(AttribPtr(b->elementBase, first * sizeof(uint32_t)));
    b->counts.push_back(count);
  } else {
    const GLint first = static_cast<GLint>(p->firstVertex);
    const GLsizei count = static_cast<GLsizei>(p->vertexCnt);
    if (list && !b->counts.empty() && b->firsts.back() + b->counts.back() == first) {
      b->counts.back() += count;
      return;
    }
    b->firsts.push_back(first);
    b->counts.push_back(count);
  }
}

void PolyGroupDraw(uint32_t table, int32_t gid, uint32_t tidOverride) {
  if (table >= VERTEX_TABLE_CNT || gid < 0 || gid >= gPolygonGroupCnt[table]) return;
  const PolygonGroup* g = &gPolygonGroupLists[table][gid];
  const uint32_t begin = g->firstPolygon;
  const uint32_t end = std::min<uint32_t>(g->firstPolygon + g->polygonCnt,
                                          static_cast<uint32_t>(gPolygonCnt[table]));
  if (!gCulling && !gBatching) {
    for (uint32_t n = begin; n < end; n++) PolygonDraw(table, static_cast<int32_t>(n), tidOverride);
    return;
  }
  Frustum f;
  if (gCulling) FrustumFromGL(&f);
  static Batch batch;
  uint32_t n = begin;
  while (n < end) {
    // A block of polygons, tested as a whole first.
    const uint32_t block = n / kBlock;
    const uint32_t blockEnd = std::min<uint32_t>((block + 1) * kBlock, end);
    int blockResult = BOX_PARTLY;
    if (gCulling) blockResult = BoxTest(f, gBlockBoxes[table][block]);
    if (blockResult == BOX_OUTSIDE) {
      for (; n < blockEnd; n++) {
        if (IsFilledMode(gPolygonLists[table][n].mode)) {
          gDrawStats.polygonsCulled++;
          continue;
        }
        // Lines and points keep their own rules for wide primitives: always drawn.
        const Polygon* p = &gPolygonLists[table][n];
        const uint32_t tid = tidOverride ? tidOverride : p->tid;
        if (gBatching) {
          BatchAdd(&batch, table, p, tid);
        } else {
          PolygonDraw(table, static_cast<int32_t>(n), tidOverride);
        }
      }
      continue;
    }
    for (; n < blockEnd; n++) {
      const Polygon* p = &gPolygonLists[table][n];
      if (gCulling && blockResult == BOX_PARTLY && IsFilledMode(p->mode) &&
          BoxTest(f, gPolygonBoxes[table][n]) == BOX_OUTSIDE) {
        gDrawStats.polygonsCulled++;
        continue;
      }
      const uint32_t tid = tidOverride ? tidOverride : p->tid;
      if (gBatching) {
        BatchAdd(&batch, table, p, tid);
      } else {
        PolygonDraw(table, static_cast<int32_t>(n), tidOverride);
      }
    }
  }
  BatchFlush(&batch);
}

void PolyGroupVisible(uint32_t table, int32_t gid, std::vector<int32_t>* out) {
  if (!out || table >= VERTEX_TABLE_CNT || gid < 0 || gid >= gPolygonGroupCnt[table]) return;
  const PolygonGroup* g = &gPolygonGroupLists[table][gid];
  const uint32_t end = std::min<uint32_t>(g->firstPolygon + g->polygonCnt,
                                          static_cast<uint32_t>(gPolygonCnt[table]));
  Frustum f;
  FrustumFromGL(&f);
  for (uint32_t n = g->firstPolygon; n < end; n++) {
    if (IsFilledMode(gPolygonLists[table][n].mode) &&
        BoxTest(f, gPolygonBoxes[table][n]) == BOX_OUTSIDE) {
      continue;
    }
    out->push_back(static_cast<int32_t>(n));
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

void PolygonForEachTriangle(uint32_t table, int32_t pid, TriangleFn fn, void* ctx) {
  if (table >= VERTEX_TABLE_CNT || pid < 0 || pid >= gPolygonCnt[table] || !fn) return;
  const Polygon* p = &gPolygonLists[table][pid];
  const uint32_t n = p->indexed ? p->elementCnt : p->vertexCnt;
  auto point = [&](uint32_t k) -> const Point3D* {
    const uint32_t v = p->indexed ? gElementLists[table][p->firstElement + k] : p->firstVertex + k;
    return v < static_cast<uint32_t>(gVertexCnt[table]) ? &gVertexLists[table][v].pnt : nullptr;
  };
  if (p->mode != GL_TRIANGLES && p->mode != GL_TRIANGLE_STRIP && p->mode != GL_TRIANGLE_FAN) return;
  const uint32_t step = p->mode == GL_TRIANGLES ? 3 : 1;
  for (uint32_t k = 0; k + 2 < n; k += step) {
    const Point3D* a = point(p->mode == GL_TRIANGLE_FAN ? 0 : k);
    const Point3D* b = point(k + 1);
    const Point3D* c = point(k + 2);
    if (a && b && c) fn(a, b, c, ctx);
  }
}

void PolyGroupForEachTriangle(uint32_t table, int32_t gid, TriangleFn fn, void* ctx) {
  if (table >= VERTEX_TABLE_CNT || gid < 0 || gid >= gPolygonGroupCnt[table]) return;
  const PolygonGroup* g = &gPolygonGroupLists[table][gid];
  for (uint32_t i = 0; i < g->polygonCnt; i++) {
    PolygonForEachTriangle(table, static_cast<int32_t>(g->firstPolygon + i), fn, ctx);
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
