// DesignFile: the model designer's design files ("NAME.design", XML with attributes): the
// records a design is kept in, its reader and writer, the arithmetic of its number
// attributes, and the evaluation that turns a design and its parameters into placed parts.
//
// A design is a list of parameters and a tree of parts and groups. The tree is kept flat, in
// document order: a group comes before everything it holds, and every node names the index of
// the group that holds it (-1 at the top). Attributes are kept as the text they were written
// with, so reading, writing and reading again gives the same design, expressions and all.
//
// Number attributes hold a number or an arithmetic expression of numbers, parameters ($name),
// + - * / and parentheses. Where an attribute holds several numbers they are separated by
// blanks, so an expression among them is written in parentheses ("($w / 2) 0 $h"); the points
// of an outline are separated by commas ("0 0, $w 0, $w $d").
//
// Errors are one line, "ERROR: <file>:<line>: <what>", handed back to the caller, which prints
// it. Used by the designer program, its command line and the tests; no window code.
#pragma once
#include <array>
#include <string>
#include <vector>

enum DesignShape {
  SHAPE_POLYGON = 0,
  SHAPE_BLOCK,
  SHAPE_CONE,
  SHAPE_TUBE,
  SHAPE_RING,
  SHAPE_DOME,
  SHAPE_OVALTUBE,
  SHAPE_RAIL,
  SHAPE_ROCK,
  SHAPE_CNT
};
// "Polygon", "Block", "Cone", "Tube", "Ring", "Dome", "OvalTube", "Rail", "Rock".
extern const char* const kDesignShapeNames[SHAPE_CNT];

constexpr int DESIGN_SEGMENTS_DEFAULT = 16;
constexpr int DESIGN_SEGMENTS_MIN = 3;
constexpr int DESIGN_SEGMENTS_MAX = 256;
constexpr int DESIGN_NESTING_MAX = 32;       // groups within groups
constexpr int DESIGN_NODE_MAX = 4000;        // parts and groups of one design
constexpr int DESIGN_PARAM_MAX = 200;        // parameters of one design
constexpr int DESIGN_POINT_MAX = 1000;       // points of one outline or profile
constexpr size_t DESIGN_FILE_MAX = 4 << 20;  // bytes of one design file

// One attribute a shape reads, with the text it has when the part does not set it.
// cnt: how many numbers it holds (1, 2 or 3); 0: a list of points ("x y, x y, ...").
struct DesignShapeAttr {
  int shape;
  const char* name;
  int cnt;
  const char* def;
};
// Every shape's own attributes, shape by shape in the order a property panel shows them.
extern const DesignShapeAttr kDesignShapeAttrs[];
extern const int kDesignShapeAttrCnt;
// Attributes every part and group may set: "Name", "Move", "Turn", "Size", "Colour",
// "Texture", "Repeat", and "Segments" (parts only).
extern const char* const kDesignCommonAttrs[];
extern const int kDesignCommonAttrCnt;

struct DesignAttr {
  std::string name;
  std::string text;  // as written (entities decoded)
};

struct DesignParam {
  std::string name;             // without the '$'
  std::string value, min, max;  // as written; min and max may be ""
  int line = 0;
};

struct DesignNode {
  int group = 0;                  // 1: a <Group>, 0: a <Part>
  int shape = 0;                  // parts: a DesignShape
  int parent = -1;                // index of the holding group in Design::nodes, -1 at the top
  std::vector<DesignAttr> attrs;  // every attribute but Shape, in the order written
  int line = 0;                   // where it starts in its file (0 for nodes made in the window)
};

struct Design {
  std::string name;                 // the Name of <Design>
  std::vector<DesignParam> params;  // in order
  std::vector<DesignNode> nodes;    // document order, parents first
};

// A parameter's value for one evaluation: NAME=VALUE from a command line or a slider.
struct DesignOverride {
  std::string name;
  double value = 0.0;
};

// A part ready to be built: every number evaluated, the transforms of it and of its groups
// composed, its colour and texture inherited.
struct DesignPart {
  int node = 0;   // its index in Design::nodes
  int shape = 0;  // a DesignShape
  // Shape numbers; a shape reads only its own, the rest keep their defaults.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0, base = 0, eave = 0, bottom = 0, ridge = 0;  // Block
  double radius0 = 0, radius1 = 0, height = 0;            // Cone; height also Polygon, Tube, Dome
  double inner0 = 0, inner1 = 0, outer0 = 0, outer1 = 0;  // Tube
  double radius = 0, thickness = 0, sweep = 0;            // Ring; radius also Dome and Rail (arc)
  double width = 0, depth = 0, length = 0, taper = 0;     // OvalTube; length also Rail
  double angle = 0;                                       // Rail arc, degrees
  double rockRadius[3] = {0, 0, 0};                       // Rock: Radius="x y z"
  double seed = 0, roughness = 0;                         // Rock
  int open = 0;                                           // Cone, Dome: ends left open
  int segments = DESIGN_SEGMENTS_DEFAULT;
  std::vector<std::array<double, 2>> points;  // Polygon Points, Rail Profile
  double matrix[16];  // shape coordinates to design coordinates, column-major as OpenGL's
  float colour[3] = {0.75f, 0.75f, 0.75f};
  std::string texture;  // the library path ("Textures/Ground/Texture1.raw"), "" for none
  double repeat[2] = {1.0, 1.0};
  int line = 0;  // of its Part element
};

struct DesignEvaluated {
  std::vector<double> params;  // the value of every parameter, in Design::params order
  std::vector<DesignPart> parts;
};

// Reads a design file; 1 on success. On failure 0 and *error holds the "ERROR: ..." line.
int DesignRead(const char* path, Design* design, std::string* error);
// The same from text; file names the text in messages.
int DesignReadText(const std::string& text, const char* file, Design* design, std::string* error);
// The design as the text of a design file.
std::string DesignWriteText(const Design& design);
// Writes the design file (through a temporary file renamed into place); 1 on success, else 0
// and *error.
int DesignWrite(const char* path, const Design& design, std::string* error);

// Evaluates an expression; names are looked up among the evaluated parameters. 1 on success,
// else 0 and *error holds what is wrong (without file and line).
int DesignExprEval(const std::string& text, const Design& design, const std::vector<double>& params,
                   double* value, std::string* error);

// Evaluates the parameters (overrides replace their values), then every part. 1 on success,
// else 0 and *error holds the "ERROR: <file>:<line>: ..." line; file names the design in it.
int DesignEvaluate(const Design& design, const std::vector<DesignOverride>& overrides,
                   const char* file, DesignEvaluated* out, std::string* error);

// The attribute's text on a node, or null when the node does not set it.
const std::string* DesignNodeAttr(const DesignNode& node, const char* name);
// Sets (or with a null text removes) an attribute of a node.
void DesignNodeSetAttr(DesignNode* node, const char* name, const char* text);
// The shape's attribute record by name; null when the shape has none of that name.
const DesignShapeAttr* DesignShapeAttrFind(int shape, const char* name);
// The shape number of a name ("Cone"), -1 when there is none.
int DesignShapeByName(const char* name);
// The index just past the node and everything it holds.
int DesignSubtreeEnd(const Design& design, int node);
