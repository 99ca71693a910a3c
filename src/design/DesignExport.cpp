// DesignExport: a design made into a PolygonGeometry model, counted, and placed.
// Rules that hold: the text written is read by the simulator's model reader into exactly the
// vertices, polygons and groups that DesignModelBudget counts (the sharing of identical
// vertices is counted with the reader's own rule and the values as the reader parses them);
// nothing is written past a budget; files are written through a temporary file renamed into
// place, so a failure leaves the old file whole; the shipped library is never written.
// Costs: building is linear in the vertices; counting compares each vertex with those of its
// own and the previous polygon, as the reader does.
#include "DesignExport.h"

#include <sys/stat.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "OSFileMngr.h"
#include "TrainCarMngr.h"
#include "VertexMngr.h"

// Index into the VERTEX_CAPACITY, POLYGON_CAPACITY, ELEMENT_CAPACITY and POLYGON_GROUP_CAPACITY
// arrays; one design's budget and the sum over a whole layout are both held against this entry.
constexpr uint32_t MODEL_TABLE = 1;       // layout models
// Compared with |x| + |y| + |z|, not with the straight distance: a vertex at (400000, 400000,
// 300000) sums to 1.1e6 and is refused.
constexpr double DESIGN_REACH_MAX = 1e6;  // how far from its origin a model may reach
// One car model's share of the train table: the table holds the built-in cars, trucks and
// every car model file, so one body may take a sixteenth of it.
constexpr int CAR_MODEL_VERTEX_SHARE = 200000 / CAR_MODEL_FILE_MAX;
// Integer division rounds down; with sixteen files a body gets 10000 / 16 = 625 polygons and
// 200000 / 16 = 12500 vertices.
constexpr int CAR_MODEL_POLYGON_SHARE = 10000 / CAR_MODEL_FILE_MAX;

// ---------------------------------------------------------------------------------------------
// Building

// p' = M p (w = 1), n' = the inverse transpose of M's 3 x 3 part times n, normalised.
static void VertexPlace(const double* m, DesignVertex* v) {
  // Results are collected here in double precision and stored at the end, because v's own fields
  // are still being read while they are computed.
  double p[3], n[3];
  // The matrix is stored by columns: m[0], m[1], m[2] are where the x axis goes, and m[12], m[13],
  // m[14] are the shift. Normals take no shift.
  for (int r = 0; r < 3; r++) {
    p[r] = m[r] * v->p[0] + m[4 + r] * v->p[1] + m[8 + r] * v->p[2] + m[12 + r];
  }
  // Cofactors of the 3 x 3 part are the inverse transpose up to the determinant's factor.
  const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
               k = m[10];
  // Plain multiplication would tilt normals wrongly under uneven scaling. With x scaled by 2 the
  // cofactors are diag(1, 2, 2), so a normal along (1, 1, 0) turns to (1, 2, 0), which is still
  // perpendicular to the stretched edge (2, -1, 0).
  const double cof[9] = {e * k - f * h,    -(d * k - f * g), d * h - e * g,
                         -(b * k - c * h), a * k - c * g,    -(a * h - b * g),
                         b * f - c * e,    -(a * f - c * d), a * e - b * d};
  // The cofactors carry the determinant's sign as well as its size. For a mirror in x they are
  // diag(1, -1, -1) with determinant -1; negating the result sends the normal (1, 0, 0) to (-1, 0,
  // 0), as the mirror should.
  const double det = a * cof[0] + b * cof[1] + c * cof[2];
  for (int r = 0; r < 3; r++) {
    n[r] = cof[r * 3 + 0] * v->n[0] + cof[r * 3 + 1] * v->n[1] + cof[r * 3 + 2] * v->n[2];
    if (det < 0.0) n[r] = -n[r];
  }
  // A matrix that flattens the part can leave no normal at all: with z scaled to 0, a normal along
  // x becomes (0, 0, 0). It is stored as zero, where a division would give NaN.
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int r = 0; r < 3; r++) {
    v->p[r] = static_cast<float>(p[r]);
    v->n[r] = len > 0.0 ? static_cast<float>(n[r] / len) : 0.0f;
  }
}

