// The SceneryConfig file: its four kinds of settings, the display-mode words, the failure
// lines of each reader, and where the file is read from (library default, then layout).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "OSFileMngr.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

// The three vertex tables handed to InitSceneryMngr. The ground plane is built in kMisc, where
// PlaneVertex looks for it.
constexpr uint32_t kVT1 = 3, kVT2 = 4, kMisc = 5;
// An array, not a pointer, so that sizeof gives its length, which the path limit test relies on.
// It starts with "/", so folders are passed without a trailing one.
const char kConfigName[] = "/Config/SceneryMngr.xml";

// The byte expected for component c on a vertex whose normal z is k, with the fraction dropped: c
// = 0.2 and k = 0.5 give 25.5 and so 25. The negated comparison also sends NaN to 0, which must
// happen before the cast.
int ShadedByte(float c, float k) {
  const float v = k * c * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v);
}

// The "...() failed to parse." lines of a reader's output, in order.
std::vector<std::string> FailureLines(const std::string& out) {
  // Other lines of the output are skipped, so the tests depend on which readers failed and in what
  // order, not on further messages.
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.find("failed to parse.") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

class SceneryConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One test points the library path at a temporary folder. The old value is kept here and put
    // back by TearDown, so later tests see the path they would have seen anyway.
    std::memcpy(savedLibPath_, gLibPath, sizeof(savedLibPath_));
    TextureMngrInit();
    // Registered ahead of the textures the tests ask for, so an id such as 303 or 402 has to come
    // from a search by path and not from the first entry.
    RegisterTexture("Textures/Other/first.raw", 900);
    RegisterTexture("Textures/Ground/Texture3.raw", 303);
    RegisterTexture("Textures/Water/water1.raw", 401);
    RegisterTexture("Textures/Water/water2.raw", 402);
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    InitTrackMngr(0);
    // InitSceneryMngr keeps the mode and colour it finds, so both are set before it to give each
    // test the same start.
    ScenerySetMode(SCENERY_VALLEY_DRY);
    std::memcpy(gSceneryColor, SAND, sizeof(gSceneryColor));
    gDarkenSlopes = 1;
    // Initialisation prints a line when it cannot open the library's file. The capture keeps it
    // out of the test output and the text is dropped.
    CaptureStdoutBegin();
    InitSceneryMngr(kVT1, kVT2, kMisc);
    CaptureStdoutEnd();
  }
  void TearDown() override {
    CloseTextFeed();
    TextureMngrInit();
    std::memcpy(gLibPath, savedLibPath_, sizeof(savedLibPath_));
    for (const std::string& f : folders_) RemoveTree(f);
  }

  // Fills the path and id tables directly, at the same index, so a texture can be looked up
  // without any image file being read.
  static void RegisterTexture(const char* rel, uint32_t id) {
    const int i = gTextureFileCnt++;
    std::snprintf(gTexFile[i].relPath, sizeof(gTexFile[i].relPath), "%s", rel);
    gTexID[i] = id;
  }
  // Parses text as a SceneryConfig file; returns the result, output into *out.
  static int Parse(const std::string& text, std::string* out) {
    FeedText(text);
    CaptureStdoutBegin();
    const int ok = ParseSceneryConfig();
    *out = CaptureStdoutEnd();
    return ok;
  }
  // A temporary folder (without its last "/"), removed after the test.
  std::string Folder() {
    std::string f = MakeTempFolder();
    // The name is stored with its final "/" for RemoveTree in TearDown; the caller gets it
    // without, ready for kConfigName to be appended.
    folders_.push_back(f);
    f.pop_back();
    return f;
  }
  // Returns what was printed. An empty string is how the tests recognise a file that was read
  // without complaint.
  static std::string Load(const std::string& folder) {
    CaptureStdoutBegin();
    LoadSceneryConfig(folder.c_str());
    return CaptureStdoutEnd();
  }
  // The first vertex of the ground plane.
  static const Vertex* PlaneVertex() {
    // Goes through the polygon's firstVertex, since the plane's vertices need not start at 0 in
    // the table.
    return VertexPtr(kMisc, static_cast<int32_t>(PolygonPtr(kMisc, gSceneryPlaneID)->firstVertex));
  }

  char savedLibPath_[APP_PATH_MAX];
  std::vector<std::string> folders_;
};

