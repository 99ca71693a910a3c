// See GeneratedLayout.h.
#include "GeneratedLayout.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Linear congruential generator, with arithmetic that wraps modulo 2^64. The fixed seed makes each
// run draw the same sequence, so equal arguments give an identical layout.
struct Rng {
  uint64_t s = 12345;
  double Uniform(double lo, double hi) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the top 53 bits, as many as a double holds exactly; dividing by 2^53 gives a
    // fraction in [0, 1).
    return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
  }
};

void Piece(FILE* f, const char* kind, double x0, double y0, double x1, double y1,
           const std::string& extra) {
  std::fprintf(f,
               "<%s><StartPosX>%.3f</StartPosX><StartPosY>%.3f</StartPosY><StartPosZ>0</StartPosZ>"
               "<EndPosX>%.3f</EndPosX><EndPosY>%.3f</EndPosY><EndPosZ>0</EndPosZ>"
               "<StartConnectsTo>1</StartConnectsTo>%s</%s>\n",
               kind, x0, y0, x1, y1, extra.c_str(), kind);
}

// Random walks of straights and curves over a 50,000-unit table, ~5.5 segments a piece.
}  // namespace

std::string WriteGeneratedSLIF(int pieces, int grid) {
  // mkstemp replaces the X's in place, so this array ends up holding the real file name that is
  // returned.
  char path[] = "/tmp/ferrovane-bench-XXXXXX";
  const int fd = mkstemp(path);
  FILE* f = fdopen(fd, "w");
  const double size = 50000.0;
  std::fprintf(f,
               "<?xml version=\"1.0\"?>\n<SimpleLayoutInterchangeFormat>\n"
               "<Dimension><Width>%.0f</Width><Height>%.0f</Height></Dimension>\n",
               size, size);
  // Points lie on both edges, so there is one interval fewer than points: 500 points are about
  // 100.2 units apart. grid must be at least 2.
  const double step = size / (grid - 1);
  std::fprintf(
      f, "<Terrain><GridSize>%.3f</GridSize><RowCount>%d</RowCount><ColumnCount>%d</ColumnCount>\n",
      step, grid, grid);
  for (int r = 0; r < grid; r++) {
    std::fputs("<R>", f);
    for (int c = 0; c < grid; c++) {
      std::fprintf(f, "<P>%.0f,%.0f,%.1f</P>", c * step, r * step,
                   40.0 * std::sin(c * 0.05) * std::cos(r * 0.07));
    }
    std::fputs("</R>\n", f);
  }
  std::fputs("</Terrain>\n", f);
  Rng rng;
  double x = 1000, y = 1000, heading = 0;
  for (int i = 0; i < pieces; i++) {
    // Starts a fresh walk every 200 pieces, so 10,000 pieces make 50 walks. It also fires at i =
    // 0, replacing the initial position and heading before they are used.
    if (i % 200 == 0) {
      x = rng.Uniform(2000, size - 2000);
      y = rng.Uniform(2000, size - 2000);
      heading = rng.Uniform(-180, 180);
    }
    std::fprintf(f, "<Track><ID>%d</ID>", i + 1);
    const double h = heading * M_PI / 180.0;
    if (rng.Uniform(0, 1) < 0.45) {
      const double len = rng.Uniform(40, 200);
      const double x1 = x + len * std::cos(h), y1 = y + len * std::sin(h);
      Piece(f, "StraightTrack", x, y, x1, y1, "");
      x = x1;
      y = y1;
    } else {
      // A curve turning right: arc angles from +y towards +x, centre to the right.
      const double radius = rng.Uniform(300, 900), sweep = rng.Uniform(5, 85);
      // Heading is counter-clockwise from +x, so right is (sin h, -cos h). From (0, 0) at heading
      // 0 with radius 300 and sweep 30, the centre is (0, -300) and the end about (150, -40.2).
      const double cx = x + radius * std::sin(h), cy = y - radius * std::cos(h);
      const double a0 = -heading;
      // A right turn lowers the heading. h and a0 must be taken first, as they describe the start
      // of the arc.
      heading -= sweep;
      const double he = heading * M_PI / 180.0;
      const double x1 = cx - radius * std::sin(he), y1 = cy + radius * std::cos(he);
      char extra[256];
      std::snprintf(extra, sizeof(extra),
                    "<StartAngle>%.4f</StartAngle><ArcAngle>%.4f</ArcAngle><Radius>%.3f</Radius>"
                    "<CurveCenter>%.3f,%.3f,0</CurveCenter>",
                    a0, sweep, radius, cx, cy);
      Piece(f, "CurvedTrack", x, y, x1, y1, extra);
      x = x1;
      y = y1;
    }
    std::fputs("</Track>\n", f);
    // Within 500 units of an edge the walk doubles back: the position stays and only the next
    // piece's direction flips.
    if (x < 500 || y < 500 || x > size - 500 || y > size - 500) heading += 180;
  }
  std::fputs("</SimpleLayoutInterchangeFormat>\n", f);
  // Flushes the buffered text and closes fd too, so the file is complete before its path is handed
  // out.
  std::fclose(f);
  return path;
}
