// XtcConvert, heights: nodes are grouped into connected track, then every node gets the mean
// of the heights the plan defines, each weighted by the inverse of the track distance to it
// (a shortest-path search per defined height over the adjacency of nodes through pieces); a
// group without a defined height lies at 0 (on the benchwork, the lowest defined height, when
// every defined height lies above IMP_BENCHWORK_INCHES) and the lowest track is put at 0.
// Tables: the adjacency (IMP_NODE_MAX nodes, 2 * IMP_PIECE_MAX entries), the distances and
// sums per node, one binary heap. Called by XtcConvertPlan (ImpDeriveHeights) after the nodes
// are built; fills the nodes' heights and the report's height range.
#include <cstdint>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

// Adjacency of nodes through pieces, as a compact list.
static int32_t gAdjStart[IMP_NODE_MAX + 1];
static int32_t gAdjNode[IMP_PIECE_MAX * 2];
static double gAdjLen[IMP_PIECE_MAX * 2];
static double gDistTo[IMP_NODE_MAX];
static double gWeightSum[IMP_NODE_MAX];
static double gHeightSum[IMP_NODE_MAX];
static int32_t gHeap[IMP_PIECE_MAX * 2 + IMP_NODE_MAX];
static double gHeapKey[IMP_PIECE_MAX * 2 + IMP_NODE_MAX];

static void BuildAdjacency() {
  for (int i = 0; i <= gImpNodeCnt; i++) gAdjStart[i] = 0;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    gAdjStart[pc->node[0] + 1]++;
    gAdjStart[pc->node[1] + 1]++;
  }
  for (int i = 0; i < gImpNodeCnt; i++) gAdjStart[i + 1] += gAdjStart[i];
  static int32_t fill[IMP_NODE_MAX];
  for (int i = 0; i < gImpNodeCnt; i++) fill[i] = gAdjStart[i];
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped) continue;
    const double len = ImpPieceLengthInches(pc);
    gAdjNode[fill[pc->node[0]]] = pc->node[1];
    gAdjLen[fill[pc->node[0]]++] = len;
    gAdjNode[fill[pc->node[1]]] = pc->node[0];
    gAdjLen[fill[pc->node[1]]++] = len;
  }
}

static int gHeapCnt = 0;

static void HeapPush(int node, double key) {
  int i = gHeapCnt++;
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (gHeapKey[parent] <= key) break;
    gHeap[i] = gHeap[parent];
    gHeapKey[i] = gHeapKey[parent];
    i = parent;
  }
  gHeap[i] = node;
  gHeapKey[i] = key;
}

static int HeapPop(double* key) {
  const int top = gHeap[0];
  *key = gHeapKey[0];
  const int last = gHeap[--gHeapCnt];
  const double lastKey = gHeapKey[gHeapCnt];
  int i = 0;
  while (true) {
    int c = 2 * i + 1;
    if (c >= gHeapCnt) break;
    if (c + 1 < gHeapCnt && gHeapKey[c + 1] < gHeapKey[c]) c++;
    if (gHeapKey[c] >= lastKey) break;
    gHeap[i] = gHeap[c];
    gHeapKey[i] = gHeapKey[c];
    i = c;
  }
  gHeap[i] = last;
  gHeapKey[i] = lastKey;
  return top;
}

// Track distances from one node to every node of its group.
static void DistancesFrom(int source) {
  for (int i = 0; i < gImpNodeCnt; i++) gDistTo[i] = -1.0;
  gHeapCnt = 0;
  gDistTo[source] = 0.0;
  HeapPush(source, 0.0);
  static int32_t done[IMP_NODE_MAX];
  for (int i = 0; i < gImpNodeCnt; i++) done[i] = 0;
  while (gHeapCnt > 0) {
    double d;
    const int n = HeapPop(&d);
    if (done[n]) continue;
    done[n] = 1;
    for (int a = gAdjStart[n]; a < gAdjStart[n + 1]; a++) {
      const int m = gAdjNode[a];
      const double nd = d + gAdjLen[a];
      if (gDistTo[m] < 0.0 || nd < gDistTo[m]) {
        gDistTo[m] = nd;
        if (gHeapCnt < static_cast<int>(sizeof(gHeap) / sizeof(gHeap[0]))) HeapPush(m, nd);
      }
    }
  }
}

