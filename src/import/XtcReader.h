// XtcReader: reads an XTrackCAD layout plan (.xtc, formats 7, 10 and 12) into plain tables.
// Every length is in model inches and every position in the plan's world coordinates; angles
// are compass bearings in degrees (0 along +y, 90 along +x, growing clockwise). Turnout track
// segments are stored already placed (the part's origin and rotation applied).
// Tables: gXtcObjectList (track objects), gXtcEndList (their ends), gXtcSegmentList (track
// segments of turnouts, Bezier and Cornu pieces), gXtcPathList and gXtcPathItems (turnout
// settings), gXtcCarList (rolling stock), gXtcLayerList, gXtcStructureList with gXtcDrawingList
// and gXtcDrawPoints (buildings and other structures with their drawing), gXtcSkippedList (other
// keywords with their counts); all emptied by InitXtcReader. A full table is an error of the plan,
// never a write past it. Lines are read as bytes (8-bit text and CR LF accepted). Called by the
// importer (ferrovane-import, the menu) and its fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int XTC_OBJECT_MAX = 20000;
constexpr int XTC_END_MAX = 60000;
constexpr int XTC_SEGMENT_MAX = 60000;
constexpr int XTC_PATH_MAX = 20000;
constexpr int XTC_PATH_ITEM_MAX = 120000;
constexpr int XTC_CAR_MAX = 2000;
constexpr int XTC_LAYER_MAX = 256;
constexpr int XTC_SKIPPED_MAX = 64;
// Structures past these tables are left out with a "WARNING:" line (the track still reads).
constexpr int XTC_STRUCTURE_MAX = 5000;
constexpr int XTC_DRAWING_MAX = 60000;
constexpr int XTC_DRAW_POINT_MAX = 200000;
constexpr int XTC_TITLE_SIZE = 128;
constexpr int XTC_NAME_SIZE = 64;
constexpr int XTC_SCALE_SIZE = 16;
constexpr int XTC_KEYWORD_SIZE = 16;
// A line the reader takes fields from must fit this buffer (terminator included); lines it
// passes over (free text, bodies of skipped objects, drawing segments) may be of any length.
constexpr int XTC_LINE_SIZE = 4096;
// Numbers beyond this many inches (or not finite) are errors of the plan.
constexpr double XTC_ABSURD = 1e6;

enum XtcObjectType {
  XTC_STRAIGHT = 0,
  XTC_CURVE = 1,
  XTC_JOINT = 2,
  XTC_TURNOUT = 3,
  XTC_TURNTABLE = 4,
  XTC_BEZIER = 5,
  XTC_CORNU = 6,
  XTC_OBJECT_TYPE_CNT = 7
};

enum XtcSegmentKind {
  XTC_SEG_STRAIGHT = 0,  // S: p[0] to p[1]
  XTC_SEG_CURVE = 1,     // C: arc around (cx, cy), |r|, from bearing a0 clockwise through a1
  XTC_SEG_EASEMENT = 2,  // J: easement with origin p[0], tangent bearing angle
  XTC_SEG_BEZIER = 3     // W: cubic Bezier through control points p[0] .. p[3]
};

// Elevation modes of an end.
enum XtcElevMode { XTC_ELEV_NONE = 0, XTC_ELEV_DEFINED = 1, XTC_ELEV_IGNORE = 4 };

struct XtcEnd {
  int32_t object;    // the owner's row in gXtcObjectList
  int32_t other;     // the file index of the joined object; 0 for a free end
  double x, y;       // position
  double bearing;    // outward bearing
  int32_t elevMode;  // opt & 7 (format 12: its own mode field)
  double height;     // the defined height when elevMode is XTC_ELEV_DEFINED, else 0
  int32_t line;      // line of the file
};

struct XtcSegment {
  int32_t object;       // the owner's row in gXtcObjectList
  int32_t number;       // 1-based among all segment lines of its object (paths count these)
  int32_t kind;         // XtcSegmentKind
  uint32_t colour;      // packed RGB; white (16777215) track is hidden (a turntable's bridge)
  double p[4][2];       // S: p[0], p[1]; J: origin p[0]; W: control points p[0] .. p[3]
  double r;             // C: signed radius (r < 0: the segment runs from a0 + a1 back to a0)
  double cx, cy;        // C: centre
  double a0, a1;        // C: start bearing (placed) and sweep (> 0)
  double angle;         // J: tangent bearing (placed)
  double l0, l1, R, L;  // J: parameter span and design constants
  int32_t flags;        // J: 1 negate, 2 flip, 4 S-curve
};

struct XtcObject {
  int32_t type;   // XtcObjectType
  int32_t index;  // the object's index in the file (T lines refer to it)
  int32_t layer;
  int32_t visible;  // 0: hidden track (a tunnel); still real track
  int32_t line;     // line of its header
  int32_t firstEnd, endCnt;
  int32_t firstSegment, segmentCnt;  // its track segments in gXtcSegmentList
  int32_t segmentLines;              // every segment line of the body, track or not
  int32_t firstPath, pathCnt;
  int32_t position;       // turnout: the current P line (from 0); turntable: the current end
  double cx, cy, radius;  // curve and turntable: centre and radius
  double turns;           // curve: helix turns (0: a plain arc)
  // Joint (easement): as its header writes it.
  double px, py, angle, l0, l1, R, L;
  int32_t flip, negate, scurve;
  double ox, oy, placeAngle;   // turnout: placement origin and rotation
  double bz[4][2];             // Bezier: control points p0, c1, c2, p3
  char title[XTC_TITLE_SIZE];  // turnout: manufacturer TAB description TAB part number
  char scale[XTC_SCALE_SIZE];
};

