// SceneryMngr, decorations: the turning sky dome, the drifting water, the eight billboards
// and the focal marker. Their geometry is built at every initialisation into the scenery's
// third vertex table; the sky angle, water offset and water height advance while drawn.
#include <GL/gl.h>

#include <cmath>

#include "OpenGLUtils.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"

int32_t gSkySegmentID = -1, gWaterPlaneID = -1, gVerticalLineID = -1;
int32_t gBillboardID[BILLBOARD_CNT][3];
float gCloudAng = 0.0f;
uint32_t gWaterTID = 0;
float gWaterHgt = -25.0f, gWaterHgtMin = -50.0f, gWaterHgtMax = 0.0f;
float gWaterHgtDelta = 0.005f;
float gWaterHorOffset = 0.0f;
Point3D gBillboardPos = {0.0f, 0.0f, 0.0f};
int32_t gBillboardIsVisible = 0;

// ---------------------------------------------------------------------------------------------
// Building

void SceneryDefineSkyGeometry(uint32_t tid, int n, float start, float step) {
  if (n < 1) n = 1;
  gSkySegmentID = PolyGroupBegin(gMiscVT);
  VertexNrm3F(0.0f, 0.0f, 1.0f);
  VertexClr(WHITE);
  // Outer band (rim to 0.7 high), then the top band (0.7 to 1.0 high).
  const float radii[2][2] = {{0.9f, 1.0f}, {0.3f, 0.9f}};
  const float heights[2][2] = {{0.7f, 0.0f}, {1.0f, 0.7f}};
  const float texT[2][2] = {{0.5f, 1.0f}, {0.0f, 0.5f}};
  for (int band = 0; band < 2; band++) {
    PolygonBegin(gMiscVT, tid, GL_TRIANGLE_STRIP, 0);
    for (int i = 0; i <= n; i++) {
      const double a = (static_cast<double>(i) * step + start) * D2R;
      const float u = static_cast<float>(i) / static_cast<float>(n);
      for (int k = 0; k < 2; k++) {
        const float r = radii[band][k];
        VertexPnt3F(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)),
                    heights[band][k]);
        VertexTex2F(u, texT[band][k]);
        PolygonAddVertex(gMiscVT);
      }
    }
    PolygonEnd(gMiscVT);
  }
  PolyGroupEnd(gMiscVT);
}

void SceneryDefineBillboardGeometry(int index, uint32_t tid) {
  if (index < 0 || index >= BILLBOARD_CNT) return;
  gBillboardID[index][0] = NewPolyGroupRod(gMiscVT, 0, 0, LTGRAY, LTGRAY, 10.0f, 10.0f, -20.0f,
                                           330.0f, -20.0f, 330.0f, 1.0f, 1.0f);
  // Frame: top, bottom and the two ends; the two large sides stay open.
  gBillboardID[index][1] = PolyGroupBegin(gMiscVT);
  const Point3D t0 = {-20.0f, -151.0f, 539.0f}, t1 = {20.0f, -151.0f, 539.0f};
  const Point3D t2 = {-20.0f, 151.0f, 539.0f}, t3 = {20.0f, 151.0f, 539.0f};
  const Point3D b0 = {-20.0f, -151.0f, 329.0f}, b1 = {20.0f, -151.0f, 329.0f};
  const Point3D b2 = {-20.0f, 151.0f, 329.0f}, b3 = {20.0f, 151.0f, 329.0f};
  NewPolygonQuad(gMiscVT, &t0, &t1, &t2, &t3, 0, LTGRAY, 1.0f, 1.0f);
  NewPolygonQuad(gMiscVT, &b2, &b3, &b0, &b1, 0, LTGRAY, 1.0f, 1.0f);
  NewPolygonQuad(gMiscVT, &b0, &b1, &t0, &t1, 0, LTGRAY, 1.0f, 1.0f);
  NewPolygonQuad(gMiscVT, &t2, &t3, &b2, &b3, 0, LTGRAY, 1.0f, 1.0f);
  PolyGroupEnd(gMiscVT);
  // Pictures on both faces.
  gBillboardID[index][2] = PolyGroupBegin(gMiscVT);
  const Point3D p0 = {5.0f, -150.0f, 330.0f}, p1 = {5.0f, 150.0f, 330.0f};
  const Point3D p2 = {5.0f, -150.0f, 538.0f}, p3 = {5.0f, 150.0f, 538.0f};
  NewPolygonQuad(gMiscVT, &p0, &p1, &p2, &p3, tid, WHITE, 1.0f, 1.0f);
  const Point3D q0 = {-5.0f, 150.0f, 330.0f}, q1 = {-5.0f, -150.0f, 330.0f};
  const Point3D q2 = {-5.0f, 150.0f, 538.0f}, q3 = {-5.0f, -150.0f, 538.0f};
  NewPolygonQuad(gMiscVT, &q0, &q1, &q2, &q3, tid, WHITE, 1.0f, 1.0f);
  PolyGroupEnd(gMiscVT);
}