void ImpDeriveHeights() {
  BuildAdjacency();
  // Groups of connected track.
  int groups = 0;
  for (int s = 0; s < gImpNodeCnt; s++) {
    if (gImpNodeList[s].group >= 0) continue;
    gImpNodeList[s].group = groups;
    gHeapCnt = 0;
    gHeap[gHeapCnt++] = s;
    while (gHeapCnt > 0) {
      const int n = gHeap[--gHeapCnt];
      for (int a = gAdjStart[n]; a < gAdjStart[n + 1]; a++) {
        const int m = gAdjNode[a];
        if (gImpNodeList[m].group < 0) {
          gImpNodeList[m].group = groups;
          gHeap[gHeapCnt++] = m;
        }
      }
    }
    groups++;
  }
  // Defined heights from the object ends.
  for (int p = 0; p < gImpPieceCnt; p++) {
    for (int k = 0; k < 2; k++) {
      const int e = gImpPieceEndRef[p][k];
      if (e < 0 || gImpPieceList[p].dropped) continue;
      const XtcEnd* end = &gXtcEndList[e];
      if (end->elevMode != XTC_ELEV_DEFINED) continue;
      ImpNode* nd = &gImpNodeList[gImpPieceList[p].node[k]];
      nd->defined = 1;
      nd->defHeight = end->height;
    }
  }
  for (int i = 0; i < gImpNodeCnt; i++) gWeightSum[i] = gHeightSum[i] = 0.0;
  int defined = 0;
  for (int s = 0; s < gImpNodeCnt; s++) {
    if (!gImpNodeList[s].defined) continue;
    defined++;
    DistancesFrom(s);
    for (int n = 0; n < gImpNodeCnt; n++) {
      if (gDistTo[n] < 0.0) continue;
      const double w = 1.0 / (gDistTo[n] + 1e-9);
      gWeightSum[n] += w;
      gHeightSum[n] += w * gImpNodeList[s].defHeight;
    }
  }
  gImpReport.definedHeights = defined;
  // Where every defined height lies above a benchwork's height, the plan measures from the
  // floor: track without any defined height in its group stands on the benchwork (the lowest
  // defined height), not on the floor.
  double lowestDefined = 0.0;
  for (int n = 0; n < gImpNodeCnt; n++) {
    const ImpNode* nd = &gImpNodeList[n];
    if (nd->defined && (lowestDefined == 0.0 || nd->defHeight < lowestDefined)) {
      lowestDefined = nd->defHeight;
    }
  }
  const double undefinedAt = lowestDefined > IMP_BENCHWORK_INCHES ? lowestDefined : 0.0;
  int undefinedNodes = 0;
  for (int n = 0; n < gImpNodeCnt; n++) {
    ImpNode* nd = &gImpNodeList[n];
    if (nd->defined) {
      nd->height = nd->defHeight;
    } else if (gWeightSum[n] > 0.0) {
      nd->height = gHeightSum[n] / gWeightSum[n];
    } else {
      nd->height = undefinedAt;
      undefinedNodes++;
    }
  }
  gImpReport.benchworkInches = undefinedAt;
  if (defined > 0 && undefinedNodes > 0) {
    if (undefinedAt > 0.0) {
      ImpNote(
          "heights measured from the floor (every defined height above %.0f in): track "
          "without a defined height stands on the benchwork at %.2f in",
          IMP_BENCHWORK_INCHES, undefinedAt);
    } else {
      ImpNote("heights measured from the benchwork: track without a defined height stands at 0");
    }
  }
  double lo = 0.0, hi = 0.0;
  for (int n = 0; n < gImpNodeCnt; n++) {
    if (n == 0 || gImpNodeList[n].height < lo) lo = gImpNodeList[n].height;
    if (n == 0 || gImpNodeList[n].height > hi) hi = gImpNodeList[n].height;
  }
  gImpReport.heightMin = lo;
  gImpReport.heightMax = hi;
  for (int n = 0; n < gImpNodeCnt; n++) gImpNodeList[n].height -= lo;
}
