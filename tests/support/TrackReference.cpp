/*
 * Joins segment ends and files junctions by exhaustive scans of gSegmentList, giving results that
 * depend only on table order and the tolerances.
 */
#include "TrackReference.h"

#include <cmath>

void ReferenceSegmentConnectAll() {
  // Tight tolerances go first, so ends that nearly touch are joined before a looser pass can pair
  // them with something farther off.
  static const float kTolerances[6] = {0.01f, 0.1f, 1.0f, 10.0f, 20.0f, 40.0f};
  for (float tol : kTolerances) {
    for (int a = 0; a < gSegmentCnt; a++) {
      Segment* sa = &gSegmentList[a];
      if (sa->nextSeg[0] && sa->nextSeg[1]) continue;
      for (int b = 0; b < gSegmentCnt; b++) {
        Segment* sb = &gSegmentList[b];
        if (sb->nextSeg[0] && sb->nextSeg[1]) continue;
        SegmentConnectNearPair(sb, sa, tol);
      }
    }
  }
}

std::vector<ReferenceJunction> ReferenceJunctions() {
  std::vector<ReferenceJunction> out;
  for (int i = 0; i < gSegmentCnt; i++) {
    const Segment* g = &gSegmentList[i];
    for (int e = 0; e < 2; e++) {
      const Point3D* p = &g->endPnt[e];
      ReferenceJunction* found = nullptr;
      for (auto& j : out) {
        // Opposite directions match too. For unit vectors 0.96 allows about 16 degrees, measured
        // against the first end filed there.
        if (PointsAreClose(p, &j.pnt) && std::fabs(DotProd(&g->dir, &j.dir)) > 0.96f) {
          found = &j;
          break;
        }
      }
      if (found) {
        if (found->segs.size() < JUNCTION_SEG_MAX) found->segs.push_back(g);
      } else {
        out.push_back(ReferenceJunction{*p, g->dir, {g}});
      }
    }
  }
  return out;
}
