// XtcReader: reads XTrackCAD layout plans (.xtc, formats 7, 10 and 12) into the tables of
// XtcReader.h.
// Rules: one pass over the lines, each read byte by byte into a buffer of XTC_LINE_SIZE
// (a trailing CR dropped, NUL bytes made blanks, 8-bit bytes kept). A line the reader takes
// fields from must fit the buffer; a line it passes over (free text, bodies of skipped
// objects, drawing segments of a part) may be of any length, only its start is held. Lines
// are told by their whole first token; a body line is indented, so a line in column 1 inside
// a body means the body's END is missing. Every table is filled by an allocator that checks
// its capacity; object indices are found through a fixed open-addressing table kept at most a
// third full. The first fault stops the reading with "ERROR: <file>:<line>: <what>"; what
// the reader assumes is said with "WARNING: <file>:<line>: <what>".
// Costs: O(file size) for the reading, O(1) on average for a lookup by index, O(cars^2) for
// checking the couplings of placed cars.
#include "XtcReader.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

XtcPlan gXtcPlan;
XtcObject gXtcObjectList[XTC_OBJECT_MAX];
int gXtcObjectCnt = 0;
XtcEnd gXtcEndList[XTC_END_MAX];
int gXtcEndCnt = 0;
XtcSegment gXtcSegmentList[XTC_SEGMENT_MAX];
int gXtcSegmentCnt = 0;
XtcPath gXtcPathList[XTC_PATH_MAX];
int gXtcPathCnt = 0;
int32_t gXtcPathItems[XTC_PATH_ITEM_MAX];
int gXtcPathItemCnt = 0;
XtcCar gXtcCarList[XTC_CAR_MAX];
int gXtcCarCnt = 0;
XtcLayer gXtcLayerList[XTC_LAYER_MAX];
int gXtcLayerCnt = 0;
XtcStructure gXtcStructureList[XTC_STRUCTURE_MAX];
int gXtcStructureCnt = 0;
XtcDrawing gXtcDrawingList[XTC_DRAWING_MAX];
int gXtcDrawingCnt = 0;
double gXtcDrawPoints[XTC_DRAW_POINT_MAX][2];
int gXtcDrawPointCnt = 0;
int gXtcStructuresLeftOut = 0;
XtcSkipped gXtcSkippedList[XTC_SKIPPED_MAX];
int gXtcSkippedCnt = 0;

// Rows of gXtcObjectList by file index: row + 1, 0 for an empty slot.
constexpr int XTC_INDEX_SLOT_BITS = 16;
constexpr int XTC_INDEX_SLOT_CNT = 1 << XTC_INDEX_SLOT_BITS;
static_assert(XTC_INDEX_SLOT_CNT >= 3 * XTC_OBJECT_MAX, "the index table must stay sparse");
static int32_t gXtcRowBySlot[XTC_INDEX_SLOT_CNT];

static const char* const kXtcTypeNames[XTC_OBJECT_TYPE_CNT] = {"STRAIGHT", "CURVE",     "JOINT",
                                                               "TURNOUT",  "TURNTABLE", "BEZIER",
                                                               "CORNU"};

// Where the lines come from: a file, or bytes in memory.
struct XtcSource {
  FILE* file;
  const unsigned char* data;
  size_t size, at;
};
static XtcSource gSource;
static char gLine[XTC_LINE_SIZE];
static int gLineCut = 0;           // the line was longer than gLine: only its start is held
static int gLinePending = 0;       // the line read last is handed out once more
static const char* gContext = "";  // the record being read, for messages

// A position in gLine.
struct XtcCursor {
  const char* p;
};

// ---------------------------------------------------------------------------------------------
// Messages

__attribute__((format(printf, 2, 3))) static int XtcError(int line, const char* format, ...) {
  std::printf("ERROR: %s:%d: ", gXtcPlan.file, line);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  return 0;
}

__attribute__((format(printf, 2, 3))) static void XtcWarning(int line, const char* format, ...) {
  std::printf("WARNING: %s:%d: ", gXtcPlan.file, line);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
}

static int XtcTableFull(const char* what, int max) {
  return XtcError(gXtcPlan.lineCnt, "more %s than the importer holds (%d)", what, max);
}

// Tokens are printed at most this long in messages.
static int XtcShown(int len) { return len < 40 ? len : 40; }

// ---------------------------------------------------------------------------------------------
// Lines

static int XtcNextByte() {
  if (gSource.file) return std::getc(gSource.file);
  if (gSource.at < gSource.size) return gSource.data[gSource.at++];
  return EOF;
}

static void XtcPutByte(int* len, int b) {
  if (*len < XTC_LINE_SIZE - 1) {
    gLine[(*len)++] = b ? static_cast<char>(b) : ' ';
  } else {
    gLineCut = 1;
  }
}

// Reads the next line into gLine; 0 at the end of the data. A CR is dropped before the LF
// (or the end of the data) only.
static int XtcNextLine() {
  if (gLinePending) {
    gLinePending = 0;
    return 1;
  }
  int c = XtcNextByte();
  if (c == EOF) return 0;
  int len = 0, cr = 0;
  gLineCut = 0;
  for (; c != EOF && c != '\n'; c = XtcNextByte()) {
    if (cr) XtcPutByte(&len, '\r');
    cr = c == '\r';
    if (!cr) XtcPutByte(&len, c);
  }
  gLine[len] = '\0';
  gXtcPlan.lineCnt++;
  return 1;
}

static int XtcIsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

static int XtcIsIndented() { return gLine[0] == '\t' || gLine[0] == ' '; }

// A line the reader takes fields from must be whole.
static int XtcRequireWhole() {
  if (!gLineCut) return 1;
  return XtcError(gXtcPlan.lineCnt, "line longer than %d bytes", XTC_LINE_SIZE - 1);
}

static int XtcIs(const char* s, int len, const char* word) {
  return static_cast<int>(std::strlen(word)) == len && std::memcmp(s, word, len) == 0;
}

// END closes a body in every format, END$SEGS in format 12.
static int XtcIsBodyEnd(const char* s, int len) {
  return XtcIs(s, len, "END") || XtcIs(s, len, "END$SEGS");
}

static int XtcIsEndToken(const char* s, int len) {
  return XtcIs(s, len, "T") || XtcIs(s, len, "E") || XtcIs(s, len, "T4") || XtcIs(s, len, "E4");
}

// A segment line of a part: a capital letter, optionally followed by one digit, other than
// the ends (T, E), the label (D), the extras (X) and the paths (P).
static int XtcIsSegmentToken(const char* s, int len) {
  if (len < 1 || len > 2 || s[0] < 'A' || s[0] > 'Z') return 0;
  if (len == 2 && (s[1] < '0' || s[1] > '9')) return 0;
  return std::strchr("TEDXP", s[0]) == nullptr;
}

