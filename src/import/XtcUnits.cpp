// XtcConvert, units: the pieces, their flex points and heights move from plan inches into
// layout units (gImpK per inch), the plan shifted so the track and the structures lie inside
// the table with a margin of kMargin units; sets the report's table size and offsets. When the
// track lies within the plan's room, the table is the room and structures wholly outside the
// room (a parts bin) are left out and counted.
// Keeps no table. Called by XtcConvertPlan (ImpToUnits) after the heights; ImpScaleXY serves
// the trains.
#include <cmath>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

// Margin around the track on the table (units).
constexpr double kMargin = 200.0;
// Track this far (inches) past the plan's room still lies within it.
constexpr double kRoomSlack = 0.5;

void ImpScaleXY(double* x, double* y) {
  *x = *x * gImpK + gImpReport.offsetX;
  *y = *y * gImpK + gImpReport.offsetY;
}

void ImpToUnits() {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  auto take = [&](double x, double y) {
    lo[0] = x < lo[0] ? x : lo[0];
    lo[1] = y < lo[1] ? y : lo[1];
    hi[0] = x > hi[0] ? x : hi[0];
    hi[1] = y > hi[1] ? y : hi[1];
  };
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    take(pc->p[0][0], pc->p[0][1]);
    take(pc->p[1][0], pc->p[1][1]);
    if (pc->kind == IMP_CURVE) {
      for (int i = 1; i < 16; i++) {
        const double b = (pc->a0 + pc->sweep * i / 16.0) * kD2R;
        take(pc->cx + pc->r * std::sin(b), pc->cy + pc->r * std::cos(b));
      }
    } else if (pc->kind == IMP_FLEX) {
      for (int i = 0; i < pc->pointCnt; i++)
        take(gImpPointList[pc->firstPoint + i][0], gImpPointList[pc->firstPoint + i][1]);
    }
  }
  // Track within the plan's room: the table is the room, and structures wholly outside it
  // (a parts bin) are left out. Otherwise the table also holds all of the plan's scenery.
  const double roomW = gXtcPlan.roomW, roomH = gXtcPlan.roomH;
  const bool inRoom = lo[0] <= hi[0] && roomW > 0.0 && roomH > 0.0 && lo[0] >= -kRoomSlack &&
                      lo[1] >= -kRoomSlack && hi[0] <= roomW + kRoomSlack &&
                      hi[1] <= roomH + kRoomSlack;
  if (inRoom) {
    take(0.0, 0.0);
    take(roomW, roomH);
  }
  gImpReport.structuresOutsideRoom = 0;
  for (int i = 0; i < gXtcStructureCnt; i++) {
    double slo[2], shi[2];
    if (!XtcStructureBox(i, slo, shi)) continue;
    if (!inRoom) {
      take(slo[0], slo[1]);
      take(shi[0], shi[1]);
    } else if (shi[0] < 0.0 || shi[1] < 0.0 || slo[0] > roomW || slo[1] > roomH) {
      gImpReport.structureKinds[gImpStructureKindList[i]]--;
      gImpStructureKindList[i] = -1;
      gImpReport.structuresOutsideRoom++;
    }
  }
  if (gImpReport.structuresOutsideRoom > 0) {
    ImpNote("%d structures wholly outside the room (%.0f x %.0f in) left out",
            gImpReport.structuresOutsideRoom, roomW, roomH);
  }
  if (lo[0] > hi[0]) lo[0] = lo[1] = hi[0] = hi[1] = 0.0;
  gImpReport.offsetX = kMargin - lo[0] * gImpK;
  gImpReport.offsetY = kMargin - lo[1] * gImpK;
  gImpReport.width = std::ceil((hi[0] - lo[0]) * gImpK + 2.0 * kMargin);
  gImpReport.height = std::ceil((hi[1] - lo[1]) * gImpK + 2.0 * kMargin);
  for (int p = 0; p < gImpPieceCnt; p++) {
    ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    for (int k = 0; k < 2; k++) {
      ImpScaleXY(&pc->p[k][0], &pc->p[k][1]);
      pc->z[k] = gImpNodeList[pc->node[k]].height * gImpK;
    }
    if (pc->kind == IMP_CURVE) {
      ImpScaleXY(&pc->cx, &pc->cy);
      pc->r *= gImpK;
    } else if (pc->kind == IMP_FLEX) {
      // Heights along the points by length.
      const double total = ImpPieceLengthInches(pc);
      double run = 0.0;
      for (int i = 0; i < pc->pointCnt; i++) {
        double* q = gImpPointList[pc->firstPoint + i];
        if (i > 0)
          run += Dist(q[0], q[1], gImpPointList[pc->firstPoint + i - 1][0],
                      gImpPointList[pc->firstPoint + i - 1][1]);
        const double f = total > 0.0 ? run / total : 0.0;
        q[2] = pc->z[0] * (1.0 - f) + pc->z[1] * f;
      }
      for (int i = 0; i < pc->pointCnt; i++) {
        double* q = gImpPointList[pc->firstPoint + i];
        ImpScaleXY(&q[0], &q[1]);
      }
      // The first and last points are the ends exactly.
      double* f = gImpPointList[pc->firstPoint];
      double* l = gImpPointList[pc->firstPoint + pc->pointCnt - 1];
      f[0] = pc->p[0][0], f[1] = pc->p[0][1], f[2] = pc->z[0];
      l[0] = pc->p[1][0], l[1] = pc->p[1][1], l[2] = pc->z[1];
    }
  }
}
