// ferrovane-import: turns an XTrackCAD layout plan (.xtc) into a Ferrovane layout folder.
// The plan is read (XtcReader), converted (XtcConvert) and written into a temporary folder
// beside the destination; the written layout is then read back through the simulator's own
// readers to set each switch as the plan saved it and, for a plan without placed cars, to
// stand the default train where it can run furthest; the folder is renamed into place at the
// end, so a failure leaves nothing half-written.
// Exit status: 0 on success, 1 on any error, 2 for a wrong command line.
//
// Usage: ferrovane-import PLAN.xtc [--name NAME] [--library DIR] [--all-layers] [--force]
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ModelMngr.h"
#include "OSTimerUtils.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "StdoutCapture.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"
#include "XMLScanner.h"
#include "XtcConvert.h"
#include "XtcReader.h"

namespace {

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void RemoveTree(const std::string& path) {
  DIR* d = opendir(path.c_str());
  if (d) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      const std::string child = path + "/" + n;
      if (IsDir(child)) {
        RemoveTree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

bool MakeDirs(const std::string& path) {
  std::string at;
  for (size_t i = 0; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      if (!at.empty() && !IsDir(at) && mkdir(at.c_str(), 0755) != 0) return false;
    }
    if (i < path.size()) at += path[i];
  }
  return true;
}

// The folder of the running program's real file.
std::string ProgramFolder(const char* argv0) {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n))
                           : std::string(argv0 ? argv0 : "");
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The per-user library: $XDG_DATA_HOME/ferrovane, by default ~/.local/share/ferrovane.
std::string UserLibrary() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/ferrovane";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.local/share/ferrovane";
}

// A name that is safe as a folder name: letters, digits, blanks and "-_.()+,'&" kept, every
// other byte a '_', no leading dot, at most 64 bytes.
std::string SafeName(const std::string& raw) {
  std::string out;
  for (unsigned char c : raw) {
    if (out.size() >= 64) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::strchr(" -_.()+,'&", c);
    out += keep && c ? static_cast<char>(c) : '_';
  }
  while (!out.empty() && (out[0] == '.' || out[0] == ' ')) out.erase(0, 1);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out.empty() ? std::string("Imported plan") : out;
}

