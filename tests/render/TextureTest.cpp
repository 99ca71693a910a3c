// Raw textures: reading, rejecting what does not fit, loading a library tree into texture
// objects with mipmaps, and lookup by relative path.
#include <GL/gl.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzReaders.h"
#include "OSFileMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"

namespace {

// A raw texture file: 16-bit little-endian width and height, then the pixel bytes given.
std::string Raw(int w, int h, const std::vector<uint8_t>& pixels) {
  // Each size is split low byte first, so 600 (0x0258) becomes 58 02 and -3 becomes FD FF. The
  // pixel count is not compared with w and h, which lets a test write a header that its data does
  // not match.
  std::string s;
  s.push_back(static_cast<char>(w & 0xff));
  s.push_back(static_cast<char>((w >> 8) & 0xff));
  s.push_back(static_cast<char>(h & 0xff));
  s.push_back(static_cast<char>((h >> 8) & 0xff));
  s.append(pixels.begin(), pixels.end());
  return s;
}

// The amount of data is given apart from w and h, so a file can be complete, short or too long for
// its header.
std::string RawOfBytes(int w, int h, size_t pixelBytes) {
  std::vector<uint8_t> px(pixelBytes);
  // The bytes go up in steps of 7 and wrap at 256 (byte 37 is 259 - 256 = 3), so neighbouring
  // bytes differ and shifted data would show in a comparison.
  for (size_t i = 0; i < pixelBytes; i++) px[i] = static_cast<uint8_t>(i * 7);
  return Raw(w, h, px);
}

// Counts line ends, not pieces of text: a message without a final newline adds nothing.
int CountLines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// A library folder of its own for each test: <temp>/Ferrovane-Library/.
class TextureTest : public ::testing::Test {
 protected:
  // The program path has to be set before the library path is asked for, since the second is
  // derived from the first. If the two disagree, the ASSERT ends SetUp and the test body is
  // skipped, so no test loads from some other folder.
  void SetUp() override {
    tmp_ = MakeTempFolder();
    SetAppPathFromProgram((tmp_ + "Ferrovane").c_str());
    lib_ = tmp_ + "Ferrovane-Library/";
    ASSERT_EQ(std::string(GetLibPath()), lib_);
    TextureMngrInit();
  }
  // The texture objects are deleted while gTexID still holds their names; resetting the tables
  // first would lose them. The tables are global, so they are reset here to keep one test's
  // entries out of the next.
  void TearDown() override {
    for (int i = 0; i < gTextureFileCnt; i++) {
      if (gTexID[i]) glDeleteTextures(1, &gTexID[i]);
    }
    TextureMngrInit();
    RemoveTree(tmp_);
  }
  void Put(const std::string& rel, const std::string& bytes) { WriteFile(lib_ + rel, bytes); }

  // Level 0 of a texture as RGB bytes, with its size.
  static std::vector<uint8_t> Level0(GLuint tid, int* w, int* h) {
    // The texture stays bound on return, and callers use that to query its other levels and
    // parameters without binding again.
    glBindTexture(GL_TEXTURE_2D, tid);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
    std::vector<uint8_t> px(static_cast<size_t>(*w) * static_cast<size_t>(*h) * 3);
    // With the default alignment of 4, each row of a 2 x 2 RGB image would start 8 bytes after the
    // last instead of 6, and the second row would run past the 12 bytes reserved above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
  }

