// XtcConvert, turntables: a plan's turntable becomes a fixed bridge, a straight from the exit
// it is set to (the plan's current end) through the centre to the rim opposite; an exit there
// joins the bridge's far end, the other exits end at the rim. (A turntable drawn as a part with
// a route per stall is a turnout: XtcJunctions.cpp gives every route a switch.)
// Keeps no table; appends one piece to gImpPieceList. Called by ImpObjectPieces for each kept
// turntable.
#include <cmath>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

int ImpTurntablePieces(int o) {
  const XtcObject* ob = &gXtcObjectList[o];
  if (ob->endCnt < 1) return 0;
  const XtcEnd* e = &gXtcEndList[ob->firstEnd];
  int cur = ob->position;
  if (cur < 0 || cur >= ob->endCnt) cur = 0;
  const XtcEnd* c = &e[cur];
  const double b = Bearing(c->x - ob->cx, c->y - ob->cy);
  const double ox = ob->cx - ob->radius * std::sin(b * kD2R);
  const double oy = ob->cy - ob->radius * std::cos(b * kD2R);
  const int p = ImpAddStraight(o, c->x, c->y, ox, oy);
  if (p >= 0) {
    gImpPieceEndRef[p][0] = ob->firstEnd + cur;
    // An exit opposite the current one joins the bridge's far end.
    for (int i = 0; i < ob->endCnt; i++) {
      if (i != cur && Dist(e[i].x, e[i].y, ox, oy) < 0.3) gImpPieceEndRef[p][1] = ob->firstEnd + i;
    }
  }
  gImpReport.turntables++;
  ImpNote(
      "turntable %d: fixed bridge from exit %d through the centre; %d other exits end at "
      "the rim",
      ob->index, cur, ob->endCnt - 1 - (p >= 0 && gImpPieceEndRef[p][1] >= 0 ? 1 : 0));
  return p;
}