// ---------------------------------------------------------------------------------------------
// Fields

// The next field of the line; 0 when there is none.
static int XtcNextField(XtcCursor* c, const char** start, int* len) {
  while (XtcIsBlank(*c->p)) c->p++;
  if (!*c->p) return 0;
  *start = c->p;
  while (*c->p && !XtcIsBlank(*c->p)) c->p++;
  *len = static_cast<int>(c->p - *start);
  return 1;
}

static int XtcHasField(XtcCursor* c) {
  while (XtcIsBlank(*c->p)) c->p++;
  return *c->p != '\0';
}

static int XtcNextIsQuoted(XtcCursor* c) { return XtcHasField(c) && *c->p == '"'; }

static int XtcMissing(const char* what) {
  return XtcError(gXtcPlan.lineCnt, "%s: missing %s", gContext, what);
}

// A number, finite and within XTC_ABSURD.
static int XtcFieldDouble(XtcCursor* c, const char* what, double* out) {
  const char* s;
  int len;
  if (!XtcNextField(c, &s, &len)) return XtcMissing(what);
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end != s + len) {
    return XtcError(gXtcPlan.lineCnt, "%s: %s '%.*s' is not a number", gContext, what,
                    XtcShown(len), s);
  }
  if (!std::isfinite(v) || std::fabs(v) > XTC_ABSURD) {
    return XtcError(gXtcPlan.lineCnt, "%s: %s %.*s is out of range", gContext, what, XtcShown(len),
                    s);
  }
  *out = v;
  return 1;
}

// A whole number between lo and hi.
static int XtcFieldInteger(XtcCursor* c, const char* what, long long lo, long long hi,
                           long long* out) {
  const char* s;
  int len;
  if (!XtcNextField(c, &s, &len)) return XtcMissing(what);
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (end != s + len) {
    return XtcError(gXtcPlan.lineCnt, "%s: %s '%.*s' is not a whole number", gContext, what,
                    XtcShown(len), s);
  }
  if (v < lo || v > hi) {
    return XtcError(gXtcPlan.lineCnt, "%s: %s %.*s is out of range", gContext, what, XtcShown(len),
                    s);
  }
  *out = v;
  return 1;
}

static int XtcFieldInt(XtcCursor* c, const char* what, int32_t* out) {
  long long v = 0;
  if (!XtcFieldInteger(c, what, INT32_MIN, INT32_MAX, &v)) return 0;
  *out = static_cast<int32_t>(v);
  return 1;
}

// A packed RGB colour (written signed or unsigned).
static int XtcFieldColour(XtcCursor* c, const char* what, uint32_t* out) {
  long long v = 0;
  if (!XtcFieldInteger(c, what, INT32_MIN, UINT32_MAX, &v)) return 0;
  *out = static_cast<uint32_t>(v);
  return 1;
}

// Fields whose values the importer does not need; they must be there.
static int XtcSkipFields(XtcCursor* c, int n, const char* what) {
  const char* s;
  int len;
  for (int i = 0; i < n; i++) {
    if (!XtcNextField(c, &s, &len)) return XtcMissing(what);
  }
  return 1;
}

