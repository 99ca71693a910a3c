// Shared inside the track module only: the uniform point grid used to find nearby segment
// ends and junctions, and the per-file reset helpers called by InitTrackMngr.
#pragma once

#include <cstdint>

#include "TrackMngr.h"

constexpr int GRID_BUCKETS = 1 << 18;
constexpr int GRID_ENTRY_MAX = 2 * SEGMENT_MAX;

// Items filed by the cell of their point in the table plane, chained per bucket. Buckets hash
// cells; unrelated cells that share a bucket only add candidates that exact tests refuse.
struct PointGrid {
  float cell;
  int32_t head[GRID_BUCKETS];  // first entry + 1, 0 = empty
  int32_t item[GRID_ENTRY_MAX];
  int32_t next[GRID_ENTRY_MAX];  // next entry + 1
  int32_t count;
};

// Empties the grid and sets its cell size.
void GridReset(PointGrid* g, float cell);
// Files item at p; a point that is not finite is near nothing and is left out.
void GridInsert(PointGrid* g, const Point3D* p, int32_t item);
// The distinct buckets of the 3 x 3 cells around p; 0 when p is not finite.
int GridNeighbourBuckets(const PointGrid* g, const Point3D* p, uint32_t* buckets);

void TrackJunctionsReset();
void TrackPositionsReset();
void TrackGeometryReset();
