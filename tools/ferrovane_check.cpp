// ferrovane-check: reads a layout folder or a single track plan through the simulator's own
// readers and prints what it found: pieces, segments, junctions, turnouts with their labels
// and paths, dead ends, segment ends left unjoined near another end, trains and where they
// stand, and every message the readers printed. With --run N each active train is driven at
// a moderate throttle for N ticks and its fate reported.
// Exit status: 0 when everything read, 1 when a reader failed or printed an error, 2 for a
// wrong command line.
//
// With --svg FILE it also writes a drawing of the network seen from above (the table, track and
// turnouts, switches with their labels and set paths, dead ends, unjoined ends, the trains where
// they stand before any run) to FILE as SVG, once the plan has been read.
//
// Usage: ferrovane-check [--run TICKS] [--svg FILE] <layout folder | file.slif>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MainModules.h"
#include "MathUtils.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "StdoutCapture.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool IsFailureLine(const std::string& line) {
  return line.find("ERROR") != std::string::npos || line.find("FATAL") != std::string::npos ||
         line.find("failed") != std::string::npos || line.find("Failure") != std::string::npos;
}

// Two free segment ends within 40 of each other: ends meant to meet that did not join.
struct NearMiss {
  const Segment* seg[2];
  int end[2];
  float dist;
};

// Every pair of free ends closer than 40, in segment order.
std::vector<NearMiss> FindNearMisses() {
  std::vector<NearMiss> misses;
  for (int i = 0; i < gSegmentCnt; i++) {
    for (int e = 0; e < 2; e++) {
      if (gSegmentList[i].nextSeg[e]) continue;
      for (int j = i + 1; j < gSegmentCnt; j++) {
        for (int f = 0; f < 2; f++) {
          if (gSegmentList[j].nextSeg[f]) continue;
          const float d = DistPointToPoint(&gSegmentList[i].endPnt[e], &gSegmentList[j].endPnt[f]);
          if (d < 40.0f) misses.push_back({{&gSegmentList[i], &gSegmentList[j]}, {e, f}, d});
        }
      }
    }
  }
  return misses;
}

int ReportNearMisses() {
  const std::vector<NearMiss> misses = FindNearMisses();
  for (const NearMiss& m : misses) {
    const Point3D& a = m.seg[0]->endPnt[m.end[0]];
    const Point3D& b = m.seg[1]->endPnt[m.end[1]];
    std::printf(
        "  unjoined ends %.2f apart: track %d at (%.1f, %.1f) and track %d at (%.1f, %.1f)\n",
        m.dist, m.seg[0]->section->ID, a.x, a.y, m.seg[1]->section->ID, b.x, b.y);
  }
  return static_cast<int>(misses.size());
}

void ReportNetwork() {
  std::printf("Layout: %.0f x %.0f\n", GetLayoutWid(), GetLayoutHgt());
  std::printf("Pieces: %d  Segments: %d  Junctions: %d  Turnouts: %d  Branches: %d\n", gSectionCnt,
              gSegmentCnt, gJunctionCnt, gTurnoutCnt, gBranchCnt);
  std::printf("Terrain: %d rows x %d columns, grid %.1f\n", gRowCnt, gColCnt, gGridSize);
  for (int b = 0; b < gBranchCnt; b++) {
    const Branch* br = &gBranchList[b];
    std::printf("Turnout T%s at (%.1f, %.1f): %d paths, straight path %d, set to %d\n", br->label,
                br->pnt.x, br->pnt.y, br->pathCnt, br->straightPath, br->currPath);
  }
  int deadEnds = 0;
  for (int i = 0; i < gSegmentCnt; i++) {
    for (int e = 0; e < 2; e++) {
      if (gSegmentList[i].nextSeg[e]) continue;
      std::printf("Dead end: track %d at (%.1f, %.1f)\n", gSegmentList[i].section->ID,
                  gSegmentList[i].endPnt[e].x, gSegmentList[i].endPnt[e].y);
      deadEnds++;
    }
  }
  std::printf("Dead ends: %d\n", deadEnds);
  std::printf("Near misses:\n");
  std::printf("  %d\n", ReportNearMisses());
}