// Copies len bytes into dst (size bytes), cut with a warning when they do not fit.
static void XtcCopy(char* dst, int size, const char* src, int len, const char* what) {
  int n = len;
  if (n > size - 1) {
    n = size - 1;
    XtcWarning(gXtcPlan.lineCnt, "%s: %s cut to %d bytes", gContext, what, n);
  }
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

static int XtcFieldWord(XtcCursor* c, const char* what, char* dst, int size) {
  const char* s;
  int len;
  if (!XtcNextField(c, &s, &len)) return XtcMissing(what);
  XtcCopy(dst, size, s, len, what);
  return 1;
}

// A quoted string ("" inside stands for one quote), copied into dst unless dst is null.
static int XtcFieldQuoted(XtcCursor* c, const char* what, char* dst, int size) {
  if (!XtcHasField(c)) return XtcMissing(what);
  if (*c->p != '"') {
    return XtcError(gXtcPlan.lineCnt, "%s: %s is not a quoted string", gContext, what);
  }
  const char* p = c->p + 1;
  int len = 0, cut = 0;
  for (;;) {
    if (!*p) return XtcError(gXtcPlan.lineCnt, "%s: %s has no closing quote", gContext, what);
    char ch = *p++;
    if (ch == '"') {
      if (*p != '"') break;
      p++;
    }
    if (!dst) continue;
    if (len < size - 1) {
      dst[len++] = ch;
    } else {
      cut = 1;
    }
  }
  c->p = p;
  if (dst) {
    dst[len] = '\0';
    if (cut) XtcWarning(gXtcPlan.lineCnt, "%s: %s cut to %d bytes", gContext, what, len);
  }
  return 1;
}

// A number or a quoted string (a station name); *isNumber tells which.
static int XtcFieldNumberOrName(XtcCursor* c, const char* what, double* out, int* isNumber) {
  *isNumber = !XtcNextIsQuoted(c);
  if (*isNumber) return XtcFieldDouble(c, what, out);
  return XtcFieldQuoted(c, what, nullptr, 0);
}

// ---------------------------------------------------------------------------------------------
// Tables

static uint32_t XtcIndexSlot(int32_t index) {
  return (static_cast<uint32_t>(index) * 2654435761u) >> (32 - XTC_INDEX_SLOT_BITS);
}

int XtcObjectRow(int32_t index) {
  for (uint32_t s = XtcIndexSlot(index);; s = (s + 1) & (XTC_INDEX_SLOT_CNT - 1)) {
    const int32_t r = gXtcRowBySlot[s];
    if (r == 0) return -1;
    if (gXtcObjectList[r - 1].index == index) return r - 1;
  }
}

// Files the object of this row (the next one to be counted) under its index; 0 when the
// index is taken.
static int XtcIndexObject(int row) {
  const int32_t index = gXtcObjectList[row].index;
  const int other = XtcObjectRow(index);
  if (other >= 0) {
    return XtcError(gXtcObjectList[row].line, "object index %d is used twice (lines %d and %d)",
                    index, gXtcObjectList[other].line, gXtcObjectList[row].line);
  }
  uint32_t s = XtcIndexSlot(index);
  while (gXtcRowBySlot[s] != 0) s = (s + 1) & (XTC_INDEX_SLOT_CNT - 1);
  gXtcRowBySlot[s] = row + 1;
  return 1;
}

const XtcLayer* XtcLayerOf(int32_t number) {
  for (int i = 0; i < gXtcLayerCnt; i++) {
    if (gXtcLayerList[i].number == number) return &gXtcLayerList[i];
  }
  return nullptr;
}

const char* XtcObjectTypeName(int type) {
  if (type < 0 || type >= XTC_OBJECT_TYPE_CNT) return "UNKNOWN";
  return kXtcTypeNames[type];
}

// Counts one more of this skipped keyword; its record's name, null when the table is full.
static const char* XtcCountSkipped(const char* keyword, int len) {
  char key[XTC_KEYWORD_SIZE];
  const int n = len < XTC_KEYWORD_SIZE - 1 ? len : XTC_KEYWORD_SIZE - 1;
  std::memcpy(key, keyword, n);
  key[n] = '\0';
  for (int i = 0; i < gXtcSkippedCnt; i++) {
    if (std::strcmp(gXtcSkippedList[i].keyword, key) == 0) {
      gXtcSkippedList[i].count++;
      return gXtcSkippedList[i].keyword;
    }
  }
  if (gXtcSkippedCnt >= XTC_SKIPPED_MAX) {
    XtcTableFull("skipped keywords", XTC_SKIPPED_MAX);
    return nullptr;
  }
  XtcSkipped* k = &gXtcSkippedList[gXtcSkippedCnt++];
  std::memcpy(k->keyword, key, n + 1);
  k->count = 1;
  return k->keyword;
}

void InitXtcReader() {
  std::memset(&gXtcPlan, 0, sizeof gXtcPlan);
  gXtcObjectCnt = 0;
  gXtcEndCnt = 0;
  gXtcSegmentCnt = 0;
  gXtcPathCnt = 0;
  gXtcPathItemCnt = 0;
  gXtcCarCnt = 0;
  gXtcLayerCnt = 0;
  gXtcStructureCnt = 0;
  gXtcDrawingCnt = 0;
  gXtcDrawPointCnt = 0;
  gXtcStructuresLeftOut = 0;
  gXtcSkippedCnt = 0;
  std::memset(gXtcRowBySlot, 0, sizeof gXtcRowBySlot);
  gLineCut = 0;
  gLinePending = 0;
  gContext = "";
}

// ---------------------------------------------------------------------------------------------
// Geometry

constexpr double kXtcPi = 3.14159265358979323846;

static double XtcBearing(double degrees) {
  double b = std::fmod(degrees, 360.0);
  if (b < 0.0) b += 360.0;
  return b;
}

// A point of a part in world coordinates: origin + the local point turned clockwise by the
// part's angle.
static void XtcPlace(const XtcObject* o, double x, double y, double out[2]) {
  const double a = o->placeAngle * (kXtcPi / 180.0);
  const double ca = std::cos(a), sa = std::sin(a);
  out[0] = o->ox + x * ca + y * sa;
  out[1] = o->oy + y * ca - x * sa;
}

void XtcStructurePlace(const XtcStructure* s, double x, double y, double out[2]) {
  const double a = s->angle * (kXtcPi / 180.0);
  const double ca = std::cos(a), sa = std::sin(a);
  out[0] = s->ox + x * ca + y * sa;
  out[1] = s->oy + y * ca - x * sa;
}

// ---------------------------------------------------------------------------------------------
// Bodies

// Skips free text up to its line of four blanks and END (NOTE bodies, car notes).
static int XtcSkipFreeText(const char* what, int header) {
  for (;;) {
    if (!XtcNextLine()) {
      return XtcError(header, "%s is cut off by the end of the plan", what);
    }
    if (gLineCut || std::strncmp(gLine, "    END", 7) != 0) continue;
    const char* p = gLine + 7;
    while (XtcIsBlank(*p)) p++;
    if (!*p) return 1;
  }
}

// Skips the indented body of a skipped object up to its END line. A line in column 1 (or
// the end of the data) ends a body that is not required (unknown keywords), and the line is
// read again; for a required body it is an error.
static int XtcSkipBody(const char* keyword, int header, int required) {
  for (;;) {
    if (!XtcNextLine()) {
      if (!required) return 1;
      return XtcError(header, "%s is cut off by the end of the plan", keyword);
    }
    XtcCursor c = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#' || !XtcNextField(&c, &w, &len)) continue;
    if (!XtcIsIndented()) {
      if (XtcIs(w, len, "END$SEGS")) return 1;
      if (!required) {
        gLinePending = 1;
        return 1;
      }
      return XtcError(header, "%s has no END before line %d", keyword, gXtcPlan.lineCnt);
    }
    if (XtcIsBodyEnd(w, len)) return 1;
  }
}

// Skips a SUBSEGS block (a Bezier segment's approximating arcs) up to its SUBSEND.
static int XtcSkipSubsegs() {
  const int header = gXtcPlan.lineCnt;
  for (;;) {
    if (!XtcNextLine()) return XtcError(header, "SUBSEGS is cut off by the end of the plan");
    XtcCursor c = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#' || !XtcNextField(&c, &w, &len)) continue;
    if (XtcIs(w, len, "SUBSEND")) return 1;
    if (!XtcIsIndented() || XtcIsBodyEnd(w, len)) {
      return XtcError(header, "SUBSEGS has no SUBSEND before line %d", gXtcPlan.lineCnt);
    }
  }
}

// An end line (T, E, T4, E4) after its token; fills e's link, position, bearing and height.
static int XtcParseEnd(const char* w, int len, XtcCursor* c, XtcEnd* e) {
  gContext = "end line";
  if (!XtcRequireWhole()) return 0;
  e->line = gXtcPlan.lineCnt;
  if (w[0] == 'T') {
    if (!XtcFieldInt(c, "object", &e->other)) return 0;
    // Indices are positive: a T line naming 0 or less can name nothing.
    if (e->other <= 0) {
      return XtcError(e->line, "end names object %d, which the plan does not have", e->other);
    }
  }
  if (!XtcFieldDouble(c, "x", &e->x) || !XtcFieldDouble(c, "y", &e->y) ||
      !XtcFieldDouble(c, "bearing", &e->bearing)) {
    return 0;
  }
  int32_t opt = 0;
  double dx, dy, height = 0.0;
  int heightIsNumber = 1;
  if (len == 2) {
    // T4 / E4: opt dx dy h1 h2 shown mode [gap elev]
    double h2;
    int h2IsNumber;
    int32_t shown;
    if (!XtcFieldInt(c, "options", &opt) || !XtcFieldDouble(c, "label dx", &dx) ||
        !XtcFieldDouble(c, "label dy", &dy) ||
        !XtcFieldNumberOrName(c, "height", &height, &heightIsNumber) ||
        !XtcFieldNumberOrName(c, "second height", &h2, &h2IsNumber) ||
        !XtcFieldInt(c, "label shown", &shown) || !XtcFieldInt(c, "mode", &e->elevMode)) {
      return 0;
    }
  } else if (XtcHasField(c)) {
    // T / E: [opt dx dy [height | "station"]]
    if (!XtcFieldInt(c, "options", &opt) || !XtcFieldDouble(c, "label dx", &dx) ||
        !XtcFieldDouble(c, "label dy", &dy)) {
      return 0;
    }
    e->elevMode = opt & 7;
    if (e->elevMode == XTC_ELEV_DEFINED && !XtcFieldDouble(c, "height", &height)) return 0;
  }
  if (e->elevMode == XTC_ELEV_DEFINED) {
    if (!heightIsNumber) return XtcError(e->line, "end line: a defined height is not a number");
    e->height = height;
  }
  return 1;
}

// x0 y0 [z0] x1 y1 of a straight segment or a line into v[0..3].
static int XtcFieldTwoPoints(XtcCursor* c, int z, double v[4]) {
  return XtcFieldDouble(c, "x0", &v[0]) && XtcFieldDouble(c, "y0", &v[1]) &&
         (!z || XtcSkipFields(c, 1, "z0")) && XtcFieldDouble(c, "x1", &v[2]) &&
         XtcFieldDouble(c, "y1", &v[3]);
}

// A track segment line (S, C, J, W with or without z placeholders), placed by its part.
static int XtcReadSegment(XtcObject* o, int row, const char* w, int len, XtcCursor* c) {
  gContext = "segment line";
  if (!XtcRequireWhole()) return 0;
  if (gXtcSegmentCnt >= XTC_SEGMENT_MAX) return XtcTableFull("track segments", XTC_SEGMENT_MAX);
  XtcSegment s;
  std::memset(&s, 0, sizeof s);
  s.object = row;
  s.number = o->segmentLines;
  const int z = len == 2 && w[1] == '3' && w[0] != 'W';  // W3 carries no z placeholders
  double width, v[8];
  if (!XtcFieldColour(c, "colour", &s.colour) || !XtcFieldDouble(c, "width", &width)) return 0;
  switch (w[0]) {
    case 'S':
      s.kind = XTC_SEG_STRAIGHT;
      if (!XtcFieldTwoPoints(c, z, v)) return 0;
      XtcPlace(o, v[0], v[1], s.p[0]);
      XtcPlace(o, v[2], v[3], s.p[1]);
      break;
    case 'C':
      s.kind = XTC_SEG_CURVE;
      if (!XtcFieldDouble(c, "radius", &s.r) || !XtcFieldDouble(c, "cx", &v[0]) ||
          !XtcFieldDouble(c, "cy", &v[1]) || (z && !XtcSkipFields(c, 1, "z")) ||
          !XtcFieldDouble(c, "a0", &s.a0) || !XtcFieldDouble(c, "a1", &s.a1)) {
        return 0;
      }
      XtcPlace(o, v[0], v[1], v + 2);
      s.cx = v[2];
      s.cy = v[3];
      s.a0 = XtcBearing(s.a0 + o->placeAngle);
      break;
    case 'J':
      s.kind = XTC_SEG_EASEMENT;
      if (!XtcFieldDouble(c, "px", &v[0]) || !XtcFieldDouble(c, "py", &v[1]) ||
          (z && !XtcSkipFields(c, 1, "z")) || !XtcFieldDouble(c, "angle", &s.angle) ||
          !XtcFieldDouble(c, "l0", &s.l0) || !XtcFieldDouble(c, "l1", &s.l1) ||
          !XtcFieldDouble(c, "R", &s.R) || !XtcFieldDouble(c, "L", &s.L) ||
          !XtcFieldInt(c, "flags", &s.flags)) {
        return 0;
      }
      XtcPlace(o, v[0], v[1], s.p[0]);
      s.angle = XtcBearing(s.angle + o->placeAngle);
      break;
    default:  // W
      s.kind = XTC_SEG_BEZIER;
      for (int i = 0; i < 8; i++) {
        static const char* const kNames[8] = {"x0", "y0", "x1", "y1", "x2", "y2", "x3", "y3"};
        if (!XtcFieldDouble(c, kNames[i], &v[i])) return 0;
      }
      for (int i = 0; i < 4; i++) XtcPlace(o, v[2 * i], v[2 * i + 1], s.p[i]);
      break;
  }
  gXtcSegmentList[gXtcSegmentCnt++] = s;
  o->segmentCnt++;
  return 1;
}

// P "name" n1 n2 ...: one setting of a part.
static int XtcReadPath(XtcObject* o, int row, XtcCursor* c) {
  gContext = "P line";
  if (!XtcRequireWhole()) return 0;
  if (gXtcPathCnt >= XTC_PATH_MAX) return XtcTableFull("turnout paths", XTC_PATH_MAX);
  XtcPath* p = &gXtcPathList[gXtcPathCnt];
  std::memset(p, 0, sizeof *p);
  p->object = row;
  p->firstItem = gXtcPathItemCnt;
  if (!XtcFieldQuoted(c, "name", p->name, XTC_NAME_SIZE)) return 0;
  while (XtcHasField(c)) {
    if (gXtcPathItemCnt >= XTC_PATH_ITEM_MAX) {
      return XtcTableFull("path entries", XTC_PATH_ITEM_MAX);
    }
    if (!XtcFieldInt(c, "segment", &gXtcPathItems[gXtcPathItemCnt])) return 0;
    gXtcPathItemCnt++;
    p->itemCnt++;
  }
  gXtcPathCnt++;
  o->pathCnt++;
  return 1;
}

// What must hold when an object's body is read: two ends for a piece of track between two
// ends, path entries that name segment lines of the part.
static int XtcFinishObject(const XtcObject* o) {
  const char* name = kXtcTypeNames[o->type];
  const int twoEnded = o->type == XTC_STRAIGHT || o->type == XTC_CURVE || o->type == XTC_JOINT ||
                       o->type == XTC_BEZIER || o->type == XTC_CORNU;
  if (twoEnded && o->endCnt != 2) {
    return XtcError(o->line, "%s %d has %d end lines, not 2", name, o->index, o->endCnt);
  }
  for (int p = o->firstPath; p < o->firstPath + o->pathCnt; p++) {
    const XtcPath* path = &gXtcPathList[p];
    for (int i = path->firstItem; i < path->firstItem + path->itemCnt; i++) {
      const int32_t n = gXtcPathItems[i];
      if (n < -o->segmentLines || n > o->segmentLines) {
        return XtcError(o->line, "%s %d: path \"%s\" names segment %d of %d", name, o->index,
                        path->name, n, o->segmentLines);
      }
    }
  }
  return 1;
}

// The body of a track object: its ends and, for parts, Bezier and Cornu pieces, segment
// lines and paths, up to END.
static int XtcReadTrackBody(XtcObject* o, int row) {
  const char* name = kXtcTypeNames[o->type];
  const int segments = o->type == XTC_TURNOUT || o->type == XTC_BEZIER || o->type == XTC_CORNU;
  for (;;) {
    if (!XtcNextLine()) {
      return XtcError(o->line, "%s %d is cut off by the end of the plan", name, o->index);
    }
    XtcCursor c = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#' || !XtcNextField(&c, &w, &len)) continue;
    if (!XtcIsIndented()) {
      if (XtcIs(w, len, "END$SEGS")) break;
      return XtcError(o->line, "%s %d has no END before line %d", name, o->index, gXtcPlan.lineCnt);
    }
    if (XtcIsBodyEnd(w, len)) break;
    if (XtcIsEndToken(w, len)) {
      if (gXtcEndCnt >= XTC_END_MAX) return XtcTableFull("track ends", XTC_END_MAX);
      XtcEnd e;
      std::memset(&e, 0, sizeof e);
      e.object = row;
      if (!XtcParseEnd(w, len, &c, &e)) return 0;
      gXtcEndList[gXtcEndCnt++] = e;
      o->endCnt++;
    } else if (!segments) {
      continue;
    } else if (XtcIs(w, len, "P")) {
      if (o->type == XTC_TURNOUT && !XtcReadPath(o, row, &c)) return 0;
    } else if (XtcIs(w, len, "SUBSEGS")) {
      if (!XtcSkipSubsegs()) return 0;
    } else if (XtcIsSegmentToken(w, len)) {
      o->segmentLines++;
      const int track = (len == 1 || w[1] == '3') && std::strchr("SCJW", w[0]) != nullptr;
      if (track && o->type != XTC_BEZIER && !XtcReadSegment(o, row, w, len, &c)) return 0;
    }
  }
  return XtcFinishObject(o);
}

// ---------------------------------------------------------------------------------------------
// Top-level records

// A track object: the header after its keyword, then its body.
static int XtcReadTrackObject(int type, XtcCursor* c) {
  gContext = kXtcTypeNames[type];
  if (!XtcRequireWhole()) return 0;
  if (gXtcObjectCnt >= XTC_OBJECT_MAX) return XtcTableFull("track objects", XTC_OBJECT_MAX);
  const int row = gXtcObjectCnt;
  XtcObject* o = &gXtcObjectList[row];
  std::memset(o, 0, sizeof *o);
  o->type = type;
  o->line = gXtcPlan.lineCnt;
  o->firstEnd = gXtcEndCnt;
  o->firstSegment = gXtcSegmentCnt;
  o->firstPath = gXtcPathCnt;
  const int z = gXtcPlan.version >= 9;  // the z placeholder
  if (!XtcFieldInt(c, "index", &o->index) || !XtcFieldInt(c, "layer", &o->layer)) return 0;
  if (o->index <= 0) {
    return XtcError(o->line, "%s: index %d is not positive", gContext, o->index);
  }
  if (type == XTC_TURNOUT) {
    if (!XtcSkipFields(c, 1, "options") || !XtcFieldInt(c, "position", &o->position) ||
        !XtcSkipFields(c, 1, "line type")) {
      return 0;
    }
  } else if (!XtcSkipFields(c, 3, "options")) {
    return 0;
  }
  if (!XtcFieldWord(c, "scale", o->scale, XTC_SCALE_SIZE) ||
      !XtcFieldInt(c, "visible", &o->visible)) {
    return 0;
  }
  switch (type) {
    case XTC_CURVE:
      if (!XtcFieldDouble(c, "cx", &o->cx) || !XtcFieldDouble(c, "cy", &o->cy) ||
          (z && !XtcSkipFields(c, 1, "z")) || !XtcFieldDouble(c, "radius", &o->radius) ||
          (XtcHasField(c) && !XtcFieldDouble(c, "turns", &o->turns))) {
        return 0;
      }
      break;
    case XTC_JOINT:
      if (!XtcFieldDouble(c, "l0", &o->l0) || !XtcFieldDouble(c, "l1", &o->l1) ||
          !XtcFieldDouble(c, "R", &o->R) || !XtcFieldDouble(c, "L", &o->L) ||
          !XtcFieldInt(c, "flip", &o->flip) || !XtcFieldInt(c, "negate", &o->negate) ||
          !XtcFieldInt(c, "scurve", &o->scurve) || !XtcFieldDouble(c, "px", &o->px) ||
          !XtcFieldDouble(c, "py", &o->py) || (z && !XtcSkipFields(c, 1, "z")) ||
          !XtcFieldDouble(c, "angle", &o->angle)) {
        return 0;
      }
      break;
    case XTC_TURNOUT: {
      // ox oy [z] angle "title": the z placeholder is told by the count of fields.
      XtcCursor probe = *c;
      const char* s;
      int len, numbers = 0;
      while (!XtcNextIsQuoted(&probe) && XtcNextField(&probe, &s, &len)) numbers++;
      if (numbers < 3) return XtcMissing("origin or angle");
      if (numbers > 4) {
        return XtcError(o->line, "%s: %d fields before the title, not 3 or 4", gContext, numbers);
      }
      if (!XtcFieldDouble(c, "ox", &o->ox) || !XtcFieldDouble(c, "oy", &o->oy) ||
          (numbers == 4 && !XtcSkipFields(c, 1, "z")) ||
          !XtcFieldDouble(c, "angle", &o->placeAngle) ||
          !XtcFieldQuoted(c, "title", o->title, XTC_TITLE_SIZE)) {
        return 0;
      }
      break;
    }
    case XTC_TURNTABLE:
      if (!XtcFieldDouble(c, "cx", &o->cx) || !XtcFieldDouble(c, "cy", &o->cy) ||
          (z && !XtcSkipFields(c, 1, "z")) || !XtcFieldDouble(c, "radius", &o->radius) ||
          (gXtcPlan.version >= 10 && XtcHasField(c) &&
           !XtcFieldInt(c, "current end", &o->position))) {
        return 0;
      }
      break;
    case XTC_BEZIER:
      for (int i = 0; i < 8; i++) {
        static const char* const kNames[8] = {"x0", "y0", "x1", "y1", "x2", "y2", "x3", "y3"};
        if (!XtcFieldDouble(c, kNames[i], &o->bz[i / 2][i % 2])) return 0;
      }
      break;
    default:  // STRAIGHT; CORNU (its shape comes from its W3 segments)
      break;
  }
  if (!XtcIndexObject(row)) return 0;
  gXtcObjectCnt++;
  return XtcReadTrackBody(o, row);
}

// CAR item scale "title" options type length width 0 0 truckcentres coupledlength rgb
// price1 price2 condition date1 date2 0 0 0 0 0 0 ["notes"] [index layer x y angle], then
// notes text (0x100, before format 12) and the body of a placed car (0x200).
static int XtcReadCar(XtcCursor* c) {
  gContext = "CAR";
  if (!XtcRequireWhole()) return 0;
  if (gXtcCarCnt >= XTC_CAR_MAX) return XtcTableFull("cars", XTC_CAR_MAX);
  XtcCar* car = &gXtcCarList[gXtcCarCnt];
  std::memset(car, 0, sizeof *car);
  car->line = gXtcPlan.lineCnt;
  if (!XtcFieldInt(c, "item", &car->item) ||
      !XtcFieldWord(c, "scale", car->scale, XTC_SCALE_SIZE) ||
      !XtcFieldQuoted(c, "title", car->title, XTC_TITLE_SIZE) ||
      !XtcFieldInt(c, "options", &car->options) || !XtcFieldInt(c, "type", &car->type) ||
      !XtcFieldDouble(c, "length", &car->length) || !XtcFieldDouble(c, "width", &car->width) ||
      !XtcSkipFields(c, 2, "fields after the width") ||
      !XtcFieldDouble(c, "truck centres", &car->truckCentres) ||
      !XtcFieldDouble(c, "coupled length", &car->coupledLength) ||
      !XtcFieldColour(c, "colour", &car->rgb) ||
      !XtcSkipFields(c, 11, "prices, condition, dates and reserved fields")) {
    return 0;
  }
  if (gXtcPlan.version >= 12 && XtcNextIsQuoted(c) && !XtcFieldQuoted(c, "notes", nullptr, 0)) {
    return 0;
  }
  car->placed = (car->options & 0x200) != 0;
  if (car->placed &&
      (!XtcFieldInt(c, "index", &car->index) || !XtcFieldInt(c, "layer", &car->layer) ||
       !XtcFieldDouble(c, "x", &car->x) || !XtcFieldDouble(c, "y", &car->y) ||
       !XtcFieldDouble(c, "angle", &car->angle))) {
    return 0;
  }
  gXtcCarCnt++;
  if (gXtcPlan.version < 12 && (car->options & 0x100) && !XtcSkipFreeText("CAR notes", car->line)) {
    return 0;
  }
  if (!car->placed) return 1;
  for (;;) {
    if (!XtcNextLine()) {
      return XtcError(car->line, "CAR %d is cut off by the end of the plan", car->item);
    }
    XtcCursor b = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#' || !XtcNextField(&b, &w, &len)) continue;
    if (!XtcIsIndented()) {
      if (XtcIs(w, len, "END$SEGS")) return 1;
      return XtcError(car->line, "CAR %d has no END before line %d", car->item, gXtcPlan.lineCnt);
    }
    if (XtcIsBodyEnd(w, len)) return 1;
    if (!XtcIsEndToken(w, len)) continue;
    XtcEnd e;
    std::memset(&e, 0, sizeof e);
    if (!XtcParseEnd(w, len, &b, &e)) return 0;
    if (car->endCnt < 2) {
      car->coupledTo[car->endCnt++] = e.other;
    } else {
      XtcWarning(e.line, "CAR %d: a third end line is ignored", car->item);
    }
  }
}

// The point lines of a polyline or polygon of n points: "x y ..." each (the rest of a line,
// z or a point type, is not needed). Points are kept while keep is set and the table has room.
static int XtcReadDrawPoints(int n, int keep, int header) {
  for (int i = 0; i < n; i++) {
    if (!XtcNextLine()) return XtcError(header, "a polygon is cut off by the end of the plan");
    XtcCursor c = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#') {
      i--;
      continue;
    }
    XtcCursor probe = c;
    if (!XtcIsIndented() || !XtcNextField(&probe, &w, &len) || XtcIsBodyEnd(w, len) ||
        std::strchr("-+.0123456789", w[0]) == nullptr) {
      return XtcError(header, "a polygon has %d of its %d point lines", i, n);
    }
    if (!XtcRequireWhole()) return 0;
    double x, y;
    if (!XtcFieldDouble(&c, "x", &x) || !XtcFieldDouble(&c, "y", &y)) return 0;
    if (!keep) continue;
    gXtcDrawPoints[gXtcDrawPointCnt][0] = x;
    gXtcDrawPoints[gXtcDrawPointCnt][1] = y;
    gXtcDrawPointCnt++;
  }
  return 1;
}

