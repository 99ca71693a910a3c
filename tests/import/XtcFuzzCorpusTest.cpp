// Replays the seed corpus of the XTrackCAD plan fuzz target through its fuzz body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzXtc.h"
#include "TestSupport.h"
#include "XtcReader.h"

namespace {

// Feeds each regular file of the xtc corpus folder to the fuzz body as raw bytes, with what it
// prints captured, and compares the seeds listed by name against the reader's row counts. A seed
// without a listed name only has to return 0 or 1. The counts sit in the reader's global tables,
// so they are checked right after a seed's replay, before the next one replaces them.
std::vector<char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Replay(const std::vector<char>& bytes, std::string* out) {
  CaptureStdoutBegin();
  const int ok = FuzzXtcData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  *out = CaptureStdoutEnd();
  return ok;
}

TEST(XtcFuzzCorpus, EverySeedReplaysToItsPlan) {
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/xtc";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting keeps the replay order the same from run to run.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no seed files in " << dir;
  struct Known {
    int ok, objects, ends, segments, paths, cars;
  };
  const std::map<std::string, Known> known = {
      {"cars.xtc", {1, 1, 2, 0, 0, 3}},
      // Found by the fuzzer: an index used twice after the first object's ends were read.
      {"duplicate-index.xtc", {0, 2, 4, 0, 0, 0}},
      {"format12.xtc", {1, 4, 9, 4, 2, 1}},
      {"format7.xtc", {1, 4, 8, 1, 1, 0}},
      {"structures.xtc", {1, 3, 6, 0, 0, 0}},
      {"worked-example-crlf.xtc", {1, 4, 9, 3, 2, 0}},
      {"worked-example.xtc", {1, 4, 9, 3, 2, 0}},
  };
  int seen = 0;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    std::string out;
    const int ok = Replay(ReadBytes(path), &out);
    EXPECT_TRUE(ok == 0 || ok == 1) << ok;
    const auto k = known.find(name);
    // A seed missing from the table is still replayed, so a new corpus file needs no entry here.
    if (k == known.end()) continue;
    seen++;
    const Known want = k->second;
    if (want.ok) {
      EXPECT_EQ("", out);
    } else {
      EXPECT_EQ(0u, out.find("ERROR: fuzz.xtc:")) << out;
    }
    EXPECT_EQ(want.ok, ok);
    // A refused plan can leave rows behind: duplicate-index.xtc fails with 2 objects and 4 ends
    // still counted.
    EXPECT_EQ(want.objects, gXtcObjectCnt);
    EXPECT_EQ(want.ends, gXtcEndCnt);
    EXPECT_EQ(want.segments, gXtcSegmentCnt);
    EXPECT_EQ(want.paths, gXtcPathCnt);
    EXPECT_EQ(want.cars, gXtcCarCnt);
  }
  // Catches a listed seed that is absent from the folder, which the loop above cannot notice.
  EXPECT_EQ(static_cast<int>(known.size()), seen);
}

TEST(XtcFuzzCorpus, EmptyAndShortDataAreNoPlan) {
  for (const std::string& text : {std::string(), std::string("VERSION"), std::string("\n\n#"),
                                  std::string("VERSION 10\nSTRAIGHT 1")}) {
    SCOPED_TRACE(text);
    std::string out;
    const int ok = Replay(std::vector<char>(text.begin(), text.end()), &out);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(0, gXtcObjectCnt);
    EXPECT_NE(std::string::npos, out.find("ERROR: fuzz.xtc:")) << out;
  }
}

}  // namespace
