// The track plan reader over arbitrary bytes, through EndTrackLayout, the terrain and the
// track geometry.
//
// The program stops on purpose ("FATAL ERROR:", status 1) when a terrain's row or column count
// is negative or their product too large, and when a fixed table fills: turnouts, sections,
// segments, junctions, branches, and the vertex tables of the track (0) and the terrain (3, 4,
// 5). Before reading a plan the harness tells, as its caller can, whether the plan could reach
// one of these stops, and does not run it then: it walks the plan's tokens (the program's own
// scanner) along the reader's grammar and adds up what every element would take from each
// table, exactly where the plan's numbers tell it (turnouts, sections, terrain sizes, the
// segments of each piece) and as an upper bound where only the built network could tell (cuts
// of turnout straights, junctions, branches). The harness also keeps terrains to 200 x 200
// points, so an input stays quick.
#include "FuzzSLIF.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FileFeeder.h"
#include "MathUtils.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

namespace {

constexpr long long kTerrainSideMax = 200;  // the harness's own limit, for speed
// Track table 0 per segment (18 profile points at both ends) and per branch (three path lines
// of six points, a flag pole of two and its point); the bumper rod is a handful of rings.
constexpr long long kSegmentVertices = 36;
constexpr long long kBranchVertices = 3 * BRANCH_PATH_PNTS + 3;
constexpr long long kBranchPolygons = 5;
constexpr long long kRodVertices = 1000;
constexpr long long kRodPolygons = 20;
// Table 5 per terrain: shore, four crater and four valley rings, the table's side.
constexpr long long kTerrainEdgeWalks = 10;

struct PlanToken {
  std::string str;
  int type;
};

// What reading a plan takes from each table; "upper" counts are bounds.
struct PlanUse {
  long long turnouts = 0, sections = 0, segments = 0;
  long long cutsUpper = 0;
  long long terrainBad = 0;  // terrains whose size stops the program or exceeds the harness's
  long long vertices[VERTEX_TABLE_CNT] = {}, elements[VERTEX_TABLE_CNT] = {};
  long long polygons[VERTEX_TABLE_CNT] = {}, groups[VERTEX_TABLE_CNT] = {};
  int readToEnd = 0;  // the closing root tag is reached: the network is finished
};

// Registered curves and straights of the turnout being read (at most 100 sections).
struct TurnoutSides {
  long long curves = 0, straights = 0;
};

// The reader's grammar over the token list: each Parse... below follows the function of the
// same name in SLIFParser and XMLParser token for token, and fails where it fails.
class PlanWalk {
 public:
  PlanWalk(const std::vector<PlanToken>* tokens, PlanUse* use) : tokens_(tokens), use_(use) {}

  void Run() {
    const int ok = GrabTag(nullptr) && GrabTag("<SimpleLayoutInterchangeFormat>");
    for (int going = ok; going;) {
      if (Match("<FileVersion>") || Match("<TrackCount>")) {
        going = Int(Pending().c_str(), nullptr);
      } else if (Match("<Dimension>")) {
        Next();
        going = Floats("<Width>", 1) && Floats("<Height>", 1) && GrabTag("</Dimension>");
      } else if (Match("<Terrain>")) {
        going = Terrain();
      } else if (Match("<Track>")) {
        going = Track();
      } else if (Match("<Junction>")) {
        going = Junction();
      } else if (Match("</SimpleLayoutInterchangeFormat>")) {
        use_->readToEnd = 1;
        return;
      } else {
        going = Skip();
      }
    }
  }

