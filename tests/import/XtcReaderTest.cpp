// The XTrackCAD plan reader over small plans of our own: the worked example read field by
// field, formats 7 and 12, line ends and 8-bit bytes, cars, skipped keywords, and bad plans
// each stopped with its error line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XtcReader.h"

namespace {

// Reads small plans, mostly from strings, and checks the return value, the exact text printed and
// the rows left in the reader's global tables. ReadPlan runs one read with stdout captured; the
// tests then look into the tables directly or through EndOf, SegmentOf and PathItems. Because a
// new read replaces the tables, those checks must come before the next one. Expected messages hold
// line numbers, so a line added to a test plan shifts the numbers after it.
struct ReadResult {
  int ok;
  std::string out;
};

// The name t.xtc is only a label for messages and no file is opened. The size is passed along so
// that zero bytes inside the text reach the reader.
ReadResult ReadPlan(const std::string& text) {
  CaptureStdoutBegin();
  const int ok = XtcReadText("t.xtc", text.data(), text.size());
  return {ok, CaptureStdoutEnd()};
}

// row is a row of the object table, not the index written in the plan, and k counts from 0 within
// the object's run of ends. Neither is checked here, so k must stay below endCnt.
const XtcEnd& EndOf(int row, int k) { return gXtcEndList[gXtcObjectList[row].firstEnd + k]; }

// k counts from 0 while a segment's number field counts from 1: SegmentOf(0, 2) is the segment
// that a path calls 3.
const XtcSegment& SegmentOf(int row, int k) {
  return gXtcSegmentList[gXtcObjectList[row].firstSegment + k];
}

// path is a row of the whole path table, so callers add the object's firstPath. Copying the slice
// into a vector lets a test compare length and items in one step.
std::vector<int32_t> PathItems(int path) {
  const XtcPath& p = gXtcPathList[path];
  return std::vector<int32_t>(gXtcPathItems + p.firstItem, gXtcPathItems + p.firstItem + p.itemCnt);
}

// The end of a C segment at bearing b from its centre.
void ArcPoint(const XtcSegment& s, double b, double* x, double* y) {
  // Bearings run clockwise from the +y axis, hence sine for x and cosine for y. The sign of r does
  // not change the distance, so its absolute value is used. With centre (10, 60), r = -40 and b =
  // 180 the result is (10, 60 - 40) = (10, 20).
  const double a = b * M_PI / 180.0;
  *x = s.cx + std::fabs(s.r) * std::sin(a);
  *y = s.cy + std::fabs(s.r) * std::cos(a);
}

// The worked example of the format notes: a left-hand turnout, two straights and a curve.
const std::string kWorkedExample =
    "# hand-written example\n"
    "VERSION 10 3.0.0\n"
    "TITLE1 Worked example\n"
    "TITLE2 two straights, a curve and a turnout\n"
    "MAPSCALE 8\n"
    "ROOMSIZE 48.000000 x 40.000000\n"
    "SCALE HO\n"
    "LAYERS 0 1 0 1 0 0 0 0 0 \"Main\"\n"
    "LAYERS CURRENT 0\n"
    "TURNOUT  1 0 0 0 0 HO 2 10.000000 20.000000 0 0.000000 \"Example\t#7 Left\tX7L\"\n"
    "\tT 2 10.000000 20.000000 270.000000\n"
    "\tT 3 18.000000 20.000000 90.000000\n"
    "\tE 18.042594 20.737210 82.000000\n"
    "\tD 0.000000 0.000000\n"
    "\tP \"Normal\" 1\n"
    "\tP \"Reverse\" 2 3\n"
    "\tS 0 0.000000 0.000000 0.000000 8.000000 0.000000\n"
    "\tC 0 0.000000 -40.000000 0.000000 40.000000 172.000000 8.000000\n"
    "\tS 0 0.000000 5.566924 0.389277 8.042594 0.737210\n"
    "\tL3 0 0.053333 0.000000 -0.600000 0 8.000000 -0.600000 0\n"
    "\tEND\n"
    "STRAIGHT 2 0 0 0 0 HO 2\n"
    "\tE 2.000000 20.000000 270.000000 1 0.000000 0.000000 0.000000\n"
    "\tT 1 10.000000 20.000000 90.000000\n"
    "\tEND\n"
    "STRAIGHT 3 0 0 0 0 HO 2\n"
    "\tT 1 18.000000 20.000000 270.000000\n"
    "\tT 4 30.000000 20.000000 90.000000\n"
    "\tEND\n"
    "CURVE 4 0 0 0 0 HO 2 30.000000 35.000000 0 15.000000 0 0.000000 0.000000\n"
    "\tE 45.000000 35.000000 0.000000 9 0.500000 0.500000 1.500000\n"
    "\tT 3 30.000000 20.000000 270.000000\n"
    "\tEND\n"
    "END\n";

// Exact comparison works because ends stand in the plan in world coordinates and are stored
// without being placed by the part's origin. other is the plan index of the joined object, 0 for a
// free end.
void ExpectEnd(const XtcEnd& e, int other, double x, double y, double bearing, int line) {
  EXPECT_EQ(other, e.other);
  EXPECT_DOUBLE_EQ(x, e.x);
  EXPECT_DOUBLE_EQ(y, e.y);
  EXPECT_DOUBLE_EQ(bearing, e.bearing);
  EXPECT_EQ(line, e.line);
}

TEST(XtcReader, ReadsTheWorkedExampleFieldByField) {
  const ReadResult r = ReadPlan(kWorkedExample);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("", r.out);
  EXPECT_EQ(10, gXtcPlan.version);
  EXPECT_STREQ("Worked example", gXtcPlan.title1);
  EXPECT_STREQ("two straights, a curve and a turnout", gXtcPlan.title2);
  EXPECT_STREQ("HO", gXtcPlan.scale);
  EXPECT_DOUBLE_EQ(48.0, gXtcPlan.roomW);
  EXPECT_DOUBLE_EQ(40.0, gXtcPlan.roomH);
  EXPECT_EQ(34, gXtcPlan.lineCnt);
  // LAYERS CURRENT 0 adds no row, so the two LAYERS lines leave one layer.
  ASSERT_EQ(1, gXtcLayerCnt);
  EXPECT_EQ(0, gXtcLayerList[0].number);
  EXPECT_EQ(1, gXtcLayerList[0].visible);
  EXPECT_STREQ("Main", gXtcLayerList[0].name);
  EXPECT_EQ(&gXtcLayerList[0], XtcLayerOf(0));
  EXPECT_EQ(nullptr, XtcLayerOf(1));
  EXPECT_EQ(0, gXtcSkippedCnt);
  EXPECT_EQ(0, gXtcCarCnt);

  ASSERT_EQ(4, gXtcObjectCnt);
  const int types[4] = {XTC_TURNOUT, XTC_STRAIGHT, XTC_STRAIGHT, XTC_CURVE};
  const int endCnts[4] = {3, 2, 2, 2};
  const int lines[4] = {10, 22, 26, 30};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(types[i], gXtcObjectList[i].type) << i;
    EXPECT_EQ(i + 1, gXtcObjectList[i].index) << i;
    // Row equals index minus one only because the example numbers its objects 1 to 4 in order;
    // elsewhere the lookup is needed, and it gives -1 for an index the plan does not use.
    EXPECT_EQ(i, XtcObjectRow(i + 1));
    EXPECT_EQ(endCnts[i], gXtcObjectList[i].endCnt) << i;
    EXPECT_EQ(lines[i], gXtcObjectList[i].line) << i;
    EXPECT_EQ(2, gXtcObjectList[i].visible) << i;
    EXPECT_STREQ("HO", gXtcObjectList[i].scale) << i;
  }
  EXPECT_EQ(-1, XtcObjectRow(5));
  EXPECT_EQ(9, gXtcEndCnt);

