// TrackMngr: the track network and everything drawn from it.
// - Sections (one per track piece) cut into straight Segments whose ends are joined into a
//   network; Turnouts collect the pieces of a junction while the plan is read.
// - Junctions (every segment end filed at its place) and Branches (switchable places with
//   two or three paths, their indicators and labels).
// - Positions: points on the network with a direction of travel, moved by distance.
// - The track configuration file, the track polygons and bumper posts, the layout size.
// Tables are fixed and emptied by InitTrackMngr each time a layout is opened; records refer
// to each other by pointer and are never freed singly.
#pragma once

#include <cstdint>

#include "MathUtils.h"

constexpr int SECTION_MAX = 10000;
constexpr int SEGMENT_MAX = 100000;
constexpr int TURNOUT_MAX = 1000;
constexpr int TURNOUT_SECTION_MAX = 100;
constexpr int TURNOUT_SEGMENT_MAX = 50;
constexpr int JUNCTION_MAX = 100000;
constexpr int JUNCTION_SEG_MAX = 6;
constexpr int BRANCH_MAX = 1000;
constexpr int BRANCH_PATH_MAX = 3;
constexpr int BRANCH_PATH_PNTS = 6;
constexpr int POSITION_MAX = 200;
constexpr int BUMPER_MAX = 300;
constexpr int ARC_POINT_MAX = 100;
constexpr int TRACK_CONFIG_PATH_SIZE = 256;

enum SectionType { SECTION_STRAIGHT = 0, SECTION_CURVE = 1, SECTION_FLEX = 2 };

struct Turnout;
struct Segment;
struct Branch;

struct Section {
  int32_t type;  // SectionType
  int32_t index;
  int32_t ID;
  float radius;
  Point3D startPnt;
  Point3D endPnt;
  float startAngle, endAngle;
  Point3D center;
  Turnout* turnout;
  Segment* segment;  // last segment made when the section was added
};

struct Segment {
  Section* section;
  Point3D endPnt[2];
  Vector3D sideDir[2];  // horizontal unit cross vectors, right of end 0 -> end 1
  Vector3D dir;         // unit vector end 0 -> end 1
  float len;
  Segment* nextSeg[2];  // neighbour at end 0 / end 1; null at a dead end
  Branch* branch;
  Turnout* turnout;
};

struct Turnout {
  int32_t ID;
  int32_t type;
  Section* sections[TURNOUT_SECTION_MAX];
  Segment* segments[TURNOUT_SEGMENT_MAX];
  int32_t sectionCnt;
  int32_t branchCnt;
  int32_t segmentCnt;
};

struct Junction {
  Segment* segs[JUNCTION_SEG_MAX];
  int32_t segCnt;
  Point3D pnt;
  Vector3D dir;
};

struct BranchPath {
  Vector3D dir;  // from the junction into the segment, not normalised
  Segment* seg;
  int32_t end;  // which end of seg is at the junction
};

struct Branch {
  Segment* segs[BRANCH_PATH_MAX];
  Point3D pathPnts[BRANCH_PATH_MAX][BRANCH_PATH_PNTS];
  Vector3D pathDir[BRANCH_PATH_MAX];
  uint32_t lineID[BRANCH_PATH_MAX];
  uint32_t flagPoleID;
  int32_t currPath;
  int32_t straightPath;
  int32_t pathCnt;
  char label[8];
  Point3D center;
  Point3D pnt;
};

struct Position {
  Segment* seg;
  Segment* next;
  Point3D origin;
  Point3D pnt;
  Vector3D dir;
  float dist;
};

struct LayoutSize {
  float width;
  float height;
};

struct Bumpers {
  int32_t groupID;
  int32_t count;
  Point3D pnts[BUMPER_MAX];
};

extern Section gSectionList[SECTION_MAX];
extern int gSectionCnt;
extern Segment gSegmentList[SEGMENT_MAX];
extern int gSegmentCnt;
extern Turnout gTurnoutList[TURNOUT_MAX];
extern int gTurnoutCnt;
extern Junction gJunctionList[JUNCTION_MAX];
extern int gJunctionCnt;
extern Branch gBranchList[BRANCH_MAX];
extern int gBranchCnt;
extern Position gPositionList[POSITION_MAX];
extern int gPositionCnt;
extern LayoutSize gLayout;
extern int32_t gTrackShape;
extern uint32_t gModuleVT;
extern Turnout* gCurrTurnout;
extern Segment* gCurrSegment;
extern uint32_t gTrackTID;
extern uint32_t gBumperTID;
extern int32_t gTrackID;
extern Bumpers gBumpers;
extern int32_t gBranchChanged;
extern int32_t gBranchTimer;

// ---- Network (sections and segments)

// Empties every table of the module, layout 0 x 0, shape 0, no current turnout; stores the
// vertex table and looks up the track and bumper textures.
void InitTrackMngr(uint32_t vertexTable);
void AddSectionStraight(int trackID, const Point3D* start, const Point3D* end);
void AddSectionCurve(int trackID, const Point3D* start, const Point3D* end, const Point3D* center,
                     float radius, float startAngle, float endAngle);
void AddSectionFlex(int trackID, const Point3D* start, const Point3D* end, int count,
                    const Point3D* points);
// Finishes the network: cuts turnout straights, joins ends, sets directions and cross
// vectors, files junctions, makes branches and their indicators.
void EndTrackLayout();
// ID of the section whose segment midpoint (at height 0) is nearest (x, y); -1 when the
// network is empty.
int ClosestSectionID(float x, float y);

// Steps of EndTrackLayout, callable one by one.
void SegmentSplitTurnoutStraights();
void SegmentConnectAll();
int SegmentConnectNearPair(Segment* s, Segment* t, float tol);
void SegmentSetDependentFields();
void JunctionCreateAll();

// Allocators: fatal when the table is full.
Section* NewSection();
Segment* NewSegment();

// ---- Junctions, branches, turnouts

void AddTurnout(int id, int type);
void EndTurnout();
void JunctionCreateAtPoint(const Point3D* point, Segment* segment);
void BranchCreateAll();
void BranchCreateAtJunction(const Point3D* point, Segment* trunk, const BranchPath* paths,
                            int count);
void SetBranchPath(BranchPath* path, const Point3D* point, Segment* segment);
void BranchExtendPaths(uint32_t vertexTable);
void BranchSetPathPoints(Point3D* points, const Point3D* point, Segment* segment);
// Throws the first branch labelled label; 1 when one was thrown.
int BranchSwitchByLabel(const char* label);
// The segment a movement in direction actually enters when about to enter segment.
Segment* CheckForBranchSegment(Segment* segment, const Vector3D* direction);
// Draws the indicators (flags and labels only when labels is set).
void DrawAllBranches(int labels);

// ---- Positions

Position* PositionAdd(int trackID, int reverse);
void PositionMoveToTrack(Position* pos, int trackID, int reverse);
// Moves forward by distance; 1 while on the track, 0 at a dead end (or unplaced).
int PositionMove(Position* pos, float distance);
void PositionReverse(Position* pos);
// out = pnt raised by 3.
void PositionGetPoint(Point3D* out, const Position* pos);

// ---- Configuration, geometry, drawing

void LoadTrackConfig(const char* folder);
int ParseTrackConfig();
int ParseToggleSwitch();
void NewTrackLayout(float width, float height);
float GetLayoutWid();
float GetLayoutHgt();
float GetLayoutSize();
void DefineTrackGeometry();
void DrawTrackGeometry();
void DrawTrackDynamic(int labels);
