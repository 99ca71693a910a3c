// Finishing a generated track network: joining ends through the grid (EndTrackLayout's
// joining and junction steps) against the plain scan over every pair, on the same networks.
#include <benchmark/benchmark.h>

#include "NetworkGen.h"
#include "TrackMngr.h"
#include "TrackReference.h"
#include "VertexMngr.h"

// Empties the vertex and track tables before generating, so no pass adds to the pieces of the
// last; only the section count varies between calls.
static void BuildPieces(int sections) {
  InitVertexMngr();
  InitTrackMngr(0);
  const NetworkGenOptions opt = {sections, 7u, 1, 1, 1, 150.0f};
  GenerateNetwork(&opt);
}

static void BM_EndTrackLayout(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Joining changes the network, so each pass needs fresh pieces, built with the clock stopped.
    state.PauseTiming();
    BuildPieces(sections);
    state.ResumeTiming();
    EndTrackLayout();
  }
  // Read after the loop, so the counts describe the last pass's finished network.
  state.counters["segments"] = gSegmentCnt;
  state.counters["junctions"] = gJunctionCnt;
  state.counters["branches"] = gBranchCnt;
}
BENCHMARK(BM_EndTrackLayout)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Joining only, grid against the plain scan.
static void BM_ConnectGrid(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BuildPieces(sections);
    // Cutting the turnout straights adds segments that must exist before joining; done untimed
    // here, whereas EndTrackLayout's figure includes it.
    SegmentSplitTurnoutStraights();
    state.ResumeTiming();
    SegmentConnectAll();
  }
  state.counters["segments"] = gSegmentCnt;
}
BENCHMARK(BM_ConnectGrid)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

static void BM_ConnectPlainScan(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BuildPieces(sections);
    SegmentSplitTurnoutStraights();
    state.ResumeTiming();
    ReferenceSegmentConnectAll();
  }
  state.counters["segments"] = gSegmentCnt;
}
// A single pass per size, since pairs grow with the square: 10000 sections mean about 100 times
// the work of 1000.
BENCHMARK(BM_ConnectPlainScan)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