 private:
  const PlanToken* Peek() const {
    static const PlanToken kEnd = {"End of file", TOKEN_EOF};
    return at_ < tokens_->size() ? &(*tokens_)[at_] : &kEnd;
  }
  std::string Pending() const { return Peek()->str; }
  const PlanToken* Next() {
    const PlanToken* t = Peek();
    if (at_ < tokens_->size()) at_++;
    return t;
  }
  int Match(const char* tag) const { return Peek()->type == TOKEN_TAG && Peek()->str == tag; }
  // GrabThisTag: the exact tag, or any tag for null.
  int GrabTag(const char* tag) {
    const PlanToken* t = Next();
    return t->type == TOKEN_TAG && (!tag || t->str == tag);
  }
  // SkipPendingToken: fails when no token follows the pending one.
  int Skip() {
    if (at_ + 1 >= tokens_->size()) return 0;
    at_++;
    return 1;
  }
  static std::string CloseOf(const char* open) { return std::string("</") + (open + 1); }
  // XMLParseInt over "<tag>" (or the pending tag for null's close).
  int Int(const char* tag, int* value) {
    int v = 0;
    if (!GrabTag(tag) || std::sscanf(Next()->str.c_str(), "%d", &v) != 1) return 0;
    if (value) *value = v;
    return GrabTag(CloseOf(tag).c_str());
  }
  // XMLParseFloats over "<tag>", any tags for null.
  int Floats(const char* tag, int count, float* out = nullptr) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (!GrabTag(tag)) return 0;
    const char* s = Next()->str.c_str();
    const int read = count == 1 ? std::sscanf(s, "%f", &v[0])
                                : std::sscanf(s, "%f,%f,%f", &v[0], &v[1], &v[2]);
    if (read != count) return 0;
    if (out) std::memcpy(out, v, sizeof(float) * static_cast<size_t>(count));
    return GrabTag(tag ? CloseOf(tag).c_str() : nullptr);
  }
  // XMLParseString: a first word that fits the reader's word buffer.
  int Word(const char* tag) {
    if (!GrabTag(tag)) return 0;
    const char* s = Next()->str.c_str();
    while (*s && std::strchr(" \t\r\n\v\f", *s)) s++;
    const size_t len = std::strcspn(s, " \t\r\n\v\f");
    if (len == 0 || len >= 128) return 0;
    return GrabTag(CloseOf(tag).c_str());
  }

  int Terrain() {
    int rows = 0, cols = 0;
    int ok = GrabTag("<Terrain>") && Floats("<GridSize>", 1) && Int("<RowCount>", &rows) &&
             Int("<ColumnCount>", &cols);
    if (!ok) return 0;
    if (rows < 0 || cols < 0 || rows > kTerrainSideMax || cols > kTerrainSideMax) {
      use_->terrainBad++;
      return 0;  // not run, whatever follows
    }
    for (int r = 0; ok && r < rows; r++) {
      ok = GrabTag(nullptr);
      for (int c = 0; ok && c < cols; c++) ok = Floats(nullptr, 3);
      if (ok) ok = GrabTag(nullptr);
    }
    if (!ok) return 0;
    // Terrain strips: rows 0 .. half into table 3, half .. rows - 1 into table 4, two shared
    // vertices per column but the last; the edge walks go round the grid into table 5.
    const long long strip = cols >= 2 ? 2LL * (cols - 1) : 0;
    const long long half = rows / 2;
    const long long first = rows > 0 ? half + 1 : 0, second = rows - half;
    use_->polygons[3] += first;
    use_->vertices[3] += first * strip;
    use_->elements[3] += first * strip;
    use_->polygons[4] += second;
    use_->vertices[4] += second * strip;
    use_->elements[4] += second * strip;
    use_->groups[3]++;
    use_->groups[4]++;
    use_->polygons[5] += kTerrainEdgeWalks;
    use_->vertices[5] += kTerrainEdgeWalks * 2 * (2LL * rows + 2LL * cols + 1);
    return GrabTag("</Terrain>");
  }

  int Track() {
    int ok = GrabTag("<Track>");
    while (ok) {
      if (Match("<ID>")) {
        ok = Int("<ID>", nullptr);
      } else if (Match("<StraightTrack>") || Match("<CurvedTrack>")) {
        ok = Section(0, nullptr);
      } else if (Match("<FlexTrack>")) {
        ok = Flex();
      } else if (Match("</Track>")) {
        Next();
        return 1;
      } else {
        ok = Skip();
      }
    }
    return 0;
  }

