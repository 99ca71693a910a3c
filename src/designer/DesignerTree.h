// DesignerTree: changes to a design's tree of parts and groups (see DesignerTree.cpp). Each
// keeps the node list in document order with every parent index right.
#pragma once
#include "DesignFile.h"

// Inserts a copy of node as the at-th child of parent (-1: the top level; at -1: the last);
// its new index, -1 when parent is no group.
int DesignTreeInsert(Design* d, int parent, int at, const DesignNode& node);
// Copies the node with everything it holds just after it; the copy's index.
int DesignTreeDuplicate(Design* d, int node);
// Removes the node with everything it holds.
void DesignTreeDelete(Design* d, int node);
// Moves the node with everything it holds into the group target (at its end; target -1 with
// into: the top level's end), or before the node target when into is 0. Its new index; -1,
// the design untouched, when the move is impossible (into itself or what it holds, or into a
// part).
int DesignTreeMove(Design* d, int node, int target, int into);
// Moves the node among its siblings (dir -1 earlier, +1 later); its new index (unchanged when
// it is already first or last).
int DesignTreeShift(Design* d, int node, int dir);
