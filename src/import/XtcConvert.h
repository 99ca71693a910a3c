// XtcConvert: turns a plan read by XtcReader into a Ferrovane layout and writes its files.
// Units: 20 layout units per gauge of the plan's scale (30.79 per HO inch). Every pair of
// ends the plan joins is written at one point; near misses of the plan are joined; other free
// ends close enough for the network to join are shortened apart; short arcs become chords;
// tiny pieces are dropped with their neighbours joined; easements, Bezier and Cornu pieces
// become flex track sampled from their centre lines; heights are derived from the ends the
// plan defines, the lowest track at 0; a turntable gets a fixed bridge through its centre.
// Tables: gImpPieceList (pieces of track as written), gImpPointList (flex points), gImpNodeList
// (places where piece ends meet), gImpTrainList (trains from the placed cars), gImpNoteList
// (report lines); all emptied by XtcConvertPlan. Called by ferrovane-import and its fuzz
// target after XtcReader has read a plan.
#pragma once

#include <cstdint>

#include "XtcReader.h"

constexpr int IMP_PIECE_MAX = 30000;
constexpr int IMP_POINT_MAX = 400000;
constexpr int IMP_NODE_MAX = 60000;
constexpr int IMP_FLEX_POINTS_MAX = 1000;
constexpr int IMP_TRAIN_MAX = 3;
constexpr int IMP_TRAIN_CARS_MAX = 29;
constexpr int IMP_NOTE_MAX = 400;
constexpr int IMP_NOTE_SIZE = 160;
constexpr int IMP_CAR_NAME_SIZE = 24;
// Free ends closer than this (layout units) that face each other are joined by the network.
constexpr double IMP_JOIN_UNITS = 40.0;
// Free ends of the plan closer than this (model inches) that face each other are a near miss.
constexpr double IMP_NEAR_MISS_INCHES = 0.35;
// A plan whose defined heights all lie above this (inches) measures them from the floor.
constexpr double IMP_BENCHWORK_INCHES = 20.0;
// Track objects shorter than this (inches) are dropped.
constexpr double IMP_TINY_INCHES = 0.1;

enum ImpPieceKind { IMP_STRAIGHT = 0, IMP_CURVE = 1, IMP_FLEX = 2 };

enum ImpSwitchKind {
  IMP_KIND_BUMPER = 0,
  IMP_KIND_SECTIONAL,
  IMP_KIND_PLAIN,
  IMP_KIND_CURVED,
  IMP_KIND_WYE,
  IMP_KIND_THREE_WAY,
  IMP_KIND_CROSSING,
  IMP_KIND_SINGLE_SLIP,
  IMP_KIND_DOUBLE_SLIP,
  IMP_KIND_CROSSOVER,
  IMP_KIND_SCISSORS,
  IMP_KIND_OTHER,
  IMP_KIND_CNT
};

struct ImpPiece {
  int32_t kind;      // ImpPieceKind
  int32_t object;    // row in gXtcObjectList; -1 for a turntable's bridge
  int32_t junction;  // 1: a component of its turnout's Junction; 0: plain track
  int32_t trackID;   // Track or Junction ID written
  double p[2][2];    // end 0 and end 1 (inches until converted, then units)
  double z[2];       // heights of the ends (units)
  double cx, cy, r;  // curve: centre and radius
  double a0, sweep;  // curve: bearing of end 0 from the centre, clockwise sweep to end 1
  int32_t firstPoint, pointCnt;  // flex: its points in gImpPointList (x, y, z)
  int32_t node[2];               // rows in gImpNodeList
  int32_t dropped;               // removed (tiny, degenerate)
  int32_t ownTrack;              // 1: written under a Track or Junction ID of its own (a piece
                                 // split off its object where the network needed it)
};

struct ImpNode {
  double x, y;
  double height;    // inches, derived
  int32_t defined;  // a height the plan defines
  double defHeight;
  int32_t degree;  // piece ends meeting here
  int32_t group;   // connected group of track
};

struct ImpTrain {
  int32_t trackID;  // negative: facing the other way
  int32_t carCnt;
  char cars[IMP_TRAIN_CARS_MAX][IMP_CAR_NAME_SIZE];  // rearmost first
  int32_t steam;
  int32_t fromPlan;  // 1: the plan's placed cars; 0: the default train
};

struct ImpOptions {
  int32_t allLayers;  // 1: hidden layers are imported too
};

