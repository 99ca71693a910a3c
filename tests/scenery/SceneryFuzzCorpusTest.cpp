// Replays the seed corpus of the scenery fuzz target through its fuzz body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzScenery.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"

namespace {

// Replays every regular file of a seed directory through FuzzSceneryData and checks that it
// returns 0 or 1, and for a few named seeds the exact result and the scenery globals left behind.
// ReadBytes loads a seed unaltered, and Replay hands it over with stdout captured. The globals
// outlive a replay, so a seed's effects have to be checked before the next one runs.
std::vector<char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Replay(const std::vector<char>& bytes) {
  CaptureStdoutBegin();
  // An empty vector goes in as size 0 with a pointer that may be null.
  const int ok = FuzzSceneryData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  CaptureStdoutEnd();
  return ok;
}

TEST(SceneryFuzzCorpus, EverySeedReplaysToAParseResult) {
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/scenery";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // directory_iterator gives no fixed order; sorting keeps the sequence the same on each run,
  // which matters because globals carry over between seeds.
  std::sort(files.begin(), files.end());
  // An empty directory would otherwise pass, with the loop below checking nothing.
  ASSERT_FALSE(files.empty()) << "no seed files in " << dir;
  // Seeds whose outcome is known: the parse result.
  const std::map<std::string, int> known = {{"bad_child.bin", 0},
                                            {"config_only.xml", 0},
                                            {"negative_grid.bin", 1},
                                            {"terrain_and_config.bin", 1}};
  NewTrackLayout(1000.0f, 800.0f);
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const int ok = Replay(ReadBytes(path));
    EXPECT_TRUE(ok == 0 || ok == 1) << ok;
    const auto k = known.find(name);
    // A seed without an entry in the table only has to return 0 or 1.
    if (k != known.end()) {
      EXPECT_EQ(ok, k->second);
    }
    if (name == "terrain_and_config.bin") {
      // 5 rows x 6 columns, then every child of the configuration applied.
      EXPECT_EQ(gRowCnt, 5);
      EXPECT_EQ(gColCnt, 6);
      EXPECT_EQ(gSceneryMode, SCENERY_CRATER);
      EXPECT_FLOAT_EQ(gWaterHgt, -25.0f);
      EXPECT_FLOAT_EQ(gWaterHgtMin, -40.0f);
      EXPECT_FLOAT_EQ(gBillboardPos.x, 100.0f);
      EXPECT_EQ(gBillboardIsVisible, 1);
    }
    if (name == "negative_grid.bin") {
      // "Crater" is not a mode word: the last mode set by the fuzz body stays.
      EXPECT_EQ(gSceneryMode, 6);
    }
  }
}

TEST(SceneryFuzzCorpus, ShortAndEmptyDataParseNothing) {
  EXPECT_EQ(Replay({}), 0);
  EXPECT_EQ(Replay(std::vector<char>(15, '<')), 0);
  EXPECT_EQ(Replay(std::vector<char>(16, '\0')), 0);
}

}  // namespace
