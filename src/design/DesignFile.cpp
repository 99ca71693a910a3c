// DesignFile: design files, their expressions and their evaluation into placed parts.
// Rules that hold: the node list is in document order and every node's parent comes before it;
// attribute texts are kept as written, so a design written and read again is the same design;
// every failure is one "ERROR: <file>:<line>: ..." line and leaves the caller's design as the
// reader found it only when it succeeded (a failed read does not touch *design).
// Costs: reading is linear in the file; an expression is evaluated in one pass over its text;
// parameters are evaluated once each, on first use, so their order in the file is free.
#include "DesignFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "MathUtils.h"

// Indexed by the shape number: DesignShapeByName returns the index of the matching name, and the
// reader, the writer and the error messages index it back. The order must therefore follow the
// SHAPE_ values. The texts are what a file holds in Shape="...", so changing one makes files that
// use the old name fail with "unknown Shape".
const char* const kDesignShapeNames[SHAPE_CNT] = {"Polygon", "Block",    "Cone", "Tube", "Ring",
                                                  "Dome",    "OvalTube", "Rail", "Rock"};

// One row per attribute of a shape: the shape, the attribute's name, how many numbers it holds (0
// marks a list of x y points) and the text used when a part leaves it out. The table decides both
// what NodeFromTag accepts and what ShapeValuesRead evaluates. A new row also needs a branch in
// ShapeValuesRead, or its value is read and dropped.
const DesignShapeAttr kDesignShapeAttrs[] = {
    {SHAPE_POLYGON, "Points", 0, "0 0, 100 0, 100 60, 0 60"},
    {SHAPE_POLYGON, "Height", 1, "0"},
    {SHAPE_BLOCK, "X0", 1, "-50"},
    {SHAPE_BLOCK, "X1", 1, "50"},
    {SHAPE_BLOCK, "Y0", 1, "-30"},
    {SHAPE_BLOCK, "Y1", 1, "30"},
    {SHAPE_BLOCK, "Base", 1, "0"},
    {SHAPE_BLOCK, "Eave", 1, "60"},
    {SHAPE_BLOCK, "Bottom", 1, "0"},
    {SHAPE_BLOCK, "Ridge", 1, "90"},
    {SHAPE_CONE, "Radius0", 1, "30"},
    {SHAPE_CONE, "Radius1", 1, "0"},
    {SHAPE_CONE, "Height", 1, "60"},
    {SHAPE_CONE, "Open", 1, "0"},
    {SHAPE_TUBE, "Inner0", 1, "20"},
    {SHAPE_TUBE, "Inner1", 1, "20"},
    {SHAPE_TUBE, "Outer0", 1, "30"},
    {SHAPE_TUBE, "Outer1", 1, "30"},
    {SHAPE_TUBE, "Height", 1, "60"},
    {SHAPE_RING, "Radius", 1, "40"},
    {SHAPE_RING, "Thickness", 1, "8"},
    {SHAPE_RING, "Sweep", 1, "360"},
    {SHAPE_DOME, "Radius", 1, "30"},
    {SHAPE_DOME, "Height", 1, "30"},
    {SHAPE_DOME, "Open", 1, "0"},
    {SHAPE_OVALTUBE, "Width", 1, "40"},
    {SHAPE_OVALTUBE, "Depth", 1, "30"},
    {SHAPE_OVALTUBE, "Length", 1, "120"},
    {SHAPE_OVALTUBE, "Taper", 1, "0"},
    {SHAPE_RAIL, "Profile", 0, "-2 0, 2 0, 2 6, -2 6"},
    {SHAPE_RAIL, "Length", 1, "200"},
    {SHAPE_RAIL, "Radius", 1, "0"},
    {SHAPE_RAIL, "Angle", 1, "0"},
    {SHAPE_ROCK, "Radius", 3, "40 30 25"},
    {SHAPE_ROCK, "Seed", 1, "1"},
    {SHAPE_ROCK, "Roughness", 1, "0.3"},
};
const int kDesignShapeAttrCnt =
    static_cast<int>(sizeof(kDesignShapeAttrs) / sizeof(kDesignShapeAttrs[0]));

// Attributes that parts take whatever their shape; groups take the same ones except Segments, see
// IsCommonAttr.
const char* const kDesignCommonAttrs[] = {"Name",   "Move",    "Turn",   "Size",
                                          "Colour", "Texture", "Repeat", "Segments"};
// Must match the number of names above, since IsCommonAttr walks the array by this count.
const int kDesignCommonAttrCnt = 8;

// Bounds the recursion between ExprPrimary and ExprSum. The depth goes down again when a
// parenthesis or sign is finished, so it measures nesting and not how many there are: "((1)) +
// ((2))" reaches 2, while 65 open parentheses in a row fail.
constexpr int EXPR_DEPTH_MAX = 64;  // nested parentheses and signs

// A colour word a design may use in place of three numbers. ColourRead copies the first three
// components and leaves the fourth out.
struct NamedColour {
  const char* name;
  const float* rgba;
};
static const NamedColour kColourNames[] = {
    {"WHITE", WHITE},   {"LTGRAY", LTGRAY}, {"GRAY", GRAY},         {"DKGRAY", DKGRAY},
    {"BLACK", BLACK},   {"RED", RED},       {"GREEN", GREEN},       {"BLUE", BLUE},
    {"LTBLUE", LTBLUE}, {"YELLOW", YELLOW}, {"LTYELLOW", LTYELLOW}, {"LTRED", LTRED},
    {"VIOLET", VIOLET}, {"GRASS", GRASS},   {"SAND", SAND},         {"DIRT", DIRT},
    {"SNOW", SNOW},     {"SILT", SILT},
};

// ---------------------------------------------------------------------------------------------
// Small helpers

