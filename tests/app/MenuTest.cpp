// The preference menus' selections, the "Open Layout" and "Open SLIF" lists over a library
// folder made for the test, and the text panels drawn over the scene (read back from an
// off-screen framebuffer wide enough for all four help columns).
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>
#include <vector>

#include "Input.h"
#include "MainModules.h"
#include "MenuMngr.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "WheelMngr.h"
#include "main.h"

namespace {

// Train 1 with three cars, train 2 with one; train 3 is not loaded.
constexpr const char* kTrains =
    "<TrainCarConfig><TrainList>"
    "<Train><TrackID>1</TrackID><Active>1</Active><Speed>0</Speed>"
    "<CarList><Car>Caboose1</Car><Car>BoxCar1</Car><Car>Engine1_Red</Car></CarList></Train>"
    "<Train><TrackID>2</TrackID><Active>1</Active><Speed>0</Speed>"
    "<CarList><Car>Engine1_Blue</Car></CarList></Train>"
    "</TrainList></TrainCarConfig>";

// The modules a layout needs, two straights and two trains.
class MenuTest : public testing::Test {
 protected:
  // Copies the globals the tests overwrite before anything else runs, so that TearDown can put
  // them back even when a check below stops the set-up half-way.
  void SetUp() override {
    savedKeyboard_ = gKeyboard;
    savedLabelIndex_ = gLabelTimerIndex;
    savedTextColor_ = gTextColorIndex;
    savedTrans_ = gTrans;
    savedViewMode_ = gViewMode;
    savedLayout_ = gLayout;
    // The manual clock goes in before the modules start, so times they read during the set-up come
    // from it and not from the running system clock.
    TimerUseManualClock(31000000000ull);
    CaptureStdoutBegin();
    InitMyModules(0);
    NewTrackLayout(2000.0f, 1000.0f);
    const Point3D a = {100, 300, 0}, b = {1900, 300, 0}, c = {100, 700, 0}, d = {1900, 700, 0};
    AddSectionStraight(1, &a, &b);
    AddSectionStraight(2, &c, &d);
    EndTrackLayout();
    FeedText(kTrains);
    // The result is kept and checked after the capture has ended: a failing ASSERT returns at once
    // and would otherwise leave stdout captured. The captured text then becomes the failure
    // message.
    const int parsed = ParseTrainCarConfig();
    CloseTextFeed();
    const std::string out = CaptureStdoutEnd();
    ASSERT_EQ(parsed, 1) << out;
    ASSERT_TRUE(TrainIsAllocated(1));
    InitViews();
  }

  // Undoes the set-up: real clock first, then the tables the layout filled, then the saved
  // globals. The label counters have no saved copy and go back to 0.
  void TearDown() override {
    TimerUseRealClock();
    CaptureStdoutBegin();
    InitTrackMngr(0);
    CaptureStdoutEnd();
    std::memset(gTrainList, 0, sizeof(gTrainList));
    std::memset(gCarList, 0, sizeof(gCarList));
    gCurrentTrain = 0;
    // The timers are reset on the real clock and ahead of the transition records, because those
    // records hold pointers to timers.
    InitOSTimerUtils();
    InitTransitionMngr();
    gKeyboard = savedKeyboard_;
    gLabelTimerIndex = savedLabelIndex_;
    gTextColorIndex = savedTextColor_;
    gTrans = savedTrans_;
    gViewMode = savedViewMode_;
    gLayout = savedLayout_;
    gLabelTimerCnt = 0;
    gSelCarTimerCnt = 0;
  }

