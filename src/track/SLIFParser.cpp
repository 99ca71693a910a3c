// SLIFParser: the track plan reader.
// Rules: the first token must be a tag (the XML declaration) and the second the root tag;
// every element loop tests the pending token against the children it knows, stops at its own
// closing tag and otherwise discards the token; the end of the data fails the element with
// "ERROR: Reached unexpected end-of-file.". Each level that gives up prints its own line.
// Flex points beyond 1000 are read and not stored. Costs: one pass, O(file size).
#include "SLIFParser.h"

#include <cmath>
#include <cstring>

#include "FileFeeder.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "XMLParser.h"
#include "XMLScanner.h"

static const char kRoot[] = "SimpleLayoutInterchangeFormat";
constexpr int SLIF_WORD_SIZE = 128;

static Point3D gFlexPoints[FLEX_POINT_MAX];
static float gDimWidth = 0.0f, gDimHeight = 0.0f;

void InitSLIFParser() {
  gDimWidth = 0.0f;
  gDimHeight = 0.0f;
}

// Discards the pending token; 0 (with the message) at the end of the data.
static int SkipPendingToken() {
  if (GrabToken()) return 1;
  std::printf("ERROR: Reached unexpected end-of-file.\n");
  return 0;
}

static int ParseFloatElement(const char* tag, float* value) {
  return XMLParseFloats(tag, value, 1);
}

// ---------------------------------------------------------------------------------------------
// Pieces

// The children shared by all pieces; 1 when the pending tag was one of them and read well,
// 0 when it was one and failed, -1 when it is none of them.
struct PieceValues {
  Point3D start, end;
  int connected;
};

static int ParsePieceChild(PieceValues* v) {
  static const char* const kCoords[6] = {"StartPosX", "StartPosY", "StartPosZ",
                                         "EndPosX",   "EndPosY",   "EndPosZ"};
  float* fields[6] = {&v->start.x, &v->start.y, &v->start.z, &v->end.x, &v->end.y, &v->end.z};
  for (int i = 0; i < 6; i++) {
    if (MatchThisTag(kCoords[i], 1)) return ParseFloatElement(kCoords[i], fields[i]);
  }
  if (MatchThisTag("StartConnectsTo", 1) || MatchThisTag("EndConnectsTo", 1)) {
    const char* tag = MatchThisTag("StartConnectsTo", 1) ? "StartConnectsTo" : "EndConnectsTo";
    int ignored = 0;
    v->connected = 1;
    return XMLParseInt(tag, &ignored);
  }
  return -1;
}

int ParseSection(int trackID, int inJunction) {
  const int curved = MatchThisTag("CurvedTrack", 1);
  const char* own = curved ? "CurvedTrack" : "StraightTrack";
  const char* other = curved ? "StraightTrack" : "CurvedTrack";
  PieceValues v = {};
  float startAngle = 0.0f, arcAngle = 0.0f, radius = 0.0f, length = 0.0f;
  float center[3] = {0.0f, 0.0f, 0.0f};
  int ok = GrabThisTag(own, 1);
  while (ok) {
    const int shared = ParsePieceChild(&v);
    if (shared >= 0) {
      ok = shared;
    } else if (MatchThisTag("StartAngle", 1)) {
      ok = ParseFloatElement("StartAngle", &startAngle);
    } else if (MatchThisTag("ArcAngle", 1)) {
      ok = ParseFloatElement("ArcAngle", &arcAngle);
    } else if (MatchThisTag("Radius", 1)) {
      ok = ParseFloatElement("Radius", &radius);
    } else if (MatchThisTag("CurveCenter", 1)) {
      ok = XMLParseFloats("CurveCenter", center, 3);
    } else if (MatchThisTag("Length", 1)) {
      ok = ParseFloatElement("Length", &length);
    } else if (MatchThisTag(own, 0)) {
      GrabNextToken();
      if (!inJunction && !v.connected) return 1;  // a loose piece is not part of the plan
      if (curved) {
        const Point3D c = {center[0], center[1], center[2]};
        AddSectionCurve(trackID, &v.start, &v.end, &c, radius, startAngle, startAngle + arcAngle);
      } else {
        AddSectionStraight(trackID, &v.start, &v.end);
      }
      return 1;
    } else if (MatchThisTag(other, 0)) {
      ok = 0;
    } else {
      ok = SkipPendingToken();
    }
  }
  std::printf("ParseSection() failed.\n");
  return 0;
}

// <BezierCurvePoints>: PointCount, then that many float3 elements of any name.
static int ParseBezierPoints(int* count) {
  if (!GrabThisTag("BezierCurvePoints", 1)) return 0;
  int n = 0;
  if (!XMLParseInt("PointCount", &n)) return 0;
  *count = n > 0 ? n : 0;
  for (int i = 0; i < n; i++) {
    float p[3];
    if (!XMLParseFloats(nullptr, p, 3)) return 0;
    if (i < FLEX_POINT_MAX) SetPoint(&gFlexPoints[i], p[0], p[1], p[2]);
  }
  return GrabThisTag("BezierCurvePoints", 0);
}

