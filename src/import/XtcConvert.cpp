// XtcConvert: a plan read by XtcReader becomes pieces of Ferrovane track, then layout files.
// This file owns the public tables of XtcConvert.h (pieces, flex points, nodes, trains, report
// lines and the report), the scale table, the names of switch kinds and the order of the stages
// (XtcConvertPlan); every stage lives in a file of its own and shares its state through
// XtcInternal.h. The switches' settings and the default train come later, from the written
// layout read back (XtcImport.cpp).
// Order of the work (XtcConvertPlan):
//   1. scale -> units per inch; objects of hidden layers and tiny objects left out;
//   2. every kept track object becomes pieces in plan inches, each piece end attached to the
//      object end it stands for (turnout segments: every segment end at a part end)
//      [XtcPieces.cpp, turnout routes and kinds in XtcTurnouts.cpp, a turntable's bridge in
//      XtcTurntables.cpp];
//   3. every joined pair of object ends is moved to its midpoint, with all attached piece ends;
//      ends inside a turnout that meet within 0.2 in are moved together [XtcJoins.cpp];
//   4. near misses of the plan are joined; free ends the network would join are shortened
//      [XtcJoins.cpp];
//   5. curves are fitted to their final ends (short ones become chords), flex points follow
//      their moved ends [XtcCurves.cpp]; places the network could not build as drawn are
//      rebuilt [XtcJunctions.cpp]; places where piece ends meet become nodes [XtcCurves.cpp];
//   6. heights: at every node the mean of the defined heights weighted by the inverse of the
//      track distance to each (linear between two of them); a group without any stands at 0,
//      or on the benchwork (the lowest defined height) when every defined height lies above
//      IMP_BENCHWORK_INCHES (the plan measures from the floor); the lowest track at 0
//      [XtcHeights.cpp];
//   7. units, the plan moved inside the table with a margin, the table being the plan's room
//      when the track lies within it (structures wholly outside are left out) [XtcUnits.cpp];
//      trains from the placed cars [XtcTrains.cpp]; the capacity check [XtcCapacity.cpp];
//      structures and supports counted [XtcScenery.cpp].
// XtcWriteLayout (XtcWrite.cpp) then writes the layout's files.
// Limits: IMP_PIECE_MAX pieces, IMP_POINT_MAX flex points, IMP_NODE_MAX nodes, IMP_NOTE_MAX
// report lines (XtcConvert.h). Called by ferrovane-import (XtcImport.cpp), its fuzz target, the
// tests and the import benchmark.
// Costs: O(n log n) in the pieces, plus one shortest-path search per defined height.
#include "XtcConvert.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ModelMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XtcInternal.h"
#include "XtcReader.h"

ImpPiece gImpPieceList[IMP_PIECE_MAX];
int gImpPieceCnt = 0;
double gImpPointList[IMP_POINT_MAX][3];
int gImpPointCnt = 0;
ImpNode gImpNodeList[IMP_NODE_MAX];
int gImpNodeCnt = 0;
ImpTrain gImpTrainList[IMP_TRAIN_MAX];
int gImpTrainCnt = 0;
char gImpNoteList[IMP_NOTE_MAX][IMP_NOTE_SIZE];
int gImpNoteCnt = 0;
ImpReport gImpReport;

double gImpK = 30.79;
int32_t gImpObjectKept[XTC_OBJECT_MAX];
int32_t gImpObjectTrackID[XTC_OBJECT_MAX];

static ImpOptions gOptions = {0};

// ---------------------------------------------------------------------------------------------
// Report

void ImpNote(const char* fmt, ...) {
  if (gImpNoteCnt >= IMP_NOTE_MAX) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(gImpNoteList[gImpNoteCnt], IMP_NOTE_SIZE, fmt, ap);
  va_end(ap);
  gImpNoteCnt++;
}

// ---------------------------------------------------------------------------------------------
// Scales and kinds

struct ScaleGauge {
  const char* name;
  double gauge;  // inches
};