  // Turnout 1: its ends in world coordinates, points end joined to 2, straight end to 3.
  const XtcObject& t = gXtcObjectList[0];
  EXPECT_STREQ("Example\t#7 Left\tX7L", t.title);
  EXPECT_DOUBLE_EQ(10.0, t.ox);
  EXPECT_DOUBLE_EQ(20.0, t.oy);
  EXPECT_DOUBLE_EQ(0.0, t.placeAngle);
  EXPECT_EQ(0, t.position);
  ExpectEnd(EndOf(0, 0), 2, 10.0, 20.0, 270.0, 11);
  ExpectEnd(EndOf(0, 1), 3, 18.0, 20.0, 90.0, 12);
  ExpectEnd(EndOf(0, 2), 0, 18.042594, 20.737210, 82.0, 13);
  // object holds the owner's row, 0 for the turnout, whereas other holds a plan index; in this
  // plan the two differ by one.
  for (int k = 0; k < 3; k++) EXPECT_EQ(0, EndOf(0, k).object);

  // Its segments: S, C, S are track; the L3 decoration is counted, not stored.
  EXPECT_EQ(4, t.segmentLines);
  ASSERT_EQ(3, t.segmentCnt);
  const XtcSegment& s1 = SegmentOf(0, 0);
  const XtcSegment& c2 = SegmentOf(0, 1);
  const XtcSegment& s3 = SegmentOf(0, 2);
  EXPECT_EQ(XTC_SEG_STRAIGHT, s1.kind);
  EXPECT_EQ(1, s1.number);
  // Segments are written relative to the part and stored placed: with origin (10, 20) and angle 0,
  // (0, 0) becomes (10, 20) and (8, 0) becomes (18, 20).
  EXPECT_DOUBLE_EQ(10.0, s1.p[0][0]);
  EXPECT_DOUBLE_EQ(20.0, s1.p[0][1]);
  EXPECT_DOUBLE_EQ(18.0, s1.p[1][0]);
  EXPECT_DOUBLE_EQ(20.0, s1.p[1][1]);
  EXPECT_EQ(XTC_SEG_CURVE, c2.kind);
  EXPECT_EQ(2, c2.number);
  EXPECT_DOUBLE_EQ(-40.0, c2.r);
  EXPECT_DOUBLE_EQ(10.0, c2.cx);
  EXPECT_DOUBLE_EQ(60.0, c2.cy);
  EXPECT_DOUBLE_EQ(172.0, c2.a0);
  EXPECT_DOUBLE_EQ(8.0, c2.a1);
  // r < 0: end 0 at a0 + a1 = 180 is the points (10, 20); end 1 at 172 meets segment 3.
  double x, y;
  ArcPoint(c2, c2.a0 + c2.a1, &x, &y);
  EXPECT_NEAR(10.0, x, 1e-9);
  EXPECT_NEAR(20.0, y, 1e-9);
  ArcPoint(c2, c2.a0, &x, &y);
  // The plan gives six decimals, so the computed arc end matches 10 + 5.566924 and 20 + 0.389277
  // only to about 1e-5.
  EXPECT_NEAR(15.566924, x, 1e-5);
  EXPECT_NEAR(20.389277, y, 1e-5);
  EXPECT_EQ(3, s3.number);
  EXPECT_NEAR(x, s3.p[0][0], 1e-5);
  EXPECT_NEAR(y, s3.p[0][1], 1e-5);
  // The last straight must reach the turnout's third end: 10 + 8.042594 = 18.042594 and 20 +
  // 0.737210 = 20.737210. A placed sum can differ from the parsed number in its last bits, hence
  // the tolerance.
  EXPECT_NEAR(EndOf(0, 2).x, s3.p[1][0], 1e-9);
  EXPECT_NEAR(EndOf(0, 2).y, s3.p[1][1], 1e-9);
  for (int k = 0; k < 3; k++) EXPECT_EQ(0u, SegmentOf(0, k).colour);

  // Paths: "Normal" through segment 1, "Reverse" through 2 and 3.
  ASSERT_EQ(2, t.pathCnt);
  EXPECT_STREQ("Normal", gXtcPathList[t.firstPath].name);
  EXPECT_EQ(std::vector<int32_t>({1}), PathItems(t.firstPath));
  EXPECT_STREQ("Reverse", gXtcPathList[t.firstPath + 1].name);
  EXPECT_EQ(std::vector<int32_t>({2, 3}), PathItems(t.firstPath + 1));
  EXPECT_EQ(0, gXtcPathList[t.firstPath + 1].object);

  // Straights and curve: ends, the defined heights 0 and 1.5, the curve's centre.
  ExpectEnd(EndOf(1, 0), 0, 2.0, 20.0, 270.0, 23);
  // A defined height may be 0, so the mode, not the height, tells a defined end from one without
  // elevation. The number after the bearing is 1 here and 9 on the curve, and both read as
  // defined.
  EXPECT_EQ(XTC_ELEV_DEFINED, EndOf(1, 0).elevMode);
  EXPECT_DOUBLE_EQ(0.0, EndOf(1, 0).height);
  ExpectEnd(EndOf(1, 1), 1, 10.0, 20.0, 90.0, 24);
  ExpectEnd(EndOf(2, 0), 1, 18.0, 20.0, 270.0, 27);
  ExpectEnd(EndOf(2, 1), 4, 30.0, 20.0, 90.0, 28);
  const XtcObject& cv = gXtcObjectList[3];
  EXPECT_DOUBLE_EQ(30.0, cv.cx);
  EXPECT_DOUBLE_EQ(35.0, cv.cy);
  EXPECT_DOUBLE_EQ(15.0, cv.radius);
  EXPECT_DOUBLE_EQ(0.0, cv.turns);
  ExpectEnd(EndOf(3, 0), 0, 45.0, 35.0, 0.0, 31);
  EXPECT_EQ(XTC_ELEV_DEFINED, EndOf(3, 0).elevMode);
  EXPECT_DOUBLE_EQ(1.5, EndOf(3, 0).height);
  ExpectEnd(EndOf(3, 1), 3, 30.0, 20.0, 270.0, 32);
  EXPECT_EQ(XTC_ELEV_NONE, EndOf(3, 1).elevMode);