  KeyboardPrefs savedKeyboard_{};
  int64_t savedLabelIndex_ = 0;
  int savedTextColor_ = 0;
  ViewTrans savedTrans_{};
  int savedViewMode_ = 0;
  LayoutSize savedLayout_{};
};

// ---------------------------------------------------------------------------------------------
// Preference menus

TEST_F(MenuTest, SceneryColoursSetTheGroundColour) {
  // The position in this array is the menu value, so value 0 is GRASS and value 4 is SILT.
  const float* const colours[] = {GRASS, SAND, DIRT, SNOW, SILT};
  // The values come out of sequence and without repeats, so each call has to change the colour
  // left by the one before.
  for (int v : {4, 2, 0, 3, 1}) {
    SCOPED_TRACE(v);
    SceneryColorsMenuCall(v);
    for (int k = 0; k < 4; k++) EXPECT_EQ(gSceneryColor[k], colours[v][k]) << k;
  }
  // After a value outside 0..4 the colour must be SAND, which is also what value 1 set at the end
  // of the loop above.
  for (int v : {-1, 5}) {
    SceneryColorsMenuCall(v);
    for (int k = 0; k < 4; k++) EXPECT_EQ(gSceneryColor[k], SAND[k]) << "value " << v;
  }
}

TEST_F(MenuTest, TextureEntriesPickTheTexturesByRow) {
  for (int v = 0; v < GROUND_TEXTURE_CNT; v++) {
    SCOPED_TRACE(v);
    // A marker that is overwritten by a working call. If the menu call wrote nothing, 0xdead would
    // still be there and the EXPECT_NE below would fail.
    gGroundTID = 0xdead;
    SceneryTexturesMenuCall(v);
    EXPECT_EQ(gGroundTID, TextureGetTIDByPath(gGroundTextureList[v]));
    EXPECT_NE(gGroundTID, 0xdeadu);
  }
  for (int v = 0; v < WATER_TEXTURE_CNT; v++) {
    SCOPED_TRACE(v);
    gWaterTID = 0xdead;
    WaterTexturesMenuCall(v);
    EXPECT_EQ(gWaterTID, TextureGetTIDByPath(gWaterTextureList[v]));
    EXPECT_NE(gWaterTID, 0xdeadu);
  }
  // Here the marker has to survive: the count itself is the first row past the end of each list,
  // and -1 lies before its start.
  gGroundTID = 0xbeef;
  gWaterTID = 0xbeef;
  SceneryTexturesMenuCall(GROUND_TEXTURE_CNT);
  WaterTexturesMenuCall(WATER_TEXTURE_CNT);
  SceneryTexturesMenuCall(-1);
  EXPECT_EQ(gGroundTID, 0xbeefu);
  EXPECT_EQ(gWaterTID, 0xbeefu);
}

TEST_F(MenuTest, DisplayEntriesSetTheSceneryModeOrToggle) {
  // Values 0 to 5 exclude one another and are stored as the mode itself. The sequence ends with 2,
  // which the toggles below must leave untouched.
  for (int v : {5, 0, 3, 1, 4, 2}) {
    DisplayStatusMenuCal(v);
    EXPECT_EQ(gSceneryMode, v);
  }
  // The starting flags are read, not assumed. Comparing with the logical negation also requires
  // each flag to hold 0 or 1.
  const int billboard = gBillboardIsVisible, darken = gDarkenSlopes;
  DisplayStatusMenuCal(6);
  EXPECT_EQ(gBillboardIsVisible, !billboard);
  EXPECT_EQ(gDarkenSlopes, darken);
  DisplayStatusMenuCal(7);
  EXPECT_EQ(gDarkenSlopes, !darken);
  // A second call of each toggle must bring back the starting flags.
  DisplayStatusMenuCal(6);
  DisplayStatusMenuCal(7);
  EXPECT_EQ(gBillboardIsVisible, billboard);
  EXPECT_EQ(gDarkenSlopes, darken);
  EXPECT_EQ(gSceneryMode, 2);
}

TEST_F(MenuTest, MomentumSetsEachTrainsAccelerationByItsCars) {
  struct Case {
    int value;
    float base;
  };
  // Each car takes 5 % off the base: 1 - 3 x 0.05 = 0.85 for the first train and 1 - 0.05 = 0.95
  // for the second. Value 0 is repeated at the end to show that the acceleration is worked out
  // afresh from the base, not scaled down from its previous value.
  const Case cases[] = {{0, 0.1f}, {1, 0.03f}, {2, 0.015f}, {0, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TrainMomentumMenuCall(c.value);
    EXPECT_NEAR(gTrainList[0].accel, 0.85 * c.base, 1e-7) << "three cars: 85 %";
    EXPECT_NEAR(gTrainList[1].accel, 0.95 * c.base, 1e-7) << "one car: 95 %";
  }
  // Values outside 0..2 change nothing, so the first train keeps 0.85 x 0.1 = 0.085 from the last
  // case.
  TrainMomentumMenuCall(3);
  TrainMomentumMenuCall(-1);
  EXPECT_NEAR(gTrainList[0].accel, 0.085, 1e-7);
}

TEST_F(MenuTest, LabelTimerRowsDecideHowLongLabelsStay) {
  struct Case {
    int value;
    int64_t lastShown;  // last counter value with labels shown; -1 never
  };
  // Labels show while the counter is below the row's limit: 0, 60, 120, 240 or 2000000000.
  // lastShown is that limit less one, and -1 marks the row whose limit is already reached at 0.
  const Case cases[] = {{0, -1}, {1, 59}, {2, 119}, {3, 239}, {4, 1999999999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LabelTimerMenuCall(c.value);
    EXPECT_EQ(gLabelTimerIndex, c.value);
    // Both counters start from 0 in each row, since the previous row left them at its own limit.
    gLabelTimerCnt = 0;
    gSelCarTimerCnt = 0;
    EXPECT_EQ(LabelsVisible(), c.lastShown >= 0 ? 1 : 0);
    EXPECT_EQ(SelectedCarVisible(), c.lastShown >= 0 ? 1 : 0);
    if (c.lastShown < 0) continue;
    gLabelTimerCnt = c.lastShown;
    EXPECT_EQ(LabelsVisible(), 1);
    gLabelTimerCnt = c.lastShown + 1;
    EXPECT_EQ(LabelsVisible(), 0);
    // The selected car counts with its own counter but against the same limit as the labels.
    gSelCarTimerCnt = c.lastShown + 1;
    EXPECT_EQ(SelectedCarVisible(), 0);
  }
  // Starting from 1 tells a rejected value from one that is pulled to an end of the range: 5 must
  // not become 4, nor -1 become 0.
  LabelTimerMenuCall(1);
  LabelTimerMenuCall(5);
  LabelTimerMenuCall(-1);
  EXPECT_EQ(gLabelTimerIndex, 1);
}

TEST_F(MenuTest, KeyboardEntriesToggleAndTwiceRestore) {
  // A fixed start lets every case be compared with plain numbers: the two signs flip between 1 and
  // -1, the two flags between 0 and 1.
  gKeyboard = {1.0f, 1.0f, 0, 0};
  struct Case {
    int value;
    KeyboardPrefs once;
  };
  const Case cases[] = {{0, {-1.0f, 1.0f, 0, 0}},
                        {1, {1.0f, -1.0f, 0, 0}},
                        {2, {1.0f, 1.0f, 0, 1}},
                        {3, {1.0f, 1.0f, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    KeyboardStatusMenuCal(c.value);
    EXPECT_EQ(gKeyboard.leftRightSign, c.once.leftRightSign);
    EXPECT_EQ(gKeyboard.upDownSign, c.once.upDownSign);
    EXPECT_EQ(gKeyboard.reversePage, c.once.reversePage);
    EXPECT_EQ(gKeyboard.reversePlusMinus, c.once.reversePlusMinus);
    // The second call must restore the start, which also gives the next case the same state to
    // begin from.
    KeyboardStatusMenuCal(c.value);
    EXPECT_EQ(gKeyboard.leftRightSign, 1.0f);
    EXPECT_EQ(gKeyboard.upDownSign, 1.0f);
    EXPECT_EQ(gKeyboard.reversePage, 0);
    EXPECT_EQ(gKeyboard.reversePlusMinus, 0);
  }
  KeyboardStatusMenuCal(4);
  EXPECT_EQ(gKeyboard.leftRightSign, 1.0f);
  EXPECT_EQ(gKeyboard.reversePage, 0);
}

TEST_F(MenuTest, TextColourEntriesSetTheColourTextIsDrawnIn) {
  const float want[4][3] = {{1, 1, 1}, {0, 0, 0}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.7f}};
  GLboolean lighting = glIsEnabled(GL_LIGHTING);
  for (int v : {3, 1, 2, 0}) {
    SCOPED_TRACE(v);
    TextColorsMenuCall(v);
    EXPECT_EQ(gTextColorIndex, v);
    // This colour matches no row of the table, so text drawn without setting its own colour would
    // be noticed.
    glColor3f(0.3f, 0.4f, 0.5f);
    DrawGLTextBegin(256, 256);
    // The colour and the lighting state are read between begin and end, while the text settings
    // are in force. Lighting has to be off there, or the lighting calculation would replace the
    // plain current colour.
    GLfloat now[4];
    glGetFloatv(GL_CURRENT_COLOR, now);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    DrawGLTextEnd();
    for (int k = 0; k < 3; k++) EXPECT_NEAR(now[k], want[v][k], 1e-6) << k;
  }
  TextColorsMenuCall(4);
  TextColorsMenuCall(-1);
  EXPECT_EQ(gTextColorIndex, 0);
  // Lighting goes back off if it was off at the start, so later tests find the state they had.
  if (!lighting) glDisable(GL_LIGHTING);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------------------------
// Layout and SLIF lists

class MenuListTest : public testing::Test {
 protected:
  // Saves the library path and both lists, then points the path at an empty temporary folder. The
  // lists themselves are not cleared here; creating the menus has to do that.
  void SetUp() override {
    std::memcpy(savedLib_, gLibPath, sizeof(gLibPath));
    std::memcpy(savedLayouts_, gLayoutFileDefs, sizeof(gLayoutFileDefs));
    std::memcpy(savedSLIFs_, gSLIFFileDefs, sizeof(gSLIFFileDefs));
    savedLayoutCnt_ = gLayoutFileCnt;
    savedSLIFCnt_ = gSLIFFileCnt;
    lib_ = MakeTempFolder();
    // The tests append names such as "Layouts/" directly to lib_, so the folder path has to end
    // with a separator.
    std::snprintf(gLibPath, sizeof(gLibPath), "%s", lib_.c_str());
  }
  void TearDown() override {
    RemoveTree(lib_);
    std::memcpy(gLibPath, savedLib_, sizeof(gLibPath));
    std::memcpy(gLayoutFileDefs, savedLayouts_, sizeof(gLayoutFileDefs));
    std::memcpy(gSLIFFileDefs, savedSLIFs_, sizeof(gSLIFFileDefs));
    gLayoutFileCnt = savedLayoutCnt_;
    gSLIFFileCnt = savedSLIFCnt_;
  }
  std::string lib_;
  // The copies are made with the size of the globals, so these arrays must be at least as large as
  // the globals they hold.
  char savedLib_[APP_PATH_MAX];
  FileDef savedLayouts_[LAYOUT_LIST_MAX];
  FileDef savedSLIFs_[SLIF_LIST_MAX];
  int savedLayoutCnt_ = 0, savedSLIFCnt_ = 0;
};

TEST_F(MenuListTest, ListsHoldTheLibrarysLayoutsAndSLIFFilesInNameOrder) {
  // B is written before A, and y before x, so the expected order cannot come from the order of
  // creation. The two .txt files must be left out of the lists.
  WriteFile(lib_ + "Layouts/B.layout/SLIF.xml", "<x/>");
  WriteFile(lib_ + "Layouts/A.layout/SLIF.xml", "<x/>");
  WriteFile(lib_ + "Layouts/notes.txt", "not a layout");
  WriteFile(lib_ + "SLIF/y.slif", "<x/>");
  WriteFile(lib_ + "SLIF/x.slif", "<x/>");
  WriteFile(lib_ + "SLIF/x.txt", "not a slif");
  CaptureStdoutBegin();
  // Creating the menus also fills the lists and their counts, which the checks below read.
  CreateLayoutsMenu(nullptr);
  CreateSLIFsMenu(nullptr);
  CaptureStdoutEnd();

  ASSERT_EQ(gLayoutFileCnt, 2);
  EXPECT_STREQ(gLayoutFileDefs[0].name, "A");
  EXPECT_STREQ(gLayoutFileDefs[1].name, "B");
  // A layout's path is its folder with a closing slash, a SLIF's path is the file with its
  // extension, and the names carry no extension.
  EXPECT_EQ(std::string(GetLayoutFolderPath(0)), lib_ + "Layouts/A.layout/");
  EXPECT_EQ(std::string(GetLayoutFolderPath(1)), lib_ + "Layouts/B.layout/");
  ASSERT_EQ(gSLIFFileCnt, 2);
  EXPECT_STREQ(GetSLIFName(0), "x");
  EXPECT_STREQ(GetSLIFName(1), "y");
  EXPECT_EQ(std::string(GetSLIFFilePath(0)), lib_ + "SLIF/x.slif");
  EXPECT_EQ(std::string(GetSLIFFilePath(1)), lib_ + "SLIF/y.slif");
  // Both lists hold two entries, so 2 is the first index past the end. The result must be an empty
  // string and not null, which EXPECT_STREQ tells apart.
  for (int i : {-1, 2, 127, 128, 100000}) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(GetLayoutFolderPath(i), "");
    EXPECT_STREQ(GetSLIFFilePath(i), "");
    EXPECT_STREQ(GetSLIFName(i), "");
  }
}

TEST_F(MenuListTest, MissingFoldersGiveEmptyLists) {
  // The library folder exists and holds a file, but has neither a Layouts nor a SLIF folder. The
  // counts must then be set to 0, not left at what they were before.
  WriteFile(lib_ + "Other/z.slif", "<x/>");
  CaptureStdoutBegin();
  CreateLayoutsMenu(nullptr);
  CreateSLIFsMenu(nullptr);
  CaptureStdoutEnd();
  EXPECT_EQ(gLayoutFileCnt, 0);
  EXPECT_EQ(gSLIFFileCnt, 0);
  EXPECT_STREQ(GetLayoutFolderPath(0), "");
  EXPECT_STREQ(GetSLIFName(0), "");
}

// ---------------------------------------------------------------------------------------------
// Text panels

TEST(TextBarLengthTest, RoundsAndHoldsWithin0To30) {
  struct Case {
    float v;
    int want;
  };
  // Halves round up, so 0.5 gives 1 while 1.49 stays at 1. Results are held to 0..30, so 29.6
  // rounds to 30 and 45 is cut to it, and negative values give 0.
  const Case cases[] = {{0.0f, 0},   {0.4f, 0},   {0.5f, 1},   {1.49f, 1},  {12.0f, 12},
                        {29.4f, 29}, {29.6f, 30}, {30.0f, 30}, {45.0f, 30}, {1e9f, 30},
                        {-0.2f, 0},  {-3.0f, 0},  {-1e9f, 0}};
  for (const Case& c : cases) EXPECT_EQ(TextBarLength(c.v), c.want) << c.v;
}

constexpr int kFboW = 1024, kFboH = 256;

// Draws the panels into an off-screen framebuffer of 1024 x 256 and reads them back.
class PanelTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // A failed ASSERT in the base set-up returns from that function alone, so the failure has to
    // be asked for here before going on.
    if (HasFatalFailure()) return;
    savedWindow_ = gWindow;
    savedShowHelp_ = gShowHelp;
    savedSelect_ = gViewSelectMode;
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFboW, kFboH);
    // From here until TearDown binds framebuffer 0, drawing and reading back use the off-screen
    // colour buffer and not the window.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
    // An incomplete framebuffer is not a failure; the tests look at ok_ and skip themselves.
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // These states are read before the lines below change them, so that TearDown knows what to
    // turn back on.
    lighting_ = glIsEnabled(GL_LIGHTING);
    depth_ = glIsEnabled(GL_DEPTH_TEST);
    texture_ = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    // With texturing on, the text's pixels would be textured too and might fall below the
    // brightness that Lit counts.
    glDisable(GL_TEXTURE_2D);
    // Colour 0 is white, which Lit needs because it wants all three channels bright.
    gTextColorIndex = 0;
    ScreenMessageSet(nullptr);  // the panels alone
    SetHelpText();
  }
  void TearDown() override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &rb_);
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    if (lighting_) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
    // Set-up turned depth testing and texturing off, so they need work here only if they were on
    // before.
    if (depth_) glEnable(GL_DEPTH_TEST);
    if (texture_) glEnable(GL_TEXTURE_2D);
    // Collects an OpenGL error left by the set-up, the test or the clean-up above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gWindow = savedWindow_;
    gShowHelp = savedShowHelp_;
    gViewSelectMode = savedSelect_;
    MenuTest::TearDown();
  }
  static void SetHelpText() { SetGLMainMenu("Panel Test", "Manual Table View"); }

  // One frame of text over black; returns the framebuffer, rows from the top.
  std::vector<unsigned char> Draw() {
    // The viewport covers the whole framebuffer at the start of each frame, and the clear removes
    // the text of the previous one.
    glViewport(0, 0, kFboW, kFboH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawScreenText();
    glFinish();
    std::vector<unsigned char> px(static_cast<size_t>(kFboW) * kFboH * 4);
    // Rows are packed without padding, as the size of px and the index in Lit assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFboW, kFboH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  // Lit pixels in the rectangle x0..x1, y0..y1 (window pixels, y from the top, ends excluded).
  static int Lit(const std::vector<unsigned char>& px, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++) {
      // glReadPixels delivers the bottom row first, so y = 0 at the top is row 255 of the buffer
      // and y = 255 is row 0.
      const int row = kFboH - 1 - y;
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = &px[(static_cast<size_t>(row) * kFboW + x) * 4];
        if (p[0] > 128 && p[1] > 128 && p[2] > 128) n++;
      }
    }
    return n;
  }
  // The rightmost lit column within rows y0..y1, -1 for none.
  static int RightmostLit(const std::vector<unsigned char>& px, int y0, int y1) {
    // Goes from the right edge inwards in strips one column wide and stops at the first with a lit
    // pixel. It searches the full 1024 columns even when gWindow is narrower.
    for (int x = kFboW - 1; x >= 0; x--) {
      if (Lit(px, x, x + 1, y0, y1) > 0) return x;
    }
    return -1;
  }

  WindowSize savedWindow_{};
  int savedShowHelp_ = 1, savedSelect_ = 0;
  GLint savedViewport_[4] = {0, 0, 0, 0};
  GLuint fbo_ = 0, rb_ = 0;
  bool ok_ = false;
  GLboolean lighting_ = GL_FALSE, depth_ = GL_FALSE, texture_ = GL_FALSE;
};