// What a plan's structure stands for, judged from the words of its title.
enum ImpStructureKind {
  IMP_STRUCT_BUILDING = 0,  // also what no word tells
  IMP_STRUCT_SHED,          // sheds and garages: low buildings
  IMP_STRUCT_PLATFORM,
  IMP_STRUCT_TREE,
  IMP_STRUCT_BRIDGE,  // bridges, abutments, retaining walls
  IMP_STRUCT_VEHICLE,
  IMP_STRUCT_NOT_SCENERY,  // signals, lights, buttons, switch machines, benchwork, symbols
  IMP_STRUCT_KIND_CNT
};
// What the conversion did, for the report.
struct ImpReport {
  int32_t piecesWritten, junctionsWritten, tracksWritten;
  int32_t joinedPairs;  // pairs of ends the plan joins, written at one point
  int32_t freeEnds;     // free ends left
  int32_t nearMisses;   // free ends of the plan joined
  int32_t shortened;    // free ends shortened apart
  int32_t tinyDropped;  // track objects dropped as tiny
  int32_t chords;       // short arcs written as chords
  int32_t flexPieces;   // easements, Bezier and Cornu pieces as flex track
  int32_t turntables;
  int32_t hiddenObjects;  // track objects of hidden layers left out
  int32_t switchKinds[IMP_KIND_CNT];
  double unitsPerInch;
  double heightMin, heightMax;  // inches, before the lowest track is put at 0
  int32_t definedHeights;
  double benchworkInches;         // where track without a defined height stands (0: the floor)
  int32_t structuresOutsideRoom;  // structures wholly outside the plan's room, left out
  double width, height;           // Dimension
  double offsetX, offsetY;        // units added to every plan coordinate after scaling
  // Structures: shown ones by kind, written ones by kind, left out by hidden layers and past
  // the model limits; supports; what the models take of the limits.
  int32_t structureKinds[IMP_STRUCT_KIND_CNT];
  int32_t structuresWritten[IMP_STRUCT_KIND_CNT];
  int32_t structuresHidden;
  int32_t structuresOverLimit;
  int32_t supportsOverLimit;  // 1: some supports did not fit
  int32_t piers;
  double embankmentInches;
  int32_t modelPolygons, modelVertices, modelEntries[2];
};

extern ImpPiece gImpPieceList[IMP_PIECE_MAX];
extern int gImpPieceCnt;
extern double gImpPointList[IMP_POINT_MAX][3];
extern int gImpPointCnt;
extern ImpNode gImpNodeList[IMP_NODE_MAX];
extern int gImpNodeCnt;
extern ImpTrain gImpTrainList[IMP_TRAIN_MAX];
extern int gImpTrainCnt;
extern char gImpNoteList[IMP_NOTE_MAX][IMP_NOTE_SIZE];
extern int gImpNoteCnt;
extern ImpReport gImpReport;

// Units per model inch of a scale name (20 / gauge); 0 when the scale is unknown.
double XtcUnitsPerInch(const char* scale);
// Name of a switch kind ("plain turnout", ...).
const char* ImpSwitchKindName(int kind);
// The part end (0..2) that both routes of a three-ended turnout in row o share; -1 if none.
int XtcTurnoutEntryEnd(int o);
// The kind of the turnout object in row o of gXtcObjectList.
int XtcTurnoutKind(int o);
// Converts the plan in the reader's tables. 1 on success; 0 after an "ERROR:" line.
int XtcConvertPlan(const ImpOptions* options);
// Writes Layout.slif and Config/*.xml of the converted plan into folder (which must exist,
// ending with "/"); toggles are ToggleSwitch labels (may be null). 1 on success, 0 after an
// "ERROR:" line.
int XtcWriteLayout(const char* folder, const char* const* toggles, int toggleCnt);
// Name of a structure kind ("building", ...).
const char* ImpStructureKindName(int kind);
// The kind of a structure from its title (manufacturer, description and part number,
// TAB-separated; English or German words, any case). Words of what is not scenery win over
// all others, then bridges, platforms, trees, sheds, buildings and vehicles in that order.
int XtcStructureKindOf(const char* title);
// The kind of each structure of gXtcStructureList (IMP_STRUCT_...), -1 on a hidden layer.
extern int gImpStructureKindList[XTC_STRUCTURE_MAX];
// Fills gImpStructureKindList and the report's structure counts.
void XtcClassifyStructures(const ImpOptions* options);
// The box on the plan (inches) of structure row's drawing when it becomes a model; 0 if not.
int XtcStructureBox(int row, double lo[2], double hi[2]);
// The structures and the supports of raised track as layout models, within the model limits:
// decides and counts (folder null) or writes the files under folder's Models/ (1, or 0 after
// an "ERROR:" line). Needs the converted pieces (layout units).
int XtcSceneryRun(const char* folder);
// Adds a line to the report (cut to IMP_NOTE_SIZE; lines past IMP_NOTE_MAX are counted only).
void ImpNote(const char* fmt, ...);