  // Totals: 3 joined pairs naming each other, 3 free ends.
  int joined = 0, free = 0;
  for (int i = 0; i < gXtcEndCnt; i++) {
    const XtcEnd& e = gXtcEndList[i];
    if (e.other == 0) {
      free++;
      continue;
    }
    joined++;
    // other is an index and needs the lookup. The row cannot be -1 here, since a plan whose end
    // names a missing object is refused.
    const XtcObject& o = gXtcObjectList[XtcObjectRow(e.other)];
    // Counts the ends of the named object that name this end's owner. One is right because no two
    // objects of this plan are joined twice; a loop of two curves would give 2.
    int back = 0;
    for (int k = 0; k < o.endCnt; k++)
      back += EndOf(XtcObjectRow(e.other), k).other == gXtcObjectList[e.object].index;
    EXPECT_EQ(1, back) << "end of line " << e.line;
  }
  EXPECT_EQ(6, joined);
  EXPECT_EQ(3, free);
}

TEST(XtcReader, ReadsAPlanFromAFile) {
  const std::string dir = MakeTempFolder();
  WriteFile(dir + "worked.xtc", kWorkedExample);
  // Both reads share one capture, so the expected text also shows that the good read printed
  // nothing.
  CaptureStdoutBegin();
  const int ok = XtcReadFile((dir + "worked.xtc").c_str());
  const int missing = XtcReadFile((dir + "none.xtc").c_str());
  const std::string out = CaptureStdoutEnd();
  RemoveTree(dir);
  EXPECT_EQ(1, ok);
  EXPECT_EQ(0, missing);
  EXPECT_EQ("ERROR: " + dir + "none.xtc:0: cannot open the file\n", out);
  // The failed open clears the four objects of the read before it instead of leaving the old plan
  // in place.
  EXPECT_EQ(0, gXtcObjectCnt);
}

// Every kind of track segment, placed by a part turned by 180 and by 90 degrees.
TEST(XtcReader, PlacesPartSegmentsByOriginAndAngle) {
  // S3, C3 and J3 carry a z that S and C lack, and both forms must place alike. At 180 degrees
  // about (23.25, 5.25) a point (x, y) lands at (23.25 - x, 5.25 - y), so (1, 2) goes to (22.25,
  // 3.25). At 90 degrees clockwise about (0, 0) it becomes (y, -x), so (1, 0) goes to (0, -1).
  const std::string plan =
      "VERSION 10\n"
      "TURNOUT 1 0 0 0 0 HO 2 23.25 5.25 0 180 \"Turned\"\n"
      "\tE 23.25 5.25 90\n"
      "\tE 15.8125 5.25 270\n"
      "\tS 0 0 0 0 7.4375 0\n"
      "\tS3 0 0.0 1 2 0 3 4 0\n"
      "\tC3 0 0 -40 0 40 0 172 8\n"
      "\tJ3 16711680 0 1 0 0 30 0 4 9.75 7 5\n"
      "\tEND\n"
      "TURNOUT 2 0 0 0 0 HO 2 0 0 0 90 \"Quarter\"\n"
      "\tE 0 0 180\n"
      "\tS 0 0 0 0 1 0\n"
      "\tC 0 0 10 10 0 350 20\n"
      "\tEND\n"
      "END\n";
  const ReadResult r = ReadPlan(plan);
  ASSERT_EQ(1, r.ok) << r.out;
  ASSERT_EQ(4, gXtcObjectList[0].segmentCnt);
  ASSERT_EQ(2, gXtcObjectList[1].segmentCnt);
  struct Case {
    int row, k, kind;
    double p0x, p0y, p1x, p1y;  // S: both points; C: centre; J: origin
    double bearing;             // C: a0; J: angle
  };
  // Directions turn with the part and wrap at 360: 172 + 180 = 352, 30 + 180 = 210, and 350 + 90 =
  // 440 becomes 80. Numbers that a kind does not use are 0 and not compared.
  const Case cases[] = {
      {0, 0, XTC_SEG_STRAIGHT, 23.25, 5.25, 15.8125, 5.25, 0},
      {0, 1, XTC_SEG_STRAIGHT, 22.25, 3.25, 20.25, 1.25, 0},
      {0, 2, XTC_SEG_CURVE, 23.25, -34.75, 0, 0, 352},
      {0, 3, XTC_SEG_EASEMENT, 22.25, 5.25, 0, 0, 210},
      {1, 0, XTC_SEG_STRAIGHT, 0, 0, 0, -1, 0},
      {1, 1, XTC_SEG_CURVE, 0, -10, 0, 0, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.row + 1 << " segment " << c.k + 1);
    const XtcSegment& s = SegmentOf(c.row, c.k);
    EXPECT_EQ(c.kind, s.kind);
    EXPECT_EQ(c.k + 1, s.number);
    EXPECT_EQ(c.row, s.object);
    if (c.kind == XTC_SEG_STRAIGHT) {
      EXPECT_NEAR(c.p0x, s.p[0][0], 1e-9);
      EXPECT_NEAR(c.p0y, s.p[0][1], 1e-9);
      EXPECT_NEAR(c.p1x, s.p[1][0], 1e-9);
      EXPECT_NEAR(c.p1y, s.p[1][1], 1e-9);
    } else if (c.kind == XTC_SEG_CURVE) {
      EXPECT_NEAR(c.p0x, s.cx, 1e-9);
      EXPECT_NEAR(c.p0y, s.cy, 1e-9);
      EXPECT_NEAR(c.bearing, s.a0, 1e-9);
    } else {
      EXPECT_NEAR(c.p0x, s.p[0][0], 1e-9);
      EXPECT_NEAR(c.p0y, s.p[0][1], 1e-9);
      EXPECT_NEAR(c.bearing, s.angle, 1e-9);
    }
  }
  const XtcSegment& j = SegmentOf(0, 3);
  EXPECT_EQ(16711680u, j.colour);
  EXPECT_DOUBLE_EQ(0.0, j.l0);
  EXPECT_DOUBLE_EQ(4.0, j.l1);
  EXPECT_DOUBLE_EQ(9.75, j.R);
  EXPECT_DOUBLE_EQ(7.0, j.L);
  EXPECT_EQ(5, j.flags);
  // The sweep and the radius keep their written values although the part is turned; only the
  // centre and the start angle change.
  EXPECT_DOUBLE_EQ(20.0, SegmentOf(1, 1).a1);
  EXPECT_DOUBLE_EQ(10.0, SegmentOf(1, 1).r);
}