// Determinant of the 3 x 3 part, in the same column layout and expansion as in VertexPlace, so the
// flipping of normals there and the rewinding of triangles in DesignModelBuild follow the same
// sign.
static double Determinant3(const double* m) {
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
         m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// Evaluates the design into parts, shapes each part into surfaces, and moves these into model
// space with their colour, texture and tiling. Everything gathers in a local model that is copied
// out only at the end, so a failure at any part leaves *model untouched. The first failure ends
// the build; the messages made here name the part's line in the design.
int DesignModelBuild(const Design& design, const std::vector<DesignOverride>& overrides,
                     const char* file, DesignModel* model, std::string* error) {
  DesignModel out;
  if (!DesignEvaluate(design, overrides, file, &out.evaluated, error)) return 0;
  bool first = true;
  for (size_t i = 0; i < out.evaluated.parts.size(); i++) {
    const DesignPart& part = out.evaluated.parts[i];
    std::vector<DesignSurface> surfaces;
    std::string what;
    if (!DesignShapeBuild(part, &surfaces, &what)) {
      if (error) {
        char head[64];
        std::snprintf(head, sizeof head, ":%d: ", part.line);
        *error = std::string("ERROR: ") + (file ? file : "design") + head +
                 kDesignShapeNames[part.shape] + ": " + what;
      }
      return 0;
    }
    // Taken once per part, since its surfaces share one matrix.
    const bool mirrored = Determinant3(part.matrix) < 0.0;
    for (DesignSurface& s : surfaces) {
      DesignModelSurface ms;
      ms.part = static_cast<int>(i);
      std::memcpy(ms.colour, part.colour, sizeof ms.colour);
      ms.texture = part.texture;
      if (mirrored) {
        // A mirror turns every triangle inside out: its triangles, rewound, keep the outside.
        std::vector<DesignVertex> tris;
        // In a mode whose triangles share vertices, one triangle cannot be rewound without
        // disturbing its neighbours. The surface is therefore taken apart into separate triples
        // first, and (a, b, c) becomes (a, c, b). The budget then counts these triples' vertices.
        DesignSurfacesTriangles({s}, &tris);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
        ms.mode = DESIGN_MODE_TRIANGLES;
        ms.v = tris;
      } else {
        ms.mode = s.mode;
        ms.v = s.v;
      }
      for (DesignVertex& v : ms.v) {
        VertexPlace(part.matrix, &v);
        // Models are drawn in single-precision floats; a part far beyond any layout is a
        // mistake, and one beyond a float's range would write "inf" into the model.
        const double far = std::fabs(v.p[0]) + std::fabs(v.p[1]) + std::fabs(v.p[2]);
        // Written as a negated "<=" so that a NaN coordinate, for which every comparison is false,
        // is refused too.
        if (!(far <= DESIGN_REACH_MAX)) {
          if (error) {
            char head[160];
            std::snprintf(head, sizeof head, ":%d: %s reaches beyond %.0f units from the origin",
                          part.line, kDesignShapeNames[part.shape], DESIGN_REACH_MAX);
            *error = std::string("ERROR: ") + (file ? file : "design") + head;
          }
          return 0;
        }
        // Tiling is baked into the coordinates: a repeat of 3 turns 0..1 into 0..3. The model text
        // has no separate field for it.
        v.t[0] = static_cast<float>(v.t[0] * part.repeat[0]);
        v.t[1] = static_cast<float>(v.t[1] * part.repeat[1]);
        for (int k = 0; k < 3; k++) {
          // The very first vertex of the model sets both corners of the box on all three axes;
          // later ones only widen it.
          if (first || v.p[k] < out.boxMin[k]) out.boxMin[k] = v.p[k];
          if (first || v.p[k] > out.boxMax[k]) out.boxMax[k] = v.p[k];
        }
        // Cleared after the loop over the axes, not inside it, or y and z would be compared with
        // corners that no vertex had set.
        first = false;
      }
      // A surface without vertices would be written as an empty polygon and counted against the
      // polygon limit.
      if (!ms.v.empty()) out.surfaces.push_back(ms);
    }
  }
  *model = out;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Writing

// Values as the text holds them; the reader parses these same digits.
static void VertexText(const DesignVertex& v, const float* colour, char* buf, size_t size) {
  // Rounding happens here and decides which vertices coincide: 1.0001 and 1.0004 are both written
  // as 1.000. DESIGN_REACH_MAX keeps each position to at most 12 characters. Alpha is fixed at 1.
  std::snprintf(buf, size,
                "<Vertex><pnt>%.3f,%.3f,%.3f</pnt><nrm>%.4f,%.4f,%.4f</nrm>"
                "<clr>%.3f,%.3f,%.3f,1</clr><tex>%.4f,%.4f</tex></Vertex>\n",
                v.p[0], v.p[1], v.p[2], v.n[0], v.n[1], v.n[2], colour[0], colour[1], colour[2],
                v.t[0], v.t[1]);
}

// Returns a complete model document. The place and turn go into the GroupTransform alone, so the
// vertices stay in the design's own coordinates and the same model can stand at several places.
// DesignAddToLayout cuts this text at "<GroupTransform>" when it appends to a file, so all that
// one placed model needs must follow that tag.
std::string DesignModelPolygonGeometry(const DesignModel& model, const char* name, double x,
                                       double y, double z, double zAng) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  char buf[512];
  // The reader skips what stands before the model and nothing inside it. A name may hold
  // "--", which ends a comment: such names are left out.
  std::snprintf(buf, sizeof buf, "<!-- %s, made with ferrovane-designer -->\n",
                name && name[0] ? name : "design");
  if (!name || !std::strstr(name, "--")) out += buf;
  out += "<PolygonGeometry>\n";
  std::snprintf(buf, sizeof buf,
                "<GroupTransform><xTran>%.3f</xTran><yTran>%.3f</yTran><zTran>%.3f</zTran>"
                "<xAng>0</xAng><yAng>0</yAng><zAng>%.3f</zAng><xScale>1</xScale>"
                "<yScale>1</yScale><zScale>1</zScale></GroupTransform>\n"
                "<ObjectTransform><xTran>0</xTran><yTran>0</yTran><zTran>0</zTran><xAng>0</xAng>"
                "<yAng>0</yAng><zAng>0</zAng><scale>1</scale></ObjectTransform>\n",
                x, y, z, zAng);
  out += buf;
  out += "<PolygonList>\n";
  for (const DesignModelSurface& s : model.surfaces) {
    // One polygon for each surface, which is what DesignModelBudget counts.
    std::snprintf(buf, sizeof buf, "<Polygon><GLMode>%d</GLMode>", s.mode);
    out += buf;
    if (!s.texture.empty()) out += "<TexPath>" + s.texture + "</TexPath>";
    out += "<VertexList>\n";
    for (const DesignVertex& v : s.v) {
      VertexText(v, s.colour, buf, sizeof buf);
      out += buf;
    }
    out += "</VertexList></Polygon>\n";
  }
  out += "</PolygonList>\n</PolygonGeometry>\n";
  return out;
}

// ---------------------------------------------------------------------------------------------
// Counting

static uint8_t ColourByte(float c) {
  // Cuts the fraction off and does not round: 0.5 gives 127.5 and so 127. The negated test sends
  // NaN to 0 along with the negative values, before the cast, which is undefined for values
  // outside the byte's range.
  const float v = c * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// The table record the reader makes of a vertex written by VertexText.
static Vertex VertexAsRead(const DesignVertex& v, const float* colour) {
  // The vertex goes through its written text and back, so the count sees the rounded values and
  // not the exact ones held in the model.
  char buf[512];
  VertexText(v, colour, buf, sizeof buf);
  Vertex r;
  // Records are compared byte by byte in DesignModelBudget, so padding bytes must be equal too.
  std::memset(&r, 0, sizeof r);
  float c[4] = {0, 0, 0, 0};
  // Each of the four opening tags is five characters long, hence the + 5 to reach the first digit.
  std::sscanf(std::strstr(buf, "<pnt>") + 5, "%f,%f,%f", &r.pnt.x, &r.pnt.y, &r.pnt.z);
  std::sscanf(std::strstr(buf, "<nrm>") + 5, "%f,%f,%f", &r.nrm.x, &r.nrm.y, &r.nrm.z);
  std::sscanf(std::strstr(buf, "<clr>") + 5, "%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]);
  std::sscanf(std::strstr(buf, "<tex>") + 5, "%f,%f", &r.tex[0], &r.tex[1]);
  for (int k = 0; k < 4; k++) r.clr[k] = ColourByte(c[k]);
  return r;
}

// Counts what the model will take once read. Each written vertex is an element; it is also a new
// table vertex unless an identical one lies in the search window. Two four-cornered polygons that
// share an edge, with equal normals, colours and texture coordinates there, make 8 elements but 6
// vertices. The target only chooses the limits, not the counting.
DesignBudget DesignModelBudget(const DesignModel& model, int target) {
  DesignBudget b;
  b.groups = 1;
  std::vector<Vertex> table;
  size_t checkpoint = 0;
  for (const DesignModelSurface& s : model.surfaces) {
    b.polygons++;
    const size_t first = table.size();
    for (const DesignVertex& dv : s.v) {
      const Vertex v = VertexAsRead(dv, s.colour);
      b.elements++;
      bool shared = false;
      for (size_t i = checkpoint; i < table.size() && !shared; i++) {
        // Bytes are compared, not values: a coordinate written as -0.000 reads back as negative
        // zero and does not match 0.000.
        shared = std::memcmp(&table[i], &v, sizeof v) == 0;
      }
      if (!shared) table.push_back(v);
    }
    // The window for the next polygon starts where this one began adding to the table. A vertex
    // last added two polygons ago is therefore counted again, and one that this polygon merely
    // shared with its predecessor is out of reach as well.
    checkpoint = first;
  }
  b.vertices = static_cast<int>(table.size());
  // A car body is a single group, and its vertex references are held to the same share as its
  // vertices.
  if (target == DESIGN_TARGET_CAR) {
    b.groupMax = 1;
    b.polygonMax = CAR_MODEL_POLYGON_SHARE;
    b.vertexMax = CAR_MODEL_VERTEX_SHARE;
    b.elementMax = CAR_MODEL_VERTEX_SHARE;
    b.entryMax = CAR_MODEL_ENTRY_MAX;
  } else {
    b.groupMax = POLYGON_GROUP_CAPACITY[MODEL_TABLE];
    b.polygonMax = POLYGON_CAPACITY[MODEL_TABLE];
    b.vertexMax = VERTEX_CAPACITY[MODEL_TABLE];
    b.elementMax = ELEMENT_CAPACITY[MODEL_TABLE];
    b.entryMax = 1000;
  }
  return b;
}

// Lists every limit that is passed, joined by "; ", such as "12600 vertices, 100 past the limit of
// 12500". An empty string means that the design fits, which is what the callers test; using a
// limit exactly is allowed.
std::string DesignBudgetExcess(const DesignBudget& budget) {
  char buf[160];
  std::string out;
  const struct {
    const char* what;
    int used, max;
  } rows[] = {{"vertices", budget.vertices, budget.vertexMax},
              {"vertex references", budget.elements, budget.elementMax},
              {"polygons", budget.polygons, budget.polygonMax},
              {"polygon groups", budget.groups, budget.groupMax}};
  for (const auto& r : rows) {
    if (r.used <= r.max) continue;
    std::snprintf(buf, sizeof buf, "%s%d %s, %d past the limit of %d", out.empty() ? "" : "; ",
                  r.used, r.what, r.used - r.max, r.max);
    out += buf;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Files and places

int DesignFileWrite(const std::string& path, const std::string& text) {
  // The temporary file lies beside its target, so the rename stays within one file system and
  // replaces the old file in a single step.
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first in the condition so that the file is closed even after a short write;
  // buffered data may also fail to reach the disk only at this point. The rename runs only when
  // both went well, and otherwise the temporary file is removed.
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return 0;
  }
  return 1;
}

// Reads in binary, so the bytes come back unchanged when a file is extended and rewritten. *text
// is left alone when the file cannot be opened.
static int FileText(const std::string& path, std::string* text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  text->clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  std::fclose(f);
  return 1;
}

static bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each missing folder from the top down. For "/a/b" the empty prefix before the first
// slash is skipped, then "/a" and "/a/b" are checked in turn; the end of the string acts as a last
// slash. A plain file in the way makes mkdir fail, and with it the call.
static bool MakeFolders(const std::string& path) {
  std::string at;
  for (size_t i = 0; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      if (!at.empty() && !IsDirectory(at) && mkdir(at.c_str(), 0755) != 0) return false;
    }
    if (i < path.size()) at += path[i];
  }
  return true;
}

// Matches the literal text, closing bracket included, so counting "<Vertex>" does not pick up
// "<VertexList>".
static size_t CountOf(const std::string& text, const char* what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Turns the design's name into a path relative to the layout folder: "Shed #2/b" gives
// "Models/Shed _2_b.xml". Slashes are replaced and leading dots dropped, so the file stays
// directly in Models and is not hidden. Names that differ only in replaced characters share one
// file, and DesignAddToLayout then adds to it.
std::string DesignLayoutModelFile(const Design& design) {
  std::string name;
  for (char c : design.name) {
    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // have where char is signed.
    const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' ||
                      c == '_' || c == '.' || c == '(' || c == ')';
    name += keep ? c : '_';
  }
  while (!name.empty() && (name[0] == '.' || name[0] == ' ')) name.erase(0, 1);
  if (name.size() > 64) name.resize(64);
  // Reached by an empty name and by one made only of dots and blanks, such as "...".
  if (name.empty()) name = "Design";
  return "Models/" + name + ".xml";
}

// Returns 0 so that a caller can set its message and leave in one statement; a null message is
// allowed.
static int Refuse(std::string* message, const std::string& what) {
  if (message) *message = "ERROR: " + what;
  return 0;
}

// Runs every check before the first write, so a refused design leaves the layout as it was: the
// folder, the place, the design's own budget, and then the room left beside the models already
// there. The design is then appended to its existing model file or starts a new one. *message is
// set on success too.
int DesignAddToLayout(const Design& design, const std::vector<DesignOverride>& overrides,
                      const char* designFile, const char* layoutFolder, double x, double y,
                      double z, double turnDeg, std::string* message) {
  std::string folder = layoutFolder ? layoutFolder : "";
  if (!folder.empty() && folder.back() != '/') folder += '/';
  struct stat st;
  if (stat((folder + "Layout.slif").c_str(), &st) != 0) {
    return Refuse(message, "'" + folder + "' is no layout folder (it has no Layout.slif)");
  }
  // Infinity and NaN would be printed as words into the GroupTransform, where numbers belong.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(turnDeg)) {
    return Refuse(message, "the place is not a number");
  }
  DesignModel model;
  std::string error;
  if (!DesignModelBuild(design, overrides, designFile, &model, &error)) {
    if (message) *message = error;
    return 0;
  }
  const DesignBudget budget = DesignModelBudget(model, DESIGN_TARGET_LAYOUT);
  const std::string excess = DesignBudgetExcess(budget);
  if (!excess.empty())
    return Refuse(message, "the design is past a layout model's limits: " + excess);

  // What the layout's models already use of the model table, counted from their text (every
  // vertex written counts: an upper bound of the vertices the reader keeps).
  const std::string rel = DesignLayoutModelFile(design);
  const std::string path = folder + rel;
  static const char* const kSets[] = {"Models/", "Models/Set-1/", "Models/Dynamic-x1/",
                                      "Models/Dynamic-x2/"};
  size_t vertices = 0, polygons = 0, groups = 0, setZeroFiles = 0, setZeroLists = 0;
  bool exists = false;
  for (int set = 0; set < 4; set++) {
    // Refilled for each folder, so its entries are valid only within one round; being static, it
    // also makes this function unfit for concurrent calls.
    static FileDef files[64];
    const int n = GetFolderFileDefList(files, 0, 64, folder.c_str(), kSets[set], ".xml");
    for (int i = 0; i < n; i++) {
      std::string text;
      if (!FileText(files[i].path, &text)) continue;
      vertices += CountOf(text, "<Vertex>");
      polygons += CountOf(text, "<VertexList>");
      groups += CountOf(text, "<PolygonList>");
      if (set == 0) {
        setZeroFiles++;
        setZeroLists += CountOf(text, "<PolygonList>");
        // Only the first folder can hold the design's own file, since DesignLayoutModelFile puts
        // it directly under "Models/".
        if (std::string(kSets[0]) + files[i].name + ".xml" == rel) exists = true;
      }
    }
  }
  // Adding to an existing file does not raise the number of files, so this limit matters only for
  // a new one.
  if (!exists && setZeroFiles >= static_cast<size_t>(25)) {
    return Refuse(message, "the layout's Models folder already holds 25 model files, all it reads");
  }
  // Each "<PolygonList>" stands for one placed model and this design brings one more: 999 present
  // still passes, 1000 does not.
  if (setZeroLists + 1 > 1000) {
    return Refuse(message, "the layout's Models folder already places 1000 models, all it reads");
  }
  // The design is added by its elements, not its shared vertices, to match how the files were
  // counted: 8 written vertices add 8 even if only 6 are kept.
  const struct {
    const char* what;
    size_t used, max;
  } rows[] = {{"vertices", vertices + static_cast<size_t>(budget.elements),
               static_cast<size_t>(VERTEX_CAPACITY[MODEL_TABLE])},
              {"polygons", polygons + static_cast<size_t>(budget.polygons),
               static_cast<size_t>(POLYGON_CAPACITY[MODEL_TABLE])},
              {"polygon groups", groups + 1,
               static_cast<size_t>(POLYGON_GROUP_CAPACITY[MODEL_TABLE])}};
  // Stops at the first table that would overflow, unlike DesignBudgetExcess, which lists them all.
  for (const auto& r : rows) {
    if (r.used > r.max) {
      char buf[200];
      std::snprintf(buf, sizeof buf,
                    "the layout's models would hold %zu %s, %zu past the model table's %zu", r.used,
                    r.what, r.used - r.max, r.max);
      return Refuse(message, buf);
    }
  }

  const std::string fresh =
      DesignModelPolygonGeometry(model, design.name.c_str(), x, y, z, turnDeg);
  std::string text;
  if (exists) {
    if (!FileText(path, &text)) return Refuse(message, "'" + path + "' cannot be read");
    // The last closing tag is searched for, so all models already in the file stay in front of the
    // new one.
    const size_t end = text.rfind("</PolygonGeometry>");
    if (end == std::string::npos) return Refuse(message, "'" + path + "' is no model file");
    // Drops the XML declaration, the comment and the opening tag, which the file already has. The
    // rest of the fresh text brings its own closing tag, replacing the one cut off. Placing a
    // design twice thus leaves both copies in one file, each with its own transform.
    const size_t body = fresh.find("<GroupTransform>");
    text = text.substr(0, end) + fresh.substr(body);
  } else {
    text = fresh;
  }
  // The folder must exist first, because the temporary file is created inside it.
  if (!MakeFolders(folder + "Models") || !DesignFileWrite(path, text)) {
    return Refuse(message, "'" + path + "' cannot be written");
  }
  if (message) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " at %.1f,%.1f,%.1f turned %.1f", x, y, z, turnDeg);
    *message = "Placed " + (design.name.empty() ? std::string("the design") : design.name) +
               " in " + path + buf;
  }
  return 1;
}

// The car types are the names of the model files in the shipped library's Trains folder, at most
// CAR_MODEL_LIST_MAX of them. DesignExportCar accepts no other name.
std::vector<std::string> DesignCarTypes() {
  static FileDef files[CAR_MODEL_LIST_MAX];
  const int n = GetFolderFileDefList(files, 0, CAR_MODEL_LIST_MAX, GetLibPath(), "Trains/", ".xml");
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.push_back(files[i].name);
  return out;
}

// Writes the design as the body of one car type into the per-user library, replacing a file
// already there for that type. carType must not be null, as it is compared and joined as a string.
int DesignExportCar(const Design& design, const std::vector<DesignOverride>& overrides,
                    const char* designFile, const char* carType, std::string* message) {
  const std::vector<std::string> types = DesignCarTypes();
  bool known = false;
  std::string list;
  for (const std::string& t : types) {
    // The loop runs on after a match so that the list in the refusal names every type.
    known = known || t == carType;
    list += (list.empty() ? "" : ", ") + t;
  }
  if (!known) {
    return Refuse(message, std::string("'") + carType +
                               "' is no car type drawn from a car model (" + list + ")");
  }
  const char* user = GetUserLibPath();
  if (!user || !user[0]) return Refuse(message, "there is no per-user library folder");
  DesignModel model;
  std::string error;
  if (!DesignModelBuild(design, overrides, designFile, &model, &error)) {
    if (message) *message = error;
    return 0;
  }
  const std::string excess = DesignBudgetExcess(DesignModelBudget(model, DESIGN_TARGET_CAR));
  if (!excess.empty()) return Refuse(message, "the design is past a car model's limits: " + excess);
  // Joined without a slash, so the per-user path has to end in one itself.
  const std::string folder = std::string(user) + "Trains";
  const std::string path = folder + "/" + carType + ".xml";
  // No shift and no turn: a car body is written about its own origin.
  if (!MakeFolders(folder) ||
      !DesignFileWrite(path, DesignModelPolygonGeometry(model, design.name.c_str(), 0, 0, 0, 0))) {
    return Refuse(message, "'" + path + "' cannot be written");
  }
  if (message) *message = "Wrote " + path;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Printing and exchange

// One design unit in real millimetres: the units are HO's (1:87.1), 30.79 to the model inch.
constexpr double DESIGN_UNIT_REAL_MM = 87.1 * 25.4 / 30.79;

int DesignScaleUnitsPerMm(const char* text, double* unitsPerMm) {
  static const struct {
    const char* name;
    double ratio;  // 1 : ratio
  } kScales[] = {{"HO", 87.1}, {"OO", 76.2}, {"TT", 120.0}, {"N", 160.0},
                 {"Z", 220.0}, {"S", 64.0},  {"O", 48.0},   {"G", 22.5}};
  if (!text || !text[0]) return 0;
  for (const auto& s : kScales) {
    if (strcasecmp(s.name, text) == 0) {
      *unitsPerMm = s.ratio / DESIGN_UNIT_REAL_MM;
      return 1;
    }
  }
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Refuses text with no number, anything after the number ("1.2mm"), zero, negative values, NaN
  // and infinity. The result is later used as a divisor.
  if (end == text || *end != '\0' || !(v > 0.0) || !std::isfinite(v)) return 0;
  *unitsPerMm = v;
  return 1;
}

// A surface's triangles as positions only.
static void SurfaceTriangles(const DesignModelSurface& s, std::vector<DesignVertex>* tris) {
  // The triangles are whole DesignVertex records; DesignModelWriteObj reads their normals and
  // texture coordinates as well.
  DesignSurface surface;
  surface.mode = s.mode;
  surface.v = s.v;
  // Callers reuse one vector for surface after surface, so the previous triangles must go.
  tris->clear();
  DesignSurfacesTriangles({surface}, tris);
}

// Finds parts whose surface is not closed, by cancelling each triangle edge against its reverse. A
// tetrahedron's 12 directed edges cancel to none; without one face, 3 remain. An edge that meets
// two shorter ones does not cancel and counts as 3 open. It relies on a part's surfaces standing
// next to each other, the order in which DesignModelBuild adds them.
std::vector<DesignOpenPart> DesignModelOpenParts(const DesignModel& model) {
  std::vector<DesignOpenPart> out;
  size_t i = 0;
  while (i < model.surfaces.size()) {
    const int part = model.surfaces[i].part;
    // Directed edges of the part's triangles, their ends as exact positions; an edge is closed
    // by one edge the other way round.
    std::map<std::array<float, 6>, int> edges;
    std::vector<DesignVertex> tris;
    // This loop moves the outer index on to the next part, which is why the outer loop has no step
    // of its own.
    for (; i < model.surfaces.size() && model.surfaces[i].part == part; i++) {
      SurfaceTriangles(model.surfaces[i], &tris);
      for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        for (int k = 0; k < 3; k++) {
          const float* a = tris[t + static_cast<size_t>(k)].p;
          const float* b = tris[t + static_cast<size_t>((k + 1) % 3)].p;
          // Positions must agree exactly, though the map's ordering treats 0.0 and -0.0 as equal.
          const std::array<float, 6> back = {b[0], b[1], b[2], a[0], a[1], a[2]};
          auto found = edges.find(back);
          if (found != edges.end() && found->second > 0) {
            // Spent entries are erased, so what is left in the map at the end is just the open
            // edges.
            if (--found->second == 0) edges.erase(found);
          } else {
            edges[{a[0], a[1], a[2], b[0], b[1], b[2]}]++;
          }
        }
      }
    }
    // Adds the counts and not the entries, since the same directed edge may be left over more than
    // once.
    int open = 0;
    for (const auto& e : edges) open += e.second;
    if (open > 0) out.push_back({part, open});
  }
  return out;
}

// Writes binary STL: an 80-byte header, a 4-byte triangle count, then 50 bytes per triangle, so
// three triangles make 84 + 150 = 234 bytes. Coordinates are divided by unitsPerMm, which must be
// positive: at HO, 30.79 units become 25.4 mm.
int DesignModelWriteStl(const DesignModel& model, const char* name, double unitsPerMm,
                        const char* path, std::string* error) {
  std::string data(80, ' ');
  const std::string head = std::string("Ferrovane design ") + (name ? name : "") + ", millimetres";
  // Header text is cut or padded with blanks to exactly 80 bytes; any other length would shift
  // everything after it.
  data.replace(0, std::min<size_t>(head.size(), 80), head.substr(0, 80));
  // Triangles are gathered apart from the header because their count has to stand before them.
  std::string body;
  uint32_t count = 0;
  std::vector<DesignVertex> tris;
  for (const DesignModelSurface& s : model.surfaces) {
    SurfaceTriangles(s, &tris);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      float v[12];
      const float* a = tris[t].p;
      const float* b = tris[t + 1].p;
      const float* c = tris[t + 2].p;
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      // The normal comes from the order of the corners, not from the vertices' shading normals, so
      // the rewinding of mirrored parts matters here. A triangle without area gets a zero normal
      // and is still written.
      double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                     u[0] * w[1] - u[1] * w[0]};
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int k = 0; k < 3; k++) v[k] = len > 0.0 ? static_cast<float>(n[k] / len) : 0.0f;
      for (int k = 0; k < 3; k++) {
        v[3 + k] = static_cast<float>(a[k] / unitsPerMm);
        v[6 + k] = static_cast<float>(b[k] / unitsPerMm);
        v[9 + k] = static_cast<float>(c[k] / unitsPerMm);
      }
      body.append(reinterpret_cast<const char*>(v), sizeof v);  // little-endian machines
      // The two-byte attribute field that closes each triangle record.
      body.append(2, '\0');
      count++;
    }
  }
  data.append(reinterpret_cast<const char*>(&count), 4);
  data += body;
  if (!DesignFileWrite(path, data)) {
    if (error) *error = std::string("ERROR: could not write '") + path + "'";
    return 0;
  }
  return 1;
}