// One drawing line of a structure: L, A, G, F and Y with or without their digit (3: z
// placeholders; F4 and Y4: one more field after the count). Other drawing (text, dimension
// lines, benchwork) is passed over. keep: 0 when the structure is left out (its lines are
// still read past); *dropped is set when a drawing finds no room in the tables.
static int XtcReadDrawing(int row, const char* w, int len, XtcCursor* c, int keep, int* dropped) {
  if (len < 1 || std::strchr("LAGFY", w[0]) == nullptr) return 1;
  gContext = "STRUCTURE drawing";
  if (!XtcRequireWhole()) return 0;
  const int z = len == 2 && w[1] >= '3';
  XtcDrawing d;
  std::memset(&d, 0, sizeof d);
  d.structure = row;
  double width, v[4];
  if (!XtcFieldColour(c, "colour", &d.colour) || !XtcFieldDouble(c, "width", &width)) return 0;
  const int header = gXtcPlan.lineCnt;
  switch (w[0]) {
    case 'L':
      d.kind = XTC_DRAW_LINE;
      if (!XtcFieldTwoPoints(c, z, v)) return 0;
      break;
    case 'A':
    case 'G':
      d.kind = w[0] == 'A' ? XTC_DRAW_ARC : XTC_DRAW_CIRCLE;
      if (!XtcFieldDouble(c, "radius", &d.r) || !XtcFieldDouble(c, "cx", &d.cx) ||
          !XtcFieldDouble(c, "cy", &d.cy) || (z && !XtcSkipFields(c, 1, "z"))) {
        return 0;
      }
      d.r = std::fabs(d.r);
      d.a1 = 360.0;
      if (d.kind == XTC_DRAW_ARC &&
          (!XtcFieldDouble(c, "a0", &d.a0) || !XtcFieldDouble(c, "a1", &d.a1))) {
        return 0;
      }
      d.a0 = XtcBearing(d.a0);
      d.a1 = std::fabs(d.a1);
      if (d.a1 > 360.0) d.a1 = 360.0;
      break;
    default: {  // F, Y
      d.kind = w[0] == 'F' ? XTC_DRAW_FILLED : XTC_DRAW_POLYLINE;
      long long n = 0;
      if (!XtcFieldInteger(c, "point count", 0, 100000, &n)) return 0;
      d.pointCnt = static_cast<int32_t>(n);
      if (keep && gXtcDrawPointCnt + d.pointCnt > XTC_DRAW_POINT_MAX) {
        *dropped = 1;
        keep = 0;
      }
      d.firstPoint = gXtcDrawPointCnt;
      if (!XtcReadDrawPoints(d.pointCnt, keep, header)) return 0;
      break;
    }
  }
  if (!keep) return 1;
  if (gXtcDrawingCnt >= XTC_DRAWING_MAX ||
      (d.kind == XTC_DRAW_LINE && gXtcDrawPointCnt + 2 > XTC_DRAW_POINT_MAX)) {
    *dropped = 1;
    return 1;
  }
  if (d.kind == XTC_DRAW_LINE) {
    d.firstPoint = gXtcDrawPointCnt;
    d.pointCnt = 2;
    for (int k = 0; k < 4; k++) gXtcDrawPoints[gXtcDrawPointCnt + k / 2][k % 2] = v[k];
    gXtcDrawPointCnt += 2;
  }
  gXtcDrawingList[gXtcDrawingCnt++] = d;
  gXtcStructureList[row].drawingCnt++;
  return 1;
}