void ReportTrains() {
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (!TrainIsAllocated(t)) continue;
    const Train* tr = &gTrainList[t];
    Point3D p = {0, 0, 0};
    int track = -1;
    if (tr->carCnt > 0 && tr->cars[0]->pos0 && tr->cars[0]->pos0->seg) {
      PositionGetPoint(&p, tr->cars[0]->pos0);
      track = tr->cars[0]->pos0->seg->section->ID;
    }
    std::printf("Train %d: %d cars, %s, throttle %.1f, rear car on track %d at (%.1f, %.1f)\n",
                t + 1, tr->carCnt, tr->active ? "active" : "inactive", tr->speedTarget, track, p.x,
                p.y);
  }
}

// Drives each active train alone (the others stand aside) for the given ticks at throttle 8;
// reports derailments, crashes and dead ends, and the distance run.
int RunTrains(int ticks) {
  int troubles = 0;
  uint32_t wasActive[TRAIN_MAX];
  for (int t = 0; t < TRAIN_MAX; t++) wasActive[t] = TrainIsActive(t);
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (!wasActive[t]) continue;
    for (int o = 0; o < TRAIN_MAX; o++) gTrainList[o].active = o == t ? 1u : 0u;
    TrainSetSpeed(t, 0.0f, 8.0f);
    float run = 0.0f;
    int k = 0;
    const char* fate = nullptr;
    for (; k < ticks && !fate; k++) {
      StdoutCapture c;
      c.Begin();
      const int ok = MoveThisTrain(t);
      const int derailed = gTrainList[t].speed > 0.0f && CheckForDerail(t);
      c.End();
      run += gTrainList[t].speed;
      if (!ok) fate = "ran off the end of the track";
      if (derailed) {
        fate = "derailed";
        troubles++;
      }
    }
    if (fate) {
      std::printf("Train %d %s after %d ticks (%.0f units)\n", t + 1, fate, k, run);
    } else {
      std::printf("Train %d ran %.0f units in %d ticks\n", t + 1, run, ticks);
    }
  }
  for (int t = 0; t < TRAIN_MAX; t++) gTrainList[t].active = wasActive[t];
  return troubles;
}

// ---- The drawing (--svg): the network seen from above, in layout units with y up, as an SVG
// file. The table's y is flipped into the picture's (y grows downwards there); strokes, marks
// and text are sized from the layout's larger side, so the picture reads at any layout size.
// Each mark carries a class naming what it is: table, track, turnout, path, switch, label,
// deadend, nearmiss, car, train, scale.

// Font size of the trains' numbers, in units of SvgFrame::unit.
constexpr float kSvgTrainFont = 16.0f;

struct SvgFrame {
  FILE* file;
  float top;   // table height: picture y = top - layout y
  float unit;  // the layout's larger side / 800: strokes, marks and text are multiples of it
};

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += static_cast<unsigned char>(ch) < 0x20 ? '?' : ch;
    }
  }
  return out;
}

void SvgLine(const SvgFrame& fr, const char* cls, float x0, float y0, float x1, float y1) {
  std::fprintf(fr.file, "<line class=\"%s\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
               cls, x0, fr.top - y0, x1, fr.top - y1);
}

void SvgCircle(const SvgFrame& fr, const char* cls, float x, float y, float r) {
  std::fprintf(fr.file, "<circle class=\"%s\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>\n", cls, x,
               fr.top - y, r);
}

void SvgText(const SvgFrame& fr, const char* cls, float x, float y, const std::string& text) {
  std::fprintf(fr.file, "<text class=\"%s\" x=\"%.2f\" y=\"%.2f\">%s</text>\n", cls, x, fr.top - y,
               XmlEscape(text).c_str());
}

// Unit vector of (x, y) in the plane; (1, 0) for a zero vector.
void UnitXY(float* x, float* y) {
  const float len = std::sqrt(*x * *x + *y * *y);
  if (len > 0.0f && std::isfinite(len)) {
    *x /= len;
    *y /= len;
  } else {
    *x = 1.0f;
    *y = 0.0f;
  }
}

// The largest of 1, 2 or 5 times a power of ten not above limit (at least 1).
float ScaleBarLength(float limit) {
  float len = 1.0f;
  while (len * 10.0f <= limit) len *= 10.0f;
  if (len * 5.0f <= limit) return len * 5.0f;
  if (len * 2.0f <= limit) return len * 2.0f;
  return len;
}