void SceneryDefineFocalMarker(uint32_t table) {
  const Point3D pts[8] = {{0, 0, 0},    {20, 0, 400},  {-20, 0, 400}, {0, 0, 0},
                          {0, 20, 400}, {0, -20, 400}, {0, 0, 0},     {0, 0, -400}};
  gVerticalLineID = NewLine(table, pts, 8, RED);
}

// ---------------------------------------------------------------------------------------------
// Drawing

float ScenerySkyDomeRadius() { return 2.0f * GetLayoutSize(); }

void SceneryDrawSkyDome() {
  const float s = GetLayoutSize();
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glTranslatef(GetLayoutWid() / 2.0f, GetLayoutHgt() / 2.0f, 0.0f);
  glScalef(2.0f * s, 2.0f * s, 2.0f * s);
  glRotatef(gCloudAng, 0.0f, 0.0f, 1.0f);
  PolyGroupDraw(gMiscVT, gSkySegmentID, 0);
  glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
  PolyGroupDraw(gMiscVT, gSkySegmentID, 0);
  glEnable(GL_LIGHTING);
  glPopMatrix();
  gCloudAng += 0.01f;
}

void SceneryDrawWater() {
  glPushMatrix();
  glTranslatef(0.0f, gWaterHorOffset, gWaterHgt - 5.0f);
  PolygonDraw(gMiscVT, gWaterPlaneID, gWaterTID);
  glTranslatef(555.55554f, -1.5f * gWaterHorOffset, 10.0f);
  PolygonDraw(gMiscVT, gWaterPlaneID, gWaterTID);
  glPopMatrix();
  gWaterHorOffset += 0.7f;
  if (static_cast<double>(gWaterHorOffset) > 2222.222260394951) {
    gWaterHorOffset = static_cast<float>(gWaterHorOffset - 4444.444520789902);
  }
  gWaterHgt += gWaterHgtDelta;
  if (gWaterHgtMin >= gWaterHgt) {
    gWaterHgt = gWaterHgtMin;
    gWaterHgtDelta = -gWaterHgtDelta;
  }
  if (gWaterHgt >= gWaterHgtMax) {
    gWaterHgt = gWaterHgtMax;
    gWaterHgtDelta = -gWaterHgtDelta;
  }
}

void SceneryDrawBillboard(int index) {
  if (index < 0 || index >= BILLBOARD_CNT) return;
  glPushMatrix();
  glTranslatef(gBillboardPos.x, gBillboardPos.y, gBillboardPos.z);
  PolyGroupDraw(gMiscVT, gBillboardID[index][0], 0);
  PolyGroupDraw(gMiscVT, gBillboardID[index][1], 0);
  glDisable(GL_LIGHTING);
  PolyGroupDraw(gMiscVT, gBillboardID[index][2], 0);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

void SceneryDrawFocalMarker(const Point3D* point) {
  if (!point) return;
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glTranslatef(point->x, point->y, point->z);
  PolygonDraw(gMiscVT, gVerticalLineID, 0);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

void ScenerySetWaterHeight(float factor, float offset) {
  gWaterHgt = factor * gWaterHgt + offset;
  gWaterHgtMin = gWaterHgt - 1.0f;
  gWaterHgtMax = gWaterHgt + 1.0f;
}
