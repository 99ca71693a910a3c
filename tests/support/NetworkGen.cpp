/*
 * Walks a random path over the plane and lays track along it. Each pass of the loop makes one roll
 * that picks the kind of piece, then adds it at the walker's position and heading. The walker
 * moves to the far end so that the next piece joins on, except after doubled-back pieces and
 * crossings, which leave it where it was.
 */
#include "NetworkGen.h"

#include <cmath>

#include "TrackMngr.h"

namespace {

struct Rng {
  uint64_t s;
  uint32_t Next() {
    // The state wraps modulo 2^64. Its top 31 bits are returned, so results lie in 0 .. 2^31 - 1,
    // which is why Uniform divides by 2^31.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() / 2147483648.0f); }
  int Pick(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Three of the 15 entries are zero, so about one jittered piece in five keeps its exact position.
const float kGaps[] = {0.0f, 0.0f, 0.0f,  0.004f, 0.05f, 0.09f, 0.5f, 0.99f,
                       5.0f, 9.9f, 15.0f, 19.9f,  30.0f, 39.9f, 45.0f};

struct Walker {
  Point3D p;
  float heading;  // degrees from +x towards +y
};

Point3D Ahead(const Walker& w, float len) {
  const float h = w.heading * D2R;
  return Point3D{w.p.x + len * std::cos(h), w.p.y + len * std::sin(h), w.p.z};
}

// A curve from w turning left or right by sweep degrees; returns its far end.
Point3D AddCurve(int id, Walker* w, float radius, float sweep, int left) {
  // The arc's angles run from +y towards +x, with start below end for either turn. From heading 0
  // with a sweep of 30, a left curve spans 150 to 180 and begins at 180; a right one spans 0 to 30
  // and begins at 0. Only w's heading changes here; the caller moves the position.
  const float h = w->heading * D2R;
  Point3D center;
  float startAngle, endAngle;
  if (left) {
    center = Point3D{w->p.x - radius * std::sin(h), w->p.y + radius * std::cos(h), 0.0f};
    endAngle = 180.0f - w->heading;
    startAngle = endAngle - sweep;
    w->heading += sweep;
  } else {
    center = Point3D{w->p.x + radius * std::sin(h), w->p.y - radius * std::cos(h), 0.0f};
    startAngle = -w->heading;
    endAngle = startAngle + sweep;
    w->heading -= sweep;
  }
  const float he = w->heading * D2R;
  Point3D end =
      left ? Point3D{center.x + radius * std::sin(he), center.y - radius * std::cos(he), w->p.z}
           : Point3D{center.x - radius * std::sin(he), center.y + radius * std::cos(he), w->p.z};
  AddSectionCurve(id, &w->p, &end, &center, radius, startAngle, endAngle);
  return end;
}

}  // namespace

int GenerateNetwork(const NetworkGenOptions* opt) {
  Rng rng{opt->seed * 2654435761ull + 1};
  Walker w{{1000.0f, 1000.0f, 0.0f}, 0.0f};
  int id = 1;
  int added = 0;
  while (added < opt->sections) {
    const int roll = rng.Pick(100);
    if (roll < 3) {
      // A new line somewhere else: leaves a dead end behind.
      w.p = Point3D{rng.Uniform(0.0f, 20000.0f), rng.Uniform(0.0f, 20000.0f), 0.0f};
      w.heading = rng.Uniform(-180.0f, 180.0f);
    }
    if (opt->jitter) {
      const float gap = kGaps[rng.Pick(static_cast<int>(sizeof(kGaps) / sizeof(kGaps[0])))];
      const float a = rng.Uniform(0.0f, 6.2831853f);
      w.p.x += gap * std::cos(a);
      w.p.y += gap * std::sin(a);
    }
    // A turnout counts as two pieces. With only one left to add, its roll falls through to the
    // plain straight, so the total is not overshot.
    if (opt->turnouts && roll >= 3 && roll < 10 && added + 2 <= opt->sections) {
      AddTurnout(id, rng.Pick(2));
      const float len = rng.Uniform(80.0f, 200.0f);
      const Point3D end = Ahead(w, len);
      AddSectionStraight(id, &w.p, &end);
      // The curve turns a copy, so the walk goes on along the straight.
      Walker branch = w;
      AddCurve(id, &branch, rng.Uniform(300.0f, 600.0f), rng.Uniform(10.0f, 20.0f), rng.Pick(2));
      EndTurnout();
      w.p = end;
      added += 2;
    } else if (opt->oddPieces && roll >= 10 && roll < 13) {
      // Doubled back over the previous piece, or a crossing straight.
      const Point3D back = Ahead(w, -rng.Uniform(20.0f, 100.0f));
      if (rng.Pick(2)) {
        AddSectionStraight(id, &w.p, &back);
      } else {
        // From (1000, 1000) with heading 0 the crossing runs from (1000, 940) to (1000, 1060).
        Walker c = w;
        c.heading += 90.0f;
        const Point3D a = Ahead(c, -60.0f);
        const Point3D b = Ahead(c, 60.0f);
        AddSectionStraight(id, &a, &b);
      }
      added++;
    } else if (roll < 45) {
      const Point3D end = Ahead(w, rng.Uniform(20.0f, 200.0f));
      AddSectionStraight(id, &w.p, &end);
      w.p = end;
      added++;
    } else {
      w.p = AddCurve(id, &w, rng.Uniform(200.0f, 900.0f), rng.Uniform(5.0f, opt->curveSweepMax),
                     rng.Pick(2));
      added++;
    }
    id++;
  }
  return added;
}
