// Generated textures: every texture path the program looks up exists in the build's library
// folder, reads through the program's own raw reader and resolves through its lookup; two runs
// of gen_textures write the same bytes; and measured properties of the pictures: the repeating
// textures tile without a seam, the track shows four brown ties a repeat over grey ballast,
// the sky is deeper blue at the top than at the horizon, the smoke puff is bright where the
// puff's centre samples it and black where its rim does, and the posters and box cars differ.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OSFileMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const std::string kLibrary = std::string(FERROVANE_BUILD_LIBRARY) + "/";

// Every texture path the modules look up (track, scenery, smoke, cars).
const char* const kTexturePaths[] = {
    "Textures/Track/Track.raw",
    "Textures/Metals/Glinty-H.raw",
    "Textures/Metals/Glinty-V.raw",
    "Textures/Metals/Brushed-H.raw",
    "Textures/Metals/Brushed-V.raw",
    "Textures/Metals/Rivets.raw",
    "Textures/Ground/Texture1.raw",
    "Textures/Ground/Texture2.raw",
    "Textures/Ground/Texture3.raw",
    "Textures/Ground/Texture4.raw",
    "Textures/Ground/Texture5.raw",
    "Textures/Water/water1.raw",
    "Textures/Water/water2.raw",
    "Textures/Water/water3.raw",
    "Textures/Sky/LightClouds.raw",
    "Textures/Sky/Smoke.raw",
    "Textures/Billboard/Billboard1.raw",
    "Textures/Billboard/Billboard2.raw",
    "Textures/Billboard/Billboard3.raw",
    "Textures/Billboard/Billboard4.raw",
    "Textures/Billboard/Billboard5.raw",
    "Textures/Billboard/Billboard6.raw",
    "Textures/Billboard/Billboard7.raw",
    "Textures/Billboard/Billboard8.raw",
    "Textures/Cars/Engine1/CabSide1.raw",
    "Textures/Cars/Engine1/CabSide2.raw",
    "Textures/Cars/Engine1/BoilerFront.raw",
    "Textures/Cars/Engine1/TankSide.raw",
    "Textures/Cars/Engine1/Wheel3.raw",
    "Textures/Cars/Engine1/SideBar.raw",
    "Textures/Cars/Engine2/Wheel3.raw",
    "Textures/Cars/Caboose1/BaseSide.raw",
    "Textures/Cars/Caboose1/BaseTop.raw",
    "Textures/Cars/Caboose1/BoxSide.raw",
    "Textures/Cars/Caboose1/BoxEnd.raw",
    "Textures/Cars/Caboose1/BoxTop.raw",
    "Textures/Cars/Caboose1/CabSide.raw",
    "Textures/Cars/Caboose1/CabTop.raw",
    "Textures/Cars/BoxCar1/End.raw",
    "Textures/Cars/BoxCar1/Top.raw",
    "Textures/Cars/BoxCar1/Side.raw",
    "Textures/Cars/BoxCar2/End.raw",
    "Textures/Cars/BoxCar2/Top.raw",
    "Textures/Cars/BoxCar2/Side.raw",
    "Textures/Cars/BoxCar3/End.raw",
    "Textures/Cars/BoxCar3/Top.raw",
    "Textures/Cars/BoxCar3/Side.raw",
    "Textures/Cars/BoxCar4/End.raw",
    "Textures/Cars/BoxCar4/Top.raw",
    "Textures/Cars/BoxCar4/Side.raw",
    "Textures/Cars/FlatCar1/End.raw",
    "Textures/Cars/FlatCar1/Top.raw",
    "Textures/Cars/FlatCar1/Side.raw",
};
constexpr int kTextureCnt = static_cast<int>(sizeof(kTexturePaths) / sizeof(kTexturePaths[0]));

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 3]; }
  double Lum(int x, int y) const {
    const uint8_t* p = At(x, y);
    return (p[0] + p[1] + p[2]) / 3.0;
  }
};

