// TrackMngr, configuration and geometry: the TrackConfig file (track shape, turnouts thrown
// at start), the layout size, the track polygons and bumper posts built once per layout, and
// their drawing in every frame.
// Rules: the config path is bounded to 255 characters; at most 300 bumper posts are placed.
#define GL_GLEXT_PROTOTYPES 1
#include "TrackMngr.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "FileFeeder.h"
#include "OpenGLUtils.h"
#include "TrackInternal.h"
#include "VertexMngr.h"
#include "XMLParser.h"
#include "XMLScanner.h"

int32_t gTrackID = 0;
Bumpers gBumpers;

constexpr int TRACK_WORD_SIZE = 64;

// Puts the module back to a state with no geometry: a zero count makes DrawTrackGeometry place no
// posts. The -1 for the post group has to follow the memset, which would otherwise leave it at 0.
void TrackGeometryReset() {
  gTrackID = -1;
  std::memset(&gBumpers, 0, sizeof(gBumpers));
  gBumpers.groupID = -1;
}

// ---------------------------------------------------------------------------------------------
// Layout size

void NewTrackLayout(float width, float height) {
  gLayout.width = width;
  gLayout.height = height;
}
float GetLayoutWid() { return gLayout.width; }
float GetLayoutHgt() { return gLayout.height; }
float GetLayoutSize() { return gLayout.width > gLayout.height ? gLayout.width : gLayout.height; }

// ---------------------------------------------------------------------------------------------
// The TrackConfig file

int ParseToggleSwitch() {
  // Each label is acted on as soon as it is read, so a failure further on leaves the earlier
  // switches thrown. An element with no labels is accepted.
  if (!GrabThisTag("ToggleSwitch", 1)) {
    std::printf("ParseToggleSwitch() failed to parse.\n");
    return 0;
  }
  while (MatchThisTag("Label", 1)) {
    char label[TRACK_WORD_SIZE];
    if (!XMLParseString("Label", label, sizeof(label))) {
      std::printf("ParseToggleSwitch() failed to parse.\n");
      return 0;
    }
    BranchSwitchByLabel(label);  // a label that names no turnout is ignored
  }
  if (!GrabThisTag("ToggleSwitch", 0)) {
    std::printf("ParseToggleSwitch() failed to parse.\n");
    return 0;
  }
  return 1;
}

// Skips ahead to the opening tag, then takes the children in whatever order they come. Unlike the
// layout reader, it fails on a child it does not know instead of skipping it; settings already
// applied stay in force.
int ParseTrackConfig() {
  if (!SkipToThisTag("<TrackConfig>")) {
    std::printf("ParseTrackConfig() failed to parse.\n");
    return 0;
  }
  for (;;) {
    if (MatchThisTag("ToggleSwitch", 1)) {
      if (!ParseToggleSwitch()) break;
    } else if (MatchThisTag("TrackShape", 1)) {
      char shape[TRACK_WORD_SIZE];
      if (!XMLParseString("TrackShape", shape, sizeof(shape))) break;
      if (std::strcmp(shape, "Simple") == 0) {
        gTrackShape = 1;
      } else if (std::strcmp(shape, "Detailed") == 0) {
        gTrackShape = 0;
      } else {
        // An unknown shape is only a warning: gTrackShape keeps its earlier value and reading goes
        // on.
        std::printf("ParseTrackConfig() warning: Invalid trackShape='%s'\n", shape);
      }
    } else if (MatchThisTag("TrackConfig", 0)) {
      GrabNextToken();
      return 1;
    } else {
      break;
    }
  }
  std::printf("ParseTrackConfig() failed to parse.\n");
  return 0;
}

