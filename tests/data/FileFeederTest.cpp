// File feeder: chunked reading, line feed removal, zero bytes and the end of the data.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "FileFeeder.h"
#include "TestSupport.h"

namespace {

// Every character the feeder hands out, up to the end of the data.
std::string DrainFeeder() {
  std::string s;
  for (int i = 0; i < 100000; i++) {
    const char c = ScanNextChar();
    if (c == '\0') break;
    s += c;
  }
  return s;
}

// n printable characters without line feeds, cycling through 90 different ones.
std::string Alphabet(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += static_cast<char>('!' + i % 90);
  return s;
}

}  // namespace

TEST(FileFeeder, NoStreamMeansNoData) {
  InitFileFeeder(nullptr);
  EXPECT_EQ(ReadNextChunk(), 0);
  EXPECT_EQ(gLine.next, gLine.buf);
  EXPECT_EQ(ReadNextChar(), '\0');
  EXPECT_EQ(ScanNextChar(), '\0');
  EXPECT_EQ(ScanNextChar(), '\0');
}

TEST(FileFeeder, ReadsChunksOf99Bytes) {
  const std::string text = Alphabet(250);
  FeedText(text);
  ASSERT_EQ(ReadNextChunk(), 1);
  EXPECT_EQ(std::strlen(gLine.buf), 99u);
  EXPECT_EQ(std::string(gLine.buf), text.substr(0, 99));
  ASSERT_EQ(ReadNextChunk(), 1);
  EXPECT_EQ(std::string(gLine.buf), text.substr(99, 99));
  ASSERT_EQ(ReadNextChunk(), 1);
  EXPECT_EQ(std::string(gLine.buf), text.substr(198));
  EXPECT_EQ(ReadNextChunk(), 0);
  EXPECT_EQ(gLine.buf[0], '\0');
}

TEST(FileFeeder, PeekDoesNotConsumeAndScanDoes) {
  FeedText("ab");
  EXPECT_EQ(ReadNextChar(), 'a');
  EXPECT_EQ(ReadNextChar(), 'a');
  EXPECT_EQ(ScanNextChar(), 'a');
  EXPECT_EQ(ReadNextChar(), 'b');
  EXPECT_EQ(ScanNextChar(), 'b');
  EXPECT_EQ(ReadNextChar(), '\0');
  EXPECT_EQ(ScanNextChar(), '\0');
  EXPECT_EQ(ReadNextChar(), '\0');  // the end stays the end
}

TEST(FileFeeder, InitStartsOverOnANewStream) {
  FeedText("first");
  EXPECT_EQ(ScanNextChar(), 'f');
  FeedText("second");
  EXPECT_EQ(DrainFeeder(), "second");
}

struct FeedCase {
  const char* name;
  std::string input;
  std::string seen;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class FeederContent : public testing::TestWithParam<FeedCase> {};

TEST_P(FeederContent, HandsOutTheseCharacters) {
  FeedText(GetParam().input);
  EXPECT_EQ(DrainFeeder(), GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeederContent,
    testing::Values(
        FeedCase{"AcrossChunks", Alphabet(250), Alphabet(250)},
        FeedCase{"LineFeedsRemoved", "ab\n\ncd\n", "abcd"},
        FeedCase{"CarriageReturnsKept", "a\r\nb\r\n", "a\rb\r"},
        // A line feed as the last byte of the first chunk and as the first of the second.
        FeedCase{"LineFeedsAtChunkEdges", std::string(98, 'a') + "\n\n" + "bc",
                 std::string(98, 'a') + "bc"},
        FeedCase{"OnlyLineFeeds", "\n\n\n", ""},
        // A zero byte ends its chunk: the rest of that chunk is never seen.
        FeedCase{"ZeroEndsItsChunk", std::string("AB\0hidden", 9) + std::string(90, 'h') + "CD",
                 "ABCD"},
        FeedCase{"ZeroAtChunkStart", std::string("\0", 1) + std::string(98, 'h') + "XY", "XY"},
        FeedCase{"ZeroInLastChunk", std::string("AB\0CD", 5), "AB"}),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });
