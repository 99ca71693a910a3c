// Shared inside the importer's conversion only (src/import, never included elsewhere): the
// state the stages of XtcConvertPlan hand on to each other, plane geometry in compass bearings,
// and the stage functions. Each table lives in the file of the stage that fills it; all of
// them are rows of the reader's tables (XTC_OBJECT_MAX objects, XTC_END_MAX ends) or of
// gImpPieceList (IMP_PIECE_MAX pieces). Plan coordinates are inches until ImpToUnits.
#pragma once

#include <cmath>
#include <cstdint>

#include "XtcConvert.h"
#include "XtcReader.h"

constexpr double kPi = 3.14159265358979323846;
constexpr double kD2R = kPi / 180.0;
// Piece ends of one turnout (or one object) closer than this (inches) meet.
constexpr double kInnerSnap = 0.2;

// ---------------------------------------------------------------------------------------------
// State shared by the stages

// Units per inch of the plan's scale; set by XtcConvertPlan before any stage runs.
extern double gImpK;
// Per object row: 1 kept, 0 on a hidden layer, -1 tiny (XtcConvertPlan).
extern int32_t gImpObjectKept[XTC_OBJECT_MAX];
// Per object row: the Track or Junction ID written, 0 when not kept (XtcConvertPlan).
extern int32_t gImpObjectTrackID[XTC_OBJECT_MAX];
// Per piece end: the object end (row in gXtcEndList) it stands for, -1 (XtcPieces.cpp).
extern int32_t gImpPieceEndRef[IMP_PIECE_MAX][2];
// Per flex piece: its end points as sampled or last fitted, inches (XtcPieces.cpp).
extern double gImpFlexOrig[IMP_PIECE_MAX][2][2];
// Per object end: the end it is joined to, -1 (XtcJoins.cpp).
extern int32_t gImpEndPartner[XTC_END_MAX];
// For each object end, the piece ends attached to it: a list starting at gImpEndFirstRef[end]
// and going on through gImpRefNext (entries are piece * 2 + end, -1 ends a list; dropped pieces
// are left out). Rebuilt by ImpIndexAttachments whenever attachments change (XtcJoins.cpp).
extern int32_t gImpEndFirstRef[XTC_END_MAX];
extern int32_t gImpRefNext[IMP_PIECE_MAX * 2];

// ---------------------------------------------------------------------------------------------
// Plane geometry in compass bearings

// The compass bearing (degrees, 0 north, clockwise, in [0, 360)) of the direction (dx, dy).
static inline double Bearing(double dx, double dy) {
  double b = std::atan2(dx, dy) / kD2R;
  if (b < 0.0) b += 360.0;
  return b;
}

// The distance between two points.
static inline double Dist(double ax, double ay, double bx, double by) {
  return std::hypot(bx - ax, by - ay);
}

// Angle difference a - b in (-180, 180].
static inline double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

// ---------------------------------------------------------------------------------------------
// Pieces (XtcPieces.cpp)

// Makes the pieces of kept object row o, their ends attached; 0 when the tables are full.
int ImpObjectPieces(int o);
// New pieces in plan inches (rows handed out in order, -1 when the tables are full): a
// straight from (x0, y0) to (x1, y1); an arc around (cx, cy) of radius r from bearing a0
// clockwise through sweep degrees; a polyline of n points as flex pieces of at most
// IMP_FLEX_POINTS_MAX points (returns the first row, *lastRow the last).
int ImpAddStraight(int object, double x0, double y0, double x1, double y1);
int ImpAddArc(int object, double cx, double cy, double r, double a0, double sweep);
int ImpAddPolyline(int object, const double (*pts)[2], int n, int* lastRow);
// The fixed bridge of kept turntable row o (XtcTurntables.cpp); its piece row, -1 when the
// tables are full (0 for a turntable without exits).
int ImpTurntablePieces(int o);
// The row of piece p in gImpPieceList.
int ImpPieceRow(const ImpPiece* p);
// The length of a piece along its track, in the units of its coordinates.
double ImpPieceLengthInches(const ImpPiece* p);
// A point of an easement's branch at parameter l: tangent distance l along bearing angle,
// offset l^3 / (6 R L) to the right (left when negated).
void ImpEasementPoint(double px, double py, double angle, double R, double L, int negate, double l,
                      double* x, double* y);

// ---------------------------------------------------------------------------------------------
// Turnouts (XtcTurnouts.cpp)

// The two end points of a track segment (its own end 0 and end 1 in the sense of paths).
void ImpSegmentEnds(const XtcSegment* s, double out[2][2]);
// The part end (0-based among object row o's ends) nearest (x, y) within tol inches; -1 if none.
int ImpPartEndNear(int o, double x, double y, double tol);

// ---------------------------------------------------------------------------------------------
// Ends and joins (XtcJoins.cpp)

// The length of object row o along its track (inches); 1e9 for what is never tiny.
double ImpObjectLengthInches(int o);
// Rebuilds gImpEndFirstRef and gImpRefNext from gImpPieceEndRef.
void ImpIndexAttachments();
// Moves every pair of object ends the plan joins to its midpoint with the piece ends attached,
// snaps the ends inside each object that meet within kInnerSnap; counts the report's pairs.
void ImpJoinPairs();
// Shortens piece p at its end e by d inches along its track; 0 when it is too short for it.
int ImpShortenPiece(ImpPiece* p, int e, double d);
// Joins the near misses among the free ends, shortens apart the others the network would join
// (or notes they may join); counts the report's near misses, shortened and free ends.
void ImpJoinFreeEnds();

// ---------------------------------------------------------------------------------------------
// Final geometry (XtcCurves.cpp)

// Fits curves and flex points to their moved ends, short arcs become chords, degenerate
// straights are dropped.
void ImpFitPieces();
// The unit direction from end e of a piece into the piece.
void ImpDirInto(const ImpPiece* p, int e, double* dx, double* dy);
// Notes every joined pair whose track doubles back there. Needs the attachments indexed.
void ImpReportFoldBacks();
// The live piece ends (piece * 2 + end) into ends (room for 2 * gImpPieceCnt), sorted by place
// (x, then y, then table order); returns their count.
int ImpSortEndsByPlace(int32_t* ends);
// Makes the nodes where piece ends meet and sets the pieces' nodes; 0 past IMP_NODE_MAX.
int ImpBuildNodes();

// ---------------------------------------------------------------------------------------------
// Junctions the network can build (XtcJunctions.cpp)

// Rebuilds every place where piece ends meet that the network could not build as drawn: two
// routes of one part crossing at a shared point become two pieces that cross; a place where
// more routes leave on one side than a switch has, or where routes leave at angles the network
// does not join, keeps the routes it can and sends the others off the track behind it through
// switches of their own. Needs the pieces fitted; before the nodes are built.
void ImpRepairJunctions();

// ---------------------------------------------------------------------------------------------
// Heights, units, trains (XtcHeights.cpp, XtcUnits.cpp, XtcTrains.cpp)

// Derives the height of every node (inches, lowest at 0) and the report's height range.
void ImpDeriveHeights();
// Moves the pieces from plan inches to layout units inside the table; sets the offsets.
void ImpToUnits();
// A plan point (inches) in layout units, after ImpToUnits has set the offsets.
void ImpScaleXY(double* x, double* y);
// 1 when the converted pieces fit the simulator's track tables; else an "ERROR:" line and 0
// (XtcCapacity.cpp).
int ImpCheckCapacities();
// Makes the trains of gImpTrainList from the plan's placed cars (pieces in units).
void ImpTrainsFromCars();
