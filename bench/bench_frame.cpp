// Frame cost under the GL the program runs on (Mesa llvmpipe under Xvfb here), in the
// program's own 1300 x 800 window, with its textures loaded from the built library.
//
// Layouts: the shipped showcase, and a generated near-capacity plan (10,000 pieces, about
// 55,000 detailed segments, a 500 x 500 terrain). Views: the table view, the helicopter view
// and the engine rider view, each after its glide has ended.
//
// BM_Frame: one whole frame (DisplayFuncCall, then glFinish) as the program draws it.
// BM_ShowcaseView: the showcase's whole frame in each of the seven view modes, as the program
//   draws it (the frame-rate target holds in every view).
// BM_FrameStep: where the showcase's frame goes in the table view: each step of the frame
//   alone after the clear and the camera, and the scenery's parts (sky, terrain, water,
//   billboard) alone.
// BM_Savings: the showcase's whole frame in each view with the frame savings all off, each one
//   alone, and all on, interleaved (counters: median frame in ms).
// BM_ObjectCull: the showcase in each view with every saving on, the object cull (smoke puffs)
//   on and off alternating in rounds (the first setting of a round changes each round): the
//   whole frame, and the smoke alone after the camera (counters: median ms of each setting,
//   their ratio, and the polygons drawn per frame with each).
// BM_Floor: the least a frame can cost: the window cleared and filled once with one textured
//   quad (the ground texture), swapped.
// BM_Static: the track and terrain groups alone, three ways:
//   0 "plain"  every polygon in a call of its own, nothing skipped;
//   1 "culled" what the program does: what is out of view skipped, runs joined;
//   2 "bound"  the lower bound: the triangles of the same visible polygons, gathered
//              beforehand into one index buffer per vertex table and drawn in one call each.
//
// Run under a display: xvfb-run -a -s "-screen 0 1400x900x24" build/bench/bench_frame
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GeneratedLayout.h"
#include "MenuMngr.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "OSTimerUtils.h"
#ifdef FERROVANE_FRAME_SAVINGS
#include "OpenGLUtils.h"
#endif
#include "SceneryMngr.h"
#include "SmokeMngr.h"
#include "SoundMngr.h"
#include "TextureMngr.h"
#include "TrackMngr.h"
#include "TrainCarMngr.h"
#include "VertexMngr.h"
#include "Views.h"
#include "main.h"

namespace {

enum Layout { SHOWCASE = 0, GENERATED = 1 };
const char* const kLayoutNames[] = {"showcase", "generated"};
const int kModes[] = {VIEW_TABLE, VIEW_HELICOPTER, VIEW_ENGINE_RIDER};
const char* const kModeNames[] = {"table", "helicopter", "rider"};

int gOpen = -1;
int gMode = -1;
uint64_t gClock = 5000000000ull;

// Runs the loop on the manual clock for a number of seconds (glides end, trains settle).
void RunFor(double seconds) {
  const int ticks = static_cast<int>(seconds * 30.0);
  for (int i = 0; i < ticks; i++) {
    gClock += 33334;
    TimerAdvanceManualClock(33334);
    IdleFunc();
  }
}

void Open(int layout) {
  if (gOpen == layout) return;
  if (layout == SHOWCASE) {
    OpenLayoutMenuCall(1);
  } else {
    static const std::string path = WriteGeneratedSLIF(10000, 500);
    InitMyModules();
    OpenSLIF(path.c_str());
    InitViews();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) VertexMngrReload(t);
  }
  HandleWindowResize(1300, 800);
  gOpen = layout;
  gMode = -1;
}

// The steady state of a running program: smoke trails grown (a puff lives 120 frames) and the
// labels gone (they show for a few seconds after a key or a click).
void Settle() {
  for (int i = 0; i < 120; i++) DisplayFuncCall();
  glFinish();
  gLabelTimerCnt = gSelCarTimerCnt = 1000000000;
}

void Mode(int mode) {
  if (gMode == mode) return;
  if (mode != VIEW_TABLE || gMode != -1) ViewSetMode(mode);
  RunFor(6.0);
  Settle();
  gMode = mode;
}

