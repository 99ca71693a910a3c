// Track geometry built once per layout (the strips per segment, the bumper posts at dead
// ends), the layout size, and what a frame draws: track where the track is and the turnout
// indicator in the colour of the turnout's state.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TrackMngr.h"
#include "VertexMngr.h"

namespace {

Point3D P(float x, float y, float z = 0.0f) { return Point3D{x, y, z}; }

void Straight(int id, Point3D a, Point3D b) { AddSectionStraight(id, &a, &b); }

class TrackGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVertexMngr();
    InitTrackMngr(0);
  }
};

// ---------------------------------------------------------------------------------------------
// Track strips

struct ShapeCase {
  int shape;
  uint32_t elements;  // per segment strip, 0 for no strips at all
};

TEST_F(TrackGeometry, OneStripPerSegmentInTheChosenProfile) {
  const ShapeCase cases[] = {{1, 14}, {0, 36}, {2, 0}, {-1, 0}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.shape);
    InitVertexMngr();
    InitTrackMngr(0);
    Straight(1, P(0, 0, 2), P(100, 0, 2));
    Straight(2, P(100, 0, 2), P(200, 50, 6));
    const Point3D center = P(200, 550), a = P(200, 50), b = P(400, 100);
    AddSectionCurve(3, &a, &b, &center, 500.0f, 180.0f, 150.0f);  // negative: no chords
    AddSectionCurve(4, &a, &b, &center, 500.0f, 150.0f, 180.0f);
    EndTrackLayout();
    gTrackShape = c.shape;
    DefineTrackGeometry();
    ASSERT_GE(gTrackID, 0);
    const PolygonGroup* g = PolygonGroupPtr(0, gTrackID);
    ASSERT_EQ(c.elements ? static_cast<uint32_t>(gSegmentCnt) : 0u, g->polygonCnt);
    for (int i = 0; i < static_cast<int>(g->polygonCnt); i++) {
      const Segment& s = gSegmentList[i];
      const Polygon* poly = PolygonPtr(0, static_cast<int32_t>(g->firstPolygon) + i);
      EXPECT_EQ(static_cast<uint32_t>(GL_TRIANGLE_STRIP), poly->mode);
      EXPECT_EQ(1u, poly->indexed);
      EXPECT_EQ(c.elements, poly->elementCnt) << i;
      EXPECT_EQ(gTrackTID, poly->tid);
      // The strip starts on the left edge of the ballast: 26 left of the centre line and 14
      // below the rails' end points (lowered by 4, then the profile's -10), at each end with
      // that end's cross vector.
      for (int e = 0; e < 2; e++) {
        const Vertex* v =
            VertexPtr(0, static_cast<int32_t>(*ElementPtr(0, poly->firstElement + e)));
        EXPECT_NEAR(s.endPnt[e].x - 26.0f * s.sideDir[e].i, v->pnt.x, 1e-3) << i << " " << e;
        EXPECT_NEAR(s.endPnt[e].y - 26.0f * s.sideDir[e].j, v->pnt.y, 1e-3) << i << " " << e;
        EXPECT_NEAR(s.endPnt[e].z - 14.0f, v->pnt.z, 1e-4) << i << " " << e;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Bumper posts

TEST_F(TrackGeometry, FreeStraightGetsTwoPostsAtEachEnd) {
  Straight(1, P(0, 0, 10), P(100, 0, 10));
  EndTrackLayout();
  DefineTrackGeometry();
  ASSERT_EQ(4, gBumpers.count);
  EXPECT_GE(gBumpers.groupID, 0);
  const Point3D want[4] = {P(0, 8, 5), P(0, -8, 5), P(100, 8, 5), P(100, -8, 5)};
  for (int i = 0; i < 4; i++) {
    EXPECT_FLOAT_EQ(want[i].x, gBumpers.pnts[i].x) << i;
    EXPECT_FLOAT_EQ(want[i].y, gBumpers.pnts[i].y) << i;
    EXPECT_FLOAT_EQ(want[i].z, gBumpers.pnts[i].z) << i;
  }
}

// Posts stand only at free ends: two per free end, 16 apart across the track, centred on it.
TEST_F(TrackGeometry, PostsStandAtEveryFreeEndOnly) {
  struct Case {
    const char* name;
    void (*build)();
    int freeEnds;
  } cases[] = {
      {"two joined straights",
       [] {
         Straight(1, P(0, 0), P(100, 0));
         Straight(2, P(100, 0), P(200, 30));
       },
       2},
      {"closed loop",
       [] {
         for (int k = 0; k < 8; k++) {
           const float a0 = k * 45.0f * D2R, a1 = (k + 1) * 45.0f * D2R;
           Straight(k, P(100 * std::cos(a0), 100 * std::sin(a0)),
                    P(100 * std::cos(a1), 100 * std::sin(a1)));
         }
       },
       0},
      {"plain turnout",
       [] {
         Straight(1, P(0, 0), P(100, 0));
         AddTurnout(1, 0);
         Straight(2, P(100, 0), P(300, 0));
         const Point3D c = P(100, 500), at = P(100, 0);
         const Point3D far = P(100 + 500 * std::sin(160 * D2R), 500 + 500 * std::cos(160 * D2R));
         AddSectionCurve(3, &far, &at, &c, 500.0f, 160.0f, 180.0f);
         EndTurnout();
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitVertexMngr();
    InitTrackMngr(0);
    c.build();
    EndTrackLayout();
    DefineTrackGeometry();
    ASSERT_EQ(2 * c.freeEnds, gBumpers.count);
    int pair = 0;
    for (int i = 0; i < gSegmentCnt; i++) {
      for (int e = 0; e < 2; e++) {
        const Segment& s = gSegmentList[i];
        if (s.nextSeg[e]) continue;
        const Point3D& l = gBumpers.pnts[2 * pair];
        const Point3D& r = gBumpers.pnts[2 * pair + 1];
        pair++;
        EXPECT_NEAR(16.0f, std::hypot(r.x - l.x, r.y - l.y), 1e-3);
        EXPECT_NEAR(s.endPnt[e].x, (l.x + r.x) / 2, 1e-3);
        EXPECT_NEAR(s.endPnt[e].y, (l.y + r.y) / 2, 1e-3);
        EXPECT_FLOAT_EQ(s.endPnt[e].z - 5.0f, l.z);
        EXPECT_FLOAT_EQ(s.endPnt[e].z - 5.0f, r.z);
        // Across the track: square to the segment.
        EXPECT_NEAR(0.0f, (r.x - l.x) * s.dir.i + (r.y - l.y) * s.dir.j, 1e-3);
      }
    }
    EXPECT_EQ(c.freeEnds, pair);
  }
}

TEST_F(TrackGeometry, AtMost300Posts) {
  for (int pieces : {74, 75, 76, 90}) {
    SCOPED_TRACE(pieces);
    InitVertexMngr();
    InitTrackMngr(0);
    for (int i = 0; i < pieces; i++) Straight(i, P(0, 100.0f * i), P(50, 100.0f * i));
    EndTrackLayout();
    DefineTrackGeometry();
    const int want = pieces * 4 < BUMPER_MAX ? pieces * 4 : BUMPER_MAX;
    ASSERT_EQ(want, gBumpers.count);
    // The last post kept is the right one at end 1 of the last piece that fits.
    const int last = want / 4 - 1;
    EXPECT_FLOAT_EQ(50.0f, gBumpers.pnts[want - 1].x);
    EXPECT_FLOAT_EQ(100.0f * last - 8.0f, gBumpers.pnts[want - 1].y);
  }
}

TEST_F(TrackGeometry, LayoutSizeIsTheLargerSide) {
  EXPECT_EQ(0.0f, GetLayoutSize());
  const struct {
    float w, h, size;
  } cases[] = {{1200, 800, 1200}, {800, 1200, 1200}, {640, 640, 640}, {0, 5, 5}};
  for (const auto& c : cases) {
    NewTrackLayout(c.w, c.h);
    EXPECT_EQ(c.w, GetLayoutWid());
    EXPECT_EQ(c.h, GetLayoutHgt());
    EXPECT_EQ(c.size, GetLayoutSize());
  }
  InitTrackMngr(0);
  EXPECT_EQ(0.0f, GetLayoutWid());
  EXPECT_EQ(0.0f, GetLayoutHgt());
}

// ---------------------------------------------------------------------------------------------
// Drawing a frame

constexpr int kSize = 256;
constexpr float kLeft = -20.0f, kBottom = -120.0f, kSpan = 640.0f;

struct Frame {
  std::vector<unsigned char> rgba;

  // Pixel at the window position of layout point (x, y).
  const unsigned char* At(float x, float y, int dx = 0, int dy = 0) const {
    const int px = static_cast<int>((x - kLeft) / kSpan * kSize) + dx;
    const int py = static_cast<int>((y - kBottom) / kSpan * kSize) + dy;
    if (px < 0 || py < 0 || px >= kSize || py >= kSize) return nullptr;
    return &rgba[(static_cast<size_t>(py) * kSize + px) * 4];
  }
  // Whether a pixel of the given kind lies within one pixel of (x, y).
  template <typename Pred>
  bool Near(float x, float y, Pred pred) const {
    for (int dx = -1; dx <= 1; dx++) {
      for (int dy = -1; dy <= 1; dy++) {
        const unsigned char* p = At(x, y, dx, dy);
        if (p && pred(p)) return true;
      }
    }
    return false;
  }
};

bool IsGreen(const unsigned char* p) { return p[0] < 60 && p[1] > 200 && p[2] < 60; }
bool IsAmber(const unsigned char* p) { return p[0] > 200 && p[1] > 180 && p[2] < 60; }
bool IsClear(const unsigned char* p) { return p[0] == 25 && p[1] == 51 && p[2] == 102; }

Frame DrawFrame() {
  glViewport(0, 0, kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(kLeft, kLeft + kSpan, kBottom, kBottom + kSpan, -1000.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glClearColor(25 / 255.0f, 51 / 255.0f, 102 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawTrackGeometry();
  // The frame's lighting is on when the indicators are drawn; they switch it off for
  // themselves and on again afterwards.
  glEnable(GL_LIGHTING);
  DrawTrackDynamic(1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_LIGHTING);
  glFinish();
  Frame f;
  f.rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
  return f;
}

// A turnout at (200, 200): trunk from (0, 200), a short straight through to (260, 200) that
// continues to (550, 200), and a 30 degree curve of radius 300 to the left. The indicator of
// the current path runs 150 along it, 5 above the track.
TEST_F(TrackGeometry, FrameShowsTrackAndTheTurnoutStateInColour) {
  Straight(1, P(0, 200), P(200, 200));
  AddTurnout(1, 0);
  Straight(2, P(200, 200), P(260, 200));
  const Point3D c = P(200, 500), at = P(200, 200);
  const Point3D far = P(200 + 300 * std::sin(150 * D2R), 500 + 300 * std::cos(150 * D2R));
  AddSectionCurve(3, &far, &at, &c, 300.0f, 150.0f, 180.0f);
  EndTurnout();
  Straight(4, P(260, 200), P(550, 200));
  EndTrackLayout();
  ASSERT_EQ(1, gBranchCnt);
  DefineTrackGeometry();
  VertexMngrReload(0);
  while (glGetError() != GL_NO_ERROR) {
  }

  // Points 100 to 150 along each path, clear of the flag and label at the branch centre.
  const Branch& b = gBranchList[0];
  const int straight = b.straightPath, curved = 1 - b.straightPath;
  std::vector<Point3D> alongStraight, alongCurve;
  for (float d = 100.0f; d <= 150.0f; d += 10.0f) {
    alongStraight.push_back(P(200 + d, 200));
    const float a = (180.0f - d / 300.0f * R2D) * D2R;
    alongCurve.push_back(P(200 + 300 * std::sin(a), 500 + 300 * std::cos(a)));
  }
  ASSERT_NEAR(b.pathPnts[straight][5].x, 350.0f, 1e-3);
  ASSERT_NEAR(b.pathPnts[curved][5].y, alongCurve.back().y, 1.0f);

  for (int throws = 0; throws < 3; throws++) {
    SCOPED_TRACE(throws);
    const int timer = gBranchTimer;
    const Frame f = DrawFrame();
    EXPECT_EQ(timer - 1, gBranchTimer);  // one frame of the flag's bounce
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    // Track on the trunk and on both paths; the clear colour beside them.
    for (const Point3D& p : {P(60, 200), P(60, 215), P(120, 190), P(450, 205), alongCurve[0]}) {
      EXPECT_FALSE(IsClear(f.At(p.x, p.y))) << p.x << "," << p.y;
    }
    for (const Point3D& p : {P(100, 350), P(100, 50), P(500, 400), P(450, 150)}) {
      EXPECT_TRUE(IsClear(f.At(p.x, p.y))) << p.x << "," << p.y;
    }
    // The current path's line, green on the straight and amber on the curve; nothing of
    // either colour along the other path.
    const bool diverging = throws % 2 == 1;
    EXPECT_EQ(diverging ? curved : straight, b.currPath);
    const std::vector<Point3D>& lit = diverging ? alongCurve : alongStraight;
    const std::vector<Point3D>& dark = diverging ? alongStraight : alongCurve;
    for (const Point3D& p : lit) {
      EXPECT_TRUE(f.Near(p.x, p.y, diverging ? IsAmber : IsGreen)) << p.x << "," << p.y;
      EXPECT_FALSE(f.Near(p.x, p.y, diverging ? IsGreen : IsAmber)) << p.x << "," << p.y;
    }
    for (const Point3D& p : dark) {
      EXPECT_FALSE(f.Near(p.x, p.y, IsGreen)) << p.x << "," << p.y;
      EXPECT_FALSE(f.Near(p.x, p.y, IsAmber)) << p.x << "," << p.y;
    }
    ASSERT_EQ(1, BranchSwitchByLabel("1"));
    EXPECT_EQ(60, gBranchTimer);
  }
}

}  // namespace
