// ferrovane-check: reads a layout folder or a single track plan through the simulator's own
// readers and prints what it found: pieces, segments, junctions, turnouts with their labels
// and paths, dead ends, segment ends left unjoined near another end, trains and where they
// stand, and every message the readers printed. With --run N each active train is driven at
// a moderate throttle for N ticks and its fate reported.
// Exit status: 0 when everything read, 1 when a reader failed or printed an error, 2 for a
// wrong command line.
//
// Usage: ferrovane-check [--run TICKS] <layout folder | file.slif>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MathUtils.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "TransitionMngr.h"
#include "VertexMngr.h"
#include "WheelMngr.h"
#include "XMLScanner.h"

namespace {

// Collects what the readers print to standard output.
struct Capture {
  int saved = -1;
  FILE* file = nullptr;

  void Begin() {
    std::fflush(stdout);
    file = std::tmpfile();
    saved = dup(1);
    dup2(fileno(file), 1);
  }
  std::string End() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    std::rewind(file);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), file)) > 0) text.append(buf, n);
    std::fclose(file);
    return text;
  }
};

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool IsFailureLine(const std::string& line) {
  return line.find("ERROR") != std::string::npos || line.find("FATAL") != std::string::npos ||
         line.find("failed") != std::string::npos || line.find("Failure") != std::string::npos;
}

// Free segment ends within 40 of another free end: ends meant to meet that did not join.
int ReportNearMisses() {
  int count = 0;
  for (int i = 0; i < gSegmentCnt; i++) {
    for (int e = 0; e < 2; e++) {
      if (gSegmentList[i].nextSeg[e]) continue;
      for (int j = i + 1; j < gSegmentCnt; j++) {
        for (int f = 0; f < 2; f++) {
          if (gSegmentList[j].nextSeg[f]) continue;
          const float d = DistPointToPoint(&gSegmentList[i].endPnt[e], &gSegmentList[j].endPnt[f]);
          if (d < 40.0f) {
            std::printf("  unjoined ends %.2f apart: track %d at (%.1f, %.1f) and track %d at (%.1f, %.1f)\n",
                        d, gSegmentList[i].section->ID, gSegmentList[i].endPnt[e].x,
                        gSegmentList[i].endPnt[e].y, gSegmentList[j].section->ID,
                        gSegmentList[j].endPnt[f].x, gSegmentList[j].endPnt[f].y);
            count++;
          }
        }
      }
    }
  }
  return count;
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
      Capture c;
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

}  // namespace

int main(int argc, char** argv) {
  int ticks = 0;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--run") == 0) {
    ticks = std::atoi(argv[arg + 1]);
    arg += 2;
  }
  if (arg != argc - 1) {
    std::fprintf(stderr, "Usage: %s [--run TICKS] <layout folder | file.slif>\n", argv[0]);
    return 2;
  }
  std::string target = argv[arg];
  const bool single = EndsWith(target, ".slif");
  if (!single && !EndsWith(target, "/")) target += "/";
  InitOSFileMngr(argc, argv);

  Capture c;
  c.Begin();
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
  ModelMngrInit(1);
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
    for (int s = 0; s < MODEL_SET_CNT; s++) std::printf("Model set %d: %d entries\n", s, gModelSetCnt[s]);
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
  if (ok && ticks > 0) {
    std::printf("Run of %d ticks:\n", ticks);
    failures += RunTrains(ticks);
  }
  std::printf("%s\n", failures ? "FAILED" : "OK");
  return failures ? 1 : 0;
}
