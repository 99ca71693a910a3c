// The design reader over arbitrary bytes, then the rules it must keep whatever the file held:
// a failure is one "ERROR: <file>:<line>: " line; a design read is written and read again into
// the same design; every node's parent comes before it and is a group; an evaluated design's
// numbers are finite; a built model's vertices are finite and its counts match its text.
#include "FuzzDesign.h"

#include <cmath>
#include <cstring>
#include <string>

#include "DesignExport.h"
#include "DesignFile.h"

namespace {

void Require(bool rule) {
  if (!rule) __builtin_trap();
}

bool SameDesign(const Design& a, const Design& b) {
  if (a.name != b.name || a.params.size() != b.params.size() || a.nodes.size() != b.nodes.size())
    return false;
  for (size_t i = 0; i < a.params.size(); i++) {
    const DesignParam &p = a.params[i], &q = b.params[i];
    if (p.name != q.name || p.value != q.value || p.min != q.min || p.max != q.max) return false;
  }
  for (size_t i = 0; i < a.nodes.size(); i++) {
    const DesignNode &n = a.nodes[i], &m = b.nodes[i];
    if (n.group != m.group || n.shape != m.shape || n.parent != m.parent ||
        n.attrs.size() != m.attrs.size())
      return false;
    for (size_t k = 0; k < n.attrs.size(); k++) {
      if (n.attrs[k].name != m.attrs[k].name || n.attrs[k].text != m.attrs[k].text) return false;
    }
  }
  return true;
}

}  // namespace

int FuzzDesignData(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Design design;
  std::string error;
  const int ok = DesignReadText(text, "fuzz.design", &design, &error);
  if (!ok) {
    Require(error.compare(0, 18, "ERROR: fuzz.design") == 0);
    Require(error.find('\n') == std::string::npos);
    return 0;
  }
  for (size_t i = 0; i < design.nodes.size(); i++) {
    const int p = design.nodes[i].parent;
    Require(p >= -1 && p < static_cast<int>(i));
    Require(p < 0 || design.nodes[static_cast<size_t>(p)].group);
    Require(design.nodes[i].group ||
            (design.nodes[i].shape >= 0 && design.nodes[i].shape < SHAPE_CNT));
  }
  Design again;
  Require(DesignReadText(DesignWriteText(design), "again.design", &again, &error) == 1);
  Require(SameDesign(design, again));

  DesignModel model;
  if (!DesignModelBuild(design, {}, "fuzz.design", &model, &error)) {
    Require(error.compare(0, 19, "ERROR: fuzz.design:") == 0);
    return 1;
  }
  for (const DesignPart& part : model.evaluated.parts) {
    for (double m : part.matrix) Require(std::isfinite(m));
  }
  size_t written = 0;
  for (const DesignModelSurface& s : model.surfaces) {
    for (const DesignVertex& v : s.v) {
      for (int k = 0; k < 3; k++) Require(std::isfinite(v.p[k]) && std::isfinite(v.n[k]));
    }
    written += s.v.size();
  }
  // Counting stays cheap enough for the fuzzer only on small models.
  if (written < 20000) {
    const DesignBudget b = DesignModelBudget(model, DESIGN_TARGET_LAYOUT);
    Require(b.elements == static_cast<int>(written) && b.vertices <= b.elements);
    Require(b.polygons == static_cast<int>(model.surfaces.size()));
  }
  return 1;
}