// The one line of a fault; what a file held is quoted in it, so its control characters
// (line ends among them) become blanks.
static std::string LineError(const char* file, int line, const std::string& what) {
  char head[64];
  std::snprintf(head, sizeof head, ":%d: ", line);
  std::string out = std::string("ERROR: ") + (file ? file : "design") + head + what;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  return out;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a pointer into the node, or null when the attribute is not set. The pointer is good
// until the node's attribute list is changed, for example by DesignNodeSetAttr. An attribute set
// to an empty text is found and differs from a missing one.
const std::string* DesignNodeAttr(const DesignNode& node, const char* name) {
  for (const DesignAttr& a : node.attrs) {
    if (a.name == name) return &a.text;
  }
  return nullptr;
}

// Sets, adds or, with a null text, removes an attribute. An existing one is changed where it
// stands, so the attribute order WriteNodes puts in the file does not move; a new one goes to the
// end. Removing an attribute that is not there does nothing.
void DesignNodeSetAttr(DesignNode* node, const char* name, const char* text) {
  for (size_t i = 0; i < node->attrs.size(); i++) {
    if (node->attrs[i].name != name) continue;
    if (text) {
      node->attrs[i].text = text;
    } else {
      node->attrs.erase(node->attrs.begin() + static_cast<long>(i));
    }
    return;
  }
  if (text) node->attrs.push_back({name, text});
}

// Looks up by shape and name together, because names such as Height, Radius and Length belong to
// several shapes with their own defaults and counts. Null means the shape has no such attribute of
// its own.
const DesignShapeAttr* DesignShapeAttrFind(int shape, const char* name) {
  for (int i = 0; i < kDesignShapeAttrCnt; i++) {
    if (kDesignShapeAttrs[i].shape == shape && std::strcmp(kDesignShapeAttrs[i].name, name) == 0)
      return &kDesignShapeAttrs[i];
  }
  return nullptr;
}

// The comparison is exact, upper and lower case included; -1 means no shape has the name.
int DesignShapeByName(const char* name) {
  for (int s = 0; s < SHAPE_CNT; s++) {
    if (std::strcmp(kDesignShapeNames[s], name) == 0) return s;
  }
  return -1;
}

// Returns the index one past the node's last descendant, so the subtree is [node, end). This rests
// on document order: descendants follow their group without a gap, and a parent's index is below
// its child's. With parents -1, 0, 0, 2, -1 the subtree of node 0 ends at 4 and that of node 2
// also ends at 4.
int DesignSubtreeEnd(const Design& design, int node) {
  const int n = static_cast<int>(design.nodes.size());
  int end = node + 1;
  while (end < n) {
    // A node belongs to the subtree when one of its ancestors is the node.
    int p = design.nodes[end].parent;
    while (p > node) p = design.nodes[p].parent;
    // The climb stops at the first ancestor that is not after the node. If that is the node
    // itself, the entry is inside; a smaller index or -1 means the subtree has ended.
    if (p != node) break;
    end++;
  }
  return end;
}

// Segments is refused on a group because it is read per part and is not handed down, unlike
// colour, texture and repeat.
static bool IsCommonAttr(const std::string& name, int group) {
  for (int i = 0; i < kDesignCommonAttrCnt; i++) {
    if (name == kDesignCommonAttrs[i]) return !(group && name == "Segments");
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Expressions

struct ExprContext {
  const Design* design;
  std::vector<double>* values;
  std::vector<int>* state;  // 0 not yet, 1 being evaluated, 2 done
  const std::vector<DesignOverride>* overrides;
  std::string error;
  int errorLine;  // the line of a parameter whose value failed, 0 for the text itself
};

static int ParamEvaluate(ExprContext* ctx, int index);

// The reading position in one expression text. p and end point into the caller's string, which
// must stay alive and unchanged while it is read. Each parameter's text gets its own reader and so
// its own depth count.
struct ExprReader {
  const char* p;
  const char* end;
  ExprContext* ctx;
  int depth;
};

static void ExprSkipBlanks(ExprReader* r) {
  while (r->p < r->end && IsBlank(*r->p)) r->p++;
}

// Keeps the first message: the innermost reader meets the fault first, and what its callers would
// add on the way out must not replace it. Returning 0 lets a caller fail in one statement.
static int ExprFail(ExprReader* r, const std::string& what) {
  if (r->ctx->error.empty()) r->ctx->error = what;
  return 0;
}

// Declared ahead because the grammar is circular: a sum is made of products, a product of
// primaries, and a primary may be a sum in parentheses.
static int ExprSum(ExprReader* r, double* out);

// Reads an unsigned number; signs belong to ExprPrimary. Digits are needed on at least one side of
// the point, so "5.", ".5" and "5" are taken and "." is not.
static int ExprNumber(ExprReader* r, double* out) {
  const char* s = r->p;
  int digits = 0;
  while (r->p < r->end && std::isdigit(static_cast<unsigned char>(*r->p))) r->p++, digits++;
  if (r->p < r->end && *r->p == '.') {
    r->p++;
    while (r->p < r->end && std::isdigit(static_cast<unsigned char>(*r->p))) r->p++, digits++;
  }
  if (digits == 0) return ExprFail(r, "a number is expected at '" + std::string(s, r->end) + "'");
  if (r->p < r->end && (*r->p == 'e' || *r->p == 'E')) {
    const char* e = r->p + 1;
    // The exponent is taken only when a digit follows, with or without a sign. In "2e" the number
    // ends at 2, and the left-over 'e' is reported by ExprText as unexpected.
    if (e < r->end && (*e == '+' || *e == '-')) e++;
    if (e < r->end && std::isdigit(static_cast<unsigned char>(*e))) {
      while (e < r->end && std::isdigit(static_cast<unsigned char>(*e))) e++;
      r->p = e;
    }
  }
  // Copied into a string of its own so that strtod sees just the characters accepted above and a
  // terminating zero.
  const std::string text(s, r->p);
  *out = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(*out)) return ExprFail(r, "the number " + text + " is too large");
  return 1;
}

// Reads one operand: a parenthesised sum, a signed operand, a $parameter or a number. A sign takes
// just the next operand, so "-2 * 3" is (-2) * 3 and "2 * -3" works as well.
static int ExprPrimary(ExprReader* r, double* out) {
  ExprSkipBlanks(r);
  if (r->p >= r->end) return ExprFail(r, "a value is missing");
  const char c = *r->p;
  if (c == '(') {
    if (++r->depth > EXPR_DEPTH_MAX) return ExprFail(r, "the expression nests too deep");
    r->p++;
    if (!ExprSum(r, out)) return 0;
    ExprSkipBlanks(r);
    if (r->p >= r->end || *r->p != ')') return ExprFail(r, "a ')' is missing");
    r->p++;
    r->depth--;
    return 1;
  }
  if (c == '-' || c == '+') {
    if (++r->depth > EXPR_DEPTH_MAX) return ExprFail(r, "the expression nests too deep");
    r->p++;
    if (!ExprPrimary(r, out)) return 0;
    if (c == '-') *out = -*out;
    r->depth--;
    return 1;
  }
  if (c == '$' || std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    const int dollar = c == '$';
    if (dollar) r->p++;
    const char* s = r->p;
    while (r->p < r->end && (std::isalnum(static_cast<unsigned char>(*r->p)) || *r->p == '_'))
      r->p++;
    const std::string name(s, r->p);
    if (name.empty()) return ExprFail(r, "a parameter name is missing after '$'");
    // A bare word fails here, and the message shows the spelling with '$', which is the likely
    // slip.
    if (!dollar)
      return ExprFail(r, "unknown name '" + name + "' (parameters are written $" + name + ")");
    const std::vector<DesignParam>& params = r->ctx->design->params;
    for (size_t i = 0; i < params.size(); i++) {
      if (params[i].name != name) continue;
      // The parameter is evaluated on first use, so a formula may name a parameter that stands
      // later in the file. A failure in it has already left its message and line in the context.
      if (!ParamEvaluate(r->ctx, static_cast<int>(i))) return 0;
      *out = (*r->ctx->values)[i];
      return 1;
    }
    return ExprFail(r, "unknown parameter '$" + name + "'");
  }
  return ExprNumber(r, out);
}

// Multiplies and divides from left to right: "8 / 4 * 2" is 4. The loop returns at the first
// character that is neither operator and leaves it for ExprSum, a closing parenthesis or the end
// check in ExprText.
static int ExprProduct(ExprReader* r, double* out) {
  if (!ExprPrimary(r, out)) return 0;
  for (;;) {
    ExprSkipBlanks(r);
    if (r->p >= r->end || (*r->p != '*' && *r->p != '/')) return 1;
    const char op = *r->p++;
    double rhs = 0.0;
    if (!ExprPrimary(r, &rhs)) return 0;
    // Tested before the division, so that a zero divisor gets its own message and not the one
    // about a value that is too large.
    if (op == '/' && rhs == 0.0) return ExprFail(r, "division by zero");
    *out = op == '*' ? *out * rhs : *out / rhs;
    if (!std::isfinite(*out)) return ExprFail(r, "the value is too large");
  }
}

// Adds and subtracts from left to right over whole products: "10 - 4 - 3" is 3 and "2 + 3 * 4" is
// 14, as ExprProduct has consumed "3 * 4" before the addition.
static int ExprSum(ExprReader* r, double* out) {
  if (!ExprProduct(r, out)) return 0;
  for (;;) {
    ExprSkipBlanks(r);
    if (r->p >= r->end || (*r->p != '+' && *r->p != '-')) return 1;
    const char op = *r->p++;
    double rhs = 0.0;
    if (!ExprProduct(r, &rhs)) return 0;
    *out = op == '+' ? *out + rhs : *out - rhs;
    if (!std::isfinite(*out)) return ExprFail(r, "the value is too large");
  }
}

// Evaluates the whole text as one expression.
static int ExprText(ExprContext* ctx, const std::string& text, double* out) {
  ExprReader r{text.data(), text.data() + text.size(), ctx, 0};
  if (!ExprSum(&r, out)) return 0;
  // Anything but blanks after a complete expression is a fault. Without this check "1 2" would
  // quietly count as 1.
  ExprSkipBlanks(&r);
  if (r.p != r.end) return ExprFail(&r, "unexpected '" + std::string(r.p, r.end) + "'");
  return 1;
}

// Evaluates a parameter once and keeps its value. The state goes from 0 to 1 before the formula is
// read and to 2 when the value is stored; meeting state 1 again means the formula led back to
// itself, as with a = "$b" and b = "$a".
static int ParamEvaluate(ExprContext* ctx, int index) {
  int& state = (*ctx->state)[index];
  if (state == 2) return 1;
  const DesignParam& param = ctx->design->params[index];
  if (state == 1) {
    ctx->error = "parameter '$" + param.name + "' depends on itself";
    ctx->errorLine = param.line;
    return 0;
  }
  // An override takes the place of the formula, which is then not read at all, so a fault in the
  // formula or a loop through it does not show. The first override with the name counts, and one
  // that names no parameter has no effect.
  for (const DesignOverride& o : *ctx->overrides) {
    if (o.name == param.name) {
      (*ctx->values)[index] = o.value;
      state = 2;
      return 1;
    }
  }
  state = 1;
  double v = 0.0;
  if (!ExprText(ctx, param.value, &v)) {
    // A line already set belongs to a parameter further in, which has put its own name in the
    // message. Outer parameters then leave both alone, so the report points at the formula that
    // really holds the fault.
    if (ctx->errorLine == 0) {
      ctx->errorLine = param.line;
      ctx->error = "parameter '" + param.name + "': " + ctx->error;
    }
    return 0;
  }
  (*ctx->values)[index] = v;
  state = 2;
  return 1;
}

// Evaluates one text against parameter values that are already known. All states are set to 2, so
// no formula is read and no override is needed. Values missing from params count as 0. On failure
// *value may hold the part worked out so far, so callers should look at the result first.
int DesignExprEval(const std::string& text, const Design& design, const std::vector<double>& params,
                   double* value, std::string* error) {
  std::vector<double> values = params;
  values.resize(design.params.size(), 0.0);
  std::vector<int> state(design.params.size(), 2);
  const std::vector<DesignOverride> none;
  ExprContext ctx{&design, &values, &state, &none, "", 0};
  if (ExprText(&ctx, text, value)) return 1;
  if (error) *error = ctx.error;
  return 0;
}

// Splits at blanks (or commas) outside parentheses; empty pieces are dropped.
static std::vector<std::string> SplitTop(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : text) {
    if (c == '(') depth++;
    if (c == ')') depth--;
    // Parentheses keep an expression with blanks together: "(1 + 2) 3" splits into "(1 + 2)" and
    // "3", while "1 + 2 3" makes four pieces.
    const bool cut = depth == 0 && (sep == ' ' ? IsBlank(c) : c == sep);
    if (cut) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  // Pieces cut at commas may keep blanks around them, as in "0 0, 100 0"; pieces cut at blanks
  // have none.
  if (sep != ' ') {
    for (std::string& s : out) {
      size_t a = 0, b = s.size();
      while (a < b && IsBlank(s[a])) a++;
      while (b > a && IsBlank(s[b - 1])) b--;
      s = s.substr(a, b - a);
    }
  }
  return out;
}

// Reads cnt numbers (blank-separated) of an attribute; accepts fewer where allowFewer says
// how many may stand for all (1 for a uniform scale).
static int NumbersRead(ExprContext* ctx, const std::string& name, const std::string& text,
                       double* out, int cnt, int allowOne) {
  // A single number is one expression and may hold blanks freely, as in "$w / 2 + 5". With several
  // numbers the blanks separate them, so an expression among them needs parentheses.
  const std::vector<std::string> pieces = cnt == 1 ? std::vector<std::string>{text}
                                                   : SplitTop(text, ' ');
  const int n = static_cast<int>(pieces.size());
  if (n != cnt && !(allowOne && n == 1)) {
    char what[160];
    std::snprintf(what, sizeof what,
                  "%s holds %d number%s, not %d (an expression among several "
                  "numbers is written in parentheses)",
                  name.c_str(), cnt, cnt == 1 ? "" : "s", n);
    ctx->error = what;
    return 0;
  }
  for (int i = 0; i < n; i++) {
    if (!ExprText(ctx, pieces[i], &out[i])) {
      // Puts the attribute's name before the message, since the expression reader does not know
      // whose text it was given.
      ctx->error = name + ": " + ctx->error;
      return 0;
    }
  }
  // A single number given for all is repeated: Size "2" becomes 2 2 2. When all the numbers were
  // given, the loop does nothing.
  for (int i = n; i < cnt; i++) out[i] = out[0];
  return 1;
}

// Splits at commas first and then each point at blanks, so "0 0, 100 0" gives two points of two
// numbers. The point's number, counted from 1, goes into the name so that a message says which one
// is wrong.
static int PointsRead(ExprContext* ctx, const std::string& name, const std::string& text,
                      std::vector<std::array<double, 2>>* out) {
  const std::vector<std::string> pts = SplitTop(text, ',');
  if (pts.size() > static_cast<size_t>(DESIGN_POINT_MAX)) {
    ctx->error = name + " holds more than " + std::to_string(DESIGN_POINT_MAX) + " points";
    return 0;
  }
  out->clear();
  for (size_t i = 0; i < pts.size(); i++) {
    double xy[2];
    if (!NumbersRead(ctx, name + " point " + std::to_string(i + 1), pts[i], xy, 2, 0)) return 0;
    out->push_back({xy[0], xy[1]});
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Evaluation

static void MatIdentity(double* m) {
  // The diagonal of a 4 by 4 matrix lies at 0, 5, 10 and 15.
  for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// r = a * b (column-major).
static void MatMul(const double* a, const double* b, double* r) {
  // The product is built in a local array, so r may be the same matrix as a or b.
  double t[16];
  for (int c = 0; c < 4; c++) {
    for (int row = 0; row < 4; row++) {
      double s = 0.0;
      for (int k = 0; k < 4; k++) s += a[k * 4 + row] * b[c * 4 + k];
      t[c * 4 + row] = s;
    }
  }
  std::memcpy(r, t, sizeof t);
}

// Move * Rz * Ry * Rx * Size: the shape is scaled, turned about x, then y, then z, then moved.
static void MatLocal(const double* move, const double* turn, const double* size, double* m) {
  double r[16], t[16];
  MatIdentity(m);
  // Size goes on the diagonal first. Each rotation is then multiplied in from the left and so acts
  // after what is already there.
  for (int i = 0; i < 3; i++) m[i * 5] = size[i];
  for (int axis = 0; axis < 3; axis++) {
    const double a = turn[axis] * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    MatIdentity(r);
    // u and v are the two axes that the turn mixes, in cyclic order, which makes positive angles
    // turn u towards v. For z (axis 2) they are x and y: a turn by 90 takes (1, 0, 0) to (0, 1,
    // 0).
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    r[u * 4 + u] = c;
    r[u * 4 + v] = s;
    r[v * 4 + u] = -s;
    r[v * 4 + v] = c;
    MatMul(r, m, t);
    std::memcpy(m, t, sizeof t);
  }
  // The matrix holds no translation up to here, so the move can be written straight into the last
  // column. It is neither scaled nor turned by the node's own Size and Turn, but by those of the
  // groups above it.
  m[12] = move[0];
  m[13] = move[1];
  m[14] = move[2];
}

// A text that starts with a letter is a colour name, matched without regard to case; anything else
// is three numbers. "$r $g $b" starts with '$' and so takes the number path.
static int ColourRead(ExprContext* ctx, const std::string& text, float* rgb) {
  size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) a++;
  while (b > a && IsBlank(text[b - 1])) b--;
  const std::string word = text.substr(a, b - a);
  if (!word.empty() && std::isalpha(static_cast<unsigned char>(word[0]))) {
    for (const NamedColour& nc : kColourNames) {
      if (strcasecmp(nc.name, word.c_str()) == 0) {
        for (int i = 0; i < 3; i++) rgb[i] = nc.rgba[i];
        return 1;
      }
    }
    ctx->error = "Colour '" + word + "' is no colour name (WHITE, GRAY, RED ... or \"r g b\")";
    return 0;
  }
  double v[3];
  if (!NumbersRead(ctx, "Colour", text, v, 3, 0)) return 0;
  for (int i = 0; i < 3; i++) {
    // Out-of-range components are refused and not clamped, so a formula that leaves the range is
    // reported.
    if (v[i] < 0.0 || v[i] > 1.0) {
      ctx->error = "Colour components lie between 0 and 1";
      return 0;
    }
    rgb[i] = static_cast<float>(v[i]);
  }
  return 1;
}

// "Cars/BoxCar1/Side" or "Textures/Cars/BoxCar1/Side.raw" -> the library path.
static int TextureRead(ExprContext* ctx, const std::string& text, std::string* path) {
  std::string t = text;
  // An empty text removes the texture inherited from a group, which is how one part of a textured
  // group can be left plain.
  if (t.empty()) {
    path->clear();
    return 1;
  }
  for (char c : t) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
          c == '.' || c == ' ')) {
      ctx->error = "Texture '" + text + "' holds a character no texture name has";
      return 0;
    }
  }
  // Keeps the name relative to the library: neither a parent folder nor an absolute path is taken.
  if (t.find("..") != std::string::npos || t[0] == '/') {
    ctx->error = "Texture '" + text + "' is not a library texture name";
    return 0;
  }
  if (t.compare(0, 9, "Textures/") != 0) t = "Textures/" + t;
  if (t.size() < 4 || t.compare(t.size() - 4, 4, ".raw") != 0) t += ".raw";
  *path = t;
  return 1;
}

// What a node hands down to its children: the placement in design coordinates and the colour,
// texture and repeat in force. hasColour tells a colour set in the file from the default grey;
// DesignEvaluate needs the difference for textured parts.
struct NodeState {
  double matrix[16];
  float colour[3];
  int hasColour;
  std::string texture;
  double repeat[2];
};

// Fills the part's fields from the shape's rows in the attribute table. Defaults are texts that go
// through the same readers as the file's own values, so both follow one path. The branches go by
// attribute name, and a name shared by several shapes, such as Height, sets the same field for all
// of them.
static int ShapeValuesRead(ExprContext* ctx, const DesignNode& node, DesignPart* part) {
  for (int i = 0; i < kDesignShapeAttrCnt; i++) {
    const DesignShapeAttr& sa = kDesignShapeAttrs[i];
    if (sa.shape != node.shape) continue;
    const std::string* own = DesignNodeAttr(node, sa.name);
    const std::string text = own ? *own : std::string(sa.def);
    const std::string name = sa.name;
    if (sa.cnt == 0) {
      if (!PointsRead(ctx, name, text, &part->points)) return 0;
      continue;
    }
    double v[3] = {0, 0, 0};
    if (!NumbersRead(ctx, name, text, v, sa.cnt, 0)) return 0;
    const int s = node.shape;
    // Radius is three numbers for a rock and one for the other shapes that have it, so the rock is
    // picked out before the chain reaches the general Radius branch.
    if (s == SHAPE_ROCK && name == "Radius") {
      for (int k = 0; k < 3; k++) part->rockRadius[k] = v[k];
    } else if (name == "Height") {
      part->height = v[0];
    } else if (name == "X0") {
      part->x0 = v[0];
    } else if (name == "X1") {
      part->x1 = v[0];
    } else if (name == "Y0") {
      part->y0 = v[0];
    } else if (name == "Y1") {
      part->y1 = v[0];
    } else if (name == "Base") {
      part->base = v[0];
    } else if (name == "Eave") {
      part->eave = v[0];
    } else if (name == "Bottom") {
      part->bottom = v[0];
    } else if (name == "Ridge") {
      part->ridge = v[0];
    } else if (name == "Radius0") {
      part->radius0 = v[0];
    } else if (name == "Radius1") {
      part->radius1 = v[0];
    } else if (name == "Open") {
      // Any value but 0 counts as open.
      part->open = v[0] != 0.0;
    } else if (name == "Inner0") {
      part->inner0 = v[0];
    } else if (name == "Inner1") {
      part->inner1 = v[0];
    } else if (name == "Outer0") {
      part->outer0 = v[0];
    } else if (name == "Outer1") {
      part->outer1 = v[0];
    } else if (name == "Radius") {
      part->radius = v[0];
    } else if (name == "Thickness") {
      part->thickness = v[0];
    } else if (name == "Sweep") {
      part->sweep = v[0];
    } else if (name == "Width") {
      part->width = v[0];
    } else if (name == "Depth") {
      part->depth = v[0];
    } else if (name == "Length") {
      part->length = v[0];
    } else if (name == "Taper") {
      part->taper = v[0];
    } else if (name == "Angle") {
      part->angle = v[0];
    } else if (name == "Seed") {
      part->seed = v[0];
    } else if (name == "Roughness") {
      part->roughness = v[0];
    }
  }
  return 1;
}

// Evaluates one node into its state (matrix, colour, texture) from its parent's.
static int NodeEvaluate(ExprContext* ctx, const DesignNode& node, const NodeState* parent,
                        NodeState* st) {
  double move[3] = {0, 0, 0}, turn[3] = {0, 0, 0}, size[3] = {1, 1, 1};
  if (const std::string* t = DesignNodeAttr(node, "Move")) {
    if (!NumbersRead(ctx, "Move", *t, move, 3, 0)) return 0;
  }
  if (const std::string* t = DesignNodeAttr(node, "Turn")) {
    if (!NumbersRead(ctx, "Turn", *t, turn, 3, 0)) return 0;
  }
  if (const std::string* t = DesignNodeAttr(node, "Size")) {
    if (!NumbersRead(ctx, "Size", *t, size, 3, 1)) return 0;
    // A zero factor would flatten the shape and leave a matrix that cannot be inverted. Negative
    // factors are taken and mirror the shape.
    if (size[0] == 0.0 || size[1] == 0.0 || size[2] == 0.0) {
      ctx->error = "Size may not be 0";
      return 0;
    }
  }
  double local[16];
  MatLocal(move, turn, size, local);
  if (parent) {
    // The parent's matrix stands on the left, so a child is placed in its group's coordinates and
    // a group's move, turn and size carry everything inside it.
    MatMul(parent->matrix, local, st->matrix);
    std::memcpy(st->colour, parent->colour, sizeof st->colour);
    st->hasColour = parent->hasColour;
    st->texture = parent->texture;
    st->repeat[0] = parent->repeat[0];
    st->repeat[1] = parent->repeat[1];
  } else {
    std::memcpy(st->matrix, local, sizeof local);
    st->colour[0] = st->colour[1] = st->colour[2] = 0.75f;
    st->hasColour = 0;
    st->texture.clear();
    st->repeat[0] = st->repeat[1] = 1.0;
  }
  if (const std::string* t = DesignNodeAttr(node, "Colour")) {
    if (!ColourRead(ctx, *t, st->colour)) return 0;
    st->hasColour = 1;
  }
  if (const std::string* t = DesignNodeAttr(node, "Texture")) {
    if (!TextureRead(ctx, *t, &st->texture)) return 0;
    // A repeat inherited from a group was meant for the group's texture, so a new texture starts
    // again at 1. Repeat is read after this and can set its own value on the same node.
    st->repeat[0] = st->repeat[1] = 1.0;
  }
  if (const std::string* t = DesignNodeAttr(node, "Repeat")) {
    if (!NumbersRead(ctx, "Repeat", *t, st->repeat, 2, 1)) return 0;
  }
  return 1;
}

// Evaluates all parameters first and then the nodes in order, so by the time a node's text names a
// parameter its value is ready. The result is built in a local object and copied at the end; on
// failure *out keeps what it held.
int DesignEvaluate(const Design& design, const std::vector<DesignOverride>& overrides,
                   const char* file, DesignEvaluated* out, std::string* error) {
  DesignEvaluated result;
  result.params.assign(design.params.size(), 0.0);
  std::vector<int> state(design.params.size(), 0);
  ExprContext ctx{&design, &result.params, &state, &overrides, "", 0};
  for (size_t i = 0; i < design.params.size(); i++) {
    const DesignParam& p = design.params[i];
    if (!ParamEvaluate(&ctx, static_cast<int>(i))) {
      if (error) *error = LineError(file, ctx.errorLine ? ctx.errorLine : p.line, ctx.error);
      return 0;
    }
    // Min and Max are evaluated here to report texts that do not work out. Their values are
    // dropped, and the parameter is not held to them at this point.
    for (const std::string* bound : {&p.min, &p.max}) {
      if (bound->empty()) continue;
      double v = 0.0;
      ctx.errorLine = 0;
      if (!ExprText(&ctx, *bound, &v)) {
        if (error) {
          *error = LineError(file, ctx.errorLine ? ctx.errorLine : p.line,
                             "parameter '" + p.name + "' " + (bound == &p.min ? "Min" : "Max") +
                                 ": " + ctx.error);
        }
        return 0;
      }
    }
  }
  // One state per node, indexed like design.nodes. Parents come before their children in the list,
  // so a parent's state is complete when a child reads it.
  std::vector<NodeState> states(design.nodes.size());
  for (size_t i = 0; i < design.nodes.size(); i++) {
    const DesignNode& node = design.nodes[i];
    const NodeState* parent = node.parent >= 0 ? &states[static_cast<size_t>(node.parent)]
                                               : nullptr;
    // ExprFail keeps a message that is already there, so each node has to start with none.
    ctx.error.clear();
    ctx.errorLine = 0;
    if (!NodeEvaluate(&ctx, node, parent, &states[i])) {
      if (error) *error = LineError(file, ctx.errorLine ? ctx.errorLine : node.line, ctx.error);
      return 0;
    }
    // A group yields no part of its own; its effect is in the state its children read.
    if (node.group) continue;
    DesignPart part;
    part.node = static_cast<int>(i);
    part.shape = node.shape;
    part.line = node.line;
    if (!ShapeValuesRead(&ctx, node, &part)) {
      if (error) *error = LineError(file, ctx.errorLine ? ctx.errorLine : node.line, ctx.error);
      return 0;
    }
    if (const std::string* t = DesignNodeAttr(node, "Segments")) {
      double v = 0.0;
      if (!NumbersRead(&ctx, "Segments", *t, &v, 1, 0)) {
        if (error) *error = LineError(file, ctx.errorLine ? ctx.errorLine : node.line, ctx.error);
        return 0;
      }
      // Written as a negated range test so that a value which compares false with everything is
      // refused too. Rounding comes afterwards: 8.5 becomes 9.
      if (!(v >= DESIGN_SEGMENTS_MIN && v <= DESIGN_SEGMENTS_MAX)) {
        if (error) {
          *error = LineError(file, node.line,
                             "Segments lies between " + std::to_string(DESIGN_SEGMENTS_MIN) +
                                 " and " + std::to_string(DESIGN_SEGMENTS_MAX));
        }
        return 0;
      }
      part.segments = static_cast<int>(std::lround(v));
    }
    std::memcpy(part.matrix, states[i].matrix, sizeof part.matrix);
    std::memcpy(part.colour, states[i].colour, sizeof part.colour);
    // A texture is multiplied by the colour: a textured part that sets no colour shows the
    // texture as it is.
    if (!states[i].hasColour && !states[i].texture.empty()) {
      part.colour[0] = part.colour[1] = part.colour[2] = 1.0f;
    }
    part.texture = states[i].texture;
    part.repeat[0] = states[i].repeat[0];
    part.repeat[1] = states[i].repeat[1];
    result.parts.push_back(part);
  }
  *out = result;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct XmlReader {
  const std::string* text;
  size_t pos;
  int line;
  const char* file;
  std::string error;
};

// Keeps the first fault, so a caller may add its general message after a failed XmlNextTag without
// hiding the precise one.
static int XmlFail(XmlReader* x, int line, const std::string& what) {
  if (x->error.empty()) x->error = LineError(x->file, line, what);
  return 0;
}

// Stops at the end of the text, so pos does not pass its size. The compare calls in XmlSkipMisc
// depend on that, as std::string::compare throws for a start beyond the end.
static void XmlAdvance(XmlReader* x, size_t to) {
  const std::string& t = *x->text;
  for (; x->pos < to && x->pos < t.size(); x->pos++) {
    if (t[x->pos] == '\n') x->line++;
  }
}

// Skips blanks, comments, declarations and processing instructions; 0 on an unclosed one.
static int XmlSkipMisc(XmlReader* x) {
  const std::string& t = *x->text;
  for (;;) {
    while (x->pos < t.size() && IsBlank(t[x->pos])) XmlAdvance(x, x->pos + 1);
    if (t.compare(x->pos, 4, "<!--") == 0) {
      const size_t e = t.find("-->", x->pos + 4);
      if (e == std::string::npos) return XmlFail(x, x->line, "a comment is not closed");
      XmlAdvance(x, e + 3);
    } else if (t.compare(x->pos, 2, "<?") == 0 || t.compare(x->pos, 2, "<!") == 0) {
      // A document type may hold declarations of its own in brackets.
      size_t e = t.find('>', x->pos);
      const size_t bracket = t.find('[', x->pos);
      // The first '>' may close a declaration inside the brackets and not the document type
      // itself, so the search moves on to "]>". The increment puts e on the '>', as in the plain
      // case.
      if (t.compare(x->pos, 2, "<!") == 0 && bracket != std::string::npos && bracket < e) {
        e = t.find("]>", bracket);
        if (e != std::string::npos) e++;
      }
      if (e == std::string::npos) return XmlFail(x, x->line, "a declaration is not closed");
      XmlAdvance(x, e + 1);
    } else {
      return 1;
    }
  }
}

// Turns entities into characters. Numbered ones are taken for printable ASCII alone: "&#65;" and
// "&#x41;" both give 'A', while "&#10;" is refused. Other bytes of the value are copied as they
// are, so UTF-8 text passes through unchanged.
static int XmlDecode(XmlReader* x, const std::string& raw, std::string* out) {
  out->clear();
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] != '&') {
      *out += raw[i];
      continue;
    }
    const size_t semi = raw.find(';', i);
    // A ';' far away belongs to later text and not to this '&'; the longest entity taken has nine
    // characters between the two.
    if (semi == std::string::npos || semi - i > 10)
      return XmlFail(x, x->line, "a '&' is not an entity");
    const std::string ent = raw.substr(i + 1, semi - i - 1);
    if (ent == "amp") *out += '&';
    else if (ent == "lt") *out += '<';
    else if (ent == "gt") *out += '>';
    else if (ent == "quot") *out += '"';
    else if (ent == "apos") *out += '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      const long code = ent[1] == 'x' ? std::strtol(ent.c_str() + 2, nullptr, 16)
                                      : std::strtol(ent.c_str() + 1, nullptr, 10);
      if (code < 32 || code > 126)
        return XmlFail(x, x->line, "the character &" + ent + "; is not taken");
      *out += static_cast<char>(code);
    } else {
      return XmlFail(x, x->line, "unknown entity &" + ent + ";");
    }
    // Moves to the ';', and the loop's own step goes past it.
    i = semi;
  }
  return 1;
}

