// XtcImport: reading, converting and writing a plan (phase 1), and setting its switches and its
// default train from the written layout read back through the simulator (phase 2).
// Rules: phase 1 changes no table of the simulator's modules; phase 2 starts by initialising
// them again. What the modules print while phase 2 reads the layout back is redirected (file
// descriptor 1 into a file), so the caller decides what of it is shown. Switch settings cost
// O(turnouts x branches + route points x path points); the default train's place walks every
// plain track both ways, up to IMP_DEFAULT_RUN_MAX units each.
#include "XtcImport.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MainModules.h"
#include "SLIFParser.h"
#include "TrainCarMngr.h"
#include "XtcReader.h"

constexpr int IMP_LABEL_SIZE = sizeof(Branch::label);

static char gImpToggleList[IMP_TOGGLE_MAX][IMP_LABEL_SIZE];
static const char* gImpTogglePtrs[IMP_TOGGLE_MAX];
static int gImpToggleCnt = 0;
static double gImpRoute[IMP_ROUTE_POINT_MAX][2];
static int gImpRouteCnt = 0;
static unsigned char gImpSectionSeen[SECTION_MAX];

// ---------------------------------------------------------------------------------------------
// Standard output into a file

// Sends what is printed from now on into f; returns the descriptor to restore (-1: unchanged).
static int StdoutInto(FILE* f) {
  std::fflush(stdout);
  if (!f) return -1;
  const int saved = dup(1);
  if (saved >= 0) dup2(fileno(f), 1);
  return saved;
}

static void StdoutBack(int saved) {
  std::fflush(stdout);
  if (saved < 0) return;
  dup2(saved, 1);
  close(saved);
}

// Copies what was written into f to the end of to (f is read from its start).
static void FileTextInto(FILE* f, FILE* to) {
  if (!f || !to) return;
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) std::fwrite(buf, 1, n, to);
  std::fflush(to);
}

// The first line of what was written into f that holds "ERROR", into line (cut to size);
// 0 when there is none.
static int FileFirstError(FILE* f, char* line, size_t size) {
  if (!f || size == 0) return 0;
  std::fflush(f);
  std::rewind(f);
  char buf[512];
  int found = 0;
  while (!found && std::fgets(buf, sizeof(buf), f)) {
    if (!std::strstr(buf, "ERROR")) continue;
    size_t n = std::strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = '\0';
    std::snprintf(line, size, "%s", buf);
    found = 1;
  }
  std::fseek(f, 0, SEEK_END);
  return found;
}