std::string DefaultName(const char* planPath) {
  if (gXtcPlan.title1[0]) {
    std::string t = gXtcPlan.title1;
    bool blank = true;
    for (char c : t) blank = blank && (c == ' ' || c == '\t');
    if (!blank) return SafeName(t);
  }
  std::string p = planPath;
  const size_t slash = p.rfind('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  const size_t dot = p.rfind('.');
  if (dot != std::string::npos && dot > 0) p = p.substr(0, dot);
  return SafeName(p);
}

// Reads the written layout with the simulator's readers; returns their messages.
std::string ReadBack(const std::string& folder, bool* ok) {
  StdoutCapture quiet;  // the modules' own start-up reads the program's library, not this one
  quiet.Begin();
  InitVertexMngr();
  InitOSTimerUtils();
  InitTransitionMngr();
  InitTrackMngr(0);
  InitWheelMngr();
  SmokeMngrInit(5);
  InitTrainCarMngr(2);
  InitSceneryMngr(3, 4, 5);
  InitXMLScanner(0);
  InitSLIFParser();
  quiet.End();
  StdoutCapture c;
  c.Begin();
  const std::string plan = folder + "Layout.slif";
  FILE* f = std::fopen(plan.c_str(), "r");
  *ok = false;
  if (f) {
    *ok = ParseSLIFLayout(3, 4, 5, f) != 0;
    std::fclose(f);
    if (*ok) DefineTrackGeometry();  // also walks each branch's paths
  }
  return c.End();
}

double Dist2(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

double DistToSegment(double x, double y, const std::pair<double, double>& a,
                     const std::pair<double, double>& b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((x - a.first) * dx + (y - a.second) * dy) / len2 : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return Dist2(x, y, a.first + t * dx, a.second + t * dy);
}

// Points along a track segment of the plan, in layout units.
std::vector<std::pair<double, double>> SegmentPoints(const XtcSegment* s) {
  std::vector<std::pair<double, double>> pts;
  const double k = gImpReport.unitsPerInch;
  auto add = [&](double x, double y) {
    pts.emplace_back(x * k + gImpReport.offsetX, y * k + gImpReport.offsetY);
  };
  if (s->kind == XTC_SEG_CURVE) {
    for (int i = 0; i <= 20; i++) {
      const double b = (s->a0 + s->a1 * i / 20.0) * 3.14159265358979 / 180.0;
      add(s->cx + std::fabs(s->r) * std::sin(b), s->cy + std::fabs(s->r) * std::cos(b));
    }
  } else if (s->kind == XTC_SEG_STRAIGHT) {
    for (int i = 0; i <= 20; i++) {
      add(s->p[0][0] + (s->p[1][0] - s->p[0][0]) * i / 20.0,
          s->p[0][1] + (s->p[1][1] - s->p[0][1]) * i / 20.0);
    }
  } else {
    for (int i = 0; i < 4; i++) add(s->p[i][0], s->p[i][1]);
  }
  return pts;
}

// Labels to throw so that each plain, curved or wye turnout stands as the plan saved it. The
// mapping is certain when exactly one branch lies at the part's shared end with every path in
// the part, and one of its paths runs along the saved route (its walk of 150 units stays
// within 5 units of the route) while the other does not.
std::vector<std::string> SwitchToggles(int* set, int* uncertain) {
  std::vector<std::string> labels;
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
    std::vector<std::pair<double, double>> route;
    const XtcPath* path = &gXtcPathList[ob->firstPath + ob->position];
    for (int i = 0; i < path->itemCnt; i++) {
      const int num = std::abs(gXtcPathItems[path->firstItem + i]);
      for (int g = 0; g < ob->segmentCnt; g++) {
        const XtcSegment* s = &gXtcSegmentList[ob->firstSegment + g];
        if (s->number != num) continue;
        const auto pts = SegmentPoints(s);
        route.insert(route.end(), pts.begin(), pts.end());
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
    if (hits != 1 || route.empty()) {
      (*uncertain)++;
      continue;
    }
    const Branch* br = &gBranchList[branch];
    const double ex = br->pnt.x, ey = br->pnt.y;
    // Each path's walk against the route: the largest distance of its points (those within
    // the part) from the route's centre line.
    double worstOf[BRANCH_PATH_MAX] = {0.0, 0.0, 0.0};
    for (int i = 0; i < br->pathCnt; i++) {
      for (int p = 1; p < BRANCH_PATH_PNTS; p++) {
        const Point3D& q = br->pathPnts[i][p];
        if (Dist2(q.x, q.y, ex, ey) > Dist2(route.back().first, route.back().second, ex, ey) + 1.0)
          continue;
        double d = 1e300;
        for (size_t r = 1; r < route.size(); r++) {
          d = std::fmin(d, DistToSegment(q.x, q.y, route[r - 1], route[r]));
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
    for (int t = 0; t < throws; t++) labels.push_back(br->label);
    (*set)++;
  }
  return labels;
}

// For a plan without placed cars: the plain track, and its direction, from whose start a
// position runs furthest before a dead end (up to 40,000 units).
int BestStartTrack(double* runUnits) {
  int bestID = 0;
  double bestRun = -1.0;
  Position* pos =
      PositionAdd(gSegmentCnt > 0 && gSegmentList[0].section ? gSegmentList[0].section->ID : 0, 0);
  std::vector<int> seen;
  for (int s = 0; s < gSegmentCnt; s++) {
    const Section* sec = gSegmentList[s].section;
    if (!sec || sec->turnout) continue;
    bool dup = false;
    for (int id : seen) dup = dup || id == sec->ID;
    if (dup) continue;
    seen.push_back(sec->ID);
    for (int rev = 0; rev < 2; rev++) {
      PositionMoveToTrack(pos, sec->ID, rev);
      double run = 0.0;
      while (run < 40000.0 && PositionMove(pos, 10.0f)) run += 10.0;
      // The train's positive IDs stand it facing back from the track's start.
      if (run > bestRun + 1e-9) bestRun = run, bestID = rev ? sec->ID : -sec->ID;
    }
  }
  *runUnits = bestRun;
  return bestID;
}

int Usage(const char* argv0) {
  std::fprintf(stderr,
               "Usage: %s PLAN.xtc [--name NAME] [--library DIR] [--all-layers] [--force]\n",
               argv0);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* planPath = nullptr;
  std::string name, library;
  ImpOptions options = {0};
  bool force = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (a == "--library" && i + 1 < argc) {
      library = argv[++i];
    } else if (a == "--all-layers") {
      options.allLayers = 1;
    } else if (a == "--force") {
      force = true;
    } else if (!a.empty() && a[0] != '-' && !planPath) {
      planPath = argv[i];
    } else {
      return Usage(argv[0]);
    }
  }
  if (!planPath) return Usage(argv[0]);

  InitXtcReader();
  if (!XtcReadFile(planPath)) return 1;
  if (!XtcConvertPlan(&options)) return 1;

  // Where the layout goes.
  if (library.empty()) {
    library = ProgramFolder(argv[0]) + "/Ferrovane-Library";
    if (!IsDir(library) || access(library.c_str(), W_OK) != 0) library = UserLibrary();
  }
  while (library.size() > 1 && library.back() == '/') library.pop_back();
  name = name.empty() ? DefaultName(planPath) : SafeName(name);
  const std::string layouts = library + "/Layouts";
  const std::string dest = layouts + "/" + name + ".layout";
  if (IsDir(dest) && !force) {
    std::printf("ERROR: %s already exists; use --force to replace it\n", dest.c_str());
    return 1;
  }
  if (!MakeDirs(layouts)) {
    std::printf("ERROR: could not create '%s'\n", layouts.c_str());
    return 1;
  }
  std::string tmpl = layouts + "/.import-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::printf("ERROR: could not create a folder in '%s'\n", layouts.c_str());
    return 1;
  }
  const std::string tmp = std::string(buf.data()) + "/";
  auto fail = [&]() {
    RemoveTree(tmp.substr(0, tmp.size() - 1));
    return 1;
  };
  if (!XtcWriteLayout(tmp.c_str(), nullptr, 0)) return fail();

  // Read back: switch settings and the default train's place.
  bool ok = false;
  std::string messages = ReadBack(tmp, &ok);
  if (!ok) {
    std::printf("ERROR: the written layout could not be read back:\n%s", messages.c_str());
    return fail();
  }
  int set = 0, uncertain = 0;
  const std::vector<std::string> toggles = SwitchToggles(&set, &uncertain);
  if (gImpTrainCnt == 0) {
    double run = 0.0;
    const int track = BestStartTrack(&run);
    ImpTrain* tr = &gImpTrainList[gImpTrainCnt++];
    std::memset(tr, 0, sizeof(*tr));
    tr->trackID = track;
    const char* cars[] = {"Caboose1", "BoxCar2", "FlatCar1_Crates", "BoxCar1", "Engine1_Red"};
    for (const char* c : cars) std::snprintf(tr->cars[tr->carCnt++], IMP_CAR_NAME_SIZE, "%s", c);
    tr->steam = 1;
    ImpNote(
        "no placed cars: one train (engine and four cars) on track %d, %.0f units of track "
        "ahead before a dead end%s",
        track, run, run >= 40000.0 ? " or more" : "");
  }
  std::vector<const char*> labels;
  for (const std::string& l : toggles) labels.push_back(l.c_str());
  if (!XtcWriteLayout(tmp.c_str(), labels.data(), static_cast<int>(labels.size()))) return fail();
  messages = ReadBack(tmp, &ok);

  // Into place.
  if (IsDir(dest)) {
    const std::string old = tmp.substr(0, tmp.size() - 1) + "-old";
    if (rename(dest.c_str(), old.c_str()) != 0) {
      std::printf("ERROR: could not replace '%s'\n", dest.c_str());
      return fail();
    }
    RemoveTree(old);
  }
  if (rename(tmp.substr(0, tmp.size() - 1).c_str(), dest.c_str()) != 0) {
    std::printf("ERROR: could not rename the layout into '%s'\n", dest.c_str());
    return fail();
  }

  // The report.
  const ImpReport& r = gImpReport;
  std::printf("Imported %s (format %d, scale %s, %.2f units per inch)\n", planPath,
              gXtcPlan.version, gXtcPlan.scale, r.unitsPerInch);
  int byType[XTC_OBJECT_TYPE_CNT] = {0};
  for (int o = 0; o < gXtcObjectCnt; o++) byType[gXtcObjectList[o].type]++;
  std::printf("Objects read:");
  for (int t = 0; t < XTC_OBJECT_TYPE_CNT; t++) {
    if (byType[t]) std::printf(" %s %d", XtcObjectTypeName(t), byType[t]);
  }
  if (gXtcCarCnt) std::printf(" CAR %d", gXtcCarCnt);
  for (int s = 0; s < gXtcSkippedCnt; s++) {
    std::printf(" %s %d (skipped)", gXtcSkippedList[s].keyword, gXtcSkippedList[s].count);
  }
  std::printf("\n");
  std::printf("Written: %d pieces in %d tracks and %d junctions; table %.0f x %.0f\n",
              r.piecesWritten, r.tracksWritten, r.junctionsWritten, r.width, r.height);
  std::printf("Joined pairs: %d; near misses joined: %d; free ends: %d (%d shortened apart)\n",
              r.joinedPairs, r.nearMisses, r.freeEnds, r.shortened);
  std::printf("Switches:");
  int kinds = 0;
  for (int k = 0; k < IMP_KIND_CNT; k++) {
    if (r.switchKinds[k]) std::printf(" %s %d", ImpSwitchKindName(k), r.switchKinds[k]), kinds++;
  }
  if (kinds == 0) std::printf(" none");
  std::printf("; set as saved: %d, left as drawn: %d\n", set, uncertain);
  std::printf("Heights: %d defined, %.2f to %.2f in (lowest track at 0)\n", r.definedHeights,
              r.heightMin, r.heightMax);
  for (int t = 0; t < gImpTrainCnt; t++) {
    const ImpTrain* tr = &gImpTrainList[t];
    std::printf("Train %d on track %d:", t + 1, tr->trackID);
    for (int c = 0; c < tr->carCnt; c++) std::printf(" %s", tr->cars[c]);
    std::printf("\n");
  }
  for (int i = 0; i < gImpNoteCnt; i++) std::printf("  %s\n", gImpNoteList[i]);
  size_t start = 0;
  while (start < messages.size()) {
    size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(start, end - start);
    if (!line.empty()) std::printf("  layout: %s\n", line.c_str());
    start = end + 1;
  }
  std::printf("Layout: %s/\n", dest.c_str());
  return 0;
}
