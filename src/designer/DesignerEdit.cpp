// DesignerEdit: the designer's changes to a design's tree (add, duplicate, delete, reorder,
// move into a group) and its undo history. The tree operations work on a Design alone: the
// flat node list is turned into lists of children, changed there and written out again in
// document order, so every parent index stays right. Called by the panels and the window's
// shortcuts.
#include <algorithm>
#include <string>
#include <vector>

#include "DesignerState.h"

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

// ---------------------------------------------------------------------------------------------
// Undo

static void DesignerUndoPushSnapshot(DesignerState* s, DesignerSnapshot snap) {
  s->undo.push_back(std::move(snap));
  if (static_cast<int>(s->undo.size()) > DESIGNER_UNDO_MAX) s->undo.erase(s->undo.begin());
  s->redo.clear();
  s->armedSet = 0;  // the design changes: what was armed is no longer the current design
  s->armedHeld = 0;
}

void DesignerUndoPush(DesignerState* s) {
  DesignerSnapshot snap;
  snap.design = s->design;
  snap.selected = s->selected;
  DesignerUndoPushSnapshot(s, std::move(snap));
}

void DesignerUndoArm(DesignerState* s) {
  s->armed.design = s->design;
  s->armed.selected = s->selected;
  s->armedSet = 1;
  s->armedHeld = 0;
}

void DesignerUndoCommit(DesignerState* s) {
  if (s->armedHeld) return;  // the active field's step is already pushed
  if (s->armedSet) {
    DesignerSnapshot snap = std::move(s->armed);
    DesignerUndoPushSnapshot(s, std::move(snap));
  } else {
    DesignerUndoPush(s);
  }
  s->armedHeld = 1;
}

void DesignerUndoRelease(DesignerState* s) {
  s->armedSet = 0;
  s->armedHeld = 0;
}

// Moves the current design onto one stack and takes the other's last.
static void DesignerUndoSwap(DesignerState* s, std::vector<DesignerSnapshot>* from,
                             std::vector<DesignerSnapshot>* to) {
  if (from->empty()) return;
  DesignerUndoRelease(s);
  DesignerSnapshot now;
  now.design = std::move(s->design);
  now.selected = s->selected;
  to->push_back(std::move(now));
  s->design = std::move(from->back().design);
  s->selected = from->back().selected;
  from->pop_back();
  if (s->selected >= static_cast<int>(s->design.nodes.size())) s->selected = -1;
  DesignerDocTouch(s);
}

void DesignerUndo(DesignerState* s) { DesignerUndoSwap(s, &s->undo, &s->redo); }

void DesignerRedo(DesignerState* s) { DesignerUndoSwap(s, &s->redo, &s->undo); }

// ---------------------------------------------------------------------------------------------
// Edits

// A name not yet used by a node: the base and the first free number.
static std::string DesignerEditFreeName(const Design& d, const char* base) {
  for (int k = 1;; k++) {
    const std::string name = std::string(base) + std::to_string(k);
    const bool used = std::any_of(d.nodes.begin(), d.nodes.end(), [&](const DesignNode& n) {
      const std::string* t = DesignNodeAttr(n, "Name");
      return t && *t == name;
    });
    if (!used) return name;
  }
}

void DesignerEditAdd(DesignerState* s, int shape) {
  if (static_cast<int>(s->design.nodes.size()) >= DESIGN_NODE_MAX) return;
  DesignNode node;
  node.group = shape < 0;
  node.shape = shape < 0 ? 0 : shape;
  const std::string name =
      DesignerEditFreeName(s->design, shape < 0 ? "Group" : kDesignShapeNames[shape]);
  DesignNodeSetAttr(&node, "Name", name.c_str());
  // Inside a selected group, else beside the selected node, else at the end.
  int parent = -1, at = -1;
  const int sel = s->selected;
  if (sel >= 0 && sel < static_cast<int>(s->design.nodes.size())) {
    if (s->design.nodes[sel].group) {
      parent = sel;
    } else {
      parent = s->design.nodes[sel].parent;
      at = 0;
      for (int i = 0; i < sel; i++) at += s->design.nodes[i].parent == parent;
      at++;
    }
  }
  DesignerUndoPush(s);
  s->selected = DesignTreeInsert(&s->design, parent, at, node);
  DesignerDocTouch(s);
}

void DesignerEditDuplicate(DesignerState* s, int node) {
  if (node < 0 || node >= static_cast<int>(s->design.nodes.size())) return;
  const int end = DesignSubtreeEnd(s->design, node);
  if (static_cast<int>(s->design.nodes.size()) + end - node > DESIGN_NODE_MAX) return;
  DesignerUndoPush(s);
  s->selected = DesignTreeDuplicate(&s->design, node);
  DesignerDocTouch(s);
}

void DesignerEditDelete(DesignerState* s, int node) {
  if (node < 0 || node >= static_cast<int>(s->design.nodes.size())) return;
  DesignerUndoPush(s);
  const int parent = s->design.nodes[node].parent;
  DesignTreeDelete(&s->design, node);
  s->selected = parent;  // parents come first, so its index is unchanged
  DesignerDocTouch(s);
}

void DesignerEditShift(DesignerState* s, int node, int dir) {
  if (node < 0 || node >= static_cast<int>(s->design.nodes.size())) return;
  Design moved = s->design;
  const int at = DesignTreeShift(&moved, node, dir);
  if (at == node) return;  // already first or last among its siblings
  DesignerUndoPush(s);
  s->design = std::move(moved);
  s->selected = at;
  DesignerDocTouch(s);
}

int DesignerEditMove(DesignerState* s, int node, int target, int into) {
  Design moved = s->design;
  const int at = DesignTreeMove(&moved, node, target, into);
  if (at < 0) return 0;
  DesignerUndoPush(s);
  s->design = std::move(moved);
  s->selected = at;
  DesignerDocTouch(s);
  return 1;
}
