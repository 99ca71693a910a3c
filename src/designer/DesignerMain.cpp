// ferrovane-designer: the model designer. With a batch option it works on the command line,
// without a display: export a design as a PolygonGeometry model, print what it holds and what
// it uses of the simulator's tables, place it into a layout, or make it a car type's body.
// Without one it opens the designer's window on the design named (or a new one).
// Exit status: 0 on success, 1 for a bad design or a refused export, 2 for a wrong command
// line.
//
// Usage:
//   ferrovane-designer [DESIGN]                                   the window
//   ferrovane-designer --export DESIGN OUT.xml                    a layout model
//   ferrovane-designer --export DESIGN --car TYPE                 a car type's body
//   ferrovane-designer --info DESIGN [--car TYPE]
//   ferrovane-designer --add-to-layout LAYOUT --at X,Y[,Z] [--turn DEG] DESIGN
//   ferrovane-designer --stl DESIGN OUT.stl [--scale S]             for printing, millimetres
//   ferrovane-designer --obj DESIGN OUT.obj                         with its colours (MTL)
// and anywhere on the line, as often as needed: --set NAME=VALUE (a parameter's value).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DesignExport.h"
#include "DesignFile.h"
#include "DesignerWindow.h"
#include "OSFileMngr.h"

namespace {

// ACT_WINDOW doubles as "no batch action chosen yet"; the parser uses it to refuse a second
// action.
enum Action { ACT_WINDOW, ACT_EXPORT, ACT_INFO, ACT_ADD, ACT_STL, ACT_OBJ };

// Filled by CommandLineParse and read-only afterwards. files[0] is the design; files[1], where the
// action needs it, is the file to write.
struct CommandLine {
  int action = ACT_WINDOW;
  std::vector<std::string> files;  // the words that are not options, in order
  std::string car, layout;
  double unitsPerMm = 0.0;  // --scale; 0: HO
  double at[3] = {0, 0, 0};
  double turn = 0.0;
  // Needed because 0,0 is a valid place, so at itself cannot tell whether --at was given.
  int hasAt = 0;
  std::vector<DesignOverride> overrides;
};

void Usage() {
  std::printf(
      "Usage: ferrovane-designer [DESIGN]\n"
      "       ferrovane-designer --export DESIGN OUT.xml\n"
      "       ferrovane-designer --export DESIGN --car TYPE\n"
      "       ferrovane-designer --info DESIGN [--car TYPE]\n"
      "       ferrovane-designer --add-to-layout LAYOUT --at X,Y[,Z] [--turn DEG] DESIGN\n"
      "       ferrovane-designer --stl DESIGN OUT.stl [--scale S]\n"
      "       ferrovane-designer --obj DESIGN OUT.obj\n"
      "       and anywhere: --set NAME=VALUE (repeatable)\n");
}

// The whole text has to be a finite number: "12.5" reads, while "12mm", an empty text, "inf" and
// "nan" are refused. *out is written even when 0 is returned, so use it only after a 1.
int NumberParse(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*out);
}

