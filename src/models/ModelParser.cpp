// ModelParser: the PolygonGeometry reader.
// Rules: text before the first <PolygonGeometry> is skipped; inside it GroupTransform,
// ObjectTransform and PolygonList follow in any order; transforms run to the end of the file
// (each child overwrites its field); a Vertex child sets the table's current vertex and the
// vertex end tag appends it, so attributes not given carry over from the vertex before.
// Starting values: identity transforms, primitive GL_TRIANGLE_FAN (6), texture id 0.
// Failures print the failing level's line (each level of the descent) and return 0.
#include "ModelParser.h"

#include <cstdio>
#include <cstring>

#include "TextureMngr.h"
#include "VertexMngr.h"
#include "XMLParser.h"
#include "XMLScanner.h"

constexpr uint32_t MODEL_DEFAULT_MODE = 6;  // GL_TRIANGLE_FAN
constexpr int TEX_PATH_SIZE = 128;

// The running transform of the file being read.
static ModelEntry gRunning;

static void ResetRunningTransform() {
  std::memset(&gRunning, 0, sizeof(gRunning));
  gRunning.scale = 1.0f;
  gRunning.gxScale = gRunning.gyScale = gRunning.gzScale = 1.0f;
}

struct TransformField {
  const char* tag;
  float* value;
};

// Reads <name> children into fields until </name>; 0 on a bad value or another token.
static int ParseTransform(const char* name, const TransformField* fields, int fieldCnt) {
  if (!GrabThisTag(name, 1)) return 0;
  for (;;) {
    if (MatchThisTag(name, 0)) return GrabThisTag(name, 0);
    int matched = 0;
    for (int i = 0; i < fieldCnt && !matched; i++) {
      if (!MatchThisTag(fields[i].tag, 1)) continue;
      if (!XMLParseFloats(fields[i].tag, fields[i].value, 1)) return 0;
      matched = 1;
    }
    if (!matched) return 0;
  }
}

static int ParseGroupTransform() {
  const TransformField fields[] = {
      {"xTran", &gRunning.gxTran},   {"yTran", &gRunning.gyTran},   {"zTran", &gRunning.gzTran},
      {"xAng", &gRunning.gxAng},     {"yAng", &gRunning.gyAng},     {"zAng", &gRunning.gzAng},
      {"xScale", &gRunning.gxScale}, {"yScale", &gRunning.gyScale}, {"zScale", &gRunning.gzScale},
  };
  if (ParseTransform("GroupTransform", fields, 9)) return 1;
  std::printf("ParseGroupTransform() failed to parse.\n");
  return 0;
}

static int ParseObjectTransform() {
  const TransformField fields[] = {
      {"xTran", &gRunning.xTran}, {"yTran", &gRunning.yTran}, {"zTran", &gRunning.zTran},
      {"xAng", &gRunning.xAng},   {"yAng", &gRunning.yAng},   {"zAng", &gRunning.zAng},
      {"scale", &gRunning.scale},
  };
  if (ParseTransform("ObjectTransform", fields, 7)) return 1;
  std::printf("ParseObjectTransform() failed to parse.\n");
  return 0;
}

static int ParseVertex(uint32_t table) {
  if (!GrabThisTag("Vertex", 1)) return 0;
  for (;;) {
    float v[4];
    if (MatchThisTag("pnt", 1)) {
      if (!XMLParseFloats("pnt", v, 3)) return 0;
      VertexPnt3F(v[0], v[1], v[2]);
    } else if (MatchThisTag("nrm", 1)) {
      if (!XMLParseFloats("nrm", v, 3)) return 0;
      VertexNrm3F(v[0], v[1], v[2]);
    } else if (MatchThisTag("clr", 1)) {
      if (!XMLParseFloats("clr", v, 4)) return 0;
      VertexClr(v);
    } else if (MatchThisTag("tex", 1)) {
      if (!XMLParseFloats("tex", v, 2)) return 0;
      VertexTex(v);
    } else if (MatchThisTag("Vertex", 0)) {
      GrabNextToken();
      PolygonAddVertex(table);
      return 1;
    } else {
      return 0;
    }
  }
}

// One polygon of the table from a VertexList; the polygon is ended also on failure.
static int ParseVertexList(uint32_t table, uint32_t tid, uint32_t mode) {
  if (!GrabThisTag("VertexList", 1)) return 0;
  PolygonBegin(table, tid, mode, 1);
  for (;;) {
    if (MatchThisTag("Vertex", 1)) {
      if (!ParseVertex(table)) break;
    } else if (MatchThisTag("VertexList", 0)) {
      GrabNextToken();
      PolygonEnd(table);
      return 1;
    } else {
      break;
    }
  }
  PolygonEnd(table);
  return 0;
}

static int ParsePolygon(uint32_t table) {
  uint32_t tid = 0;
  uint32_t mode = MODEL_DEFAULT_MODE;
  int ok = GrabThisTag("Polygon", 1);
  while (ok) {
    if (MatchThisTag("GLMode", 1)) {
      int m = 0;
      ok = XMLParseInt("GLMode", &m);
      if (ok) mode = static_cast<uint32_t>(m);
    } else if (MatchThisTag("TexPath", 1)) {
      char path[TEX_PATH_SIZE];
      ok = XMLParseString("TexPath", path, sizeof(path));
      if (ok) tid = TextureGetTIDByPath(path);
    } else if (MatchThisTag("VertexList", 1)) {
      ok = ParseVertexList(table, tid, mode);
    } else if (MatchThisTag("Polygon", 0)) {
      GrabNextToken();
      return 1;
    } else {
      ok = 0;
    }
  }
  std::printf("ParsePolygon() failed to parse.\n");
  return 0;
}

static int ParsePolygonList(uint32_t table, ModelEntry* entries, int* count, int maxEntries,
                            int fileNum) {
  if (!GrabThisTag("PolygonList", 1)) {
    std::printf("ParsePolygonList() failed to parse.\n");
    return 0;
  }
  if (*count >= maxEntries) {
    std::printf(
        "WARNING: ParsePolygonGeometry() model entries full (%d); the rest of the file "
        "is not read.\n",
        maxEntries);
    return 0;
  }
  const int32_t group = PolyGroupBegin(table);
  for (;;) {
    if (MatchThisTag("Polygon", 1)) {
      if (!ParsePolygon(table)) break;
    } else if (MatchThisTag("PolygonList", 0)) {
      GrabNextToken();
      PolyGroupEnd(table);
      ModelEntry* e = &entries[(*count)++];
      *e = gRunning;
      e->group = group;
      e->file = fileNum;
      return 1;
    } else {
      break;
    }
  }
  PolyGroupEnd(table);
  std::printf("ParsePolygonList() failed to parse.\n");
  return 0;
}

int ParsePolygonGeometry(uint32_t table, ModelEntry* entries, int* count, int maxEntries,
                         int fileNum) {
  if (!entries || !count) return 0;
  ResetRunningTransform();
  if (!SkipToThisTag("<PolygonGeometry>")) return 0;
  for (;;) {
    if (MatchThisTag("GroupTransform", 1)) {
      if (!ParseGroupTransform()) return 0;
    } else if (MatchThisTag("ObjectTransform", 1)) {
      if (!ParseObjectTransform()) return 0;
    } else if (MatchThisTag("PolygonList", 1)) {
      if (!ParsePolygonList(table, entries, count, maxEntries, fileNum)) return 0;
    } else if (MatchThisTag("PolygonGeometry", 0)) {
      GrabNextToken();
      return 1;
    } else {
      return 0;
    }
  }
}