  int Junction() {
    TurnoutSides sides;
    int inTurnout = 0;
    int ok = GrabTag("<Junction>");
    while (ok) {
      if (Match("<ID>")) {
        ok = Int("<ID>", nullptr);
        if (ok) {
          EndTurnout(&sides);
          use_->turnouts++;
          inTurnout = 1;
        }
      } else if (Match("<Type>")) {
        ok = Word("<Type>");
      } else if (Match("<ComponentCount>")) {
        ok = Int("<ComponentCount>", nullptr);
      } else if (Match("<StraightTrack>") || Match("<CurvedTrack>")) {
        ok = Section(1, inTurnout ? &sides : nullptr);
      } else if (Match("</Junction>")) {
        Next();
        EndTurnout(&sides);
        return 1;
      } else {
        ok = Skip();
      }
    }
    EndTurnout(&sides);
    return 0;
  }

  // Each curve end that lies on a straight of the same turnout cuts it once more.
  void EndTurnout(TurnoutSides* sides) {
    use_->cutsUpper += 2 * sides->curves * sides->straights;
    *sides = TurnoutSides();
  }

  // A shared child of the pieces (ParsePieceChild): 1 read, 0 failed, -1 none of them.
  int PieceChild(int* connected) {
    static const char* const kCoords[6] = {"<StartPosX>", "<StartPosY>", "<StartPosZ>",
                                           "<EndPosX>",   "<EndPosY>",   "<EndPosZ>"};
    for (const char* c : kCoords) {
      if (Match(c)) return Floats(c, 1);
    }
    if (Match("<StartConnectsTo>") || Match("<EndConnectsTo>")) {
      *connected = 1;
      return Int(Pending().c_str(), nullptr);
    }
    return -1;
  }

  int Section(int inJunction, TurnoutSides* sides) {
    const int curved = Match("<CurvedTrack>");
    const char* own = curved ? "</CurvedTrack>" : "</StraightTrack>";
    const char* other = curved ? "</StraightTrack>" : "</CurvedTrack>";
    float startAngle = 0.0f, arcAngle = 0.0f;
    int connected = 0;
    int ok = GrabTag(nullptr);
    while (ok) {
      const int shared = PieceChild(&connected);
      if (shared >= 0) {
        ok = shared;
      } else if (Match("<StartAngle>")) {
        ok = Floats("<StartAngle>", 1, &startAngle);
      } else if (Match("<ArcAngle>")) {
        ok = Floats("<ArcAngle>", 1, &arcAngle);
      } else if (Match("<Radius>") || Match("<Length>")) {
        ok = Floats(Pending().c_str(), 1);
      } else if (Match("<CurveCenter>")) {
        ok = Floats("<CurveCenter>", 3);
      } else if (Match(own)) {
        Next();
        if (!inJunction && !connected) return 1;
        use_->sections++;
        use_->segments += curved ? CurveSegments(startAngle, arcAngle) : 1;
        if (sides && sides->curves + sides->straights < TURNOUT_SECTION_MAX) {
          (curved ? sides->curves : sides->straights)++;
        }
        return 1;
      } else if (Match(other)) {
        ok = 0;
      } else {
        ok = Skip();
      }
    }
    return 0;
  }

  // The chords of AddSectionCurve: its arc from the same angles through PointsOnArc.
  static long long CurveSegments(float startAngle, float arcAngle) {
    const float endAngle = startAngle + arcAngle;
    static Point3D points[ARC_POINT_MAX];
    const Point3D origin = {0.0f, 0.0f, 0.0f};
    const int n = PointsOnArc(points, &origin, &origin, &origin, 1.0f, startAngle,
                              endAngle - startAngle, ARC_POINT_MAX);
    return n > 1 ? n - 1 : 0;
  }

