// PolygonGeometry reader: polygon lists into polygon groups of the model table, their model
// entries with the running transforms, and where reading stops.
#include <GL/gl.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FileFeeder.h"
#include "FuzzReaders.h"
#include "ModelParser.h"
#include "TestSupport.h"
#include "TextureMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

namespace {

// The table number handed to the parser and used for reading the results back. The corpus and fuzz
// tests also look here after FuzzPolygonGeometryData(), so it has to be the table which that
// harness fills.
constexpr uint32_t kTable = 1;
// Made-up texture ids. They differ from each other and from 0, the id expected for an untextured
// polygon, so a wrong lookup cannot look like a right one.
constexpr uint32_t kTexA = 41, kTexB = 42;

// Table 1 empty, and two listed textures (A first) so that texture paths resolve.
class PolygonGeometryTest : public ::testing::Test {
 protected:
  // The parser works on global tables, so each test starts by resetting them. The texture list is
  // then filled by hand, path, name and id per slot, with the count set to match; no image file is
  // needed for a TexPath to resolve.
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) gVertexCheckpoint[t] = 0;
    TextureMngrInit();
    std::strcpy(gTexFile[0].relPath, "Textures/A.raw");
    std::strcpy(gTexFile[0].name, "A");
    gTexID[0] = kTexA;
    std::strcpy(gTexFile[1].relPath, "Textures/B.raw");
    std::strcpy(gTexFile[1].name, "B");
    gTexID[1] = kTexB;
    gTextureFileCnt = 2;
    // Zeroed entries make untouched slots recognisable: Parse() passes file number 3 by default,
    // so a slot whose file is still 0 was not written.
    std::memset(entries_, 0, sizeof(entries_));
  }
  // The text feed and the texture list are global and outlive the fixture, so both are put back
  // before another test runs.
  void TearDown() override {
    CloseTextFeed();
    TextureMngrInit();
  }

  // Reads text into table 1; the printed lines go to out_.
  int Parse(const std::string& text, int* count, int maxEntries = 16, int fileNum = 3) {
    // The parser takes no text argument but reads from the current feed, so feeding has to come
    // first. Capturing starts after that, and out_ holds just what the parse printed.
    FeedText(text);
    CaptureStdoutBegin();
    // count is both input and output: new entries are appended from *count on, up to maxEntries.
    // With *count 3 and one list the entry lands in entries_[3] and *count becomes 4.
    const int r = ParsePolygonGeometry(kTable, entries_, count, maxEntries, fileNum);
    out_ = CaptureStdoutEnd();
    return r;
  }

  // The size matches the default maxEntries of Parse(). A test passing a larger limit would let
  // the parser write past the array.
  ModelEntry entries_[16];
  std::string out_;
};

// The smallest list that leaves a vertex behind: one group, one polygon, one element. It names no
// mode, texture or other attribute, so those show what the parser carries over or defaults to. The
// three coordinates differ, so swapped axes would be noticed.
const char* const kOneVertexList =
    "<PolygonList><Polygon><VertexList><Vertex><pnt>1,2,3</pnt></Vertex></VertexList>"
    "</Polygon></PolygonList>";

// Collects a polygon's corners in drawing order by way of its elements, each of which holds a
// vertex number. Going through the indices matters because a polygon can use vertices stored by an
// earlier one: its elementCnt may be 4 while its vertexCnt is 2. The result holds copies, not
// pointers into the table.
std::vector<Vertex> VerticesOf(int32_t pid) {
  const Polygon* p = PolygonPtr(kTable, pid);
  std::vector<Vertex> out;
  for (uint32_t e = 0; e < p->elementCnt; e++) {
    out.push_back(
        *VertexPtr(kTable, static_cast<int32_t>(*ElementPtr(kTable, p->firstElement + e))));
  }
  return out;
}

// Identity means scale 1, not 0, so an entry that was merely zeroed does not pass.
void ExpectIdentityGroup(const ModelEntry& e) {
  EXPECT_FLOAT_EQ(e.gxTran, 0);
  EXPECT_FLOAT_EQ(e.gyTran, 0);
  EXPECT_FLOAT_EQ(e.gzTran, 0);
  EXPECT_FLOAT_EQ(e.gxAng, 0);
  EXPECT_FLOAT_EQ(e.gyAng, 0);
  EXPECT_FLOAT_EQ(e.gzAng, 0);
  EXPECT_FLOAT_EQ(e.gxScale, 1);
  EXPECT_FLOAT_EQ(e.gyScale, 1);
  EXPECT_FLOAT_EQ(e.gzScale, 1);
}