// Reads rel from the build's library through the program's reader; fails the test if it
// does not read.
Picture Load(const std::string& rel) {
  Picture p;
  p.px.assign(static_cast<size_t>(TEXTURE_DIM_MAX) * TEXTURE_DIM_MAX * 3, 0);
  const TextureReadResult r =
      TextureReadRawFile((kLibrary + rel).c_str(), p.px.data(), p.px.size(), &p.w, &p.h);
  EXPECT_EQ(r, TEXTURE_READ_OK) << rel;
  if (r != TEXTURE_READ_OK) return Picture{};
  p.px.resize(static_cast<size_t>(p.w) * p.h * 3);
  return p;
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Mean absolute channel difference between two pictures of the same size.
double MeanDiff(const Picture& a, const Picture& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.px.size(); i++) sum += std::abs(a.px[i] - b.px[i]);
  return sum / static_cast<double>(a.px.size());
}

// The picture averaged over blocks of 4 x 4 pixels (pixel noise averages out, so a seam in
// the larger pattern shows).
Picture Blocks(const Picture& p) {
  Picture b;
  b.w = p.w / 4;
  b.h = p.h / 4;
  b.px.assign(static_cast<size_t>(b.w) * b.h * 3, 0);
  for (int y = 0; y < b.h; y++) {
    for (int x = 0; x < b.w; x++) {
      for (int c = 0; c < 3; c++) {
        int sum = 0;
        for (int k = 0; k < 16; k++) sum += p.At(4 * x + k % 4, 4 * y + k / 4)[c];
        b.px[(static_cast<size_t>(y) * b.w + x) * 3 + c] = static_cast<uint8_t>(sum / 16);
      }
    }
  }
  return b;
}

// Mean absolute difference between columns a and b (rows when byRows).
double LineDiff(const Picture& p, int a, int b, bool byRows) {
  const int n = byRows ? p.w : p.h;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    const uint8_t* pa = byRows ? p.At(i, a) : p.At(a, i);
    const uint8_t* pb = byRows ? p.At(i, b) : p.At(b, i);
    for (int c = 0; c < 3; c++) sum += std::abs(pa[c] - pb[c]);
  }
  return sum / (3.0 * n);
}

// Checks that the last column (row) follows on the first as smoothly as neighbouring
// columns (rows) follow on each other: its difference is within the usual run of theirs
// (at most the 90th percentile). Unrelated columns differ two to eight times as much.
void ExpectSeamless(const std::string& rel, bool byRows) {
  const Picture b = Blocks(Load(rel));
  const int n = byRows ? b.h : b.w;
  ASSERT_GT(n, 8) << rel;
  std::vector<double> neighbours;
  for (int i = 0; i + 1 < n; i++) neighbours.push_back(LineDiff(b, i, i + 1, byRows));
  std::sort(neighbours.begin(), neighbours.end());
  const double usual = neighbours[neighbours.size() * 9 / 10];
  EXPECT_LE(LineDiff(b, n - 1, 0, byRows), usual + 0.5)
      << rel << (byRows ? ": last row to first" : ": last column to first");
}

TEST(GeneratedTextures, EveryLookedUpPathReadsAsAPictureOfPowerOfTwoSize) {
  for (const char* rel : kTexturePaths) {
    SCOPED_TRACE(rel);
    const Picture p = Load(rel);
    ASSERT_FALSE(p.px.empty());
    EXPECT_TRUE(IsPowerOfTwo(p.w) && p.w <= TEXTURE_DIM_MAX) << p.w;
    EXPECT_TRUE(IsPowerOfTwo(p.h) && p.h <= TEXTURE_DIM_MAX) << p.h;
    // A picture, not a flat fill: its brightness varies.
    double sum = 0.0, sq = 0.0;
    for (int y = 0; y < p.h; y++) {
      for (int x = 0; x < p.w; x++) {
        sum += p.Lum(x, y);
        sq += p.Lum(x, y) * p.Lum(x, y);
      }
    }
    const double n = static_cast<double>(p.w) * p.h, mean = sum / n;
    EXPECT_GT(std::sqrt(sq / n - mean * mean), 2.0);
  }
}