TEST_F(PanelTest, HelpColumnsOrTheViewMenuOrNothingAtTheTop) {
  if (!ok_) GTEST_SKIP() << "no off-screen framebuffer";
  // The window size given to the text code equals the framebuffer's, so text positions and pixel
  // positions agree.
  gWindow = {kFboW, kFboH};
  struct Case {
    int help, select;
    bool col[4];  // text near x = 10, 310, 610, 910 in the top 130 rows
  };
  // With help off nothing shows, whether or not a view is being chosen. With help on, choosing a
  // view replaces all four columns by one menu in the third column's place.
  const Case cases[] = {{1, 0, {true, true, true, true}},
                        {1, 1, {false, false, true, false}},
                        {0, 0, {false, false, false, false}},
                        {0, 1, {false, false, false, false}}};
  const int colX[4] = {10, 310, 610, 910};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "help " << c.help << " choosing " << c.select);
    gShowHelp = c.help;
    gViewSelectMode = c.select;
    const std::vector<unsigned char> px = Draw();
    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE(colX[k]);
      const int n = Lit(px, colX[k], colX[k] + 100, 0, 130);
      if (c.col[k]) {
        // More than 50 lit pixels asks for real text and not a few stray dots.
        EXPECT_GT(n, 50);
      } else {
        EXPECT_EQ(n, 0);
      }
    }
    EXPECT_EQ(Lit(px, 0, 10, 0, 130), 0) << "text left of the first column";
  }
  // In the view menu the seven lines are 13 pixels apart: nothing below line 8.
  gShowHelp = 1;
  gViewSelectMode = 1;
  // An eighth line would have its baseline at 8 x 13 = 104 and its letters inside the second band,
  // which has to be empty.
  std::vector<unsigned char> px = Draw();
  EXPECT_GT(Lit(px, 610, 800, 80, 95), 0) << "line 7 at y = 91";
  EXPECT_EQ(Lit(px, 610, 800, 95, 140), 0);
  // The help's fourth column ends after 8 lines, the others have 10.
  gViewSelectMode = 0;
  px = Draw();
  EXPECT_GT(Lit(px, 10, 300, 118, 132), 0) << "line 10 at y = 130";
  EXPECT_EQ(Lit(px, 910, 1024, 108, 140), 0) << "column 4 ends with line 8 at y = 104";
}

