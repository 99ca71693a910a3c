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
  int groups = 0, polygons = 0, vertices = 0, elements = 0;  // what the model uses of the table
  int groupMax = 0, polygonMax = 0, vertexMax = 0, elementMax = 0;  // what one model may use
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

// The model file a design is placed into inside a layout folder: "Models/<name>.xml", the name
// reduced to letters, digits, blanks and "-_.()" (others become '_').
std::string DesignLayoutModelFile(const Design& design);
// Exports the design into the layout folder and places an entry for it in the layout's model
// list at (x, y, z) turned by turnDeg about z: the design's model file gains a group transform
// and a polygon list (a new file when it has none). Refused when the folder is no layout, when
// the layout's models would pass the model table's limits or its folder's file count.
// 1 on success with *message "Placed ..."; 0 with the "ERROR: ..." line in *message.
int DesignAddToLayout(const Design& design, const std::vector<DesignOverride>& overrides,
                      const char* designFile, const char* layoutFolder, double x, double y,
                      double z, double turnDeg, std::string* message);
// The car types whose bodies are drawn from the library's car model files ("MarsTanker" ...),
// as the shipped "Trains/" folder names them.
std::vector<std::string> DesignCarTypes();
// Writes the design as the body of a model-drawn car type into the per-user library's
// "Trains/" folder (made when missing), where the simulator reads it in place of the shipped
// file of that name. 1 on success with *message "Wrote ..."; 0 with the "ERROR: ..." line.
int DesignExportCar(const Design& design, const std::vector<DesignOverride>& overrides,
                    const char* designFile, const char* carType, std::string* message);
// Writes text to path through a temporary file renamed into place; 1 on success.
int DesignFileWrite(const std::string& path, const std::string& text);

// How many design units make one millimetre of the printed model: a number above 0, or a
// scale name ("HO", "N", "O" ...; the design's units are HO's, about 30.8 to the inch). 1 and
// *unitsPerMm, or 0 for text that is neither.
int DesignScaleUnitsPerMm(const char* text, double* unitsPerMm);
// A part whose triangles leave edges open (an edge not met by exactly one other triangle the
// other way round): a flat outline or an open cone, or a fault.
struct DesignOpenPart {
  int part = 0;   // index in DesignEvaluated::parts
  int edges = 0;  // open edges
};
// Every part's open edges, its triangles joined by position; parts that are closed are left
// out.
std::vector<DesignOpenPart> DesignModelOpenParts(const DesignModel& model);
// Writes the model as binary STL in millimetres (design units divided by unitsPerMm); 1 on
// success, else 0 and *error.
int DesignModelWriteStl(const DesignModel& model, const char* name, double unitsPerMm,
                        const char* path, std::string* error);
// Writes the model as OBJ with its colours in an MTL file beside it (the OBJ's name with
// ".mtl"), one material per colour and texture; 1 on success, else 0 and *error.
int DesignModelWriteObj(const DesignModel& model, const char* name, const char* path,
                        std::string* error);
