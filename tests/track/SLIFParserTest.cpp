// The track plan reader: file head, pieces in and out of junctions, skipping unknown elements,
// flex points, terrain, failure lines, and the seed corpus of its fuzz target.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSLIF.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TestSupport.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

// Shared base for the parser tests. SetUp runs before each test, so table counts such as
// gSectionCnt can be checked as exact numbers, provided the test parses just one plan that adds to
// them.
class SLIFParser : public testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    InitTrackMngr(0);
    CaptureStdoutBegin();
    InitSceneryMngr(3, 4, 5);  // prints that the library's default config is missing
    CaptureStdoutEnd();
    InitSLIFParser();
  }

  // Parses text as a track plan; returns the result and keeps what was printed in out_.
  int Parse(const std::string& text) {
    // fmemopen wants a non-const buffer and reads it in place, so the text is copied into a member
    // that outlives the stream. The size leaves out the terminating null, so the data ends right
    // after the last character.
    text_ = text;
    FILE* f = fmemopen(&text_[0], text_.size(), "r");
    // Capturing starts just before the parse and ends just after it, so out_ holds the output of
    // this one call and can be compared as a whole.
    CaptureStdoutBegin();
    const int ok = ParseSLIFLayout(3, 4, 5, f);
    out_ = CaptureStdoutEnd();
    std::fclose(f);
    return ok;
  }

  std::string text_;
  std::string out_;
};

// The XML declaration counts as the first token, which makes the root element the second one, as
// the parser demands. The body follows a fixed size of 1000 by 800.
std::string Plan(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<SimpleLayoutInterchangeFormat>\n"
         "<Dimension><Width>1000</Width><Height>800</Height></Dimension>\n" +
         body + "</SimpleLayoutInterchangeFormat>\n";
}

// Writes a level piece at y = 100 from x0 to x1. Without the EndConnectsTo tag the piece is loose,
// and the parser drops it unless it stands in a junction. Passing a different name as close gives
// an element whose end tag does not match its start tag.
std::string Straight(float x0, float x1, bool connected, const char* kind = "StraightTrack",
                     const char* close = nullptr) {
  std::ostringstream s;
  s << "<" << kind << "><StartPosX>" << x0 << "</StartPosX><StartPosY>100</StartPosY>"
    << "<StartPosZ>0</StartPosZ><EndPosX>" << x1 << "</EndPosX><EndPosY>100</EndPosY>"
    << "<EndPosZ>0</EndPosZ>" << (connected ? "<EndConnectsTo>7</EndConnectsTo>" : "") << "<Length>"
    << (x1 - x0) << "</Length></" << (close ? close : kind) << ">";
  return s.str();
}

}  // namespace

TEST_F(SLIFParser, RootMustBeTheSecondToken) {
  EXPECT_EQ(Parse("<SimpleLayoutInterchangeFormat><Track></Track></SimpleLayoutInterchangeFormat>"),
            0);
  EXPECT_NE(out_.find("GrabCheckNextToken('<SimpleLayoutInterchangeFormat>, 2') failed."),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("ParseSLIFLayout() failed.\n"), std::string::npos);
  // Plain text ahead of the root does not stand in for the XML declaration.
  EXPECT_EQ(Parse("text<SimpleLayoutInterchangeFormat></SimpleLayoutInterchangeFormat>"), 0);
  // Two failed parses in the same process must not keep a sound plan from being read.
  EXPECT_EQ(Parse(Plan("")), 1) << out_;
  EXPECT_EQ(GetLayoutSize(), 1000.0f);
  EXPECT_EQ(GetLayoutHgt(), 800.0f);
}

TEST_F(SLIFParser, LoosePiecesAreDroppedOutsideJunctionsAndKeptInside) {
  ASSERT_EQ(Parse(Plan("<Track><ID>1</ID>" + Straight(0, 100, false) + Straight(200, 300, true) +
                       "</Track>\n<Junction><ID>9</ID><Type>TurnoutTypePlain</Type>"
                       "<ComponentCount>1</ComponentCount>" +
                       Straight(400, 500, false) + "</Junction>\n")),
            1)
      << out_;
  // Three pieces go in and two sections come out: the loose one from 0 to 100 is gone, so the
  // first section starts at 200.
  ASSERT_EQ(gSectionCnt, 2);
  EXPECT_EQ(gSectionList[0].ID, 1);
  EXPECT_EQ(gSectionList[0].startPnt.x, 200.0f);
  EXPECT_EQ(gSectionList[1].ID, 9);  // a junction's pieces carry its ID
  EXPECT_EQ(gSectionList[1].startPnt.x, 400.0f);
  ASSERT_EQ(gTurnoutCnt, 1);
  EXPECT_EQ(gTurnoutList[0].ID, 9);
  EXPECT_EQ(gTurnoutList[0].sectionCnt, 1);
  EXPECT_EQ(gCurrTurnout, nullptr);  // the junction's end closed the turnout
}