  // The chords of FlexAddRange over points first .. last.
  static long long FlexChords(int first, int last) {
    if (last - first > 7) {
      const int mid = (first + last) / 2;
      return FlexChords(first, mid) + FlexChords(mid, last);
    }
    return 1;
  }

  int Flex() {
    int count = 0, connected = 0;
    int ok = GrabTag("<FlexTrack>");
    while (ok) {
      const int shared = PieceChild(&connected);
      if (shared >= 0) {
        ok = shared;
      } else if (Match("<BezierCurvePoints>")) {
        int n = 0;
        ok = GrabTag("<BezierCurvePoints>") && Int("<PointCount>", &n);
        if (ok) count = n > 0 ? n : 0;
        for (int i = 0; ok && i < n; i++) ok = Floats(nullptr, 3);
        if (ok) ok = GrabTag("</BezierCurvePoints>");
      } else if (Match("</FlexTrack>")) {
        Next();
        if (count > FLEX_POINT_MAX) count = FLEX_POINT_MAX;
        use_->sections++;
        use_->segments += count >= 2 ? FlexChords(0, count - 1) : 0;
        return 1;
      } else {
        ok = Skip();
      }
    }
    return 0;
  }

  const std::vector<PlanToken>* tokens_;
  PlanUse* use_;
  size_t at_ = 0;
};

// The tokens of data as the reader will see them.
void PlanTokens(const uint8_t* data, size_t size, std::vector<PlanToken>* tokens) {
  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* f = size > 0 ? fmemopen(copy.data(), size, "r") : nullptr;
  InitFileFeeder(f);
  InitXMLScanner(0);
  while (GrabToken()) tokens->push_back(PlanToken{gToken.str, gToken.type});
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
}

// Whether the plan, read into freshly emptied tables, could stop the program.
int PlanCouldStopProgram(const uint8_t* data, size_t size) {
  std::vector<PlanToken> tokens;
  PlanTokens(data, size, &tokens);
  PlanUse use;
  PlanWalk(&tokens, &use).Run();
  if (use.terrainBad > 0 || use.turnouts > TURNOUT_MAX || use.sections > SECTION_MAX) return 1;
  long long segments = use.segments;
  if (use.readToEnd) {
    // EndTrackLayout: the cuts, a junction at most for every segment end, a branch at most
    // for every two ends; then the harness builds the track geometry.
    segments += use.cutsUpper;
    const long long branches = segments;
    if (2 * segments > JUNCTION_MAX || branches > BRANCH_MAX) return 1;
    use.vertices[0] += kSegmentVertices * segments + kBranchVertices * branches + kRodVertices;
    use.elements[0] += kSegmentVertices * segments + kRodVertices;
    use.polygons[0] += segments + kBranchPolygons * branches + kRodPolygons;
    use.groups[0] += 1 + branches + 1;
  }
  if (segments > SEGMENT_MAX) return 1;
  for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) {
    if (gVertexCnt[t] + use.vertices[t] > VERTEX_CAPACITY[t] ||
        gElementCnt[t] + use.elements[t] > ELEMENT_CAPACITY[t] ||
        gPolygonCnt[t] + use.polygons[t] > POLYGON_CAPACITY[t] ||
        gPolygonGroupCnt[t] + use.groups[t] > POLYGON_GROUP_CAPACITY[t]) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int FuzzSLIFData(const uint8_t* data, size_t size) {
  InitVertexMngr();
  InitTrackMngr(0);
  InitSceneryMngr(3, 4, 5);
  InitSLIFParser();
  if (PlanCouldStopProgram(data, size)) return -1;
  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* f = size > 0 ? fmemopen(copy.data(), size, "r") : nullptr;
  const int ok = ParseSLIFLayout(3, 4, 5, f);
  if (f) std::fclose(f);
  if (ok) DefineTrackGeometry();
  return ok;
}
