// XtcConvert, capacity: the written layout must fit the simulator's track tables, whose
// overflow ends the program; the converted pieces are counted against them (sections, track
// segments estimated from the chords each piece makes, turnouts and switches) before anything
// is written. Keeps no table. Called by XtcConvertPlan (ImpCheckCapacities) once the pieces are
// in units.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "TrackMngr.h"
#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

int ImpCheckCapacities() {
  int64_t sections = 0, segments = 0, switches = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    if (pc->kind == IMP_STRAIGHT) {
      sections++, segments++;
    } else if (pc->kind == IMP_CURVE) {
      sections++, segments += static_cast<int64_t>(std::ceil(pc->sweep / 5.0)) + 1;
    } else if (pc->junction) {
      const int64_t chords = (pc->pointCnt - 1 + 5) / 6;
      sections += chords, segments += chords;
    } else {
      sections++, segments += pc->pointCnt / 3 + 1;
    }
  }
  int turnouts = 0;
  for (int o = 0; o < gXtcObjectCnt; o++) {
    const XtcObject* ob = &gXtcObjectList[o];
    if (gImpObjectKept[o] <= 0 || ob->type != XTC_TURNOUT || ob->endCnt < 3) continue;
    turnouts++;
    switches += 2 * (ob->endCnt - 2);
  }
  // Pieces split off a part where the network needed it: a junction of their own each, and
  // a switch where they leave the track.
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped || !pc->ownTrack) continue;
    turnouts += pc->junction;
    switches++;
  }
  struct Limit {
    const char* what;
    int64_t count, max;
  };
  const Limit limits[] = {{"pieces of track", sections, SECTION_MAX},
                          {"track segments", segments, SEGMENT_MAX},
                          {"turnouts", turnouts, TURNOUT_MAX},
                          {"switches", switches, BRANCH_MAX}};
  for (const Limit& l : limits) {
    if (l.count > l.max) {
      std::printf("ERROR: %s: more track than a layout holds: about %lld %s (at most %lld)\n",
                  gXtcPlan.file, static_cast<long long>(l.count), l.what,
                  static_cast<long long>(l.max));
      return 0;
    }
  }
  return 1;
}