// Format 7: no z placeholders in the headers, no current end of a turntable.
TEST(XtcReader, ReadsFormatSevenHeaders) {
  // Where format 10 writes x, y, a placeholder and the angle, this one writes x, y and the angle.
  // Taking 90 for the placeholder would leave the title where the angle is expected. The curve
  // likewise goes straight from its centre (-5, -5) to the radius 10.
  const std::string plan =
      "#XTrkCad Version: 2.1.1\n"
      "VERSION 7\n"
      "TITLE1 Format seven\n"
      "ROOMSIZE 60.0 x 40.0\n"
      "SCALE N\n"
      "LAYERS 0 1 0 1 4 0 0 0 0 \"Main\"\n"
      "TURNOUT  1 0 0 0 0 N -1 5.000000 5.000000 90.000000 \"Maker\tStraight 10\tS10\"\n"
      "\tE 5.000000 5.000000 0.000000\n"
      "\tT 2 5.000000 -5.000000 180.000000\n"
      "\tD 0.000000 0.000000\n"
      "\tP \"Normal\" 1\n"
      "\tS 0 0.000000 0.000000 0.000000 10.000000 0.000000\n"
      "\tEND\n"
      "CURVE 2 0 0 0 0 N -1 -5.000000 -5.000000 10.000000 0\n"
      "\tT 1 5.000000 -5.000000 0.000000\n"
      "\tT 3 -5.000000 -15.000000 270.000000\n"
      "\tEND\n"
      "JOINT 3 0 0 0 0 N -1 0.000000 3.000000 10.000000 5.000000 1 0 1 -5.0 -15.0 90.0\n"
      "\tT 2 -5.000000 -15.000000 90.000000\n"
      "\tE -8.000000 -15.100000 270.000000\n"
      "\tEND\n"
      "TURNTABLE 4 0 0 0 0 N -1 40.000000 20.000000 3.000000\n"
      "\tE 43.000000 20.000000 90.000000\n"
      "\tE 37.000000 20.000000 270.000000\n"
      "\tEND\n"
      "END\n";
  const ReadResult r = ReadPlan(plan);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("", r.out);
  EXPECT_EQ(7, gXtcPlan.version);
  ASSERT_EQ(4, gXtcObjectCnt);
  const XtcObject& t = gXtcObjectList[0];
  EXPECT_EQ(-1, t.visible);
  EXPECT_DOUBLE_EQ(90.0, t.placeAngle);
  EXPECT_STREQ("Maker\tStraight 10\tS10", t.title);
  ASSERT_EQ(1, t.segmentCnt);
  // Turned by 90 degrees clockwise about (5, 5), the far point (10, 0) lands at (5, 5 - 10) = (5,
  // -5), where the second end line stands.
  EXPECT_NEAR(5.0, SegmentOf(0, 0).p[1][0], 1e-9);
  EXPECT_NEAR(-5.0, SegmentOf(0, 0).p[1][1], 1e-9);
  const XtcObject& c = gXtcObjectList[1];
  EXPECT_DOUBLE_EQ(-5.0, c.cx);
  EXPECT_DOUBLE_EQ(-5.0, c.cy);
  EXPECT_DOUBLE_EQ(10.0, c.radius);
  EXPECT_DOUBLE_EQ(0.0, c.turns);
  const XtcObject& j = gXtcObjectList[2];
  EXPECT_DOUBLE_EQ(0.0, j.l0);
  EXPECT_DOUBLE_EQ(3.0, j.l1);
  EXPECT_DOUBLE_EQ(10.0, j.R);
  EXPECT_DOUBLE_EQ(5.0, j.L);
  EXPECT_EQ(1, j.flip);
  EXPECT_EQ(0, j.negate);
  EXPECT_EQ(1, j.scurve);
  EXPECT_DOUBLE_EQ(-5.0, j.px);
  EXPECT_DOUBLE_EQ(-15.0, j.py);
  EXPECT_DOUBLE_EQ(90.0, j.angle);
  const XtcObject& tt = gXtcObjectList[3];
  EXPECT_EQ(XTC_TURNTABLE, tt.type);
  EXPECT_DOUBLE_EQ(40.0, tt.cx);
  EXPECT_DOUBLE_EQ(20.0, tt.cy);
  EXPECT_DOUBLE_EQ(3.0, tt.radius);
  // The header stops at the radius, so the position falls back to 0.
  EXPECT_EQ(0, tt.position);
  EXPECT_EQ(2, tt.endCnt);
}

// Format 12: T4/E4 ends, END$SEGS, BEZIER and CORNU, single-line NOTE, END$TRACKS.
const std::string kFormat12 =
    "VERSION 12 5.0.0\n"
    "TITLE1 Format twelve\n"
    "SCALE HO\n"
    "LAYERS 0 1 0 1 0 0 0 0 0 \"Main\" 0 0 0.000000 0.000000 0.000000 0.000000 0.000000\n"
    "LAYERS LINK 0 \"1\"\n"
    "LAYERS SET 0 \"Main\"\n"
    "NOTE 9 0 0 0 1.000000 2.000000 0 12 \"a note\"\n"
    "STRAIGHT 1 0 0 0 0 HO 2 0.000000 0.000000\n"
    "\tE4 0.000000 0.000000 270.000000 0 0.000000 0.000000 1.250000 1.250000 0 1 0 1.250000\n"
    "\tT4 2 10.000000 0.000000 90.000000 0 0.000000 0.000000 0.000000 0.000000 0 0 0 1.250000\n"
    "\tEND$SEGS\n"
    "BEZIER 2 0 0 0 0.000000 HO 2 10.0 0.0 14.0 0.0 18.0 2.0 20.0 6.0 0 0.000000 0.000000\n"
    "\tT4 1 10.000000 0.000000 270.000000 9 0.5 0.5 0.000000 0.000000 1 0 0 2.000000\n"
    "\tT4 3 20.000000 6.000000 26.565051 5 0.0 0.0 \"Summit\" 0.000000 1 5 0 2.000000\n"
    "\tS 0 0.000000 10.000000 0.000000 15.000000 1.000000\n"
    "\tC 0 0.000000 -12.000000 8.000000 10.000000 110.000000 40.000000\n"
    "\tEND$SEGS\n"
    "CORNU 3 0 0 0 0 HO 2 20.0 6.0 26.565051 0.0 0.0 0.0 30.0 20.0 0.0 0.0 0.0 0.0\n"
    "\tT4 2 20.000000 6.000000 206.565051 0 0.0 0.0 0.0 0.0 0 0 0 3.0\n"
    "\tE4 30.000000 20.000000 0.000000 0 0.0 0.0 0.0 0.0 0 4 0 3.0\n"
    "\tW3 0 0.000000 20.0 6.0 22.0 10.0 28.0 14.0 30.0 17.0\n"
    "\tSUBSEGS\n"
    "\tS 0 0.000000 20.000000 6.000000 25.000000 12.000000\n"
    "\tC 0 0.000000 10.0 20.0 12.0 60.0 30.0\n"
    "\tSUBSEND\n"
    "\tW3 0 0.000000 30.0 17.0 30.0 18.0 30.0 19.0 30.0 20.0\n"
    "\tSUBSEGS\n"
    "\tS 0 0.000000 30.0 17.0 30.0 20.0\n"
    "\tSUBSEND\n"
    "\tEND$SEGS\n"
    "TEXT 10 0 0 0 0 5.0 5.0 0 \"label\" 12\n"
    "CAR 1 HO \"Maker\tBox car\t100\" 512 30100 6.5 1.4 0 0 5.0 7.0 255 0.000 0.000 0 0 0 0 0 0 "
    "0 0 0 \"notes with \"\"quotes\"\"\" 40 0 5.0 0.0 90.0\n"
    "\tE4 8.5 0.0 90.0 0 0.0 0.0 0.0 0.0 0 0 0 0.0\n"
    "\tE4 1.5 0.0 270.0 0 0.0 0.0 0.0 0.0 0 0 0 0.0\n"
    "\tEND$SEGS\n"
    "END$TRACKS\n"
    "anything after the end \x01\x02 is not read\n";

