// DesignerEdit: the designer's changes to the open design's tree (add, duplicate, delete,
// reorder, move into a group), each one step of its undo history, and that history. The tree
// work itself is DesignerTree's. Called by the panels and the window's shortcuts.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "DesignerState.h"
#include "DesignerTree.h"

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
  snap.overrides = s->overrides;
  DesignerUndoPushSnapshot(s, std::move(snap));
}

void DesignerUndoArm(DesignerState* s) {
  s->armed.design = s->design;
  s->armed.selected = s->selected;
  s->armed.overrides = s->overrides;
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
  now.overrides = std::move(s->overrides);
  to->push_back(std::move(now));
  s->design = std::move(from->back().design);
  s->selected = from->back().selected;
  s->overrides = std::move(from->back().overrides);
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
  const int copy = DesignTreeDuplicate(&s->design, node);
  // The copy is named apart: "Cone1" gives "Cone2" (or the next name not in use).
  if (const std::string* name = DesignNodeAttr(s->design.nodes[copy], "Name")) {
    std::string base = *name;
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    if (!base.empty()) {
      const std::string fresh = DesignerEditFreeName(s->design, base.c_str());
      DesignNodeSetAttr(&s->design.nodes[copy], "Name", fresh.c_str());
    }
  }
  s->selected = copy;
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