// STRUCTURE index layer options 0 0 scale visible ox oy [z] angle "title", then its drawing up
// to END. A structure that finds a table full is read past and counted as left out.
static int XtcReadStructure(XtcCursor* c) {
  gContext = "STRUCTURE";
  if (!XtcRequireWhole()) return 0;
  XtcStructure s;
  std::memset(&s, 0, sizeof s);
  s.line = gXtcPlan.lineCnt;
  char scale[XTC_SCALE_SIZE];
  int32_t visible = 0;
  if (!XtcFieldInt(c, "index", &s.index) || !XtcFieldInt(c, "layer", &s.layer) ||
      !XtcSkipFields(c, 3, "options") || !XtcFieldWord(c, "scale", scale, XTC_SCALE_SIZE) ||
      !XtcFieldInt(c, "visible", &visible)) {
    return 0;
  }
  XtcCursor probe = *c;
  const char* w;
  int len, numbers = 0;
  while (!XtcNextIsQuoted(&probe) && XtcNextField(&probe, &w, &len)) numbers++;
  if (numbers < 3) return XtcMissing("origin or angle");
  if (numbers > 4) {
    return XtcError(s.line, "%s: %d fields before the title, not 3 or 4", gContext, numbers);
  }
  if (!XtcFieldDouble(c, "ox", &s.ox) || !XtcFieldDouble(c, "oy", &s.oy) ||
      (numbers == 4 && !XtcSkipFields(c, 1, "z")) || !XtcFieldDouble(c, "angle", &s.angle) ||
      !XtcFieldQuoted(c, "title", s.title, XTC_TITLE_SIZE)) {
    return 0;
  }
  const int row = gXtcStructureCnt;
  const int keep = row < XTC_STRUCTURE_MAX;
  if (keep) {
    s.firstDrawing = gXtcDrawingCnt;
    gXtcStructureList[gXtcStructureCnt++] = s;
  }
  const int drawingsBefore = gXtcDrawingCnt, pointsBefore = gXtcDrawPointCnt;
  int dropped = 0;
  for (;;) {
    if (!XtcNextLine()) {
      return XtcError(s.line, "STRUCTURE %d is cut off by the end of the plan", s.index);
    }
    XtcCursor b = {gLine};
    if (gLine[0] == '#' || !XtcNextField(&b, &w, &len)) continue;
    if (!XtcIsIndented()) {
      if (XtcIs(w, len, "END$SEGS")) break;
      return XtcError(s.line, "STRUCTURE %d has no END before line %d", s.index, gXtcPlan.lineCnt);
    }
    if (XtcIsBodyEnd(w, len)) break;
    if (XtcIsSegmentToken(w, len) && !XtcReadDrawing(row, w, len, &b, keep && !dropped, &dropped)) {
      return 0;
    }
  }
  // A structure whose drawing did not fit is left out whole.
  if (keep && !dropped) return 1;
  if (keep) {
    gXtcDrawingCnt = drawingsBefore;
    gXtcDrawPointCnt = pointsBefore;
    gXtcStructureCnt--;
  }
  if (gXtcStructuresLeftOut++ == 0) {
    XtcWarning(s.line,
               "more structures than the importer holds; STRUCTURE %d and later ones are "
               "left out",
               s.index);
  }
  return 1;
}

