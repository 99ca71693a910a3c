// Replays the seed corpus of the design fuzz target through its fuzz body: every seed keeps
// the reader's rules, and the seeds that should read do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzDesign.h"

TEST(DesignFuzzCorpus, EverySeedKeepsTheRules) {
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/design";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no seed files in " << dir;
  const std::map<std::string, int> reads = {{"every-shape.design", 1},
                                            {"params-cycle.design", 1},
                                            {"broken-tag.design", 0}};
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const int ok = FuzzDesignData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const auto known = reads.find(path.filename().string());
    if (known != reads.end()) {
      EXPECT_EQ(ok, known->second) << path;
    }
  }
}