  std::string tmp_, lib_;
};

// The four texels differ, so swapped channels, rows or columns would fail the comparison with the
// bytes that were written.
TEST_F(TextureTest, TwoByTwoFileLoadsWithItsColoursAndMipmaps) {
  const std::vector<uint8_t> colours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  Put("Textures/Checker.raw", Raw(2, 2, colours));
  CaptureStdoutBegin();
  TextureLoadAllFromFolder("Textures/");
  EXPECT_EQ(CaptureStdoutEnd(), "");
  ASSERT_EQ(gTextureFileCnt, 1);
  EXPECT_STREQ(gTexFile[0].relPath, "Textures/Checker.raw");
  const GLuint tid = gTexID[0];
  ASSERT_NE(tid, 0u);
  EXPECT_TRUE(glIsTexture(tid));
  int w = 0, h = 0;
  EXPECT_EQ(Level0(tid, &w, &h), colours);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  GLint level1 = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  // Level0 has left the texture bound. Level 1 of a 2-texel-wide image is 1 wide; a level that was
  // never defined would report 0.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(level1, 1) << "a mipmap level below the image";
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_EQ(magFilter, GL_LINEAR);
  EXPECT_EQ(wrapS, GL_REPEAT);
  EXPECT_EQ(wrapT, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The third argument decides the wrapping: 0 must give clamping. A missing file must give id 0
// without printing anything.
TEST_F(TextureTest, LoadFromFileClampsWithoutRepeatAndGivesZeroForMissingFile) {
  Put("Textures/One.raw", Raw(1, 1, {10, 20, 30}));
  CaptureStdoutBegin();
  const uint32_t tid = TextureLoadFromFile(GetLibPath(), "Textures/One.raw", 0, GL_MODULATE);
  const uint32_t missing = TextureLoadFromFile(GetLibPath(), "Textures/None.raw", 1, GL_DECAL);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  EXPECT_EQ(missing, 0u);
  ASSERT_NE(tid, 0u);
  glBindTexture(GL_TEXTURE_2D, tid);
  GLint wrapS = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  EXPECT_EQ(wrapS, GL_CLAMP);
  // TearDown only deletes what gTexID lists, so the texture loaded directly is deleted here.
  GLuint name = tid;
  glDeleteTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(TextureTest, LookupByRelativePathFallsBackToFirstListedTexture) {
  // Files of a folder are listed before its sub-folders: Zeta comes first.
  Put("Textures/Zeta.raw", Raw(1, 1, {9, 9, 9}));
  Put("Textures/Cars/Side.raw", Raw(1, 1, {200, 0, 0}));
  Put("Textures/Metals/Side.raw", Raw(1, 1, {0, 0, 200}));
  Put("Textures/Track/Track.raw", Raw(1, 1, {0, 200, 0}));
  TextureLoadAllFromFolder("Textures/");
  ASSERT_EQ(gTextureFileCnt, 4);
  struct Case {
    const char* rel;
    std::vector<uint8_t> rgb;
  };
  // Zeta has to stay the first case: its id lands in ids[0], which is used below as the expected
  // fallback.
  const Case cases[] = {{"Textures/Zeta.raw", {9, 9, 9}},
                        {"Textures/Cars/Side.raw", {200, 0, 0}},
                        {"Textures/Metals/Side.raw", {0, 0, 200}},
                        {"Textures/Track/Track.raw", {0, 200, 0}}};
  std::vector<uint32_t> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    const uint32_t tid = TextureGetTIDByPath(c.rel);
    ASSERT_NE(tid, 0u);
    // Different ids alone would not show that a path leads to its own file, so the colour is
    // compared as well.
    for (uint32_t other : ids) EXPECT_NE(tid, other);
    ids.push_back(tid);
    int w = 0, h = 0;
    EXPECT_EQ(Level0(tid, &w, &h), c.rgb);
  }
  // Same name in two folders: two entries under their own keys.
  int sides = 0;
  for (int i = 0; i < gTextureFileCnt; i++) sides += std::strcmp(gTexFile[i].name, "Side") == 0;
  EXPECT_EQ(sides, 2);
  // The lookup needs the whole key in its exact case. These are a file that does not exist, a bare
  // name, a path in lower case and a path without its leading folder.
  for (const char* unknown :
       {"Textures/Cars/Roof.raw", "Side.raw", "textures/zeta.raw", "Cars/Side.raw"}) {
    EXPECT_EQ(TextureGetTIDByPath(unknown), ids[0]) << unknown;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The fallback needs a first entry; with an empty table the lookup has to return 0 instead. What
// the load prints about the missing folder is captured but not checked.
TEST_F(TextureTest, LookupWithNothingLoadedGivesZero) {
  CaptureStdoutBegin();
  TextureLoadAllFromFolder("Textures/");  // no such folder
  CaptureStdoutEnd();
  EXPECT_EQ(gTextureFileCnt, 0);
  EXPECT_EQ(TextureGetTIDByPath("Textures/Track/Track.raw"), 0u);
}

TEST_F(TextureTest, FilesOutsideTheSizeLimitsOrShortOfDataGetIdZeroAndOneWarning) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  // Oversized images carry all their data, so only the limit of 512 can reject them. 4 x 4 needs
  // 48 bytes, and 47 must fail. The cut header is given its length, 2, because a string built from
  // the literal alone would stop at the zero byte.
  const Case cases[] = {
      {"600 x 10", RawOfBytes(600, 10, 600 * 10 * 3), false},
      {"10 x 600", RawOfBytes(10, 600, 10 * 600 * 3), false},
      {"513 x 1", RawOfBytes(513, 1, 513 * 3), false},
      {"0 x 5", RawOfBytes(0, 5, 0), false},
      {"5 x 0", RawOfBytes(5, 0, 15), false},
      {"-3 x 2", RawOfBytes(-3, 2, 18), false},
      {"2 x -3", RawOfBytes(2, -3, 18), false},
      {"4 x 4 with 10 pixel bytes", RawOfBytes(4, 4, 10), false},
      {"4 x 4 with one byte short", RawOfBytes(4, 4, 47), false},
      {"header cut short", std::string("\x02\x00", 2), false},
      {"512 x 512", RawOfBytes(512, 512, 512 * 512 * 3), true},
      {"512 x 1", RawOfBytes(512, 1, 512 * 3), true},
      {"1 x 512", RawOfBytes(1, 512, 512 * 3), true},
      {"3 x 2 with trailing bytes", RawOfBytes(3, 2, 18 + 5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from empty tables and an empty library, otherwise the file or id of the
    // previous case could satisfy the checks.
    for (int i = 0; i < gTextureFileCnt; i++) {
      if (gTexID[i]) glDeleteTextures(1, &gTexID[i]);
    }
    TextureMngrInit();
    RemoveTree(lib_);
    Put("Textures/Tex.raw", c.bytes);
    CaptureStdoutBegin();
    TextureLoadAllFromFolder("Textures/");
    const std::string out = CaptureStdoutEnd();
    // A rejected file still takes an entry in the table; only its id is 0.
    ASSERT_EQ(gTextureFileCnt, 1);
    if (c.accepted) {
      EXPECT_NE(gTexID[0], 0u);
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(gTexID[0], 0u);
      EXPECT_EQ(CountLines(out), 1) << out;
      // A search from the right limited to position 0 matches only at the start, so the output
      // must begin with the word.
      EXPECT_EQ(out.rfind("WARNING:", 0), 0u) << out;
      EXPECT_NE(out.find(lib_ + "Textures/Tex.raw"), std::string::npos) << out;
      // The fallback cannot help here: the first listed texture is the rejected one itself.
      EXPECT_EQ(TextureGetTIDByPath("Textures/Tex.raw"), 0u);
    }
  }
}

TEST_F(TextureTest, ReadingNeverWritesPastTheCallersBuffer) {
  const std::string path = lib_ + "t.raw";
  struct Case {
    const char* what;
    std::string bytes;
    TextureReadResult result;
  };
  const Case cases[] = {
      {"fits exactly", RawOfBytes(2, 2, 12), TEXTURE_READ_OK},
      {"declared larger than the buffer", RawOfBytes(4, 4, 48), TEXTURE_READ_BAD},
      {"declared larger, data short", RawOfBytes(3, 3, 20), TEXTURE_READ_BAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    // The reader is told of 12 bytes, and the 64 behind them are a guard. The test pattern first
    // reaches 0xAB at byte 61 (61 * 7 = 427, less 256 is 171), beyond the longest data of 48
    // bytes, so a pixel written into the guard cannot pass for the fill.
    std::vector<uint8_t> buf(12 + 64, 0xAB);
    int w = -1, h = -1;
    CaptureStdoutBegin();
    const TextureReadResult r = TextureReadRawFile(path.c_str(), buf.data(), 12, &w, &h);
    const std::string out = CaptureStdoutEnd();
    EXPECT_EQ(r, c.result);
    for (size_t i = 12; i < buf.size(); i++) ASSERT_EQ(buf[i], 0xAB) << "byte " << i;
    if (r == TEXTURE_READ_OK) {
      EXPECT_EQ(w, 2);
      EXPECT_EQ(h, 2);
      // The first four bytes of the file are the header, so the pixels start at offset 4.
      EXPECT_EQ(std::string(buf.begin(), buf.begin() + 12), c.bytes.substr(4));
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(out.rfind("WARNING:", 0), 0u) << out;
      EXPECT_NE(out.find(path), std::string::npos) << out;
    }
  }
}

// A missing file has its own result, distinct from a bad one, and the reader leaves it to the
// caller whether to say anything.
TEST_F(TextureTest, MissingFileIsReportedToTheCallerOnly) {
  uint8_t buf[12];
  int w = 0, h = 0;
  CaptureStdoutBegin();
  const TextureReadResult r =
      TextureReadRawFile((lib_ + "Textures/None.raw").c_str(), buf, sizeof(buf), &w, &h);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  EXPECT_EQ(r, TEXTURE_READ_NO_FILE);
}

// Every seed of the raw texture fuzz target: accepted exactly when its header fits the limits
// and its data is complete, silently; otherwise with one warning line.
TEST(TextureCorpusTest, EverySeedIsReadOrRejectedByItsHeader) {
  const std::string dir = std::string(FERROVANE_FUZZ_CORPUS) + "/rawtexture/";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  int accepted = 0, rejected = 0;
  while (const dirent* e = readdir(d)) {
    // Skips the folder's own "." and ".." entries along with hidden files.
    if (e->d_name[0] == '.') continue;
    SCOPED_TRACE(e->d_name);
    std::ifstream in(dir + e->d_name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool valid = false;
    if (bytes.size() >= 4) {
      const auto b = reinterpret_cast<const uint8_t*>(bytes.data());
      // The cast to 16 bits brings back the sign: FD FF is read as 65533 and becomes -3.
      const int w = static_cast<int16_t>(b[0] | (b[1] << 8));
      const int h = static_cast<int16_t>(b[2] | (b[3] << 8));
      // The sizes are checked to be positive before they are converted to size_t, where -3 would
      // turn into a huge number. A 2 x 2 seed needs 4 + 12 = 16 bytes, and more is allowed.
      valid = w >= 1 && h >= 1 && w <= 512 && h <= 512 &&
              bytes.size() - 4 >= static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    }
    CaptureStdoutBegin();
    const int result =
        FuzzRawTextureData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::string out = CaptureStdoutEnd();
    EXPECT_EQ(result, valid ? 1 : 0);
    if (valid) {
      EXPECT_EQ(out, "");
      accepted++;
    } else if (!bytes.empty()) {
      EXPECT_EQ(CountLines(out), 1) << out;
      EXPECT_EQ(out.rfind("WARNING:", 0), 0u) << out;
      rejected++;
    }
  }
  closedir(d);
  // Without these two checks, an empty folder or one with seeds of a single kind would pass.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