// 1 when the line reads; prints the fault and returns 0 otherwise.
int CommandLineParse(int argc, char** argv, CommandLine* cl) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    // An option's value is taken as the next word whatever it looks like, so "--turn -90" works
    // although the value starts with a dash.
    const bool hasNext = i + 1 < argc;
    if (a == "--export" || a == "--info" || a == "--stl" || a == "--obj") {
      // Any action already chosen, --add-to-layout included, makes this a fault, even the same
      // option given twice.
      if (cl->action != ACT_WINDOW) {
        std::printf("ERROR: one of --export, --info, --stl, --obj and --add-to-layout at a time\n");
        return 0;
      }
      cl->action = a == "--export" ? ACT_EXPORT
                   : a == "--info" ? ACT_INFO
                   : a == "--stl"  ? ACT_STL
                                   : ACT_OBJ;
    } else if (a == "--scale") {
      if (!hasNext || !DesignScaleUnitsPerMm(argv[i + 1], &cl->unitsPerMm)) {
        std::printf("ERROR: --scale needs design units per millimetre or a scale (HO, N, O ...)\n");
        return 0;
      }
      // The value was read by looking ahead, so it is stepped over here; otherwise it would be
      // counted as a file name.
      i++;
    } else if (a == "--add-to-layout") {
      if (cl->action != ACT_WINDOW || !hasNext) {
        std::printf("ERROR: --add-to-layout needs a layout folder, once\n");
        return 0;
      }
      cl->action = ACT_ADD;
      cl->layout = argv[++i];
    } else if (a == "--car") {
      if (!hasNext) {
        std::printf("ERROR: --car needs a car type\n");
        return 0;
      }
      cl->car = argv[++i];
    } else if (a == "--at") {
      if (!hasNext) {
        std::printf("ERROR: --at needs X,Y or X,Y,Z\n");
        return 0;
      }
      const std::string v = argv[++i];
      std::vector<std::string> parts;
      size_t s = 0;
      // The loop runs one past the last character so that the end closes the last piece as a comma
      // does. "10,20" gives "10" at c = 2 and "20" at c = 5. In "10,,5" the middle piece is empty,
      // and NumberParse refuses it.
      for (size_t c = 0; c <= v.size(); c++) {
        if (c == v.size() || v[c] == ',') {
          parts.push_back(v.substr(s, c - s));
          s = c + 1;
        }
      }
      // With two pieces the height keeps its preset 0.
      if (parts.size() < 2 || parts.size() > 3 || !NumberParse(parts[0].c_str(), &cl->at[0]) ||
          !NumberParse(parts[1].c_str(), &cl->at[1]) ||
          (parts.size() == 3 && !NumberParse(parts[2].c_str(), &cl->at[2]))) {
        std::printf("ERROR: --at '%s' is not X,Y or X,Y,Z\n", v.c_str());
        return 0;
      }
      cl->hasAt = 1;
    } else if (a == "--turn") {
      if (!hasNext || !NumberParse(argv[i + 1], &cl->turn)) {
        std::printf("ERROR: --turn needs an angle in degrees\n");
        return 0;
      }
      i++;
    } else if (a == "--set") {
      // If no word follows, v has no '=' in it, so the test below reports it like other malformed
      // values.
      const std::string v = hasNext ? argv[++i] : "";
      const size_t eq = v.find('=');
      DesignOverride o;
      if (eq == std::string::npos || eq == 0 || !NumberParse(v.c_str() + eq + 1, &o.value)) {
        std::printf("ERROR: --set needs NAME=VALUE with a number, not '%s'\n", v.c_str());
        return 0;
      }
      o.name = v.substr(0, eq);
      // A name may be given with or without its leading '$': "$Length=40" and "Length=40" set the
      // same parameter. DesignLoad compares the names without it.
      if (o.name[0] == '$') o.name.erase(0, 1);
      cl->overrides.push_back(o);
    } else if (a == "--help" || a == "-h") {
      Usage();
      // Leaves at once with status 0, so words after --help are not checked.
      std::exit(0);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      // Two dashes make an unknown option; a word with a single dash, other than -h, falls through
      // and counts as a file name.
      std::printf("ERROR: unknown option '%s'\n", a.c_str());
      return 0;
    } else {
      cl->files.push_back(a);
    }
  }
  const bool toFile = cl->action == ACT_STL || cl->action == ACT_OBJ;
  // Worked out after the loop because --car may come after --export. A plain export, --stl and
  // --obj need a design and an output file; a car export, --info and --add-to-layout need the
  // design alone. The window takes one file or none.
  const size_t want = (cl->action == ACT_EXPORT && cl->car.empty()) || toFile ? 2 : 1;
  if (cl->action == ACT_WINDOW ? cl->files.size() > 1 : cl->files.size() != want) {
    std::printf("ERROR: wrong number of files on the command line\n");
    return 0;
  }
  if (cl->action == ACT_ADD && !cl->hasAt) {
    std::printf("ERROR: --add-to-layout needs --at X,Y[,Z]\n");
    return 0;
  }
  // unitsPerMm starts at 0, so a value above 0 shows that --scale was given.
  if (cl->unitsPerMm > 0.0 && cl->action != ACT_STL) {
    std::printf("ERROR: --scale goes with --stl\n");
    return 0;
  }
  if (!cl->car.empty() && cl->action != ACT_EXPORT && cl->action != ACT_INFO) {
    std::printf("ERROR: --car goes with --export or --info\n");
    return 0;
  }
  return 1;
}