// One tag as it stands in the file, with attribute values decoded. An element with content arrives
// as an opening and a closing tag, and DesignReadText matches the two.
struct XmlTag {
  std::string name;
  std::vector<DesignAttr> attrs;
  int closing;      // </name>
  int selfClosing;  // <name ... />
  int line;
};

static bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' ||
         c == '.';
}

// Reads the next tag; 0 at the end of the text (error empty) or on a fault.
static int XmlNextTag(XmlReader* x, XmlTag* tag) {
  const std::string& t = *x->text;
  if (!XmlSkipMisc(x)) return 0;
  if (x->pos >= t.size()) return 0;
  // Designs keep everything in attributes, so text between tags is a fault. The quoted piece is
  // cut to 20 characters to keep the message short.
  if (t[x->pos] != '<') {
    const size_t e = t.find('<', x->pos);
    std::string word = t.substr(x->pos, (e == std::string::npos ? t.size() : e) - x->pos);
    if (word.size() > 20) word = word.substr(0, 20) + "...";
    return XmlFail(x, x->line, "text '" + word + "' outside any attribute");
  }
  tag->line = x->line;
  tag->attrs.clear();
  tag->closing = tag->selfClosing = 0;
  XmlAdvance(x, x->pos + 1);
  if (x->pos < t.size() && t[x->pos] == '/') {
    tag->closing = 1;
    XmlAdvance(x, x->pos + 1);
  }
  const size_t s = x->pos;
  while (x->pos < t.size() && IsNameChar(t[x->pos])) XmlAdvance(x, x->pos + 1);
  tag->name = t.substr(s, x->pos - s);
  if (tag->name.empty()) return XmlFail(x, tag->line, "a tag has no name");
  for (;;) {
    while (x->pos < t.size() && IsBlank(t[x->pos])) XmlAdvance(x, x->pos + 1);
    if (x->pos >= t.size())
      return XmlFail(x, tag->line, "the tag <" + tag->name + "> is not closed");
    const char c = t[x->pos];
    if (c == '>') {
      XmlAdvance(x, x->pos + 1);
      return 1;
    }
    // A closing tag does not match here, so "</Group/>" falls through to the message below.
    if (c == '/' && x->pos + 1 < t.size() && t[x->pos + 1] == '>' && !tag->closing) {
      tag->selfClosing = 1;
      XmlAdvance(x, x->pos + 2);
      return 1;
    }
    if (tag->closing) return XmlFail(x, x->line, "the closing tag </" + tag->name + "> holds more");
    const size_t ns = x->pos;
    while (x->pos < t.size() && IsNameChar(t[x->pos])) XmlAdvance(x, x->pos + 1);
    const std::string name = t.substr(ns, x->pos - ns);
    if (name.empty())
      return XmlFail(x, x->line, std::string("unexpected '") + c + "' in <" + tag->name + ">");
    while (x->pos < t.size() && IsBlank(t[x->pos])) XmlAdvance(x, x->pos + 1);
    if (x->pos >= t.size() || t[x->pos] != '=')
      return XmlFail(x, x->line, "attribute " + name + " has no value");
    XmlAdvance(x, x->pos + 1);
    while (x->pos < t.size() && IsBlank(t[x->pos])) XmlAdvance(x, x->pos + 1);
    if (x->pos >= t.size() || (t[x->pos] != '"' && t[x->pos] != '\''))
      return XmlFail(x, x->line, "the value of " + name + " is not quoted");
    const char quote = t[x->pos];
    const size_t e = t.find(quote, x->pos + 1);
    if (e == std::string::npos)
      return XmlFail(x, x->line, "the value of " + name + " is not closed");
    // Remembered before moving past the value, which may span several lines.
    const int valueLine = x->line;
    const std::string raw = t.substr(x->pos + 1, e - x->pos - 1);
    // Checked on the raw text, so "&lt;" is still accepted. A forgotten closing quote lets the
    // value run on into the next tag, and this usually catches it.
    if (raw.find('<') != std::string::npos)
      return XmlFail(x, valueLine, "the value of " + name + " holds '<'");
    XmlAdvance(x, e + 1);
    std::string value;
    if (!XmlDecode(x, raw, &value)) return 0;
    // Names are unique within a tag after this, which lets DesignNodeAttr and DesignNodeSetAttr
    // stop at the first match.
    for (const DesignAttr& a : tag->attrs) {
      if (a.name == name) return XmlFail(x, valueLine, "attribute " + name + " is given twice");
    }
    tag->attrs.push_back({name, value});
  }
}