// Reads the written layout with the simulator's readers; their messages go into messages (the
// modules' own start-up, which reads the program's library and not this layout, is dropped).
// 1 when the layout was read.
static int ImportReadBack(const char* folder, FILE* messages) {
  FILE* quiet = std::fopen("/dev/null", "w");
  int saved = StdoutInto(quiet);
  InitMyModules(0);  // the layout models are not read back
  StdoutBack(saved);
  if (quiet) std::fclose(quiet);
  char path[1024];
  std::snprintf(path, sizeof(path), "%sLayout.slif", folder);
  FILE* dropped = messages ? nullptr : std::fopen("/dev/null", "w");
  saved = StdoutInto(messages ? messages : dropped);
  FILE* f = std::fopen(path, "r");
  int ok = 0;
  if (f) {
    ok = ParseSLIFLayout(3, 4, 5, f) != 0;
    std::fclose(f);
    if (ok) DefineTrackGeometry();  // also walks each branch's paths
  }
  StdoutBack(saved);
  if (dropped) std::fclose(dropped);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Switch settings

static double ImpDist(double ax, double ay, double bx, double by) {
  return std::hypot(ax - bx, ay - by);
}

static double ImpDistToSegment(double x, double y, const double* a, const double* b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len2 : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return ImpDist(x, y, a[0] + t * dx, a[1] + t * dy);
}

// Adds a plan point (inches) to the route in layout units; 0 when the route is full.
static int ImpRouteAdd(double x, double y) {
  if (gImpRouteCnt >= IMP_ROUTE_POINT_MAX) return 0;
  const double k = gImpReport.unitsPerInch;
  gImpRoute[gImpRouteCnt][0] = x * k + gImpReport.offsetX;
  gImpRoute[gImpRouteCnt][1] = y * k + gImpReport.offsetY;
  gImpRouteCnt++;
  return 1;
}

// Adds the points along a track segment of the plan to the route; 0 when the route is full.
static int ImpRouteAddSegment(const XtcSegment* s) {
  int ok = 1;
  if (s->kind == XTC_SEG_CURVE) {
    for (int i = 0; i <= 20; i++) {
      const double b = (s->a0 + s->a1 * i / 20.0) * 3.14159265358979 / 180.0;
      ok &=
          ImpRouteAdd(s->cx + std::fabs(s->r) * std::sin(b), s->cy + std::fabs(s->r) * std::cos(b));
    }
  } else if (s->kind == XTC_SEG_STRAIGHT) {
    for (int i = 0; i <= 20; i++) {
      ok &= ImpRouteAdd(s->p[0][0] + (s->p[1][0] - s->p[0][0]) * i / 20.0,
                        s->p[0][1] + (s->p[1][1] - s->p[0][1]) * i / 20.0);
    }
  } else {
    for (int i = 0; i < 4; i++) ok &= ImpRouteAdd(s->p[i][0], s->p[i][1]);
  }
  return ok;
}

// Adds a label to throw; 0 when the table is full.
static int ImpToggleAdd(const char* label) {
  if (gImpToggleCnt >= IMP_TOGGLE_MAX) return 0;
  std::snprintf(gImpToggleList[gImpToggleCnt], IMP_LABEL_SIZE, "%s", label);
  gImpTogglePtrs[gImpToggleCnt] = gImpToggleList[gImpToggleCnt];
  gImpToggleCnt++;
  return 1;
}

// Labels to throw (into gImpToggleList) so that each plain, curved or wye turnout stands as
// the plan saved it. The mapping is certain when exactly one branch lies at the part's shared
// end with every path in the part, and one of its paths runs along the saved route (its walk of
// 150 units stays within 2 units of the route) while the others keep more than 2 units further
// off. A route longer than IMP_ROUTE_POINT_MAX points leaves its turnout as drawn.
static void ImpSwitchToggles(int* set, int* uncertain) {
  gImpToggleCnt = 0;
  *set = *uncertain = 0;
  for (int o = 0; o < gXtcObjectCnt; o++) {
    const XtcObject* ob = &gXtcObjectList[o];
    if (ob->type != XTC_TURNOUT || ob->endCnt != 3 || ob->pathCnt < 2) continue;
    const int kind = XtcTurnoutKind(o);
    if (kind != IMP_KIND_PLAIN && kind != IMP_KIND_CURVED && kind != IMP_KIND_WYE) continue;
    const int entry = XtcTurnoutEntryEnd(o);
    if (entry < 0 || ob->position < 0 || ob->position >= ob->pathCnt) {  // no shared end
      (*uncertain)++;
      continue;
    }
    // The saved route's centre line.
    gImpRouteCnt = 0;
    int routeFits = 1;
    const XtcPath* path = &gXtcPathList[ob->firstPath + ob->position];
    for (int i = 0; i < path->itemCnt; i++) {
      const int num = std::abs(gXtcPathItems[path->firstItem + i]);
      for (int g = 0; g < ob->segmentCnt; g++) {
        const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + g];
        if (s->number == num) routeFits &= ImpRouteAddSegment(s);
      }
    }
    int trackID = 0;
    for (int p = 0; p < gImpPieceCnt && !trackID; p++) {
      if (gImpPieceList[p].object == o) trackID = gImpPieceList[p].trackID;
    }
    // The part's branch: every path in the part (it may lie inside the part, where routes
    // that share a lead part).
    int branch = -1, hits = 0;
    for (int b = 0; b < gBranchCnt; b++) {
      const Branch* br = &gBranchList[b];
      bool mine = br->pathCnt >= 2;
      for (int i = 0; i < br->pathCnt; i++) {
        mine = mine && br->segs[i] && br->segs[i]->section && br->segs[i]->section->ID == trackID;
      }
      if (!mine) continue;
      hits++;
      branch = b;
    }
    if (hits != 1 || gImpRouteCnt == 0 || !routeFits) {
      (*uncertain)++;
      continue;
    }
    const Branch* br = &gBranchList[branch];
    const double ex = br->pnt.x, ey = br->pnt.y;
    const double* last = gImpRoute[gImpRouteCnt - 1];
    // Each path's walk against the route: the largest distance of its points (those within
    // the part) from the route's centre line.
    double worstOf[BRANCH_PATH_MAX] = {0.0, 0.0, 0.0};
    for (int i = 0; i < br->pathCnt; i++) {
      for (int p = 1; p < BRANCH_PATH_PNTS; p++) {
        const Point3D& q = br->pathPnts[i][p];
        if (ImpDist(q.x, q.y, ex, ey) > ImpDist(last[0], last[1], ex, ey) + 1.0) continue;
        double d = 1e300;
        for (int r = 1; r < gImpRouteCnt; r++) {
          d = std::fmin(d, ImpDistToSegment(q.x, q.y, gImpRoute[r - 1], gImpRoute[r]));
        }
        worstOf[i] = std::fmax(worstOf[i], d);
      }
    }
    int target = 0;
    for (int i = 1; i < br->pathCnt; i++) {
      if (worstOf[i] < worstOf[target]) target = i;
    }
    double second = 1e300;
    for (int i = 0; i < br->pathCnt; i++) {
      if (i != target) second = std::fmin(second, worstOf[i]);
    }
    if (!(worstOf[target] < 2.0 && second > worstOf[target] + 2.0)) {
      (*uncertain)++;
      continue;
    }
    const int throws = (target - br->currPath + br->pathCnt) % br->pathCnt;
    int fits = 1;
    for (int t = 0; t < throws; t++) fits &= ImpToggleAdd(br->label);
    if (fits) {
      (*set)++;
    } else {
      (*uncertain)++;
    }
  }
}

