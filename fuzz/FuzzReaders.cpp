// Raw textures and PolygonGeometry files from arbitrary bytes. Building needs no GL: the
// reader fills the in-memory vertex table.
// The texture reader keeps no table. The only deliberate stop the model reader can reach is
// a full vertex table (a model's polygons, vertices or lists beyond table 1's capacity). The
// harness counts, with the program's own scanner, the tags that can take a record: each
// <PolygonList> at most one polygon group, each <VertexList> at most one polygon, each </Vertex> at
// most one vertex and one element; a model whose counts exceed the table is not read.
#include "FuzzReaders.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "FileFeeder.h"
#include "ModelParser.h"
#include "TextureMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

static uint8_t gFuzzPixels[TEXTURE_DIM_MAX * TEXTURE_DIM_MAX * 3];

// An in-memory read stream over a copy of data (null for no data).
static FILE* OpenBytes(std::vector<char>* copy, const uint8_t* data, size_t size) {
  copy->assign(data, data + size);
  copy->push_back('\0');
  return size > 0 ? fmemopen(copy->data(), size, "r") : nullptr;
}

int FuzzRawTextureData(const uint8_t* data, size_t size) {
  std::vector<char> copy;
  FILE* f = OpenBytes(&copy, data, size);
  if (!f) return 0;
  int w = 0, h = 0;
  const TextureReadResult r =
      TextureReadRawStream(f, "fuzz.raw", gFuzzPixels, sizeof(gFuzzPixels), &w, &h);
  std::fclose(f);
  return r == TEXTURE_READ_OK ? 1 : 0;
}

// Whether reading the open model into the emptied table could fill one of its arrays.
static int ModelCouldFillTable(FILE* f, uint32_t table) {
  long long lists = 0, polygons = 0, vertices = 0;
  InitFileFeeder(f);
  InitXMLScanner(0);
  while (GrabToken()) {
    if (gToken.type != TOKEN_TAG) continue;
    lists += std::strcmp(gToken.str, "<PolygonList>") == 0;
    polygons += std::strcmp(gToken.str, "<VertexList>") == 0;
    vertices += std::strcmp(gToken.str, "</Vertex>") == 0;
  }
  InitFileFeeder(nullptr);
  return lists > POLYGON_GROUP_CAPACITY[table] || polygons > POLYGON_CAPACITY[table] ||
         vertices > VERTEX_CAPACITY[table] || vertices > ELEMENT_CAPACITY[table];
}

int FuzzPolygonGeometryData(const uint8_t* data, size_t size) {
  static ModelEntry entries[8];
  std::vector<char> copy;
  FILE* f = OpenBytes(&copy, data, size);
  VertexMngrReset(1);
  if (f && ModelCouldFillTable(f, 1)) {
    std::fclose(f);
    return -1;
  }
  if (f) std::rewind(f);
  InitFileFeeder(f);
  InitXMLScanner(0);
  int count = 0;
  ParsePolygonGeometry(1, entries, &count, 8, 0);
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
  return count;
}