static const ScaleGauge kScales[] = {
    {"Z", 0.256},    {"N", 0.3543},  {"N(UK)", 0.3543}, {"N(JP)", 0.3543}, {"Nn3", 0.256},
    {"TT", 0.472},   {"HO", 0.6496}, {"HOn3", 0.413},   {"HOn30", 0.3543}, {"HOm", 0.472},
    {"OO", 0.6496},  {"EM", 0.7165}, {"P4", 0.7413},    {"S", 0.874},      {"Sn3", 0.563},
    {"Sn2", 0.3543}, {"O", 1.25},    {"On30", 0.6496},  {"On3", 0.75},     {"On3.5", 0.875},
    {"O(EU)", 1.25}, {"1", 1.77},    {"A", 1.77},       {"G", 1.77},       {"Fn3", 1.77},
    {"Gn3", 1.77},   {"T", 0.126},   {"OO9", 0.3543},
};

double XtcUnitsPerInch(const char* scale) {
  if (!scale) return 0.0;
  for (const ScaleGauge& s : kScales) {
    if (std::strcmp(s.name, scale) == 0) return 20.0 / s.gauge;
  }
  return 0.0;
}

const char* ImpSwitchKindName(int kind) {
  static const char* const kNames[IMP_KIND_CNT] = {
      "bumper",      "sectional piece", "plain turnout",      "curved turnout",
      "wye",         "three-way",       "crossing",           "single slip",
      "double slip", "crossover",       "scissors crossover", "other part"};
  return kind >= 0 && kind < IMP_KIND_CNT ? kNames[kind] : "?";
}

// ---------------------------------------------------------------------------------------------
// The conversion

static void ResetTables() {
  gImpPieceCnt = 0;
  gImpPointCnt = 0;
  gImpNodeCnt = 0;
  gImpTrainCnt = 0;
  gImpNoteCnt = 0;
  std::memset(&gImpReport, 0, sizeof(gImpReport));
}

// Structures and supports: what becomes of them, in the report.
static void SceneryNotes() {
  XtcSceneryRun(nullptr);
  const ImpReport& r = gImpReport;
  int shown = 0;
  for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) shown += r.structureKinds[k];
  if (shown > 0) {
    char line[IMP_NOTE_SIZE];
    int len = std::snprintf(line, sizeof line, "structures written:");
    const char* sep = " ";
    for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) {
      if (k == IMP_STRUCT_NOT_SCENERY || r.structureKinds[k] == 0) continue;
      if (len > 0 && len < static_cast<int>(sizeof line)) {
        len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "%s%s %d of %d",
                             sep, ImpStructureKindName(k), r.structuresWritten[k],
                             r.structureKinds[k]);
      }
      sep = ", ";
    }
    if (len > 0 && len < static_cast<int>(sizeof line)) {
      std::snprintf(line + len, sizeof line - static_cast<size_t>(len),
                    "%s; %d not scenery left out", sep[0] == ' ' ? " none" : "",
                    r.structureKinds[IMP_STRUCT_NOT_SCENERY]);
    }
    ImpNote("%s", line);
  }
  if (r.structuresHidden > 0) {
    ImpNote("%d structures of hidden layers left out", r.structuresHidden);
  }
  if (r.piers > 0 || r.embankmentInches > 0.0) {
    ImpNote("supports: %d piers, %.0f in of embankment", r.piers, r.embankmentInches);
  }
  if (r.structuresOverLimit > 0 || r.supportsOverLimit) {
    std::printf(
        "WARNING: %s: the models reach the layout-model limits (%d entries per set, %d polygons, "
        "%d vertices); %d structures%s left out\n",
        gXtcPlan.file, MODEL_SET_ENTRY_MAX, POLYGON_CAPACITY[1], VERTEX_CAPACITY[1],
        r.structuresOverLimit, r.supportsOverLimit ? " and some supports" : "");
    ImpNote("WARNING: model limits reached: %d structures%s left out", r.structuresOverLimit,
            r.supportsOverLimit ? " and some supports" : "");
  }
}