TEST(XtcReader, ReadsFormatTwelve) {
  const ReadResult r = ReadPlan(kFormat12);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("", r.out);
  EXPECT_EQ(12, gXtcPlan.version);
  EXPECT_EQ(36, gXtcPlan.lineCnt);  // the line after END$TRACKS is not read
  // LAYERS LINK and LAYERS SET add no row, so three LAYERS lines leave one layer.
  ASSERT_EQ(1, gXtcLayerCnt);
  EXPECT_STREQ("Main", gXtcLayerList[0].name);
  ASSERT_EQ(3, gXtcObjectCnt);
  EXPECT_EQ(XTC_BEZIER, gXtcObjectList[1].type);
  EXPECT_EQ(XTC_CORNU, gXtcObjectList[2].type);

  // Ends: the mode field decides, a defined height comes from h1, a station has none.
  struct EndCase {
    int row, k, other, mode;
    double height;
  };
  // The mode is the second of the three small integers before the line's last number: 1, 0, 0, 5,
  // 0 and 4 in these rows. The number right after the bearing does not decide: the BEZIER's first
  // end has 9 there, which format 10 reads as defined, yet its mode is none.
  const EndCase ends[] = {
      {0, 0, 0, XTC_ELEV_DEFINED, 1.25}, {0, 1, 2, XTC_ELEV_NONE, 0},
      {1, 0, 1, XTC_ELEV_NONE, 0},       {1, 1, 3, 5, 0},
      {2, 0, 2, XTC_ELEV_NONE, 0},       {2, 1, 0, XTC_ELEV_IGNORE, 0},
  };
  for (const EndCase& e : ends) {
    SCOPED_TRACE(testing::Message() << "object " << e.row + 1 << " end " << e.k);
    EXPECT_EQ(e.other, EndOf(e.row, e.k).other);
    EXPECT_EQ(e.mode, EndOf(e.row, e.k).elevMode);
    // The last number of the line is not the height: the straight's second end has 1.25 there and
    // must still give 0.
    EXPECT_DOUBLE_EQ(e.height, EndOf(e.row, e.k).height);
  }
  EXPECT_DOUBLE_EQ(26.565051, EndOf(1, 1).bearing);

  // BEZIER: control points from the header; its approximating S and C are not stored.
  const XtcObject& b = gXtcObjectList[1];
  const double bz[4][2] = {{10, 0}, {14, 0}, {18, 2}, {20, 6}};
  for (int i = 0; i < 4; i++) {
    EXPECT_DOUBLE_EQ(bz[i][0], b.bz[i][0]);
    EXPECT_DOUBLE_EQ(bz[i][1], b.bz[i][1]);
  }
  EXPECT_EQ(2, b.segmentLines);
  EXPECT_EQ(0, b.segmentCnt);

  // CORNU: its two W3 segments as written; the SUBSEGS arcs neither stored nor counted.
  const XtcObject& c = gXtcObjectList[2];
  // Were the S and C lines between SUBSEGS and SUBSEND counted as well, this would be 2 + 3 = 5.
  EXPECT_EQ(2, c.segmentLines);
  ASSERT_EQ(2, c.segmentCnt);
  const double w[2][4][2] = {{{20, 6}, {22, 10}, {28, 14}, {30, 17}},
                             {{30, 17}, {30, 18}, {30, 19}, {30, 20}}};
  for (int k = 0; k < 2; k++) {
    const XtcSegment& s = SegmentOf(2, k);
    EXPECT_EQ(XTC_SEG_BEZIER, s.kind);
    EXPECT_EQ(k + 1, s.number);
    for (int i = 0; i < 4; i++) {
      EXPECT_DOUBLE_EQ(w[k][i][0], s.p[i][0]);
      EXPECT_DOUBLE_EQ(w[k][i][1], s.p[i][1]);
    }
  }
  EXPECT_EQ(2, gXtcSegmentCnt);

  // The car: notes on its header line, then the placed part.
  ASSERT_EQ(1, gXtcCarCnt);
  const XtcCar& car = gXtcCarList[0];
  EXPECT_STREQ("Maker\tBox car\t100", car.title);
  EXPECT_EQ(1, car.placed);
  // The index, position and angle stand after the quoted notes, so they come out right only if the
  // doubled quotes are taken as text and not as the closing quote.
  EXPECT_EQ(40, car.index);
  EXPECT_DOUBLE_EQ(5.0, car.x);
  EXPECT_DOUBLE_EQ(90.0, car.angle);
  EXPECT_EQ(2, car.endCnt);

  // This NOTE is a single line with no END. Read as having a body, it would swallow the STRAIGHT
  // after it and the object count above would fall.
  ASSERT_EQ(2, gXtcSkippedCnt);
  EXPECT_STREQ("NOTE", gXtcSkippedList[0].keyword);
  EXPECT_STREQ("TEXT", gXtcSkippedList[1].keyword);
}

// CR LF line ends and 8-bit bytes: the same plan, the bytes kept as they are.
TEST(XtcReader, AcceptsCrLfAndEightBitBytes) {
  std::string plan = kWorkedExample;
  const std::string from = "\"Example\t#7 Left\tX7L\"";
  // The doubled quotes must become one each without ending the title. The bytes B0, E9 and FF lie
  // above 127, so they are negative where char is signed.
  plan.replace(plan.find(from), from.size(), "\"Beispiel\tWeiche 30\xB0 \"\"L\"\"\t\xE9\xFF\"");
  plan.replace(plan.find("Worked example"), 14, "Gleisplan \xB0\xA9");
  std::string crlf;
  for (char ch : plan) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  const ReadResult r = ReadPlan(crlf);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("", r.out);
  EXPECT_STREQ("Beispiel\tWeiche 30\xB0 \"L\"\t\xE9\xFF", gXtcObjectList[0].title);
  EXPECT_STREQ("Gleisplan \xB0\xA9", gXtcPlan.title1);
  EXPECT_STREQ("HO", gXtcPlan.scale);
  EXPECT_STREQ("Main", gXtcLayerList[0].name);
  ASSERT_EQ(4, gXtcObjectCnt);
  EXPECT_EQ(9, gXtcEndCnt);
  EXPECT_EQ(3, gXtcSegmentCnt);
  // Both this height and the bearing below are the last fields on their lines, directly before the
  // carriage return, and must still parse as numbers.
  EXPECT_DOUBLE_EQ(1.5, EndOf(3, 0).height);
  EXPECT_DOUBLE_EQ(270.0, EndOf(3, 1).bearing);
}