static const std::string* TagAttr(const XmlTag& tag, const char* name) {
  for (const DesignAttr& a : tag.attrs) {
    if (a.name == name) return &a.text;
  }
  return nullptr;
}

// Checks a Part or Group tag and makes a node of it. Attribute names are checked here, while their
// texts are kept unread until DesignEvaluate, so a faulty expression does not stop a file from
// loading.
static int NodeFromTag(XmlReader* x, const XmlTag& tag, int parent, DesignNode* node) {
  node->group = tag.name == "Group";
  node->parent = parent;
  node->line = tag.line;
  node->attrs.clear();
  node->shape = 0;
  if (!node->group) {
    const std::string* shape = TagAttr(tag, "Shape");
    if (!shape) return XmlFail(x, tag.line, "a Part has no Shape");
    node->shape = DesignShapeByName(shape->c_str());
    if (node->shape < 0) {
      std::string names;
      for (int s = 0; s < SHAPE_CNT; s++)
        names += std::string(s ? ", " : "") + kDesignShapeNames[s];
      return XmlFail(x, tag.line, "unknown Shape '" + *shape + "' (" + names + ")");
    }
  }
  for (const DesignAttr& a : tag.attrs) {
    // The shape is kept as a number in node->shape and not among the attributes. WriteNodes writes
    // it back from there; keeping it here too would write it twice.
    if (!node->group && a.name == "Shape") continue;
    const bool own = !node->group && DesignShapeAttrFind(node->shape, a.name.c_str());
    if (!own && !IsCommonAttr(a.name, node->group)) {
      const std::string what = node->group ? std::string("a Group")
                                           : std::string(kDesignShapeNames[node->shape]);
      return XmlFail(x, tag.line, what + " has no attribute " + a.name);
    }
    node->attrs.push_back(a);
  }
  return 1;
}