int XtcConvertPlan(const ImpOptions* options) {
  ResetTables();
  gOptions = options ? *options : ImpOptions{0};
  gImpK = XtcUnitsPerInch(gXtcPlan.scale);
  if (gImpK <= 0.0) {
    std::printf("WARNING: %s: scale \"%s\" is not known; HO (30.79 units per inch) assumed\n",
                gXtcPlan.file, gXtcPlan.scale);
    ImpNote("WARNING: scale \"%s\" is not known; HO assumed", gXtcPlan.scale);
    gImpK = 20.0 / 0.6496;
  }
  gImpReport.unitsPerInch = gImpK;
  XtcClassifyStructures(&gOptions);

  // Which objects are kept.
  static int32_t hiddenCount[XTC_LAYER_MAX];
  for (int l = 0; l < XTC_LAYER_MAX; l++) hiddenCount[l] = 0;
  for (int o = 0; o < gXtcObjectCnt; o++) {
    const XtcObject* ob = &gXtcObjectList[o];
    const XtcLayer* layer = XtcLayerOf(ob->layer);
    if (!gOptions.allLayers && layer && !layer->visible) {
      gImpObjectKept[o] = 0;
      gImpReport.hiddenObjects++;
      const int li = static_cast<int>(layer - gXtcLayerList);
      if (li >= 0 && li < XTC_LAYER_MAX) hiddenCount[li]++;
      continue;
    }
    if (ImpObjectLengthInches(o) < IMP_TINY_INCHES) {
      gImpObjectKept[o] = -1;
      gImpReport.tinyDropped++;
      continue;
    }
    gImpObjectKept[o] = 1;
  }
  for (int l = 0; l < gXtcLayerCnt; l++) {
    if (hiddenCount[l] > 0) {
      ImpNote("hidden layer %d \"%s\" left out: %d track objects", gXtcLayerList[l].number,
              gXtcLayerList[l].name, hiddenCount[l]);
    }
  }
  if (gImpReport.tinyDropped > 0) {
    ImpNote("%d track objects shorter than %.2f in dropped, their neighbours joined",
            gImpReport.tinyDropped, IMP_TINY_INCHES);
  }

  // Pieces.
  for (int o = 0; o < gXtcObjectCnt; o++) {
    if (gImpObjectKept[o] <= 0) continue;
    if (!ImpObjectPieces(o)) {
      std::printf("ERROR: %s:%d: more track than the importer holds (%d pieces, %d flex points)\n",
                  gXtcPlan.file, gXtcObjectList[o].line, IMP_PIECE_MAX, IMP_POINT_MAX);
      return 0;
    }
    if (gXtcObjectList[o].type == XTC_TURNOUT) gImpReport.switchKinds[XtcTurnoutKind(o)]++;
  }

  // Joined pairs, then free ends: near misses are joined, others the network would join are
  // shortened apart.
  ImpJoinPairs();
  ImpJoinFreeEnds();

  // Final geometry, nodes, heights, units.
  ImpFitPieces();
  ImpRepairJunctions();
  ImpIndexAttachments();
  ImpReportFoldBacks();
  if (!ImpBuildNodes()) {
    std::printf("ERROR: %s: more track ends than the importer holds (%d)\n", gXtcPlan.file,
                IMP_NODE_MAX);
    return 0;
  }
  ImpDeriveHeights();

  // Track IDs: one per kept object, in file order.
  int nextID = 1;
  for (int o = 0; o < gXtcObjectCnt; o++)
    gImpObjectTrackID[o] = gImpObjectKept[o] > 0 ? nextID++ : 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    ImpPiece* pc = &gImpPieceList[p];
    pc->trackID = pc->object >= 0 && !pc->ownTrack ? gImpObjectTrackID[pc->object] : nextID++;
  }
  ImpToUnits();
  ImpTrainsFromCars();
  if (!ImpCheckCapacities()) return 0;
  SceneryNotes();
  return 1;
}