// Reads the design and checks that every override names one of its parameters.
// 0 ok, else the exit status.
int DesignLoad(const CommandLine& cl, const char* path, Design* design) {
  std::string error;
  // A design that does not read is status 1; a parameter name it does not have is a fault of the
  // command line, status 2.
  if (!DesignRead(path, design, &error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  for (const DesignOverride& o : cl.overrides) {
    bool found = false;
    for (const DesignParam& p : design->params) found = found || p.name == o.name;
    if (!found) {
      std::printf("ERROR: %s has no parameter '%s'\n", path, o.name.c_str());
      return 2;
    }
  }
  return 0;
}

void InfoPrint(const Design& design, const char* path, const DesignModel& model,
               const DesignBudget& b, int target) {
  std::printf("Design: %s (%s)\n", design.name.c_str(), path);
  for (size_t i = 0; i < design.params.size(); i++) {
    const DesignParam& p = design.params[i];
    // The evaluated values stand in the same order as the design's parameters, so one index serves
    // both. They include the values given with --set, since the model was built with them.
    std::printf("Parameter %s = %g", p.name.c_str(), model.evaluated.params[i]);
    if (!p.min.empty() || !p.max.empty()) {
      std::printf(" (%s .. %s)", p.min.empty() ? "" : p.min.c_str(),
                  p.max.empty() ? "" : p.max.c_str());
    }
    std::printf("\n");
  }
  int groups = 0;
  // Groups are counted over the design's tree, so empty ones count too; the parts come from the
  // evaluated model.
  for (const DesignNode& n : design.nodes) groups += n.group;
  std::printf("Parts: %zu in %d groups\n", model.evaluated.parts.size(), groups);
  for (const DesignPart& part : model.evaluated.parts) {
    // part.node is an index into the design's nodes, so the model passed in must have been built
    // from this same design.
    const std::string* name = DesignNodeAttr(design.nodes[static_cast<size_t>(part.node)], "Name");
    std::printf("  %s%s%s%s (line %d)\n", kDesignShapeNames[part.shape], name ? " \"" : "",
                name ? name->c_str() : "", name ? "\"" : "", part.line);
  }
  const char* what = target == DESIGN_TARGET_CAR ? "car model" : "layout model";
  std::printf("Polygon groups: %d of %d (%s)\n", b.groups, b.groupMax, what);
  std::printf("Polygons: %d of %d\n", b.polygons, b.polygonMax);
  std::printf("Vertices: %d of %d\n", b.vertices, b.vertexMax);
  std::printf("Vertex references: %d of %d\n", b.elements, b.elementMax);
  std::printf("Bounding box: x %.2f .. %.2f, y %.2f .. %.2f, z %.2f .. %.2f\n", model.boxMin[0],
              model.boxMax[0], model.boxMin[1], model.boxMax[1], model.boxMin[2], model.boxMax[2]);
  const std::string excess = DesignBudgetExcess(b);
  if (excess.empty()) {
    // The divisor is kept above 0 for a limit of 0. 1500 references of 6000 print as 25.0 %.
    const double use = 100.0 * b.elements / (b.elementMax > 0 ? b.elementMax : 1);
    std::printf("Budget: within a %s's limits (%.1f %% of its vertex references)\n", what, use);
  } else {
    // Past the limits is a warning here and not a failure: Run still returns 0 after printing.
    std::printf("WARNING: past a %s's limits: %s\n", what, excess.c_str());
  }
}

// --stl and --obj: the model for printing or for other programs, its open edges reported.
int FileExport(const CommandLine& cl, const Design& design, const char* path,
               const DesignModel& model) {
  // files[1] exists because CommandLineParse insists on two files for --stl and --obj.
  const char* out = cl.files[1].c_str();
  std::string error;
  double unitsPerMm = cl.unitsPerMm;
  // Filled in even for --obj, though that writer is not given the scale.
  if (!(unitsPerMm > 0.0)) DesignScaleUnitsPerMm("HO", &unitsPerMm);
  const int ok = cl.action == ACT_STL
                     ? DesignModelWriteStl(model, design.name.c_str(), unitsPerMm, out, &error)
                     : DesignModelWriteObj(model, design.name.c_str(), out, &error);
  if (!ok) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  // Counted from the real triangles, not from the vertices: a strip of 6 vertices gives 4
  // triangles, fewer if two positions coincide. Each surface is copied into a DesignSurface
  // because that is what DesignSurfacesTriangles takes.
  int triangles = 0;
  for (const DesignModelSurface& s : model.surfaces) {
    std::vector<DesignVertex> tris;
    DesignSurface surface;
    surface.mode = s.mode;
    surface.v = s.v;
    DesignSurfacesTriangles({surface}, &tris);
    triangles += static_cast<int>(tris.size() / 3);
  }
  // Open edges are reported after the file has been written and leave the status at 0. The path
  // and line in the warning point to the part in the design file.
  const std::vector<DesignOpenPart> open = DesignModelOpenParts(model);
  for (const DesignOpenPart& o : open) {
    const DesignPart& part = model.evaluated.parts[static_cast<size_t>(o.part)];
    std::printf("WARNING: %s:%d: %s leaves %d edges open\n", path, part.line,
                kDesignShapeNames[part.shape], o.edges);
  }
  if (cl.action == ACT_STL) {
    // The box is in design units, so dividing by units per millimetre gives the printed size: 174
    // units at 2 units per millimetre are 87.0 mm.
    std::printf("Wrote %s: %d triangles, %.1f x %.1f x %.1f mm, %s\n", out, triangles,
                (model.boxMax[0] - model.boxMin[0]) / unitsPerMm,
                (model.boxMax[1] - model.boxMin[1]) / unitsPerMm,
                (model.boxMax[2] - model.boxMin[2]) / unitsPerMm,
                open.empty() ? "every part closed" : "some parts open");
  } else {
    std::printf("Wrote %s: %d triangles, %s\n", out, triangles,
                open.empty() ? "every part closed" : "some parts open");
  }
  return 0;
}

int Run(const CommandLine& cl) {
  // A batch action has at least one file, checked by CommandLineParse, so files[0] is there. The
  // window does not come through here and may have none.
  const char* path = cl.files[0].c_str();
  Design design;
  // Passes on DesignLoad's 1 or 2 as the exit status, before anything is built or written.
  if (const int status = DesignLoad(cl, path, &design)) return status;
  std::string message;
  // Placing into a layout and exporting a car hand over the design with its overrides, not a
  // model, so both branch off before the model is built below.
  if (cl.action == ACT_ADD) {
    const int ok = DesignAddToLayout(design, cl.overrides, path, cl.layout.c_str(), cl.at[0],
                                     cl.at[1], cl.at[2], cl.turn, &message);
    std::printf("%s\n", message.c_str());
    return ok ? 0 : 1;
  }
  if (cl.action == ACT_EXPORT && !cl.car.empty()) {
    const int ok = DesignExportCar(design, cl.overrides, path, cl.car.c_str(), &message);
    std::printf("%s\n", message.c_str());
    return ok ? 0 : 1;
  }
  DesignModel model;
  std::string error;
  if (!DesignModelBuild(design, cl.overrides, path, &model, &error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  // The target chooses which limits the budget is measured against. At this point --car can come
  // only from --info, as the car export has returned above.
  const int target = cl.car.empty() ? DESIGN_TARGET_LAYOUT : DESIGN_TARGET_CAR;
  const DesignBudget budget = DesignModelBudget(model, target);
  // Comes before the limit check, so a design that is too large can still be looked into.
  if (cl.action == ACT_INFO) {
    InfoPrint(design, path, model, budget, target);
    return 0;
  }
  // Also before the limit check: files for printing or other programs do not have to fit the
  // simulator's tables.
  if (cl.action == ACT_STL || cl.action == ACT_OBJ) return FileExport(cl, design, path, model);
  const std::string excess = DesignBudgetExcess(budget);
  // Checked before the output file is touched, so a refused export leaves an existing file as it
  // was.
  if (!excess.empty()) {
    std::printf("ERROR: %s is past a layout model's limits: %s\n", path, excess.c_str());
    return 1;
  }
  const char* out = cl.files[1].c_str();
  if (!DesignFileWrite(out, DesignModelPolygonGeometry(model, design.name.c_str(), 0, 0, 0, 0))) {
    std::printf("ERROR: could not write '%s'\n", out);
    return 1;
  }
  std::printf("Wrote %s: %d polygons, %d vertices\n", out, budget.polygons, budget.vertices);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering sends each line out as it is finished, also into a pipe or file, where output
  // would otherwise wait for a full buffer. It has to be set before the first print.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  CommandLine cl;
  // Parsing comes first, so a wrong line ends with status 2 before files or a window are involved.
  if (!CommandLineParse(argc, argv, &cl)) {
    Usage();
    return 2;
  }
  InitOSFileMngr(argc, argv);
  if (cl.action != ACT_WINDOW) return Run(cl);
  // A null path tells the window that no design was named; the overrides from --set go along with
  // it.
  return DesignerWindowRun(argc, argv, cl.files.empty() ? nullptr : cl.files[0].c_str(),
                           cl.overrides);
}