TEST_F(PolygonGeometryTest, GroupTransformServesEveryFollowingList) {
  // The group and object transforms both set xTran, to 100 and 10, to show that they are kept
  // apart. The second object transform names just yTran and xAng; what it leaves out must stay as
  // the first one set it.
  const std::string text =
      std::string(
          "<PolygonGeometry>\n"
          "<GroupTransform><zScale>2</zScale><xTran>100</xTran>"
          "<yTran>-5.5</yTran><zAng>90</zAng></GroupTransform>\n"
          "<ObjectTransform><xTran>10</xTran><scale>2</scale></ObjectTransform>\n") +
      kOneVertexList + "\n<ObjectTransform><yTran>7</yTran><xAng>30</xAng></ObjectTransform>\n" +
      kOneVertexList + "\n</PolygonGeometry>\n";
  int count = 0;
  EXPECT_EQ(Parse(text, &count), 1);
  EXPECT_EQ(out_, "");
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    const ModelEntry& e = entries_[i];
    EXPECT_EQ(e.group, i);
    EXPECT_EQ(e.file, 3);
    EXPECT_FLOAT_EQ(e.gxTran, 100);
    EXPECT_FLOAT_EQ(e.gyTran, -5.5f);
    EXPECT_FLOAT_EQ(e.gzTran, 0);
    EXPECT_FLOAT_EQ(e.gxAng, 0);
    EXPECT_FLOAT_EQ(e.gzAng, 90);
    EXPECT_FLOAT_EQ(e.gxScale, 1);
    EXPECT_FLOAT_EQ(e.gyScale, 1);
    EXPECT_FLOAT_EQ(e.gzScale, 2);
    EXPECT_FLOAT_EQ(e.xTran, 10) << "kept from the first object transform";
    EXPECT_FLOAT_EQ(e.scale, 2);
    EXPECT_FLOAT_EQ(e.zAng, 0);
  }
  // Each entry holds the transform as it stood when its list was read: the later yTran 7 and xAng
  // 30 reach the second entry and must not change the first.
  EXPECT_FLOAT_EQ(entries_[0].yTran, 0);
  EXPECT_FLOAT_EQ(entries_[0].xAng, 0);
  EXPECT_FLOAT_EQ(entries_[1].yTran, 7);
  EXPECT_FLOAT_EQ(entries_[1].xAng, 30);
  EXPECT_EQ(gPolygonGroupCnt[kTable], 2);
}

TEST_F(PolygonGeometryTest, EachFileStartsFromIdentityTransforms) {
  int count = 0;
  // This file sets transforms but has no list, so it succeeds without adding an entry and count
  // stays 0. Its scales, angle and offset could reach the next file only through state left in the
  // parser.
  ASSERT_EQ(Parse(std::string("<PolygonGeometry><GroupTransform><xScale>3</xScale><yAng>4</yAng>"
                              "</GroupTransform><ObjectTransform><scale>5</scale><zTran>6</zTran>"
                              "</ObjectTransform></PolygonGeometry>"),
                  &count),
            1);
  ASSERT_EQ(Parse(std::string("<PolygonGeometry>") + kOneVertexList + "</PolygonGeometry>", &count,
                  16, 7),
            1);
  ASSERT_EQ(count, 1);
  const ModelEntry& e = entries_[0];
  EXPECT_EQ(e.file, 7);
  ExpectIdentityGroup(e);
  EXPECT_FLOAT_EQ(e.xTran, 0);
  EXPECT_FLOAT_EQ(e.yTran, 0);
  EXPECT_FLOAT_EQ(e.zTran, 0);
  EXPECT_FLOAT_EQ(e.xAng, 0);
  EXPECT_FLOAT_EQ(e.yAng, 0);
  EXPECT_FLOAT_EQ(e.zAng, 0);
  EXPECT_FLOAT_EQ(e.scale, 1);
}