// Each switch's current path (under the track, green when set straight, orange when set to
// diverge), its switch point and its label, set beside the switch on the side away from the
// diverging routes.
void SvgSwitches(const SvgFrame& fr) {
  for (int b = 0; b < gBranchCnt; b++) {
    const Branch* br = &gBranchList[b];
    if (br->currPath < 0 || br->currPath >= BRANCH_PATH_MAX || !br->segs[br->currPath]) continue;
    std::fprintf(fr.file, "<polyline class=\"path %s\" points=\"",
                 br->currPath == br->straightPath ? "straight" : "diverging");
    for (int k = 0; k < BRANCH_PATH_PNTS; k++) {
      const Point3D& p = br->pathPnts[br->currPath][k];
      std::fprintf(fr.file, "%s%.2f,%.2f", k ? " " : "", p.x, fr.top - p.y);
    }
    std::fprintf(fr.file, "\"/>\n");
  }
  for (int b = 0; b < gBranchCnt; b++) {
    const Branch* br = &gBranchList[b];
    const int straight = br->straightPath >= 0 && br->straightPath < br->pathCnt ? br->straightPath
                                                                                 : 0;
    float dx = br->pathDir[straight].i, dy = br->pathDir[straight].j;
    UnitXY(&dx, &dy);
    float side = 0.0f;
    for (int i = 0; i < br->pathCnt && i < BRANCH_PATH_MAX; i++) {
      float px = br->pathDir[i].i, py = br->pathDir[i].j;
      UnitXY(&px, &py);
      side += -dy * px + dx * py;
    }
    const float away = side > 0.0f ? -1.0f : 1.0f;
    SvgCircle(fr, "switch", br->pnt.x, br->pnt.y, 2.5f * fr.unit);
    SvgText(fr, "label", br->pnt.x - away * dy * 16.0f * fr.unit,
            br->pnt.y + away * dx * 16.0f * fr.unit, br->label);
  }
}

// Every active train's cars as thick lines from truck to truck, and the train's number just
// beyond its front car, along the track, where it cannot be taken for another train's.
void SvgTrains(const SvgFrame& fr) {
  for (int t = 0; t < TRAIN_MAX; t++) {
    if (!TrainIsActive(t)) continue;
    const Train* tr = &gTrainList[t];
    const Car* front = nullptr;
    const Car* rear = nullptr;
    for (int c = 0; c < tr->carCnt; c++) {
      const Car* car = tr->cars[c];
      if (!car || !car->pos0 || !car->pos1 || !car->pos0->seg || !car->pos1->seg) continue;
      Point3D a, b;
      PositionGetPoint(&a, car->pos0);
      PositionGetPoint(&b, car->pos1);
      char cls[16];
      std::snprintf(cls, sizeof(cls), "car t%d", t + 1);
      SvgLine(fr, cls, a.x, a.y, b.x, b.y);
      if (!rear) rear = car;
      if (!front || car == tr->frontCar) front = car;
    }
    if (!front) continue;
    // The front car's outer truck is the one farther from the rear car (pos1 for a lone car).
    Point3D inner, outer;
    PositionGetPoint(&inner, front->pos0);
    PositionGetPoint(&outer, front->pos1);
    if (rear != front) {
      Point3D r0, r1, mid;
      PositionGetPoint(&r0, rear->pos0);
      PositionGetPoint(&r1, rear->pos1);
      AveragePoints(&mid, &r0, &r1);
      if (DistPointToPoint(&inner, &mid) > DistPointToPoint(&outer, &mid)) std::swap(inner, outer);
    }
    float dx = outer.x - inner.x, dy = outer.y - inner.y;
    UnitXY(&dx, &dy);
    const std::string text = "Train " + std::to_string(t + 1);
    // Half the text's extent along the track: about 0.3 of the font size per character across,
    // half the font size up and down.
    const float fontSize = kSvgTrainFont * fr.unit;
    const float half =
        std::fabs(dx) * 0.3f * fontSize * text.size() + std::fabs(dy) * 0.5f * fontSize;
    const float ahead = 8.0f * fr.unit + half;
    char cls[16];
    std::snprintf(cls, sizeof(cls), "train t%d", t + 1);
    SvgText(fr, cls, outer.x + dx * ahead, outer.y + dy * ahead, text);
  }
}