TEST_F(SceneryConfigTest, AllFourKindsOfSettingsAreApplied) {
  std::string out;
  const int ok = Parse(
      "<?xml version=\"1.0\"?>\n"
      "<SceneryConfig>\n"
      "  <Ground><Color>0.2,0.4,0.6,0.8</Color>"
      "<TexPath>Textures/Ground/Texture3.raw</TexPath></Ground>\n"
      "  <Water><MinMax>-40,-20</MinMax><TexPath>Textures/Water/water2.raw</TexPath></Water>\n"
      "  <BillBoard><Position>100,200,5</Position><Visible>1</Visible></BillBoard>\n"
      "  <DispMode>SceneryPlane</DispMode>\n"
      "</SceneryConfig>\n",
      &out);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(out, "");
  const float clr[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(gSceneryColor[c], clr[c]);
  // The colour reaches the ground geometry (the plane's normal z is 0.5).
  for (int c = 0; c < 3; c++) EXPECT_NEAR(PlaneVertex()->clr[c], ShadedByte(clr[c], 0.5f), 1);
  EXPECT_EQ(gGroundTID, 303u);
  EXPECT_FLOAT_EQ(gWaterHgtMin, -40.0f);
  EXPECT_FLOAT_EQ(gWaterHgtMax, -20.0f);
  // The water level is the middle of the two limits: (-40 + -20) / 2 = -30.
  EXPECT_FLOAT_EQ(gWaterHgt, -30.0f);
  EXPECT_EQ(gWaterTID, 402u);
  EXPECT_FLOAT_EQ(gBillboardPos.x, 100.0f);
  EXPECT_FLOAT_EQ(gBillboardPos.y, 200.0f);
  EXPECT_FLOAT_EQ(gBillboardPos.z, 5.0f);
  EXPECT_EQ(gBillboardIsVisible, 1);
  EXPECT_EQ(gSceneryMode, SCENERY_PLANE);
}

TEST_F(SceneryConfigTest, EachChildMaySetPartOfItsSettingsAndRepeat) {
  // Both values differ from what the file asks for, so the checks on 0 and 303 can pass only if
  // the settings were applied.
  gBillboardIsVisible = 1;
  gGroundTID = 5;
  std::string out;
  const int ok = Parse(
      "<SceneryConfig>"
      "<Ground><Color>0.1,0.1,0.1,1</Color></Ground>"
      "<Ground><TexPath>Textures/Ground/Texture3.raw</TexPath></Ground>"
      "<Water><TexPath>Textures/Water/water2.raw</TexPath></Water>"
      "<BillBoard><Visible>0</Visible></BillBoard>"
      "<DispMode>SceneryOcean</DispMode><DispMode>SceneryTable</DispMode>"
      "<Ground></Ground>"
      "</SceneryConfig>",
      &out);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(out, "");
  EXPECT_FLOAT_EQ(gSceneryColor[0], 0.1f) << "a Ground without Color keeps the colour";
  EXPECT_EQ(gGroundTID, 303u);
  // Initialisation set the limits to -50 and 0, whose middle is -25.
  EXPECT_FLOAT_EQ(gWaterHgt, -25.0f) << "a Water without MinMax keeps the heights";
  EXPECT_FLOAT_EQ(gWaterHgtMin, -50.0f);
  EXPECT_FLOAT_EQ(gWaterHgtMax, 0.0f);
  EXPECT_EQ(gWaterTID, 402u);
  EXPECT_EQ(gBillboardIsVisible, 0);
  EXPECT_EQ(gSceneryMode, SCENERY_TABLE) << "the last DispMode wins";
}

TEST_F(SceneryConfigTest, DisplayModeWordsSelectTheirModeAndOthersChangeNothing) {
  struct Case {
    const char* word;
    int mode;
  };
  // Lies outside the modes 0 to 5 that the words stand for, so an unchanged mode cannot be
  // mistaken for a selected one.
  constexpr int kBefore = 6;
  // The match is on the whole word and respects case: a missing prefix, lower case, an extra
  // letter and the mode's number all fail to match. Such a word is passed over silently and
  // parsing still returns 1, unlike an unknown tag, which fails the file.
  const Case cases[] = {{"SceneryTable", 0},         {"SceneryPlane", 1},
                        {"SceneryOcean", 2},         {"SceneryValleyDry", 3},
                        {"SceneryValleyLake", 4},    {"SceneryCrater", 5},
                        {"Crater", kBefore},         {"scenerycrater", kBefore},
                        {"SceneryCraters", kBefore}, {"3", kBefore}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ScenerySetMode(kBefore);
    std::string out;
    EXPECT_EQ(Parse(std::string("<SceneryConfig><DispMode>") + c.word +
                        "</DispMode></SceneryConfig>",
                    &out),
              1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(gSceneryMode, c.mode);
  }
}

// A failing child reader prints its own line first, then ParseSceneryConfig adds its line as the
// failure passes up. An unknown tag directly under the root has no child reader, so it gives the
// second line alone.
TEST_F(SceneryConfigTest, ReaderFailuresNameTheChildThenTheFile) {
  struct Case {
    const char* what;
    std::string body;  // inside <SceneryConfig>
    std::vector<std::string> lines;
  };
  // Too long for the DispMode reader, which makes it a failure, whereas a short unknown word is
  // accepted and ignored.
  const std::string longWord(200, 'w');
  const std::string top = "ParseSceneryConfig() failed to parse.";
  const Case cases[] = {
      {"unknown Ground child",
       "<Ground><Bogus>1</Bogus></Ground>",
       {"ParseGround() failed to parse.", top}},
      {"short Color",
       "<Ground><Color>0.1,0.2</Color></Ground>",
       {"ParseGround() failed to parse.", top}},
      {"unknown Water child",
       "<Water><Level>3</Level></Water>",
       {"ParseWater() failed to parse.", top}},
      {"short MinMax",
       "<Water><MinMax>-40</MinMax></Water>",
       {"ParseWater() failed to parse.", top}},
      {"unknown BillBoard child",
       "<BillBoard><Size>3</Size></BillBoard>",
       {"ParseBillBoard() failed to parse.", top}},
      {"Visible not a number",
       "<BillBoard><Visible>yes</Visible></BillBoard>",
       {"ParseBillBoard() failed to parse.", top}},
      {"short Position",
       "<BillBoard><Position>1,2</Position></BillBoard>",
       {"ParseBillBoard() failed to parse.", top}},
      {"DispMode word too long",
       "<DispMode>" + longWord + "</DispMode>",
       {"ParseDispMode() failed to parse.", top}},
      {"unknown top-level child", "<Sky>1</Sky>", {top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_EQ(Parse("<SceneryConfig>" + c.body + "</SceneryConfig>", &out), 0);
    EXPECT_EQ(FailureLines(out), c.lines) << out;
  }
}

TEST_F(SceneryConfigTest, FileWithoutItsRootOrItsClosingTagFails) {
  // In turn: no text at all, a different root around a valid setting, and a valid setting whose
  // root is never closed.
  const char* texts[] = {"", "<Other><DispMode>SceneryTable</DispMode></Other>",
                         "<SceneryConfig><DispMode>SceneryTable</DispMode>"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string out;
    EXPECT_EQ(Parse(text, &out), 0);
    EXPECT_EQ(FailureLines(out), std::vector<std::string>{"ParseSceneryConfig() failed to parse."})
        << out;
  }
}

// Settings are written as they are read and nothing is rolled back. The Color stays even though
// its own Ground fails at the next tag, and the second DispMode is never reached, so the mode
// remains the one set first.
TEST_F(SceneryConfigTest, SettingsBeforeAFailureStayAndLaterOnesAreNotRead) {
  std::string out;
  EXPECT_EQ(Parse("<SceneryConfig>"
                  "<DispMode>SceneryTable</DispMode>"
                  "<Ground><Color>0.1,0.2,0.3,1</Color><Bogus>1</Bogus></Ground>"
                  "<DispMode>SceneryCrater</DispMode>"
                  "</SceneryConfig>",
                  &out),
            0);
  EXPECT_EQ(gSceneryMode, SCENERY_TABLE);
  EXPECT_FLOAT_EQ(gSceneryColor[0], 0.1f);
  EXPECT_FLOAT_EQ(gSceneryColor[2], 0.3f);
}

TEST_F(SceneryConfigTest, LoadReadsTheFolderFileOrReportsItMissing) {
  const std::string folder = Folder();
  // The folder exists but holds no file yet. The message carries the full path, and the mode must
  // be left as SetUp put it.
  EXPECT_EQ(Load(folder),
            "LoadSceneryConfig() Failure: Could not open " + folder + kConfigName + "\n");
  EXPECT_EQ(gSceneryMode, SCENERY_VALLEY_DRY);

  WriteFile(folder + kConfigName,
            "<SceneryConfig><DispMode>SceneryOcean</DispMode>"
            "<Water><MinMax>-10,10</MinMax></Water></SceneryConfig>\n");
  EXPECT_EQ(Load(folder), "");
  EXPECT_EQ(gSceneryMode, SCENERY_OCEAN);
  // The middle of -10 and 10.
  EXPECT_FLOAT_EQ(gWaterHgt, 0.0f);
}

TEST_F(SceneryConfigTest, LoadAcceptsPathsOfUpTo255Characters) {
  // folder + "/Config/SceneryMngr.xml" must fit 255 characters and the terminating zero.
  const std::string base = Folder();
  // 255 less the 23 characters of kConfigName leaves 232 for the folder.
  const size_t fits = 255 - (sizeof(kConfigName) - 1);
  auto folderOfLength = [&](size_t len) {
    std::string f = base;
    while (f.size() + 101 < len) f += "/" + std::string(100, 'd');
    f += "/" + std::string(len - f.size() - 1, 'e');
    return f;
  };
  struct Case {
    size_t len;
    bool read;
  };
  // The full paths come to 255, 256 and 295 characters.
  const Case cases[] = {{fits, true}, {fits + 1, false}, {fits + 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    const std::string folder = folderOfLength(c.len);
    ASSERT_EQ(folder.size(), c.len);
    WriteFile(folder + kConfigName,
              "<SceneryConfig><DispMode>SceneryCrater</DispMode>"
              "</SceneryConfig>");
    // What a path cut to the buffer would name instead.
    const std::string cut = (folder + kConfigName).substr(0, 255);
    // A second file is placed at the shortened path with another mode, so a loader that cut the
    // path and opened the result would be noticed. When the path fits, both names are the same and
    // writing again would replace the file under test.
    if (cut != folder + kConfigName) {
      WriteFile(cut, "<SceneryConfig><DispMode>SceneryTable</DispMode></SceneryConfig>");
    }
    // Different from the modes in both files, so the mode afterwards tells which file was read, if
    // either was.
    ScenerySetMode(SCENERY_PLANE);
    const std::string out = Load(folder);
    if (c.read) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(gSceneryMode, SCENERY_CRATER);
    } else {
      // rfind with position 0 matches at the start of the text only. The rest of the message is
      // not checked.
      EXPECT_EQ(out.rfind("LoadSceneryConfig() Failure: ", 0), 0u) << out;
      EXPECT_EQ(gSceneryMode, SCENERY_PLANE);
    }
  }
}

TEST_F(SceneryConfigTest, InitialisationResetsThenAppliesTheLibraryDefaultBeforeTheLayout) {
  const std::string app = Folder();
  SetAppPathFromProgram((app + "/Ferrovane").c_str());
  // The library folder is derived from the program's path and sits beside it. It ends in "/", so
  // joining kConfigName doubles the slash, and the expected message below contains it that way.
  const std::string lib = app + "/Ferrovane-Library/";
  ASSERT_EQ(std::string(GetLibPath()), lib);

  // Without a library file: one line naming it, and the start values.
  gBillboardIsVisible = 1;
  // None of these is a start value, so the checks show that initialisation really resets the
  // heights and hides the billboard.
  gWaterHgt = gWaterHgtMin = gWaterHgtMax = 99.0f;
  // Differs from the SAND set by SetUp, so a reset of the colour would be seen.
  ScenerySetColor(GRASS);
  CaptureStdoutBegin();
  InitSceneryMngr(kVT1, kVT2, kMisc);
  EXPECT_EQ(CaptureStdoutEnd(),
            "LoadSceneryConfig() Failure: Could not open " + lib + kConfigName + "\n");
  EXPECT_EQ(gBillboardIsVisible, 0);
  EXPECT_FLOAT_EQ(gWaterHgtMin, -50.0f);
  EXPECT_FLOAT_EQ(gWaterHgtMax, 0.0f);
  EXPECT_FLOAT_EQ(gWaterHgt, -25.0f);
  EXPECT_EQ(gWaterTID, 401u);
  EXPECT_EQ(gSceneryMode, SCENERY_VALLEY_DRY) << "the mode survives initialisation";
  for (int c = 0; c < 4; c++) EXPECT_EQ(gSceneryColor[c], GRASS[c]) << "so does the colour";

  // With one: its settings apply on top of the start values.
  WriteFile(lib + kConfigName,
            "<SceneryConfig><DispMode>SceneryValleyLake</DispMode>"
            "<Ground><Color>0.3,0.3,0.3,1</Color></Ground>"
            "<BillBoard><Visible>1</Visible></BillBoard></SceneryConfig>");
  InitVertexMngr();
  // The library file has no Water, so the level must come from the reset, not from the file or
  // from this value.
  gWaterHgt = 99.0f;
  CaptureStdoutBegin();
  InitSceneryMngr(kVT1, kVT2, kMisc);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  EXPECT_EQ(gSceneryMode, SCENERY_VALLEY_LAKE);
  EXPECT_FLOAT_EQ(gSceneryColor[0], 0.3f);
  EXPECT_EQ(gBillboardIsVisible, 1);
  EXPECT_FLOAT_EQ(gWaterHgt, -25.0f);

  // The layout's file, read afterwards, overrides what it names.
  const std::string layout = Folder();
  WriteFile(layout + kConfigName,
            "<SceneryConfig><DispMode>SceneryTable</DispMode>"
            "<Water><MinMax>-10,10</MinMax></Water></SceneryConfig>");
  EXPECT_EQ(Load(layout), "");
  EXPECT_EQ(gSceneryMode, SCENERY_TABLE);
  EXPECT_FLOAT_EQ(gWaterHgt, 0.0f);
  // The layout's file names neither colour nor billboard, so both keep the library's settings:
  // loading a file does not reset anything first.
  EXPECT_FLOAT_EQ(gSceneryColor[0], 0.3f);
  EXPECT_EQ(gBillboardIsVisible, 1);
}

}  // namespace