TEST_F(PolygonGeometryTest, RootIsFoundAfterOtherXml) {
  // The foreign element contains a complete PolygonList of its own. Had it been read, the table
  // would hold a vertex 9,9,9 and a second group; the counts below rule out both.
  const std::string text = std::string(
                               "<?xml version=\"1.0\"?>\n"
                               "<OtherFormat><Width>12</Width><PolygonList><Polygon><VertexList>"
                               "<Vertex><pnt>9,9,9</pnt></Vertex></VertexList></Polygon>"
                               "</PolygonList></OtherFormat>\n<PolygonGeometry>") +
                           kOneVertexList + "</PolygonGeometry>";
  int count = 0;
  EXPECT_EQ(Parse(text, &count), 1);
  EXPECT_EQ(out_, "");
  ASSERT_EQ(count, 1);
  ASSERT_EQ(gPolygonGroupCnt[kTable], 1);
  ASSERT_EQ(gVertexCnt[kTable], 1);
  EXPECT_FLOAT_EQ(VertexPtr(kTable, 0)->pnt.x, 1);
  EXPECT_FLOAT_EQ(VertexPtr(kTable, 0)->pnt.z, 3);
}

// Unlike transforms, vertex attributes run on past the end of a file. The first vertex sets
// normal, colour and texture position, and the three after it, in the same list, in another
// polygon and in the next file, give just a point.
TEST_F(PolygonGeometryTest, VertexKeepsAttributesItDoesNotGiveAcrossListsAndFiles) {
  const std::string first =
      "<PolygonGeometry><PolygonList><Polygon><VertexList>"
      "<Vertex><pnt>0,0,0</pnt><nrm>0.6,0,0.8</nrm><clr>1,0.5,0,0.25</clr><tex>0.25,0.75</tex>"
      "</Vertex>"
      "<Vertex><pnt>1,0,0</pnt></Vertex>"
      "</VertexList></Polygon><Polygon><VertexList><Vertex><pnt>2,0,0</pnt></Vertex>"
      "</VertexList></Polygon></PolygonList></PolygonGeometry>";
  const std::string second =
      std::string("<PolygonGeometry>") + kOneVertexList + "</PolygonGeometry>";
  int count = 0;
  // The table is not reset between the two files, so the second one appends: vertices 0 to 2 come
  // from the first text and vertex 3 from the second.
  ASSERT_EQ(Parse(first, &count), 1);
  ASSERT_EQ(Parse(second, &count), 1);
  ASSERT_EQ(gVertexCnt[kTable], 4);
  const float xs[4] = {0, 1, 2, 1};
  for (int v = 0; v < 4; v++) {
    SCOPED_TRACE(v);
    const Vertex* vx = VertexPtr(kTable, v);
    EXPECT_FLOAT_EQ(vx->pnt.x, xs[v]);
    EXPECT_FLOAT_EQ(vx->nrm.i, 0.6f);
    EXPECT_FLOAT_EQ(vx->nrm.k, 0.8f);
    EXPECT_EQ(vx->clr[0], 255);
    // Colours become bytes by cutting off, not rounding: 0.5 * 255 = 127.5 gives 127, and 0.25 *
    // 255 = 63.75 gives 63 for alpha below.
    EXPECT_EQ(vx->clr[1], 127);
    EXPECT_EQ(vx->clr[2], 0);
    EXPECT_EQ(vx->clr[3], 63);
    EXPECT_FLOAT_EQ(vx->tex[0], 0.25f);
    EXPECT_FLOAT_EQ(vx->tex[1], 0.75f);
  }
}