// Placed cars with couplings, notes text that looks like plan lines, an inventory car.
TEST(XtcReader, ReadsCarsWithCouplingsAndNotes) {
  // The first car's notes hold a tab-indented END and a bare END, which elsewhere would close a
  // body or the plan; only the END with four leading spaces closes the notes. The last car has no
  // index or position after its zeros and no body, so the END after it closes the plan.
  const std::string plan =
      "VERSION 10 3.0.0\n"
      "CAR 1001 N \"Maker\tBox, 50'\t\t22551\" 768 30100 3.800 0.787 0 0 3.069 4.000 "
      "2984000 5.950 0.000 0 0 0 0 0 0 0 0 0 359 1 48.423 45.658 89.964\n"
      "Bought in 1998.\n"
      "\tEND\n"
      "END\n"
      "    END\n"
      "\tE 50.422601 45.659323 89.964199\n"
      "\tT 358 46.422602 45.656824 269.964199\n"
      "\tEND\n"
      "CAR 1004 N \"Maker\tBox, 50'\t\t22557\" 512 30100 3.800 0.787 0 0 3.069 4.000 2984000 "
      "5.950 0.000 0 0 0 0 0 0 0 0 0 358 1 44.423 45.656 89.964\n"
      "\tT 359 46.422602 45.656829 89.964200\n"
      "\tT 357 42.422603 45.654330 269.964200\n"
      "\tEND\n"
      "CAR 1024 N \"Maker\tGP35\t\t46500\" 6 10101 3.931 0.750 0 0 2.948 4.331 8535808 0.000 "
      "0.000 0 0 0 0 0 0 0 0 0\n"
      "END\n";
  const ReadResult r = ReadPlan(plan);
  ASSERT_EQ(1, r.ok) << r.out;
  // Car 357 is not on the plan: that coupling is taken as free.
  EXPECT_EQ(
      "WARNING: t.xtc:10: CAR 1004 is coupled to car 357, which the plan does not have; "
      "taken as free\n",
      r.out);
  EXPECT_EQ(0, gXtcObjectCnt);
  ASSERT_EQ(3, gXtcCarCnt);
  const XtcCar& a = gXtcCarList[0];
  EXPECT_EQ(1001, a.item);
  EXPECT_STREQ("Maker\tBox, 50'\t\t22551", a.title);
  EXPECT_STREQ("N", a.scale);
  EXPECT_EQ(768, a.options);
  EXPECT_EQ(30100, a.type);
  EXPECT_DOUBLE_EQ(3.8, a.length);
  EXPECT_DOUBLE_EQ(0.787, a.width);
  EXPECT_DOUBLE_EQ(3.069, a.truckCentres);
  EXPECT_DOUBLE_EQ(4.0, a.coupledLength);
  EXPECT_EQ(2984000u, a.rgb);
  EXPECT_EQ(1, a.placed);
  // Couplings refer to this index and not to item, the header's first number: T 358 on this car
  // means the car whose index is 358, which is item 1004.
  EXPECT_EQ(359, a.index);
  EXPECT_EQ(1, a.layer);
  EXPECT_DOUBLE_EQ(48.423, a.x);
  EXPECT_DOUBLE_EQ(45.658, a.y);
  EXPECT_DOUBLE_EQ(89.964, a.angle);
  EXPECT_EQ(2, a.line);
  ASSERT_EQ(2, a.endCnt);
  EXPECT_EQ(0, a.coupledTo[0]);
  EXPECT_EQ(358, a.coupledTo[1]);
  const XtcCar& b = gXtcCarList[1];
  EXPECT_EQ(358, b.index);
  ASSERT_EQ(2, b.endCnt);
  EXPECT_EQ(359, b.coupledTo[0]);
  // A coupling to an absent car is cleared to 0 with a warning, whereas a track end that names an
  // absent object stops the read.
  EXPECT_EQ(0, b.coupledTo[1]);
  const XtcCar& c = gXtcCarList[2];
  EXPECT_EQ(0, c.placed);
  EXPECT_EQ(10101, c.type);
  EXPECT_EQ(0, c.endCnt);
  EXPECT_EQ(8535808u, c.rgb);
}

// Other keywords are skipped with their bodies and counted; the track around them is read.
TEST(XtcReader, SkipsAndCountsOtherKeywords) {
  // Three times the line size: a line this long is refused in a track body but must pass in a body
  // that is skipped.
  const std::string longText(3 * XTC_LINE_SIZE, 'n');
  // The note holds a STRAIGHT 7 with its own END, which must stay text. TABLEEDGE and SWITCHMOTOR
  // have no body, so the line after each must be read as a new keyword; giving SWITCHMOTOR a body
  // would lose STRAIGHT 6.
  const std::string plan =
      "VERSION 10 3.0.0\n"
      "NOTE MAIN 0 0 0 0 1850\n"
      "The notes of the layout.\n"
      "STRAIGHT 7 0 0 0 0 HO 2\n"
      "\tEND\n"
      "\n" +
      longText +
      "\n"
      "    END\n"
      "DRAW 1 0 0 0 0 0.000000 0.000000 0 0.000000\n"
      "\tY3 0 0.000000 3\n"
      "\t\t0.000000 0.000000 0\n"
      "\t\t1.000000 0.000000 0\n"
      "\t\t1.000000 1.000000 0\n"
      "\tL3 0 0.053333 0 0 0 1 1 0 " +
      longText +
      "\n"
      "\tEND\n"
      "TEXT 2 0 0 0 0 1.0 1.0 0 \"a label\" 12\n"
      "STRUCTURE 3 0 0 0 0 HO 2 0.0 0.0 0 0.0 \"Shed\"\n"
      "\tF3 0 0.000000 2\n"
      "\t\t0.0 0.0 0\n"
      "\t\t1.0 1.0 0\n"
      "\tEND\n"
      "TABLEEDGE 4 0 0 0 0 0.0 0.0 0 10.0 0.0 0\n"
      "BLOCK 5 \"Main block\"\n"
      "\tTRK 6\n"
      "\tEND\n"
      "SWITCHMOTOR 8 1 \"m\" \"n\" \"o\"\n"
      "STRAIGHT 6 0 0 0 0 HO 2\n"
      "\tE 0 0 270\n"
      "\tE 5 0 90\n"
      "\tEND\n"
      "DRAW 9 0 0 0 0 0.000000 0.000000 0 0.000000\n"
      "\tEND\n"
      "END\n";
  const ReadResult r = ReadPlan(plan);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("", r.out);
  ASSERT_EQ(1, gXtcObjectCnt);
  EXPECT_EQ(6, gXtcObjectList[0].index);
  EXPECT_EQ(2, gXtcObjectList[0].endCnt);
  struct Count {
    const char* keyword;
    int count;
  };
  // Rows stand in order of first appearance and a repeat raises its row's count: the DRAW at the
  // end of the plan adds to row 1 and makes no seventh row.
  const Count expected[] = {{"NOTE", 1},      {"DRAW", 2},  {"TEXT", 1},
                            {"TABLEEDGE", 1}, {"BLOCK", 1}, {"SWITCHMOTOR", 1}};
  ASSERT_EQ(6, gXtcSkippedCnt);
  EXPECT_EQ(1, gXtcStructureCnt);  // structures are kept, not skipped
  for (int i = 0; i < 6; i++) {
    EXPECT_STREQ(expected[i].keyword, gXtcSkippedList[i].keyword);
    EXPECT_EQ(expected[i].count, gXtcSkippedList[i].count) << expected[i].keyword;
  }
}

TEST(XtcReader, KeepsWhatWasReadWhenTheFinalEndIsMissing) {
  std::string plan = kWorkedExample;
  plan.resize(plan.size() - 4);  // "END\n"
  for (const std::string& last : {std::string(), std::string("SWITCHMOTOR 5 1 \"m\"")}) {
    SCOPED_TRACE(last);
    const ReadResult r = ReadPlan(plan + last);
    // Stopping between objects is only a warning and keeps the rows; stopping inside an object is
    // an error, as the bad plans below show.
    EXPECT_EQ(1, r.ok);
    EXPECT_EQ("WARNING: t.xtc:" + std::string(last.empty() ? "33" : "34") +
                  ": the plan ends without its final END\n",
              r.out);
    EXPECT_EQ(4, gXtcObjectCnt);
    EXPECT_EQ(9, gXtcEndCnt);
  }
}