// LAYERS number visible ... "name" [...]; LAYERS CURRENT/LINK/SET are skipped.
static int XtcReadLayer(XtcCursor* c) {
  gContext = "LAYERS";
  if (!XtcRequireWhole()) return 0;
  XtcCursor probe = *c;
  const char* s;
  int len;
  if (!XtcNextField(&probe, &s, &len)) return XtcMissing("layer number");
  if (!(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return 1;
  if (gXtcLayerCnt >= XTC_LAYER_MAX) return XtcTableFull("layers", XTC_LAYER_MAX);
  XtcLayer* l = &gXtcLayerList[gXtcLayerCnt];
  std::memset(l, 0, sizeof *l);
  if (!XtcFieldInt(c, "layer number", &l->number) || !XtcFieldInt(c, "visible", &l->visible)) {
    return 0;
  }
  int named = 0;
  while (XtcHasField(c)) {
    if (XtcNextIsQuoted(c)) {
      if (!XtcFieldQuoted(c, "name", l->name, XTC_NAME_SIZE)) return 0;
      named = 1;
    } else {
      XtcNextField(c, &s, &len);
    }
  }
  if (!named) return XtcMissing("name");
  gXtcLayerCnt++;
  return 1;
}

// Free text to the end of the line (TITLE1, TITLE2).
static int XtcReadTitle(XtcCursor* c, char* dst) {
  gContext = "TITLE";
  if (!XtcRequireWhole()) return 0;
  while (XtcIsBlank(*c->p)) c->p++;
  XtcCopy(dst, XTC_TITLE_SIZE, c->p, static_cast<int>(std::strlen(c->p)), "title");
  return 1;
}

// ROOMSIZE w x h
static int XtcReadRoomSize(XtcCursor* c) {
  gContext = "ROOMSIZE";
  if (!XtcRequireWhole() || !XtcFieldDouble(c, "width", &gXtcPlan.roomW)) return 0;
  const char* s;
  int len;
  if (!XtcNextField(c, &s, &len)) return XtcMissing("x");
  if (!XtcIs(s, len, "x")) {
    return XtcError(gXtcPlan.lineCnt, "ROOMSIZE: 'x' expected, not '%.*s'", XtcShown(len), s);
  }
  return XtcFieldDouble(c, "height", &gXtcPlan.roomH);
}

// One line in column 1 after the VERSION line (the final END excepted).
static int XtcReadTopLine(const char* w, int len, XtcCursor* c) {
  const int line = gXtcPlan.lineCnt;
  for (int t = 0; t < XTC_OBJECT_TYPE_CNT; t++) {
    if (XtcIs(w, len, kXtcTypeNames[t])) return XtcReadTrackObject(t, c);
  }
  if (XtcIs(w, len, "CAR")) return XtcReadCar(c);
  if (XtcIs(w, len, "STRUCTURE")) return XtcReadStructure(c);
  if (XtcIs(w, len, "TITLE1")) return XtcReadTitle(c, gXtcPlan.title1);
  if (XtcIs(w, len, "TITLE2")) return XtcReadTitle(c, gXtcPlan.title2);
  if (XtcIs(w, len, "SCALE")) {
    gContext = "SCALE";
    return XtcRequireWhole() && XtcFieldWord(c, "scale", gXtcPlan.scale, XTC_SCALE_SIZE);
  }
  if (XtcIs(w, len, "ROOMSIZE")) return XtcReadRoomSize(c);
  if (XtcIs(w, len, "LAYERS")) return XtcReadLayer(c);
  if (XtcIs(w, len, "MAPSCALE")) return 1;
  if (XtcIs(w, len, "VERSION")) {
    XtcWarning(line, "a second VERSION line is ignored");
    return 1;
  }
  const char* keyword = XtcCountSkipped(w, len);
  if (!keyword) return 0;
  if (XtcIs(w, len, "NOTE")) return gXtcPlan.version >= 12 || XtcSkipFreeText("NOTE", line);
  if (XtcIs(w, len, "TEXT") || XtcIs(w, len, "TABLEEDGE")) return 1;
  const int required = XtcIs(w, len, "DRAW") || XtcIs(w, len, "BZRLIN");
  return XtcSkipBody(keyword, line, required);
}

// The first line that is neither empty nor a comment: VERSION 7, 10 or 12.
static int XtcReadVersion() {
  while (XtcNextLine()) {
    if (gXtcPlan.lineCnt == 1 && std::strncmp(gLine, "\xEF\xBB\xBF", 3) == 0) {
      std::memmove(gLine, gLine + 3, std::strlen(gLine + 3) + 1);  // a UTF-8 byte order mark
    }
    XtcCursor c = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#' || !XtcNextField(&c, &w, &len)) continue;
    const int line = gXtcPlan.lineCnt;
    if (!XtcIs(w, len, "VERSION") || !XtcNextField(&c, &w, &len)) {
      return XtcError(line, "not an XTrackCAD plan");
    }
    char* end = nullptr;
    const long v = std::strtol(w, &end, 10);
    if (end != w + len) return XtcError(line, "not an XTrackCAD plan");
    if (v != 7 && v != 10 && v != 12) {
      return XtcError(line, "format %.*s is not supported", XtcShown(len), w);
    }
    gXtcPlan.version = static_cast<int32_t>(v);
    return 1;
  }
  return XtcError(gXtcPlan.lineCnt, "not an XTrackCAD plan");
}

// Every end joined to an object names one the plan has.
static int XtcCheckEndTargets() {
  for (int i = 0; i < gXtcEndCnt; i++) {
    const XtcEnd* e = &gXtcEndList[i];
    if (e->other != 0 && XtcObjectRow(e->other) < 0) {
      return XtcError(e->line, "end names object %d, which the plan does not have", e->other);
    }
  }
  return 1;
}

// A coupling that names no placed car of the plan is taken as a free end.
static void XtcCheckCouplings() {
  for (int i = 0; i < gXtcCarCnt; i++) {
    XtcCar* car = &gXtcCarList[i];
    for (int k = 0; k < car->endCnt; k++) {
      const int32_t other = car->coupledTo[k];
      if (other == 0) continue;
      int found = 0;
      for (int j = 0; j < gXtcCarCnt && !found; j++) {
        found = gXtcCarList[j].placed && gXtcCarList[j].index == other;
      }
      if (found) continue;
      XtcWarning(car->line,
                 "CAR %d is coupled to car %d, which the plan does not have; taken as free",
                 car->item, other);
      car->coupledTo[k] = 0;
    }
  }
}

static int XtcReadPlan() {
  if (!XtcReadVersion()) return 0;
  int ended = 0;
  while (!ended && XtcNextLine()) {
    XtcCursor c = {gLine};
    const char* w;
    int len;
    if (gLine[0] == '#' || !XtcNextField(&c, &w, &len)) continue;
    if (XtcIsIndented()) {
      XtcWarning(gXtcPlan.lineCnt, "a body line outside any object is ignored");
    } else if (XtcIs(w, len, "END") || XtcIs(w, len, "END$TRACKS")) {
      ended = 1;
    } else if (!XtcReadTopLine(w, len, &c)) {
      return 0;
    }
  }
  if (!ended) XtcWarning(gXtcPlan.lineCnt, "the plan ends without its final END");
  if (!XtcCheckEndTargets()) return 0;
  XtcCheckCouplings();
  return 1;
}

static void XtcBegin(const char* name) {
  InitXtcReader();
  std::snprintf(gXtcPlan.file, sizeof gXtcPlan.file, "%s", name ? name : "");
}

int XtcReadFile(const char* path) {
  XtcBegin(path);
  FILE* f = std::fopen(path, "rb");
  if (!f) return XtcError(0, "cannot open the file");
  gSource = {f, nullptr, 0, 0};
  const int ok = XtcReadPlan();
  std::fclose(f);
  gSource = {nullptr, nullptr, 0, 0};
  return ok;
}

int XtcReadText(const char* name, const char* data, size_t size) {
  XtcBegin(name);
  gSource = {nullptr, reinterpret_cast<const unsigned char*>(data), data ? size : 0, 0};
  const int ok = XtcReadPlan();
  gSource = {nullptr, nullptr, 0, 0};
  return ok;
}