TEST_F(PolygonGeometryTest, ModeAndTextureHoldForTheFollowingVertexListsOfOnePolygon) {
  // Each VertexList becomes a polygon of its own in the table, so three Polygon elements with 3, 1
  // and 1 lists give five. Mode and texture can be set between lists: GLMode 6 applies from the
  // third list on, while B.raw stays in force.
  const std::string text =
      "<PolygonGeometry><PolygonList>"
      "<Polygon><GLMode>5</GLMode><TexPath>Textures/B.raw</TexPath>"
      "<VertexList><Vertex><pnt>0,0,0</pnt></Vertex><Vertex><pnt>0,1,0</pnt></Vertex>"
      "<Vertex><pnt>1,0,0</pnt></Vertex><Vertex><pnt>1,1,0</pnt></Vertex></VertexList>"
      "<VertexList><Vertex><pnt>0,1,0</pnt></Vertex><Vertex><pnt>0,2,0</pnt></Vertex>"
      "<Vertex><pnt>1,1,0</pnt></Vertex><Vertex><pnt>1,2,0</pnt></Vertex></VertexList>"
      "<GLMode>6</GLMode>"
      "<VertexList><Vertex><pnt>5,5,5</pnt></Vertex><Vertex><pnt>6,5,5</pnt></Vertex>"
      "<Vertex><pnt>6,6,5</pnt></Vertex></VertexList>"
      "</Polygon>"
      "<Polygon><VertexList><Vertex><pnt>7,7,7</pnt></Vertex></VertexList></Polygon>"
      "<Polygon><TexPath>Textures/Unknown.raw</TexPath><GLMode>0</GLMode>"
      "<VertexList><Vertex><pnt>8,8,8</pnt></Vertex></VertexList></Polygon>"
      "</PolygonList></PolygonGeometry>";
  int count = 0;
  ASSERT_EQ(Parse(text, &count), 1);
  EXPECT_EQ(out_, "");
  ASSERT_EQ(count, 1);
  const PolygonGroup* g = PolygonGroupPtr(kTable, entries_[0].group);
  ASSERT_EQ(g->polygonCnt, 5u);
  struct Expect {
    uint32_t mode, tid, elements;
  };
  // Each Polygon starts as an untextured fan; an unknown path gives the first texture.
  const Expect expect[5] = {{5, kTexB, 4}, {5, kTexB, 4}, {6, kTexB, 3}, {6, 0, 1}, {0, kTexA, 1}};
  for (uint32_t n = 0; n < 5; n++) {
    SCOPED_TRACE(n);
    const Polygon* p = PolygonPtr(kTable, static_cast<int32_t>(g->firstPolygon + n));
    EXPECT_EQ(p->mode, expect[n].mode);
    EXPECT_EQ(p->tid, expect[n].tid);
    EXPECT_EQ(p->indexed, 1u);
    EXPECT_EQ(p->elementCnt, expect[n].elements);
  }
  // The second strip refers to the first strip's row y = 1.
  EXPECT_EQ(PolygonPtr(kTable, 1)->vertexCnt, 2u);
  // Strip two lists y = 1, 2, 1, 2. Its two corners at y = 1 already exist from strip one, so it
  // stores 2 new vertices but still has 4 elements. The corners have to be read through the
  // elements to see all four.
  const std::vector<Vertex> second = VerticesOf(1);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_FLOAT_EQ(second[0].pnt.y, 1);
  EXPECT_FLOAT_EQ(second[1].pnt.y, 2);
}