int ParseFlex(int trackID) {
  PieceValues v = {};
  int count = 0;
  int ok = GrabThisTag("FlexTrack", 1);
  while (ok) {
    const int shared = ParsePieceChild(&v);
    if (shared >= 0) {
      ok = shared;
    } else if (MatchThisTag("BezierCurvePoints", 1)) {
      ok = ParseBezierPoints(&count);
    } else if (MatchThisTag("FlexTrack", 0)) {
      GrabNextToken();
      if (count > FLEX_POINT_MAX) {
        std::printf("WARNING: ParseFlex() encountered  %d flex points.\n", count);
        count = FLEX_POINT_MAX;
      }
      AddSectionFlex(trackID, &v.start, &v.end, count, gFlexPoints);
      return 1;
    } else {
      ok = SkipPendingToken();
    }
  }
  std::printf("ParseFlex() failed.\n");
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Track, junction, terrain

int ParseTrack() {
  int trackID = 0;
  int ok = GrabThisTag("Track", 1);
  while (ok) {
    if (MatchThisTag("ID", 1)) {
      ok = XMLParseInt("ID", &trackID);
    } else if (MatchThisTag("StraightTrack", 1) || MatchThisTag("CurvedTrack", 1)) {
      ok = ParseSection(trackID, 0);
    } else if (MatchThisTag("FlexTrack", 1)) {
      ok = ParseFlex(trackID);
    } else if (MatchThisTag("Track", 0)) {
      GrabNextToken();
      return 1;
    } else {
      ok = SkipPendingToken();
    }
  }
  std::printf("ParseTrack() failed.\n");
  return 0;
}

static int TurnoutTypeOf(const char* word) {
  if (std::strcmp(word, "TurnoutTypePlain") == 0) return 0;
  if (std::strcmp(word, "TurnoutTypeTriple") == 0) return 1;
  if (std::strcmp(word, "TurnoutTypeDoubleSlip") == 0) return 2;
  return 3;
}

int ParseJunction() {
  int junctionID = 0;
  int type = 0;  // until a Type element says otherwise
  int ok = GrabThisTag("Junction", 1);
  while (ok) {
    if (MatchThisTag("ID", 1)) {
      ok = XMLParseInt("ID", &junctionID);
      if (ok) AddTurnout(junctionID, type);
    } else if (MatchThisTag("Type", 1)) {
      char word[SLIF_WORD_SIZE];
      ok = XMLParseString("Type", word, sizeof(word));
      if (ok) type = TurnoutTypeOf(word);
    } else if (MatchThisTag("ComponentCount", 1)) {
      int ignored = 0;
      ok = XMLParseInt("ComponentCount", &ignored);
    } else if (MatchThisTag("StraightTrack", 1) || MatchThisTag("CurvedTrack", 1)) {
      ok = ParseSection(junctionID, 1);
    } else if (MatchThisTag("Junction", 0)) {
      GrabNextToken();
      EndTurnout();
      return 1;
    } else {
      ok = SkipPendingToken();
    }
  }
  EndTurnout();
  std::printf("ParseJunction() failed.\n");
  return 0;
}

// A float cut to a whole number, kept within the range a float holds exactly enough.
static float TruncateSize(float v) { return std::isfinite(v) ? std::trunc(v) : 0.0f; }

int ParseTerrain(uint32_t vtA, uint32_t vtB, uint32_t vtC, float width, float height) {
  float grid = 0.0f;
  int rows = 0, cols = 0;
  int ok = GrabThisTag("Terrain", 1) && ParseFloatElement("GridSize", &grid) &&
           XMLParseInt("RowCount", &rows) && XMLParseInt("ColumnCount", &cols);
  if (ok) {
    ScenerySetSize(rows, cols, grid, TruncateSize(width), TruncateSize(height));
    for (int r = 0; ok && r < rows; r++) {
      ok = GrabThisTag(nullptr, 1);
      for (int c = 0; ok && c < cols; c++) {
        float p[3];
        ok = XMLParseFloats(nullptr, p, 3);
        if (ok) {
          Point3D pnt = {p[0], p[1], p[2]};
          SceneryAddPoint(&pnt, r, c);
        }
      }
      if (ok) ok = GrabThisTag(nullptr, 0);
    }
  }
  if (ok) {
    SceneryPrepareTerrain(static_cast<float>(vtA), static_cast<float>(vtB),
                          static_cast<float>(vtC));
    ok = GrabThisTag("Terrain", 0);
  }
  if (ok) return 1;
  std::printf("ParseTerrain() failed.\n");
  return 0;
}

static int ParseDimension() {
  float w = 0.0f, h = 0.0f;
  if (!GrabThisTag("Dimension", 1) || !ParseFloatElement("Width", &w) ||
      !ParseFloatElement("Height", &h) || !GrabThisTag("Dimension", 0)) {
    return 0;
  }
  gDimWidth = w;
  gDimHeight = h;
  NewTrackLayout(w, h);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// The root

int ParseSLIFLayout(uint32_t vtA, uint32_t vtB, uint32_t vtC, FILE* file) {
  InitFileFeeder(file);
  InitXMLScanner(0);
  char rootTag[64];
  std::snprintf(rootTag, sizeof(rootTag), "<%s>", kRoot);
  int ok = GrabCheckNextToken(nullptr, TOKEN_TAG) && GrabCheckNextToken(rootTag, TOKEN_TAG);
  while (ok) {
    int ignored = 0;
    if (MatchThisTag("FileVersion", 1)) {
      ok = XMLParseInt("FileVersion", &ignored);
    } else if (MatchThisTag("TrackCount", 1)) {
      ok = XMLParseInt("TrackCount", &ignored);
    } else if (MatchThisTag("Dimension", 1)) {
      ok = ParseDimension();
    } else if (MatchThisTag("Terrain", 1)) {
      ok = ParseTerrain(vtA, vtB, vtC, gDimWidth, gDimHeight);
    } else if (MatchThisTag("Track", 1)) {
      ok = ParseTrack();
    } else if (MatchThisTag("Junction", 1)) {
      ok = ParseJunction();
    } else if (MatchThisTag(kRoot, 0)) {
      EndTrackLayout();
      return 1;
    } else {
      ok = SkipPendingToken();
    }
  }
  std::printf("ParseSLIFLayout() failed.\n");
  return 0;
}