// A view of the showcase, settled.
void ShowcaseMode(int mode) {
  Open(SHOWCASE);
  if (gMode != 100 + mode) {
    ViewSetMode(mode);
    RunFor(6.0);
    Settle();
    gMode = 100 + mode;  // not one of kModes' indices: the next BM_Frame sets its own
  }
}

void SetUpFrame(const benchmark::State& state) {
  Open(static_cast<int>(state.range(0)));
  Mode(kModes[state.range(1)]);
}

void BM_Frame(benchmark::State& state) {
  SetUpFrame(state);
  VertexMngrSetCulling(state.range(2) != 0);
  VertexMngrSetBatching(state.range(2) != 0);
  gDrawStats = DrawStats{};
  for (auto _ : state) {
    DisplayFuncCall();
    glFinish();
  }
  state.counters["calls"] =
      benchmark::Counter(static_cast<double>(gDrawStats.calls), benchmark::Counter::kAvgIterations);
  state.counters["drawn"] = benchmark::Counter(static_cast<double>(gDrawStats.polygonsDrawn),
                                               benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(kLayoutNames[state.range(0)]) + " " + kModeNames[state.range(1)] +
                 (state.range(2) ? " culled" : " plain"));
  VertexMngrSetCulling(1);
  VertexMngrSetBatching(1);
}

void BM_ShowcaseView(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  ShowcaseMode(mode);
  gDrawStats = DrawStats{};
  for (auto _ : state) {
    DisplayFuncCall();
    glFinish();
  }
  state.counters["drawn"] = benchmark::Counter(static_cast<double>(gDrawStats.polygonsDrawn),
                                               benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string("showcase ") + gViewModeNames[mode]);
}

// The camera and state of the frame, without drawing it.
void FrameState() {
  AdjustClipping();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetViewMatrix();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
}

#ifdef FERROVANE_FRAME_SAVINGS
// BM_Savings: per view, frames with the savings all off, each alone and all on, interleaved in
// rounds of a few frames so that the machine's drift falls on every setting alike; the
// counters are each setting's median frame in milliseconds.
void BM_Savings(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  ShowcaseMode(mode);
  constexpr int kSettings = FRAME_SAVING_CNT + 2, kRounds = 40, kFrames = 3;
  std::vector<double> times[kSettings];
  auto set = [](int which) {
    for (int i = 0; i < FRAME_SAVING_CNT; i++) {
      FrameSavingSet(i, which == FRAME_SAVING_CNT + 1 || which == i + 1);
    }
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds; round++) {
      for (int which = 0; which < kSettings; which++) {
        set(which);
        DisplayFuncCall();  // the first frame of a setting makes what it caches
        glFinish();
        for (int f = 0; f < kFrames; f++) {
          const auto t0 = std::chrono::steady_clock::now();
          DisplayFuncCall();
          glFinish();
          times[which].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count());
        }
      }
    }
  }
  set(FRAME_SAVING_CNT + 1);
  static const char* const names[] = {"none",        "sky_last",  "water_region", "text_cache",
                                      "object_cull", "heap_keep", "all"};
  for (int which = 0; which < kSettings; which++) {
    std::vector<double>& v = times[which];
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    state.counters[names[which]] = v[v.size() / 2];
  }
  state.SetLabel(gViewModeNames[mode]);
}

