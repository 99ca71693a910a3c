// The plain table-order scans that joining segment ends and filing junctions must match:
// every pair of segments tried in table order, every junction searched from the start.
#pragma once

#include <vector>

#include "TrackMngr.h"

// Joins segment ends with the six-pass scan over every pair, on the module's segment table.
void ReferenceSegmentConnectAll();

// One junction as the linear search files it.
struct ReferenceJunction {
  Point3D pnt;
  Vector3D dir;
  std::vector<const Segment*> segs;
};

// Files every segment end (table order, end 0 then 1) into junctions by a linear search of
// the junctions made so far. Ends beyond six at one junction are dropped, as the module does.
std::vector<ReferenceJunction> ReferenceJunctions();