// Loaded as the program loads them: the whole Textures/ tree of the build's library goes into
// texture objects without a warning, and every path resolves to a texture of its own rather
// than the first one's fallback id.
TEST(GeneratedTextures, TheProgramLoadsThemAllAndFindsEachByPath) {
  std::string program = std::string(FERROVANE_BUILD_LIBRARY);
  program =
      program.substr(0, program.size() - std::string("Ferrovane-Library").size()) + "Ferrovane";
  SetAppPathFromProgram(program.c_str());
  ASSERT_EQ(std::string(GetLibPath()), kLibrary);
  TextureMngrInit();
  CaptureStdoutBegin();
  TextureLoadAllFromFolder("Textures/");
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(gTextureFileCnt, kTextureCnt);
  std::vector<uint32_t> ids;
  for (const char* rel : kTexturePaths) {
    const int i = GetFileDefIndex(gTexFile, gTextureFileCnt, rel, nullptr);
    ASSERT_GE(i, 0) << rel;
    EXPECT_NE(gTexID[i], 0u) << rel;
    EXPECT_EQ(TextureGetTIDByPath(rel), gTexID[i]) << rel;
    ids.push_back(gTexID[i]);
  }
  for (size_t a = 0; a < ids.size(); a++) {
    for (size_t b = a + 1; b < ids.size(); b++) EXPECT_NE(ids[a], ids[b]) << kTexturePaths[a];
  }
  for (int i = 0; i < gTextureFileCnt; i++) glDeleteTextures(1, &gTexID[i]);
  TextureMngrInit();
}

TEST(GeneratedTextures, TwoRunsWriteTheSameBytesAsTheBuild) {
  const std::string a = MakeTempFolder(), b = MakeTempFolder();
  ASSERT_EQ(std::system((std::string(FERROVANE_GEN_TEXTURES) + " " + a + " >/dev/null").c_str()),
            0);
  ASSERT_EQ(std::system((std::string(FERROVANE_GEN_TEXTURES) + " " + b + " >/dev/null").c_str()),
            0);
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(a + "Textures"))
    files += e.is_regular_file();
  EXPECT_EQ(files, kTextureCnt);
  for (const char* rel : kTexturePaths) {
    const std::string first = ReadBytes(a + rel);
    EXPECT_GT(first.size(), 4u) << rel;
    EXPECT_TRUE(first == ReadBytes(b + rel)) << rel << " differs between two runs";
    EXPECT_TRUE(first == ReadBytes(kLibrary + rel)) << rel << " differs from the build's library";
  }
  RemoveTree(a);
  RemoveTree(b);
}

TEST(GeneratedTextures, RepeatingTexturesTileWithoutASeam) {
  const char* const tiled[] = {"Textures/Ground/Texture1.raw",  "Textures/Ground/Texture2.raw",
                               "Textures/Ground/Texture3.raw",  "Textures/Ground/Texture4.raw",
                               "Textures/Ground/Texture5.raw",  "Textures/Water/water1.raw",
                               "Textures/Water/water2.raw",     "Textures/Water/water3.raw",
                               "Textures/Metals/Glinty-H.raw",  "Textures/Metals/Glinty-V.raw",
                               "Textures/Metals/Brushed-H.raw", "Textures/Metals/Brushed-V.raw",
                               "Textures/Metals/Rivets.raw"};
  for (const char* rel : tiled) {
    ExpectSeamless(rel, false);
    ExpectSeamless(rel, true);
  }
  // The sky goes round the dome along s only.
  ExpectSeamless("Textures/Sky/LightClouds.raw", false);
}

