// The XTrackCAD plan reader over arbitrary bytes (and the conversion of what it read), then
// the rules its tables must keep whatever the plan held: counts within their capacities, every
// object's ends, segments and paths and every structure's drawing inside the tables and owned
// by it, path entries naming its segment lines, finite numbers, terminated names; the models
// of the structures within the model limits. After a successful read also: every joined end
// names an object of the plan, pieces of track between two ends have two, couplings name placed
// cars.
#include "FuzzXtc.h"

#include <cmath>
#include <cstring>

#include "ModelMngr.h"
#include "VertexMngr.h"
#include "XtcConvert.h"
#include "XtcReader.h"

namespace {

// Traps instead of using assert, so the rules also hold in builds that define NDEBUG. Conditions
// joined with && are evaluated left to right, which lets a range test guard a later term that
// depends on it.
void Require(bool rule) {
  if (!rule) __builtin_trap();
}

// strnlen looks at no more than size bytes and returns size when it meets no terminator, so a
// field filled to its last byte fails without being read past its end: 8 characters in an 8-byte
// field give 8 < 8, false.
bool Terminated(const char* s, size_t size) { return strnlen(s, size) < size; }

// n counts doubles, not bytes. Callers also pass small two-dimensional arrays as one flat run, so
// n has to change with the array's dimensions.
bool Finite(const double* v, int n) {
  for (int i = 0; i < n; i++) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// Ranges, ownership and finite numbers must hold even when the read failed part way. What refers
// to other objects, or to the finished segment list, is checked only when ok is set.
void CheckObject(int row, int ok) {
  const XtcObject& o = gXtcObjectList[row];
  Require(o.type >= 0 && o.type < XTC_OBJECT_TYPE_CNT);
  // The lookup has to lead back to this very row, so two objects sharing an index cannot both
  // pass.
  Require(o.index > 0 && XtcObjectRow(o.index) == row);
  // The range is proven before the loop below indexes with it. With firstEnd 4 and endCnt 2 the
  // object owns ends 4 and 5, so gXtcEndCnt must be at least 6; an empty range may start right at
  // the count.
  Require(o.firstEnd >= 0 && o.endCnt >= 0 && o.firstEnd + o.endCnt <= gXtcEndCnt);
  Require(o.firstSegment >= 0 && o.segmentCnt >= 0 &&
          o.firstSegment + o.segmentCnt <= gXtcSegmentCnt);
  // An object may hold fewer segments than it had segment lines. Segment numbers and path entries
  // are therefore measured against segmentLines, not segmentCnt.
  Require(o.segmentCnt <= o.segmentLines);
  Require(o.firstPath >= 0 && o.pathCnt >= 0 && o.firstPath + o.pathCnt <= gXtcPathCnt);
  Require(Terminated(o.title, sizeof o.title) && Terminated(o.scale, sizeof o.scale));
  const double values[] = {o.cx, o.cy, o.radius, o.turns, o.px, o.py, o.angle,
                           o.l0, o.l1, o.R,      o.L,     o.ox, o.oy, o.placeAngle};
  Require(Finite(values, sizeof values / sizeof values[0]) && Finite(&o.bz[0][0], 8));
  for (int i = o.firstEnd; i < o.firstEnd + o.endCnt; i++) {
    const XtcEnd& e = gXtcEndList[i];
    Require(e.object == row && e.line > o.line && e.line <= gXtcPlan.lineCnt);
    const double v[] = {e.x, e.y, e.bearing, e.height};
    Require(Finite(v, 4));
    // An other of 0 marks an end that is not joined. A join is looked up only after a successful
    // read, since a failed one may have stopped before the object it names.
    if (ok && e.other != 0) Require(XtcObjectRow(e.other) >= 0);
  }
  for (int i = o.firstSegment; i < o.firstSegment + o.segmentCnt; i++) {
    const XtcSegment& s = gXtcSegmentList[i];
    Require(s.object == row && s.number >= 1 && s.number <= o.segmentLines);
    Require(s.kind >= XTC_SEG_STRAIGHT && s.kind <= XTC_SEG_BEZIER);
    const double v[] = {s.r, s.cx, s.cy, s.a0, s.a1, s.angle, s.l0, s.l1, s.R, s.L};
    Require(Finite(v, 10) && Finite(&s.p[0][0], 8));
    // Only curves have their start angle held to this range. It is half open: 359.9 passes, while
    // a full turn must be stored as 0.
    Require(s.kind != XTC_SEG_CURVE || (s.a0 >= 0.0 && s.a0 < 360.0));
  }
  for (int p = o.firstPath; p < o.firstPath + o.pathCnt; p++) {
    const XtcPath& path = gXtcPathList[p];
    Require(path.object == row && Terminated(path.name, sizeof path.name));
    Require(path.firstItem >= 0 && path.itemCnt >= 0 &&
            path.firstItem + path.itemCnt <= gXtcPathItemCnt);
    if (!ok) continue;
    for (int i = path.firstItem; i < path.firstItem + path.itemCnt; i++) {
      // Entries can be negative, so the magnitude is compared: with 3 segment lines, -3 to 3 pass
      // and 4 traps.
      Require(std::abs(gXtcPathItems[i]) <= o.segmentLines);
    }
  }
  if (ok && o.type != XTC_TURNOUT && o.type != XTC_TURNTABLE) Require(o.endCnt == 2);
}

}  // namespace

// The conversion of a plan that read: its tables within their capacities, every piece's
// numbers finite, nodes and flex points inside their tables, the table's size positive.
void CheckConversion() {
  // A refused conversion (0) is a valid outcome. The table counts must be within bounds even then;
  // the pieces and the report are examined only after a 1.
  const int converted = XtcConvertPlan(nullptr);
  Require(converted == 0 || converted == 1);
  Require(gImpPieceCnt >= 0 && gImpPieceCnt <= IMP_PIECE_MAX);
  Require(gImpPointCnt >= 0 && gImpPointCnt <= IMP_POINT_MAX);
  Require(gImpNodeCnt >= 0 && gImpNodeCnt <= IMP_NODE_MAX);
  Require(gImpTrainCnt >= 0 && gImpTrainCnt <= IMP_TRAIN_MAX);
  Require(gImpNoteCnt >= 0 && gImpNoteCnt <= IMP_NOTE_MAX);
  if (!converted) return;
  Require(std::isfinite(gImpReport.width) && gImpReport.width > 0.0);
  Require(std::isfinite(gImpReport.height) && gImpReport.height > 0.0);
  for (int i = 0; i < gImpPieceCnt; i++) {
    const ImpPiece& p = gImpPieceList[i];
    // Dropped pieces keep their place in the list, so the count includes them, but their nodes and
    // numbers are not held to the rules below.
    if (p.dropped) continue;
    Require(p.kind >= IMP_STRAIGHT && p.kind <= IMP_FLEX);
    Require(p.node[0] >= 0 && p.node[0] < gImpNodeCnt && p.node[1] >= 0 && p.node[1] < gImpNodeCnt);
    Require(Finite(&p.p[0][0], 4) && Finite(p.z, 2));
    if (p.kind == IMP_CURVE) {
      const double v[] = {p.cx, p.cy, p.r, p.a0, p.sweep};
      Require(Finite(v, 5));
    }
    if (p.kind == IMP_FLEX) {
      // A flex piece needs at least two points, and its range is proven before the points are
      // read.
      Require(p.firstPoint >= 0 && p.pointCnt >= 2 && p.pointCnt <= IMP_FLEX_POINTS_MAX &&
              p.firstPoint + p.pointCnt <= gImpPointCnt);
      for (int k = 0; k < p.pointCnt; k++) Require(Finite(gImpPointList[p.firstPoint + k], 3));
    }
  }
  for (int t = 0; t < gImpTrainCnt; t++) {
    Require(gImpTrainList[t].carCnt >= 0 && gImpTrainList[t].carCnt <= IMP_TRAIN_CARS_MAX);
  }
  // The structures' models: no more written than shown, within the model limits.
  const ImpReport& r = gImpReport;
  for (int k = 0; k < IMP_STRUCT_KIND_CNT; k++) {
    Require(r.structuresWritten[k] >= 0 && r.structuresWritten[k] <= r.structureKinds[k]);
  }
  Require(r.modelEntries[0] <= MODEL_SET_ENTRY_MAX && r.modelEntries[1] <= MODEL_SET_ENTRY_MAX);
  Require(r.modelPolygons <= POLYGON_CAPACITY[1] && r.modelVertices <= VERTEX_CAPACITY[1]);
  Require(r.piers >= 0 && std::isfinite(r.embankmentInches) && r.embankmentInches >= 0.0);
}

// A structure's drawing inside the tables and owned by it; finite numbers.
static void CheckStructure(int row) {
  // Takes no ok flag: these rules hold after a failed read as well.
  const XtcStructure& s = gXtcStructureList[row];
  Require(Terminated(s.title, sizeof s.title));
  const double v[] = {s.ox, s.oy, s.angle};
  Require(Finite(v, 3));
  Require(s.firstDrawing >= 0 && s.drawingCnt >= 0 &&
          s.firstDrawing + s.drawingCnt <= gXtcDrawingCnt);
  for (int d = s.firstDrawing; d < s.firstDrawing + s.drawingCnt; d++) {
    const XtcDrawing& dr = gXtcDrawingList[d];
    Require(dr.structure == row && dr.kind >= XTC_DRAW_LINE && dr.kind <= XTC_DRAW_FILLED);
    const double w[] = {dr.r, dr.cx, dr.cy, dr.a0, dr.a1};
    // Here a1 may be exactly 360, unlike a curve segment's a0, which must stay below it.
    Require(Finite(w, 5) && dr.r >= 0.0 && dr.a1 >= 0.0 && dr.a1 <= 360.0);
    Require(dr.firstPoint >= 0 && dr.pointCnt >= 0 &&
            dr.firstPoint + dr.pointCnt <= gXtcDrawPointCnt);
    for (int i = 0; i < dr.pointCnt; i++) Require(Finite(gXtcDrawPoints[dr.firstPoint + i], 2));
  }
}

// The order matters: counts are checked against the capacities first, because the later loops use
// them as bounds; then the rows are walked, and the conversion runs last, on tables that have
// passed.
int FuzzXtcData(const uint8_t* data, size_t size) {
  InitXtcReader();
  const int ok = XtcReadText("fuzz.xtc", reinterpret_cast<const char*>(data), size);
  Require(ok == 0 || ok == 1);
  Require(gXtcObjectCnt >= 0 && gXtcObjectCnt <= XTC_OBJECT_MAX);
  Require(gXtcEndCnt >= 0 && gXtcEndCnt <= XTC_END_MAX);
  Require(gXtcSegmentCnt >= 0 && gXtcSegmentCnt <= XTC_SEGMENT_MAX);
  Require(gXtcPathCnt >= 0 && gXtcPathCnt <= XTC_PATH_MAX);
  Require(gXtcPathItemCnt >= 0 && gXtcPathItemCnt <= XTC_PATH_ITEM_MAX);
  Require(gXtcCarCnt >= 0 && gXtcCarCnt <= XTC_CAR_MAX);
  Require(gXtcLayerCnt >= 0 && gXtcLayerCnt <= XTC_LAYER_MAX);
  Require(gXtcSkippedCnt >= 0 && gXtcSkippedCnt <= XTC_SKIPPED_MAX);
  Require(Terminated(gXtcPlan.title1, sizeof gXtcPlan.title1) &&
          Terminated(gXtcPlan.title2, sizeof gXtcPlan.title2) &&
          Terminated(gXtcPlan.scale, sizeof gXtcPlan.scale));
  Require(std::isfinite(gXtcPlan.roomW) && std::isfinite(gXtcPlan.roomH));
  if (ok) Require(gXtcPlan.version == 7 || gXtcPlan.version == 10 || gXtcPlan.version == 12);
  int ends = 0;
  for (int row = 0; row < gXtcObjectCnt; row++) {
    CheckObject(row, ok);
    ends += gXtcObjectList[row].endCnt;
  }
  // Each end in an object's range names that object as owner, so ranges cannot overlap; an equal
  // sum then proves that no end is left without an object. Objects with 2, 2 and 3 ends need a
  // gXtcEndCnt of 7.
  Require(ends == gXtcEndCnt);
  Require(gXtcStructureCnt >= 0 && gXtcStructureCnt <= XTC_STRUCTURE_MAX);
  Require(gXtcDrawingCnt >= 0 && gXtcDrawingCnt <= XTC_DRAWING_MAX);
  Require(gXtcDrawPointCnt >= 0 && gXtcDrawPointCnt <= XTC_DRAW_POINT_MAX);
  for (int row = 0; row < gXtcStructureCnt; row++) CheckStructure(row);
  for (int i = 0; i < gXtcLayerCnt; i++) {
    Require(Terminated(gXtcLayerList[i].name, sizeof gXtcLayerList[i].name));
    // A listed layer must be found again by its number.
    Require(XtcLayerOf(gXtcLayerList[i].number) != nullptr);
  }
  for (int i = 0; i < gXtcSkippedCnt; i++) {
    Require(Terminated(gXtcSkippedList[i].keyword, sizeof gXtcSkippedList[i].keyword));
    Require(gXtcSkippedList[i].count >= 1);
  }
  for (int i = 0; i < gXtcCarCnt; i++) {
    const XtcCar& car = gXtcCarList[i];
    Require(Terminated(car.title, sizeof car.title) && Terminated(car.scale, sizeof car.scale));
    // A car that is not placed must have no ends.
    Require(car.endCnt >= 0 && car.endCnt <= 2 && (car.placed || car.endCnt == 0));
    const double v[] = {car.length, car.width, car.truckCentres, car.coupledLength,
                        car.x,      car.y,     car.angle};
    Require(Finite(v, 7));
    for (int k = 0; ok && k < car.endCnt; k++) {
      // A coupledTo of 0 means nothing is coupled at that end, so the search is skipped. Otherwise
      // the index must belong to a car that is placed.
      bool found = car.coupledTo[k] == 0;
      for (int j = 0; j < gXtcCarCnt && !found; j++) {
        found = gXtcCarList[j].placed && gXtcCarList[j].index == car.coupledTo[k];
      }
      Require(found);
    }
  }
  if (ok) CheckConversion();
  return ok;
}
