// Replays the seed corpus of the train-car configuration fuzz target through its fuzz body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTrains.h"
#include "TestSupport.h"
#include "TrainCarMngr.h"

namespace {

std::vector<char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps line ends and stream buffer iterators keep whitespace, so the seed arrives
  // byte for byte. A file that cannot be opened gives an empty vector.
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Replay(const std::vector<char>& bytes) {
  CaptureStdoutBegin();
  const int ok =
      FuzzTrainCarConfigData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  CaptureStdoutEnd();
  return ok;
}

std::vector<int> CarCounts() {
  std::vector<int> n;
  // The -1 keeps a free slot apart from a train that exists without cars: unknown-child.xml gives
  // 0, -1, -1.
  for (int t = 0; t < TRAIN_MAX; t++) n.push_back(gTrainList[t].id ? gTrainList[t].carCnt : -1);
  return n;
}

TEST(TrainFuzzCorpus, EverySeedReplaysToItsTrains) {
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/trains";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes every run replay the seeds in the
  // same sequence.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no seed files in " << dir;
  struct Known {
    int ok;
    std::vector<int> cars;  // per train slot, -1 for a free slot
  };
  // A result of 0 does not mean an empty train list: broken-carlist.xml fails but leaves two
  // trains of one car each. With four-trains.xml the three slots fill and the parse still
  // succeeds.
  const std::map<std::string, Known> known = {
      {"broken-carlist.xml", {0, {1, 1, -1}}}, {"four-trains.xml", {1, {1, 1, 1}}},
      {"long-train.xml", {1, {29, 1, -1}}},    {"no-trackid.xml", {1, {2, -1, -1}}},
      {"two-trains.xml", {1, {4, 3, -1}}},     {"unknown-child.xml", {0, {0, -1, -1}}},
  };
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const int ok = Replay(ReadBytes(path));
    EXPECT_TRUE(ok == 0 || ok == 1) << ok;
    const auto k = known.find(name);
    // A seed without an entry in the table only has to return 0 or 1.
    if (k == known.end()) continue;
    EXPECT_EQ(k->second.ok, ok);
    EXPECT_EQ(k->second.cars, CarCounts());
  }
}

TEST(TrainFuzzCorpus, ShortAndEmptyDataMakeNoTrains) {
  // The repeated bytes need parentheses, since braces would make a vector of two elements. The
  // empty vector may pass a null pointer along with size 0.
  for (const std::vector<char>& bytes :
       {std::vector<char>{}, std::vector<char>(15, '<'), std::vector<char>(16, '\0'),
        std::vector<char>{'<', 'T', 'r', 'a', 'i', 'n', '>'}}) {
    EXPECT_EQ(0, Replay(bytes));
    EXPECT_EQ((std::vector<int>{-1, -1, -1}), CarCounts());
  }
}

}  // namespace