// Writes the triangles as Wavefront OBJ with a material file beside it. Positions stay in design
// units, unlike in the STL file.
int DesignModelWriteObj(const DesignModel& model, const char* name, const char* path,
                        std::string* error) {
  std::string mtlPath = path;
  const size_t dot = mtlPath.rfind('.');
  const size_t slash = mtlPath.rfind('/');
  // A dot counts as the start of the extension only after the last slash: "out/shed.obj" becomes
  // "out/shed", while "out.d/shed" keeps its whole path.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) mtlPath.resize(dot);
  mtlPath += ".mtl";
  // The OBJ file names its materials without a folder, so the two files can be moved together.
  const std::string mtlName = slash == std::string::npos ? mtlPath
                                                         : mtlPath.substr(mtlPath.rfind('/') + 1);
  // One material per colour and texture, in the order first used.
  std::vector<std::pair<std::array<float, 3>, std::string>> materials;
  std::string obj = std::string("# Ferrovane design ") + (name ? name : "") +
                    ", design units (HO, about 30.8 to the inch), z up\nmtllib " + mtlName + "\n";
  std::string mtl = std::string("# Materials of the Ferrovane design ") + (name ? name : "") + "\n";
  char buf[256];
  // OBJ numbers vertices from 1 and through the whole file, not anew for each surface.
  size_t base = 1;
  std::vector<DesignVertex> tris;
  for (const DesignModelSurface& s : model.surfaces) {
    const std::array<float, 3> colour = {s.colour[0], s.colour[1], s.colour[2]};
    size_t m = 0;
    // Ends at the matching material or at the size of the list; in the second case m is already
    // the index, and so the name, of the material about to be added.
    while (m < materials.size() &&
           !(materials[m].first == colour && materials[m].second == s.texture))
      m++;
    if (m == materials.size()) {
      materials.push_back({colour, s.texture});
      std::snprintf(buf, sizeof buf, "newmtl colour%zu\nKa %.4f %.4f %.4f\nKd %.4f %.4f %.4f\n", m,
                    colour[0], colour[1], colour[2], colour[0], colour[1], colour[2]);
      mtl += buf;
      // The texture is only noted in a comment line, so the material itself carries just the
      // colour.
      if (!s.texture.empty()) mtl += "# library texture " + s.texture + "\n";
    }
    SurfaceTriangles(s, &tris);
    if (tris.empty()) continue;
    std::snprintf(buf, sizeof buf, "usemtl colour%zu\n", m);
    obj += buf;
    for (const DesignVertex& v : tris) {
      std::snprintf(buf, sizeof buf, "v %.4f %.4f %.4f\nvn %.4f %.4f %.4f\nvt %.4f %.4f\n", v.p[0],
                    v.p[1], v.p[2], v.n[0], v.n[1], v.n[2], v.t[0], v.t[1]);
      obj += buf;
    }
    // Each vertex wrote one v, one vn and one vt line, so a single number serves for all three. A
    // first surface of 6 vertices gives faces 1 2 3 and 4 5 6, and the next surface starts at 7.
    for (size_t t = 0; t < tris.size(); t += 3) {
      std::snprintf(buf, sizeof buf, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", base + t, base + t,
                    base + t, base + t + 1, base + t + 1, base + t + 1, base + t + 2, base + t + 2,
                    base + t + 2);
      obj += buf;
    }
    base += tris.size();
  }
  if (!DesignFileWrite(path, obj) || !DesignFileWrite(mtlPath, mtl)) {
    if (error) *error = std::string("ERROR: could not write '") + path + "' and its materials";
    return 0;
  }
  return 1;
}
