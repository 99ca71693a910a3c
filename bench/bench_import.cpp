// Importing a generated XTrackCAD plan of about 2,000 track ends and 8,000 inches of track: a
// snake of HO straights 8 in long, 40 to a row, each row joined to the next by a half circle
// of 6 in radius; between the rows a house (a 4 x 3 in outline of lines) and a tree every
// 24 in (about 300 of each). Measured: reading the text, converting it, and writing the
// layout's files with its models; the same three steps the importer takes before it reads the
// layout back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "XtcConvert.h"
#include "XtcReader.h"

namespace {

std::string GeneratedPlan(int rows, int perRow, double* inches, int* ends) {
  std::string s = "# generated\nVERSION 10 3.0.0\nTITLE1 Generated snake\nSCALE HO\n";
  s += "LAYERS 0 1 0 1 0 0 0 0 0 \"Main\"\n";
  char line[256];
  int index = 1;
  const double len = 8.0, r = 6.0;
  *inches = 0.0;
  *ends = 0;
  const int total = rows * (perRow + 1) - 1;
  for (int row = 0; row < rows; row++) {
    const double y = row * 2.0 * r;
    const bool east = row % 2 == 0;
    for (int k = 0; k < perRow; k++) {
      const double x0 = east ? k * len : (perRow - k) * len;
      const double x1 = east ? x0 + len : x0 - len;
      const int prev = index - 1, next = index + 1;
      std::snprintf(line, sizeof(line), "STRAIGHT %d 0 0 0 0 HO 2\n", index);
      s += line;
      std::snprintf(line, sizeof(line), "\t%s%d %.6f %.6f %.6f\n", prev > 0 ? "T " : "E",
                    prev > 0 ? prev : 0, x0, y, east ? 270.0 : 90.0);
      if (prev <= 0)
        std::snprintf(line, sizeof(line), "\tE %.6f %.6f %.6f\n", x0, y, east ? 270.0 : 90.0);
      s += line;
      if (next <= total) {
        std::snprintf(line, sizeof(line), "\tT %d %.6f %.6f %.6f\n\tEND\n", next, x1, y,
                      east ? 90.0 : 270.0);
      } else {
        std::snprintf(line, sizeof(line), "\tE %.6f %.6f %.6f\n\tEND\n", x1, y,
                      east ? 90.0 : 270.0);
      }
      s += line;
      *inches += len;
      *ends += 2;
      index++;
    }
    if (row == rows - 1) break;
    // A half circle to the next row: on the east side turning left (north), on the west side
    // turning right.
    const double cx = east ? perRow * len : 0.0, cy = y + r;
    const int prev = index - 1, next = index + 1;
    if (east) {
      // end 0 at the top (bearing 0 from the centre) pointing west, end 1 at the bottom.
      std::snprintf(
          line, sizeof(line),
          "CURVE %d 0 0 0 0 HO 2 %.6f %.6f 0 %.6f 0 0 0\n\tT %d %.6f %.6f 270.000000\n\tT %d %.6f %.6f 270.000000\n\tEND\n",
          index, cx, cy, r, next, cx, cy + r, prev, cx, cy - r);
    } else {
      std::snprintf(
          line, sizeof(line),
          "CURVE %d 0 0 0 0 HO 2 %.6f %.6f 0 %.6f 0 0 0\n\tT %d %.6f %.6f 90.000000\n\tT %d %.6f %.6f 90.000000\n\tEND\n",
          index, cx, cy, r, prev, cx, cy - r, next, cx, cy + r);
    }
    s += line;
    *inches += M_PI * r;
    *ends += 2;
    index++;
  }
  // Houses and trees between the rows.
  for (int row = 0; row + 1 < rows; row++) {
    const double y = row * 2.0 * r + r;
    for (double x = 8.0; x + 6.0 < perRow * len; x += 24.0) {
      std::snprintf(line, sizeof(line),
                    "STRUCTURE %d 1 0 0 0 HO 2 %.6f %.6f 0 0.000000 \"Generated\tHouse\t1\"\n"
                    "\tL3 0 0.05 0 0 0 4 0 0\n\tL3 0 0.05 4 0 0 4 3 0\n"
                    "\tL3 0 0.05 4 3 0 0 3 0\n\tL3 0 0.05 0 3 0 0 0 0\n\tEND\n",
                    index++, x, y - 1.5);
      s += line;
      std::snprintf(line, sizeof(line),
                    "STRUCTURE %d 1 0 0 0 HO 2 %.6f %.6f 0 0.000000 \"\t3\"\" Shade Tree\t\"\n"
                    "\tA3 0 0 1.2 0 0 0 0 360\n\tEND\n",
                    index++, x + 12.0, y);
      s += line;
    }
  }
  s += "END\n";
  return s;
}

void BM_ImportGeneratedPlan(benchmark::State& state) {
  static double inches = 0.0;
  static int ends = 0;
  static const std::string plan = GeneratedPlan(24, 40, &inches, &ends);
  char tmpl[] = "/tmp/ferrovane-bench-import-XXXXXX";
  const std::string folder = std::string(mkdtemp(tmpl)) + "/";
  for (auto _ : state) {
    InitXtcReader();
    const int ok = XtcReadText("generated.xtc", plan.data(), plan.size()) &&
                   XtcConvertPlan(nullptr) && XtcWriteLayout(folder.c_str(), nullptr, 0);
    if (!ok) state.SkipWithError("the generated plan did not import");
  }
  state.counters["ends"] = ends;
  state.counters["inches"] = inches;
  state.counters["joined"] = gImpReport.joinedPairs;
  state.counters["free"] = gImpReport.freeEnds;
  state.counters["pieces"] = gImpReport.piecesWritten;
  state.counters["houses"] = gImpReport.structuresWritten[IMP_STRUCT_BUILDING];
  state.counters["trees"] = gImpReport.structuresWritten[IMP_STRUCT_TREE];
  std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_ImportGeneratedPlan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// With --write-plan PATH the generated plan is written there (to time the whole importer).
int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-plan") {
    double inches = 0.0;
    int ends = 0;
    const std::string plan = GeneratedPlan(24, 40, &inches, &ends);
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f) return 1;
    std::fwrite(plan.data(), 1, plan.size(), f);
    std::fclose(f);
    std::printf("%d ends, %.0f inches of track\n", ends, inches);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
