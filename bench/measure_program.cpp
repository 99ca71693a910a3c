// Measures the program as it runs, with its own start-up, window, loop and callbacks, from a
// path beside the built library (no sound device: OpenAL's null backend).
//
//   measure_program open   start-up to the first frame; the showcase opened ten times in a
//                          row (time and resident memory after each); the generated
//                          near-capacity layout opened (time, with the upload).
//   measure_program plans DIR
//                          every XTrackCAD plan of DIR/Plans/ (DIR stands as the per-user
//                          library) chosen from "Open XTrackCAD Plan" three times, the
//                          showcase open before each: the time from the menu's callback to
//                          the end of the first frame drawn after it (conversion, opening,
//                          upload, one frame, glFinish), its CPU time and resident memory;
//                          then the table view's frame with the plan's models in place and
//                          without them, interleaved (medians of 60 frames each, after 120 to
//                          settle); then the two phases
//                          of the conversion alone, for each plan.
//   measure_program idle S the showcase at rest for S seconds (default 60), then paused, each
//                          with the loop's sleep and without it (the idle callback returning
//                          at once until the tick is due): the process's CPU time, the main
//                          thread's CPU time inside frames, and the rest.
//
// Run under a display: xvfb-run -a -s "-screen 0 1400x900x24" build/bench/measure_program open
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "GeneratedLayout.h"
#include "MenuMngr.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#include "OpenGLUtils.h"
#include "SoundMngr.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "XtcImport.h"
#include "main.h"

namespace {

double WallNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

long RssKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, rss = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
    std::fclose(f);
  }
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// Frames drawn and the main thread's CPU time inside them.
double gFrameCpu = 0.0;
long gFrames = 0;
void MeasuredDisplay() {
  const double t0 = ThreadCpu();
  DisplayFuncCall();
  gFrameCpu += ThreadCpu() - t0;
  gFrames++;
}

// The idle callback without the sleep: the tick when it is due, else straight back.
void BusyIdle() {
  if (TimerIsDone(gLloopTimer)) IdleFunc();
}

// The loop freeglut runs: pending events and redisplays, then the idle callback.
void (*gIdle)() = IdleFunc;
void RunLoop(double seconds) {
  const double until = WallNow() + seconds;
  while (WallNow() < until) {
    glutMainLoopEvent();
    gIdle();
  }
}

void StartUp(const char* argv0) {
  (void)argv0;
  setenv("ALSOFT_DRIVERS", "null", 1);
  static std::string self = std::string(FERROVANE_BUILD_DIR) + "/Ferrovane";
  static char* args[] = {self.data(), nullptr};
  int one = 1;
  SetAppPathFromProgram(self.c_str());
  FrameSavingsInit();
  InitOpenGL(one, args);
  TextureMngrInit();
  TextureLoadAllFromFolder("Textures/");
  InitSoundMngr(GetLibPath());
}

double OpenShowcase() {
  const double t0 = WallNow();
  OpenLayoutMenuCall(1);
  glFinish();
  return WallNow() - t0;
}

int MeasureOpen() {
  const double t0 = WallNow();
  StartUp(nullptr);
  OpenShowcase();
  InitLoopTimer();
  DisplayFuncCall();
  glFinish();
  std::printf("start-up to the first frame (showcase, %d textures): %.3f s\n", gTextureFileCnt,
              WallNow() - t0);
  std::printf("resident memory after the first opening: %ld KiB\n", RssKiB());
  for (int i = 1; i <= 10; i++) {
    const double c0 = ProcessCpu();
    const double s = OpenShowcase();
    std::printf("showcase opening %2d: %.3f s wall, %.3f s CPU, resident %ld KiB\n", i, s,
                ProcessCpu() - c0, RssKiB());
  }
  const std::string path = WriteGeneratedSLIF(10000, 500);
  for (int i = 1; i <= 2; i++) {
    const double w0 = WallNow(), c0 = ProcessCpu();
    InitMyModules();
    OpenSLIF(path.c_str());
    InitViews();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
    glFinish();
    std::printf(
        "generated layout opening %d (%d track vertices, %d terrain vertices): %.3f s "
        "wall, %.3f s CPU, resident %ld KiB\n",
        i, gVertexCnt[0], gVertexCnt[3] + gVertexCnt[4], WallNow() - w0, ProcessCpu() - c0,
        RssKiB());
  }
  std::remove(path.c_str());
  return 0;
}

