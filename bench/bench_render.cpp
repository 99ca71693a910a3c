// Building geometry into the vertex tables: an indexed terrain-like grid of triangle strips
// (consecutive rows share their common row of vertices) and detailed track segments (one
// indexed strip of 36 elements each). Both go into table 0, the largest.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>

#include "OpenGLUtils.h"
#include "VertexMngr.h"

// side x side vertices as side - 1 indexed strips, one polygon each.
static void BuildGrid(int side) {
  VertexMngrReset(0);
  VertexNrm3F(0.0f, 0.0f, 1.0f);
  VertexClr4F(0.4f, 0.5f, 0.2f, 1.0f);
  PolyGroupBegin(0);
  for (int r = 0; r + 1 < side; r++) {
    PolygonBegin(0, 0, GL_TRIANGLE_STRIP, 1);
    for (int c = 0; c < side; c++) {
      for (int k = 0; k < 2; k++) {
        const float y = static_cast<float>(r + k) * 10.0f;
        const float x = static_cast<float>(c) * 10.0f;
        VertexPnt3F(x, y, std::sin(x * 0.01f) * std::cos(y * 0.01f) * 30.0f);
        VertexTex2F(x / 100.0f, y / 100.0f);
        PolygonAddVertex(0);
      }
    }
    PolygonEnd(0);
  }
  PolyGroupEnd(0);
}

static void BM_BuildIndexedGrid(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) BuildGrid(side);
  state.counters["vertices"] = gVertexCnt[0];
  state.counters["elements"] = gElementCnt[0];
  state.SetItemsProcessed(state.iterations() * gElementCnt[0]);
}
BENCHMARK(BM_BuildIndexedGrid)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BuildTrack(int segments) {
  VertexMngrReset(0);
  PolyGroupBegin(0);
  // A long curving line of 10-unit segments, as the track builder lays them.
  Point3D a = {0.0f, 0.0f, 0.0f};
  float heading = 0.0f;
  for (int i = 0; i < segments; i++) {
    heading += 0.01f;
    const Point3D b = {a.x + 10.0f * std::cos(heading), a.y + 10.0f * std::sin(heading), a.z};
    const Vector3D cross = {-std::sin(heading), std::cos(heading), 0.0f};
    NewPolygonTrackSegmentDetailed(0, 1, &a, &b, &cross, &cross, 10.0f, 20.0f, 4.0f, -4.0f, 8.0f,
                                   -10.0f);
    a = b;
  }
  PolyGroupEnd(0);
}

static void BM_BuildDetailedTrack(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  for (auto _ : state) BuildTrack(segments);
  state.counters["vertices"] = gVertexCnt[0];
  state.counters["elements"] = gElementCnt[0];
  state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_BuildDetailedTrack)->Arg(5500)->Arg(55000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