TEST_F(SLIFParser, JunctionTypeWords) {
  const struct {
    const char* word;
    int type;
  } cases[] = {{"TurnoutTypePlain", 0},
               {"TurnoutTypeTriple", 1},
               {"TurnoutTypeDoubleSlip", 2},
               {"TurnoutTypeCurved", 3}};
  // The type stands ahead of the ID here, so it has to reach the turnout even though the ID is
  // read later. All four junctions use ID 5, and each still gets a turnout of its own.
  std::string body;
  for (const auto& c : cases) {
    body += std::string("<Junction><Type>") + c.word + "</Type><ID>5</ID></Junction>\n";
  }
  ASSERT_EQ(Parse(Plan(body)), 1) << out_;
  ASSERT_EQ(gTurnoutCnt, 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(gTurnoutList[i].type, cases[i].type) << cases[i].word;
}

TEST_F(SLIFParser, CurveBecomesSegmentsOfFiveDegrees) {
  const char* curve =
      "<Track><ID>3</ID><CurvedTrack><StartPosX>0</StartPosX><StartPosY>100</StartPosY>"
      "<EndPosX>100</EndPosX><EndPosY>0</EndPosY><StartConnectsTo>1</StartConnectsTo>"
      "<StartAngle>0</StartAngle><ArcAngle>90</ArcAngle><Radius>100</Radius>"
      "<CurveCenter>0,0,0</CurveCenter></CurvedTrack></Track>";
  ASSERT_EQ(Parse(Plan(curve)), 1) << out_;
  // 90 degrees at 5 degrees a chord makes 18. Angles run from the +y axis towards +x, so the arc
  // around the origin goes from (0, 100) to (100, 0), where chord 17 must end. StartConnectsTo
  // alone is enough to keep the piece outside a junction.
  ASSERT_EQ(gSegmentCnt, 18);
  EXPECT_EQ(gSectionList[0].endAngle, 90.0f);
  EXPECT_NEAR(gSegmentList[17].endPnt[1].x, 100.0f, 1e-3);
  EXPECT_NEAR(gSegmentList[17].endPnt[1].y, 0.0f, 1e-3);
}

TEST_F(SLIFParser, UnknownElementsAreSkippedSilently) {
  const std::string body = "<Track><ID>1</ID>" + Straight(0, 100, true) +
                           "</Track>\n<Scenery>some text<Tree><Height>12</Height></Tree>"
                           "</Scenery>stray words\n<Track><ID>2</ID>" +
                           Straight(100, 200, true) + "</Track>\n";
  ASSERT_EQ(Parse(Plan(body)), 1);
  EXPECT_EQ(out_, "");
  // The first piece ends at (100, 100), where the second begins, so the link is expected at end 1
  // of the first segment.
  EXPECT_EQ(gSectionCnt, 2);
  // The finished network joined the two pieces.
  EXPECT_EQ(gSegmentList[0].nextSeg[1], &gSegmentList[1]);
}

TEST_F(SLIFParser, CurveClosedByStraightTagFailsOnEveryLevel) {
  EXPECT_EQ(Parse(Plan("<Track><ID>1</ID>" +
                       Straight(0, 100, true, "CurvedTrack", "StraightTrack") + "</Track>")),
            0);
  // Each level adds its own line as the failure passes up, innermost first. Comparing the whole
  // output also shows that nothing else was printed.
  EXPECT_EQ(out_, "ParseSection() failed.\nParseTrack() failed.\nParseSLIFLayout() failed.\n");
  EXPECT_EQ(gJunctionCnt, 0);  // the network was not finished
}

TEST_F(SLIFParser, EndOfDataInsideAnElement) {
  EXPECT_EQ(Parse("<?xml?><SimpleLayoutInterchangeFormat><Junction><ID>3</ID><Stray>"), 0);
  EXPECT_EQ(out_,
            "ERROR: Reached unexpected end-of-file.\nParseJunction() failed.\n"
            "ParseSLIFLayout() failed.\n");
  // The ID had already opened a turnout when the data ran out. That entry stays in the table, but
  // the failing junction must still close it, or later pieces could be added to it.
  EXPECT_EQ(gTurnoutCnt, 1);
  EXPECT_EQ(gCurrTurnout, nullptr);
}

TEST_F(SLIFParser, FlexKeepsTheFirstThousandPoints) {
  std::ostringstream s;
  s << "<Track><ID>4</ID><FlexTrack><StartPosX>0</StartPosX><EndPosX>1199</EndPosX>"
    << "<BezierCurvePoints><PointCount>1200</PointCount>";
  // Point i lies at x = i, so a segment's end shows directly which point it was taken from: the
  // 1000th point has x = 999. EndPosX says 1199 and must not decide where the flex ends.
  for (int i = 0; i < 1200; i++) s << "<P>" << i << ",50,0</P>";
  s << "</BezierCurvePoints></FlexTrack></Track>";
  ASSERT_EQ(Parse(Plan(s.str())), 1) << out_;
  EXPECT_EQ(out_, "WARNING: ParseFlex() encountered  1200 flex points.\n");
  ASSERT_GT(gSegmentCnt, 0);
  // The flex ends at the 1000th point, not at the 1200th.
  EXPECT_EQ(gSegmentList[gSegmentCnt - 1].endPnt[1].x, 999.0f);
  EXPECT_EQ(gSegmentList[0].endPnt[0].x, 0.0f);
}

TEST_F(SLIFParser, FlexOfNinePointsIsTwoChords) {
  std::ostringstream s;
  s << "<Track><ID>4</ID><FlexTrack><BezierCurvePoints><PointCount>9</PointCount>";
  // A chord spans four point intervals, so nine points give chords from point 0 to 4 and from 4 to
  // 8, ending at x = 40 and x = 80. The points are named Pnt here and P in the test above; both
  // are read.
  for (int i = 0; i < 9; i++) s << "<Pnt>" << i * 10 << "," << i * i << ",0</Pnt>";
  s << "</BezierCurvePoints></FlexTrack></Track>";
  ASSERT_EQ(Parse(Plan(s.str())), 1) << out_;
  ASSERT_EQ(gSegmentCnt, 2);
  EXPECT_EQ(gSegmentList[0].endPnt[1].x, 40.0f);
  EXPECT_EQ(gSegmentList[1].endPnt[1].x, 80.0f);
}

TEST_F(SLIFParser, TerrainGetsTruncatedDimensions) {
  const char* plan =
      "<?xml?><SimpleLayoutInterchangeFormat>"
      "<Dimension><Width>1000.9</Width><Height>500.7</Height></Dimension>"
      "<Terrain><GridSize>100</GridSize><RowCount>2</RowCount><ColumnCount>3</ColumnCount>"
      "<Row><P>0,0,12.7</P><P>100,0,0</P><P>200,0,-2.5</P></Row>"
      "<Row><P>0,100,1</P><P>100,100,2</P><P>200,100,3</P></Row></Terrain>"
      "</SimpleLayoutInterchangeFormat>";
  ASSERT_EQ(Parse(plan), 1) << out_;
  EXPECT_EQ(gLayoutWid, 1000.0f);
  EXPECT_EQ(gLayoutHgt, 500.0f);
  EXPECT_EQ(GetLayoutWid(), 1000.9f);  // the track keeps the plan's own size
  EXPECT_EQ(gRowCnt, 2);
  EXPECT_EQ(gColCnt, 3);
  // Stored heights are the plan's less 5, cut towards zero: 12.7 gives 7, -2.5 gives -7 and 3
  // gives -2. Values lie row by row, so the last point of the second row is at 1 * 3 + 2 = 5.
  EXPECT_EQ(zValList[0], 7);
  EXPECT_EQ(zValList[2], -7);
  EXPECT_EQ(zValList[5], -2);
  EXPECT_GE(gTerrainGroupID1, 0);  // the terrain was prepared
}

TEST_F(SLIFParser, TerrainWithoutRows) {
  ASSERT_EQ(Parse(Plan("<Terrain><GridSize>50</GridSize><RowCount>0</RowCount>"
                       "<ColumnCount>0</ColumnCount></Terrain>")),
            1)
      << out_;
  EXPECT_EQ(gRowCnt, 0);
  // Two columns are announced, but the row holds a single point with just two numbers, so the
  // terrain fails and takes the whole parse with it.
  EXPECT_EQ(Parse(Plan("<Terrain><GridSize>50</GridSize><RowCount>1</RowCount>"
                       "<ColumnCount>2</ColumnCount><R><P>1,2</P></R></Terrain>")),
            0);
  EXPECT_NE(out_.find("ParseTerrain() failed.\nParseSLIFLayout() failed.\n"), std::string::npos);
}

// A plain TEST, so the fixture's SetUp does not run before the harness is called.
TEST(SLIFCorpus, EveryCorpusFileReadsWithoutHarm) {
  const std::string dir = std::string(FERROVANE_FUZZ_CORPUS) + "/slif";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int files = 0, parsed = 0;
  while (dirent* e = readdir(d)) {
    // Passes over "." and ".." as well as hidden files.
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CaptureStdoutBegin();
    const int r = FuzzSLIFData(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    CaptureStdoutEnd();
    files++;
    // Only a result of 1 counts as read to the end; the harness returns -1 for a plan it declines
    // to read.
    parsed += r == 1;
  }
  closedir(d);
  // Without a minimum, an empty directory would let the loop pass with nothing tested.
  EXPECT_GE(files, 5);
  EXPECT_GE(parsed, 3);  // the sound plans in the corpus read through to the end
}

// Plans that stop the program on purpose (a terrain size out of range, a full table), each
// beside a plan just inside the same limit. The fuzz harness tells the first kind in advance
// and does not read it, so a stop of the fuzz target is always a fault; it reads the second.
namespace {

// A file that cannot be opened yields an empty string rather than an error, so callers have to
// check for that.
std::string CorpusFile(const char* name) {
  std::ifstream in(std::string(FERROVANE_FUZZ_CORPUS) + "/slif/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each ID opens another turnout, even within one junction, so count IDs fill count places in the
// table.
std::string Turnouts(int count) {
  std::string ids;
  for (int i = 0; i < count; i++) ids += "<ID>" + std::to_string(i + 1) + "</ID>";
  return Plan("<Junction>" + ids + "</Junction>");
}

// Pairs of curves laid over each other, one pair per radius: wherever four ends of the same
// direction meet, two branches.
std::string OverlaidCurves(int radii, int arcAngle) {
  std::ostringstream s;
  s << "<Junction>";
  for (int r = 0; r < radii; r++) {
    for (int copy = 0; copy < 2; copy++) {
      s << "<CurvedTrack><ArcAngle>" << arcAngle << "</ArcAngle><Radius>" << 1000 + 100 * r
        << "</Radius></CurvedTrack>";
    }
  }
  s << "</Junction>";
  return Plan(s.str());
}

// Each case is used three ways: plan is parsed directly and must stop the program, plan is given
// to the harness and must be declined, and inside is given to the harness and must be read to the
// end.
struct StopCase {
  const char* name;
  std::string plan;     // stops the program
  const char* message;  // its "FATAL ERROR:" line, as a pattern
  std::string inside;   // the same limit not reached
};

}  // namespace

using SLIFFuzzDeathTest = SLIFParser;

// The alias keeps the fixture but gives the suite a name ending in DeathTest, and googletest runs
// such suites ahead of the others.
TEST_F(SLIFFuzzDeathTest, HarnessDoesNotReadPlansThatStopTheProgram) {
  // The turnout pair differs by a single ID, so it pins the limit exactly. The branch pair is
  // coarser: eight radii against five, each curve turning 495 degrees, a full circle and 135
  // degrees more.
  const StopCase cases[] = {
      {"negative column count (corpus seed)", CorpusFile("terrain-negative-columns.slif"),
       "FATAL ERROR: ScenerySetSize\\(\\) received too many terrain points",
       Plan("<Terrain><GridSize>200</GridSize><RowCount>6</RowCount><ColumnCount>0</ColumnCount>"
            "<R></R><R></R><R></R><R></R><R></R><R></R></Terrain>")},
      {"turnout table", Turnouts(TURNOUT_MAX + 1),
       "FATAL ERROR: NewTurnout\\(\\) allocation failure", Turnouts(TURNOUT_MAX)},
      {"branch table", OverlaidCurves(8, 495), "FATAL ERROR: NewBranch\\(\\) allocation failure",
       OverlaidCurves(5, 495)},
  };
  // If the seed file were missing, the first case would test an empty plan.
  ASSERT_FALSE(cases[0].plan.empty());
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The block runs in a child process, so the stop does not end the test run. Only stderr is
    // matched against the pattern, hence the redirection. Should the parser return after all, exit
    // code 0 fails the check for 1.
    EXPECT_EXIT(
        {
          StdoutToStderr();
          FILE* f = fmemopen(const_cast<char*>(c.plan.data()), c.plan.size(), "r");
          ParseSLIFLayout(3, 4, 5, f);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message);
    // Exit code 0 is reserved for the result -1. A plan that was read gives 2 and a fatal stop
    // gives 1, so both fail here.
    EXPECT_EXIT(
        {
          StdoutToStderr();
          const int r =
              FuzzSLIFData(reinterpret_cast<const uint8_t*>(c.plan.data()), c.plan.size());
          std::exit(r == -1 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
    // This plan is read in the test process itself, with no child to absorb a fatal stop.
    CaptureStdoutBegin();
    const int inside =
        FuzzSLIFData(reinterpret_cast<const uint8_t*>(c.inside.data()), c.inside.size());
    CaptureStdoutEnd();
    EXPECT_EQ(inside, 1);
  }
}