// Reads into a local design and assigns it to *design on the last step. One loop handles the tags:
// parameters and nodes are appended as they come, and a stack of open groups gives each node its
// parent.
int DesignReadText(const std::string& text, const char* file, Design* design, std::string* error) {
  XmlReader x{&text, 0, 1, file, ""};
  Design d;
  XmlTag tag;
  // XmlNextTag also returns 0 at the plain end of the text, with no message set. Inside the design
  // that means the file was cut short.
  auto fail = [&]() {
    if (error)
      *error = x.error.empty() ? LineError(file, x.line, "the design ends too early") : x.error;
    return 0;
  };
  if (text.size() > DESIGN_FILE_MAX) {
    if (error) *error = LineError(file, 1, "the file is larger than a design may be");
    return 0;
  }
  if (!XmlNextTag(&x, &tag)) {
    if (x.error.empty()) XmlFail(&x, x.line, "no <Design> element");
    return fail();
  }
  if (tag.name != "Design" || tag.closing) {
    XmlFail(&x, tag.line, "the file does not start with <Design>");
    return fail();
  }
  for (const DesignAttr& a : tag.attrs) {
    if (a.name != "Name") {
      XmlFail(&x, tag.line, "Design has no attribute " + a.name);
      return fail();
    }
    d.name = a.text;
  }
  if (!tag.selfClosing) {
    // Holds node indices, innermost last. An element directly under Design gets parent -1.
    std::vector<int> open;  // the groups being read
    for (;;) {
      if (!XmlNextTag(&x, &tag)) return fail();
      const int parent = open.empty() ? -1 : open.back();
      if (tag.closing) {
        if (tag.name == "Group" && !open.empty()) {
          open.pop_back();
          continue;
        }
        // Design may close only when no group is open. A missing </Group> therefore shows up as a
        // </Design> that closes nothing.
        if (tag.name == "Design" && open.empty()) break;
        XmlFail(&x, tag.line, "</" + tag.name + "> closes nothing open here");
        return fail();
      }
      if (tag.name == "Param") {
        if (!open.empty()) {
          XmlFail(&x, tag.line, "a Param stands in a Group; parameters belong to the Design");
          return fail();
        }
        DesignParam p;
        p.line = tag.line;
        // Tells a missing Value from an empty one. An empty one is read here and fails when the
        // parameter is evaluated.
        int hasValue = 0;
        for (const DesignAttr& a : tag.attrs) {
          if (a.name == "Name") p.name = a.text;
          else if (a.name == "Value") p.value = a.text, hasValue = 1;
          else if (a.name == "Min") p.min = a.text;
          else if (a.name == "Max") p.max = a.text;
          else {
            XmlFail(&x, tag.line, "Param has no attribute " + a.name);
            return fail();
          }
        }
        // The characters allowed are those ExprPrimary reads after a '$', so a name accepted here
        // can be referred to in full.
        bool nameOk = !p.name.empty() && !std::isdigit(static_cast<unsigned char>(p.name[0]));
        for (char c : p.name)
          nameOk = nameOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!nameOk) {
          XmlFail(&x, tag.line, "a Param needs a Name of letters, digits and '_'");
          return fail();
        }
        if (!hasValue) {
          XmlFail(&x, tag.line, "Param " + p.name + " has no Value");
          return fail();
        }
        for (const DesignParam& q : d.params) {
          if (q.name == p.name) {
            XmlFail(&x, tag.line, "Param " + p.name + " is defined twice");
            return fail();
          }
        }
        if (d.params.size() >= static_cast<size_t>(DESIGN_PARAM_MAX)) {
          XmlFail(&x, tag.line, "more than " + std::to_string(DESIGN_PARAM_MAX) + " parameters");
          return fail();
        }
        d.params.push_back(p);
        // The long form <Param ...></Param> is accepted when nothing but blanks or comments stands
        // between the tags, as XmlNextTag skips those.
        if (!tag.selfClosing) {
          XmlTag end;
          if (!XmlNextTag(&x, &end) || !end.closing || end.name != "Param") {
            XmlFail(&x, x.line, "Param holds something; write <Param .../>");
            return fail();
          }
        }
        continue;
      }
      if (tag.name != "Part" && tag.name != "Group") {
        XmlFail(&x, tag.line, "unknown element <" + tag.name + "> (Param, Part or Group)");
        return fail();
      }
      if (d.nodes.size() >= static_cast<size_t>(DESIGN_NODE_MAX)) {
        XmlFail(&x, tag.line, "more than " + std::to_string(DESIGN_NODE_MAX) + " parts and groups");
        return fail();
      }
      DesignNode node;
      if (!NodeFromTag(&x, tag, parent, &node)) return fail();
      d.nodes.push_back(node);
      if (tag.name == "Group" && !tag.selfClosing) {
        // Limits how deep the open list grows, and with it the recursion of WriteNodes for a
        // design that was read from a file.
        if (open.size() >= static_cast<size_t>(DESIGN_NESTING_MAX)) {
          XmlFail(&x, tag.line, "groups nest deeper than " + std::to_string(DESIGN_NESTING_MAX));
          return fail();
        }
        // The group was appended just above, so its index is the last one.
        open.push_back(static_cast<int>(d.nodes.size()) - 1);
      } else if (tag.name == "Part" && !tag.selfClosing) {
        XmlTag end;
        if (!XmlNextTag(&x, &end) || !end.closing || end.name != "Part") {
          XmlFail(&x, x.line, "Part holds something; write <Part .../>");
          return fail();
        }
      }
    }
  }
  // Blanks and comments may follow </Design>, another tag may not. A return of 0 covers both the
  // end of the text and a fault, so the error has to be looked at as well.
  if (XmlNextTag(&x, &tag)) {
    XmlFail(&x, tag.line, "something follows </Design>");
    return fail();
  }
  if (!x.error.empty()) return fail();
  *design = d;
  return 1;
}

