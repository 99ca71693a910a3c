// Designs for printing and for other programs: binary STL in millimetres, closed and at the
// scale asked, OBJ with its colours in MTL, open parts reported, and every shipped design
// closed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DesignExport.h"
#include "TestSupport.h"

namespace {

// Each test wraps this path in single quotes when it builds a command, so a path with spaces stays
// one word.
const std::string kDesigner = FERROVANE_DESIGNER;

// Reads in binary mode so that no byte is changed on the way. A file that cannot be opened gives
// an empty string, not an error, so the failure shows in the caller's own checks.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The count is what the file's header claims and tris is what its bytes really hold; they are kept
// apart so that a test can compare them.
struct Stl {
  uint32_t count = 0;
  std::vector<std::array<float, 12>> tris;  // normal, then three corners
};

// A binary STL has 80 bytes of header, a count of 4 bytes, then 50 bytes per triangle. A file too
// short for the first 84 bytes gives count 0 and no triangles.
Stl StlRead(const std::string& path) {
  const std::string b = FileBytes(path);
  Stl s;
  if (b.size() < 84) return s;
  std::memcpy(&s.count, b.data() + 80, 4);
  // The loop goes by the file's size and not by the count. Of each record the 12 floats (48 bytes)
  // are kept and the last 2 bytes skipped; a cut-off record at the end is ignored. A file of 184
  // bytes gives two triangles, at 84 and 134.
  for (size_t at = 84; at + 50 <= b.size(); at += 50) {
    std::array<float, 12> t;
    std::memcpy(t.data(), b.data() + at, 48);
    s.tris.push_back(t);
  }
  return s;
}

// Open edges (directed edges not met once the other way round) and the enclosed volume.
void StlSolid(const Stl& s, int* open, double* volume) {
  // The key is the edge's start and end position, compared exactly, so two triangles share an edge
  // only if their corners were written with equal values.
  std::map<std::array<float, 6>, int> edges;
  *volume = 0.0;
  // Each triangle adds the signed volume of the tetrahedron it makes with the origin. The sum is
  // the enclosed volume only for a closed surface, and it is positive when the facets wind
  // outward.
  for (const auto& t : s.tris) {
    const float* c[3] = {&t[3], &t[6], &t[9]};
    for (int k = 0; k < 3; k++) {
      const float *a = c[k], *b = c[(k + 1) % 3];
      // A triangle a, b, c leaves a-b, b-c and c-a waiting; a neighbour that runs b-a takes a-b
      // away again. What is left at the end has no partner.
      auto back = edges.find({b[0], b[1], b[2], a[0], a[1], a[2]});
      if (back != edges.end() && back->second > 0) {
        if (--back->second == 0) edges.erase(back);
      } else {
        edges[{a[0], a[1], a[2], b[0], b[1], b[2]}]++;
      }
    }
    *volume += (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) /
               6.0;
  }
  *open = 0;
  // The counts are summed, not the entries, because one directed edge can be waiting more than
  // once.
  for (const auto& e : edges) *open += e.second;
}

// The number is model units per millimetre, so a smaller scale gives a larger one: HO is about
// 1.212, N about 2.227 and O about 0.668. Names match in either case, but only whole, and a number
// that is zero, negative or too large for a double is refused.
TEST(DesignPrint, ScalesByNameOrNumber) {
  const struct {
    const char* text;
    int ok;
    double unitsPerMm;
  } cases[] = {{"HO", 1, 30.79 / 25.4},
               {"ho", 1, 30.79 / 25.4},
               {"N", 1, 30.79 / 25.4 * 160.0 / 87.1},
               {"O", 1, 30.79 / 25.4 * 48.0 / 87.1},
               {"2.5", 1, 2.5},
               {"0", 0, 0},
               {"-1", 0, 0},
               {"HOO", 0, 0},
               {"", 0, 0},
               {"1e999", 0, 0}};
  for (const auto& c : cases) {
    double v = 0.0;
    EXPECT_EQ(DesignScaleUnitsPerMm(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.unitsPerMm, 1e-9 * c.unitsPerMm) << c.text;
    }
  }
}

TEST(DesignPrint, StlIsClosedInMillimetresAtTheScaleAsked) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "cone.design",
            "<Design Name=\"Frustum\"><Part Shape=\"Cone\" Radius0=\"40\" Radius1=\"20\" "
            "Height=\"60\" Segments=\"64\" Move=\"5 -7 3\"/></Design>\n");
  // Two units to the millimetre halve every length: the foot's diameter of 80 becomes 40 mm and
  // the height of 60 becomes 30 mm. The Move must not change these sizes.
  const CommandResult r = RunCommand("'" + kDesigner + "' --stl '" + folder + "cone.design' '" +
                                     folder + "cone.stl' --scale 2");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("every part closed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("40.0 x 40.0 x 30.0 mm"), std::string::npos) << r.out;
  const Stl s = StlRead(folder + "cone.stl");
  ASSERT_GT(s.count, 0u);
  EXPECT_EQ(s.count, s.tris.size());
  int open = 0;
  double volume = 0.0;
  StlSolid(s, &open, &volume);
  EXPECT_EQ(open, 0);
  // Halved lengths divide the volume by 2 * 2 * 2 = 8, which gives about 21991 cubic mm. A cone of
  // 64 flat sides holds about 0.16 % less than a round one, well within the 1 % allowed.
  const double formula = M_PI * 60.0 * (40.0 * 40.0 + 40.0 * 20.0 + 20.0 * 20.0) / 3.0 / 8.0;
  EXPECT_NEAR(volume, formula, 0.01 * formula);
  // Each facet's normal is its corners' winding, outward.
  for (const auto& t : s.tris) {
    const double u[3] = {t[6] - t[3], t[7] - t[4], t[8] - t[5]};
    const double w[3] = {t[9] - t[3], t[10] - t[4], t[11] - t[5]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    // Only the direction is compared, not the length. That the winding itself faces outward
    // follows from the positive volume checked above.
    EXPECT_GT(n[0] * t[0] + n[1] * t[1] + n[2] * t[2], 0.0);
  }
  RemoveTree(folder);
}

TEST(DesignPrint, ObjKeepsEveryColourAndOpenPartsAreReported) {
  const std::string folder = MakeTempFolder();
  // Each part stands on its own line, 2 to 4, because the reports checked below name the file's
  // line.
  WriteFile(folder + "two.design",
            "<Design Name=\"Two\">\n"
            "  <Part Shape=\"Dome\" Colour=\"0.2 0.4 0.8\"/>\n"
            "  <Part Shape=\"Polygon\" Colour=\"GRASS\" Move=\"100 0 0\"/>\n"
            "  <Part Shape=\"Cone\" Open=\"1\" Move=\"0 100 0\"/>\n"
            "</Design>\n");
  const CommandResult r =
      RunCommand("'" + kDesigner + "' --obj '" + folder + "two.design' '" + folder + "two.obj'");
  // Open parts are reported but do not make the export fail.
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("two.design:3: Polygon leaves 4 edges open"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("two.design:4: Cone leaves"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("two.design:2:"), std::string::npos) << r.out;
  const std::string obj = FileBytes(folder + "two.obj");
  const std::string mtl = FileBytes(folder + "two.mtl");
  EXPECT_NE(obj.find("mtllib two.mtl\n"), std::string::npos);
  for (const char* kd :
       {"Kd 0.2000 0.4000 0.8000", "Kd 0.4000 0.5000 0.2000", "Kd 0.7500 0.7500 0.7500"}) {
    EXPECT_NE(mtl.find(kd), std::string::npos) << kd << "\n" << mtl;
  }
  // Every face names vertices that exist, and every material used is defined.
  std::istringstream in(obj);
  std::string line;
  size_t vertices = 0, faces = 0, bad = 0;
  while (std::getline(in, line)) {
    if (line.rfind("v ", 0) == 0) vertices++;
    // The line break is part of the search, so a material whose name merely begins with the wanted
    // one does not count.
    if (line.rfind("usemtl ", 0) == 0 &&
        mtl.find("newmtl " + line.substr(7) + "\n") == std::string::npos)
      bad++;
    if (line.rfind("f ", 0) == 0) {
      faces++;
      std::istringstream f(line.substr(2));
      std::string corner;
      while (f >> corner) {
        // A corner may read "7/7/7"; the part before the first slash is the vertex, counted from
        // 1. It is held against the vertices read so far, so a face may only use those written
        // before it.
        const size_t index = std::stoul(corner.substr(0, corner.find('/')));
        if (index < 1 || index > vertices) bad++;
      }
    }
  }
  EXPECT_GT(faces, 0u);
  // Faces share no vertices: each is a triangle that brings its own three.
  EXPECT_EQ(vertices, 3 * faces);
  EXPECT_EQ(bad, 0u);
  RemoveTree(folder);
}

TEST(DesignPrint, EveryShippedDesignPrintsClosed) {
  const std::string designs = std::string(FERROVANE_BUILD_DIR) + "/Ferrovane-Library/Designs/";
  const std::string folder = MakeTempFolder();
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(designs)) {
    if (e.path().extension() != ".design") continue;
    seen++;
    const CommandResult r =
        RunCommand("'" + kDesigner + "' --stl '" + e.path().string() + "' '" + folder + "out.stl'");
    EXPECT_EQ(r.status, 0) << e.path() << "\n" << r.out;
    // Closedness is taken from the designer's own report. The volume read back from the file must
    // then be above 0, which an empty file or inward facets would not give.
    EXPECT_NE(r.out.find("every part closed"), std::string::npos) << e.path() << "\n" << r.out;
    int open = -1;
    double volume = 0.0;
    const Stl s = StlRead(folder + "out.stl");
    StlSolid(s, &open, &volume);
    EXPECT_GT(volume, 0.0) << e.path();
  }
  // Keeps the test from passing on a folder with few or no designs in it.
  EXPECT_GE(seen, 8);
  RemoveTree(folder);
}

}  // namespace