int MeasurePlans(const char* dir) {
  std::snprintf(gUserLibPath, sizeof(gUserLibPath), "%s/", dir);
  StartUp(nullptr);  // the menus list the plans
  OpenShowcase();
  InitLoopTimer();
  DisplayFuncCall();
  glFinish();
  if (gPlanFileCnt == 0) {
    std::printf("no plans in %s/Plans/\n", dir);
    return 1;
  }
  for (int i = 0; i < gPlanFileCnt; i++) {
    for (int run = 1; run <= 3; run++) {
      OpenShowcase();
      DisplayFuncCall();
      glFinish();
      const double w0 = WallNow(), c0 = ProcessCpu();
      OpenPlanMenuCall(i);
      DisplayFuncCall();
      glFinish();
      const double wall = WallNow() - w0, cpu = ProcessCpu() - c0;
      const int opened = std::strcmp(gLayoutName, GetPlanName(i)) == 0;
      std::printf(
          "plan %-30s run %d: %s %.3f s wall, %.3f s CPU to the first frame (%d pieces, %d "
          "segments), resident %ld KiB\n",
          GetPlanName(i), run, opened ? "opened" : "NOT OPENED", wall, cpu, gSectionCnt,
          gSegmentCnt, RssKiB());
    }
    // The table view with the plan's models in place, settled (smoke grown, labels gone).
    for (int k = 0; k < 120; k++) DisplayFuncCall();
    glFinish();
    gLabelTimerCnt = gSelCarTimerCnt = 1000000000;
    // Interleaved with the same frame drawn without the models, in rounds of five frames.
    std::vector<double> with, without;
    const int32_t sets[2] = {gModelSetCnt[0], gModelSetCnt[1]};
    for (int round = 0; round < 24; round++) {
      const int bare = round % 2;
      gModelSetCnt[0] = bare ? 0 : sets[0];
      gModelSetCnt[1] = bare ? 0 : sets[1];
      for (int k = 0; k < 5; k++) {
        const double f0 = WallNow();
        DisplayFuncCall();
        glFinish();
        (bare ? without : with).push_back(WallNow() - f0);
      }
    }
    gModelSetCnt[0] = sets[0];
    gModelSetCnt[1] = sets[1];
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    std::printf(
        "plan %-30s table view: %.1f ms a frame, %.1f ms without its models (medians of "
        "60), %d model entries, %d model polygons, %d model vertices\n",
        GetPlanName(i), 1000.0 * with[30], 1000.0 * without[30], sets[0] + sets[1], gPolygonCnt[1],
        gVertexCnt[1]);
  }
  for (int i = 0; i < gPlanFileCnt; i++) {
    char folder[FILE_PATH_MAX];
    if (!TempFolderCreate(folder, sizeof(folder), "ferrovane-plan-")) return 1;
    ImpFinish done;
    const double t0 = WallNow();
    const int prepared = XtcImportPrepare(GetPlanFilePath(i), nullptr, folder);
    const double t1 = WallNow();
    const int finished = prepared && XtcImportFinish(folder, nullptr, &done);
    const double t2 = WallNow();
    FolderRemoveTree(folder);
    std::printf(
        "plan %-30s conversion alone: read, convert, write %.3f s; read back, write "
        "again %.3f s%s\n",
        GetPlanName(i), t1 - t0, t2 - t1, finished ? "" : " (FAILED)");
  }
  OpenShowcase();
  return 0;
}

void IdleRun(const char* what, double seconds, int paused, int nap) {
  gPauseMode = paused;
  gIdle = nap ? IdleFunc : BusyIdle;
  gFrameCpu = 0.0;
  gFrames = 0;
  const double w0 = WallNow(), c0 = ProcessCpu(), m0 = ThreadCpu();
  RunLoop(seconds);
  const double wall = WallNow() - w0, cpu = ProcessCpu() - c0, main = ThreadCpu() - m0;
  const double others = cpu - main;
  const double beyond = main - gFrameCpu;
  std::printf(
      "%-28s %5.1f s: %4ld frames (%4.1f/s); CPU %6.1f %% of one core: main thread in "
      "frames %5.1f %%, main thread outside frames %5.1f %%, other threads (rasterizer) "
      "%5.1f %%\n",
      what, wall, gFrames, gFrames / wall, 100.0 * cpu / wall, 100.0 * gFrameCpu / wall,
      100.0 * beyond / wall, 100.0 * others / wall);
}

int MeasureIdle(double seconds) {
  StartUp(nullptr);
  OpenShowcase();
  InitLoopTimer();
  glutDisplayFunc(MeasuredDisplay);
  RunLoop(3.0);  // the first frames and glides
  IdleRun("at rest, with the sleep", seconds, 0, 1);
  IdleRun("at rest, without the sleep", seconds, 0, 0);
  IdleRun("paused, with the sleep", seconds, 1, 1);
  IdleRun("paused, without the sleep", seconds, 1, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 2 && std::strcmp(argv[1], "open") == 0) return MeasureOpen();
  if (argc >= 3 && std::strcmp(argv[1], "plans") == 0) return MeasurePlans(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "idle") == 0) {
    return MeasureIdle(argc >= 3 ? std::atof(argv[2]) : 60.0);
  }
  std::fprintf(stderr, "usage: %s open | plans DIR | idle [seconds]\n", argv[0]);
  return 2;
}