// A plan of n two-ended straights in a row, each joined to the next.
std::string StraightsPlan(int n) {
  std::string plan = "VERSION 10 3.0.0\n";
  char text[160];
  for (int i = 1; i <= n; i++) {
    // The outer ends must be free, because a T naming object 0 or n + 1 would make the plan
    // invalid.
    const std::string first = i > 1 ? "T " + std::to_string(i - 1) : "E";
    const std::string second = i < n ? "T " + std::to_string(i + 1) : "E";
    std::snprintf(text, sizeof text,
                  "STRAIGHT %d 0 0 0 0 HO 2\n\t%s %d.0 0.0 270.0\n\t%s %d.0 0.0 90.0\n\tEND\n", i,
                  first.c_str(), i - 1, second.c_str(), i);
    plan += text;
  }
  return plan + "END\n";
}

// Structures are kept with their drawing in their own frame: lines, arcs, circles, polylines
// and filled polygons (F4 with its extra field and typed points), with and without the z
// placeholder; text and dimension lines are passed over; placing turns clockwise.
TEST(XtcReader, KeepsStructuresWithTheirDrawing) {
  // Eight shapes are written and six kept, as Z and M3 are dropped. STRUCTURE 6 has three numbers
  // before its title instead of four, because it leaves out the placeholder.
  const std::string plan =
      "VERSION 10 3.0.0\n"
      "STRUCTURE 5 1 0 0 0 HO 2 10.0 20.0 0 90.0 \"Walthers\tFreight \"\"A\"\"\t933\"\n"
      "\tD 0 0\n"
      "\tL3 0 0.05 0 0 0 4 0 0\n"
      "\tL 255 0.05 4 0 4 2\n"
      "\tA3 0 0 1.5 2 1 0 -45 90\n"
      "\tG3 65280 0 0.25 1 1 0\n"
      "\tZ 0 1 1 0 0 10 \"a label\"\n"
      "\tM3 0 0 0 0 0 1 1 0 1\n"
      "\tY3 0 0 2\n"
      "\t\t0 0 0\n"
      "\t\t1 1 0\n"
      "\tF4 16711680 0 3 0\n"
      "\t\t0 0 0\n"
      "\t\t2 0 0\n"
      "\t\t2 2 1\n"
      "\tEND\n"
      "STRUCTURE 6 0 0 0 0 HO 2 1.0 2.0 0.0 \"Tree\"\n"
      "\tEND\n"
      "END\n";
  const ReadResult r = ReadPlan(plan);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("", r.out);
  ASSERT_EQ(2, gXtcStructureCnt);
  const XtcStructure& s = gXtcStructureList[0];
  EXPECT_EQ(5, s.index);
  EXPECT_EQ(1, s.layer);
  EXPECT_STREQ("Walthers\tFreight \"A\"\t933", s.title);
  EXPECT_DOUBLE_EQ(90.0, s.angle);
  ASSERT_EQ(6, s.drawingCnt);
  const int kinds[] = {XTC_DRAW_LINE,   XTC_DRAW_LINE,     XTC_DRAW_ARC,
                       XTC_DRAW_CIRCLE, XTC_DRAW_POLYLINE, XTC_DRAW_FILLED};
  for (int i = 0; i < 6; i++) EXPECT_EQ(kinds[i], gXtcDrawingList[s.firstDrawing + i].kind) << i;
  const XtcDrawing& line2 = gXtcDrawingList[s.firstDrawing + 1];
  EXPECT_EQ(255u, line2.colour);
  // The plain L line has no z values, so its last four numbers are two points, (4, 0) and (4, 2).
  EXPECT_DOUBLE_EQ(4.0, gXtcDrawPoints[line2.firstPoint + 1][0]);
  EXPECT_DOUBLE_EQ(2.0, gXtcDrawPoints[line2.firstPoint + 1][1]);
  const XtcDrawing& arc = gXtcDrawingList[s.firstDrawing + 2];
  EXPECT_DOUBLE_EQ(1.5, arc.r);
  // Written as -45 and stored as -45 + 360 = 315.
  EXPECT_DOUBLE_EQ(315.0, arc.a0);
  EXPECT_DOUBLE_EQ(90.0, arc.a1);
  EXPECT_DOUBLE_EQ(360.0, gXtcDrawingList[s.firstDrawing + 3].a1);
  const XtcDrawing& fill = gXtcDrawingList[s.firstDrawing + 5];
  EXPECT_EQ(16711680u, fill.colour);
  ASSERT_EQ(3, fill.pointCnt);
  EXPECT_DOUBLE_EQ(2.0, gXtcDrawPoints[fill.firstPoint + 2][1]);
  // (4, 0) of the drawing turned 90 degrees clockwise about the origin (10, 20).
  double placed[2];
  // Drawing points stay in the structure's frame and are placed on request, unlike turnout
  // segments, which are stored placed. The offset (4, 0) turns into (0, -4), which gives (10, 20 -
  // 4) = (10, 16).
  XtcStructurePlace(&s, 4.0, 0.0, placed);
  EXPECT_NEAR(10.0, placed[0], 1e-9);
  EXPECT_NEAR(16.0, placed[1], 1e-9);
  EXPECT_EQ(0, gXtcStructureList[1].drawingCnt);
  EXPECT_DOUBLE_EQ(1.0, gXtcStructureList[1].ox);
}

// Structures past the table are left out with one warning; the plan still reads.
TEST(XtcReader, StructuresPastTheTableAreLeftOutWithAWarning) {
  std::string plan = "VERSION 10 3.0.0\n";
  for (int i = 1; i <= XTC_STRUCTURE_MAX + 2; i++) {
    plan += "STRUCTURE " + std::to_string(i) +
            " 0 0 0 0 HO 2 0 0 0 0 \"Shed\"\n\tL3 0 0 0 0 0 1 1 0\n\tEND\n";
  }
  // The straight reuses index 1 of the first structure, so a structure's index must not count as a
  // repeat of a track object's. It stands after the dropped structures, which shows that reading
  // goes on past them.
  plan += "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tE 1 0 90\n\tEND\nEND\n";
  const ReadResult r = ReadPlan(plan);
  ASSERT_EQ(1, r.ok) << r.out;
  EXPECT_EQ("WARNING: t.xtc:" + std::to_string(2 + 3 * XTC_STRUCTURE_MAX) +
                ": more structures than the importer holds; STRUCTURE " +
                std::to_string(XTC_STRUCTURE_MAX + 1) + " and later ones are left out\n",
            r.out);
  EXPECT_EQ(XTC_STRUCTURE_MAX, gXtcStructureCnt);
  EXPECT_EQ(2, gXtcStructuresLeftOut);
  // The drawings of the structures left out are not stored either.
  EXPECT_EQ(XTC_STRUCTURE_MAX, gXtcDrawingCnt);
  EXPECT_EQ(1, gXtcObjectCnt);
}

