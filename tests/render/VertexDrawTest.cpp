// Drawing vertex tables in the test window: memory arrays and buffer objects give the same
// picture, reloads decide what is drawn, and the texture override.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OpenGLUtils.h"
#include "TestSupport.h"
#include "VertexMngr.h"

namespace {

// Width and height of the drawn and read area, in pixels.
constexpr int kSize = 256;

struct Rgba {
  uint8_t r, g, b, a;
};

class VertexDrawTest : public ::testing::Test {
 protected:
  // The tables and the OpenGL state are shared by all tests, so whatever could change a colour or
  // hide a pixel is set here and not assumed.
  void SetUp() override {
    InitVertexMngr();
    for (uint32_t t = 0; t < VERTEX_TABLE_CNT; t++) {
      gVertexCheckpoint[t] = 0;
      VertexMngrReload(t);  // empty tables: drops buffers left by earlier tests
    }
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin at the lower left, so tests can use the same numbers
    // for drawing and for reading back. The wide depth range leaves room for the rotated block.
    glOrtho(0, kSize, 0, kSize, -500, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // Drawing and reading both use the back buffer, so the picture can be read without a swap.
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    // A textured draw leaves blending on, and a failed check can leave the depth test on, so both
    // are turned off here.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    for (GLuint tex : textures_) glDeleteTextures(1, &tex);
  }

  static std::vector<uint8_t> ReadFrame() {
    // Rows come bottom first, as glReadPixels delivers them, which matches the projection.
    std::vector<uint8_t> px(kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  static Rgba At(const std::vector<uint8_t>& px, int x, int y) {
    // Four bytes a pixel: (64, 64) starts at (64 * 256 + 64) * 4 = 65792.
    const uint8_t* p = &px[(y * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // A 1 x 1 texture of one colour, usable without mipmaps.
  GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const uint8_t texel[3] = {r, g, b};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    // The default minifying filter wants mipmaps. With level 0 alone the texture would be
    // incomplete and would draw as if texturing were off.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_.push_back(tex);
    return tex;
  }

  std::vector<GLuint> textures_;
};

// A plain quad strip from (x0, y0) to (x1, y1) at z 0, in the current colour.
int32_t FlatQuad(uint32_t table, uint32_t tid, float x0, float y0, float x1, float y1) {
  // Normal, texture coordinate and position go into the current vertex, which PolygonAddVertex
  // then adds to the table. The colour is not set here, so the caller has to choose it first.
  VertexNrm3F(0, 0, 1);
  const int32_t id = PolygonBegin(table, tid, GL_TRIANGLE_STRIP, 0);
  // Strip order: the two lower corners, then the two upper ones, so that the two triangles fill
  // the rectangle.
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (const auto& c : corners) {
    VertexTex2F(c[0] == x0 ? 0.0f : 1.0f, c[1] == y0 ? 0.0f : 1.0f);
    VertexPnt3F(c[0], c[1], 0);
    PolygonAddVertex(table);
  }
  PolygonEnd(table);
  return id;
}

// Counts pixels, not bytes, and leaves out alpha. Both pictures must have the same size.
int CountDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) n++;
  }
  return n;
}

// The scene has a plain polygon and an indexed group in one table, so both ways of drawing are
// compared, including elements that do not start at the beginning of the element array.
TEST_F(VertexDrawTest, BufferObjectsDrawTheSamePixelsAsMemoryArrays) {
  VertexClr4F(1, 0, 0, 1);
  const int32_t quad = FlatQuad(2, 0, 32, 32, 96, 96);
  const float ends[4] = {0.9f, 0.8f, 0.1f, 1}, sides[4] = {0.1f, 0.4f, 0.9f, 1},
              top[4] = {0.2f, 0.9f, 0.3f, 1};
  const int32_t block =
      NewPolyGroupHexBlock(2, 0, 0, 0, ends, sides, top, -30, 30, -15, 15, -10, 10, -16, 22);
  ASSERT_GT(gElementCnt[2], 6) << "the block's second end is drawn from a later element";
  // Both pictures come from this one function. It clears first and restores the matrix after the
  // block, so the second run starts just as the first did.
  auto drawScene = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    PolygonDraw(2, quad, 0);
    glPushMatrix();
    glTranslatef(180, 160, 0);
    glRotatef(-55, 1, 0, 0);
    glRotatef(35, 0, 0, 1);
    PolyGroupDraw(2, block, 0);
    glPopMatrix();
    glDisable(GL_DEPTH_TEST);
    return ReadFrame();
  };

  // No buffer exists yet, so the first picture has to come from memory. It must be taken before
  // the reload, which makes the buffers.
  ASSERT_EQ(gVertexVBO[2], 0u);
  ASSERT_EQ(gElementVBO[2], 0u);
  const std::vector<uint8_t> fromMemory = drawScene();
  CaptureStdoutBegin();
  VertexMngrReload(2);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  ASSERT_NE(gVertexVBO[2], 0u);
  ASSERT_NE(gElementVBO[2], 0u);
  const std::vector<uint8_t> fromBuffers = drawScene();
  EXPECT_EQ(CountDiffering(fromMemory, fromBuffers), 0);

  const Rgba inside = At(fromBuffers, 64, 64);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(inside.g, 0);
  EXPECT_EQ(inside.b, 0);
  // Equal pictures could both be blank or wrong, so known places are checked too. These points lie
  // 12 or 14 pixels outside the quad's range of 32 to 96.
  for (const auto& xy : {std::pair<int, int>{20, 64}, {110, 64}, {64, 20}, {64, 110}}) {
    const Rgba out = At(fromBuffers, xy.first, xy.second);
    EXPECT_EQ(out.r + out.g + out.b, 0) << xy.first << "," << xy.second;
  }
  const Rgba blockCentre = At(fromBuffers, 180, 160);
  EXPECT_GT(blockCentre.r + blockCentre.g + blockCentre.b, 0);
  // The ends, sides and top colours all appear.
  int seen[3] = {0, 0, 0};
  // The limits leave room around the byte values of the three colours: about 229, 204, 25 for the
  // ends, 25, 102, 229 for the sides and 51, 229, 76 for the top. The quad's pure red fits none of
  // them.
  for (size_t i = 0; i < fromBuffers.size(); i += 4) {
    const uint8_t r = fromBuffers[i], g = fromBuffers[i + 1], b = fromBuffers[i + 2];
    if (r > 200 && g > 180 && b < 60) seen[0]++;
    if (r < 60 && g > 80 && g < 130 && b > 200) seen[1]++;
    if (r < 80 && g > 200 && b < 100) seen[2]++;
  }
  EXPECT_GT(seen[0], 50);
  EXPECT_GT(seen[1], 50);
  EXPECT_GT(seen[2], 50);
}

TEST_F(VertexDrawTest, ChangesAfterReloadAreDrawnOnlyAfterTheNextReload) {
  VertexClr4F(1, 0, 0, 1);
  const int32_t quad = FlatQuad(3, 0, 32, 32, 96, 96);
  VertexMngrReload(3);
  // SetUp left the table empty, so the quad owns vertices 0 to 3. Writing through VertexPtr
  // changes the memory copy only; the buffer keeps its red until it is loaded again.
  for (int v = 0; v < 4; v++) {
    VertexPtr(3, v)->clr[0] = 0;
    VertexPtr(3, v)->clr[1] = 255;
  }
  PolygonDraw(3, quad, 0);
  Rgba px = At(ReadFrame(), 64, 64);
  EXPECT_EQ(px.r, 255);
  EXPECT_EQ(px.g, 0);
  VertexMngrReload(3);
  glClear(GL_COLOR_BUFFER_BIT);
  PolygonDraw(3, quad, 0);
  px = At(ReadFrame(), 64, 64);
  EXPECT_EQ(px.r, 0);
  EXPECT_EQ(px.g, 255);
}

// An empty array must get no buffer and cause no message, and the two arrays of a table are
// decided separately.
TEST_F(VertexDrawTest, ReloadOnlyMakesBuffersForArraysInUse) {
  VertexClr4F(1, 1, 1, 1);
  FlatQuad(4, 0, 0, 0, 1, 1);  // vertices but no elements
  CaptureStdoutBegin();
  VertexMngrReload(4);
  VertexMngrReload(0);  // empty
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(out, "");
  EXPECT_NE(gVertexVBO[4], 0u);
  EXPECT_EQ(gElementVBO[4], 0u);
  EXPECT_EQ(gVertexVBO[0], 0u);
  EXPECT_EQ(gElementVBO[0], 0u);

  // Emptied again, the table loses its buffer, which is deleted.
  const GLuint old = gVertexVBO[4];
  // The old name was saved above because the reload sets the entry to 0, and it is still needed to
  // ask whether the buffer is really gone.
  VertexMngrReset(4);
  CaptureStdoutBegin();
  VertexMngrReload(4);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  EXPECT_EQ(gVertexVBO[4], 0u);
  EXPECT_FALSE(glIsBuffer(old));
}

TEST_F(VertexDrawTest, TextureOverrideReplacesPolygonTextureAndZeroKeepsIt) {
  const GLuint red = SolidTexture(255, 0, 0);
  const GLuint green = SolidTexture(0, 255, 0);
  // White leaves the texel colour unchanged where the two are multiplied, so the pixel shows which
  // texture was used.
  VertexClr4F(1, 1, 1, 1);
  // Both quads cover the same square, so one pixel serves all the cases; the clear before each
  // draw removes the previous result.
  const int32_t plain = FlatQuad(5, 0, 32, 32, 96, 96);
  const int32_t textured = FlatQuad(5, red, 32, 32, 96, 96);
  struct Case {
    const char* what;
    int32_t pid;
    GLuint tidOverride;
    Rgba expect;
    bool textured;
  };
  const Case cases[] = {
      {"untextured, no override", plain, 0, {255, 255, 255, 255}, false},
      {"untextured, override", plain, green, {0, 255, 0, 255}, true},
      {"textured, no override", textured, 0, {255, 0, 0, 255}, true},
      {"textured, override", textured, green, {0, 255, 0, 255}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending and texturing are turned off before each case, otherwise the state left by the
    // previous draw would be measured.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // A texture bound but not enabled must not show on an untextured draw.
    glBindTexture(GL_TEXTURE_2D, green);
    PolygonDraw(5, c.pid, c.tidOverride);
    const Rgba px = At(ReadFrame(), 64, 64);
    EXPECT_EQ(px.r, c.expect.r);
    EXPECT_EQ(px.g, c.expect.g);
    EXPECT_EQ(px.b, c.expect.b);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // Only a textured draw turns blending on (and leaves it on).
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.textured);
    // An untextured draw must leave the binding alone: green, bound just before, is still there.
    if (!c.textured) {
      GLint bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      EXPECT_EQ(static_cast<GLuint>(bound), green);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(VertexDrawTest, FlagPoleDrawsItsFlagAsBigPointAtTheTop) {
  // The halves put the line and the point on pixel centres, so the pole falls in column 200 and
  // not on the border between two columns.
  const Point3D pts[2] = {{200.5f, 40.5f, 0}, {200.5f, 200.5f, 0}};
  const float yellow[4] = {1, 1, 0, 1};
  const int32_t g = NewFlagPole(1, pts, 2, yellow);
  DrawFlagPole(1, g, 9);
  // The point size is read after the draw, so DrawFlagPole has to leave it set.
  GLfloat size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_FLOAT_EQ(size, 9.0f);
  const std::vector<uint8_t> px = ReadFrame();
  EXPECT_EQ(At(px, 200, 120).r, 255) << "the pole";
  EXPECT_EQ(At(px, 203, 120).r, 0) << "the pole is a thin line";
  // A 9-pixel point reaches 4.5 from its centre. This pixel is 3 away in both directions, about
  // 4.24, so it is covered whether the point is square or round; the one at 207 is 7 away and must
  // stay black.
  EXPECT_EQ(At(px, 203, 203).r, 255) << "the flag";
  EXPECT_EQ(At(px, 203, 203).g, 255);
  EXPECT_EQ(At(px, 207, 200).r, 0);
  // Point size is global state and SetUp does not set it, so it goes back to its default here.
  glPointSize(1);
}

}  // namespace