struct XtcPath {
  int32_t object;  // the turnout's row in gXtcObjectList
  char name[XTC_NAME_SIZE];
  int32_t firstItem, itemCnt;  // signed segment numbers in gXtcPathItems; 0 separates routes
};

struct XtcCar {
  int32_t item;                // inventory number
  char title[XTC_TITLE_SIZE];  // manufacturer TAB description TAB part number
  char scale[XTC_SCALE_SIZE];
  int32_t options;  // 0x100 notes follow, 0x200 placed on the layout
  int32_t type;     // 10101 diesel, 10201 steam, 10301 electric, 30100 freight, 50100 passenger...
  double length, width, truckCentres, coupledLength;
  uint32_t rgb;
  int32_t placed;        // options & 0x200
  int32_t index, layer;  // placed cars: object index and layer
  double x, y, angle;    // placed cars: position and heading
  int32_t endCnt;        // placed cars: coupling ends read (up to 2)
  int32_t coupledTo[2];  // the car object index coupled at each end; 0 when free
  int32_t line;
};

// Drawing segments of a structure, in the structure's own coordinates (not placed).
enum XtcDrawingKind {
  XTC_DRAW_LINE = 0,      // L: two points
  XTC_DRAW_ARC = 1,       // A: around (cx, cy), radius r, from bearing a0 clockwise through a1
  XTC_DRAW_CIRCLE = 2,    // G: a filled circle around (cx, cy), radius r
  XTC_DRAW_POLYLINE = 3,  // Y: pointCnt points
  XTC_DRAW_FILLED = 4     // F: a filled polygon of pointCnt points
};

struct XtcDrawing {
  int32_t structure;             // the owner's row in gXtcStructureList
  int32_t kind;                  // XtcDrawingKind
  uint32_t colour;               // packed RGB
  int32_t firstPoint, pointCnt;  // lines, polylines and polygons: their points in gXtcDrawPoints
  double r, cx, cy, a0, a1;      // arcs and circles (r >= 0; a1 > 0)
};

// STRUCTURE index layer options 0 0 scale visible ox oy [z] angle "title": a building, tree,
// bridge... drawn by its segments; placed like a turnout (its drawing turned clockwise by angle
// about its origin, then moved to (ox, oy)).
struct XtcStructure {
  int32_t index;
  int32_t layer;
  int32_t line;
  double ox, oy, angle;
  char title[XTC_TITLE_SIZE];  // manufacturer TAB description TAB part number
  int32_t firstDrawing, drawingCnt;
};

struct XtcLayer {
  int32_t number;
  int32_t visible;
  char name[XTC_NAME_SIZE];
};

struct XtcSkipped {
  char keyword[XTC_KEYWORD_SIZE];
  int32_t count;
};

struct XtcPlan {
  int32_t version;  // 7, 10 or 12
  char title1[XTC_TITLE_SIZE];
  char title2[XTC_TITLE_SIZE];
  char scale[XTC_SCALE_SIZE];
  double roomW, roomH;
  int32_t lineCnt;  // lines read
  char file[256];   // the name errors are reported under
};

extern XtcPlan gXtcPlan;
extern XtcObject gXtcObjectList[XTC_OBJECT_MAX];
extern int gXtcObjectCnt;
extern XtcEnd gXtcEndList[XTC_END_MAX];
extern int gXtcEndCnt;
extern XtcSegment gXtcSegmentList[XTC_SEGMENT_MAX];
extern int gXtcSegmentCnt;
extern XtcPath gXtcPathList[XTC_PATH_MAX];
extern int gXtcPathCnt;
extern int32_t gXtcPathItems[XTC_PATH_ITEM_MAX];
extern int gXtcPathItemCnt;
extern XtcCar gXtcCarList[XTC_CAR_MAX];
extern int gXtcCarCnt;
extern XtcLayer gXtcLayerList[XTC_LAYER_MAX];
extern int gXtcLayerCnt;
extern XtcStructure gXtcStructureList[XTC_STRUCTURE_MAX];
extern int gXtcStructureCnt;
extern XtcDrawing gXtcDrawingList[XTC_DRAWING_MAX];
extern int gXtcDrawingCnt;
extern double gXtcDrawPoints[XTC_DRAW_POINT_MAX][2];
extern int gXtcDrawPointCnt;
extern int gXtcStructuresLeftOut;  // structures past the tables
extern XtcSkipped gXtcSkippedList[XTC_SKIPPED_MAX];
extern int gXtcSkippedCnt;

// Empties every table and the plan's header.
void InitXtcReader();
// Empties the tables and reads a plan from a file. 1 on success; 0 after printing
// "ERROR: <file>:<line>: <what>".
int XtcReadFile(const char* path);
// Empties the tables and reads a plan held in memory (size bytes, not necessarily
// terminated); name is used in messages. 1 on success, 0 after an "ERROR:" line.
int XtcReadText(const char* name, const char* data, size_t size);
// The row in gXtcObjectList of the object with this file index; -1 when there is none.
int XtcObjectRow(int32_t index);
// The layer record with this number; null when the plan has none.
const XtcLayer* XtcLayerOf(int32_t number);
// A point of a structure's drawing placed on the plan.
void XtcStructurePlace(const XtcStructure* s, double x, double y, double out[2]);
// Name of an object type ("STRAIGHT", "CURVE", ...).
const char* XtcObjectTypeName(int type);