int DesignRead(const char* path, Design* design, std::string* error) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    if (error) *error = std::string("ERROR: ") + path + ": cannot be opened";
    return 0;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    text.append(buf, n);
    // Stops once the limit is passed, so a huge file is not read whole. DesignReadText sees the
    // size and reports it.
    if (text.size() > DESIGN_FILE_MAX) break;
  }
  std::fclose(f);
  return DesignReadText(text, path, design, error);
}

// ---------------------------------------------------------------------------------------------
// Writing

static std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes the children of one parent and calls itself for each group, passing over nodes with
// another parent. Siblings keep their order in the list, so reading the file again gives the same
// node order.
static void WriteNodes(const Design& d, int parent, int depth, std::string* out) {
  for (size_t i = 0; i < d.nodes.size(); i++) {
    const DesignNode& n = d.nodes[i];
    if (n.parent != parent) continue;
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += n.group ? "<Group" : "<Part";
    if (!n.group) line += std::string(" Shape=\"") + kDesignShapeNames[n.shape] + "\"";
    for (const DesignAttr& a : n.attrs) line += " " + a.name + "=\"" + XmlEscape(a.text) + "\"";
    const int idx = static_cast<int>(i);
    // An empty group is written as <Group .../>, which the reader takes as a group with no
    // children.
    const bool hasChildren = n.group && DesignSubtreeEnd(d, idx) > idx + 1;
    if (!hasChildren) {
      *out += line + "/>\n";
      continue;
    }
    *out += line + ">\n";
    WriteNodes(d, idx, depth + 1, out);
    *out += std::string(static_cast<size_t>(depth) * 2, ' ') + "</Group>\n";
  }
}

