// The terrain grid from fuzzed numbers, then the SceneryConfig reader over the remaining
// bytes. The program stops on purpose for a grid whose row or column count is negative or
// whose points exceed the height table, and for full vertex tables; the harness, as the
// caller of ScenerySetSize, gives it 0 to 63 rows and columns, which stay far inside the
// height table and the terrain's vertex tables (3, 4, 5). The configuration reader takes no
// record from a table.
#include "FuzzScenery.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "FileFeeder.h"
#include "SceneryMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

static float FloatAt(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

int FuzzSceneryData(const uint8_t* data, size_t size) {
  InitVertexMngr();
  InitSceneryMngr(3, 4, 5);
  size_t used = 0;
  if (size >= 16) {
    const int rows = data[0] % 64;
    const int cols = data[1] % 64;
    const float grid = FloatAt(data + 2);
    const float x = FloatAt(data + 6);
    const float y = FloatAt(data + 10);
    ScenerySetSize(rows, cols, grid, 1000.0f, 800.0f);
    used = 16;
    for (int r = 0; r < rows && used < size; r++) {
      for (int c = 0; c < cols && used < size; c++) {
        Point3D p = {0.0f, 0.0f, static_cast<float>(static_cast<int8_t>(data[used++])) * 37.5f};
        SceneryAddPoint(&p, r, c);
      }
    }
    SceneryPrepareTerrain(0.0f, 0.0f, 0.0f);
    volatile float h = SceneryGetHeight(x, y) + SceneryAverageHeight();
    (void)h;
    for (int m = 0; m < 7; m++) {
      ScenerySetMode(m);
      SceneryToggleDarkenSlopes();
    }
  }
  std::vector<char> copy(data + used, data + size);
  copy.push_back('\0');
  FILE* f = size > used ? fmemopen(copy.data(), size - used, "r") : nullptr;
  InitFileFeeder(f);
  InitXMLScanner(0);
  const int ok = ParseSceneryConfig();
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
  return ok;
}
