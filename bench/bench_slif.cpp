// Opening a generated track plan: 10,000 pieces (about 55,000 segments) with a 500 x 500
// terrain, written once to a temporary file, then parsed into the network and the terrain
// and turned into track geometry, as opening a layout does (no GL context: the uploads of
// the vertex tables are not part of the figure).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "GeneratedLayout.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

static void BM_OpenGeneratedSLIF(benchmark::State& state) {
  static const std::string path = WriteGeneratedSLIF(10000, 500);
  for (auto _ : state) {
    InitVertexMngr();
    InitTrackMngr(0);
    InitSceneryMngr(3, 4, 5);
    InitSLIFParser();
    FILE* f = std::fopen(path.c_str(), "r");
    const int ok = ParseSLIFLayout(3, 4, 5, f);
    std::fclose(f);
    DefineTrackGeometry();
    if (!ok) state.SkipWithError("the generated plan did not parse");
  }
  state.counters["sections"] = gSectionCnt;
  state.counters["segments"] = gSegmentCnt;
  state.counters["track_vertices"] = gVertexCnt[0];
  state.counters["terrain_vertices"] = gVertexCnt[3] + gVertexCnt[4];
}
BENCHMARK(BM_OpenGeneratedSLIF)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
