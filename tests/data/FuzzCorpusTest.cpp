// Replays the seed corpus of the XML fuzz target through its fuzz body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzXML.h"
#include "TestSupport.h"

TEST(FuzzXML, ReplaysTheSeedCorpus) {
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/xml";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no seed files in " << dir;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    CaptureStdoutBegin();
    const int tokens = FuzzXMLData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CaptureStdoutEnd();
    if (!bytes.empty()) {
      EXPECT_GE(tokens, 1);
    }
  }
}

TEST(FuzzXML, EmptyDataSeesNoToken) {
  CaptureStdoutBegin();
  const int tokens = FuzzXMLData(nullptr, 0);
  CaptureStdoutEnd();
  EXPECT_EQ(tokens, 0);
}
