// DesignExport: a design made into a model of the simulator. Builds every part's surfaces,
// places them with the part's matrix, colours and textures them, and writes the
// PolygonGeometry text the simulator's model reader takes: one polygon list per design (one
// model entry where it is placed), strips and fans kept as the shapes make them. Counts the
// result against the table it will be drawn from, places a design into a layout's model list
// and writes a car type's body into the per-user library's "Trains/" folder.
// Used by the designer program, its command line and the tests; no window code.
#pragma once
#include <string>
#include <vector>

#include "DesignFile.h"
#include "DesignShapes.h"

// What the model will be drawn as, and so which limits it is counted against.
enum DesignTarget { DESIGN_TARGET_LAYOUT = 0, DESIGN_TARGET_CAR = 1 };

// A built model: its surfaces in design coordinates, each with its colour and texture.
struct DesignModelSurface {
  int part = 0;  // index in DesignEvaluated::parts
  int mode = DESIGN_MODE_STRIP;
  std::vector<DesignVertex> v;  // placed by the part's matrix, texture coordinates repeated
  float colour[3] = {0.75f, 0.75f, 0.75f};
  std::string texture;  // library path, "" for none
};

struct DesignModel {
  DesignEvaluated evaluated;
  std::vector<DesignModelSurface> surfaces;
  float boxMin[3] = {0, 0, 0}, boxMax[3] = {0, 0, 0};  // bounding box of every vertex
};

struct DesignBudget {
  int groups = 0, polygons = 0, vertices = 0;  // what the model uses of the table
  int groupMax = 0, polygonMax = 0, vertexMax = 0;  // what one model may use
  int entryMax = 0;  // model entries of a set (layout) or of the car models (car)
};

// Evaluates and builds the design; 1 on success, else 0 and *error ("ERROR: <file>:<line>: ...").
int DesignModelBuild(const Design& design, const std::vector<DesignOverride>& overrides,
                     const char* file, DesignModel* model, std::string* error);
// The PolygonGeometry text of the model: a group transform placing it at (x, y, z) turned by
// zAng degrees about z, an identity object transform, then one polygon list.
std::string DesignModelPolygonGeometry(const DesignModel& model, const char* name, double x,
                                       double y, double z, double zAng);
// Counts the model's polygon groups, polygons and vertices as the model reader stores them, and
// the limits of the target's table.
DesignBudget DesignModelBudget(const DesignModel& model, int target);
// "" when the budget is kept, else the message that says which limit is passed and by how much.
std::string DesignBudgetExcess(const DesignBudget& budget);
