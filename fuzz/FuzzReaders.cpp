// Raw textures and PolygonGeometry files from arbitrary bytes. Building needs no GL: the
// reader fills the in-memory vertex table.
#include "FuzzReaders.h"

#include <cstdio>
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

int FuzzPolygonGeometryData(const uint8_t* data, size_t size) {
  static ModelEntry entries[8];
  std::vector<char> copy;
  FILE* f = OpenBytes(&copy, data, size);
  VertexMngrReset(1);
  InitFileFeeder(f);
  InitXMLScanner(0);
  int count = 0;
  ParsePolygonGeometry(1, entries, &count, 8, 0);
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
  return count;
}