void BM_ObjectCull(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int part = static_cast<int>(state.range(1));
  ShowcaseMode(mode);
  constexpr int kRounds = 30, kFrames = 3;
  std::vector<double> times[2];
  long drawn[2] = {0, 0};
  auto draw = [part] {
    if (part == 0) {
      DisplayFuncCall();
    } else {
      FrameState();
      SmokeMngrDraw(GetTransFloat(gTrans.hAng) + GetTransFloat(gTrans.tAng),
                    GetTransFloat(gTrans.vAng));
    }
    glFinish();
  };
  for (int i = 0; i < FRAME_SAVING_CNT; i++) FrameSavingSet(i, 1);
  for (auto _ : state) {
    for (int round = 0; round < kRounds; round++) {
      for (int k = 0; k < 2; k++) {
        const int on = (round + k) % 2;
        FrameSavingSet(SAVING_OBJECT_CULL, on);
        draw();
        for (int f = 0; f < kFrames; f++) {
          const long before = gDrawStats.polygonsDrawn;
          const auto t0 = std::chrono::steady_clock::now();
          draw();
          times[on].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count());
          drawn[on] += gDrawStats.polygonsDrawn - before;
        }
      }
    }
  }
  FrameSavingSet(SAVING_OBJECT_CULL, 1);
  double median[2];
  for (int on = 0; on < 2; on++) {
    std::vector<double>& v = times[on];
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    median[on] = v[v.size() / 2];
  }
  state.counters["cull_on"] = median[1];
  state.counters["cull_off"] = median[0];
  state.counters["on_per_off"] = median[1] / median[0];
  state.counters["drawn_on"] = static_cast<double>(drawn[1]) / static_cast<double>(times[1].size());
  state.counters["drawn_off"] =
      static_cast<double>(drawn[0]) / static_cast<double>(times[0].size());
  static const char* const parts[] = {"frame", "smoke"};
  state.SetLabel(std::string(gViewModeNames[mode]) + " " + parts[part]);
}
#endif

void BM_Floor(benchmark::State& state) {
  ShowcaseMode(VIEW_TABLE);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gGroundTID);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(8.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(8.0f, 5.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 5.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glutSwapBuffers();
    glFinish();
  }
}

// Where the showcase's frame goes: each step of the frame alone after the clear and the camera
// (0: nothing more), in the table view.
void BM_FrameStep(benchmark::State& state) {
  ShowcaseMode(VIEW_TABLE);
  const int step = static_cast<int>(state.range(0));
  const char* const names[] = {"clear",  "track",   "track dynamic", "text",
                               "trains", "models",  "scenery",       "smoke",
                               "sky",    "terrain", "water",         "billboard"};
  for (auto _ : state) {
    FrameState();
    switch (step) {
      case 1: DrawTrackGeometry(); break;
      case 2: DrawTrackDynamic(1); break;
      case 3: DrawScreenText(); break;
      case 4: DrawTrains(2, CurrentTrain(), 1, 1); break;
      case 5: ModelMngrDraw(1); break;
      case 6: SceneryDrawAll(); break;
      case 7: SmokeMngrDraw(0.0f, 0.0f); break;
      case 8: SceneryDrawSkyDome(); break;
      case 9:
        PolyGroupDraw(gGridVT1, gTerrainGroupID1, gGroundTID);
        PolyGroupDraw(gGridVT2, gTerrainGroupID2, gGroundTID);
        break;
      case 10: SceneryDrawWater(); break;
      case 11: SceneryDrawBillboard(0); break;
      default: break;
    }
    glFinish();
  }
  state.SetLabel(names[step]);
}

struct Group {
  uint32_t table;
  int32_t gid;
  uint32_t tid;
};

std::vector<Group> StaticGroups() {
  return {{0, gTrackID, 0},
          {gGridVT1, gTerrainGroupID1, gGroundTID},
          {gGridVT2, gTerrainGroupID2, gGroundTID}};
}

// Triangles of the visible polygons of a group, as one list of vertex indices.
std::vector<uint32_t> VisibleTriangles(const Group& g) {
  std::vector<int32_t> visible;
  PolyGroupVisible(g.table, g.gid, &visible);
  std::vector<uint32_t> out;
  for (int32_t pid : visible) {
    const Polygon* p = PolygonPtr(g.table, pid);
    const uint32_t n = p->indexed ? p->elementCnt : p->vertexCnt;
    auto index = [&](uint32_t k) {
      return p->indexed ? *ElementPtr(g.table, static_cast<int32_t>(p->firstElement + k))
                        : p->firstVertex + k;
    };
    if (p->mode == GL_TRIANGLE_STRIP) {
      for (uint32_t k = 0; k + 2 < n; k++) {
        const uint32_t a = index(k), b = index(k + 1), c = index(k + 2);
        out.insert(out.end(), {k % 2 ? b : a, k % 2 ? a : b, c});
      }
    } else if (p->mode == GL_TRIANGLES) {
      for (uint32_t k = 0; k < n; k++) out.push_back(index(k));
    }
  }
  return out;
}