// Writes the drawing of the network as it stands to path; false when the file could not be
// written.
bool WriteSvg(const std::string& path, const std::string& title) {
  const float wid = GetLayoutWid(), hgt = GetLayoutHgt();
  // The picture covers the table and anything drawn beyond it.
  float minX = 0.0f, minY = 0.0f, maxX = wid, maxY = hgt;
  for (int i = 0; i < gSegmentCnt; i++) {
    for (const Point3D& p : gSegmentList[i].endPnt) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  const float size = std::max(std::max(wid, hgt), std::max(maxX - minX, maxY - minY));
  const float tableSize = std::max(wid, hgt);
  const float unit = (tableSize > 0.0f ? tableSize : size > 0.0f ? size : 800.0f) / 800.0f;
  const float margin = 40.0f * unit;
  const float viewX = minX - margin, viewY = hgt - maxY - margin;
  const float viewW = maxX - minX + 2.0f * margin, viewH = maxY - minY + 2.0f * margin;

  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const SvgFrame fr = {f, hgt, unit};
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::fprintf(f,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"%.0f\" "
               "viewBox=\"%.2f %.2f %.2f %.2f\">\n",
               1200.0f * viewH / viewW, viewX, viewY, viewW, viewH);
  std::fprintf(f, "<title>%s</title>\n", XmlEscape(title).c_str());
  std::fprintf(
      f,
      "<style>\n"
      "line, polyline { stroke-linecap: round; fill: none; }\n"
      "text { font-family: sans-serif; text-anchor: middle; dominant-baseline: central; "
      "paint-order: stroke; stroke: #ffffff; stroke-width: %.2f; stroke-linejoin: round; }\n"
      ".table { fill: #f6f4ec; stroke: #8c8c8c; stroke-width: %.2f; }\n"
      ".track { stroke: #303030; stroke-width: %.2f; }\n"
      ".turnout { stroke: #1f63c6; stroke-width: %.2f; }\n"
      ".path { stroke-width: %.2f; stroke-opacity: 0.6; }\n"
      ".path.straight { stroke: #2ca02c; }\n"
      ".path.diverging { stroke: #ff8c00; }\n"
      ".switch { fill: #1f63c6; }\n"
      ".label { fill: #1f63c6; font-size: %.2fpx; }\n"
      ".deadend { stroke: #7a3b10; stroke-width: %.2f; stroke-linecap: butt; }\n"
      ".nearmiss { fill: none; stroke: #e00000; stroke-width: %.2f; }\n"
      ".car { stroke-width: %.2f; stroke-linecap: butt; }\n"
      ".train { font-size: %.2fpx; font-weight: bold; }\n"
      ".car.t1 { stroke: #00796b; } .train.t1 { fill: #00796b; }\n"
      ".car.t2 { stroke: #6a3d9a; } .train.t2 { fill: #6a3d9a; }\n"
      ".car.t3 { stroke: #b8860b; } .train.t3 { fill: #b8860b; }\n"
      ".scale { stroke: #303030; stroke-width: %.2f; fill: #303030; font-size: %.2fpx; }\n"
      "text.scale { stroke: #ffffff; text-anchor: start; }\n"
      "</style>\n",
      3.0f * unit, unit, 1.5f * unit, 1.5f * unit, 8.0f * unit, 14.0f * unit, 3.0f * unit,
      1.5f * unit, 6.0f * unit, kSvgTrainFont * unit, unit, 12.0f * unit);
  std::fprintf(
      f,
      "<rect class=\"background\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#ffffff\"/>\n",
      viewX, viewY, viewW, viewH);
  std::fprintf(f, "<rect class=\"table\" x=\"0\" y=\"0\" width=\"%.2f\" height=\"%.2f\"/>\n", wid,
               hgt);

  // The scale: a bar of a round length and the units, under the table's lower left corner.
  const float bar = ScaleBarLength(std::max(maxX - minX, 1.0f) / 4.0f);
  const float barY = minY - 0.5f * margin;
  SvgLine(fr, "scale", minX, barY, minX + bar, barY);
  SvgLine(fr, "scale", minX, barY - 4.0f * unit, minX, barY + 4.0f * unit);
  SvgLine(fr, "scale", minX + bar, barY - 4.0f * unit, minX + bar, barY + 4.0f * unit);
  char note[96];
  std::snprintf(note, sizeof(note), "%.0f layout units; table %.0f x %.0f", bar, wid, hgt);
  SvgText(fr, "scale", minX + bar + 8.0f * unit, barY, note);

  SvgSwitches(fr);
  for (int i = 0; i < gSegmentCnt; i++) {
    const Segment* g = &gSegmentList[i];
    const bool turnout = g->turnout || (g->section && g->section->turnout);
    SvgLine(fr, turnout ? "turnout" : "track", g->endPnt[0].x, g->endPnt[0].y, g->endPnt[1].x,
            g->endPnt[1].y);
  }
  // Dead ends: a bar across the track at the free end.
  for (int i = 0; i < gSegmentCnt; i++) {
    const Segment* g = &gSegmentList[i];
    for (int e = 0; e < 2; e++) {
      if (g->nextSeg[e]) continue;
      float dx = g->endPnt[1].x - g->endPnt[0].x, dy = g->endPnt[1].y - g->endPnt[0].y;
      UnitXY(&dx, &dy);
      const float h = 6.0f * unit;
      const Point3D& p = g->endPnt[e];
      SvgLine(fr, "deadend", p.x - dy * h, p.y + dx * h, p.x + dy * h, p.y - dx * h);
    }
  }
  for (const NearMiss& m : FindNearMisses()) {
    for (int k = 0; k < 2; k++) {
      const Point3D& p = m.seg[k]->endPnt[m.end[k]];
      SvgCircle(fr, "nearmiss", p.x, p.y, 9.0f * unit);
    }
  }
  SvgTrains(fr);
  std::fprintf(f, "</svg>\n");
  const bool written = !std::ferror(f);
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  int ticks = 0;
  const char* svgPath = nullptr;
  int arg = 1;
  while (arg + 1 < argc) {
    if (std::strcmp(argv[arg], "--run") == 0) {
      ticks = std::atoi(argv[arg + 1]);
    } else if (std::strcmp(argv[arg], "--svg") == 0) {
      svgPath = argv[arg + 1];
    } else {
      break;
    }
    arg += 2;
  }
  if (arg != argc - 1) {
    std::fprintf(stderr, "Usage: %s [--run TICKS] [--svg FILE] <layout folder | file.slif>\n",
                 argv[0]);
    return 2;
  }
  std::string target = argv[arg];
  const bool single = EndsWith(target, ".slif");
  if (!single && !EndsWith(target, "/")) target += "/";
  InitOSFileMngr(argc, argv);

  StdoutCapture c;
  c.Begin();
  InitMyModules();
  const std::string startMessages = c.End();

  c.Begin();
  const std::string plan = single ? target : target + "/Layout.slif";
  FILE* f = std::fopen(plan.c_str(), "r");
  int ok = 0;
  if (!f) {
    std::printf("ERROR: Could not load '%s'\n", plan.c_str());
  } else {
    if (!single) LoadTrackConfig(target.c_str());
    ok = ParseSLIFLayout(3, 4, 5, f);
    std::fclose(f);
    if (!ok) std::printf("ERROR: Could not parse '%s'\n", plan.c_str());
  }
  if (ok) {
    DefineTrackGeometry();
    if (!single) {
      LoadSceneryConfig(target.c_str());
      LoadTrainCarConfig(target.c_str());
      LoadTrackConfig(target.c_str());
      ModelLoadAllForLayout(target.c_str());
    }
  }
  const std::string messages = c.End();

  std::printf("Checking %s\n", target.c_str());
  if (ok) {
    ReportNetwork();
    ReportTrains();
    for (int s = 0; s < MODEL_SET_CNT; s++)
      std::printf("Model set %d: %d entries\n", s, gModelSetCnt[s]);
  }
  int failures = ok ? 0 : 1;
  std::printf("Messages:\n");
  size_t start = 0;
  const std::string all = startMessages + messages;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    if (!line.empty()) {
      std::printf("  %s\n", line.c_str());
      if (IsFailureLine(line)) failures++;
    }
    start = end + 1;
  }
  // The drawing shows the trains where they stand before any run.
  const bool svgWritten = !ok || !svgPath || WriteSvg(svgPath, target);
  if (ok && ticks > 0) {
    std::printf("Run of %d ticks:\n", ticks);
    failures += RunTrains(ticks);
  }
  if (!svgWritten) {
    std::printf("ERROR: could not write '%s'\n", svgPath);
    failures++;
  }
  std::printf("%s\n", failures ? "FAILED" : "OK");
  return failures ? 1 : 0;
}
