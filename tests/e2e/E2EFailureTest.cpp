// Damaged content in the library the program loads at start: its sounds missing, car models
// broken, a texture too large. The program prints what it could not use, exactly as the loaders
// word it, and runs on: it reaches "Running trains...", draws the layout, takes keys that reach
// the damaged parts (throttle, horn, bell, a turnout's click, pause) and stays up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "TestSupport.h"
#include "WavTools.h"

namespace {

constexpr int kWinW = 1300;
constexpr int kWinH = 800;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The scene fills the window: not the grey clear colour but terrain, track and trains in many
// colours, with the help text over it.
void ExpectScene(const Screenshot& s, const char* when) {
  ASSERT_TRUE(s.Valid()) << when;
  EXPECT_LT(s.ShareNear(0, 150, kWinW, kWinH - 120, 76, 76, 76, 6), 0.2) << when;
  EXPECT_GT(s.ColourCount(0, 150, kWinW, kWinH - 120), 60) << when;
  EXPECT_GT(s.ShareNear(0, 0, 300, 130, 255, 255, 255, 40), 0.02) << when;
}

class DamagedLibrary : public testing::Test {
 protected:
  void SetUp() override {
    install_ = E2EMakeInstall();
    E2ECopyShippedLibrary(install_);
    lib_ = install_ + "Ferrovane-Library/";
  }
  void TearDown() override { RemoveTree(install_); }

  // Starts the program, checks the first picture, drives it through keys that play every
  // kind of sound and pause, checks it still runs and draws, and ends it; returns what it
  // printed and the first picture.
  std::string RunAndDrive(const std::vector<std::string>& env, Screenshot* first = nullptr) {
    E2EProgram prog;
    if (!E2EStart(&prog, install_, env)) {
      ADD_FAILURE() << "did not start:\n" << E2EStop(&prog);
      return "";
    }
    EXPECT_TRUE(E2EWaitForPicture(prog, 30.0)) << "nothing drawn";
    const Screenshot shot = E2EShot(prog);
    ExpectScene(shot, "at start");
    if (first) *first = shot;
    E2EKeys(prog, "bracketright bracketright w b t 0 1");
    E2ESleep(2.0);
    E2EKeys(prog, "p");
    E2ESleep(1.0);
    E2EKeys(prog, "x b BackSpace");
    E2ESleep(1.5);
    EXPECT_TRUE(E2ERunning(&prog)) << ReadText(install_ + "stdout.txt");
    ExpectScene(E2EShot(prog), "after the keys");
    const std::string out = E2EStop(&prog);
    EXPECT_NE(out.find("Running trains...\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    return out;
  }

  std::string install_, lib_;
};

}  // namespace

// Without its sound folder the program says which file it could not load (the first of the
// eleven: loading stops there) and that sound did not start, then runs on in silence: the
// audio device (OpenAL Soft's wave device here) opens, but no source ever plays.
TEST_F(DamagedLibrary, MissingSoundFolderRunsInSilence) {
  RemoveTree(lib_ + "WavData");
  const std::string capture = install_ + "capture.wav";
  WriteFile(install_ + "alsoft.conf",
            "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
            "[wave]\nfile=" +
                capture + "\n");
  const std::string out =
      RunAndDrive({"ALSOFT_CONF=" + install_ + "alsoft.conf", "ALSOFT_DRIVERS"});
  EXPECT_NE(out.find("Initializing...\n"
                     "SoundLoadWav() failed to load 'WavData/Engine1_Loop.wav'\n"
                     "SoundLoadData failed to initialize\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, "SoundLoadWav()"), 1) << out;
  EXPECT_EQ(out.find("WARNING: Could not start sound"), std::string::npos) << out;
  Capture c;
  ASSERT_EQ(ReadCapture(capture, &c), "");
  EXPECT_GT(c.Seconds(), 5.0);
  // Nothing but the device's dither on its 16-bit output (a sample step or two); a loop at
  // the quietest gain the program gives it would peak a hundred times higher.
  float peak = 0.0f;
  for (float v : c.mono) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(peak, 3.0f / 32768.0f) << "over " << c.Seconds() << " s";
}

// Broken car models in "Trains/": one that is not XML at all, one with a bad number in a
// vertex, one cut off after a polygon's vertex list. Each prints the lines of the level of the
// model reader that failed, in the folder's name order; the trains that use them still run.
TEST_F(DamagedLibrary, BrokenCarModelsAreReportedAndTheTrainsRun) {
  const std::string trains = lib_ + "Trains/";
  WriteFile(trains + "FlatCar1_Crates.xml", "this is no car model, nor any XML\n");
  std::string stakes = ReadText(trains + "FlatCar1_Stakes.xml");
  const size_t pnt = stakes.find("<pnt>");
  ASSERT_NE(pnt, std::string::npos);
  stakes.replace(pnt + 5, stakes.find("</pnt>", pnt) - pnt - 5, "abc");
  WriteFile(trains + "FlatCar1_Stakes.xml", stakes);
  std::string timber = ReadText(trains + "FlatCar1_Timber.xml");
  const size_t cut = timber.find("</VertexList>");
  ASSERT_NE(cut, std::string::npos);
  WriteFile(trains + "FlatCar1_Timber.xml", timber.substr(0, cut + 14));

  const std::string out = RunAndDrive({});
  EXPECT_NE(out.find("SkipToThisTag('<PolygonGeometry>') failed.\n"
                     "XMLParseFloats() failed on input 'abc' for tag 'pnt'. Expected 3 floats but "
                     "read 0 instead.\n"
                     "ParsePolygon() failed to parse.\n"
                     "ParsePolygonList() failed to parse.\n"
                     "ParsePolygon() failed to parse.\n"
                     "ParsePolygonList() failed to parse.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, "failed"), 6) << out;
}

// A texture larger than 512 x 512 is refused with one warning naming its file; the program
// runs on with the ground it belonged to drawn without it: in its plain pale green-yellow
// colour in place of the dark grass (with the texture, under 1% of the scene is that pale and
// over 80% is grass).
TEST_F(DamagedLibrary, OversizedTextureIsRefusedWithAWarning) {
  const std::string rel = "Textures/Ground/Texture1.raw";
  std::string raw = {static_cast<char>(600 & 0xff), static_cast<char>(600 >> 8),
                     static_cast<char>(600 & 0xff), static_cast<char>(600 >> 8)};
  for (int i = 0; i < 600 * 600; i++) raw += (i / 7) % 2 ? "\xc8\x40\x40" : "\x40\xc8\x40";
  WriteFile(lib_ + rel, raw);
  Screenshot first;
  const std::string out = RunAndDrive({}, &first);
  EXPECT_NE(out.find("WARNING: texture '" + lib_ + rel +
                     "' is 600 x 600, outside 1 x 1 to 512 x 512; not loaded\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, "WARNING: texture"), 1) << out;
  ASSERT_TRUE(first.Valid());
  long pale = 0, grass = 0, all = 0;
  for (int y = 150; y < kWinH - 120; y++) {
    for (int x = 0; x < kWinW; x++) {
      const unsigned char* p = first.At(x, y);
      all++;
      pale += p[0] > 150 && p[1] > 170 && p[2] > 60 && p[2] < 200;
      grass += p[1] > p[0] + 25 && p[1] < 150;
    }
  }
  EXPECT_GT(static_cast<double>(pale) / all, 0.3);
  EXPECT_LT(static_cast<double>(grass) / all, 0.4);
}