void BM_Static(benchmark::State& state) {
  SetUpFrame(state);
  const int how = static_cast<int>(state.range(2));
  const std::vector<Group> groups = StaticGroups();
  // The lower bound's buffers, from the polygons visible in this view.
  FrameState();
  std::vector<GLuint> buffers(groups.size(), 0);
  std::vector<GLsizei> counts(groups.size(), 0);
  long triangles = 0;
  if (how == 2) {
    for (size_t i = 0; i < groups.size(); i++) {
      const std::vector<uint32_t> idx = VisibleTriangles(groups[i]);
      counts[i] = static_cast<GLsizei>(idx.size());
      triangles += static_cast<long>(idx.size() / 3);
      glGenBuffers(1, &buffers[i]);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[i]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                   GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  VertexMngrSetCulling(how == 1);
  VertexMngrSetBatching(how == 1);
  gDrawStats = DrawStats{};
  for (auto _ : state) {
    FrameState();
    if (how < 2) {
      for (const Group& g : groups) PolyGroupDraw(g.table, g.gid, g.tid);
    } else {
      for (size_t i = 0; i < groups.size(); i++) {
        const Group& g = groups[i];
        const uint32_t tid = g.tid ? g.tid : gTrackTID;
        glBindBuffer(GL_ARRAY_BUFFER, gVertexVBO[g.table]);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, tid);
        glEnable(GL_COLOR_MATERIAL);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        const GLsizei stride = sizeof(Vertex);
        glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(Vertex, tex)));
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(Vertex, pnt)));
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(Vertex, nrm)));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(Vertex, clr)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[i]);
        glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
      }
    }
    glFinish();
  }
  if (how == 2) {
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    state.counters["triangles"] = static_cast<double>(triangles);
  } else {
    state.counters["calls"] = benchmark::Counter(static_cast<double>(gDrawStats.calls),
                                                 benchmark::Counter::kAvgIterations);
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(gDrawStats.polygonsDrawn),
                                                 benchmark::Counter::kAvgIterations);
  }
  const char* hows[] = {" plain", " culled", " bound"};
  state.SetLabel(std::string(kLayoutNames[state.range(0)]) + " " + kModeNames[state.range(1)] +
                 hows[how]);
  VertexMngrSetCulling(1);
  VertexMngrSetBatching(1);
}

void FrameArgs(benchmark::internal::Benchmark* b) {
  for (int layout = 0; layout < 2; layout++) {
    for (int mode = 0; mode < 3; mode++) {
      for (int culled = 1; culled >= 0; culled--) b->Args({layout, mode, culled});
    }
  }
}

void StaticArgs(benchmark::internal::Benchmark* b) {
  for (int layout = 0; layout < 2; layout++) {
    for (int mode = 0; mode < 3; mode++) {
      for (int how = 0; how < 3; how++) b->Args({layout, mode, how});
    }
  }
}

}  // namespace

BENCHMARK(BM_Frame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShowcaseView)
    ->DenseRange(0, VIEW_MODE_CNT - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
#ifdef FERROVANE_FRAME_SAVINGS
BENCHMARK(BM_Savings)
    ->DenseRange(0, VIEW_MODE_CNT - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
#ifdef FERROVANE_FRAME_SAVINGS
BENCHMARK(BM_ObjectCull)
    ->ArgsProduct({benchmark::CreateDenseRange(0, VIEW_MODE_CNT - 1, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FrameStep)
    ->DenseRange(0, 11)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_Static)->Apply(StaticArgs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  // The program's start-up, from a path beside the built library, without a sound device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  std::string self = std::string(FERROVANE_BUILD_DIR) + "/Ferrovane";
  char* args[] = {self.data(), nullptr};
  int one = 1;
  SetAppPathFromProgram(self.c_str());
#ifdef FERROVANE_FRAME_SAVINGS
  FrameSavingsInit();
#endif
  InitOpenGL(one, args);
  TextureMngrInit();
  TextureLoadAllFromFolder("Textures/");
  InitSoundMngr(GetLibPath());
  TimerUseManualClock(gClock);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
