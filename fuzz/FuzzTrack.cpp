// The track configuration reader over arbitrary bytes, with a network of twelve plain
// turnouts built first so that toggles find branches (labels "01" to "12"). The network is the
// harness's own and the reader only throws branches, so no table can fill: no input reaches
// a deliberate stop of the program.
#include "FuzzTrack.h"

#include <cstdio>
#include <vector>

#include "FileFeeder.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

static void BuildTurnoutNetwork() {
  InitVertexMngr();
  InitTrackMngr(0);
  for (int t = 0; t < 12; t++) {
    const float y = 200.0f * static_cast<float>(t);
    const Point3D a = {0.0f, y, 0.0f}, b = {100.0f, y, 0.0f}, c = {300.0f, y, 0.0f};
    AddSectionStraight(t * 3 + 1, &a, &b);
    AddTurnout(t, 0);
    AddSectionStraight(t * 3 + 2, &b, &c);
    // A curve leaving the straight at b, bending to the left.
    const Point3D center = {100.0f, y + 500.0f, 0.0f};
    const Point3D end = {100.0f + 500.0f * 0.2588f, y + 500.0f - 500.0f * 0.9659f, 0.0f};
    AddSectionCurve(t * 3 + 3, &b, &end, &center, 500.0f, 165.0f, 180.0f);
    EndTurnout();
  }
  EndTrackLayout();
}

int FuzzTrackConfigData(const uint8_t* data, size_t size) {
  BuildTurnoutNetwork();
  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* f = size > 0 ? fmemopen(copy.data(), size, "r") : nullptr;
  InitFileFeeder(f);
  InitXMLScanner(0);
  const int ok = ParseTrackConfig();
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
  return ok;
}