// An empty list is not skipped: it uses up an entry and a group number. The group after it starts
// at the same polygon, 0, because the empty one took none.
TEST_F(PolygonGeometryTest, EmptyPolygonListMakesEntryWithEmptyGroup) {
  int count = 0;
  ASSERT_EQ(Parse(std::string("<PolygonGeometry><PolygonList></PolygonList>") + kOneVertexList +
                      "</PolygonGeometry>",
                  &count),
            1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(entries_[0].group, 0);
  EXPECT_EQ(PolygonGroupPtr(kTable, 0)->polygonCnt, 0u);
  EXPECT_EQ(entries_[1].group, 1);
  EXPECT_EQ(PolygonGroupPtr(kTable, 1)->firstPolygon, 0u);
  EXPECT_EQ(PolygonGroupPtr(kTable, 1)->polygonCnt, 1u);
}

TEST_F(PolygonGeometryTest, ReadingStopsAtFirstFailureKeepingEarlierEntries) {
  struct Case {
    const char* what;
    const char* failing;  // between a good list and another good list
    const char* out;
    // Groups left in the table. A failure inside a list leaves 2, because that list's group was
    // already begun; a failing transform or a foreign element leaves 1.
    int groups;
  };
  // Messages run from the innermost level outwards, one line for each level that gives up. The
  // last row fails without printing, so the return value, not the output, tells whether a file was
  // read to its end.
  const Case cases[] = {
      {"value of a vertex",
       "<PolygonList><Polygon><VertexList><Vertex><pnt>1,2</pnt></Vertex></VertexList></Polygon>"
       "</PolygonList>",
       "XMLParseFloats() failed on input '1,2' for tag 'pnt'. Expected 3 floats but read 2 "
       "instead.\nParsePolygon() failed to parse.\nParsePolygonList() failed to parse.\n",
       2},
      {"child of a vertex",
       "<PolygonList><Polygon><VertexList><Vertex><uv>0,0</uv></Vertex></VertexList></Polygon>"
       "</PolygonList>",
       "ParsePolygon() failed to parse.\nParsePolygonList() failed to parse.\n", 2},
      {"child of a polygon", "<PolygonList><Polygon><Color>1</Color></Polygon></PolygonList>",
       "ParsePolygon() failed to parse.\nParsePolygonList() failed to parse.\n", 2},
      {"primitive", "<PolygonList><Polygon><GLMode>strip</GLMode></Polygon></PolygonList>",
       "XMLParseInt() failed on input 'strip' for tag 'GLMode'. Could not read integer.\n"
       "ParsePolygon() failed to parse.\nParsePolygonList() failed to parse.\n",
       2},
      {"child of a list", "<PolygonList><Vertex><pnt>1,2,3</pnt></Vertex></PolygonList>",
       "ParsePolygonList() failed to parse.\n", 2},
      {"child of a group transform", "<GroupTransform><bogus>1</bogus></GroupTransform>",
       "ParseGroupTransform() failed to parse.\n", 1},
      {"object scale in a group transform", "<GroupTransform><scale>2</scale></GroupTransform>",
       "ParseGroupTransform() failed to parse.\n", 1},
      {"group scale in an object transform",
       "<ObjectTransform><xScale>2</xScale></ObjectTransform>",
       "ParseObjectTransform() failed to parse.\n", 1},
      {"value of an object transform", "<ObjectTransform><scale>x</scale></ObjectTransform>",
       "XMLParseFloats() failed on input 'x' for tag 'scale'. Expected 1 floats but read 0 "
       "instead.\nParseObjectTransform() failed to parse.\n",
       1},
      {"other element in the root", "<Scenery></Scenery>", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp() runs once per test, not per row, so the table is emptied here; otherwise the group
    // and polygon counts would add up over the rows.
    InitVertexMngr();
    gVertexCheckpoint[kTable] = 0;
    int count = 0;
    const int r = Parse(std::string("<PolygonGeometry>") + kOneVertexList + c.failing +
                            kOneVertexList + "</PolygonGeometry>",
                        &count);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out_, c.out);
    // The failed list has a group but no entry, and the good list behind it is not reached, so
    // just the first list counts.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entries_[0].group, 0);
    EXPECT_EQ(gPolygonGroupCnt[kTable], c.groups) << "nothing after the failure is read";
    if (c.groups == 2) {
      // The failed list's group was closed around what it had begun.
      const PolygonGroup* g = PolygonGroupPtr(kTable, 1);
      EXPECT_EQ(g->firstPolygon, 1u);
      // The leading good list took polygon 0. Whatever else is in the table belongs to the failed
      // list, hence the total minus 1.
      EXPECT_EQ(g->polygonCnt, static_cast<uint32_t>(gPolygonCnt[kTable] - 1));
    }
  }
}

// Two vertices are complete when the third fails. The open polygon must still be ended with those
// two elements and its group closed around it, so that the table stays consistent, although the
// list gets no entry.
TEST_F(PolygonGeometryTest, OpenPolygonIsEndedWhenItsVertexListFails) {
  int count = 0;
  Parse(std::string("<PolygonGeometry><PolygonList><Polygon><VertexList>"
                    "<Vertex><pnt>1,1,1</pnt></Vertex><Vertex><pnt>2,2,2</pnt></Vertex>"
                    "<Vertex><pnt>bad</pnt></Vertex></VertexList></Polygon></PolygonList>"
                    "</PolygonGeometry>"),
        &count);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(gPolygonCnt[kTable], 1);
  EXPECT_EQ(PolygonPtr(kTable, 0)->elementCnt, 2u);
  EXPECT_EQ(PolygonPtr(kTable, 0)->vertexCnt, 2u);
  EXPECT_EQ(PolygonGroupPtr(kTable, 0)->polygonCnt, 1u);
}

TEST_F(PolygonGeometryTest, UnfinishedFilesFailWithTheLineOfTheirLevel) {
  struct Case {
    const char* what;
    std::string text;
    const char* out;
    int count;
  };
  // The first two rows never reach the root element. In the other two the input ends too early:
  // the result is 0, yet the list finished before that keeps its entry. A result of 0 therefore
  // does not mean that count is unchanged.
  const Case cases[] = {
      {"no root", std::string("<OtherFormat>") + kOneVertexList + "</OtherFormat>",
       "SkipToThisTag('<PolygonGeometry>') failed.\n", 0},
      {"empty file", "", "SkipToThisTag('<PolygonGeometry>') failed.\n", 0},
      {"list not closed",
       std::string("<PolygonGeometry>") + kOneVertexList + "<PolygonList><Polygon></Polygon>",
       "ParsePolygonList() failed to parse.\n", 1},
      {"root not closed", std::string("<PolygonGeometry>") + kOneVertexList, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitVertexMngr();
    int count = 0;
    EXPECT_EQ(Parse(c.text, &count), 0);
    EXPECT_EQ(out_, c.out);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(PolygonGeometryTest, FullEntryArrayStopsReadingWithWarning) {
  struct Case {
    // start is the number of entries already in the array, max its limit, and lists the number of
    // lists in the file.
    int start, max, lists;
    int result, count, groups;
    bool warning;
  };
  // The limit matters when another list comes up, not when the last slot is filled: start 3, max 4
  // and one list fills the array and still succeeds. With two lists the second is refused before
  // its group is made, so groups stays 1; with start 2 and max 2 it stays 0.
  const Case cases[] = {
      {0, 1, 2, 0, 1, 1, true},
      {3, 4, 1, 1, 4, 1, false},
      {3, 4, 2, 0, 4, 1, true},
      {2, 2, 1, 0, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "start " << c.start << " max " << c.max << " lists " << c.lists);
    InitVertexMngr();
    std::memset(entries_, 0, sizeof(entries_));
    std::string text = "<PolygonGeometry>";
    for (int i = 0; i < c.lists; i++) text += kOneVertexList;
    text += "</PolygonGeometry>";
    int count = c.start;
    EXPECT_EQ(Parse(text, &count, c.max), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(gPolygonGroupCnt[kTable], c.groups);
    if (c.warning) {
      EXPECT_EQ(out_.rfind("WARNING:", 0), 0u) << out_;
      // The first line break has to be the last character. For an empty out_ both sides would be
      // npos and agree, so this check relies on the one above it to demand some text.
      EXPECT_EQ(out_.find('\n'), out_.size() - 1) << "one line: " << out_;
    } else {
      EXPECT_EQ(out_, "");
    }
    if (c.count > c.start) {
      // Group numbers count within the table and entry numbers within the array: entry 3 can refer
      // to group 0.
      EXPECT_EQ(entries_[c.start].group, 0);
      EXPECT_EQ(entries_[c.start].file, 3);
    }
    // Slots from count on must be untouched. A stray write would leave file number 3 there, which
    // shows because the row began with zeroed entries.
    for (int i = c.count; i < 16; i++) EXPECT_EQ(entries_[i].file, 0) << "entry " << i;
  }
}

// Every seed of the model fuzz target: read without harm, and the table it leaves is sound.
TEST(PolygonGeometryCorpusTest, EverySeedLeavesConsistentTable) {
  // Seeds with a known number of entries. Other files in the folder are held just to the general
  // rules below, so a new seed needs no row here.
  const std::map<std::string, int> known = {
      {"box.xml", 2}, {"after-other.xml", 1}, {"badvalue.xml", 0}, {"broken.xml", 0}};
  const std::string dir = std::string(FERROVANE_FUZZ_CORPUS) + "/polygongeometry/";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  int files = 0;
  while (const dirent* e = readdir(d)) {
    // Skips the . and .. entries along with hidden files.
    if (e->d_name[0] == '.') continue;
    SCOPED_TRACE(e->d_name);
    std::ifstream in(dir + e->d_name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    InitVertexMngr();
    CaptureStdoutBegin();
    const int entries =
        FuzzPolygonGeometryData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CaptureStdoutEnd();
    files++;
    const auto k = known.find(e->d_name);
    if (k != known.end()) {
      EXPECT_EQ(entries, k->second);
    }
    // The harness returns -1 for a model it declines to read, so this also demands that no seed is
    // too large for the table.
    EXPECT_GE(entries, 0);
    EXPECT_LE(entries, 8);
    // There can be more groups than entries, since a list that fails leaves its group without an
    // entry.
    EXPECT_GE(gPolygonGroupCnt[kTable], entries);
    for (int g = 0; g < gPolygonGroupCnt[kTable]; g++) {
      const PolygonGroup* grp = PolygonGroupPtr(kTable, g);
      // The end of a group may equal the polygon count, as it does for the last group or for an
      // empty one at the end of the table. An element, in contrast, is a vertex number and must
      // lie below the vertex count.
      EXPECT_LE(grp->firstPolygon + grp->polygonCnt, static_cast<uint32_t>(gPolygonCnt[kTable]));
    }
    for (int p = 0; p < gPolygonCnt[kTable]; p++) {
      const Polygon* poly = PolygonPtr(kTable, p);
      EXPECT_EQ(poly->indexed, 1u);
      for (uint32_t el = 0; el < poly->elementCnt; el++) {
        EXPECT_LT(*ElementPtr(kTable, static_cast<int32_t>(poly->firstElement + el)),
                  static_cast<uint32_t>(gVertexCnt[kTable]));
      }
    }
  }
  closedir(d);
  // With an empty folder the loop would check nothing and the test would pass; this count prevents
  // that.
  EXPECT_GE(files, static_cast<int>(known.size()));
}

// A model of more polygons than table 1 holds stops the program on purpose; the fuzz harness
// counts them beforehand and does not read it, so a stop of the fuzz target is always a
// fault. A model that just fits is read.
std::string ModelOfEmptyPolygons(int polygons) {
  // The vertex lists are empty, so each polygon takes a place in the polygon table but no vertices
  // or elements. That makes the polygon table the one that runs full.
  std::string s = "<PolygonGeometry><PolygonList>";
  for (int i = 0; i < polygons; i++) s += "<Polygon><VertexList></VertexList></Polygon>";
  return s + "</PolygonList></PolygonGeometry>";
}

TEST(PolygonGeometryFuzzDeathTest, HarnessDoesNotReadModelsThatFillTheTable) {
  const std::string over = ModelOfEmptyPolygons(POLYGON_CAPACITY[kTable] + 1);
  // First the premise: read without the harness, one polygon too many ends the process with code
  // 1. EXPECT_EXIT runs the block in a child process and matches its stderr, so stdout is
  // redirected there for the message to be seen. Reaching exit(0) would fail the test.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        InitVertexMngr();
        std::vector<char> copy(over.begin(), over.end());
        FILE* f = fmemopen(copy.data(), copy.size(), "r");
        InitFileFeeder(f);
        InitXMLScanner(0);
        ModelEntry entries[8];
        int count = 0;
        ParsePolygonGeometry(kTable, entries, &count, 8, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: NewPolygon\\(1\\) allocation failure");
  // The same text through the harness. The exit code tells three outcomes apart: 0 when it
  // declined with -1, 2 when it read the model after all, and 1 when the table overflowed.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        InitVertexMngr();
        const int r =
            FuzzPolygonGeometryData(reinterpret_cast<const uint8_t*>(over.data()), over.size());
        std::exit(r == -1 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // The other side of the limit: exactly POLYGON_CAPACITY polygons must be read, not declined.
  // This part runs in the test process itself, so the table can be inspected afterwards.
  const std::string fits = ModelOfEmptyPolygons(POLYGON_CAPACITY[kTable]);
  InitVertexMngr();
  CaptureStdoutBegin();
  EXPECT_EQ(FuzzPolygonGeometryData(reinterpret_cast<const uint8_t*>(fits.data()), fits.size()), 1);
  CaptureStdoutEnd();
  // One list gives one entry, but all its polygons must have arrived. A harness count that is off
  // by one would return -1 above and leave the table short here.
  EXPECT_EQ(gPolygonCnt[kTable], POLYGON_CAPACITY[kTable]);
}

}  // namespace