// Writes texts as they were given, expressions included, so formulas survive a round through the
// file. Comments of a file that was read are not kept, since XmlSkipMisc drops them.
std::string DesignWriteText(const Design& design) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Design Name=\"" +
                    XmlEscape(design.name) + "\">\n";
  for (const DesignParam& p : design.params) {
    out += "  <Param Name=\"" + XmlEscape(p.name) + "\" Value=\"" + XmlEscape(p.value) + "\"";
    if (!p.min.empty()) out += " Min=\"" + XmlEscape(p.min) + "\"";
    if (!p.max.empty()) out += " Max=\"" + XmlEscape(p.max) + "\"";
    out += "/>\n";
  }
  WriteNodes(design, -1, 1, &out);
  out += "</Design>\n";
  return out;
}

int DesignWrite(const char* path, const Design& design, std::string* error) {
  const std::string text = DesignWriteText(design);
  // The text goes to a second file beside the target and is renamed over it when complete, so a
  // write that fails half way leaves the existing design as it was.
  const std::string tmp = std::string(path) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = std::string("ERROR: ") + path + ": cannot be written";
    return 0;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The order of the tests matters: fclose runs in every case, because it both frees the file and
  // reports errors from the last buffered bytes. The rename is reached only when everything was
  // written and closed.
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path) != 0) {
    std::remove(tmp.c_str());
    if (error) *error = std::string("ERROR: ") + path + ": cannot be written";
    return 0;
  }
  return 1;
}