// For a plan without placed cars: the plain track, and its direction, where a train of the
// given reach (rear truck to front truck) standing at its start runs furthest before a dead
// end (up to IMP_DEFAULT_RUN_MAX units), with the switches as the layout sets them. The run is
// measured from the train's front, as a run of the layout finds it.
static int ImpBestStartTrack(double reach, double* runUnits) {
  int bestID = 0;
  double bestRun = -1.0;
  for (int i = 0; i < gImpToggleCnt; i++) BranchSwitchByLabel(gImpToggleList[i]);
  Position* pos =
      PositionAdd(gSegmentCnt > 0 && gSegmentList[0].section ? gSegmentList[0].section->ID : 0, 0);
  std::memset(gImpSectionSeen, 0, sizeof(gImpSectionSeen));
  for (int s = 0; s < gSegmentCnt; s++) {
    const Section* sec = gSegmentList[s].section;
    if (!sec || sec->turnout) continue;
    const long row = sec - gSectionList;
    if (row < 0 || row >= SECTION_MAX || gImpSectionSeen[row]) continue;
    gImpSectionSeen[row] = 1;
    for (int rev = 0; rev < 2; rev++) {
      PositionMoveToTrack(pos, sec->ID, rev);
      double run = 0.0;
      if (PositionMove(pos, static_cast<float>(reach))) {
        while (run < IMP_DEFAULT_RUN_MAX && PositionMove(pos, 10.0f)) run += 10.0;
      }
      // The train's positive IDs stand it facing back from the track's start.
      if (run > bestRun + 1e-9) bestRun = run, bestID = rev ? sec->ID : -sec->ID;
    }
  }
  *runUnits = bestRun;
  return bestID;
}

// The default train: an engine and four cars where a position runs furthest.
static void ImpAddDefaultTrain() {
  static const char* const cars[] = {"Caboose1", "BoxCar2", "FlatCar1_Crates", "BoxCar1",
                                     "Engine1_Red"};
  uint32_t types[sizeof(cars) / sizeof(cars[0])];
  int typeCnt = 0;
  for (const char* c : cars) {
    const int t = CarTypeByName(c);
    if (t >= 0) types[typeCnt++] = static_cast<uint32_t>(t);
  }
  double run = 0.0;
  const int track = ImpBestStartTrack(TrainCarsReach(types, typeCnt), &run);
  ImpTrain* tr = &gImpTrainList[gImpTrainCnt++];
  std::memset(tr, 0, sizeof(*tr));
  tr->trackID = track;
  for (const char* c : cars) std::snprintf(tr->cars[tr->carCnt++], IMP_CAR_NAME_SIZE, "%s", c);
  tr->steam = 1;
  ImpNote(
      "no placed cars: one train (engine and four cars) on track %d, %.0f units of track "
      "ahead before a dead end%s",
      track, run, run >= IMP_DEFAULT_RUN_MAX ? " or more" : "");
}

// ---------------------------------------------------------------------------------------------
// The two phases

int XtcImportRead(const char* path, const ImpOptions* options) {
  InitXtcReader();
  if (!XtcReadFile(path)) return 0;
  return XtcConvertPlan(options);
}

int XtcImportPrepare(const char* path, const ImpOptions* options, const char* folder) {
  if (!XtcImportRead(path, options)) return 0;
  return XtcWriteLayout(folder, nullptr, 0);
}

// The layout in folder read back through the simulator's readers; 1 when it was read without
// an error line. Otherwise an "ERROR:" line naming the plan and the first error comes first,
// then everything the readers printed. The messages are appended to messages (may be null).
static int ImportReadBackClean(const char* folder, FILE* messages) {
  FILE* got = std::tmpfile();
  const int read = ImportReadBack(folder, got);
  char error[256] = "";
  const int bad = FileFirstError(got, error, sizeof(error));
  FileTextInto(got, messages);
  if (read && !bad) {
    if (got) std::fclose(got);
    return 1;
  }
  const char* why = error;
  while (*why == ' ' || *why == '\t') why++;
  std::printf("ERROR: %s: the layout written from this plan does not read back clean: %s\n",
              gXtcPlan.file, bad ? why : "its track plan could not be read");
  FileTextInto(got, stdout);
  if (got) std::fclose(got);
  return 0;
}

int XtcImportFinish(const char* folder, FILE* messages, ImpFinish* done) {
  std::memset(done, 0, sizeof(*done));
  if (!ImportReadBackClean(folder, nullptr)) return 0;
  int set = 0, uncertain = 0;
  ImpSwitchToggles(&set, &uncertain);
  done->switchesSet = set;
  done->switchesLeft = uncertain;
  if (gImpTrainCnt == 0) ImpAddDefaultTrain();
  if (!XtcWriteLayout(folder, gImpTogglePtrs, gImpToggleCnt)) return 0;
  if (!ImportReadBackClean(folder, messages)) return 0;
  done->readBack = 1;
  return 1;
}
