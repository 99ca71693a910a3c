// Vertex sharing of indexed polygons: whatever the order of polygons, plain vertices appended
// among them, recolouring, checkpoints set by hand and resets, every element must name the
// vertex the plain search over the window names (the lowest equal one from the checkpoint).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "VertexMngr.h"

namespace {

constexpr uint32_t kTable = 4;

// The search the tables define: lowest index in [checkpoint, count) with equal bytes.
int32_t PlainSearch(const std::vector<Vertex>& vertices, int32_t checkpoint) {
  for (int32_t i = checkpoint < 0 ? 0 : checkpoint; i < static_cast<int32_t>(vertices.size());
       i++) {
    if (std::memcmp(&vertices[i], &gDefVertex, sizeof(Vertex)) == 0) return i;
  }
  return -1;
}

std::vector<Vertex> TableVertices() {
  std::vector<Vertex> v(static_cast<size_t>(gVertexCnt[kTable]));
  for (int32_t i = 0; i < gVertexCnt[kTable]; i++) v[i] = *VertexPtr(kTable, i);
  return v;
}

TEST(VertexSharing, EveryElementNamesTheVertexThePlainSearchFinds) {
  std::mt19937 rng(20261213);
  for (int round = 0; round < 100; round++) {
    SCOPED_TRACE(round);
    InitVertexMngr();
    gVertexCheckpoint[kTable] = 0;
    long shared = 0;
    for (int poly = 0; poly < 60; poly++) {
      const int kind = static_cast<int>(rng() % 10);
      if (kind == 0) {  // a checkpoint set back by hand
        gVertexCheckpoint[kTable] = static_cast<int32_t>(rng() % (gVertexCnt[kTable] + 1));
        continue;
      }
      if (kind == 1 && gPolygonCnt[kTable] > 0) {  // recolouring changes vertices' bytes
        const float clr[4] = {0.5f, 0.25f, 0.125f, 1.0f};
        PolygonSetColor(kTable, static_cast<int32_t>(rng() % gPolygonCnt[kTable]), clr, 0);
        continue;
      }
      const uint32_t indexed = kind < 8 ? 1 : 0;  // some plain polygons add duplicates
      PolygonBegin(kTable, 0, GL_TRIANGLE_STRIP, indexed);
      // Short polygons, and long ones whose windows exceed the direct search.
      const int n = rng() % 4 ? 3 + static_cast<int>(rng() % 12)
                              : 100 + static_cast<int>(rng() % 80);
      for (int k = 0; k < n; k++) {
        // Few distinct values, so that equal vertices are common.
        VertexPnt3F(static_cast<float>(rng() % 4), static_cast<float>(rng() % 3), 0.0f);
        VertexNrm3F(0.0f, 0.0f, (rng() % 8) ? 1.0f : -0.0f);
        VertexClr4F(rng() % 2 ? 0.5f : 1.0f, 0.25f, 0.125f, 1.0f);
        const std::vector<Vertex> before = TableVertices();
        const int32_t want = indexed ? PlainSearch(before, gVertexCheckpoint[kTable]) : -1;
        const int32_t elements = gElementCnt[kTable];
        PolygonAddVertex(kTable);
        if (!indexed) continue;
        ASSERT_EQ(gElementCnt[kTable], elements + 1);
        const uint32_t got = *ElementPtr(kTable, elements);
        if (want >= 0) {
          ASSERT_EQ(got, static_cast<uint32_t>(want)) << "polygon " << poly << " vertex " << k;
          ASSERT_EQ(gVertexCnt[kTable], static_cast<int32_t>(before.size()));
          shared++;
        } else {
          ASSERT_EQ(got, before.size()) << "a new vertex at the end";
        }
      }
      PolygonEnd(kTable);
      if (rng() % 25 == 0) VertexMngrReset(kTable);
    }
    EXPECT_GT(shared, 0);
  }
}

}  // namespace
