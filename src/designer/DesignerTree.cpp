// DesignerTree: changes to a design's tree of parts and groups, on the Design alone: a node
// inserted, a node duplicated or deleted with everything it holds, moved into a group or
// before another node, moved among its siblings. The flat node list is turned into lists of
// children, changed there and written out again in document order, so every parent index
// stays right. Called by DesignerEdit (which adds the undo steps) and the tests.
#include "DesignerTree.h"

#include <algorithm>
#include <vector>

// Children of every node in document order; the last list (index nodes.size()) holds the
// top-level nodes.
static std::vector<std::vector<int>> DesignTreeChildren(const Design& d) {
  const int n = static_cast<int>(d.nodes.size());
  std::vector<std::vector<int>> kids(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; i++) {
    const int p = d.nodes[i].parent;
    kids[p >= 0 && p < n ? p : n].push_back(i);
  }
  return kids;
}

static void DesignTreeWalk(const Design& d, const std::vector<std::vector<int>>& kids, int list,
                           int parent, std::vector<DesignNode>* out, std::vector<int>* moved) {
  for (int c : kids[list]) {
    const int at = static_cast<int>(out->size());
    out->push_back(d.nodes[c]);
    out->back().parent = parent;
    (*moved)[c] = at;
    DesignTreeWalk(d, kids, c, at, out, moved);
  }
}

// Writes the tree out in document order; moved[i] is node i's new index (-1 when it was
// left out).
static std::vector<int> DesignTreeFlatten(Design* d, const std::vector<std::vector<int>>& kids) {
  std::vector<int> moved(d->nodes.size(), -1);
  std::vector<DesignNode> out;
  out.reserve(d->nodes.size());
  DesignTreeWalk(*d, kids, static_cast<int>(d->nodes.size()), -1, &out, &moved);
  d->nodes.swap(out);
  return moved;
}

static int DesignTreeListOf(const Design& d, int node) {
  const int p = d.nodes[node].parent;
  return p >= 0 ? p : static_cast<int>(d.nodes.size());
}

static bool DesignTreeValid(const Design& d, int node) {
  return node >= 0 && node < static_cast<int>(d.nodes.size());
}

int DesignTreeInsert(Design* d, int parent, int at, const DesignNode& node) {
  if (parent >= 0 && (!DesignTreeValid(*d, parent) || !d->nodes[parent].group)) return -1;
  d->nodes.push_back(node);
  const int added = static_cast<int>(d->nodes.size()) - 1;
  d->nodes[added].parent = parent;
  std::vector<std::vector<int>> kids = DesignTreeChildren(*d);
  std::vector<int>& list = kids[parent >= 0 ? parent : d->nodes.size()];
  list.pop_back();  // the new node, listed last
  const size_t pos = at < 0 || at > static_cast<int>(list.size()) ? list.size() : at;
  list.insert(list.begin() + static_cast<long>(pos), added);
  return DesignTreeFlatten(d, kids)[added];
}

int DesignTreeDuplicate(Design* d, int node) {
  if (!DesignTreeValid(*d, node)) return -1;
  const int end = DesignSubtreeEnd(*d, node);
  const int n = static_cast<int>(d->nodes.size());
  for (int i = node; i < end; i++) {
    DesignNode copy = d->nodes[i];
    if (i > node) copy.parent += n - node;
    copy.line = 0;
    d->nodes.push_back(copy);
  }
  std::vector<std::vector<int>> kids = DesignTreeChildren(*d);
  std::vector<int>& list = kids[DesignTreeListOf(*d, node)];
  list.erase(std::find(list.begin(), list.end(), n));  // listed last; goes beside the original
  list.insert(std::find(list.begin(), list.end(), node) + 1, n);
  return DesignTreeFlatten(d, kids)[n];
}

void DesignTreeDelete(Design* d, int node) {
  if (!DesignTreeValid(*d, node)) return;
  std::vector<std::vector<int>> kids = DesignTreeChildren(*d);
  std::vector<int>& list = kids[DesignTreeListOf(*d, node)];
  list.erase(std::find(list.begin(), list.end(), node));
  DesignTreeFlatten(d, kids);
}

int DesignTreeMove(Design* d, int node, int target, int into) {
  const int top = into && target == -1;
  if (!DesignTreeValid(*d, node) || (!top && !DesignTreeValid(*d, target))) return -1;
  if (!top && target >= node && target < DesignSubtreeEnd(*d, node)) return -1;  // into itself
  if (into && !top && !d->nodes[target].group) return -1;
  std::vector<std::vector<int>> kids = DesignTreeChildren(*d);
  std::vector<int>& from = kids[DesignTreeListOf(*d, node)];
  from.erase(std::find(from.begin(), from.end(), node));
  if (into) {
    kids[top ? d->nodes.size() : target].push_back(node);
  } else {
    std::vector<int>& to = kids[DesignTreeListOf(*d, target)];
    to.insert(std::find(to.begin(), to.end(), target), node);
  }
  return DesignTreeFlatten(d, kids)[node];
}

int DesignTreeShift(Design* d, int node, int dir) {
  if (!DesignTreeValid(*d, node)) return -1;
  std::vector<std::vector<int>> kids = DesignTreeChildren(*d);
  std::vector<int>& list = kids[DesignTreeListOf(*d, node)];
  const long pos = std::find(list.begin(), list.end(), node) - list.begin();
  const long other = pos + (dir < 0 ? -1 : 1);
  if (other < 0 || other >= static_cast<long>(list.size())) return node;
  std::swap(list[pos], list[other]);
  return DesignTreeFlatten(d, kids)[node];
}