// Across the track (t, rows) the ties lie between the shoulders; along it (s, columns) one
// repeat holds four dark brown ties, evenly spaced, with grey ballast between them.
TEST(GeneratedTextures, TrackShowsFourBrownTiesARepeatOverGreyBallast) {
  const Picture p = Load("Textures/Track/Track.raw");
  ASSERT_FALSE(p.px.empty());
  // Column means over a band of rows between the centre line and a rail plate.
  auto columnMeans = [&](double t0, double t1) {
    std::vector<double> r(p.w), g(p.w), b(p.w);
    const int y0 = static_cast<int>(t0 * p.h), y1 = static_cast<int>(t1 * p.h);
    for (int x = 0; x < p.w; x++) {
      for (int y = y0; y < y1; y++) {
        r[x] += p.At(x, y)[0];
        g[x] += p.At(x, y)[1];
        b[x] += p.At(x, y)[2];
      }
      r[x] /= y1 - y0;
      g[x] /= y1 - y0;
      b[x] /= y1 - y0;
    }
    return std::vector<std::vector<double>>{r, g, b};
  };
  // Brown: red well above blue for its brightness; grey: about even.
  auto brown = [](const std::vector<std::vector<double>>& m, int x) {
    const double lum = (m[0][x] + m[1][x] + m[2][x]) / 3.0;
    return m[0][x] - m[2][x] > 0.35 * lum;
  };
  const auto mid = columnMeans(0.35, 0.45);
  std::vector<bool> tie(p.w);
  for (int x = 0; x < p.w; x++) tie[x] = brown(mid, x);
  double tieLum = 0.0, ballastLum = 0.0;
  int tieCols = 0, ballastCols = 0;
  for (int x = 0; x < p.w; x++) {
    const double lum = (mid[0][x] + mid[1][x] + mid[2][x]) / 3.0;
    bool nearTie = false;  // the worn, shadowed edge of a tie is neither
    for (int d = -3; d <= 3; d++) nearTie = nearTie || tie[(x + d + p.w) % p.w];
    if (tie[x]) {
      tieCols++;
      tieLum += lum;
      EXPECT_GT(mid[0][x], mid[1][x]) << "tie column " << x << " is not brown";
      EXPECT_GT(mid[1][x], mid[2][x]) << "tie column " << x << " is not brown";
    } else if (!nearTie) {
      ballastCols++;
      ballastLum += lum;
      EXPECT_LT(std::abs(mid[0][x] - mid[2][x]), 0.12 * lum)
          << "ballast column " << x << " is not grey";
    }
  }
  int runs = 0;
  for (int x = 0; x < p.w; x++) runs += tie[x] && !tie[(x + p.w - 1) % p.w];
  EXPECT_EQ(runs, 4);
  // Evenly spaced, the gap across the texture's edge included, so the ties repeat evenly.
  std::vector<int> gaps;
  for (int x = 0; x < p.w; x++) {
    if (tie[x] || !tie[(x + p.w - 1) % p.w]) continue;
    int n = 0;
    while (n < p.w && !tie[(x + n) % p.w]) n++;
    gaps.push_back(n);
  }
  ASSERT_EQ(gaps.size(), 4u);
  EXPECT_LT(*std::max_element(gaps.begin(), gaps.end()),
            1.3 * *std::min_element(gaps.begin(), gaps.end()));
  EXPECT_GT(tieCols, p.w / 5);
  EXPECT_LT(tieCols, p.w / 2);
  ASSERT_GT(tieCols, 0);
  ASSERT_GT(ballastCols, 0);
  EXPECT_LT(tieLum / tieCols, 0.8 * ballastLum / ballastCols) << "ties are not darker";
  // The shoulders beyond the tie ends are ballast all along.
  for (const auto& band : {columnMeans(0.0, 0.08), columnMeans(0.92, 1.0)}) {
    int brownCols = 0;
    for (int x = 0; x < p.w; x++) brownCols += brown(band, x);
    EXPECT_EQ(brownCols, 0);
  }
}

TEST(GeneratedTextures, SkyIsDeeperBlueAtTheTopThanAtTheHorizon) {
  const Picture p = Load("Textures/Sky/LightClouds.raw");
  ASSERT_FALSE(p.px.empty());
  auto band = [&](int y0, int y1, double* blueness, double* lum) {
    double bl = 0.0, l = 0.0;
    for (int y = y0; y < y1; y++) {
      for (int x = 0; x < p.w; x++) {
        bl += p.At(x, y)[2] - p.At(x, y)[0];
        l += p.Lum(x, y);
      }
    }
    const double n = static_cast<double>(y1 - y0) * p.w;
    *blueness = bl / n;
    *lum = l / n;
  };
  double topBlue, topLum, lowBlue, lowLum;
  band(0, p.h / 10, &topBlue, &topLum);
  band(p.h - p.h / 10, p.h, &lowBlue, &lowLum);
  EXPECT_GT(topBlue, lowBlue + 40.0);
  EXPECT_GT(topBlue, 80.0);
  EXPECT_GT(lowLum, topLum + 30.0) << "the horizon is not paler";
}