void LoadTrackConfig(const char* folder) {
  if (!folder) return;
  char path[TRACK_CONFIG_PATH_SIZE];
  const int len = std::snprintf(path, sizeof(path), "%s/Config/%s", folder, "TrackMngr.xml");
  // snprintf returns the length the whole path needs, without the terminator, so a result equal to
  // the buffer size already means the path was cut.
  if (len < 0 || len >= TRACK_CONFIG_PATH_SIZE) {
    std::printf("LoadTrackConfig() Failure: path too long: %s/Config/TrackMngr.xml\n", folder);
    return;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    std::printf("LoadTrackConfig() Failure: Could not open %s\n", path);
    return;
  }
  InitFileFeeder(f);
  InitXMLScanner(0);
  // The result is not needed here, since the file is closed and the feeder detached either way.
  ParseTrackConfig();
  std::fclose(f);
  InitFileFeeder(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Geometry

static void BumperAdd(const Point3D* p) {
  // Further posts are dropped silently; with two per dead end, 300 posts cover 150 dead ends.
  if (gBumpers.count >= BUMPER_MAX) return;
  gBumpers.pnts[gBumpers.count++] = *p;
}

// Two posts across the track at a dead end P with cross vector s.
static void BumperPlacePair(const Point3D* end, const Vector3D* side) {
  // With end (100, 50, 10) and side (0, 1, 0) the posts stand at (100, 42, 5) and (100, 58, 5).
  // The vertical part of side is not used, so both have the same height.
  const Point3D left = {end->x - 8.0f * side->i, end->y - 8.0f * side->j, end->z - 5.0f};
  const Point3D right = {end->x + 8.0f * side->i, end->y + 8.0f * side->j, end->z - 5.0f};
  BumperAdd(&left);
  BumperAdd(&right);
}

// Reads the segment list with its links and side vectors, so the network must be complete before
// this runs.
void DefineTrackGeometry() {
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gTrackID = PolyGroupBegin(gModuleVT);
  for (int i = 0; i < gSegmentCnt; i++) {
    const Segment* g = &gSegmentList[i];
    Point3D a = g->endPnt[0], b = g->endPnt[1];
    // Only the local copies are lowered; the bumper pass below still sees the original end points.
    a.z -= 4.0f;
    b.z -= 4.0f;
    if (gTrackShape == 0) {
      NewPolygonTrackSegmentDetailed(gModuleVT, gTrackTID, &a, &b, &g->sideDir[0], &g->sideDir[1],
                                     g->len, 20.0f, 4.0f, -4.0f, 8.0f, -10.0f);
    } else if (gTrackShape == 1) {
      NewPolygonTrackSegmentSimple(gModuleVT, gTrackTID, &a, &b, &g->sideDir[0], &g->sideDir[1],
                                   g->len, 20.0f, 4.0f, -4.0f, 8.0f, -10.0f);
    }
  }
  PolyGroupEnd(gModuleVT);
  // One rod is built around the origin and drawn again for every post, so the posts themselves
  // store only positions.
  gBumpers.groupID = NewPolyGroupRod(gModuleVT, gBumperTID, gBumperTID, RED, RED, 10.0f, 10.0f,
                                     -20.0f, 20.0f, -25.0f, 25.0f, 1.0f, 4.0f);
  gBumpers.count = 0;
  for (int i = 0; i < gSegmentCnt; i++) {
    const Segment* g = &gSegmentList[i];
    for (int e = 0; e < 2; e++) {
      // An end with no neighbour is a dead end; a segment joined to nothing gets four posts.
      if (!g->nextSeg[e]) BumperPlacePair(&g->endPnt[e], &g->sideDir[e]);
    }
  }
}

void DrawTrackGeometry() {
  PolyGroupDraw(gModuleVT, gTrackID, 0);
  for (int i = 0; i < gBumpers.count; i++) {
    // Saving and restoring the matrix keeps one post's translation from adding to the next.
    glPushMatrix();
    glTranslatef(gBumpers.pnts[i].x, gBumpers.pnts[i].y, gBumpers.pnts[i].z);
    PolyGroupDraw(gModuleVT, gBumpers.groupID, 0);
    glPopMatrix();
  }
}

void DrawTrackDynamic(int labels) { DrawAllBranches(labels); }