TEST(XtcReader, BadPlansStopWithTheirErrorLine) {
  const std::string v10 = "VERSION 10 3.0.0\n";
  const std::string ok2 = "STRAIGHT 2 0 0 0 0 HO 2\n\tE 0 0 270\n\tE 1 0 90\n\tEND\n";
  std::string tooManyKeywords = v10;
  for (int i = 0; i <= XTC_SKIPPED_MAX; i++) tooManyKeywords += "KEY" + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", "ERROR: t.xtc:0: not an XTrackCAD plan"},
      {"comments only", "# one\n\n# two\n", "ERROR: t.xtc:3: not an XTrackCAD plan"},
      {"not a plan", "# a comment\nHELLO world\n", "ERROR: t.xtc:2: not an XTrackCAD plan"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "ERROR: t.xtc:1: not an XTrackCAD plan"},
      {"format 11", "#\nVERSION 11 5.0.0\n", "ERROR: t.xtc:2: format 11 is not supported"},
      {"format 6", "VERSION 6\nEND\n", "ERROR: t.xtc:1: format 6 is not supported"},
      {"truncated object", v10 + ok2 + "STRAIGHT 1 0 0 0 0 HO 2\n\tT 2 0 0 270\n",
       "ERROR: t.xtc:6: STRAIGHT 1 is cut off by the end of the plan"},
      {"truncated line", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tE 1 0",
       "ERROR: t.xtc:4: end line: missing bearing"},
      {"missing body END", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tE 1 0 90\n" + ok2,
       "ERROR: t.xtc:2: STRAIGHT 1 has no END before line 5"},
      {"missing DRAW END", v10 + "DRAW 1 0 0 0 0 0 0 0 0\n\tL3 0 0 0 0 0 1 1 0\nEND\n",
       "ERROR: t.xtc:2: DRAW has no END before line 4"},
      {"missing STRUCTURE END", v10 + "STRUCTURE 1 0 0 0 0 HO 2 0 0 0 0 \"Shed\"\n" + ok2,
       "ERROR: t.xtc:2: STRUCTURE 1 has no END before line 3"},
      {"polygon short of its points",
       v10 + "STRUCTURE 1 0 0 0 0 HO 2 0 0 0 0 \"Shed\"\n\tF3 0 0 3\n\t\t0 0 0\n\tEND\n",
       "ERROR: t.xtc:3: a polygon has 1 of its 3 point lines"},
      {"STRUCTURE without title", v10 + "STRUCTURE 1 0 0 0 0 HO 2 0 0 0 0\n\tEND\n",
       "ERROR: t.xtc:2: STRUCTURE: missing title"},
      {"NOTE cut off", v10 + "NOTE MAIN 0 0 0 0 10\ntext\n   END\n",
       "ERROR: t.xtc:2: NOTE is cut off by the end of the plan"},
      {"placed car without END",
       v10 +
           "CAR 1 N \"c\" 512 30100 3 1 0 0 2 4 0 0 0 0 0 0 0 0 0 0 0 0 7 0 1 1 90\n"
           "\tE 1 1 90\n" +
           ok2,
       "ERROR: t.xtc:2: CAR 1 has no END before line 4"},
      {"NaN", v10 + "CURVE 1 0 0 0 0 HO 2 30 35 0 nan 0 0 0\n",
       "ERROR: t.xtc:2: CURVE: radius nan is out of range"},
      {"1e7", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 1e7 0 270\n",
       "ERROR: t.xtc:3: end line: x 1e7 is out of range"},
      {"infinite height", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270 1 0 0 -inf\n",
       "ERROR: t.xtc:3: end line: height -inf is out of range"},
      {"not a number", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 27O\n",
       "ERROR: t.xtc:3: end line: bearing '27O' is not a number"},
      {"missing field", v10 + "STRAIGHT 1 0 0 0 0 HO\n",
       "ERROR: t.xtc:2: STRAIGHT: missing visible"},
      {"missing height", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270 9 0 0\n",
       "ERROR: t.xtc:3: end line: missing height"},
      {"unterminated title", v10 + "TURNOUT 1 0 0 0 0 HO 2 0 0 0 0 \"Maker\tNo end\n",
       "ERROR: t.xtc:2: TURNOUT: title has no closing quote"},
      {"end names a missing object",
       v10 + ok2 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tT 9 1 0 90\n\tEND\nEND\n",
       "ERROR: t.xtc:8: end names object 9, which the plan does not have"},
      {"end names object 0", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tT 0 0 0 270\n\tE 1 0 90\n\tEND\n",
       "ERROR: t.xtc:3: end names object 0, which the plan does not have"},
      {"index used twice", v10 + ok2 + ok2,
       "ERROR: t.xtc:6: object index 2 is used twice (lines 2 and 6)"},
      {"one end", v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270\n\tEND\n",
       "ERROR: t.xtc:2: STRAIGHT 1 has 1 end lines, not 2"},
      {"path beyond the segments",
       v10 + "TURNOUT 1 0 0 0 0 HO 2 0 0 0 0 \"t\"\n\tE 0 0 270\n\tP \"Normal\" 1 2\n"
             "\tS 0 0 0 0 1 0\n\tEND\n",
       "ERROR: t.xtc:2: TURNOUT 1: path \"Normal\" names segment 2 of 1"},
      {"SUBSEGS without SUBSEND",
       v10 + "TURNOUT 1 0 0 0 0 HO 2 0 0 0 0 \"t\"\n\tE 0 0 270\n\tW3 0 0 0 0 1 0 2 0 3 0\n"
             "\tSUBSEGS\n\tS 0 0 0 0 3 0\n\tEND\n",
       "ERROR: t.xtc:5: SUBSEGS has no SUBSEND before line 7"},
      {"line too long",
       v10 + "STRAIGHT 1 0 0 0 0 HO 2\n\tE 0 0 270" + std::string(XTC_LINE_SIZE, ' ') + "\n",
       "ERROR: t.xtc:3: line longer than 4095 bytes"},
      {"more skipped keywords", tooManyKeywords,
       "ERROR: t.xtc:66: more skipped keywords than the importer holds (64)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult r = ReadPlan(c.text);
    EXPECT_EQ(0, r.ok);
    // Comparing the whole output also shows that the read stops at its first error and prints
    // nothing more.
    EXPECT_EQ(c.error + "\n", r.out);
  }
}

TEST(XtcReader, MoreObjectsThanTheTableHoldsIsAnError) {
  // A table filled to its last row must still read; the second plan has just one straight more.
  const ReadResult fits = ReadPlan(StraightsPlan(XTC_OBJECT_MAX));
  ASSERT_EQ(1, fits.ok) << fits.out;
  EXPECT_EQ(XTC_OBJECT_MAX, gXtcObjectCnt);
  EXPECT_EQ(2 * XTC_OBJECT_MAX, gXtcEndCnt);
  EXPECT_EQ(XTC_OBJECT_MAX - 1, XtcObjectRow(XTC_OBJECT_MAX));
  const ReadResult over = ReadPlan(StraightsPlan(XTC_OBJECT_MAX + 1));
  EXPECT_EQ(0, over.ok);
  EXPECT_EQ("ERROR: t.xtc:" + std::to_string(2 + 4 * XTC_OBJECT_MAX) +
                ": more track objects than the importer holds (20000)\n",
            over.out);
}

}  // namespace