TEST_F(PanelTest, ThrottleBarsGrowWithTheTargetAndSpeed) {
  if (!ok_) GTEST_SKIP() << "no off-screen framebuffer";
  gWindow = {256, 256};
  // Help is off so that everything above the throttle panel stays black and can be checked as
  // empty.
  gShowHelp = 0;
  gViewSelectMode = 0;
  // Train 1's target line is the top line of the panel (baseline y = 256 - 20 - 5 x 13).
  const int top = 256 - 20 - 5 * 13 - 13, bottom = 256;
  // The first argument is an index, so 0 is train 1. Speed and target are both 0 here, which gives
  // the picture without bars.
  TrainSetSpeed(0, 0.0f, 0.0f);
  std::vector<unsigned char> px = Draw();
  const int idle = RightmostLit(px, top, bottom);
  ASSERT_GT(idle, 10) << "the train numbers are drawn";
  // Six characters of 8 pixels from x = 10 end at 58, so a label by itself stays left of that.
  EXPECT_LT(idle, 10 + 6 * 8) << "no bar beyond \"  3: \"";
  EXPECT_EQ(Lit(px, 0, 256, 0, top), 0) << "nothing above the panel";

  TrainSetSpeed(0, 0.0f, 12.0f);
  px = Draw();
  const int twelve = RightmostLit(px, top, bottom);
  // "     " and 12 underscores of 8 pixels after x = 10.
  EXPECT_GE(twelve, 10 + 17 * 8 - 8);
  // The 17 characters end at x = 146. The two limits accept 138 to 147, the last character's cell
  // and a small margin.
  EXPECT_LT(twelve, 10 + 17 * 8 + 2);
  // The check starts at x = 60, right of the labels, so what it finds is bar. The top line's
  // baseline is at 171, inside the band 158 to 172.
  EXPECT_GT(Lit(px, 60, 140, top, top + 15), 0) << "the target bar sits on train 1's top line";
  EXPECT_EQ(Lit(px, 60, 140, top + 15, bottom), 0) << "no other bar";

  // A speed of 29.6 shows 30 bars on train 2's speed line.
  gTrainList[1].speed = 29.6f;
  px = Draw();
  // The panel has a target line above a speed line for each of three trains, with baselines at
  // 171, 184, 197, 210, 223 and 236. This one is 256 - 20 - 26 = 210, the fourth.
  const int speedRow = 256 - 20 - 2 * 13;  // baseline of train 2's speed line
  // Thirty bars would reach from x = 50 to 290. Asking for 250 holds whether or not the text is
  // cut off at the window's edge.
  EXPECT_GE(RightmostLit(px, speedRow - 12, speedRow + 2), 250) << "30 bars run past x = 256";
  EXPECT_LT(RightmostLit(px, speedRow + 2, bottom), 10 + 6 * 8) << "train 3 has no bars";
}

}  // namespace
