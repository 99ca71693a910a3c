// The designer's tree edits on a design alone: each case starts from a small tree written as
// text ("A G[B C] E": parts A, B, C, E, group G holding B and C), applies one edit and reads
// the tree back from the node list's parent indices, checking on the way that the list is in
// document order (every group before what it holds, what it holds right after it).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "DesignFile.h"
#include "DesignerTree.h"

// Reads "A G[B C]" into nodes: a letter is a node, a letter followed by [...] a group.
static void TreeParse(const std::string& text, size_t* at, int parent, Design* d) {
  while (*at < text.size()) {
    const char c = text[(*at)++];
    if (c == ']') return;
    if (!std::isalpha(static_cast<unsigned char>(c))) continue;
    DesignNode n;
    n.parent = parent;
    n.group = *at < text.size() && text[*at] == '[';
    DesignNodeSetAttr(&n, "Name", std::string(1, c).c_str());
    d->nodes.push_back(n);
    if (n.group) {
      (*at)++;
      TreeParse(text, at, static_cast<int>(d->nodes.size()) - 1, d);
    }
  }
}

static Design Tree(const std::string& text) {
  Design d;
  size_t at = 0;
  TreeParse(text, &at, -1, &d);
  return d;
}

static std::string NodeName(const Design& d, int i) {
  const std::string* name = DesignNodeAttr(d.nodes[i], "Name");
  return name ? *name : "?";
}

// Writes the children of parent, walking the list from *next, which must be the next index in
// document order; "!" when the list is out of order or a parent is no group.
static std::string TreeWrite(const Design& d, int parent, int* next) {
  std::string out;
  while (*next < static_cast<int>(d.nodes.size()) && d.nodes[*next].parent == parent) {
    const int i = (*next)++;
    if (!out.empty()) out += ' ';
    out += NodeName(d, i);
    if (d.nodes[i].group) out += "[" + TreeWrite(d, i, next) + "]";
  }
  return out;
}

static std::string TreeText(const Design& d) {
  for (const DesignNode& n : d.nodes) {
    if (n.parent >= 0 && !d.nodes[n.parent].group) return "!";
  }
  int next = 0;
  const std::string out = TreeWrite(d, -1, &next);
  return next == static_cast<int>(d.nodes.size()) ? out : "!";
}

// The reading back must see a list out of order and a part holding nodes, or the cases below
// would prove nothing about the parent indices.
TEST(DesignerTree, ReadingBackRefusesABrokenList) {
  EXPECT_EQ(TreeText(Tree("A G[B C H[D]] E")), "A G[B C H[D]] E");
  Design disorder = Tree("G[B] A C");
  disorder.nodes[3].parent = 0;  // C held by G, but listed after the top-level A
  EXPECT_EQ(TreeText(disorder), "!");
  Design partHolds = Tree("A B");
  partHolds.nodes[1].parent = 0;
  EXPECT_EQ(TreeText(partHolds), "!");
}

enum TreeOp { OP_MOVE_INTO, OP_MOVE_BEFORE, OP_SHIFT, OP_DUPLICATE, OP_DELETE, OP_INSERT };

struct TreeCase {
  const char* what;
  TreeOp op;
  int node;   // the node edited (the parent for OP_INSERT)
  int other;  // the target, the direction or the child position
  const char* after;
  int result;  // the index returned (-2 for OP_DELETE, which returns none)
};

TEST(DesignerTree, EditsKeepDocumentOrderAndParents) {
  // Indices in the start tree: A0 G1 B2 C3 H4 D5 E6.
  const std::string start = "A G[B C H[D]] E";
  const TreeCase cases[] = {
      {"part into a nested group", OP_MOVE_INTO, 2, 4, "A G[C H[D B]] E", 5},
      {"group into the top level's end", OP_MOVE_INTO, 1, -1, "A E G[B C H[D]]", 2},
      {"group into a group it holds", OP_MOVE_INTO, 1, 4, "A G[B C H[D]] E", -1},
      {"group into itself", OP_MOVE_INTO, 1, 1, "A G[B C H[D]] E", -1},
      {"node into a part", OP_MOVE_INTO, 6, 0, "A G[B C H[D]] E", -1},
      {"top part before a held part", OP_MOVE_BEFORE, 6, 2, "A G[E B C H[D]]", 2},
      {"group before the first node", OP_MOVE_BEFORE, 4, 0, "H[D] A G[B C] E", 0},
      {"held part up", OP_SHIFT, 3, -1, "A G[C B H[D]] E", 2},
      {"group down past a part", OP_SHIFT, 1, 1, "A E G[B C H[D]]", 2},
      {"first node up: stays", OP_SHIFT, 0, -1, "A G[B C H[D]] E", 0},
      {"last held node down: stays", OP_SHIFT, 4, 1, "A G[B C H[D]] E", 4},
      {"group with its content", OP_DUPLICATE, 1, 0, "A G[B C H[D]] G[B C H[D]] E", 6},
      {"part in a nested group", OP_DUPLICATE, 5, 0, "A G[B C H[D D]] E", 6},
      {"group with its content", OP_DELETE, 1, 0, "A E", -2},
      {"the only part of a group", OP_DELETE, 5, 0, "A G[B C H[]] E", -2},
      {"into a nested group, first", OP_INSERT, 4, 0, "A G[B C H[X D]] E", 5},
      {"at the top, second", OP_INSERT, -1, 1, "A X G[B C H[D]] E", 1},
      {"at a group's end", OP_INSERT, 1, -1, "A G[B C H[D] X] E", 6},
      {"into a part", OP_INSERT, 2, 0, "A G[B C H[D]] E", -1},
  };
  for (const TreeCase& c : cases) {
    Design d = Tree(start);
    int result = -2;
    switch (c.op) {
      case OP_MOVE_INTO: result = DesignTreeMove(&d, c.node, c.other, 1); break;
      case OP_MOVE_BEFORE: result = DesignTreeMove(&d, c.node, c.other, 0); break;
      case OP_SHIFT: result = DesignTreeShift(&d, c.node, c.other); break;
      case OP_DUPLICATE: result = DesignTreeDuplicate(&d, c.node); break;
      case OP_DELETE: DesignTreeDelete(&d, c.node); break;
      case OP_INSERT: {
        DesignNode x;
        DesignNodeSetAttr(&x, "Name", "X");
        result = DesignTreeInsert(&d, c.node, c.other, x);
        break;
      }
    }
    EXPECT_EQ(TreeText(d), c.after) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
}
