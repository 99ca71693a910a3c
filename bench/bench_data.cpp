// Throughput of the XML reader (scanner + value parsers) over an in-memory file, and of the
// arc and heading math used when track is built.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileFeeder.h"
#include "MathUtils.h"
#include "XMLParser.h"
#include "XMLScanner.h"

// Each element holds three comma-separated numbers, a mix of fractions and integers: i = 3 gives
// 3.5,6,0.25.
static std::string MakeXML(int elements) {
  std::string s = "<?xml version=\"1.0\"?>\n<Config>\n";
  for (int i = 0; i < elements; i++) {
    s += "  <Pnt>" + std::to_string(i) + ".5," + std::to_string(i * 2) + ",0.25</Pnt>\n";
  }
  s += "</Config>\n";
  return s;
}

static void BM_ScanFloatElements(benchmark::State& state) {
  std::string xml = MakeXML(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Parsing consumes the stream, so each iteration opens a new one at the first byte; the set-up
    // calls are therefore part of the measured time.
    FILE* f = fmemopen(&xml[0], xml.size(), "r");
    InitFileFeeder(f);
    InitXMLScanner(0);
    SkipToThisTag("<Config>");
    float p[3];
    // Counts parsed elements; the loop stops at the first tag that does not match or value that
    // fails to parse.
    int n = 0;
    while (MatchThisTag("Pnt", 1) && XMLParseFloats("Pnt", p, 3)) n++;
    benchmark::DoNotOptimize(n);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}
BENCHMARK(BM_ScanFloatElements)->Arg(1000)->Arg(10000);

static void BM_PointsOnArc(benchmark::State& state) {
  // Must hold as many points as the count of 80 passed to PointsOnArc.
  Point3D out[80];
  const Point3D a = {0, 0, 0}, b = {0, 0, 10}, c = {100, 100, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(PointsOnArc(out, &a, &b, &c, 300.0f, 10.0f, 355.0f, 80));
  }
}
BENCHMARK(BM_PointsOnArc);

static void BM_PointHAngle(benchmark::State& state) {
  const Point3D a = {0, 0, 0};
  Point3D b = {1, -1, 0};
  for (auto _ : state) {
    // Moving the point gives every call a new input, so the result cannot be computed once and
    // reused.
    b.x += 0.001f;
    benchmark::DoNotOptimize(PointHAngle(&a, &b));
  }
}
BENCHMARK(BM_PointHAngle);

BENCHMARK_MAIN();