// A puff is a disc whose centre samples texture coordinate (0, 0) and whose rim samples
// points 0.5 away from it (the texture repeats): the corners are the puff's bright middle,
// everything 0.5 or more from every corner is black.
TEST(GeneratedTextures, SmokePuffIsBrightAtItsDrawnCentreAndBlackAtItsRim) {
  const Picture p = Load("Textures/Sky/Smoke.raw");
  ASSERT_FALSE(p.px.empty());
  for (int x : {0, p.w - 1}) {
    for (int y : {0, p.h - 1}) EXPECT_GT(p.Lum(x, y), 170.0) << x << "," << y;
  }
  int rimTexels = 0;
  for (int y = 0; y < p.h; y++) {
    for (int x = 0; x < p.w; x++) {
      const double u = (x + 0.5) / p.w, v = (y + 0.5) / p.h;
      const double du = std::fmin(u, 1.0 - u), dv = std::fmin(v, 1.0 - v);
      if (std::sqrt(du * du + dv * dv) < 0.5) continue;
      rimTexels++;
      const uint8_t* c = p.At(x, y);
      ASSERT_LE(c[0] + c[1] + c[2], 6) << x << "," << y;
    }
  }
  EXPECT_GT(rimTexels, p.w * p.h / 5);
  // Grey-white, not tinted.
  const uint8_t* c = p.At(0, 0);
  EXPECT_LT(std::abs(c[0] - c[2]), 12);
}

// Wheel faces fill the texture: a bright tyre ring round the edge and spokes alternating with
// dark gaps round the middle.
TEST(GeneratedTextures, WheelFacesShowATyreAndSpokes) {
  for (const char* rel : {"Textures/Cars/Engine1/Wheel3.raw", "Textures/Cars/Engine2/Wheel3.raw"}) {
    SCOPED_TRACE(rel);
    const Picture p = Load(rel);
    ASSERT_FALSE(p.px.empty());
    auto ring = [&](double r, int i, int n) {
      const double a = 2.0 * kPi * i / n;
      const int x = static_cast<int>(p.w / 2.0 + r * p.w / 2.0 * std::cos(a));
      const int y = static_cast<int>(p.h / 2.0 + r * p.h / 2.0 * std::sin(a));
      return p.Lum(x, y);
    };
    const int n = 720;
    double tyreMin = 255.0;
    for (int i = 0; i < n; i++) tyreMin = std::fmin(tyreMin, ring(0.93, i, n));
    int dark = 0, spokes = 0;
    bool wasDark = ring(0.5, n - 1, n) < 30.0;
    for (int i = 0; i < n; i++) {
      const bool isDark = ring(0.5, i, n) < 30.0;
      dark += isDark;
      spokes += wasDark && !isDark;
      wasDark = isDark;
    }
    EXPECT_GT(tyreMin, 60.0);
    EXPECT_GE(spokes, 8);
    EXPECT_GT(dark, n / 5);
  }
}

TEST(GeneratedTextures, PostersAndBoxCarsDifferFromOneAnother) {
  std::vector<Picture> boards;
  for (int i = 1; i <= 8; i++)
    boards.push_back(Load("Textures/Billboard/Billboard" + std::to_string(i) + ".raw"));
  for (size_t a = 0; a < boards.size(); a++) {
    ASSERT_EQ(boards[a].w, boards[0].w);
    ASSERT_EQ(boards[a].h, boards[0].h);
    for (size_t b = a + 1; b < boards.size(); b++) {
      EXPECT_GT(MeanDiff(boards[a], boards[b]), 25.0) << "billboards " << a + 1 << " and " << b + 1;
    }
  }
  // Box car sides: each its own colour scheme (mean colours apart), not just new numbers.
  std::vector<std::vector<double>> means;
  for (int i = 1; i <= 4; i++) {
    const Picture p = Load("Textures/Cars/BoxCar" + std::to_string(i) + "/Side.raw");
    std::vector<double> m(3, 0.0);
    for (size_t k = 0; k < p.px.size(); k++) m[k % 3] += p.px[k];
    for (double& v : m) v /= static_cast<double>(p.px.size() / 3);
    means.push_back(m);
  }
  for (size_t a = 0; a < means.size(); a++) {
    for (size_t b = a + 1; b < means.size(); b++) {
      const double d = std::abs(means[a][0] - means[b][0]) + std::abs(means[a][1] - means[b][1]) +
                       std::abs(means[a][2] - means[b][2]);
      EXPECT_GT(d, 25.0) << "box cars " << a + 1 << " and " << b + 1;
    }
  }
}

}  // namespace
