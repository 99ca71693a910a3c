// DesignShapes: turns an evaluated part (DesignFile's DesignPart) into closed surfaces in its
// own shape coordinates: triangle strips where rows of a grid run, fans round a point, loose
// triangles where an outline is tessellated (GLU's tessellator, concave outlines allowed).
// Rules that hold for every closed shape: every edge of its triangles, taken with the vertices
// joined by position, is shared by exactly two triangles, and the vertex normals point out of
// the solid (a triangle's winding, counter-clockwise seen from outside, agrees with them).
// z is up; lengths are the design's units. Texture coordinates run 0..1 along and around each
// surface before the part's Repeat is applied. Round shapes use the part's Segments.
// Called by DesignExport (export, budget) and the designer's window (picking); no window code.
#pragma once
#include <string>
#include <vector>

#include "DesignFile.h"

struct DesignVertex {
  float p[3];  // position
  float n[3];  // unit normal
  float t[2];  // texture coordinates
};

// GL's primitive numbers, as PolygonGeometry files give them.
constexpr int DESIGN_MODE_TRIANGLES = 4;
constexpr int DESIGN_MODE_STRIP = 5;
constexpr int DESIGN_MODE_FAN = 6;

struct DesignSurface {
  int mode = DESIGN_MODE_STRIP;  // DESIGN_MODE_TRIANGLES, _STRIP or _FAN
  std::vector<DesignVertex> v;
};

// Builds the part's surfaces (appended to *out); 1 on success, else 0 and *error says which
// value is wrong ("Radius0 must be above 0"), without file and line.
int DesignShapeBuild(const DesignPart& part, std::vector<DesignSurface>* out, std::string* error);

// The triangles of surfaces, three vertices each, as the primitive modes make them (strips
// alternate their winding so every triangle keeps the surface's facing). Degenerate
// triangles (two equal positions) are left out.
void DesignSurfacesTriangles(const std::vector<DesignSurface>& surfaces,
                             std::vector<DesignVertex>* triangles);
